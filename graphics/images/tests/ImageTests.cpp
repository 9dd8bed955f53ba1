// The image base: the animation record, the outline and span fills, copying, and the display's
// pixel format.
#include "graphics/images/Image.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/NativeDisplay.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Vesk::AnimInfo;
using Vesk::Rect;

// One row of the table: the kind, delays and cel count go into Compute, and the members from
// frames on are what it should leave behind. An empty list means that the record should hold none.
struct ComputeCase
{
    const char* name;
    int kind;
    int frameDelay;
    int celCount;
    int beginDelay;
    int endDelay;
    int frames;
    std::vector<int> frameMap;
    std::vector<int> perFrameDelay;
    int totalTime;
};

TEST(AnimInfo, ComputeSettlesFramesDelaysAndTotal)
{
    // Ping-pong shows the end cels once per cycle, so four cels make 2 * 4 - 2 = 6 frames. A begin
    // or end delay replaces that of the first or last frame: 5 + 2 + 2 + 2 = 11. No cels still
    // count as one frame, and a frame delay of 0 counts as 1.
    const ComputeCase cases[] = {
        {"no cels", AnimInfo::ANIM_LOOP, 3, 0, 0, 0, 1, {}, {}, 3},
        {"plain loop", AnimInfo::ANIM_LOOP, 2, 4, 0, 0, 4, {}, {}, 8},
        {"ping-pong of two", AnimInfo::ANIM_PINGPONG, 1, 2, 0, 0, 2, {0, 1}, {}, 2},
        {"ping-pong of one", AnimInfo::ANIM_PINGPONG, 1, 1, 0, 0, 1, {}, {}, 1},
        {"ping-pong of four", AnimInfo::ANIM_PINGPONG, 1, 4, 0, 0, 6, {0, 1, 2, 3, 2, 1}, {}, 6},
        {"begin delay", AnimInfo::ANIM_ONCE, 2, 4, 5, 0, 4, {}, {5, 2, 2, 2}, 11},
        {"end delay", AnimInfo::ANIM_ONCE, 2, 3, 0, 7, 3, {}, {2, 2, 7}, 11},
        {"delay below 1", AnimInfo::ANIM_ONCE, 0, 2, 0, 0, 2, {}, {}, 2},
    };
    for (const ComputeCase& c : cases)
    {
        AnimInfo info;
        // Kind and frame delay are set before Compute, since the results are worked out from them.
        info.mKind = c.kind;
        info.mFrameDelay = c.frameDelay;
        info.Compute(c.celCount, c.beginDelay, c.endDelay);
        EXPECT_EQ(info.mNumFrames, c.frames) << c.name;
        EXPECT_EQ(info.mFrameMap, c.frameMap) << c.name;
        EXPECT_EQ(info.mPerFrameDelay, c.perFrameDelay) << c.name;
        EXPECT_EQ(info.mTotalAnimTime, c.totalTime) << c.name;
    }
}

TEST(AnimInfo, GivenFrameMapAndDelaysAreFittedToTheFrameCount)
{
    AnimInfo info;
    info.mFrameDelay = 4;
    info.mFrameMap = {3, 2, 1};
    info.SetPerFrameDelay(4, 9); // grows the list with zeros to five entries
    ASSERT_EQ(info.mPerFrameDelay, (std::vector<int>{0, 0, 0, 0, 9}));
    // The map given beforehand decides the frame count: 3, although there are 8 cels. The delay of
    // 9 sat at index 4 and is cut off, which leaves 3 * 4 = 12 in total.
    info.Compute(8);
    EXPECT_EQ(info.mNumFrames, 3);
    // Cut to the three frames of the map; entries below 1 take the frame delay.
    EXPECT_EQ(info.mPerFrameDelay, (std::vector<int>{4, 4, 4}));
    EXPECT_EQ(info.mTotalAnimTime, 12);
}

// Records the fills that the base's outline and span operations make.
class FillRecorder : public Vesk::Image
{
public:
    // Nothing is drawn. One entry goes into each of the three lists per call, so equal indices
    // belong to the same fill and the order of calls can be checked.
    void FillRect(const Rect<int>& rect, const Vesk::Color& color, int drawMode) override
    {
        fills.push_back(rect);
        colors.push_back(color);
        modes.push_back(drawMode);
    }
    std::vector<Rect<int>> fills;
    std::vector<Vesk::Color> colors;
    std::vector<int> modes;
};

TEST(Image, RectOutlineIsFourFillsWithCornersOnce)
{
    struct Case
    {
        Rect<int> rect;
        std::vector<Rect<int>> fills;
    };
    // The outline reaches one pixel past the width and height: from x = 10 with width 4 the rows
    // are 5 wide and the right side is at 14. The sides start a row lower and are height - 1 tall,
    // so that no corner is filled twice, which would show with an additive or translucent colour.
    const Case cases[] = {
        {{10, 20, 4, 3}, {{10, 20, 5, 1}, {10, 23, 5, 1}, {10, 21, 1, 2}, {14, 21, 1, 2}}},
        // Height 0: top and bottom on one row, the sides fill nothing.
        {{0, 5, 3, 0}, {{0, 5, 4, 1}, {0, 5, 4, 1}, {0, 6, 1, -1}, {3, 6, 1, -1}}},
    };
    for (const Case& c : cases)
    {
        FillRecorder image;
        image.DrawRectOutline(c.rect, Vesk::Color(1, 2, 3, 4), Vesk::DRAWMODE_ADDITIVE);
        EXPECT_EQ(image.fills, c.fills);
        for (int mode : image.modes)
            EXPECT_EQ(mode, Vesk::DRAWMODE_ADDITIVE);
        for (const Vesk::Color& color : image.colors)
            EXPECT_EQ(color, Vesk::Color(1, 2, 3, 4));
    }
}

