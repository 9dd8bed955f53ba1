// Drawing and presentation: the dirty widgets into the screen image, presented by the display.
#include "framework/app/VeskAppBase.h"

#include "graphics/display/DDInterface.h"

namespace Vesk
{

bool VeskAppBase::DrawDirty()
{
    // Without a display there is no screen image to draw into: the draw fails, which also keeps
    // the vsync-locked mode off.
    updatedSinceDraw = false;
    drawSkipped = true;
    return false;
}

void VeskAppBase::PresentScreen(const Rect<int>* /*rect*/)
{
    // Presentation goes through the display.
}

void VeskAppBase::Set3DAcceleration(bool is3D, bool /*reinit*/)
{
    if (display == nullptr || display->is3D == is3D)
        return;
    modeChangedByProgram = true;
    display->is3D = is3D;
}

} // namespace Vesk
