// Rotated and sub-pixel drawing into a memory image: each destination pixel samples the source
// bilinearly at a 16.16 fixed-point position, and blends the premultiplied sums of its four
// neighbours. Each row's valid span is worked out before its loop, so that no sample leaves the
// source rectangle and the inner loop needs no bounds tests.
#include "graphics/images/MemoryImage.h"

#include "graphics/images/DrawBounds.h"
#include "graphics/images/PixelBlend.h"
#include "graphics/images/RotatedRows.h"
#include "graphics/images/SourcePixels.h"

namespace Vesk
{

namespace
{

// Above this coverage the sample replaces the destination outright.
constexpr std::uint32_t kOpaqueCoverage = 250;

} // namespace

// Sub-pixel drawing is rotation by an angle of zero about a zero centre, so fractional positions
// get the same bilinear sampling and blending as rotated ones.
void MemoryImage::BlitAtFloat(Image* source, float x, float y, const Rect<int>& srcRect,
                              const Rect<int>& clip, const Color& color, int drawMode)
{
    source->mDrawn = true;
    BlitRotated(source, x, y, srcRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
}

// Cuts the source rectangle, bounds the drawn area, then walks it row by row, sampling four source
// pixels for each destination pixel. A source that is not a memory image draws nothing.
void MemoryImage::BlitRotated(Image* source, float x, float y, const Rect<int>& srcRect,
                              const Rect<int>& clip, const Color& color, int drawMode, double angle,
                              float centerX, float centerY)
{
    // Set ahead of the early returns, so a blit that ends up drawing nothing still marks its
    // source.
    source->mDrawn = true;
    Rect<int> sr;
    if (!CutRotatedSource(srcRect, source->mWidth, source->mHeight, sr, x, y, centerX, centerY))
        return;

    Rect<double> bounds;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!RotatedBounds(x, y, sr.width, sr.height, clip.Intersection(Rect<int>(0, 0, mWidth, mHeight)), angle,
                       centerX, centerY, bounds) ||
        !src)
        return;
    // Pixels that are in no memory form (a surface that cannot be read) draw nothing.
    if (!src->mColorTable && src->GetBits() == nullptr)
        return;
    std::uint32_t* dest = GetBits();
    if (dest == nullptr)
        return;

    const std::uint8_t* sat = SaturationTable();
    const int srcStride = src->mWidth;
    // Index of the cut rectangle's top-left pixel; u and v count from here, not from the image's
    // corner.
    const int origin = sr.y * srcStride + sr.x;
    const RotatedWalk walk(bounds, x, y, centerX, centerY, angle, sr.width, sr.height, mWidth, mHeight);
    const std::int64_t du = walk.du;
    const std::int64_t dv = walk.dv;

    const bool white = color.IsWhite();
    const std::uint32_t ca = Component(color.mAlpha);
    const std::uint32_t cr = Component(color.mRed);
    const std::uint32_t cg = Component(color.mGreen);
    const std::uint32_t cb = Component(color.mBlue);
    const std::uint32_t kr = cr * ca / 255, kg = cg * ca / 255, kb = cb * ca / 255;

    WithSourcePixels(src, [&](auto pixels) {
        walk.ForEachRow([&](int destY, int kmin, int kmax, std::int64_t u, std::int64_t v) {
            // k counts from walk.x0, so a row may start at kmin > 0; u and v arrive as the
            // position for kmin and advance with k.
            std::uint32_t* d = dest + static_cast<std::size_t>(destY) * mWidth + walk.x0;
            for (int k = kmin; k <= kmax; ++k, u += du, v += dv)
            {
                // The high bits pick the top-left neighbour: u = 0x28000 (2.5) and v = 0x10000
                // (1.0) give origin + srcStride + 2. The pixels right of and below it are read
                // too, so the row's span has to leave room for them.
                int i = origin + static_cast<int>(v >> 16) * srcStride + static_cast<int>(u >> 16);
                std::uint32_t p[4] = {pixels(i), pixels(i + 1), pixels(i + srcStride),
                                      pixels(i + srcStride + 1)};
                const BilinearWeights w(u, v);
                std::uint32_t share[4];
                // Each share truncates: four weights of 0x4000 on alpha 255 give 63 each, a
                // coverage of 252 rather than 255, still above kOpaqueCoverage.
                for (int s = 0; s < 4; ++s)
                    share[s] = (w.w[s] * (p[s] >> 24)) >> 16;
                // Additive drawing takes the colour's alpha through kr, kg and kb instead; scaling
                // here as well would apply it twice.
                if (drawMode == DRAWMODE_NORMAL && !white)
                    for (std::uint32_t& s : share)
                        s = (s * ca) >> 8;
                std::uint32_t coverage = share[0] + share[1] + share[2] + share[3];
                if (coverage == 0)
                    continue;

                std::uint32_t sumR = 0, sumG = 0, sumB = 0;
                for (int s = 0; s < 4; ++s)
                {
                    // Channels are weighted in place, so each premultiplied byte ends up 8 bits
                    // above its own position. Red reaches 0xFF0000 * 255 = 0xFE010000, which fits
                    // 32 bits only while coverage stays within 255.
                    sumR += (p[s] & 0xFF0000) * share[s];
                    sumG += (p[s] & 0xFF00) * share[s];
                    sumB += (p[s] & 0xFF) * share[s];
                }

                std::uint32_t& out = d[k];
                if (drawMode != DRAWMODE_NORMAL)
                {
                    std::uint32_t dr = (out >> 16) & 0xFF, dg = (out >> 8) & 0xFF, db = out & 0xFF;
                    std::uint32_t addR, addG, addB;
                    if (white)
                    {
                        addR = sumR >> 24;
                        addG = sumG >> 16;
                        addB = sumB >> 8;
                    }
                    else
                    {
                        // Red is shifted down before the multiply because sumR already fills 32
                        // bits; green and blue have room to multiply first.
                        addR = ((sumR >> 24) * kr) >> 8;
                        addG = (sumG * kg) >> 24;
                        addB = (sumB * kb) >> 16;
                    }
                    // The destination's alpha is kept; only its colour grows, through table
                    // indices that can exceed 255.
                    out = (out & 0xFF000000) | (static_cast<std::uint32_t>(sat[dr + addR]) << 16) |
                          (static_cast<std::uint32_t>(sat[dg + addG]) << 8) | sat[db + addB];
                    continue;
                }

                std::uint32_t sr32, sg32, sb32; // premultiplied colour, each a byte above its place
                if (white)
                {
                    // The fraction bits below each byte are masked off, or they would run into the
                    // next channel when the three are ORed together.
                    sr32 = sumR & 0xFF000000;
                    sg32 = sumG & 0xFF0000;
                    sb32 = sumB & 0xFF00;
                }
                else
                {
                    // The factor cr + 1 makes 255 an exact 256/256. With cr = 127, a premultiplied
                    // red of 0x80 becomes 0x40. The colour's alpha is already in the shares.
                    sr32 = ((sumR >> 8) * (cr + 1)) & 0xFF000000;
                    sg32 = (((sumG & 0xFF0000) * (cg + 1)) & 0xFF000000) >> 8;
                    sb32 = (((sumB & 0xFF00) * (cb + 1)) & 0xFF0000) >> 8;
                }
                if (coverage > kOpaqueCoverage)
                {
                    out = ((sb32 | sg32 | sr32) >> 8) | 0xFF000000;
                    continue;
                }
                std::uint32_t da = out >> 24;
                std::uint32_t t = 256 - coverage;
                // The resulting alpha plus one, which is also the divisor below. An opaque
                // destination gives 256; a fully transparent one gives the coverage itself, at
                // least 1 here, so the division never meets zero.
                std::uint32_t n = 256 - (((256 - da) * t) >> 8);
                // The stored colour is not premultiplied, so it is weighted by da first and the
                // sum is divided back by n. With da = 255, red 200, coverage 128 and premultiplied
                // red 64: (199 * 128 + 64 * 256) / 256 = 163. The mask applies after the division
                // and drops its remainder bits.
                std::uint32_t red = (((((out & 0xFF0000) * da) >> 8) & 0xFF0000) * t + sr32) / n & 0xFF0000;
                std::uint32_t green = (((((out & 0xFF00) * da) >> 8) & 0xFF00) * t + sg32) / n & 0xFF00;
                std::uint32_t blue = ((((out & 0xFF) * da) >> 8) * t + sb32) / n & 0xFF;
                out = ((n - 1) << 24) | red | green | blue;
            }
        });
    });
    // Called once after all rows; the early returns skip it, having written no pixel.
    BitsChanged();
}

} // namespace Vesk
