// The span fillers of the software triangles and their table. One template covers every entry:
// its parameters are the index bits, so each entry's pixel loop tests none of them.
//
// Every filler blends by the alpha it ends up with (texel alpha times vertex alpha times the
// colour's): an opaque result replaces the pixel, a transparent one leaves it, anything between
// is mixed as the memory image's own blits mix. The blending bit of the index therefore only
// says what the texture may hold; a tint or a vertex colour can make any triangle translucent.
//
// Most rows of the program's triangles are rows of quads drawn one texel to one pixel, straight
// or mirrored, in one colour: their texels are found for the whole row (Platform::TexelRows) and
// the row goes through the vector kernels the 3D stand-in uses too, which compute what the pixel
// loop computes. Rows whose colour changes along them, rows whose vertex colour is added or
// replaces the texel, and 16-bit pixels run the pixel loop.
#include "graphics/draw/SwTriangles.h"

#include "graphics/images/PixelBlend.h"
#include "platform/direct3d/RasterKernels.h"
#include "platform/direct3d/TexelRows.h"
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

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr int kRowChunk = Platform::kTexelRowChunk;

enum class ColorOp
{
    kModulate,
    kAdd,
    kSolid,
};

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

// A plane stepped along a row in 16.16: its value at a row's first pixel, rounded, and its step
// from pixel to pixel, rounded once (it is the same along every row).
struct Stepper
{
    RasterPlane plane;
    std::int64_t value = 0;
    std::int64_t step = 0;

    void SetPlane(const RasterPlane& p)
    {
        plane = p;
        step = Platform::RoundToInt64(p.dx);
    }
    // The value skip pixels past the row's first pixel x.
    void StartRow(int x, int y, int skip) { value = Platform::RoundToInt64(plane.At(x, y)) + skip * step; }
    void Next() { value += step; }
    int Int() const { return static_cast<int>(value >> 16); }
};

