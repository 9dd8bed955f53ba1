// Drawing a whole image at its own size through a source rectangle, which mirrors it: the faces
// of the buttons and the shop's pictures.
#pragma once

#include "engine/core/FRect.h"

class Graphics;

namespace Vesk
{
class Image;
}

// The unmirrored source rectangle of a whole image.
inline constexpr FRect kWholeImage{0.0, 0.0, 1.0, 1.0};

// The whole image at (x, y) in its own width and height, in white, through the source rectangle
// in image units: (0, 0, 1, 1) unmirrored, a negative width or height mirrors. An image that is
// not a memory image (or none) draws nothing.
void DrawImageAtOffset(Graphics& g, Vesk::Image* image, float x, float y, const FRect& source);
