// The drawing context: state, saved states, fills, outlines, clipped lines, image draws and the
// nine-part image box. The string operations are in GraphicsText.cpp.
#include "graphics/draw/Graphics.h"

#include "graphics/fonts/GraphicsGlobals.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/Image.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vesk
{

namespace
{

// Clips a line on one axis to [low, high): a is the coordinate on that axis, b the other one.
// The ends are first ordered by a (whole points swapped). The near edge keeps a point lying on
// it; the far edge clips to the last pixel inside. Each division happens only when the two ends
// lie on different sides of the edge, so none divides by zero.
bool ClipLineAxis(double& a1, double& b1, double& a2, double& b2, double low, double high)
{
    // With a1 <= a2, only the first end can need the near cut and only the second the far cut, so
    // one test per edge is enough.
    if (a1 > a2)
    {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    if (a1 < low)
    {
        if (a2 < low)
            return false;
        // b1 must move before a1 is overwritten, because the slope needs the old a1. With low 0, a
        // line from a = -10, b = 0 to a = 10, b = 20 gets b1 = 0 + 20 / 20 * 10 = 10, then a1 = 0.
        b1 += (b2 - b1) / (a2 - a1) * (low - a1);
        a1 = low;
    }
    if (a2 >= high)
    {
        // This also rejects every line when low equals high: an end just moved to low then already
        // counts as past the far edge.
        if (a1 >= high)
            return false;
        // The first end may have been cut already, but it still lies on the same line, so the
        // slope holds. With high 100, a line from (50, 0) to (150, 100) gets b2 = 100 + 1 * (99 -
        // 150) = 49 and a2 = 99.
        b2 += (b2 - b1) / (a2 - a1) * ((high - 1) - a2);
        a2 = high - 1;
    }
    return true;
}

} // namespace

Graphics::Graphics(Image* destImage)
{
    // The draw methods use mDestImage without a null check and rely on this substitution.
    mDestImage = destImage != nullptr ? destImage : &gEmptyImage;
    mClipRect = Rect<int>(0, 0, mDestImage->GetWidth(), mDestImage->GetHeight());
    mIs3D = DDImage::ImageDrawsThrough3D(mDestImage);
}

// Only the base part is copied, so the new context starts with an empty stack and its PopState
// cannot reach states saved on the original.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

Graphics* Graphics::CreateCopy()
{
    return new Graphics(*this);
}

void Graphics::PushState()
{
    // Only the GraphicsState part of this object is stored; the stack itself is not nested inside
    // its entries.
    mStateStack.push_back(*this);
}

void Graphics::PopState()
{
    if (mStateStack.empty())
        return;
    // The copy must come before pop_back, which destroys the entry being read. CopyFrom assigns
    // the state only and leaves the stack alone.
    CopyFrom(&mStateStack.back());
    mStateStack.pop_back();
}

void Graphics::Translate(int dx, int dy)
{
    // Only later positions move: the clip rectangle is held in destination pixels and stays where
    // it is.
    mTransX += dx;
    mTransY += dy;
}

void Graphics::IntersectClipRect(int x, int y, int width, int height)
{
    // The clip can only shrink here. To widen it again, bracket the call with PushState and
    // PopState, or narrow a copy as DrawImageBoxPart does.
    mClipRect = mClipRect.Intersection(Rect<int>(DestX(x), DestY(y), width, height));
}

const Color& Graphics::ImageColor() const
{
    return mColorizeImages ? mColor : Color::White;
}

void Graphics::FillRect(int x, int y, int width, int height)
{
    if (mColor.mAlpha == 0)
        return;
    Rect<int> rect = Rect<int>(DestX(x), DestY(y), width, height).Intersection(mClipRect);
    mDestImage->FillRect(rect, mColor, mDrawMode);
}

void Graphics::DrawRect(int x, int y, int width, int height)
{
    if (mColor.mAlpha == 0)
        return;
    // The outline includes both end columns and rows: with x 5 and width 10 it covers columns 5 to
    // 15, which is 11 pixels.
    Rect<int> covered(DestX(x), DestY(y), width + 1, height + 1);
    // An overlap equal to the whole means the clip cuts nothing, so the outline can go out as one
    // operation.
    if (covered.Intersection(mClipRect) == covered)
    {
        mDestImage->DrawRectOutline(Rect<int>(covered.x, covered.y, width, height), mColor, mDrawMode);
        return;
    }
    // Cut by the clip: each strip is clipped on its own.
    FillRect(x, y, width + 1, 1);
    FillRect(x, y + height, width + 1, 1);
    // The side strips leave out the top and bottom rows, so the corners are not blended twice when
    // the colour is translucent or additive. For height 10 they cover rows y + 1 to y + 9.
    FillRect(x, y + 1, 1, height - 1);
    FillRect(x + width, y + 1, 1, height - 1);
}

void Graphics::DrawLineSmooth(int startX, int startY, int endX, int endY)
{
    // The ends stay in floating point: the smooth line draws sub-pixel positions.
    double x1 = static_cast<double>(startX) + mTransX;
    double y1 = static_cast<double>(startY) + mTransY;
    double x2 = static_cast<double>(endX) + mTransX;
    double y2 = static_cast<double>(endY) + mTransY;
    if (ClipLine(x1, y1, x2, y2))
        mDestImage->DrawLineSmooth(x1, y1, x2, y2, mColor, mDrawMode);
}

bool Graphics::ClipLine(double& startX, double& startY, double& endX, double& endY)
{
    // Working on copies leaves the caller's points unchanged when the result is false.
    double x1 = startX, y1 = startY, x2 = endX, y2 = endY;
    // The second call passes y as the clipped axis and works on the line already cut in x. Its
    // cuts only slide the ends along that line, so x stays within the range of the first cut.
    if (!ClipLineAxis(x1, y1, x2, y2, mClipRect.x, static_cast<double>(mClipRect.x) + mClipRect.width) ||
        !ClipLineAxis(y1, x1, y2, x2, mClipRect.y, static_cast<double>(mClipRect.y) + mClipRect.height))
        return false;
    startX = x1;
    startY = y1;
    endX = x2;
    endY = y2;
    return true;
}

void Graphics::DrawImage(Image* image, int x, int y)
{
    if (mScaleX != 1.0f || mScaleY != 1.0f)
    {
        DrawImagePart(image, x, y, Rect<int>(0, 0, image->GetWidth(), image->GetHeight()));
        return;
    }
    BlitClipped(image, DestX(x), DestY(y), Rect<int>(0, 0, image->GetWidth(), image->GetHeight()));
}

void Graphics::BlitClipped(Image* image, int destX, int destY, const Rect<int>& srcRect)
{
    Rect<int> visible = Rect<int>(destX, destY, srcRect.width, srcRect.height).Intersection(mClipRect);
    // The source moves by as much as the clip cut off the left and top. With destX -5, source x
    // 10, width 20 and a clip starting at 0, 15 columns remain and are read from source x 15.
    if (visible.width > 0 && visible.height > 0)
        mDestImage->Blit(image, visible.x, visible.y,
                         Rect<int>(srcRect.x + visible.x - destX, srcRect.y + visible.y - destY,
                                   visible.width, visible.height),
                         ImageColor(), mDrawMode);
}

void Graphics::DrawImagePart(Image* image, int x, int y, const Rect<int>& srcRect)
{
    // A part reaching past the image's right or bottom edge is dropped whole, not trimmed.
    if (srcRect.x + srcRect.width > image->GetWidth() || srcRect.y + srcRect.height > image->GetHeight())
        return;
    const int destX = DestX(x);
    const int destY = DestY(y);
    if (mScaleX == 1.0f && mScaleY == 1.0f)
    {
        BlitClipped(image, destX, destY, srcRect);
        return;
    }
    // Scaled about the origin, in single precision; the stretched blit does the clipping.
    const float height = std::ceil(static_cast<float>(srcRect.height) * mScaleY);
    // Sizes round up and positions round down, so neighbouring parts meet or overlap instead of
    // leaving a gap. At scale 1.5 about origin 0, parts 5 wide at 0 and 5 land at 0 (8 wide) and
    // at 7.
    const float width = std::ceil(static_cast<float>(srcRect.width) * mScaleX);
    const float top = std::floor((static_cast<float>(destY) - mScaleOrigY) * mScaleY);
    // The distance from the origin is scaled, then the origin is added back: at scale 2 about 100,
    // position 120 goes to 100 + 40 = 140.
    const float left = std::floor((static_cast<float>(destX) - mScaleOrigX) * mScaleX);
    Rect<int> dest(static_cast<int>(mScaleOrigX + left), static_cast<int>(mScaleOrigY + top),
                   static_cast<int>(width), static_cast<int>(height));
    mDestImage->BlitStretched(image, dest, srcRect, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageStretched(Image* image, const Rect<int>& destRect, const Rect<int>& srcRect)
{
    Rect<int> dest(DestX(destRect.x), DestY(destRect.y), destRect.width, destRect.height);
    // The clip is handed on because cutting dest here would squeeze the whole source part into the
    // smaller rectangle.
    mDestImage->BlitStretched(image, dest, srcRect, mClipRect, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawTrianglesTextured(Image* texture, const TriVertex* vertices, int triangleCount, int colorOp)
{
    // The translation goes out as floats, so its fraction is kept, unlike in DestX and DestY.
    mDestImage->BlitTriangles(texture, vertices, triangleCount, mClipRect, ImageColor(), mDrawMode, mTransX,
                              mTransY, mTextureFilter, colorOp);
}

void Graphics::DrawImageBox(const Rect<int>& destRect, Image* image)
{
    DrawImageBoxPart(destRect, Rect<int>(0, 0, image->GetWidth(), image->GetHeight()), image);
}

void Graphics::DrawImageBoxPart(const Rect<int>& destRect, const Rect<int>& srcRect, Image* image)
{
    const Rect<int>& d = destRect;
    const Rect<int>& s = srcRect;
    if (s.width <= 0 || s.height <= 0)
        return;
    // Corners a third of the source each way; the middle piece takes the rest.
    const int cornerW = s.width / 3;
    const int cornerH = s.height / 3;
    // A source 10 wide gives corners of 3 and a middle of 4; one 2 wide gives corners of 0 and a
    // middle of 2. The middle is at least 1, so the tile counts below never divide by zero.
    const int middleW = std::max(1, s.width - 2 * cornerW);
    const int middleH = std::max(1, s.height - 2 * cornerH);
    const int rightX = d.x + d.width - cornerW;
    const int bottomY = d.y + d.height - cornerH;
    const int srcRightX = s.x + s.width - cornerW;
    const int srcBottomY = s.y + s.height - cornerH;

    DrawImagePart(image, d.x, d.y, Rect<int>(s.x, s.y, cornerW, cornerH));
    DrawImagePart(image, rightX, d.y, Rect<int>(srcRightX, s.y, cornerW, cornerH));
    DrawImagePart(image, d.x, bottomY, Rect<int>(s.x, srcBottomY, cornerW, cornerH));
    DrawImagePart(image, rightX, bottomY, Rect<int>(srcRightX, srcBottomY, cornerW, cornerH));

    // Each band repeats its piece and is clipped to its own extent, which cuts the last tile.
    const int bandW = d.width - 2 * cornerW;
    const int bandH = d.height - 2 * cornerH;
    // The division rounds up so that a partial tile is still drawn. A band of 94 with tiles of 4
    // takes (94 + 3) / 4 = 24 columns, the last showing 2 pixels. A box no wider than its two
    // corners gets none.
    const int columns = bandW > 0 ? (bandW + middleW - 1) / middleW : 0;
    const int rows = bandH > 0 ? (bandH + middleH - 1) / middleH : 0;
    {
        // Narrowing a copy keeps this context's own clip intact for the pieces that follow.
        Graphics band(*this);
        // The full box height is allowed because this one band draws both the top and the bottom
        // edge; only the width has to be held between the corners.
        band.IntersectClipRect(d.x + cornerW, d.y, bandW, d.height);
        for (int k = 0; k < columns; ++k)
        {
            const int x = d.x + cornerW + k * middleW;
            band.DrawImagePart(image, x, d.y, Rect<int>(s.x + cornerW, s.y, middleW, cornerH));
            band.DrawImagePart(image, x, bottomY, Rect<int>(s.x + cornerW, srcBottomY, middleW, cornerH));
        }
    }
    {
        Graphics band(*this);
        // Here the height is the limit, which stops the last tile of the left and right edges from
        // running into the bottom corners.
        band.IntersectClipRect(d.x, d.y + cornerH, d.width, bandH);
        for (int j = 0; j < rows; ++j)
        {
            const int y = d.y + cornerH + j * middleH;
            band.DrawImagePart(image, d.x, y, Rect<int>(s.x, s.y + cornerH, cornerW, middleH));
            band.DrawImagePart(image, rightX, y, Rect<int>(srcRightX, s.y + cornerH, cornerW, middleH));
        }
    }
    Graphics centre(*this);
    // The centre tiles can overrun both to the right and downward, so this clip limits both
    // directions and protects the edges already drawn.
    centre.IntersectClipRect(d.x + cornerW, d.y + cornerH, bandW, bandH);
    for (int k = 0; k < columns; ++k)
        for (int j = 0; j < rows; ++j)
            centre.DrawImagePart(image, d.x + cornerW + k * middleW, d.y + cornerH + j * middleH,
                                 Rect<int>(s.x + cornerW, s.y + cornerH, middleW, middleH));
}

} // namespace Vesk
