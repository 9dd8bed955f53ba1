// The memory image's drawing through the software triangle pipeline: lists of textured
// triangles, a part of an image through a 3 x 3 matrix, and spans filled through a coverage mask.
#include "graphics/base/Matrix3.h"
#include "graphics/draw/SwTriangles.h"
#include "graphics/draw/TriVertex.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/PixelBlend.h"

#include <algorithm>

namespace Vesk
{

namespace
{

constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;

// The format an image's own pixels are drawn in: alpha is only kept when the image may hold it.
int BitsFormat(const MemoryImage& image)
{
    return image.mForcedAlphaFlags && !image.mHasTransparency && !image.mHasPartialAlpha ? kSwFormatRGB888
                                                                                         : kSwFormatARGB8888;
}

} // namespace

void MemoryImage::BlitWithMatrix(Image* source, float x, float y, const Matrix3& matrix,
                                 const Rect<int>& clip, const Color& color, int drawMode,
                                 const Rect<int>& srcRect, int textureFilter)
{
    BlitWithMatrixSoftware(source, x, y, matrix, clip, color, drawMode, srcRect, textureFilter);
}

void MemoryImage::BlitTriangles(Image* texture, const TriVertex* vertices, int triangleCount,
                                const Rect<int>& clip, const Color& color, int drawMode, float translateX,
                                float translateY, int textureFilter, int colorOp)
{
    BlitTrianglesSoftware(texture, vertices, triangleCount, clip, color, drawMode, translateX, translateY,
                          textureFilter, colorOp);
}

void MemoryImage::BlitWithMatrixSoftware(Image* source, float x, float y, const Matrix3& matrix,
                                         const Rect<int>& clip, const Color& color, int drawMode,
                                         const Rect<int>& srcRect, int textureFilter)
{
    if (source != nullptr)
        source->mDrawn = true;
    std::uint32_t* bits = GetBits();
    // Pixels in no memory form (a surface that cannot be read) take no drawing.
    if (bits == nullptr)
        return;
    // The clip never reaches past the image, whatever the caller handed in.
    const Rect<int> inside = clip.Intersection(Rect<int>(0, 0, mWidth, mHeight));
    BlitMatrixToBits(source, srcRect, x, y, matrix, inside, color, bits, mWidth * 4, BitsFormat(*this),
                     textureFilter, drawMode);
    BitsChanged();
}

void MemoryImage::BlitTrianglesSoftware(Image* texture, const TriVertex* vertices, int triangleCount,
                                        const Rect<int>& clip, const Color& color, int drawMode,
                                        float translateX, float translateY, int textureFilter, int colorOp)
{
    if (texture != nullptr)
        texture->mDrawn = true;
    std::uint32_t* bits = GetBits();
    // Pixels in no memory form (a surface that cannot be read) take no drawing.
    if (bits == nullptr)
        return;
    // The clip never reaches past the image, whatever the caller handed in.
    const Rect<int> inside = clip.Intersection(Rect<int>(0, 0, mWidth, mHeight));
    BlitTrianglesToBits(texture, triangleCount, vertices, inside, color, bits, mWidth * 4, BitsFormat(*this),
                        translateX, translateY, textureFilter, drawMode, colorOp);
    BitsChanged();
}

void MemoryImage::BlitMatrixToBits(Image* source, const Rect<int>& srcRect, float x, float y,
                                   const Matrix3& matrix, const Rect<int>& clip, const Color& color,
                                   void* pixels, int pitch, int format, int textureFilter, int drawMode)
{
    auto* image = dynamic_cast<MemoryImage*>(source);
    if (image == nullptr || image->mWidth <= 0 || image->mHeight <= 0)
        return;
    const float sx = static_cast<float>(srcRect.x);
    const float sy = static_cast<float>(srcRect.y);
    const float sw = static_cast<float>(srcRect.width);
    const float sh = static_cast<float>(srcRect.height);
    const float w = static_cast<float>(image->mWidth);
    const float h = static_cast<float>(image->mHeight);
    const float hw = sw * 0.5f;
    const float hh = sh * 0.5f;
    const float uL = sx / w;
    const float uR = (sx + sw) / w;
    const float vT = sy / h;
    const float vB = (sy + sh) / h;
    SwVertex quad[4] = {{-hw, -hh, uL, vT, kOpaqueWhite},
                        {hw, -hh, uR, vT, kOpaqueWhite},
                        {-hw, hh, uL, vB, kOpaqueWhite},
                        {hw, hh, uR, vB, kOpaqueWhite}};
    for (SwVertex& v : quad)
    {
        const Vector3 p = matrix * Vector3{v.x, v.y, 1.0f};
        v.x = p.x + x - 0.5f;
        v.y = p.y + y - 0.5f;
    }
    SwDrawTriangleStrip(quad, 4, image, pixels, pitch, format, textureFilter, false, clip, color, drawMode);
}

void MemoryImage::BlitTrianglesToBits(Image* texture, int triangleCount, const TriVertex* vertices,
                                      const Rect<int>& clip, const Color& color, void* pixels, int pitch,
                                      int format, float translateX, float translateY, int textureFilter,
                                      int drawMode, int colorOp)
{
    if (triangleCount < 1 || vertices == nullptr)
        return;
    auto* image = dynamic_cast<MemoryImage*>(texture);
    // A triangle whose corners all lack a colour draws the plain texture; the others take their
    // corners' colours. Each kind is set up once for the whole list.
    const SwTriangleDraw colored(image, pixels, pitch, format, textureFilter, true, clip, color, drawMode,
                                 colorOp);
    const SwTriangleDraw plain(image, pixels, pitch, format, textureFilter, false, clip, color, drawMode,
                               colorOp);
    if (!colored.CanDraw())
        return;
    for (int t = 0; t < triangleCount; ++t)
    {
        const TriVertex* corner = vertices + static_cast<std::ptrdiff_t>(t) * 3;
        SwVertex strip[3];
        bool hasColor = false;
        for (int i = 0; i < 3; ++i)
        {
            strip[i] = {corner[i].x + translateX, corner[i].y + translateY, corner[i].u, corner[i].v,
                        corner[i].color};
            hasColor = hasColor || corner[i].color != 0;
        }
        (hasColor ? colored : plain).Draw(strip[0], strip[1], strip[2]);
    }
}

void MemoryImage::FillSpansWithCoverage(const Span* spans, int count, const Color& color, int /*drawMode*/,
                                        const unsigned char* coverage, int coverX, int coverY, int coverWidth,
                                        int coverHeight)
{
    if (spans == nullptr || coverage == nullptr || count <= 0)
        return;
    std::uint32_t* bits = GetBits();
    if (bits == nullptr)
        return;
    const std::uint32_t packed = PackComponents(color);
    const std::uint32_t alpha = packed >> 24;
    for (int i = 0; i < count; ++i)
    {
        const Span& span = spans[i];
        const int y = span.mY;
        // Pixels outside the image or outside the coverage mask are not drawn: neither buffer is
        // read or written past its end.
        if (y < 0 || y >= mHeight || y < coverY || y - coverY >= coverHeight)
            continue;
        const int first = std::max({span.mX, 0, coverX});
        const long long end = std::min<long long>({static_cast<long long>(span.mX) + span.mWidth, mWidth,
                                                   static_cast<long long>(coverX) + coverWidth});
        const unsigned char* row = coverage + static_cast<std::ptrdiff_t>(y - coverY) * coverWidth - coverX;
        std::uint32_t* dest = bits + static_cast<std::size_t>(y) * mWidth;
        for (int x = first; x < end; ++x)
        {
            const std::uint32_t a = (alpha * (static_cast<std::uint32_t>(row[x]) + 1)) >> 8;
            if (a == 0)
                continue;
            const std::uint32_t d = dest[x];
            const std::uint32_t da = d >> 24;
            const std::uint32_t ra = ((255 - da) * a) / 255 + da;
            const std::uint32_t w = (a * 255) / ra;
            dest[x] = MixPairs(d, packed, w) | (ra << 24);
        }
    }
    BitsChanged();
}

} // namespace Vesk
