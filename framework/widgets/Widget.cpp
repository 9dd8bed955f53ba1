// The widget: leaving the manager, visibility, the disabled state, geometry, the colour table,
// the default input hooks with their click-code decoding, and Tab focus moves. The text and
// number helpers are in WidgetText.cpp.
#include "framework/widgets/Widget.h"

#include "framework/app/VeskAppBase.h"
#include "framework/widgets/WidgetManager.h"

namespace Vesk
{

namespace
{

// What the colour table reads past its end, and what it grows with.
constexpr Color kDefaultTableColor{0, 0, 0, 255};
constexpr int kOpaqueAlpha = 255;

struct DecodedClick
{
    int button;
    int clickCount;
};

// The middle code is one middle click; other codes of zero or more are left clicks, negative
// ones right clicks, the magnitude being the count.
DecodedClick DecodeClickCode(int clickCode)
{
    if (clickCode == kClickCodeMiddle)
        return {kMouseButtonMiddle, 1};
    if (clickCode >= 0)
        return {kMouseButtonLeft, clickCode};
    return {kMouseButtonRight, -clickCode};
}

} // namespace

Widget::Widget() = default;

Widget::~Widget()
{
    // Still in a container: its list would keep a pointer to this widget.
    if (parent != nullptr)
        parent->RemoveWidget(this);
}

void Widget::DetachFromManager()
{
    WidgetManager* manager = widgetManager;
    if (manager == nullptr)
        return;
    for (Widget* child : widgets)
        child->DetachFromManager();
    manager->DisableWidget(this);
    for (PreModalInfo& record : manager->preModalInfoList)
    {
        if (record.prevBaseModalWidget == this)
            record.prevBaseModalWidget = nullptr;
        if (record.prevFocusWidget == this)
            record.prevFocusWidget = nullptr;
    }
    RemovedFromManager(manager);
    MarkDirtyFull(this);
    widgetManager = nullptr;
}

VeskAppBase* Widget::Application()
{
    if (widgetManager != nullptr && widgetManager->application != nullptr)
        return widgetManager->application;
    return gVeskApp;
}

void Widget::OrderInManagerChanged() {}

void Widget::SetVisible(bool isVisible)
{
    if (visible == isVisible)
        return;
    visible = isVisible;
    if (isVisible)
        MarkDirty();
    else
        MarkDirtyFull();
    if (widgetManager != nullptr)
        widgetManager->RehupMouse();
}

void Widget::SetColors(const int (*rows)[4], int count)
{
    colors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(rows[i][0], rows[i][1], rows[i][2], rows[i][3]));
    MarkDirty();
}

void Widget::SetColors(const int (*rows)[3], int count)
{
    colors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(rows[i][0], rows[i][1], rows[i][2], kOpaqueAlpha));
    MarkDirty();
}

void Widget::SetColor(int index, const Color& color)
{
    if (index < 0)
        return;
    if (static_cast<int>(colors.size()) < index + 1)
        colors.resize(index + 1, kDefaultTableColor);
    colors[index] = color;
    MarkDirty();
}

Color Widget::GetColor(int index, const Color& defaultColor)
{
    if (index < 0 || index >= static_cast<int>(colors.size()))
        return defaultColor;
    return colors[index];
}

const Color& Widget::GetColor(int index)
{
    static const Color defaultColor = kDefaultTableColor;
    if (index < 0 || index >= static_cast<int>(colors.size()))
        return defaultColor;
    return colors[index];
}

void Widget::SetDisabled(bool isDisabled)
{
    if (disabled == isDisabled)
        return;
    disabled = isDisabled;
    if (isDisabled && widgetManager != nullptr)
        widgetManager->DisableWidget(this);
    MarkDirty();
    if (!isDisabled && widgetManager != nullptr)
    {
        // The pointer is in application coordinates, so it is compared with the widget's
        // absolute rectangle: a nested widget under the pointer is hovered at once.
        Point pos = GetAbsPos();
        int mouseX = widgetManager->lastMouseX;
        int mouseY = widgetManager->lastMouseY;
        if (mouseX >= pos.x && mouseX < pos.x + width && mouseY >= pos.y && mouseY < pos.y + height)
            widgetManager->MousePosition(mouseX, mouseY);
    }
}

void Widget::ShowFinger(bool on)
{
    if (widgetManager != nullptr && widgetManager->application != nullptr)
        widgetManager->application->SetCursor(on ? kCursorHand : kCursorPointer);
}

void Widget::Resize(const Rect<int>& rect)
{
    Resize(rect.x, rect.y, rect.width, rect.height);
}

void Widget::Resize(int newX, int newY, int newWidth, int newHeight)
{
    if (x == newX && y == newY && width == newWidth && height == newHeight)
        return;
    MarkDirtyFull();
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    MarkDirty();
    if (widgetManager != nullptr)
        widgetManager->RehupMouse();
}

void Widget::Move(int newX, int newY)
{
    Resize(newX, newY, width, height);
}

bool Widget::WantsFocus()
{
    return wantsFocus;
}

void Widget::DrawOverlay(Graphics* g, int /*priority*/)
{
    DrawOverlay(g);
}

void Widget::DrawOverlay(Graphics* /*g*/) {}

void Widget::GotFocus()
{
    hasFocus = true;
}

void Widget::LostFocus()
{
    hasFocus = false;
}

void Widget::KeyChar(char16_t /*c*/) {}

void Widget::KeyDown(int key)
{
    if (key != kKeyTab || widgetManager == nullptr)
        return;
    Widget* target = widgetManager->keyDown[kKeyShift] ? tabPrev : tabNext;
    if (target != nullptr)
        widgetManager->SetFocus(target);
}

void Widget::KeyUp(int /*key*/) {}

void Widget::MouseEnter() {}

void Widget::MouseLeave() {}

void Widget::MouseMove(int /*localX*/, int /*localY*/) {}

void Widget::MouseDown(int /*localX*/, int /*localY*/, int /*button*/, int /*clickCount*/) {}

void Widget::MouseDown(int localX, int localY, int clickCode)
{
    DecodedClick click = DecodeClickCode(clickCode);
    MouseDown(localX, localY, click.button, click.clickCount);
}

void Widget::MouseUp(int /*localX*/, int /*localY*/, int /*button*/, int /*clickCount*/) {}

void Widget::MouseUp(int localX, int localY, int clickCode)
{
    MouseUp(localX, localY);
    DecodedClick click = DecodeClickCode(clickCode);
    MouseUp(localX, localY, click.button, click.clickCount);
}

void Widget::MouseUp(int /*localX*/, int /*localY*/) {}

void Widget::MouseDrag(int /*localX*/, int /*localY*/) {}

void Widget::MouseWheel(int /*delta*/) {}

bool Widget::IsPointVisible(int /*localX*/, int /*localY*/)
{
    return true;
}

bool Widget::Contains(int testX, int testY)
{
    return testX >= x && testX < x + width && testY >= y && testY < y + height;
}

Rect<int> Widget::GetInsetRect()
{
    return Rect<int>(x + mouseInsets.left, y + mouseInsets.top, width - mouseInsets.left - mouseInsets.right,
                     height - mouseInsets.top - mouseInsets.bottom);
}

} // namespace Vesk
