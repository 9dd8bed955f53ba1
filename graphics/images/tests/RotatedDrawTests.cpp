// Rotated and sub-pixel drawing into memory images: the drawn footprint, golden blends of each
// mode and colour, the direction of turning, and sampling that never leaves the source
// rectangle.
#include "graphics/images/DrawBounds.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/tests/support/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

using Testing::MakeFilled;
using Testing::PixelOf;
using Testing::Pixels;
using Vesk::Color;
using Vesk::DRAWMODE_ADDITIVE;
using Vesk::DRAWMODE_NORMAL;
using Vesk::Rect;

// Draws small in-memory sources through BlitAtFloat and BlitRotated and compares the pixels with
// worked values, then checks the RotatedBounds helper by itself. Each test builds its own source
// and a destination of one known colour, draws, and reads back with PixelOf or Pixels, so no state
// passes from one test to the next. Golden colours are exact because the rounding of the blend is
// part of what is fixed: full white arrives as 253, not 255. A change to the sampling weights or
// the blend therefore shows up here first as off-by-one values.
constexpr std::uint32_t kOpaqueBlack = 0xFF000000;

TEST(RotatedDraw, AtIntegerPositionsTheFootprintCutsTheEdges)
{
    struct Case
    {
        int x, y, width, height;
    };
    // A rightward sample must start a whole pixel in from the left edge; rows only have to
    // leave room for the pixel below.
    for (const Case& c : {Case{0, 0, 3, 3}, Case{2, 1, 5, 4}, Case{4, 3, 6, 2}})
    {
        auto source = MakeFilled(c.width, c.height, 0xFFFFFFFF);
        auto image = MakeFilled(12, 8, kOpaqueBlack);
        image->BlitAtFloat(source.get(), static_cast<float>(c.x), static_cast<float>(c.y),
                           Rect<int>(0, 0, c.width, c.height), Rect<int>(0, 0, 12, 8), Color::White,
                           DRAWMODE_NORMAL);
        EXPECT_TRUE(source->mDrawn);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
            {
                // For 3 x 3 at (0, 0) this leaves x = 1 and y = 0 to 1, two pixels in all; for 6 x
                // 2 at (4, 3) it is x = 5 to 8 on row 3. The loops visit the whole destination, so
                // a draw that spills over is caught as well as one that falls short.
                bool inside = x >= c.x + 1 && x <= c.x + c.width - 2 && y >= c.y && y <= c.y + c.height - 2;
                // The pixel's own share is (65534 x 255) >> 16 = 254 > 250: it replaces the
                // destination with 253s.
                EXPECT_EQ(PixelOf(*image, x, y), inside ? 0xFFFDFDFD : kOpaqueBlack) << x << "," << y;
            }
    }
}

TEST(RotatedDraw, GoldenBlends)
{
    struct Case
    {
        const char* name;
        std::uint32_t source;
        std::uint32_t dest;
        Color color;
        int mode;
        std::uint32_t expected;
    };
    // In the additive rows 0x40 contributes 0x3F, so 0x10 becomes 0x4F; with the red tint at alpha
    // 128 it contributes 0x1F to red alone, giving 0x2F while green and blue stay 0x10.
    const Case cases[] = {
        {"opaque onto transparent", 0xFFFFFFFF, 0x00000000, Color::White, DRAWMODE_NORMAL, 0xFFFDFDFD},
        {"half white onto opaque black", 0x80FFFFFF, kOpaqueBlack, Color::White, DRAWMODE_NORMAL, 0xFF7E7E7E},
        {"half white onto transparent", 0x80FFFFFF, 0x00000000, Color::White, DRAWMODE_NORMAL, 0x7EFDFDFD},
        {"half alpha tint", 0xFFFFFFFF, kOpaqueBlack, Color(255, 255, 255, 128), DRAWMODE_NORMAL, 0xFF7E7E7E},
        {"red tint", 0xFFFFFFFF, kOpaqueBlack, Color(255, 0, 0), DRAWMODE_NORMAL, 0xFFFC0000},
        {"transparent source leaves the pixel", 0x00FFFFFF, 0x12345678, Color::White, DRAWMODE_NORMAL,
         0x12345678},
        {"additive saturates", 0xFFFFFFFF, 0xFF101010, Color::White, DRAWMODE_ADDITIVE, 0xFFFFFFFF},
        {"additive keeps the alpha", 0xFF404040, 0x80101010, Color::White, DRAWMODE_ADDITIVE, 0x804F4F4F},
        {"mode 2 is additive", 0xFF404040, 0x80101010, Color::White, 2, 0x804F4F4F},
        {"additive tint", 0xFF404040, 0xFF101010, Color(255, 0, 0, 128), DRAWMODE_ADDITIVE, 0xFF2F1010},
    };
    for (const Case& c : cases)
    {
        for (bool palette : {false, true})
        {
            // By the footprint rule a 3 x 2 source writes just one pixel, (1, 0). Pixel (0, 0) is
            // read as well to show that the left column keeps the destination colour.
            auto source = MakeFilled(3, 2, c.source);
            if (palette)
            {
                ASSERT_TRUE(source->Palettize());
            }
            auto image = MakeFilled(3, 2, c.dest);
            image->BlitAtFloat(source.get(), 0.0f, 0.0f, Rect<int>(0, 0, 3, 2), Rect<int>(0, 0, 3, 2),
                               c.color, c.mode);
            EXPECT_EQ(PixelOf(*image, 1, 0), c.expected) << c.name << (palette ? " (palette)" : "");
            EXPECT_EQ(PixelOf(*image, 0, 0), c.dest) << c.name;
        }
    }
}

