// The widget manager: forgetting widgets, focus, the base-modal stack, the update passes and the
// screen draw. Mouse and key input are in WidgetManagerInput.cpp.
#include "framework/widgets/WidgetManager.h"

#include "framework/app/VeskAppBase.h"
#include "framework/widgets/Widget.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/DDImage.h"

namespace Vesk
{

namespace
{

// Texture filters of the child contexts: point sampling in software, linear through 3D.
constexpr int kTextureFilterPoint = 0;
constexpr int kTextureFilterLinear = 1;

} // namespace

WidgetManager::WidgetManager(VeskAppBase* app) : application(app)
{
    widgetManager = this;
}

WidgetManager::~WidgetManager()
{
    // While the manager is whole: leaving it tells the manager about every widget.
    RemoveAllWidgets(false, false);
}

void WidgetManager::ClearOverWidget()
{
    Widget* old = overWidget;
    if (old == nullptr)
        return;
    overWidget = nullptr;
    LeaveWidget(old);
}

void WidgetManager::DisableWidget(Widget* widget)
{
    if (widget == overWidget)
        ClearOverWidget();
    if (widget == lastDownWidget)
    {
        int buttons = downButtons;
        lastDownWidget = nullptr;
        downButtons = 0;
        SendMouseUps(widget, buttons);
    }
    if (widget == focusWidget)
    {
        focusWidget = nullptr;
        widget->LostFocus();
    }
    if (widget == baseModalWidget)
        baseModalWidget = nullptr;
}

void WidgetManager::SetFocus(Widget* widget)
{
    if (widget == focusWidget)
        return;
    if (focusWidget != nullptr)
        focusWidget->LostFocus();
    if (widget != nullptr && widget->widgetManager == this)
    {
        focusWidget = widget;
        if (hasFocus)
            widget->GotFocus();
    }
    else
    {
        focusWidget = nullptr;
    }
}

void WidgetManager::GotFocus()
{
    if (hasFocus)
        return;
    hasFocus = true;
    if (focusWidget != nullptr)
        focusWidget->GotFocus();
}

void WidgetManager::LostFocus()
{
    if (!hasFocus)
        return;
    actualDownButtons = 0;
    // Every key still down is released, lowest code first, so the focus widget never keeps a
    // key that went up while the window was inactive.
    for (int key = 0; key < kKeyTableSize; ++key)
    {
        if (keyDown[key])
            KeyUp(key);
    }
    hasFocus = false;
    if (focusWidget != nullptr)
        focusWidget->LostFocus();
}

void WidgetManager::SetBaseModal(Widget* widget, const FlagsMod& belowFlagsMod)
{
    baseModalWidget = widget;
    belowModalFlagsMod = belowFlagsMod;
    bool takesMouse = (belowFlagsMod.removeFlags & WIDGETFLAGS_ALLOW_MOUSE) != 0;
    bool takesFocus = (belowFlagsMod.removeFlags & WIDGETFLAGS_ALLOW_FOCUS) != 0;

    if (overWidget != nullptr && takesMouse && IsBelow(overWidget, widget))
        ClearOverWidget();
    if (lastDownWidget != nullptr && takesMouse && IsBelow(lastDownWidget, widget))
    {
        Widget* old = lastDownWidget;
        int buttons = downButtons;
        lastDownWidget = nullptr;
        downButtons = 0;
        SendMouseUps(old, buttons);
    }
    if (focusWidget != nullptr && takesFocus && IsBelow(focusWidget, widget))
    {
        Widget* old = focusWidget;
        focusWidget = nullptr;
        old->LostFocus();
    }
}

void WidgetManager::AddBaseModal(Widget* widget, const FlagsMod& belowFlagsMod)
{
    preModalInfoList.push_back(PreModalInfo{widget, baseModalWidget, focusWidget, belowModalFlagsMod});
    SetBaseModal(widget, belowFlagsMod);
}

void WidgetManager::AddBaseModal(Widget* widget)
{
    AddBaseModal(widget, defaultBelowModalFlagsMod);
}

void WidgetManager::RemoveBaseModal(Widget* widget)
{
    if (preModalInfoList.empty() || preModalInfoList.back().baseModalWidget != widget)
        return;
    // Records whose previous base-modal widget left the tree meanwhile were emptied on its way
    // out; they are popped too, down to the one whose widget still stands.
    bool last = false;
    while (!last && !preModalInfoList.empty())
    {
        PreModalInfo record = preModalInfoList.back();
        last = record.prevBaseModalWidget != nullptr || preModalInfoList.size() == 1;
        SetBaseModal(record.prevBaseModalWidget, record.prevBelowModalFlagsMod);
        // A widget that the hooks above took out of the tree does not get the focus back.
        if (focusWidget == nullptr && record.prevFocusWidget != nullptr &&
            record.prevFocusWidget->widgetManager == this)
        {
            focusWidget = record.prevFocusWidget;
            focusWidget->GotFocus();
        }
        preModalInfoList.pop_back();
    }
}

void WidgetManager::InitModalFlags(ModalFlags& flags)
{
    flags.overFlags = GetRootFlags();
    flags.underFlags = belowModalFlagsMod.Apply(flags.overFlags);
    flags.isOver = baseModalWidget == nullptr;
}

bool WidgetManager::UpdateFrame()
{
    ModalFlags flags;
    InitModalFlags(flags);
    // The manager's own count is the tree's clock; its own Update hook is not called.
    ++updateCount;
    lastWMUpdateCount = updateCount;
    UpdateAll(flags);
    return dirty;
}

bool WidgetManager::UpdateFrameF(float fraction)
{
    ModalFlags flags;
    InitModalFlags(flags);
    UpdateFAll(flags, fraction);
    return dirty;
}

bool WidgetManager::DrawScreen()
{
    changedArea.reset();
    if (image == nullptr)
        return false;
    ModalFlags flags;
    InitModalFlags(flags);
    int dirtyCount = 0;
    for (Widget* child : widgets)
    {
        if (child->dirty)
            ++dirtyCount;
    }
    if (dirtyCount == 0)
        return false;

    // A display image's surface stays locked for the whole draw, so the widgets' many small
    // draws do not each lock and unlock it.
    DDImage* surfaceImage = dynamic_cast<DDImage*>(image);
    bool locked = surfaceImage != nullptr && surfaceImage->LockSurface();

    Graphics screen(image);
    Graphics translated(screen);
    translated.Translate(-mouseDestRect.x, -mouseDestRect.y);
    bool is3D = application != nullptr && application->Is3DAccelerated();
    bool drewAny = false;
    // Only the widget that alone drew the image last time, alone again, may find it unchanged.
    const Rect<int> area(mouseDestRect.x, mouseDestRect.y, width, height);
    Widget* mayKeep = nullptr;
    if (dirtyCount == 1 && image == mSoleDrawnImage && area == mSoleDrawnArea)
        mayKeep = mSoleDrawnWidget;
    int drawnCount = 0;
    Widget* drawnWidget = nullptr;
    std::optional<Rect<int>> changed;
    bool changedAll = false;
    for (Widget* child : widgets)
    {
        if (child == baseModalWidget)
            flags.isOver = true;
        if (!child->dirty || !child->visible)
            continue;
        Graphics childGraphics(translated);
        childGraphics.SetFastStretch(!is3D);
        childGraphics.SetTextureFilter(is3D ? kTextureFilterLinear : kTextureFilterPoint);
        childGraphics.Translate(child->x, child->y);
        screenHoldsLastPicture = child == mayKeep;
        drewNothing = false;
        drewOnly.reset();
        child->DrawAll(flags, &childGraphics);
        if (!drewNothing)
        {
            drewAny = true;
            ++drawnCount;
            drawnWidget = child;
            if (!drewOnly)
                changedAll = true;
            else if (!changedAll)
                changed = changed ? changed->Union(*drewOnly) : *drewOnly;
        }
        child->dirty = false;
    }
    screenHoldsLastPicture = false;
    drewNothing = false;
    drewOnly.reset();
    changedArea = changedAll ? std::nullopt : changed;
    if (drewAny)
    {
        mSoleDrawnWidget = drawnCount == 1 ? drawnWidget : nullptr;
        mSoleDrawnImage = image;
        mSoleDrawnArea = area;
    }
    if (locked)
        surfaceImage->UnlockSurface();
    return drewAny;
}

// ---- What the screen image holds ----

void WidgetManager::AddWidget(Widget* widget)
{
    mSoleDrawnWidget = nullptr;
    WidgetContainer::AddWidget(widget);
}

void WidgetManager::RemoveWidget(Widget* widget)
{
    mSoleDrawnWidget = nullptr;
    WidgetContainer::RemoveWidget(widget);
}

void WidgetManager::RemoveAllWidgets(bool doDelete, bool recursive)
{
    mSoleDrawnWidget = nullptr;
    WidgetContainer::RemoveAllWidgets(doDelete, recursive);
}

void WidgetManager::MarkAllDirty()
{
    mSoleDrawnWidget = nullptr;
    WidgetContainer::MarkAllDirty();
}

void WidgetManager::MarkDirtyFull(WidgetContainer* child)
{
    mSoleDrawnWidget = nullptr;
    WidgetContainer::MarkDirtyFull(child);
}

void WidgetManager::BringToFront(Widget* widget)
{
    mSoleDrawnWidget = nullptr;
    WidgetContainer::BringToFront(widget);
}

void WidgetManager::BringToBack(Widget* widget)
{
    mSoleDrawnWidget = nullptr;
    WidgetContainer::BringToBack(widget);
}

void WidgetManager::PutBehind(Widget* widget, Widget* reference)
{
    mSoleDrawnWidget = nullptr;
    WidgetContainer::PutBehind(widget, reference);
}

void WidgetManager::PutInfront(Widget* widget, Widget* reference)
{
    mSoleDrawnWidget = nullptr;
    WidgetContainer::PutInfront(widget, reference);
}

} // namespace Vesk
