// The display image's matrix and triangle draws: through the Direct3D renderer for the screen
// image in 3D mode, otherwise by the software triangle pipeline pointed at the locked surface.
#include "graphics/display/DDInterface.h"
#include "graphics/draw/SwTriangles.h"
#include "graphics/images/DDImage.h"

namespace Vesk
{

using namespace Platform;

namespace
{

constexpr int kNoFormat = 0;

// The software triangle format of a locked surface; kNoFormat for layouts it cannot write.
int LockedTriangleFormat(const DDSURFACEDESC& desc)
{
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    if (pf.dwRGBBitCount == 32)
        return kSwFormatRGB888;
    if (pf.dwRGBBitCount == 16 && pf.dwRBitMask == 0xF800 && pf.dwGBitMask == 0x07E0 &&
        pf.dwBBitMask == 0x001F)
        return kSwFormatRGB565;
    if (pf.dwRGBBitCount == 16 && pf.dwRBitMask == 0x7C00 && pf.dwGBitMask == 0x03E0 &&
        pf.dwBBitMask == 0x001F)
        return kSwFormatRGB555;
    return kNoFormat;
}

} // namespace

template <typename Draw> void DDImage::DrawOnLockedSurface(const Rect<int>& clip, Draw draw)
{
    if (GetSurface() == nullptr || !LockSurface())
        return;
    const int format = LockedTriangleFormat(mLockedSurfaceDesc);
    // The pipeline writes only inside its clip: it never reaches past the surface.
    const Rect<int> inside = clip.Intersection(Rect<int>(0, 0, static_cast<int>(mLockedSurfaceDesc.dwWidth),
                                                         static_cast<int>(mLockedSurfaceDesc.dwHeight)));
    if (format != kNoFormat)
        draw(inside, mLockedSurfaceDesc.lpSurface, static_cast<int>(mLockedSurfaceDesc.lPitch), format);
    UnlockSurface();
    SurfaceChanged();
}

void DDImage::BlitWithMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect<int>& clip,
                             const Color& color, int drawMode, const Rect<int>& srcRect, int textureFilter)
{
    if (source == nullptr)
        return;
    source->mDrawn = true;
    if (DrawsThrough3D())
    {
        mDDInterface->renderer->BlitWithTransform(source, &clip, color, drawMode, srcRect, matrix,
                                                  textureFilter, x, y, true);
        return;
    }
    DrawOnLockedSurface(clip, [&](const Rect<int>& inside, void* pixels, int pitch, int format) {
        MemoryImage::BlitMatrixToBits(source, srcRect, x, y, matrix, inside, color, pixels, pitch, format,
                                      textureFilter, drawMode);
    });
}

void DDImage::BlitTriangles(Image* texture, const TriVertex* vertices, int triangleCount,
                            const Rect<int>& clip, const Color& color, int drawMode, float translateX,
                            float translateY, int textureFilter, int colorOp)
{
    if (texture != nullptr)
        texture->mDrawn = true;
    if (DrawsThrough3D())
    {
        // The vertices carry their colours, and the colour operation is the device's texture
        // stage state, which the engine sets itself; the renderer clips to its viewport.
        mDDInterface->renderer->DrawTrianglesTextured(texture, vertices, triangleCount, drawMode, translateX,
                                                      translateY, textureFilter);
        return;
    }
    DrawOnLockedSurface(clip, [&](const Rect<int>& inside, void* pixels, int pitch, int format) {
        MemoryImage::BlitTrianglesToBits(texture, triangleCount, vertices, inside, color, pixels, pitch,
                                         format, translateX, translateY, textureFilter, drawMode, colorOp);
    });
}

} // namespace Vesk
