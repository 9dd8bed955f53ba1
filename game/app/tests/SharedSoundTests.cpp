// The game's sounds on a hand-counted run of updates: one-shot sounds, the shared sounds with
// their owners and their ten updates of grace, the sound-off switch, the pitch, the alarm tick's
// volume, an inactive window, and an owner that goes while it holds a sound.
#include "game/app/Game.h"
#include "game/app/SharedSound.h"
#include "game/app/tests/support/RunningGame.h"
#include "game/resources/ResourceBinding.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using GameTesting::FakeSoundInstance;
using GameTesting::RunningGame;

namespace
{

constexpr int kMoo = 7;
constexpr int kEngine = 8;

// Owners are only compared by the game, never reached: distinct addresses stand for them.
struct Owners
{
    std::array<char, 64> places{};
    LiveObject* operator[](int i)
    {
        return reinterpret_cast<LiveObject*>(&places[static_cast<std::size_t>(i)]);
    }
};

class SharedSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RunningGame::CanStart()) << "the content set is made by scripts/build-content.sh";
        running = std::make_unique<RunningGame>();
    }

    Game& game() { return running->game(); }
    GameTesting::FakeSoundManager& sounds() { return running->sounds; }
    FakeSoundInstance* Only(int id)
    {
        auto made = sounds().Of(static_cast<unsigned int>(id));
        return made.size() == 1 ? made.front() : nullptr;
    }

    std::unique_ptr<RunningGame> running;
    Owners owners;
};

TEST_F(SharedSoundTest, AOneShotSoundPlaysOnceWithTheCurrentPitchAndReleasesItself)
{
    game().PlaySound(kMoo);
    game().soundPitch = 1.5f;
    game().PlaySound(kMoo);
    auto made = sounds().Of(kMoo);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->pitch, 1.0);
    EXPECT_EQ(made[1]->pitch, 1.5);
    for (FakeSoundInstance* instance : made)
    {
        EXPECT_TRUE(instance->playing);
        EXPECT_FALSE(instance->looping);
        EXPECT_TRUE(instance->autoRelease);
    }
    EXPECT_TRUE(game().sharedSounds.empty());

    // No channel free, or an id without a sound: nothing, and no complaint.
    sounds().freeChannels = 0;
    game().PlaySound(kMoo);
    sounds().freeChannels = 32;
    game().PlaySound(-1);
    game().PlaySound(5000);
    EXPECT_EQ(sounds().Of(kMoo).size(), 2u);
}

TEST_F(SharedSoundTest, FiftyOwnersShareOneInstanceThatPlaysWhileOneOfThemAsksAgain)
{
    for (int i = 0; i < 50; ++i)
        game().PlaySharedSound(kMoo, true, owners[i]);
    ASSERT_EQ(game().sharedSounds.size(), 1u);
    FakeSoundInstance* moo = Only(kMoo);
    ASSERT_NE(moo, nullptr);
    EXPECT_EQ(moo->plays, 1);
    EXPECT_TRUE(moo->looping);
    EXPECT_FALSE(moo->autoRelease);
    EXPECT_EQ(game().sharedSounds.at(kMoo)->owners.Count(), 50);
    // Asking again adds no owner twice.
    game().PlaySharedSound(kMoo, true, owners[3]);
    EXPECT_EQ(game().sharedSounds.at(kMoo)->owners.Count(), 50);

    // One of them asks every ninth update: the sound plays on.
    for (int n = 1; n <= 100; ++n)
    {
        running->Update();
        if (n % 9 == 0)
            game().PlaySharedSound(kMoo, true, owners[n % 50]);
        ASSERT_TRUE(moo->playing) << n;
    }
    EXPECT_EQ(moo->plays, 1);
    EXPECT_EQ(sounds().Of(kMoo).size(), 1u);
}

