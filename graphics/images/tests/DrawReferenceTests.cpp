// The software drawing of memory images against plain reference loops on random pictures: the
// stretches (written here the direct way, column by column into full buffers, with a bounds
// check on every pixel) for random sizes, source areas and clips, and the blits and fills for
// random pixels, tints and destinations, in whichever kernel level the run uses (HM_SIMD).
#include "graphics/images/DrawBounds.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/PixelBlend.h"
#include "graphics/images/PixelKernels.h"
#include "graphics/images/SourcePixels.h"
#include "graphics/images/tests/support/ImageTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace
{

using Testing::MakeImage;
using Testing::Pixels;
using Vesk::Color;
using Vesk::MemoryImage;
using Vesk::Rect;
using Vesk::TruncToInt;

using Sums = std::array<std::uint32_t, 4>;

// A source's pixels as the blitters read them, without turning a palette form back into bits.
std::vector<std::uint32_t> SourceWords(MemoryImage& image)
{
    // Without a colour table the picture is held as plain words and can be read directly.
    // Otherwise the indices are looked up here, so that the palette form is still in place when
    // the blitter under test draws from the same image.
    if (!image.mColorTable)
        return Pixels(image);
    std::vector<std::uint32_t> words(static_cast<std::size_t>(image.mWidth) * image.mHeight);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = image.mColorTable[image.mColorIndices[i]];
    return words;
}

// Adds the four bytes of a pixel to their own sums, lowest byte first, so index 3 is alpha.
// Colours are not weighted by alpha: the colour bits of a clear pixel count as much as those of an
// opaque one.
void AddWeighted(Sums& sums, std::uint32_t pixel, std::uint32_t weight)
{
    for (int c = 0; c < 4; ++c)
        sums[c] += ((pixel >> (8 * c)) & 0xFF) * weight;
}

// Holding the weight within 0 to total matters because callers subtract the result from total in
// unsigned arithmetic, where a weight above it would wrap round to a huge number.
std::uint32_t Clamp(int weight, int total)
{
    return static_cast<std::uint32_t>(std::clamp(weight, 0, total));
}

// How one source pixel is divided when shrinking: the weights go to target column (or row) first
// and to the one after it. A second weight of 0 means that the pixel falls within a single target.
struct Share
{
    int first;
    std::uint32_t weights[2];
};

// Places a source pixel, given by its offset from the area's start, on the target axis. The
// callers' scale is at most 1, so it touches no more than two targets. With scale 0.75, total 257
// and position 1 it covers 1.75 to 2.5: column 1 gets 0.25 * 257 = 64 and column 2 gets 0.5 * 257
// = 128.
Share BoxShare(double position, double scale, int total)
{
    // The added 1 leaves a spare column in front. A pixel that starts up to one source pixel
    // before the area still has a start above 0, so cutting off its fraction always rounds down.
    double start = position * scale + 1;
    double end = start + scale;
    int c0 = TruncToInt(start);
    int c1 = TruncToInt(end);
    if (c0 == c1)
        return {c0, {Clamp(TruncToInt(scale * total), total), 0}};
    return {c0,
            {Clamp(TruncToInt((c1 - start) * total), total), Clamp(TruncToInt((end - c1) * total), total)}};
}

// The filtered stretch as two passes into zeroed buffers of 32-bit sums and a compose.
void ReferenceSmooth(MemoryImage& dest, MemoryImage& src, const Rect<int>& clipped, const Rect<double>& area)
{
    // The region is the whole source pixels that the fractional area touches. With x = 2.5 and
    // width 3, fx is 2 and the width is ceil(0.5 + 3) = 4, that is pixels 2 to 5.
    int fx = static_cast<int>(std::floor(area.x));
    int fy = static_cast<int>(std::floor(area.y));
    int regionWidth = static_cast<int>(std::ceil(area.x - fx + area.width));
    int regionHeight = static_cast<int>(std::ceil(area.y - fy + area.height));
    fx = std::max(fx, 0);
    fy = std::max(fy, 0);
    // Cut to the source's far edges after fx and fy are settled, since the room left depends on
    // them. The pixel lookups below rely on this and make no check of their own.
    regionWidth = std::min(regionWidth, src.mWidth - fx);
    regionHeight = std::min(regionHeight, src.mHeight - fy);
    if (regionWidth < 1 || regionHeight < 1)
        return;
    // Output column j is kept at j + 1 and rows likewise. The spare places at both ends take the
    // shares of source pixels that reach past the clipped area; the compose step does not read
    // them.
    const int columns = clipped.width + 4, rows = clipped.height + 4;
    // Both passes add into their buffers, so these have to start at zero. The first holds one line
    // per source row of the region, the second one per output row.
    std::vector<Sums> across(static_cast<std::size_t>(columns) * regionHeight, Sums{});
    std::vector<Sums> down(static_cast<std::size_t>(columns) * rows, Sums{});
    std::vector<std::uint32_t> pixels = SourceWords(src);
    auto pixel = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * src.mWidth + x]; };
    // The method is chosen for each axis on its own, so a picture can be enlarged across and
    // shrunk down. Equal sizes go to the box branch, where scale 1 and a whole offset give a pixel
    // its full weight of 257 in one column.
    if (clipped.width > area.width)
    {
        // Spreads the outputs from the first source pixel to the last: 7 columns over an area of 4
        // give (4 - 1) / 6 = 0.5. A single column is kept apart, as it would divide by zero.
        double step = clipped.width == 1 ? area.width : (area.width - 1) / (clipped.width - 1);
        int last = fx + regionWidth - 1;
        for (int j = 0; j < clipped.width; ++j)
        {
            double pos = j * step + area.x;
            int ix = TruncToInt(pos);
            // The weight of the left neighbour; the right one gets the rest of 257. At position
            // 2.25 that is 0.75 * 257 = 192 and 65, so the two always add up to 257 despite the
            // truncation.
            std::uint32_t f = Clamp(TruncToInt((1 - (pos - ix)) * 257), 257);
            for (int row = 0; row < regionHeight; ++row)
            {
                Sums& sums = across[static_cast<std::size_t>(row) * columns + j + 1];
                // Neighbours are held inside the region, so a sample at its edge repeats the edge
                // pixel and takes in no colour from source pixels outside the area.
                AddWeighted(sums, pixel(std::clamp(ix, fx, last), fy + row), f);
                AddWeighted(sums, pixel(std::clamp(ix + 1, fx, last), fy + row), 257 - f);
            }
        }
    }
    else
    {
        // At most 1 in this branch, as BoxShare needs for its two targets to be enough.
        double scale = clipped.width / area.width;
        for (int i = 0; i < regionWidth; ++i)
        {
            Share share = BoxShare(fx - area.x + i, scale, 257);
            for (int t = 0; t < 2; ++t)
            {
                int target = share.first + t;
                // A share beyond the buffer is dropped, which leaves the other share of the same
                // pixel untouched.
                if (share.weights[t] == 0 || target < 0 || target >= columns)
                    continue;
                for (int row = 0; row < regionHeight; ++row)
                    AddWeighted(across[static_cast<std::size_t>(row) * columns + target],
                                pixel(fx + i, fy + row), share.weights[t]);
            }
        }
    }
    // Adds the sums of one place from the first pass to one of the second. 32 bits are enough: a
    // channel is at most 255 * 257 = 65535 after the first pass and 65535 * 256 after the second.
    auto addRow = [&](Sums& to, const Sums& from, std::uint32_t weight) {
        for (int c = 0; c < 4; ++c)
            to[c] += from[c] * weight;
    };
    if (clipped.height > area.height)
    {
        double step = clipped.height == 1 ? area.height : (area.height - 1) / (clipped.height - 1);
        for (int r = 0; r < clipped.height; ++r)
        {
            // Row 0 of the first buffer is already source row fy, so only the fraction of area.y
            // counts here. The pass across reads the source itself and therefore keeps the whole
            // of area.x.
            double pos = (area.y - std::trunc(area.y)) + r * step;
            int k = TruncToInt(pos);
            // This pass shares out 256, not 257. Together they make 257 * 256 = 65792, just over
            // 65536, so the later shift by 16 returns an evenly coloured area's value exactly: 255
            // * 65792 >> 16 is 255.
            std::uint32_t g = Clamp(TruncToInt((1 - (pos - k)) * 256), 256);
            k = std::clamp(k, 0, regionHeight - 1);
            // On the last row both neighbours are the same row, whose two weights then add up to
            // the full 256.
            int next = std::min(k + 1, regionHeight - 1);
            for (int col = 1; col <= clipped.width; ++col)
            {
                Sums& sums = down[static_cast<std::size_t>(r + 1) * columns + col];
                addRow(sums, across[static_cast<std::size_t>(k) * columns + col], g);
                addRow(sums, across[static_cast<std::size_t>(next) * columns + col], 256 - g);
            }
        }
    }
    else
    {
        double scale = clipped.height / area.height;
        for (int i = 0; i < regionHeight; ++i)
        {
            // The same division as for the columns, with offsets counted from area.y and the total
            // of this pass.
            Share share = BoxShare(fy - area.y + i, scale, 256);
            for (int t = 0; t < 2; ++t)
            {
                int target = share.first + t;
                if (share.weights[t] == 0 || target < 0 || target >= rows)
                    continue;
                for (int col = 0; col < columns; ++col)
                    addRow(down[static_cast<std::size_t>(target) * columns + col],
                           across[static_cast<std::size_t>(i) * columns + col], share.weights[t]);
            }
        }
    }
    std::uint32_t* d = dest.GetBits();
    for (int y = clipped.y; y < clipped.y + clipped.height; ++y)
        for (int x = clipped.x; x < clipped.x + clipped.width; ++x)
        {
            // The check is made for each pixel instead of trimming the loops, so the index into
            // the sums stays tied to clipped even where part of it lies outside the image.
            if (x < 0 || y < 0 || x >= dest.mWidth || y >= dest.mHeight)
                continue;
            const Sums& e = down[static_cast<std::size_t>(y - clipped.y + 1) * columns + (x - clipped.x + 1)];
            // The shift takes out the weights of both passes at once. A pixel whose alpha comes to
            // 0 leaves the destination as it was, colour bits included.
            std::uint32_t a = e[3] >> 16;
            if (a == 0)
                continue;
            std::uint32_t& p = d[static_cast<std::size_t>(y) * dest.mWidth + x];
            std::uint32_t out = 0;
            for (int c = 0; c < 3; ++c)
            {
                // Both products are cut to whole numbers before they are added. With a = 128,
                // source 200 over 100 gives 100 + 50 = 150; with a = 255, white gives 255 * 255 >>
                // 8 = 254. Adding first and shifting once could differ by one and fail the exact
                // comparison.
                std::uint32_t v = ((e[c] >> 16) * a >> 8) + ((((p >> (8 * c)) & 0xFF) * (256 - a)) >> 8);
                out |= (v & 0xFF) << (8 * c);
            }
            // Alpha grows by the source's share of what is missing from 255: 128 under 128 gives
            // 128 + 127 * 128 / 255 = 191, and an opaque destination stays at 255.
            std::uint32_t da = p >> 24;
            p = out | ((da + ((255 - da) * a) / 255) << 24);
        }
    // The pixels were written through the pointer from GetBits, so the image has to be told of the
    // change.
    dest.BitsChanged();
}

