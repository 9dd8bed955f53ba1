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

} // namespace Vesk