TEST_F(SharedSoundTest, ALoopedSoundStopsInTheTenthUpdateAfterItsLastRequestAndIsThenRemoved)
{
    // Asked for during an update (as the screens do), before that update's sound pass.
    game().PlaySharedSound(kEngine, true, nullptr);
    FakeSoundInstance* engine = Only(kEngine);
    ASSERT_NE(engine, nullptr);
    for (int n = 0; n <= 9; ++n)
    {
        running->Update();
        ASSERT_TRUE(engine->playing) << "pass " << n;
    }
    EXPECT_EQ(game().sharedSounds.at(kEngine)->keepAlive, 0);
    running->Update();
    EXPECT_FALSE(engine->playing);
    EXPECT_EQ(engine->stops, 1);
    // The record stays until the next pass finds the sound silent.
    ASSERT_EQ(game().sharedSounds.count(kEngine), 1u);
    running->Update();
    EXPECT_EQ(game().sharedSounds.count(kEngine), 0u);
    EXPECT_TRUE(engine->released);

    // A later request makes a new record and instance.
    game().PlaySharedSound(kEngine, true, nullptr);
    EXPECT_EQ(sounds().Of(kEngine).size(), 2u);
}

TEST_F(SharedSoundTest, ASoundStopsAtOnceWhenItsLastOwnerLetsGo)
{
    game().PlaySharedSound(kMoo, true, owners[0]);
    game().PlaySharedSound(kMoo, true, owners[1]);
    FakeSoundInstance* moo = Only(kMoo);
    ASSERT_NE(moo, nullptr);

    game().StopSharedSound(kMoo, owners[0]);
    EXPECT_TRUE(moo->playing);
    // A null owner stops it only when nobody owns it.
    game().StopSharedSound(kMoo, nullptr);
    EXPECT_TRUE(moo->playing);
    // Letting go twice, or of a sound never asked for, does nothing more.
    game().StopSharedSound(kMoo, owners[0]);
    game().StopSharedSound(kEngine, owners[1]);
    EXPECT_TRUE(moo->playing);

    game().StopSharedSound(kMoo, owners[1]);
    EXPECT_FALSE(moo->playing);
    EXPECT_EQ(game().sharedSounds.at(kMoo)->keepAlive, 10) << "it stopped with grace left";
    running->Update();
    EXPECT_TRUE(game().sharedSounds.empty());

    // A sound that nobody owns stops at a null owner's word.
    game().PlaySharedSound(kEngine, true, nullptr);
    game().StopSharedSound(kEngine, nullptr);
    EXPECT_FALSE(Only(kEngine)->playing);
}

TEST_F(SharedSoundTest, AOneShotSharedSoundIsNeverCutAndARequestWhileItPlaysOnlyRefreshesIt)
{
    game().PlaySharedSound(kMoo, false, nullptr);
    FakeSoundInstance* moo = Only(kMoo);
    ASSERT_NE(moo, nullptr);
    EXPECT_FALSE(moo->looping);
    running->Update(50);
    EXPECT_TRUE(moo->playing);
    game().PlaySharedSound(kMoo, false, nullptr);
    EXPECT_EQ(moo->plays, 1);
    EXPECT_EQ(game().sharedSounds.at(kMoo)->keepAlive, 10);

    // It finishes by itself: the next pass gives it back and drops the record.
    moo->playing = false;
    running->Update();
    EXPECT_TRUE(moo->released);
    EXPECT_TRUE(game().sharedSounds.empty());
}

TEST_F(SharedSoundTest, ASharedSoundKeepsThePitchItStartedWith)
{
    game().soundPitch = 1.5f;
    game().PlaySharedSound(kMoo, true, nullptr);
    game().soundPitch = 1.0f;
    game().PlaySharedSound(kMoo, true, nullptr);
    EXPECT_EQ(Only(kMoo)->pitch, 1.5);
    // Once stopped, the next request starts it again with the pitch of that moment.
    Only(kMoo)->playing = false;
    game().PlaySharedSound(kMoo, true, nullptr);
    EXPECT_EQ(Only(kMoo)->pitch, 1.0);
    EXPECT_EQ(Only(kMoo)->plays, 2);
}

