// The scrollbar's value, thumb geometry, paging, thumb drags, arrow repeats and drawing.
#include "framework/widgets/ScrollbarWidget.h"

#include "framework/widgets/ClassicLook.h"
#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/ScrollbuttonWidget.h"
#include "graphics/draw/Graphics.h"

#include <algorithm>
#include <cmath>

namespace Vesk
{

namespace
{

// Keeps one scroll value between 0 and maximum minus page and turns it into thumb pixels and back.
// Arrow presses, track presses, thumb drags and held repeats all end in SetValue, which clamps,
// tells the listener and marks the bar dirty. ClampValue is also where the bar and both buttons
// are enabled or disabled, so the range setters run it too. Mouse presses only choose a mode,
// paging or dragging; Update and MouseDrag carry it on until MouseUp ends it.
constexpr int kUpButtonId = 0;
constexpr int kDownButtonId = 1;
constexpr int kMinThumbSize = 8;
// A held press repeats after this many updates...
constexpr int kRepeatDelay = 25;
// ...and a held page press then every kRepeatDelay - kPageRepeatRestart updates.
constexpr int kPageRepeatRestart = 20;
constexpr double kArrowStep = 1.0;

constexpr int kTrackGrey = 232;
constexpr int kPagingGrey = 48;

} // namespace

ScrollbarWidget::ScrollbarWidget(int scrollId, ScrollListener* listener)
    : upButton(new ScrollbuttonWidget(kUpButtonId, this)),
      downButton(new ScrollbuttonWidget(kDownButtonId, this)), id(scrollId), scrollListener(listener)
{
    // The maximum starts at 0, so nothing can scroll until a range is set; the first clamp with a
    // scrollable range enables all three.
    upButton->SetDisabled(true);
    downButton->SetDisabled(true);
    AddWidget(upButton);
    AddWidget(downButton);
    SetDisabled(true);
}

ScrollbarWidget::~ScrollbarWidget()
{
    RemoveAllWidgets(true, false);
}

void ScrollbarWidget::Tell()
{
    if (scrollListener != nullptr)
        scrollListener->ScrollPosition(id, value);
}

void ScrollbarWidget::SetInvisIfNoScroll(bool invisible)
{
    // Passing false only stops later clamps from changing visibility; it does not show a bar that
    // is already hidden.
    invisIfNoScroll = invisible;
    if (invisible)
    {
        SetVisible(false);
        upButton->SetVisible(false);
        downButton->SetVisible(false);
    }
}

void ScrollbarWidget::SetMaxValue(double newMax)
{
    maxValue = newMax;
    // The listener hears of a new range only if the value had to move: with page 20 and value 80,
    // lowering the maximum from 100 to 60 reports 40.
    ClampValue();
    MarkDirty();
}

void ScrollbarWidget::SetPageSize(double newPage)
{
    pageSize = newPage;
    ClampValue();
    MarkDirty();
}

void ScrollbarWidget::SetValue(double newValue)
{
    value = newValue;
    ClampValue();
    Tell();
    MarkDirty();
}

void ScrollbarWidget::SetHorizontal(bool isHorizontal)
{
    // Only the flags change here. The buttons keep their places until ResizeScrollbar, which reads
    // the flag, so set the direction first.
    horizontal = isHorizontal;
    upButton->horizontal = isHorizontal;
    downButton->horizontal = isHorizontal;
}

void ScrollbarWidget::ResizeScrollbar(int newX, int newY, int newWidth, int newHeight)
{
    Resize(newX, newY, newWidth, newHeight);
    if (!horizontal)
    {
        // The buttons take the bar's thickness as their side, in the bar's own coordinates: a 16
        // by 132 vertical bar has its lower button at y 116.
        upButton->Resize(0, 0, newWidth, newWidth);
        downButton->Resize(0, newHeight - newWidth, newWidth, newWidth);
    }
    else
    {
        upButton->Resize(0, 0, newHeight, newHeight);
        downButton->Resize(newWidth - newHeight, 0, newHeight, newHeight);
    }
}

bool ScrollbarWidget::AtBottom()
{
    // Also true when the content fits the page, since the difference is then zero or negative.
    return maxValue - pageSize - value <= 1.0;
}

void ScrollbarWidget::GoToBottom()
{
    value = maxValue - pageSize;
    ClampValue();
    SetValue(value);
}

int ScrollbarWidget::GetTrackSize()
{
    // The buttons are square, so the width of one serves as its length in both directions.
    return (horizontal ? width : height) - 2 * upButton->width;
}

int ScrollbarWidget::GetThumbSize()
{
    if (!CanScroll())
        return 0;
    // Rounded to the nearest pixel: a track of 100 with page 20 of 100 gives 20, while page 1 of
    // 1000 rounds to 0 and is raised to the minimum of 8.
    const int size = static_cast<int>(GetTrackSize() * pageSize / maxValue + 0.5);
    return std::max(size, kMinThumbSize);
}

int ScrollbarWidget::GetThumbPosition()
{
    if (!CanScroll())
        return upButton->width;
    const int travel = GetTrackSize() - GetThumbSize();
    // CanScroll has ruled out a zero divisor. With a button of 16, travel 80, maximum 100 and page
    // 20, value 40 puts the thumb at 56.
    return static_cast<int>(travel * value / (maxValue - pageSize) + 0.5) + upButton->width;
}

void ScrollbarWidget::SetThumbPosition(int position)
{
    const int travel = GetTrackSize() - GetThumbSize();
    // Without room to move in there is no position to take.
    if (!CanScroll() || travel <= 0)
        return;
    // The inverse of GetThumbPosition: 56 gives back 40 in the same bar. Positions beyond the
    // track give values out of range, which SetValue clamps.
    SetValue(static_cast<double>(position - upButton->width) * (maxValue - pageSize) / travel);
}

void ScrollbarWidget::ClampValue()
{
    const double old = value;
    if (!std::isfinite(value))
        value = 0.0;
    // The upper limit goes before the lower one because it can be negative: maximum 50 and page 80
    // pull the value to -30, and the next check lifts it to 0.
    if (value > maxValue - pageSize)
        value = maxValue - pageSize;
    if (value < 0 || !std::isfinite(value))
        value = 0.0;

    const bool canScroll = CanScroll();
    SetDisabled(!canScroll);
    upButton->SetDisabled(!canScroll);
    downButton->SetDisabled(!canScroll);
    if (invisIfNoScroll)
    {
        SetVisible(canScroll);
        upButton->SetVisible(canScroll);
        downButton->SetVisible(canScroll);
    }
    if (value != old)
        Tell();
}

int ScrollbarWidget::ThumbCompare(int localX, int localY)
{
    const int along = horizontal ? localX : localY;
    const int position = GetThumbPosition();
    if (along < position)
        return -1;
    // The end is exclusive: a thumb at 56 of size 20 covers 56 to 75, and 76 is already after it.
    if (along >= position + GetThumbSize())
        return 1;
    return 0;
}

void ScrollbarWidget::ButtonPress(int buttonId)
{
    buttonAcc = 0;
    SetValue(buttonId == kUpButtonId ? value - kArrowStep : value + kArrowStep);
}

void ScrollbarWidget::ButtonDownTick(int buttonId)
{
    if (++buttonAcc < kRepeatDelay)
        return;
    SetValue(buttonId == kUpButtonId ? value - kArrowStep : value + kArrowStep);
    // One below the delay, so the very next tick steps again.
    buttonAcc = kRepeatDelay - 1;
}

void ScrollbarWidget::MouseDown(int localX, int localY, int /*button*/, int /*clickCount*/)
{
    lastMouseX = localX;
    lastMouseY = localY;
    if (disabled)
        return;
    switch (ThumbCompare(localX, localY))
    {
    case -1:
        SetValue(value - pageSize);
        updateMode = kScrollPagingBack;
        updateAcc = 0;
        break;
    case 1:
        SetValue(value + pageSize);
        updateMode = kScrollPagingForward;
        updateAcc = 0;
        break;
    default:
        pressedOnThumb = true;
        // The drag is measured from these start points, so the thumb doesn't jump to the pointer:
        // grabbed at 60 with the thumb at 56, a move to 70 asks for 66.
        mouseDownThumbPos = GetThumbPosition();
        mouseDownX = localX;
        mouseDownY = localY;
        break;
    }
}

void ScrollbarWidget::MouseDrag(int localX, int localY)
{
    if (pressedOnThumb)
        SetThumbPosition(horizontal ? mouseDownThumbPos - mouseDownX + localX
                                    : mouseDownThumbPos - mouseDownY + localY);
    lastMouseX = localX;
    lastMouseY = localY;
}

void ScrollbarWidget::MouseUp(int /*localX*/, int /*localY*/, int /*button*/, int /*clickCount*/)
{
    updateMode = kScrollNotPaging;
    pressedOnThumb = false;
    MarkDirty();
}

void ScrollbarWidget::UpdatePaging(int side, double step)
{
    // Checked on every update against the latest pointer position, so paging also ends when a drag
    // carries the pointer onto the thumb or past it.
    if (ThumbCompare(lastMouseX, lastMouseY) != side)
    {
        updateMode = kScrollNotPaging;
        MarkDirty();
        return;
    }
    if (++updateAcc >= kRepeatDelay)
    {
        SetValue(value + step);
        updateAcc = kPageRepeatRestart;
    }
}

void ScrollbarWidget::Update()
{
    Widget::Update();
    if (updateMode == kScrollPagingBack)
        UpdatePaging(-1, -pageSize);
    else if (updateMode == kScrollPagingForward)
        UpdatePaging(1, pageSize);
}

void ScrollbarWidget::DrawBox(Graphics* g, int boxX, int boxY, int boxWidth, int boxHeight)
{
    DrawRaisedBox(g, boxX, boxY, boxWidth, boxHeight);
}

void ScrollbarWidget::Draw(Graphics* g)
{
    const int thumbSize = GetThumbSize();
    const int thumbPosition = GetThumbPosition();
    // The side being paged is drawn dark, which is why ending a page press must mark the bar
    // dirty.
    const Color before = ClassicGrey(updateMode == kScrollPagingBack ? kPagingGrey : kTrackGrey);
    const Color after = ClassicGrey(updateMode == kScrollPagingForward ? kPagingGrey : kTrackGrey);
    if (!horizontal)
    {
        g->SetColor(before);
        g->FillRect(0, 0, width, thumbPosition);
        if (thumbSize > 0)
            DrawBox(g, 0, thumbPosition, width, thumbSize);
        g->SetColor(after);
        g->FillRect(0, thumbPosition + thumbSize, width, height - thumbPosition - thumbSize);
    }
    else
    {
        g->SetColor(before);
        g->FillRect(0, 0, thumbPosition, height);
        if (thumbSize > 0)
            DrawBox(g, thumbPosition, 0, thumbSize, height);
        g->SetColor(after);
        g->FillRect(thumbPosition + thumbSize, 0, width - thumbPosition - thumbSize, height);
    }
}

} // namespace Vesk
