// Software drawing into memory images: golden pixels of fills, lines, smooth lines, blits with
// tints and additive mode, and the fast and smooth stretches; clipping of source rectangles
// that reach outside their image; and one picture of it all saved as PNG.
#include "graphics/images/DrawBounds.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/tests/support/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace
{

using Testing::MakeFilled;
using Testing::MakeImage;
using Testing::PixelOf;
using Testing::Pixels;
using Vesk::Color;
using Vesk::DRAWMODE_ADDITIVE;
using Vesk::DRAWMODE_NORMAL;
using Vesk::MemoryImage;
using Vesk::Rect;

// Runs the drawing routines of MemoryImage on images a few pixels wide and compares the outcome
// with values worked out by hand, down to the rounding of each blend. The tests go from fills
// through lines and smooth lines to blits and stretches, with the clip helpers StretchClip and
// StretchClipMirrored checked directly in between. Several cases repeat with a palettized source
// or another draw mode and expect the same pixels. Where nothing should appear, mBitsChangedCount
// tells a call that was turned away from one that ran without effect, and the guard word behind
// the last pixel shows that no write ran past the buffer.
constexpr std::uint32_t kOpaqueBlack = 0xFF000000;
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;

TEST(SoftwareFill, GoldenPixels)
{
    struct Case
    {
        const char* name;
        std::uint32_t dest;
        Color color;
        std::uint32_t expected;
    };
    // Here N is the resulting alpha and w the weight of the new colour out of 256. In the last
    // worked case white keeps 255 x (256 - 170) >> 8 = 85 = 0x55 in red and green.
    const Case cases[] = {
        {"opaque colour is written as it is", 0x12345678, Color(1, 2, 3, 255), 0xFF010203},
        // N = 255, w = 128: red (0 x 128 + 255 x 128) >> 8 = 127.
        {"half red over opaque black", kOpaqueBlack, Color(255, 0, 0, 128), 0xFF7F0000},
        // N = 128, w = 255.
        {"half black over transparent", 0x00000000, Color(0, 0, 0, 128), 0x80000000},
        // N = 128 + (127 x 128) / 255 = 191, w = 32640 / 191 = 170.
        {"half blue over half white", 0x80FFFFFF, Color(0, 0, 255, 128), 0xBF5555FF},
        {"alpha 0 leaves the pixel", 0x11223344, Color(255, 255, 255, 0), 0x11223344},
    };
    for (const Case& c : cases)
    {
        for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE}) // fills ignore the draw mode
        {
            auto image = MakeFilled(3, 3, c.dest);
            image->FillRect(Rect<int>(1, 1, 1, 1), c.color, mode);
            EXPECT_EQ(PixelOf(*image, 1, 1), c.expected) << c.name;
            // Only the middle pixel lies in the 1 x 1 rectangle, so a diagonal and a right-hand
            // neighbour are read to catch a fill that is a pixel too large.
            EXPECT_EQ(PixelOf(*image, 0, 0), c.dest) << c.name;
            EXPECT_EQ(PixelOf(*image, 2, 1), c.dest) << c.name;
        }
    }
}

TEST(SoftwareFill, ClearAndFillOutsideTheImageStayInside)
{
    auto image = MakeFilled(4, 4, kOpaqueWhite);
    // Rows -3 to 0 and columns 2 to 11 are asked for; inside the image that leaves the last two
    // pixels of row 0, which become transparent 0. The fill below likewise keeps only columns 0
    // and 1 of row 3.
    image->ClearRect(Rect<int>(2, -3, 10, 4));
    image->FillRect(Rect<int>(-5, 3, 7, 9), Color(255, 0, 0), DRAWMODE_NORMAL);
    std::vector<std::uint32_t> expected = {
        kOpaqueWhite,
        kOpaqueWhite,
        0,
        0, //
        kOpaqueWhite,
        kOpaqueWhite,
        kOpaqueWhite,
        kOpaqueWhite, //
        kOpaqueWhite,
        kOpaqueWhite,
        kOpaqueWhite,
        kOpaqueWhite, //
        0xFFFF0000,
        0xFFFF0000,
        kOpaqueWhite,
        kOpaqueWhite,
    };
    EXPECT_EQ(Pixels(*image), expected);
    // The 4 x 4 pixels take indices 0 to 15, so index 16 is the guard word; a fill running on past
    // the last row would overwrite it.
    EXPECT_EQ(image->mBits[16], Vesk::kBitsGuardWord);
}

