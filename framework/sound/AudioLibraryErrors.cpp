// Faults of the audio libraries the program loads at run time.
#include "framework/sound/AudioLibraryErrors.h"

#include "framework/app/VeskAppBase.h"
#include "platform/libraries/Library.h"
#include "platform/system/Debug.h"
#include "platform/window/MessageBox.h"

#include <cstdlib>
#include <mutex>
#include <set>

namespace Vesk
{

void FatalAudioLibraryError(const std::string& text)
{
    Platform::MessageBoxA(nullptr, text.c_str(), "Error", Platform::MB_OK | Platform::MB_ICONERROR);
    if (gVeskApp != nullptr)
        gVeskApp->DoExit(kFatalExitCode);
    std::exit(kFatalExitCode);
}

void ReportAbsentAudioLibrary(const char* libraryName, const std::string& consequence)
{
    // Every player made asks for its library again; the player hears of each absence once.
    static std::mutex mutex;
    static std::set<std::string> told;
    const std::string file = Platform::LibraryFileFor(libraryName);
    {
        std::lock_guard lock(mutex);
        if (!told.insert(file).second)
            return;
    }
    Platform::ReportProblem(file + " is missing from the game's folder: " + consequence + "\n");
}

} // namespace Vesk
