// The Direct3D renderer's drawing operations: image draws as textured quads, one texture piece at
// a time (unscaled, through a matrix, stretched, rotated, mirrored), textured triangle lists,
// fills, lines and convex polygons, clipped where they cross the clip rectangle.
#include "graphics/base/Matrix3.h"
#include "graphics/display/D3DInterface.h"
#include "graphics/draw/TriVertex.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/PixelBlend.h"
#include "platform/direct3d/TriangleRaster.h"

#include <algorithm>
#include <cmath>

namespace Vesk
{

using namespace Platform;

namespace
{

// The most triangles sent to the device in one call; the vertex buffers on the stack hold three
// vertices for each.
constexpr int kTriangleBatch = 100;

// How far past the scissor, in pixels, a triangle's pieces are still drawn: the clipped pieces'
// corners are worked out in single precision.
constexpr double kScissorMargin = 1.0;
// And in texture units (a piece is at least a few pixels wide).
constexpr double kPieceMargin = 1.0e-3;

// Narrows a triangle's range of texture pieces (columns and rows, the last ones not included) to
// those it can draw within the scissor: the pieces whose cells meet the texture units of the
// pixels of the scissor, as the triangle's plane maps them. A piece outside the scissor would
// be clipped and set up only to cover no pixel there. Nothing is narrowed while the scissor
// limits nothing, or when the triangle has no area.
void NarrowToScissor(const D3DVertex (&corner)[3], int& firstColumn, int& lastColumn, int& firstRow,
                     int& lastRow)
{
    const RasterScissor& scissor = CurrentRasterScissor();
    if (scissor.left <= -kRasterLimit && scissor.top <= -kRasterLimit && scissor.right >= kRasterLimit &&
        scissor.bottom >= kRasterLimit)
        return;
    // Two edges from corner 0, in double precision. Their cross product, det, is twice the signed
    // area; its sign cancels in the divisions below, so both windings work.
    const double x0 = corner[0].sx, y0 = corner[0].sy;
    const double ex1 = corner[1].sx - x0, ey1 = corner[1].sy - y0;
    const double ex2 = corner[2].sx - x0, ey2 = corner[2].sy - y0;
    const double det = ex1 * ey2 - ex2 * ey1;
    if (det == 0.0 || !std::isfinite(det))
        return;
    // The pixels that matter: the scissor's, within the triangle's box.
    const double left = std::max<double>(scissor.left, std::min({x0, x0 + ex1, x0 + ex2})) - kScissorMargin;
    const double right = std::min<double>(scissor.right, std::max({x0, x0 + ex1, x0 + ex2})) + kScissorMargin;
    const double top = std::max<double>(scissor.top, std::min({y0, y0 + ey1, y0 + ey2})) - kScissorMargin;
    const double bottom =
        std::min<double>(scissor.bottom, std::max({y0, y0 + ey1, y0 + ey2})) + kScissorMargin;
    // The triangle's box and the scissor do not meet. An empty column range is enough to make the
    // caller's loops draw nothing, whatever the rows are.
    if (left > right || top > bottom)
    {
        lastColumn = firstColumn;
        return;
    }
    // The plane maps the box's corners; the texture units of the pixels inside lie between.
    const double du1 = corner[1].tu - corner[0].tu, dv1 = corner[1].tv - corner[0].tv;
    const double du2 = corner[2].tu - corner[0].tu, dv2 = corner[2].tv - corner[0].tv;
    // Started the wrong way round, so that the first corner sets all four limits.
    double uMin = HUGE_VAL, uMax = -HUGE_VAL, vMin = HUGE_VAL, vMax = -HUGE_VAL;
    for (const double x : {left, right})
        for (const double y : {top, bottom})
        {
            // s and t are the point's shares of the two edges, solved by Cramer's rule. These
            // vertices have rhw 1, so the texture units vary linearly over the plane and the same
            // shares give u and v.
            const double s = ((x - x0) * ey2 - (y - y0) * ex2) / det;
            const double t = ((y - y0) * ex1 - (x - x0) * ey1) / det;
            const double u = corner[0].tu + s * du1 + t * du2;
            const double v = corner[0].tv + s * dv1 + t * dv2;
            uMin = std::min(uMin, u);
            uMax = std::max(uMax, u);
            vMin = std::min(vMin, v);
            vMax = std::max(vMax, v);
        }
    // Converting a value that is not finite to int is undefined, so the range is left as it was.
    if (!std::isfinite(uMin) || !std::isfinite(uMax) || !std::isfinite(vMin) || !std::isfinite(vMax))
        return;
    // Can only shrink the range: 0 to 8 with units from 2.3 to 3.6 becomes 2 to 4, that is pieces
    // 2 and 3. The comparisons are made in double before the cast, so a huge value is never
    // converted, and units wholly outside the range leave it empty.
    auto narrow = [](int& first, int& last, double low, double high) {
        const double from = std::floor(low - kPieceMargin);
        const double to = std::ceil(high + kPieceMargin);
        if (from > first)
            first = from < last ? static_cast<int>(from) : last;
        if (to < last)
            last = to > first ? static_cast<int>(to) : first;
    };
    narrow(firstColumn, lastColumn, uMin, uMax);
    narrow(firstRow, lastRow, vMin, vMax);
}

// Builds a vertex already in screen coordinates: D3DFVF_TLVERTEX means transformed and lit, and an
// rhw of 1 turns perspective off. Untextured draws leave u and v at 0.
D3DVertex MakeVertex(float x, float y, D3DCOLOR color, float u = 0.0f, float v = 0.0f, float z = 0.0f)
{
    D3DVertex vertex;
    vertex.sx = x;
    vertex.sy = y;
    vertex.sz = z;
    vertex.rhw = 1.0f;
    vertex.color = color;
    vertex.specular = 0;
    vertex.tu = u;
    vertex.tv = v;
    return vertex;
}

// The source rectangle cut to the image the set covers: nothing past its pieces is ever read.
bool InsideSet(const TextureSet& set, const Rect<int>& srcRect, Rect<int>& cut)
{
    // The cut rectangle stays in image coordinates, so callers get the part lost at the left and
    // top as s.x - srcRect.x and s.y - srcRect.y.
    cut = srcRect.Intersection(Rect<int>(0, 0, set.width, set.height));
    return cut.width > 0 && cut.height > 0 && !set.pieces.empty();
}

// Calls draw(piece, w, h, uL, vT, uR, vB, dx, dy) for each texture piece under the source
// rectangle, row by row: the part of the piece it shows, its texture coordinates, and its offset
// from the rectangle's corner.
template <typename Draw> void ForEachPiece(TextureSet* set, const Rect<int>& s, Draw draw)
{
    const int right = s.x + s.width;
    const int bottom = s.y + s.height;
    // Neither loop has a fixed step: each advances by the size GetTexture gives back, because a
    // piece shows only as much as lies within it.
    for (int sy = s.y; sy < bottom;)
    {
        int rowHeight = bottom - sy;
        for (int sx = s.x; sx < right;)
        {
            // w and h go in as what is left of the rectangle and come back as the part this piece
            // shows. With 300 pixels to cover and 256 shown by the first piece, the next starts at
            // dx = 256 and is asked for 44.
            int w = right - sx;
            int h = bottom - sy;
            float uL, vT, uR, vB;
            IDirectDrawSurface7* piece = D3DInterface::GetTexture(set, sx, sy, w, h, uL, vT, uR, vB);
            // A part without size would never move the loop on, so the whole walk ends here.
            if (w <= 0 || h <= 0)
                return;
            draw(piece, w, h, uL, vT, uR, vB, static_cast<float>(sx - s.x), static_cast<float>(sy - s.y));
            sx += w;
            rowHeight = h;
        }
        sy += rowHeight;
    }
}

} // namespace

// The common start of the image draws. The device is made ready first, then the image's texture,
// and only then are the draw mode and filter set. A null result tells the caller to draw nothing.
TextureSet* D3DInterface::StartImageDraw(Image* source, int drawMode, int textureFilter)
{
    if (!PrepareForDraw())
        return nullptr;
    // The cast gives null for a null source and for an image that is not a MemoryImage, and both
    // end the draw.
    auto* image = dynamic_cast<MemoryImage*>(source);
    if (image == nullptr || !PrepareTexture(image))
        return nullptr;
    SetDrawMode(drawMode);
    SetTextureFilter(textureFilter);
    return static_cast<TextureSet*>(image->mTextureData);
}

// ---- Image draws ----

void D3DInterface::Blit(Image* source, float x, float y, const Rect<int>& srcRect, const Color& color,
                        int drawMode, int textureFilter)
{
    TextureSet* set = StartImageDraw(source, drawMode, textureFilter);
    if (set != nullptr)
        BltTexture(set, x, y, srcRect, color);
}

void D3DInterface::BltTexture(TextureSet* set, float x, float y, const Rect<int>& srcRect, const Color& color)
{
    Rect<int> s;
    if (!InsideSet(*set, srcRect, s))
        return;
    // A part cut off at the left or top moves the drawing with it.
    x += static_cast<float>(s.x - srcRect.x);
    // With srcRect.x = -5 the cut starts at 0 and the drawing moves 5 pixels right, so the
    // remaining pixels land where they would have been without the cut.
    y += static_cast<float>(s.y - srcRect.y);
    const D3DCOLOR packed = PackComponents(color);
    ForEachPiece(
        set, s,
        [&](IDirectDrawSurface7* piece, int w, int h, float uL, float vT, float uR, float vB, float dx,
            float dy) {
            // Direct3D of this generation puts pixel centres on whole coordinates, so the quad is
            // moved half a pixel up and left to match texels to pixels. At x = 10 with w = 4 it
            // spans 9.5 to 13.5 and covers pixels 10 to 13.
            const float x0 = x + dx - 0.5f;
            const float y0 = y + dy - 0.5f;
            const float x1 = x0 + static_cast<float>(w);
            const float y1 = y0 + static_cast<float>(h);
            // Strip order: top left, bottom left, top right, bottom right. The two triangles share
            // the diagonal between the second and third corners.
            const D3DVertex quad[4] = {MakeVertex(x0, y0, packed, uL, vT), MakeVertex(x0, y1, packed, uL, vB),
                                       MakeVertex(x1, y0, packed, uR, vT),
                                       MakeVertex(x1, y1, packed, uR, vB)};
            // Each piece is a surface of its own, so it has to be bound before its quad is drawn.
            CheckResult("SetTexture gTexture", device->SetTexture(0, piece));
            CheckResult("DrawPrimitive (Tri) 1",
                        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, quad, 4, D3DDP_WAIT));
        });
}

