// The music players over the project's own "bass.dll" and "fmod.dll" (built beside the tests):
// fades through the updates, looping and stopping, modules written by the test, sample songs and
// their decoded copies, switching players, ".mp3" effects through FMOD, and running without
// the libraries. What is heard is read from the mixer, pulled by hand.
#include "framework/sound/BassInstance.h"
#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/FModMusicInterface.h"
#include "framework/sound/FmodInstance.h"
#include "framework/sound/tests/support/MusicFileFixtures.h"
#include "framework/sound/tests/support/SoundFileFixtures.h"
#include "platform/libraries/Library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace
{

using namespace SoundTesting;
using Samples = std::vector<std::int16_t>;

// Plays real files through the music players and judges them by the samples that come out of the
// mixer. A test writes or copies a file into its scratch folder, loads it under an id, starts it,
// steps fades with Update and then takes frames with Pull, which Peak and Left boil down to a
// loudness or one side. Pulling moves playback on, so the number of frames taken earlier decides
// what a later check hears. Players have to be gone before TearDown, which checks that gBASS and
// gFMOD are null again, and the FMOD tests need a DSoundManager made before their player.
const Platform::HWND kWindow = reinterpret_cast<Platform::HWND>(std::uintptr_t(0x3000));

// Both sides of the next frames.
Samples Pull(std::size_t frames)
{
    // Frames are interleaved, left then right, so n frames need 2n samples.
    Samples both(frames * 2);
    Platform::PullMixedFrames(both.data(), frames);
    return both;
}

int Peak(const Samples& samples)
{
    // The maximum is kept as an int because the magnitude of -32768 does not fit in 16 bits.
    int peak = 0;
    for (std::int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    return peak;
}

Samples Left(const Samples& both)
{
    Samples left;
    for (std::size_t i = 0; i < both.size(); i += 2)
        left.push_back(both[i]);
    return left;
}

// A mono WAV at the output rate: value v for frames frames.
std::string Steady(std::int16_t v, std::size_t frames)
{
    // The parentheses matter: with braces this would ask for a list of two samples instead of
    // frames copies of v.
    return Wav(Samples(frames, v));
}

// A mono WAV at the output rate counting up: 100, 200, ...
std::string Ramp(std::size_t frames)
{
    // Each sample tells its own position: frame i holds 100 * (i + 1). Up to 327 frames fit, since
    // 328 would need 32800, above the 16-bit limit of 32767.
    Samples samples;
    for (std::size_t i = 0; i < frames; ++i)
        samples.push_back(static_cast<std::int16_t>(100 * (i + 1)));
    return Wav(samples);
}

class MusicTest : public ScratchFolderTest
{
protected:
    void TearDown() override
    {
        ScratchFolderTest::TearDown();
        // The library folder is shared by the whole program and one test points it elsewhere, so
        // it is set again after each test.
        Platform::SetLibraryFolder("");
        EXPECT_EQ(Vesk::gBASS, nullptr) << "every player let its library go";
        EXPECT_EQ(Vesk::gFMOD, nullptr);
    }

    void Write(const std::string& relative, const std::string& bytes) { folder.Write(relative, bytes); }
};

// ---- BASS ----

TEST_F(MusicTest, BassFadesAStreamInOverAHundredUpdatesAtStepOneHundredth)
{
    // All samples are equal, so the peak depends on the volume alone and not on where in the song
    // the pull falls.
    Write("music/calm.wav", Steady(10000, 4000));
    Vesk::BassMusicInterface music(kWindow);
    ASSERT_TRUE(music.HasLibrary());
    ASSERT_TRUE(music.LoadMusic(1, "music\\calm.wav"));
    music.FadeIn(1, 0, 0.01, false);
    EXPECT_TRUE(music.IsPlaying(1));
    EXPECT_EQ(Peak(Pull(64)), 0) << "a fade in starts from silence";

    for (int update = 1; update <= 100; ++update)
    {
        music.Update();
        const Vesk::BassMusicInfo* song = music.FindSong(1);
        if (update == 50)
        {
            // The library gets trunc(volume * 100): 49 or 50, as the sum of the steps rounds.
            const int heard = Peak(Pull(64));
            // At 49 or 50 percent the sample 10000 is heard as 4900 or 5000, so a tolerance of 101
            // takes in both with one to spare.
            EXPECT_NEAR(heard, 5000, 101) << "half way, half as loud";
        }
        // The hundredth update reaches the cap and clears the step, so a running fade can be
        // expected for the first 99 only.
        if (update < 100)
        {
            EXPECT_NE(song->fade.step, 0.0) << update;
        }
    }
    const Vesk::BassMusicInfo* song = music.FindSong(1);
    EXPECT_DOUBLE_EQ(song->fade.volume, 1.0);
    EXPECT_EQ(song->fade.step, 0.0) << "the fade ends at the cap";
    EXPECT_EQ(Peak(Pull(64)), 10000);
    music.Update();
    EXPECT_DOUBLE_EQ(music.FindSong(1)->fade.volume, 1.0) << "and stays there";
}

TEST_F(MusicTest, BassLoopsAStreamAndStopsIt)
{
    Write("ramp.wav", Ramp(100));
    Vesk::BassMusicInterface music(kWindow);
    ASSERT_TRUE(music.LoadMusic(4, "ramp.wav"));
    music.PlayMusic(4, 0, false);
    // 250 frames are two and a half rounds of the 100-frame file: frame 100 is 100 again and frame
    // 249 is 5000. A gap or a repeated frame at the join would shift all that follows.
    Samples heard = Left(Pull(250));
    for (std::size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], 100 * (int(i % 100) + 1)) << "frame " << i << ": round and round";
    EXPECT_TRUE(music.IsPlaying(4));

    music.StopMusic(4);
    EXPECT_FALSE(music.IsPlaying(4));
    EXPECT_EQ(Peak(Pull(200)), 0) << "stopped is silent";

    // Played once, it ends by itself.
    music.PlayMusic(4, 0, true);
    heard = Left(Pull(100));
    EXPECT_EQ(heard.front(), 100);
    EXPECT_EQ(heard.back(), 10000);
    // The pull before took exactly the 100 frames there are, so it takes a further one to run past
    // the end and have the song count as stopped.
    Pull(64);
    EXPECT_FALSE(music.IsPlaying(4));
    EXPECT_EQ(Peak(Pull(64)), 0);

    // Offsets are bytes of the decoded data: 2 a frame here.
    music.PlayMusic(4, 100, true);
    // Byte 100 is frame 50 counting from 0, which the ramp gives the value 100 * 51 = 5100.
    EXPECT_EQ(Left(Pull(1)).front(), 5100);
}

TEST_F(MusicTest, BassPausesResumesAndFadesOutToAStop)
{
    Write("calm.wav", Steady(8000, 1000));
    Vesk::BassMusicInterface music(kWindow);
    ASSERT_TRUE(music.LoadMusic(1, "calm.wav"));
    music.PlayMusic(1, 0, false);
    music.PauseAllMusic();
    EXPECT_FALSE(music.IsPlaying(1));
    EXPECT_EQ(Peak(Pull(64)), 0);
    music.ResumeAllMusic();
    EXPECT_EQ(Peak(Pull(64)), 8000);

    music.SetSongMaxVolume(1, 0.5);
    EXPECT_EQ(Peak(Pull(64)), 4000) << "a lower cap lowers the song at once";

    // The fade starts from the cap of 0.5, so the updates give 0.25 (a peak of 2000), then exactly
    // 0, then a step below 0 that stops the song. These values are exact in binary; a speed such
    // as 0.1 could reach the end at a different update.
    music.FadeOut(1, true, 0.25);
    music.Update();
    EXPECT_EQ(Peak(Pull(64)), 2000);
    music.Update();
    EXPECT_TRUE(music.IsPlaying(1)) << "silent, but not yet below 0";
    music.Update();
    EXPECT_FALSE(music.IsPlaying(1)) << "stopped at the update that would go below 0";
    EXPECT_EQ(music.FindSong(1)->fade.volume, 0.0);

    // A silent song is not faded again; FadeOutAll sets every song's step.
    music.FadeOut(1, false, 0.1);
    EXPECT_EQ(music.FindSong(1)->fade.step, 0.0);
    music.FadeOutAll(false, 0.1);
    // The speed is given as a positive number and kept as a signed step, negative for a fade out.
    EXPECT_EQ(music.FindSong(1)->fade.step, -0.1);
}

TEST_F(MusicTest, BassFadesWithoutASpeedEndAtOnce)
{
    Write("calm.wav", Steady(8000, 1000));
    Vesk::BassMusicInterface music(kWindow);
    ASSERT_TRUE(music.LoadMusic(1, "calm.wav"));
    // Update is not called in this loop, so the full volume, the silence and the stop all have to
    // come from FadeIn and FadeOut themselves. Zero or a negative speed would otherwise give a
    // fade that never arrives.
    for (double speed : {0.0, -0.5})
    {
        music.FadeIn(1, 0, speed, false);
        EXPECT_DOUBLE_EQ(music.FindSong(1)->fade.volume, 1.0) << speed;
        EXPECT_EQ(Peak(Pull(64)), 8000) << speed;
        music.FadeOut(1, true, speed);
        EXPECT_EQ(music.FindSong(1)->fade.volume, 0.0) << speed;
        EXPECT_FALSE(music.IsPlaying(1)) << speed;
    }
}

TEST_F(MusicTest, BassPlaysAModuleFromTheOrderAsked)
{
    Write("music/tune.mod", MusicTesting::TinyModule(2));
    Vesk::BassMusicInterface music(kWindow);
    ASSERT_TRUE(music.LoadMusic(2, "music\\tune.mod"));
    // Kept in a local because the song entry is gone after UnloadMusic, while the checks at the
    // end still need the number.
    const std::uint32_t handle = music.FindSong(2)->musicHandle;
    ASSERT_NE(handle, 0u) << "any extension but the three stream kinds is a module";
    EXPECT_EQ(Vesk::gBASS->BASS_MusicGetOrders(handle), 2u);

    music.PlayMusic(2, 1, false);
    // The order is in the low 16 bits of the position. The upper bits hold the place within the
    // order and may have moved on, so they are masked off.
    EXPECT_EQ(Vesk::gBASS->BASS_MusicGetOrderPosition(handle) & 0xFFFF, 1u);
    // 4410 frames are a tenth of a second. The limit of 500 only separates sound from silence,
    // since the exact samples of a module are not what is tested.
    EXPECT_GT(Peak(Pull(4410)), 500) << "the module sounds";
    EXPECT_TRUE(music.IsPlaying(2));

    music.SetVolume(0.0);
    EXPECT_EQ(Peak(Pull(512)), 0) << "the master music volume reaches modules";
    music.SetVolume(1.0);
    music.PauseMusic(2);
    EXPECT_EQ(Peak(Pull(512)), 0);
    music.ResumeMusic(2);
    EXPECT_GT(Peak(Pull(512)), 500);
    music.StopMusic(2);
    EXPECT_EQ(Peak(Pull(512)), 0);

    music.UnloadMusic(2);
    EXPECT_EQ(music.FindSong(2), nullptr);
    EXPECT_EQ(Vesk::gBASS->BASS_ChannelIsActive(handle), Vesk::BASS_ACTIVE_STOPPED);
    // This reads the error left by the BASS_ChannelIsActive call just above, so no other BASS call
    // may come between the two.
    EXPECT_EQ(Vesk::gBASS->BASS_ErrorGetCode(), Vesk::BASS_ERROR_HANDLE) << "its handle is freed";
}

TEST_F(MusicTest, BassTellsStreamsFromModulesByTheLowerCaseExtension)
{
    // The file is stored as "Tone.OGG" and asked for as "tone.ogg", so the load also depends on
    // names being matched whatever their case.
    std::filesystem::copy_file(FixturePath("ogg/tone-stereo-44100.ogg"), folder.Path() / "Tone.OGG");
    Write("noextension", MusicTesting::TinyModule(1));
    Write("fake.ogg", "not a stream at all");
    Vesk::BassMusicInterface music(kWindow);
    ASSERT_TRUE(music.LoadMusic(1, "tone.ogg"));
    EXPECT_NE(music.FindSong(1)->streamHandle, 0u) << "\".OGG\" is a stream";
    ASSERT_TRUE(music.LoadMusic(2, "noextension"));
    EXPECT_NE(music.FindSong(2)->musicHandle, 0u);
    // The name makes this a stream, and its contents then fail to open as one. Both failures use
    // id 3, so the one lookup below covers them.
    EXPECT_FALSE(music.LoadMusic(3, "fake.ogg"));
    EXPECT_FALSE(music.LoadMusic(3, "missing.mod"));
    EXPECT_EQ(music.FindSong(3), nullptr) << "nothing is registered for a file that does not load";

    music.PlayMusic(1, 0, false);
    EXPECT_GT(Peak(Pull(2048)), 1000) << "the Ogg Vorbis stream sounds";

    // A second file under a taken id keeps the first song, and its own handle is freed.
    const std::uint32_t kept = music.FindSong(2)->musicHandle;
    // True here does not mean that the new file is the song: id 2 is still the module, and its
    // stream handle stays 0.
    ASSERT_TRUE(music.LoadMusic(2, "tone.ogg"));
    EXPECT_EQ(music.FindSong(2)->musicHandle, kept);
    EXPECT_EQ(music.FindSong(2)->streamHandle, 0u);
}

TEST_F(MusicTest, BassPlaysOggUnderEitherNameAndAChainAsFarAsItsFirstFormat)
{
    const std::string mono = ReadFixture("ogg/tone-mono-22050.ogg");
    Write("tone.oga", mono);
    // A chain (links of their own serial numbers) whose second link is in another format ends
    // where that link begins.
    Write("chain.ogg", ReadFixture("ogg/chain-mono-then-stereo.ogg"));
    Vesk::BassMusicInterface music(kWindow);
    ASSERT_TRUE(music.LoadMusic(1, "tone.oga"));
    ASSERT_NE(music.FindSong(1)->streamHandle, 0u) << "\".oga\" is a stream";
    ASSERT_TRUE(music.LoadMusic(2, "chain.ogg"));
    const std::uint32_t chain = music.FindSong(2)->streamHandle;
    ASSERT_NE(chain, 0u);
    ASSERT_NE(Vesk::gBASS, nullptr);
    // The expected length comes from the mono tone alone, so the chain's first link has to play
    // for as long as that file. Counting the second link too would make the chain longer.
    const std::uint64_t single = Vesk::gBASS->BASS_ChannelGetLength(music.FindSong(1)->streamHandle);
    EXPECT_GT(single, 0u);
    EXPECT_EQ(Vesk::gBASS->BASS_ChannelGetLength(chain), single) << "the length is what plays";
}

// ---- FMOD ----

class FmodMusicTest : public MusicTest
{
protected:
    // The sound manager starts FMOD's output, as the application makes it before the player.
    void SetUp() override
    {
        MusicTest::SetUp();
        effects = std::make_unique<Vesk::DSoundManager>(kWindow, true);
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use gFMOD
        // without checking it.
        ASSERT_NE(Vesk::gFMOD, nullptr);
    }
    void TearDown() override
    {
        // The manager keeps FMOD loaded, so it has to go before the base TearDown checks that
        // gFMOD is null.
        effects.reset();
        MusicTest::TearDown();
    }
    std::unique_ptr<Vesk::DSoundManager> effects;
};

TEST_F(FmodMusicTest, AModuleFadesInLoopsAndStops)
{
    Write("tune.it.mod", MusicTesting::TinyModule(2));
    Vesk::FModMusicInterface music;
    ASSERT_TRUE(music.LoadMusic(1, "tune.it.mod"));
    EXPECT_FALSE(music.LoadMusic(2, "missing.mod"));
    music.FadeIn(1, Vesk::MusicInterface::kNoOffset, 0.01, false);
    EXPECT_TRUE(music.IsPlaying(1));
    EXPECT_EQ(Peak(Pull(512)), 0) << "from silence";
    for (int update = 0; update < 100; ++update)
        music.Update();
    EXPECT_DOUBLE_EQ(music.FindSong(1)->fade.volume, 1.0);
    EXPECT_GT(Peak(Pull(4410)), 500);
    music.PauseMusic(1);
    EXPECT_EQ(Peak(Pull(512)), 0);
    music.ResumeMusic(1);
    EXPECT_GT(Peak(Pull(512)), 500);
    // From 1.0 at 0.5 an update, the volume goes to 0.5, then 0, and the third update stops the
    // song. Two updates would leave it silent but still playing.
    music.FadeOut(1, true, 0.5);
    music.Update();
    music.Update();
    music.Update();
    EXPECT_FALSE(music.IsPlaying(1));
    EXPECT_EQ(Peak(Pull(512)), 0);
}

TEST_F(FmodMusicTest, SampleSongsPlayOnTheirIdsChannelAndKeepACurrentDecodedCopy)
{
    std::filesystem::create_directories(folder.Path() / "music");
    std::filesystem::copy_file(FixturePath("ogg/tone-mono-22050.ogg"), folder.Path() / "music" / "tone.ogg");
    {
        // The block ends the player's life before the next part, so what the later players find
        // can only come from the copy on disk.
        Vesk::FModMusicInterface music;
        ASSERT_TRUE(music.LoadSampleMusic(3, "music\\tone", true));
        music.PlayMusic(3, 0, true);
        EXPECT_NE(Vesk::gFMOD->FSOUND_IsPlaying(3), 0) << "song 3 plays on channel 3";
        EXPECT_GT(Peak(Pull(2048)), 100);
        // One second of output, while the tone lasts about 4000 frames, so a sample that played
        // once would have ended long before.
        Pull(22050 * 2); // longer than the tone: the sample loops as registered, whatever noLoop said
        EXPECT_TRUE(music.IsPlaying(3));
        music.StopMusic(3);
        EXPECT_EQ(Vesk::gFMOD->FSOUND_IsPlaying(3), 0);
    }
    // The source's own extension stays in the name, which keeps this copy apart from "tone.wav",
    // the name an effect called "music\tone" would be cached under.
    const std::string copy = "data\\cached\\music\\tone.ogg.wav";
    EXPECT_EQ(Vesk::FModMusicInterface::CachedCopyName("music\\tone"), copy);
    ASSERT_TRUE(Vesk::CachedCopyIsCurrent(copy)) << "the decoded copy names its source";

    // A current copy is what the next load plays: here one of a steady 7000.
    const std::string source = "music\\tone.ogg";
    const Samples steady(4000, 7000);
    // 8000 is a size in bytes: 4000 mono frames of 2 bytes each. The source has to exist already,
    // because the copy is stamped with it and counts as current only while the two agree.
    ASSERT_TRUE(Vesk::WriteCachedWave(copy, source, 1, 44100, 16, steady.data(), 8000, 0));
    {
        Vesk::FModMusicInterface music;
        ASSERT_TRUE(music.LoadSampleMusic(3, "music\\tone", false));
        // 4000 frames is the length of the hand-written copy. The tone itself has 2000 frames at
        // 22,050 Hz, so decoding the source again would show here.
        EXPECT_EQ(Vesk::gFMOD->FSOUND_Sample_GetLength(music.FindSong(3)->sample), 4000u);
        music.PlayMusic(3, 0, false);
        // Level 100 of FMOD's 255.
        EXPECT_NEAR(Peak(Left(Pull(256))), 7000 * 100 / 255, 2);
    }
    // A changed source is decoded again.
    std::filesystem::copy_file(FixturePath("ogg/tone-stereo-44100.ogg"), folder.Path() / "music" / "tone.ogg",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(Vesk::CachedCopyIsCurrent(copy));
    {
        Vesk::FModMusicInterface music;
        ASSERT_TRUE(music.LoadSampleMusic(3, "music\\tone", false));
        EXPECT_EQ(Vesk::gFMOD->FSOUND_Sample_GetMode(music.FindSong(3)->sample) & Vesk::FSOUND_MONO, 0u)
            << "the stereo source's sample, not the old copy";
    }
    // The load that decoded the new source also rewrote the copy, so the next one can use it.
    EXPECT_TRUE(Vesk::CachedCopyIsCurrent(copy));

    // Two sources of one bare name have copies of their own.
    EXPECT_NE(Vesk::FModMusicInterface::CachedCopyName("a\\tone"),
              Vesk::FModMusicInterface::CachedCopyName("b\\tone"));
}

TEST_F(FmodMusicTest, AnIntroAndALoopJoinIntoOneSampleThatLoopsOverTheSecondPart)
{
    // Copies made by hand for two sources that exist, so that their data is known.
    Vesk::CreateFolderPath("data\\cached\\");
    // The sources are plain text that no decoder would accept. That does not matter as long as the
    // copies below are current, and these files must be written first because each copy is stamped
    // from its source.
    Write("intro.ogg", "intro source");
    Write("loop.ogg", "loop source");
    const Samples intro(1000, 3000);
    Samples loop;
    // The values climb by 10 a frame from 0 to 29990, so a sample heard tells which frame of the
    // loop it came from, and none equals its neighbour.
    for (int i = 0; i < 3000; ++i)
        loop.push_back(static_cast<std::int16_t>(10 * i));
    ASSERT_TRUE(Vesk::WriteCachedWave(Vesk::FModMusicInterface::CachedCopyName("intro"), "intro.ogg", 1,
                                      44100, 16, intro.data(), 2000, 0));
    ASSERT_TRUE(Vesk::WriteCachedWave(Vesk::FModMusicInterface::CachedCopyName("loop"), "loop.ogg", 1, 44100,
                                      16, loop.data(), 6000, 0));
    Vesk::FModMusicInterface music;
    ASSERT_TRUE(music.LoadSampleMusic(5, "intro", "loop", true));
    Vesk::FSOUND_SAMPLE* joined = music.FindSong(5)->sample;
    // 1000 frames of intro and 3000 of loop. The byte counts written above, 2000 and 6000, are
    // twice that because a frame is 2 bytes.
    EXPECT_EQ(Vesk::gFMOD->FSOUND_Sample_GetLength(joined), 4000u);
    EXPECT_NE(Vesk::gFMOD->FSOUND_Sample_GetMode(joined) & Vesk::FSOUND_LOOP_NORMAL, 0u);

    music.SetVolume(2.56); // level 256, which FMOD takes as its highest: the samples as they are
    music.PlayMusic(5, 0, false);
    // The intro fills frames 0 to 999, the first round 1000 to 3999 and the second 4000 to 6999,
    // which leaves 100 frames to show the third round begin at 7000.
    const Samples heard = Left(Pull(7100));
    EXPECT_EQ(heard[0], 3000);
    EXPECT_EQ(heard[999], 3000);
    EXPECT_EQ(heard[1000], 0) << "the loop follows the intro";
    EXPECT_EQ(heard[3999], 29990);
    EXPECT_EQ(heard[4000], 0) << "and comes round again without the intro";
    EXPECT_EQ(heard[6999], 29990);
    EXPECT_EQ(heard[7000], 0);

    // Parts of different formats are refused.
    Write("stereo.ogg", "stereo source");
    // 200 samples in two channels are 100 frames, or 400 bytes. The copy is well formed, so the
    // refusal comes from joining stereo to a mono intro.
    const Samples stereo(200, 1);
    ASSERT_TRUE(Vesk::WriteCachedWave(Vesk::FModMusicInterface::CachedCopyName("stereo"), "stereo.ogg", 2,
                                      44100, 16, stereo.data(), 400, 0));
    EXPECT_FALSE(music.LoadSampleMusic(6, "intro", "stereo", true));
    EXPECT_FALSE(music.LoadSampleMusic(6, "intro", "missing", true));
    EXPECT_EQ(music.FindSong(6), nullptr);
}

TEST_F(FmodMusicTest, Mp3EffectsDecodeThroughTheLibrary)
{
    Write("sfx/zap.mp3", MusicTesting::MpegLayer1Tone(40));
    ASSERT_TRUE(effects->LoadSound(7u, "sfx\\zap"));
    // An effect's copy replaces the extension, giving "zap.wav", unlike the decoded songs, which
    // keep theirs.
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "data" / "cached" / "sfx" / "zap.wav"))
        << "the decoded effect is cached";
    Vesk::SoundInstance* instance = effects->GetSoundInstance(7);
    ASSERT_NE(instance, nullptr);
    instance->Play(false, false);
    EXPECT_GT(Peak(Pull(4096)), 500) << "the effect sounds";
    // The instance is let go here, before TearDown destroys the manager that handed it out.
    instance->Release();
}

