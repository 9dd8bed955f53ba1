// The clipping helpers of blits and of stretched and rotated draws.
#include "graphics/images/DrawBounds.h"

#include <algorithm>
#include <cmath>

namespace Vesk
{

namespace
{

// Starting value for the running minimum and maximum in RotatedBounds; the first corner replaces
// it as long as coordinates stay within plus or minus 1e7.
constexpr float kBoundsStart = 1e7f;

// Shared by both stretch clips: it cuts the destination first, then maps the cut back to source
// pixels by the per-axis scale. The clipped rectangle is written even when the result is false.
bool StretchClipAt(const Rect<int>& destRect, const Rect<int>& srcRect, const Rect<int>& clip, bool mirrored,
                   Rect<int>& clipped, Rect<double>& area)
{
    clipped = destRect.Intersection(clip);
    // Must come before the scales, which divide by the destination size.
    if (destRect.width <= 0 || destRect.height <= 0)
        return false;
    double sx = static_cast<double>(srcRect.width) / destRect.width;
    double sy = static_cast<double>(srcRect.height) / destRect.height;
    // Mirroring swaps the ends, so the source offset is measured from the destination's right
    // edge. With a destination of x 0 and width 100, a source width of 50 and a clip keeping
    // columns 0 to 29, the offset is 70 and the source part starts at 35 and is 15 wide.
    double fromLeft =
        mirrored ? destRect.x + destRect.width - clipped.x - clipped.width : clipped.x - destRect.x;
    area.x = fromLeft * sx + srcRect.x;
    area.y = (clipped.y - destRect.y) * sy + srcRect.y;
    area.width = (clipped.width - destRect.width) * sx + srcRect.width;
    area.height = (clipped.height - destRect.height) * sy + srcRect.height;
    return area.width > 0 && area.height > 0;
}

} // namespace

bool StretchClip(const Rect<int>& destRect, const Rect<int>& srcRect, const Rect<int>& clip,
                 Rect<int>& clipped, Rect<double>& area)
{
    return StretchClipAt(destRect, srcRect, clip, false, clipped, area);
}

bool StretchClipMirrored(const Rect<int>& destRect, const Rect<int>& srcRect, const Rect<int>& clip,
                         Rect<int>& clipped, Rect<double>& area)
{
    return StretchClipAt(destRect, srcRect, clip, true, clipped, area);
}

bool ClipStretchSource(int srcWidth, int srcHeight, Rect<int>& srcRect, Rect<int>& destRect)
{
    if (srcRect.width <= 0 || srcRect.height <= 0)
        return false;
    Rect<int> inside = srcRect.Intersection(Rect<int>(0, 0, srcWidth, srcHeight));
    // A source rectangle already inside the image leaves both rectangles untouched, so no rounding
    // creeps in.
    if (inside == srcRect)
        return true;
    if (inside.width <= 0 || inside.height <= 0)
        return false;
    // Maps a source coordinate to the destination, rounded to the nearest pixel. The product is
    // taken in double, so it cannot overflow int, and the size check above keeps the divisor
    // positive.
    auto edge = [](int destStart, int destSize, int srcStart, int srcSize, int at) {
        return destStart +
               static_cast<int>(std::lround(static_cast<double>(at - srcStart) * destSize / srcSize));
    };
    // All four edges are computed before srcRect is overwritten, since the mapping needs its old
    // values. A source from -10 to 10 stretched onto 0 to 40 is cut to 0 to 10 and lands on 20 to
    // 40.
    int left = edge(destRect.x, destRect.width, srcRect.x, srcRect.width, inside.x);
    int right = edge(destRect.x, destRect.width, srcRect.x, srcRect.width, inside.x + inside.width);
    int top = edge(destRect.y, destRect.height, srcRect.y, srcRect.height, inside.y);
    int bottom = edge(destRect.y, destRect.height, srcRect.y, srcRect.height, inside.y + inside.height);
    srcRect = inside;
    destRect = Rect<int>(left, top, right - left, bottom - top);
    // A thin remainder can round to zero pixels; both rectangles have been changed by then, even
    // though the result is false.
    return destRect.width > 0 && destRect.height > 0;
}

// Turns the four corners about the centre, takes the box around them and cuts it to the clip
// rectangle.
bool RotatedBounds(float x, float y, int srcWidth, int srcHeight, const Rect<int>& clip, double angle,
                   float centerX, float centerY, Rect<double>& bounds)
{
    auto c = static_cast<float>(std::cos(angle));
    auto s = static_cast<float>(std::sin(angle));
    const float corners[4][2] = {{0.0f, 0.0f},
                                 {static_cast<float>(srcWidth), 0.0f},
                                 {static_cast<float>(srcWidth), static_cast<float>(srcHeight)},
                                 {0.0f, static_cast<float>(srcHeight)}};
    float minX = kBoundsStart, minY = kBoundsStart, maxX = -kBoundsStart, maxY = -kBoundsStart;
    for (const auto& corner : corners)
    {
        float dx = corner[0] - centerX;
        float dy = corner[1] - centerY;
        // With y pointing down, a quarter turn about (0, 0) takes corner (10, 0) to (0, -10),
        // which is upward on the screen.
        float px = centerX + dx * c + dy * s + x;
        float py = centerY + dy * c - dx * s + y;
        minX = std::min(minX, px);
        minY = std::min(minY, py);
        maxX = std::max(maxX, px);
        maxY = std::max(maxY, py);
    }
    bounds = Rect<double>(minX, minY, maxX - minX, maxY - minY).Intersection(Rect<double>(clip));
    return bounds.width > 0 && bounds.height > 0;
}

bool ClipBlit(int destWidth, int destHeight, int srcWidth, int srcHeight, int x, int y,
              const Rect<int>& srcRect, BlitArea& area)
{
    Rect<int> src = srcRect.Intersection(Rect<int>(0, 0, srcWidth, srcHeight));
    if (src.width <= 0 || src.height <= 0)
        return false;
    // Cutting the source's left or top edge moves the drawn corner by the same amount: a source x
    // of -3 drawn at 5 becomes 0 drawn at 8.
    x += src.x - srcRect.x;
    y += src.y - srcRect.y;
    Rect<int> drawn =
        Rect<int>(x, y, src.width, src.height).Intersection(Rect<int>(0, 0, destWidth, destHeight));
    if (drawn.width <= 0 || drawn.height <= 0)
        return false;
    // What the destination cut off at the left or top is skipped in the source too: with x at -4,
    // reading starts four columns in.
    area = {src.x + drawn.x - x, src.y + drawn.y - y, drawn.x, drawn.y, drawn.width, drawn.height};
    return true;
}

bool ClipBlitMirrored(int destWidth, int destHeight, int srcWidth, int srcHeight, int x, int y,
                      const Rect<int>& srcRect, BlitArea& area)
{
    // The rows clip as in a plain blit.
    BlitArea rows;
    if (!ClipBlit(destWidth, destHeight, srcWidth, srcHeight, x, y, srcRect, rows))
        return false;
    // Source column c lands on destination column end - c, where end is x plus the rectangle's
    // right edge minus one: c runs from end - (destWidth - 1) to end.
    Rect<int> src = srcRect.Intersection(Rect<int>(0, 0, srcWidth, srcHeight));
    // Uses the uncut rectangle, because the mirror axis depends on its full width. The sum is
    // widened to long long before adding, so it cannot overflow int.
    long long end = static_cast<long long>(x) + srcRect.x + srcRect.width - 1;
    long long first = std::max<long long>(src.x, end - (destWidth - 1));
    long long last = std::min<long long>(src.x + src.width - 1, end);
    if (last < first)
        return false;
    // The last source column gives the leftmost destination column. For width 8 at x -2 on a
    // destination 10 wide, end is 5, so source columns 0 to 5 fill destination columns 5 down to
    // 0.
    area = {static_cast<int>(first),
            rows.mSrcY,
            static_cast<int>(end - last),
            rows.mDestY,
            static_cast<int>(last - first + 1),
            rows.mHeight};
    return true;
}

} // namespace Vesk
