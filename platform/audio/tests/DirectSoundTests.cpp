// The DirectSound stand-in through the mix: buffers and duplicates played, looped, panned,
// attenuated, pitched and stopped, with the mixed samples worked out by hand; the formats and
// calls refused; the primary buffer; the entry point of "dsound.dll".
#include "platform/audio/DirectSound.h"
#include "platform/audio/Mixer.h"
#include "platform/libraries/Library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using namespace Platform;

// A made-up handle that only has to be non-null, since SetCooperativeLevel refuses a null window.
HWND FakeWindow()
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x2000));
}

// Builds a PCM format whose derived fields agree: 2 channels of 16 bits give a block align of 4,
// and at 44100 frames per second 176400 bytes per second. The refusal test starts from such a
// format and spoils one field.
WAVEFORMATEX Format(int channels, int bits, DWORD rate)
{
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(channels);
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = static_cast<WORD>(bits);
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * rate;
    return format;
}

// Includes the volume, pan and frequency controls, without which the matching calls answer
// DSERR_CONTROLUNAVAIL.
constexpr DWORD kEffectFlags = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY |
                               DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;

// A device in pull mode: nothing is mixed until the test pulls frames.
class DirectSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the device is created, because creating one outside pull mode opens the SDL
        // output.
        SetAudioPullMode(true);
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
        ASSERT_EQ(ds->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override
    {
        // Buffers go before the device that made them. The counts below then prove that nothing
        // leaked, so a test that takes an extra reference must release it itself.
        for (IDirectSoundBuffer* buffer : buffers)
            buffer->Release();
        ds->Release();
        // Drops any injected failure a test left unused, so that it cannot strike the next test.
        ClearDirectSoundFailures();
        EXPECT_EQ(LiveSoundBufferCount(), 0);
        EXPECT_EQ(GetMixer().VoiceCount(), 0);
    }

    // A buffer holding the bytes, released by the fixture.
    IDirectSoundBuffer* Buffer(const WAVEFORMATEX& format, const std::vector<std::uint8_t>& bytes,
                               DWORD flags = kEffectFlags)
    {
        // The descriptor takes a pointer to a format that may be changed, so the const argument is
        // copied first.
        WAVEFORMATEX copy = format;
        DSBUFFERDESC desc;
        desc.dwSize = kDSBufferDescSize;
        desc.dwFlags = flags;
        desc.dwBufferBytes = static_cast<DWORD>(bytes.size());
        desc.lpwfxFormat = &copy;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        // EXPECT_EQ does not end the function, so a failed creation has to be stopped here before
        // the buffer is used.
        if (buffer == nullptr)
            return nullptr;
        void* p1 = nullptr;
        DWORD n1 = 0;
        // With the entire-buffer flag the length argument of 0 is not used; n1 comes back as the
        // whole size and so bounds the copy.
        EXPECT_EQ(buffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        std::memcpy(p1, bytes.data(), n1);
        EXPECT_EQ(buffer->Unlock(p1, n1, nullptr, 0), DS_OK);
        buffers.push_back(buffer);
        return buffer;
    }

    // Mono samples at the output rate by default, so that each source frame gives exactly one
    // mixed frame and the expected numbers can be read straight from the input.
    IDirectSoundBuffer* Mono16(const std::vector<std::int16_t>& samples, DWORD rate = kMixerOutputRate)
    {
        std::vector<std::uint8_t> bytes;
        for (std::int16_t s : samples)
        {
            // Low byte first, as 16-bit PCM is stored: -2000 is 0xF830 and becomes 0x30, 0xF8.
            bytes.push_back(static_cast<std::uint8_t>(s & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
        }
        return Buffer(Format(1, 16, rate), bytes);
    }

    // Duplicates are registered for release like any other buffer; a failed one is left out, as
    // there is nothing to release.
    IDirectSoundBuffer* Duplicate(IDirectSoundBuffer* original)
    {
        IDirectSoundBuffer* copy = nullptr;
        EXPECT_EQ(ds->DuplicateSoundBuffer(original, &copy), DS_OK);
        if (copy != nullptr)
            buffers.push_back(copy);
        return copy;
    }

    // The next frames of the mix: left and right interleaved.
    static std::vector<std::int16_t> Pull(std::size_t frames)
    {
        std::vector<std::int16_t> out(frames * 2);
        // Pulling is what moves time forward in these tests: playing positions advance by the
        // frames asked for and not by the clock.
        PullMixedFrames(out.data(), frames);
        return out;
    }

    // The left side of the next frames (for sounds that sound on both sides alike).
    static std::vector<std::int16_t> PullLeft(std::size_t frames)
    {
        std::vector<std::int16_t> both = Pull(frames);
        std::vector<std::int16_t> left;
        for (std::size_t i = 0; i < frames; ++i)
        {
            // Also checks that both sides agree, so a panned or truly stereo sound must be read
            // with Pull instead.
            EXPECT_EQ(both[2 * i], both[2 * i + 1]) << "frame " << i;
            left.push_back(both[2 * i]);
        }
        return left;
    }

    static DWORD Status(IDirectSoundBuffer* buffer)
    {
        DWORD status = 0;
        EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
        return status;
    }

    // Owned by the fixture from SetUp to TearDown.
    IDirectSound* ds = nullptr;
    // Each entry stands for one reference that TearDown gives back. A test that releases a buffer
    // early must take it out of the list first.
    std::vector<IDirectSoundBuffer*> buffers;
};

using Samples = std::vector<std::int16_t>;

TEST_F(DirectSoundTest, PlayedOnceItGivesItsSamplesThenSilenceAndStops)
{
    IDirectSoundBuffer* buffer = Mono16({1000, -2000, 3000, 4000});
    // These two silent frames must not use up any of the sound, which still starts at 1000 after
    // Play.
    EXPECT_EQ(PullLeft(2), (Samples{0, 0})) << "nothing plays before Play";
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING);
    EXPECT_EQ(PullLeft(6), (Samples{1000, -2000, 3000, 4000, 0, 0}));
    EXPECT_EQ(Status(buffer), 0u);
    // Starts at a value that cannot be right, so the check fails if the call writes nothing.
    DWORD play = 99;
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u) << "a sound that ran out goes back to its start";
    // Played again without a rewind, which shows that the return to the start is real and not just
    // reported.
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(PullLeft(2), (Samples{1000, -2000}));
}

TEST_F(DirectSoundTest, LoopingWrapsToTheStartAndStopKeepsThePosition)
{
    IDirectSoundBuffer* buffer = Mono16({1000, -2000, 3000, 4000});
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Status(buffer), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // Six frames from a four-frame loop: one full round and two more, leaving the position at
    // frame 2.
    EXPECT_EQ(PullLeft(6), (Samples{1000, -2000, 3000, 4000, 1000, -2000}));
    ASSERT_EQ(buffer->Stop(), DS_OK);
    EXPECT_EQ(Status(buffer), 0u);
    DWORD play = 0;
    DWORD write = 0;
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 4u) << "two 2-byte frames in";
    EXPECT_EQ(write, 4u);
    // Silence while stopped must not move the position; the next Play goes on at 3000, the frame
    // after the last one heard.
    EXPECT_EQ(PullLeft(2), (Samples{0, 0}));
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    EXPECT_EQ(PullLeft(3), (Samples{3000, 4000, 1000}));
    // Positions are in bytes, so 2 is frame 1 of this 16-bit mono data.
    ASSERT_EQ(buffer->SetCurrentPosition(2), DS_OK);
    EXPECT_EQ(PullLeft(2), (Samples{-2000, 3000}));
}

