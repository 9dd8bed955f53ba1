// The mixer's streaming voices (as the music players use them, in C++ and through the exported
// table), the master volume through the multimedia mixer, and gains.
#include "platform/audio/Mixer.h"
#include "platform/audio/MixerApi.h"
#include "platform/audio/MultimediaMixer.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using namespace Platform;
using Samples = std::vector<std::int16_t>;

// A mono ramp 0, step, 2 * step, ... of a given length, read in whatever blocks are asked.
class Ramp final : public AudioStreamSource
{
public:
    // Each sample is its frame number times the step, so a test can tell from a value alone which
    // source frame reached the output.
    Ramp(std::size_t length, std::int16_t step) : mLength(length), mStep(step) {}
    std::size_t ReadFrames(std::int16_t* samples, std::size_t frameCount) override
    {
        // Counts calls, including those that give no frames, so a test can see whether the mixer
        // still asks.
        ++reads;
        // mNext stops at mLength, so the subtraction cannot wrap. A count below frameCount, or 0,
        // is how the source tells the mixer that it has ended.
        std::size_t n = std::min(frameCount, mLength - mNext);
        for (std::size_t i = 0; i < n; ++i)
            samples[i] = static_cast<std::int16_t>((mNext + i) * mStep);
        mNext += n;
        return n;
    }
    int reads = 0;

private:
    std::size_t mLength;
    std::int16_t mStep;
    std::size_t mNext = 0;
};

// The tests share the one mixer that GetMixer() returns, so each must leave it as it found it:
// full master volume and no voices.
class MixerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // In pull mode the tests draw the mix themselves through PullMixedFrames, which makes the
        // samples of each pass predictable.
        SetAudioPullMode(true);
        GetMixer().SetMasterValue(65535);
    }
    void TearDown() override
    {
        GetMixer().SetMasterValue(65535);
        // A voice left behind would be mixed into the samples of the next test, so every test
        // removes what it creates.
        EXPECT_EQ(GetMixer().VoiceCount(), 0);
    }

    static Samples PullLeft(std::size_t frames)
    {
        // The mix is interleaved stereo, two samples to a frame; the even indices are the left
        // channel.
        Samples both(frames * 2);
        PullMixedFrames(both.data(), frames);
        Samples left;
        for (std::size_t i = 0; i < frames; ++i)
            left.push_back(both[2 * i]);
        return left;
    }
};

TEST_F(MixerTest, AStreamIsPulledAcrossPassesAndStopsAtItsEnd)
{
    auto ramp = std::make_shared<Ramp>(5, 100);
    auto voice = GetMixer().CreateStreamVoice(ramp, 1, kMixerOutputRate);
    ASSERT_NE(voice, nullptr);
    voice->Play(false);
    EXPECT_EQ(PullLeft(2), (Samples{0, 100}));
    EXPECT_EQ(PullLeft(2), (Samples{200, 300}));
    EXPECT_TRUE(voice->IsPlaying());
    // Four of the five frames are gone, so this pass gets the last one, 400, and fills the rest
    // with silence. The same pass marks the voice as stopped.
    EXPECT_EQ(PullLeft(3), (Samples{400, 0, 0}));
    EXPECT_FALSE(voice->IsPlaying());
    GetMixer().RemoveVoice(voice);
}

// Pulled a few frames at a time, a resampled stream gives exactly what one long pass gives:
// the frame after each block's last one is held back for the interpolation.
TEST_F(MixerTest, AResampledStreamIsTheSameInSmallPassesAsInOne)
{
    // 300 source frames at half the output rate make 600 output frames; the other 20 of the 620
    // pulled show the silence after the end.
    auto whole = GetMixer().CreateStreamVoice(std::make_shared<Ramp>(300, 3), 1, 22050);
    whole->Play(false);
    Samples expected = PullLeft(620);
    GetMixer().RemoveVoice(whole);
    // At half the rate each ramp frame gives itself and the point halfway to the next,
    // 0 + (3 * 16384 >> 15) = 1 after 0.
    EXPECT_EQ(expected[0], 0);
    EXPECT_EQ(expected[1], 1);
    EXPECT_EQ(expected[2], 3);
    // Output frame 401 lies at source position 200.5: 200 * 3 = 600, plus the half step of 1.
    EXPECT_EQ(expected[401], 601);
    // Output 598 is source frame 299, 299 * 3 = 897. Output 599 lies half a frame beyond it with
    // no next frame to blend towards, so the value is repeated.
    EXPECT_EQ(expected[598], 897) << "the last frame, held";
    EXPECT_EQ(expected[599], 897);
    EXPECT_EQ(expected[600], 0);

    // Blocks of 4 frames pull the source a little at a time, far from its end.
    auto pieces = GetMixer().CreateStreamVoice(std::make_shared<Ramp>(300, 3), 1, 22050);
    pieces->Play(false);
    Samples got;
    // 155 passes of 4 frames give the same 620 frames as the single pass. Each pass moves two
    // source frames on, so the interpolation has to carry over from block to block.
    for (int i = 0; i < 155; ++i)
    {
        Samples part = PullLeft(4);
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected);
    GetMixer().RemoveVoice(pieces);
}

