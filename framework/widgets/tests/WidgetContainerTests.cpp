// The widget tree's node: rectangle overlap, z-order bands, which widget is below which,
// dirty marking up and down the tree and across overlapping top-level widgets, widgets removed,
// reordered and deleted during an update at any depth, and containers deleted before their
// children.
#include "framework/widgets/tests/support/RecordingWidget.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using Testing::RecordingWidget;
using Vesk::Rect;
using Vesk::Widget;
using Vesk::WidgetContainer;

std::vector<std::string> Order(WidgetContainer& container)
{
    std::vector<std::string> names;
    for (Widget* widget : container.widgets)
        names.push_back(static_cast<RecordingWidget*>(widget)->name);
    return names;
}

struct OverlapCase
{
    Rect<int> a;
    Rect<int> b;
    Rect<int> intersection;
    bool intersects;
};

TEST(RectTest, IntersectionAndOverlap)
{
    const OverlapCase cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}, false}, // touching: empty at the shared line
        {{0, 0, 10, 10}, {11, 0, 5, 5}, {0, 0, 0, 0}, false},  // apart
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
        {{0, 0, 10, 10}, {2, 3, 4, 4}, {2, 3, 4, 4}, true}, // inside
    };
    for (const OverlapCase& c : cases)
    {
        EXPECT_EQ(c.a.Intersection(c.b), c.intersection);
        RecordingWidget a("a", nullptr, c.a.x, c.a.y, c.a.width, c.a.height);
        RecordingWidget b("b", nullptr, c.b.x, c.b.y, c.b.width, c.b.height);
        EXPECT_EQ(a.Intersects(&b), c.intersects);
        EXPECT_EQ(b.Intersects(&a), c.intersects);
    }
}

TEST(ZOrderTest, WidgetsStayInTheirBands)
{
    WidgetContainer root;
    RecordingWidget first("first", nullptr, 0, 0, 0, 0, 0);
    RecordingWidget second("second", nullptr, 0, 0, 0, 0, 1);
    RecordingWidget third("third", nullptr, 0, 0, 0, 0, 0);
    RecordingWidget fourth("fourth", nullptr, 0, 0, 0, 0, 0);
    root.AddWidget(&first);
    root.AddWidget(&second);
    root.AddWidget(&third);
    root.AddWidget(&third); // a second add changes nothing
    EXPECT_EQ(Order(root), (std::vector<std::string>{"first", "third", "second"}));

    struct Step
    {
        std::function<void()> change;
        std::vector<std::string> order;
    };
    const Step steps[] = {
        {[&] { root.BringToBack(&third); }, {"third", "first", "second"}},
        {[&] { root.BringToFront(&third); }, {"first", "third", "second"}},
        // The top of its band is still below the higher band.
        {[&] { root.BringToFront(&first); }, {"third", "first", "second"}},
        // A reference in a lower band does not pull the widget out of its own.
        {[&] { root.PutBehind(&second, &third); }, {"third", "first", "second"}},
        {[&] { root.PutBehind(&first, &third); }, {"first", "third", "second"}},
        {[&] { root.PutInfront(&first, &third); }, {"third", "first", "second"}},
        // A reference that is not a child: as BringToFront.
        {[&] { root.PutBehind(&third, &fourth); }, {"first", "third", "second"}},
        {[&] { root.AddWidget(&fourth); }, {"first", "third", "fourth", "second"}},
        {[&] { root.PutInfront(&fourth, &second); }, {"first", "third", "fourth", "second"}},
        {[&] { root.RemoveWidget(&third); }, {"first", "fourth", "second"}},
        {[&] { root.BringToBack(&third); }, {"first", "fourth", "second"}},
    };
    for (const Step& step : steps)
    {
        step.change();
        EXPECT_EQ(Order(root), step.order);
    }
}

TEST(TreeTest, IsBelowAndAbsolutePosition)
{
    WidgetContainer root;
    RecordingWidget a("a", nullptr, 10, 20, 50, 50);
    RecordingWidget inner("inner", nullptr, 5, 5, 10, 10);
    RecordingWidget b("b", nullptr);
    RecordingWidget absent("absent", nullptr);
    RecordingWidget alsoAbsent("also absent", nullptr);
    root.AddWidget(&a);
    a.AddWidget(&inner);
    root.AddWidget(&b);

    EXPECT_TRUE(root.IsBelow(&a, &inner)); // a container is below its descendants
    EXPECT_FALSE(root.IsBelow(&inner, &a));
    EXPECT_TRUE(root.IsBelow(&inner, &b));
    EXPECT_FALSE(root.IsBelow(&b, &inner));
    EXPECT_TRUE(root.IsBelow(&a, &a));
    EXPECT_TRUE(root.IsBelow(&inner, &absent));
    EXPECT_FALSE(root.IsBelow(&absent, &alsoAbsent));

    Vesk::Point pos = inner.GetAbsPos();
    EXPECT_EQ(pos.x, 15);
    EXPECT_EQ(pos.y, 25);
}