TEST(SoftwareLine, PixelsOfTheWalk)
{
    struct Case
    {
        const char* name;
        double x1, y1, x2, y2;
        std::vector<std::pair<int, int>> pixels;
    };
    // Where the line passes exactly halfway between two pixels, the walk stays on the lower
    // coordinate: in the first case y is 0.5 at x = 1 and stays 0, and 1.5 at x = 3 and stays 1.
    // Swapping the ends must give the same pixels.
    const Case cases[] = {
        {"x-major", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"x-major from its right end", 4, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {"y-major", 1, 0, 2, 4, {{1, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
        {"equal lengths walk along y", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"rising", 0, 3, 3, 2, {{0, 3}, {1, 3}, {2, 2}, {3, 2}}},
    };
    for (const Case& c : cases)
    {
        auto image = MakeFilled(5, 5, kOpaqueBlack);
        image->DrawLine(c.x1, c.y1, c.x2, c.y2, Color::White, DRAWMODE_NORMAL);
        std::vector<std::uint32_t> expected(25, kOpaqueBlack);
        // A white opaque line that is neither horizontal nor vertical writes 254s.
        for (auto [x, y] : c.pixels)
            expected[y * 5 + x] = 0xFFFEFEFE;
        EXPECT_EQ(Pixels(*image), expected) << c.name;
    }
}

TEST(SoftwareLine, PixelRules)
{
    struct Case
    {
        const char* name;
        std::uint32_t dest;
        Color color;
        int mode;
        std::uint32_t expected;
    };
    // A normal line leaves alpha at 255 even over a transparent pixel, unlike a fill, which works
    // out a combined alpha. On white, red is 127 from the line plus 127 kept from the destination,
    // 254 in all. Additive lines also end opaque: 0x40C80A00 plus (100, 50, 0) gives 200 + 100
    // held at 255, 10 + 50 = 60 = 0x3C, and alpha 0xFF.
    const Case cases[] = {
        {"half red on black", kOpaqueBlack, Color(255, 0, 0, 128), DRAWMODE_NORMAL, 0xFF7F0000},
        {"half red on white", kOpaqueWhite, Color(255, 0, 0, 128), DRAWMODE_NORMAL, 0xFFFE7F7F},
        {"half red on transparent", 0x00000000, Color(255, 0, 0, 128), DRAWMODE_NORMAL, 0xFF7F0000},
        {"additive saturates", 0x40C80A00, Color(100, 50, 0), DRAWMODE_ADDITIVE, 0xFFFF3C00},
        {"additive with alpha", 0xFF101010, Color(255, 255, 255, 128), DRAWMODE_ADDITIVE, 0xFF909090},
        {"other modes draw nothing", 0xFF101010, Color::White, 2, 0xFF101010},
    };
    for (const Case& c : cases)
    {
        auto image = MakeFilled(3, 3, c.dest);
        // The diagonal passes through (1, 1) and misses (1, 0), so one pixel shows the rule and
        // the other that nothing beside the line is touched.
        image->DrawLine(0, 0, 2, 2, c.color, c.mode);
        EXPECT_EQ(PixelOf(*image, 1, 1), c.expected) << c.name;
        EXPECT_EQ(PixelOf(*image, 1, 0), c.dest) << c.name;
    }
}

TEST(SoftwareLine, HorizontalAndVerticalLinesAreFills)
{
    for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE})
    {
        auto image = MakeFilled(4, 4, 0xFF101010);
        // The ends are given right to left and with fractions; the line must still cover columns 0
        // to 3 of row 2.
        image->DrawLine(3.7, 2.5, 0.5, 2.5, Color::White, mode);
        image->DrawLine(1.5, 3.9, 1.5, 3.0, Color(0, 0, 255), mode);
        EXPECT_EQ(PixelOf(*image, 0, 2), kOpaqueWhite) << "a fill writes the colour, not 254";
        EXPECT_EQ(PixelOf(*image, 3, 2), kOpaqueWhite);
        // In additive mode too the result is plain blue: adding to 0x101010 would have left 0x10
        // in red and green, but a fill ignores the mode.
        EXPECT_EQ(PixelOf(*image, 1, 3), 0xFF0000FF);
        EXPECT_EQ(PixelOf(*image, 0, 3), 0xFF101010);
    }
}

TEST(SoftwareSmoothLine, CoverageSplitsBetweenNeighbours)
{
    auto image = MakeFilled(5, 4, kOpaqueBlack);
    image->DrawLineSmooth(0, 0, 4, 2, Color::White, DRAWMODE_NORMAL);
    // The error moves by half a pixel a column: weights 255, 127 / 128, 255 / 0, 127 / 128,
    // and the end pixel takes the last main weight.
    constexpr std::uint32_t F = 0xFFFEFEFE, M = 0xFF7E7E7E, N = 0xFF7F7F7F, B = kOpaqueBlack;
    // Column 1 is split between rows 0 and 1: weight 127 gives 255 x 127 >> 8 = 126 = 0x7E and
    // weight 128 gives 127 = 0x7F. Column 2 falls exactly on row 1 and is written whole. The end
    // pixel (4, 2) is 0x7E, not full white, because it reuses the weight of column 3.
    std::vector<std::uint32_t> expected = {
        F, M, B, B, B, //
        B, N, F, M, B, //
        B, B, B, N, M, //
        B, B, B, B, B,
    };
    EXPECT_EQ(Pixels(*image), expected);
}

TEST(SoftwareSmoothLine, OddCases)
{
    // Two points in one pixel, not on one row or column: only that pixel, blended twice.
    auto same = MakeFilled(3, 3, kOpaqueBlack);
    same->DrawLineSmooth(1.0, 1.0, 1.5, 1.5, Color::White, DRAWMODE_NORMAL);
    EXPECT_EQ(PixelOf(*same, 1, 1), 0xFFFEFEFE);
    EXPECT_EQ(PixelOf(*same, 2, 1), kOpaqueBlack);
    EXPECT_EQ(PixelOf(*same, 1, 2), kOpaqueBlack);

    // There is no additive smooth line; it still counts a change.
    auto additive = MakeFilled(3, 3, kOpaqueBlack);
    int changes = additive->mBitsChangedCount;
    additive->DrawLineSmooth(0, 0, 2, 1, Color::White, DRAWMODE_ADDITIVE);
    EXPECT_EQ(Pixels(*additive), std::vector<std::uint32_t>(9, kOpaqueBlack));
    // The pixels stay as they were, yet the count rises by one, so a raised count does not prove
    // that a pixel changed.
    EXPECT_EQ(additive->mBitsChangedCount, changes + 1);

    // A line walking left past the left edge: its pixels and neighbours at x < 0 are left
    // out, not written into the row above.
    auto edge = MakeFilled(3, 6, kOpaqueBlack);
    edge->DrawLineSmooth(2.9, 0.9, 0.0, 4.0, Color::White, DRAWMODE_NORMAL);
    // Rows are three pixels long, so x = -1 on row 2 would be index 5, which is pixel (2, 1). In
    // the same way x = -1 and x = -2 on row 3 would land on (2, 2) and (1, 2). These must stay
    // black, while (0, 2) shows that the visible part of the line was drawn.
    EXPECT_EQ(PixelOf(*edge, 2, 1), kOpaqueBlack);
    EXPECT_EQ(PixelOf(*edge, 2, 2), kOpaqueBlack);
    EXPECT_EQ(PixelOf(*edge, 1, 2), kOpaqueBlack);
    EXPECT_NE(PixelOf(*edge, 0, 2), kOpaqueBlack);
    EXPECT_EQ(edge->mBits[18], Vesk::kBitsGuardWord);
}

// A source with an opaque, a half-transparent and a transparent pixel, and one of grey 200.
std::unique_ptr<MemoryImage> Source()
{
    // Each call builds a new image, so a test may palettize its source without changing what the
    // next case sees.
    return MakeImage(4, 1, {0xFFFFFFFF, 0x80FF0000, 0x00FFFFFF, 0xFFC8C8C8});
}

TEST(SoftwareBlit, NormalGoldenPixels)
{
    struct Case
    {
        const char* name;
        std::uint32_t dest;
        Color color;
        std::vector<std::uint32_t> expected;
    };
    // Onto an opaque image untinted white is copied as 255, while the over blend gives 254, so the
    // two paths can be told apart by their results. The grey tint turns white into 0x7E in red and
    // blue but 0x7F in green: the channels do not round alike, and the expected value keeps that.
    const Case cases[] = {
        // The run path onto an opaque image: copies, skips and mixes by each pixel's alpha.
        {"white onto opaque", kOpaqueBlack, Color::White, {0xFFFFFFFF, 0xFF7F0000, kOpaqueBlack, 0xFFC8C8C8}},
        // The over blend: onto nothing, w = 255.
        {"white onto transparent",
         0x00000000,
         Color::White,
         {0xFFFEFEFE, 0x80FE0000, 0x00000000, 0xFFC7C7C7}},
        {"grey tint", kOpaqueBlack, Color(128, 128, 128), {0xFF7E7F7E, 0xFF3F0000, kOpaqueBlack, 0xFF636363}},
        {"red tint", kOpaqueBlack, Color(255, 0, 0), {0xFFFD0000, 0xFF7F0000, kOpaqueBlack, 0xFFC60000}},
        {"half alpha tint",
         kOpaqueBlack,
         Color(255, 255, 255, 128),
         {0xFF7F7F7F, 0xFF3F0000, kOpaqueBlack, 0xFF636363}},
    };
    for (const Case& c : cases)
    {
        for (bool palette : {false, true})
        {
            auto source = Source();
            if (palette)
            {
                ASSERT_TRUE(source->Palettize());
            }
            auto image = MakeFilled(6, 1, c.dest);
            image->Blit(source.get(), 1, 0, Rect<int>(0, 0, 4, 1), c.color, DRAWMODE_NORMAL);
            // The blit starts at x = 1 and the image is two pixels wider than the source, so the
            // first and last pixels must keep the destination colour.
            std::vector<std::uint32_t> expected = {c.dest};
            expected.insert(expected.end(), c.expected.begin(), c.expected.end());
            expected.push_back(c.dest);
            EXPECT_EQ(Pixels(*image), expected) << c.name << (palette ? " (palette)" : "");
            EXPECT_TRUE(source->mDrawn);
        }
    }
}

TEST(SoftwareBlit, RunsCopyLongRowsWhole)
{
    // One blue pixel is followed by 299 equal green ones, more than a single byte can count. Drawn
    // at x = 5, source pixel 255 lands at 260 and the last one, 299, at 304. Reading 4 and 305
    // shows that the run neither starts early nor goes on too long.
    std::vector<std::uint32_t> row(300, 0xFF00FF00);
    row[0] = 0xFF0000FF;
    auto source = MakeImage(300, 1, row);
    auto image = MakeFilled(310, 1, kOpaqueBlack);
    image->Blit(source.get(), 5, 0, Rect<int>(0, 0, 300, 1), Color::White, DRAWMODE_NORMAL);
    EXPECT_EQ(PixelOf(*image, 4, 0), kOpaqueBlack);
    EXPECT_EQ(PixelOf(*image, 5, 0), 0xFF0000FF);
    EXPECT_EQ(PixelOf(*image, 260, 0), 0xFF00FF00);
    EXPECT_EQ(PixelOf(*image, 304, 0), 0xFF00FF00);
    EXPECT_EQ(PixelOf(*image, 305, 0), kOpaqueBlack);
}

TEST(SoftwareBlit, AdditiveGoldenPixels)
{
    struct Case
    {
        const char* name;
        std::uint32_t dest;
        std::uint32_t source;
        bool partialAlpha;
        Color color;
        std::uint32_t expected;
    };
    // The source's alpha counts only when the image is flagged as having partial alpha: 0x40 at
    // alpha 0x80 then adds 0x20, and 0x10 becomes 0x30. Without the flag even alpha 0 adds the
    // full 0x40. The destination keeps its own alpha here, whereas an additive line sets it to
    // 255.
    const Case cases[] = {
        {"white saturates", 0xFF808080, 0xFFFFFFFF, false, Color::White, 0xFFFFFFFF},
        {"alpha 0 still adds without partial alpha", 0xFF101010, 0x00404040, false, Color::White, 0xFF505050},
        {"partial alpha scales the source", 0xFF101010, 0x80404040, true, Color::White, 0xFF303030},
        {"destination alpha is kept", 0x40101010, 0xFF202020, false, Color::White, 0x40303030},
        {"tint", 0xFF000000, 0xFFFFFFFF, false, Color(255, 0, 0, 128), 0xFF7F0000},
        {"tint and partial alpha", 0xFF000000, 0x80FFFFFF, true, Color(255, 255, 0, 255), 0xFF7F7F00},
    };
    for (const Case& c : cases)
    {
        auto source = MakeImage(1, 1, {c.source});
        // The flags are set by hand after the image is made, so the case decides how alpha is
        // treated, whatever the pixel holds.
        source->SetAlphaFlags(false, c.partialAlpha);
        auto image = MakeFilled(1, 1, c.dest);
        image->Blit(source.get(), 0, 0, Rect<int>(0, 0, 1, 1), c.color, DRAWMODE_ADDITIVE);
        EXPECT_EQ(PixelOf(*image, 0, 0), c.expected) << c.name;
    }
}

TEST(SoftwareBlit, NothingIsDrawnForOtherModesOrSources)
{
    auto source = Source();
    auto image = MakeFilled(4, 1, kOpaqueBlack);
    int changes = image->mBitsChangedCount;
    // Blit turns mode 2 away without counting a change, whereas BlitAtFloat treats the same number
    // as additive.
    image->Blit(source.get(), 0, 0, Rect<int>(0, 0, 4, 1), Color::White, 2);
    Vesk::Image notInMemory;
    image->Blit(&notInMemory, 0, 0, Rect<int>(0, 0, 4, 1), Color::White, DRAWMODE_NORMAL);
    // A source without pixels in memory is still marked as drawn, although the destination and its
    // change count stay as they were.
    EXPECT_TRUE(notInMemory.mDrawn);
    EXPECT_EQ(Pixels(*image), std::vector<std::uint32_t>(4, kOpaqueBlack));
    EXPECT_EQ(image->mBitsChangedCount, changes);
}

TEST(SoftwareBlit, SourceRectanglesOutsideTheImageAreClipped)
{
    // A 2 x 2 source: a, b / c, d.
    auto source = MakeImage(2, 2, {0xFF0000AA, 0xFF0000BB, 0xFF0000CC, 0xFF0000DD});
    struct Case
    {
        const char* name;
        int x, y;
        Rect<int> srcRect;
        std::vector<std::pair<int, std::uint32_t>> drawn; // destination index, pixel
    };
    // Cutting the source rectangle must move the destination by the same amount. With {-1, -1, 2,
    // 2} only source pixel (0, 0) is inside, and it lands at (1, 1), index 1 x 4 + 1 = 5. In the
    // last case the left source column falls off the destination, so pixel b lands at (0, 3),
    // index 12.
    const Case cases[] = {
        {"partly outside above and left", 0, 0, {-1, -1, 2, 2}, {{5, 0xFF0000AA}}},
        {"partly outside below and right", 2, 2, {1, 1, 3, 3}, {{10, 0xFF0000DD}}},
        {"wholly outside", 0, 0, {5, 0, 2, 2}, {}},
        {"destination partly outside", -1, 3, {0, 0, 2, 2}, {{12, 0xFF0000BB}}},
    };
    for (const Case& c : cases)
    {
        // Over black, adding an opaque pixel gives the same result as copying it, so one expected
        // picture serves for the two modes.
        for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE})
        {
            auto image = MakeFilled(4, 4, kOpaqueBlack);
            image->Blit(source.get(), c.x, c.y, c.srcRect, Color::White, mode);
            std::vector<std::uint32_t> expected(16, kOpaqueBlack);
            for (auto [index, pixel] : c.drawn)
                expected[index] = pixel;
            EXPECT_EQ(Pixels(*image), expected) << c.name;
        }
    }
}

