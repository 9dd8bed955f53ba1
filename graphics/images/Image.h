// The base of every picture the program draws into or from: its size, file path, cel grid and
// animation record, and the drawing operations that memory and display images implement.
#pragma once

#include "framework/widgets/Rect.h"
#include "graphics/base/Color.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vesk
{

class Matrix3;
struct TriVertex;

// How a draw combines with the destination. Operations that meet another value say what they
// do with it.
enum DrawMode : int
{
    DRAWMODE_NORMAL = 0,   // alpha blend
    DRAWMODE_ADDITIVE = 1, // saturating add
};

// One horizontal run of pixels: x .. x + width - 1 of row y.
struct Span
{
    int mY = 0;
    int mX = 0;
    int mWidth = 0;
};

// An image's animation: which cels play in which order and for how long. The resource loader
// fills it from the manifest; the drawing code only carries it along.
struct AnimInfo
{
    enum Kind : int
    {
        ANIM_NONE = 0,
        ANIM_ONCE = 1,
        ANIM_PINGPONG = 2,
        ANIM_LOOP = 3,
    };

    int mKind = ANIM_NONE;
    int mFrameDelay = 1;
    int mNumFrames = 1;
    std::vector<int> mPerFrameDelay;
    std::vector<int> mFrameMap;
    int mTotalAnimTime = 0;

    // Grows the per-frame delays (new entries 0) to hold the index, then stores the delay.
    void SetPerFrameDelay(int index, int delay);
    // Settles the frame count, the ping-pong frame map, the begin and end delays and the
    // total time.
    void Compute(int celCount, int beginDelay = 0, int endDelay = 0);
};

class Image
{
public:
    Image() = default;
    // Copies the size, the cel grid and (deeply) the animation; the copy has no file path and
    // has not been drawn.
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    // How many images have been destroyed since the start. A drawing kept from an earlier frame
    // is drawn again only while none has been: it may point at any image.
    static std::uint64_t DestroyedCount();

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // Takes the other image's cel grid and a deep copy of its animation.
    void CopyCelsFrom(const Image* other);

    virtual bool FillPolygon(const Point* points, int count, const Rect<int>* clip, const Color& color,
                             int drawMode, int offsetX, int offsetY, bool convex);
    virtual void FillRect(const Rect<int>& rect, const Color& color, int drawMode);
    // A one-pixel outline covering (width + 1) x (height + 1) pixels, corners filled once.
    virtual void DrawRectOutline(const Rect<int>& rect, const Color& color, int drawMode);
    virtual void ClearRect(const Rect<int>& rect);
    virtual void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                          int drawMode);
    virtual void DrawLineSmooth(double startX, double startY, double endX, double endY, const Color& color,
                                int drawMode);
    virtual void FillSpans(const Span* spans, int count, const Color& color, int drawMode);
    virtual void FillSpansWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                       const unsigned char* coverage, int coverX, int coverY, int coverWidth,
                                       int coverHeight);
    virtual void Blit(Image* source, int x, int y, const Rect<int>& srcRect, const Color& color,
                      int drawMode);
    virtual void BlitAtFloat(Image* source, float x, float y, const Rect<int>& srcRect, const Rect<int>& clip,
                             const Color& color, int drawMode);
    // The angle is in radians; the centre is relative to the source rectangle's corner.
    virtual void BlitRotated(Image* source, float x, float y, const Rect<int>& srcRect, const Rect<int>& clip,
                             const Color& color, int drawMode, double angle, float centerX, float centerY);
    virtual void BlitStretched(Image* source, const Rect<int>& destRect, const Rect<int>& srcRect,
                               const Rect<int>& clip, const Color& color, int drawMode, bool fastStretch);
    virtual void BlitWithMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect<int>& clip,
                                const Color& color, int drawMode, const Rect<int>& srcRect,
                                int textureFilter);
    // The vertex colours act on the texels by colorOp (a TriangleColorOp).
    virtual void BlitTriangles(Image* texture, const TriVertex* vertices, int triangleCount,
                               const Rect<int>& clip, const Color& color, int drawMode, float translateX,
                               float translateY, int textureFilter, int colorOp = 0);
    virtual void BlitMirrored(Image* source, int x, int y, const Rect<int>& srcRect, const Color& color,
                              int drawMode);
    virtual void BlitStretchedMirrored(Image* source, const Rect<int>& destRect, const Rect<int>& srcRect,
                                       const Rect<int>& clip, const Color& color, int drawMode,
                                       bool fastStretch);

    bool mDrawn = false; // has been the source of a draw; only ever goes from false to true
    std::string mFilePath;
    int mWidth = 0;
    int mHeight = 0;
    int mNumRows = 1; // the cel grid
    int mNumCols = 1;
    std::unique_ptr<AnimInfo> mAnimInfo;
};

} // namespace Vesk
