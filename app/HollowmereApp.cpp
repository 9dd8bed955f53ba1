// The executable's application class.
#include "app/HollowmereApp.h"

#include "platform/window/MessageBox.h"

namespace
{
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kColourDepth = 32;
} // namespace

HollowmereApp::HollowmereApp()
{
    productName = "Hollowmere";
    productVersion = HM_VERSION_STRING;
    title = u"Hollowmere";
    width = kScreenWidth;
    height = kScreenHeight;
    fullScreenBits = kColourDepth;
    // The display draws through 3D when its acceptance test passes (unless the player's stored
    // "Is3D" choice says otherwise).
    autoTest3D = true;
    Init();
}

void HollowmereApp::UpdateGame()
{
    Vesk::VeskAppBase::Update();
}

void HollowmereApp::LoadingThreadProc()
{
    // Nothing to load yet.
}

void HollowmereApp::LoadingThreadCompleted()
{
    // No screen to show yet. On a display the window stays until it is closed; headless there
    // is nobody to close it, so the run ends once loading has completed.
    if (Platform::IsHeadless())
        Shutdown();
}