TEST(StretchClip, SourceAreaOfTheClippedDestination)
{
    Rect<int> clipped;
    Rect<double> area;
    ASSERT_TRUE(Vesk::StretchClip({10, 10, 20, 10}, {0, 0, 10, 5}, {15, 0, 100, 12}, clipped, area));
    // The destination spans x = 10 to 30 and y = 10 to 20, and the clip leaves 15 to 30 and 10 to
    // 12. At half a source pixel for each destination pixel, the five columns cut on the left are
    // 2.5 source pixels, and 15 x 2 pixels cover 7.5 x 1.
    EXPECT_EQ(clipped, (Rect<int>{15, 10, 15, 2}));
    EXPECT_EQ(area, (Rect<double>{2.5, 0, 7.5, 1}));
    ASSERT_TRUE(Vesk::StretchClipMirrored({10, 10, 20, 10}, {0, 0, 10, 5}, {15, 0, 100, 12}, clipped, area));
    // When mirrored, the left of the destination shows the right of the source, so the same cut
    // takes 2.5 from the source's right end and the area still begins at 0.
    EXPECT_EQ(area, (Rect<double>{0, 0, 7.5, 1}));
    // The clip starts at 40, beyond the right edge at 30. The call after it has a destination of
    // width 0. Either way there is nothing to draw and the result is false.
    EXPECT_FALSE(Vesk::StretchClip({10, 10, 20, 10}, {0, 0, 10, 5}, {40, 0, 10, 10}, clipped, area));
    EXPECT_FALSE(Vesk::StretchClip({10, 10, 0, 10}, {0, 0, 10, 5}, {0, 0, 100, 100}, clipped, area));
}

