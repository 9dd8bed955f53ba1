// One playing copy of a loaded sound effect, handed out by the sound manager.
#pragma once

namespace Vesk
{

class SoundInstance
{
public:
    virtual ~SoundInstance() = default;

    // Pan in hundredths of a decibel, -10000 full left to 10000 full right.
    virtual void SetBasePan(int pan) = 0;
    // Starts the sound; an auto-released instance gives itself back when it has finished.
    virtual bool Play(bool looping, bool autoRelease) = 0;
};

} // namespace Vesk
