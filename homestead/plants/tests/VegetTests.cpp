// The plants of the planting places on a level of the loaded game: growth by the level's
// phases (a phase of 0 or less counting as one second), the hint and goal gates of the clock,
// the stone border, the rings that lose a plant and the withering that frees its place, the
// hints of the waits, the girl's work points by place parity, the eased growth frames, the
// hares' bites, the work codes and the harvest's refusals, and the shop preview's fast plants.
#include "homestead/plants/tests/support/PlantLevel.h"

#include "engine/animation/Animation.h"
#include "engine/effects/ProgressRing.h"
#include "game/ui/Button.h"
#include "gameplay/Girl.h"
#include "gameplay/ObjectAction.h"
#include "homestead/Goods.h"
#include "homestead/plants/VegetTab.h"
#include "homestead/plants/Vegetables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

using PlantTesting::PlantLevelTest;

// Puts plants straight into a chosen stage and growth, runs the level's plant update a counted
// number of times and checks what changed. Stages 2, 5 and 8 wait for water, hoe and harvest under
// a running ring; 3 and 6 are the work in progress, and 0, 4 and 7 are growth. Time passes only
// through Run, while work is done by calling DoAction directly, except in the test that lets the
// girl do all of it. The hints are shared state: one left open can hold the clock of every plant.
class VegetTest : public PlantLevelTest
{
protected:
    // A plant of the kind on the place of a new level, in the stage with the growth, its
    // weeds and the timings fixed.
    Veget& Plant(int kind, int place, int stage, float growth)
    {
        // An existing level is used again, so several plants can stand side by side; a case that
        // needs a fresh one calls MakeLevel first.
        Level& l = level != nullptr ? *level : MakeLevel();
        gc<Veget> plant =
            MakePlant(kind, &l, Level::kPlantPlaceTable[place][0], Level::kPlantPlaceTable[place][1]);
        EXPECT_TRUE(plant);
        plant->placeIndex = place;
        plant->stage = stage;
        plant->growth = growth;
        // The bounds have to fit the stage and growth just set, because some tests ask for work
        // points without running an update first.
        plant->UpdateRect();
        // The place holds the plant from here on, which keeps the returned reference good;
        // whatever stood there before is replaced.
        l.FruitPlaces[place] = plant;
        return *plant;
    }
    // Updates the plants only. Neither the girl nor the hints move on, so a hint that opens here
    // stays open until the test closes it.
    void Run(int updates)
    {
        for (int i = 0; i < updates; ++i)
            level->UpdatePlantPlaces();
    }
    // Gives a reference into the level data, so an assignment changes the timing itself. The tests
    // set it before they make the plant.
    PlantTiming& Timing(const char16_t* kind) { return data->PlantTimings[FindPlantTiming(kind)]; }
};

// A second is 100 updates. Phase 1 covers growth 0 to 150, phase 2 goes on to 250 and phase 3 to
// 300, so 2 seconds of phase 1 add 0.75 an update and arrive at 150 on update 200. The phases not
// being tested are set to 250 seconds, so a plant that took the wrong one would miss its count by
// far.
TEST_F(VegetTest, EachPhaseLastsItsSecondsAndAPhaseBelowOneCountsAsOne)
{
    struct Case
    {
        const char* what;
        int stage;
        float growth;
        int phase1, phase2, phase3;
        int updates;
        int nextStage;
    } cases[] = {
        {"phase 1 of 2 s: 0 to 150", 0, 0.0f, 2, 250, 250, 200, 2},
        {"phase 2 of 1 s: 150 to 250", 4, 150.0f, 250, 1, 250, 100, 5},
        {"phase 3 of 1 s: 250 to 300", 7, 250.0f, 250, 250, 1, 100, 8},
        {"a phase of 0 counts as 1 s", 0, 0.0f, 0, 250, 250, 100, 2},
        {"a negative phase counts as 1 s", 7, 250.0f, 250, 250, -6, 100, 8},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeLevel();
        Timing(u"pumpkin").Phase1 = c.phase1;
        Timing(u"pumpkin").Phase2 = c.phase2;
        Timing(u"pumpkin").Phase3 = c.phase3;
        Veget& plant = Plant(kVegetPumpkin, 0, c.stage, c.growth);
        // Stopping one update short pins the length from both sides: the stage must still be the
        // old one here and the next one after a single further update.
        Run(c.updates - 1);
        EXPECT_EQ(plant.stage, c.stage) << "one update early";
        // A phase length of 0 used as a divisor would make the growth infinite or not a number;
        // the lengths checked below are therefore held at 1 or more.
        EXPECT_TRUE(std::isfinite(plant.growth));
        Run(1);
        EXPECT_EQ(plant.stage, c.nextStage);
        EXPECT_GE(plant.phase1Length, 1);
        EXPECT_GE(plant.phase3Length, 1);
    }
}