TEST(Image, SpansFillOneRowEach)
{
    FillRecorder image;
    // A span gives its row first, then its start and its width: {3, 7, 4} becomes the rectangle at
    // x = 7, y = 3, 4 wide and 1 high.
    const Vesk::Span spans[] = {{3, 7, 4}, {4, 6, 2}};
    image.FillSpans(spans, 2, Vesk::Color::White, Vesk::DRAWMODE_NORMAL);
    EXPECT_EQ(image.fills, (std::vector<Rect<int>>{{7, 3, 4, 1}, {6, 4, 2, 1}}));
}

TEST(Image, CopyKeepsGridAndAnimationButNotPathOrDrawnFlag)
{
    FillRecorder source;
    source.mWidth = 30;
    source.mHeight = 20;
    source.mNumRows = 2;
    source.mNumCols = 3;
    source.mFilePath = "images\\loaded";
    source.mDrawn = true;
    source.mAnimInfo = std::make_unique<AnimInfo>();
    source.mAnimInfo->mFrameMap = {1, 0};

    // Copies the recorder as a plain Image, so only the base's members come into play.
    Vesk::Image copy(source);
    EXPECT_EQ(copy.GetWidth(), 30);
    EXPECT_EQ(copy.GetHeight(), 20);
    EXPECT_EQ(copy.mNumRows, 2);
    EXPECT_EQ(copy.mNumCols, 3);
    EXPECT_TRUE(copy.mFilePath.empty());
    EXPECT_FALSE(copy.mDrawn);
    ASSERT_NE(copy.mAnimInfo, nullptr);
    // The copy must own a record of its own with equal contents; the source keeps its pointer.
    EXPECT_NE(copy.mAnimInfo.get(), source.mAnimInfo.get());
    EXPECT_EQ(copy.mAnimInfo->mFrameMap, (std::vector<int>{1, 0}));

    Vesk::Image other;
    // An empty record is put in first, to show that CopyCelsFrom replaces what is there.
    other.mAnimInfo = std::make_unique<AnimInfo>();
    other.CopyCelsFrom(&copy);
    EXPECT_EQ(other.mNumCols, 3);
    ASSERT_NE(other.mAnimInfo, nullptr);
    EXPECT_EQ(other.mAnimInfo->mFrameMap, (std::vector<int>{1, 0}));
    Vesk::Image plain;
    // Copying from an image without animation has to remove the record, not leave the old one in
    // place.
    other.CopyCelsFrom(&plain);
    EXPECT_EQ(other.mAnimInfo, nullptr);
}

TEST(Image, SoftwareImagesDoNotFillPolygons)
{
    Vesk::MemoryImage image(nullptr);
    image.Create(4, 4);
    const Vesk::Point points[] = {{0, 0}, {3, 0}, {0, 3}};
    // The count is taken after Create, so that only a change made by FillPolygon could move it. A
    // refused fill returns false and must not mark the pixels as changed.
    int changes = image.mBitsChangedCount;
    EXPECT_FALSE(image.FillPolygon(points, 3, nullptr, Vesk::Color::White, 0, 0, 0, true));
    EXPECT_EQ(image.mBitsChangedCount, changes);
}

TEST(NativeDisplay, PixelFormatGivesBitsAndShifts)
{
    struct Case
    {
        int depth, red, green, blue;
        int bits[3], shifts[3];
    };
    // Bits are the number of ones in a mask and the shift is the place of its lowest one: 0x07E0
    // covers bits 5 to 10, so 6 bits and shift 5. The last case has red in the low byte, so the
    // order of the channels must come from the masks.
    const Case cases[] = {
        {16, 0xF800, 0x07E0, 0x001F, {5, 6, 5}, {11, 5, 0}},
        {16, 0x7C00, 0x03E0, 0x001F, {5, 5, 5}, {10, 5, 0}},
        {32, 0xFF0000, 0xFF00, 0xFF, {8, 8, 8}, {16, 8, 0}},
        {32, 0xFF, 0xFF00, 0xFF0000, {8, 8, 8}, {0, 8, 16}},
    };
    for (const Case& c : cases)
    {
        Vesk::NativeDisplay display;
        display.SetPixelFormat(c.depth, c.red, c.green, c.blue);
        EXPECT_EQ(display.mBitsPerPixel, c.depth);
        EXPECT_EQ(display.mRedBits, c.bits[0]);
        EXPECT_EQ(display.mGreenBits, c.bits[1]);
        EXPECT_EQ(display.mBlueBits, c.bits[2]);
        EXPECT_EQ(display.mRedShift, c.shifts[0]);
        EXPECT_EQ(display.mGreenShift, c.shifts[1]);
        EXPECT_EQ(display.mBlueShift, c.shifts[2]);
    }
}

} // namespace
