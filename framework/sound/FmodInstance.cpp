// Loading "fmod.dll" and looking up its functions.
#include "framework/sound/FmodInstance.h"

#include "framework/sound/AudioLibraryErrors.h"
#include "framework/util/Common.h"
#include "platform/libraries/Library.h"

#include <mutex>

namespace Vesk
{

namespace
{

constexpr const char* kFmodLibrary = "fmod.dll";

// The mutex is built on first use, so it is ready even if a static object's constructor acquires
// the library.
std::mutex& LoadMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The function's type is deduced from the field it fills, so the cast always matches the declared
// signature. The name's suffix counts argument bytes: FSOUND_Init takes three 4-byte arguments,
// hence "@12".
template <typename Function> void Find(FMOD_INSTANCE& fmod, Function& function, const char* decoratedName)
{
    Platform::FARPROC found = Platform::GetProcAddress(fmod.module, decoratedName);
    // This call ends the program, so no instance with a missing function is ever handed out.
    if (found == nullptr)
        FatalAudioLibraryError(StrFormat("\"%s\" function not found in fmod.dll", decoratedName));
    function = reinterpret_cast<Function>(found);
}

// Null when the library is absent.
FMOD_INSTANCE* Load()
{
    Platform::HMODULE module = Platform::LoadLibraryA(kFmodLibrary);
    if (module == nullptr)
    {
        ReportAbsentAudioLibrary(kFmodLibrary, "what it plays (its music, the sounds in MP3) stays silent");
        // The failure is not remembered: gFMOD stays null and the next acquire tries to load
        // again.
        return nullptr;
    }
    auto* fmod = new FMOD_INSTANCE;
    // Set before the lookups, since Find reads the handle from the instance.
    fmod->module = module;
    // In the order the library's table lists them; each is required.
    Find(*fmod, fmod->FSOUND_SetBufferSize, "_FSOUND_SetBufferSize@4");
    Find(*fmod, fmod->FSOUND_SetHWND, "_FSOUND_SetHWND@4");
    Find(*fmod, fmod->FSOUND_Init, "_FSOUND_Init@12");
    Find(*fmod, fmod->FSOUND_Close, "_FSOUND_Close@0");
    Find(*fmod, fmod->FSOUND_Sample_Load, "_FSOUND_Sample_Load@16");
    Find(*fmod, fmod->FSOUND_Sample_Alloc, "_FSOUND_Sample_Alloc@28");
    Find(*fmod, fmod->FSOUND_Sample_Free, "_FSOUND_Sample_Free@4");
    Find(*fmod, fmod->FSOUND_Sample_Lock, "_FSOUND_Sample_Lock@28");
    Find(*fmod, fmod->FSOUND_Sample_Unlock, "_FSOUND_Sample_Unlock@20");
    Find(*fmod, fmod->FSOUND_Sample_SetLoopPoints, "_FSOUND_Sample_SetLoopPoints@12");
    Find(*fmod, fmod->FSOUND_Sample_GetLength, "_FSOUND_Sample_GetLength@4");
    Find(*fmod, fmod->FSOUND_Sample_GetDefaults, "_FSOUND_Sample_GetDefaults@20");
    Find(*fmod, fmod->FSOUND_Sample_GetMode, "_FSOUND_Sample_GetMode@4");
    Find(*fmod, fmod->FSOUND_PlaySound, "_FSOUND_PlaySound@8");
    Find(*fmod, fmod->FSOUND_StopSound, "_FSOUND_StopSound@4");
    Find(*fmod, fmod->FSOUND_SetVolume, "_FSOUND_SetVolume@8");
    Find(*fmod, fmod->FSOUND_SetPaused, "_FSOUND_SetPaused@8");
    Find(*fmod, fmod->FSOUND_SetLoopMode, "_FSOUND_SetLoopMode@8");
    Find(*fmod, fmod->FSOUND_IsPlaying, "_FSOUND_IsPlaying@4");
    Find(*fmod, fmod->FSOUND_Stream_OpenFile, "_FSOUND_Stream_OpenFile@12");
    Find(*fmod, fmod->FSOUND_Stream_Close, "_FSOUND_Stream_Close@4");
    Find(*fmod, fmod->FSOUND_Stream_Play, "_FSOUND_Stream_Play@8");
    Find(*fmod, fmod->FMUSIC_LoadSong, "_FMUSIC_LoadSong@4");
    Find(*fmod, fmod->FMUSIC_PlaySong, "_FMUSIC_PlaySong@4");
    Find(*fmod, fmod->FMUSIC_StopSong, "_FMUSIC_StopSong@4");
    Find(*fmod, fmod->FMUSIC_SetLooping, "_FMUSIC_SetLooping@8");
    Find(*fmod, fmod->FMUSIC_SetOrder, "_FMUSIC_SetOrder@8");
    Find(*fmod, fmod->FMUSIC_SetPaused, "_FMUSIC_SetPaused@8");
    Find(*fmod, fmod->FMUSIC_SetMasterVolume, "_FMUSIC_SetMasterVolume@8");
    Find(*fmod, fmod->FMUSIC_IsPlaying, "_FMUSIC_IsPlaying@4");
    return fmod;
}

} // namespace

FMOD_INSTANCE* AcquireFmodInstance()
{
    // The lock spans both the load and the count, so two threads cannot each load an instance.
    std::lock_guard lock(LoadMutex());
    if (gFMOD == nullptr)
        gFMOD = Load();
    // A null answer adds no hold, so a caller that received null must not release.
    if (gFMOD != nullptr)
        ++gFMODRefCount;
    return gFMOD;
}

void ReleaseFmodInstance()
{
    std::lock_guard lock(LoadMutex());
    if (gFMOD == nullptr)
        return;
    // With two holders the first release only lowers the count to 1; the second reaches 0 and
    // unloads. From then on every function pointer in the instance is dead, so no holder may keep
    // using its copy.
    if (--gFMODRefCount <= 0)
    {
        Platform::FreeLibrary(gFMOD->module);
        delete gFMOD;
        // Back to null, so that a later acquire loads the library afresh.
        gFMOD = nullptr;
        gFMODRefCount = 0;
    }
}

} // namespace Vesk
