// The beehives and their swarms on the test homestead: the visits first counted when the hive's
// timer has run out and then every update (8 make honey, 7 do not), the rest and the gathering
// time after it, the shaking only while the bees are called home, the shop's pulsing draw, and
// the swarm's jar: not clickable before 0.5, out at the hive's x + 45 and resting left of it, the
// three phases and their bounds, the carriers letting go, and the end that leaves the hive in
// its settling state.
#include "homestead/Beehive.h"

#include "animals/Bee.h"
#include "animals/Swarm.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "gameplay/Level.h"
#include "homestead/FFDMesh.h"
#include "homestead/FlowerBed.h"
#include "homestead/Honey.h"
#include "homestead/plants/VegetTab.h"
#include "testing/game/HoneyRoad.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

constexpr float kFirstX = 446.0f;
constexpr float kFirstY = 392.0f;
constexpr float kSecondX = 465.0f;
constexpr float kSecondY = 459.0f;

class BeehiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Testing::TestHomestead::CanStart())
            << "the content set is made by scripts/build-content.sh";
        Testing::TestHomestead::Options options;
        options.preRoll = false;
        options.seed = 111;
        home = std::make_unique<Testing::TestHomestead>(options);
    }
    void TearDown() override
    {
        hive.reset();
        home.reset();
    }

    Level& level() { return home->level(); }
    Beehive& Hive(bool first = true)
    {
        hive = std::make_unique<Beehive>(&level(), first ? kFirstX : kSecondX, first ? kFirstY : kSecondY);
        hive->firstHive = first;
        return *hive;
    }
    // The bees' visits, all on the first bee.
    static void SetVisits(Beehive& h, int visits)
    {
        for (int i = 0; i < h.swarms[0]->bees.Count(); ++i)
            h.swarms[0]->bees[i]->flowersVisited = i == 0 ? visits : 0;
    }
    static void BeesHome(Beehive& h)
    {
        for (const gc<Bee*>& bee : h.swarms[0]->bees)
        {
            bee->atHive = true;
            bee->moveMode = 0;
        }
    }
    // Updates until the hive leaves the state (at most limit); how many it took, or -1. With
    // visits of 0 or more the bees' visits are set to them before each update (a bee flying out
    // of the hive starts its own count again).
    static int UpdatesUntilItLeaves(Beehive& h, int state, int limit, int visits = -1)
    {
        for (int n = 1; n <= limit; ++n)
        {
            if (visits >= 0)
                SetVisits(h, visits);
            h.Update();
            if (h.state != state)
                return n;
        }
        return -1;
    }

    std::unique_ptr<Testing::TestHomestead> home;
    std::unique_ptr<Beehive> hive;
};

TEST_F(BeehiveTest, TheVisitsAreFirstCountedWhenTheTimerRunsOutThenEveryUpdateAndEightMakeHoney)
{
    Beehive& h = Hive();
    ASSERT_EQ(h.swarms.Count(), 1);
    ASSERT_EQ(h.swarms[0]->bees.Count(), 3);
    SetVisits(h, 8);
    // One bee out: the hive waits for it in the called-home state.
    h.swarms[0]->bees[1]->atHive = false;
    const int first = UpdatesUntilItLeaves(h, kHiveGather, 2000, 8);
    EXPECT_GE(first, 999);
    EXPECT_LE(first, 1002);
    EXPECT_EQ(h.state, kHiveCallHome);
    EXPECT_EQ(h.mesh->phase, 0.0f) << "the shaking starts from its beginning";
    // Once every bee is home the honey comes.
    BeesHome(h);
    h.Update();
    EXPECT_EQ(h.state, kHiveHoney);

    struct Case
    {
        int visits;
        bool honey;
    } cases[] = {{7, false}, {8, true}, {9, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.visits);
        Beehive& again = Hive();
        SetVisits(again, 0);
        for (int i = 0; i < 1100; ++i)
            again.Update();
        ASSERT_EQ(again.state, kHiveGather);
        SetVisits(again, c.visits);
        again.Update();
        EXPECT_EQ(again.state != kHiveGather, c.honey) << "once the timer is out, every update counts";
    }
}

