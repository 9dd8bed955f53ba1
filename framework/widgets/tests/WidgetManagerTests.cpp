// The widget manager: the mouse mapping, hit tests (also under a base-modal widget), hover and
// capture sequences, release points of nested widgets, the base-modal stack with its focus
// hand-back, focus moves, the key table with the Tab and Ctrl rules, and key-ups when the
// application loses the focus.
#include "framework/widgets/tests/support/RecordingWidget.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using Testing::EventLog;
using Testing::RecordingWidget;
using Vesk::Rect;
using Vesk::Widget;

// One mapping case: each axis is computed alone as (point - source origin) * destination size /
// source size + destination origin. With an 800-wide destination and a 400-wide source, x 200
// becomes 400; with the source origin at 100 and width 600, x 99 gives -1 * 800 / 600, which
// truncates to -1. An axis whose source size is 0 skips the scaling, so a source of 400 by 0 still
// doubles x while y 7 stays 7.
struct RemapCase
{
    Rect<int> destination;
    Rect<int> source;
    int x, y;
    int mappedX, mappedY;
};

TEST(RemapMouseTest, MapsWindowPointsToApplicationPoints)
{
    const RemapCase cases[] = {
        {{0, 0, 800, 600}, {0, 0, 800, 600}, 123, 456, 123, 456},
        {{0, 0, 800, 600}, {0, 0, 400, 300}, 200, 150, 400, 300},
        {{0, 0, 800, 600}, {0, 0, 400, 300}, 1, 1, 2, 2},
        // A display larger than the application area, placed centrally.
        {{-112, -84, 1024, 768}, {0, 0, 1024, 768}, 112, 84, 0, 0},
        {{0, 0, 800, 600}, {100, 0, 600, 450}, 99, 0, -1, 0}, // truncated toward zero
        // An empty source (a minimised window) maps by the offsets alone.
        {{10, 20, 800, 600}, {5, 5, 0, 0}, 50, 60, 55, 75},
        {{0, 0, 800, 600}, {0, 0, 400, 0}, 200, 7, 400, 7},
    };
    for (const RemapCase& c : cases)
    {
        Vesk::WidgetManager manager(nullptr);
        manager.Resize(c.destination, c.source);
        int x = c.x;
        int y = c.y;
        // RemapMouse overwrites its arguments, so it works on copies and the case keeps its
        // original point.
        manager.RemapMouse(x, y);
        EXPECT_EQ(x, c.mappedX);
        EXPECT_EQ(y, c.mappedY);
    }
    // Resize also derives the application's own size from the destination. The overhang is the
    // same on both sides, so 1024 - 2 * 112 leaves 800 and 768 - 2 * 84 leaves 600.
    Vesk::WidgetManager manager(nullptr);
    manager.Resize({-112, -84, 1024, 768}, {0, 0, 1024, 768});
    EXPECT_EQ(manager.width, 800);
    EXPECT_EQ(manager.height, 600);
}

using ManagerTest = Testing::WidgetTreeTest;

// The cast is unchecked: it holds because the trees hit-tested here contain RecordingWidgets only.
// A miss is turned into a name too, so cases can compare plain strings.
std::string HitName(Widget* widget)
{
    return widget == nullptr ? "none" : static_cast<RecordingWidget*>(widget)->name;
}

// One hit test. The point is in the manager's coordinates, the expected local point in those of
// the widget hit; when nothing is hit, the local point is expected to be 0, 0.
struct HitCase
{
    const char* what;
    std::function<void(RecordingWidget& top, RecordingWidget& inner)> setUp;
    int x, y;
    std::string hit;
    int localX, localY;
};

