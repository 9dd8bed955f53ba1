// The loading screen's glow bar: its row on the picture, the alpha it takes from the picture and
// its mask, the softening, and the bars it refuses because they would read outside the picture.
#include "screens/loading/GlowBar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

std::vector<std::uint32_t> Pixels(int width, int height, std::uint32_t value)
{
    return std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), value);
}

GlowBar BarOf(const std::vector<std::uint32_t>& pixels, int width, int height)
{
    GlowBar bar;
    bar.TakeMask(pixels.data(), width, height);
    return bar;
}

struct RowCase
{
    float filled;
    int expected;
};

class GlowBarRow : public ::testing::TestWithParam<RowCase>
{
};

// A bar of 28 rows on a picture of 420: the boundary less 14, an exact half rounding down, and
// kept between 0 and 420 - 28 - 1.
TEST_P(GlowBarRow, RidesOnTheBoundaryWithinThePicture)
{
    const auto pixels = Pixels(8, 28, 0xFF000000u);
    const GlowBar bar = BarOf(pixels, 8, 28);
    EXPECT_EQ(bar.RowFor(GetParam().filled, 420), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Fills, GlowBarRow,
                         ::testing::Values(RowCase{0.0f, 391},   // bottom edge: 406 kept at 391
                                           RowCase{0.5f, 196},   // 210 - 14
                                           RowCase{1.0f, 0},     // top: -14 kept at 0
                                           RowCase{0.99f, 0},    // 4.2 - 14 is below 0
                                           RowCase{0.25f, 301},  // 315 - 14
                                           RowCase{0.2f, 322})); // 336 - 14

TEST(GlowBarTest, AlphaIsTheMaskTimesThePictureAndNeverMoreThanTheMask)
{
    // Four columns: too narrow to be softened, so the products show as they are.
    const int width = 4;
    std::vector<std::uint32_t> barPixels = {0xFF112233u, 0x80112233u, 0x40112233u, 0x00112233u};
    const GlowBar bar = BarOf(barPixels, width, 1);
    // The picture: three rows; the bar reads row 1.
    std::vector<std::uint32_t> picture = {0,           0,           0, 0, 0xFF000000u, 0xFF000000u,
                                          0x00FFFFFFu, 0xFF000000u, 0, 0, 0,           0};
    ASSERT_TRUE(bar.Rebuild(barPixels.data(), width, 1, picture.data(), width, 3, 1));
    EXPECT_EQ(barPixels[0], (0xFFu * 0xFFu >> 8) << 24 | 0x112233u);
    EXPECT_EQ(barPixels[1], (0x80u * 0xFFu >> 8) << 24 | 0x112233u);
    // Transparent picture: no glow, whatever the mask.
    EXPECT_EQ(barPixels[2], 0x00112233u);
    EXPECT_EQ(barPixels[3], 0x00112233u);

    // Each frame starts from the mask, not from the last frame's alpha.
    picture[4] = 0x80000000u;
    ASSERT_TRUE(bar.Rebuild(barPixels.data(), width, 1, picture.data(), width, 3, 1));
    EXPECT_EQ(barPixels[0] >> 24, 0xFFu * 0x80u >> 8);
}

TEST(GlowBarTest, SofteningSpreadsARowSidewaysAndKeepsTheColours)
{
    const int width = 40;
    std::vector<std::uint32_t> barPixels = Pixels(width, 1, 0xFFABCDEFu);
    const GlowBar bar = BarOf(barPixels, width, 1);
    // Only four columns in the middle of the picture are opaque.
    std::vector<std::uint32_t> picture = Pixels(width, 2, 0u);
    std::vector<int> alpha(width, 0);
    for (int x = 18; x < 22; ++x)
    {
        picture[width + x] = 0xFF000000u;
        alpha[x] = 0xFF * 0xFF >> 8;
    }
    ASSERT_TRUE(bar.Rebuild(barPixels.data(), width, 1, picture.data(), width, 2, 1));

    // The reference: the same in-place average written out plainly.
    for (int pass = 0; pass < GlowBar::kSmoothingPasses; ++pass)
        for (int x = 2; x <= width - 3; ++x)
            alpha[x] = (alpha[x - 2] + alpha[x - 1] + alpha[x] + alpha[x + 1] + alpha[x + 2]) / 5;
    for (int x = 0; x < width; ++x)
    {
        EXPECT_EQ(static_cast<int>(barPixels[x] >> 24), alpha[x]) << x;
        EXPECT_EQ(barPixels[x] & 0xFFFFFFu, 0xABCDEFu) << x;
    }
    // The glow has spread sideways past the opaque columns, and is softer in the middle.
    EXPECT_GT(barPixels[14] >> 24, 0u);
    EXPECT_GT(barPixels[25] >> 24, 0u);
    EXPECT_LT(barPixels[19] >> 24, 254u);
    // The two outer columns at each side are never averaged.
    EXPECT_EQ(barPixels[0] >> 24, 0u);
    EXPECT_EQ(barPixels[39] >> 24, 0u);
}

TEST(GlowBarTest, ABarWiderThanThePictureReadsOnlyThePicturesColumns)
{
    std::vector<std::uint32_t> barPixels = Pixels(6, 1, 0xFF000000u);
    const GlowBar bar = BarOf(barPixels, 6, 1);
    std::vector<std::uint32_t> picture = Pixels(3, 2, 0xFF000000u);
    ASSERT_TRUE(bar.Rebuild(barPixels.data(), 6, 1, picture.data(), 3, 2, 0));
    EXPECT_EQ(barPixels[2] >> 24, 0xFFu * 0xFFu >> 8);
    // Columns past the picture keep their alpha.
    EXPECT_EQ(barPixels[5], 0xFF000000u);
}

// A bar that would need rows outside the picture is never rebuilt and is drawn without the
// glow: not less tall than the picture, without pixels, or with a size other than its mask's.
TEST(GlowBarTest, BarsThatWouldReadOutsideThePictureAreRefused)
{
    std::vector<std::uint32_t> barPixels = Pixels(4, 3, 0xFF000000u);
    const GlowBar bar = BarOf(barPixels, 4, 3);
    std::vector<std::uint32_t> picture = Pixels(4, 3, 0xFF000000u);

    EXPECT_FALSE(bar.FitsPicture(3));
    EXPECT_FALSE(bar.FitsPicture(2));
    EXPECT_TRUE(bar.FitsPicture(4));
    EXPECT_EQ(bar.RowFor(0.0f, 3), 0);
    EXPECT_FALSE(bar.Rebuild(barPixels.data(), 4, 3, picture.data(), 4, 3, 1));
    EXPECT_FALSE(bar.Rebuild(barPixels.data(), 4, 3, picture.data(), 4, 2, 0));
    EXPECT_FALSE(bar.Rebuild(barPixels.data(), 4, 3, picture.data(), 4, 3, -1));
    EXPECT_FALSE(bar.Rebuild(barPixels.data(), 4, 3, nullptr, 4, 3, 0));
    EXPECT_FALSE(bar.Rebuild(nullptr, 4, 3, picture.data(), 4, 3, 0));
    EXPECT_FALSE(bar.Rebuild(barPixels.data(), 2, 3, picture.data(), 4, 3, 0));
    // Nothing was written by any refused call.
    for (std::uint32_t pixel : barPixels)
        EXPECT_EQ(pixel, 0xFF000000u);

    GlowBar empty;
    empty.TakeMask(nullptr, 4, 3);
    EXPECT_FALSE(empty.HasMask());
    EXPECT_FALSE(empty.FitsPicture(100));
    EXPECT_FALSE(empty.Rebuild(barPixels.data(), 4, 3, picture.data(), 4, 3, 0));
}

} // namespace
