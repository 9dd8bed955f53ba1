// The span fillers of the software triangles and their table. One template covers every entry:
// its parameters are the index bits, so each entry's pixel loop tests none of them.
//
// Every filler blends by the alpha it ends up with (texel alpha times vertex alpha times the
// colour's): an opaque result replaces the pixel, a transparent one leaves it, anything between
// is mixed as the memory image's own blits mix. The blending bit of the index therefore only
// says what the texture may hold; a tint or a vertex colour can make any triangle translucent.
#include "graphics/draw/SwTriangles.h"

#include "graphics/images/PixelBlend.h"
#include "platform/direct3d/TriangleRaster.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Vesk
{

namespace
{

using Platform::ModulateChannel;
using Platform::RasterPlane;
using Platform::RasterTriangle;

struct Rgba
{
    std::uint32_t a, r, g, b;
};

Rgba Unpack(std::uint32_t p)
{
    return {p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
}

std::uint32_t Pack(const Rgba& c)
{
    return (c.a << 24) | (c.r << 16) | (c.g << 8) | c.b;
}

// A plane stepped along a row in 16.16.
struct Stepper
{
    RasterPlane plane;
    std::int64_t value = 0;
    std::int64_t step = 0;

    void StartRow(int x, int y)
    {
        value = std::llround(plane.At(x, y));
        step = std::llround(plane.dx);
    }
    void Next() { value += step; }
    int Int() const { return static_cast<int>(value >> 16); }
};

std::uint32_t ChannelOf(const Stepper& s)
{
    return static_cast<std::uint32_t>(std::clamp(s.Int(), 0, 255));
}

std::uint32_t Texel(const SwTexture& t, int x, int y)
{
    x = std::clamp(x, 0, t.width - 1);
    y = std::clamp(y, 0, t.height - 1);
    return t.bits[static_cast<std::size_t>(y) * t.width + x];
}

// Bilinear sample at a texel position in 16.16 (texel centres half a texel in).
std::uint32_t SampleLinear(const SwTexture& t, std::int64_t u, std::int64_t v)
{
    return Platform::BilinearSample(u, v, [&](std::int64_t x, std::int64_t y) {
        return Texel(t, static_cast<int>(std::clamp<std::int64_t>(x, -1, t.width)),
                     static_cast<int>(std::clamp<std::int64_t>(y, -1, t.height)));
    });
}

std::uint32_t SamplePoint(const SwTexture& t, std::int64_t u, std::int64_t v)
{
    return Texel(t, static_cast<int>(u >> 16), static_cast<int>(v >> 16));
}

// 16-bit pixels as 8-bit channels and back.
template <int Format> std::uint32_t Expand16(std::uint32_t p)
{
    std::uint32_t r, g, b;
    if constexpr (Format == kSwFormatRGB565)
    {
        r = (p >> 11) & 0x1F;
        g = (p >> 5) & 0x3F;
        b = p & 0x1F;
        return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
    else
    {
        r = (p >> 10) & 0x1F;
        g = (p >> 5) & 0x1F;
        b = p & 0x1F;
        return ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
    }
}

template <int Format> std::uint16_t Pack16(std::uint32_t c)
{
    const std::uint32_t r = (c >> 16) & 0xFF;
    const std::uint32_t g = (c >> 8) & 0xFF;
    const std::uint32_t b = c & 0xFF;
    if constexpr (Format == kSwFormatRGB565)
        return static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    else
        return static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

// Mixes the source colour s with alpha a (1..255) into the destination word d of 32 bits.
template <int Format, bool Additive> std::uint32_t Mix32(std::uint32_t d, std::uint32_t s, std::uint32_t a)
{
    if constexpr (Additive)
    {
        std::uint32_t out = d & 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8)
        {
            const std::uint32_t sum = ((d >> shift) & 0xFF) + ModulateChannel((s >> shift) & 0xFF, a);
            out |= std::min<std::uint32_t>(sum, 255) << shift;
        }
        return out;
    }
    else if constexpr (Format == kSwFormatARGB8888)
    {
        if (a == 255)
            return 0xFF000000 | (s & 0xFFFFFF);
        OverWeights o = Over(d >> 24, a);
        return MixPairsSeparately(d, s, o.mWeight) | (o.mAlpha << 24);
    }
    else
    {
        if (a == 255)
            return (d & 0xFF000000) | (s & 0xFFFFFF);
        return (d & 0xFF000000) | MixPairsSeparately(d, s, a);
    }
}

template <int Format, bool Additive>
void WritePixel(std::uint8_t* row, int x, std::uint32_t s, std::uint32_t a)
{
    if constexpr (Format == kSwFormatRGB565 || Format == kSwFormatRGB555)
    {
        auto* p = reinterpret_cast<std::uint16_t*>(row) + x;
        const std::uint32_t d = Expand16<Format>(*p);
        *p = Pack16<Format>(Mix32<kSwFormatRGB888, Additive>(d, s, a));
    }
    else
    {
        auto* p = reinterpret_cast<std::uint32_t*>(row) + x;
        *p = Mix32<Format, Additive>(*p, s, a);
    }
}

template <int Format, bool Textured, bool Linear, bool VertexRGB, bool Tinted, bool Additive>
void FillTriangle(const SwFixedVertex* v0, const SwFixedVertex* v1, const SwFixedVertex* v2, void* pixels,
                  int pitch, const SwTexture* texture, const SwColor* color)
{
    const SwFixedVertex* v[3] = {v0, v1, v2};
    const std::int32_t xs[3] = {v0->x, v1->x, v2->x};
    const std::int32_t ys[3] = {v0->y, v1->y, v2->y};
    RasterTriangle tri;
    if (!tri.Setup(xs, ys))
        return; // no area: nothing to fill, and no plane to divide by
    if constexpr (Textured)
    {
        if (texture == nullptr || texture->bits == nullptr || texture->width <= 0 || texture->height <= 0)
            return;
    }

    auto plane = [&](auto field) {
        Stepper s;
        s.plane = tri.Plane(static_cast<double>(v[0]->*field), static_cast<double>(v[1]->*field),
                            static_cast<double>(v[2]->*field));
        return s;
    };
    Stepper su, sv, sa, sr, sg, sb;
    if constexpr (Textured)
    {
        su = plane(&SwFixedVertex::u);
        sv = plane(&SwFixedVertex::v);
    }
    if constexpr (VertexRGB)
    {
        sa = plane(&SwFixedVertex::a);
        sr = plane(&SwFixedVertex::r);
        sg = plane(&SwFixedVertex::g);
        sb = plane(&SwFixedVertex::b);
    }
    const Rgba tint{static_cast<std::uint32_t>(color->a), static_cast<std::uint32_t>(color->r),
                    static_cast<std::uint32_t>(color->g), static_cast<std::uint32_t>(color->b)};

    auto* base = static_cast<std::uint8_t*>(pixels);
    for (int y = tri.Top(); y <= tri.Bottom(); ++y)
    {
        int left = 0;
        int right = 0;
        if (!tri.Span(y, left, right))
            continue;
        std::uint8_t* row = base + static_cast<std::ptrdiff_t>(y) * pitch;
        if constexpr (Textured)
        {
            su.StartRow(left, y);
            sv.StartRow(left, y);
        }
        if constexpr (VertexRGB)
        {
            sa.StartRow(left, y);
            sr.StartRow(left, y);
            sg.StartRow(left, y);
            sb.StartRow(left, y);
        }
        for (int x = left; x <= right; ++x)
        {
            Rgba c{255, 255, 255, 255};
            if constexpr (Textured)
            {
                c = Unpack(Linear ? SampleLinear(*texture, su.value, sv.value)
                                  : SamplePoint(*texture, su.value, sv.value));
                su.Next();
                sv.Next();
            }
            if constexpr (VertexRGB)
            {
                c.a = ModulateChannel(c.a, ChannelOf(sa));
                c.r = ModulateChannel(c.r, ChannelOf(sr));
                c.g = ModulateChannel(c.g, ChannelOf(sg));
                c.b = ModulateChannel(c.b, ChannelOf(sb));
                sa.Next();
                sr.Next();
                sg.Next();
                sb.Next();
            }
            if constexpr (Tinted)
            {
                c.a = ModulateChannel(c.a, tint.a);
                c.r = ModulateChannel(c.r, tint.r);
                c.g = ModulateChannel(c.g, tint.g);
                c.b = ModulateChannel(c.b, tint.b);
            }
            if (c.a != 0)
                WritePixel<Format, Additive>(row, x, Pack(c), c.a);
        }
    }
}

template <int Index> constexpr SwTriangleFiller FillerFor()
{
    constexpr int formatBits = Index & 0x60;
    constexpr int format = formatBits == kSwFillFormatRGB888   ? kSwFormatRGB888
                           : formatBits == kSwFillFormatRGB565 ? kSwFormatRGB565
                           : formatBits == kSwFillFormatRGB555 ? kSwFormatRGB555
                                                               : kSwFormatARGB8888;
    constexpr bool textured = (Index & kSwFillTextured) != 0;
    // Filtering needs a texture; an untextured triangle with a filter set fills flat.
    constexpr bool linear = textured && (Index & kSwFillLinear) != 0;
    return &FillTriangle<format, textured, linear, (Index & kSwFillVertexRGB) != 0,
                         (Index & kSwFillTinted) != 0, (Index & kSwFillAdditive) != 0>;
}

template <std::size_t... I>
constexpr std::array<SwTriangleFiller, sizeof...(I)> MakeTable(std::index_sequence<I...>)
{
    return {FillerFor<static_cast<int>(I)>()...};
}

constexpr std::array<SwTriangleFiller, kSwFillerCount> kFillers =
    MakeTable(std::make_index_sequence<kSwFillerCount>());

} // namespace

const SwTriangleFiller* const SwTriangleFillers = kFillers.data();

} // namespace Vesk
