// The display image: a memory image made on the display, whose pixels can also live in a
// surface in the display's format. One of the two is the authority at any time:
// - the memory forms, while there is no surface or the surface was just made from them;
// - the surface, once something was drawn on it or the memory bits were dropped after it was
//   made; the bits are read back from it when somebody asks for them.
// The memory forms are freed only once the pixels live on a surface: an image whose surface
// cannot be made or locked keeps them.
//
// Each draw is routed three ways: the screen image in 3D mode draws through the Direct3D
// renderer; an image without transparent pixels draws on its locked surface (fills, blits and
// lines in DDImageSurfaceDraw.cpp and DDImageLines.cpp, rotated and fractional blits in
// DDImageRotated.cpp, stretches in DDImageStretch.cpp, coverage fills in DDImageCoverage.cpp,
// matrix and triangle draws in DDImageTriangles.cpp); everything else draws in software into the
// memory bits. A software draw onto an image with a surface of its own lets the surface go; one
// onto an adopted surface (the screen, the cursor areas) writes back only the area it touched.
#pragma once

#include "graphics/images/MemoryImage.h"
#include "platform/directdraw/DirectDraw.h"

#include <cstdint>

namespace Vesk
{

class DDInterface;

class DDImage : public MemoryImage
{
public:
    // Registers with the display's application (the process-wide one without a display) and
    // joins the display's live images.
    explicit DDImage(DDInterface* display);
    // A copy of the pixels without the surface.
    DDImage(const DDImage& other);
    DDImage& operator=(const DDImage&) = delete;
    ~DDImage() override;

    // The screen image of a display in 3D mode.
    bool DrawsThrough3D() const;
    // False for images that are not display images.
    static bool ImageDrawsThrough3D(const Image* image);

    Platform::IDirectDrawSurface* GetSurface();
    bool MakeSurface();
    void DeleteSurface();
    // After a draw on the surface: every memory copy of the pixels goes, the surface holds the
    // only one (nothing goes while there is no surface).
    void SurfaceChanged();

    // ---- Drawing, routed ----
    bool FillPolygon(const Point* points, int count, const Rect<int>* clip, const Color& color, int drawMode,
                     int offsetX, int offsetY, bool convex) override;
    void FillRect(const Rect<int>& rect, const Color& color, int drawMode) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                  int drawMode) override;
    void DrawLineSmooth(double startX, double startY, double endX, double endY, const Color& color,
                        int drawMode) override;
    void Blit(Image* source, int x, int y, const Rect<int>& srcRect, const Color& color,
              int drawMode) override;
    void BlitMirrored(Image* source, int x, int y, const Rect<int>& srcRect, const Color& color,
                      int drawMode) override;
    void BlitAtFloat(Image* source, float x, float y, const Rect<int>& srcRect, const Rect<int>& clip,
                     const Color& color, int drawMode) override;
    void BlitRotated(Image* source, float x, float y, const Rect<int>& srcRect, const Rect<int>& clip,
                     const Color& color, int drawMode, double angle, float centerX, float centerY) override;
    void BlitStretched(Image* source, const Rect<int>& destRect, const Rect<int>& srcRect,
                       const Rect<int>& clip, const Color& color, int drawMode, bool fastStretch) override;
    void BlitStretchedMirrored(Image* source, const Rect<int>& destRect, const Rect<int>& srcRect,
                               const Rect<int>& clip, const Color& color, int drawMode,
                               bool fastStretch) override;
    void FillSpansWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                               const unsigned char* coverage, int coverX, int coverY, int coverWidth,
                               int coverHeight) override;
    void BlitWithMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect<int>& clip,
                        const Color& color, int drawMode, const Rect<int>& srcRect,
                        int textureFilter) override;
    void BlitTriangles(Image* texture, const TriVertex* vertices, int triangleCount, const Rect<int>& clip,
                       const Color& color, int drawMode, float translateX, float translateY, int textureFilter,
                       int colorOp = 0) override;

    // ---- The pixel forms ----
    void DropMemoryBits() override;
    bool LeaveBitsToTextures() override;
    void DropCaches() override;
    void CommitBits() override;
    void BitsChanged() override;
    void CheckAlpha() override;
    void DropDisplayData() override;
    void Create(int width, int height) override;
    std::uint32_t* GetBits() override;
    // None while a surface holds the pixels: drawing onto it changes them without the memory
    // forms knowing.
    Rect<int> GetOpaqueArea() override
    {
        return mSurface != nullptr ? Rect<int>() : MemoryImage::GetOpaqueArea();
    }
    bool Palettize() override;

    // ---- Own slots ----
    virtual void SetVideoMemory(bool videoMemory);
    virtual void PrepareSurface();
    // Drawing on the locked surface. Every one clips what it draws to the image.
    virtual void SurfaceFillRect(const Rect<int>& rect, const Color& color);
    virtual void SurfaceFillRectAdditive(const Rect<int>& rect, const Color& color);
    virtual void SurfaceBlit(Image* source, int x, int y, const Rect<int>& srcRect, const Color& color);
    virtual void SurfaceBlitAdditive(Image* source, int x, int y, const Rect<int>& srcRect,
                                     const Color& color);
    virtual void SurfaceDrawLine(double x1, double y1, double x2, double y2, const Color& color);
    virtual void SurfaceDrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    virtual void SurfaceDrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color);
    virtual void SurfaceDrawLineSmoothAdditive(double x1, double y1, double x2, double y2,
                                               const Color& color);
    virtual void SurfaceBlitMirrored(Image* source, int x, int y, const Rect<int>& srcRect,
                                     const Color& color);
    virtual void SurfaceBlitMirroredAdditive(Image* source, int x, int y, const Rect<int>& srcRect,
                                             const Color& color);
    // Nested locks only count: the surface is locked while the count is above 0.
    virtual bool LockSurface();
    virtual bool UnlockSurface();
    // Takes a surface that the display made (the screen image, the cursor areas); the image
    // never drops or remakes it by itself.
    virtual Platform::HRESULT SetSurface(Platform::IDirectDrawSurface* surface);

    DDInterface* mDDInterface;
    Platform::IDirectDrawSurface* mSurface = nullptr; // one reference held
    bool mSurfaceAdopted = false;
    // The surface lives in video memory and the processor never reads it: surface drawing is
    // skipped and nothing is read back.
    bool mNoLock = false;
    // Where a surface made from the bits goes.
    bool mVideoMemory = false;
    // Make a surface from the bits whenever they are committed or dropped.
    bool mWantsSurface = false;
    int mLockCount = 0;
    // Filled by the lock; valid while the lock count is above 0.
    Platform::DDSURFACEDESC mLockedSurfaceDesc;
    // During a software draw onto an adopted surface: the area it may change, and whether the
    // bits were read back for that area only (they are then no copy of the whole picture and
    // are put away when the draw ends).
    bool mChangeAreaSet = false;
    Rect<int> mChangeArea;
    bool mPartialBits = false;
    std::unique_ptr<std::uint32_t[]> mSpareBits;

    // Runs a software draw (a memory image routine) that touches at most the given area of this
    // image. An image with a surface of its own lets the surface go afterwards (its bits changed);
    // an adopted surface (the screen, the cursor areas) is kept: at most the area is read back
    // from it first, and only the area is written back onto it. Nothing is drawn when the pixels
    // cannot be had (a video-memory surface that is never read).
    template <typename Draw> void DrawInSoftware(const Rect<int>& touched, const Image* source, Draw draw)
    {
        if (!BeginSoftwareDraw(touched, source))
            return;
        draw();
        EndSoftwareDraw();
    }

