// The display image's stretched draws, plain and mirrored: through the Direct3D renderer for the
// screen image in 3D mode, otherwise on the surface. The point-sampled draw steps through the
// source in 16.16 fixed point over the premultiplied form, one row of samples at a time, and
// blends each row with the row kernels; a display-image source without partly transparent
// pixels, drawn white in normal mode, is scaled by a DirectDraw blit instead. The smooth draw
// filters into a temporary image and blits that, or draws in software onto images with
// transparent pixels and while the display is in 3D mode.
#include "graphics/display/DDInterface.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/DrawBounds.h"
#include "graphics/images/PixelKernels.h"
#include "graphics/images/SurfaceAccess.h"

#include <vector>

namespace Vesk
{

using namespace Platform;

namespace
{

// The 32-bit kernels' layout: whole bytes, and the display's channels 8 bits wide.
bool ByteLayout(const LockedSurface& s)
{
    return ByteChannels(s) && s.display->mRedBits == 8 && s.display->mGreenBits == 8 &&
           s.display->mBlueBits == 8;
}

// Calls span(first, count) for every run of the row's samples that is drawn: samples that the
// rule leaves alone are skipped, so that the kernels see only pixels to change.
template <typename Skip, typename Span>
void ForDrawnRuns(const std::uint32_t* samples, int n, Skip skip, Span span)
{
    int i = 0;
    while (i < n)
    {
        while (i < n && skip(samples[i]))
            ++i;
        const int first = i;
        while (i < n && !skip(samples[i]))
            ++i;
        if (i > first)
            span(first, i - first);
    }
}

} // namespace

void DDImage::BlitStretched(Image* source, const Rect<int>& destRect, const Rect<int>& srcRect,
                            const Rect<int>& clip, const Color& color, int drawMode, bool fastStretch)
{
    if (source == nullptr)
        return;
    source->mDrawn = true;
    CheckAlpha();
    if (DrawsThrough3D())
    {
        mDDInterface->renderer->BlitStretched(source, destRect, srcRect, clip, color, drawMode, fastStretch,
                                              false);
        return;
    }
    // A source rectangle reaching outside the source is cut to it, the destination by the same
    // share; nothing is drawn past this image.
    Rect<int> src = srcRect;
    Rect<int> dest = destRect;
    Rect<int> clipped;
    Rect<double> area;
    const Rect<int> inside = clip.Intersection(Rect<int>(0, 0, mWidth, mHeight));
    if (!ClipStretchSource(source->mWidth, source->mHeight, src, dest) ||
        !StretchClip(dest, src, inside, clipped, area) || clipped.width <= 0 || clipped.height <= 0)
        return;

    if (fastStretch)
    {
        auto* display = dynamic_cast<DDImage*>(source);
        if (display != nullptr && color.IsWhite() && drawMode == DRAWMODE_NORMAL &&
            !display->mHasPartialAlpha && display->GetSurface() != nullptr)
        {
            RECT to{clipped.x, clipped.y, clipped.x + clipped.width, clipped.y + clipped.height};
            RECT from{TruncToInt(area.x), TruncToInt(area.y), TruncToInt(area.x + area.width),
                      TruncToInt(area.y + area.height)};
            if (BltSurfaceRects(display, to, from))
                SurfaceChanged();
            return;
        }
        if (dynamic_cast<MemoryImage*>(source) == nullptr)
        {
            SurfaceChanged();
            return;
        }
        SurfaceBlitStretchedFast(source, clipped, area, color, drawMode, false);
        return;
    }

    if (!mHasPartialAlpha && !mHasTransparency && mDDInterface != nullptr && !mDDInterface->is3D)
    {
        // Filtered once into an image of the visible part, which the ordinary blit then draws.
        MemoryImage filtered(mApp);
        filtered.Create(clipped.width, clipped.height);
        filtered.BlitStretchedSmooth(source, Rect<int>(0, 0, clipped.width, clipped.height), area);
        Blit(&filtered, clipped.x, clipped.y, Rect<int>(0, 0, clipped.width, clipped.height), color,
             drawMode);
        SurfaceChanged();
        return;
    }
    DrawInSoftware(clipped, source, [&] {
        MemoryImage::BlitStretched(source, destRect, srcRect, clip, color, drawMode, false);
    });
}

void DDImage::BlitStretchedMirrored(Image* source, const Rect<int>& destRect, const Rect<int>& srcRect,
                                    const Rect<int>& clip, const Color& color, int drawMode, bool fastStretch)
{
    if (source == nullptr)
        return;
    source->mDrawn = true;
    CheckAlpha();
    if (DrawsThrough3D())
    {
        mDDInterface->renderer->BlitStretched(source, destRect, srcRect, clip, color, drawMode, fastStretch,
                                              true);
        return;
    }
    // The source is cut as seen in the mirror: a cut on its left shows on the destination's right.
    const int srcWidth = source->mWidth;
    Rect<int> src(srcWidth - srcRect.x - srcRect.width, srcRect.y, srcRect.width, srcRect.height);
    Rect<int> dest = destRect;
    if (!ClipStretchSource(srcWidth, source->mHeight, src, dest))
        return;
    src.x = srcWidth - src.x - src.width;
    Rect<int> clipped;
    Rect<double> area;
    if (!StretchClipMirrored(dest, src, clip.Intersection(Rect<int>(0, 0, mWidth, mHeight)), clipped, area) ||
        clipped.width <= 0 || clipped.height <= 0)
        return;
    if (dynamic_cast<MemoryImage*>(source) == nullptr)
    {
        SurfaceChanged();
        return;
    }
    // The mirrored draw has only the point-sampled loops, whatever the fast flag says.
    SurfaceBlitStretchedFast(source, clipped, area, color, drawMode, true);
}

void DDImage::SurfaceBlitStretchedFast(Image* source, const Rect<int>& clipped, const Rect<double>& area,
                                       const Color& color, int drawMode, bool mirrored)
{
    auto* src = static_cast<MemoryImage*>(source);
    src->CheckAlpha();
    const std::uint32_t* words = src->GetPremultipliedBits(mDDInterface);
    if (words == nullptr)
        return;
    const std::uint8_t* indices = src->mColorTable ? src->mColorIndices.get() : nullptr;
    const int srcWidth = src->mWidth;
    const int srcHeight = src->mHeight;
    {
        LockedSurface s(*this, false);
        if (!s.Locked())
            return;
        if (s.ok && clipped.x + clipped.width <= s.width && clipped.y + clipped.height <= s.height)
        {
            const std::int64_t su0 = TruncToInt(area.x * 65536);
            std::int64_t sv = TruncToInt(area.y * 65536);
            const std::int64_t du = TruncToInt(area.width * 65536 / clipped.width);
            const std::int64_t dv = TruncToInt(area.height * 65536 / clipped.height);
            const PixelKernels& k = Kernels();
            const ColorParts c(color);
            const bool white = color.IsWhite();
            const bool additive = drawMode != DRAWMODE_NORMAL;
            const bool bytes = s.depth == 32 && ByteLayout(s);
            const std::uint32_t ct[3] = {(c.r * c.a) / 255, (c.g * c.a) / 255, (c.b * c.a) / 255};
            const Layout16 layout = LayoutOf(s);
            const std::uint32_t masks[3] = {s.B, s.G, s.R};
            const std::uint32_t factors[3] = {ct[2], ct[1], ct[0]};
            const DDInterface& display = *s.display;
            struct Field
            {
                std::uint32_t mask;
                int shift;
                const int* table;
                std::uint32_t factor;
            };
            const Field fields[3] = {{s.R, display.mRedShift, display.redAddTable.data(), ct[0]},
                                     {s.G, display.mGreenShift, display.greenAddTable.data(), ct[1]},
                                     {s.B, display.mBlueShift, display.blueAddTable.data(), ct[2]}};
            const std::uint32_t tint =
                (ct[0] << display.mRedShift) | (ct[1] << display.mGreenShift) | (ct[2] << display.mBlueShift);

            thread_local std::vector<std::uint32_t> row;
            row.resize(static_cast<std::size_t>(clipped.width));
            const int n = clipped.width;
            auto transparent = [](std::uint32_t p) { return (p >> 24) == 0; };
            auto black = [](std::uint32_t p) { return p == 0; };
            auto faded = [&](std::uint32_t p) { return ((p >> 24) * c.a) / 255 == 0; };

            for (int r = 0; r < clipped.height; ++r, sv += dv)
            {
                // The samples of the row, left to right as they land on the destination.
                const int line = std::min<int>(static_cast<int>(sv >> 16), srcHeight - 1);
                const std::size_t base = static_cast<std::size_t>(line) * srcWidth;
                std::int64_t su = su0;
                for (int j = 0; j < n; ++j, su += du)
                {
                    const std::size_t i = base + std::min<int>(static_cast<int>(su >> 16), srcWidth - 1);
                    row[mirrored ? n - 1 - j : j] = indices != nullptr ? words[indices[i]] : words[i];
                }
                const int y = clipped.y + r;
                std::uint16_t* d16 = s.depth == 16 ? s.Row<std::uint16_t>(y) + clipped.x : nullptr;
                std::uint32_t* d32 = s.depth == 32 ? s.Row<std::uint32_t>(y) + clipped.x : nullptr;
                const std::uint32_t* p = row.data();

                if (!additive && white)
                {
                    ForDrawnRuns(p, n, transparent, [&](int at, int count) {
                        if (bytes)
                        {
                            k.surfaceBlend32(d32 + at, p + at, count);
                            return;
                        }
                        for (int i = at; i < at + count; ++i)
                        {
                            const std::uint32_t d = d16 != nullptr ? d16[i] : d32[i];
                            const std::uint32_t f = 256 - (p[i] >> 24);
                            std::uint32_t out = p[i];
                            for (const Field& field : fields)
                                out += (((d & field.mask) * f) >> 8) & field.mask;
                            if (d16 != nullptr)
                                d16[i] = static_cast<std::uint16_t>(out);
                            else
                                d32[i] = out;
                        }
                    });
                }
                else if (!additive)
                {
                    ForDrawnRuns(p, n, faded, [&](int at, int count) {
                        if (d16 != nullptr)
                            k.surfaceTint16(d16 + at, p + at, count, masks, factors, c.a, false);
                        else
                            k.surfaceTint32(d32 + at, p + at, count, masks, factors, c.a, false);
                    });
                }
                else
                {
                    ForDrawnRuns(p, n, black, [&](int at, int count) {
                        if (d16 != nullptr)
                        {
                            k.surfaceAdd16(d16 + at, p + at, count, layout, ct[0], ct[1], ct[2], !white);
                            return;
                        }
                        if (bytes)
                        {
                            if (white)
                                k.surfaceAdd32(d32 + at, p + at, count);
                            else
                                k.surfaceAdd32Tint(d32 + at, p + at, count, tint);
                            return;
                        }
                        for (int i = at; i < at + count; ++i)
                        {
                            std::uint32_t out = 0;
                            for (const Field& field : fields)
                            {
                                const std::uint32_t share =
                                    white ? (p[i] & field.mask) >> field.shift
                                          : (((p[i] & field.mask) >> field.shift) * field.factor) >> 8;
                                out |= static_cast<std::uint32_t>(
                                           field.table[share + ((d32[i] & field.mask) >> field.shift)])
                                       << field.shift;
                            }
                            d32[i] = out;
                        }
                    });
                }
            }
        }
    }
    SurfaceChanged();
}

} // namespace Vesk
