// The scrollbar: thumb size and position for every kind of range (nothing to scroll included),
// clamping and what the listener hears, hiding, holding an arrow, paging towards the pointer
// and dragging the thumb.
#include "framework/widgets/ScrollListener.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/ScrollbuttonWidget.h"
#include "framework/widgets/tests/support/RecordingWidget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

class PositionLog : public Vesk::ScrollListener
{
public:
    void ScrollPosition(int id, double position) override
    {
        ids.push_back(id);
        positions.push_back(position);
    }
    std::vector<int> ids;
    std::vector<double> positions;
};

// A vertical bar of 16 by 132: buttons of 16, a track of 100.
class ScrollbarTest : public Testing::WidgetTreeTest
{
protected:
    ScrollbarTest() : bar(4, &log)
    {
        bar.ResizeScrollbar(50, 40, 16, 132);
        manager.AddWidget(&bar);
    }
    ~ScrollbarTest() override { manager.RemoveAllWidgets(); }

    void Range(double max, double page, double value = 0)
    {
        bar.SetMaxValue(max);
        bar.SetPageSize(page);
        bar.SetValue(value);
        log.positions.clear();
        log.ids.clear();
    }

    PositionLog log;
    Vesk::ScrollbarWidget bar;
};

TEST_F(ScrollbarTest, ThumbSizeAndPosition)
{
    struct Case
    {
        double max, page, value;
        int size, position;
        bool enabled;
    };
    const Case cases[] = {
        {10, 4, 0, 40, 16, true},
        {10, 4, 6, 40, 76, true},
        {10, 4, 3, 40, 46, true},
        {1000, 1, 0, 8, 16, true},
        {1000, 1, 999, 8, 108, true},
        {100, 10, 45, 10, 16 + 45, true},
        // Nothing to scroll: no thumb, at the track's start, and no division by a zero range.
        {4, 10, 0, 0, 16, false},
        {10, 10, 5, 0, 16, false},
        {0, 0, 0, 0, 16, false},
        {0, 5, 3, 0, 16, false},
        // A page below an empty or negative range: still nothing to scroll.
        {0, -5, 0, 0, 16, false},
        {0, -5, 3, 0, 16, false},
        {-3, -5, 1, 0, 16, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.max << " " << c.page << " " << c.value);
        Range(c.max, c.page, c.value);
        EXPECT_EQ(bar.GetTrackSize(), 100);
        EXPECT_EQ(bar.GetThumbSize(), c.size);
        EXPECT_EQ(bar.GetThumbPosition(), c.position);
        EXPECT_EQ(bar.disabled, !c.enabled);
        EXPECT_EQ(bar.upButton->disabled, !c.enabled);
        EXPECT_EQ(bar.downButton->disabled, !c.enabled);
        EXPECT_TRUE(std::isfinite(bar.value));
    }
}

TEST_F(ScrollbarTest, ValuesAreClampedAndToldOnceOrTwice)
{
    Range(10, 4);
    bar.SetValue(8);
    EXPECT_EQ(bar.value, 6);
    EXPECT_EQ(log.positions, (std::vector<double>{6, 6})); // the clamp's and SetValue's
    EXPECT_EQ(log.ids, (std::vector<int>{4, 4}));

    log.positions.clear();
    bar.SetValue(-3);
    EXPECT_EQ(log.positions, (std::vector<double>{0, 0}));
    log.positions.clear();
    bar.SetValue(2.5);
    EXPECT_EQ(log.positions, (std::vector<double>{2.5}));
    log.positions.clear();
    bar.SetValue(NAN);
    EXPECT_EQ(bar.value, 0);

    // A shrinking range moves the value in and says so.
    Range(100, 10, 80);
    bar.SetMaxValue(50);
    EXPECT_EQ(bar.value, 40);
    EXPECT_EQ(log.positions, (std::vector<double>{40}));

    struct Bottom
    {
        double value;
        bool atBottom;
    };
    for (Bottom b :
         {Bottom{89, true}, Bottom{90, true}, Bottom{89.5, true}, Bottom{88.5, false}, Bottom{88, false}})
    {
        Range(100, 10, b.value);
        EXPECT_EQ(bar.AtBottom(), b.atBottom) << b.value;
    }
    Range(100, 10, 3);
    bar.GoToBottom();
    EXPECT_EQ(bar.value, 90);
    EXPECT_TRUE(bar.AtBottom());
}

TEST_F(ScrollbarTest, HiddenWhileNothingCanBeScrolled)
{
    Range(4, 10);
    bar.SetInvisIfNoScroll(true);
    EXPECT_FALSE(bar.visible);
    EXPECT_FALSE(bar.upButton->visible);
    EXPECT_FALSE(bar.downButton->visible);
    bar.SetMaxValue(30);
    EXPECT_TRUE(bar.visible);
    EXPECT_TRUE(bar.downButton->visible);
    EXPECT_FALSE(bar.disabled);
    bar.SetMaxValue(10);
    EXPECT_FALSE(bar.visible);
    EXPECT_TRUE(bar.disabled);
}