// The tree: "bottom" (0, 0, 200, 200) below "top" (50, 50, 100, 100), which holds "inner"
// (10, 10, 20, 20).
TEST_F(ManagerTest, HitTestFindsTheTopmostEnabledWidget)
{
    // The inner widget's absolute corner is (60, 60), so (65, 70) is its local (5, 10). The top
    // widget covers x 50 to 149, which makes x 150 the first column outside it.
    const HitCase cases[] = {
        {"nested widget", [](RecordingWidget&, RecordingWidget&) {}, 65, 70, "inner", 5, 10},
        {"its parent around it", [](RecordingWidget&, RecordingWidget&) {}, 55, 55, "top", 5, 5},
        {"right and bottom edges are outside", [](RecordingWidget&, RecordingWidget&) {}, 150, 100, "bottom",
         150, 100},
        {"hidden parent: neither it nor its children",
         [](RecordingWidget& top, RecordingWidget&) { top.SetVisible(false); }, 65, 70, "bottom", 65, 70},
        {"not mouse-visible: its children still are",
         [](RecordingWidget& top, RecordingWidget&) { top.mouseVisible = false; }, 65, 70, "inner", 5, 10},
        {"not mouse-visible: the point goes through",
         [](RecordingWidget& top, RecordingWidget&) { top.mouseVisible = false; }, 55, 55, "bottom", 55, 55},
        {"flags without the mouse: not hit, nothing hidden",
         [](RecordingWidget& top, RecordingWidget&) {
             // The modifier covers the subtree as well: the point tested lies on the inner widget,
             // yet the bottom one is hit. Unlike a disabled widget, which swallows the point, one
             // without the mouse flag lets the search go on below.
             top.widgetFlagsMod.removeFlags = Vesk::WIDGETFLAGS_ALLOW_MOUSE;
         },
         65, 70, "bottom", 65, 70},
        {"disabled on top hides what lies below",
         [](RecordingWidget& top, RecordingWidget&) { top.SetDisabled(true); }, 55, 55, "none", 0, 0},
        {"mouse insets shrink the widget itself",
         [](RecordingWidget& top, RecordingWidget&) {
             // A left inset of 5 moves the sensitive edge from x 50 to x 55, so 54 falls through
             // to the bottom widget. Local coordinates still count from the widget's real corner,
             // which is why x 55 is local 5 and not 0.
             top.mouseInsets = {5, 0, 0, 0};
         },
         54, 55, "bottom", 54, 55},
        {"left inset edge is inside",
         [](RecordingWidget& top, RecordingWidget&) {
             top.mouseInsets = {5, 0, 0, 0};
         },
         55, 55, "top", 5, 5},
    };
    for (const HitCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // New widgets for every case, so a flag, inset or disabled state set by one case cannot
        // leak into the next.
        RecordingWidget bottom("bottom", nullptr, 0, 0, 200, 200);
        RecordingWidget top("top", nullptr, 50, 50, 100, 100);
        RecordingWidget inner("inner", nullptr, 10, 10, 20, 20);
        manager.AddWidget(&bottom);
        manager.AddWidget(&top);
        top.AddWidget(&inner);
        // The change is applied once the tree is complete, so hiding or disabling acts on widgets
        // that already have a manager.
        c.setUp(top, inner);

        int localX = 0;
        int localY = 0;
        EXPECT_EQ(HitName(manager.HitTest(c.x, c.y, &localX, &localY)), c.hit);
        EXPECT_EQ(localX, c.localX);
        EXPECT_EQ(localY, c.localY);
        // The fixture's manager is shared by all cases and must be empty before the next one adds
        // its own three widgets.
        manager.RemoveAllWidgets();
    }
}

TEST_F(ManagerTest, SeeThroughPointsLetTheMouseReachWidgetsBelow)
{
    class Ring : public RecordingWidget
    {
    public:
        using RecordingWidget::RecordingWidget;
        // Only a frame 5 pixels wide counts as part of the widget. In the 50 by 50 ring, (2, 20)
        // is on the frame, while (20, 20) is in the hole and passes to the widget below, although
        // it is inside the ring's rectangle.
        bool IsPointVisible(int localX, int localY) override
        {
            return localX < 5 || localY < 5 || localX >= width - 5 || localY >= height - 5;
        }
    };
    Add(manager, "bottom", 0, 0, 100, 100);
    Ring ring("ring", nullptr, 0, 0, 50, 50);
    manager.AddWidget(&ring);
    EXPECT_EQ(HitName(manager.HitTest(2, 20)), "ring");
    EXPECT_EQ(HitName(manager.HitTest(20, 20)), "bottom");
    manager.RemoveWidget(&ring);
}