void D3DInterface::BlitAtFloat(Image* source, float x, float y, const Rect<int>& srcRect,
                               const Rect<int>& clip, const Color& color, int drawMode)
{
    // The matrix starts from the corner of the source rectangle, so moving by (x, y) is all that
    // is needed. The filter is linear because the position may fall between pixels.
    Matrix3 m;
    m.LoadIdentity();
    m.Translate(x, y);
    BlitWithTransform(source, &clip, color, drawMode, srcRect, m, kFilterLinear, 0.0f, 0.0f, false);
}

void D3DInterface::BlitMirrored(Image* source, float x, float y, const Rect<int>& srcRect, const Color& color,
                                int drawMode)
{
    // Shifting by the width before the flip keeps the picture in its place. With width 10 and x =
    // 100, the left edge goes 0, -10, 10, 110 and the right edge 10, 0, 0, 100, so the mirrored
    // image still spans 100 to 110.
    Matrix3 m;
    m.LoadIdentity();
    m.Translate(static_cast<float>(-srcRect.width), 0.0f);
    m.Scale(-1.0f, 1.0f);
    m.Translate(x, y);
    BlitWithTransform(source, nullptr, color, drawMode, srcRect, m, kFilterPoint, 0.0f, 0.0f, false);
}

void D3DInterface::BlitStretched(Image* source, const Rect<int>& destRect, const Rect<int>& srcRect,
                                 const Rect<int>& clip, const Color& color, int drawMode, bool fastStretch,
                                 bool mirror)
{
    // A source without area has no scale: nothing is drawn.
    if (srcRect.width <= 0 || srcRect.height <= 0)
        return;
    const float sx = static_cast<float>(destRect.width) / static_cast<float>(srcRect.width);
    const float sy = static_cast<float>(destRect.height) / static_cast<float>(srcRect.height);
    Matrix3 m;
    m.LoadIdentity();
    if (mirror)
    {
        // The shift is in source pixels, so it must come before the scale. With a source width of
        // 10 and sx = 2, the left edge goes 0, -10, 20 and the right edge ends at 0, which fills
        // the same width as without the mirror.
        m.Translate(static_cast<float>(-srcRect.width), 0.0f);
        m.Scale(-sx, sy);
    }
    else
    {
        m.Scale(sx, sy);
    }
    // Moved last, so that the destination position is not scaled.
    m.Translate(static_cast<float>(destRect.x), static_cast<float>(destRect.y));
    BlitWithTransform(source, &clip, color, drawMode, srcRect, m, fastStretch ? kFilterPoint : kFilterLinear,
                      0.0f, 0.0f, false);
}

