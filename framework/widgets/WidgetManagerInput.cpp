// The widget manager's input: the mouse mapping, hit tests, hover, the capture of a pressed
// widget, drags, wheel and keys.
//
// Every point a widget receives is in its own coordinates, measured from its absolute position
// in the tree, whether it comes from the hit test, a drag or a release.
#include "framework/widgets/WidgetManager.h"

#include "framework/widgets/Widget.h"

#include <cstdint>

namespace Vesk
{

namespace
{

// The held-button bit of a click code.
int ButtonBit(int clickCode)
{
    if (clickCode < 0)
        return kButtonBitRight;
    if (clickCode == kClickCodeMiddle)
        return kButtonBitMiddle;
    return kButtonBitLeft;
}

// One axis of the mouse mapping; the product is taken wide so that no point overflows it.
int RemapAxis(int value, int sourceStart, int sourceSize, int destStart, int destSize)
{
    if (sourceSize == 0)
        return value - sourceStart + destStart;
    std::int64_t scaled = static_cast<std::int64_t>(value - sourceStart) * destSize / sourceSize;
    return static_cast<int>(scaled + destStart);
}

} // namespace

void WidgetManager::Resize(const Rect<int>& destination, const Rect<int>& source)
{
    mouseDestRect = destination;
    mouseSourceRect = source;
    width = destination.width + 2 * destination.x;
    height = destination.height + 2 * destination.y;
}

void WidgetManager::RemapMouse(int& mouseX, int& mouseY)
{
    mouseX =
        RemapAxis(mouseX, mouseSourceRect.x, mouseSourceRect.width, mouseDestRect.x, mouseDestRect.width);
    mouseY =
        RemapAxis(mouseY, mouseSourceRect.y, mouseSourceRect.height, mouseDestRect.y, mouseDestRect.height);
}

Widget* WidgetManager::HitTestAny(int testX, int testY, int* localX, int* localY)
{
    bool found = false;
    return HitTestChildren(testX, testY, GetRootFlags(), found, localX, localY);
}

Widget* WidgetManager::HitTest(int testX, int testY, int* localX, int* localY)
{
    int hitX = 0;
    int hitY = 0;
    Widget* widget = HitTestAny(testX, testY, &hitX, &hitY);
    if (widget == nullptr || widget->disabled)
        return nullptr;
    if (localX != nullptr)
        *localX = hitX;
    if (localY != nullptr)
        *localY = hitY;
    return widget;
}

void WidgetManager::EnterWidget(Widget* widget)
{
    widget->isOver = true;
    widget->MouseEnter();
    if (widget->doFinger)
        widget->ShowFinger(true);
}

void WidgetManager::LeaveWidget(Widget* widget)
{
    widget->isOver = false;
    widget->MouseLeave();
    if (widget->doFinger)
        widget->ShowFinger(false);
}

void WidgetManager::MousePosition(int mouseX, int mouseY)
{
    int oldX = lastMouseX;
    int oldY = lastMouseY;
    lastMouseX = mouseX;
    lastMouseY = mouseY;

    int localX = 0;
    int localY = 0;
    Widget* widget = HitTest(mouseX, mouseY, &localX, &localY);
    if (widget != overWidget)
    {
        ClearOverWidget();
        overWidget = widget;
        if (widget != nullptr)
        {
            EnterWidget(widget);
            widget->MouseMove(localX, localY);
        }
    }
    else if (widget != nullptr && (oldX != mouseX || oldY != mouseY))
    {
        widget->MouseMove(localX, localY);
    }
}

bool WidgetManager::MouseMove(int mouseX, int mouseY)
{
    if (downButtons != 0)
    {
        MouseDrag(mouseX, mouseY);
        return true;
    }
    mouseIn = true;
    MousePosition(mouseX, mouseY);
    return true;
}

void WidgetManager::MouseDrag(int mouseX, int mouseY)
{
    mouseIn = true;
    lastMouseX = mouseX;
    lastMouseY = mouseY;
    // While a button is held only the pressed widget can be hovered.
    if (overWidget != nullptr && overWidget != lastDownWidget)
        ClearOverWidget();
    if (lastDownWidget == nullptr)
        return;

    Point pos = lastDownWidget->GetAbsPos();
    lastDownWidget->MouseDrag(mouseX - pos.x, mouseY - pos.y);
    // The drag hook may have ended the capture (the widget left the tree).
    if (lastDownWidget != nullptr && HitTest(mouseX, mouseY) == lastDownWidget)
    {
        if (overWidget == nullptr)
        {
            overWidget = lastDownWidget;
            EnterWidget(overWidget);
        }
    }
    else
    {
        ClearOverWidget();
    }
}

void WidgetManager::RehupMouse()
{
    if (lastDownWidget == nullptr)
    {
        if (mouseIn)
            MousePosition(lastMouseX, lastMouseY);
    }
    else if (overWidget != nullptr && HitTest(lastMouseX, lastMouseY) != lastDownWidget)
    {
        ClearOverWidget();
    }
}

bool WidgetManager::MouseExit()
{
    mouseIn = false;
    ClearOverWidget();
    return true;
}

bool WidgetManager::MouseDown(int mouseX, int mouseY, int clickCode)
{
    int bit = ButtonBit(clickCode);
    actualDownButtons |= bit;
    MousePosition(mouseX, mouseY);

    int localX = 0;
    int localY = 0;
    Widget* widget = HitTest(mouseX, mouseY, &localX, &localY);
    if (lastDownWidget != nullptr)
    {
        // Another button is still held on the pressed widget: it takes this press too, at the
        // point in its own coordinates.
        widget = lastDownWidget;
        Point pos = widget->GetAbsPos();
        localX = mouseX - pos.x;
        localY = mouseY - pos.y;
    }
    downButtons |= bit;
    lastDownWidget = widget;
    if (widget != nullptr)
    {
        if (widget->WantsFocus())
            SetFocus(widget);
        widget->isDown = true;
        widget->MouseDown(localX, localY, clickCode);
    }
    return true;
}

bool WidgetManager::MouseUp(int mouseX, int mouseY, int clickCode)
{
    int bit = ButtonBit(clickCode);
    actualDownButtons &= ~bit;
    Widget* widget = lastDownWidget;
    if (widget != nullptr && (downButtons & bit) != 0)
    {
        downButtons &= ~bit;
        if (downButtons == 0)
            lastDownWidget = nullptr;
        widget->isDown = false;
        Point pos = widget->GetAbsPos();
        widget->MouseUp(mouseX - pos.x, mouseY - pos.y, clickCode);
    }
    else
    {
        downButtons &= ~bit;
    }
    MousePosition(mouseX, mouseY);
    return true;
}

void WidgetManager::SendMouseUps(Widget* widget, int buttons)
{
    struct ButtonCode
    {
        int bit;
        int clickCode;
    };
    static constexpr ButtonCode kReleases[] = {
        {kButtonBitLeft, 1}, {kButtonBitRight, -1}, {kButtonBitMiddle, kClickCodeMiddle}};
    for (const ButtonCode& release : kReleases)
    {
        if ((buttons & release.bit) == 0)
            continue;
        widget->isDown = false;
        Point pos = widget->GetAbsPos();
        widget->MouseUp(lastMouseX - pos.x, lastMouseY - pos.y, release.clickCode);
    }
}

void WidgetManager::SendPendingMouseUps()
{
    if (lastDownWidget == nullptr || downButtons == 0)
        return;
    Widget* widget = lastDownWidget;
    int buttons = downButtons;
    downButtons = 0;
    lastDownWidget = nullptr;
    SendMouseUps(widget, buttons);
}

void WidgetManager::MouseWheel(int delta)
{
    if (focusWidget != nullptr)
        focusWidget->MouseWheel(delta);
}

bool WidgetManager::KeyDown(int key)
{
    if (key >= 0 && key < kKeyTableSize)
        keyDown[key] = true;
    if (focusWidget != nullptr)
        focusWidget->KeyDown(key);
    return true;
}

bool WidgetManager::KeyUp(int key)
{
    if (key >= 0 && key < kKeyTableSize)
        keyDown[key] = false;
    // With Ctrl held, Tab reaches the focus widget as a key-down only: no key-up, no character.
    if (key == kKeyTab && keyDown[kKeyControl])
        return true;
    if (focusWidget != nullptr)
        focusWidget->KeyUp(key);
    return true;
}

bool WidgetManager::KeyChar(char16_t c)
{
    if (c == kKeyTab && keyDown[kKeyControl])
        return true;
    if (focusWidget != nullptr)
        focusWidget->KeyChar(c);
    return true;
}

} // namespace Vesk