// ---- Both, and neither ----

TEST_F(MusicTest, ThePlayersTakeTurnsOnOneMixer)
{
    Write("tune.mod", MusicTesting::TinyModule(1));
    // The second turn starts BASS again after both libraries have been released once, so it also
    // checks that a library can be loaded anew and the mixer reused.
    for (int turn = 0; turn < 2; ++turn)
    {
        {
            Vesk::BassMusicInterface bass(kWindow);
            ASSERT_TRUE(bass.LoadMusic(1, "tune.mod"));
            bass.PlayMusic(1, 0, false);
            EXPECT_GT(Peak(Pull(4410)), 500) << "BASS, turn " << turn;
        }
        EXPECT_EQ(Peak(Pull(512)), 0) << "a player that goes takes its music with it";
        {
            // Declared before the player so that FMOD's output is running when the player is made,
            // and destroyed after it, since locals go in reverse order.
            Vesk::DSoundManager effects(kWindow, true);
            Vesk::FModMusicInterface fmod;
            ASSERT_TRUE(fmod.LoadMusic(1, "tune.mod"));
            fmod.PlayMusic(1, 0, false);
            EXPECT_GT(Peak(Pull(4410)), 500) << "FMOD, turn " << turn;
        }
        EXPECT_EQ(Peak(Pull(512)), 0);
    }
}

