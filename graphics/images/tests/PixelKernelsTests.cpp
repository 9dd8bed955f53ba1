// The vector forms of the blitter row loops and of the triangle rows (the 3D stand-in's and the
// software triangles') against the plain reference: every kernel of every level the processor
// runs, on random pixels (with the alphas 0 and 255 and the extremes mixed
// in), random lengths (so that partial registers are covered) and random factors. A level the
// processor lacks is skipped. Also the level chosen through HM_SIMD.
#include "graphics/images/PixelKernels.h"
#include "platform/direct3d/RasterKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{

using Vesk::AddShare;
using Vesk::Field16;
using Vesk::Layout16;
using Vesk::PixelKernels;
using Vesk::SimdLevel;

// Draws the same row with the scalar kernels and with each vector level present, and demands equal
// results to the last bit. A test makes random rows and factors and passes a lambda that calls one
// kernel; ExpectSameRows and ExpectSameTriangleRows choose the kernel table, and ExpectSameRowsIn
// does the drawing and comparing. The seeds are fixed, so a failure comes back on the next run
// with the same standard library. The last test checks instead which level is in use.
constexpr int kRounds = 300;
// With 32-bit pixels, 45 is 11 registers of 4 and 1 over for SSE2, and 5 registers of 8 and 5 over
// for AVX2.
constexpr int kMaxLength = 45; // several registers and a partial one at every level

// The engine moves on with each draw, so a draw added to or taken from a test changes all the data
// that follow it there.
class Random
{
public:
    explicit Random(std::uint32_t seed) : mEngine(seed) {}
    // Gives 0 to n - 1, both included. n must not be 0: n - 1 would wrap round and the whole
    // 32-bit range would come back.
    std::uint32_t Below(std::uint32_t n)
    {
        return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(mEngine);
    }
    std::uint32_t Byte() { return Below(256); }
    // Pixels with the channel values that decide the rounding: 0, 255 and everything between.
    std::uint32_t Pixel()
    {
        // One draw in five gives 0, one gives 255 and three give any byte, so the extremes come up
        // far more often than the once in 256 of even bytes. The returns must all have one type
        // for the lambda to compile, hence the u on both constants.
        auto channel = [&] {
            switch (Below(5))
            {
            case 0:
                return 0u;
            case 1:
                return 255u;
            default:
                return Byte();
            }
        };
        std::uint32_t p = 0;
        for (int c = 0; c < 4; ++c)
            p |= channel() << (8 * c);
        return p;
    }
    std::vector<std::uint32_t> Pixels(int n)
    {
        std::vector<std::uint32_t> v(n);
        for (auto& p : v)
            p = Pixel();
        return v;
    }
    // Takes the whole 16-bit range, so bits outside a layout's masks are set as well, such as bit
    // 15 in k555, and the kernels must agree on what becomes of them.
    std::vector<std::uint16_t> Pixels16(int n)
    {
        std::vector<std::uint16_t> v(n);
        for (auto& p : v)
            p = static_cast<std::uint16_t>(Below(65536));
        return v;
    }
    // Both 0 and kMaxLength can come up, so the kernels also meet empty rows and must leave them
    // alone.
    int Length() { return static_cast<int>(Below(kMaxLength + 1)); }

private:
    std::mt19937 mEngine;
};

// A null table means that the level can't be used here, and leaving it out keeps its instructions
// from being run. With an empty list the comparisons would pass without comparing anything; the
// last test demands the SSE2 table, so that can't go unnoticed.
std::vector<const PixelKernels*> VectorLevels()
{
    std::vector<const PixelKernels*> levels;
    for (SimdLevel level : {SimdLevel::kSse2, SimdLevel::kAvx2})
        if (const PixelKernels* k = Vesk::KernelsFor(level))
            levels.push_back(k);
    return levels;
}

// These kernels define the right result. A change of rounding in them has to be made in each
// vector form too, or the rows no longer agree.
const PixelKernels& Reference()
{
    return Vesk::ScalarKernels();
}

