// The BASS library (".\bass.dll"), loaded at run time by the BASS music player: one instance per
// process, counted. Its functions are looked up by their plain names; the library also exports
// them under these signatures, which its own build checks against this table.
//
// Handles (streams, music modules, samples and the channels of samples) are nonzero 32-bit
// numbers; 0 is a failure, and BASS_ErrorGetCode tells why. Boolean results are nonzero for
// success. Volumes are 0 to 100, pans -100 (left) to 100 (right).
//
// An absent library leaves music off: acquiring answers null. A library that is there but lacks
// a function the player needs shows why and ends the program.
#pragma once

#include "platform/system/WinTypes.h"

#include <atomic>
#include <cstdint>

namespace Vesk
{

// The device the older and the newer interface open (default device; first device).
inline constexpr int kBassDefaultDevice = -1;
inline constexpr int kBassFirstDevice = 1;

// BASS_SetConfig options: the playback buffer in milliseconds, the global stream and music
// volumes (0 to 100).
inline constexpr std::uint32_t BASS_CONFIG_BUFFER = 0;
inline constexpr std::uint32_t BASS_CONFIG_GVOL_SAMPLE = 4;
inline constexpr std::uint32_t BASS_CONFIG_GVOL_STREAM = 5;
inline constexpr std::uint32_t BASS_CONFIG_GVOL_MUSIC = 6;

// Channel flags.
inline constexpr std::uint32_t BASS_SAMPLE_LOOP = 0x4;
inline constexpr std::uint32_t BASS_MUSIC_RAMP = 0x200;
// Stops every note when the position is set, so a jump starts clean.
inline constexpr std::uint32_t BASS_MUSIC_POSRESET = 0x8000;
// Loading from memory instead of from a file.
inline constexpr int BASS_FILE_MEMORY = 1;

// A music position in orders: this bit set, the order in the low 16 bits and the row in the
// next 15.
inline constexpr std::uint32_t BASS_MUSIC_ORDER_POSITION = 0x80000000u;

// BASS_ChannelSetAttributes: a frequency, volume or pan that leaves the channel's as it is.
inline constexpr int BASS_KEEP_FREQUENCY = -1;
inline constexpr int BASS_KEEP_VOLUME = -1;
inline constexpr int BASS_KEEP_PAN = -101;

// BASS_MusicSetAttribute: the module's amplification (0 to 100, 50 plays it as written).
inline constexpr std::uint32_t BASS_MUSIC_ATTRIB_AMPLIFY = 0;

// BASS_ChannelIsActive.
inline constexpr std::uint32_t BASS_ACTIVE_STOPPED = 0;
inline constexpr std::uint32_t BASS_ACTIVE_PLAYING = 1;
inline constexpr std::uint32_t BASS_ACTIVE_STALLED = 2;
inline constexpr std::uint32_t BASS_ACTIVE_PAUSED = 3;

// BASS_ChannelIsSliding: which attributes are sliding.
inline constexpr std::uint32_t BASS_SLIDE_FREQUENCY = 0x1;
inline constexpr std::uint32_t BASS_SLIDE_VOLUME = 0x2;
inline constexpr std::uint32_t BASS_SLIDE_PAN = 0x4;

// BASS_ChannelGetData: a length with this bit asks for a spectrum, which the library does not
// compute.
inline constexpr std::uint32_t BASS_DATA_FFT = 0x80000000u;

// BASS_ChannelSetSync: a sync at the channel's end (or at each loop).
inline constexpr std::uint32_t BASS_SYNC_END = 2;

// BASS_ErrorGetCode.
inline constexpr int BASS_OK = 0;
inline constexpr int BASS_ERROR_MEM = 1;
inline constexpr int BASS_ERROR_FILEOPEN = 2;
inline constexpr int BASS_ERROR_DRIVER = 3;
inline constexpr int BASS_ERROR_HANDLE = 5;
inline constexpr int BASS_ERROR_FORMAT = 6;
inline constexpr int BASS_ERROR_POSITION = 7;
inline constexpr int BASS_ERROR_INIT = 8;
inline constexpr int BASS_ERROR_ALREADY = 14;
inline constexpr int BASS_ERROR_NOCHAN = 18;
inline constexpr int BASS_ERROR_ILLTYPE = 19;
inline constexpr int BASS_ERROR_ILLPARAM = 20;
inline constexpr int BASS_ERROR_DEVICE = 23;
inline constexpr int BASS_ERROR_NOPLAY = 24;
inline constexpr int BASS_ERROR_NOTAVAIL = 37;
inline constexpr int BASS_ERROR_FILEFORM = 41;

// What BASS_GetInfo reports about the output.
struct BASS_INFO
{
    std::uint32_t outputRate = 0;   // frames per second of the mix
    std::uint32_t speakers = 0;     // output channels
    std::uint32_t bufferLength = 0; // the playback buffer in milliseconds
    std::uint32_t latency = 0;      // milliseconds from a call to the change being heard
};

// A sample's defaults (BASS_SampleGetInfo, BASS_SampleSetInfo).
struct BASS_SAMPLE
{
    std::uint32_t frequency = 0; // its default rate
    std::uint32_t volume = 100;
    int pan = 0;
    std::uint32_t flags = 0;       // BASS_SAMPLE_LOOP
    std::uint32_t length = 0;      // bytes of 16-bit data
    std::uint32_t maxChannels = 1; // channels that may play it at once
    std::uint32_t channels = 0;    // 1 or 2 (read only)
};

using BassSyncProc = void (*)(std::uint32_t sync, std::uint32_t channel, std::uint32_t data, void* user);

struct BASS_INSTANCE
{
    Platform::HMODULE module = nullptr;
    // The newer interface: the library exports BASS_SetConfig.
    bool newInterface = false;