TEST_F(SharedSoundTest, WithTheSoundOffNothingStartsButThePassStillStopsWhatPlays)
{
    game().PlaySharedSound(kMoo, true, owners[0]);
    game().soundOff = true;
    game().PlaySound(kEngine);
    game().PlaySharedSound(kEngine, true, nullptr);
    game().PlaySharedSound(kMoo, true, owners[1]);
    EXPECT_TRUE(sounds().Of(kEngine).empty());
    EXPECT_EQ(game().sharedSounds.at(kMoo)->owners.Count(), 1);
    running->Update(11);
    EXPECT_FALSE(Only(kMoo)->playing);
    running->Update();
    EXPECT_TRUE(game().sharedSounds.empty());
    // Letting go does not look at the switch.
    game().soundOff = false;
    game().PlaySharedSound(kEngine, true, owners[0]);
    game().soundOff = true;
    game().StopSharedSound(kEngine, owners[0]);
    EXPECT_FALSE(Only(kEngine)->playing);
}

TEST_F(SharedSoundTest, WithoutAChannelNoRecordIsMadeAndTheNextRequestTriesAgain)
{
    sounds().freeChannels = 0;
    game().PlaySharedSound(kMoo, true, owners[0]);
    EXPECT_TRUE(game().sharedSounds.empty());
    sounds().freeChannels = 1;
    game().PlaySharedSound(kMoo, true, owners[0]);
    ASSERT_NE(Only(kMoo), nullptr);
    EXPECT_TRUE(Only(kMoo)->playing);
}

TEST_F(SharedSoundTest, WhileTheWindowIsInactiveTheLoopsStopAfterTenUpdates)
{
    game().PlaySharedSound(kMoo, true, owners[0]);
    game().PlaySharedSound(kEngine, false, nullptr);
    game().active = false;
    running->Update(11);
    EXPECT_FALSE(Only(kMoo)->playing);
    EXPECT_TRUE(Only(kEngine)->playing);
    game().minimized = true;
    game().active = true;
    running->Update();
    EXPECT_EQ(game().sharedSounds.count(kMoo), 0u);
    game().minimized = false;
}

TEST_F(SharedSoundTest, TheAlarmTickTakesItsVolumeOnceItHasBeenAskedFor)
{
    game().AdjustAlarmTick(0.3f);
    EXPECT_TRUE(sounds().Of(static_cast<unsigned int>(SOUND_ALARM_TICK)).empty());
    game().PlaySharedSound(SOUND_ALARM_TICK, true, nullptr);
    game().AdjustAlarmTick(0.25f);
    EXPECT_EQ(Only(SOUND_ALARM_TICK)->baseVolume, 0.25);
}

TEST_F(SharedSoundTest, AnOwnerThatGoesLeavesEveryOwnerListAtOnce)
{
    game().PlaySharedSound(kMoo, true, owners[0]);
    game().PlaySharedSound(kMoo, true, owners[1]);
    game().PlaySharedSound(kEngine, true, owners[0]);
    Game::SoundOwnerGone(owners[0]);
    EXPECT_EQ(game().sharedSounds.at(kMoo)->owners.Count(), 1);
    EXPECT_FALSE(game().sharedSounds.at(kMoo)->owners.Contains(owners[0]));
    EXPECT_EQ(game().sharedSounds.at(kEngine)->owners.Count(), 0);
    // Nobody owns the engine now: a null owner's word stops it, as for any unowned sound.
    game().StopSharedSound(kEngine, nullptr);
    EXPECT_FALSE(Only(kEngine)->playing);
    // The remaining owner still holds the moo until it lets go.
    game().StopSharedSound(kMoo, nullptr);
    EXPECT_TRUE(Only(kMoo)->playing);
    game().StopSharedSound(kMoo, owners[1]);
    EXPECT_FALSE(Only(kMoo)->playing);
}

TEST_F(SharedSoundTest, ALoopingSoundStopsWhenItsLastOwnerGoesWithoutLettingGo)
{
    game().PlaySharedSound(kEngine, true, owners[0]);
    game().PlaySharedSound(kEngine, true, owners[1]);
    game().PlaySharedSound(kMoo, false, owners[2]);
    Game::SoundOwnerGone(owners[0]);
    EXPECT_TRUE(Only(kEngine)->playing) << "another owner keeps it going";
    Game::SoundOwnerGone(owners[1]);
    EXPECT_FALSE(Only(kEngine)->playing);
    // A one-shot plays to its end whoever asked for it.
    Game::SoundOwnerGone(owners[2]);
    EXPECT_TRUE(Only(kMoo)->playing);
}

} // namespace
