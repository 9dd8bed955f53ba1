// Polygons of transformed vertices and their clipping against axis-aligned planes, for the
// Direct3D renderer: against the clip rectangle (x, y) before a fan is drawn, and against the
// unit texture square (u, v) when a textured polygon is split over an image's texture pieces.
#pragma once

#include "platform/direct3d/Direct3D.h"

#include <memory>

namespace Vesk
{

// The transformed-and-lit vertex with one texture coordinate pair (32 bytes).
using D3DVertex = Platform::D3DTLVERTEX;

// A growable list of vertices that holds its first 100 in place and moves to the heap beyond,
// doubling its room each time.
class VertexList
{
public:
    static constexpr int kInPlace = 100;

    VertexList() = default;
    VertexList(const VertexList& other);
    VertexList& operator=(const VertexList& other);
    ~VertexList() = default;

    void Add(const D3DVertex& vertex);
    // Grows the room to at least this many vertices, keeping the ones held.
    void Reserve(int capacity);
    void Clear() { mCount = 0; }

    D3DVertex* Data() { return mData; }
    const D3DVertex* Data() const { return mData; }
    int Count() const { return mCount; }
    int Capacity() const { return mCapacity; }
    D3DVertex& operator[](int i) { return mData[i]; }
    const D3DVertex& operator[](int i) const { return mData[i]; }

private:
    D3DVertex mInPlace[kInPlace];
    std::unique_ptr<D3DVertex[]> mHeap;
    D3DVertex* mData = mInPlace;
    int mCount = 0;
    int mCapacity = kInPlace;
};

// Component selectors.
inline constexpr int kVertexX = 0;
inline constexpr int kVertexY = 1;
inline constexpr int kVertexZ = 2;
inline constexpr int kVertexU = 3;
inline constexpr int kVertexV = 4;

// The selected component; any other selector reads 0.
float GetVertexCoord(const D3DVertex& vertex, int selector);
// A copy of a whose x, y, u and v lie t of the way to b; each diffuse channel too when the two
// colours differ (truncated toward zero); z, rhw and specular stay a's.
D3DVertex InterpolateVertex(const D3DVertex& a, const D3DVertex& b, float t);

// Appends to `output` (which is not cleared and must not be `source`) the part of the polygon
// where the component is >= plane (Min; a vertex on the plane is inside) or < plane (Max; a
// vertex on the plane is outside, and the crossing put in its place lies on it).
void ClipPolygonMin(const VertexList& source, VertexList& output, float plane, int selector);
void ClipPolygonMax(const VertexList& source, VertexList& output, float plane, int selector);
// One edge step of each.
void ClipEdgeMin(const D3DVertex& a, const D3DVertex& b, float plane, int selector, VertexList& output);
void ClipEdgeMax(const D3DVertex& a, const D3DVertex& b, float plane, int selector, VertexList& output);

} // namespace Vesk
