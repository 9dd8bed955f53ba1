// One instance of a loaded sound: a duplicate of the id's buffer with its own volume, pan and
// pitch. Made only by DSoundManager::GetSoundInstance, deleted only by the manager.
#pragma once

#include "framework/sound/SoundInstance.h"
#include "platform/audio/DirectSound.h"

namespace Vesk
{

class DSoundManager;

class DSoundInstance : public SoundInstance
{
public:
    // A source buffer of null makes a silent instance. playingBuffer is the duplicate the
    // manager made of the source buffer (owned from now on), null for a silent one.
    DSoundInstance(DSoundManager* owner, Platform::IDirectSoundBuffer* sourceBuffer,
                   Platform::IDirectSoundBuffer* playingBuffer);
    ~DSoundInstance() override;
    DSoundInstance(const DSoundInstance&) = delete;
    DSoundInstance& operator=(const DSoundInstance&) = delete;

    void Release() override;
    void SetBaseVolume(double volume) override;
    void SetBasePan(int pan) override;
    void AdjustPitch(double semitones) override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    bool IsReleased() override;
    double GetVolume() override { return mVolume; }

    // Whether it gives itself back once it has finished; StopAllSounds keeps it over the stop.
    bool AutoRelease() const { return mAutoRelease; }
    void SetAutoRelease(bool autoRelease) { mAutoRelease = autoRelease; }
    // Applies the volume: this one's, its base volume and the manager's.
    void ApplyVolume();
    void ApplyPan();

private:
    DSoundManager* mOwner;
    Platform::IDirectSoundBuffer* mSourceBuffer;
    Platform::IDirectSoundBuffer* mPlayingBuffer;
    bool mAutoRelease = false;
    bool mHasPlayed = false;
    bool mReleased = false;
    int mBasePan = 0;
    double mBaseVolume = 1.0;
    int mPan = 0;
    double mVolume = 1.0;
    Platform::DWORD mDefaultFrequency = 44100;
};

} // namespace Vesk
