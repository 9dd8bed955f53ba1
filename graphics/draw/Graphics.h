// The framework's drawing context: a destination image and a drawing state (translation, scale,
// clip rectangle, colour, font, draw mode and flags) with a stack of saved states. Every request
// is translated into destination pixels, clipped here (or handed the clip rectangle) and passed to
// exactly one operation of the destination image or of the current font. Beside single images it
// draws nine-part image boxes, strings with "^RRGGBB^" colour escapes and word-wrapped text.
#pragma once

#include "framework/util/Common.h"
#include "framework/widgets/Rect.h"
#include "graphics/base/Color.h"

#include <vector>

namespace Vesk
{

class Font;
class Image;
struct TriVertex;

// Justifications of the string operations; any other value draws from the left edge without
// measuring first.
inline constexpr int kJustifyLeft = -1;
inline constexpr int kJustifyCenter = 0;
inline constexpr int kJustifyRight = 1;

// A line spacing of this value means the font's own line spacing.
inline constexpr int kFontLineSpacing = -1;

// An old colour of this value stands for the current colour.
inline constexpr int kCurrentColor = -1;

// Everything a context draws with; a plain value, copied whole.
class GraphicsState
{
public:
    void CopyFrom(const GraphicsState* other) { *this = *other; }

    Image* mDestImage = nullptr; // never owned
    float mTransX = 0.0f;        // added to every position
    float mTransY = 0.0f;
    float mScaleX = 1.0f; // applied by the image part draws when either is not 1
    float mScaleY = 1.0f;
    float mScaleOrigX = 0.0f; // the fixed point of that scale, in destination pixels
    float mScaleOrigY = 0.0f;
    Rect<int> mClipRect;             // in destination pixels, translation applied
    Color mColor;                    // opaque black
    Font* mFont = nullptr;           // never owned
    int mDrawMode = 0;               // 0 normal (alpha blend), 1 additive
    bool mColorizeImages = false;    // image draws take the colour, else white
    bool mFastStretch = false;       // stretched draws use the simple loop
    bool mWriteColoredString = true; // "^" escapes in strings are read
    int mTextureFilter = 0;          // 0 point sampling, 1 and 2 linear
    bool mIs3D = false;              // the destination draws through Direct3D; read by users only
};

class Graphics : public GraphicsState
{
public:
    // A context on the image, or on the process-wide empty image when there is none; the clip
    // covers the whole image.
    explicit Graphics(Image* destImage = nullptr);
    // Copies the state; the saved states are not copied.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    // A copy on the heap, deleted by the caller.
    Graphics* CreateCopy();
    void PushState();
    // Restores the last pushed state; nothing when none is saved.
    void PopState();

    Font* GetFont() { return mFont; }
    void SetFont(Font* font) { mFont = font; }
    Color& GetColor() { return mColor; }
    void SetColor(const Color& color) { mColor = color; }
    int GetDrawMode() { return mDrawMode; }
    void SetDrawMode(int drawMode) { mDrawMode = drawMode; }
    bool GetColorizeImages() { return mColorizeImages; }
    void SetColorizeImages(bool colorize) { mColorizeImages = colorize; }
    void SetFastStretch(bool fastStretch) { mFastStretch = fastStretch; }
    int GetTextureFilter() { return mTextureFilter; }
    void SetTextureFilter(int filter) { mTextureFilter = filter; }

    void Translate(int dx, int dy);
    // The clip becomes its overlap with the rectangle, given in this context's coordinates.
    void IntersectClipRect(int x, int y, int width, int height);

    void FillRect(int x, int y, int width, int height);
    // A one-pixel outline over columns x to x + width and rows y to y + height.
    void DrawRect(int x, int y, int width, int height);
    void DrawLineSmooth(int startX, int startY, int endX, int endY);
    // Clips the line, in destination pixels, to the clip rectangle in place (the points may
    // come back swapped); false when nothing of it is left.
    bool ClipLine(double& startX, double& startY, double& endX, double& endY);

    // x is the left edge, y the baseline.
    void DrawString(const WString& text, int x, int y);
    // Draws (or, with draw off, only measures) length characters of the text from offset (a
    // negative length or one past the end: to the end), justified in the width, reading colour
    // escapes. Returns the width of the visible text; the colour of the last escape stays set.
    int DrawStringWithColorCodes(const WString& text, int x, int y, int width, int justification, bool draw,
                                 int offset, int length, int oldColor);
    // One line of wrapped text, cut at the limit; -1 when nothing of it is left.
    int DrawWrappedLine(const WString& text, int x, int y, int width, int justification, int oldColor,
                        int offset, int length, int limit);
    // Draws the text word-wrapped to the rectangle's width from its top; returns the height from
    // the rectangle's top to the bottom of the last line.
    int DrawStringWrapped(const WString& text, const Rect<int>& rect, int lineSpacing = kFontLineSpacing,
                          int justification = kJustifyLeft);
    // The height DrawStringWrapped would use, measured on a scratch context that draws nothing.
    int GetStringWrappedHeight(const WString& text, int width, int lineSpacing = kFontLineSpacing);

    void DrawImage(Image* image, int x, int y);
    void DrawImagePart(Image* image, int x, int y, const Rect<int>& srcRect);
    // Not scaled by the context's scale.
    void DrawImageStretched(Image* image, const Rect<int>& destRect, const Rect<int>& srcRect);
    // Triangles of three vertices each, positions untranslated: the destination adds the
    // translation. The vertex colours act on the texels by colorOp (a TriangleColorOp).
    void DrawTrianglesTextured(Image* texture, const TriVertex* vertices, int triangleCount, int colorOp = 0);
    // A resizable box: the source cut three by three, corners drawn as they are, edges and
    // centre repeated to fill the destination.
    void DrawImageBox(const Rect<int>& destRect, Image* image);
    void DrawImageBoxPart(const Rect<int>& destRect, const Rect<int>& srcRect, Image* image);

private:
    // A position of this context in destination pixels: the sum in floating point, truncated.
    int DestX(int x) const { return static_cast<int>(mTransX + x); }
    int DestY(int y) const { return static_cast<int>(mTransY + y); }
    // The colour image draws multiply by.
    const Color& ImageColor() const;
    // The unscaled blit of the source part at a destination position, cut to the clip rectangle.
    void BlitClipped(Image* image, int destX, int destY, const Rect<int>& srcRect);
    // Draws one line of the wrapped layout: [start, end) at the baseline offset.
    void DrawWrappedRange(const WString& text, const Rect<int>& rect, int baseline, int justification,
                          int oldColor, int start, int end);

    std::vector<GraphicsState> mStateStack; // last in, first out
};

} // namespace Vesk
