// Drawing on locked surfaces in every pixel layout: fills, blits on each of their paths, lines
// and anti-aliased lines, with the exact values each layout's arithmetic gives; the edge cases
// of runs, mirroring and the hardware copy; and nothing written outside a surface.
#include "graphics/display/tests/support/DisplayHarness.h"
#include "graphics/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{

using Testing::DisplayHarness;
using Testing::kSurfaceFormats;
using Vesk::Color;
using Vesk::DRAWMODE_ADDITIVE;
using Vesk::DRAWMODE_NORMAL;
using Vesk::Rect;
using Pixels = std::vector<std::uint32_t>;

// Number of layouts, and the length of each per-layout array below. Entry i of every such array
// belongs to kSurfaceFormats[i], so the two orders must stay the same. A std::array given too few
// values is filled up with zeros without a compile error, so a new layout needs its value in each
// table row, or its cases will expect 0.
constexpr std::size_t kFormats = std::size(kSurfaceFormats);
// The destination pixel every case starts from, in each layout (565, 555, 444, 888, bgr).
constexpr std::array<std::uint32_t, kFormats> kBackground = {0x4A69, 0x294A, 0x0A5C, 0x00345678, 0x00785634};

// A display harness whose display is set up, one for each layout.
class SurfaceDrawTest : public ::testing::TestWithParam<std::size_t>
{
protected:
    // The test parameter is an index into kSurfaceFormats, not a format. gtest's ASSERT macros
    // cannot be used in a constructor, so a failed set-up is reported by EXPECT and the test body
    // still runs.
    SurfaceDrawTest() : harness(kSurfaceFormats[GetParam()]) { EXPECT_EQ(harness.InitWindowed(), 0); }

    // The value is already in the layout's own bits. The 8-8-8 and bgr entries are one colour,
    // (0x34, 0x56, 0x78), with red and blue changing places, so their expected values nearly
    // always mirror each other byte for byte.
    std::uint32_t Background() const { return kBackground[GetParam()]; }
    std::unique_ptr<Vesk::DDImage> Filled(int width, int height, std::uint32_t pixel)
    {
        // The pixel is repeated as given, so callers must pass it in the layout under test and not
        // as ARGB.
        return harness.Target(width, height, Pixels(static_cast<std::size_t>(width) * height, pixel));
    }
    // Sources are ARGB whatever the layout of the display. The width is the number of pixels
    // divided by the height, so the vector must hold whole rows: 16 pixels with height 4 make a 4
    // x 4 image, and a remainder would be dropped.
    std::unique_ptr<Vesk::MemoryImage> Source(const Pixels& argb, int height = 1)
    {
        auto image = std::make_unique<Vesk::MemoryImage>(&harness.app);
        image->SetBits(argb.data(), static_cast<int>(argb.size()) / height, height);
        return image;
    }

    // Images are built from the harness's app and display. As locals of a test body they are
    // destroyed before the fixture, and so before this member.
    DisplayHarness harness;
};

// One colour and mode filled over the layout's background, with the resulting pixel in each
// layout.
struct FillCase
{
    Color color;
    int drawMode;
    std::array<std::uint32_t, kFormats> expected;
};

// With alpha 128 the 8-8-8 red is the mean of source and background, (200 + 52) / 2 = 126 = 0x7E.
// The additive row with alpha 128 adds half the colour instead: 52 + 100 / 2 = 102 = 0x66. The
// line test reads the entry at index 5, additive white, as the channel maxima of each layout, so
// rows must not be inserted before it.
const FillCase kFills[] = {
    {{255, 255, 255, 255}, DRAWMODE_NORMAL, {0xFFFF, 0x7FFF, 0x0FFF, 0x00FEFEFE, 0x00FEFEFE}},
    {{255, 0, 0, 255}, DRAWMODE_NORMAL, {0xF800, 0x7C00, 0x0F00, 0x00FE0000, 0x000000FE}},
    {{10, 200, 90, 255}, DRAWMODE_NORMAL, {0x0E2B, 0x070B, 0x00B5, 0x0009C759, 0x0059C709}},
    {{200, 100, 50, 128}, DRAWMODE_NORMAL, {0x82A7, 0x4568, 0x0A47, 0x007E5D55, 0x00555D7E}},
    {{0, 0, 255, 1}, DRAWMODE_NORMAL, {0x4A69, 0x294A, 0x0A5C, 0x00335578, 0x00785533}},
    {{255, 255, 255, 255}, DRAWMODE_ADDITIVE, {0xFFFF, 0x7FFF, 0x0FFF, 0x00FFFFFF, 0x00FFFFFF}},
    {{100, 50, 200, 128}, DRAWMODE_ADDITIVE, {0x7B35, 0x41B6, 0x0D6F, 0x00666FDC, 0x00DC6F66}},
};

