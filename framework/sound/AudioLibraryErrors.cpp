// Faults of the audio libraries the program loads at run time.
#include "framework/sound/AudioLibraryErrors.h"

#include "framework/app/VeskAppBase.h"
#include "platform/system/Debug.h"
#include "platform/window/MessageBox.h"

#include <cstdlib>

namespace Vesk
{

void FatalAudioLibraryError(const std::string& text)
{
    Platform::MessageBoxA(nullptr, text.c_str(), "Error", Platform::MB_OK | Platform::MB_ICONERROR);
    if (gVeskApp != nullptr)
        gVeskApp->DoExit(kFatalExitCode);
    std::exit(kFatalExitCode);
}

void ReportAbsentAudioLibrary(const std::string& text)
{
    Platform::OutputDebugStringA((text + "\n").c_str());
}

} // namespace Vesk