void D3DInterface::BlitRotated(Image* source, float x, float y, const Rect<int>& srcRect,
                               const Rect<int>& clip, const Color& color, int drawMode, float centerX,
                               float centerY, double angle)
{
    // Brings the centre to the origin, rotates, and moves it back together with the destination,
    // so the point (centerX, centerY), counted from the source corner, stays fixed. As y grows
    // downwards, Rotate's positive angles turn counter-clockwise on the screen.
    Matrix3 m;
    m.LoadIdentity();
    m.Translate(-centerX, -centerY);
    m.Rotate(static_cast<float>(angle));
    m.Translate(x + centerX, y + centerY);
    BlitWithTransform(source, &clip, color, drawMode, srcRect, m, kFilterLinear, 0.0f, 0.0f, false);
}

// The float, mirrored, stretched and rotated draws all come through here with their matrix. A null
// clip draws without clipping.
void D3DInterface::BlitWithTransform(Image* source, const Rect<int>* clip, const Color& color, int drawMode,
                                     const Rect<int>& srcRect, const Matrix3& matrix, int textureFilter,
                                     float tx, float ty, bool center)
{
    TextureSet* set = StartImageDraw(source, drawMode, textureFilter);
    if (set != nullptr)
        BltTransformed(set, srcRect, clip, matrix, tx, ty, center, color);
}

