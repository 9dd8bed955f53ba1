// The abstract sound-effect manager: sounds by id, played on instances, with one effects
// volume and the mixer's master volume.
#pragma once

#include "platform/system/WinTypes.h"

namespace Vesk
{

class SoundInstance;

class SoundManager
{
public:
    virtual ~SoundManager() = default;

    // The effects volume, linear 0 to 1.
    virtual void SetVolume(double volume) = 0;
    // A new instance of the sound, or null when none is free or the id holds no sound.
    virtual SoundInstance* GetSoundInstance(unsigned int id) = 0;
    virtual double GetMasterVolume() = 0;
    virtual void SetMasterVolume(double volume) = 0;
    virtual void SetCooperativeWindow(Platform::HWND window, bool windowed) = 0;
    virtual void StopAllSounds() = 0;
};

} // namespace Vesk
