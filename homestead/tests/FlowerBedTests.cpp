// The flower beds on the test homestead: the bed turns thirsty when the fifth of its eight
// flowers waits at its bud, the watering with a bucket and its pool, the ring that stands still
// under a hint and loses the bed when full, the replanting offered once the flowers are gone
// (and, for a watered bed, its honey picked up), the shop preview's fast watered flowers, the
// flowers that keep no bee before they are open, and the withering frames.
#include "homestead/FlowerBed.h"

#include "animals/Bee.h"
#include "animals/Swarm.h"
#include "homestead/Beehive.h"

#include "engine/animation/Animation.h"
#include "engine/effects/ProgressRing.h"
#include "game/app/Game.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/LevelData.h"
#include "homestead/Goods.h"
#include "homestead/Honey.h"
#include "homestead/plants/VegetTab.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace
{

// Gives each test a homestead with hints of its own and makes beds that the level does not hold. A
// test moves its bed through Run, so the bed's timers advance only by the updates the test counts.
class FlowerBedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Testing::TestHomestead::CanStart())
            << "the content set is made by scripts/build-content.sh";
        Testing::TestHomestead::Options options;
        options.preRoll = false;
        options.seed = 56;
        home = std::make_unique<Testing::TestHomestead>(options);
        // A small file with just the hints 1910 and 1920 is written and loaded, so the thirsty
        // bed's hint can come up on level 1. The reset follows the loading.
        std::string hintsFile = "<hints>\n";
        for (int id : {1910, 1920})
            hintsFile += "<hint id=\"" + std::to_string(id) + "\" level=\"1\" endlevel=\"0\"/>\n";
        hintsFile += "</hints>\n";
        hints().Load(WidenString(home->folder().Write("hints.xml", hintsFile).string()));
        hints().ResetForLevel();
    }
    void TearDown() override { home.reset(); }

    Level& level() { return home->level(); }
    HintManager& hints() { return *home->game().hints; }
    // The upper bed, its ring filling in waterDelay updates.
    FlowerBed& Bed(int waterDelay = 6000)
    {
        // The delay has to be written before the bed is made, so that the bed finds it however
        // early it reads the timings. The default of 6000 is far longer than the short tests run,
        // which keeps the ring from filling in them.
        level().Data->PlantTimings[FindPlantTiming(u"flower")].WaterDelay = waterDelay;
        bed = std::make_unique<FlowerBed>(&level(), 402.0f, 444.0f, true);
        return *bed;
    }
    // The flower's growth clock set to show the frame on its next update.
    static void GrowTo(Flower& flower, int frame) { flower.growTime = flower.frameTime * frame + 0.5f; }
    // Updates the bed by itself, without the level's own update.
    static void Run(FlowerBed& b, int updates)
    {
        for (int i = 0; i < updates; ++i)
            b.Update();
    }

    std::unique_ptr<Testing::TestHomestead> home;
    std::unique_ptr<FlowerBed> bed;
};

TEST_F(FlowerBedTest, TheBedTurnsThirstyWhenTheFifthOfItsEightFlowersWaitsAtItsBud)
{
    FlowerBed& b = Bed();
    ASSERT_EQ(b.flowers.Count(), 8);
    for (int i = 0; i < 8; ++i)
    {
        // The first four flowers are taken to their bud, while a growth clock of -100 keeps the
        // others far from theirs during these few updates.
        if (i < 4)
            GrowTo(*b.flowers[i], 5);
        else
            b.flowers[i]->growTime = -100.0f;
    }
    Run(b, 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.flowers[i]->GrowthFrame(), kFlowerBudFrame) << "an unwatered flower waits at its bud";
    EXPECT_EQ(b.state, kBedPlanted) << "four of eight are not enough";
    // The fifth flower makes it more than half of the eight, which turns the bed and brings up its
    // hint.
    GrowTo(*b.flowers[4], 3);
    Run(b, 2);
    EXPECT_EQ(b.state, kBedThirsty);
    EXPECT_EQ(hints().CurrentId, 1910);
}