TEST_F(MixerTest, StopPausesAStreamWhereItWas)
{
    auto voice = GetMixer().CreateStreamVoice(std::make_shared<Ramp>(10, 1), 1, kMixerOutputRate);
    voice->Play(false);
    EXPECT_EQ(PullLeft(3), (Samples{0, 1, 2}));
    // Stopping keeps the position and takes nothing from the source: the two silent frames cost no
    // ramp values, and Play goes on with 3.
    voice->Stop();
    EXPECT_EQ(PullLeft(2), (Samples{0, 0}));
    voice->Play(false);
    EXPECT_EQ(PullLeft(2), (Samples{3, 4}));
    GetMixer().RemoveVoice(voice);
}

TEST_F(MixerTest, StreamsTakeALinearVolumeAndPan)
{
    // An endless stereo source with opposite signs on its two sides, so swapped or blended
    // channels would show in the result.
    class Constant final : public AudioStreamSource
    {
    public:
        std::size_t ReadFrames(std::int16_t* samples, std::size_t frameCount) override
        {
            for (std::size_t i = 0; i < frameCount; ++i)
            {
                samples[2 * i] = 8000;
                samples[2 * i + 1] = -8000;
            }
            return frameCount;
        }
    };
    auto voice = GetMixer().CreateStreamVoice(std::make_shared<Constant>(), 2, kMixerOutputRate);
    voice->Play(false);
    struct Case
    {
        float volume, pan;
        std::int16_t left, right;
    };
    // Gains 0.5 -> 32768, 0.25 -> 16384: 8000 * 32768 >> 16 = 4000.
    const Case cases[] = {{1.0f, 0.0f, 8000, -8000},   {0.5f, 0.0f, 4000, -4000}, {1.0f, 0.5f, 4000, -8000},
                          {1.0f, -0.75f, 8000, -2000}, {0.5f, 1.0f, 0, -4000},    {2.0f, -3.0f, 8000, 0}};
    // Pan lowers the side it moves away from and leaves the other alone. Pan 0.5 gives left 8000 *
    // (1 - 0.5) = 4000; pan -0.75 gives right -8000 * 0.25 = -2000. In the last case volume 2
    // counts as 1 and pan -3 as -1.
    for (const Case& c : cases)
    {
        // New gains hold from the very next frame; one frame is pulled for each case, so a gradual
        // change would fail here.
        voice->SetVolumePan(c.volume, c.pan);
        Samples frame(2);
        PullMixedFrames(frame.data(), 1);
        EXPECT_EQ(frame, (Samples{c.left, c.right})) << c.volume << " " << c.pan;
    }
    GetMixer().RemoveVoice(voice);
}

TEST_F(MixerTest, TheMasterVolumeScalesEveryVoice)
{
    auto data = std::make_shared<SoundData>();
    data->frameRate = kMixerOutputRate;
    // Samples are 16 bits with the low byte first: 0x2710 = 10000.
    data->bytes = {0x10, 0x27, 0x10, 0x27}; // 10000, 10000
    auto voice = GetMixer().CreateVoice(data);
    // The sound has two frames and the test pulls three, so it must loop; otherwise the last check
    // would read silence.
    voice->Play(true);
    GetMixer().SetMasterValue(13107); // 0.2: a gain of 13107, 10000 * 13107 >> 16 = 1999
    EXPECT_EQ(PullLeft(1), (Samples{1999}));
    GetMixer().SetMasterValue(0);
    EXPECT_EQ(PullLeft(1), (Samples{0}));
    // Values above the range are cut to 65535.
    GetMixer().SetMasterValue(70000);
    EXPECT_EQ(GetMixer().MasterValue(), 65535u);
    // Full volume must be an exact gain of one. Taking 65535 itself as the gain would give 10000 *
    // 65535 >> 16 = 9999.
    EXPECT_EQ(PullLeft(1), (Samples{10000}));
    GetMixer().RemoveVoice(voice);
}

