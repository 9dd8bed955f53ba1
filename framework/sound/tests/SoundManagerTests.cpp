// The sound-effect manager: ids, instances on 32 channels, the sweep of finished instances,
// volume, pan and pitch through the mix, the master volume, running without a device, a failed
// duplication, and FMOD's output and ".mp3" effects over a library of the test's own.
#include "framework/sound/DSoundInstance.h"
#include "framework/sound/FmodInstance.h"
#include "framework/sound/tests/support/SoundFileFixtures.h"
#include "platform/audio/MultimediaMixer.h"
#include "platform/libraries/Library.h"
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

namespace
{

using namespace SoundTesting;
using Samples = std::vector<std::int16_t>;

TEST(VolumeToAttenuation, LogarithmicDownToSilence)
{
    // The curve is not a plain 2000 * log10(volume), which would give -2000 for 0.1 where this
    // table has -1682. Between 0.0431 and 0.043 the result jumps from -2000 straight to the -10000
    // of silence, so the two neighbouring cases pin the cut-off from both sides.
    struct Case
    {
        double volume;
        int attenuation;
    };
    const Case cases[] = {{1.0, 0},        {0.5, -605},     {0.1, -1682},
                          {0.0431, -2000}, {0.043, -10000}, {0.0, -10000}};
    for (const Case& c : cases)
        EXPECT_EQ(Vesk::VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
}

TEST_F(SoundManagerTest, LoadingByNameFillsIdsFromTheTopAndFindsLoadedNames)
{
    Write("a.wav", Wav({1, 2}));
    Write("b.wav", Wav({3, 4}));
    EXPECT_EQ(manager->LoadSound("a"), 255);
    EXPECT_EQ(manager->LoadSound("b"), 254);
    EXPECT_EQ(manager->LoadSound("a"), 255) << "a loaded name answers with its id";
    // Loading by name took 255 and then 254, yet this answers 0, so ids asked for here stay clear
    // of those given to names.
    EXPECT_EQ(manager->GetFreeSoundId(), 0);
    EXPECT_EQ(manager->GetNumSounds(), 2);

    // A name that loads nothing gives no id, and leaves none behind for the next call.
    EXPECT_EQ(manager->LoadSound("missing"), -1);
    EXPECT_EQ(manager->LoadSound("missing"), -1);
    EXPECT_EQ(manager->GetNumSounds(), 2);
    EXPECT_EQ(manager->GetSoundInstance(253), nullptr);

    // With 255 free again, "b" must still be found at 254, and "a" must go back to 255 and not on
    // to 253.
    manager->ReleaseSound(255);
    EXPECT_EQ(manager->GetNumSounds(), 1);
    EXPECT_EQ(manager->LoadSound("b"), 254);
    EXPECT_EQ(manager->LoadSound("a"), 255) << "released, it loads again into the highest free id";

    // Ids end at 255, so 256 is the first one out of range, and each call has to refuse it by its
    // result.
    EXPECT_FALSE(manager->LoadSound(256u, "a"));
    EXPECT_FALSE(manager->SetBaseVolume(256, 1.0));
    EXPECT_FALSE(manager->SetBasePan(256, 0));
    EXPECT_EQ(manager->GetSoundInstance(256), nullptr);
}

TEST_F(SoundManagerTest, InstancesPlayTheSoundWithItsBaseVolumeAndPan)
{
    // Three samples, because the test pulls three single frames. With fewer, the last check would
    // read zeros from a sound that had ended and prove nothing about the manager's volume.
    Write("tone.wav", Wav({10000, 10000, 10000}));
    ASSERT_TRUE(manager->LoadSound(3u, "tone"));
    // 0.5 is -605: a gain of round(10^(-605 / 2000) * 65536) = 32659, so 10000 gives 4983.
    manager->SetBaseVolume(3, 0.5);
    manager->SetBasePan(3, 10000);
    Vesk::SoundInstance* instance = manager->GetSoundInstance(3);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->Play(false, false));
    // One frame is two values, left then right. The base pan of 10000 silences the left, so the
    // sound shows only in the second value.
    std::vector<std::int16_t> frame(2);
    Platform::PullMixedFrames(frame.data(), 1);
    EXPECT_EQ(frame, (Samples{0, 4983}));

    // The instance's own pan is added to the base pan, and its volume multiplies.
    instance->SetPan(-20000);
    // The base volume 0.5 times 2.0 is 1.0, which attenuates nothing, and the pans add up to 10000
    // - 20000 = -10000, fully left. The frame is therefore the whole 10000 on the left and 0 on
    // the right.
    instance->SetVolume(2.0);
    EXPECT_DOUBLE_EQ(instance->GetVolume(), 2.0);
    Platform::PullMixedFrames(frame.data(), 1);
    EXPECT_EQ(frame, (Samples{10000, 0}));

    // The manager's volume enters every instance at once.
    manager->SetVolume(0.0);
    Platform::PullMixedFrames(frame.data(), 1);
    EXPECT_EQ(frame, (Samples{0, 0}));
    instance->Release();
}

TEST_F(SoundManagerTest, PitchShiftsBySemitonesWithinTheFrequencyRange)
{
    Write("ramp.wav", Wav({0, 100, 200, 300, 400, 500}, 22050));
    ASSERT_TRUE(manager->LoadSound(1u, "ramp"));
    Vesk::SoundInstance* instance = manager->GetSoundInstance(1);
    // An octave up plays the 22,050 Hz sound at the output rate: every frame once.
    instance->AdjustPitch(12);
    instance->Play(false, false);
    // The seventh frame lies past the six of the sound and must be silent, which also leaves the
    // instance finished before it is played again.
    EXPECT_EQ(PullLeft(7), (Samples{0, 100, 200, 300, 400, 500, 0}));
    // Far above the range plays at 100,000 Hz: steps of 100000 / 44100 frames.
    instance->AdjustPitch(40);
    instance->Play(false, false);
    // 40 semitones would ask for about 222,000 Hz, so the limit applies. Each step is about 2.268
    // source frames: positions 0, 2.268 and 4.535 interpolate to 0, 226.8 and 453.5, and the
    // fractions are cut off.
    EXPECT_EQ(PullLeft(3), (Samples{0, 226, 453}));
    instance->Release();
}

TEST_F(SoundManagerTest, LoopingPlaysOnAndStopEndsIt)
{
    Write("loop.wav", Wav({5, 6}));
    ASSERT_TRUE(manager->LoadSound(2u, "loop"));
    Vesk::SoundInstance* instance = manager->GetSoundInstance(2);
    EXPECT_FALSE(instance->IsPlaying()) << "not played yet";
    instance->Play(true, false);
    // Five frames of a two-frame loop leave the position on the 6, so the 5 heard after the later
    // restart can only come from a rewind.
    EXPECT_EQ(PullLeft(5), (Samples{5, 6, 5, 6, 5}));
    EXPECT_TRUE(instance->IsPlaying());
    instance->Stop();
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_EQ(PullLeft(2), (Samples{0, 0}));
    instance->Play(true, false);
    EXPECT_EQ(PullLeft(1), (Samples{5})) << "a stopped instance starts again from the beginning";
    EXPECT_FALSE(instance->IsReleased());
    instance->Release();
    EXPECT_TRUE(instance->IsReleased());
    EXPECT_FALSE(instance->IsPlaying());
}

// At most 32 instances at a time; an auto-released one that has finished gives its channel to
// the next request, and the sweep (at most once a second) deletes finished ones.
TEST_F(SoundManagerTest, ThirtyTwoChannelsAndTheSweepOfFinishedInstances)
{
    Platform::ManualClock clock(5'000'000);
    // The sweep's limit of once a second is measured on this clock, so the test can step past it
    // without waiting. Declared after the clock, the scope ends before the clock is destroyed.
    Platform::ScopedClock scoped(clock);
    Write("blip.wav", Wav({1, 2, 3}));
    Write("long.wav", Wav(std::vector<std::int16_t>(1000, 7)));
    ASSERT_TRUE(manager->LoadSound(0u, "blip"));
    ASSERT_TRUE(manager->LoadSound(1u, "long"));

    std::vector<Vesk::SoundInstance*> instances;
    for (int i = 0; i < Vesk::kMaxChannels; ++i)
    {
        // Only the first instance plays the three-frame blip. The other 31 play 1000 frames, so
        // pulling three frames finishes exactly one of them.
        Vesk::SoundInstance* instance = manager->GetSoundInstance(i == 0 ? 0 : 1);
        ASSERT_NE(instance, nullptr) << i;
        // The second argument asks for auto-release: without it a finished instance would keep its
        // channel until someone called Release.
        instance->Play(false, true);
        instances.push_back(instance);
    }
    EXPECT_EQ(manager->GetSoundInstance(1), nullptr) << "the 33rd while all 32 play";
    PullLeft(3); // the blip has ended; the long ones play on
    EXPECT_TRUE(instances[0]->IsReleased());
    EXPECT_FALSE(instances[1]->IsReleased());
    // This request takes over the channel of instances[0], so that pointer must not be used from
    // here on.
    Vesk::SoundInstance* next = manager->GetSoundInstance(0);
    ASSERT_NE(next, nullptr) << "the finished one's channel";
    // The new instance has not been played but already holds its channel, and the other 31 are
    // still sounding, so no channel is left.
    EXPECT_EQ(manager->GetSoundInstance(0), nullptr);

    // Stopping every sound keeps the auto-release: the stopped ones are collected.
    manager->StopAllSounds();
    // Checked before the clock moves and another instance is requested, because the sweep deletes
    // finished instances and the pointer could then dangle.
    EXPECT_FALSE(instances[5]->IsPlaying());
    clock.AdvanceMs(1001);
    Vesk::SoundInstance* afterSweep = manager->GetSoundInstance(1);
    EXPECT_NE(afterSweep, nullptr);
}

TEST_F(SoundManagerTest, TheMasterVolumeIsTheMixersWaveOutputVolume)
{
    manager->SetMasterVolume(0.5);
    // 0.5 * 65535 is 32767.5 and the fraction is dropped. The volume therefore reads back as 32767
    // / 65535, slightly under the 0.5 that was set.
    EXPECT_EQ(Platform::GetMixer().MasterValue(), 32767u);
    EXPECT_DOUBLE_EQ(manager->GetMasterVolume(), 32767 / 65535.0);
    Write("tone.wav", Wav({10000, 10000}));
    ASSERT_TRUE(manager->LoadSound(9u, "tone"));
    manager->SetMasterVolume(0.2);
    // 0.2 * 65535 = 13107: a gain of 13107, so 10000 gives 1999.
    EXPECT_EQ(PlayAndPull(9, 1), (Samples{1999}));
    manager->SetMasterVolume(1.0);
    EXPECT_DOUBLE_EQ(manager->GetMasterVolume(), 1.0);
}

TEST_F(SoundManagerTest, AFailedDuplicationGivesNoInstanceAndTheGameGoesOn)
{
    Write("tone.wav", Wav({1, 2}));
    ASSERT_TRUE(manager->LoadSound(4u, "tone"));
    // Set after the load, so that it meets the duplication made for the instance. It fails one
    // call only, which is why the second request succeeds.
    Platform::FailDirectSoundCall("DuplicateSoundBuffer", Platform::DSERR_OUTOFMEMORY);
    EXPECT_EQ(manager->GetSoundInstance(4), nullptr);
    EXPECT_NE(manager->GetSoundInstance(4), nullptr) << "the next request works again";
}

TEST_F(SoundManagerTest, WithoutAWindowThereIsNoDeviceAndInstancesAreSilent)
{
    Vesk::DSoundManager silent(nullptr, false);
    EXPECT_FALSE(silent.Initialized());
    EXPECT_TRUE(silent.LoadSound(3u, "anything")) << "loads succeed without loading";
    EXPECT_EQ(silent.GetNumSounds(), 0);
    // A manager without a device still hands out an instance, so callers can play and query it as
    // usual; Play reports false.
    Vesk::SoundInstance* instance = silent.GetSoundInstance(3);
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->Play(false, true));
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_TRUE(instance->IsReleased()) << "collected like any finished one-shot sound";
    EXPECT_DOUBLE_EQ(silent.GetMasterVolume(), Platform::GetMixer().MasterValue() / 65535.0);
}