TEST_F(ManagerTest, WidgetsBelowABaseModalWidgetAreNotHit)
{
    RecordingWidget* screen = Add(manager, "screen", 0, 0, 800, 600);
    Add(*screen, "button", 10, 10, 50, 50);
    RecordingWidget* dialog = Add(manager, "dialog", 300, 200, 200, 200);
    Add(*dialog, "dialog button", 10, 10, 20, 20);
    RecordingWidget* tip = Make("tip", 0, 0, 100, 100);

    // Without an explicit modifier, widgets below the base-modal one lose the mouse: (20, 20) lies
    // on the button but hits nothing, not even the screen around it.
    manager.AddBaseModal(dialog);
    EXPECT_EQ(HitName(manager.HitTest(20, 20)), "none");
    EXPECT_EQ(HitName(manager.HitTest(315, 215)), "dialog button");
    EXPECT_EQ(HitName(manager.HitTest(400, 300)), "dialog");
    // A widget on top of the base-modal one is over it.
    manager.AddWidget(tip);
    EXPECT_EQ(HitName(manager.HitTest(20, 20)), "tip");

    // A modifier that keeps the mouse below leaves it reachable.
    manager.RemoveWidget(tip);
    // The first record is popped before the dialog is added again, so that only the new modifier
    // is in force for the next hit test.
    manager.RemoveBaseModal(dialog);
    // The second member holds the flags taken away. Only the focus flag goes here, so the mouse
    // flag survives for the widgets below.
    manager.AddBaseModal(dialog, Vesk::FlagsMod{0, Vesk::WIDGETFLAGS_ALLOW_FOCUS});
    EXPECT_EQ(HitName(manager.HitTest(20, 20)), "button");
    manager.RemoveBaseModal(dialog);
    EXPECT_EQ(manager.baseModalWidget, nullptr);
    EXPECT_EQ(HitName(manager.HitTest(20, 20)), "button");
}

TEST_F(ManagerTest, HoverFollowsThePointer)
{
    Add(manager, "A", 0, 0, 100, 100);
    RecordingWidget* b = Add(manager, "B", 100, 0, 100, 100);
    // This flag asks for the hand cursor while the widget is hovered; leaving the widget must
    // bring the pointer cursor back.
    b->doFinger = true;

    manager.MouseMove(10, 10);
    manager.MouseMove(10, 10); // no change of position: nothing
    manager.MouseMove(20, 10);
    manager.MouseMove(120, 30);
    EXPECT_TRUE(b->isOver);
    EXPECT_EQ(app.cursorNumber, Vesk::kCursorHand);
    // Leaving the window ends the hover with a leave event alone; no other widget is entered.
    manager.MouseExit();
    EXPECT_EQ(log, (EventLog{"A enter", "A move 10,10", "A move 20,10", "A leave", "B enter", "B move 20,30",
                             "B leave"}));
    EXPECT_FALSE(b->isOver);
    EXPECT_EQ(manager.overWidget, nullptr);
    EXPECT_EQ(app.cursorNumber, Vesk::kCursorPointer);
}

