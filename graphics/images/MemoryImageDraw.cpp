// Software drawing into a memory image's ARGB pixels: rectangle fills and clears, plain and
// anti-aliased lines, and blits of another memory image (normal with a colour multiplier, and
// additive). The integer arithmetic decides the rounding of every pixel and is kept exactly.
#include "graphics/images/MemoryImage.h"

#include "graphics/images/DrawBounds.h"
#include "graphics/images/PixelBlend.h"
#include "graphics/images/SourcePixels.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vesk
{

namespace
{

constexpr int kFixedOne = 0x10000; // 1.0 in 16.16 fixed point

// Calls pixel(destWord, sourceIndex) for every pixel of the area.
template <typename Pixel>
void ForEachBlitPixel(std::uint32_t* dest, int destWidth, int srcWidth, const BlitArea& a, Pixel pixel)
{
    for (int row = 0; row < a.mHeight; ++row)
    {
        std::uint32_t* d = dest + static_cast<std::size_t>(a.mDestY + row) * destWidth + a.mDestX;
        int s = (a.mSrcY + row) * srcWidth + a.mSrcX;
        for (int i = 0; i < a.mWidth; ++i)
            pixel(d[i], s + i);
    }
}

// Onto an opaque destination with no tint: whole runs of opaque source pixels are copied and
// runs of transparent ones skipped; pixels between are mixed with their own alpha.
template <typename Source>
void BlitRuns(std::uint32_t* dest, int destWidth, Source src, const std::uint8_t* runs, int srcWidth,
              const BlitArea& a)
{
    for (int row = 0; row < a.mHeight; ++row)
    {
        std::uint32_t* d = dest + static_cast<std::size_t>(a.mDestY + row) * destWidth + a.mDestX;
        int s = (a.mSrcY + row) * srcWidth + a.mSrcX;
        int i = 0;
        while (i < a.mWidth)
        {
            int run = std::min(std::max<int>(runs[s + i], 1), a.mWidth - i);
            std::uint32_t alpha = src(s + i) >> 24;
            if (alpha == 255)
            {
                for (int k = 0; k < run; ++k)
                    d[i + k] = src(s + i + k);
            }
            else if (alpha != 0)
            {
                for (int k = 0; k < run; ++k)
                {
                    std::uint32_t p = src(s + i + k);
                    d[i + k] = MixPairsSeparately(d[i + k], p, p >> 24) | 0xFF000000;
                }
            }
            i += run;
        }
    }
}

} // namespace

void MemoryImage::FillRect(const Rect<int>& rect, const Color& color, int)
{
    std::uint32_t* bits = GetBits();
    Rect<int> r = rect.Intersection(Rect<int>(0, 0, mWidth, mHeight));
    if (color.mAlpha == 255)
    {
        auto packed = static_cast<std::uint32_t>(color.ToInt());
        for (int y = r.y; y < r.y + r.height; ++y)
            std::fill_n(bits + static_cast<std::size_t>(y) * mWidth + r.x, r.width, packed);
    }
    else if (color.mAlpha > 0)
    {
        std::uint32_t c = PackComponents(color);
        std::uint32_t a = c >> 24;
        for (int y = r.y; y < r.y + r.height; ++y)
        {
            std::uint32_t* d = bits + static_cast<std::size_t>(y) * mWidth + r.x;
            for (int x = 0; x < r.width; ++x)
            {
                OverWeights o = Over(d[x] >> 24, a);
                d[x] = MixPairs(d[x], c, o.mWeight) | (o.mAlpha << 24);
            }
        }
    }
    BitsChanged();
}

void MemoryImage::ClearRect(const Rect<int>& rect)
{
    std::uint32_t* bits = GetBits();
    Rect<int> r = rect.Intersection(Rect<int>(0, 0, mWidth, mHeight));
    for (int y = r.y; y < r.y + r.height; ++y)
        std::fill_n(bits + static_cast<std::size_t>(y) * mWidth + r.x, r.width, 0u);
    BitsChanged();
}

// One pixel of a hard line. Pixels outside the image are left out.
void MemoryImage::PlotLinePixel(int x, int y, const Color& color, int drawMode)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    std::uint32_t& d = mBits[static_cast<std::size_t>(y) * mWidth + x];
    std::uint32_t ca = Component(color.mAlpha);
    std::uint32_t c[3] = {Component(color.mRed), Component(color.mGreen), Component(color.mBlue)};
    std::uint32_t out = 0xFF000000;
    for (int i = 0; i < 3; ++i)
    {
        int shift = 16 - 8 * i;
        std::uint32_t dv = (d >> shift) & 0xFF;
        std::uint32_t v;
        if (drawMode == DRAWMODE_ADDITIVE)
            v = SaturationTable()[dv + (c[i] * ca) / 255];
        else if (ca == 255)
            v = (c[i] * 255 + 127) >> 8;
        else
            v = ((dv * (256 - ca) + 127) >> 8) + ((((c[i] * ca + 128) >> 8) * 255 + 127) >> 8);
        out |= (v & 0xFF) << shift;
    }
    d = out;
}