class DirtyTest : public Testing::WidgetTreeTest
{
protected:
    // Every dirty flag cleared, the root's included.
    void CleanAll(WidgetContainer& container)
    {
        container.dirty = false;
        for (Widget* child : container.widgets)
            CleanAll(*child);
    }
    std::vector<std::string> DirtyNames(WidgetContainer& container)
    {
        std::vector<std::string> names;
        for (Widget* child : container.widgets)
        {
            if (child->dirty)
                names.push_back(static_cast<RecordingWidget*>(child)->name);
            std::vector<std::string> below = DirtyNames(*child);
            names.insert(names.end(), below.begin(), below.end());
        }
        return names;
    }
};

TEST_F(DirtyTest, NestedMarkReachesTheRootAndOverlappingWidgetsOnTop)
{
    Add(manager, "bottom", 0, 0, 100, 100);
    RecordingWidget* screen = Add(manager, "screen", 10, 10, 50, 50);
    RecordingWidget* panel = Add(*screen, "panel", 5, 5, 20, 20);
    RecordingWidget* button = Add(*panel, "button", 2, 2, 5, 5);
    Add(manager, "over screen", 50, 50, 20, 20); // overlaps screen
    Add(manager, "over over", 65, 65, 20, 20);   // overlaps only the one above
    Add(manager, "apart", 200, 200, 10, 10);
    CleanAll(manager);

    button->MarkDirty();
    EXPECT_TRUE(manager.dirty);
    EXPECT_EQ(DirtyNames(manager),
              (std::vector<std::string>{"screen", "panel", "button", "over screen", "over over"}));

    // Already dirty: nothing is passed on, not even to its own parent.
    CleanAll(manager);
    button->dirty = true;
    panel->MarkDirty(button);
    EXPECT_EQ(DirtyNames(manager), (std::vector<std::string>{"button"}));

    // Downward: every widget of the tree.
    CleanAll(manager);
    manager.MarkAllDirty();
    EXPECT_EQ(DirtyNames(manager), (std::vector<std::string>{"bottom", "screen", "panel", "button",
                                                             "over screen", "over over", "apart"}));
}

struct CoverCase
{
    const char* what;
    bool coverTransparent;
    bool coverAlpha;
    int coverWidth;
    std::vector<std::string> dirty;
};

TEST_F(DirtyTest, HiddenWidgetRedrawsWhatLayBelowDownToAnOpaqueCover)
{
    const CoverCase cases[] = {
        {"opaque cover stops the walk", false, false, 100, {"cover", "hidden"}},
        // The ground is redrawn, and with it what lies on top of it.
        {"see-through cover", true, false, 100, {"ground", "cover", "hidden", "apart"}},
        {"partly transparent cover", false, true, 100, {"ground", "cover", "hidden", "apart"}},
        {"cover too small", false, false, 30, {"ground", "cover", "hidden", "apart"}},
    };
    for (const CoverCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingWidget ground("ground", nullptr, 0, 0, 200, 200);
        RecordingWidget cover("cover", nullptr, 0, 0, c.coverWidth, 100);
        RecordingWidget hidden("hidden", nullptr, 20, 20, 40, 40);
        RecordingWidget apart("apart", nullptr, 150, 150, 10, 10);
        cover.hasTransparencies = c.coverTransparent;
        cover.hasAlpha = c.coverAlpha;
        manager.AddWidget(&ground);
        manager.AddWidget(&cover);
        manager.AddWidget(&hidden);
        manager.AddWidget(&apart);
        CleanAll(manager);

        hidden.SetVisible(false);
        EXPECT_EQ(DirtyNames(manager), c.dirty);
        manager.RemoveAllWidgets();
    }
}

TEST_F(DirtyTest, PartlyTransparentWidgetRedrawsWhatLiesBelowIt)
{
    Add(manager, "ground", 0, 0, 100, 100);
    RecordingWidget* glass = Add(manager, "glass", 10, 10, 20, 20);
    glass->hasAlpha = true;
    CleanAll(manager);

    glass->MarkDirty();
    EXPECT_EQ(DirtyNames(manager), (std::vector<std::string>{"ground", "glass"}));
}

