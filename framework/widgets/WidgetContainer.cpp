// The widget tree's node: adding, removing and reordering children, dirty marking, the update,
// fractional update and draw walks, and the hit test.
#include "framework/widgets/WidgetContainer.h"

#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/draw/Graphics.h"

#include <algorithm>
#include <iterator>

namespace Vesk
{

// Keeps a list of children sorted by z-order and runs every pass over the tree by recursing
// through it. Dirty marks climb the parent pointers to the root, and only there spread to
// overlapping siblings, since only the root's children are compared by rectangle. Update, draw and
// hit test go downward, passing flag words that each container modifies for its own subtree. The
// update walks keep their position in a member, so any code that takes a child out of the list
// must call StepUpdateIteratorOff before erasing it.
WidgetContainer::WidgetContainer() : updateIterator(widgets.end()) {}

WidgetContainer::~WidgetContainer()
{
    // Called without virtual dispatch: whatever derived from this container is gone already.
    while (!widgets.empty())
        WidgetContainer::RemoveWidget(widgets.front());
}

Rect<int> WidgetContainer::GetRect()
{
    return Rect<int>(x, y, width, height);
}

bool WidgetContainer::Intersects(WidgetContainer* other)
{
    Rect<int> a = GetRect();
    Rect<int> b = other->GetRect();
    // Both rectangles must be in the same coordinates, so this is meant for siblings. The
    // comparisons are strict: x 0 with width 10 and a neighbour at x 10 only touch, and do not
    // count as overlapping.
    return a.x < b.x + b.width && a.y < b.y + b.height && b.x < a.x + a.width && b.y < a.y + a.height;
}

void WidgetContainer::AddWidget(Widget* widget)
{
    if (HasWidget(widget))
        return;
    InsertByZOrder(widgets.end(), widget);
    // The manager and parent pointers are set before the calls below, because MarkDirtyFull on the
    // widget reaches this container through its parent.
    widget->widgetManager = widgetManager;
    widget->parent = this;
    if (widgetManager != nullptr)
    {
        widget->AddedToManager(widgetManager);
        widget->MarkDirtyFull();
        widgetManager->RehupMouse();
    }
    MarkDirty();
}

void WidgetContainer::StepUpdateIteratorOff(WidgetList::iterator position)
{
    // Erasing from a std::list invalidates only the iterator to the erased element, so only a walk
    // standing on this very child has to move. The flag tells the walk that it has already
    // advanced; otherwise it would skip the next child.
    if (updateIterator == position)
    {
        ++updateIterator;
        updateIteratorModified = true;
    }
}

void WidgetContainer::RemoveWidget(Widget* widget)
{
    auto position = std::find(widgets.begin(), widgets.end(), widget);
    if (position == widgets.end())
        return;
    if (widget->widgetManager != nullptr)
    {
        // The widget is still in the list and still has its parent while it detaches, so hooks
        // that run now see it in its old place.
        widget->DetachFromManager();
        // The hooks that leaving the manager calls may have taken the widget out already.
        position = std::find(widgets.begin(), widgets.end(), widget);
        if (position == widgets.end())
            return;
    }
    widget->parent = nullptr;
    StepUpdateIteratorOff(position);
    widgets.erase(position);
}

bool WidgetContainer::HasWidget(Widget* widget)
{
    return std::find(widgets.begin(), widgets.end(), widget) != widgets.end();
}

void WidgetContainer::DisableWidget(Widget* /*widget*/) {}

void WidgetContainer::RemoveAllWidgets(bool doDelete, bool recursive)
{
    while (!widgets.empty())
    {
        // The front is read afresh each round because hooks may change the list during a removal.
        Widget* widget = widgets.front();
        RemoveWidget(widget);
        // Must come before the delete: a container's destructor only releases its children, so
        // they would be left undeleted without an owner.
        if (recursive)
            widget->RemoveAllWidgets(doDelete, recursive);
        if (doDelete)
            delete widget;
    }
}

void WidgetContainer::SetFocus(Widget* /*widget*/) {}

bool WidgetContainer::IsBelowSearch(Widget* a, Widget* b, bool& found)
{
    for (Widget* child : widgets)
    {
        // A container is tested before its descendants, which makes it count as below them. If a
        // and b are the same widget the answer is true, because a is tested first.
        if (child == a)
        {
            found = true;
            return true;
        }
        if (child == b)
        {
            found = true;
            return false;
        }
        // The result alone is ambiguous, as false can mean that b came first or that this subtree
        // holds neither; found decides whether the search goes on.
        bool below = child->IsBelowSearch(a, b, found);
        if (found)
            return below;
    }
    return false;
}

bool WidgetContainer::IsBelow(Widget* a, Widget* b)
{
    bool found = false;
    return IsBelowSearch(a, b, found);
}

void WidgetContainer::MarkAllDirty()
{
    MarkDirty();
    for (Widget* child : widgets)
    {
        // Setting the flag first makes the child's own MarkDirty stop at once in MarkDirty(child),
        // instead of climbing to the root again for every descendant.
        child->dirty = true;
        child->MarkAllDirty();
    }
}

void WidgetContainer::InsertByZOrder(WidgetList::iterator start, Widget* widget)
{
    auto position = start;
    if (position != widgets.end())
    {
        while (position != widgets.end() && (*position)->zOrder < widget->zOrder)
            ++position;
    }
    // With z-orders 0, 0, 1, 1, 2 and a new widget of 1, a start at the beginning stops at the
    // first 1 and inserts before it. A start at the end fails this test, steps back over the 2
    // below and inserts after the last 1.
    if (position == widgets.begin() || (position != widgets.end() && (*position)->zOrder <= widget->zOrder))
    {
        widgets.insert(position, widget);
        return;
    }
    while (position != widgets.begin() && (*std::prev(position))->zOrder > widget->zOrder)
        --position;
    widgets.insert(position, widget);
}

template <typename StartPicker> void WidgetContainer::Reorder(Widget* widget, StartPicker startAfterErase)
{
    auto position = std::find(widgets.begin(), widgets.end(), widget);
    if (position == widgets.end())
        return;
    StepUpdateIteratorOff(position);
    widgets.erase(position);
    // The start is picked only now because an iterator taken earlier could have pointed at the
    // erased element. A widget moved up during an update walk can be met again by the same walk.
    InsertByZOrder(startAfterErase(), widget);
    widget->OrderInManagerChanged();
}

void WidgetContainer::BringToFront(Widget* widget)
{
    Reorder(widget, [this] { return widgets.end(); });
}

void WidgetContainer::BringToBack(Widget* widget)
{
    Reorder(widget, [this] { return widgets.begin(); });
}

void WidgetContainer::PutBehind(Widget* widget, Widget* reference)
{
    // A reference that is not a child gives the end, so the widget goes on top of its band. A
    // reference in another band cannot pull it out of its own: it lands at the edge nearest to the
    // reference.
    Reorder(widget, [this, reference] { return std::find(widgets.begin(), widgets.end(), reference); });
}

void WidgetContainer::PutInfront(Widget* widget, Widget* reference)
{
    Reorder(widget, [this, reference] {
        auto position = std::find(widgets.begin(), widgets.end(), reference);
        // Advancing past the end iterator is undefined, so a missing reference returns the end
        // itself.
        return position == widgets.end() ? position : std::next(position);
    });
}

Point WidgetContainer::GetAbsPos()
{
    if (parent == nullptr)
        return Point{x, y};
    Point base = parent->GetAbsPos();
    return Point{base.x + x, base.y + y};
}

void WidgetContainer::MarkDirty(WidgetContainer* child)
{
    // A child already marked ends the spread. This is also what stops the recursion between
    // overlapping widgets, so the flag has to be set before the neighbours are visited.
    if (child->dirty)
        return;
    MarkDirty();
    child->dirty = true;
    if (parent != nullptr)
        return;

    // The root: what lies on top of the child and overlaps it is drawn again with it.
    if (child->hasAlpha)
    {
        MarkDirtyFull(child);
        return;
    }
    auto position = std::find(widgets.begin(), widgets.end(), child);
    if (position == widgets.end())
        return;
    MarkOverlappingDirty(std::next(position), child);
}

void WidgetContainer::MarkOverlappingDirty(WidgetList::iterator from, WidgetContainer* child)
{
    for (auto above = from; above != widgets.end(); ++above)
    {
        // The call spreads further: if B overlaps the child and C overlaps only B, C is marked
        // through B. Hidden widgets are passed over, and the child itself is already dirty, so
        // starting at it has no effect.
        if ((*above)->visible && (*above)->Intersects(child))
            MarkDirty(*above);
    }
}

void WidgetContainer::MarkDirty()
{
    if (parent != nullptr)
        parent->MarkDirty(this);
    else
        dirty = true;
}

void WidgetContainer::MarkDirtyFull(WidgetContainer* child)
{
    // Unlike MarkDirty(child), this does not stop at a child that is already dirty, since an
    // earlier plain mark may not have reached the widgets beneath it.
    MarkDirtyFull();
    child->dirty = true;
    if (parent != nullptr)
        return;
    auto position = std::find(widgets.begin(), widgets.end(), child);
    if (position == widgets.end())
        return;

    // Downward: everything the child's area shows through to, down to an opaque widget that
    // covers the whole area (within the root).
    Rect<int> area = Rect<int>(0, 0, width, height).Intersection(child->GetRect());
    // A reverse iterator refers to the element before its base, so the walk begins with the widget
    // directly under the child.
    for (auto below = std::make_reverse_iterator(position); below != widgets.rend(); ++below)
    {
        Widget* widget = *below;
        if (!widget->visible)
            continue;
        // Two opposite corners are enough for a rectangle. The far one is the last pixel inside: x
        // 700 with width 100 tests 799, not 800.
        if (!widget->hasTransparencies && !widget->hasAlpha && widget->Contains(area.x, area.y) &&
            widget->Contains(area.x + area.width - 1, area.y + area.height - 1))
        {
            widget->MarkDirty();
            break;
        }
        if (widget->Intersects(child))
            MarkDirty(widget);
    }
    // Upward: everything on top that overlaps it.
    MarkOverlappingDirty(position, child);
}

void WidgetContainer::MarkDirtyFull()
{
    if (parent != nullptr)
        parent->MarkDirtyFull(this);
    else
        dirty = true;
}

void WidgetContainer::AddedToManager(WidgetManager* manager)
{
    for (Widget* child : widgets)
    {
        child->widgetManager = manager;
        child->AddedToManager(manager);
        MarkDirty();
    }
}

void WidgetContainer::RemovedFromManager(WidgetManager* manager)
{
    for (Widget* child : widgets)
    {
        // Done while the child still has its manager pointer, so the mouse-up and focus-loss calls
        // this can trigger reach a widget that is still attached.
        manager->DisableWidget(child);
        child->RemovedFromManager(manager);
        child->widgetManager = nullptr;
    }
}

void WidgetContainer::Update()
{
    ++updateCount;
}

void WidgetContainer::CheckBaseModal(Widget* child, ModalFlags& flags)
{
    // The flag is set and never cleared during a pass, and the flags object is shared by the whole
    // tree. With children A, P (holding Q, M, R) and B and M as base modal, A, P and Q get the
    // under flags, and M, R and B the over flags.
    if (widgetManager != nullptr && child == widgetManager->baseModalWidget)
        flags.isOver = true;
}

template <typename Visit> void WidgetContainer::WalkChildrenForUpdate(ModalFlags& flags, Visit visit)
{
    // The walk's position lives in the container: removing or reordering the child under it
    // moves it on and says so, and then it is not moved again. A nested walk over the same
    // container leaves it at the end, which ends this walk too.
    updateIterator = widgets.begin();
    while (updateIterator != widgets.end())
    {
        updateIteratorModified = false;
        Widget* child = *updateIterator;
        CheckBaseModal(child, flags);
        visit(child);
        // The child may be gone by now, so it is not touched. The end test is needed besides the
        // flag because a nested walk clears the flag at each step and leaves the iterator at the
        // end.
        if (!updateIteratorModified && updateIterator != widgets.end())
            ++updateIterator;
    }
}

void WidgetContainer::UpdateAll(ModalFlags& flags)
{
    // Has to live until the children have been walked: they inherit the modified words, and the
    // next sibling gets the incoming ones back.
    AutoModalFlags applied(flags, widgetFlagsMod);
    int effective = flags.GetFlags();
    if (effective & WIDGETFLAGS_MARK_DIRTY)
        MarkDirty();
    if (widgetManager == nullptr)
        return;
    // Runs Update at most once per manager tick, even if a reordering makes the walk meet this
    // container twice. The count is stored before the call, so a nested pass does not run it again
    // either.
    if ((effective & WIDGETFLAGS_UPDATE) && lastWMUpdateCount != widgetManager->updateCount)
    {
        lastWMUpdateCount = widgetManager->updateCount;
        Update();
    }

    WalkChildrenForUpdate(flags, [&flags](Widget* child) { child->UpdateAll(flags); });
}

void WidgetContainer::UpdateF(float /*fraction*/) {}

void WidgetContainer::UpdateFAll(ModalFlags& flags, float fraction)
{
    AutoModalFlags applied(flags, widgetFlagsMod);
    // There is no tick check here, so UpdateF runs on every pass, and again if the walk meets the
    // container a second time.
    if (flags.GetFlags() & WIDGETFLAGS_UPDATE)
        UpdateF(fraction);

    WalkChildrenForUpdate(flags, [&flags, fraction](Widget* child) { child->UpdateFAll(flags, fraction); });
}

void WidgetContainer::Draw(Graphics* /*g*/) {}

void WidgetContainer::DrawAll(ModalFlags& flags, Graphics* g)
{
    AutoModalFlags applied(flags, widgetFlagsMod);
    int effective = flags.GetFlags();
    // Set outside the PushState pair below, so the clip also holds for the children, whose
    // contexts are copied from this one.
    if (clip && (effective & WIDGETFLAGS_CLIP))
        g->IntersectClipRect(0, 0, width, height);

    if (widgets.empty())
    {
        if (effective & WIDGETFLAGS_DRAW)
            Draw(g);
        return;
    }
    if (effective & WIDGETFLAGS_DRAW)
    {
        // A widget's drawing cannot change the state its children start from.
        g->PushState();
        Draw(g);
        g->PopState();
    }
    for (Widget* child : widgets)
    {
        // A hidden child is skipped with its whole subtree and keeps its dirty flag. Visible ones
        // are drawn whether dirty or not, because their parent has just been drawn under them.
        if (!child->visible)
            continue;
        CheckBaseModal(child, flags);
        Graphics childGraphics(*g);
        childGraphics.Translate(child->x, child->y);
        child->DrawAll(flags, &childGraphics);
        child->dirty = false;
    }
}

void WidgetContainer::SysColorChangedAll()
{
    SysColorChanged();
    for (Widget* child : widgets)
        child->SysColorChangedAll();
}

void WidgetContainer::SysColorChanged() {}

Widget* WidgetContainer::HitTestChildren(int testX, int testY, int flags, bool& found, int* outX, int* outY)
{
    int ownFlags = widgetFlagsMod.Apply(flags);
    bool below = false;
    for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
    {
        Widget* child = *it;
        // The child applies the same modifier again when it is entered, which changes nothing:
        // flags 5 with 16 added and 4 removed give 17, and 17 gives 17 again.
        int childFlags = child->widgetFlagsMod.Apply(ownFlags);
        if (below && widgetManager != nullptr)
            childFlags = widgetManager->belowModalFlagsMod.Apply(childFlags);

        if ((childFlags & WIDGETFLAGS_ALLOW_MOUSE) && child->visible)
        {
            int localX = testX - child->x;
            int localY = testY - child->y;
            // Descendants lie on top of the child, so they are asked first, even when the point is
            // outside the child's own rectangle. A child whose flags bar the mouse hides its whole
            // subtree from the test.
            Widget* hit = child->HitTestChildren(localX, localY, childFlags, found, outX, outY);
            if (found)
                return hit;
            Rect<int> inset = child->GetInsetRect();
            // The inset rectangle is compared in this container's coordinates, while
            // IsPointVisible gets the child's own. For a child at x 100, testX 130 becomes localX
            // 30.
            if (child->mouseVisible && testX >= inset.x && testX < inset.x + inset.width &&
                testY >= inset.y && testY < inset.y + inset.height && child->IsPointVisible(localX, localY))
            {
                found = true;
                if (outX != nullptr)
                    *outX = localX;
                if (outY != nullptr)
                    *outY = localY;
                return child;
            }
        }
        // Checked after the child was tested, so the base-modal widget keeps its own flags and
        // only the siblings beneath it get the reduced ones.
        if (widgetManager != nullptr && child == widgetManager->baseModalWidget)
            below = true;
    }
    return nullptr;
}

} // namespace Vesk