void MemoryImage::DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                           int drawMode)
{
    if (startY == endY)
    {
        int left = TruncToInt(std::min(startX, endX));
        FillRect(Rect<int>(left, TruncToInt(startY), TruncToInt(std::max(startX, endX)) - left + 1, 1), color,
                 drawMode);
        return;
    }
    if (startX == endX)
    {
        int top = TruncToInt(std::min(startY, endY));
        FillRect(Rect<int>(TruncToInt(startX), top, 1, TruncToInt(std::max(startY, endY)) - top + 1), color,
                 drawMode);
        return;
    }
    GetBits();
    if (drawMode == DRAWMODE_NORMAL || drawMode == DRAWMODE_ADDITIVE)
    {
        // The midpoint walk along the major axis; a y-major line is the same walk with the axes
        // exchanged (also when both lengths are equal).
        bool xMajor = std::fabs(endX - startX) > std::fabs(endY - startY);
        double ms = xMajor ? startX : startY, ns = xMajor ? startY : startX;
        double me = xMajor ? endX : endY, ne = xMajor ? endY : endX;
        if (me < ms)
        {
            std::swap(ms, me);
            std::swap(ns, ne);
        }
        auto plot = [&](int m, int n) {
            if (xMajor)
                PlotLinePixel(m, n, color, drawMode);
            else
                PlotLinePixel(n, m, color, drawMode);
        };
        int majorLimit = xMajor ? mWidth : mHeight;

        double dm = me - ms;
        double dn = ne - ns;
        int step = dn < 0 ? -1 : 1;
        double adn = std::fabs(dn);
        double minN = std::min(ns, ne), maxN = std::max(ns, ne);
        int im = TruncToInt(ms);
        int in = TruncToInt(ns);
        plot(im, in);
        int incE = TruncToInt(2 * adn);
        int incNE = TruncToInt(2 * (adn - dm));
        long long decision = TruncToInt(TruncToInt(2 * adn - dm) + (ns - in) * incE);
        for (int m = im + 1; m <= me && m <= majorLimit; ++m)
        {
            if (decision > 0)
            {
                in += step;
                decision += incNE;
                if (m < ms || m > me || in < minN || in > maxN)
                    break;
            }
            else
            {
                decision += incE;
            }
            plot(m, in);
        }
    }
    BitsChanged();
}

