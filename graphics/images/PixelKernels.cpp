// The reference form of every blitter row loop, in plain C++ on unsigned 32-bit words: the
// masked-word arithmetic decides the rounding of each channel, and the vector forms are held to
// these pixels. Also the choice of the table in use.
#include "graphics/images/PixelKernels.h"

#include "graphics/images/PixelBlend.h"
#include "graphics/images/SurfaceAccess.h"

#include <algorithm>
#include <cstring>

namespace Vesk
{

namespace
{

// Blends, adds, fills and copies pixel rows in place, for memory images with straight alpha and
// for locked 32- and 16-bit surfaces. Channels are multiplied where they lie in the word, shifted
// back and masked, so a factor of 256 mostly stands for one. A smooth stretch passes through three
// steps: StretchTapsRow makes wide sums, MixSumRows joins two rows of them and ComposeFiltered
// lays the result on the destination. The row functions keep no state between calls; callers reach
// them through the table that Kernels picks once.
inline std::uint32_t Div255(std::uint32_t v)
{
    return v / 255;
}

void FillOver(std::uint32_t* d, int n, std::uint32_t c)
{
    std::uint32_t a = c >> 24;
    for (int i = 0; i < n; ++i)
    {
        OverWeights o = Over(d[i] >> 24, a);
        // The mix has to leave the top byte clear, since the new alpha is ORed into it.
        d[i] = MixPairs(d[i], c, o.mWeight) | (o.mAlpha << 24);
    }
}

void MixOpaque(std::uint32_t* d, const std::uint32_t* s, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = MixPairsSeparately(d[i], s[i], s[i] >> 24) | 0xFF000000;
}

void BlendOver(std::uint32_t* d, const std::uint32_t* s, int n)
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t a = s[i] >> 24;
        // A clear source pixel leaves the destination word untouched, its alpha included.
        if (a == 0)
            continue;
        OverWeights o = Over(d[i] >> 24, a);
        d[i] = MixPairsSeparately(d[i], s[i], o.mWeight) | (o.mAlpha << 24);
    }
}

void BlendOverColumns(std::uint32_t* d, const std::uint32_t* row, int, const int* columns, int n)
{
    for (int i = 0; i < n; ++i)
    {
        // Each sample goes through BlendOver as a row of one pixel, so a stretched row gets
        // exactly the pixels of an unstretched one. The entries of columns must lie inside the
        // row, as nothing checks them here.
        std::uint32_t s = row[columns[i]];
        BlendOver(d + i, &s, 1);
    }
}

// The tinted over blend: the source's alpha scaled by the colour's, pixels that come to alpha 0
// left, mix(d, s, w) giving the channels.
template <typename Mix>
void TintedRow(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t ca, Mix mix)
{
    for (int i = 0; i < n; ++i)
    {
        // The product is divided by 255, not 256, so a full tint alpha keeps the source's alpha.
        // Two alphas of 128 give 16384 / 255 = 64, and 1 with 254 gives 0, which leaves the pixel.
        std::uint32_t a = Div255((s[i] >> 24) * ca);
        if (a == 0)
            continue;
        auto [na, w] = Over(d[i] >> 24, a);
        d[i] = mix(d[i], s[i], w) | (na << 24);
    }
}

void BlendOverGrey(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t ca, std::uint32_t cr)
{
    // A grey tint scales red and blue together.
    TintedRow(d, s, n, ca, [cr](std::uint32_t dp, std::uint32_t sp, std::uint32_t w) {
        // Red and blue share one word, with the gap between them taking blue's product; factors up
        // to 256 still fit in 32 bits. Red's fraction stays in bits 8 to 15 until the last mask,
        // so the two fractions can carry into red, while blue's are shifted out of each term. With
        // cr 256, w 128 and a value of 1 on both sides, red comes to 1 and blue to 0.
        std::uint32_t rb =
            ((((((sp & 0xFF00FF) * cr) >> 8) & 0xFF00FF) * w >> 8) + (((dp & 0xFF00FF) * (256 - w)) >> 8)) &
            0xFF00FF;
        // Green is multiplied by both factors before one shift, which tops out at 0xFF000000 and
        // so fits. Unlike red and blue, it isn't cut to whole steps after the tint, so merging the
        // two forms would change pixels.
        std::uint32_t g = ((((sp & 0xFF00) * w * cr) >> 16) + (((dp & 0xFF00) * (256 - w)) >> 8)) & 0xFF00;
        return rb | g;
    });
}

