// Loading ".\bass.dll" and looking up its functions.
#include "framework/sound/BassInstance.h"

#include "framework/sound/AudioLibraryErrors.h"
#include "framework/util/Common.h"
#include "platform/libraries/Library.h"

#include <mutex>

namespace Vesk
{

namespace
{

// Keeps one table of bass.dll's functions for the whole process, made by the first acquire and
// destroyed by the last release. Acquiring runs Load only while gBASS is null; Load fills the
// table by name, ending the program when a required function is missing and leaving optional ones
// null. One mutex guards gBASS and its count here, so each acquire that answers an instance needs
// one matching release, and neither the table nor a pointer copied from it may be used after the
// last.
constexpr const char* kBassLibrary = ".\\bass.dll";

// A local static is built on the first call, so the lock is ready even for an acquire made while
// another file's globals are being initialized.
std::mutex& LoadMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The cast takes its type from the field passed in, so a function's signature is changed in
// BASS_INSTANCE and not here. A name the library does not export leaves the field null.
template <typename Function> void FindOptional(BASS_INSTANCE& bass, Function& function, const char* name)
{
    function = reinterpret_cast<Function>(Platform::GetProcAddress(bass.module, name));
}

template <typename Function> void Find(BASS_INSTANCE& bass, Function& function, const char* name)
{
    FindOptional(bass, function, name);
    // The fatal call does not return, so a pointer that has been through Find is never null
    // afterwards and needs no test before use.
    if (function == nullptr)
        FatalAudioLibraryError(StrFormat("%s function not found in bass.dll", name));
}

// Null when the library is absent.
BASS_INSTANCE* Load()
{
    Platform::HMODULE module = Platform::LoadLibraryA(kBassLibrary);
    // This comes before the table is allocated, so there is nothing to free. gBASS stays null, and
    // the next acquire tries the load again.
    if (module == nullptr)
    {
        ReportAbsentAudioLibrary(kBassLibrary, "the game plays without music");
        return nullptr;
    }
    auto* bass = new BASS_INSTANCE;
    bass->module = module;

    // BASS_Init and BASS_MusicLoad take one more argument in the newer interface; which one the
    // library has is known only once BASS_SetConfig has been looked for, so both are found
    // under one pointer first and moved to their place afterwards.
    Platform::FARPROC init = nullptr;
    Find(*bass, init, "BASS_Init");
    Find(*bass, bass->BASS_Free, "BASS_Free");
    Find(*bass, bass->BASS_Stop, "BASS_Stop");
    Find(*bass, bass->BASS_Start, "BASS_Start");
    // Either volume function may be missing alone, so the pair is judged together after the
    // lookups. A missing BASS_SetConfig is no fault: it selects the older interface.
    FindOptional(*bass, bass->BASS_SetGlobalVolumes, "BASS_SetGlobalVolumes");
    FindOptional(*bass, bass->BASS_SetVolume, "BASS_SetVolume");
    FindOptional(*bass, bass->BASS_SetConfig, "BASS_SetConfig");
    FindOptional(*bass, bass->BASS_GetConfig, "BASS_GetConfig");
    Find(*bass, bass->BASS_GetVolume, "BASS_GetVolume");
    Find(*bass, bass->BASS_GetInfo, "BASS_GetInfo");
    Find(*bass, bass->BASS_GetVersion, "BASS_GetVersion");
    Find(*bass, bass->BASS_ChannelStop, "BASS_ChannelStop");
    Find(*bass, bass->BASS_ChannelPlay, "BASS_ChannelPlay");
    Find(*bass, bass->BASS_ChannelPause, "BASS_ChannelPause");
    Find(*bass, bass->BASS_ChannelSetAttributes, "BASS_ChannelSetAttributes");
    Find(*bass, bass->BASS_ChannelGetAttributes, "BASS_ChannelGetAttributes");
    Find(*bass, bass->BASS_ChannelSetPosition, "BASS_ChannelSetPosition");
    Find(*bass, bass->BASS_ChannelGetPosition, "BASS_ChannelGetPosition");
    Find(*bass, bass->BASS_ChannelIsActive, "BASS_ChannelIsActive");
    Find(*bass, bass->BASS_ChannelSetFlags, "BASS_ChannelSetFlags");
    Find(*bass, bass->BASS_ChannelSlideAttributes, "BASS_ChannelSlideAttributes");
    Find(*bass, bass->BASS_ChannelIsSliding, "BASS_ChannelIsSliding");
    Find(*bass, bass->BASS_ChannelGetLevel, "BASS_ChannelGetLevel");
    Find(*bass, bass->BASS_ChannelSetSync, "BASS_ChannelSetSync");
    Find(*bass, bass->BASS_ChannelRemoveSync, "BASS_ChannelRemoveSync");
    Find(*bass, bass->BASS_ChannelGetData, "BASS_ChannelGetData");
    Find(*bass, bass->BASS_FXSetParameters, "BASS_FXSetParameters");
    Find(*bass, bass->BASS_FXGetParameters, "BASS_FXGetParameters");
    Find(*bass, bass->BASS_ChannelSetFX, "BASS_ChannelSetFX");
    Find(*bass, bass->BASS_ChannelRemoveFX, "BASS_ChannelRemoveFX");
    Platform::FARPROC musicLoad = nullptr;
    Find(*bass, musicLoad, "BASS_MusicLoad");
    Find(*bass, bass->BASS_MusicFree, "BASS_MusicFree");
    Find(*bass, bass->BASS_MusicGetAttribute, "BASS_MusicGetAttribute");
    Find(*bass, bass->BASS_MusicSetAttribute, "BASS_MusicSetAttribute");
    Find(*bass, bass->BASS_StreamCreateFile, "BASS_StreamCreateFile");
    Find(*bass, bass->BASS_StreamFree, "BASS_StreamFree");
    Find(*bass, bass->BASS_MusicGetOrders, "BASS_MusicGetOrders");
    Find(*bass, bass->BASS_MusicGetOrderPosition, "BASS_MusicGetOrderPosition");
    Find(*bass, bass->BASS_SampleLoad, "BASS_SampleLoad");
    Find(*bass, bass->BASS_SampleFree, "BASS_SampleFree");
    Find(*bass, bass->BASS_SampleSetInfo, "BASS_SampleSetInfo");
    Find(*bass, bass->BASS_SampleGetInfo, "BASS_SampleGetInfo");
    Find(*bass, bass->BASS_SampleGetChannel, "BASS_SampleGetChannel");
    Find(*bass, bass->BASS_SampleStop, "BASS_SampleStop");
    Find(*bass, bass->BASS_ErrorGetCode, "BASS_ErrorGetCode");

    // A library with only BASS_SetVolume passes; one with neither ends the program.
    if (bass->BASS_SetGlobalVolumes == nullptr && bass->BASS_SetVolume == nullptr)
        FatalAudioLibraryError("Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll");

    // Exactly one pointer of each Older/Newer pair gets set, so callers must test newInterface
    // before choosing. With BASS_SetConfig exported, BASS_InitNewer holds the address and
    // BASS_InitOlder stays null.
    bass->newInterface = bass->BASS_SetConfig != nullptr;
    if (bass->newInterface)
    {
        bass->BASS_InitNewer = reinterpret_cast<decltype(bass->BASS_InitNewer)>(init);
        bass->BASS_MusicLoadNewer = reinterpret_cast<decltype(bass->BASS_MusicLoadNewer)>(musicLoad);
        // These stay null with the older interface and may be null with the newer one too, so test
        // each pointer itself before a call.
        FindOptional(*bass, bass->BASS_PluginLoad, "BASS_PluginLoad");
        FindOptional(*bass, bass->BASS_ChannelGetLength, "BASS_ChannelGetLength");
        FindOptional(*bass, bass->BASS_ChannelPreBuf, "BASS_ChannelPreBuf");
    }
    else
    {
        bass->BASS_InitOlder = reinterpret_cast<decltype(bass->BASS_InitOlder)>(init);
        bass->BASS_MusicLoadOlder = reinterpret_cast<decltype(bass->BASS_MusicLoadOlder)>(musicLoad);
    }
    return bass;
}

} // namespace

BASS_INSTANCE* AcquireBassInstance()
{
    // Held through the load as well: a second thread's first acquire waits, then finds gBASS set
    // instead of loading another table.
    std::lock_guard lock(LoadMutex());
    if (gBASS == nullptr)
        gBASS = Load();
    // Only a real instance is counted: two successful acquires take the count from 0 to 2, a
    // failed load leaves it at 0.
    if (gBASS != nullptr)
        ++gBASSRefCount;
    return gBASS;
}

void ReleaseBassInstance()
{
    std::lock_guard lock(LoadMutex());
    if (gBASS == nullptr)
        return;
    // With two holders the first release goes from 2 to 1 and keeps the library; the second
    // reaches 0 and unloads it.
    if (--gBASSRefCount <= 0)
    {
        // The module handle lives in the table, so the library is freed before the table is
        // deleted.
        Platform::FreeLibrary(gBASS->module);
        delete gBASS;
        // Without this reset the next acquire would hand out the deleted table instead of loading
        // again.
        gBASS = nullptr;
        gBASSRefCount = 0;
    }
}

} // namespace Vesk