void D3DInterface::BltTransformed(TextureSet* set, const Rect<int>& srcRect, const Rect<int>* clip,
                                  const Matrix3& matrix, float tx, float ty, bool center, const Color& color)
{
    Rect<int> s;
    if (!InsideSet(*set, srcRect, s))
        return;
    // When centred, the matrix works around the middle of the source. The full srcRect is used,
    // not the cut one, so cutting the source does not shift the picture.
    const float originX = center ? -static_cast<float>(srcRect.width) / 2.0f : 0.0f;
    const float originY = center ? -static_cast<float>(srcRect.height) / 2.0f : 0.0f;
    // The half-pixel shift is applied to uncentred draws only.
    const float offset = center ? 0.0f : 0.5f;
    const D3DCOLOR packed = PackComponents(color);
    // The cut part starts further in by what was lost at the left and top, in source pixels,
    // before the matrix is applied.
    const float left = originX + static_cast<float>(s.x - srcRect.x);
    const float top = originY + static_cast<float>(s.y - srcRect.y);
    ForEachPiece(
        set, s,
        [&](IDirectDrawSurface7* piece, int w, int h, float uL, float vT, float uR, float vB, float dx,
            float dy) {
            const float lx = left + dx;
            const float ly = top + dy;
            const float fw = static_cast<float>(w);
            const float fh = static_cast<float>(h);
            const Vector2 corners[4] = {matrix * Vector2{lx, ly}, matrix * Vector2{lx, ly + fh},
                                        matrix * Vector2{lx + fw, ly}, matrix * Vector2{lx + fw, ly + fh}};
            const float uvs[4][2] = {{uL, vT}, {uL, vB}, {uR, vT}, {uR, vB}};
            D3DVertex quad[4];
            bool mustClip = false;
            for (int i = 0; i < 4; ++i)
            {
                const float px = corners[i].x + tx - offset;
                const float py = corners[i].y + ty - offset;
                quad[i] = MakeVertex(px, py, packed, uvs[i][0], uvs[i][1]);
                // Testing the corners is enough: if all four lie within the rectangle, so does the
                // whole quad. A corner exactly on the right or bottom edge counts as outside,
                // which merely sends the quad through the clipper.
                if (clip != nullptr && (px < static_cast<float>(clip->x) ||
                                        px >= static_cast<float>(clip->x) + static_cast<float>(clip->width) ||
                                        py < static_cast<float>(clip->y) ||
                                        py >= static_cast<float>(clip->y) + static_cast<float>(clip->height)))
                    mustClip = true;
            }
            CheckResult("SetTexture gTexture", device->SetTexture(0, piece));
            if (mustClip)
            {
                // A fan needs its corners in order round the outline, while the quad is in strip
                // order, so the last two are swapped. In strip order the outline would cross
                // itself.
                VertexList fan;
                fan.Add(quad[0]);
                fan.Add(quad[1]);
                fan.Add(quad[3]);
                fan.Add(quad[2]);
                DrawPolyClipped(fan, *clip);
                // Leaves only this piece's call; the walk goes on with the next piece.
                return;
            }
            CheckResult("DrawPrimitive (Tri) 3",
                        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, quad, 4, D3DDP_WAIT));
        });
}

