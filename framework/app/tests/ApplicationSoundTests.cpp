// The application's sound: start-up makes the effect manager on the main window (none without
// sound), gives it the effects volume, and the application plays samples and sets the master
// volume through it; the music player it makes for its settings, which gets the music volume
// and a step of its fades at every update.
#include "framework/app/tests/support/TestApp.h"

#include "framework/sound/BassInstance.h"
#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/FModMusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "platform/audio/Mixer.h"
#include "platform/system/Clock.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

class SoundApp : public Vesk::VeskAppBase
{
public:
    bool ChangeDirHook(const std::string&) override { return true; }
};

class ApplicationSoundTest : public ::testing::Test
{
protected:
    void SetUp() override { Platform::SetAudioPullMode(true); }
    Platform::ManualClock mClock{Testing::kClockStartMicros};
    Platform::ScopedClock mScoped{mClock};
};

TEST_F(ApplicationSoundTest, StartUpMakesTheEffectManagerOnTheMainWindow)
{
    SoundApp app;
    app.sfxVolume = 0.5;
    app.Init();
    ASSERT_NE(app.soundManager, nullptr);
    EXPECT_TRUE(app.soundManager->Initialized());
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.5);
}

TEST_F(ApplicationSoundTest, WithoutSoundTheManagerHasNoDevice)
{
    SoundApp app;
    app.noSound = true;
    app.Init();
    ASSERT_NE(app.soundManager, nullptr);
    EXPECT_FALSE(app.soundManager->Initialized());
    app.PlaySample(0); // a silent instance: nothing to hear, nothing goes wrong
}

TEST_F(ApplicationSoundTest, SamplesPlayOnceThroughTheMixAtTheEffectsVolume)
{
    Testing::TempFolder folder;
    // A WAV file of four samples of 10000 at the output rate.
    std::string wav = "RIFF";
    auto put = [&wav](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put(44, 4);
    wav += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(44100, 4);
    put(88200, 4);
    put(2, 2);
    put(16, 2);
    wav += "data";
    put(8, 4);
    for (int i = 0; i < 4; ++i)
        put(10000, 2);
    std::ofstream(folder.Path() / "beep.wav", std::ios::binary) << wav;

    SoundApp app;
    app.Init();
    const int id = app.soundManager->LoadSound(folder.Str() + "beep");
    ASSERT_GE(id, 0);
    // The window has no focus yet, which mutes the sound: the test plays as if it had.
    while (app.IsMuted())
        app.Unmute(true);
    app.SetSfxVolume(0.1); // -1682 in hundredths of a decibel: a gain of 9451
    app.PlaySample(id, -10000);
    std::vector<std::int16_t> frames(2 * 5);
    Platform::PullMixedFrames(frames.data(), 5);
    EXPECT_EQ(frames, (std::vector<std::int16_t>{1442, 0, 1442, 0, 1442, 0, 1442, 0, 0, 0}));

    app.SetMasterVolume(0.5);
    EXPECT_EQ(Platform::GetMixer().MasterValue(), 32767u);
    EXPECT_DOUBLE_EQ(app.GetMasterVolume(), 32767 / 65535.0);
    app.SetMasterVolume(1.0);
}

TEST_F(ApplicationSoundTest, StartUpMakesTheMusicPlayerOfItsSettings)
{
    {
        SoundApp app;
        app.noSound = true;
        app.Init();
        ASSERT_NE(app.musicInterface, nullptr);
        EXPECT_EQ(dynamic_cast<Vesk::BassMusicInterface*>(app.musicInterface), nullptr);
        EXPECT_EQ(dynamic_cast<Vesk::FModMusicInterface*>(app.musicInterface), nullptr)
            << "the silent player";
    }
    {
        SoundApp app;
        app.useFmod = true;
        app.Init();
        auto* fmod = dynamic_cast<Vesk::FModMusicInterface*>(app.musicInterface);
        ASSERT_NE(fmod, nullptr);
        EXPECT_TRUE(fmod->HasLibrary());
    }
    SoundApp app;
    app.musicVolume = 0.3;
    app.Init();
    auto* bass = dynamic_cast<Vesk::BassMusicInterface*>(app.musicInterface);
    ASSERT_NE(bass, nullptr);
    ASSERT_TRUE(bass->HasLibrary());
    // Muted until the window has the focus, as the effects are.
    while (app.IsMuted())
        app.Unmute(true);
    EXPECT_EQ(Vesk::gBASS->BASS_GetConfig(Vesk::BASS_CONFIG_GVOL_MUSIC), 30u);
    EXPECT_EQ(Vesk::gBASS->BASS_GetConfig(Vesk::BASS_CONFIG_GVOL_STREAM), 30u);

    Testing::TempFolder folder;
    std::string wav = "RIFF";
    auto put = [&wav](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put(36 + 200, 4);
    wav += "WAVEfmt ";
    for (auto [value, bytes] :
         {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {44100u, 4}, {88200u, 4}, {2u, 2}, {16u, 2}})
        put(value, bytes);
    wav += "data";
    put(200, 4);
    for (int i = 0; i < 100; ++i)
        put(10000, 2);
    std::ofstream(folder.Path() / "song.wav", std::ios::binary) << wav;
    ASSERT_TRUE(app.musicInterface->LoadMusic(1, folder.Str() + "song.wav"));
    app.musicInterface->FadeIn(1, 0, 0.01, false);
    for (int i = 0; i < 100; ++i)
        app.Update();
    EXPECT_DOUBLE_EQ(bass->FindSong(1)->fade.volume, 1.0) << "a step of the fade at every update";
    std::vector<std::int16_t> frames(2 * 4);
    Platform::PullMixedFrames(frames.data(), 4);
    EXPECT_EQ(frames[0], 3000) << "at the music volume";
}

} // namespace