TEST_P(SurfaceDrawTest, FillsGiveEachLayoutsValues)
{
    for (const FillCase& c : kFills)
    {
        SCOPED_TRACE(testing::Message() << c.color.mRed << "," << c.color.mGreen << "," << c.color.mBlue
                                        << "," << c.color.mAlpha << " mode " << c.drawMode);
        // A new target for each case, since a fill blends with what is already there and would
        // otherwise start from the previous result.
        auto target = Filled(4, 2, Background());
        target->FillRect(Rect<int>(1, 0, 2, 2), c.color, c.drawMode);
        std::uint32_t bg = Background(), v = c.expected[GetParam()];
        // The rectangle is x, y, width, height, so columns 1 and 2 of both rows change. The
        // untouched columns on either side catch a run that starts early or ends late, and the
        // second row catches a wrong step from row to row.
        EXPECT_EQ(DisplayHarness::Native(*target), (Pixels{bg, v, v, bg, bg, v, v, bg}));
        EXPECT_EQ(target->mBits, nullptr) << "the surface holds the only copy";
    }
}

// One source row blitted at column 0 of a target of the same width, so entry i of an expected row
// is source pixel i over the background.
struct BlitCase
{
    const char* name;
    Pixels source;
    Color color;
    int drawMode;
    // Passed to SetPaletteBlit. It changes the arithmetic even for a white blit in normal mode,
    // which is why that case has values of its own.
    bool raw;
    std::array<Pixels, kFormats> expected;
};

// The clear pixel has white colour bits, so a loop that ignored alpha would show white instead of
// the background. With nothing partly transparent, the opaque pixels arrive unchanged in 8-8-8,
// alpha byte included.
const Pixels kOpaqueAndClear = {0xFF336699, 0x00FFFFFF, 0xFFFFFFFF};
// Adds alphas between the extremes. For 0x80FF8040 over 0x345678 the blend halves both sides:
// green 64 + 43 = 107 = 0x6B and blue 32 + 60 = 92 = 0x5C, giving 0x809A6B5C with the source alpha
// left in the top byte.
const Pixels kPartial = {0xFF336699, 0x00FFFFFF, 0x80FF8040, 0xC0804020};
// Opaque black adds nothing, so in the additive cases its column must equal the background
// although its alpha is 255. The first pixel shows the clamp in 8-8-8: 0x33 + 0x34 = 0x67, 0x66 +
// 0x56 = 0xBC, and 0x99 + 0x78 passes 255 and stops at 0xFF.
const Pixels kWithBlack = {0xFF336699, 0xFF000000, 0x80FF8040};
// The raw values differ from the blend by rounding: in 8-8-8 the opaque 0xFF336699 comes out as
// 0x00336598, and half transparent red gives 0x99 where the blend gives 0x9A. The top byte is left
// at zero.
const Pixels kRawSource = {0xFF336699, 0x00FFFFFF, 0x80FF8040};