TEST_F(SoundManagerTest, WithoutAnAudioOutputTheManagerRunsSilent)
{
    // The failure must be in place before the constructor runs, since that is where the device is
    // created.
    Platform::FailDirectSoundCall("DirectSoundCreate", Platform::DSERR_NODRIVER);
    Vesk::DSoundManager silent(Window(), false);
    EXPECT_FALSE(silent.Initialized());
    // Nothing was loaded under id 0. A manager with a device answers null for an empty id, but a
    // silent one gives an instance all the same.
    Vesk::SoundInstance* instance = silent.GetSoundInstance(0);
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->Play(false, false));
}

// ---- FMOD: a library of the test's own in place of "fmod.dll" ----

namespace FakeFmod
{

struct State
{
    std::vector<std::string> calls;
    std::string loadedName;
    // 16-bit samples handed out as the decoded sound. While this is empty, every SampleLoad fails.
    std::vector<std::int16_t> samples;
    unsigned int mode = Vesk::FSOUND_MONO;
    int frequency = Platform::kMixerOutputRate;
    int freed = 0;
};
State gState;
// Only its address matters: it is the non-null handle that SampleLoad returns, and its value is
// never read.
int gSample = 0;

int SetBufferSize(int ms)
{
    gState.calls.push_back("SetBufferSize " + std::to_string(ms));
    return 1;
}
int SetHWND(void*)
{
    gState.calls.push_back("SetHWND");
    return 1;
}
int Init(int rate, int channels, unsigned int flags)
{
    gState.calls.push_back("Init " + std::to_string(rate) + " " + std::to_string(channels) + " " +
                           std::to_string(flags));
    return 1;
}
void Close()
{
    gState.calls.push_back("Close");
}
Vesk::FSOUND_SAMPLE* SampleLoad(int, const char* name, unsigned int, int)
{
    // The name is recorded before the check, so a refused load shows up here too.
    gState.loadedName = name;
    if (gState.samples.empty() || std::string(name).find(".mp3") == std::string::npos)
        return nullptr;
    return reinterpret_cast<Vesk::FSOUND_SAMPLE*>(&gSample);
}
void SampleFree(Vesk::FSOUND_SAMPLE*)
{
    ++gState.freed;
}
// Hands out the sample data itself in one piece, so the second part is null with length 0. Lengths
// here are in bytes: three samples give at most 6, or less if the caller asks for less.
int SampleLock(Vesk::FSOUND_SAMPLE*, int, int length, void** p1, void** p2, unsigned int* n1,
               unsigned int* n2)
{
    *p1 = gState.samples.data();
    *p2 = nullptr;
    *n1 = static_cast<unsigned int>(std::min<std::size_t>(length, gState.samples.size() * 2));
    *n2 = 0;
    return 1;
}
int SampleUnlock(Vesk::FSOUND_SAMPLE*, void*, void*, unsigned int, unsigned int)
{
    return 1;
}
// Counts samples, not bytes: 3 where SampleLock would offer 6.
unsigned int SampleGetLength(Vesk::FSOUND_SAMPLE*)
{
    return static_cast<unsigned int>(gState.samples.size());
}
// Writes the frequency alone and leaves the other three outputs untouched, so a caller cannot rely
// on them being set.
int SampleGetDefaults(Vesk::FSOUND_SAMPLE*, int* frequency, int*, int*, int*)
{
    *frequency = gState.frequency;
    return 1;
}
unsigned int SampleGetMode(Vesk::FSOUND_SAMPLE*)
{
    return gState.mode;
}
// Serves only as an address to be found under many names. Calling it through another signature
// would be undefined behaviour.
int Unused()
{
    return 0;
}

void Register()
{
    auto f = [](auto function) { return reinterpret_cast<Platform::FARPROC>(function); };
    // The names carry the 32-bit stdcall decoration: after the @ comes the size of the arguments
    // in bytes. SampleLock takes seven of four bytes each, hence @28; a changed parameter list
    // needs a changed name.
    std::vector<std::pair<std::string, Platform::FARPROC>> exports = {
        {"_FSOUND_SetBufferSize@4", f(SetBufferSize)},
        {"_FSOUND_SetHWND@4", f(SetHWND)},
        {"_FSOUND_Init@12", f(Init)},
        {"_FSOUND_Close@0", f(Close)},
        {"_FSOUND_Sample_Load@16", f(SampleLoad)},
        {"_FSOUND_Sample_Free@4", f(SampleFree)},
        {"_FSOUND_Sample_Lock@28", f(SampleLock)},
        {"_FSOUND_Sample_Unlock@20", f(SampleUnlock)},
        {"_FSOUND_Sample_GetLength@4", f(SampleGetLength)},
        {"_FSOUND_Sample_GetDefaults@20", f(SampleGetDefaults)},
        {"_FSOUND_Sample_GetMode@4", f(SampleGetMode)},
    };
    // The functions the effects never call: present, as the library must have them all.
    for (const char* name :
         {"_FSOUND_Sample_Alloc@28", "_FSOUND_Sample_SetLoopPoints@12", "_FSOUND_PlaySound@8",
          "_FSOUND_StopSound@4", "_FSOUND_SetVolume@8", "_FSOUND_SetPaused@8", "_FSOUND_SetLoopMode@8",
          "_FSOUND_IsPlaying@4", "_FSOUND_Stream_OpenFile@12", "_FSOUND_Stream_Close@4",
          "_FSOUND_Stream_Play@8", "_FMUSIC_LoadSong@4", "_FMUSIC_PlaySong@4", "_FMUSIC_StopSong@4",
          "_FMUSIC_SetLooping@8", "_FMUSIC_SetOrder@8", "_FMUSIC_SetPaused@8", "_FMUSIC_SetMasterVolume@8",
          "_FMUSIC_IsPlaying@4"})
        exports.emplace_back(name, f(Unused));
    Platform::RegisterBuiltinLibrary("fmod.dll", exports);
}

} // namespace FakeFmod

