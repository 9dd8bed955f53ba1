// The clipping helpers of stretched and rotated draws, shared by memory and display images.
#pragma once

#include "framework/widgets/Rect.h"

namespace Vesk
{

// Clips a stretched draw: the destination rectangle cut to the clip rectangle, and the part of
// the source rectangle (in source pixels, fractional) that the cut rectangle shows. False when
// nothing is left to draw.
bool StretchClip(const Rect<int>& destRect, const Rect<int>& srcRect, const Rect<int>& clip,
                 Rect<int>& clipped, Rect<double>& area);
// The same for a draw mirrored left to right.
bool StretchClipMirrored(const Rect<int>& destRect, const Rect<int>& srcRect, const Rect<int>& clip,
                         Rect<int>& clipped, Rect<double>& area);

// The part of the clip rectangle that a source rectangle of the given size, turned by the angle
// (radians; positive turns counter-clockwise on the screen) about the centre (relative to its
// corner) and placed at (x, y), can touch. False when that part is empty.
bool RotatedBounds(float x, float y, int srcWidth, int srcHeight, const Rect<int>& clip, double angle,
                   float centerX, float centerY, Rect<double>& bounds);

} // namespace Vesk