// Clips against left, top, right and bottom in turn. The two lists swap the roles of source and
// result, and each is cleared before it is filled again. Cutting a convex polygon along straight
// edges keeps it convex, so the result can be drawn as a fan. It may gain a corner at each edge: a
// quad can come out with eight.
void D3DInterface::DrawPolyClipped(const VertexList& polygon, const Rect<int>& clip)
{
    VertexList a = polygon;
    VertexList b;
    ClipPolygonMin(a, b, static_cast<float>(clip.x), kVertexX);
    a.Clear();
    ClipPolygonMin(b, a, static_cast<float>(clip.y), kVertexY);
    b.Clear();
    ClipPolygonMax(a, b, static_cast<float>(clip.x) + static_cast<float>(clip.width), kVertexX);
    a.Clear();
    ClipPolygonMax(b, a, static_cast<float>(clip.y) + static_cast<float>(clip.height), kVertexY);
    // With fewer than three corners left there is no area inside the clip rectangle.
    if (a.Count() >= 3)
        CheckResult("DrawPrimitive (Tri) 2",
                    device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, a.Data(),
                                          static_cast<DWORD>(a.Count()), D3DDP_WAIT));
}

// Clips in place by texture coordinates instead of position, so the corners must already be in the
// units of one piece. After four passes the result is back in the caller's list, which may be
// empty.
void D3DInterface::ClipToUnitSquare(VertexList& polygon)
{
    VertexList other;
    ClipPolygonMin(polygon, other, 0.0f, kVertexU);
    polygon.Clear();
    ClipPolygonMin(other, polygon, 0.0f, kVertexV);
    other.Clear();
    ClipPolygonMax(polygon, other, 1.0f, kVertexU);
    polygon.Clear();
    ClipPolygonMax(other, polygon, 1.0f, kVertexV);
}

// ---- Textured triangles ----

