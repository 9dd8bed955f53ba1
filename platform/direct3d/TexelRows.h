// The texels of a row of a textured triangle, as both triangle rasterisers sample them (the 3D
// stand-in's with clamped addressing and the program's software triangles): texture positions
// in 16.16 texels with texel centres half a texel in, nearest or filtered, and past the edges
// held on the edge texels. A row's samples are found together: where the row runs along one
// texel row one texel a pixel (a quad drawn at its size, straight or mirrored) they are that row
// itself, or the filtered mix of two texel rows by fixed weights, made by the vector kernel, as
// are filtered samples elsewhere inside the texture; the rest are sampled one by one. Each
// sample is the one the per-pixel form gives. With the texture's row bounds known, the pixels
// that would sample only see-through texels are left out of the run, since every blend leaves a
// pixel as it is under a sample of alpha 0.
#pragma once

#include "platform/direct3d/TriangleRaster.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Platform
{

// For each texel row of a texture the first and the last column whose alpha is not 0; a row
// without any has first > last.
struct TexelRowBounds
{
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> last;
};

TexelRowBounds MakeTexelRowBounds(const std::uint32_t* texels, int width, int height);

// The texels of a texture (0xAARRGGBB, rows of width texels), and their row bounds when known.
struct TexelSource
{
    const std::uint32_t* texels = nullptr;
    int width = 0;
    int height = 0;
    const TexelRowBounds* bounds = nullptr;
};

inline std::uint32_t ClampedTexel(const TexelSource& t, std::int64_t x, std::int64_t y)
{
    x = std::clamp<std::int64_t>(x, 0, t.width - 1);
    y = std::clamp<std::int64_t>(y, 0, t.height - 1);
    return t.texels[static_cast<std::size_t>(y) * t.width + static_cast<std::size_t>(x)];
}

inline std::uint32_t SampleNearest(const TexelSource& t, std::int64_t u, std::int64_t v)
{
    return ClampedTexel(t, u >> 16, v >> 16);
}

// Inside the texture the four texels are read directly; at its edges they are held on the edge
// texels.
inline std::uint32_t SampleFiltered(const TexelSource& t, std::int64_t u, std::int64_t v)
{
    const std::int64_t x0 = (u - 0x8000) >> 16;
    const std::int64_t y0 = (v - 0x8000) >> 16;
    if (x0 >= 0 && x0 + 1 < t.width && y0 >= 0 && y0 + 1 < t.height)
    {
        const std::uint32_t* p = t.texels + static_cast<std::size_t>(y0) * t.width + static_cast<std::size_t>(x0);
        return BilinearPixel(p[0], p[1], p[t.width], p[t.width + 1],
                             static_cast<std::uint32_t>(((u - 0x8000) >> 8) & 0xFF),
                             static_cast<std::uint32_t>(((v - 0x8000) >> 8) & 0xFF));
    }
    return BilinearSample(u, v, [&](std::int64_t x, std::int64_t y) { return ClampedTexel(t, x, y); });
}

// A row's samples are found this many at a time.
inline constexpr int kTexelRowChunk = 256;

// Room for the samples of one chunk, for two texel rows of it turned round, and for the samples
// with a colour applied.
struct TexelRowScratch
{
    std::uint32_t texels[kTexelRowChunk];
    std::uint32_t upper[kTexelRowChunk + 1];
    std::uint32_t lower[kTexelRowChunk + 1];
    std::uint32_t coloured[kTexelRowChunk];
};

// The samples of pixels first .. first + count - 1 of a run: the others sample nothing but
// see-through texels.
struct TexelRun
{
    const std::uint32_t* samples = nullptr; // of the run's pixel 0
    int first = 0;
    int count = 0;
};

// The samples of n (at most kTexelRowChunk) pixels of a row, the first at (u, v), each next one
// (du, dv) further: pointers into the texture where they are one row of it in order, otherwise
// into scratch.texels.
TexelRun NearestTexelRow(const TexelSource& t, std::int64_t u, std::int64_t du, std::int64_t v, std::int64_t dv,
                         int n, TexelRowScratch& scratch);
TexelRun FilteredTexelRow(const TexelSource& t, std::int64_t u, std::int64_t du, std::int64_t v, std::int64_t dv,
                          int n, TexelRowScratch& scratch);

} // namespace Platform
