// One playing copy of a loaded sound effect, handed out by the sound manager. The caller keeps
// the pointer only until it has released the instance (or, for an auto-released one, until it
// has finished): the manager deletes instances, never the caller.
#pragma once

namespace Vesk
{

class SoundInstance
{
public:
    virtual ~SoundInstance() = default;

    // Stops the sound and gives the instance back; the manager deletes it later.
    virtual void Release() = 0;
    // A linear factor over the sound's own volume.
    virtual void SetBaseVolume(double volume) = 0;
    // Pan in hundredths of a decibel, -10000 full left to 10000 full right.
    virtual void SetBasePan(int pan) = 0;
    // Shifts the pitch by semitones from the sound's own frequency.
    virtual void AdjustPitch(double semitones) = 0;
    // A linear volume 0 to 1, on top of the base volume and the manager's volume.
    virtual void SetVolume(double volume) = 0;
    // Pan in hundredths of a decibel, added to the base pan.
    virtual void SetPan(int pan) = 0;
    // Starts the sound from its beginning; an auto-released instance gives itself back when it
    // has finished. False for a silent instance.
    virtual bool Play(bool looping, bool autoRelease) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsReleased() = 0;
    // The value last given to SetVolume.
    virtual double GetVolume() = 0;
};

} // namespace Vesk
