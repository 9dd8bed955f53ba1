// A playing instance of a sound effect.
#include "framework/sound/DSoundInstance.h"

#include "framework/sound/DSoundManager.h"

#include <algorithm>
#include <cmath>

namespace Vesk
{

namespace
{

// The frequency ratio of one semitone: the twelfth root of 2.
constexpr double kSemitoneRatio = 1.0594630943592953;

} // namespace

// The buffer's own frequency is read once, as the base for AdjustPitch. The owner must already
// exist, since ApplyVolume asks it for its volume.
DSoundInstance::DSoundInstance(DSoundManager* owner, Platform::IDirectSoundBuffer* sourceBuffer,
                               Platform::IDirectSoundBuffer* playingBuffer)
    : mOwner(owner), mSourceBuffer(sourceBuffer), mPlayingBuffer(playingBuffer)
{
    if (mPlayingBuffer != nullptr)
        mPlayingBuffer->GetFrequency(&mDefaultFrequency);
    ApplyVolume();
}

DSoundInstance::~DSoundInstance()
{
    // Just the duplicate is given up; the source buffer remains the manager's.
    if (mPlayingBuffer != nullptr)
        mPlayingBuffer->Release();
}

void DSoundInstance::ApplyVolume()
{
    if (mPlayingBuffer != nullptr)
        mPlayingBuffer->SetVolume(VolumeToAttenuation(mVolume * mBaseVolume * mOwner->Volume()));
}

void DSoundInstance::ApplyPan()
{
    // The sum is not limited here: the buffer keeps its pan inside its range.
    if (mPlayingBuffer != nullptr)
        mPlayingBuffer->SetPan(mBasePan + mPan);
}

// Nothing is deleted here: the mark lets the manager free the channel when it next checks it.
void DSoundInstance::Release()
{
    Stop();
    mReleased = true;
}

void DSoundInstance::SetBaseVolume(double volume)
{
    mBaseVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetBasePan(int pan)
{
    mBasePan = pan;
    ApplyPan();
}

void DSoundInstance::AdjustPitch(double semitones)
{
    if (mPlayingBuffer == nullptr)
        return;
    // Counted from the default frequency, not the current one, so calls do not add up: 12
    // semitones take 22050 to about 44100, and 0 restores it.
    double frequency = double(mDefaultFrequency) * std::pow(kSemitoneRatio, semitones);
    frequency = std::clamp(frequency, double(Platform::DSBFREQUENCY_MIN), double(Platform::DSBFREQUENCY_MAX));
    mPlayingBuffer->SetFrequency(static_cast<Platform::DWORD>(frequency));
}

void DSoundInstance::SetVolume(double volume)
{
    mVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetPan(int pan)
{
    mPan = pan;
    ApplyPan();
}

bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    // Must come before mAutoRelease is set, because Stop clears it.
    Stop();
    mHasPlayed = true;
    mAutoRelease = autoRelease;
    if (mPlayingBuffer == nullptr)
        return false;
    return Platform::SUCCEEDED(mPlayingBuffer->Play(0, 0, looping ? Platform::DSBPLAY_LOOPING : 0));
}

void DSoundInstance::Stop()
{
    if (mPlayingBuffer != nullptr)
    {
        mPlayingBuffer->Stop();
        // DirectSound keeps the position over a stop, so without this the next Play would start
        // midway.
        mPlayingBuffer->SetCurrentPosition(0);
        mAutoRelease = false;
    }
}

bool DSoundInstance::IsPlaying()
{
    if (!mHasPlayed || mPlayingBuffer == nullptr)
        return false;
    Platform::DWORD status = 0;
    if (Platform::FAILED(mPlayingBuffer->GetStatus(&status)))
        return false;
    return (status & Platform::DSBSTATUS_PLAYING) != 0;
}

bool DSoundInstance::IsReleased()
{
    // Asking can itself release a finished one-shot. One that has not played yet is spared by
    // mHasPlayed.
    if (!mReleased && mAutoRelease && mHasPlayed && !IsPlaying())
        Release();
    return mReleased;
}

} // namespace Vesk