// The point-sampled stretch with every sample and destination pixel checked on its own.
void ReferenceFast(MemoryImage& dest, MemoryImage& src, const Rect<int>& clipped, const Rect<double>& area)
{
    std::vector<std::uint32_t> pixels = SourceWords(src);
    std::uint32_t* d = dest.GetBits();
    // The source distance per output pixel. An area 3 wide drawn 6 wide steps by 0.5 and takes
    // source columns 0, 0, 1, 1, 2, 2 when it starts at 0.
    double xstep = area.width / clipped.width, ystep = area.height / clipped.height;
    double rowPos = area.y;
    for (int r = 0; r < clipped.height; ++r, rowPos += ystep)
    {
        int sy = TruncToInt(rowPos);
        double pos = area.x;
        // The position is carried by adding the step. Computing j * xstep instead can round
        // differently and pick the neighbouring source pixel where a position lies close to a
        // whole number.
        for (int j = 0; j < clipped.width; ++j, pos += xstep)
        {
            int sx = TruncToInt(pos);
            int dx = clipped.x + j, dy = clipped.y + r;
            if (sx < 0 || sy < 0 || sx >= src.mWidth || sy >= src.mHeight || dx < 0 || dy < 0 ||
                dx >= dest.mWidth || dy >= dest.mHeight)
                continue;
            std::uint32_t s = pixels[static_cast<std::size_t>(sy) * src.mWidth + sx];
            // Clear source pixels are passed over before any blending, so the destination keeps
            // its exact bits.
            if ((s >> 24) == 0)
                continue;
            std::uint32_t& p = d[static_cast<std::size_t>(dy) * dest.mWidth + dx];
            // The blend itself comes from Vesk's own Over and MixPairsSeparately, while the smooth
            // reference spells its arithmetic out. What is written independently here is the
            // choice of samples and the clipping.
            Vesk::OverWeights o = Vesk::Over(p >> 24, s >> 24);
            p = Vesk::MixPairsSeparately(p, s, o.mWeight) | (o.mAlpha << 24);
        }
    }
    dest.BitsChanged();
}