// The colour and the mode choose the arithmetic. White in normal mode keeps the source's alpha
// byte in the 32-bit layouts, while the coloured, additive and raw cases clear it. Grey 128 halves
// each channel and rounds down: 0x33, 0x66, 0x99 become 0x19, 0x33, 0x4C.
const BlitCase kBlits[] = {
    {"copy",
     kOpaqueAndClear,
     Color::White,
     DRAWMODE_NORMAL,
     false,
     {Pixels{0x3333, 0x4A69, 0xFFFF},
      {0x1993, 0x294A, 0x7FFF},
      {0x0369, 0x0A5C, 0x0FFF},
      {0xFF336699, 0x00345678, 0xFFFFFFFF},
      {0xFF996633, 0x00785634, 0xFFFFFFFF}}},
    {"blend",
     kPartial,
     Color::White,
     DRAWMODE_NORMAL,
     false,
     {Pixels{0x3333, 0x4A69, 0xA328, 0x7205},
      {0x1993, 0x294A, 0x55A9, 0x3905},
      {0x0369, 0x0A5C, 0x0D68, 0x0844},
      {0xFF336699, 0x00345678, 0x809A6B5C, 0xC06D4536},
      {0xFF996633, 0x00785634, 0x805C6B9A, 0xC036456D}}},
    {"grey halves each channel",
     kPartial,
     {128, 128, 128, 255},
     DRAWMODE_NORMAL,
     false,
     {Pixels{0x1989, 0x4A69, 0x6226, 0x4143},
      {0x0CC9, 0x294A, 0x3527, 0x20A4},
      {0x0134, 0x0A5C, 0x0947, 0x0523},
      {0x0019334C, 0x00345678, 0x005A4B4C, 0x003D2D2A},
      {0x004C3319, 0x00785634, 0x004C4B5A, 0x002A2D3D}}},
    {"grey with alpha",
     kPartial,
     {200, 200, 200, 128},
     DRAWMODE_NORMAL,
     false,
     {Pixels{0x324B, 0x4A69, 0x6288, 0x5206},
      {0x1D2C, 0x294A, 0x3549, 0x2907},
      {0x0649, 0x0A5C, 0x0A59, 0x0847},
      {0x002D5277, 0x00345678, 0x00595966, 0x00464854},
      {0x0077522D, 0x00785634, 0x00665959, 0x00544846}}},
    {"tint",
     kPartial,
     {255, 128, 0, 255},
     DRAWMODE_NORMAL,
     false,
     {Pixels{0x2980, 0x4A69, 0xA224, 0x7142},
      {0x14C0, 0x294A, 0x5125, 0x38A2},
      {0x0230, 0x0A5C, 0x0C46, 0x0823},
      {0x00323300, 0x00345678, 0x00994B3C, 0x006C2D1E},
      {0x00003332, 0x00785634, 0x003C4B99, 0x001E2D6C}}},
    {"tint with alpha",
     kPartial,
     {255, 128, 0, 100},
     DRAWMODE_NORMAL,
     false,
     {Pixels{0x3A05, 0x4A69, 0x6A47, 0x59E6},
      {0x2106, 0x294A, 0x3928, 0x2D07},
      {0x0747, 0x0A5C, 0x0B49, 0x0948},
      {0x00334849, 0x00345678, 0x005B5160, 0x004A4654},
      {0x00494833, 0x00785634, 0x0060515B, 0x0054464A}}},
    {"additive",
     kWithBlack,
     Color::White,
     DRAWMODE_ADDITIVE,
     false,
     {Pixels{0x7D9C, 0x4A69, 0xCC6D},
      {0x42DD, 0x294A, 0x6A4E},
      {0x0DBF, 0x0A5C, 0x0F9E},
      {0x0067BCFF, 0x00345678, 0x00B49698},
      {0x00FFBC67, 0x00785634, 0x009896B4}}},
    {"additive tint",
     kWithBlack,
     {255, 128, 0, 200},
     DRAWMODE_ADDITIVE,
     false,
     {Pixels{0x6B89, 0x4A69, 0xAB29},
      {0x39CA, 0x294A, 0x59AA},
      {0x0C7C, 0x0A5C, 0x0F6C},
      {0x005B7D78, 0x00345678, 0x00986F78},
      {0x00787D5B, 0x00785634, 0x00786F98}}},
    {"raw from the bits",
     kRawSource,
     Color::White,
     DRAWMODE_NORMAL,
     true,
     {Pixels{0x3312, 0x4A69, 0xA328},
      {0x1972, 0x294A, 0x51A9},
      {0x0369, 0x0A5C, 0x0C67},
      {0x00336598, 0x00345678, 0x00996B5C},
      {0x00986532, 0x00785634, 0x005C6B99}}},
};