TEST_F(VegetTest, AHintOnScreenStopsTheClockUnlessItIsTheOneThatLetsItRun)
{
    struct Case
    {
        int hint;
        bool runs;
    } cases[] = {{-1, true}, {10, false}, {40, false}, {90, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hint);
        MakeLevel();
        Timing(u"pumpkin").Phase1 = 1;
        Veget& growing = Plant(kVegetPumpkin, 0, 0, 10.0f);
        Veget& waiting = Plant(kVegetPumpkin, 1, 2, 150.0f);
        // Long enough that the ring cannot fill during the test: 51 updates out of 1000 leave the
        // plant waiting, so only the angle tells whether the clock ran.
        waiting.ring->SetDuration(1000, 0);
        // One update before the values are taken, so that both plants are already running when the
        // hint comes up. The growing one then gains 1.5 an update and ends near 86, still below
        // the 150 that would change its stage.
        Run(1);
        const float ringBefore = waiting.ring->angle;
        const float growthBefore = growing.growth;
        // The number is set directly, which puts the hint on screen without going through the
        // rules for showing it.
        hints().CurrentId = c.hint;
        Run(50);
        EXPECT_EQ(growing.growth > growthBefore, c.runs);
        EXPECT_EQ(waiting.ring->angle > ringBefore, c.runs);
        hints().CurrentId = -1;
    }
}

TEST_F(VegetTest, GoalsMetFreezeEveryPlant)
{
    MakeLevel();
    Veget& growing = Plant(kVegetCabbage, 0, 4, 200.0f);
    Veget& waiting = Plant(kVegetPumpkin, 3, 8, 300.0f);
    Run(2);
    const float growth = growing.growth;
    const float angle = waiting.ring->angle;
    const int frame = growing.Current->frame;
    level->GoalsMet = true;
    Run(300);
    // Growth, frame and ring are compared exactly, so even one step taken during the 300 updates
    // would show.
    EXPECT_EQ(growing.growth, growth);
    EXPECT_EQ(growing.Current->frame, frame);
    EXPECT_EQ(waiting.ring->angle, angle);
    EXPECT_EQ(waiting.stage, 8);
    EXPECT_FALSE(waiting.lost);
}

TEST_F(VegetTest, TheStoneBorderTakesStageFourStraightToSeven)
{
    for (bool border : {false, true})
    {
        SCOPED_TRACE(border);
        MakeLevel(border ? std::vector<std::u16string>{u"defence"} : std::vector<std::u16string>{});
        // A hair below 250, so that a single update crosses the threshold whatever the length of
        // phase 2.
        Veget& plant = Plant(kVegetWatermelon, 2, 4, 249.999f);
        plant.hasWeeds = true;
        const float speed = plant.ring->speed;
        Run(1);
        EXPECT_GE(plant.growth, 250.0f);
        EXPECT_EQ(plant.stage, border ? 7 : 5);
        // Entering stage 5 gives the ring a new duration and with it a new speed. With the border
        // the plant goes on to ripen at once, so the speed stays as it was.
        EXPECT_EQ(plant.ring->speed != speed, !border) << "no ring runs for hoeing with the border";
        Run(10);
        // Weeds start to grow only for a plant that waits for the hoe; the border keeps the
        // counter at 0 even though hasWeeds is set.
        EXPECT_EQ(plant.weedCounter > 0, !border);
    }
}