TEST_F(MixerTest, RemovedVoicesAreSilentAndTheirSourceIsDropped)
{
    auto ramp = std::make_shared<Ramp>(1000, 1);
    auto voice = GetMixer().CreateStreamVoice(ramp, 1, kMixerOutputRate);
    voice->Play(false);
    PullLeft(4);
    int reads = ramp->reads;
    GetMixer().RemoveVoice(voice);
    // The test still holds the voice here, so a count of 1 means that removal made the voice
    // itself let go of the source, without waiting for the voice to be destroyed.
    EXPECT_EQ(ramp.use_count(), 1) << "the mixer holds the source no more";
    EXPECT_EQ(PullLeft(2), (Samples{0, 0}));
    EXPECT_EQ(ramp->reads, reads);
    // Removal also stops the voice, although the source had nearly all its frames left.
    EXPECT_FALSE(voice->IsPlaying());
}

TEST_F(MixerTest, AttenuationGains)
{
    // Attenuation is in hundredths of a decibel: the gain is 10 to the power of value / 2000, so
    // -2000 gives 0.1.
    EXPECT_FLOAT_EQ(MixerVoice::AttenuationGain(0), 1.0f);
    EXPECT_FLOAT_EQ(MixerVoice::AttenuationGain(-2000), 0.1f);
    EXPECT_NEAR(MixerVoice::AttenuationGain(-9999), 1.00115e-5, 1e-9);
    // The formula would give 0.00001 here; -10000 is instead taken as full silence, hence the
    // exact comparison with -9999 just above it.
    EXPECT_EQ(MixerVoice::AttenuationGain(-10000), 0.0f);
    EXPECT_FLOAT_EQ(MixerVoice::AttenuationGain(300), 1.0f) << "the mixer never amplifies";
    // A missing source or a count of three channels gives no voice, and TearDown checks that none
    // was added on the way.
    EXPECT_EQ(GetMixer().CreateStreamVoice(nullptr, 1, 100), nullptr);
    EXPECT_EQ(GetMixer().CreateStreamVoice(std::make_shared<Ramp>(1, 1), 3, 100), nullptr);
}

// Voices made, changed and removed on other threads while the mix runs: every pass sees each
// voice whole, and a removed stream's source is never read after its removal returned.
TEST_F(MixerTest, VoicesChangeOnOtherThreadsWhileTheMixRuns)
{
    // Fails the test if it is read once its flag is set. The flag is atomic because one thread
    // sets it while the mixing thread reads it.
    class Guarded final : public AudioStreamSource
    {
    public:
        std::size_t ReadFrames(std::int16_t* samples, std::size_t frameCount) override
        {
            EXPECT_FALSE(removed.load()) << "read after removal";
            std::fill(samples, samples + frameCount, std::int16_t(100));
            return frameCount;
        }
        std::atomic<bool> removed{false};
    };
    auto data = std::make_shared<SoundData>();
    data->bytes.assign(400, 1);
    std::atomic<bool> stop{false};
    // Each round varies looping, channel count and rates, so that the mixing thread meets voices
    // in many states. Both churning threads share the same sound data.
    auto churn = [&] {
        for (int i = 0; i < 300; ++i)
        {
            auto voice = GetMixer().CreateVoice(data);
            voice->SetAttenuation(-i, i * 10);
            voice->SetFrequency(11025 + i * 7);
            voice->Play(i % 2 == 0);
            auto source = std::make_shared<Guarded>();
            auto stream = GetMixer().CreateStreamVoice(source, 1 + i % 2, 8000 + i * 13);
            stream->Play(false);
            GetMixer().RemoveVoice(voice);
            GetMixer().RemoveVoice(stream);
            // The flag may be set only after RemoveVoice has returned: a pass already under way
            // may read the source until then, and none may afterwards.
            source->removed = true;
        }
    };
    std::thread main(churn);
    std::thread loading(churn);
    std::thread mixing([&] {
        std::vector<std::int16_t> out(2 * 64);
        while (!stop)
            PullMixedFrames(out.data(), 64);
    });
    // The churning threads are joined first so that the mix runs during all their changes. The
    // mixing thread uses the local stop flag, so it must be joined before the test returns.
    main.join();
    loading.join();
    stop = true;
    mixing.join();
}