// Runs draw(kernels, d) on a copy of the destination for the reference and for each vector
// level of a table, and compares the rows.
template <typename Table, typename Pixel, typename Draw>
void ExpectSameRowsIn(const Table& reference, const std::vector<const Table*>& levels,
                      const std::vector<Pixel>& dest, Draw draw, const std::string& what)
{
    // The kernels draw in place and a blend reads what it draws on, so the reference and each
    // level need a fresh copy of the destination.
    std::vector<Pixel> expected = dest;
    draw(reference, expected.data());
    for (const Table* k : levels)
    {
        std::vector<Pixel> got = dest;
        draw(*k, got.data());
        // ASSERT_EQ leaves only this helper: the remaining levels of this kernel are skipped, but
        // the calling test goes on with its next kernel.
        ASSERT_EQ(got, expected) << what << " at " << Vesk::SimdLevelName(k->level) << ", " << dest.size()
                                 << " pixels";
    }
}

// The pixel type is left open because rows of 16-bit pixels and of 16-bit channel sums are
// compared through here too.
template <typename Pixel, typename Draw>
void ExpectSameRows(const std::vector<Pixel>& dest, Draw draw, const std::string& what)
{
    ExpectSameRowsIn(Reference(), VectorLevels(), dest, draw, what);
}

// The triangle kernels sit in a table of their own with its own lookup, so their levels are
// gathered separately from those of the image kernels.
std::vector<const Platform::RasterKernels*> RasterLevels()
{
    std::vector<const Platform::RasterKernels*> levels;
    for (SimdLevel level : {SimdLevel::kSse2, SimdLevel::kAvx2})
        if (const Platform::RasterKernels* k = Platform::RasterKernelsFor(level))
            levels.push_back(k);
    return levels;
}

template <typename Draw>
void ExpectSameTriangleRows(const std::vector<std::uint32_t>& dest, Draw draw, const std::string& what)
{
    ExpectSameRowsIn(Platform::ScalarRasterKernels(), RasterLevels(), dest, draw, what);
}

// The run bytes of a row as a memory image's normal run table holds them: at each pixel the
// number of pixels from it on whose alpha is of its kind (0, 255 or between), at most 255.
std::vector<std::uint8_t> RunsOf(const std::vector<std::uint32_t>& row)
{
    auto kind = [&](std::size_t i) {
        std::uint32_t a = row[i] >> 24;
        return a == 0 ? 0 : a == 255 ? 1 : 2;
    };
    std::vector<std::uint8_t> runs(row.size());
    // Goes from the last pixel to the first, because a count is one more than that of its right
    // neighbour of the same kind: alphas 255, 255, 0 give 2, 1, 1. The decrement inside the
    // condition ends the loop at 0 with an unsigned index, and an empty row doesn't enter it.
    for (std::size_t i = row.size(); i-- > 0;)
        runs[i] = static_cast<std::uint8_t>(
            i + 1 < row.size() && kind(i + 1) == kind(i) ? std::min(runs[i + 1] + 1, 255) : 1);
    return runs;
}

// The untinted blits of a row walked by its runs, onto opaque pixels and onto any.
template <typename Pixels> void ExpectSameRunBlits(const Pixels& d, const Pixels& s, const std::string& what)
{
    const std::vector<std::uint8_t> runs = RunsOf(s);
    const int n = static_cast<int>(s.size());
    // The destination is passed as it is, even where it isn't opaque, so the vector forms must
    // match the reference on such pixels as well.
    ExpectSameRows(
        d, [&](const PixelKernels& k, std::uint32_t* p) { k.blitOntoOpaque(p, s.data(), runs.data(), n, 0); },
        what + " onto opaque");
    ExpectSameRows(
        d, [&](const PixelKernels& k, std::uint32_t* p) { k.blitOver(p, s.data(), runs.data(), n, 0); },
        what + " over");
}

// Each field is its mask, its lowest bit and its number of bits: 0x07E0 is six ones moved up by 5.
const Layout16 k565{{0xF800, 11, 5}, {0x07E0, 5, 6}, {0x001F, 0, 5}};
const Layout16 k555{{0x7C00, 10, 5}, {0x03E0, 5, 5}, {0x001F, 0, 5}};
const Layout16 k444{{0x0F00, 8, 4}, {0x00F0, 4, 4}, {0x000F, 0, 4}};
// The masks of k565 with red and blue exchanged: a kernel that takes the top field for red gives
// itself away here.
const Layout16 kBgr565{{0x001F, 0, 5}, {0x07E0, 5, 6}, {0xF800, 11, 5}};

