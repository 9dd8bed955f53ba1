// What one frame of a screen drew through the engine drawing context, kept instead of drawn: each
// batch of triangles with its image (and the image's version), its vertices and every state its
// pixels depend on, and the rectangles that its opaque quads paint over whole. Two records compare
// triangle by triangle (a batch holds many draws of one image), so that a frame whose picture has
// not changed need not be drawn at all, and one that changed in part is drawn again only within
// the rectangles around what changed, less what the quads drawn last in both paint over.
#pragma once

#include "framework/widgets/Rect.h"
#include "graphics/draw/TriVertex.h"
#include "platform/direct3d/Direct3D.h"

#include <cstdint>
#include <vector>

namespace Vesk
{
class Image;
}

class FrameRecord
{
public:
    // The device's state that a batch is drawn with (colour stage and viewport), as the calls
    // recorded before it left it.
    struct DeviceState
    {
        Platform::DWORD colorOp = 0;
        Platform::DWORD colorArg1 = 0;
        Platform::DWORD colorArg2 = 0;
        Platform::D3DVIEWPORT7 viewport{};

        bool operator==(const DeviceState& other) const;
    };

    struct Batch
    {
        Vesk::Image* image = nullptr;
        int imageVersion = 0;
        std::uint64_t imageSerial = 0; // tells a new image from a freed one at the same address
        int firstVertex = 0;
        int triangleCount = 0;
        // The framework context's state.
        int colorOp = 0;
        int drawMode = 0;
        int textureFilter = 0;
        std::uint32_t color = 0;
        float translateX = 0.0f;
        float translateY = 0.0f;
        Vesk::Rect<int> clip;
        bool onDevice = false;
        DeviceState device;
        // The pixels the batch can reach: its triangles' bounds within the clip (and viewport).
        Vesk::Rect<int> bounds;
        // Of everything but the vertices.
        std::uint64_t stateHash = 0;
    };

    // A call on the device made while the frame was recorded, made again before the batch of
    // that index when the record is drawn.
    struct DeviceCall
    {
        std::size_t beforeBatch = 0;
        bool viewport = false; // else a texture stage state of stage 0
        Platform::D3DTEXTURESTAGESTATETYPE stageState{};
        Platform::DWORD value = 0;
        Platform::D3DVIEWPORT7 newViewport{};
    };

    // A rectangle of pixels that a quad of the record paints over whole, every pixel there taking
    // an opaque texel at full opacity: nothing drawn before the quad shows there.
    struct Cover
    {
        int firstItem = 0; // the quad's first triangle among the record's triangles
        Vesk::Rect<int> area;
    };

    // Where a record stands: how many batches and device calls it holds so far.
    struct Mark
    {
        std::size_t batches = 0;
        std::size_t deviceCalls = 0;
    };

    void Clear();
    // Appends a batch of triangles and works out its bounds and hash.
    void Add(Batch batch, const Vesk::TriVertex* vertices);
    void AddDeviceCall(const DeviceCall& call);
    Mark End() const { return Mark{mBatches.size(), mDeviceCalls.size()}; }
    // Makes this record what `whole` recorded from the mark on.
    void KeepFrom(const FrameRecord& whole, const Mark& from);
    // Appends what another record holds, as though it had been recorded here.
    void Append(const FrameRecord& part);

    // Set when the recording had to stop (a render target switched within the frame): what was
    // recorded has been drawn, and the rest of the frame was drawn directly.
    bool interrupted = false;

    const std::vector<Batch>& Batches() const { return mBatches; }
    const std::vector<DeviceCall>& DeviceCalls() const { return mDeviceCalls; }
    const std::vector<Cover>& Covers() const { return mCovers; }
    const Vesk::TriVertex* Vertices(const Batch& batch) const { return mVertices.data() + batch.firstVertex; }
    // The vertices of those of the batch's triangles that can reach the area, in their order;
    // the count of those triangles.
    int TrianglesWithin(const Batch& batch, const Vesk::Rect<int>& area, std::vector<Vesk::TriVertex>& out) const;
    bool Empty() const { return mBatches.empty(); }

    // The rectangles within which the pictures of two records differ: around every triangle that
    // the other record lacks, at its place in the order (a triangle is only matched where it
    // comes in the same order in both, with the same state), less what the covers that both
    // records end with paint over, gathered into a few that never overlap (changes close
    // together share one); none when the records draw the same.
    static std::vector<Vesk::Rect<int>> ChangedAreas(const FrameRecord& before, const FrameRecord& after);

private:
    // One triangle as the comparison sees it.
    struct Item
    {
        int batch = 0;
        int firstVertex = 0;
        Vesk::Rect<int> bounds;
        std::uint64_t hash = 0;
    };

    static bool Same(const FrameRecord& a, const Item& x, const FrameRecord& b, const Item& y);
    // The cover of the batch's triangles t and t + 1 (its vertices from t on), when they make a
    // quad that paints an opaque part of its image over whole; empty otherwise.
    static Vesk::Rect<int> QuadCover(const Batch& batch, const Vesk::TriVertex* corners,
                                     const Vesk::Rect<int>& reach, Vesk::Rect<int>& opaqueTexels,
                                     bool& opaqueTexelsKnown);

    std::vector<Batch> mBatches;
    std::vector<Item> mItems;
    std::vector<DeviceCall> mDeviceCalls;
    std::vector<Cover> mCovers;
    std::vector<Vesk::TriVertex> mVertices;
};