TEST(SoftwareStretch, FastSamplesPoints)
{
    auto source = MakeImage(2, 2, {0xFF0000AA, 0x00FFFFFF, 0xFF0000CC, 0x800000FF});
    // Each sample goes through the over blend: opaque blue 0xAA comes out as 0xAA x 255 >> 8.
    constexpr std::uint32_t B = kOpaqueBlack, A = 0xFF0000A9, C = 0xFF0000CB, H = 0xFF00007F;
    struct Case
    {
        const char* name;
        Rect<int> dest;
        Rect<int> clip;
        std::vector<std::uint32_t> expected;
    };
    // Clipping must not shift the sampling. In the last case pixel (1, 1) still shows source pixel
    // (0, 0), as it does in the unclipped picture, although it is the first pixel drawn. Where the
    // transparent source pixel falls, the black destination stays.
    const Case cases[] = {
        {"scale 1 copies", {0, 0, 2, 2}, {0, 0, 4, 4}, {A, B, B, B, C, H, B, B, B, B, B, B, B, B, B, B}},
        {"twice the size", {0, 0, 4, 4}, {0, 0, 4, 4}, {A, A, B, B, A, A, B, B, C, C, H, H, C, C, H, H}},
        {"clipped", {0, 0, 4, 4}, {1, 1, 2, 3}, {B, B, B, B, B, A, B, B, B, C, H, B, B, C, H, B}},
    };
    for (const Case& c : cases)
    {
        auto image = MakeFilled(4, 4, kOpaqueBlack);
        image->BlitStretched(source.get(), c.dest, Rect<int>(0, 0, 2, 2), c.clip, Color::White,
                             DRAWMODE_NORMAL, true);
        EXPECT_EQ(Pixels(*image), c.expected) << c.name;
    }

    // A tint leaves the destination unchanged but counts a change.
    auto image = MakeFilled(4, 4, kOpaqueBlack);
    int changes = image->mBitsChangedCount;
    image->BlitStretched(source.get(), {0, 0, 4, 4}, {0, 0, 2, 2}, {0, 0, 4, 4}, Color(255, 0, 0),
                         DRAWMODE_NORMAL, true);
    EXPECT_EQ(Pixels(*image), std::vector<std::uint32_t>(16, kOpaqueBlack));
    EXPECT_EQ(image->mBitsChangedCount, changes + 1);
}