// Destinations all opaque take the shortcut of the over blend, mixed ones divide; sources all
// opaque or all clear take shortcuts of their own: the rounds take turns at each.
void ShapeRows(int round, std::vector<std::uint32_t>& d, std::vector<std::uint32_t>& s)
{
    // The periods 3 and 4 share no factor, so 12 rounds bring each kind of destination together
    // with each kind of source. Round 6, for example, puts clear sources on opaque pixels, and
    // round 9 opaque on opaque.
    if (round % 3 == 0)
        for (auto& p : d)
            p |= 0xFF000000;
    // Clear sources lose only their alpha and keep their random colour, so a kernel that lets the
    // colour of a clear pixel through is found out.
    if (round % 4 == 1)
        for (auto& p : s)
            p |= 0xFF000000;
    else if (round % 4 == 2)
        for (auto& p : s)
            p &= 0x00FFFFFF;
}

TEST(PixelKernels, MemoryImageBlendsMatchTheReference)
{
    Random rnd(1);
    for (int round = 0; round < kRounds; ++round)
    {
        int n = rnd.Length();
        auto d = rnd.Pixels(n);
        auto s = rnd.Pixels(n);
        ShapeRows(round, d, s);
        // The fill's alpha runs from 1 to 254; fully clear and fully opaque fills are not tried.
        std::uint32_t c = (rnd.Pixel() & 0xFFFFFF) | ((1 + rnd.Below(254)) << 24);
        std::uint32_t ca = rnd.Byte(), cr = rnd.Byte(), cg = rnd.Byte(), cb = rnd.Byte();
        ExpectSameRows(
            d, [&](const PixelKernels& k, std::uint32_t* p) { k.fillOver(p, n, c); }, "fill over");
        ExpectSameRows(
            d, [&](const PixelKernels& k, std::uint32_t* p) { k.mixOpaque(p, s.data(), n); }, "mix");
        ExpectSameRows(
            d, [&](const PixelKernels& k, std::uint32_t* p) { k.blendOver(p, s.data(), n); }, "over");
        // The source still has alphas of 0 and 255 among its pixels, so the partial form must
        // agree on those too.
        ExpectSameRows(
            d, [&](const PixelKernels& k, std::uint32_t* p) { k.blendOverPartial(p, s.data(), n); },
            "partial over");
        ExpectSameRows(
            d, [&](const PixelKernels& k, std::uint32_t* p) { k.blendOverGrey(p, s.data(), n, ca, cr); },
            "grey");
        ExpectSameRows(
            d,
            [&](const PixelKernels& k, std::uint32_t* p) { k.blendOverTint(p, s.data(), n, ca, cr, cg, cb); },
            "tint");
        ExpectSameRunBlits(d, s, "runs");
        for (AddShare share : {AddShare::kPlain, AddShare::kAlpha, AddShare::kTint, AddShare::kTintAlpha})
            ExpectSameRows(
                d,
                [&](const PixelKernels& k, std::uint32_t* p) {
                    k.addBlit(p, s.data(), n, share, cr, cg, cb);
                },
                "additive " + std::to_string(static_cast<int>(share)));
    }
}

