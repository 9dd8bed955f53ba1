// Fills and blits straight into a display image's locked surface, normal, additive and
// mirrored, with the integer arithmetic of each pixel layout kept exactly: the rounding of
// every pixel is part of what the program draws. Each layout and tint case has its own inner
// loop; runs of alike source pixels are skipped or copied whole.
#include "graphics/images/DrawBounds.h"
#include "graphics/images/PixelBlend.h"
#include "graphics/images/PixelKernels.h"
#include "graphics/images/SourcePixels.h"
#include "graphics/images/SurfaceAccess.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Vesk
{

// ---- The locked surface ----

LockedSurface::LockedSurface(DDImage& image, bool mustBeReadable) : mImage(image)
{
    // The display is stored before the first early return and the surface format only after a
    // successful lock, so the format fields describe the surface only once Locked() is true, and
    // they fit the loops only once ok is true.
    display = image.mDDInterface;
    // Callers that pass true refuse an image marked mNoLock here, before the surface is touched.
    // Callers that pass false leave that check to themselves.
    if (display == nullptr || (mustBeReadable && image.mNoLock))
        return;
    if (image.GetSurface() == nullptr || !image.LockSurface())
        return;
    // Set as soon as the lock succeeds and before the format is checked. A surface can therefore
    // be locked and still not ok, and the destructor must release it in that case too.
    mLocked = true;
    const Platform::DDSURFACEDESC& desc = image.mLockedSurfaceDesc;
    const Platform::DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    depth = static_cast<int>(pf.dwRGBBitCount);
    R = pf.dwRBitMask;
    G = pf.dwGBitMask;
    B = pf.dwBBitMask;
    mBase = static_cast<std::uint8_t*>(desc.lpSurface);
    mPitch = desc.lPitch;
    // The smaller of the image's size and the surface's own size. The drawing code clips against
    // this pair and its loops test no bounds afterwards, so these two values are what keep them
    // inside the locked memory.
    width = std::min<int>(image.mWidth, static_cast<int>(desc.dwWidth));
    height = std::min<int>(image.mHeight, static_cast<int>(desc.dwHeight));
    // The blits copy or add the source's premultiplied words without converting them, and those
    // words are asked for in the display's format. A surface with other masks or another depth
    // would get wrong colours, so it is not accepted.
    bool displayFormat = display->mBitsPerPixel == depth &&
                         static_cast<std::uint32_t>(display->mRedMask) == R &&
                         static_cast<std::uint32_t>(display->mGreenMask) == G &&
                         static_cast<std::uint32_t>(display->mBlueMask) == B;
    // The additive fill shifts components right by 8 minus the channel's bit count, which would be
    // a negative shift for a wider channel.
    bool narrowChannels = display->mRedBits <= 8 && display->mGreenBits <= 8 && display->mBlueBits <= 8;
    if (!displayFormat || !narrowChannels || mBase == nullptr)
        return;
    // Red and blue are tested together, so k565 and k555 also accept the two swapped. Code that
    // depends on which of them is in the high bits has to check gSurfaceRgbOrder as well, as the
    // raw blend does. Depths other than 16 and 32 leave ok unset.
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

// Releases the lock when the object goes out of scope, so the early returns of the drawing methods
// need no unlock of their own. Nothing is released when the constructor gave up before locking.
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
    // The body gets a pointer already moved to the rectangle's first column. The rectangle must
    // have gone through Clip first, since neither this loop nor the bodies check it.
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
    // For a palette source the words are the premultiplied colour table and are looked up through
    // the indices; otherwise there is one word per pixel. The body must accept both accessor
    // types, and it is not called at all when there are no words.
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
// leaves a run alone; otherwise whole(p) tells whether the run goes to opaque(d, words, n)
// instead of blend(d, words, n), which draw a span of the row. Mirrored, source column i of
// the area lands on the area's column width - 1 - i: the run's words are reversed first.
template <typename Pixel, bool Mirrored, typename Words, typename Skip, typename Whole, typename Opaque,
          typename Blend>
void RunBlit(const LockedSurface& s, const BlitArea& a, int srcWidth, Words words, const std::uint8_t* runs,
             Skip skip, Whole whole, Opaque opaque, Blend blend)
{
    SourceRows src(words);
    // Kept between calls, one per thread, so that reversing a run does not allocate each time. Its
    // contents are valid only until the next run is reversed.
    thread_local std::vector<std::uint32_t> reversed;
    for (int row = 0; row < a.mHeight; ++row)
    {
        Pixel* d = s.Row<Pixel>(a.mDestY + row) + a.mDestX;
        int si = (a.mSrcY + row) * srcWidth + a.mSrcX;
        int i = 0;
        while (i < a.mWidth)
        {
            // The lower bound of 1 keeps the walk moving if the table holds 0, which would
            // otherwise loop forever. The upper bound stops at the row's end: a byte of 12 with 5
            // pixels left gives a run of 5. A clipped blit can start in the middle of a run, so
            // the table must hold a usable length at each position, not just where a run begins.
            int run = std::min<int>(std::max<int>(runs[si + i], 1), a.mWidth - i);
            const std::uint32_t* p = src.Row(si + i, run);
            // The first word decides for the whole run. This is right only if the run table groups
            // pixels that skip and whole would answer alike; a table built for another rule would
            // drop or overwrite pixels.
            std::uint32_t first = p[0];
            if (!skip(first))
            {
                Pixel* span = d + i;
                if (Mirrored)
                {
                    reversed.resize(static_cast<std::size_t>(run));
                    for (int k = 0; k < run; ++k)
                        reversed[k] = p[run - 1 - k];
                    p = reversed.data();
                    // With a width of 10, a run of 3 at i = 2 covers source columns 2, 3 and 4,
                    // which land on 7, 6 and 5. The span starts at 10 - 2 - 3 = 5, and the
                    // reversed words put column 4 there first.
                    span = d + (a.mWidth - i - run);
                }
                if (whole(first))
                    opaque(span, p, run);
                else
                    blend(span, p, run);
            }
            i += run;
        }
    }
}

// A span kernel of one pixel formula, for the layouts the row kernels leave out.
template <typename Pixel, typename Formula> auto EachPixel(Formula formula)
{
    // The formula is captured by value because the returned kernel outlives this call's argument.
    // The destination is widened to 32 unsigned bits first, so the formula's products are not
    // formed in signed int, and the result is cut back to the pixel's width.
    return [formula](Pixel* d, const std::uint32_t* p, int n) {
        for (int k = 0; k < n; ++k)
            d[k] = static_cast<Pixel>(formula(static_cast<std::uint32_t>(d[k]), p[k]));
    };
}

// The blend path of the normal blit (and the whole of the mirrored one): white, grey and
// general tints in every layout.
template <bool Mirrored, typename Words>
void SurfaceBlendRuns(const LockedSurface& s, const BlitArea& a, int srcWidth, Words words,
                      const std::uint8_t* runs, const Color& color)
{
    const PixelKernels& k = Kernels();
    ColorParts c(color);
    std::uint32_t R = s.R, G = s.G, B = s.B;
    const Layout16 layout = LayoutOf(s);
    auto transparent = [](std::uint32_t p) { return (p >> 24) == 0; };
    bool opaqueColor = c.a == 255;
    // A run may replace the destination only when both the source pixels and the tint are fully
    // opaque. With a tint alpha of 254 even solid source pixels go through the blend kernel.
    auto opaqueRun = [opaqueColor](std::uint32_t p) { return (p >> 24) == 255 && opaqueColor; };
    // The pixel type must match the surface depth, because it sets the step between columns. Both
    // helpers skip runs with alpha 0, so the kernels passed to them need no test for see-through
    // pixels.
    auto run16 = [&](auto opaque, auto blend) {
        RunBlit<std::uint16_t, Mirrored>(s, a, srcWidth, words, runs, transparent, opaqueRun, opaque, blend);
    };
    auto run32 = [&](auto opaque, auto blend) {
        RunBlit<std::uint32_t, Mirrored>(s, a, srcWidth, words, runs, transparent, opaqueRun, opaque, blend);
    };
    bool spreadLayout = s.layout == SurfaceLayout::k565 || s.layout == SurfaceLayout::k555;

    if (color.IsWhite())
    {
        // The last argument turns off the kernel's own skipping of see-through pixels, which
        // RunBlit has already done by runs.
        auto low16 = [&](std::uint16_t* d, const std::uint32_t* p, int n) {
            k.surfaceCopy16(d, p, n, false);
        };
        if (spreadLayout)
            run16(low16, [&](std::uint16_t* d, const std::uint32_t* p, int n) {
                k.surfaceBlendSpread16(d, p, n, layout);
            });
        else if (s.layout == SurfaceLayout::kOther16)
            run16(low16, EachPixel<std::uint16_t>([=](std::uint32_t d, std::uint32_t p) {
                      // The source word already carries its colour times its alpha, so it is added
                      // unscaled and only the destination is weighted. At alpha 128 the factor is
                      // 128, and a 5-bit field of 31 keeps 31 * 128 >> 8 = 15. Each field is
                      // masked after its shift so that its fraction does not fall into the field
                      // below.
                      std::uint32_t f = 256 - (p >> 24);
                      return (((d & R) * f) >> 8 & R) + (((d & G) * f) >> 8 & G) + (((d & B) * f) >> 8 & B) +
                             (p & 0xFFFF);
                  }));
        else
            run32([&](std::uint32_t* d, const std::uint32_t* p, int n) { k.surfaceCopy32(d, p, n, false); },
                  [&](std::uint32_t* d, const std::uint32_t* p, int n) { k.surfaceBlend32(d, p, n); });
        return;
    }

    // The source words hold only their own alpha, so the tint's alpha is folded into its
    // components here. A component of 200 at alpha 128 becomes 25600 / 255 = 100.
    std::uint32_t rt = (c.r * c.a) / 255;
    std::uint32_t gt = (c.g * c.a) / 255;
    std::uint32_t bt = (c.b * c.a) / 255;
    std::uint32_t alpha = c.a;
    // Compared after the alpha has been folded in, so colours that become equal by rounding also
    // take the single-factor kernels, where one multiplier serves all three channels.
    bool grey = rt == gt && gt == bt;
    if (grey && spreadLayout)
    {
        // The spread kernels take a 5-bit factor, so the low three bits of the tint are dropped:
        // 100 becomes 12. The 32-bit grey kernel below gets the full 8-bit value.
        std::uint32_t kk = rt >> 3;
        run16([&](std::uint16_t* d, const std::uint32_t* p,
                  int n) { k.surfaceGreySpread16(d, p, n, layout, kk, alpha, true); },
              [&](std::uint16_t* d, const std::uint32_t* p, int n) {
                  k.surfaceGreySpread16(d, p, n, layout, kk, alpha, false);
              });
        return;
    }
    if (grey && s.layout == SurfaceLayout::k32)
    {
        run32([&](std::uint32_t* d, const std::uint32_t* p,
                  int n) { k.surfaceGrey32(d, p, n, rt, alpha, true); },
              [&](std::uint32_t* d, const std::uint32_t* p, int n) {
                  k.surfaceGrey32(d, p, n, rt, alpha, false);
              });
        return;
    }
    // Both arrays run blue, green, red and are paired by index, so a change of order in one must
    // be made in the other. Grey tints on kOther16 surfaces also end up here, since the spread
    // kernel does not cover that layout.
    const std::uint32_t masks[3] = {B, G, R};
    const std::uint32_t factors[3] = {bt, gt, rt};
    if (s.depth == 16)
        run16([&](std::uint16_t* d, const std::uint32_t* p,
                  int n) { k.surfaceTint16(d, p, n, masks, factors, alpha, true); },
              [&](std::uint16_t* d, const std::uint32_t* p, int n) {
                  k.surfaceTint16(d, p, n, masks, factors, alpha, false);
              });
    else
        run32([&](std::uint32_t* d, const std::uint32_t* p,
                  int n) { k.surfaceTint32(d, p, n, masks, factors, alpha, true); },
              [&](std::uint32_t* d, const std::uint32_t* p, int n) {
                  k.surfaceTint32(d, p, n, masks, factors, alpha, false);
              });
}

// The additive blit: black runs skipped, every other pixel added with saturation.
template <bool Mirrored, typename Words>
void SurfaceAdditiveRuns(const LockedSurface& s, const BlitArea& a, int srcWidth, Words words,
                         const std::uint8_t* runs, const Color& color)
{
    const PixelKernels& k = Kernels();
    // Adding black changes nothing, so such runs can be skipped whatever their alpha. The top byte
    // is left out of the test because it holds the alpha and not colour.
    auto black = [](std::uint32_t p) { return (p & 0xFFFFFF) == 0; };
    auto never = [](std::uint32_t) { return false; };
    auto unused = [](auto*, const std::uint32_t*, int) {};
    auto run = [&](auto add16, auto add32) {
        if (s.depth == 16)
            RunBlit<std::uint16_t, Mirrored>(s, a, srcWidth, words, runs, black, never, unused, add16);
        else
            RunBlit<std::uint32_t, Mirrored>(s, a, srcWidth, words, runs, black, never, unused, add32);
    };
    const Layout16 layout = LayoutOf(s);
    // The display's saturation tables hold min(i, channel maximum), which the kernels compute;
    // they take channels of whole bytes on 32-bit surfaces.
    const bool bytes = ByteChannels(s) && s.display->mRedBits == 8 && s.display->mGreenBits == 8 &&
                       s.display->mBlueBits == 8;
    AddChannels ch(*s.display);
    ColorParts c(color);
    const bool white = color.IsWhite();
    // 256 is the neutral factor, since x * 256 >> 8 gives x back. A factor of 255 would turn 255
    // into 65025 >> 8 = 254 and darken an untinted draw.
    std::uint32_t rt = white ? 256 : (c.r * c.a) / 255;
    std::uint32_t gt = white ? 256 : (c.g * c.a) / 255;
    std::uint32_t bt = white ? 256 : (c.b * c.a) / 255;
    auto add16 = [&](std::uint16_t* d, const std::uint32_t* p, int n) {
        k.surfaceAdd16(d, p, n, layout, rt, gt, bt, !white);
    };
    if (bytes)
    {
        // One factor per byte. The value is used only for tinted draws, where each factor is at
        // most 255; the neutral 256 of a white draw needs nine bits and would spill into the
        // neighbouring channel.
        std::uint32_t tint = (rt << ch.red.shift) | (gt << ch.green.shift) | (bt << ch.blue.shift);
        run(add16, [&](std::uint32_t* d, const std::uint32_t* p, int n) {
            if (white)
                k.surfaceAdd32(d, p, n);
            else
                k.surfaceAdd32Tint(d, p, n, tint);
        });
        return;
    }
    if (white)
    {
        // The two fields are added in place and shifted down afterwards, so the index can reach
        // twice the channel's maximum and the table must be that long. In an 8-bit channel 200 +
        // 100 gives index 300, which the table turns into 255.
        auto one = [](const AddChannel& c, std::uint32_t d, std::uint32_t p) {
            return static_cast<std::uint32_t>(c.table[((d & c.mask) + (p & c.mask)) >> c.shift]) << c.shift;
        };
        run(add16, EachPixel<std::uint32_t>([=](std::uint32_t d, std::uint32_t p) {
                return one(ch.red, d, p) | one(ch.green, d, p) | one(ch.blue, d, p);
            }));
        return;
    }
    // The source field is shifted down before it is multiplied, which keeps the product small
    // wherever the channel lies in the word. For 200 at factor 100 the share is 20000 >> 8 = 78;
    // over a destination of 200 the index is 278, and an 8-bit table gives 255.
    auto one = [](const AddChannel& c, std::uint32_t t, std::uint32_t d, std::uint32_t p) {
        std::uint32_t index = ((((p & c.mask) >> c.shift) * t) >> 8) + ((d & c.mask) >> c.shift);
        return static_cast<std::uint32_t>(c.table[index]) << c.shift;
    };
    run(add16, EachPixel<std::uint32_t>([=](std::uint32_t d, std::uint32_t p) {
            return one(ch.red, rt, d, p) | one(ch.green, gt, d, p) | one(ch.blue, bt, d, p);
        }));
}

// The raw blit: every pixel blended straight from the ARGB bits or the colour table with its
// own alpha; no run table, no skipping.
template <typename Source>
void SurfaceRawBlend(const LockedSurface& s, const BlitArea& a, int srcWidth, Source src)
{
    bool rgbOrder = gSurfaceRgbOrder;
    std::uint32_t R = s.R, G = s.G, B = s.B;
    // The first argument is a null pointer that only carries the pixel type and is never
    // dereferenced. Unlike RunBlit, this loop reads and writes back each pixel of the area,
    // see-through ones included.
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
            // The order of the steps avoids overflow. With a 16-bit mask 255 * 255 * 0xF800 still
            // fits in 32 bits, so the shift can come last and keep more precision. With a mask
            // such as 0xFF0000 it would not fit, so component and alpha are reduced to 8 bits
            // first.
            std::uint32_t part = wide ? ((comp * A) >> 8) * m : (comp * A * m) >> 8;
            return (((d & m) * (256 - A) + part + (m >> 1)) >> 8) & m;
        };
        return one(R, (sp >> 16) & 0xFF) + one(G, (sp >> 8) & 0xFF) + one(B, sp & 0xFF);
    };
    if (s.layout == SurfaceLayout::k565 && rgbOrder)
        each(static_cast<std::uint16_t*>(nullptr), [](std::uint32_t d, std::uint32_t sp) {
            // Green goes to bits 21-26, red to 11-15 and blue to 0-4, matching the spread
            // destination. The gaps leave each field five spare bits for the product with the
            // 5-bit alpha, so one multiply blends all three. The weight ends at 31 of 32: blue 31
            // at full alpha over 0 gives 961 >> 5 = 30.
            std::uint32_t S = ((sp & 0xFC00) << 11) + ((sp >> 3) & 0x1F) + ((sp >> 8) & 0xF800);
            std::uint32_t D = Spread565(d);
            return Fold(((((S - D) * (sp >> 27)) >> 5) + D) & kSpreadMask565);
        });
    else if (s.layout == SurfaceLayout::k555 && rgbOrder)
        each(static_cast<std::uint16_t*>(nullptr), [](std::uint32_t d, std::uint32_t sp) {
            // The same blend with five bits of green: green goes to bits 21-25, red to 10-14 and
            // blue to 0-4. The shifts and the mask belong together and have to change together.
            std::uint32_t S = ((sp >> 3) & 0x1F) + ((sp >> 9) & 0x7C00) + ((sp & 0xF800) << 10);
            std::uint32_t D = Spread555(d);
            return Fold(((((S - D) * (sp >> 27)) >> 5) + D) & kSpreadMask555);
        });
    else if (s.depth == 16)
        each(static_cast<std::uint16_t*>(nullptr),
             [=](std::uint32_t d, std::uint32_t sp) { return channels(d, sp, false); });
    else if (rgbOrder)
        each(static_cast<std::uint32_t*>(nullptr), [](std::uint32_t d, std::uint32_t sp) {
            // Red and blue share one multiply because they lie 16 bits apart, and green has its
            // own. A negative difference wraps around, and adding the destination and masking
            // brings it back into range. At alpha 128, 200 over 100 gives 100 + (100 * 128 >> 8) =
            // 150. The top byte comes out as 0.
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
    // Null comes back both for a missing source and for one that is not a memory image, though the
    // latter is still marked drawn. The alpha check has to come before callers read
    // mHasPartialAlpha and mHasTransparency or ask for a run table.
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
    // The lock is taken before clipping because the clip needs the surface's size. It is held
    // until the method returns.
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
            // The + 1 makes a full component reach the whole field: 256 * 0x1F >> 8 is 31, where
            // 255 would give 30. A component of 128 gives 129 * 31 >> 8 = 15.
            auto v = static_cast<std::uint16_t>((((c.b + 1) * B) >> 8 & B) | (((c.g + 1) * G) >> 8 & G) |
                                                (((c.r + 1) * R) >> 8 & R));
            ForRows<std::uint16_t>(s, r, [v](std::uint16_t* d, int n) { std::fill_n(d, n, v); });
            return;
        }
        // Scales the component by the alpha with rounding, then fits it to the field. For 255 at
        // alpha 128 this is (32640 + 128) >> 8 = 128, plus 1 is 129, and a 5-bit field gets 15.
        // The fill kernel takes this share with f, the weight left to the destination.
        auto part = [a](std::uint32_t comp, std::uint32_t m) {
            return ((((comp * a + 128) >> 8) + 1) * m >> 8) & m;
        };
        std::uint32_t S = (part(c.b, B) + part(c.g, G) + part(c.r, R)) & 0xFFFF;
        std::uint32_t f = 256 - a;
        const PixelKernels& k = Kernels();
        const Layout16 layout = LayoutOf(s);
        ForRows<std::uint16_t>(s, r, [&](std::uint16_t* d, int n) { k.surfaceFill16(d, n, S, f, layout); });
        return;
    }
    if (a == 255)
    {
        // No + 1 here: a component of 255 is written as 254.
        std::uint32_t v = ((c.b * B) >> 8 & B) | ((c.g * G) >> 8 & G) | ((c.r * R) >> 8 & R);
        ForRows<std::uint32_t>(s, r, [v](std::uint32_t* d, int n) { std::fill_n(d, n, v); });
        return;
    }
    // For a component of 255 the multiplier is at most a + 1, and the destination's is 256 - a,
    // together 257. In an 8-bit field 257 * 255 >> 8 is still 255, so adding S to the kept
    // destination cannot carry into the next channel. A larger rounding term would break this.
    auto part = [a](std::uint32_t comp, std::uint32_t m) {
        return ((((comp * a + 127) >> 8) + 1) * m >> 8) & m;
    };
    std::uint32_t S = part(c.b, B) + part(c.g, G) + part(c.r, R);
    std::uint32_t f = 256 - a;
    if (ByteChannels(s))
    {
        const PixelKernels& k = Kernels();
        ForRows<std::uint32_t>(s, r, [&](std::uint32_t* d, int n) { k.surfaceFill32(d, n, S, f); });
        return;
    }
    ForRows<std::uint32_t>(s, r, [=](std::uint32_t* d, int n) {
        for (int i = 0; i < n; ++i)
        {
            std::uint32_t p = d[i];
            // Each channel is masked both before and after scaling, so no fraction reaches the
            // field below. Bits outside the three masks are written as 0.
            d[i] = S + ((p & R) * f >> 8 & R) + ((p & G) * f >> 8 & G) + ((p & B) * f >> 8 & B);
        }
    });
}