void D3DInterface::DrawTrianglesTextured(Image* texture, const TriVertex* vertices, int triangleCount,
                                         int drawMode, float tx, float ty, int textureFilter)
{
    if (vertices == nullptr || triangleCount < 1)
        return;
    if (texture == nullptr)
    {
        // Without a texture the triangles are filled in their vertices' colours, as the software
        // path fills them.
        if (!PrepareForDraw())
            return;
        SetDrawMode(drawMode);
        // Unbinds the texture of an earlier draw, which would otherwise be applied to these
        // triangles as well.
        CheckResult("SetTexture NULL", device->SetTexture(0, nullptr));
        // Without a texture the coordinates have no effect, so they are passed through at a scale
        // of 1.
        DrawTriangleBatches(vertices, triangleCount, tx, ty, 1.0f, 1.0f);
        return;
    }
    TextureSet* set = StartImageDraw(texture, drawMode, textureFilter);
    if (set != nullptr)
        BltTriangles(set, vertices, triangleCount, tx, ty);
}

// Sends the triangles in order with whatever texture and state the caller has set. maxU and maxV
// scale the vertices' coordinates to the part of the texture that the image fills.
void D3DInterface::DrawTriangleBatches(const TriVertex* vertices, int triangleCount, float tx, float ty,
                                       float maxU, float maxV)
{
    D3DVertex batch[kTriangleBatch * 3];
    int buffered = 0;
    for (int t = 0; t < triangleCount; ++t)
    {
        for (int i = 0; i < 3; ++i)
        {
            const TriVertex& v = vertices[t * 3 + i];
            batch[buffered * 3 + i] = MakeVertex(v.x + tx, v.y + ty, v.color, v.u * maxU, v.v * maxV, v.z);
        }
        // Sends a full batch, or what is left at the last triangle: 250 triangles go as 100, 100
        // and 50. Testing the last index here means no separate call is needed after the loop.
        if (++buffered == kTriangleBatch || t == triangleCount - 1)
        {
            CheckResult("DrawPrimitive (TriList)",
                        device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, batch,
                                              static_cast<DWORD>(buffered * 3), D3DDP_WAIT));
            buffered = 0;
        }
    }
}