TEST_F(BeehiveTest, AfterTheHoneyTheHiveRestsAbout500UpdatesThenGathersAbout1000)
{
    Beehive& h = Hive();
    SetVisits(h, 8);
    h.state = kHiveSettle;
    BeesHome(h);
    h.Update();
    ASSERT_EQ(h.state, kHiveRest) << "the settled bees are all home";
    const int rest = UpdatesUntilItLeaves(h, kHiveRest, 2000);
    EXPECT_NEAR(rest, 500, 2);
    EXPECT_EQ(h.state, kHiveGather);
    // The bees are held at home with their visits, so that the gathering time alone is timed
    // (flying out, a bee starts its count of visits again).
    // What the last shaking left of the mesh's phase.
    h.mesh->phase = 0.6f;
    int gather = -1;
    for (int n = 1; n <= 3000 && gather < 0; ++n)
    {
        BeesHome(h);
        SetVisits(h, 8);
        h.Update();
        if (h.state != kHiveGather)
            gather = n;
    }
    EXPECT_NEAR(gather, 1000, 2);
    // Called home with the bees already there: the honey comes in the same update.
    EXPECT_EQ(h.state, kHiveHoney);
    EXPECT_EQ(h.mesh->phase, 0.0f) << "each shaking starts from its beginning";
}

TEST_F(BeehiveTest, OnlyTheCalledHomeStateShakesAndDrawsThroughTheMesh)
{
    Beehive& h = Hive();
    const float before = h.mesh->phase;
    for (int i = 0; i < 10; ++i)
        h.Update();
    EXPECT_EQ(h.mesh->phase, before) << "no shaking while the bees gather";
    auto draw = [&] {
        return home->Draw(static_cast<int>(kFirstX) - 10, static_cast<int>(kFirstY) - 10, 120, 140,
                          Testing::kTestGround, [&](Graphics& g) { h.Draw(&g); });
    };
    const std::vector<std::uint32_t> still = draw();
    // A bee still out keeps the hive shaking.
    h.swarms[0]->bees[0]->atHive = false;
    h.state = kHiveCallHome;
    h.mesh->phase = 0.0f;
    for (int i = 0; i < 12; ++i)
        h.Update();
    EXPECT_GT(h.mesh->phase, 0.2f);
    const std::vector<std::uint32_t> shaking = draw();
    EXPECT_NE(shaking, still);
    h.state = kHiveHoney;
    EXPECT_EQ(draw(), still) << "any other state draws the plain picture";
}

TEST_F(BeehiveTest, AShopHighlightedHiveIsDrawnOncePulsingWithoutRecursion)
{
    Beehive& h = Hive();
    auto draw = [&] {
        return home->Draw(static_cast<int>(kFirstX) - 10, static_cast<int>(kFirstY) - 10, 120, 140,
                          Testing::kTestGround, [&](Graphics& g) { h.Draw(&g); });
    };
    const std::vector<std::uint32_t> plain = draw();
    h.shopHighlight = true;
    const std::vector<std::uint32_t> pulsing = draw();
    EXPECT_TRUE(h.shopHighlight) << "the flag is back after the pulsing draw";
    EXPECT_NE(pulsing, plain) << "the offered hive is drawn pulsing";
}

TEST_F(BeehiveTest, TheJarComesOutUnclickableRisesTurnsAndRestsLeftOfTheHive)
{
    struct Case
    {
        bool first;
        float restDx;
    } cases[] = {{true, -23.0f}, {false, -29.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first);
        Beehive& h = Hive(c.first);
        Swarm& swarm = *h.swarms[0];
        h.state = kHiveHoney;
        h.Update();
        ASSERT_EQ(swarm.active, 1);
        ASSERT_TRUE(swarm.honey);
        gc<Honey*> jar = swarm.honey;
        EXPECT_TRUE(level().Honeys.Contains(jar));
        EXPECT_FALSE(jar->Clickable);
        EXPECT_TRUE(jar->CarriedBySwarm);
        EXPECT_NEAR(jar->Position.x, h.Position.x + 45.0f, 1.0f) << "out of the hive's side";
        EXPECT_EQ(jar->Position.y, h.Position.y + 30.0f);
        EXPECT_EQ(swarm.bees[0]->beeMode, kBeeCarriesLeft);
        EXPECT_EQ(swarm.bees[1]->beeMode, kBeeCarriesRight);
        EXPECT_EQ(swarm.bees[2]->beeMode, kBeeCircles);
        float letGoAt = -1.0f;
        float lastTimer = 0.0f;
        while (swarm.active == 1)
        {
            const float before = swarm.timer;
            h.Update();
            if (swarm.active == 0)
            {
                lastTimer = before;
                break;
            }
            EXPECT_EQ(jar->Clickable, swarm.timer >= 0.5f) << swarm.timer;
            if (letGoAt < 0.0f && swarm.bees[0]->beeMode == kBeeCircles)
                letGoAt = swarm.timer;
            ASSERT_LE(swarm.timer, 3.0f) << "the sequence ends once its clock passes 3";
            ASSERT_GT(swarm.timer, before);
        }
        EXPECT_GT(letGoAt, 0.5f + 1.5f * 0.66f);
        EXPECT_LT(letGoAt, 0.5f + 1.5f * 0.66f + 0.02f) << "the carriers let go past two thirds of the rise";
        EXPECT_GT(lastTimer + kSwarmTimerStep, kSwarmSequenceEnd) << "not ended before its clock passed 3";
        EXPECT_EQ(h.state, kHiveSettle);
        EXPECT_FALSE(swarm.honey);
        EXPECT_TRUE(jar->Clickable);
        EXPECT_FALSE(jar->CarriedBySwarm);
        // The last eased steps land within a few hundredths of the ends.
        EXPECT_NEAR(jar->Position.x, h.Position.x + c.restDx, 0.05f);
        EXPECT_NEAR(jar->Position.y, h.Position.y + 30.0f, 0.05f);
        EXPECT_NEAR(jar->Tilt, 0.0f, 1e-3f) << "upright";
        for (const gc<Bee*>& bee : swarm.bees)
        {
            EXPECT_EQ(bee->beeMode, kBeeFree);
            EXPECT_FALSE(bee->atHive);
        }
        level().Honeys.Clear();
    }
}