TEST_F(MusicTest, WithoutTheLibrariesMusicIsOffAndNothingBreaks)
{
    Write("tune.mod", MusicTesting::TinyModule(1));
    // The same kind of file loads in Mp3EffectsDecodeThroughTheLibrary, so the refusal below is
    // due to the lack of FMOD and not to the contents.
    Write("zap.mp3", MusicTesting::MpegLayer1Tone(4));
    Testing::TempFolder empty;
    // Has to come before the first player is constructed, as that is when the library is looked
    // for.
    Platform::SetLibraryFolder(empty.Str());

    Vesk::BassMusicInterface bass(kWindow);
    EXPECT_FALSE(bass.HasLibrary());
    EXPECT_FALSE(bass.LoadMusic(1, "tune.mod"));
    // Nothing is expected of these calls except that they return: without a library or a loaded
    // song, each must do nothing and not call through a missing function.
    bass.SetVolume(0.5);
    bass.PlayMusic(1, 0, false);
    bass.FadeIn(1, 0, 0.01, false);
    bass.Update();
    bass.FadeOutAll(true, 0.01);
    bass.StopAllMusic();
    bass.UnloadAllMusic();
    EXPECT_FALSE(bass.IsPlaying(1));

    Vesk::DSoundManager effects(kWindow, true);
    EXPECT_TRUE(effects.Initialized()) << "effects play without FMOD";
    EXPECT_FALSE(effects.LoadSound(1u, "zap")) << "but not from \".mp3\"";
    Vesk::FModMusicInterface fmod;
    EXPECT_FALSE(fmod.HasLibrary());
    EXPECT_FALSE(fmod.LoadMusic(1, "tune.mod"));
    EXPECT_FALSE(fmod.LoadSampleMusic(1, "tune", true));
    fmod.SetVolume(0.5);
    fmod.FadeOutAll(true, 0.1);
    fmod.Update();
    // The mixer still delivers frames with neither library present, and they are silent.
    EXPECT_EQ(Peak(Pull(512)), 0);
}

} // namespace
