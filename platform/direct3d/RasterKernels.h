// The row loops of textured triangles that both triangle rasterisers run (the 3D stand-in's and
// the program's software triangles): a row's texels are found first, then one of these writes
// them, with one colour for the whole row. Each has a plain C++ reference and SSE2 and AVX2
// forms that give exactly its pixels; the level in use is the one Platform::SimdLevelInUse
// names, chosen at the first draw.
#pragma once

#include "platform/system/Simd.h"

#include <cstdint>

namespace Platform
{

// What the row's colour does to a texel's colour channels before the blend (its alpha is always
// multiplied by the colour's, (t x (m + 1)) >> 8): added with saturation, or replaced by it.
enum class TexelColourOp
{
    kAdd,
    kReplace,
};

struct RasterKernels
{
    SimdLevel level;

    // Each texel is first modulated by the colour m, every channel (t x (m + 1)) >> 8 (m white
    // leaves it); the result's alpha a then decides: 0 leaves the pixel, 255 replaces it.
    // The software triangles: onto pixels whose alpha is kept as it is, mixed by a ...
    void (*triangleKeep)(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t m);
    // ... onto pixels with alpha, the over blend ...
    void (*triangleOver)(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t m);
    // ... and added (each colour channel plus its share (c x (a + 1)) >> 8, saturating), which
    // the 3D stand-in's additive blend computes alike.
    void (*triangleAdd)(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t m);
    // The 3D stand-in's alpha blend: per channel ((c x a) >> 8) + ((d x (256 - a)) >> 8).
    void (*deviceBlend)(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t m);
    // The filtered texels of a row drawn one texel a pixel: out[i] mixes upper[i] and
    // upper[i + 1] by fx / 256 (0..256) of the way right, the same of the lower row, and the two
    // by fy / 256 (0..256) of the way down, each mix per channel (a (256 - f) + b f) >> 8.
    void (*bilinearRow)(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower, int n,
                        std::uint32_t fx, std::uint32_t fy);
    // The filtered samples of n pixels of a row (16.16 texel positions, the first at (u, v), each
    // next one (du, dv) further), each the mix of the four texels around it as BilinearSample
    // weighs them, texels past the edges held on the edge texels of the texture (rows of width
    // texels, height rows). Every position must fit 32 bits.
    void (*filteredSpan)(std::uint32_t* out, const std::uint32_t* texels, int width, int height,
                         std::int32_t u, std::int32_t du, std::int32_t v, std::int32_t dv, int n);
    // out[i] = the texel s[i] with the colour m added to or replacing its colour channels, its
    // alpha modulated by m's; the blends above then take out with white.
    void (*colourTexels)(std::uint32_t* out, const std::uint32_t* s, int n, std::uint32_t m, TexelColourOp op);
    // The nearest samples of n pixels of a row, positioned as filteredSpan's: each the texel at
    // column u >> 16 and row v >> 16 of its position, held inside the texture.
    void (*nearestSpan)(std::uint32_t* out, const std::uint32_t* texels, int width, int height,
                        std::int32_t u, std::int32_t du, std::int32_t v, std::int32_t dv, int n);
};

// Every channel (p x (m + 1)) >> 8: the modulation of the rows by their colour.
inline std::uint32_t ModulatePixel(std::uint32_t p, std::uint32_t m)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((((p >> shift) & 0xFF) * (((m >> shift) & 0xFF) + 1)) >> 8) << shift;
    return out;
}

// The 3D stand-in's alpha blend of c onto d by c's alpha: 0 leaves d, 255 takes c's colour, and
// between per channel ((c x a) >> 8) + ((d x (256 - a)) >> 8); d keeps its top byte.
inline std::uint32_t DeviceBlendPixel(std::uint32_t d, std::uint32_t c)
{
    const std::uint32_t a = c >> 24;
    if (a == 0)
        return d;
    if (a == 255)
        return (d & 0xFF000000) | (c & 0xFFFFFF);
    const std::uint32_t inv = 256 - a;
    const std::uint32_t rb = ((((c & 0xFF00FF) * a) >> 8) & 0xFF00FF) + ((((d & 0xFF00FF) * inv) >> 8) & 0xFF00FF);
    const std::uint32_t g = ((((c & 0xFF00) * a) >> 8) & 0xFF00) + ((((d & 0xFF00) * inv) >> 8) & 0xFF00);
    return (d & 0xFF000000) | rb | g;
}

// The table in use.
const RasterKernels& Raster();
// Whether the rasterisers write rows of one colour through these kernels (the default). Off,
// every row runs their pixel loops, which the kernels must match: for tests and benchmarks that
// compare the two paths. Read at the start of each triangle (software) or draw (3D).
void UseTriangleRowKernels(bool use);
bool TriangleRowKernelsInUse();
// The table of one level, for tests and benchmarks; null when the processor cannot run it.
const RasterKernels* RasterKernelsFor(SimdLevel level);
const RasterKernels& ScalarRasterKernels();
const RasterKernels& Sse2RasterKernels();
const RasterKernels& Avx2RasterKernels();

} // namespace Platform