TEST_F(BeehiveTest, AtAClockOfExactlyTwoOnlyTheDropApplies)
{
    Beehive& h = Hive();
    Swarm& swarm = *h.swarms[0];
    swarm.position.x = 123.0f;
    swarm.timer = 2.0f;
    swarm.ApplySequence();
    EXPECT_EQ(swarm.position.x, 123.0f) << "the slide is over";
    EXPECT_EQ(swarm.position.y, h.Position.y + 30.0f - 20.0f) << "the drop starts from the top";
    for (const gc<Bee*>& bee : swarm.bees)
        EXPECT_EQ(bee->beeMode, kBeeFree);
}

} // namespace

namespace
{

class HiveLevelTest : public Testing::HomesteadTest
{
protected:
    Testing::TestHomestead::Options HomesteadOptions() override
    {
        Testing::TestHomestead::Options options;
        options.items = {u"beehive1"};
        options.preRoll = false;
        return options;
    }
};

TEST_F(HiveLevelTest, AnOwnedHiveStandsAndOnlyItsBedTakesPart)
{
    Level& l = level();
    ASSERT_TRUE(l.Beehives[0] && l.Beehives[1]);
    ASSERT_EQ(l.FlowerBeds.Count(), 2);
    EXPECT_TRUE(l.Beehives[0]->present);
    EXPECT_FALSE(l.Beehives[1]->present);
    EXPECT_TRUE(l.Beehives[0]->firstHive);
    EXPECT_FALSE(l.Beehives[1]->firstHive);
    const float grown0 = l.FlowerBeds[0]->flowers[0]->growTime;
    const float grown1 = l.FlowerBeds[1]->flowers[0]->growTime;
    const float timer0 = l.Beehives[0]->timer;
    homestead->Update(10);
    EXPECT_GT(l.FlowerBeds[0]->flowers[0]->growTime, grown0) << "the owned hive's bed grows";
    EXPECT_LT(l.Beehives[0]->timer, timer0);
    EXPECT_EQ(l.FlowerBeds[1]->flowers[0]->growTime, grown1) << "a bed without its hive stands still";
    EXPECT_EQ(l.Beehives[1]->timer, kHiveGatherTime);
}

} // namespace

