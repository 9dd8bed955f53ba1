/*
 * Places an image by its corner and leaves the drawing itself to DrawImagePart.
 */
#include "game/ui/ImageDrawing.h"

#include "engine/core/Color.h"
#include "engine/render/Graphics.h"
#include "graphics/images/MemoryImage.h"

void DrawImageAtOffset(Graphics& g, Vesk::Image* image, float x, float y, const FRect& source)
{
    // The cast of a null pointer is null too, so one check covers both cases.
    auto* memoryImage = dynamic_cast<Vesk::MemoryImage*>(image);
    if (memoryImage == nullptr)
        return;
    FRect dest(x, y, memoryImage->GetWidth(), memoryImage->GetHeight());
    DrawImagePart(g, memoryImage, dest, source, Color::White);
}