// ---- The exported table ----

struct Countdown
{
    // Both the number of frames still to give and, times 1000, the level of the next one.
    int left;
};

// With 3 left it gives the frames (3000, -3000), (2000, -2000) and (1000, -1000), then 0 frames,
// which ends the stream.
std::size_t ReadCountdown(void* user, std::int16_t* samples, std::size_t frameCount)
{
    auto* countdown = static_cast<Countdown*>(user);
    std::size_t n = 0;
    while (n < frameCount && countdown->left > 0)
    {
        samples[2 * n] = static_cast<std::int16_t>(countdown->left * 1000);
        samples[2 * n + 1] = static_cast<std::int16_t>(-countdown->left * 1000);
        --countdown->left;
        ++n;
    }
    return n;
}

TEST_F(MixerTest, LibrariesFindTheTableByNameAndPlayStreamsThroughIt)
{
    // Looks the function up by name among the symbols of the running program, as a loaded library
    // would. This works only if the program puts it in its dynamic symbol table.
    auto find = reinterpret_cast<HmGetMixerApiFunc>(dlsym(RTLD_DEFAULT, "HmGetMixerApi"));
    ASSERT_NE(find, nullptr) << "the program exports the table";
    const HmMixerApi* api = find();
    ASSERT_EQ(api, HmGetMixerApi());
    EXPECT_EQ(api->version, kHmMixerApiVersion);
    EXPECT_EQ(api->outputRate, kMixerOutputRate);
    // Paired with ReleaseOutput at the end of the test.
    ASSERT_EQ(api->AcquireOutput(), 1);

    EXPECT_EQ(api->CreateStream(2, 44100, nullptr, nullptr), nullptr);
    // The stream gets just a pointer to this object, so it has to outlive the stream.
    Countdown countdown{3};
    void* stream = api->CreateStream(2, kMixerOutputRate, ReadCountdown, &countdown);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(api->IsStreamPlaying(stream), 0);
    api->SetStreamVolumePan(stream, 1.0f, 0.5f);
    api->PlayStream(stream);
    EXPECT_EQ(api->IsStreamPlaying(stream), 1);
    Samples out(8);
    PullMixedFrames(out.data(), 4);
    // Pan 0.5 halves the left side: 3000 becomes 1500 while the right stays at -3000. The fourth
    // frame finds the source empty and is silent.
    EXPECT_EQ(out, (Samples{1500, -3000, 1000, -2000, 500, -1000, 0, 0}));
    EXPECT_EQ(api->IsStreamPlaying(stream), 0);

    // A stream that ran out can be played again once its source has more to give.
    countdown.left = 2;
    api->SetStreamFrequency(stream, 22050);
    api->SetStreamVolumePan(stream, 1.0f, 0.0f);
    api->PlayStream(stream);
    PullMixedFrames(out.data(), 4);
    // At half the rate the two frames 2000 and 1000 become four: 2000, the midpoint 1500, 1000,
    // and 1000 held because nothing follows.
    EXPECT_EQ(out, (Samples{2000, -2000, 1500, -1500, 1000, -1000, 1000, -1000}));
    api->StopStream(stream);
    api->DestroyStream(stream);
    api->ReleaseOutput();
}

// ---- The multimedia mixer ----

// The calls the sound manager makes for the master volume, one after the other.
struct WaveOutVolume
{
    HMIXER mixer = nullptr;
    MIXERLINEA line;
    MIXERCONTROLA control;
    MIXERLINECONTROLSA controls;

