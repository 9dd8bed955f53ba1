// The Direct3D renderer of the display. While the display draws through 3D its drawing surface
// is a video-memory render target, and the screen image hands this renderer its fills, lines,
// polygons and image draws; images are drawn as textured quads and triangles from texture sets,
// grids of power-of-two textures that cover each image.
//
// A frame: the first draw prepares the device (render states, an open scene); each draw sets
// its blend, filter and texture; the display's presentation ends the scene (Flush). A failed
// Direct3D call is recorded in the error text (and the registry); the display then draws
// without 3D from its next presentation on.
#pragma once

#include "framework/widgets/Rect.h"
#include "graphics/base/Color.h"
#include "graphics/draw/D3DPolygonClip.h"
#include "platform/direct3d/Direct3D.h"

#include <set>
#include <string>
#include <vector>

namespace Vesk
{

class DDInterface;
class Image;
class Matrix3;
class MemoryImage;
struct TriVertex;

// Texture format codes, one bit each.
inline constexpr int kTextureA8R8G8B8 = 1;
inline constexpr int kTextureA4R4G4B4 = 2;
inline constexpr int kTextureR5G6B5 = 4;
inline constexpr int kTexturePalette8 = 8;

// The texture filters of the drawing operations: 0 point sampling, 1 and 2 linear.
inline constexpr int kFilterPoint = 0;
inline constexpr int kFilterLinear = 1;

// One power-of-two texture of a texture set.
struct TexturePiece
{
    Platform::IDirectDrawSurface7* surface = nullptr; // owned
    int width = 0;
    int height = 0;
};

// The grid of textures that covers one image, row by row.
struct TextureSet
{
    std::vector<TexturePiece> pieces;
    Platform::IDirectDrawPalette* palette = nullptr; // owned; 8-bit palettised pieces only
    int mipLevels = 0;
    int width = 0;
    int height = 0;
    int columns = 0;
    int rows = 0;
    int pieceWidth = 64;
    int pieceHeight = 64;
    int changeCount = 0;
    int textureMemory = 0; // bytes, levels and palette included
    float maxU = 0.0f;     // the image's extent in piece units
    float maxV = 0.0f;
    int format = 0; // a texture format code; 0: not usable
    int flags = 0;
    unsigned era = 0; // the renderer's texture era of the last draw from the set
};

class D3DInterface
{
public:
    D3DInterface();
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // ---- The device ----
    // Starts the device on the display's drawing surface; false with the error text set.
    bool Init(DDInterface* display);
    bool InitDevice();
    // Makes sure the frame's render states are set and a scene is open; false while nothing can
    // be drawn (the window is minimised, or the render target cannot be set).
    bool PrepareForDraw();
    // Ends the open scene and empties the error text.
    void Flush();
    void SetDrawMode(int drawMode);
    void SetTextureFilter(int filter);
    // True for a failure, after recording "step: error name" as the error text and in the
    // registry.
    bool CheckResult(const char* step, Platform::HRESULT result);
    // Frees every texture set and releases the device objects.
    void Cleanup();
    void UpdateViewport();

    // The texture limits from the device's figures: none (a maximum width of 0) gives 64 x 64
    // pieces; sides are kept to 1..1024, and no aspect limit (0) becomes 65536.
    static void SetTextureLimits(const Platform::D3DDEVICEDESC7& caps);
    static int PixelFormatToTextureFormat(const Platform::DDPIXELFORMAT& format);
    static Platform::DDPIXELFORMAT TextureFormatToPixelFormat(int format);

    // ---- Texture sets ----
    // Makes the image's texture set on first use, refreshes it when the image changed; true
    // when it can be drawn from.
    bool PrepareTexture(MemoryImage* image);
    void RemoveImageTextures(MemoryImage* image);
    // An image that goes drops its textures from whichever renderer made them, also when no
    // application stands between the two.
    static void ForgetImage(MemoryImage* image);
    // Copies the textures' pixels back into the image's bits; false when the image has no
    // textures or they were made for other pixels.
    bool TexturesToBits(MemoryImage* image);
    // The piece under the image point (x, y) and the part of it that a rectangle of
    // width x height from there covers (the sizes are cut to the piece), in texture coordinates.
    static Platform::IDirectDrawSurface7* GetTexture(TextureSet* set, int x, int y, int& width, int& height,
                                                     float& left, float& top, float& right, float& bottom);
    // The image's size as the texture set's pieces cut it.
    void CreateTextureDimensions(TextureSet* set, MemoryImage* image);
    void GetBestTextureDimensions(int& width, int& height, bool edge, int flags);
    // Starts a new era of texture use and returns it (never 0): each draw stamps the texture set
    // it draws from with the era it falls in.
    unsigned StartTextureEra();
    // Lets go of the texture sets that no draw has used since that era began (the pictures of a
    // screen that has gone: they are cut into textures again if it comes back), after reading
    // back the pixels that only they hold.
    void ReleaseTexturesUnusedSince(unsigned era);
    // The texture memory of every texture set of one format code (0: all formats).
    int TextureMemory(int format = 0) const;
    int TexturedImageCount(int format) const;