// All random input of a test comes from one seeded engine, so a failing round comes back when the
// test is run again with the same build. The cases hang on the order of draws: one draw more or
// less changes those that follow.
class Random
{
public:
    explicit Random(std::uint32_t seed) : mEngine(seed) {}
    // Both ends are included, and low must not be above high; callers with computed limits have to
    // see to that.
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(mEngine); }
    std::uint32_t Pixel()
    {
        // Clear, opaque and partly transparent pixels are equally likely, whereas an evenly drawn
        // alpha would hardly ever be 0 or 255. Clear pixels get random colour bits too, so a wrong
        // write of one shows up.
        std::uint32_t alphas[] = {0, 255, static_cast<std::uint32_t>(Between(1, 254))};
        return (alphas[Between(0, 2)] << 24) | static_cast<std::uint32_t>(Between(0, 0xFFFFFF));
    }
    std::vector<std::uint32_t> Pixels(int n, bool opaque = false)
    {
        std::vector<std::uint32_t> v(n);
        for (auto& p : v)
            p = opaque ? Pixel() | 0xFF000000 : Pixel();
        return v;
    }

private:
    std::mt19937 mEngine;
};

// Source pictures with runs of alike pixels (as sprites have) and a few with a palette form.
std::unique_ptr<MemoryImage> RandomSource(Random& rnd, int width, int height, bool palette)
{
    // A palette picture draws from 12 colours at most, few enough for Palettize to succeed below.
    std::vector<std::uint32_t> colours = rnd.Pixels(palette ? 12 : 64);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    // Two times in three the previous pixel is repeated, which makes the runs. The index passes
    // over row ends, so a run can go on into the next row.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i > 0 && rnd.Between(0, 2)
                        ? pixels[i - 1]
                        : colours[rnd.Between(0, static_cast<int>(colours.size()) - 1)];
    auto image = MakeImage(width, height, pixels);
    if (palette)
    {
        EXPECT_TRUE(image->Palettize());
    }
    return image;
}