void BlendOverTint(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t ca, std::uint32_t cr,
                   std::uint32_t cg, std::uint32_t cb)
{
    TintedRow(d, s, n, ca, [cr, cg, cb](std::uint32_t dp, std::uint32_t sp, std::uint32_t w) {
        // Red needs the shift between its two factors, because 0xFF0000 * w * cr would overflow 32
        // bits. Green and blue lie low enough to take both factors first and shift by 16 once.
        std::uint32_t r =
            (((((sp & 0xFF0000) * w) >> 8) * cr >> 8) + (((dp & 0xFF0000) * (256 - w)) >> 8)) & 0xFF0000;
        std::uint32_t g = ((((sp & 0xFF00) * w * cg) >> 16) + (((dp & 0xFF00) * (256 - w)) >> 8)) & 0xFF00;
        std::uint32_t b = ((((sp & 0xFF) * w * cb) >> 16) + (((dp & 0xFF) * (256 - w)) >> 8)) & 0xFF;
        return r | g | b;
    });
}

// The saturation of one channel sum: the application's table holds min(i, 255).
inline std::uint32_t AddChannelSum(std::uint32_t d, std::uint32_t t, std::uint32_t mask, int shift)
{
    // The sum is shifted down before the test, which also drops fraction bits that a scaled share
    // leaves below the channel. For 200 + 100 the result is 300, stored as 255.
    std::uint32_t sum = ((d & mask) + t) >> shift;
    return (sum > 255 ? 255 : sum) << shift;
}

// Calls share(pixel, mask, index) for each channel, with index 0 for red, 1 for green and 2 for
// blue, and expects the share back at the channel's own place in the word.
template <typename Share> void AddRow(std::uint32_t* d, const std::uint32_t* s, int n, Share share)
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t dp = d[i];
        std::uint32_t sp = s[i];
        d[i] = (dp & 0xFF000000) | AddChannelSum(dp, share(sp, 0xFF0000, 0), 0xFF0000, 16) |
               AddChannelSum(dp, share(sp, 0xFF00, 1), 0xFF00, 8) |
               AddChannelSum(dp, share(sp, 0xFF, 2), 0xFF, 0);
    }
}

void AddBlit(std::uint32_t* d, const std::uint32_t* s, int n, AddShare share, std::uint32_t kr,
             std::uint32_t kg, std::uint32_t kb)
{
    // The order must match the channel index that AddRow passes to the share.
    const std::uint32_t k[3] = {kr, kg, kb};
    // The choice is made once for the row, so that each kind of share gets a loop of its own.
    switch (share)
    {
    case AddShare::kPlain:
        AddRow(d, s, n, [](std::uint32_t p, std::uint32_t mask, int) { return p & mask; });
        break;
    case AddShare::kAlpha:
        // Dividing by 256 makes this differ from kPlain even for opaque pixels: 255 * 255 >> 8 is
        // 254.
        AddRow(d, s, n,
               [](std::uint32_t p, std::uint32_t mask, int) { return ((p & mask) * (p >> 24)) >> 8; });
        break;
    case AddShare::kTint:
        AddRow(d, s, n,
               [&k](std::uint32_t p, std::uint32_t mask, int c) { return ((p & mask) * k[c]) >> 8; });
        break;
    case AddShare::kTintAlpha:
        AddRow(d, s, n, [&k](std::uint32_t p, std::uint32_t mask, int c) {
            return ((((p & mask) * k[c]) >> 8) * (p >> 24)) >> 8;
        });
        break;
    }
}

// The untinted blits walk the run table as the blit always has: runs of alpha 0 are left, runs
// of alpha 255 are taken whole by opaque(d, s, count), and in the others each pixel takes
// pixel(d, s). The fetch of the row below only speeds up the vector forms.
template <typename Opaque, typename Pixel>
void RunsRow(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* runs, int n, Opaque opaque,
             Pixel pixel)
{
    int i = 0;
    while (i < n)
    {
        // An entry of 0 counts as 1 so that the loop moves on, and a run that reaches past the row
        // is cut at n. With i = 6, an entry of 5 and n = 8, the run ends at 8.
        int end = std::min(i + std::max<int>(runs[i], 1), n);
        // The first pixel's alpha decides for the whole run, so the run table must belong to
        // exactly these source pixels and start at the same column.
        std::uint32_t a = s[i] >> 24;
        if (a == 255)
            opaque(d + i, s + i, end - i);
        else if (a != 0)
            for (int k = i; k < end; ++k)
                d[k] = pixel(d[k], s[k]);
        i = end;
    }
}

