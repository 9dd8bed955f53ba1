// Vertex lists and the plane clipper of the Direct3D renderer.
#include "graphics/draw/D3DPolygonClip.h"

#include <algorithm>

namespace Vesk
{

// Stores vertices in a growing array and clips closed polygons against one plane of a chosen
// component at a time. A clip walks the source's edges and appends the surviving vertices to the
// output list, which is not emptied first. Clipping to a range takes a Min pass and then a Max
// pass over the first one's output, with a separate list for each result.
VertexList::VertexList(const VertexList& other)
{
    *this = other;
}

VertexList& VertexList::operator=(const VertexList& other)
{
    if (this == &other)
        return *this;
    // Emptied first so that Reserve, if it grows, does not copy old vertices that are about to be
    // overwritten.
    mCount = 0;
    Reserve(other.mCount);
    std::copy(other.mData, other.mData + other.mCount, mData);
    mCount = other.mCount;
    return *this;
}

void VertexList::Add(const D3DVertex& vertex)
{
    if (mCount == mCapacity)
        Reserve(mCapacity * 2);
    mData[mCount++] = vertex;
}

void VertexList::Reserve(int capacity)
{
    if (capacity <= mCapacity)
        return;
    auto grown = std::make_unique<D3DVertex[]>(static_cast<std::size_t>(capacity));
    // Copied before mHeap is replaced, because mData may point into the block that the assignment
    // frees.
    std::copy(mData, mData + mCount, grown.get());
    mHeap = std::move(grown);
    mData = mHeap.get();
    mCapacity = capacity;
}

float GetVertexCoord(const D3DVertex& vertex, int selector)
{
    switch (selector)
    {
    case kVertexX:
        return vertex.sx;
    case kVertexY:
        return vertex.sy;
    case kVertexZ:
        return vertex.sz;
    case kVertexU:
        return vertex.tu;
    case kVertexV:
        return vertex.tv;
    default:
        return 0.0f;
    }
}

D3DVertex InterpolateVertex(const D3DVertex& a, const D3DVertex& b, float t)
{
    // Fields not interpolated below, sz among them, keep the values of a.
    D3DVertex out = a;
    out.sx = a.sx + (b.sx - a.sx) * t;
    out.sy = a.sy + (b.sy - a.sy) * t;
    out.tu = a.tu + (b.tu - a.tu) * t;
    out.tv = a.tv + (b.tv - a.tv) * t;
    if (a.color != b.color)
    {
        Platform::D3DCOLOR color = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            const int ca = static_cast<int>((a.color >> shift) & 0xFF);
            const int cb = static_cast<int>((b.color >> shift) & 0xFF);
            // The difference is signed, so channels can fall as well as rise: 200 to 100 at t =
            // 0.25 gives 175. The clamp keeps a result from spilling into the neighbouring byte.
            const int c = static_cast<int>(static_cast<float>(ca) + static_cast<float>(cb - ca) * t);
            color |= static_cast<Platform::D3DCOLOR>(std::clamp(c, 0, 255)) << shift;
        }
        out.color = color;
    }
    return out;
}

namespace
{

// A value equal to the plane is inside for Min and outside for Max, so a range includes its lower
// bound and excludes its upper.
template <bool Min> bool Inside(float value, float plane)
{
    return Min ? value >= plane : value < plane;
}

template <bool Min>
void ClipEdge(const D3DVertex& a, const D3DVertex& b, float plane, int selector, VertexList& output)
{
    const float ca = GetVertexCoord(a, selector);
    const float cb = GetVertexCoord(b, selector);
    const bool aIn = Inside<Min>(ca, plane);
    const bool bIn = Inside<Min>(cb, plane);
    // Only b is added, since a was handled as the end of the preceding edge. With Min, plane 0, a
    // at -2 and b at 6, t is 2 / 8 = 0.25, and the crossing goes in before b to keep the order.
    if (aIn && bIn)
    {
        output.Add(b);
    }
    else if (aIn != bIn)
    {
        // The ends lie on two sides of the plane, so their components differ.
        const float t = (plane - ca) / (cb - ca);
        output.Add(InterpolateVertex(a, b, t));
        if (bIn)
            output.Add(b);
    }
}

template <bool Min> void ClipPolygon(const VertexList& source, VertexList& output, float plane, int selector)
{
    const int n = source.Count();
    if (n < 2)
        return;
    // The closing edge comes first, so source[0], if inside, precedes the later vertices in the
    // output.
    ClipEdge<Min>(source[n - 1], source[0], plane, selector, output);
    for (int i = 0; i + 1 < n; ++i)
        ClipEdge<Min>(source[i], source[i + 1], plane, selector, output);
}

} // namespace

void ClipEdgeMin(const D3DVertex& a, const D3DVertex& b, float plane, int selector, VertexList& output)
{
    ClipEdge<true>(a, b, plane, selector, output);
}

void ClipEdgeMax(const D3DVertex& a, const D3DVertex& b, float plane, int selector, VertexList& output)
{
    ClipEdge<false>(a, b, plane, selector, output);
}

void ClipPolygonMin(const VertexList& source, VertexList& output, float plane, int selector)
{
    ClipPolygon<true>(source, output, plane, selector);
}

void ClipPolygonMax(const VertexList& source, VertexList& output, float plane, int selector)
{
    ClipPolygon<false>(source, output, plane, selector);
}

} // namespace Vesk
