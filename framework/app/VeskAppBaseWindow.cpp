// The main window's side of the application: the window itself, the message queue of the
// thread, the queued input events and the keys the window takes for itself.
#include "framework/app/VeskAppBase.h"

#include <cctype>

namespace Vesk
{

namespace
{
constexpr Platform::WPARAM kKeyReturn = 13;
constexpr Platform::WPARAM kKeyR = 'r';
} // namespace

void VeskAppBase::MakeWindow()
{
    // The window and the display are made by the window layer; without it the application runs
    // window-less: nothing is shown and no input arrives.
}

void VeskAppBase::DrainMessageQueue()
{
    // Without a window the thread receives no window messages.
}

void VeskAppBase::ShowMainWindow()
{
    // Nothing to show without a window.
}

void VeskAppBase::HideMainWindow()
{
    // Nothing to hide without a window.
}

bool VeskAppBase::ProcessQueuedEvent()
{
    if (eventQueue.empty())
        return false;
    // Events are queued only by the window procedure, which comes with the window.
    eventQueue.pop_front();
    return !eventQueue.empty();
}

void VeskAppBase::ClearKeyStates()
{
    ctrlDown = false;
    altDown = false;
}

bool VeskAppBase::IsAltKeyUsed(Platform::WPARAM key)
{
    // Alt+Enter and Alt+R are the program's own keys, so they make no system beep.
    Platform::WPARAM lower =
        key < 256 ? static_cast<Platform::WPARAM>(std::tolower(static_cast<int>(key))) : key;
    return lower == kKeyReturn || lower == kKeyR;
}

bool VeskAppBase::DebugKeyDown(int /*key*/)
{
    // The debug keys act on the display, the overlays and the profiler.
    return false;
}

} // namespace Vesk
