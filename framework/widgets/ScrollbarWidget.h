// A vertical or horizontal scrollbar in the classic grey look: two arrow buttons (its children)
// and a track with a thumb whose size is the visible part of the content. Its value runs from 0
// to max - page; every change is told to the listener. A press on the track pages towards the
// pointer (once at once, again after 25 updates, then every 5) until the thumb reaches it; a
// press on the thumb drags it; holding an arrow steps once, then every update from the 25th on.
//
// A maximum not above the page size means nothing can be scrolled: the bar and its buttons are
// disabled (hidden too, when asked), the thumb has no size and stands at the track's start.
#pragma once

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

namespace Vesk
{

class ScrollbuttonWidget;
class ScrollListener;

// What a held press on the track does.
enum ScrollPaging
{
    kScrollNotPaging = 0,
    kScrollPagingBack = 1,    // the press was before the thumb
    kScrollPagingForward = 2, // the press was after the thumb
};

class ScrollbarWidget : public Widget, public ButtonListener
{
public:
    ScrollbarWidget(int id, ScrollListener* listener);
    // Deletes both buttons.
    ~ScrollbarWidget() override;
    ScrollbarWidget(const ScrollbarWidget&) = delete;
    ScrollbarWidget& operator=(const ScrollbarWidget&) = delete;

    using ButtonListener::ButtonPress;
    using Widget::MouseDown;
    using Widget::MouseUp;

    void Update() override;
    void Draw(Graphics* g) override;
    void MouseDown(int localX, int localY, int button, int clickCount) override;
    void MouseUp(int localX, int localY, int button, int clickCount) override;
    void MouseDrag(int localX, int localY) override;

    // With true the bar and its buttons hide at once; ClampValue shows them while something can
    // be scrolled.
    virtual void SetInvisIfNoScroll(bool invisible);
    virtual void SetMaxValue(double newMax);
    virtual void SetPageSize(double newPage);
    // Clamps and tells the listener in any case.
    virtual void SetValue(double newValue);
    virtual void SetHorizontal(bool isHorizontal);
    // Resizes the bar and puts the buttons at its ends, square.
    virtual void ResizeScrollbar(int newX, int newY, int newWidth, int newHeight);
    // Within a unit of the end.
    virtual bool AtBottom();
    virtual void GoToBottom();
    // A raised grey box.
    virtual void DrawBox(Graphics* g, int boxX, int boxY, int boxWidth, int boxHeight);
    // The length between the buttons.
    virtual int GetTrackSize();
    // In pixels along the bar, from the bar's start.
    virtual int GetThumbSize();
    virtual int GetThumbPosition();
    // Keeps the value in range, enables or disables (and shows or hides) the bar by whether
    // anything can be scrolled, and tells the listener when the value had to change.
    virtual void ClampValue();
    // The value whose thumb stands at the pixel position.
    virtual void SetThumbPosition(int position);
    // -1 before the thumb, 1 at or after its end, 0 on it, along the bar.
    virtual int ThumbCompare(int localX, int localY);

    // From the arrow buttons.
    void ButtonPress(int buttonId) override;
    void ButtonDownTick(int buttonId) override;

    // A range of nothing (a maximum of 0 or below) has nothing to scroll whatever the page; the
    // thumb's size divides by the maximum.
    bool CanScroll() const { return maxValue > 0 && pageSize < maxValue; }

    ScrollbuttonWidget* upButton;   // owned, a child, id 0
    ScrollbuttonWidget* downButton; // owned, a child, id 1
    bool invisIfNoScroll = false;
    int id;
    double value = 0.0;
    double maxValue = 0.0;
    double pageSize = 0.0;
    bool horizontal = false;
    bool pressedOnThumb = false;
    int mouseDownThumbPos = 0;
    int mouseDownX = 0;
    int mouseDownY = 0;
    int updateMode = kScrollNotPaging;
    int updateAcc = 0; // updates since the last page step
    int buttonAcc = 0; // down-ticks since an arrow was pressed
    int lastMouseX = 0;
    int lastMouseY = 0;
    ScrollListener* scrollListener;

private:
    void Tell();
    // One step of a held page press: ends when the thumb has reached the pointer.
    void UpdatePaging(int side, double step);
};

} // namespace Vesk