TEST_F(DirtyTest, UnchangedVisibilityAndGeometryMarkNothing)
{
    RecordingWidget* widget = Add(manager, "widget", 10, 10, 20, 20);
    CleanAll(manager);

    widget->SetVisible(true);
    widget->Resize(10, 10, 20, 20);
    widget->Move(10, 10);
    EXPECT_FALSE(manager.dirty);
    EXPECT_FALSE(widget->dirty);

    widget->Move(30, 10);
    EXPECT_TRUE(widget->dirty);
    EXPECT_TRUE(manager.dirty);
}

// One update of a tree in which one widget's update changes the tree.
struct UpdateChangeCase
{
    const char* what;
    // Runs in the update of "b1"; may queue widgets for deletion with the application.
    std::function<void(Vesk::VeskAppBase& app, std::vector<RecordingWidget*>& w)> change;
    // Updates per widget a, b, b1, b2, b3, c after one frame.
    std::vector<int> updates;
    std::vector<std::string> deleted;
};

// The tree: a, b (holding b1, b2, b3), c; b1's update makes the change.
TEST_F(DirtyTest, TreeChangedDuringAnUpdateKeepsTheWalkValid)
{
    enum
    {
        A,
        B,
        B1,
        B2,
        B3,
        C
    };
    const UpdateChangeCase cases[] = {
        {"removes itself",
         [](Vesk::VeskAppBase& app, std::vector<RecordingWidget*>& w) {
             w[B]->RemoveWidget(w[B1]);
             app.SafeDeleteWidget(w[B1]);
         },
         {1, 1, 1, 1, 1, 1},
         {"b1"}},
        {"removes the next sibling",
         [](Vesk::VeskAppBase& app, std::vector<RecordingWidget*>& w) {
             w[B]->RemoveWidget(w[B2]);
             app.SafeDeleteWidget(w[B2]);
         },
         {1, 1, 1, 0, 1, 1},
         {"b2"}},
        {"deletes the next sibling at once",
         [](Vesk::VeskAppBase&, std::vector<RecordingWidget*>& w) { delete w[B2]; },
         {1, 1, 1, 0, 1, 1},
         {"b2"}},
        {"removes its own parent from the root",
         [](Vesk::VeskAppBase& app, std::vector<RecordingWidget*>& w) {
             w[B]->widgetManager->RemoveWidget(w[B]);
             app.SafeDeleteWidget(w[B]);
         },
         {1, 1, 1, 0, 0, 1},
         {"b"}},
        {"removes every widget of the root, deleting them later",
         [](Vesk::VeskAppBase& app, std::vector<RecordingWidget*>& w) {
             w[B]->widgetManager->RemoveAllWidgets();
             app.SafeDeleteWidget(w[A]);
             app.SafeDeleteWidget(w[B]);
             app.SafeDeleteWidget(w[C]);
         },
         {1, 1, 1, 0, 0, 0},
         {"a", "b", "c"}},
        {"runs a nested frame (as a modal loop does) that removes the next sibling",
         [](Vesk::VeskAppBase& app, std::vector<RecordingWidget*>& w) {
             static bool nested = false;
             if (nested)
             {
                 w[B]->RemoveWidget(w[B2]);
                 app.SafeDeleteWidget(w[B2]);
                 return;
             }
             nested = true;
             w[B1]->widgetManager->UpdateFrame();
             nested = false;
         },
         // The nested frame finishes the walk; the outer one ends with it.
         {2, 2, 2, 0, 1, 1},
         {"b2"}},
        {"brings itself to the front",
         [](Vesk::VeskAppBase&, std::vector<RecordingWidget*>& w) { w[B]->BringToFront(w[B1]); },
         {1, 1, 1, 1, 1, 1},
         {}},
        {"moves its parent behind the first widget",
         [](Vesk::VeskAppBase&, std::vector<RecordingWidget*>& w) {
             w[B]->widgetManager->PutBehind(w[B], w[A]);
         },
         {1, 1, 1, 1, 1, 1},
         {}},
    };
    for (const UpdateChangeCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Owned here: a case may delete any of them; the rest are deleted at the end.
        const char* names[] = {"a", "b", "b1", "b2", "b3", "c"};
        std::vector<RecordingWidget*> w;
        bool deleted[6] = {};
        for (int i = 0; i < 6; ++i)
        {
            w.push_back(new RecordingWidget(names[i], nullptr));
            w.back()->deleted = &deleted[i];
        }
        manager.AddWidget(w[A]);
        manager.AddWidget(w[B]);
        w[B]->AddWidget(w[B1]);
        w[B]->AddWidget(w[B2]);
        w[B]->AddWidget(w[B3]);
        manager.AddWidget(w[C]);
        w[B1]->onUpdate = [&] { c.change(app, w); };

        manager.UpdateFrame();
        std::vector<int> updates;
        for (int i = 0; i < 6; ++i)
            updates.push_back(deleted[i] ? 0 : w[i]->updateCount);
        app.ProcessSafeDeleteList();

        std::vector<std::string> gone;
        for (int i = 0; i < 6; ++i)
        {
            if (deleted[i])
                gone.push_back(names[i]);
        }
        // A widget deleted at once cannot be asked; it ran no update before it went.
        EXPECT_EQ(updates, c.updates);
        EXPECT_EQ(gone, c.deleted);
        for (int i = 0; i < 6; ++i)
        {
            if (!deleted[i])
                delete w[i];
        }
        EXPECT_TRUE(manager.widgets.empty());
    }
}