TEST(SoftwareStretch, SmoothGoldenPixels)
{
    struct Case
    {
        const char* name;
        int srcWidth;
        std::vector<std::uint32_t> source;
        int destWidth;
        std::uint32_t dest;
        std::vector<std::uint32_t> expected;
    };
    // For the colour 200 the blend gives 200 x 255 >> 8 = 199 = 0xC7, also on an opaque
    // destination. A transparent source pixel leaves the blue destination exactly as it was.
    const Case cases[] = {
        // Weights of 257 x 256 make A = 255 and the colour 200 x 255 >> 8 = 199.
        {"scale 1", 2, {0xFFC8C8C8, 0xFF000000}, 2, 0x00000000, {0xFFC7C7C7, 0xFF000000}},
        // Linear enlargement at steps of a third: 86 and 172 parts of 257 of the white pixel.
        {"enlarged",
         2,
         {0xFF000000, 0xFFFFFFFF},
         4,
         0x00000000,
         {0xFF000000, 0xFF545454, 0xFFAAAAAA, 0xFFFEFEFE}},
        // A box of half a pixel each: 128 parts of white in 257.
        {"shrunk", 2, {0xFFFFFFFF, 0xFF000000}, 1, 0x00000000, {0xFF7E7E7E}},
        {"over an opaque destination", 2, {0xFFC8C8C8, 0x00000000}, 2, 0xFF0000FF, {0xFFC7C7C7, 0xFF0000FF}},
    };
    for (const Case& c : cases)
    {
        for (bool palette : {false, true})
        {
            // A palette source has no guard word after its indices: the enlargement's spare
            // columns would read past the source region's last column, and so out of the
            // allocation, if they were not held to it.
            auto source = MakeImage(c.srcWidth, 1, c.source);
            if (palette)
            {
                ASSERT_TRUE(source->Palettize());
            }
            auto image = MakeFilled(c.destWidth, 1, c.dest);
            // The tint (1, 2, 3) and the additive mode are passed on purpose: the expected pixels
            // are untinted and blended normally, so the smooth stretch must take no notice of
            // either.
            image->BlitStretched(source.get(), {0, 0, c.destWidth, 1}, {0, 0, c.srcWidth, 1},
                                 {0, 0, c.destWidth, 1}, Color(1, 2, 3), DRAWMODE_ADDITIVE, false);
            EXPECT_EQ(Pixels(*image), c.expected) << c.name << (palette ? " (palette)" : "");
        }
    }
}

