// Rotated and sub-pixel drawing into a memory image: each destination pixel samples the source
// bilinearly at a 16.16 fixed-point position, and blends the premultiplied sums of its four
// neighbours. Each row's valid span is worked out before its loop, so that no sample leaves the
// source rectangle and the inner loop needs no bounds tests.
#include "graphics/images/MemoryImage.h"

#include "graphics/images/DrawBounds.h"
#include "graphics/images/PixelBlend.h"
#include "graphics/images/SourcePixels.h"

#include <algorithm>
#include <cmath>

namespace Vesk
{

namespace
{

constexpr std::int64_t kOne = 0x10000;     // 1.0 in 16.16
constexpr std::int64_t kEdgeNear = 0x7FFF; // margins that keep the 2 x 2 footprint inside
constexpr std::int64_t kEdgeFar = 0x17FFF;
constexpr std::int64_t kEdgeFarBack = 0x27FFF;
// Above this coverage the sample replaces the destination outright.
constexpr std::uint32_t kOpaqueCoverage = 250;

// Cuts the pixels k of a row to those whose 2 x 2 footprint stays inside a source extent of
// `size` pixels along one axis, for a start position p and a step d per pixel (16.16). The two
// axes end a backward walk by slightly different margins. False when no pixel is left.
bool CutRow(std::int64_t p, std::int64_t d, std::int64_t size, bool horizontal, std::int64_t& kmin,
            std::int64_t& kmax)
{
    if (d >= 1)
    {
        if ((p >> 16) >= size - 1)
            return false;
        kmin = std::max(kmin, (kOne - p) / d);
        kmax = std::min(kmax, (size * kOne - p - kEdgeFar) / d);
    }
    else if (d <= -1)
    {
        if (p < 0)
            return false;
        kmin = std::max(kmin, (size * kOne - p - kEdgeFarBack) / d);
        kmax = std::min(kmax, horizontal ? (kEdgeNear - p) / d : -(p / d));
    }
    else if (p < 0 || p >= (size - 1) * kOne)
    {
        return false;
    }
    return kmin <= kmax;
}

} // namespace

void MemoryImage::BlitAtFloat(Image* source, float x, float y, const Rect<int>& srcRect,
                              const Rect<int>& clip, const Color& color, int drawMode)
{
    source->mDrawn = true;
    BlitRotated(source, x, y, srcRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
}

void MemoryImage::BlitRotated(Image* source, float x, float y, const Rect<int>& srcRect,
                              const Rect<int>& clip, const Color& color, int drawMode, double angle,
                              float centerX, float centerY)
{
    source->mDrawn = true;
    // A source rectangle reaching outside the source image is cut to it; the picture stays
    // where it was, so the position moves and the centre moves back by the cut.
    Rect<int> sr = srcRect.Intersection(Rect<int>(0, 0, source->mWidth, source->mHeight));
    if (sr.width <= 0 || sr.height <= 0)
        return;
    x += static_cast<float>(sr.x - srcRect.x);
    y += static_cast<float>(sr.y - srcRect.y);
    centerX -= static_cast<float>(sr.x - srcRect.x);
    centerY -= static_cast<float>(sr.y - srcRect.y);

    Rect<double> bounds;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!RotatedBounds(x, y, sr.width, sr.height, clip.Intersection(Rect<int>(0, 0, mWidth, mHeight)), angle,
                       centerX, centerY, bounds) ||
        !src)
        return;

    std::uint32_t* dest = GetBits();
    const std::uint8_t* sat = SaturationTable();
    const int srcStride = src->mWidth;
    const int origin = sr.y * srcStride + sr.x;
    const double cosA = std::cos(angle);
    const double sinA = std::sin(angle);
    const std::int64_t du = TruncToInt(cosA * kOne);
    const std::int64_t dv = TruncToInt(sinA * kOne);
    const int x0 = TruncToInt(bounds.x);
    const int y0 = TruncToInt(bounds.y);
    const int rowKmax = std::min(TruncToInt(bounds.width - 1), mWidth - 1 - x0);

    const bool white = color.IsWhite();
    const std::uint32_t ca = Component(color.mAlpha);
    const std::uint32_t cr = Component(color.mRed);
    const std::uint32_t cg = Component(color.mGreen);
    const std::uint32_t cb = Component(color.mBlue);
    const std::uint32_t kr = cr * ca / 255, kg = cg * ca / 255, kb = cb * ca / 255;

    WithSourcePixels(src, [&](auto pixels) {
        for (int r = 0; r < bounds.height; ++r)
        {
            int destY = y0 + r;
            if (destY < 0 || destY >= mHeight)
                continue;
            auto a = static_cast<float>(x0 - centerX - x);
            auto b = static_cast<float>(destY - centerY - y);
            std::int64_t u = TruncToInt((a * cosA - b * sinA + centerX) * kOne);
            std::int64_t v = TruncToInt((a * sinA + b * cosA + centerY) * kOne);

            std::int64_t kmin = std::max(0, -x0);
            std::int64_t kmax = rowKmax;
            if (!CutRow(u, du, sr.width, true, kmin, kmax) || !CutRow(v, dv, sr.height, false, kmin, kmax))
                continue;
            u += kmin * du;
            v += kmin * dv;

            std::uint32_t* d = dest + static_cast<std::size_t>(destY) * mWidth + x0;
            for (std::int64_t k = kmin; k <= kmax; ++k, u += du, v += dv)
            {
                int i = origin + static_cast<int>(v >> 16) * srcStride + static_cast<int>(u >> 16);
                std::uint32_t p[4] = {pixels(i), pixels(i + 1), pixels(i + srcStride),
                                      pixels(i + srcStride + 1)};
                // Odd fractions keep the weight products inside 32 bits.
                std::uint32_t fu = static_cast<std::uint32_t>((u & 0xFFFE) + 1);
                std::uint32_t fv = static_cast<std::uint32_t>((v & 0xFFFE) + 1);
                std::uint32_t w[4] = {(0x10000 - fu) * (0x10000 - fv), fu * (0x10000 - fv),
                                      (0x10000 - fu) * fv, fu * fv};
                std::uint32_t share[4];
                for (int s = 0; s < 4; ++s)
                    share[s] = ((w[s] >> 16) * (p[s] >> 24)) >> 16;
                if (drawMode == DRAWMODE_NORMAL && !white)
                    for (std::uint32_t& s : share)
                        s = (s * ca) >> 8;
                std::uint32_t coverage = share[0] + share[1] + share[2] + share[3];
                if (coverage == 0)
                    continue;

                std::uint32_t sumR = 0, sumG = 0, sumB = 0;
                for (int s = 0; s < 4; ++s)
                {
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
                        addR = ((sumR >> 24) * kr) >> 8;
                        addG = (sumG * kg) >> 24;
                        addB = (sumB * kb) >> 16;
                    }
                    out = (out & 0xFF000000) | (static_cast<std::uint32_t>(sat[dr + addR]) << 16) |
                          (static_cast<std::uint32_t>(sat[dg + addG]) << 8) | sat[db + addB];
                    continue;
                }

                std::uint32_t sr32, sg32, sb32; // premultiplied colour, each a byte above its place
                if (white)
                {
                    sr32 = sumR & 0xFF000000;
                    sg32 = sumG & 0xFF0000;
                    sb32 = sumB & 0xFF00;
                }
                else
                {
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
                std::uint32_t n = 256 - (((256 - da) * t) >> 8);
                std::uint32_t red = (((((out & 0xFF0000) * da) >> 8) & 0xFF0000) * t + sr32) / n & 0xFF0000;
                std::uint32_t green = (((((out & 0xFF00) * da) >> 8) & 0xFF00) * t + sg32) / n & 0xFF00;
                std::uint32_t blue = ((((out & 0xFF) * da) >> 8) * t + sb32) / n & 0xFF;
                out = ((n - 1) << 24) | red | green | blue;
            }
        }
    });
    BitsChanged();
}

} // namespace Vesk