TEST_P(SurfaceDrawTest, BlitsGiveEachLayoutsValues)
{
    for (const BlitCase& c : kBlits)
    {
        SCOPED_TRACE(c.name);
        int width = static_cast<int>(c.source.size());
        auto target = Filled(width, 1, Background());
        // Target and source are made anew for each case, so neither the drawn pixels nor the
        // SetPaletteBlit setting carry over to the next one.
        auto source = Source(c.source);
        source->SetPaletteBlit(c.raw);
        target->Blit(source.get(), 0, 0, Rect<int>(0, 0, width, 1), c.color, c.drawMode);
        EXPECT_EQ(DisplayHarness::Native(*target), c.expected[GetParam()]);
        EXPECT_TRUE(source->mDrawn);
    }
}

// Compares the mirrored row with a plain blit in the same layout, so no table of values is needed.
// Both cover columns 10 to 12, where a mirrored source column i lands on column 12 - i. Three
// different primary colours make a wrong order visible.
TEST_P(SurfaceDrawTest, MirroredBlitsRunRightToLeft)
{
    auto source = Source({0xFF0000FF, 0xFF00FF00, 0xFFFF0000});
    for (int mode : {DRAWMODE_NORMAL, DRAWMODE_ADDITIVE})
    {
        auto black = Filled(14, 1, 0);
        auto plain = Filled(14, 1, 0);
        black->BlitMirrored(source.get(), 10, 0, Rect<int>(0, 0, 3, 1), Color::White, mode);
        plain->Blit(source.get(), 10, 0, Rect<int>(0, 0, 3, 1), Color::White, mode);
        Pixels mirrored = DisplayHarness::Native(*black);
        Pixels straight = DisplayHarness::Native(*plain);
        EXPECT_EQ(mirrored[12], straight[10]) << "P1 lands on column 12";
        EXPECT_EQ(mirrored[11], straight[11]);
        EXPECT_EQ(mirrored[10], straight[12]) << "P3 lands on column 10";
        // Columns 9 and 13 border the drawn range on both sides; a mirrored loop that starts or
        // stops one pixel off would colour one of them.
        EXPECT_EQ(mirrored[13], 0u);
        EXPECT_EQ(mirrored[9], 0u);
    }
    // Cut by the right edge, the mirrored row keeps its right-hand columns.
    auto edge = Filled(11, 1, 0);
    auto straight = Filled(14, 1, 0);
    // At column 9 the mirrored row would cover 9 to 11, and column 11 is outside. The pixel lost
    // must be P1, leaving P3 on 9 and P2 on 10. Cutting the source on its right before mirroring
    // would lose P3 instead.
    edge->BlitMirrored(source.get(), 9, 0, Rect<int>(0, 0, 3, 1), Color::White, DRAWMODE_NORMAL);
    straight->Blit(source.get(), 10, 0, Rect<int>(0, 0, 3, 1), Color::White, DRAWMODE_NORMAL);
    EXPECT_EQ(DisplayHarness::Native(*edge)[10], DisplayHarness::Native(*straight)[11]);
    EXPECT_EQ(DisplayHarness::Native(*edge)[9], DisplayHarness::Native(*straight)[12]);
    EXPECT_TRUE(DisplayHarness::RowEndsUntouched(*edge));
}