class FmodSoundTest : public SoundManagerTest
{
protected:
    void SetUp() override
    {
        // A fresh state drops the calls, samples and free count of the test before, which the
        // exact comparisons below depend on.
        FakeFmod::gState = FakeFmod::State();
        FakeFmod::Register();
        SoundManagerTest::SetUp();
    }
    void TearDown() override
    {
        // The base is torn down first, so the library is still registered while the fixture's own
        // objects go away.
        SoundManagerTest::TearDown();
        Platform::UnregisterBuiltinLibrary("fmod.dll");
    }
};

TEST_F(FmodSoundTest, TheManagerStartsAndClosesFmodsOutputAndHoldsTheLibrary)
{
    Vesk::DSoundManager withFmod(Window(), true);
    // Comparing the whole list also fixes the order: the window and the buffer size have to be set
    // before Init starts the output.
    EXPECT_EQ(FakeFmod::gState.calls,
              (std::vector<std::string>{"SetHWND", "SetBufferSize 200", "Init 44100 64 2"}));
    EXPECT_NE(Vesk::gFMOD, nullptr);
    // Counts this manager alone, so the fixture's own manager holds no reference to the library.
    EXPECT_EQ(Vesk::gFMODRefCount, 1);
    {
        Vesk::DSoundManager second(Window(), true);
        EXPECT_EQ(Vesk::gFMODRefCount, 2) << "one shared instance";
    }
    // The second manager ended with the block above and closed the output. The library stays
    // loaded because the first manager still holds its reference.
    EXPECT_EQ(FakeFmod::gState.calls.back(), "Close");
    EXPECT_NE(Vesk::gFMOD, nullptr);
}

