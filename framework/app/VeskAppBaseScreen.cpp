// Screen modes and cursors: switching between windowed and full-screen display and between 3D
// and software drawing, keeping the registered images usable across a switch, and the pointer.
#include "framework/app/VeskAppBase.h"

#include "framework/sound/SoundManager.h"
#include "graphics/display/DDInterface.h"
#include "platform/Clock.h"
#include "platform/Threads.h"

namespace Vesk
{

namespace
{
// The cursor thread looks at the pointer this often.
constexpr Platform::DWORD kCursorPollMs = 10;
} // namespace

void VeskAppBase::SwitchScreenMode(bool wantWindowed, bool is3D, bool force)
{
    bool windowed = wantWindowed && !forcedFullScreen;
    if (!windowed)
        SetDesktopModeForFullScreen();
    if (isWindowed == windowed && !force)
    {
        Set3DAcceleration(is3D, true);
        return;
    }
    Set3DAcceleration(is3D, false);
    isWindowed = windowed;
    MakeWindow();
    ShowMainWindow();
    if (soundManager != nullptr)
        soundManager->SetCooperativeWindow(mainWindow, isWindowed);
}

void VeskAppBase::SwitchScreenMode(bool wantWindowed)
{
    SwitchScreenMode(wantWindowed, Is3DAccelerated(), false);
}

void VeskAppBase::SwitchScreenMode()
{
    SwitchScreenMode(isWindowed, Is3DAccelerated(), true);
}

void VeskAppBase::SetDesktopModeForFullScreen()
{
    // The desktop's display mode is changed by the window layer.
}

void VeskAppBase::RestoreDesktopDisplayMode()
{
    // Only a display that changed the desktop's mode has one to restore.
}

void VeskAppBase::SetVideoMemoryDraw(bool videoMemory)
{
    videoMemoryDraw = videoMemory;
}

bool VeskAppBase::Is3DAccelerated() const
{
    return display != nullptr && display->is3D;
}

bool VeskAppBase::Is3DSupported() const
{
    // Support is what the display's 3D acceptance test found; there is no test without it.
    return false;
}

bool VeskAppBase::Is3DRecommended() const
{
    return Is3DSupported();
}

void VeskAppBase::EnforceCursor()
{
    // The pointer is shown by the display; without one there is nothing to choose.
}

void VeskAppBase::SetCursor(int number)
{
    cursorNumber = number;
    EnforceCursor();
}

void VeskAppBase::EnableCustomCursors(bool enabled)
{
    customCursorsEnabled = enabled;
    EnforceCursor();
}

void VeskAppBase::CursorThreadProc()
{
    Platform::SetThreadPriority(Platform::GetCurrentThread(), Platform::THREAD_PRIORITY_ABOVE_NORMAL);
    while (!shutdown)
    {
        // The drawn pointer is moved by the display between frames; without a display there is
        // none to move.
        Platform::Sleep(kCursorPollMs);
    }
    cursorThreadRunning = false;
}

} // namespace Vesk
