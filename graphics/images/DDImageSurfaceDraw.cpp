// Fills and blits straight into a display image's locked surface, normal, additive and
// mirrored, with the integer arithmetic of each pixel layout kept exactly: the rounding of
// every pixel is part of what the program draws. Each layout and tint case has its own inner
// loop; runs of alike source pixels are skipped or copied whole.
#include "graphics/images/DrawBounds.h"
#include "graphics/images/PixelBlend.h"
#include "graphics/images/SourcePixels.h"
#include "graphics/images/SurfaceAccess.h"

#include <algorithm>

namespace Vesk
{

// ---- The locked surface ----

LockedSurface::LockedSurface(DDImage& image, bool mustBeReadable) : mImage(image)
{
    display = image.mDDInterface;
    if (display == nullptr || (mustBeReadable && image.mNoLock))
        return;
    if (image.GetSurface() == nullptr || !image.LockSurface())
        return;
    mLocked = true;
    const Platform::DDSURFACEDESC& desc = image.mLockedSurfaceDesc;
    const Platform::DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    depth = static_cast<int>(pf.dwRGBBitCount);
    R = pf.dwRBitMask;
    G = pf.dwGBitMask;
    B = pf.dwBBitMask;
    mBase = static_cast<std::uint8_t*>(desc.lpSurface);
    mPitch = desc.lPitch;
    width = std::min<int>(image.mWidth, static_cast<int>(desc.dwWidth));
    height = std::min<int>(image.mHeight, static_cast<int>(desc.dwHeight));
    bool displayFormat = display->mBitsPerPixel == depth &&
                         static_cast<std::uint32_t>(display->mRedMask) == R &&
                         static_cast<std::uint32_t>(display->mGreenMask) == G &&
                         static_cast<std::uint32_t>(display->mBlueMask) == B;
    bool narrowChannels = display->mRedBits <= 8 && display->mGreenBits <= 8 && display->mBlueBits <= 8;
    if (!displayFormat || !narrowChannels || mBase == nullptr)
        return;
    if (depth == 32)
        layout = SurfaceLayout::k32;
    else if (depth == 16 && G == 0x07E0 && (R | B) == 0xF81F)
        layout = SurfaceLayout::k565;
    else if (depth == 16 && G == 0x03E0 && (R | B) == 0x7C1F)
        layout = SurfaceLayout::k555;
    else if (depth == 16)
        layout = SurfaceLayout::kOther16;
    else
        return;
    ok = true;
}

LockedSurface::~LockedSurface()
{
    if (mLocked)
        mImage.UnlockSurface();
}

namespace
{

// Calls body(row pointer, first column, count) for every row of a rectangle.
template <typename Pixel, typename Body> void ForRows(const LockedSurface& s, const Rect<int>& r, Body body)
{
    for (int y = r.y; y < r.y + r.height; ++y)
        body(s.Row<Pixel>(y) + r.x, r.width);
}

// The rectangle inside the surface; false when nothing of it is.
bool Clip(const LockedSurface& s, const Rect<int>& rect, Rect<int>& clipped)
{
    clipped = rect.Intersection(Rect<int>(0, 0, s.width, s.height));
    return clipped.width > 0 && clipped.height > 0;
}

// The premultiplied words of a source, read through the accessor of its form.
template <typename Body> void WithPremultiplied(MemoryImage* source, const DDInterface* display, Body body)
{
    const std::uint32_t* words = source->GetPremultipliedBits(display);
    if (words == nullptr)
        return;
    if (source->mColorTable && source->mColorIndices)
        body(PaletteSource{words, source->mColorIndices.get()});
    else
        body(BitsSource{words});
}

// Walks the rows of a blit in runs of the source's run table: at each position the run is the
// table's byte, cut to the pixels left in the row, and its class is its first word's. skip(p)
// leaves a run alone; otherwise whole(p) tells whether the run takes opaque(p) for each pixel
// instead of blend(d, p). Mirrored, source column i of the area lands on the area's column
// width - 1 - i.
template <typename Pixel, bool Mirrored, typename Words, typename Skip, typename Whole, typename Opaque,
          typename Blend>
void RunBlit(const LockedSurface& s, const BlitArea& a, int srcWidth, Words words, const std::uint8_t* runs,
             Skip skip, Whole whole, Opaque opaque, Blend blend)
{
    for (int row = 0; row < a.mHeight; ++row)
    {
        Pixel* d = s.Row<Pixel>(a.mDestY + row) + a.mDestX;
        int si = (a.mSrcY + row) * srcWidth + a.mSrcX;
        auto at = [&](int i) -> Pixel& { return Mirrored ? d[a.mWidth - 1 - i] : d[i]; };
        int i = 0;
        while (i < a.mWidth)
        {
            int run = std::min<int>(std::max<int>(runs[si + i], 1), a.mWidth - i);
            std::uint32_t first = words(si + i);
            if (!skip(first))
            {
                if (whole(first))
                    for (int k = i; k < i + run; ++k)
                        at(k) = static_cast<Pixel>(opaque(words(si + k)));
                else
                    for (int k = i; k < i + run; ++k)
                        at(k) = static_cast<Pixel>(blend(static_cast<std::uint32_t>(at(k)), words(si + k)));
            }
            i += run;
        }
    }
}

// The blend path of the normal blit (and the whole of the mirrored one): white, grey and
// general tints in every layout.
template <bool Mirrored, typename Words>
void SurfaceBlendRuns(const LockedSurface& s, const BlitArea& a, int srcWidth, Words words,
                      const std::uint8_t* runs, const Color& color)
{
    ColorParts c(color);
    std::uint32_t R = s.R, G = s.G, B = s.B;
    auto transparent = [](std::uint32_t p) { return (p >> 24) == 0; };
    bool opaqueColor = c.a == 255;
    auto opaqueRun = [opaqueColor](std::uint32_t p) { return (p >> 24) == 255 && opaqueColor; };
    auto run16 = [&](auto opaque, auto blend) {
        RunBlit<std::uint16_t, Mirrored>(s, a, srcWidth, words, runs, transparent, opaqueRun, opaque, blend);
    };
    auto run32 = [&](auto opaque, auto blend) {
        RunBlit<std::uint32_t, Mirrored>(s, a, srcWidth, words, runs, transparent, opaqueRun, opaque, blend);
    };
    bool spreadLayout = s.layout == SurfaceLayout::k565 || s.layout == SurfaceLayout::k555;
    auto spread = s.layout == SurfaceLayout::k565 ? Spread565 : Spread555;
    std::uint32_t M = s.layout == SurfaceLayout::k565 ? kSpreadMask565 : kSpreadMask555;

    if (color.IsWhite())
    {
        auto low16 = [](std::uint32_t p) { return p & 0xFFFF; };
        if (spreadLayout)
            run16(low16, [=](std::uint32_t d, std::uint32_t p) {
                return (Fold((spread(d) * ((256 - (p >> 24)) >> 3)) >> 5 & M) + p) & 0xFFFF;
            });
        else if (s.layout == SurfaceLayout::kOther16)
            run16(low16, [=](std::uint32_t d, std::uint32_t p) {
                std::uint32_t f = 256 - (p >> 24);
                return (((d & R) * f) >> 8 & R) + (((d & G) * f) >> 8 & G) + (((d & B) * f) >> 8 & B) +
                       (p & 0xFFFF);
            });
        else
            run32([](std::uint32_t p) { return p; },
                  [](std::uint32_t d, std::uint32_t p) {
                      std::uint32_t f = 256 - (p >> 24);
                      return (((d & 0xFF00) * f) >> 8 & 0xFF00) + (((d & 0xFF00FF) * f) >> 8 & 0xFF00FF) + p;
                  });
        return;
    }

    std::uint32_t rt = (c.r * c.a) / 255;
    std::uint32_t gt = (c.g * c.a) / 255;
    std::uint32_t bt = (c.b * c.a) / 255;
    std::uint32_t alpha = c.a;
    auto factor = [alpha](std::uint32_t p) { return 256 - ((p >> 24) * alpha) / 255; };
    bool grey = rt == gt && gt == bt;
    if (grey && spreadLayout)
    {
        std::uint32_t k = rt >> 3;
        run16([=](std::uint32_t p) { return Fold((spread(p) * k) >> 5 & M); },
              [=](std::uint32_t d, std::uint32_t p) {
                  return Fold((spread(p) * k + spread(d) * (factor(p) >> 3)) >> 5 & M);
              });
        return;
    }
    if (grey && s.layout == SurfaceLayout::k32)
    {
        std::uint32_t k = rt;
        run32(
            [=](std::uint32_t p) {
                return (((p & 0xFF00FF) * k) >> 8 & 0xFF00FF) + (((p & 0xFF00) * k) >> 8 & 0xFF00);
            },
            [=](std::uint32_t d, std::uint32_t p) {
                std::uint32_t f = factor(p);
                return (((d & 0xFF00FF) * f + (p & 0xFF00FF) * k) >> 8 & 0xFF00FF) +
                       (((d & 0xFF00) * f + (p & 0xFF00) * k) >> 8 & 0xFF00);
            });
        return;
    }
    auto tintOpaque = [=](std::uint32_t p) {
        return (((p & B) * bt) >> 8 & B) + (((p & G) * gt) >> 8 & G) + (((p & R) * rt) >> 8 & R);
    };
    auto tintBlend = [=](std::uint32_t d, std::uint32_t p) {
        std::uint32_t f = factor(p);
        return (((d & B) * f + (p & B) * bt) >> 8 & B) + (((d & G) * f + (p & G) * gt) >> 8 & G) +
               (((d & R) * f + (p & R) * rt) >> 8 & R);
    };
    if (s.depth == 16)
        run16(tintOpaque, tintBlend);
    else
        run32(tintOpaque, tintBlend);
}

// The additive blit: black runs skipped, every other pixel added with saturation.
template <bool Mirrored, typename Words>
void SurfaceAdditiveRuns(const LockedSurface& s, const BlitArea& a, int srcWidth, Words words,
                         const std::uint8_t* runs, const Color& color)
{
    AddChannels ch(*s.display);
    auto black = [](std::uint32_t p) { return (p & 0xFFFFFF) == 0; };
    auto never = [](std::uint32_t) { return false; };
    auto unused = [](std::uint32_t p) { return p; };
    auto run = [&](auto add) {
        if (s.depth == 16)
            RunBlit<std::uint16_t, Mirrored>(s, a, srcWidth, words, runs, black, never, unused, add);
        else
            RunBlit<std::uint32_t, Mirrored>(s, a, srcWidth, words, runs, black, never, unused, add);
    };
    if (color.IsWhite())
    {
        auto add = [](const AddChannel& c, std::uint32_t d, std::uint32_t p) {
            return static_cast<std::uint32_t>(c.table[((d & c.mask) + (p & c.mask)) >> c.shift]) << c.shift;
        };
        run([=](std::uint32_t d, std::uint32_t p) {
            return add(ch.red, d, p) | add(ch.green, d, p) | add(ch.blue, d, p);
        });
        return;
    }
    ColorParts c(color);
    std::uint32_t rt = (c.r * c.a) / 255;
    std::uint32_t gt = (c.g * c.a) / 255;
    std::uint32_t bt = (c.b * c.a) / 255;
    auto add = [](const AddChannel& c, std::uint32_t t, std::uint32_t d, std::uint32_t p) {
        std::uint32_t index = ((((p & c.mask) >> c.shift) * t) >> 8) + ((d & c.mask) >> c.shift);
        return static_cast<std::uint32_t>(c.table[index]) << c.shift;
    };
    run([=](std::uint32_t d, std::uint32_t p) {
        return add(ch.red, rt, d, p) | add(ch.green, gt, d, p) | add(ch.blue, bt, d, p);
    });
}

// The raw blit: every pixel blended straight from the ARGB bits or the colour table with its
// own alpha; no run table, no skipping.
template <typename Source>
void SurfaceRawBlend(const LockedSurface& s, const BlitArea& a, int srcWidth, Source src)
{
    bool rgbOrder = gSurfaceRgbOrder;
    std::uint32_t R = s.R, G = s.G, B = s.B;
    auto each = [&](auto pixel, auto mix) {
        using Pixel = std::remove_pointer_t<decltype(pixel)>;
        for (int row = 0; row < a.mHeight; ++row)
        {
            Pixel* d = s.Row<Pixel>(a.mDestY + row) + a.mDestX;
            int si = (a.mSrcY + row) * srcWidth + a.mSrcX;
            for (int i = 0; i < a.mWidth; ++i)
                d[i] = static_cast<Pixel>(mix(static_cast<std::uint32_t>(d[i]), src(si + i)));
        }
    };
    // The general form: each channel with its mask and its 8-bit source component.
    auto channels = [=](std::uint32_t d, std::uint32_t sp, bool wide) {
        std::uint32_t A = sp >> 24;
        auto one = [&](std::uint32_t m, std::uint32_t comp) {
            std::uint32_t part = wide ? ((comp * A) >> 8) * m : (comp * A * m) >> 8;
            return (((d & m) * (256 - A) + part + (m >> 1)) >> 8) & m;
        };
        return one(R, (sp >> 16) & 0xFF) + one(G, (sp >> 8) & 0xFF) + one(B, sp & 0xFF);
    };
    if (s.layout == SurfaceLayout::k565 && rgbOrder)
        each(static_cast<std::uint16_t*>(nullptr), [](std::uint32_t d, std::uint32_t sp) {
            std::uint32_t S = ((sp & 0xFC00) << 11) + ((sp >> 3) & 0x1F) + ((sp >> 8) & 0xF800);
            std::uint32_t D = Spread565(d);
            return Fold(((((S - D) * (sp >> 27)) >> 5) + D) & kSpreadMask565);
        });
    else if (s.layout == SurfaceLayout::k555 && rgbOrder)
        each(static_cast<std::uint16_t*>(nullptr), [](std::uint32_t d, std::uint32_t sp) {
            std::uint32_t S = ((sp >> 3) & 0x1F) + ((sp >> 9) & 0x7C00) + ((sp & 0xF800) << 10);
            std::uint32_t D = Spread555(d);
            return Fold(((((S - D) * (sp >> 27)) >> 5) + D) & kSpreadMask555);
        });
    else if (s.depth == 16)
        each(static_cast<std::uint16_t*>(nullptr),
             [=](std::uint32_t d, std::uint32_t sp) { return channels(d, sp, false); });
    else if (rgbOrder)
        each(static_cast<std::uint32_t*>(nullptr), [](std::uint32_t d, std::uint32_t sp) {
            std::uint32_t A = sp >> 24;
            return (((((sp & 0xFF00FF) - (d & 0xFF00FF)) * A >> 8) + (d & 0xFF00FF)) & 0xFF00FF) |
                   (((((sp & 0xFF00) - (d & 0xFF00)) * A >> 8) + (d & 0xFF00)) & 0xFF00);
        });
    else
        each(static_cast<std::uint32_t*>(nullptr),
             [=](std::uint32_t d, std::uint32_t sp) { return channels(d, sp, true); });
}

// The source of a blit: a memory image, marked drawn and with its alpha analysis current.
MemoryImage* BlitSource(Image* source)
{
    if (source == nullptr)
        return nullptr;
    source->mDrawn = true;
    auto* memory = dynamic_cast<MemoryImage*>(source);
    if (memory != nullptr)
        memory->CheckAlpha();
    return memory;
}

} // namespace

// ---- Fills ----

void DDImage::SurfaceFillRect(const Rect<int>& rect, const Color& color)
{
    LockedSurface s(*this, true);
    Rect<int> r;
    if (!s.ok || !Clip(s, rect, r))
        return;
    ColorParts c(color);
    std::uint32_t R = s.R, G = s.G, B = s.B, a = c.a;
    if (s.depth == 16)
    {
        if (a == 255)
        {
            auto v = static_cast<std::uint16_t>((((c.b + 1) * B) >> 8 & B) | (((c.g + 1) * G) >> 8 & G) |
                                                (((c.r + 1) * R) >> 8 & R));
            ForRows<std::uint16_t>(s, r, [v](std::uint16_t* d, int n) { std::fill_n(d, n, v); });
            return;
        }
        auto part = [a](std::uint32_t comp, std::uint32_t m) {
            return ((((comp * a + 128) >> 8) + 1) * m >> 8) & m;
        };
        std::uint32_t S = (part(c.b, B) + part(c.g, G) + part(c.r, R)) & 0xFFFF;
        std::uint32_t f = 256 - a;
        ForRows<std::uint16_t>(s, r, [=](std::uint16_t* d, int n) {
            for (int i = 0; i < n; ++i)
            {
                std::uint32_t p = d[i];
                d[i] =
                    static_cast<std::uint16_t>(S + (((p & R) * f + R) >> 8 & R) +
                                               (((p & G) * f + G) >> 8 & G) + (((p & B) * f + B) >> 8 & B));
            }
        });
        return;
    }
    if (a == 255)
    {
        // No + 1 here: a component of 255 is written as 254.
        std::uint32_t v = ((c.b * B) >> 8 & B) | ((c.g * G) >> 8 & G) | ((c.r * R) >> 8 & R);
        ForRows<std::uint32_t>(s, r, [v](std::uint32_t* d, int n) { std::fill_n(d, n, v); });
        return;
    }
    auto part = [a](std::uint32_t comp, std::uint32_t m) {
        return ((((comp * a + 127) >> 8) + 1) * m >> 8) & m;
    };
    std::uint32_t S = part(c.b, B) + part(c.g, G) + part(c.r, R);
    std::uint32_t f = 256 - a;
    ForRows<std::uint32_t>(s, r, [=](std::uint32_t* d, int n) {
        for (int i = 0; i < n; ++i)
        {
            std::uint32_t p = d[i];
            d[i] = S + ((p & R) * f >> 8 & R) + ((p & G) * f >> 8 & G) + ((p & B) * f >> 8 & B);
        }
    });
}

void DDImage::SurfaceFillRectAdditive(const Rect<int>& rect, const Color& color)
{
    LockedSurface s(*this, true);
    Rect<int> r;
    if (!s.ok || !Clip(s, rect, r))
        return;
    AdditiveColor pixel(*s.display, color);
    if (s.depth == 16)
        ForRows<std::uint16_t>(s, r, [&](std::uint16_t* d, int n) {
            for (int i = 0; i < n; ++i)
                d[i] = static_cast<std::uint16_t>(pixel(d[i]));
        });
    else
        ForRows<std::uint32_t>(s, r, [&](std::uint32_t* d, int n) {
            for (int i = 0; i < n; ++i)
                d[i] = pixel(d[i]);
        });
}

// ---- Blits ----

void DDImage::SurfaceBlit(Image* source, int x, int y, const Rect<int>& srcRect, const Color& color)
{
    MemoryImage* src = BlitSource(source);
    if (src == nullptr)
        return;
    auto* srcDisplay = dynamic_cast<DDImage*>(src);
    bool srcHasSurface = srcDisplay != nullptr && srcDisplay->mSurface != nullptr;
    bool white = color.IsWhite();
    enum class Path
    {
        kRaw,
        kHardware,
        kCopy,
        kBlend,
    };
    Path path = Path::kBlend;
    if (src->mPaletteBlit && !srcHasSurface && !mNoLock && white)
        path = Path::kRaw;
    else if (!src->mHasPartialAlpha && white && srcHasSurface && (mVideoMemory || !srcDisplay->mVideoMemory))
        path = Path::kHardware;
    else if (!src->mHasPartialAlpha && white)
        path = Path::kCopy;

    if (path == Path::kHardware)
    {
        BltSurface(srcDisplay, x, y, srcRect);
        return;
    }
    // The source's forms are made before this surface is locked.
    const std::uint8_t* runs = path == Path::kBlend ? src->GetNormalRunTable() : nullptr;
    if (path == Path::kRaw && !src->mColorTable)
        src->GetBits();
    else if (path != Path::kRaw)
        src->GetPremultipliedBits(mDDInterface);

    LockedSurface s(*this, true);
    BlitArea a;
    if (!s.ok || !ClipBlit(s.width, s.height, src->mWidth, src->mHeight, x, y, srcRect, a))
        return;
    int srcWidth = src->mWidth;
    if (path == Path::kRaw)
    {
        WithSourcePixels(src, [&](auto pixels) { SurfaceRawBlend(s, a, srcWidth, pixels); });
        return;
    }
    if (path == Path::kBlend)
    {
        WithPremultiplied(src, mDDInterface,
                          [&](auto words) { SurfaceBlendRuns<false>(s, a, srcWidth, words, runs, color); });
        return;
    }
    // Opaque and see-through pixels only, no tint: the words are copied, the see-through ones
    // skipped.
    bool skipClear = src->mHasTransparency;
    WithPremultiplied(src, mDDInterface, [&](auto words) {
        auto copy = [&](auto* pixelType) {
            using Pixel = std::remove_pointer_t<decltype(pixelType)>;
            for (int row = 0; row < a.mHeight; ++row)
            {
                Pixel* d = s.Row<Pixel>(a.mDestY + row) + a.mDestX;
                int si = (a.mSrcY + row) * srcWidth + a.mSrcX;
                for (int i = 0; i < a.mWidth; ++i)
                {
                    std::uint32_t p = words(si + i);
                    if (!skipClear || (p >> 24) != 0)
                        d[i] = static_cast<Pixel>(p);
                }
            }
        };
        if (s.depth == 16)
            copy(static_cast<std::uint16_t*>(nullptr));
        else
            copy(static_cast<std::uint32_t*>(nullptr));
    });
}

void DDImage::SurfaceBlitAdditive(Image* source, int x, int y, const Rect<int>& srcRect, const Color& color)
{
    MemoryImage* src = BlitSource(source);
    if (src == nullptr)
        return;
    const std::uint8_t* runs = src->GetAdditiveRunTable(mDDInterface);
    LockedSurface s(*this, true);
    BlitArea a;
    if (!s.ok || runs == nullptr || !ClipBlit(s.width, s.height, src->mWidth, src->mHeight, x, y, srcRect, a))
        return;
    WithPremultiplied(src, mDDInterface,
                      [&](auto words) { SurfaceAdditiveRuns<false>(s, a, src->mWidth, words, runs, color); });
}

void DDImage::SurfaceBlitMirrored(Image* source, int x, int y, const Rect<int>& srcRect, const Color& color)
{
    MemoryImage* src = BlitSource(source);
    if (src == nullptr)
        return;
    const std::uint8_t* runs = src->GetNormalRunTable();
    src->GetPremultipliedBits(mDDInterface);
    LockedSurface s(*this, true);
    BlitArea a;
    if (!s.ok || runs == nullptr ||
        !ClipBlitMirrored(s.width, s.height, src->mWidth, src->mHeight, x, y, srcRect, a))
        return;
    WithPremultiplied(src, mDDInterface,
                      [&](auto words) { SurfaceBlendRuns<true>(s, a, src->mWidth, words, runs, color); });
}

void DDImage::SurfaceBlitMirroredAdditive(Image* source, int x, int y, const Rect<int>& srcRect,
                                          const Color& color)
{
    MemoryImage* src = BlitSource(source);
    if (src == nullptr)
        return;
    const std::uint8_t* runs = src->GetAdditiveRunTable(mDDInterface);
    LockedSurface s(*this, true);
    BlitArea a;
    if (!s.ok || runs == nullptr ||
        !ClipBlitMirrored(s.width, s.height, src->mWidth, src->mHeight, x, y, srcRect, a))
        return;
    WithPremultiplied(src, mDDInterface,
                      [&](auto words) { SurfaceAdditiveRuns<true>(s, a, src->mWidth, words, runs, color); });
}

} // namespace Vesk
