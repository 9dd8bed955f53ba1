// The display: the one object that sets up the window's picture and presents the frames. The
// application creates it with the main window and keeps it for the whole run.
#pragma once

#include "framework/util/CriticalSection.h"
#include "graphics/display/D3DInterface.h"
#include "graphics/images/NativeDisplay.h"

namespace Vesk
{

class VeskAppBase;

class DDInterface : public NativeDisplay
{
public:
    explicit DDInterface(VeskAppBase* app) : application(app) {}
    ~DDInterface() override { delete renderer; }
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    VeskAppBase* application;
    // The Direct3D renderer; the display owns it.
    D3DInterface* renderer = nullptr;
    // Frames of the screen image are drawn through Direct3D.
    bool is3D = false;
    // Serialises surface and texture changes, the application's image set and its shared-image
    // map between the loading thread and the main thread.
    CriticalSection displayLock;
};

} // namespace Vesk
