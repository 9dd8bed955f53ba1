// The executable's application class: the engine's application with the game's identity.
// Until the game's screens exist it has nothing to show: its loading does nothing; on a display
// its window stays until it is closed, and headless it shuts down as soon as loading has
// completed.
#pragma once

#include "engine/app/VeskAppBase.h"

class HollowmereApp : public VeskAppBase
{
public:
    // Sets the identity and the drawing area, then starts up.
    HollowmereApp();

    // The framework's update: the widget tree and the music.
    void UpdateGame() override;

    void LoadingThreadProc() override;
    void LoadingThreadCompleted() override;
};