void BlitOntoOpaque(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* runs, int n, std::ptrdiff_t)
{
    RunsRow(
        d, s, runs, n,
        [](std::uint32_t* to, const std::uint32_t* from, int count) {
            // The copied pixels carry alpha 255 themselves, so the destination stays opaque. The
            // two rows must not overlap.
            std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
        },
        [](std::uint32_t dp, std::uint32_t sp) { return MixPairsSeparately(dp, sp, sp >> 24) | 0xFF000000; });
}

// Onto any pixel an opaque one blends with N = w = 255.
void BlitOver(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* runs, int n, std::ptrdiff_t)
{
    RunsRow(
        d, s, runs, n,
        [](std::uint32_t* to, const std::uint32_t* from, int count) {
            // Opaque runs still go through the mix and are not copied as in BlitOntoOpaque, so the
            // mix's own rounding at weight 255 decides the channels.
            for (int k = 0; k < count; ++k)
                to[k] = MixPairsSeparately(to[k], from[k], 255) | 0xFF000000;
        },
        [](std::uint32_t dp, std::uint32_t sp) {
            OverWeights o = Over(dp >> 24, sp >> 24);
            return MixPairsSeparately(dp, sp, o.mWeight) | (o.mAlpha << 24);
        });
}

void StretchTapsRow(std::uint16_t* sums, const std::uint32_t* row, int, const StretchTaps& taps, int n)
{
    for (int j = 0; j < n; ++j)
    {
        std::uint32_t p0 = row[taps.first[j]];
        std::uint32_t p1 = row[taps.second[j]];
        std::uint32_t f0 = taps.weight[j];
        // The weights add up to 257, so the largest sum is 255 * 257 = 65535 and just fits the
        // 16-bit store. A weight above 257 would make f1 wrap.
        std::uint32_t f1 = 257 - f0;
        for (int c = 0; c < 4; ++c)
            sums[4 * j + c] =
                static_cast<std::uint16_t>(((p0 >> (8 * c)) & 0xFF) * f0 + ((p1 >> (8 * c)) & 0xFF) * f1);
    }
}

void MixSumRows(std::uint32_t* out, const std::uint16_t* upper, const std::uint16_t* lower, std::uint32_t g,
                int n)
{
    for (int j = 0; j < n; ++j)
    {
        std::uint32_t p = 0;
        for (int c = 0; c < 4; ++c)
        {
            // The row weights add up to 256, which with the taps' 257 makes a flat area come out
            // unchanged: 255 gives 65535 * 256 >> 16 = 255. g must be within 0 to 256.
            std::uint32_t sum = upper[4 * j + c] * g + lower[4 * j + c] * (256 - g);
            p |= (sum >> 16) << (8 * c);
        }
        out[j] = p;
    }
}

void ComposeFiltered(std::uint32_t* d, const std::uint32_t* s, int n)
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t a = s[i] >> 24;
        if (a == 0)
            continue;
        std::uint32_t p = d[i];
        std::uint32_t out = 0;
        for (int c = 0; c < 3; ++c)
        {
            int shift = 8 * c;
            // Both terms are cut separately, so even a full alpha loses a step: a source of 255 at
            // alpha 255 over black gives 254. The weights a and 256 - a keep the sum within a
            // byte.
            std::uint32_t v =
                ((((s[i] >> shift) & 0xFF) * a) >> 8) + ((((p >> shift) & 0xFF) * (256 - a)) >> 8);
            out |= (v & 0xFF) << shift;
        }
        std::uint32_t da = p >> 24;
        // The source covers its share of what the destination leaves open. With 128 on both sides
        // this is 128 + 127 * 128 / 255 = 191.
        d[i] = out | ((da + ((255 - da) * a) / 255) << 24);
    }
}

// ---- 32-bit surfaces ----

