// Coin, star and time trails on the loaded content set: how many items an amount flies, when a
// trail pays, how far an item travels, the goals test of a finished trail, a track without
// points, the tracks served from the game's cache, the coin sparkle's fade, and the money
// panel's swing as coins land.
#include "engine/effects/ParticleSystem.h"
#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "homestead/CoinTrail.h"
#include "homestead/Goods.h"
#include "homestead/PartsCoin.h"
#include "homestead/StarTrail.h"
#include "homestead/TimeTrail.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using Testing::TestHomestead;

// Far more updates than any trail of the content set needs to land and let its stream die.
constexpr int kEnoughUpdates = 5000;

class TrailTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestHomestead::CanStart()) << "the content set is made by scripts/build-content.sh";
        homestead = std::make_unique<TestHomestead>();
        level().Goals.Clear();
        level().Effects.Clear();
    }

    Level& level() { return homestead->level(); }
    PlayerProgress& progress() { return *level().CurrentProgress(); }
    // The money the counter is rolling to.
    int money() { return progress().extraMoney.to; }

    // Updates the trail until it is dead; the number of updates it took.
    static int RunOut(Trail& trail)
    {
        int n = 0;
        while (!trail.Dead && n < kEnoughUpdates)
        {
            trail.Update();
            ++n;
        }
        return n;
    }

    std::unique_ptr<TestHomestead> homestead;
};

// Counts what the base trail's hooks see.
class CountingTrail : public Trail
{
public:
    using Trail::Trail;
    void OnItemArrived(gc<Item*>) override { ++arrived; }
    void OnItemSpawned(gc<Item*>) override { ++spawnedSeen; }
    void OnFinished() override { ++finished; }
    int arrived = 0;
    int spawnedSeen = 0;
    int finished = 0;
};

TEST_F(TrailTest, AnAmountFliesOneCoinPerHundredWithinThreeToFifteen)
{
    struct Case
    {
        int amount;
        bool endOfDay;
        int coins;
    };
    const Case cases[] = {
        {250, false, 3},  {1600, false, 15}, {99, false, 3},  {150, false, 3},   {2500, false, 15},
        {-420, false, 4}, {0, false, 3},     {1600, true, 1}, {-5000, false, 15}, {50, true, 1},
    };
    for (const Case& c : cases)
    {
        level().Effects.Clear();
        level().AddCoinTrail(c.amount, 300.0f, 200.0f, c.endOfDay);
        ASSERT_EQ(level().Effects.Count(), 1);
        auto* trail = dynamic_cast<CoinTrail*>(level().Effects.At(0).Get());
        ASSERT_NE(trail, nullptr);
        EXPECT_EQ(trail->maximum, c.coins) << c.amount << (c.endOfDay ? " at the day's end" : "");
        EXPECT_EQ(trail->reverse, c.amount < 0) << c.amount;
        if (c.endOfDay)
        {
            EXPECT_GE(trail->acceleration, 0.03f);
            EXPECT_LE(trail->acceleration, 0.06f);
        }
        else
        {
            EXPECT_FLOAT_EQ(trail->acceleration, 0.06f);
        }
    }
}

TEST_F(TrailTest, APositiveTrailPaysEverythingWhenItsFirstCoinArrives)
{
    const int before = money();
    CoinTrail trail(&level(), 600.0f, 300.0f, 1600, false);
    int paidAt = -1;
    int arrivalsSeen = 0;
    for (int n = 1; n <= kEnoughUpdates && !trail.Dead; ++n)
    {
        const int flying = trail.items.Count();
        const int spawnedBefore = trail.spawned;
        trail.Update();
        // Items that left the list this update landed (a spawn adds at most one).
        arrivalsSeen += flying + (trail.spawned - spawnedBefore) - trail.items.Count();
        if (paidAt < 0 && money() != before)
        {
            paidAt = n;
            EXPECT_EQ(arrivalsSeen, 1) << "paid before the first coin landed or after later ones";
            EXPECT_GT(trail.items.Count(), 0) << "paid only when the last coin landed";
        }
    }
    EXPECT_TRUE(trail.Dead);
    EXPECT_GT(paidAt, 0);
    EXPECT_EQ(arrivalsSeen, 15);
    EXPECT_EQ(money(), before + 1600);
    EXPECT_EQ(trail.amount, 0);
}

TEST_F(TrailTest, ANegativeTrailTakesTheMoneyAtOnceAndFliesFromTheCounter)
{
    const int before = money();
    level().MoneyPulseSpeed = 0.0f;
    level().MoneyPulseTimer = 10.0f;
    CoinTrail trail(&level(), 300.0f, 250.0f, -420, false);
    EXPECT_EQ(money(), before - 420);
    trail.Update();
    ASSERT_EQ(trail.items.Count(), 1);
    // The coin starts at the counter's end of the track and runs back towards the payee.
    EXPECT_FLOAT_EQ(trail.items.At(0)->distance, trail.track.GetLength());
    // Its spawn tipped the panel the other way.
    EXPECT_LT(level().MoneyPulseSpeed, 0.0f);
    RunOut(trail);
    EXPECT_TRUE(trail.Dead);
    EXPECT_EQ(money(), before - 420);
}