TEST_F(ScrollbarTest, HoldingAnArrowStepsOnceThenEveryUpdateFromTheTwentyFifth)
{
    Range(1000, 10, 500);
    manager.MouseMove(55, 45); // on the up button
    manager.MouseDown(55, 45, 1);
    EXPECT_EQ(bar.value, 499);
    std::vector<double> values;
    for (int i = 0; i < 28; ++i)
    {
        manager.UpdateFrame();
        values.push_back(bar.value);
    }
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(values[i], 499) << i;
    EXPECT_EQ(values[24], 498);
    EXPECT_EQ(values[25], 497);
    EXPECT_EQ(values[27], 495);
    manager.MouseUp(55, 45, 1);

    // The down arrow steps the other way.
    manager.MouseMove(55, 165);
    manager.MouseDown(55, 165, 1);
    EXPECT_EQ(bar.value, 496);
    manager.MouseUp(55, 165, 1);
}

TEST_F(ScrollbarTest, PagingRepeatsUntilTheThumbReachesThePointer)
{
    Range(100, 10, 0);            // thumb of 10 at 16
    const int pointerY = 40 + 90; // bar's y + a point of the track well after the thumb
    manager.MouseMove(55, pointerY);
    manager.MouseDown(55, pointerY, 1);
    EXPECT_EQ(bar.value, 10);
    EXPECT_EQ(bar.updateMode, Vesk::kScrollPagingForward);
    std::vector<int> stepsAt;
    double last = bar.value;
    for (int update = 1; update <= 200 && bar.updateMode != Vesk::kScrollNotPaging; ++update)
    {
        manager.UpdateFrame();
        if (bar.value != last)
            stepsAt.push_back(update);
        last = bar.value;
    }
    // Once at once, after 25 updates, then every 5, until the thumb is under the pointer.
    ASSERT_GE(stepsAt.size(), 3u);
    EXPECT_EQ(stepsAt[0], 25);
    EXPECT_EQ(stepsAt[1], 30);
    EXPECT_EQ(stepsAt[2], 35);
    EXPECT_EQ(bar.updateMode, Vesk::kScrollNotPaging);
    EXPECT_EQ(bar.ThumbCompare(5, pointerY - 40), 0);
    manager.MouseUp(55, pointerY, 1);
}

TEST_F(ScrollbarTest, DraggingTheThumbMovesItWithThePointer)
{
    Range(100, 10, 20); // a thumb of 10 at 16 + 90 × 20 / 90
    const int thumb = bar.GetThumbPosition();
    ASSERT_EQ(thumb, 36);
    manager.MouseMove(55, 40 + thumb + 2);
    manager.MouseDown(55, 40 + thumb + 2, 1);
    EXPECT_TRUE(bar.pressedOnThumb);
    manager.MouseMove(55, 40 + thumb + 12);
    EXPECT_EQ(bar.GetThumbPosition(), thumb + 10);
    // 10 pixels are 10 × (max - page) / (track - thumb) of the value.
    EXPECT_DOUBLE_EQ(bar.value, 20 + 10.0 * 90 / 90);
    manager.MouseMove(55, 40 + 500);
    EXPECT_EQ(bar.value, 90);
    manager.MouseUp(55, 540, 1);
    EXPECT_FALSE(bar.pressedOnThumb);

    // A thumb that fills the whole track has nowhere to go.
    Vesk::ScrollbarWidget small(5, &log);
    small.ResizeScrollbar(0, 0, 16, 36); // a track of 4, a thumb of at least 8
    small.SetMaxValue(10);
    small.SetPageSize(5);
    small.SetThumbPosition(30);
    EXPECT_EQ(small.value, 0);
}

TEST_F(ScrollbarTest, ADisabledBarOnlyNotesWhereThePointerWas)
{
    Range(4, 10);
    bar.MouseDown(5, 90, 0, 1);
    EXPECT_EQ(bar.lastMouseY, 90);
    EXPECT_EQ(bar.updateMode, Vesk::kScrollNotPaging);
    EXPECT_FALSE(bar.pressedOnThumb);
    EXPECT_TRUE(log.positions.empty());
}

TEST(Scrollbar, HorizontalBarsLayTheirButtonsAcross)
{
    PositionLog log;
    Vesk::ScrollbarWidget bar(1, &log);
    bar.SetHorizontal(true);
    bar.ResizeScrollbar(0, 0, 120, 14);
    EXPECT_TRUE(bar.upButton->horizontal);
    EXPECT_EQ(bar.upButton->GetRect(), Vesk::Rect<int>(0, 0, 14, 14));
    EXPECT_EQ(bar.downButton->GetRect(), Vesk::Rect<int>(106, 0, 14, 14));
    EXPECT_EQ(bar.GetTrackSize(), 92);
    bar.SetMaxValue(10);
    bar.SetPageSize(5);
    EXPECT_EQ(bar.ThumbCompare(13, 100), -1);
    EXPECT_EQ(bar.ThumbCompare(14, 100), 0);
    EXPECT_EQ(bar.ThumbCompare(14 + 46, 0), 1);
}

} // namespace