TEST(SoftwareStretch, SourceRectanglesOutsideTheImageAreClipped)
{
    auto source = MakeImage(2, 1, {0xFF0000AA, 0xFF0000BB});
    for (bool fast : {true, false})
    {
        // Half of the source rectangle lies left of the image: only the right half of the
        // destination shows the image.
        auto image = MakeFilled(4, 1, kOpaqueBlack);
        // The scale is 1 and the source rectangle covers x = -2 to 1, so image columns 0 and 1
        // land at destination 2 and 3. Those are only compared with black, because the fast and
        // the smooth path need not round alike.
        image->BlitStretched(source.get(), {0, 0, 4, 1}, {-2, 0, 4, 1}, {0, 0, 4, 1}, Color::White,
                             DRAWMODE_NORMAL, fast);
        EXPECT_EQ(PixelOf(*image, 0, 0), kOpaqueBlack) << fast;
        EXPECT_EQ(PixelOf(*image, 1, 0), kOpaqueBlack) << fast;
        EXPECT_NE(PixelOf(*image, 2, 0), kOpaqueBlack) << fast;
        EXPECT_NE(PixelOf(*image, 3, 0), kOpaqueBlack) << fast;

        auto untouched = MakeFilled(4, 1, kOpaqueBlack);
        // This rectangle starts at x = 3, beyond the two columns of the source, so nothing is left
        // to draw after clipping.
        untouched->BlitStretched(source.get(), {0, 0, 4, 1}, {3, 0, 4, 1}, {0, 0, 4, 1}, Color::White,
                                 DRAWMODE_NORMAL, fast);
        EXPECT_EQ(Pixels(*untouched), std::vector<std::uint32_t>(4, kOpaqueBlack)) << fast;
    }
}

