// The software triangle pipeline of the memory images and of locked surfaces: triangles are
// clipped to the clip rectangle in floating point, turned into 16.16 fixed point once, and each
// piece is handed to a span filler chosen from a table by destination format and drawing
// features, so that no pixel loop tests any of them.
//
// Fill convention of the fillers: pixel centres lie on whole coordinates, a pixel is drawn when
// its centre lies inside the triangle, and a centre exactly on an edge belongs to the triangle
// only when that edge is a top or a left edge. Two triangles that share an edge therefore
// neither leave a gap nor draw a pixel twice. Texel centres lie half a texel in, as on the 3D
// path, so a triangle whose corners sit half a pixel before the pixel centres copies texels one
// to one.
#pragma once

#include "framework/widgets/Rect.h"
#include "graphics/base/Color.h"

#include <cstdint>

namespace Platform
{
struct TexelRowBounds;
}

namespace Vesk
{

class MemoryImage;

// The floating-point vertex of the clipper.
struct SwVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    std::uint32_t color = 0; // 0xAARRGGBB
};

// Vertices made by clipping come from this process-wide pool, emptied at the start of every
// triangle; clipping one triangle to four edges makes at most eight.
struct SwClipVertexPool
{
    static constexpr int kSize = 77;
    SwVertex vertices[kSize];
    int count = 0;

    SwVertex* Take() { return count < kSize ? &vertices[count++] : nullptr; }
};
extern SwClipVertexPool gSwClipVertexPool;

// A vertex in 16.16 fixed point: position in pixels, the four colour channels (0..255) and the
// texture position in texels.
struct SwFixedVertex
{
    int x = 0;
    int y = 0;
    int a = 0;
    int r = 0;
    int g = 0;
    int b = 0;
    int u = 0;
    int v = 0;
};

// What a filler reads of its texture.
struct SwTexture
{
    const std::uint32_t* bits = nullptr; // ARGB, rows of width pixels
    // The columns of each row that are not see-through, when known (Platform::TexelRowBounds).
    const Platform::TexelRowBounds* rowBounds = nullptr;
    int shift = 0;                       // 16 - floor(log2(width))
    int maxU = 0;                        // (width - 1) << 16
    int maxV = 0;                        // (height - 1) << 16
    int width = 0;
    int size = 0; // width x height
    int height = 0;
};

// The drawing colour, each channel 0..255.
struct SwColor
{
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;
};

// Destination formats.
inline constexpr int kSwFormatARGB8888 = 0x8888; // alpha kept and blended
inline constexpr int kSwFormatRGB888 = 0x888;    // 32 bits, alpha not kept
inline constexpr int kSwFormatRGB565 = 0x565;
inline constexpr int kSwFormatRGB555 = 0x555;

// Bits of the filler index.
inline constexpr int kSwFillLinear = 0x01;    // the texture filter is not 0
inline constexpr int kSwFillTinted = 0x02;    // the drawing colour is not white
inline constexpr int kSwFillVertexRGB = 0x04; // the vertex colours are used
inline constexpr int kSwFillBlended = 0x08;   // the texture has see-through pixels or is filtered
inline constexpr int kSwFillTextured = 0x10;
inline constexpr int kSwFillFormatRGB888 = 0x20;
inline constexpr int kSwFillFormatRGB565 = 0x40;
inline constexpr int kSwFillFormatRGB555 = 0x60;
// Additive drawing: the source, scaled by its alpha, is added to the destination.
inline constexpr int kSwFillAdditive = 0x80;
// The vertex colour is added to the texel's colour channels, or replaces them (TriangleColorOp);
// without either it multiplies them.
inline constexpr int kSwFillColorAdd = 0x100;
inline constexpr int kSwFillColorSolid = 0x200;
inline constexpr int kSwFillerCount = 0x300;

using SwTriangleFiller = void (*)(const SwFixedVertex* v0, const SwFixedVertex* v1, const SwFixedVertex* v2,
                                  void* pixels, int pitch, const SwTexture* texture, const SwColor* color);

// The fillers by index; an empty entry draws nothing. Filled before the first draw and never
// changed afterwards.
extern const SwTriangleFiller* const SwTriangleFillers;

// The index bits of a destination format code (0 for 0x8888 and any unknown code).
int SwFormatBits(int format);

// Clips a polygon (a null-terminated list of vertex pointers) to xmin <= x <= xmax and
// ymin <= y <= ymax. The result list, also null-terminated, goes to `out`, which must have room
// for kSwMaxPolygon + 1 pointers. Returns its vertex count, 0 when fewer than 3 remain. New
// vertices come from the pool.
inline constexpr int kSwMaxPolygon = 16;
int SwClipPolygon(SwVertex* const* polygon, float xmin, float xmax, float ymin, float ymax, SwVertex** out);

// Looks the filler up and calls it.
void SwDispatchTriangle(const SwFixedVertex* v0, const SwFixedVertex* v1, const SwFixedVertex* v2,
                        void* pixels, int pitch, const SwTexture* texture, const SwColor* color, int index);

// What stays the same over the triangles of one draw: the pixels and the clip, the texture, the
// filler and the colour. Made once, then each triangle is clipped and filled by Draw.
class SwTriangleDraw
{
public:
    SwTriangleDraw(MemoryImage* texture, void* pixels, int pitch, int format, int textureFilter,
                   bool vertexColors, const Rect<int>& clip, const Color& color, int drawMode, int colorOp);
    // False when nothing the draw could make would show (no pixels, an empty clip, a texture
    // without texels).
    bool CanDraw() const { return mCanDraw; }
    void Draw(const SwVertex& a, const SwVertex& b, const SwVertex& c) const;

private:
    void* mPixels;
    int mPitch;
    bool mVertexColors;
    bool mCanDraw = false;
    float mXMin = 0.0f, mXMax = 0.0f, mYMin = 0.0f, mYMax = 0.0f;
    float mTexWidth = 0.0f, mTexHeight = 0.0f;
    SwTexture mTexture;
    SwColor mColor;
    int mIndex = 0;
};

// Draws one strip of triangles (vertex k, k + 1, k + 2 for every k; every second one turned so
// that all keep the first one's winding) into a pixel buffer of the format.
void SwDrawTriangleStrip(const SwVertex* vertices, int count, MemoryImage* texture, void* pixels, int pitch,
                         int format, int textureFilter, bool vertexColors, const Rect<int>& clip,
                         const Color& color, int drawMode = 0, int colorOp = 0);

} // namespace Vesk