TEST_P(SurfaceDrawTest, LongRowsBlendInRunsOfAtMost255)
{
    // 300 equal pixels need two runs, 0 to 254 and 255 to 299, the second with 45 pixels. As all
    // are equal, any difference along the row comes from the way it is split.
    Pixels row(300, 0x80FFFFFF);
    auto source = Source(row);
    auto target = Filled(300, 1, Background());
    target->Blit(source.get(), 0, 0, Rect<int>(0, 0, 300, 1), Color::White, DRAWMODE_NORMAL);
    Pixels drawn = DisplayHarness::Native(*target);
    // Comes first because the comparisons below would also hold if nothing had been drawn.
    EXPECT_NE(drawn[0], Background());
    EXPECT_EQ(drawn[254], drawn[0]);
    EXPECT_EQ(drawn[255], drawn[0]) << "the second run";
    EXPECT_EQ(drawn[299], drawn[0]) << "the last run, cut to the row";
}

TEST_P(SurfaceDrawTest, AllTransparentSourcesChangeNothingOnAnyPath)
{
    // Alpha 0 over white colour bits: a path that looks at the colour without the alpha would turn
    // the row white, in additive mode as well.
    Pixels clear(3, 0x00FFFFFF);
    struct Path
    {
        const char* name;
        Color color;
        int mode;
        bool raw;
    };
    const Path paths[] = {{"copy", Color::White, DRAWMODE_NORMAL, false},
                          {"blend", {10, 20, 30, 200}, DRAWMODE_NORMAL, false},
                          {"raw", Color::White, DRAWMODE_NORMAL, true},
                          {"additive", Color::White, DRAWMODE_ADDITIVE, false}};
    for (const Path& path : paths)
    {
        SCOPED_TRACE(path.name);
        auto source = Source(clear);
        source->SetPaletteBlit(path.raw);
        auto target = Filled(3, 1, Background());
        target->Blit(source.get(), 0, 0, Rect<int>(0, 0, 3, 1), path.color, path.mode);
        EXPECT_EQ(DisplayHarness::Native(*target), Pixels(3, Background()));
    }
    // The hardware copy of a display image keyed on its see-through pixels.
    Vesk::DDImage keyed(harness.display);
    keyed.SetBits(clear.data(), 3, 1);
    // The hardware copy needs a source with a surface, so a failure here ends the test before the
    // blit could take another route.
    ASSERT_TRUE(keyed.MakeSurface());
    auto target = Filled(3, 1, Background());
    target->Blit(&keyed, 0, 0, Rect<int>(0, 0, 3, 1), Color::White, DRAWMODE_NORMAL);
    EXPECT_EQ(DisplayHarness::Native(*target), Pixels(3, Background()));
}

// DirectDraw refuses to blit to a locked surface, so a copy made while the caller holds a lock has
// to release it and take it again. The caller must find its one lock and a valid surface pointer
// afterwards, since it goes on writing and unlocks once.
TEST_P(SurfaceDrawTest, HardwareCopyKeepsTheLockCount)
{
    Pixels pixels = {0xFF102030, 0xFF405060};
    Vesk::DDImage source(harness.display);
    source.SetBits(pixels.data(), 2, 1);
    ASSERT_TRUE(source.MakeSurface());
    auto target = Filled(4, 1, Background());
    auto reference = Filled(2, 1, Background());
    // The temporary source lives until the end of this statement, which is long enough for the
    // blit.
    reference->Blit(Source(pixels).get(), 0, 0, Rect<int>(0, 0, 2, 1), Color::White, DRAWMODE_NORMAL);

    ASSERT_TRUE(target->LockSurface());
    target->SurfaceBlit(&source, 1, 0, Rect<int>(0, 0, 2, 1), Color::White);
    EXPECT_EQ(target->mLockCount, 1);
    EXPECT_NE(target->mLockedSurfaceDesc.lpSurface, nullptr);
    target->UnlockSurface();
    Pixels drawn = DisplayHarness::Native(*target);
    Pixels copied = DisplayHarness::Native(*reference);
    // The surface copy carries the colour bits; the copy path writes the premultiplied word.
    std::uint32_t colour = harness.display->mBitsPerPixel == 16 ? 0xFFFF : 0xFFFFFF;
    EXPECT_EQ(drawn[0], Background());
    EXPECT_EQ(drawn[1] & colour, copied[0] & colour);
    EXPECT_EQ(drawn[2] & colour, copied[1] & colour);
    EXPECT_EQ(drawn[3], Background());
}