TEST(DrawReference, StretchesMatchTheDirectLoops)
{
    // The fixed seed makes the count of drawn rounds, checked at the end, repeatable as well.
    Random rnd(11);
    int drawn = 0;
    for (int round = 0; round < 400; ++round)
    {
        int sw = rnd.Between(1, 24), sh = rnd.Between(1, 24);
        auto source = RandomSource(rnd, sw, sh, round % 5 == 0);
        int dw = rnd.Between(1, 50), dh = rnd.Between(1, 50);
        // Even rounds have an opaque background, odd ones a mixture of alphas.
        std::vector<std::uint32_t> background = rnd.Pixels(dw * dh, round % 2 == 0);
        // The corner lies inside the source, so at least one pixel is left to its right and below,
        // and the ranges for width and height are never empty.
        Rect<int> srcRect(rnd.Between(0, sw - 1), rnd.Between(0, sh - 1), 0, 0);
        srcRect.width = rnd.Between(1, sw - srcRect.x);
        srcRect.height = rnd.Between(1, sh - srcRect.y);
        // May start up to 10 pixels outside the image and run past its far edges, so that clipping
        // on all sides comes up.
        Rect<int> destRect(rnd.Between(-10, dw), rnd.Between(-10, dh), rnd.Between(1, 60),
                           rnd.Between(1, 60));
        Rect<int> clip(rnd.Between(0, dw / 2), rnd.Between(0, dh / 2), rnd.Between(1, dw),
                       rnd.Between(1, dh));
        clip = clip.Intersection(Rect<int>(0, 0, dw, dh));
        Rect<int> clipped;
        Rect<double> area;
        // Rounds for which nothing is left to draw are skipped and not counted. In the others both
        // sides get the same clipped rectangle and area, so the test compares the drawing and not
        // StretchClip.
        if (!Vesk::StretchClip(destRect, srcRect, clip, clipped, area))
            continue;
        ++drawn;
        for (bool fast : {true, false})
        {
            // Fresh images for each kind of stretch, so the smooth one does not draw over the
            // result of the fast one.
            auto ours = MakeImage(dw, dh, background);
            auto reference = MakeImage(dw, dh, background);
            if (fast)
            {
                ours->BlitStretchedFast(source.get(), clipped, area, Color::White);
                ReferenceFast(*reference, *source, clipped, area);
            }
            else
            {
                ours->BlitStretchedSmooth(source.get(), clipped, area);
                ReferenceSmooth(*reference, *source, clipped, area);
            }
            // The comparison is exact, with no tolerance for rounding, and the first difference
            // ends the test.
            ASSERT_EQ(Pixels(*ours), Pixels(*reference))
                << (fast ? "fast" : "smooth") << " stretch, round " << round << ", " << sw << "x" << sh
                << " to " << clipped.width << "x" << clipped.height;
        }
    }
    EXPECT_GT(drawn, 100); // the random cases reach the drawing often enough to mean something
}

