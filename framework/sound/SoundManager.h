// The abstract sound-effect manager: sounds by id (0 to 255), played on instances (at most 32
// at a time), with one effects volume and the mixer's master volume.
#pragma once

#include "platform/system/WinTypes.h"

#include <string>

namespace Vesk
{

class SoundInstance;

class SoundManager
{
public:
    virtual ~SoundManager() = default;

    // True when there is an audio device.
    virtual bool Initialized() = 0;
    // The id of the sound of that file name (without extension): the id that holds it already,
    // else the highest free id loaded with it; -1 when no id is free or the load fails.
    virtual int LoadSound(const std::string& fileName) = 0;
    // Loads the file (without extension) into the id, replacing what it held.
    virtual bool LoadSound(unsigned int id, const std::string& fileName) = 0;
    virtual void ReleaseSound(unsigned int id) = 0;
    // The effects volume, linear 0 to 1.
    virtual void SetVolume(double volume) = 0;
    // The volume factor and pan that instances of the id made from now on start with.
    virtual bool SetBaseVolume(unsigned int id, double volume) = 0;
    virtual bool SetBasePan(unsigned int id, int pan) = 0;
    // A new instance of the sound, or null when none is free or the id holds no sound.
    virtual SoundInstance* GetSoundInstance(unsigned int id) = 0;
    virtual void ReleaseSounds() = 0;
    virtual void ReleaseChannels() = 0;
    // The master volume, linear 0 to 1.
    virtual double GetMasterVolume() = 0;
    virtual void SetMasterVolume(double volume) = 0;
    virtual void Flush() = 0;
    virtual void SetCooperativeWindow(Platform::HWND window, bool windowed) = 0;
    virtual void StopAllSounds() = 0;
    // The lowest free id, or -1.
    virtual int GetFreeSoundId() = 0;
    // The number of ids that hold a sound.
    virtual int GetNumSounds() = 0;
};

} // namespace Vesk
