// The display image: a memory image made on the display, whose pixels can also live in one of
// the display's surfaces. Here it holds its display; the surface and its drawing come with the
// display's own code.
#pragma once

#include "graphics/images/MemoryImage.h"

namespace Vesk
{

class DDInterface;

class DDImage : public MemoryImage
{
public:
    // Registers with the display's application (the process-wide one without a display).
    explicit DDImage(DDInterface* display);
    ~DDImage() override = default;

    DDInterface* mDDInterface;
};

} // namespace Vesk