// Adds one constant colour to the clipped rectangle. The colour is brought to the surface's
// channel widths once, before the rows, and the kernels then add it with saturation.
void DDImage::SurfaceFillRectAdditive(const Rect<int>& rect, const Color& color)
{
    LockedSurface s(*this, true);
    Rect<int> r;
    if (!s.ok || !Clip(s, rect, r))
        return;
    // The kernels compute the display's saturation tables, min(i, channel maximum).
    const PixelKernels& k = Kernels();
    const DDInterface& display = *s.display;
    ColorParts c(color);
    // Folds in the alpha and then drops to the channel's width, so the result can be added to a
    // field directly. A component of 200 at alpha 128 becomes 100, and in a 5-bit channel 100 >> 3
    // = 12.
    auto part = [&](std::uint32_t component, int bits) { return ((component * c.a) / 255) >> (8 - bits); };
    std::uint32_t kr = part(c.r, display.mRedBits), kg = part(c.g, display.mGreenBits),
                  kb = part(c.b, display.mBlueBits);
    if (s.depth == 16)
    {
        const Layout16 layout = LayoutOf(s);
        ForRows<std::uint16_t>(
            s, r, [&](std::uint16_t* d, int n) { k.surfaceAddFill16(d, n, layout, kr, kg, kb); });
        return;
    }
    if (ByteChannels(s) && display.mRedBits == 8 && display.mGreenBits == 8 && display.mBlueBits == 8)
    {
        std::uint32_t packed =
            (kr << display.mRedShift) | (kg << display.mGreenShift) | (kb << display.mBlueShift);
        ForRows<std::uint32_t>(s, r, [&](std::uint32_t* d, int n) { k.surfaceAddFill32(d, n, packed); });
        return;
    }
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
    // Blending is the fallback for tinted draws and partly transparent sources. The raw test comes
    // first because mPaletteBlit sources blend each pixel's own alpha even where they have partial
    // alpha. A source in video memory goes to hardware only if this image is in video memory as
    // well; otherwise its words are copied.
    Path path = Path::kBlend;
    if (src->mPaletteBlit && !srcHasSurface && !mNoLock && white)
        path = Path::kRaw;
    else if (!src->mHasPartialAlpha && white && srcHasSurface && (mVideoMemory || !srcDisplay->mVideoMemory))
        path = Path::kHardware;
    else if (!src->mHasPartialAlpha && white)
        path = Path::kCopy;

    // Done before the lock below, since DirectDraw does not blit to a surface that is locked. It
    // also comes before the mNoLock check, so images marked that way can still receive these
    // blits.
    if (path == Path::kHardware)
    {
        BltSurface(srcDisplay, x, y, srcRect);
        return;
    }
    // The source's forms are made before this surface is locked.
    const std::uint8_t* runs = path == Path::kBlend ? src->GetNormalRunTable() : nullptr;
    // These calls are made for their effect and their results are dropped; the pointers are
    // fetched again once the surface is locked. The raw path with a colour table needs neither
    // form.
    if (path == Path::kRaw && !src->mColorTable)
        src->GetBits();
    else if (path != Path::kRaw)
        src->GetPremultipliedBits(mDDInterface);

    LockedSurface s(*this, true);
    BlitArea a;
    // s.ok is tested first because the size used for clipping is valid only then. A missing run
    // table matters only to the blend path, as the other paths leave runs null on purpose.
    if (!s.ok || (path == Path::kBlend && runs == nullptr) ||
        !ClipBlit(s.width, s.height, src->mWidth, src->mHeight, x, y, srcRect, a))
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
    const PixelKernels& k = Kernels();
    // Rows are fetched whole, without runs, and the kernel tests single pixels only when skipClear
    // is set. A source without transparency thus becomes a plain copy of each row.
    WithPremultiplied(src, mDDInterface, [&](auto words) {
        SourceRows rows(words);
        for (int row = 0; row < a.mHeight; ++row)
        {
            const std::uint32_t* p = rows.Row((a.mSrcY + row) * srcWidth + a.mSrcX, a.mWidth);
            if (s.depth == 16)
                k.surfaceCopy16(s.Row<std::uint16_t>(a.mDestY + row) + a.mDestX, p, a.mWidth, skipClear);
            else
                k.surfaceCopy32(s.Row<std::uint32_t>(a.mDestY + row) + a.mDestX, p, a.mWidth, skipClear);
        }
    });
}

