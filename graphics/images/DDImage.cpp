// The display image.
#include "graphics/images/DDImage.h"

#include "framework/app/VeskAppBase.h"
#include "graphics/display/DDInterface.h"

namespace Vesk
{

DDImage::DDImage(DDInterface* display)
    : MemoryImage(display != nullptr ? display->application : gVeskApp), mDDInterface(display)
{
}

} // namespace Vesk