// One picture of every software drawing routine, saved for a look: build/test-pictures.
TEST(SoftwareDrawing, PictureIsSavedAsPng)
{
    MemoryImage canvas(nullptr);
    canvas.Create(160, 120);
    canvas.FillRect({0, 0, 160, 120}, Color(30, 40, 60), DRAWMODE_NORMAL);
    canvas.FillRect({10, 10, 60, 40}, Color(200, 60, 40, 160), DRAWMODE_NORMAL);
    canvas.DrawRectOutline({8, 8, 64, 44}, Color::White, DRAWMODE_NORMAL);

    std::vector<std::uint32_t> sprite(32 * 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            int dx = x - 16, dy = y - 16;
            // Pixels nearer than 15 to the centre are opaque, those from 15 up to 16 are half
            // transparent, and the rest are clear. For example (31, 16) has dx = 15 and 225 is not
            // below 225, so it falls in the soft rim with alpha 128.
            std::uint32_t alpha = dx * dx + dy * dy < 15 * 15 ? 255 : dx * dx + dy * dy < 16 * 16 ? 128 : 0;
            // x * 8 and y * 8 reach 248 at most, so each colour stays within its own byte and does
            // not disturb the alpha above it.
            sprite[y * 32 + x] = (alpha << 24) | (static_cast<std::uint32_t>(x * 8) << 16) | 0x60 << 8 |
                                 static_cast<std::uint32_t>(y * 8);
        }
    auto ball = MakeImage(32, 32, sprite);
    canvas.Blit(ball.get(), 90, 10, {0, 0, 32, 32}, Color::White, DRAWMODE_NORMAL);
    canvas.Blit(ball.get(), 120, 10, {0, 0, 32, 32}, Color(255, 255, 255, 128), DRAWMODE_NORMAL);
    canvas.Blit(ball.get(), 90, 45, {0, 0, 32, 32}, Color(0, 255, 0), DRAWMODE_NORMAL);
    canvas.Blit(ball.get(), 120, 45, {0, 0, 32, 32}, Color::White, DRAWMODE_ADDITIVE);
    canvas.BlitStretched(ball.get(), {10, 60, 48, 48}, {0, 0, 32, 32}, {0, 0, 160, 120}, Color::White,
                         DRAWMODE_NORMAL, false);
    canvas.BlitStretched(ball.get(), {60, 60, 48, 48}, {0, 0, 32, 32}, {0, 0, 160, 120}, Color::White,
                         DRAWMODE_NORMAL, true);
    canvas.BlitRotated(ball.get(), 115.5f, 82.25f, {0, 0, 32, 32}, {0, 0, 160, 120}, Color::White,
                       DRAWMODE_NORMAL, 0.6, 16.0f, 16.0f);
    for (int i = 0; i < 8; ++i)
    {
        // Alpha climbs from 96 to 96 + 20 x 7 = 236, within the range of a byte, so the lines grow
        // denser from one to the next.
        canvas.DrawLine(10, 112 - i, 150, 100 - 3 * i, Color(255, 255, 0, 96 + 20 * i), DRAWMODE_NORMAL);
        canvas.DrawLineSmooth(80.5, 5 + i * 0.7, 150.2, 30 + i * 4.3, Color(255, 255, 255, 200),
                              DRAWMODE_NORMAL);
    }

    std::filesystem::path folder = std::filesystem::path(HM_BINARY_DIR) / "test-pictures";
    std::filesystem::create_directories(folder);
    std::filesystem::path file = folder / "SoftwareDrawing.png";
    // This must stop the test on failure, since file_size throws for a file that does not exist.
    // The size check is only a rough sign that a real picture was written; its pixels are not
    // compared with anything.
    ASSERT_TRUE(Testing::WritePng(canvas, file));
    EXPECT_GT(std::filesystem::file_size(file), 1000u);
    // 160 x 120 pixels end at index 19199, so the next word must still hold the guard after all
    // the routines above have drawn on the same canvas.
    EXPECT_EQ(canvas.GetBits()[160 * 120], Vesk::kBitsGuardWord);
}

} // namespace