TEST(RotatedDraw, PositiveAnglesTurnCounterClockwiseOnTheScreen)
{
    // Left half red, right half blue, turned about its centre.
    std::vector<std::uint32_t> pixels(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixels[y * 16 + x] = x < 8 ? 0xFFFF0000 : 0xFF0000FF;
    auto source = Testing::MakeImage(16, 16, pixels);
    struct Case
    {
        double angle;
        int redX, redY, blueX, blueY;
    };
    const double pi = std::numbers::pi;
    // y grows downwards, so at pi / 2 blue, which starts right of the centre (8, 8), is looked for
    // above it at (8, 3), and red below it at (8, 12).
    const Case cases[] = {
        {pi / 2, 8, 12, 8, 3},  // the right side comes up
        {-pi / 2, 8, 3, 8, 12}, // and goes down the other way
        {pi, 12, 8, 3, 8},      // half a turn swaps the sides
    };
    for (const Case& c : cases)
    {
        auto image = MakeFilled(16, 16, kOpaqueBlack);
        image->BlitRotated(source.get(), 0.0f, 0.0f, Rect<int>(0, 0, 16, 16), Rect<int>(0, 0, 16, 16),
                           Color::White, DRAWMODE_NORMAL, c.angle, 8.0f, 8.0f);
        // Away from the seam each sample is one colour at 253.
        EXPECT_EQ(PixelOf(*image, c.redX, c.redY), 0xFFFD0000) << c.angle;
        EXPECT_EQ(PixelOf(*image, c.blueX, c.blueY), 0xFF0000FD) << c.angle;
    }
}

TEST(RotatedDraw, SamplesStayInsideTheSourceRectangle)
{
    // White inside the source rectangle, red around it: no red may reach the destination.
    std::vector<std::uint32_t> pixels(12 * 12, 0xFFFF0000);
    for (int y = 3; y < 9; ++y)
        for (int x = 3; x < 9; ++x)
            pixels[y * 12 + x] = 0xFFFFFFFF;
    auto source = Testing::MakeImage(12, 12, pixels);
    // 1e-6 stands beside 0.0 because an angle that is almost but not exactly zero must obey the
    // same limits as no turn at all.
    for (double angle : {0.0, 0.3, 1.0, 2.0, -0.7, 3.0, 4.5, 1e-6})
    {
        auto image = MakeFilled(30, 30, kOpaqueBlack);
        image->BlitRotated(source.get(), 10.25f, 9.5f, Rect<int>(3, 3, 6, 6), Rect<int>(0, 0, 30, 30),
                           Color::White, DRAWMODE_NORMAL, angle, 3.0f, 3.0f);
        int drawn = 0;
        for (std::uint32_t p : Pixels(*image))
        {
            // White mixed with black has equal red and green at any weight, while a red texel
            // would raise red alone. Comparing the two channels finds a stray sample without
            // fixing the exact value of each edge pixel.
            EXPECT_EQ((p >> 16) & 0xFF, (p >> 8) & 0xFF) << angle;
            drawn += p != kOpaqueBlack;
        }
        // An empty picture would pass the colour check above, so some pixels must really have been
        // drawn.
        EXPECT_GT(drawn, 4) << angle;
    }
}

TEST(RotatedDraw, SourceRectanglesOutsideTheImageAreClipped)
{
    auto source = MakeFilled(4, 4, 0xFFFFFFFF);
    for (double angle : {0.0, 0.8})
    {
        auto clipped = MakeFilled(14, 14, kOpaqueBlack);
        clipped->BlitRotated(source.get(), 1.0f, 1.0f, Rect<int>(-4, -4, 8, 8), Rect<int>(0, 0, 14, 14),
                             Color::White, DRAWMODE_NORMAL, angle, 6.0f, 6.0f);
        // The same picture as the part inside the image, placed where it was.
        auto inside = MakeFilled(14, 14, kOpaqueBlack);
        // Clipping removes four columns and four rows at the top left, so the position moves from
        // 1 to 5 and the pivot from 6 to 2. The turning point stays at 1 + 6 = 5 + 2 = 7; if only
        // one of the two were shifted, the angle 0.8 would give a different picture.
        inside->BlitRotated(source.get(), 5.0f, 5.0f, Rect<int>(0, 0, 4, 4), Rect<int>(0, 0, 14, 14),
                            Color::White, DRAWMODE_NORMAL, angle, 2.0f, 2.0f);
        EXPECT_EQ(Pixels(*clipped), Pixels(*inside)) << angle;
    }
}

TEST(RotatedDraw, MissingTheClipCountsNoChange)
{
    auto source = MakeFilled(4, 4, 0xFFFFFFFF);
    auto image = MakeFilled(8, 8, kOpaqueBlack);
    int changes = image->mBitsChangedCount;
    // The corner farthest from the pivot is about 5.7 pixels away (the root of 32), so no turn can
    // bring the source into a clip that starts at (6, 6).
    image->BlitRotated(source.get(), 0.0f, 0.0f, Rect<int>(0, 0, 4, 4), Rect<int>(6, 6, 2, 2), Color::White,
                       DRAWMODE_NORMAL, 0.2, 0.0f, 0.0f);
    Vesk::Image notInMemory;
    // The size makes the source rectangle lie within the image, so an empty rectangle is not the
    // reason that nothing is drawn.
    notInMemory.mWidth = 4;
    notInMemory.mHeight = 4;
    image->BlitRotated(&notInMemory, 0.0f, 0.0f, Rect<int>(0, 0, 4, 4), Rect<int>(0, 0, 8, 8), Color::White,
                       DRAWMODE_NORMAL, 0.2, 0.0f, 0.0f);
    // The source is marked as drawn even though no pixel of it could be read.
    EXPECT_TRUE(notInMemory.mDrawn);
    EXPECT_EQ(image->mBitsChangedCount, changes);
    EXPECT_EQ(Pixels(*image), std::vector<std::uint32_t>(64, kOpaqueBlack));
}

TEST(RotatedBounds, TurnedCornersCutToTheClip)
{
    Rect<double> bounds;
    ASSERT_TRUE(Vesk::RotatedBounds(10.0f, 20.0f, 4, 2, Rect<int>(0, 0, 100, 100), 0.0, 0.0f, 0.0f, bounds));
    EXPECT_EQ(bounds, (Rect<double>{10, 20, 4, 2}));
    // A quarter turn about the corner: the rectangle now stands up above its old top edge.
    ASSERT_TRUE(Vesk::RotatedBounds(10.0f, 20.0f, 4, 2, Rect<int>(0, 0, 100, 100), std::numbers::pi / 2, 0.0f,
                                    0.0f, bounds));
    // The width of 4 now runs upwards, from y = 20 to 16, and the height of 2 runs right, from x =
    // 10 to 12. A tolerance is needed because the cosine of a floating-point quarter turn is not
    // exactly 0.
    EXPECT_NEAR(bounds.x, 10, 1e-5);
    EXPECT_NEAR(bounds.y, 16, 1e-5);
    EXPECT_NEAR(bounds.width, 2, 1e-5);
    EXPECT_NEAR(bounds.height, 4, 1e-5);
    // The clip ends at x = 10, where the rectangle begins; touching edges share no area, so the
    // result is false.
    EXPECT_FALSE(Vesk::RotatedBounds(10.0f, 20.0f, 4, 2, Rect<int>(0, 0, 10, 100), 0.0, 0.0f, 0.0f, bounds));
}

} // namespace
