// The FMOD library ("fmod.dll"), loaded at run time and shared by the sound-effect manager (its
// output and the ".mp3" effects) and the FMOD music player: one instance per process, counted.
//
// The functions are looked up by their decorated standard-call names ("_FSOUND_Init@12"); the
// library loader finds a shared object's plain exports for them. Boolean results are nonzero
// for success. An absent library leaves FMOD off: acquiring answers null. A library that is
// there but lacks one of the functions shows why and ends the program.
#pragma once

#include "platform/system/WinTypes.h"

#include <atomic>

namespace Vesk
{

// Opaque objects of the library.
struct FSOUND_SAMPLE;
struct FSOUND_STREAM;
struct FMUSIC_MODULE;

// Sample mode flags.
inline constexpr unsigned int FSOUND_LOOP_OFF = 0x1;
inline constexpr unsigned int FSOUND_LOOP_NORMAL = 0x2;
inline constexpr unsigned int FSOUND_8BITS = 0x8;
inline constexpr unsigned int FSOUND_MONO = 0x20;
// A free sample slot, for the load and alloc calls.
inline constexpr int FSOUND_FREE = -1;

struct FMOD_INSTANCE
{
    Platform::HMODULE module = nullptr;

    int (*FSOUND_SetBufferSize)(int milliseconds) = nullptr;
    int (*FSOUND_SetHWND)(void* window) = nullptr;
    int (*FSOUND_Init)(int mixRate, int maxChannels, unsigned int flags) = nullptr;
    void (*FSOUND_Close)() = nullptr;
    FSOUND_SAMPLE* (*FSOUND_Sample_Load)(int index, const char* fileName, unsigned int mode,
                                         int length) = nullptr;
    FSOUND_SAMPLE* (*FSOUND_Sample_Alloc)(int index, int length, unsigned int mode, int frequency, int volume,
                                          int pan, int priority) = nullptr;
    void (*FSOUND_Sample_Free)(FSOUND_SAMPLE* sample) = nullptr;
    int (*FSOUND_Sample_Lock)(FSOUND_SAMPLE* sample, int offset, int length, void** part1, void** part2,
                              unsigned int* length1, unsigned int* length2) = nullptr;
    int (*FSOUND_Sample_Unlock)(FSOUND_SAMPLE* sample, void* part1, void* part2, unsigned int length1,
                                unsigned int length2) = nullptr;
    int (*FSOUND_Sample_SetLoopPoints)(FSOUND_SAMPLE* sample, int loopStart, int loopEnd) = nullptr;
    unsigned int (*FSOUND_Sample_GetLength)(FSOUND_SAMPLE* sample) = nullptr;
    int (*FSOUND_Sample_GetDefaults)(FSOUND_SAMPLE* sample, int* frequency, int* volume, int* pan,
                                     int* priority) = nullptr;
    unsigned int (*FSOUND_Sample_GetMode)(FSOUND_SAMPLE* sample) = nullptr;
    int (*FSOUND_PlaySound)(int channel, FSOUND_SAMPLE* sample) = nullptr;
    int (*FSOUND_StopSound)(int channel) = nullptr;
    int (*FSOUND_SetVolume)(int channel, int volume) = nullptr;
    int (*FSOUND_SetPaused)(int channel, int paused) = nullptr;
    int (*FSOUND_SetLoopMode)(int channel, unsigned int loopMode) = nullptr;
    int (*FSOUND_IsPlaying)(int channel) = nullptr;
    FSOUND_STREAM* (*FSOUND_Stream_OpenFile)(const char* fileName, unsigned int mode, int length) = nullptr;
    int (*FSOUND_Stream_Close)(FSOUND_STREAM* stream) = nullptr;
    int (*FSOUND_Stream_Play)(int channel, FSOUND_STREAM* stream) = nullptr;
    FMUSIC_MODULE* (*FMUSIC_LoadSong)(const char* fileName) = nullptr;
    int (*FMUSIC_PlaySong)(FMUSIC_MODULE* module) = nullptr;
    int (*FMUSIC_StopSong)(FMUSIC_MODULE* module) = nullptr;
    int (*FMUSIC_SetLooping)(FMUSIC_MODULE* module, int looping) = nullptr;
    int (*FMUSIC_SetOrder)(FMUSIC_MODULE* module, int order) = nullptr;
    int (*FMUSIC_SetPaused)(FMUSIC_MODULE* module, int paused) = nullptr;
    int (*FMUSIC_SetMasterVolume)(FMUSIC_MODULE* module, int volume) = nullptr;
    int (*FMUSIC_IsPlaying)(FMUSIC_MODULE* module) = nullptr;
};

// The process's instance (null while nobody holds it) and the count of its holders.
inline FMOD_INSTANCE* gFMOD = nullptr;
inline std::atomic<int> gFMODRefCount{0};

// Takes one more hold of the instance, loading the library on the first; null (and no hold)
// when the library is absent.
FMOD_INSTANCE* AcquireFmodInstance();
// Drops one hold; the last unloads the library.
void ReleaseFmodInstance();

} // namespace Vesk