TEST_F(TrailTest, AnItemTravelsTwoPerUpdatePlusItsAcceleration)
{
    CountingTrail trail(&homestead->game(), 600.0f, 300.0f, kCoinTrack);
    // The first item spawns on the first update, at the start of the track.
    trail.Update();
    ASSERT_TRUE(trail.leadItem);
    EXPECT_EQ(trail.spawnedSeen, 1);
    EXPECT_FLOAT_EQ(trail.leadItem->distance, 0.0f);
    for (int n = 1; n <= 60; ++n)
    {
        trail.Update();
        const float expected = 2.0f * n + 0.03f * n * (n - 1);
        ASSERT_NEAR(trail.leadItem->distance, expected, 1e-3f * expected) << "after " << n << " updates";
    }
    // An item spawns every ten updates.
    EXPECT_EQ(trail.spawned, 4);
}

TEST_F(TrailTest, ATrailOfNothingPaysNothingAndStillRunsTheGoalsTest)
{
    const int before = money();
    struct Case
    {
        const char* name;
        // The goal panel left, or none.
        int goalKind;
        int moneyTarget;
        bool met;
    };
    const Case cases[] = {
        {"no goal", -1, 0, true},
        {"the money goal reached", kMoneyGoalKind, 100, true},
        {"the money goal not reached", kMoneyGoalKind, 1000000, false},
        {"a goods goal left", 16, 0, false},
    };
    for (const Case& c : cases)
    {
        level().Goals.Clear();
        level().GoalsMet = false;
        if (c.goalKind >= 0)
            level().Goals.Add(Goal(c.goalKind, nullptr, u"x1"));
        level().Data->GoalTargets[kMoneyGoalKind] = c.moneyTarget;
        CoinTrail trail(&level(), 600.0f, 300.0f, 0, false);
        EXPECT_EQ(trail.maximum, 3);
        RunOut(trail);
        EXPECT_TRUE(trail.Dead) << c.name;
        EXPECT_EQ(money(), before) << c.name;
        EXPECT_EQ(level().GoalsMet, c.met) << c.name;
    }
}

TEST_F(TrailTest, APaidTrailThatHasNotPaidYetDoesNotMeetTheGoals)
{
    // A payment's trail keeps its (negative) amount: its end is no pay-in.
    CoinTrail trail(&level(), 600.0f, 300.0f, -300, false);
    RunOut(trail);
    EXPECT_TRUE(trail.Dead);
    EXPECT_FALSE(level().GoalsMet);
}

TEST_F(TrailTest, ATrackWithoutPointsLandsItsItemsAtOnce)
{
    CountingTrail trail(&homestead->game(), 600.0f, 300.0f, u"Data\\Images\\no_such_track.xml");
    EXPECT_EQ(trail.track.GetPointCount(), 0);
    const int n = RunOut(trail);
    EXPECT_TRUE(trail.Dead);
    EXPECT_EQ(trail.spawnedSeen, 4);
    EXPECT_EQ(trail.arrived, 4);
    EXPECT_EQ(trail.finished, 1);
    EXPECT_LT(n, kEnoughUpdates);

    // A coin trail on such a track pays in the update after its first coin spawned.
    const int before = money();
    CoinTrail coins(&level(), 600.0f, 300.0f, 500, false);
    coins.track.Clear();
    coins.Update();
    EXPECT_EQ(money(), before);
    coins.Update();
    EXPECT_EQ(money(), before + 500);
}

TEST_F(TrailTest, TracksAreServedFromTheGameCacheWithTheirFirstPointMoved)
{
    Game& game = homestead->game();
    CoinTrail first(&level(), 321.7f, 222.2f, 100, false);
    ASSERT_EQ(game.splineCache.count(u"data\\images\\coin_track.xml"), 1u);
    const NaturalCubicSpline& cached = game.splineCache.at(u"data\\images\\coin_track.xml");
    ASSERT_GE(first.track.GetPointCount(), 3);
    EXPECT_EQ(first.track.GetPoint(0), (SplinePoint{321, 222}));
    // The cache keeps the file's own points; every trail moves only its copy.
    EXPECT_NE(const_cast<NaturalCubicSpline&>(cached).GetPoint(0), (SplinePoint{321, 222}));
    CoinTrail second(&level(), 10.0f, 20.0f, 100, false);
    EXPECT_EQ(second.track.GetPoint(0), (SplinePoint{10, 20}));
    EXPECT_EQ(second.track.GetPoint(second.track.GetPointCount() - 1),
              first.track.GetPoint(first.track.GetPointCount() - 1));
}