void D3DInterface::BltTriangles(TextureSet* set, const TriVertex* vertices, int triangleCount, float tx,
                                float ty)
{
    if (set->pieces.empty())
        return;
    // In a set of several pieces the result counts in pieces: with maxU = 2.5, a u of 0.5 becomes
    // 1.25, a quarter of the way into column 1.
    auto convert = [&](const TriVertex& t) {
        return MakeVertex(t.x + tx, t.y + ty, t.color, t.u * set->maxU, t.v * set->maxV, t.z);
    };
    // The image fits into one texture, so no triangle has to be split and all go out in plain
    // batches.
    if (set->maxU <= 1.0f && set->maxV <= 1.0f)
    {
        CheckResult("SetTexture gTexture", device->SetTexture(0, set->pieces[0].surface));
        DrawTriangleBatches(vertices, triangleCount, tx, ty, set->maxU, set->maxV);
        return;
    }
    // The first piece sets the size of one unit; inPiece rescales the pieces of the last row and
    // column from it.
    const TexturePiece& first = set->pieces[0];
    // A corner in the units of the piece at (column, row): the edge pieces are smaller than the
    // inner ones.
    auto inPiece = [&](const D3DVertex& c, int column, int row, const TexturePiece& piece) {
        // For a first piece 256 wide and an edge piece 64 wide, 0.125 into the last column is 32
        // pixels, and 0.125 * 256 / 64 = 0.5 of the edge piece.
        D3DVertex v = c;
        v.tu -= static_cast<float>(column);
        v.tv -= static_cast<float>(row);
        if (row == set->rows - 1)
            v.tv *= static_cast<float>(first.height) / static_cast<float>(piece.height);
        if (column == set->columns - 1)
            v.tu *= static_cast<float>(first.width) / static_cast<float>(piece.width);
        return v;
    };
    // Triangles that lie inside one piece, where clipping to its square would leave them as they
    // are, go together to the device, those of one piece in one call (a glyph's two triangles,
    // and the glyphs after it on the same piece).
    D3DVertex run[kTriangleBatch * 3];
    // The waiting triangles all belong to runPiece, which means something only while the count is
    // above zero. They must be drawn before anything else is, or overlapping triangles would
    // change their order.
    int runTriangles = 0;
    const TexturePiece* runPiece = nullptr;
    // Draws the waiting triangles and empties the run. With none waiting it returns before
    // touching runPiece, so it can be called at any point, also before the first run.
    auto drawRun = [&] {
        if (runTriangles == 0)
            return;
        CheckResult("SetTexture gTexture", device->SetTexture(0, runPiece->surface));
        CheckResult("DrawPrimitive (TriList) 2",
                    device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, run,
                                          static_cast<DWORD>(runTriangles * 3), D3DDP_WAIT));
        runTriangles = 0;
    };
    // If the three corners lie in the square, the whole triangle does. A coordinate of exactly 1
    // is left to the clipping path.
    auto insideSquare = [](const D3DVertex& v) {
        return v.tu >= 0.0f && v.tu < 1.0f && v.tv >= 0.0f && v.tv < 1.0f;
    };
    VertexList polygon;
    for (int t = 0; t < triangleCount; ++t)
    {
        D3DVertex corner[3];
        for (int i = 0; i < 3; ++i)
            corner[i] = convert(vertices[t * 3 + i]);
        const float uMin = std::min({set->maxU, corner[0].tu, corner[1].tu, corner[2].tu});
        const float uMax = std::max({0.0f, corner[0].tu, corner[1].tu, corner[2].tu});
        const float vMin = std::min({set->maxV, corner[0].tv, corner[1].tv, corner[2].tv});
        const float vMax = std::max({0.0f, corner[0].tv, corner[1].tv, corner[2].tv});
        // A triangle with such limits is left out, since they could not be converted to piece
        // numbers.
        if (!std::isfinite(uMin) || !std::isfinite(uMax) || !std::isfinite(vMin) || !std::isfinite(vMax))
            continue;
        // Half-open ranges: u from 0.3 to 1.6 gives columns 0 to 2, that is columns 0 and 1.
        // Clamping keeps the indices within the set when coordinates reach past the image.
        int firstColumn = std::clamp(static_cast<int>(std::floor(uMin)), 0, set->columns);
        int lastColumn = std::clamp(static_cast<int>(std::ceil(uMax)), 0, set->columns);
        int firstRow = std::clamp(static_cast<int>(std::floor(vMin)), 0, set->rows);
        int lastRow = std::clamp(static_cast<int>(std::ceil(vMax)), 0, set->rows);
        NarrowToScissor(corner, firstColumn, lastColumn, firstRow, lastRow);
        if (lastColumn == firstColumn + 1 && lastRow == firstRow + 1)
        {
            const TexturePiece& piece =
                set->pieces[static_cast<std::size_t>(firstRow) * set->columns + firstColumn];
            // A change of piece ends the run. This must come before the slot is chosen, because
            // drawing sets the count back to zero.
            if (&piece != runPiece)
                drawRun();
            D3DVertex* slot = run + 3 * runTriangles;
            // The corners are written into the next free place of the run, but count only once the
            // test below accepts them; otherwise the place is simply overwritten later. There is
            // always room, as a full run is drawn at once.
            for (int i = 0; i < 3; ++i)
                slot[i] = inPiece(corner[i], firstColumn, firstRow, piece);
            if (insideSquare(slot[0]) && insideSquare(slot[1]) && insideSquare(slot[2]))
            {
                runPiece = &piece;
                if (++runTriangles == kTriangleBatch)
                    drawRun();
                continue;
            }
        }
        // This triangle is drawn on its own, so the ones waiting from before it have to go first.
        drawRun();
        for (int row = firstRow; row < lastRow; ++row)
        {
            for (int column = firstColumn; column < lastColumn; ++column)
            {
                // Pieces are stored row after row. Each gets a fresh copy of the whole triangle in
                // its own units, so one clip cannot affect the next.
                const TexturePiece& piece =
                    set->pieces[static_cast<std::size_t>(row) * set->columns + column];
                polygon.Clear();
                for (const D3DVertex& c : corner)
                    polygon.Add(inPiece(c, column, row, piece));
                // What is left is the part of the triangle that shows this piece, and the parts
                // for the different pieces fit together to the whole. Where the coordinates lie
                // outside the image there is no piece, so nothing is drawn there and the texture
                // does not repeat.
                ClipToUnitSquare(polygon);
                // The triangle's range can include pieces that the triangle itself does not touch,
                // such as those at the corners of its box.
                if (polygon.Count() < 3)
                    continue;
                CheckResult("SetTexture gTexture", device->SetTexture(0, piece.surface));
                CheckResult("DrawPrimitive (Tri) 4",
                            device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, polygon.Data(),
                                                  static_cast<DWORD>(polygon.Count()), D3DDP_WAIT));
            }
        }
    }
    // Triangles still waiting after the last one would otherwise not be drawn.
    drawRun();
}

