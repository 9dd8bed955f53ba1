// The executable's application class: the framework application with the game's identity.
// Until the game's screens exist it has nothing to show: its loading does nothing; on a display
// its window stays until it is closed, and headless it shuts down as soon as loading has
// completed.
#pragma once

#include "framework/app/VeskAppBase.h"

class HollowmereApp : public Vesk::VeskAppBase
{
public:
    // Sets the identity and the drawing area, then starts up.
    HollowmereApp();

    void LoadingThreadProc() override;
    void LoadingThreadCompleted() override;
};
