// The software triangle pipeline: polygon clipping against the clip rectangle, the conversion to
// fixed point, the fan of each clipped polygon and the filler lookup.
#include "graphics/draw/SwTriangles.h"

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

void SwDrawTriangleStrip(const SwVertex* vertices, int count, MemoryImage* texture, void* pixels, int pitch,
                         int format, int textureFilter, bool vertexColors, const Rect<int>& clip,
                         const Color& color, int drawMode)
{
    if (pixels == nullptr || clip.width <= 0 || clip.height <= 0)
        return;
    // The limits lie half a pixel outside the outermost pixel centres of the clip rectangle, so
    // that no centre lies on an edge made by clipping: the last column and row are drawn like
    // every other, and nothing outside is.
    const float xmin = static_cast<float>(std::max(clip.x, -Platform::kRasterLimit + 1)) - 0.5f;
    const float ymin = static_cast<float>(std::max(clip.y, -Platform::kRasterLimit + 1)) - 0.5f;
    const float xmax = static_cast<float>(std::min<long long>(static_cast<long long>(clip.x) + clip.width - 1,
                                                              Platform::kRasterLimit - 1)) +
                       0.5f;
    const float ymax = static_cast<float>(std::min<long long>(
                           static_cast<long long>(clip.y) + clip.height - 1, Platform::kRasterLimit - 1)) +
                       0.5f;
    if (xmin > xmax || ymin > ymax)
        return;

    SwTexture tex;
    int index = SwFormatBits(format);
    if (texture != nullptr)
    {
        texture->CheckAlpha();
        if (texture->mWidth <= 0 || texture->mHeight <= 0)
            return; // a texture without texels has nothing to sample
        tex.bits = texture->GetBits();
        if (tex.bits == nullptr)
            return;
        tex.width = texture->mWidth;
        tex.height = texture->mHeight;
        tex.size = tex.width * tex.height;
        tex.shift = 16 - (std::bit_width(static_cast<unsigned>(tex.width)) - 1);
        tex.maxU = std::min(tex.width - 1, 0x7FFF) << 16;
        tex.maxV = std::min(tex.height - 1, 0x7FFF) << 16;
        index |= kSwFillTextured;
        if (texture->mHasTransparency || texture->mHasPartialAlpha || textureFilter != 0)
            index |= kSwFillBlended;
    }
    if (vertexColors)
        index |= kSwFillVertexRGB;
    if (!color.IsWhite())
        index |= kSwFillTinted;
    if (textureFilter != 0)
        index |= kSwFillLinear;
    if (drawMode == 1)
        index |= kSwFillAdditive;

    SwColor record;
    record.a = std::clamp(color.mAlpha, 0, 255);
    record.r = std::clamp(color.mRed, 0, 255);
    record.g = std::clamp(color.mGreen, 0, 255);
    record.b = std::clamp(color.mBlue, 0, 255);

    if (count < 3)
        return;
    const float texWidth = static_cast<float>(tex.width);
    const float texHeight = static_cast<float>(tex.height);
    for (int k = 0; k + 2 < count; ++k)
    {
        gSwClipVertexPool.count = 0;
        SwVertex corners[3] = {vertices[k], vertices[k + 1], vertices[k + 2]};
        if (k % 2 == 1)
            std::swap(corners[1], corners[2]);
        // A corner that is not a number has no place on the screen: the triangle is skipped.
        bool finite = true;
        for (const SwVertex& c : corners)
            finite = finite && std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.u) &&
                     std::isfinite(c.v);
        if (!finite)
            continue;
        SwVertex* polygon[4] = {&corners[0], &corners[1], &corners[2], nullptr};
        SwVertex* clipped[kSwMaxPolygon + 1];
        const int n = SwClipPolygon(polygon, xmin, xmax, ymin, ymax, clipped);
        if (n < 3)
            continue;
        SwFixedVertex fixed[kSwMaxPolygon];
        for (int i = 0; i < n; ++i)
        {
            const SwVertex& v = *clipped[i];
            SwFixedVertex& f = fixed[i];
            // A crossing of an edge between far-away corners carries their rounding and can land
            // a few pixels past its limit: held on the limits, no span leaves the clip rectangle.
            f.x = ToFixed(std::clamp(v.x, xmin, xmax));
            f.y = ToFixed(std::clamp(v.y, ymin, ymax));
            f.u = ToFixed(v.u * texWidth);
            f.v = ToFixed(v.v * texHeight);
            if (vertexColors)
            {
                f.a = static_cast<int>((v.color >> 24) & 0xFF) << 16;
                f.r = static_cast<int>((v.color >> 16) & 0xFF) << 16;
                f.g = static_cast<int>((v.color >> 8) & 0xFF) << 16;
                f.b = static_cast<int>(v.color & 0xFF) << 16;
            }
        }
        for (int i = 1; i + 1 < n; ++i)
            SwDispatchTriangle(&fixed[0], &fixed[i], &fixed[i + 1], pixels, pitch, &tex, &record, index);
    }
}

} // namespace Vesk
