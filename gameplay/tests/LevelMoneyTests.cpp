// The level's side of money on the loaded content set: the coin sound and the money panel's
// kicks as coins land or leave, and the star trail's sound, heard through a sound manager that
// records what is played.
#include "game/app/tests/support/FakeSound.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/GameObject.h"
#include "gameplay/tests/support/LoadedGame.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using GameplayTesting::LoadedGameTest;

class LevelMoneyTest : public LoadedGameTest
{
protected:
    void SetUp() override
    {
        LoadedGameTest::SetUp();
        if (HasFatalFailure())
            return;
        level = MakeLevel(MakeData(9));
        realSounds = game().soundManager;
        game().soundManager = &sounds;
    }
    void TearDown() override
    {
        if (homestead)
        {
            // The shared sounds hold instances of the recording manager: they go with it.
            game().sharedSounds.clear();
            game().soundManager = realSounds;
        }
        LoadedGameTest::TearDown();
    }

    int Plays(int soundId) const
    {
        int plays = 0;
        for (const GameTesting::FakeSoundInstance* instance : sounds.Of(static_cast<unsigned int>(soundId)))
            plays += instance->plays;
        return plays;
    }

    std::unique_ptr<Level> level;
    GameTesting::FakeSoundManager sounds;
    Vesk::SoundManager* realSounds = nullptr;
};

TEST_F(LevelMoneyTest, TwoCoinsFiveUpdatesApartKickOnceAndSoundTwice)
{
    level->MoneyPulse = 0.0f;
    level->MoneyPulseSpeed = 0.0f;
    level->MoneyPulseTimer = 10.0f;
    level->CoinArrived(1.0f);
    const float kicked = level->MoneyPulseSpeed;
    EXPECT_FLOAT_EQ(kicked, 0.05f);
    for (int i = 0; i < 5; ++i)
        level->StepMoneyPulse();
    const float swinging = level->MoneyPulseSpeed;
    level->CoinArrived(1.0f);
    EXPECT_FLOAT_EQ(level->MoneyPulseSpeed, swinging);
    EXPECT_EQ(Plays(SOUND_MONEY_WOOD), 2);
}

TEST_F(LevelMoneyTest, APayingCoinKicksTheOtherWayWithoutASound)
{
    level->MoneyPulseSpeed = 0.0f;
    level->MoneyPulseTimer = 10.0f;
    level->CoinArrived(-1.0f);
    EXPECT_FLOAT_EQ(level->MoneyPulseSpeed, -0.05f);
    EXPECT_EQ(Plays(SOUND_MONEY_WOOD), 0);

    // A payment's trail: its coins leave the counter silently as they spawn.
    level->Effects.Clear();
    level->AddCoinTrail(-300, 200.0f, 200.0f, false);
    for (int i = 0; i < 40; ++i)
        level->Effects.At(0)->Update();
    EXPECT_EQ(Plays(SOUND_MONEY_WOOD), 0);
    EXPECT_LT(level->MoneyPulseSpeed, 0.0f);
}

TEST_F(LevelMoneyTest, AStarTrailStartsWithItsSound)
{
    level->Effects.Clear();
    level->AddStarTrail(300.0f, 400.0f);
    EXPECT_EQ(level->Effects.Count(), 1);
    EXPECT_EQ(Plays(SOUND_EAT_STONG), 1);
}

} // namespace