// Lines have a table apart from the fills because opaque white comes out lower in the 16-bit
// layouts: 31 * 255 / 256 gives 30 in a five-bit channel, hence 0xF7DE where the fill gives
// 0xFFFF. The half transparent row has the same values as the fill.
struct LineColorCase
{
    Color color;
    std::array<std::uint32_t, kFormats> expected; // over the background
};

const LineColorCase kLineColors[] = {
    // The line colour does not reach the channel maxima.
    {{255, 255, 255, 255}, {0xF7DE, 0x7BDE, 0x0EEE, 0x00FEFEFE, 0x00FEFEFE}},
    {{255, 0, 0, 255}, {0xF000, 0x7800, 0x0E00, 0x00FE0000, 0x000000FE}},
    {{200, 100, 50, 128}, {0x82A7, 0x4568, 0x0A47, 0x007E5D55, 0x00555D7E}},
};

TEST_P(SurfaceDrawTest, PlainLinesStepAndShadeExactly)
{
    // The true line is y = x / 2. At columns 1 and 3 it lies exactly between two rows, and the
    // upper one is expected in both directions. Stepping from the other end with the same tie rule
    // would choose the lower one, so this fixes a result that does not depend on the order of the
    // end points.
    const std::vector<std::pair<int, int>> onLine = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}};
    for (const LineColorCase& c : kLineColors)
        for (bool reversed : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.color.mRed << " reversed " << reversed);
            auto target = Filled(6, 4, Background());
            if (reversed)
                target->DrawLine(4.0, 2.0, 0.0, 0.0, c.color, DRAWMODE_NORMAL);
            else
                target->DrawLine(0.0, 0.0, 4.0, 2.0, c.color, DRAWMODE_NORMAL);
            Pixels expected(24, Background());
            for (auto [x, y] : onLine)
                expected[y * 6 + x] = c.expected[GetParam()];
            EXPECT_EQ(DisplayHarness::Native(*target), expected);
        }
    // Additive white over white stays at the channel maxima.
    std::uint32_t top = kFills[5].expected[GetParam()];
    // A sum that wrapped or carried into the neighbouring channel would change the pixels on the
    // line, so the whole picture must stay as it was.
    auto white = Filled(6, 4, top);
    white->DrawLine(0.0, 0.0, 4.0, 2.0, Color::White, DRAWMODE_ADDITIVE);
    EXPECT_EQ(DisplayHarness::Native(*white), Pixels(24, top));
}

// (0, 0) to (10, 1) in (255, 128, 0): one pixel in columns 0 and 10, two in columns 1 to 9.
const std::array<Pixels, kFormats> kSmoothLine = {
    Pixels{0xEBC0, 0xD380, 0xC361, 0xB342, 0xA323, 0x92E4, 0x82C5, 0x72A6, 0x6267, 0x4A47, 0x4A69, 0x4A69,
           0x4A69, 0x4A47, 0x6267, 0x72A6, 0x82C5, 0x9B04, 0xA323, 0xB342, 0xC361, 0xD380, 0x4A47, 0x4A69},
    {0x75C0, 0x69A0, 0x6181, 0x5982, 0x5163, 0x4D85, 0x4145, 0x3946, 0x3127, 0x2928, 0x294A, 0x294A,
     0x294A, 0x2928, 0x3127, 0x3946, 0x4145, 0x5185, 0x5163, 0x5982, 0x6181, 0x69A0, 0x2928, 0x294A},
    {0x0D60, 0x0D61, 0x0D62, 0x0C63, 0x0C64, 0x0B56, 0x0B57, 0x0B58, 0x0A59, 0x0A5A, 0x0A5C, 0x0A5C,
     0x0A5C, 0x0A5A, 0x0A59, 0x0B58, 0x0B57, 0x0C66, 0x0C64, 0x0C63, 0x0D62, 0x0D61, 0x0A5A, 0x0A5C},
    {0x00FD7E00, 0x00E97A0C, 0x00D47618, 0x00C17224, 0x00AC6E30, 0x00986A3C, 0x00846648, 0x006F6254,
     0x005C5E60, 0x00475A6C, 0x00345678, 0x00345678, 0x00345678, 0x00475A6C, 0x005C5E60, 0x006F6254,
     0x00846648, 0x00996A3C, 0x00AC6E30, 0x00C17224, 0x00D47618, 0x00E97A0C, 0x00475A6C, 0x00345678},
    {0x00007EFD, 0x000C7AE9, 0x001876D4, 0x002472C1, 0x00306EAC, 0x003C6A98, 0x00486684, 0x0054626F,
     0x00605E5C, 0x006C5A47, 0x00785634, 0x00785634, 0x00785634, 0x006C5A47, 0x00605E5C, 0x0054626F,
     0x00486684, 0x003C6A99, 0x00306EAC, 0x002472C1, 0x001876D4, 0x000C7AE9, 0x006C5A47, 0x00785634},
};