// Blits and fills through the drawing calls against the reference row loops applied to the
// same rows: whatever level is in use must give the reference's pixels.
TEST(DrawReference, BlitsAndFillsMatchTheReferenceRows)
{
    // The scalar kernels are asked for by name, so the expected pixels do not depend on the level
    // that the drawing calls use.
    const Vesk::PixelKernels& reference = Vesk::ScalarKernels();
    Random rnd(12);
    for (int round = 0; round < 300; ++round)
    {
        int sw = rnd.Between(1, 40), sh = rnd.Between(1, 8);
        auto source = RandomSource(rnd, sw, sh, round % 7 == 0);
        std::vector<std::uint32_t> src = SourceWords(*source);
        std::vector<std::uint32_t> background = rnd.Pixels(sw * sh, round % 2 == 0);
        std::uint32_t greys[] = {255, 128, 0};
        std::uint32_t level = greys[rnd.Between(0, 2)];
        // One tint each for the white, grey and coloured paths. The random ones can also turn out
        // white or grey, so the branches below go by the tint's value and not by its place in this
        // list.
        Color tints[] = {
            Color::White,
            Color(static_cast<int>(level), static_cast<int>(level), static_cast<int>(level),
                  rnd.Between(0, 255)),
            Color(rnd.Between(0, 255), rnd.Between(0, 255), rnd.Between(0, 255), rnd.Between(0, 255))};
        for (const Color& tint : tints)
            for (int mode : {Vesk::DRAWMODE_NORMAL, Vesk::DRAWMODE_ADDITIVE})
            {
                auto ours = MakeImage(sw, sh, background);
                // Read before the blit, because the path depends on the background: with neither
                // flag set the image counts as opaque.
                const bool runPath = !ours->mHasTransparency && !ours->mHasPartialAlpha;
                ours->Blit(source.get(), 0, 0, Rect<int>(0, 0, sw, sh), tint, mode);
                std::vector<std::uint32_t> expected = background;
                std::uint32_t ca = static_cast<std::uint32_t>(tint.mAlpha);
                std::uint32_t cr = static_cast<std::uint32_t>(tint.mRed),
                              cg = static_cast<std::uint32_t>(tint.mGreen),
                              cb = static_cast<std::uint32_t>(tint.mBlue);
                for (int y = 0; y < sh; ++y)
                {
                    std::uint32_t* d = expected.data() + y * sw;
                    const std::uint32_t* s = src.data() + y * sw;
                    if (mode == Vesk::DRAWMODE_ADDITIVE)
                    {
                        // The source's flag, not the destination's, decides whether its alpha
                        // takes part in the adding.
                        bool partial = source->mHasPartialAlpha;
                        Vesk::AddShare share =
                            tint.IsWhite() ? (partial ? Vesk::AddShare::kAlpha : Vesk::AddShare::kPlain)
                                           : (partial ? Vesk::AddShare::kTintAlpha : Vesk::AddShare::kTint);
                        // The tint is scaled by its own alpha first, in whole numbers: red 200 at
                        // alpha 128 is passed as 200 * 128 / 255 = 100.
                        reference.addBlit(d, s, sw, share, cr * ca / 255, cg * ca / 255, cb * ca / 255);
                    }
                    else if (tint.IsWhite() && runPath)
                    {
                        // Onto an opaque image, opaque pixels are copied, clear ones skipped and
                        // the rest mixed one at a time. This gives the result of the run walk
                        // without using any runs.
                        for (int x = 0; x < sw; ++x)
                            if ((s[x] >> 24) == 255)
                                d[x] = s[x];
                            else if ((s[x] >> 24) != 0)
                                reference.mixOpaque(d + x, s + x, 1);
                    }
                    else if (tint.IsWhite())
                        reference.blendOver(d, s, sw);
                    else if (cr == cg && cg == cb)
                        reference.blendOverGrey(d, s, sw, ca, cr);
                    else
                        reference.blendOverTint(d, s, sw, ca, cr, cg, cb);
                }
                ASSERT_EQ(Pixels(*ours), expected) << "round " << round << ", mode " << mode;
            }

        // Alpha stays within 1 to 254, so the fill is neither clear nor opaque and has to blend.
        Color fill(rnd.Between(0, 255), rnd.Between(0, 255), rnd.Between(0, 255), rnd.Between(1, 254));
        auto ours = MakeImage(sw, sh, background);
        ours->FillRect(Rect<int>(0, 0, sw, sh), fill, Vesk::DRAWMODE_NORMAL);
        std::vector<std::uint32_t> expected = background;
        // The fill covers the whole image, so its rows lie end to end and can be treated as one
        // long row.
        reference.fillOver(expected.data(), sw * sh, Vesk::PackComponents(fill));
        ASSERT_EQ(Pixels(*ours), expected) << "fill, round " << round;
    }
}