void SurfaceFill32(std::uint32_t* d, int n, std::uint32_t s, std::uint32_t f)
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t p = d[i];
        // Each scaled channel is masked before the sum, so no fraction spills into the channel
        // below. The additions to s are not saturated, so s must already leave room: at f = 128 a
        // channel of 200 becomes 100 and s may add up to 155. The top byte comes from s alone.
        d[i] = s + ((p & 0xFF0000) * f >> 8 & 0xFF0000) + ((p & 0xFF00) * f >> 8 & 0xFF00) +
               ((p & 0xFF) * f >> 8 & 0xFF);
    }
}

inline std::uint32_t SaturateByte(std::uint32_t v)
{
    return v > 255 ? 255 : v;
}

void SurfaceAddFill32(std::uint32_t* d, int n, std::uint32_t k)
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t p = d[i];
        std::uint32_t out = 0;
        // The loop stops at shift 24, so the top byte takes no part in the sums and comes out 0.
        for (int shift = 0; shift < 24; shift += 8)
            out |= SaturateByte(((p >> shift) & 0xFF) + ((k >> shift) & 0xFF)) << shift;
        d[i] = out;
    }
}

void SurfaceBlend32(std::uint32_t* d, const std::uint32_t* p, int n)
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t f = 256 - (p[i] >> 24);
        std::uint32_t v = d[i];
        // The words in p hold channels no larger than their alpha A, which is why plain addition
        // is enough: a pixel channel of 255 scales to 255 - A, and adding at most A never passes
        // 255. A larger channel would carry into its neighbour.
        d[i] = (((v & 0xFF00) * f) >> 8 & 0xFF00) + (((v & 0xFF00FF) * f) >> 8 & 0xFF00FF) + p[i];
    }
}

void SurfaceAdd32(std::uint32_t* d, const std::uint32_t* p, int n)
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t v = d[i];
        std::uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8)
            out |= SaturateByte(((v >> shift) & 0xFF) + ((p[i] >> shift) & 0xFF)) << shift;
        d[i] = out;
    }
}

void SurfaceAdd32Tint(std::uint32_t* d, const std::uint32_t* p, int n, std::uint32_t tint)
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t v = d[i];
        std::uint32_t out = 0;
        for (int shift = 0; shift < 24; shift += 8)
        {
            std::uint32_t t = (tint >> shift) & 0xFF;
            // Tint bytes end at 255, so the strongest tint still takes a little: 255 * 255 >> 8 is
            // 254, where SurfaceAdd32 would add 255.
            out |= SaturateByte(((((p[i] >> shift) & 0xFF) * t) >> 8) + ((v >> shift) & 0xFF)) << shift;
        }
        d[i] = out;
    }
}

void SurfaceGrey32(std::uint32_t* d, const std::uint32_t* p, int n, std::uint32_t k, std::uint32_t alpha,
                   bool opaque)
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t w = p[i];
        if (opaque)
        {
            // Opaque words replace the pixel, so neither d nor alpha is read.
            d[i] = (((w & 0xFF00FF) * k) >> 8 & 0xFF00FF) + (((w & 0xFF00) * k) >> 8 & 0xFF00);
            continue;
        }
        // What the source leaves of the pixel, out of 256: A = 128 with alpha 128 gives 256 - 64 =
        // 192.
        std::uint32_t f = 256 - Div255((w >> 24) * alpha);
        std::uint32_t v = d[i];
        // Both products are added before the shift, so the result is rounded down once. For each
        // channel v * f + w * k must stay below 65536, or the channel wraps.
        d[i] = (((v & 0xFF00FF) * f + (w & 0xFF00FF) * k) >> 8 & 0xFF00FF) +
               (((v & 0xFF00) * f + (w & 0xFF00) * k) >> 8 & 0xFF00);
    }
}

void SurfaceCopy32(std::uint32_t* d, const std::uint32_t* p, int n, bool skipClear)
{
    if (!skipClear)
    {
        // A count of 0 or less must not reach memcpy, where a negative one would turn into a huge
        // size.
        if (n > 0)
            std::memcpy(d, p, static_cast<std::size_t>(n) * sizeof(std::uint32_t));
        return;
    }
    for (int i = 0; i < n; ++i)
        if ((p[i] >> 24) != 0)
            d[i] = p[i];
}

// ---- 16-bit surfaces ----

