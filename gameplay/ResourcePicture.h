// ResourcePicture: the resource images of the game as the drawing operations take them, and
// their sizes, allowing for an image that is not loaded (null: nothing to draw, size 0).
#pragma once

#include "graphics/images/Image.h"
#include "graphics/images/MemoryImage.h"

inline Vesk::MemoryImage* AsPicture(Vesk::Image* image)
{
    return dynamic_cast<Vesk::MemoryImage*>(image);
}

inline int PictureWidth(const Vesk::Image* image)
{
    return image != nullptr ? image->mWidth : 0;
}

inline int PictureHeight(const Vesk::Image* image)
{
    return image != nullptr ? image->mHeight : 0;
}