    // The order matters: the line is found by its type, its id then leads to the volume control,
    // and the control's id is what Details needs. A failed ASSERT leaves this function but not the
    // calling test.
    void Open()
    {
        ASSERT_EQ(mixerOpen(&mixer, 0, 0, 0, 0), MMSYSERR_NOERROR);
        MIXERCAPSA caps;
        ASSERT_EQ(mixerGetDevCapsA(reinterpret_cast<std::uintptr_t>(mixer), &caps, sizeof(caps)),
                  MMSYSERR_NOERROR);
        EXPECT_EQ(caps.cDestinations, 1u);
        // The size has to be set before the call, which refuses a record of the wrong size.
        line.cbStruct = sizeof(line);
        line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
        ASSERT_EQ(mixerGetLineInfoA(mixer, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE),
                  MMSYSERR_NOERROR);
        EXPECT_EQ(line.cControls, 1u);
        controls.cbStruct = sizeof(controls);
        controls.dwLineID = line.dwLineID;
        controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
        controls.cControls = 1;
        controls.cbmxctrl = sizeof(control);
        controls.pamxctrl = &control;
        ASSERT_EQ(
            mixerGetLineControlsA(mixer, &controls, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE),
            MMSYSERR_NOERROR);
        EXPECT_EQ(control.dwMaximum, 65535u);
    }

    // The record keeps a pointer to the caller's value: setting reads from it and getting writes
    // into it, so the value must live as long as the record is used.
    MIXERCONTROLDETAILS Details(MIXERCONTROLDETAILS_UNSIGNED* value)
    {
        MIXERCONTROLDETAILS details;
        details.cbStruct = sizeof(details);
        details.dwControlID = control.dwControlID;
        details.cChannels = 1;
        details.cbDetails = sizeof(*value);
        details.paDetails = value;
        return details;
    }
};

TEST_F(MixerTest, TheWaveOutputVolumeIsTheMixersMasterVolume)
{
    WaveOutVolume volume;
    volume.Open();
    MIXERCONTROLDETAILS_UNSIGNED value{32767};
    MIXERCONTROLDETAILS details = volume.Details(&value);
    ASSERT_EQ(
        mixerSetControlDetails(volume.mixer, &details, MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE),
        MMSYSERR_NOERROR);
    EXPECT_EQ(GetMixer().MasterValue(), 32767u);
    // Cleared so that the 32767 found below can only have come from the mixer.
    value.dwValue = 0;
    ASSERT_EQ(mixerGetControlDetailsA(volume.mixer, &details,
                                      MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE),
              MMSYSERR_NOERROR);
    EXPECT_EQ(value.dwValue, 32767u);
    EXPECT_EQ(mixerClose(volume.mixer), MMSYSERR_NOERROR);
}

TEST_F(MixerTest, TheMultimediaMixerChecksHandlesAndRecords)
{
    HMIXER mixer = nullptr;
    EXPECT_EQ(mixerGetNumDevs(), 1u);
    // There is one device, so 0 is its number and 1 is already out of range.
    EXPECT_EQ(mixerOpen(&mixer, 1, 0, 0, 0), MMSYSERR_BADDEVICEID);
    ASSERT_EQ(mixerOpen(&mixer, 0, 0, 0, 0), MMSYSERR_NOERROR);
    MIXERLINEA line;
    // One byte short is enough for the record to be refused, even though the line type is valid.
    line.cbStruct = sizeof(line) - 1;
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    EXPECT_EQ(mixerGetLineInfoA(mixer, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE),
              MMSYSERR_INVALPARAM);
    line.cbStruct = sizeof(line);
    // With the size now right, the refusal comes from a type for which the mixer has no line.
    line.dwComponentType = 0x1009;
    EXPECT_EQ(mixerGetLineInfoA(mixer, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE),
              MIXERR_INVALLINE);
    MIXERCONTROLDETAILS_UNSIGNED value{};
    MIXERCONTROLDETAILS details;
    details.cbStruct = sizeof(details);
    // An id that belongs to no control; the other fields are filled in correctly so that they
    // cannot be the cause of the error.
    details.dwControlID = 7;
    details.cChannels = 1;
    details.cbDetails = sizeof(value);
    details.paDetails = &value;
    EXPECT_EQ(mixerGetControlDetailsA(mixer, &details, MIXER_OBJECTF_HMIXER), MIXERR_INVALCONTROL);
    EXPECT_EQ(mixerClose(mixer), MMSYSERR_NOERROR);
    EXPECT_EQ(mixerClose(mixer), MMSYSERR_INVALHANDLE);
    // The record still holds the unknown line type, yet the answer concerns the handle: handles
    // are checked before the records.
    EXPECT_EQ(mixerGetLineInfoA(mixer, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE),
              MMSYSERR_INVALHANDLE);
}

} // namespace
