// The software triangle pipeline: polygon clipping against the clip rectangle, the conversion to
// fixed point, the fan of each clipped polygon and the filler lookup.
#include "graphics/draw/SwTriangles.h"

#include "graphics/draw/TriVertex.h"
#include "graphics/images/MemoryImage.h"
#include "platform/direct3d/TriangleRaster.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Vesk
{

SwClipVertexPool gSwClipVertexPool;

namespace
{

enum class ClipSide
{
    Left,
    Right,
    Top,
    Bottom,
};

bool Outside(const SwVertex& v, ClipSide side, float limit)
{
    switch (side)
    {
    case ClipSide::Left:
        return v.x < limit;
    case ClipSide::Right:
        return v.x > limit;
    case ClipSide::Top:
        return v.y < limit;
    case ClipSide::Bottom:
        return v.y > limit;
    }
    return false;
}

float Coordinate(const SwVertex& v, ClipSide side)
{
    return side == ClipSide::Left || side == ClipSide::Right ? v.x : v.y;
}

int LerpChannel(std::uint32_t a, std::uint32_t b, int shift, float t)
{
    const float ca = static_cast<float>((a >> shift) & 0xFF);
    const float cb = static_cast<float>((b >> shift) & 0xFF);
    return static_cast<int>(ca + t * (cb - ca));
}

// The point where the edge from the outside end a toward the inside end b crosses the limit.
SwVertex* Crossing(const SwVertex& a, const SwVertex& b, ClipSide side, float limit)
{
    SwVertex* made = gSwClipVertexPool.Take();
    if (made == nullptr)
        return nullptr;
    const float t = (limit - Coordinate(a, side)) / (Coordinate(b, side) - Coordinate(a, side));
    made->x = a.x + t * (b.x - a.x);
    made->y = a.y + t * (b.y - a.y);
    made->u = a.u + t * (b.u - a.u);
    made->v = a.v + t * (b.v - a.v);
    std::uint32_t color = 0;
    for (int shift = 0; shift < 32; shift += 8)
        color |= static_cast<std::uint32_t>(std::clamp(LerpChannel(a.color, b.color, shift, t), 0, 255))
                 << shift;
    made->color = color;
    return made;
}

// One pass: the vertices of `in` (count n) on the inside of the limit, and the crossings.
int ClipPass(SwVertex* const* in, int n, ClipSide side, float limit, SwVertex** out)
{
    int count = 0;
    for (int i = 0; i < n; ++i)
    {
        SwVertex* v = in[i];
        SwVertex* next = in[(i + 1) % n];
        const bool vOut = Outside(*v, side, limit);
        const bool nextOut = Outside(*next, side, limit);
        if (!vOut)
            out[count++] = v;
        if (vOut != nextOut && count < kSwMaxPolygon)
        {
            SwVertex* crossing = vOut ? Crossing(*v, *next, side, limit) : Crossing(*next, *v, side, limit);
            if (crossing != nullptr)
                out[count++] = crossing;
        }
        if (count >= kSwMaxPolygon)
            break;
    }
    out[count] = nullptr;
    return count;
}

int ToFixed(float value)
{
    // Clipped positions and texel positions stay far inside the int range; NaN gives 0.
    const double scaled = static_cast<double>(value) * Platform::kRasterOne;
    if (!(scaled == scaled))
        return 0;
    return static_cast<int>(std::clamp(scaled, -2147483647.0, 2147483647.0));
}

} // namespace

int SwFormatBits(int format)
{
    switch (format)
    {
    case kSwFormatRGB888:
        return kSwFillFormatRGB888;
    case kSwFormatRGB565:
        return kSwFillFormatRGB565;
    case kSwFormatRGB555:
        return kSwFillFormatRGB555;
    default:
        return 0;
    }
}

int SwClipPolygon(SwVertex* const* polygon, float xmin, float xmax, float ymin, float ymax, SwVertex** out)
{
    SwVertex* first[kSwMaxPolygon + 1];
    SwVertex* second[kSwMaxPolygon + 1];
    int n = 0;
    while (n < kSwMaxPolygon && polygon[n] != nullptr)
    {
        first[n] = polygon[n];
        ++n;
    }
    out[0] = nullptr;
    if (n < 3)
        return 0;
    n = ClipPass(first, n, ClipSide::Left, xmin, second);
    if (n < 3)
        return 0;
    n = ClipPass(second, n, ClipSide::Right, xmax, first);
    if (n < 3)
        return 0;
    n = ClipPass(first, n, ClipSide::Top, ymin, second);
    if (n < 3)
        return 0;
    n = ClipPass(second, n, ClipSide::Bottom, ymax, out);
    if (n < 3)
    {
        out[0] = nullptr;
        return 0;
    }
    return n;
}

void SwDispatchTriangle(const SwFixedVertex* v0, const SwFixedVertex* v1, const SwFixedVertex* v2,
                        void* pixels, int pitch, const SwTexture* texture, const SwColor* color, int index)
{
    if (index < 0 || index >= kSwFillerCount)
        return;
    SwTriangleFiller filler = SwTriangleFillers[index];
    if (filler != nullptr)
        filler(v0, v1, v2, pixels, pitch, texture, color);
}

SwTriangleDraw::SwTriangleDraw(MemoryImage* texture, void* pixels, int pitch, int format, int textureFilter,
                               bool vertexColors, const Rect<int>& clip, const Color& color, int drawMode,
                               int colorOp)
    : mPixels(pixels), mPitch(pitch), mVertexColors(vertexColors)
{
    if (pixels == nullptr || clip.width <= 0 || clip.height <= 0)
        return;
    // The limits lie half a pixel outside the outermost pixel centres of the clip rectangle, so
    // that no centre lies on an edge made by clipping: the last column and row are drawn like
    // every other, and nothing outside is.
    mXMin = static_cast<float>(std::max(clip.x, -Platform::kRasterLimit + 1)) - 0.5f;
    mYMin = static_cast<float>(std::max(clip.y, -Platform::kRasterLimit + 1)) - 0.5f;
    mXMax = static_cast<float>(std::min<long long>(static_cast<long long>(clip.x) + clip.width - 1,
                                                   Platform::kRasterLimit - 1)) +
            0.5f;
    mYMax = static_cast<float>(std::min<long long>(static_cast<long long>(clip.y) + clip.height - 1,
                                                   Platform::kRasterLimit - 1)) +
            0.5f;
    if (mXMin > mXMax || mYMin > mYMax)
        return;

    mIndex = SwFormatBits(format);
    if (texture != nullptr)
    {
        texture->CheckAlpha();
        if (texture->mWidth <= 0 || texture->mHeight <= 0)
            return; // a texture without texels has nothing to sample
        mTexture.bits = texture->GetBits();
        if (mTexture.bits == nullptr)
            return;
        mTexture.rowBounds = texture->GetTexelRowBounds();
        mTexture.width = texture->mWidth;
        mTexture.height = texture->mHeight;
        mTexture.size = mTexture.width * mTexture.height;
        mTexture.shift = 16 - (std::bit_width(static_cast<unsigned>(mTexture.width)) - 1);
        mTexture.maxU = std::min(mTexture.width - 1, 0x7FFF) << 16;
        mTexture.maxV = std::min(mTexture.height - 1, 0x7FFF) << 16;
        mIndex |= kSwFillTextured;
        if (texture->mHasTransparency || texture->mHasPartialAlpha || textureFilter != 0)
            mIndex |= kSwFillBlended;
    }
    if (vertexColors)
        mIndex |= kSwFillVertexRGB;
    if (!color.IsWhite())
        mIndex |= kSwFillTinted;
    if (textureFilter != 0)
        mIndex |= kSwFillLinear;
    if (drawMode == 1)
        mIndex |= kSwFillAdditive;
    if (colorOp == kTriangleColorAdd)
        mIndex |= kSwFillColorAdd;
    else if (colorOp == kTriangleColorSolid)
        mIndex |= kSwFillColorSolid;

    mColor.a = std::clamp(color.mAlpha, 0, 255);
    mColor.r = std::clamp(color.mRed, 0, 255);
    mColor.g = std::clamp(color.mGreen, 0, 255);
    mColor.b = std::clamp(color.mBlue, 0, 255);
    mTexWidth = static_cast<float>(mTexture.width);
    mTexHeight = static_cast<float>(mTexture.height);
    mCanDraw = true;
}

void SwTriangleDraw::Draw(const SwVertex& a, const SwVertex& b, const SwVertex& c) const
{
    if (!mCanDraw)
        return;
    gSwClipVertexPool.count = 0;
    SwVertex corners[3] = {a, b, c};
    // A corner that is not a number has no place on the screen: the triangle is skipped.
    for (const SwVertex& v : corners)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.u) || !std::isfinite(v.v))
            return;
    SwVertex* polygon[4] = {&corners[0], &corners[1], &corners[2], nullptr};
    SwVertex* clipped[kSwMaxPolygon + 1];
    const int n = SwClipPolygon(polygon, mXMin, mXMax, mYMin, mYMax, clipped);
    if (n < 3)
        return;
    SwFixedVertex fixed[kSwMaxPolygon];
    for (int i = 0; i < n; ++i)
    {
        const SwVertex& v = *clipped[i];
        SwFixedVertex& f = fixed[i];
        // A crossing of an edge between far-away corners carries their rounding and can land
        // a few pixels past its limit: held on the limits, no span leaves the clip rectangle.
        f.x = ToFixed(std::clamp(v.x, mXMin, mXMax));
        f.y = ToFixed(std::clamp(v.y, mYMin, mYMax));
        f.u = ToFixed(v.u * mTexWidth);
        f.v = ToFixed(v.v * mTexHeight);
        if (mVertexColors)
        {
            f.a = static_cast<int>((v.color >> 24) & 0xFF) << 16;
            f.r = static_cast<int>((v.color >> 16) & 0xFF) << 16;
            f.g = static_cast<int>((v.color >> 8) & 0xFF) << 16;
            f.b = static_cast<int>(v.color & 0xFF) << 16;
        }
    }
    for (int i = 1; i + 1 < n; ++i)
        SwDispatchTriangle(&fixed[0], &fixed[i], &fixed[i + 1], mPixels, mPitch, &mTexture, &mColor, mIndex);
}

void SwDrawTriangleStrip(const SwVertex* vertices, int count, MemoryImage* texture, void* pixels, int pitch,
                         int format, int textureFilter, bool vertexColors, const Rect<int>& clip,
                         const Color& color, int drawMode, int colorOp)
{
    SwTriangleDraw draw(texture, pixels, pitch, format, textureFilter, vertexColors, clip, color, drawMode,
                        colorOp);
    if (!draw.CanDraw())
        return;
    for (int k = 0; k + 2 < count; ++k)
    {
        // Every second triangle of a strip is turned, so that all keep the first one's winding.
        if (k % 2 == 1)
            draw.Draw(vertices[k], vertices[k + 2], vertices[k + 1]);
        else
            draw.Draw(vertices[k], vertices[k + 1], vertices[k + 2]);
    }
}

} // namespace Vesk