TEST_F(ManagerTest, PressedWidgetKeepsTheMouseUntilRelease)
{
    // A is nested: its absolute position is (110, 120).
    RecordingWidget* panel = Add(manager, "panel", 100, 100, 300, 300);
    RecordingWidget* a = Add(*panel, "A", 10, 20, 50, 50);
    RecordingWidget* b = Add(*panel, "B", 200, 0, 50, 50);
    // The panel lies under every point used here. Taking it out of hit tests keeps its own enter
    // and move events out of the log.
    panel->mouseVisible = false;

    manager.MouseMove(115, 125);
    manager.MouseDown(115, 125, 1);
    EXPECT_TRUE(a->isDown);
    manager.MouseMove(100, 110);  // off A: a drag in A's coordinates
    manager.MouseMove(305, 105);  // over B: still nobody else hovered
    manager.MouseMove(120, 130);  // back onto A
    manager.MouseMove(320, 110);  // off again, over B
    manager.MouseUp(320, 110, 1); // released outside A, at A's own coordinates
    // While the button is held, each move first sends the drag and then any enter or leave, and
    // only the pressed widget can be entered. B, at (300, 100), is entered only after the release
    // has reached A, with the point (320, 110) as its local (20, 10).
    EXPECT_EQ(log, (EventLog{"A enter", "A move 5,5", "A down 0 1 at 5,5", "A drag -10,-10", "A leave",
                             "A drag 195,-15", "A drag 10,10", "A enter", "A drag 210,-10", "A leave",
                             "A up 0 1 at 210,-10", "B enter", "B move 20,10"}));
    EXPECT_FALSE(a->isDown);
    EXPECT_EQ(manager.lastDownWidget, nullptr);
    EXPECT_EQ(manager.overWidget, b);
}

TEST_F(ManagerTest, SecondButtonGoesToThePressedWidget)
{
    RecordingWidget* panel = Add(manager, "panel", 50, 50, 300, 300);
    RecordingWidget* a = Add(*panel, "A", 10, 10, 50, 50);
    Add(*panel, "B", 100, 0, 50, 50);

    // The signed argument carries both button and click count. In the log, 1 is button 0 clicked
    // once, 2 is button 0 clicked twice, -1 is button 1 and 3 is button 2.
    manager.MouseDown(70, 70, 1);
    // Over B: the press moves the hover there, but A holds the capture and takes the press.
    manager.MouseDown(160, 60, -1);
    // The first release clears isDown although the second button is still held. The capture,
    // lastDownWidget, lasts until no button is left, so the two must not be taken for the same
    // state.
    manager.MouseUp(160, 60, 1);
    EXPECT_EQ(manager.lastDownWidget, a);
    EXPECT_FALSE(a->isDown);
    // The last release ends the capture and lets the hover settle again: the pointer is back on A,
    // so B is left and A entered after the release event.
    manager.MouseUp(70, 70, -1);
    EXPECT_EQ(manager.lastDownWidget, nullptr);
    EXPECT_EQ(manager.downButtons, 0);
    EXPECT_EQ(manager.actualDownButtons, 0);
    EXPECT_EQ(log, (EventLog{"A enter", "A move 10,10", "A down 0 1 at 10,10", "A leave", "B enter",
                             "B move 10,10", "A down 1 1 at 100,0", "A up 0 1 at 100,0", "A up 1 1 at 10,10",
                             "B leave", "A enter", "A move 10,10"}));
}

TEST_F(ManagerTest, PendingReleasesReachTheNestedWidgetInItsOwnCoordinates)
{
    RecordingWidget* panel = Add(manager, "panel", 100, 100, 300, 300);
    Add(*panel, "A", 10, 20, 50, 50);
    manager.MouseDown(120, 130, 1);
    manager.MouseDown(120, 130, 3);
    manager.MouseMove(130, 140);
    log.clear();

    // One release is sent per held button, in button order, at the last known pointer position.
    // A's corner is (110, 120), so (130, 140) gives (20, 20), not the (10, 10) where the buttons
    // were pressed.
    manager.SendPendingMouseUps();
    EXPECT_EQ(log, (EventLog{"A up 0 1 at 20,20", "A up 2 1 at 20,20"}));
    EXPECT_EQ(manager.lastDownWidget, nullptr);
    EXPECT_EQ(manager.downButtons, 0);
}

