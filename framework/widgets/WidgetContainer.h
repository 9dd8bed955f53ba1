// The node of the widget tree: every widget and the widget manager are containers. A container
// holds its children in ascending z-order (bottom first), its rectangle in its parent's
// coordinates, a dirty flag and a flag modifier for everything below it, and runs the update,
// fractional update, draw and hit-test walks of its subtree.
//
// Main thread only. A widget may add, remove or reorder widgets of its own container (or of any
// container) from inside an update or an input handler: the update walk keeps its position in
// the container, where removal and reordering can move it on.
#pragma once

#include "framework/widgets/Rect.h"
#include "framework/widgets/WidgetFlags.h"

#include <list>

namespace Vesk
{

class Graphics;
class Widget;
class WidgetManager;

class WidgetContainer
{
public:
    using WidgetList = std::list<Widget*>;

    WidgetContainer();
    // Takes every child out (each leaves the manager and forgets this parent) without deleting
    // it, so no child is left pointing at a container that is gone.
    virtual ~WidgetContainer();
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    virtual Rect<int> GetRect();
    // The two rectangles overlap with a positive area.
    virtual bool Intersects(WidgetContainer* other);
    // Puts the widget on top of its z-order band; nothing when it is a child already.
    virtual void AddWidget(Widget* widget);
    // Takes a child out of the tree (it leaves the manager first); the widget is not deleted.
    virtual void RemoveWidget(Widget* widget);
    virtual bool HasWidget(Widget* widget);
    // The manager forgets the widget as hovered, pressed, focused or base-modal one.
    virtual void DisableWidget(Widget* widget);
    // Removes the children bottom first; with recursive their children too, with doDelete each
    // is deleted after its removal.
    virtual void RemoveAllWidgets(bool doDelete = false, bool recursive = false);
    virtual void SetFocus(Widget* widget);
    // Which of a and b comes first in a depth-first walk from this container, bottom first; a
    // container counts as below its own descendants. False when neither is found.
    virtual bool IsBelow(Widget* a, Widget* b);
    virtual void MarkAllDirty();
    // The reorderings keep the widget inside its z-order band and mark nothing dirty.
    virtual void BringToFront(Widget* widget);
    virtual void BringToBack(Widget* widget);
    virtual void PutBehind(Widget* widget, Widget* reference);
    virtual void PutInfront(Widget* widget, Widget* reference);
    virtual Point GetAbsPos();
    // Marks the child for drawing; at the root, widgets on top that overlap it too.
    virtual void MarkDirty(WidgetContainer* child);
    virtual void MarkDirty();
    // Marks the child and, at the root, whatever overlaps its area below and above it, because
    // the child will not cover its whole area when drawn (hidden, moved, transparent).
    virtual void MarkDirtyFull(WidgetContainer* child);
    virtual void MarkDirtyFull();
    virtual void AddedToManager(WidgetManager* manager);
    virtual void RemovedFromManager(WidgetManager* manager);
    // The per-frame hook; counts the calls.
    virtual void Update();
    virtual void UpdateAll(ModalFlags& flags);
    virtual void UpdateF(float fraction);
    virtual void UpdateFAll(ModalFlags& flags, float fraction);
    // The drawing hook: the context is translated so that (0, 0) is this container's corner.
    virtual void Draw(Graphics* g);
    virtual void DrawAll(ModalFlags& flags, Graphics* g);
    virtual void SysColorChangedAll();
    virtual void SysColorChanged();

    // Inserts the widget so that z-order stays ascending, searching from the position: from
    // the end it lands on top of its band, from the beginning at its bottom.
    void InsertByZOrder(WidgetList::iterator start, Widget* widget);
    bool IsBelowSearch(Widget* a, Widget* b, bool& found);
    // The topmost widget under a point of this container's coordinates whose effective flags
    // allow the mouse; found is set, and outX and outY (when given) get the point in the
    // widget's own coordinates, exactly when a widget is returned.
    Widget* HitTestChildren(int testX, int testY, int flags, bool& found, int* outX, int* outY);

    WidgetList widgets; // bottom child first; not owned
    WidgetManager* widgetManager = nullptr;
    WidgetContainer* parent = nullptr;
    bool updateIteratorModified = false;
    WidgetList::iterator updateIterator;
    int lastWMUpdateCount = 0;
    int updateCount = 0;
    bool dirty = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    bool clip = true;
    FlagsMod widgetFlagsMod;
    int zOrder = 0;

private:
    // Moves the child out of the list and back in by z-order from the position that
    // startAfterErase picks once the child is out.
    template <typename StartPicker> void Reorder(Widget* widget, StartPicker startAfterErase);
    // Steps the update walk on when it stands on the child about to leave the list.
    void StepUpdateIteratorOff(WidgetList::iterator position);
    // Applies the base-modal rule of the walks to the child about to be visited.
    void CheckBaseModal(Widget* child, ModalFlags& flags);
    // The update walk over the children, bottom first, with the base-modal rule.
    template <typename Visit> void WalkChildrenForUpdate(ModalFlags& flags, Visit visit);
    // Marks every visible widget from the position up that overlaps the child.
    void MarkOverlappingDirty(WidgetList::iterator from, WidgetContainer* child);
};

} // namespace Vesk
