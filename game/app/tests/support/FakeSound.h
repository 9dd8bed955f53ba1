// Stand-ins for the framework's sound manager and music player that record what the game asks
// of them: instances that play until a test ends them, a set number of free channels, and the
// music's fades in order.
#pragma once

#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundInstance.h"
#include "framework/sound/SoundManager.h"

#include <memory>
#include <string>
#include <vector>

namespace GameTesting
{

// The state sits in public fields so that a test can read it and also set it. Nothing here ends a
// sound by time: a test clears `playing` itself to act out a sound that has finished.
class FakeSoundInstance : public Vesk::SoundInstance
{
public:
    explicit FakeSoundInstance(unsigned int soundId) : id(soundId) {}

    // Only marks the instance. The manager's list still owns it, so a test's pointer stays good
    // and can see `released`; `stops` does not count this.
    void Release() override
    {
        released = true;
        playing = false;
    }
    void SetBaseVolume(double volume) override { baseVolume = volume; }
    void SetBasePan(int) override {}
    void AdjustPitch(double semitones) override { pitch = semitones; }
    void SetVolume(double) override {}
    void SetPan(int) override {}
    // Counts every call, even while already playing, so `plays` still at 1 after many requests
    // shows that the sound was not restarted.
    bool Play(bool isLooping, bool isAutoRelease) override
    {
        playing = true;
        looping = isLooping;
        autoRelease = isAutoRelease;
        ++plays;
        return true;
    }
    void Stop() override
    {
        playing = false;
        ++stops;
    }
    bool IsPlaying() override { return playing; }
    bool IsReleased() override { return released; }
    double GetVolume() override { return 1.0; }

    unsigned int id;
    bool playing = false;
    bool looping = false;
    bool autoRelease = false;
    bool released = false;
    // Starts at a value other than the normal 1.0, so a test that finds 1.0 knows the pitch was
    // really set.
    double pitch = 0.0;
    double baseVolume = 1.0;
    int plays = 0;
    int stops = 0;
};

// Sound ids below kFakeSoundCount hold a sound; every instance made is kept for the test.
inline constexpr unsigned int kFakeSoundCount = 1000;

class FakeSoundManager : public Vesk::SoundManager
{
public:
    bool Initialized() override { return true; }
    int LoadSound(const std::string&) override { return -1; }
    bool LoadSound(unsigned int, const std::string&) override { return false; }
    void ReleaseSound(unsigned int) override {}
    void SetVolume(double) override {}
    bool SetBaseVolume(unsigned int, double) override { return true; }
    bool SetBasePan(unsigned int, int) override { return true; }
    // Counts the request before it may be refused. A negative id turned unsigned is huge, so it
    // meets the same null as 1000 and above.
    Vesk::SoundInstance* GetSoundInstance(unsigned int id) override
    {
        ++requests;
        if (id >= kFakeSoundCount || freeChannels <= 0)
            return nullptr;
        // Releasing an instance does not give its channel back: after 32 instances the next
        // request gets null, unless the test sets the field again.
        --freeChannels;
        // Each instance has its own allocation, so pointers handed out earlier survive the growth
        // of the list.
        instances.push_back(std::make_unique<FakeSoundInstance>(id));
        return instances.back().get();
    }
    void ReleaseSounds() override {}
    void ReleaseChannels() override {}
    double GetMasterVolume() override { return 1.0; }
    void SetMasterVolume(double) override {}
    void Flush() override {}
    void SetCooperativeWindow(Platform::HWND, bool) override {}
    void StopAllSounds() override {}
    int GetFreeSoundId() override { return -1; }
    int GetNumSounds() override { return static_cast<int>(kFakeSoundCount); }

    // The instances of the id made so far, oldest first.
    std::vector<FakeSoundInstance*> Of(unsigned int id) const
    {
        // Released and stopped instances are included, so a sound dropped and then asked for again
        // gives two.
        std::vector<FakeSoundInstance*> found;
        for (const auto& instance : instances)
        {
            if (instance->id == id)
                found.push_back(instance.get());
        }
        return found;
    }

    int freeChannels = 32;
    int requests = 0;
    std::vector<std::unique_ptr<FakeSoundInstance>> instances;
};

// One call of the music player.
struct MusicCall
{
    std::string what; // "in" or "out"
    int id;
    // Lets a test compare the whole list of calls, order included, with an expected one.
    bool operator==(const MusicCall&) const = default;
};

class FakeMusic : public Vesk::MusicInterface
{
public:
    void FadeIn(int songId, int offset, double speed, bool noLoop) override
    {
        calls.push_back({"in", songId});
        lastOffset = offset;
        lastSpeed = speed;
        lastNoLoop = noLoop;
    }
    void FadeOut(int songId, bool stopWhenSilent, double speed) override
    {
        calls.push_back({"out", songId});
        lastStop = stopWhenSilent;
        lastSpeed = speed;
    }

    std::vector<MusicCall> calls;
    // These hold the latest call's values only, and both fades write `lastSpeed`.
    int lastOffset = 0;
    double lastSpeed = 0.0;
    bool lastNoLoop = true;
    bool lastStop = false;
};

} // namespace GameTesting