TEST_F(ManagerTest, PressMovesTheFocusBeforeTheWidgetSeesIt)
{
    RecordingWidget* field = Add(manager, "field", 0, 0, 100, 20);
    Add(manager, "label", 0, 50, 100, 20);
    field->wantsFocus = true;

    manager.MouseDown(5, 5, 2);
    manager.MouseUp(5, 5, 2);
    manager.MouseDown(5, 55, 1); // a label does not take the focus
    EXPECT_EQ(manager.focusWidget, field);
    // The press is treated as a move first, so the widget is entered before it gets the focus, and
    // it has the focus by the time it sees the button.
    EXPECT_EQ(log, (EventLog{"field enter", "field move 5,5", "field got focus", "field down 0 2 at 5,5",
                             "field up 0 2 at 5,5", "field leave", "label enter", "label move 5,5",
                             "label down 0 1 at 5,5"}));
}

TEST_F(ManagerTest, WidgetLeavingTheTreeLosesHoverCaptureAndFocus)
{
    RecordingWidget* panel = Add(manager, "panel", 0, 0, 100, 100);
    RecordingWidget* a = Add(*panel, "A", 10, 10, 20, 20);
    panel->mouseVisible = false;
    manager.SetFocus(a);
    manager.MouseDown(15, 15, 1);
    log.clear();

    // Only the parent is removed, but the manager's three pointers refer to its child. Each must
    // be cleared for any widget in the removed subtree, or it would dangle once that widget is
    // deleted. The child hears leave, release and focus loss, in that order.
    manager.RemoveWidget(panel);
    EXPECT_EQ(log, (EventLog{"A leave", "A up 0 1 at 5,5", "A lost focus"}));
    EXPECT_EQ(manager.overWidget, nullptr);
    EXPECT_EQ(manager.lastDownWidget, nullptr);
    EXPECT_EQ(manager.focusWidget, nullptr);
    EXPECT_EQ(manager.downButtons, 0);
}

TEST_F(ManagerTest, DisablingAndEnablingMovesTheHover)
{
    RecordingWidget* panel = Add(manager, "panel", 100, 100, 200, 200);
    RecordingWidget* a = Add(*panel, "A", 10, 10, 50, 50);
    manager.MouseMove(120, 120);
    // The panel is under the pointer as well, but it does not take over the hover: a disabled
    // widget still covers what lies below it.
    a->SetDisabled(true);
    EXPECT_EQ(manager.overWidget, nullptr);
    // The pointer lies on the nested widget's absolute rectangle: it is hovered at once.
    a->SetDisabled(false);
    EXPECT_EQ(manager.overWidget, a);
    EXPECT_EQ(log, (EventLog{"A enter", "A move 10,10", "A leave", "A enter", "A move 10,10"}));
}

TEST_F(ManagerTest, BaseModalWidgetTakesMouseAndFocusFromWidgetsBelowAndGivesTheFocusBack)
{
    RecordingWidget* screen = Add(manager, "screen", 0, 0, 800, 600);
    RecordingWidget* hovered = Add(*screen, "hovered", 0, 0, 100, 100);
    RecordingWidget* pressed = Add(*screen, "pressed", 200, 0, 100, 100);
    RecordingWidget* focused = Add(*screen, "focused", 400, 0, 100, 100);
    RecordingWidget* dialog = Add(manager, "dialog", 300, 300, 200, 200);
    manager.SetFocus(focused);
    // Left and right pressed on "pressed"; the left released over "hovered": the right button
    // keeps the capture while "hovered" has the hover.
    manager.MouseDown(210, 10, 1);
    manager.MouseDown(210, 10, -1);
    manager.MouseMove(10, 10);
    manager.MouseUp(10, 10, 1);
    ASSERT_EQ(manager.overWidget, hovered);
    ASSERT_EQ(manager.lastDownWidget, pressed);
    log.clear();

    // All three roles are held by different widgets below the dialog, and each is told separately.
    // The pending right button is released at the last pointer position: 10 - 200 gives x -190 for
    // the pressed widget.
    manager.AddBaseModal(dialog);
    EXPECT_EQ(log, (EventLog{"hovered leave", "pressed up 1 1 at -190,10", "focused lost focus"}));
    EXPECT_EQ(manager.focusWidget, nullptr);
    EXPECT_EQ(manager.lastDownWidget, nullptr);

    // Something else that is not the newest base-modal widget changes nothing.
    log.clear();
    manager.RemoveBaseModal(screen);
    EXPECT_EQ(manager.baseModalWidget, dialog);
    manager.RemoveBaseModal(dialog);
    EXPECT_EQ(manager.baseModalWidget, nullptr);
    EXPECT_EQ(manager.focusWidget, focused);
    // Only the focus is handed back. The pointer still rests on the hovered widget, yet removing
    // the dialog sends it no enter event.
    EXPECT_EQ(log, (EventLog{"focused got focus"}));
}