TEST(PixelKernels, TriangleRowsMatchTheReference)
{
    Random rnd(7);
    for (int round = 0; round < kRounds; ++round)
    {
        int n = rnd.Length();
        auto d = rnd.Pixels(n);
        auto s = rnd.Pixels(n);
        ShapeRows(round, d, s);
        // White leaves the texels as they are; any other colour modulates them.
        const std::uint32_t m = round % 2 == 0 ? 0xFFFFFFFF : rnd.Pixel();
        ExpectSameTriangleRows(
            d, [&](const Platform::RasterKernels& k, std::uint32_t* p) { k.triangleKeep(p, s.data(), n, m); }, "keep");
        ExpectSameTriangleRows(
            d, [&](const Platform::RasterKernels& k, std::uint32_t* p) { k.triangleOver(p, s.data(), n, m); }, "over");
        ExpectSameTriangleRows(
            d, [&](const Platform::RasterKernels& k, std::uint32_t* p) { k.triangleAdd(p, s.data(), n, m); }, "add");
        ExpectSameTriangleRows(
            d, [&](const Platform::RasterKernels& k, std::uint32_t* p) { k.deviceBlend(p, s.data(), n, m); }, "device");
        // Two texel rows of n + 1 and weights at their ends and between.
        auto upper = rnd.Pixels(n + 1);
        // An output pixel lies between a texel and its right neighbour, so n pixels need n + 1
        // texels in both rows.
        auto lower = rnd.Pixels(n + 1);
        // The weight runs from 0 to 256, both included. Every fifth round takes an end of the
        // range: round 5 gives 256 x 1 = 256, round 10 gives 0.
        const std::uint32_t fx = round % 5 == 0 ? 256 * (round % 2) : rnd.Below(257);
        // A random byte stops at 255, so the full weight of 256 comes only from odd multiples of
        // 7, such as round 7.
        const std::uint32_t fy = round % 7 == 0 ? 256 * (round % 2) : rnd.Byte();
        ExpectSameTriangleRows(
            d,
            [&](const Platform::RasterKernels& k, std::uint32_t* p) { k.bilinearRow(p, upper.data(), lower.data(), n, fx, fy); },
            "bilinear");
        // Filtered samples anywhere in a texture and past its edges, from left to right, right to
        // left, along and across rows.
        const int width = 1 + static_cast<int>(rnd.Below(40));
        const int height = 1 + static_cast<int>(rnd.Below(20));
        auto texture = rnd.Pixels(width * height);
        // Gives a position in 16.16 fixed point from two texels before the texture up to two past
        // its end. For size 10 that is -131072 to 786431, the last value before 12 x 65536.
        auto around = [&](int size) {
            return static_cast<std::int32_t>(rnd.Below(static_cast<std::uint32_t>(size + 4) << 16)) - (2 << 16);
        };
        // With v1 equal to v0 the step dv is 0, so every third round the span runs along one row
        // of the texture.
        const std::int32_t u0 = around(width), u1 = around(width), v0 = around(height),
                           v1 = round % 3 == 0 ? v0 : around(height);
        // Spreads the way over the n - 1 steps between samples. The division cuts towards zero, so
        // the last sample reaches u1 or stops just short of it. One pixel would divide by 0, and
        // none by -1, hence the fixed step of 0.
        const std::int32_t du = n > 1 ? (u1 - u0) / (n - 1) : 0;
        const std::int32_t dv = n > 1 ? (v1 - v0) / (n - 1) : 0;
        ExpectSameTriangleRows(
            d,
            [&](const Platform::RasterKernels& k, std::uint32_t* p) {
                k.filteredSpan(p, texture.data(), width, height, u0, du, v0, dv, n);
            },
            "filtered span");
        const std::uint32_t colour = rnd.Pixel();
        for (Platform::TexelColourOp op : {Platform::TexelColourOp::kAdd, Platform::TexelColourOp::kReplace})
            ExpectSameTriangleRows(
                d,
                [&](const Platform::RasterKernels& k, std::uint32_t* p) {
                    k.colourTexels(p, s.data(), n, colour, op);
                },
                "coloured texels");
    }
}

// The over blend's division is replaced where the destination is opaque and made in floating
// point elsewhere: every pair of alphas is tried.
TEST(PixelKernels, OverBlendMatchesForEveryPairOfAlphas)
{
    Random rnd(5);
    std::vector<std::uint32_t> d(65536), s(65536);
    // The high byte of i is the destination's alpha and the low byte the source's, so 65536 values
    // hold each pair once: i = 0x80FF puts an opaque source on alpha 128.
    for (std::uint32_t i = 0; i < 65536; ++i)
    {
        d[i] = ((i >> 8) << 24) | (rnd.Pixel() & 0xFFFFFF);
        s[i] = ((i & 255) << 24) | (rnd.Pixel() & 0xFFFFFF);
    }
    const int n = static_cast<int>(d.size());
    ExpectSameRows(
        d, [&](const PixelKernels& k, std::uint32_t* p) { k.blendOver(p, s.data(), n); }, "over");
    ExpectSameRows(
        d, [&](const PixelKernels& k, std::uint32_t* p) { k.blendOverPartial(p, s.data(), n); },
        "partial over");
    // The same source colours made opaque, while d keeps all its alphas, so the opaque source is
    // tried on each destination alpha.
    std::vector<std::uint32_t> opaque = s;
    for (auto& p : opaque)
        p |= 0xFF000000;
    ExpectSameRows(
        d, [&](const PixelKernels& k, std::uint32_t* p) { k.blendOver(p, opaque.data(), n); }, "opaque over");
    ExpectSameRows(
        d, [&](const PixelKernels& k, std::uint32_t* p) { k.mixOpaque(p, opaque.data(), n); }, "opaque mix");
    // Runs of 254 partly transparent pixels between single clear and opaque ones, and one opaque
    // run much longer than a run byte counts.
    ExpectSameRunBlits(d, s, "runs");
    ExpectSameRunBlits(d, opaque, "opaque runs");
    ExpectSameRows(
        d, [&](const PixelKernels& k, std::uint32_t* p) { k.blendOverGrey(p, s.data(), n, 200, 77); },
        "grey");
    ExpectSameRows(
        d,
        [&](const PixelKernels& k, std::uint32_t* p) { k.blendOverTint(p, s.data(), n, 255, 10, 200, 255); },
        "tint");
    // The fill has one alpha for the whole row, so each one from 1 to 254 gets its own row, whose
    // 256 pixels take the destination alphas in turn.
    for (std::uint32_t a = 1; a < 255; ++a)
    {
        std::uint32_t c = (a << 24) | (rnd.Pixel() & 0xFFFFFF);
        std::vector<std::uint32_t> column(256);
        for (std::uint32_t da = 0; da < 256; ++da)
            column[da] = (da << 24) | (rnd.Pixel() & 0xFFFFFF);
        ExpectSameRows(
            column, [&](const PixelKernels& k, std::uint32_t* p) { k.fillOver(p, 256, c); }, "fill");
    }
}

