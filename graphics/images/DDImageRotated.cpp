// The display image's rotated draw and its draw at a fractional position: through the Direct3D
// renderer for the screen image in 3D mode, in software for images with transparent pixels or
// while the display is in 3D mode, otherwise straight onto the locked surface. The surface loops
// sample the source bilinearly in 16.16 fixed point and weight every sample by its own alpha;
// each variant (draw mode, surface layout, source form, white or tinted colour) has its own
// inner loop, chosen once per draw, with the rounding of every pixel kept exactly.
#include "graphics/display/DDInterface.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/DrawBounds.h"
#include "graphics/images/RotatedRows.h"
#include "graphics/images/SourcePixels.h"
#include "graphics/images/SurfaceAccess.h"

namespace Vesk
{

namespace
{

// The sums of one bilinear sample: the alpha shares' total, the inverse weight left to the
// destination and, per channel, the 8-bit values times their shares.
struct Sample
{
    std::uint32_t a;
    std::uint32_t inv;
    std::uint32_t r, g, b;
};

// In the tinted normal-mode loops every share is scaled by the colour's alpha first.
template <bool Tinted, typename Pixels>
inline Sample TakeSample(Pixels pixels, int i, int stride, std::int64_t u, std::int64_t v,
                         std::uint32_t alpha)
{
    const std::uint32_t p[4] = {pixels(i), pixels(i + 1), pixels(i + stride), pixels(i + stride + 1)};
    const BilinearWeights w(u, v);
    Sample s{0, 0, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
    {
        std::uint32_t share = (w.w[k] * (p[k] >> 24)) >> 16;
        if (Tinted)
            share = (share * alpha) >> 8;
        s.a += share;
        s.r += ((p[k] >> 16) & 0xFF) * share;
        s.g += ((p[k] >> 8) & 0xFF) * share;
        s.b += (p[k] & 0xFF) * share;
    }
    s.inv = 256 - s.a;
    return s;
}

// One channel field of the surface: its mask, bit count and shift.
struct Channel
{
    std::uint32_t mask;
    int bits;
    int shift;

    std::uint32_t Kept(std::uint32_t d, std::uint32_t inv) const { return (((d & mask) * inv) >> 8) & mask; }
};

struct Channels
{
    Channels(const LockedSurface& s)
        : red{s.R, s.display->mRedBits, s.display->mRedShift},
          green{s.G, s.display->mGreenBits, s.display->mGreenShift}, blue{s.B, s.display->mBlueBits,
                                                                          s.display->mBlueShift}
    {
    }
    Channel red, green, blue;
};

// ---- The pixel rules ----

struct GenericWhite
{
    Channels c;
    std::uint32_t operator()(std::uint32_t d, const Sample& s) const
    {
        auto field = [&](const Channel& k, std::uint32_t sum) {
            return ((sum >> (16 - k.bits)) << k.shift) + k.Kept(d, s.inv);
        };
        return field(c.red, s.r) | field(c.green, s.g) | field(c.blue, s.b);
    }
};

struct GenericTinted
{
    Channels c;
    std::uint32_t red, green, blue; // the colour's components
    std::uint32_t operator()(std::uint32_t d, const Sample& s) const
    {
        auto field = [&](const Channel& k, std::uint32_t sum, std::uint32_t component) {
            return (((sum * (component + 1)) >> (24 - k.bits)) << k.shift) + k.Kept(d, s.inv);
        };
        // Blue is scaled down first: its sum times the component would reach past 24 bits.
        const std::uint32_t blueField =
            ((((s.b >> 8) * (blue + 1)) >> (16 - c.blue.bits)) << c.blue.shift) + c.blue.Kept(d, s.inv);
        return field(c.red, s.r, red) | field(c.green, s.g, green) | blueField;
    }
};

// Red in bits 16-23, green 8-15, blue 0-7; the top byte is cleared.
struct Rgb888
{
    std::uint32_t operator()(std::uint32_t d, const Sample& s) const
    {
        const std::uint32_t r = ((s.r & 0xFF00) + ((d >> 16) & 0xFF) * s.inv) >> 8;
        const std::uint32_t g = ((s.g & 0xFF00) + ((d >> 8) & 0xFF) * s.inv) >> 8;
        const std::uint32_t b = ((s.b & 0xFF00) + (d & 0xFF) * s.inv) >> 8;
        return (r << 16) | (g << 8) | b;
    }
};

// The spread 16-bit layouts: the destination scaled with one multiply by a 5-bit factor, then
// the premultiplied colour added at each field's precision.
template <bool Green6> struct Spread16
{
    std::uint32_t operator()(std::uint32_t d, const Sample& s) const
    {
        const std::uint32_t mask = Green6 ? kSpreadMask565 : kSpreadMask555;
        const std::uint32_t q = s.inv >> 3;
        const std::uint32_t cr = s.r >> 8, cg = s.g >> 8, cb = s.b >> 8;
        std::uint32_t t = ((((d << 16) | d) & mask) * q >> 5) & mask;
        if (Green6)
            t += ((cg >> 2) << 21) + ((cr >> 3) << 11) + (cb >> 3);
        else
            t += ((cg >> 3) << 21) + ((cr >> 3) << 10) + (cb >> 3);
        return (t | (t >> 16)) & 0xFFFF;
    }
};

// Each channel added through the display's saturation table.
struct Additive
{
    Channels c;
    const int* tables[3]; // red, green, blue
    std::uint32_t factors[3];
    std::uint32_t operator()(std::uint32_t d, const Sample& s) const
    {
        auto field = [&](const Channel& k, std::uint32_t index, int table) {
            return static_cast<std::uint32_t>(tables[table][index + ((d & k.mask) >> k.shift)]) << k.shift;
        };
        const std::uint32_t red = ((s.r >> (16 - c.red.bits)) * factors[0]) >> 8;
        const std::uint32_t green = (s.g * factors[1]) >> (24 - c.green.bits);
        const std::uint32_t blue = (s.b * factors[2]) >> (24 - c.blue.bits);
        return field(c.red, red, 0) | field(c.green, green, 1) | field(c.blue, blue, 2);
    }
};

// The rows of the walk written by one rule, the samples read through one source form.
template <typename Pixel, bool Tinted, typename Pixels, typename Rule>
void RotatedLoop(const LockedSurface& s, const RotatedWalk& walk, Pixels pixels, int origin, int stride,
                 std::uint32_t alpha, Rule rule)
{
    const std::int64_t du = walk.du;
    const std::int64_t dv = walk.dv;
    walk.ForEachRow([&](int destY, int first, int last, std::int64_t u, std::int64_t v) {
        Pixel* d = s.Row<Pixel>(destY) + walk.x0;
        for (int k = first; k <= last; ++k, u += du, v += dv)
        {
            const int i = origin + static_cast<int>(v >> 16) * stride + static_cast<int>(u >> 16);
            d[k] = static_cast<Pixel>(rule(d[k], TakeSample<Tinted>(pixels, i, stride, u, v, alpha)));
        }
    });
}

} // namespace

void DDImage::BlitAtFloat(Image* source, float x, float y, const Rect<int>& srcRect, const Rect<int>& clip,
                          const Color& color, int drawMode)
{
    if (source == nullptr)
        return;
    source->mDrawn = true;
    if (!DrawsThrough3D())
    {
        // A fractional position is the rotated draw at angle 0, which samples bilinearly.
        BlitRotated(source, x, y, srcRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
        return;
    }
    const Rect<double> dest(x, y, srcRect.width, srcRect.height);
    const Rect<double> visible = dest.Intersection(Rect<double>(clip.x, clip.y, clip.width, clip.height));
    // Wholly inside: a plain filtered blit; partly: through the clipping path; outside: nothing.
    if (visible.width == dest.width && visible.height == dest.height)
        mDDInterface->renderer->Blit(source, x, y, srcRect, color, drawMode, kFilterLinear);
    else if (visible.width != 0 && visible.height != 0)
        mDDInterface->renderer->BlitAtFloat(source, x, y, srcRect, clip, color, drawMode);
}

void DDImage::BlitRotated(Image* source, float x, float y, const Rect<int>& srcRect, const Rect<int>& clip,
                          const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    if (source == nullptr)
        return;
    source->mDrawn = true;
    // Video-memory drawing: the surface is not touched by the processor, not even through 3D.
    if (mNoLock)
        return;
    CheckAlpha();
    if (DrawsThrough3D())
    {
        mDDInterface->renderer->BlitRotated(source, x, y, srcRect, clip, color, drawMode, centerX, centerY,
                                            angle);
        return;
    }
    if (mHasPartialAlpha || mHasTransparency || mDDInterface == nullptr || mDDInterface->is3D)
    {
        DrawInSoftware(clip, source, [&] {
            MemoryImage::BlitRotated(source, x, y, srcRect, clip, color, drawMode, angle, centerX, centerY);
        });
        return;
    }
    SurfaceBlitRotated(source, x, y, srcRect, clip, color, drawMode, angle, centerX, centerY);
}

void DDImage::SurfaceBlitRotated(Image* source, float x, float y, const Rect<int>& srcRect,
                                 const Rect<int>& clip, const Color& color, int drawMode, double angle,
                                 float centerX, float centerY)
{
    // A source rectangle reaching outside the source is cut to it, the picture kept in place.
    Rect<int> sr;
    if (!CutRotatedSource(srcRect, source->mWidth, source->mHeight, sr, x, y, centerX, centerY))
        return;
    Rect<double> box;
    if (!RotatedBounds(x, y, sr.width, sr.height, clip, angle, centerX, centerY, box))
        return;
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (src == nullptr)
    {
        SurfaceChanged();
        return;
    }
    src->CheckAlpha();
    const bool palette = src->mColorTable && src->mColorIndices;
    // A source whose pixels are in no memory form (a surface that cannot be read) draws nothing.
    if (!palette && src->GetBits() == nullptr)
        return;

    {
        LockedSurface s(*this, false);
        if (!s.Locked())
            return;
        // Another depth or layout draws nothing, but the memory copies still go.
        if (s.ok)
        {
            const RotatedWalk walk(box, x, y, centerX, centerY, angle, sr.width, sr.height, s.width,
                                   s.height);
            const int stride = src->mWidth;
            const int origin = sr.y * stride + sr.x;
            const ColorParts c(color);
            const bool white = color.IsWhite();
            const bool rgbOrder = gSurfaceRgbOrder;
            const Channels channels(s);

            auto draw = [&](auto pixels) {
                auto loop16 = [&](auto rule, auto tinted) {
                    RotatedLoop<std::uint16_t, decltype(tinted)::value>(s, walk, pixels, origin, stride, c.a,
                                                                        rule);
                };
                auto loop32 = [&](auto rule, auto tinted) {
                    RotatedLoop<std::uint32_t, decltype(tinted)::value>(s, walk, pixels, origin, stride, c.a,
                                                                        rule);
                };
                using Plain = std::false_type;
                using Tinted = std::true_type;
                if (drawMode != DRAWMODE_NORMAL)
                {
                    // Any mode but the normal one adds.
                    const DDInterface& d = *s.display;
                    Additive rule{channels,
                                  {d.redAddTable.data(), d.greenAddTable.data(), d.blueAddTable.data()},
                                  {(c.r * c.a) / 255, (c.g * c.a) / 255, (c.b * c.a) / 255}};
                    if (s.depth == 16)
                        loop16(rule, Plain{});
                    else
                        loop32(rule, Plain{});
                    return;
                }
                if (!white)
                {
                    GenericTinted rule{channels, c.r, c.g, c.b};
                    if (s.depth == 16)
                        loop16(rule, Tinted{});
                    else
                        loop32(rule, Tinted{});
                    return;
                }
                if (s.depth == 32)
                {
                    if (rgbOrder)
                        loop32(Rgb888{}, Plain{});
                    else
                        loop32(GenericWhite{channels}, Plain{});
                    return;
                }
                if (rgbOrder && s.G == 0x07E0)
                    loop16(Spread16<true>{}, Plain{});
                else if (rgbOrder && s.G == 0x03E0)
                    loop16(Spread16<false>{}, Plain{});
                else
                    loop16(GenericWhite{channels}, Plain{});
            };
            if (palette)
                draw(PaletteSource{src->mColorTable.get(), src->mColorIndices.get()});
            else
                draw(BitsSource{src->GetBits()});
        }
    }
    SurfaceChanged();
}

} // namespace Vesk