std::uint32_t ChannelOf(const Stepper& s)
{
    return static_cast<std::uint32_t>(std::clamp(s.Int(), 0, 255));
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

// The vector kernel that writes a row of 32-bit pixels as WritePixel does.
using RowKernel = void (*)(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t m);

template <int Format, bool Additive> RowKernel RowKernelFor()
{
    const Platform::RasterKernels& k = Platform::Raster();
    if constexpr (Additive)
        return k.triangleAdd;
    else if constexpr (Format == kSwFormatARGB8888)
        return k.triangleOver;
    else
        return k.triangleKeep;
}

template <int Format, bool Textured, bool Linear, bool VertexRGB, bool Tinted, bool Additive, ColorOp Op>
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
        s.SetPlane(tri.Plane(static_cast<double>(v[0]->*field), static_cast<double>(v[1]->*field),
                             static_cast<double>(v[2]->*field)));
        return s;
    };
    Stepper su, sv, sa, sr, sg, sb;
    if constexpr (Textured)
    {
        su = plane(&SwFixedVertex::u);
        sv = plane(&SwFixedVertex::v);
    }
    // Three equal corner colours make flat planes: their value is the colour at every pixel.
    bool flatColour = false;
    if constexpr (VertexRGB)
    {
        flatColour = v0->a == v1->a && v0->a == v2->a && v0->r == v1->r && v0->r == v2->r && v0->g == v1->g &&
                     v0->g == v2->g && v0->b == v1->b && v0->b == v2->b;
        sa = plane(&SwFixedVertex::a);
        sr = plane(&SwFixedVertex::r);
        sg = plane(&SwFixedVertex::g);
        sb = plane(&SwFixedVertex::b);
        if (flatColour)
        {
            sa.value = v0->a;
            sr.value = v0->r;
            sg.value = v0->g;
            sb.value = v0->b;
        }
    }
    const Rgba tint{static_cast<std::uint32_t>(color->a), static_cast<std::uint32_t>(color->r),
                    static_cast<std::uint32_t>(color->g), static_cast<std::uint32_t>(color->b)};

    // Rows in one colour of textured triangles on 32-bit pixels go through the kernels; a vertex
    // colour that is added or replaces the texel's is applied to the row's texels first.
    constexpr bool kRowsByKernel = Textured && (Format == kSwFormatARGB8888 || Format == kSwFormatRGB888);
    RowKernel kernel = nullptr;
    if constexpr (kRowsByKernel)
        kernel = Platform::TriangleRowKernelsInUse() ? RowKernelFor<Format, Additive>() : nullptr;
    const std::uint32_t tintWord = Tinted ? Pack(tint) : kWhite;
    Platform::TexelRowScratch scratch;
    Platform::TexelSource texels;
    if constexpr (Textured)
        texels = Platform::TexelSource{texture->bits, texture->width, texture->height, texture->rowBounds};

    auto* base = static_cast<std::uint8_t*>(pixels);
    const Platform::RasterScissor& scissor = Platform::CurrentRasterScissor();
    const int top = std::max(tri.Top(), scissor.top);
    const int bottom = std::min(tri.Bottom(), scissor.bottom);
    RasterTriangle::Rows rows(tri, top);
    for (int y = top; y <= bottom; ++y, rows.Next())
    {
        int spanLeft = 0;
        int right = 0;
        if (!rows.Span(spanLeft, right))
            continue;
        // A scissor cuts the row's ends; the planes still start at the row's own first pixel.
        const int left = std::max(spanLeft, scissor.left);
        right = std::min(right, scissor.right);
        if (left > right)
            continue;
        const int skip = left - spanLeft;
        std::uint8_t* row = base + static_cast<std::ptrdiff_t>(y) * pitch;
        if constexpr (Textured)
        {
            su.StartRow(spanLeft, y, skip);
            sv.StartRow(spanLeft, y, skip);
        }
        if constexpr (VertexRGB)
        {
            if (!flatColour)
            {
                sa.StartRow(spanLeft, y, skip);
                sr.StartRow(spanLeft, y, skip);
                sg.StartRow(spanLeft, y, skip);
                sb.StartRow(spanLeft, y, skip);
            }
        }
        if constexpr (kRowsByKernel)
        {
            // The row's one colour: the vertex colour where it does not change along the row, or
            // the tint; both together modulate twice, which the pixel loop does. An added or
            // replacing vertex colour is applied first, and the tint after it.
            bool oneColour = true;
            std::uint32_t m = tintWord;
            std::uint32_t vertex = kWhite;
            if constexpr (VertexRGB)
            {
                oneColour = (sa.step | sr.step | sg.step | sb.step) == 0;
                vertex = Pack(Rgba{ChannelOf(sa), ChannelOf(sr), ChannelOf(sg), ChannelOf(sb)});
                if (Op == ColorOp::kModulate && vertex != kWhite)
                {
                    oneColour = oneColour && tintWord == kWhite;
                    m = vertex;
                }
            }
            if (oneColour && kernel != nullptr)
            {
                auto* out = reinterpret_cast<std::uint32_t*>(row);
                for (int x = left; x <= right; x += kRowChunk)
                {
                    const int n = std::min(kRowChunk, right - x + 1);
                    const std::int64_t offset = static_cast<std::int64_t>(x - left);
                    const std::int64_t u = su.value + offset * su.step;
                    const std::int64_t v = sv.value + offset * sv.step;
                    const Platform::TexelRun run =
                        Linear ? Platform::FilteredTexelRow(texels, u, su.step, v, sv.step, n, scratch)
                               : Platform::NearestTexelRow(texels, u, su.step, v, sv.step, n, scratch);
                    if (run.count == 0)
                        continue;
                    const std::uint32_t* samples = run.samples + run.first;
                    if constexpr (Op != ColorOp::kModulate)
                    {
                        Platform::Raster().colourTexels(scratch.coloured, samples, run.count, vertex,
                                                        Op == ColorOp::kAdd ? Platform::TexelColourOp::kAdd
                                                                            : Platform::TexelColourOp::kReplace);
                        samples = scratch.coloured;
                    }
                    kernel(out + x + run.first, samples, run.count, m);
                }
                continue;
            }
        }
        for (int x = left; x <= right; ++x)
        {
            Rgba c{255, 255, 255, 255};
            if constexpr (Textured)
            {
                c = Unpack(Linear ? Platform::SampleFiltered(texels, su.value, sv.value)
                                  : Platform::SampleNearest(texels, su.value, sv.value));
                su.Next();
                sv.Next();
            }
            if constexpr (VertexRGB)
            {
                const Rgba vertex{ChannelOf(sa), ChannelOf(sr), ChannelOf(sg), ChannelOf(sb)};
                c.a = ModulateChannel(c.a, vertex.a);
                if constexpr (Op == ColorOp::kAdd)
                {
                    c.r = std::min<std::uint32_t>(c.r + vertex.r, 255);
                    c.g = std::min<std::uint32_t>(c.g + vertex.g, 255);
                    c.b = std::min<std::uint32_t>(c.b + vertex.b, 255);
                }
                else if constexpr (Op == ColorOp::kSolid)
                {
                    c.r = vertex.r;
                    c.g = vertex.g;
                    c.b = vertex.b;
                }
                else
                {
                    c.r = ModulateChannel(c.r, vertex.r);
                    c.g = ModulateChannel(c.g, vertex.g);
                    c.b = ModulateChannel(c.b, vertex.b);
                }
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
    constexpr bool vertexRgb = (Index & kSwFillVertexRGB) != 0;
    // The colour operation acts through the vertex colours; without them the texel stays.
    constexpr ColorOp op = !vertexRgb                        ? ColorOp::kModulate
                           : (Index & kSwFillColorAdd) != 0   ? ColorOp::kAdd
                           : (Index & kSwFillColorSolid) != 0 ? ColorOp::kSolid
                                                              : ColorOp::kModulate;
    return &FillTriangle<format, textured, linear, vertexRgb, (Index & kSwFillTinted) != 0,
                         (Index & kSwFillAdditive) != 0, op>;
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