TEST(PixelKernels, StretchSamplesMatchTheReference)
{
    Random rnd(6);
    for (int round = 0; round < kRounds; ++round)
    {
        int n = rnd.Length();
        // At least 1, since Below can't draw a column from an empty row.
        int rowWidth = 1 + static_cast<int>(rnd.Below(60));
        auto row = rnd.Pixels(rowWidth);
        // Stretches sample columns that never decrease, close together when enlarging; the
        // kernels must also take any columns at all.
        std::vector<int> columns(n);
        int at = static_cast<int>(rnd.Below(rowWidth));
        for (int& c : columns)
        {
            // Whichever way it is chosen, the column stays within 0 to rowWidth - 1, as it indexes
            // the source row. Outside the third rounds it stays or moves on by one with even
            // chance and stops at the last pixel: a row of 4 entered at column 2 may give 2, 3, 3,
            // 3.
            if (round % 3 == 0)
                at = static_cast<int>(rnd.Below(rowWidth));
            else if (at < rowWidth - 1 && rnd.Below(2))
                ++at;
            c = at;
        }
        auto d = rnd.Pixels(n);
        ExpectSameRows(
            d,
            [&](const PixelKernels& k, std::uint32_t* p) {
                k.blendOverColumns(p, row.data(), rowWidth, columns.data(), n);
            },
            "stretch samples");
    }
}

// A smooth stretch is tried in its three steps: source pixels to channel sums, two rows of sums to
// pixels, pixels onto the destination. Each step gets random input instead of the result of the
// one before, so a difference points to the kernel that made it.
TEST(PixelKernels, SmoothStretchStepsMatchTheReference)
{
    Random rnd(2);
    for (int round = 0; round < kRounds; ++round)
    {
        int n = rnd.Length();
        int rowWidth = 1 + static_cast<int>(rnd.Below(40));
        auto row = rnd.Pixels(rowWidth);
        std::vector<int> first(n), second(n);
        std::vector<std::uint16_t> weight(n);
        for (int j = 0; j < n; ++j)
        {
            // The two source columns of a pixel are drawn independently: they may be equal, far
            // apart or in falling order, and only have to lie within the row.
            first[j] = static_cast<int>(rnd.Below(rowWidth));
            second[j] = static_cast<int>(rnd.Below(rowWidth));
            // Weights run from 0 to 257. A full channel at the top weight is 255 x 257 = 65535,
            // the most that a 16-bit sum can hold.
            weight[j] = static_cast<std::uint16_t>(rnd.Below(258));
        }
        Vesk::StretchTaps taps{first.data(), second.data(), weight.data()};
        // Four 16-bit sums per output pixel, one for each channel, so this row is four times as
        // long as the row of pixels.
        std::vector<std::uint16_t> sums(4 * static_cast<std::size_t>(n), 0);
        ExpectSameRows(
            sums,
            [&](const PixelKernels& k, std::uint16_t* p) { k.stretchTaps(p, row.data(), rowWidth, taps, n); },
            "taps");

        std::vector<std::uint16_t> upper(4 * static_cast<std::size_t>(n)), lower(upper.size());
        for (std::size_t i = 0; i < upper.size(); ++i)
        {
            // A good third of the sums sit at the very top of the range, where an intermediate
            // result too narrow for its value, or one taken as signed, would show.
            upper[i] = static_cast<std::uint16_t>(rnd.Below(3) == 0 ? 65535 : rnd.Below(65536));
            lower[i] = static_cast<std::uint16_t>(rnd.Below(3) == 0 ? 65535 : rnd.Below(65536));
        }
        // Both ends, 0 and 256, can come up, not only the mixtures between them.
        std::uint32_t g = rnd.Below(257);
        // Starts from zeros because this row is output only; a pixel that a vector form leaves
        // unwritten then stands out against the reference.
        std::vector<std::uint32_t> filtered(n, 0);
        ExpectSameRows(
            filtered,
            [&](const PixelKernels& k, std::uint32_t* p) {
                k.mixSumRows(p, upper.data(), lower.data(), g, n);
            },
            "row mix");

        auto d = rnd.Pixels(n);
        auto s = rnd.Pixels(n);
        ExpectSameRows(
            d, [&](const PixelKernels& k, std::uint32_t* p) { k.composeFiltered(p, s.data(), n); },
            "compose");
    }
}