TEST_F(TrailTest, GoodsPayTheirSellPriceThroughACoinTrail)
{
    Bread bread(&level(), 200.0f, 300.0f);
    ASSERT_GT(bread.Price.sell, 0);
    bread.PayOut(-1000.0f, 50.0f);
    ASSERT_EQ(level().Effects.Count(), 1);
    auto* trail = dynamic_cast<CoinTrail*>(level().Effects.At(0).Get());
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->amount, bread.Price.sell);
    EXPECT_EQ(trail->track.GetPoint(0), (SplinePoint{217, 50}));

    level().Effects.Clear();
    bread.PayOut(-100.0f, -100.0f);
    ASSERT_EQ(level().Effects.Count(), 1);
    auto* exact = dynamic_cast<CoinTrail*>(level().Effects.At(0).Get());
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->track.GetPoint(0), (SplinePoint{-100, -100}));
}

TEST_F(TrailTest, StarAndTimeTrailsFlyTheirTokens)
{
    level().AddStarTrail(300.0f, 400.0f);
    ASSERT_EQ(level().Effects.Count(), 1);
    auto* stars = dynamic_cast<StarTrail*>(level().Effects.At(0).Get());
    ASSERT_NE(stars, nullptr);
    EXPECT_EQ(stars->itemImage, IMAGE_STRONGBULL_STAR);
    EXPECT_EQ(stars->maximum, 4);
    stars->Update();
    ASSERT_EQ(stars->items.Count(), 1);
    EXPECT_FLOAT_EQ(stars->items.At(0)->color.g, 253.0f / 255.0f);
    RunOut(*stars);
    EXPECT_TRUE(stars->Dead);

    const int before = money();
    TimeTrail time(&homestead->game(), 31.0f, 21.0f, 240);
    EXPECT_EQ(time.maximum, 1);
    EXPECT_GE(time.acceleration, 0.01f);
    EXPECT_LE(time.acceleration, 0.03f);
    const int particles = level().Particles.Count();
    RunOut(time);
    EXPECT_TRUE(time.Dead);
    EXPECT_EQ(money(), before + 240);
    // The level is not the current screen here: its particles are left alone.
    EXPECT_EQ(level().Particles.Count(), particles);
}

TEST_F(TrailTest, TheCoinSparkleFadesInOverHalfItsLifeAndOut)
{
    PartsCoin sparkle;
    EXPECT_FLOAT_EQ(sparkle.timeScale, 1.0f / 3.0f);
    struct Case
    {
        float age;
        float alpha;
    };
    const Case cases[] = {
        {0.0f, 0.0f},
        {0.25f, std::sin(0.5f * 3.14159265f / 2.0f)},
        {0.5f, 1.0f},
        {0.75f, 1.0f - std::sin(0.5f * 3.14159265f / 2.0f)},
        {1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Ruv::LiveParticle particle;
        particle.terminalAge = 2.0f;
        particle.age = c.age * 2.0f;
        sparkle.UpdateParticle(particle);
        EXPECT_NEAR(particle.color.a, c.alpha, 1e-5f) << "at " << c.age << " of its life";
    }
}

TEST_F(TrailTest, CoinsKickTheMoneyPanelAtMostOnceInNineUpdates)
{
    Level& l = level();
    l.MoneyPulse = 0.0f;
    l.MoneyPulseSpeed = 0.0f;
    l.MoneyPulseTimer = 10.0f;
    l.CoinArrived(1.0f);
    EXPECT_FLOAT_EQ(l.MoneyPulseSpeed, 0.05f);
    EXPECT_FLOAT_EQ(l.MoneyPulseTimer, 0.0f);
    for (int i = 0; i < 5; ++i)
        l.StepMoneyPulse();
    const float speed = l.MoneyPulseSpeed;
    l.CoinArrived(1.0f);
    EXPECT_FLOAT_EQ(l.MoneyPulseSpeed, speed) << "a second coin 5 updates later kicked again";
    for (int i = 0; i < 5; ++i)
        l.StepMoneyPulse();
    // 10 updates on, a paying coin kicks the other way.
    const float later = l.MoneyPulseSpeed;
    l.CoinArrived(-1.0f);
    EXPECT_FLOAT_EQ(l.MoneyPulseSpeed, later - 0.05f);

    // The spring: the swing moves by its speed, which is pulled back and damped by 0.95.
    l.MoneyPulse = 0.0f;
    l.MoneyPulseSpeed = 0.1f;
    l.StepMoneyPulse();
    EXPECT_FLOAT_EQ(l.MoneyPulse, 0.1f);
    EXPECT_FLOAT_EQ(l.MoneyPulseSpeed, (0.1f - 0.1f * 0.05f) * 0.95f);
}

} // namespace
