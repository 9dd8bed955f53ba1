// Software drawing into a memory image's ARGB pixels: rectangle fills and clears, plain and
// anti-aliased lines, and blits of another memory image (normal with a colour multiplier, and
// additive). The integer arithmetic decides the rounding of every pixel and is kept exactly.
#include "graphics/images/MemoryImage.h"

#include "graphics/images/DrawBounds.h"
#include "graphics/images/PixelBlend.h"
#include "graphics/images/PixelKernels.h"
#include "graphics/images/SourcePixels.h"
#include "platform/system/Prefetch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace Vesk
{

namespace
{

constexpr int kFixedOne = 0x10000; // 1.0 in 16.16 fixed point

// Calls row(destRow, sourceIndex, below) for every row of the area, below being the distance
// from a destination pixel to the one under it in the row drawn next (0 after the last row).
// Each row starts a stream of addresses of its own, which the processor's prefetch would find
// only after its first misses, so the row below is fetched while a row is drawn: by row itself
// where it takes below (kRowFetches: the untinted blit's kernels fetch just the lines they will
// draw), else here, whole.
template <bool kRowFetches = false, typename Row>
void ForEachBlitRow(std::uint32_t* dest, int destWidth, int srcWidth, const BlitArea& a, Row row)
{
    const std::size_t rowBytes = static_cast<std::size_t>(a.mWidth) * sizeof(std::uint32_t);
    for (int r = 0; r < a.mHeight; ++r)
    {
        std::uint32_t* d = dest + static_cast<std::size_t>(a.mDestY + r) * destWidth + a.mDestX;
        const std::ptrdiff_t below = r + 1 < a.mHeight ? destWidth : 0;
        if (!kRowFetches && below != 0)
            Platform::PrefetchForWrite(d + below, rowBytes);
        row(d, (a.mSrcY + r) * srcWidth + a.mSrcX, below);
    }
}

} // namespace

void MemoryImage::FillRect(const Rect<int>& rect, const Color& color, int)
{
    std::uint32_t* bits = GetBits();
    if (bits == nullptr)
        return;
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
        const PixelKernels& k = Kernels();
        for (int y = r.y; y < r.y + r.height; ++y)
            k.fillOver(bits + static_cast<std::size_t>(y) * mWidth + r.x, r.width, c);
    }
    BitsChanged();
}

void MemoryImage::ClearRect(const Rect<int>& rect)
{
    std::uint32_t* bits = GetBits();
    if (bits == nullptr)
        return;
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
    // Pixels in no memory form (a surface that cannot be read) take no line.
    if (GetBits() == nullptr)
        return;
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
    if (GetBits() == nullptr)
        return;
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
    // Neither image may be without pixels in memory (a display image whose surface cannot be
    // read): such a blit draws nothing.
    if (GetBits() == nullptr || (!src->mColorTable && src->GetBits() == nullptr))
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

    const PixelKernels& k = Kernels();
    WithSourcePixels(source, [&](auto pixels) {
        SourceRows src(pixels);
        if (color.IsWhite())
        {
            // An untinted blit gives the row kernels the source's run table, by which they
            // skip runs of transparent pixels, copy runs of opaque ones onto an image whose
            // alpha flags call it opaque (mix them with w = 255 onto any other) and blend the
            // runs between.
            const std::uint8_t* runs = source->GetNormalRunTable();
            auto row = !mHasTransparency && !mHasPartialAlpha ? k.blitOntoOpaque : k.blitOver;
            auto draw = [&](std::uint32_t* d, int s, std::ptrdiff_t below) {
                row(d, src.Row(s, area.mWidth), runs + s, area.mWidth, below);
            };
            ForEachBlitRow<true>(dest, mWidth, srcWidth, area, draw);
            return;
        }
        std::uint32_t ca = Component(color.mAlpha);
        std::uint32_t cr = Component(color.mRed);
        std::uint32_t cg = Component(color.mGreen);
        std::uint32_t cb = Component(color.mBlue);
        // A tint scales the source's alpha by the colour's; a grey one scales red and blue
        // together.
        ForEachBlitRow(dest, mWidth, srcWidth, area, [&](std::uint32_t* d, int s, std::ptrdiff_t) {
            const std::uint32_t* p = src.Row(s, area.mWidth);
            if (cr == cg && cg == cb)
                k.blendOverGrey(d, p, area.mWidth, ca, cr);
            else
                k.blendOverTint(d, p, area.mWidth, ca, cr, cg, cb);
        });
    });
}

void MemoryImage::AdditiveBlit(MemoryImage* source, int x, int y, const Rect<int>& srcRect,
                               const Color& color)
{
    std::uint32_t* dest = GetBits();
    BlitArea area;
    if (!ClipBlit(mWidth, mHeight, source->mWidth, source->mHeight, x, y, srcRect, area))
        return;
    const bool partial = source->mHasPartialAlpha;
    const std::uint32_t ca = Component(color.mAlpha);
    // Each channel's tint as a factor out of 256.
    const std::uint32_t kr = Component(color.mRed) * ca / 255;
    const std::uint32_t kg = Component(color.mGreen) * ca / 255;
    const std::uint32_t kb = Component(color.mBlue) * ca / 255;
    // Without partial alpha the source's alpha is not consulted: transparent pixels add too.
    AddShare share = color.IsWhite() ? (partial ? AddShare::kAlpha : AddShare::kPlain)
                                     : (partial ? AddShare::kTintAlpha : AddShare::kTint);
    const PixelKernels& k = Kernels();
    auto draw = [&](auto pixels) {
        SourceRows src(pixels);
        ForEachBlitRow(dest, mWidth, source->mWidth, area, [&](std::uint32_t* d, int s, std::ptrdiff_t) {
            k.addBlit(d, src.Row(s, area.mWidth), area.mWidth, share, kr, kg, kb);
        });
    };
    if (share == AddShare::kAlpha)
    {
        // The alpha-weighted channels of each source pixel are kept with the source, so that
        // a blit only adds.
        share = AddShare::kPlain;
        const std::uint32_t* shares = source->GetAdditiveShares();
        if (source->mColorTable)
            draw(PaletteSource{shares, source->mColorIndices.get()});
        else
            draw(BitsSource{shares});
        return;
    }
    WithSourcePixels(source, draw);
}

} // namespace Vesk