// Adds the source to the surface, with the tint handled inside the run walk. It needs the additive
// run table, whose runs must be alike in being black; the normal table's runs are judged by alpha
// and could hide coloured pixels behind a black first one.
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

// Draws through the blend walk in all cases; the raw, hardware and copy shortcuts of SurfaceBlit
// are not used here. Opaque runs under an opaque tint are still written without reading the
// destination's colour into the result.
void DDImage::SurfaceBlitMirrored(Image* source, int x, int y, const Rect<int>& srcRect, const Color& color)
{
    MemoryImage* src = BlitSource(source);
    if (src == nullptr)
        return;
    const std::uint8_t* runs = src->GetNormalRunTable();
    // Called ahead of the lock so that the words are prepared by then; WithPremultiplied asks for
    // them again below.
    src->GetPremultipliedBits(mDDInterface);
    LockedSurface s(*this, true);
    BlitArea a;
    // The mirrored clip has to go with the mirrored walk: what is cut from the destination's left
    // comes off the source area's right end. With the plain ClipBlit a partly hidden image would
    // show the wrong columns.
    if (!s.ok || runs == nullptr ||
        !ClipBlitMirrored(s.width, s.height, src->mWidth, src->mHeight, x, y, srcRect, a))
        return;
    WithPremultiplied(src, mDDInterface,
                      [&](auto words) { SurfaceBlendRuns<true>(s, a, src->mWidth, words, runs, color); });
}

// The additive walk with its spans reversed. Run table, black test and saturation are those of
// SurfaceBlitAdditive; only the clip and the template flag differ, and both must be the mirrored
// ones.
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