TEST(PixelKernels, Surface32MatchesTheReference)
{
    Random rnd(3);
    for (int round = 0; round < kRounds; ++round)
    {
        int n = rnd.Length();
        auto d = rnd.Pixels(n);
        // Here p is the source and k a colour, so the lambdas call the kernel table kk and the
        // drawn row q, unlike the tests above.
        auto p = rnd.Pixels(n);
        // The colour has an empty top byte, and the factor runs from 1 to 256, so a factor of 0 is
        // not tried.
        std::uint32_t s = rnd.Pixel() & 0xFFFFFF, f = 1 + rnd.Below(256);
        std::uint32_t k = rnd.Pixel() & 0xFFFFFF;
        std::uint32_t grey = rnd.Byte(), alpha = rnd.Byte();
        // The channel masks in both orders, so that a tint kernel which relies on one fixed order
        // fails with the other.
        const std::uint32_t masks[2][3] = {{0xFF, 0xFF00, 0xFF0000}, {0xFF0000, 0xFF00, 0xFF}};
        const std::uint32_t factors[3] = {rnd.Byte(), rnd.Byte(), rnd.Byte()};
        ExpectSameRows(
            d, [&](const PixelKernels& kk, std::uint32_t* q) { kk.surfaceFill32(q, n, s, f); }, "fill");
        ExpectSameRows(
            d, [&](const PixelKernels& kk, std::uint32_t* q) { kk.surfaceAddFill32(q, n, k); }, "add fill");
        ExpectSameRows(
            d, [&](const PixelKernels& kk, std::uint32_t* q) { kk.surfaceBlend32(q, p.data(), n); }, "blend");
        ExpectSameRows(
            d, [&](const PixelKernels& kk, std::uint32_t* q) { kk.surfaceAdd32(q, p.data(), n); }, "add");
        ExpectSameRows(
            d, [&](const PixelKernels& kk, std::uint32_t* q) { kk.surfaceAdd32Tint(q, p.data(), n, k); },
            "add tint");
        // The grey and tint kernels take the opaque flag as an argument, so both branches run on
        // the same data.
        for (bool opaque : {false, true})
        {
            ExpectSameRows(
                d,
                [&](const PixelKernels& kk, std::uint32_t* q) {
                    kk.surfaceGrey32(q, p.data(), n, grey, alpha, opaque);
                },
                "grey");
            for (const auto& m : masks)
                ExpectSameRows(
                    d,
                    [&](const PixelKernels& kk, std::uint32_t* q) {
                        kk.surfaceTint32(q, p.data(), n, m, factors, alpha, opaque);
                    },
                    "tint");
        }
        for (bool skip : {false, true})
            ExpectSameRows(
                d, [&](const PixelKernels& kk, std::uint32_t* q) { kk.surfaceCopy32(q, p.data(), n, skip); },
                "copy");
    }
}

