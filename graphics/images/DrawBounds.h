// The clipping helpers of blits and of stretched and rotated draws, shared by memory and
// display images.
#pragma once

#include "framework/widgets/Rect.h"

namespace Vesk
{

// One blit's geometry after clipping: the source rectangle's corner, the destination corner and
// the size, all inside both images.
struct BlitArea
{
    int mSrcX, mSrcY, mDestX, mDestY, mWidth, mHeight;
};

// Clips a blit of a source rectangle drawn with its corner at (x, y): the source rectangle to
// the source's size and the drawn area to the destination's, so that no pixel outside either
// is read or written. False when nothing is left.
bool ClipBlit(int destWidth, int destHeight, int srcWidth, int srcHeight, int x, int y,
              const Rect<int>& srcRect, BlitArea& area);
// The same for a blit mirrored left to right (its left edge at x shows the source rectangle's
// right column): mSrcX is the leftmost source column drawn and mDestX the leftmost destination
// column, which shows the rightmost source column drawn.
bool ClipBlitMirrored(int destWidth, int destHeight, int srcWidth, int srcHeight, int x, int y,
                      const Rect<int>& srcRect, BlitArea& area);

// Clips a stretched draw: the destination rectangle cut to the clip rectangle, and the part of
// the source rectangle (in source pixels, fractional) that the cut rectangle shows. False when
// nothing is left to draw.
bool StretchClip(const Rect<int>& destRect, const Rect<int>& srcRect, const Rect<int>& clip,
                 Rect<int>& clipped, Rect<double>& area);
// The same for a draw mirrored left to right.
bool StretchClipMirrored(const Rect<int>& destRect, const Rect<int>& srcRect, const Rect<int>& clip,
                         Rect<int>& clipped, Rect<double>& area);

// Cuts a stretch's source rectangle to the source image (of srcWidth x srcHeight) and the
// destination rectangle by the same share, so that a stretch never samples outside the source.
// False when nothing is left.
bool ClipStretchSource(int srcWidth, int srcHeight, Rect<int>& srcRect, Rect<int>& destRect);

// The part of the clip rectangle that a source rectangle of the given size, turned by the angle
// (radians; positive turns counter-clockwise on the screen) about the centre (relative to its
// corner) and placed at (x, y), can touch. False when that part is empty.
bool RotatedBounds(float x, float y, int srcWidth, int srcHeight, const Rect<int>& clip, double angle,
                   float centerX, float centerY, Rect<double>& bounds);

} // namespace Vesk