namespace
{

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/homestead/tests/fixtures/golden";

// A hive in each of its states, the jar half way out, and a flower bed in each of its states,
// drawn headless against golden pictures (HM_UPDATE_GOLDEN=1 writes them anew).
TEST_F(BeehiveTest, HivesJarAndBedsInEachStateMatchTheirGoldenPictures)
{
    constexpr int kWidth = 700;
    constexpr int kHeight = 260;
    std::vector<std::unique_ptr<Beehive>> hives;
    const int hiveStates[] = {kHiveGather, kHiveCallHome, kHiveHoney, kHiveSettle, kHiveRest};
    for (int i = 0; i < 5; ++i)
    {
        hives.push_back(std::make_unique<Beehive>(&level(), 20.0f + 135.0f * i, 10.0f));
        hives.back()->state = hiveStates[i];
        if (hiveStates[i] == kHiveCallHome)
            hives.back()->mesh->phase = 0.25f;
    }
    // The jar half way out of the third hive.
    Swarm& swarm = *hives[2]->swarms[0];
    hives[2]->Update();
    ASSERT_TRUE(swarm.honey);
    gc<Honey*> jar = swarm.honey;
    while (swarm.timer < 1.0f)
        hives[2]->Update();
    hives[2]->state = kHiveHoney;
    // The beds: growing, thirsty with its ring, watered and open, lost and withering, to plant.
    std::vector<std::unique_ptr<FlowerBed>> beds;
    const int bedStates[] = {kBedPlanted, kBedThirsty, kBedWatered, kBedLost, kBedReplant};
    for (int i = 0; i < 5; ++i)
    {
        beds.push_back(std::make_unique<FlowerBed>(&level(), 40.0f + 135.0f * i, 180.0f, true));
        FlowerBed& b = *beds.back();
        b.state = bedStates[i];
        for (int k = 0; k < b.flowers.Count(); ++k)
        {
            Flower& f = *b.flowers[k];
            f.growTime = f.frameTime * (bedStates[i] == kBedPlanted ? k % 4 : 10) + 0.5f;
            if (bedStates[i] == kBedLost)
                f.Wither(true);
            if (bedStates[i] == kBedReplant)
            {
                f.withering = true;
                f.life = 0.0f;
            }
        }
        b.replant = bedStates[i] == kBedReplant;
        const int updates = bedStates[i] == kBedLost ? 60 : 1;
        for (int u = 0; u < updates; ++u)
        {
            b.state = bedStates[i];
            b.Update();
        }
        b.state = bedStates[i];
        b.ring->angle = kRingFullTurn / 3.0f;
    }
    std::vector<std::uint32_t> picture =
        home->Draw(0, 0, kWidth, kHeight, Testing::kTestGround, [&](Graphics& g) {
            for (const auto& h : hives)
                h->Draw(&g);
            jar->Draw(&g);
            for (const auto& b : beds)
            {
                for (const gc<Flower*>& flower : b->flowers)
                    flower->Draw(&g);
                if (b->replant)
                    b->tab->Draw(&g);
                b->DrawStatus(&g);
            }
        });
    Testing::ExpectGolden(kGoldenFolder, "hives-and-beds", kWidth, kHeight, picture);
}

} // namespace

namespace
{

// The whole honey road through the player's clicks on the honey level of the content set.
class HoneyRoadTest : public Testing::HomesteadTest
{
protected:
    Testing::TestHomestead::Options HomesteadOptions() override { return Testing::HoneyLevelOptions(); }
};

TEST_F(HoneyRoadTest, TheWellsBucketWatersTheThirstyBedAndTheHivesJarGoesIntoTheGirlsHand)
{
    Level& l = level();
    ASSERT_TRUE(l.HivePresent(0)) << "the first hive is owned";
    ASSERT_FALSE(l.HivePresent(1));
    const Testing::HoneyRoad road = Testing::PlayHoneyRoad(*homestead);
    ASSERT_GE(road.drawn, 0) << "Grand draws a bucket onto the well's place";
    ASSERT_GE(road.carried, 0) << "a click of the place puts the bucket into the girl's hand";
    ASSERT_GE(road.thirsty, 0) << "the bed turns thirsty";
    ASSERT_GE(road.watered, 0) << "a click of the thirsty bed sends her to water it";
    ASSERT_GE(road.shakes, 0) << "the bees' visits to the watered flowers call them home";
    ASSERT_GE(road.out, 0) << "the jar comes out of the hive";
    ASSERT_GE(road.rests, 0) << "the jar is put down";
    ASSERT_GE(road.picked, 0) << "a click of the jar puts it into her hand";
    Beehive& hive = *l.Beehives[0];
    EXPECT_EQ(hive.state, kHiveSettle);
    EXPECT_GE(road.ringPixels.size(), 6u) << "the thirsty bed's ring shows";
    EXPECT_FALSE(road.lying.empty()) << "the jar shows where it lies";
    EXPECT_FALSE(road.held.empty()) << "the jar shows in her hand";
    // Every flower the bees visited withers; with the honey in her hand the bed asks to be
    // planted again once they are gone.
    EXPECT_GE(road.replant, 0) << "the used-up bed offers replanting";
}

} // namespace