TEST_P(SurfaceDrawTest, SmoothLinesBlendTwoPixelsAStep)
{
    auto target = Filled(12, 2, Background());
    // The slope is 1/10, so each column moves a tenth of the weight from row 0 to row 1: in 8-8-8
    // the red of row 0 falls 0xFD, 0xE9, 0xD4 while row 1 rises 0x47, 0x5C, 0x6F. The ends differ:
    // the start has full weight, while the end pixel has the faint value of column 9 in row 0.
    target->DrawLineSmooth(0.0, 0.0, 10.0, 1.0, {255, 128, 0, 255}, DRAWMODE_NORMAL);
    EXPECT_EQ(DisplayHarness::Native(*target), kSmoothLine[GetParam()]);

    // Along the right column the pixels beside it are never written.
    auto column = Filled(8, 8, Background());
    // A steep line blends two neighbouring columns in each row. With x between 7.5 and 7.9 on a
    // surface 8 wide, the second one would be column 8, past the end of the row.
    column->DrawLineSmooth(7.5, 0.0, 7.9, 7.0, Color::White, DRAWMODE_NORMAL);
    EXPECT_TRUE(DisplayHarness::RowEndsUntouched(*column));
}

// Alpha 128 scales by 129 / 256, so the full weight 255 becomes 128 and the start pixel in 8-8-8
// is about half way to the line colour: red (255 + 52) / 2 = 153 = 0x99. The pairs hold an index
// into kSurfaceFormats, here 5-6-5 and 8-8-8, and the test builds its own harness for each.
TEST(SurfaceDrawSmooth, WeightsFollowTheCoverage)
{
    // With half alpha every weight is scaled by (a + 1) / 256.
    const std::array<std::pair<std::size_t, Pixels>, 2> halfAlpha = {{
        {0, {0x9B04, 0x8AE4, 0x82C5, 0x7AA5, 0x72A6, 0x6286, 0x6267, 0x5267, 0x4A47, 0x4228, 0x4A69, 0x4A69,
             0x4A69, 0x4228, 0x4A47, 0x5267, 0x6267, 0x6AA6, 0x72A6, 0x7AA5, 0x82C5, 0x8AE4, 0x4228, 0x4A69}},
        {3, {0x00996A3C, 0x008E6842, 0x00846648, 0x007B644D, 0x00706253, 0x0065605A, 0x005C5E60, 0x00515C66,
             0x00475A6C, 0x003D5772, 0x00345678, 0x00345678, 0x00345678, 0x003D5772, 0x00475A6C, 0x00515C66,
             0x005C5E60, 0x0066605A, 0x00706253, 0x007B644D, 0x00846648, 0x008E6842, 0x003D5772, 0x00345678}},
    }};
    for (const auto& [format, expected] : halfAlpha)
    {
        DisplayHarness harness(kSurfaceFormats[format]);
        ASSERT_EQ(harness.InitWindowed(), 0);
        auto target = harness.Target(12, 2, Pixels(24, kBackground[format]));
        target->DrawLineSmooth(0.0, 0.0, 10.0, 1.0, {255, 128, 0, 128}, DRAWMODE_NORMAL);
        EXPECT_EQ(DisplayHarness::Native(*target), expected);
    }
    // End points inside one pixel: it is blended twice, as start and as end, with weight 240.
    DisplayHarness harness(Testing::k888);
    ASSERT_EQ(harness.InitWindowed(), 0);
    auto target = harness.Target(6, 6, Pixels(36, 0x00345678));
    target->DrawLineSmooth(3.2, 3.3, 3.7, 3.9, {255, 128, 0, 255}, DRAWMODE_NORMAL);
    Pixels expected(36, 0x00345678);
    // Two blends at weight 240 leave roughly (16 / 256) squared of the background: blue 120 falls
    // to about 7 and then to 0. A single blend would leave that 7 behind.
    expected[3 * 6 + 3] = 0x00FD7E00;
    EXPECT_EQ(DisplayHarness::Native(*target), expected);
}