// Untinted blits walk the source's runs in the row kernels: sources of runs of every kind and
// length (longer than a run byte counts, too), cut out anywhere (so that rows begin and end
// inside runs) and drawn inside larger images, opaque or not, must give the reference's rows and
// leave every pixel around them.
TEST(DrawReference, UntintedBlitsMatchTheReferenceRowsAcrossRuns)
{
    const Vesk::PixelKernels& reference = Vesk::ScalarKernels();
    Random rnd(13);
    for (int round = 0; round < 200; ++round)
    {
        const int sw = round % 10 == 0 ? rnd.Between(256, 600) : rnd.Between(1, 70);
        const int sh = rnd.Between(1, 4);
        // A limit of 300 allows runs longer than the 255 that a byte can hold; 12 gives many short
        // ones.
        const int longest = round % 3 == 0 ? 300 : 12;
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(sw) * sh);
        // The index is moved on by the inner loop alone. Its length is at least 1, so the outer
        // loop always comes to an end.
        for (std::size_t i = 0; i < pixels.size();)
        {
            // A run of clear, of opaque or of partly transparent pixels (of alphas of their own).
            const int kind = rnd.Between(0, 2);
            for (int n = rnd.Between(1, longest); n > 0 && i < pixels.size(); --n, ++i)
            {
                std::uint32_t alpha = kind == 0   ? 0
                                      : kind == 1 ? 255
                                                  : static_cast<std::uint32_t>(rnd.Between(1, 254));
                // Colours differ within a run: only the kind of alpha makes the run, not equal
                // pixels.
                pixels[i] = alpha << 24 | static_cast<std::uint32_t>(rnd.Between(0, 0xFFFFFF));
            }
        }
        auto source = MakeImage(sw, sh, pixels);
        if (round % 7 == 3)
        {
            // A palette form needs few colours: the pixels keep their alpha's kind, with two
            // alphas between and four colours.
            for (auto& p : pixels)
            {
                // Alphas between the ends become 0x40 or 0x80 by one of their bits: 0xC8 has it
                // and gives 0x80, 0x20 does not and gives 0x40. The largest colour, 3 * 0x405060 =
                // 0xC0F120, stays within 24 bits and leaves the alpha alone. At most 16 different
                // pixels remain.
                std::uint32_t a = p >> 24;
                p = (a == 0 || a == 255 ? a : 0x40 + (a & 0x40)) << 24 | (p & 3) * 0x405060;
            }
            // Built again from the changed pixels, which also serve as the source of the expected
            // rows below.
            source = MakeImage(sw, sh, pixels);
            ASSERT_TRUE(source->Palettize());
        }
        Rect<int> srcRect(rnd.Between(0, sw - 1), rnd.Between(0, sh - 1), 0, 0);
        srcRect.width = rnd.Between(1, sw - srcRect.x);
        srcRect.height = rnd.Between(1, sh - srcRect.y);
        const int margin = rnd.Between(1, 9);
        // Leaves the margin at the left and right and one row above and below, where a write
        // outside the blit would show.
        const int dw = srcRect.width + 2 * margin, dh = srcRect.height + 2;
        const bool opaque = round % 2 == 0;
        std::vector<std::uint32_t> background = rnd.Pixels(dw * dh, opaque);
        auto ours = MakeImage(dw, dh, background);
        if (round % 4 == 0)
        {
            // Cleared pixels leave the image's alpha flags calling it opaque until they are
            // checked again; a blit onto it keeps them where the source is clear.
            Rect<int> cleared(rnd.Between(0, dw - 1), rnd.Between(0, dh - 1), rnd.Between(1, dw),
                              rnd.Between(1, dh));
            ours->ClearRect(cleared);
            // Read back so that the expected picture starts with the cleared pixels too.
            background = Pixels(*ours);
        }
        // Makes sure that the flags agree with the choice of reference kernel below, also after
        // the clearing.
        ASSERT_EQ(!ours->mHasTransparency && !ours->mHasPartialAlpha, opaque);
        ours->Blit(source.get(), margin, 1, srcRect, Color::White, Vesk::DRAWMODE_NORMAL);

        std::vector<std::uint32_t> expected = background;
        // The table has an entry for each source pixel, so one offset serves both it and the
        // pixels, even where a row starts in the middle of a run.
        const std::uint8_t* runs = source->GetNormalRunTable();
        for (int y = 0; y < srcRect.height; ++y)
        {
            // Row y + 1 and column margin are the place given to Blit above.
            std::uint32_t* d = expected.data() + (y + 1) * dw + margin;
            const int at = (srcRect.y + y) * sw + srcRect.x;
            if (opaque)
                reference.blitOntoOpaque(d, pixels.data() + at, runs + at, srcRect.width, 0);
            else
                reference.blitOver(d, pixels.data() + at, runs + at, srcRect.width, 0);
        }
        // Whole images are compared, so pixels changed in the border fail as well as wrong ones in
        // the rows.
        ASSERT_EQ(Pixels(*ours), expected)
            << "round " << round << ", " << sw << " wide, rows of " << srcRect.width << " from " << srcRect.x
            << (opaque ? " onto opaque" : " onto any");
    }
}

} // namespace