void SurfaceFill16(std::uint16_t* d, int n, std::uint32_t s, std::uint32_t f, const Layout16& l)
{
    std::uint32_t R = l.red.mask, G = l.green.mask, B = l.blue.mask;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t p = d[i];
        // Adding the mask before the shift adds the field's top value, which makes up for the
        // coarse steps of a narrow field. A full 5-bit channel at f = 255 gives 31 * 255 + 31 =
        // 7936, and >> 8 that is 31 again, not 30.
        d[i] = static_cast<std::uint16_t>(s + (((p & R) * f + R) >> 8 & R) + (((p & G) * f + G) >> 8 & G) +
                                          (((p & B) * f + B) >> 8 & B));
    }
}

inline std::uint32_t SaturateField(const Field16& field, std::uint32_t v)
{
    // The limit is in the field's own units: 5 bits give 31, so 20 + 15 = 35 is held at 31 before
    // it is shifted into place.
    std::uint32_t top = (1u << field.bits) - 1;
    return (v > top ? top : v) << field.shift;
}

inline std::uint32_t FieldOf(const Field16& field, std::uint32_t v)
{
    return (v & field.mask) >> field.shift;
}

void SurfaceAddFill16(std::uint16_t* d, int n, const Layout16& l, std::uint32_t kr, std::uint32_t kg,
                      std::uint32_t kb)
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t p = d[i];
        // kr, kg and kb are unshifted and counted in steps of their fields, not in 0 to 255. Bits
        // outside the three fields come out 0.
        d[i] = static_cast<std::uint16_t>(SaturateField(l.red, FieldOf(l.red, p) + kr) |
                                          SaturateField(l.green, FieldOf(l.green, p) + kg) |
                                          SaturateField(l.blue, FieldOf(l.blue, p) + kb));
    }
}

// The spread form keeps green above the other two fields; which layout is told by the mask.
inline std::uint32_t SpreadOf(const Layout16& l, std::uint32_t v)
{
    // Every green mask other than 0x07E0 is handled as 5-5-5, so callers must not bring other
    // layouts to the spread functions.
    return l.green.mask == 0x07E0 ? Spread565(v) : Spread555(v);
}

inline std::uint32_t SpreadMaskOf(const Layout16& l)
{
    return l.green.mask == 0x07E0 ? kSpreadMask565 : kSpreadMask555;
}

void SurfaceBlendSpread16(std::uint16_t* d, const std::uint32_t* p, int n, const Layout16& l)
{
    std::uint32_t M = SpreadMaskOf(l);
    // The factor has 33 steps, 0 to 32: alpha 0 gives 32, which keeps the pixel whole, alpha 128
    // gives 16, and from 249 on it is 0. The low 16 bits of p hold a pixel already in the
    // surface's layout, and the last mask cuts off the alpha above them.
    for (int i = 0; i < n; ++i)
        d[i] = static_cast<std::uint16_t>(
            (Fold((SpreadOf(l, d[i]) * ((256 - (p[i] >> 24)) >> 3)) >> 5 & M) + p[i]) & 0xFFFF);
}

void SurfaceAdd16(std::uint16_t* d, const std::uint32_t* p, int n, const Layout16& l, std::uint32_t tr,
                  std::uint32_t tg, std::uint32_t tb, bool tinted)
{
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t v = d[i];
        std::uint32_t w = p[i];
        auto one = [&](const Field16& field, std::uint32_t t) {
            // The field is brought down to its own units before scaling, so the share is cut to
            // whole steps before it is added. A factor of 256 leaves it as it is.
            std::uint32_t share = tinted ? (FieldOf(field, w) * t) >> 8 : FieldOf(field, w);
            return SaturateField(field, share + FieldOf(field, v));
        };
        d[i] = static_cast<std::uint16_t>(one(l.red, tr) | one(l.green, tg) | one(l.blue, tb));
    }
}

void SurfaceGreySpread16(std::uint16_t* d, const std::uint32_t* p, int n, const Layout16& l, std::uint32_t k,
                         std::uint32_t alpha, bool opaque)
{
    std::uint32_t M = SpreadMaskOf(l);
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t w = p[i];
        if (opaque)
        {
            // k counts in 32nds here, unlike the 256ths of SurfaceGrey32, because the spread
            // fields leave room only for a 5-bit factor.
            d[i] = static_cast<std::uint16_t>(Fold((SpreadOf(l, w) * k) >> 5 & M));
            continue;
        }
        // alpha still runs to 255; only the finished factor is cut to 32nds. A = 128 with alpha
        // 255 gives 256 - 128 = 128, then 16.
        std::uint32_t f = (256 - Div255((w >> 24) * alpha)) >> 3;
        d[i] = static_cast<std::uint16_t>(Fold((SpreadOf(l, w) * k + SpreadOf(l, d[i]) * f) >> 5 & M));
    }
}