TEST_P(SurfaceDrawTest, NothingIsWrittenOutsideTheSurface)
{
    // The draws below pile up on one target and are judged together by the check at the end, which
    // looks at the memory around the picture and not at the colours. Between them they cross all
    // four sides, and one source rectangle is also larger than its image.
    auto target = Filled(8, 4, Background());
    auto source = Source(Pixels(16, 0xFF336699), 4);
    target->FillRect(Rect<int>(-3, -2, 20, 20), {9, 9, 9, 128}, DRAWMODE_NORMAL);
    target->FillRect(Rect<int>(6, 2, 20, 20), Color::White, DRAWMODE_ADDITIVE);
    target->Blit(source.get(), 6, 2, Rect<int>(0, 0, 4, 4), Color::White, DRAWMODE_NORMAL);
    target->Blit(source.get(), -2, -2, Rect<int>(-5, -5, 40, 40), {1, 2, 3, 200}, DRAWMODE_ADDITIVE);
    target->BlitMirrored(source.get(), -2, 3, Rect<int>(0, 0, 4, 4), Color::White, DRAWMODE_NORMAL);
    target->DrawLine(-10.0, -3.0, 30.0, 9.0, Color::White, DRAWMODE_NORMAL);
    target->DrawLine(7.0, -100.0, 9.5, 100.0, Color::White, DRAWMODE_ADDITIVE);
    target->DrawLineSmooth(-4.0, 1.0, 40.0, 3.5, Color::White, DRAWMODE_NORMAL);
    target->DrawLineSmooth(7.9, -2.0, 9.0, 40.0, Color::White, DRAWMODE_NORMAL);
    EXPECT_TRUE(DisplayHarness::RowEndsUntouched(*target));

    // The parts inside are drawn as if nothing had been cut.
    auto cut = Filled(4, 1, Background());
    auto whole = Filled(6, 1, Background());
    auto row = Source({0xFF102030, 0x80405060, 0xFF708090, 0x40A0B0C0});
    // At column 2 only the first two source pixels fit into the cut target, while the wider one
    // takes all four. The partly transparent second pixel makes the comparison cover blending as
    // well as placement.
    cut->Blit(row.get(), 2, 0, Rect<int>(0, 0, 4, 1), Color::White, DRAWMODE_NORMAL);
    whole->Blit(row.get(), 2, 0, Rect<int>(0, 0, 4, 1), Color::White, DRAWMODE_NORMAL);
    Pixels inside = DisplayHarness::Native(*whole);
    // Keeping the first four pixels equals cutting the picture to four columns, because it has a
    // single row.
    inside.resize(4);
    EXPECT_EQ(DisplayHarness::Native(*cut), inside);
}

// The parameter is the layout's index, and its name becomes the test's suffix. gtest requires such
// names to be unique and made of letters, digits and underscores, so a format's name must keep to
// that.
INSTANTIATE_TEST_SUITE_P(EveryLayout, SurfaceDrawTest, ::testing::Range<std::size_t>(0, kFormats),
                         [](const auto& info) { return std::string(kSurfaceFormats[info.param].name); });

} // namespace
