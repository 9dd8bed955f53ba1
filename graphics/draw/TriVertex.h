// One corner of a textured triangle as the drawing contexts hand triangles on: three consecutive
// vertices make one triangle. Positions are destination pixels before the context's translation
// (pixel centres at whole numbers); texture coordinates run from 0 to 1 across the whole image.
#pragma once

#include <cstdint>

namespace Vesk
{

struct TriVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;          // depth; the software path does not read it
    std::uint32_t color = 0; // 0xAARRGGBB; 0 means the vertex has no colour of its own
    float u = 0.0f;
    float v = 0.0f;
};

static_assert(sizeof(TriVertex) == 24, "triangle arrays are handed on as packed records");

// What a triangle's vertex colour does to the texel under it: multiplies it (every channel), is
// added to it (the colour channels, saturating), or replaces it (the colour channels). The alpha
// is the texel's times the vertex's in every case, as the 3D path's texture stage computes it.
enum TriangleColorOp
{
    kTriangleColorModulate = 0,
    kTriangleColorAdd = 1,
    kTriangleColorSolid = 2,
};

} // namespace Vesk