private:
    bool BeginSoftwareDraw(const Rect<int>& touched, const Image* source);
    void EndSoftwareDraw();
    // Converts an area of the locked surface into the ARGB bits (see-through where the colour
    // key is).
    void ReadSurfaceArea(const Rect<int>& area);
    // Whether a surface draw is taken: no transparency in the image, not in 3D mode.
    bool SurfaceDrawable() const;
    void SurfaceBlitRotated(Image* source, float x, float y, const Rect<int>& srcRect, const Rect<int>& clip,
                            const Color& color, int drawMode, double angle, float centerX, float centerY);
    void SurfaceFillSpansWithCoverage(const Span* spans, int count, const Color& color,
                                      const unsigned char* coverage, int coverX, int coverY, int coverWidth,
                                      int coverHeight);
    // The point-sampled stretch loops on the locked surface, mirrored or not.
    void SurfaceBlitStretchedFast(Image* source, const Rect<int>& clipped, const Rect<double>& area,
                                  const Color& color, int drawMode, bool mirrored);
    // Writes the ARGB bits onto the locked surface in its format, choosing and setting a
    // colour key for transparent pixels. With an area, only that part of opaque bits is
    // written (the key is kept).
    void WriteBitsToSurface(const Rect<int>* area = nullptr);
    // The hardware copy of another image's surface onto this one, keeping this one's lock.
    void BltSurface(DDImage* source, int x, int y, const Rect<int>& srcRect);
    // The same between two rectangles (stretching when their sizes differ); false when the
    // lock that had to be let go could not be taken again.
    bool BltSurfaceRects(DDImage* source, Platform::RECT dest, Platform::RECT src);
    // Locks the surface, hands draw(clip inside the surface, pixels, pitch, triangle format) the
    // memory when the layout is one the software triangles write, unlocks, and lets the surface
    // hold the only copy of the pixels.
    template <typename Draw> void DrawOnLockedSurface(const Rect<int>& clip, Draw draw);
    void DrawLineRouted(double startX, double startY, double endX, double endY, const Color& color,
                        int drawMode, bool smooth);
};

} // namespace Vesk