TEST_F(VegetTest, AFullRingLosesThePlantWhichWithersAndFreesItsPlace)
{
    struct Case
    {
        const char* what;
        int stage;
        float growth;
        bool secondWithering;
    } cases[] = {
        {"waiting for water: first frame 2", 2, 150.0f, false},
        {"waiting for the hoe: first frame 4", 5, 250.0f, true},
        {"ripe: first frame 5", 8, 300.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeLevel();
        // A cabbage: a ripe pumpkin would show its hint, which holds the clock.
        Veget& plant = Plant(kVegetCabbage, 3, c.stage, c.growth);
        // The duration counts updates here: after 19 the ring is not yet full, and two more leave
        // one spare for rounding in the sum.
        plant.ring->SetDuration(20, 0);
        // Keeps a handle of its own, so that the plant can still be compared with the retired
        // object after its place has been emptied.
        gc<Veget*> held = level->FruitPlaces[3];
        Run(19);
        EXPECT_FALSE(plant.lost);
        Run(2);
        ASSERT_TRUE(plant.lost);
        EXPECT_EQ(plant.stage, 0) << "a lost plant reports stage 0";
        // A plant lost while waiting for water withers with the first animation, one lost at the
        // hoe or when ripe with the second.
        EXPECT_EQ(plant.Current.Get(),
                  (c.secondWithering ? plant.downAnimation2 : plant.downAnimation1).Get());
        // Six frames of withering, ten updates each for the first half of three.
        int updates = 0;
        // The limit ends the loop if the plant never leaves; the checks after it then report that.
        while (level->FruitPlaces[3] && updates < 100)
        {
            Run(1);
            ++updates;
        }
        EXPECT_FALSE(level->FruitPlaces[3]) << "the dead plant leaves its place";
        EXPECT_NEAR(updates, 30, 2);
        // Has to stop the test on an empty list, since the next line reads the entry at Count() -
        // 1.
        ASSERT_GT(level->RetiredObjects.Count(), 0);
        EXPECT_EQ(level->RetiredObjects[level->RetiredObjects.Count() - 1].Get(),
                  static_cast<LiveObject*>(held.Get()));
    }
}

TEST_F(VegetTest, FourBitesLoseEvenARipePlant)
{
    MakeLevel();
    Veget& plant = Plant(kVegetCabbage, 1, 8, 300.0f);
    for (int bite = 0; bite < 4; ++bite)
    {
        EXPECT_FALSE(plant.lost) << bite;
        // Takes the bite off directly in place of a hare. The plant notices it in its own update,
        // so it is lost after the fourth one and not before.
        --plant.bitesLeft;
        Run(1);
    }
    EXPECT_TRUE(plant.lost);
}

TEST_F(VegetTest, RipePlantsShowTheirHints)
{
    // A ripe pumpkin asks for picking with its own hint, once; every ripe plant shows the
    // general one only after the first-task hint.
    MakeLevel();
    Veget& cabbage = Plant(kVegetCabbage, 0, 8, 300.0f);
    Run(1);
    EXPECT_EQ(hints().CurrentId, -1) << "the first-task hint has not been shown";
    // Showing and closing hint 30 leaves it marked as shown with nothing on screen, which is what
    // the general hint waits for.
    hints().ShowHint(30);
    hints().CloseHint(30);
    Run(1);
    EXPECT_EQ(hints().CurrentId, 55);
    hints().CloseHint(55);
    (void)cabbage;

    MakeLevel();
    Plant(kVegetPumpkin, 2, 8, 300.0f);
    Run(1);
    EXPECT_EQ(hints().CurrentId, 1750);
    hints().CloseHint(1750);
    Run(5);
    // The pumpkin is still ripe through these five updates, so only the record of shown hints
    // keeps 1750 from opening again.
    EXPECT_EQ(hints().CurrentId, -1) << "each hint shows once";
    EXPECT_TRUE(hints().IsShown(1750));
}

// On even places the girl works from the left, on odd ones from the right, at distances that
// depend on the kind. Measured from the middle of place 0 at 535, 409, watering a pumpkin puts her
// 13 to the left and 2 lower, hoeing it 33 to the left and 5 lower; for a cabbage the two
// distances to the left are 18 and 43.
TEST_F(VegetTest, WorkPointsFollowTheStageAndThePlacesSide)
{
    struct Case
    {
        const char* what;
        int kind;
        int place;
        int stage;
        float growth;
        int code;
        float x, y;
    } cases[] = {
        // A pumpkin's frame is 80 x 70 standing on its place.
        {"water, even place", kVegetPumpkin, 0, 2, 150.0f, 1, 522.0f, 411.0f},
        {"water, odd place", kVegetPumpkin, 3, 2, 150.0f, 1, 660.0f, 425.0f},
        {"water, place 5 is 15 higher", kVegetPumpkin, 5, 2, 150.0f, 1, 708.0f, 450.0f},
        {"cabbage water, even place", kVegetCabbage, 0, 2, 150.0f, 1, 517.0f, 411.0f},
        {"cabbage water, odd place", kVegetCabbage, 1, 2, 150.0f, 1, 622.0f, 383.0f},
        {"hoe, even place", kVegetPumpkin, 0, 5, 250.0f, 2, 502.0f, 414.0f},
        {"cabbage hoe, even place", kVegetCabbage, 0, 5, 250.0f, 2, 492.0f, 414.0f},
        {"hoe, odd place", kVegetPumpkin, 3, 5, 250.0f, 2, 670.0f, 435.0f},
        {"hoe, place 5 is 10 further right", kVegetPumpkin, 5, 5, 250.0f, 2, 728.0f, 475.0f},
        {"harvest at the plant's middle", kVegetPumpkin, 0, 8, 300.0f, 4, 535.0f, 409.0f},
        {"growing: nothing to do", kVegetPumpkin, 0, 4, 200.0f, 0, 535.0f, 409.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeLevel();
        Veget& plant = Plant(c.kind, c.place, c.stage, c.growth);
        // The expected points hold for a frame of this size only, so another size ends the test
        // here instead of failing on every coordinate.
        ASSERT_EQ(plant.Bounds.width, 80.0);
        ASSERT_EQ(plant.Bounds.height, 70.0);
        ObjectAction action;
        plant.GetWorkAction(&action);
        EXPECT_EQ(action.target, &plant);
        EXPECT_EQ(action.action, c.code);
        EXPECT_NEAR(action.x, c.x, 0.01f);
        EXPECT_NEAR(action.y, c.y, 0.01f);
        // The stage stays as it was, so the code has to fall to 0 because of the loss alone. The
        // action still holds the code from before, which shows that 0 is really written.
        plant.lost = true;
        plant.GetWorkAction(&action);
        EXPECT_EQ(action.action, 0) << "a lost plant needs nothing";
    }
}

// The growth animation ends at half its frame count less one: 20 frames end at 9 and 12 at 5, both
// at u = 3. Halfway, at u = 1.5, the eased frame of 12 is only 1 where the linear one is 2, so the
// plant starts slowly and catches up later.
TEST_F(VegetTest, GrowthFramesEaseWithFloorsForWaitingAndRegrowingPlants)
{
    struct Frame
    {
        int frames;
        float u;
        int eased;
    } frames[] = {{20, 1.5f, 2}, {20, 0.0f, 0}, {20, 3.0f, 9}, {12, 3.0f, 5}, {12, 1.5f, 1}};
    for (const Frame& f : frames)
        EXPECT_EQ(Veget::EasedFrame(f.frames, f.u), f.eased) << f.frames << " frames at u = " << f.u;
    EXPECT_EQ(Veget::LinearFrame(12, 1.5f), 2);
    EXPECT_EQ(Veget::LinearFrame(8, 3.0f), 3);

    struct Case
    {
        const char* what;
        int stage;
        float growth;
        bool regrowing;
        int frame;
    } cases[] = {
        {"seedling", 0, 0.0f, false, 0},
        {"waiting for water: at least frame 2", 2, 150.0f, false, 2},
        {"regrowing: at least frame 4", 0, 100.0f, true, 4},
        {"ripe", 8, 300.0f, false, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeLevel();
        Veget& plant = Plant(kVegetPumpkin, 0, c.stage, c.growth);
        plant.regrowing = c.regrowing;
        level->GoalsMet = false;
        // Hint 10 holds the clock, so the update picks the frame for exactly the growth given in
        // the case.
        hints().CurrentId = 10;
        Run(1);
        hints().CurrentId = -1;
        EXPECT_EQ(plant.Current->frame, c.frame);
    }
}

// DoAction answers 0 when work has started and the girl has to call again, and -1 when it is
// finished or refused. Only the stage tells those last two apart: a refusal leaves it alone, a
// finished job moves it on.
TEST_F(VegetTest, WorkCodesMoveTheStagesAndRefuseOutOfTurn)
{
    struct Case
    {
        const char* what;
        int stage;
        int code;
        int result;
        int stageAfter;
    } cases[] = {
        {"an unknown code", 2, 3, -1, 2},   {"water without a bucket", 2, 1, -1, 2},
        {"watering finished", 3, 1, -1, 4}, {"hoeing starts", 5, 2, 0, 6},
        {"hoeing finished", 6, 2, -1, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeLevel();
        Veget& plant = Plant(kVegetPumpkin, 2, c.stage, 200.0f);
        // Set as it is while the girl works, so that finishing has something to put back.
        plant.DepthOffset = -25.0f;
        EXPECT_EQ(plant.DoAction(c.code), c.result);
        EXPECT_EQ(plant.stage, c.stageAfter);
        // True for finished work only. A refusal also answers -1 but keeps its stage, and it is
        // not held to resetting the depth.
        if (c.result == -1 && c.stageAfter != c.stage)
        {
            EXPECT_EQ(plant.DepthOffset, 0.0f);
        }
    }

    // Hoeing takes the weeds away from the frame they have reached.
    struct Weeds
    {
        int frame;
        int counter;
    } weeds[] = {{3, 0}, {2, 50}, {1, 100}, {0, 150}};
    // The counter is set to 50 for each frame missing from the full growth at frame 3, so frame 1
    // gives (3 - 1) * 50 = 100. The 777 put in beforehand shows that the old count is replaced and
    // not added to.
    for (const Weeds& w : weeds)
    {
        MakeLevel();
        Veget& plant = Plant(kVegetPumpkin, 0, 5, 250.0f);
        plant.weedAnimation->SetFrame(w.frame);
        plant.weedCounter = 777;
        EXPECT_EQ(plant.DoAction(2), 0);
        EXPECT_EQ(plant.weedCounter, w.counter) << "weed frame " << w.frame;
        EXPECT_EQ(plant.weedDelay, 50);
        EXPECT_EQ(plant.DepthOffset, -25.0f);
    }
}

TEST_F(VegetTest, TheGirlsQueueFollowsThePlant)
{
    MakeLevel();
    Girl& girl = *level->Girl;
    Veget& plant = Plant(kVegetCabbage, 3, 2, 150.0f);
    plant.OnClick();
    plant.OnClick();
    EXPECT_EQ(girl.CountPendingActions(&plant), 1) << "one trip waits at a time";
    ObjectAction* pending = girl.FindPendingAction(&plant);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->action, kPlantWater);

    // A waiting trip is rewritten to the stage the plant is in when the girl gets there.
    plant.stage = 8;
    plant.growth = 300.0f;
    Run(1);
    pending = girl.FindPendingAction(&plant);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->action, kPlantHarvest);

    // Once she is under way, another click queues a second trip.
    pending->started = true;
    plant.OnClick();
    EXPECT_EQ(girl.CountActions(&plant), 2);
    EXPECT_EQ(girl.CountPendingActions(&plant), 1);

    // A full ring takes every one of them away, the running one too.
    plant.ring->angle = kRingFullTurn;
    plant.ring->speed = 1.0f;
    Run(1);
    EXPECT_TRUE(plant.lost);
    EXPECT_EQ(girl.CountActions(&plant), 0);
}

// The bucket is used up when the work starts, not when it ends: the first successful call empties
// the hand and moves the plant to stage 3, the second only finishes and goes on to stage 4.
TEST_F(VegetTest, WateringTakesABucketOutOfAHand)
{
    MakeLevel();
    Girl& girl = *level->Girl;
    Veget& plant = Plant(kVegetCabbage, 0, 2, 150.0f);
    EXPECT_EQ(plant.DoAction(kPlantWater), -1) << "no bucket";
    EXPECT_EQ(plant.stage, 2);

    gc<HandObject> bucket(new Bucket(level, 0.0f, 0.0f));
    ASSERT_TRUE(girl.PickUp(bucket));
    EXPECT_EQ(plant.DoAction(kPlantWater), 0);
    EXPECT_EQ(plant.stage, 3);
    // Both hands are checked, so the test does not depend on which one took the bucket.
    EXPECT_FALSE(girl.GetLeftHandItem());
    EXPECT_FALSE(girl.GetRightHandItem());
    EXPECT_EQ(girl.WorkState, kGirlWatering);
    EXPECT_EQ(plant.DepthOffset, -25.0f);
    EXPECT_GT(plant.poolTime, 0.0f);
    EXPECT_EQ(plant.DoAction(kPlantWater), -1);
    EXPECT_EQ(plant.stage, 4);
    EXPECT_EQ(plant.DepthOffset, 0.0f);
}

TEST_F(VegetTest, AHarvestGoesIntoAFreeHandOrLeavesThePlantRipe)
{
    MakeLevel();
    Girl& girl = *level->Girl;
    Veget& melon = Plant(kVegetMelon, 4, 8, 300.0f);
    // Harvesting is done in a single call and answers 1, unlike watering and hoeing, which answer
    // 0 first and need a second call.
    EXPECT_EQ(melon.DoAction(kPlantHarvest), 1);
    ASSERT_TRUE(girl.GetRightHandItem());
    EXPECT_NE(dynamic_cast<Melon*>(girl.GetRightHandItem().Get()), nullptr);
    // The girl gets a new object while the plant on the place dies, so the harvest and the plant
    // never share state.
    EXPECT_NE(girl.GetRightHandItem().Get(), static_cast<HandObject*>(&melon)) << "a new object of the kind";
    EXPECT_TRUE(melon.Dead);
    EXPECT_EQ(melon.harvestsLeft, 0);
    EXPECT_EQ(hints().CurrentId, 60);
    // The picked one is a plain good: it neither grows nor waits nor works.
    Veget& picked = dynamic_cast<Veget&>(*girl.GetRightHandItem());
    EXPECT_TRUE(picked.carried);
    const float growth = picked.growth;
    for (int i = 0; i < 500; ++i)
        picked.Update();
    EXPECT_EQ(picked.growth, growth);
    EXPECT_EQ(picked.stage, 0);
    EXPECT_EQ(picked.DoAction(kPlantWater), -1);
    level->UpdatePlantPlaces();
    EXPECT_FALSE(level->FruitPlaces[4]);

    // Both hands full: nothing taken, nothing used up.
    ASSERT_TRUE(girl.PickUp(gc<HandObject>(new Bucket(level, 0.0f, 0.0f))));
    Veget& cabbage = Plant(kVegetCabbage, 1, 8, 300.0f);
    EXPECT_EQ(cabbage.DoAction(kPlantHarvest), -1);
    EXPECT_EQ(cabbage.stage, 8);
    EXPECT_FALSE(cabbage.Dead);
    // A refused harvest must not use up the plant's only one, or the cabbage could never be picked
    // later.
    EXPECT_EQ(cabbage.harvestsLeft, 1);

    // A plant on no place cannot be picked.
    girl.ReleaseLeftHandItem();
    gc<Veget> loose = MakePlant(kVegetMelon, level, 100.0f, 100.0f);
    loose->stage = 8;
    EXPECT_EQ(loose->DoAction(kPlantHarvest), -1);
    EXPECT_EQ(loose->stage, 8);
    EXPECT_FALSE(girl.GetLeftHandItem());
}

TEST_F(VegetTest, APumpkinIsPlantedWateredHoedAndPickedByTheGirl)
{
    MakeLevel();
    Timing(u"pumpkin").Phase1 = 1;
    Timing(u"pumpkin").Phase2 = 1;
    Timing(u"pumpkin").Phase3 = 1;
    Girl& girl = *level->Girl;
    // The girl walks, works and calls the plant and the tab as the level's update runs her; the
    // hints close when their time is up, as every update of the game lets them.
    auto runUntil = [&](const char* what, const std::function<bool()>& done) {
        // The limit of 6000 updates is 60 seconds of plant time, far more than the one-second
        // phases need, and it ends a wait that would never come true.
        for (int i = 0; i < 6000 && !done(); ++i)
        {
            level->UpdatePlantPlaces();
            girl.Update();
            // Without this an open hint would stay up and could hold the plants' clock for the
            // rest of the run.
            hints().Update();
        }
        ASSERT_TRUE(done()) << what;
    };

    level->OnPlantButton(level->PlantButtons[0].Get());
    level->Tabs[0]->OnClick();
    runUntil("planted", [&] { return static_cast<bool>(level->FruitPlaces[0]); });
    Veget& plant = *level->FruitPlaces[0];
    EXPECT_EQ(plant.Kind, kVegetPumpkin);
    runUntil("needs water", [&] { return plant.stage == 2; });

    // The bucket has to be in her hand before the click, since watering is refused without one and
    // the plant would go on waiting.
    ASSERT_TRUE(girl.PickUp(gc<HandObject>(new Bucket(level, 0.0f, 0.0f))));
    plant.OnClick();
    runUntil("watered", [&] { return plant.stage == 4; });
    EXPECT_FALSE(girl.GetRightHandItem()) << "the bucket was poured out";
    runUntil("needs the hoe", [&] { return plant.stage == 5; });
    plant.OnClick();
    runUntil("hoed", [&] { return plant.stage == 7; });
    runUntil("ripe", [&] { return plant.stage == 8; });
    // Her hands are empty again after the watering, so the pumpkin can go into the right one.
    plant.OnClick();
    runUntil("picked", [&] { return static_cast<bool>(girl.GetRightHandItem()); });
    EXPECT_NE(dynamic_cast<Pumpkin*>(girl.GetRightHandItem().Get()), nullptr);
    level->UpdatePlantPlaces();
    EXPECT_FALSE(level->FruitPlaces[0]) << "a vegetable is picked once";
    EXPECT_FALSE(plant.lost);
}

TEST_F(VegetTest, KindsCarryTheirPricesHandsAndIcons)
{
    struct Case
    {
        int kind;
        const char16_t* priceKey;
    } cases[] = {{kVegetPumpkin, u"pumpkin"},
                 {kVegetCabbage, u"cabbage"},
                 {kVegetWatermelon, u"watermelon"},
                 {kVegetMelon, u"melon"}};
    MakeLevel();
    for (const Case& c : cases)
    {
        gc<Veget> plant = MakePlant(c.kind, level, 0.0f, 0.0f);
        ASSERT_TRUE(plant) << c.kind;
        EXPECT_EQ(plant->Kind, c.kind);
        EXPECT_EQ(plant->Price.sell, game().prices.GetPrice(c.priceKey).sell);
        EXPECT_NE(plant->ItemImage, nullptr);
        for (Vesk::Image* sprite : plant->HandSprites)
            EXPECT_NE(sprite, nullptr);
        for (const gc<Animation>& hand : plant->HandAnimations)
            EXPECT_TRUE(hand);
        EXPECT_TRUE(plant->plantAnimation && plant->downAnimation1 && plant->downAnimation2);
        EXPECT_TRUE(plant->hoverOnTop);
        EXPECT_FALSE(plant->isTree);
        EXPECT_EQ(plant->harvestsLeft, 1);
    }
    // Kinds without a plant on a planting place give an empty handle, so whoever calls MakePlant
    // has to check it before use.
    EXPECT_FALSE(MakePlant(kVegetNone, level, 0.0f, 0.0f));
    EXPECT_FALSE(MakePlant(kVegetFlower, level, 0.0f, 0.0f));
}

TEST_F(VegetTest, TheShopPreviewPlantsEveryPlaceAndRipensWithoutWaits)
{
    MakeLevel();
    // A second level beside the fixture's own. Run drives only the fixture's level, so the preview
    // is updated directly below, through UpdateFruitPlaces.
    Level preview(&game(), true, 0, data);
    preview.ShuffleFruitTimers(String());
    // Nobody waters or hoes here, so every plant has to pass those stages by itself and reach
    // stage 8 within 400 updates without being lost on the way.
    for (int i = 0; i < 400; ++i)
        preview.UpdateFruitPlaces();
    for (int place = 0; place < kFruitPlaces; ++place)
    {
        SCOPED_TRACE(place);
        ASSERT_TRUE(preview.FruitPlaces[place]);
        EXPECT_EQ(preview.FruitPlaces[place]->Kind, kVegetPumpkin);
        EXPECT_EQ(preview.FruitPlaces[place]->placeIndex, place);
        EXPECT_EQ(preview.FruitPlaces[place]->stage, 8);
        EXPECT_FALSE(preview.FruitPlaces[place]->lost);
    }
}

} // namespace