TEST_F(ManagerTest, BaseModalWidgetTakesTheHoverFromBelow)
{
    Add(manager, "hovered", 0, 0, 100, 100);
    RecordingWidget* dialog = Add(manager, "dialog", 300, 300, 200, 200);
    manager.MouseMove(10, 10);
    manager.AddBaseModal(dialog);
    EXPECT_EQ(manager.overWidget, nullptr);
    manager.MouseMove(20, 20); // below the modal widget: nothing is hovered
    EXPECT_EQ(log, (EventLog{"hovered enter", "hovered move 10,10", "hovered leave"}));
    manager.RemoveBaseModal(dialog);
}

TEST_F(ManagerTest, RemovingTheNewestBaseModalWidgetPopsRecordsOfWidgetsThatWentMeanwhile)
{
    RecordingWidget* field = Add(manager, "field", 0, 0, 100, 100);
    RecordingWidget* first = Add(manager, "first", 200, 200, 100, 100);
    RecordingWidget* second = Add(manager, "second", 400, 400, 100, 100);
    manager.SetFocus(field);
    manager.AddBaseModal(first);
    manager.AddBaseModal(second);
    // The first dialog leaves the tree while its record is buried under the second one's, so it
    // cannot be popped at this point.
    manager.RemoveWidget(first);

    // The focus was already gone when the second dialog was added, so the field can return only
    // through the record made for the first. Popping must therefore go on past the second record
    // until the list is empty.
    manager.RemoveBaseModal(second);
    EXPECT_TRUE(manager.preModalInfoList.empty());
    EXPECT_EQ(manager.baseModalWidget, nullptr);
    EXPECT_EQ(manager.focusWidget, field);
    EXPECT_EQ(HitName(manager.HitTest(10, 10)), "field");
}

TEST_F(ManagerTest, TabMovesTheFocusAlongTheTabOrder)
{
    RecordingWidget* a = Add(manager, "A", 0, 0, 10, 10);
    RecordingWidget* b = Add(manager, "B", 20, 0, 10, 10);
    RecordingWidget* c = Add(manager, "C", 40, 0, 10, 10);
    // The links are one-way and set by hand: C has none in either direction, so it is reached from
    // B but nothing leads on from it.
    a->tabNext = b;
    b->tabNext = c;
    b->tabPrev = a;

    manager.SetFocus(a);
    manager.KeyDown(Vesk::kKeyTab);
    EXPECT_EQ(manager.focusWidget, b);
    // Shift is read from the key table, so its key-down must come before the Tab that should go
    // backwards. Tab itself is not released in between: each key-down moves the focus, even a
    // repeated one.
    manager.KeyDown(Vesk::kKeyShift);
    manager.KeyDown(Vesk::kKeyTab);
    EXPECT_EQ(manager.focusWidget, a);
    manager.KeyUp(Vesk::kKeyShift);
    manager.SetFocus(c);
    manager.KeyDown(Vesk::kKeyTab); // no tab-next widget: the focus stays
    EXPECT_EQ(manager.focusWidget, c);
    manager.KeyDown('X'); // other keys move nothing
    EXPECT_EQ(manager.focusWidget, c);
}