    // ---- Drawing ----
    void Blit(Image* source, float x, float y, const Rect<int>& srcRect, const Color& color, int drawMode,
              int textureFilter);
    void BlitAtFloat(Image* source, float x, float y, const Rect<int>& srcRect, const Rect<int>& clip,
                     const Color& color, int drawMode);
    void BlitMirrored(Image* source, float x, float y, const Rect<int>& srcRect, const Color& color,
                      int drawMode);
    void BlitStretched(Image* source, const Rect<int>& destRect, const Rect<int>& srcRect,
                       const Rect<int>& clip, const Color& color, int drawMode, bool fastStretch,
                       bool mirror);
    // The centre is relative to the image's placement; the angle is in radians.
    void BlitRotated(Image* source, float x, float y, const Rect<int>& srcRect, const Rect<int>& clip,
                     const Color& color, int drawMode, float centerX, float centerY, double angle);
    void BlitWithTransform(Image* source, const Rect<int>* clip, const Color& color, int drawMode,
                           const Rect<int>& srcRect, const Matrix3& matrix, int textureFilter, float tx,
                           float ty, bool center);
    void DrawTrianglesTextured(Image* texture, const TriVertex* vertices, int triangleCount, int drawMode,
                               float tx, float ty, int textureFilter);
    void FillRect(const Rect<int>& rect, const Color& color, int drawMode);
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color, int drawMode);
    // A convex polygon, drawn as a fan from its first point; the convex flag is the caller's
    // promise and is not looked at.
    void FillPolygon(const Point* points, int count, const Rect<int>* clip, const Color& color, int drawMode,
                     int offsetX, int offsetY, bool convex);

    // ---- Fields ----
    Platform::HWND window = nullptr;
    int width = 640;
    int height = 480;
    Platform::IDirectDraw7* directDraw7 = nullptr;         // the display's; not owned
    Platform::IDirectDrawSurface7* renderTarget = nullptr; // one reference held
    Platform::IDirectDrawSurface7* depthBuffer = nullptr;  // owned
    Platform::IDirect3D7* direct3D = nullptr;              // owned
    Platform::IDirect3DDevice7* device = nullptr;          // owned
    Platform::D3DVIEWPORT7 viewport;
    // The frame's render states are set and a scene is open.
    bool prepared = false;
    bool windowed = true;
    std::set<MemoryImage*> textureImages; // every image that owns a texture set
    unsigned textureEra = 0;
    DDInterface* display = nullptr;

    // Process-wide, one renderer per process: the texture limits the device reported, the
    // texture formats it offers, the filter last set.
    static inline int minTextureWidth = 64;
    static inline int minTextureHeight = 64;
    static inline int maxTextureWidth = 64;
    static inline int maxTextureHeight = 64;
    static inline int maxTextureAspectRatio = 1;
    static inline int supportedTextureFormats = 0;
    static inline int currentFilter = 0;
    // The last failed Direct3D call since the last presentation; the display drops 3D when set.
    static inline std::string errorText;
    // The last attempt to prepare a frame could not set the render target; the application
    // asks about hardware acceleration at exit when it is set.
    static inline bool renderTargetError = false;
    // Every renderer alive, so that an image can find the one holding its textures.
    static inline std::set<D3DInterface*> liveRenderers;

private:
    static Platform::HRESULT EnumTextureFormatsCallback(Platform::DDPIXELFORMAT* format, void* context);
    static Platform::HRESULT EnumZBufferFormatsCallback(Platform::DDPIXELFORMAT* format, void* context);

    void CheckCreateTextures(TextureSet* set, MemoryImage* image);
    void CreateTextures(TextureSet* set, MemoryImage* image);
    Platform::IDirectDrawSurface7* CreateTextureSurface(int pieceWidth, int pieceHeight, int format,
                                                        int mipLevels);
    void CopyImageToTexture(Platform::IDirectDrawSurface7* surface, MemoryImage* image, int x, int y, int w,
                            int h, int format);
    static void ReleaseTextures(TextureSet* set);
    void DeleteTextureSet(MemoryImage* image);

    void BltTexture(TextureSet* set, float x, float y, const Rect<int>& srcRect, const Color& color);
    void BltTransformed(TextureSet* set, const Rect<int>& srcRect, const Rect<int>* clip,
                        const Matrix3& matrix, float tx, float ty, bool center, const Color& color);
    void BltTriangles(TextureSet* set, const TriVertex* vertices, int triangleCount, float tx, float ty);
    // Triangle lists of up to 100 triangles, texture coordinates scaled to piece units.
    void DrawTriangleBatches(const TriVertex* vertices, int triangleCount, float tx, float ty, float maxU,
                             float maxV);
    void DrawPolyClipped(const VertexList& polygon, const Rect<int>& clip);
    static void ClipToUnitSquare(VertexList& polygon);
    // The image's texture set after the common start of an image draw, or none.
    TextureSet* StartImageDraw(Image* source, int drawMode, int textureFilter);

    Platform::DDPIXELFORMAT mZBufferFormat;
};

} // namespace Vesk