TEST_F(FlowerBedTest, ABucketWatersTheThirstyBedItsFlowersOpenAndThePoolComesAndGoes)
{
    FlowerBed& b = Bed();
    b.state = kBedThirsty;
    Girl& girl = *level().Girl;
    EXPECT_EQ(b.DoAction(kBedWater), -1) << "no bucket, no watering";
    EXPECT_EQ(b.state, kBedThirsty);
    ASSERT_TRUE(girl.PickUp(gc<HandObject*>(new Bucket(&level(), 0.0f, 0.0f))));
    EXPECT_EQ(b.DoAction(kBedWater), 0);
    EXPECT_FALSE(girl.GetRightHandItem()) << "the bucket is used";
    EXPECT_EQ(b.state, kBedWatered);
    EXPECT_EQ(b.DoAction(kBedWater), -1) << "her second call ends the work";
    // Frame 20 lies past the end of the animation, so the flower must stop at its last frame.
    // Unwatered, it would have been held at its bud.
    GrowTo(*b.flowers[0], 20);
    Run(b, 1);
    EXPECT_EQ(b.flowers[0]->GrowthFrame(), b.flowers[0]->normalAnimation->GetFrameCount() - 1)
        << "a watered flower opens fully";

    // The pool grows during the first unit of time and fades during the second. At 0.5 the scale
    // is 0.2 + 0.8 * 0.5 = 0.6, and at 1.5 the alpha is the sine of a quarter of pi, about 0.71.
    struct Case
    {
        float t;
        float scale;
        float alpha;
        bool shown;
    } cases[] = {
        {0.0f, 0.2f, 1.0f, true},
        {0.5f, 0.6f, 1.0f, true},
        {1.5f, 1.0f, std::sin(std::numbers::pi_v<float> / 4.0f), true},
        {2.01f, 1.0f, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        // Both outputs start at -1, so the last case shows that they are written even when the
        // pool is not shown.
        float scale = -1.0f;
        float alpha = -1.0f;
        EXPECT_EQ(FlowerBed::PoolLook(c.t, &scale, &alpha), c.shown);
        EXPECT_NEAR(scale, c.scale, 1e-5f);
        EXPECT_NEAR(alpha, c.alpha, 1e-5f);
    }
    // The level draws the pool every frame: about 200 updates after the watering it is gone.
    int updates = 0;
    home->Draw(0, 0, 800, 600, Testing::kTestGround, [&](Graphics& g) {
        // The limit of 400 ends the loop should the pool never go. A pool time of 0 at the start
        // would leave the count at 0 and fail the check as well.
        while (b.poolTime > 0.0f && updates < 400)
        {
            b.Update();
            b.DrawFlash(&g);
            ++updates;
        }
    });
    EXPECT_NEAR(updates, 200, 2);
}

TEST_F(FlowerBedTest, TheRingStandsStillUnderAHintAndAFullRingLosesTheBedEvenWithTheGirlOnHerWay)
{
    FlowerBed& b = Bed(300);
    b.state = kBedThirsty;
    Run(b, 1);
    ASSERT_EQ(hints().CurrentId, 1910) << "the thirsty bed's hint";
    // These 100 updates would turn a running ring a third of the way, as it fills in 300.
    Run(b, 100);
    EXPECT_EQ(b.ring->angle, 0.0f) << "the ring stands still while the hint shows";
    hints().CloseHint(1910);
    b.OnClick();
    EXPECT_EQ(level().Girl->CountActions(&b), 1);
    // The ring starts from 0 once the hint is closed, so 299 updates leave it just short of full
    // and two more take it past 300.
    Run(b, 299);
    EXPECT_EQ(b.state, kBedThirsty);
    EXPECT_GT(b.ring->angle, 0.0f);
    Run(b, 2);
    EXPECT_EQ(b.state, kBedLost);
    EXPECT_EQ(level().Girl->CountActions(&b), 0) << "her trip with the water is called off";
    for (const gc<Flower*>& flower : b.flowers)
    {
        EXPECT_TRUE(flower->withering);
        EXPECT_LE(flower->life, 1.0f);
    }
    EXPECT_FALSE(b.HitTest(static_cast<float>(b.Bounds.x + 2), static_cast<float>(b.Bounds.y + 2)));
    // Once every flower is gone the bed offers replanting through its tab.
    Run(b, 101);
    EXPECT_EQ(b.state, kBedReplant);
    EXPECT_TRUE(b.replant);
}

TEST_F(FlowerBedTest, AWateredBedOffersReplantingOnlyOnceItsHoneyIsPickedUpOrSpoilt)
{
    FlowerBed& b = Bed();
    b.state = kBedWatered;
    // The flowers are put straight into their dead state, as if the bees had used them up, while
    // the bed itself stays watered.
    for (const gc<Flower*>& flower : b.flowers)
    {
        flower->withering = true;
        flower->life = 0.0f;
    }
    Run(b, 50);
    EXPECT_EQ(b.state, kBedWatered) << "used up by the bees, it waits for its honey";
    const float x = static_cast<float>(b.Bounds.x + b.Bounds.width / 2);
    const float y = static_cast<float>(b.Bounds.y + b.Bounds.height / 2);
    EXPECT_FALSE(b.HitTest(x, y));
    gc<Honey*> honey(new Honey(&level(), 380.0f, 470.0f));
    honey->Bed = &b;
    level().Honeys.Add(honey);
    EXPECT_EQ(honey->DoAction(1), -1);
    ASSERT_TRUE(honey->Dead) << "the girl took the honey";
    Run(b, 1);
    EXPECT_EQ(b.state, kBedReplant);
    EXPECT_TRUE(b.HitTest(x, y));
    // The girl plants it anew: two calls, and the flowers start over.
    EXPECT_EQ(b.DoAction(kBedPlant), 0);
    EXPECT_EQ(b.state, kBedPlanting);
    EXPECT_EQ(b.DoAction(kBedPlant), -1);
    EXPECT_EQ(b.state, kBedPlanted);
    for (const gc<Flower*>& flower : b.flowers)
        EXPECT_EQ(flower->life, 1.0f);
}

TEST_F(FlowerBedTest, InTheShopsPreviewTheFlowersCountAsWateredGrowFourTimesAsFastAndShowNoRing)
{
    // The preview is switched on before the bed is made, because the flowers' frame time is
    // checked straight after that.
    level().ShopPreview = true;
    FlowerBed& b = Bed();
    for (const gc<Flower*>& flower : b.flowers)
        EXPECT_EQ(flower->frameTime, 0.5f);
    b.state = kBedThirsty;
    // Frame 6 lies beyond the bud. The flower gets past it although nobody has watered the bed,
    // which shows that the preview counts it as watered.
    GrowTo(*b.flowers[0], 6);
    Run(b, 1);
    EXPECT_TRUE(b.flowers[0]->watered);
    EXPECT_GT(b.flowers[0]->GrowthFrame(), kFlowerBudFrame);
    EXPECT_EQ(b.ClickRing(), nullptr) << "no ring to click";
}

TEST_F(FlowerBedTest, AFlowerBelowItsLastFrameNeverKeepsABee)
{
    FlowerBed& b = Bed();
    b.state = kBedWatered;
    Flower& flower = *b.flowers[2];
    GrowTo(flower, 2);
    // A bee of the first hive, out gathering.
    Beehive hive(&level(), 446.0f, 392.0f);
    Bee* someBee = hive.swarms[0]->bees[0].Get();
    someBee->atHive = false;
    someBee->moveMode = 1;
    for (int i = 0; i < 30; ++i)
    {
        // The bee and a wait of 0 are set anew each round, so a cleared visitor and a wait of at
        // least 1.5 must come from this round's update.
        flower.visitor = someBee;
        flower.waitTimer = 0.0f;
        Run(b, 1);
        ASSERT_LT(flower.GrowthFrame(), flower.normalAnimation->GetFrameCount() - 1);
        EXPECT_EQ(flower.visitor, nullptr);
        EXPECT_GE(flower.waitTimer, 1.5f) << "a new wait each update";
    }
}

TEST_F(FlowerBedTest, AWitheringFlowerShowsItsDownFramesByItsLife)
{
    FlowerBed& b = Bed();
    struct Case
    {
        float lifeBefore;
        int frame;
        bool dead;
    } cases[] = {{0.31f, 0, false}, {0.11f, 1, false}, {0.01f, 2, true}};
    // One update takes 0.01 before the frame is chosen: 0.31 becomes 0.30 and shows frame 0, 0.11
    // becomes 0.10 and shows frame 1, and 0.01 becomes 0, which shows frame 2 and counts as dead.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lifeBefore);
        Flower& flower = *b.flowers[0];
        flower.withering = true;
        flower.life = c.lifeBefore;
        flower.Update();
        ASSERT_EQ(flower.Current.Get(), flower.downAnimation.Get());
        EXPECT_EQ(flower.downAnimation->frame, c.frame);
        EXPECT_EQ(flower.IsDead(), c.dead);
    }
}

} // namespace