// Blends the colour onto one pixel with a coverage weight as the source alpha.
void MemoryImage::BlendSmoothPixel(int x, int y, std::uint32_t color, int weight)
{
    if (weight <= 0 || x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    std::uint32_t& d = mBits[static_cast<std::size_t>(y) * mWidth + x];
    auto a = static_cast<std::uint32_t>(weight);
    OverWeights o = Over(d >> 24, a);
    d = MixPairs(d, color, o.mWeight) | (o.mAlpha << 24);
}

void MemoryImage::DrawLineSmooth(double startX, double startY, double endX, double endY, const Color& color,
                                 int drawMode)
{
    if (startY == endY || startX == endX)
    {
        DrawLine(startX, startY, endX, endY, color, drawMode);
        return;
    }
    GetBits();
    if (drawMode == DRAWMODE_NORMAL)
    {
        double xs = startX, ys = startY, xe = endX, ye = endY;
        if (TruncToInt(ye) < TruncToInt(ys))
        {
            std::swap(xs, xe);
            std::swap(ys, ye);
        }
        int xsi = TruncToInt(xs), ysi = TruncToInt(ys), xei = TruncToInt(xe), yei = TruncToInt(ye);
        int dx = xei - xsi;
        int dy = yei - ysi;
        double fdx = xe - xs;
        double fdy = ye - ys;
        int xstep = 1;
        if (dx < 0)
        {
            xstep = -1;
            dx = -dx;
            fdx = -fdx;
        }

        std::uint32_t c = PackComponents(color);
        std::uint32_t ca = c >> 24;
        // The error term in 16.16: its fraction splits the coverage between the pixel on the
        // line and its neighbour.
        long long error = TruncToInt(std::fabs(xs - xsi) * std::fabs(ys - ysi) * kFixedOne);
        auto scaled = [&](int weight) {
            return ca < 255 ? (weight * static_cast<int>(ca + 1)) >> 8 : weight;
        };
        auto mainWeight = [&] { return scaled(255 - static_cast<int>((error >> 8) & 255)); };
        auto neighbourWeight = [&] { return scaled(static_cast<int>((error >> 8) & 255)); };

        int x = xsi, y = ysi;
        BlendSmoothPixel(x, y, c, mainWeight());
        if (dx < dy)
        {
            if (dy - 1 >= 1)
            {
                int step = TruncToInt(kFixedOne * fdx / fdy);
                for (int i = 0; i < dy - 1 && y < mHeight; ++i)
                {
                    error += step;
                    if (error > 0xFFFF)
                    {
                        error &= 0xFFFF;
                        x += xstep;
                    }
                    ++y;
                    BlendSmoothPixel(x, y, c, mainWeight());
                    if (x < mWidth - 1)
                        BlendSmoothPixel(x + xstep, y, c, neighbourWeight());
                }
            }
        }
        else if (dx - 1 >= 1)
        {
            int step = TruncToInt(kFixedOne * fdy / fdx);
            for (int i = 0; i < dx - 1 && x >= -1 && x <= mWidth; ++i)
            {
                error += step;
                if (error > 0xFFFF)
                {
                    error &= 0xFFFF;
                    ++y;
                }
                x += xstep;
                BlendSmoothPixel(x, y, c, mainWeight());
                if (y < mHeight - 1)
                    BlendSmoothPixel(x, y + 1, c, neighbourWeight());
            }
        }
        BlendSmoothPixel(xei, yei, c, mainWeight());
    }
    BitsChanged();
}

void MemoryImage::Blit(Image* source, int x, int y, const Rect<int>& srcRect, const Color& color,
                       int drawMode)
{
    source->mDrawn = true;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (!src || (drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE))
        return;
    if (drawMode == DRAWMODE_NORMAL)
        NormalBlit(src, x, y, srcRect, color);
    else
        AdditiveBlit(src, x, y, srcRect, color);
    BitsChanged();
}

void MemoryImage::NormalBlit(MemoryImage* source, int x, int y, const Rect<int>& srcRect, const Color& color)
{
    std::uint32_t* dest = GetBits();
    BlitArea area;
    if (!ClipBlit(mWidth, mHeight, source->mWidth, source->mHeight, x, y, srcRect, area))
        return;
    int srcWidth = source->mWidth;

    if (!mHasTransparency && !mHasPartialAlpha && color.IsWhite())
    {
        const std::uint8_t* runs = source->GetNormalRunTable();
        WithSourcePixels(source, [&](auto src) { BlitRuns(dest, mWidth, src, runs, srcWidth, area); });
        return;
    }

    std::uint32_t ca = Component(color.mAlpha);
    std::uint32_t cr = Component(color.mRed);
    std::uint32_t cg = Component(color.mGreen);
    std::uint32_t cb = Component(color.mBlue);
    if (color.IsWhite())
    {
        WithSourcePixels(source, [&](auto src) {
            ForEachBlitPixel(dest, mWidth, srcWidth, area, [&](std::uint32_t& d, int i) {
                std::uint32_t s = src(i);
                std::uint32_t a = s >> 24;
                if (a == 0)
                    return;
                OverWeights o = Over(d >> 24, a);
                d = MixPairsSeparately(d, s, o.mWeight) | (o.mAlpha << 24);
            });
        });
    }
    else
    {
        // A tint scales the source's alpha by the colour's; mix(d, s, w) gives the channels.
        auto tinted = [&](auto mix) {
            WithSourcePixels(source, [&](auto src) {
                ForEachBlitPixel(dest, mWidth, srcWidth, area, [&](std::uint32_t& d, int i) {
                    std::uint32_t s = src(i);
                    std::uint32_t a = ((s >> 24) * ca) / 255;
                    if (a == 0)
                        return;
                    auto [n, w] = Over(d >> 24, a);
                    d = mix(d, s, w) | (n << 24);
                });
            });
        };
        if (cr == cg && cg == cb)
        {
            // A grey tint scales red and blue together.
            tinted([cr](std::uint32_t d, std::uint32_t s, std::uint32_t w) {
                std::uint32_t rb = ((((((s & 0xFF00FF) * cr) >> 8) & 0xFF00FF) * w >> 8) +
                                    (((d & 0xFF00FF) * (256 - w)) >> 8)) &
                                   0xFF00FF;
                std::uint32_t g =
                    ((((s & 0xFF00) * w * cr) >> 16) + (((d & 0xFF00) * (256 - w)) >> 8)) & 0xFF00;
                return rb | g;
            });
        }
        else
        {
            tinted([cr, cg, cb](std::uint32_t d, std::uint32_t s, std::uint32_t w) {
                std::uint32_t r =
                    (((((s & 0xFF0000) * w) >> 8) * cr >> 8) + (((d & 0xFF0000) * (256 - w)) >> 8)) &
                    0xFF0000;
                std::uint32_t g =
                    ((((s & 0xFF00) * w * cg) >> 16) + (((d & 0xFF00) * (256 - w)) >> 8)) & 0xFF00;
                std::uint32_t b = ((((s & 0xFF) * w * cb) >> 16) + (((d & 0xFF) * (256 - w)) >> 8)) & 0xFF;
                return r | g | b;
            });
        }
    }
}

void MemoryImage::AdditiveBlit(MemoryImage* source, int x, int y, const Rect<int>& srcRect,
                               const Color& color)
{
    std::uint32_t* dest = GetBits();
    BlitArea area;
    if (!ClipBlit(mWidth, mHeight, source->mWidth, source->mHeight, x, y, srcRect, area))
        return;
    const std::uint8_t* sat = SaturationTable();
    const bool partial = source->mHasPartialAlpha;
    const std::uint32_t ca = Component(color.mAlpha);
    // Each channel's tint as a factor out of 256.
    const std::uint32_t kr = Component(color.mRed) * ca / 255;
    const std::uint32_t kg = Component(color.mGreen) * ca / 255;
    const std::uint32_t kb = Component(color.mBlue) * ca / 255;
    // The sum of the destination's masked channel and the source's share t, saturated.
    auto add = [sat](std::uint32_t d, std::uint32_t t, std::uint32_t mask, int shift) {
        return static_cast<std::uint32_t>(sat[((d & mask) + t) >> shift]) << shift;
    };
    auto blend = [&](auto share) {
        WithSourcePixels(source, [&](auto src) {
            ForEachBlitPixel(dest, mWidth, source->mWidth, area, [&](std::uint32_t& d, int i) {
                std::uint32_t s = src(i);
                d = (d & 0xFF000000) | add(d, share(s, 0xFF0000, kr), 0xFF0000, 16) |
                    add(d, share(s, 0xFF00, kg), 0xFF00, 8) | add(d, share(s, 0xFF, kb), 0xFF, 0);
            });
        });
    };
    // Without partial alpha the source's alpha is not consulted: transparent pixels add too.
    if (color.IsWhite() && !partial)
        blend([](std::uint32_t s, std::uint32_t mask, std::uint32_t) { return s & mask; });
    else if (color.IsWhite())
        blend(
            [](std::uint32_t s, std::uint32_t mask, std::uint32_t) { return ((s & mask) * (s >> 24)) >> 8; });
    else if (!partial)
        blend([](std::uint32_t s, std::uint32_t mask, std::uint32_t k) { return ((s & mask) * k) >> 8; });
    else
        blend([](std::uint32_t s, std::uint32_t mask, std::uint32_t k) {
            return ((((s & mask) * k) >> 8) * (s >> 24)) >> 8;
        });
}

} // namespace Vesk