void SurfaceCopy16(std::uint16_t* d, const std::uint32_t* p, int n, bool skipClear)
{
    for (int i = 0; i < n; ++i)
        if (!skipClear || (p[i] >> 24) != 0)
            d[i] = static_cast<std::uint16_t>(p[i]);
}

// masks and factors in the order blue, green, red.
inline std::uint32_t TintWord(std::uint32_t v, std::uint32_t w, const std::uint32_t* m,
                              const std::uint32_t* k, std::uint32_t alpha, bool opaque)
{
    // Each channel is masked, scaled and masked again at its own place, which lets one function
    // serve both surface depths. masks[i] and factors[i] must mean the same channel.
    if (opaque)
        return (((w & m[0]) * k[0]) >> 8 & m[0]) + (((w & m[1]) * k[1]) >> 8 & m[1]) +
               (((w & m[2]) * k[2]) >> 8 & m[2]);
    std::uint32_t f = 256 - Div255((w >> 24) * alpha);
    // The two products share one shift, as in SurfaceGrey32, and their sum must stay within the
    // channel's range for the same reason. Bits outside the masks come out 0.
    return (((v & m[0]) * f + (w & m[0]) * k[0]) >> 8 & m[0]) +
           (((v & m[1]) * f + (w & m[1]) * k[1]) >> 8 & m[1]) +
           (((v & m[2]) * f + (w & m[2]) * k[2]) >> 8 & m[2]);
}

void SurfaceTint32(std::uint32_t* d, const std::uint32_t* p, int n, const std::uint32_t* masks,
                   const std::uint32_t* factors, std::uint32_t alpha, bool opaque)
{
    for (int i = 0; i < n; ++i)
        d[i] = TintWord(d[i], p[i], masks, factors, alpha, opaque);
}

void SurfaceTint16(std::uint16_t* d, const std::uint32_t* p, int n, const std::uint32_t* masks,
                   const std::uint32_t* factors, std::uint32_t alpha, bool opaque)
{
    for (int i = 0; i < n; ++i)
        d[i] = static_cast<std::uint16_t>(TintWord(d[i], p[i], masks, factors, alpha, opaque));
}

} // namespace

const PixelKernels& ScalarKernels()
{
    // The entries are matched to the members of PixelKernels by position alone. Many neighbours
    // have the same signature, so a swapped pair would still compile and draw wrongly. BlendOver
    // stands twice because it also serves as blendOverPartial.
    static const PixelKernels kernels = {
        SimdLevel::kScalar,
        FillOver,
        MixOpaque,
        BlendOver,
        BlendOver,
        BlendOverColumns,
        BlendOverGrey,
        BlendOverTint,
        AddBlit,
        BlitOntoOpaque,
        BlitOver,
        StretchTapsRow,
        MixSumRows,
        ComposeFiltered,
        SurfaceFill32,
        SurfaceAddFill32,
        SurfaceBlend32,
        SurfaceAdd32,
        SurfaceAdd32Tint,
        SurfaceGrey32,
        SurfaceCopy32,
        SurfaceFill16,
        SurfaceAddFill16,
        SurfaceBlendSpread16,
        SurfaceAdd16,
        SurfaceGreySpread16,
        SurfaceCopy16,
        SurfaceTint32,
        SurfaceTint16,
    };
    return kernels;
}

const PixelKernels* KernelsFor(SimdLevel level)
{
    // The comparison relies on SimdLevel listing its levels from the weakest to the strongest.
    if (level > BestSimdLevel())
        return nullptr;
    switch (level)
    {
    case SimdLevel::kScalar:
        return &ScalarKernels();
    case SimdLevel::kSse2:
        return &Sse2Kernels();
    case SimdLevel::kAvx2:
        return &Avx2Kernels();
    }
    return &ScalarKernels();
}

const PixelKernels& Kernels()
{
    // The static is set up on the first call and not changed afterwards. SimdLevelInUse must give
    // a level no higher than BestSimdLevel, since a null from KernelsFor would be dereferenced
    // below.
    static const PixelKernels* const chosen = KernelsFor(Platform::SimdLevelInUse());
    return *chosen;
}

} // namespace Vesk