TEST_F(DirtyTest, FlagModifiersReachWidgetsBelowTheBaseModalOneOnly)
{
    class Counting : public RecordingWidget
    {
    public:
        using RecordingWidget::RecordingWidget;
        void UpdateF(float) override { ++fractions; }
        int fractions = 0;
    };
    Counting screen("screen", nullptr, 0, 0, 100, 100);
    Counting inScreen("in screen", nullptr, 0, 0, 10, 10);
    Counting dialog("dialog", nullptr, 10, 10, 50, 50);
    Counting inDialog("in dialog", nullptr, 0, 0, 10, 10);
    Counting tip("tip", nullptr, 0, 0, 5, 5);
    manager.AddWidget(&screen);
    screen.AddWidget(&inScreen);
    manager.AddWidget(&dialog);
    dialog.AddWidget(&inDialog);
    manager.AddWidget(&tip);
    manager.AddBaseModal(&dialog, Vesk::FlagsMod{0, Vesk::WIDGETFLAGS_UPDATE});
    // A container's own modifier passes to its subtree: the tip is marked dirty every update.
    tip.widgetFlagsMod.addFlags = Vesk::WIDGETFLAGS_MARK_DIRTY;

    manager.UpdateFrame();
    manager.UpdateFrameF(0.5f);
    manager.UpdateFrameF(0.5f);
    tip.dirty = false;
    manager.UpdateFrame();
    EXPECT_TRUE(tip.dirty);
    std::vector<int> updates;
    std::vector<int> fractions;
    for (Counting* widget : {&screen, &inScreen, &dialog, &inDialog, &tip})
    {
        updates.push_back(widget->updateCount);
        fractions.push_back(widget->fractions);
    }
    EXPECT_EQ(updates, (std::vector<int>{0, 0, 2, 2, 2}));
    EXPECT_EQ(fractions, (std::vector<int>{0, 0, 2, 2, 2}));

    manager.RemoveBaseModal(&dialog);
    manager.UpdateFrame();
    EXPECT_EQ(screen.updateCount, 1);
    EXPECT_EQ(inScreen.updateCount, 1);
    manager.RemoveAllWidgets();
}

TEST_F(DirtyTest, DeletingAContainerFirstLeavesItsChildrenDetached)
{
    RecordingWidget* child = Make("child", 0, 0, 10, 10);
    RecordingWidget* grandchild = Make("grandchild", 0, 0, 5, 5);
    auto* parent = new RecordingWidget("parent", &log, 0, 0, 100, 100);
    manager.AddWidget(parent);
    parent->AddWidget(child);
    child->AddWidget(grandchild);
    manager.SetFocus(grandchild);
    manager.MouseMove(2, 2);
    ASSERT_EQ(manager.overWidget, grandchild);

    // Deleted while still in the tree: it leaves the tree, and its children leave it.
    delete parent;
    EXPECT_TRUE(manager.widgets.empty());
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_EQ(child->widgetManager, nullptr);
    EXPECT_EQ(grandchild->widgetManager, nullptr);
    EXPECT_EQ(grandchild->parent, child);
    EXPECT_EQ(manager.focusWidget, nullptr);
    EXPECT_EQ(manager.overWidget, nullptr);
    EXPECT_FALSE(grandchild->hasFocus);
    EXPECT_FALSE(grandchild->isOver);

    // A detached container deleted before its children: none keeps a pointer to it.
    auto* holder = new WidgetContainer();
    holder->AddWidget(child);
    delete holder;
    EXPECT_EQ(child->parent, nullptr);
    child->MarkDirty();
    child->SetVisible(false);
}

} // namespace