TEST_F(FmodSoundTest, Mp3EffectsComeFromFmodAfterTheWavAndAreCached)
{
    FakeFmod::gState.samples = {300, -300, 600};
    Write("sfx/zap.mp3", "stands for an mp3 file");
    Write("sfx/zap.ogg", ReadFixture("ogg/tone-mono-22050.ogg"));
    {
        Vesk::DSoundManager withFmod(Window(), true);
        ASSERT_TRUE(withFmod.LoadSound(7u, "sfx\\zap"));
        EXPECT_EQ(FakeFmod::gState.loadedName, "sfx/zap.mp3") << "FMOD gets the loose file's native name";
        // The sample is already freed before anything plays, so the sound must have its own copy
        // of the data by now.
        EXPECT_EQ(FakeFmod::gState.freed, 1);
        Vesk::SoundInstance* instance = withFmod.GetSoundInstance(7);
        instance->Play(false, false);
        EXPECT_EQ(PullLeft(4), (Samples{300, -300, 600, 0})) << "before the .ogg";
    }
    EXPECT_TRUE(Exists("data/cached/sfx/zap.wav"));
    // Without FMOD the same name skips the ".mp3" (its cached copy still answers first).
    ASSERT_TRUE(manager->LoadSound(7u, "sfx\\zap"));
    EXPECT_EQ(PlayAndPull(7, 3), (Samples{300, -300, 600}));
    // With the cached copy gone and no FMOD for the ".mp3", the ".ogg" is the only source left for
    // this name.
    std::filesystem::remove(folder.Path() / "data/cached/sfx/zap.wav");
    ASSERT_TRUE(manager->LoadSound(7u, "sfx\\zap"));
    EXPECT_NE(PlayAndPull(7, 3), (Samples{300, -300, 600})) << "the .ogg, decoded";
}

TEST_F(FmodSoundTest, SamplesInFormatsTheMixerCannotPlayAreRefused)
{
    FakeFmod::gState.samples = {1, 2};
    // Twice the 100,000 Hz at which the pitch test sees playback stop rising, so the load has to
    // fail although FMOD itself delivered a sample.
    FakeFmod::gState.frequency = 200000;
    Write("bad.mp3", "x");
    Vesk::DSoundManager withFmod(Window(), true);
    EXPECT_FALSE(withFmod.LoadSound(1u, "bad"));
    EXPECT_EQ(FakeFmod::gState.freed, 1) << "the sample is freed";
}

} // namespace