// At half the output rate every source frame gives two: itself and the midpoint to the next,
// (s1 - s0) * 16384 >> 15; the last frame is held, as nothing follows it.
TEST_F(DirectSoundTest, SlowerRatesAreInterpolatedBetweenFrames)
{
    IDirectSoundBuffer* buffer = Mono16({0, 1000, 3000, -1001}, 22050);
    buffer->Play(0, 0, 0);
    // The pair 3000, -1001 shows the rounding: the difference is -4001, half of it is -2000.5, and
    // the arithmetic shift rounds down to -2001, giving 999.
    EXPECT_EQ(PullLeft(10), (Samples{0, 500, 1000, 2000, 3000, 999, -1001, -1001, 0, 0}));
}

TEST_F(DirectSoundTest, LoopingInterpolatesFromTheLastFrameToTheFirst)
{
    IDirectSoundBuffer* buffer = Mono16({100, 300}, 22050);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    // In a loop the last frame does have a successor, the first one: between 300 and 100 comes
    // 200, where a single pass would hold 300.
    EXPECT_EQ(PullLeft(6), (Samples{100, 200, 300, 200, 100, 200}));
}

TEST_F(DirectSoundTest, FrequencyChangesThePitch)
{
    IDirectSoundBuffer* buffer = Mono16({10, 20, 30, 40, 50}, 22050);
    DWORD frequency = 0;
    ASSERT_EQ(buffer->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 22050u);
    // Twice the output rate: every second frame.
    ASSERT_EQ(buffer->SetFrequency(88200), DS_OK);
    buffer->Play(0, 0, 0);
    // The step is two source frames per output frame: indexes 0, 2 and 4, after which the data has
    // run out.
    EXPECT_EQ(PullLeft(4), (Samples{10, 30, 50, 0}));
    // Back to the format's own rate.
    ASSERT_EQ(buffer->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    buffer->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 22050u);
    // Frequencies outside the range are refused, whereas volume and pan are clamped to theirs.
    EXPECT_EQ(buffer->SetFrequency(DSBFREQUENCY_MIN - 1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetFrequency(DSBFREQUENCY_MAX + 1), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->SetFrequency(DSBFREQUENCY_MAX), DS_OK);
}

// Gains are round(10^(a / 2000) * 65536) and a sample s gives (s * gain) >> 16:
// -2000 is 0.1 (6554), -600 is 0.501187 (32846).
TEST_F(DirectSoundTest, VolumeAndPanAttenuateInHundredthsOfADecibel)
{
    // The settings of one case, in hundredths of a decibel, and the sample expected on each side
    // from an input of 10000.
    struct Case
    {
        LONG volume;
        LONG pan;
        std::int16_t left;
        std::int16_t right;
    };
    // Pan weakens the side it moves away from and leaves the other alone, and its loss adds to the
    // volume's. For volume -1400 and pan 600 the left side gets -2000, hence 1000, while the right
    // keeps -1400: 10000 * 13076 >> 16 is 1995. The last three cases go past the ranges and must
    // sound like the nearest limit.
    const Case cases[] = {
        {0, 0, 10000, 10000},  {-2000, 0, 1000, 1000}, {-10000, 0, 0, 0},      {0, 10000, 0, 10000},
        {0, -10000, 10000, 0}, {0, -600, 10000, 5011}, {0, 600, 5011, 10000},  {-1400, 600, 1000, 1995},
        {0, 25000, 0, 10000},  {-30000, 0, 0, 0},      {500, 0, 10000, 10000},
    };
    IDirectSoundBuffer* buffer = Mono16({10000, 10000});
    for (const Case& c : cases)
    {
        ASSERT_EQ(buffer->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(buffer->SetPan(c.pan), DS_OK);
        // One frame of two is pulled per case, so the sound is still under way; the rewind here
        // and the stop below give every case the same start.
        buffer->SetCurrentPosition(0);
        buffer->Play(0, 0, 0);
        Samples frame = Pull(1);
        EXPECT_EQ(frame, (Samples{c.left, c.right})) << "volume " << c.volume << " pan " << c.pan;
        buffer->Stop();
    }
    LONG value = 0;
    // Reading the values back shows that the clamped number is what is stored, not just what is
    // applied to the mix.
    buffer->SetPan(-25000);
    buffer->GetPan(&value);
    EXPECT_EQ(value, -10000) << "pan is clamped to its range";
    buffer->SetVolume(500);
    buffer->GetVolume(&value);
    EXPECT_EQ(value, 0) << "volume is clamped to its range";
}

TEST_F(DirectSoundTest, VoicesAddUpAndClipAtTheSixteenBitRange)
{
    IDirectSoundBuffer* a = Mono16({20000, -20000, 100});
    IDirectSoundBuffer* b = Mono16({20000, -20000, -300});
    a->Play(0, 0, 0);
    b->Play(0, 0, 0);
    // The sums are 40000, -40000 and -200. The first two are held at the 16-bit limits instead of
    // wrapping round, and the third shows that ordinary sums are untouched.
    EXPECT_EQ(PullLeft(3), (Samples{32767, -32768, -200}));
}

TEST_F(DirectSoundTest, EightBitAndStereoDataAreRead)
{
    // Unsigned 8-bit: 128 is silence.
    IDirectSoundBuffer* eight = Buffer(Format(1, 8, kMixerOutputRate), {128, 255, 0, 129});
    eight->Play(0, 0, 0);
    // Each byte becomes (b - 128) * 256: 255 gives 127 * 256 = 32512, 0 gives -32768 and 129 gives
    // 256.
    EXPECT_EQ(PullLeft(4), (Samples{0, 32512, -32768, 256}));

    // Stereo 16-bit frames (100, -100), (-200, 200).
    IDirectSoundBuffer* stereo =
        Buffer(Format(2, 16, kMixerOutputRate), {100, 0, 0x9C, 0xFF, 0x38, 0xFF, 200, 0});
    stereo->Play(0, 0, 0);
    EXPECT_EQ(Pull(3), (Samples{100, -100, -200, 200, 0, 0}));
    stereo->SetPan(10000);
    stereo->Play(0, 0, 0);
    // Full right pan silences the left channel of stereo data and does not fold it into the right,
    // which keeps its own samples.
    EXPECT_EQ(Pull(2), (Samples{0, -100, 0, 200}));
}

TEST_F(DirectSoundTest, DuplicatesShareTheDataAndPlayOnTheirOwn)
{
    IDirectSoundBuffer* original = Mono16({1000, 2000, 3000});
    original->SetVolume(-2000);
    // Differs from the data's own rate so that the copy can be seen to inherit it; both settings
    // are put back on the copy before it is played.
    original->SetFrequency(88200);
    IDirectSoundBuffer* copy = Duplicate(original);
    ASSERT_NE(copy, nullptr);
    LONG volume = 0;
    DWORD frequency = 0;
    copy->GetVolume(&volume);
    copy->GetFrequency(&frequency);
    EXPECT_EQ(volume, -2000) << "a duplicate starts with the original's settings";
    EXPECT_EQ(frequency, 88200u);
    copy->SetVolume(0);
    copy->SetFrequency(DSBFREQUENCY_ORIGINAL);

    // A write through the original shows in the duplicate.
    void* p1 = nullptr;
    DWORD n1 = 0;
    // Offset 2, length 2 covers the second sample, 2000. Only its low byte is changed below.
    ASSERT_EQ(original->Lock(2, 2, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    static_cast<std::uint8_t*>(p1)[0] = 0x10; // 2000 = 0x07D0 -> 0x0710 = 1808
    original->Unlock(p1, n1, nullptr, 0);

    copy->Play(0, 0, 0);
    EXPECT_EQ(Status(original), 0u) << "playing a duplicate leaves the original alone";
    // The copy plays at full volume and at its own rate, although the original is still set to a
    // tenth and double speed: settings are separate once copied.
    EXPECT_EQ(PullLeft(3), (Samples{1000, 1808, 3000}));
    EXPECT_EQ(Status(copy), 0u) << "a sound that ends with the pass stops with it";

    // The data outlives the original.
    buffers.erase(buffers.begin());
    original->Release();
    copy->Play(0, 0, 0);
    EXPECT_EQ(PullLeft(1), (Samples{1000}));
}

TEST_F(DirectSoundTest, LocksWrapAndAreCheckedOnUnlock)
{
    IDirectSoundBuffer* buffer = Mono16({1, 2, 3, 4});
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    // The buffer has 8 bytes, so 4 bytes from offset 6 split into bytes 6 and 7 and then 0 and 1.
    // The second part starts at the buffer's start, which is why the pointers lie 6 apart.
    ASSERT_EQ(buffer->Lock(6, 4, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 2u);
    EXPECT_EQ(n2, 2u);
    EXPECT_EQ(static_cast<std::uint8_t*>(p1) - static_cast<std::uint8_t*>(p2), 6);
    void* again = nullptr;
    EXPECT_EQ(buffer->Lock(0, 2, &again, &n1, nullptr, nullptr, 0), DSERR_INVALIDCALL) << "locked already";
    int foreign = 0;
    // A refused unlock leaves the lock in place, as the correct one that follows still succeeds.
    EXPECT_EQ(buffer->Unlock(&foreign, 2, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Unlock(p1, 2, p2, 2), DS_OK);
    EXPECT_EQ(buffer->Unlock(p1, 2, p2, 2), DSERR_INVALIDPARAM) << "not locked";
    // Offsets run from 0 to 7 here, so 8 is the first one refused.
    EXPECT_EQ(buffer->Lock(8, 1, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM) << "offset past the end";
    EXPECT_EQ(buffer->Lock(6, 4, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM)
        << "wrap without a second part";
}

TEST_F(DirectSoundTest, FormatsAndSizesTheMixerCannotPlayAreRefused)
{
    // One description the device must refuse, with the result it must give; the text names the
    // case in a failure message.
    struct Case
    {
        const char* what;
        WAVEFORMATEX format;
        DWORD bytes;
        HRESULT result;
    };
    WAVEFORMATEX floatFormat = Format(1, 16, 22050);
    floatFormat.wFormatTag = 3;
    WAVEFORMATEX badAlign = Format(2, 16, 22050);
    // Two 16-bit channels need a block align of 4.
    badAlign.nBlockAlign = 2;
    WAVEFORMATEX badRate = Format(1, 16, 22050);
    // Mono 16-bit data at 22050 frames per second takes 44100 bytes per second, twice this.
    badRate.nAvgBytesPerSec = 22050;
    // Faults in the format and faults in the size have different codes. The sizes and rates lie
    // just outside their limits, so an off-by-one in a bound would show.
    const Case cases[] = {
        {"float samples", floatFormat, 64, DSERR_BADFORMAT},
        {"three channels", Format(3, 16, 22050), 64, DSERR_BADFORMAT},
        {"24-bit samples", Format(1, 24, 22050), 64, DSERR_BADFORMAT},
        {"rate too low", Format(1, 16, 99), 64, DSERR_BADFORMAT},
        {"rate too high", Format(1, 16, 100001), 64, DSERR_BADFORMAT},
        {"block align", badAlign, 64, DSERR_BADFORMAT},
        {"byte rate", badRate, 64, DSERR_BADFORMAT},
        {"too small", Format(1, 16, 22050), DSBSIZE_MIN - 1, DSERR_INVALIDPARAM},
        {"too big", Format(1, 16, 22050), DSBSIZE_MAX + 1, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases)
    {
        WAVEFORMATEX format = c.format;
        DSBUFFERDESC desc;
        desc.dwSize = kDSBufferDescSize;
        desc.dwFlags = kEffectFlags;
        desc.dwBufferBytes = c.bytes;
        desc.lpwfxFormat = &format;
        // Deliberately not null, so that the check below proves a failed call clears the caller's
        // pointer.
        IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(1);
        EXPECT_EQ(ds->CreateSoundBuffer(&desc, &buffer, nullptr), c.result) << c.what;
        EXPECT_EQ(buffer, nullptr) << c.what;
    }
}

TEST_F(DirectSoundTest, ControlsNeedTheirFlags)
{
    // Made without any control flag. Reading a setting is refused just as changing it is, while
    // playing needs no such flag.
    IDirectSoundBuffer* plain = Buffer(Format(1, 16, 22050), {0, 0, 0, 0}, DSBCAPS_STATIC);
    LONG value = 0;
    DWORD frequency = 0;
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(11025), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetVolume(&value), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->GetFrequency(&frequency), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->Play(0, 0, 0), DS_OK);
}

TEST_F(DirectSoundTest, ThePrimaryBufferTakesAFormatAtPriorityLevel)
{
    DSBUFFERDESC desc;
    desc.dwSize = kDSBufferDescSize;
    // Neither a size nor a format is given: a primary buffer takes its format later, through
    // SetFormat.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    IDirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &primary, nullptr), DS_OK);
    buffers.push_back(primary);
    WAVEFORMATEX format = Format(2, 16, 44100);
    EXPECT_EQ(primary->SetFormat(&format), DS_OK);
    WAVEFORMATEX read;
    DWORD written = 0;
    // The first call passes no record and asks just for the size needed; the second passes that
    // size as the room available.
    ASSERT_EQ(primary->GetFormat(nullptr, 0, &written), DS_OK);
    EXPECT_EQ(written, kWaveFormatExSize);
    ASSERT_EQ(primary->GetFormat(&read, written, &written), DS_OK);
    EXPECT_EQ(read.nSamplesPerSec, 44100u);
    EXPECT_EQ(read.nBlockAlign, 4);
    IDirectSoundBuffer* copy = nullptr;
    EXPECT_EQ(ds->DuplicateSoundBuffer(primary, &copy), DSERR_INVALIDCALL);

    // Lowering the level from the fixture's priority takes away the right to set the format, even
    // on a primary buffer that already exists.
    ASSERT_EQ(ds->SetCooperativeLevel(FakeWindow(), DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);

    // The same descriptor with a size added, so the size is the one difference from the creation
    // that succeeded.
    desc.dwBufferBytes = 64;
    IDirectSoundBuffer* wrong = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&desc, &wrong, nullptr), DSERR_INVALIDPARAM) << "a primary has no size";
}

TEST_F(DirectSoundTest, GetFormatFillsOnlyTheRoomGiven)
{
    IDirectSoundBuffer* buffer = Mono16({0, 0}, 11025);
    WAVEFORMATEX read;
    // A marker value: 4 bytes of room cover the format tag and the channel count, 2 bytes each,
    // and must stop short of this field.
    read.nSamplesPerSec = 7;
    DWORD written = 0;
    ASSERT_EQ(buffer->GetFormat(&read, 4, &written), DS_OK);
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(read.nChannels, 1);
    EXPECT_EQ(read.nSamplesPerSec, 7u) << "past the room given";
}

TEST_F(DirectSoundTest, InjectedFailuresComeBackOnce)
{
    IDirectSoundBuffer* buffer = Mono16({0, 0});
    // The last argument is the number of calls let through first: with 1, the first duplicate
    // works, the second fails and the third works again.
    FailDirectSoundCall("DuplicateSoundBuffer", DSERR_OUTOFMEMORY, 1);
    EXPECT_NE(Duplicate(buffer), nullptr);
    IDirectSoundBuffer* copy = reinterpret_cast<IDirectSoundBuffer*>(1);
    EXPECT_EQ(ds->DuplicateSoundBuffer(buffer, &copy), DSERR_OUTOFMEMORY);
    EXPECT_EQ(copy, nullptr);
    EXPECT_NE(Duplicate(buffer), nullptr);
}

TEST_F(DirectSoundTest, CallsWithBadArgumentsAreRefused)
{
    IDirectSound* other = nullptr;
    GUID device{1, 2, 3, {4}};
    // A device GUID that is not null is refused, as is an outer object for aggregation in the next
    // call.
    EXPECT_EQ(DirectSoundCreate(&device, &other, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(DirectSoundCreate(nullptr, &other, reinterpret_cast<IUnknown*>(ds)), DSERR_NOAGGREGATION);
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_INVALIDPARAM);
    EXPECT_EQ(ds->SetCooperativeLevel(FakeWindow(), 9), DSERR_INVALIDPARAM);
    IDirectSoundBuffer* buffer = Mono16({0, 0});
    EXPECT_EQ(buffer->Play(1, 0, 0), DSERR_INVALIDPARAM);
    // The two samples take 4 bytes, so position 4 is one past the last valid byte.
    EXPECT_EQ(buffer->SetCurrentPosition(4), DSERR_INVALIDPARAM);
    void* object = nullptr;
    EXPECT_EQ(buffer->QueryInterface(IID_IDirectSound, &object), DSERR_NOINTERFACE);
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSoundBuffer, &object), DS_OK);
    // A successful QueryInterface adds a reference; without this release the buffer would outlive
    // TearDown and fail its count.
    static_cast<IDirectSoundBuffer*>(object)->Release();
}

TEST(DirectSoundLibrary, TheEntryPointIsFoundByName)
{
    HMODULE module = LoadLibraryA("dsound.dll");
    ASSERT_NE(module, nullptr);
    // The name must lead to the same function that the program links directly, so both routes
    // create the same kind of device.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "DirectSoundCreate")),
              reinterpret_cast<void*>(&DirectSoundCreate));
    FreeLibrary(module);
}

// With frames left to SDL, the device opens on the dummy driver (as the tests run) and closes
// with the last device.
TEST(DirectSoundOutput, TheFirstDeviceOpensSdlAudioAndTheLastClosesIt)
{
    // This test stands outside the fixture because it needs the real output path, not pull mode.
    SetAudioPullMode(false);
    IDirectSound* first = nullptr;
    IDirectSound* second = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &first, nullptr), DS_OK);
    EXPECT_TRUE(GetMixer().HasDevice());
    ASSERT_EQ(DirectSoundCreate(nullptr, &second, nullptr), DS_OK);
    first->Release();
    // The output is shared and counted: releasing the first device must not close it under the
    // second.
    EXPECT_TRUE(GetMixer().HasDevice());
    second->Release();
    EXPECT_FALSE(GetMixer().HasDevice());
    // Pull mode is a setting of the whole process, so it is turned back on before the test ends.
    SetAudioPullMode(true);
}

} // namespace