    int (*BASS_InitOlder)(int device, std::uint32_t frequency, std::uint32_t flags, void* window) = nullptr;
    int (*BASS_InitNewer)(int device, std::uint32_t frequency, std::uint32_t flags, void* window,
                          const void* classId) = nullptr;
    int (*BASS_Free)() = nullptr;
    int (*BASS_Stop)() = nullptr;
    int (*BASS_Start)() = nullptr;
    int (*BASS_SetGlobalVolumes)(int music, int sample, int stream) = nullptr;
    int (*BASS_SetVolume)(std::uint32_t volume) = nullptr;
    std::uint32_t (*BASS_SetConfig)(std::uint32_t option, std::uint32_t value) = nullptr;
    std::uint32_t (*BASS_GetConfig)(std::uint32_t option) = nullptr;
    int (*BASS_GetVolume)() = nullptr;
    int (*BASS_GetInfo)(BASS_INFO* info) = nullptr;
    std::uint32_t (*BASS_GetVersion)() = nullptr;
    int (*BASS_ChannelStop)(std::uint32_t handle) = nullptr;
    int (*BASS_ChannelPlay)(std::uint32_t handle, int restart) = nullptr;
    int (*BASS_ChannelPause)(std::uint32_t handle) = nullptr;
    int (*BASS_ChannelSetAttributes)(std::uint32_t handle, int frequency, int volume, int pan) = nullptr;
    int (*BASS_ChannelGetAttributes)(std::uint32_t handle, std::uint32_t* frequency, std::uint32_t* volume,
                                     int* pan) = nullptr;
    int (*BASS_ChannelSetPosition)(std::uint32_t handle, std::uint64_t position) = nullptr;
    std::uint64_t (*BASS_ChannelGetPosition)(std::uint32_t handle) = nullptr;
    std::uint32_t (*BASS_ChannelIsActive)(std::uint32_t handle) = nullptr;
    int (*BASS_ChannelSetFlags)(std::uint32_t handle, std::uint32_t flags) = nullptr;
    int (*BASS_ChannelSlideAttributes)(std::uint32_t handle, int frequency, int volume, int pan,
                                       std::uint32_t milliseconds) = nullptr;
    std::uint32_t (*BASS_ChannelIsSliding)(std::uint32_t handle) = nullptr;
    std::uint32_t (*BASS_ChannelGetLevel)(std::uint32_t handle) = nullptr;
    std::uint32_t (*BASS_ChannelSetSync)(std::uint32_t handle, std::uint32_t type, std::uint64_t parameter,
                                         BassSyncProc proc, void* user) = nullptr;
    int (*BASS_ChannelRemoveSync)(std::uint32_t handle, std::uint32_t sync) = nullptr;
    std::uint32_t (*BASS_ChannelGetData)(std::uint32_t handle, void* buffer, std::uint32_t length) = nullptr;
    int (*BASS_FXSetParameters)(std::uint32_t effect, const void* parameters) = nullptr;
    int (*BASS_FXGetParameters)(std::uint32_t effect, void* parameters) = nullptr;
    std::uint32_t (*BASS_ChannelSetFX)(std::uint32_t handle, std::uint32_t type, int priority) = nullptr;
    int (*BASS_ChannelRemoveFX)(std::uint32_t handle, std::uint32_t effect) = nullptr;
    std::uint32_t (*BASS_MusicLoadOlder)(int memory, const void* file, std::uint32_t offset,
                                         std::uint32_t length, std::uint32_t flags) = nullptr;
    std::uint32_t (*BASS_MusicLoadNewer)(int memory, const void* file, std::uint64_t offset,
                                         std::uint32_t length, std::uint32_t flags,
                                         std::uint32_t frequency) = nullptr;
    int (*BASS_MusicFree)(std::uint32_t handle) = nullptr;
    std::uint32_t (*BASS_MusicGetAttribute)(std::uint32_t handle, std::uint32_t attribute) = nullptr;
    int (*BASS_MusicSetAttribute)(std::uint32_t handle, std::uint32_t attribute,
                                  std::uint32_t value) = nullptr;
    std::uint32_t (*BASS_StreamCreateFile)(int memory, const void* file, std::uint64_t offset,
                                           std::uint64_t length, std::uint32_t flags) = nullptr;
    int (*BASS_StreamFree)(std::uint32_t handle) = nullptr;
    std::uint32_t (*BASS_MusicGetOrders)(std::uint32_t handle) = nullptr;
    // The order in the low 16 bits, the row in the high.
    std::uint32_t (*BASS_MusicGetOrderPosition)(std::uint32_t handle) = nullptr;
    std::uint32_t (*BASS_SampleLoad)(int memory, const void* file, std::uint64_t offset, std::uint32_t length,
                                     std::uint32_t maxChannels, std::uint32_t flags) = nullptr;
    int (*BASS_SampleFree)(std::uint32_t handle) = nullptr;
    int (*BASS_SampleSetInfo)(std::uint32_t handle, const BASS_SAMPLE* info) = nullptr;
    int (*BASS_SampleGetInfo)(std::uint32_t handle, BASS_SAMPLE* info) = nullptr;
    std::uint32_t (*BASS_SampleGetChannel)(std::uint32_t handle, int onlyNew) = nullptr;
    int (*BASS_SampleStop)(std::uint32_t handle) = nullptr;
    int (*BASS_ErrorGetCode)() = nullptr;
    // The newer interface only, and optional there.
    std::uint32_t (*BASS_PluginLoad)(const char* file, std::uint32_t flags) = nullptr;
    std::uint64_t (*BASS_ChannelGetLength)(std::uint32_t handle) = nullptr;
    int (*BASS_ChannelPreBuf)(std::uint32_t handle, std::uint32_t milliseconds) = nullptr;
};

// The process's instance (null while nobody holds it) and the count of its holders.
inline BASS_INSTANCE* gBASS = nullptr;
inline std::atomic<int> gBASSRefCount{0};

// Takes one more hold of the instance, loading the library on the first; null (and no hold)
// when the library is absent.
BASS_INSTANCE* AcquireBassInstance();
// Drops one hold; the last unloads the library.
void ReleaseBassInstance();

} // namespace Vesk