// The destination has 16-bit pixels and the source 32-bit ones, so a vector form has to bring two
// pixel widths together at each step, and the partial register at the end of a row differs between
// the two.
TEST(PixelKernels, Surface16MatchesTheReferenceInEveryLayout)
{
    Random rnd(4);
    for (int round = 0; round < kRounds; ++round)
    {
        int n = rnd.Length();
        auto d = rnd.Pixels16(n);
        auto p = rnd.Pixels(n);
        // The fill colour is any 16-bit value, not one fitted to a layout; the factor runs from 1
        // to 256.
        std::uint32_t s = rnd.Below(65536), f = 1 + rnd.Below(256);
        // The grey has five bits here, 0 to 31, unlike the full byte in the 32-bit test.
        std::uint32_t grey = rnd.Below(32), alpha = rnd.Byte();
        std::uint32_t t[3] = {rnd.Byte(), rnd.Byte(), rnd.Byte()};
        for (const Layout16* l : {&k565, &k555, &k444, &kBgr565})
        {
            std::uint32_t k[3];
            const Field16* fields[3] = {&l->red, &l->green, &l->blue};
            // Each added amount must fit its own field, so the limit follows the layout: green
            // goes up to 63 in k565, to 31 in k555 and to 15 in k444.
            for (int c = 0; c < 3; ++c)
                k[c] = rnd.Below(1u << fields[c]->bits);
            // The masks go from blue to red here, the reverse of the fields array above; the tint
            // kernel pairs them with the factors by position.
            const std::uint32_t masks[3] = {l->blue.mask, l->green.mask, l->red.mask};
            ExpectSameRows(
                d, [&](const PixelKernels& kk, std::uint16_t* q) { kk.surfaceFill16(q, n, s, f, *l); },
                "fill");
            ExpectSameRows(
                d,
                [&](const PixelKernels& kk, std::uint16_t* q) {
                    kk.surfaceAddFill16(q, n, *l, k[0], k[1], k[2]);
                },
                "add fill");
            for (bool tinted : {false, true})
                ExpectSameRows(
                    d,
                    [&](const PixelKernels& kk, std::uint16_t* q) {
                        kk.surfaceAdd16(q, p.data(), n, *l, t[0], t[1], t[2], tinted);
                    },
                    "add");
            for (bool opaque : {false, true})
                ExpectSameRows(
                    d,
                    [&](const PixelKernels& kk, std::uint16_t* q) {
                        kk.surfaceTint16(q, p.data(), n, masks, t, alpha, opaque);
                    },
                    "tint");
            // The spread kernels are run with these two layouts only. The test compares addresses,
            // so l has to point at the constants themselves and not at copies of them.
            if (l == &k565 || l == &k555)
            {
                ExpectSameRows(
                    d,
                    [&](const PixelKernels& kk, std::uint16_t* q) {
                        kk.surfaceBlendSpread16(q, p.data(), n, *l);
                    },
                    "spread blend");
                for (bool opaque : {false, true})
                    ExpectSameRows(
                        d,
                        [&](const PixelKernels& kk, std::uint16_t* q) {
                            kk.surfaceGreySpread16(q, p.data(), n, *l, grey, alpha, opaque);
                        },
                        "grey");
            }
        }
        // This copy takes no layout, so it stands outside the layout loop and runs once a round
        // for each value of skip.
        for (bool skip : {false, true})
            ExpectSameRows(
                d, [&](const PixelKernels& kk, std::uint16_t* q) { kk.surfaceCopy16(q, p.data(), n, skip); },
                "copy");
    }
}

TEST(PixelKernels, LevelInUseFollowsTheEnvironment)
{
    const char* forced = std::getenv("HM_SIMD");
    SimdLevel expected = Vesk::BestSimdLevel();
    // Works out the expected level independently of Kernels. A name above the best level, or one
    // that is unknown, changes nothing: with SSE2 as the best, asking for AVX2 leaves SSE2. The
    // comparison relies on the levels being declared from the weakest to the strongest.
    if (forced != nullptr)
        for (SimdLevel level : {SimdLevel::kScalar, SimdLevel::kSse2, SimdLevel::kAvx2})
            if (std::string(forced) == Vesk::SimdLevelName(level) && level <= expected)
                expected = level;
    // The result depends on the environment in which the tests are started, so one run covers one
    // setting of the variable.
    EXPECT_EQ(Vesk::Kernels().level, expected);
    EXPECT_NE(Vesk::KernelsFor(SimdLevel::kSse2), nullptr); // the x86-64 baseline
    // Compares addresses: asking for the scalar level must give the reference table itself, not
    // another one with the same contents.
    EXPECT_EQ(Vesk::KernelsFor(SimdLevel::kScalar), &Vesk::ScalarKernels());
}

} // namespace
