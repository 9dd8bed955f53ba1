// The display: the one object that sets up the window's picture and presents the frames. The
// application creates it with the main window and keeps it for the whole run.
#pragma once

#include "graphics/display/D3DInterface.h"

namespace Vesk
{

class VeskAppBase;

class DDInterface
{
public:
    explicit DDInterface(VeskAppBase* app) : application(app) {}
    virtual ~DDInterface() { delete renderer; }
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    VeskAppBase* application;
    // The Direct3D renderer; the display owns it.
    D3DInterface* renderer = nullptr;
    // Frames of the screen image are drawn through Direct3D.
    bool is3D = false;
};

} // namespace Vesk