// One key sequence and the events the focus widget should log. Each sequence releases the keys it
// pressed, so no held Ctrl reaches the next case.
struct KeyCase
{
    const char* what;
    std::function<void(Vesk::WidgetManager&)> input;
    EventLog events;
};

TEST_F(ManagerTest, KeysReachTheFocusWidgetExceptTabWhileCtrlIsHeld)
{
    const KeyCase cases[] = {
        {"plain Tab",
         [](Vesk::WidgetManager& m) {
             m.KeyDown(Vesk::kKeyTab);
             m.KeyChar(u'\t');
             m.KeyUp(Vesk::kKeyTab);
         },
         {"A key down 9", "A char 9", "A key up 9"}},
        {"Ctrl+Tab: the key-down only",
         [](Vesk::WidgetManager& m) {
             m.KeyDown(Vesk::kKeyControl);
             m.KeyDown(Vesk::kKeyTab);
             m.KeyChar(u'\t');
             m.KeyUp(Vesk::kKeyTab);
             m.KeyUp(Vesk::kKeyControl);
         },
         {"A key down 17", "A key down 9", "A key up 17"}},
        {"Ctrl with another character",
         [](Vesk::WidgetManager& m) {
             m.KeyDown(Vesk::kKeyControl);
             m.KeyChar(u'a');
             m.KeyUp(Vesk::kKeyControl);
         },
         {"A key down 17", "A char 97", "A key up 17"}},
        {"codes past the table reach the widget",
         [](Vesk::WidgetManager& m) {
             m.KeyDown(300);
             m.KeyUp(300);
         },
         {"A key down 300", "A key up 300"}},
    };
    // This widget has no tab links, so a plain Tab leaves the focus on it and the key's character
    // and release arrive at the same widget.
    RecordingWidget* a = Add(manager, "A", 0, 0, 10, 10);
    manager.SetFocus(a);
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        log.clear();
        c.input(manager);
        EXPECT_EQ(log, c.events);
    }
    // Code 300 is now held, yet no table entry may be set. The loop also shows that the Tab
    // release withheld from the widget under Ctrl still cleared its entry in the table.
    manager.KeyDown(300);
    for (bool down : manager.keyDown)
        EXPECT_FALSE(down);
}

TEST_F(ManagerTest, LosingTheApplicationFocusReleasesHeldKeys)
{
    RecordingWidget* a = Add(manager, "A", 0, 0, 10, 10);
    manager.SetFocus(a);
    manager.KeyDown('W');
    manager.KeyDown(Vesk::kKeyShift);
    manager.MouseDown(5, 5, 1);
    log.clear();

    // Held keys are released in code order, not in the order pressed: Shift (16) comes before W
    // (87). The key-ups go out before the widget is told it lost the focus. The held mouse button
    // is forgotten without a release event.
    manager.LostFocus();
    manager.LostFocus(); // already inactive: nothing
    EXPECT_EQ(log, (EventLog{"A key up 16", "A key up 87", "A lost focus"}));
    EXPECT_FALSE(manager.keyDown['W']);
    EXPECT_FALSE(manager.keyDown[Vesk::kKeyShift]);
    EXPECT_EQ(manager.actualDownButtons, 0);
    EXPECT_EQ(manager.focusWidget, a);

    // Focus moves while inactive are kept and announced on reactivation.
    log.clear();
    RecordingWidget* b = Add(manager, "B", 20, 0, 10, 10);
    // A is told of the loss a second time, since it was still the focus widget while the
    // application was inactive. B hears of its gain once, so widgets must cope with a repeated
    // loss.
    manager.SetFocus(b);
    manager.GotFocus();
    EXPECT_EQ(log, (EventLog{"A lost focus", "B got focus"}));

    // A widget of another tree, or none, leaves no focus widget.
    RecordingWidget* stray = Make("stray", 0, 0, 10, 10);
    // Make creates a widget without adding it to a tree, so it does not belong to this manager and
    // B loses the focus to nobody.
    manager.SetFocus(stray);
    EXPECT_EQ(manager.focusWidget, nullptr);
}

} // namespace