// ---- Fills, lines, polygons ----

void D3DInterface::FillRect(const Rect<int>& rect, const Color& color, int drawMode)
{
    if (!PrepareForDraw())
        return;
    SetDrawMode(drawMode);
    const D3DCOLOR packed = PackComponents(color);
    // The same half-pixel shift as for images: a rectangle at 10 with width 4 spans 9.5 to 13.5
    // and fills pixels 10 to 13, so fills and images line up.
    const float x0 = static_cast<float>(rect.x) - 0.5f;
    const float y0 = static_cast<float>(rect.y) - 0.5f;
    const float x1 = x0 + static_cast<float>(rect.width);
    const float y1 = y0 + static_cast<float>(rect.height);
    const D3DVertex quad[4] = {MakeVertex(x0, y0, packed), MakeVertex(x0, y1, packed),
                               MakeVertex(x1, y0, packed), MakeVertex(x1, y1, packed)};
    CheckResult("SetTexture NULL", device->SetTexture(0, nullptr));
    CheckResult("DrawPrimitive (Rect)",
                device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, quad, 4, D3DDP_WAIT));
}

void D3DInterface::DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                            int drawMode)
{
    if (!PrepareForDraw())
        return;
    SetDrawMode(drawMode);
    const D3DCOLOR packed = PackComponents(color);
    // Unlike the rectangles, the line gets no half-pixel shift: whole coordinates are pixel
    // centres, and the line runs from centre to centre.
    const float x2 = static_cast<float>(endX);
    const float y2 = static_cast<float>(endY);
    // The short last segment makes the end point's pixel part of the line.
    const D3DVertex line[3] = {MakeVertex(static_cast<float>(startX), static_cast<float>(startY), packed),
                               MakeVertex(x2, y2, packed), MakeVertex(x2 + 0.5f, y2 + 0.5f, packed)};
    CheckResult("SetTexture NULL", device->SetTexture(0, nullptr));
    // Three vertices in a line strip make two segments, the line itself and the short one after
    // it.
    CheckResult("DrawPrimitive (Line)",
                device->DrawPrimitive(D3DPT_LINESTRIP, D3DFVF_TLVERTEX, line, 3, D3DDP_WAIT));
}

void D3DInterface::FillPolygon(const Point* points, int count, const Rect<int>* clip, const Color& color,
                               int drawMode, int offsetX, int offsetY, bool /*convex*/)
{
    // Fewer than three points enclose no area, and the device is not touched for them.
    if (points == nullptr || count < 3)
        return;
    if (!PrepareForDraw())
        return;
    SetDrawMode(drawMode);
    CheckResult("SetTexture NULL", device->SetTexture(0, nullptr));
    const D3DCOLOR packed = PackComponents(color);
    VertexList polygon;
    // The points are moved by the offset in whole pixels, before clipping, so the clip rectangle
    // is in screen coordinates and does not move with them. They must follow a convex outline in
    // order, because both ways of drawing below use a fan from a single corner.
    for (int i = 0; i < count; ++i)
        polygon.Add(MakeVertex(static_cast<float>(points[i].x + offsetX),
                               static_cast<float>(points[i].y + offsetY), packed));
    if (clip != nullptr)
        DrawPolyClipped(polygon, *clip);
    else
        CheckResult("DrawPrimitive (FillPoly)",
                    device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, polygon.Data(),
                                          static_cast<DWORD>(polygon.Count()), D3DDP_WAIT));
}

} // namespace Vesk
