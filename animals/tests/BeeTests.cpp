// The bee's own flight on the test homestead with an owned hive and its flower bed: one bee at a
// time through the hive's entrance, the figure of eight while no flower is free and the flower
// freed later taken at the next arrival, and three dwells with two short moves on each flower.
#include "animals/Bee.h"

#include "animals/Swarm.h"
#include "homestead/Beehive.h"
#include "homestead/FlowerBed.h"
#include "platform/system/Random.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{

class BeeTest : public Testing::HomesteadTest
{
protected:
    Testing::TestHomestead::Options HomesteadOptions() override
    {
        Testing::TestHomestead::Options options;
        options.items = {u"beehive1"};
        options.preRoll = false;
        options.seed = 5;
        return options;
    }

    Beehive& Hive() { return *level().Beehives[0]; }
    FlowerBed& Bed() { return *level().FlowerBeds[0]; }
    Swarm& TheSwarm() { return *Hive().swarms[0]; }

    // Every flower taken by nobody but resting, so that none is free.
    void RestAllFlowers(float rest)
    {
        for (const gc<Flower*>& flower : Bed().flowers)
        {
            flower->visitor = nullptr;
            flower->waitTimer = rest;
        }
    }

    // A bee out of the hive, at the swarm's flight centre, arrived.
    Bee& OutsideBee()
    {
        Bee& bee = *TheSwarm().bees[0];
        bee.atHive = false;
        bee.SetPosition(FPoint(TheSwarm().homeX, TheSwarm().homeY));
        bee.Target = bee.Position;
        return bee;
    }

    static bool RunUntil(const std::function<void()>& tick, const std::function<bool()>& done, int most)
    {
        for (int t = 0; t < most; ++t)
        {
            if (done())
                return true;
            tick();
        }
        return done();
    }
};

TEST_F(BeeTest, NeverTwoBeesPassTheEntranceAndAllComeOutOneAfterTheOther)
{
    Hive().state = kHiveGather;
    RestAllFlowers(1000.0f);
    int mostInEntrance = 0;
    const auto inEntrance = [&] {
        int n = 0;
        for (const gc<Bee*>& bee : TheSwarm().bees)
            n += bee->atHive && bee->moveMode == 1 ? 1 : 0;
        return n;
    };
    const auto allOut = [&] {
        for (const gc<Bee*>& bee : TheSwarm().bees)
            if (bee->atHive)
                return false;
        return true;
    };
    ASSERT_TRUE(RunUntil(
        [&] {
            for (const gc<Bee*>& bee : TheSwarm().bees)
                bee->Update();
            mostInEntrance = std::max(mostInEntrance, inEntrance());
        },
        allOut, 20000));
    EXPECT_EQ(mostInEntrance, 1);
    EXPECT_EQ(Hive().entranceHolder, nullptr);

    // Called home: in again one at a time, each resting in the hive at the end.
    Hive().state = kHiveCallHome;
    mostInEntrance = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            for (const gc<Bee*>& bee : TheSwarm().bees)
                bee->Update();
            mostInEntrance = std::max(mostInEntrance, inEntrance());
        },
        [&] { return Hive().AllBeesIdle(); }, 20000));
    EXPECT_EQ(mostInEntrance, 1);
}

TEST_F(BeeTest, WithoutAFreeFlowerTheBeeCirclesItsEightAndTakesAFlowerFreedLater)
{
    Hive().state = kHiveGather;
    RestAllFlowers(1000.0f);
    Bee& bee = OutsideBee();
    const float phase = bee.eightPhase;
    for (int t = 0; t < 500; ++t)
        bee.Update();
    EXPECT_EQ(bee.targetFlower, nullptr);
    EXPECT_NE(bee.eightPhase, phase) << "it goes round the eight";

    Flower* freed = Bed().flowers[2].Get();
    freed->waitTimer = 0.0f;
    ASSERT_TRUE(RunUntil([&] { bee.Update(); }, [&] { return bee.targetFlower != nullptr; }, 2000));
    EXPECT_EQ(bee.targetFlower, freed);
    EXPECT_EQ(freed->visitor, &bee);
}

TEST_F(BeeTest, OnAFlowerTheBeeDwellsThreeTimesMovesTwiceAndCountsOneVisit)
{
    Hive().state = kHiveGather;
    RestAllFlowers(1000.0f);
    Flower* flower = Bed().flowers[0].Get();
    // Fully open (only an open flower counts down towards a bee), its rest over.
    flower->watered = true;
    flower->growTime = 1000.0f;
    flower->Update();
    flower->waitTimer = 0.0f;
    Bee& bee = OutsideBee();
    bee.Update();
    ASSERT_EQ(bee.targetFlower, flower);

    int dwells = 0;
    int moves = 0;
    float lastTimer = flower->waitTimer;
    PointF lastTarget = bee.Target;
    ASSERT_TRUE(RunUntil(
        [&] {
            flower->Update();
            bee.Update();
            if (flower->waitTimer > lastTimer + 0.5f && bee.targetFlower == flower)
                ++dwells;
            if (bee.onFlower && !(bee.Target == lastTarget))
                ++moves;
            lastTimer = flower->waitTimer;
            lastTarget = bee.Target;
        },
        [&] { return bee.flowersVisited == 1; }, 20000))
        << "sips " << bee.sipsLeft << " on " << bee.onFlower << " timer " << flower->waitTimer << " at "
        << bee.Position.x << "," << bee.Position.y << " to " << bee.Target.x << "," << bee.Target.y
        << " withering " << flower->withering << " dwells " << dwells;
    EXPECT_EQ(dwells, 3);
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(bee.targetFlower, nullptr);
    EXPECT_FALSE(bee.onFlower);
    EXPECT_EQ(flower->visitor, nullptr) << "the bee has left the flower";
    EXPECT_GT(flower->waitTimer, 0.0f);
    EXPECT_TRUE(flower->withering) << "a visited flower withers away";
    EXPECT_GE(flower->life, 1.0f) << "slowly";
    EXPECT_LE(flower->life, 2.0f);
}

} // namespace
