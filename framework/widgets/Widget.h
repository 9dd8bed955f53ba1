// The base of everything on screen: a container with visibility, a disabled state, the focus,
// pressed and hover states that the manager sets, a colour table, mouse insets, a tab order,
// input hooks (the click-code forms decode into button and click count) and text and number
// drawing helpers for subclasses.
//
// The application deletes widgets through this class (deferred deletion), so its destructor is
// virtual; a widget deleted while it is still in a container takes itself out first.
#pragma once

#include "framework/util/Common.h"
#include "framework/widgets/WidgetContainer.h"
#include "graphics/base/Color.h"

#include <vector>

namespace Vesk
{

class Image;
class VeskAppBase;

// The mouse buttons of the decoded click forms.
inline constexpr int kMouseButtonLeft = 0;
inline constexpr int kMouseButtonRight = 1;
inline constexpr int kMouseButtonMiddle = 2;
// The click code of a middle-button click; positive codes are left clicks (the count),
// negative ones right clicks (minus the count).
inline constexpr int kClickCodeMiddle = 3;

// The cursors a widget asks the application for while the pointer is over it.
inline constexpr int kCursorPointer = 0;
inline constexpr int kCursorHand = 1;
inline constexpr int kCursorDragging = 2;
inline constexpr int kCursorText = 3;

class Widget : public WidgetContainer
{
public:
    Widget();
    ~Widget() override;

    using WidgetContainer::MarkDirty;
    using WidgetContainer::MarkDirtyFull;

    // The part of a removal that takes the widget and its subtree away from the manager.
    void DetachFromManager();
    // The application the widget works for: its manager's, else the process-wide one.
    VeskAppBase* Application();

    // Called after the container moved the widget in z-order.
    virtual void OrderInManagerChanged();
    virtual void SetVisible(bool isVisible);
    // Rows of red, green, blue, alpha; the three-int rows are opaque.
    virtual void SetColors(const int (*rows)[4], int count);
    virtual void SetColors(const int (*rows)[3], int count);
    // Grows the table with opaque black entries to reach the index.
    virtual void SetColor(int index, const Color& color);
    virtual Color GetColor(int index, const Color& defaultColor);
    // Opaque black past the end of the table.
    virtual const Color& GetColor(int index);
    virtual void SetDisabled(bool isDisabled);
    virtual void ShowFinger(bool on);
    virtual void Resize(const Rect<int>& rect);
    virtual void Resize(int newX, int newY, int newWidth, int newHeight);
    virtual void Move(int newX, int newY);
    virtual bool WantsFocus();
    virtual void DrawOverlay(Graphics* g, int priority);
    virtual void DrawOverlay(Graphics* g);
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(char16_t c);
    // Tab moves the focus to the tab-next widget, Shift+Tab to the tab-previous one.
    virtual void KeyDown(int key);
    virtual void KeyUp(int key);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(int localX, int localY);
    virtual void MouseDown(int localX, int localY, int button, int clickCount);
    virtual void MouseDown(int localX, int localY, int clickCode);
    virtual void MouseUp(int localX, int localY, int button, int clickCount);
    // Calls the two-argument form, then the decoded one.
    virtual void MouseUp(int localX, int localY, int clickCode);
    virtual void MouseUp(int localX, int localY);
    virtual void MouseDrag(int localX, int localY);
    virtual void MouseWheel(int delta);
    // False where the widget is see-through, so the mouse reaches what lies below.
    virtual bool IsPointVisible(int localX, int localY);
    // Text centred in the widget's width at the baseline y, with a shadow drawn first; the
    // result is the rectangle both cover.
    virtual Rect<int> WriteCenteredLine(Graphics* g, int baseline, const WString& line, const Color& color,
                                        const Color& shadowColor, const Point& shadowOffset);
    virtual Rect<int> WriteCenteredLine(Graphics* g, int baseline, const WString& line);
    // Text with colour escapes read, whatever the context's setting; the drawn width.
    virtual int WriteString(Graphics* g, const WString& text, int textX, int textY, int textWidth,
                            int justification, bool draw, int offset, int length);
    // Word-wrapped text with colour escapes read; the height used.
    virtual int WriteWordWrapped(Graphics* g, const Rect<int>& rect, const WString& text, int lineSpacing,
                                 int justification);
    virtual int GetWordWrappedHeight(Graphics* g, int wrapWidth, const WString& text, int lineSpacing);
    // Decimal digits of the number; every number below 10 (negative ones too) has one.
    virtual int GetNumDigits(int number);
    // Draws a number of zero or more with a strip of the glyphs 0 to 9 in cells of equal width.
    virtual void WriteNumberFromStrip(Graphics* g, int number, int stripX, int stripY, Image* strip,
                                      int spacing);
    // A point of the parent's coordinates inside the rectangle.
    virtual bool Contains(int testX, int testY);
    // The rectangle shrunk by the mouse insets, in the parent's coordinates.
    virtual Rect<int> GetInsetRect();

    bool visible = true;
    bool mouseVisible = true;
    bool disabled = false;
    bool hasFocus = false;
    bool isDown = false;
    bool isOver = false;
    bool hasTransparencies = false;
    std::vector<Color> colors;
    Insets mouseInsets;
    bool doFinger = false;
    bool wantsFocus = false;
    Widget* tabPrev = nullptr;
    Widget* tabNext = nullptr;
};

} // namespace Vesk
