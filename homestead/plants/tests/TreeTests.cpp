// The fruit trees on an orchard level of the loaded game: three harvests with the regrowth from
// growth 100 and its lowest frame, the bugs that gather while a tree waits to be sprayed (when
// they come, how they grow in, where and how long they crawl and rest), their fading once the
// tree is sprayed (gone for good, never a lost animal that comes back), the time they have sat
// on the tree, and the automatic sprayers that spray a tree for the girl.
#include "homestead/plants/tests/support/PlantLevel.h"

#include "animals/TreeBug.h"
#include "engine/animation/Animation.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ProgressRing.h"
#include "game/app/SharedSound.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "gameplay/Girl.h"
#include "homestead/FruitDefence.h"
#include "homestead/plants/TreeCorral.h"
#include "homestead/plants/Trees.h"
#include "homestead/plants/VegetTab.h"
#include "homestead/plants/Vegetables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using PlantTesting::PlantLevelTest;

constexpr int kOrchard = 3;

class TreeTest : public PlantLevelTest
{
protected:
    // A tree of the kind on the place, in the stage with the growth; its waits are long enough
    // that no ring runs out during a test.
    Tree& PlantTree(int kind, int place, int stage, float growth)
    {
        // Changed for all four names before MakePlant runs, so whichever kind is asked for meets
        // the long wait.
        for (const char16_t* name : {u"apple", u"pear", u"plum", u"peach"})
            data->PlantTimings[FindPlantTiming(name)].HoeDelay = 1000000;
        gc<Veget> plant =
            MakePlant(kind, level, Level::kPlantPlaceTable[place][0], Level::kPlantPlaceTable[place][1]);
        EXPECT_TRUE(plant);
        plant->placeIndex = place;
        plant->stage = stage;
        plant->growth = growth;
        plant->UpdateRect();
        plant->ring->SetDuration(1000000, 0);
        // The level's place holds the tree from here on, which keeps the returned reference good
        // after the local plant goes; once the place is freed the reference must not be used.
        level->FruitPlaces[place] = plant;
        Tree* tree = dynamic_cast<Tree*>(plant.Get());
        EXPECT_NE(tree, nullptr);
        return *tree;
    }
    // Leaves out the sprayers and the rest of the level's update, so a spraying comes only from
    // the test's own DoAction call.
    void Run(int updates)
    {
        for (int i = 0; i < updates; ++i)
            level->UpdatePlantPlaces();
    }
    // The plant places and then the sprayers, as the level's update runs them.
    void RunWithSprayers(int updates)
    {
        for (int i = 0; i < updates; ++i)
        {
            level->UpdatePlantPlaces();
            if (level->FruitDefence->present)
                level->FruitDefence->Update();
        }
    }
    // The index must be below animals.Count(), and the cast is unchecked: it relies on a tree's
    // corral holding TreeBugs.
    TreeBug& Bug(Tree& tree, int i) { return static_cast<TreeBug&>(*tree.bugs->animals[i]); }
};

TEST_F(TreeTest, ATreeGivesThreeHarvestsAndRegrowsFromGrowth100AboveItsLowestFrame)
{
    struct Case
    {
        int kind;
        int lowestFrame;
        bool (*isKind)(const HandObject*);
    } cases[] = {
        {kVegetApple, 4, [](const HandObject* h) { return dynamic_cast<const Apple*>(h) != nullptr; }},
        {kVegetPear, 4, [](const HandObject* h) { return dynamic_cast<const Pear*>(h) != nullptr; }},
        {kVegetPlum, 3, [](const HandObject* h) { return dynamic_cast<const Plum*>(h) != nullptr; }},
        {kVegetPeach, 3, [](const HandObject* h) { return dynamic_cast<const Peach*>(h) != nullptr; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        MakeLevel({}, kOrchard);
        Tree& tree = PlantTree(c.kind, 2, 8, 300.0f);
        Girl& girl = *level->Girl;
        for (int harvest = 1; harvest <= 3; ++harvest)
        {
            SCOPED_TRACE(harvest);
            // Ripeness is set by hand in each round, as a harvested tree goes back to stage 0 with
            // growth 100 and would first have to regrow.
            tree.stage = 8;
            tree.growth = 300.0f;
            EXPECT_EQ(tree.DoAction(kPlantHarvest), 1);
            gc<HandObject> basket = girl.GetRightHandItem();
            ASSERT_TRUE(basket);
            EXPECT_TRUE(c.isKind(basket.Get()));
            // Empties the hand for the next harvest, which is refused when both hands are full.
            girl.ReleaseRightHandItem();
            if (harvest < 3)
            {
                EXPECT_FALSE(tree.Dead);
                EXPECT_EQ(tree.stage, 0);
                EXPECT_EQ(tree.growth, 100.0f);
                EXPECT_TRUE(tree.regrowing);
                Run(1);
                EXPECT_GE(tree.Current->frame, c.lowestFrame) << "the regrowing tree keeps its crown";
            }
        }
        // Checked before the next Run, which frees the place and may end the tree.
        EXPECT_TRUE(tree.Dead);
        EXPECT_EQ(hints().CurrentId, 60);
        hints().CloseHint(60);
        Run(1);
        EXPECT_FALSE(level->FruitPlaces[2]) << "the third harvest frees the place";
    }
}

TEST_F(TreeTest, AHarvestRefusedWithBothHandsFullUsesNoneOfTheThree)
{
    MakeLevel({}, kOrchard);
    Tree& tree = PlantTree(kVegetApple, 0, 8, 300.0f);
    Girl& girl = *level->Girl;
    ASSERT_TRUE(girl.PickUp(MakePlant(kVegetPumpkin, level, 0.0f, 0.0f)));
    ASSERT_TRUE(girl.PickUp(MakePlant(kVegetPumpkin, level, 0.0f, 0.0f)));
    EXPECT_EQ(tree.DoAction(kPlantHarvest), -1);
    EXPECT_EQ(tree.harvestsLeft, 3);
    EXPECT_EQ(tree.stage, 8);
}

TEST_F(TreeTest, BugsComeOnTheFirstUpdateOfTheWaitThenEvery501UpdatesUpToFive)
{
    MakeLevel({}, kOrchard);
    Tree& tree = PlantTree(kVegetPear, 1, 5, 250.0f);
    std::vector<int> arrivals;
    for (int update = 1; update <= 3000; ++update)
    {
        const int before = tree.bugs->animals.Count();
        // One update at a time, so a rise in the count gives the exact update of the arrival.
        Run(1);
        if (tree.bugs->animals.Count() > before)
            arrivals.push_back(update);
        ASSERT_EQ(tree.stage, 5);
    }
    // The gaps are 501: 1, then 1 + 501 = 502, 1003, 1504 and 2005. A sixth would fall on 2506,
    // inside the 3000 updates run, so the limit of five is tested too.
    EXPECT_EQ(arrivals, (std::vector<int>{1, 502, 1003, 1504, 2005}));
    EXPECT_EQ(tree.bugs->animals.Count(), 5) << "no sixth bug while five live";
}

TEST_F(TreeTest, ANewBugGrowsInFromTinyAndFaintToFullIn200Updates)
{
    MakeLevel({}, kOrchard);
    Tree& tree = PlantTree(kVegetPlum, 3, 5, 250.0f);
    Run(1);
    ASSERT_EQ(tree.bugs->animals.Count(), 1);
    TreeBug& bug = Bug(tree, 0);
    // One update's growth is 0.005, and 200 times 0.005 is 1.
    EXPECT_FLOAT_EQ(bug.ScaleX, 0.005f);
    EXPECT_FLOAT_EQ(bug.fade * bug.ScaleX, 0.005f) << "its opacity is its fade times its growth";
    Run(199);
    // Near, not equal: 200 float additions need not land exactly on 1. Five updates later the size
    // must be exactly 1, which shows that it is capped.
    EXPECT_NEAR(bug.ScaleX, 1.0f, 1e-4f);
    Run(5);
    EXPECT_EQ(bug.ScaleX, 1.0f) << "never beyond full size";
    EXPECT_EQ(bug.fade, 1.0f);
}

TEST_F(TreeTest, BugsCrawlWithinTheCrownAndRestElevenToFiftyOneUpdatesShowingAStillFrame)
{
    MakeLevel({}, kOrchard);
    Tree& tree = PlantTree(kVegetApple, 4, 5, 250.0f);
    const float cx = Level::kPlantPlaceTable[4][0];
    // The crown's centre lies 20 above the place, and the bugs must stay within 35 of it.
    const float cy = Level::kPlantPlaceTable[4][1] - 20.0f;
    Run(1);
    TreeBug& bug = Bug(tree, 0);
    for (int i = 0; i < 2000; ++i)
    {
        const FPoint p = bug.PickCrawlPoint();
        ASSERT_LE(std::hypot(p.x - cx, p.y - cy), 35.0 + 1e-3);
    }
    int rest = 0;
    int rests = 0;
    int shortest = 1000;
    int longest = 0;
    for (int update = 0; update < 5000; ++update)
    {
        Run(1);
        ASSERT_LE(std::hypot(bug.Position.x - cx, bug.Position.y - cy), 35.0 + 1e-3);
        if (bug.Position == bug.Target)
        {
            ++rest;
            EXPECT_EQ(bug.Current->frame, 0) << "a resting bug does not animate";
        }
        else if (rest > 0)
        {
            // The update in which it sets off still counts as resting at its point.
            ++rests;
            shortest = std::min(shortest, rest + 1);
            longest = std::max(longest, rest + 1);
            rest = 0;
        }
    }
    // Guards the two limits below: with no rest at all, shortest would still be 1000 and longest
    // 0, and both would pass.
    EXPECT_GT(rests, 10);
    EXPECT_GE(shortest, 11);
    EXPECT_LE(longest, 51);
}

TEST_F(TreeTest, SprayedBugsAreGoneIn20UpdatesAndNeverComeBack)
{
    MakeLevel({}, kOrchard);
    Tree& tree = PlantTree(kVegetPeach, 5, 5, 250.0f);
    // Bugs come at updates 1, 502 and 1003, so three sit here after 1100, the last only about half
    // grown.
    Run(1100);
    ASSERT_EQ(tree.bugs->animals.Count(), 3);
    EXPECT_GT(tree.bugTime, 10.0f);
    // The girl sprays: her first call takes the tree out of its wait.
    EXPECT_EQ(tree.DoAction(kPlantHoe), 0);
    EXPECT_EQ(tree.stage, 6);
    // The fade ends with the 20th update; stopping at 19 shows that the bugs do not vanish early.
    Run(19);
    EXPECT_EQ(tree.bugs->animals.Count(), 3) << "still fading";
    Run(1);
    EXPECT_EQ(tree.bugs->animals.Count(), 0);
    EXPECT_EQ(tree.bugs->lostAnimals.Count(), 0) << "a faded bug is no lost animal";
    Run(1);
    EXPECT_EQ(tree.bugTime, 0.0f) << "the time falls to 0 once the last bug has gone";
    // A minute later still none: not back in the crown, not waiting to return.
    Run(6000);
    // 6000 updates are far more than the 501 between arrivals on a waiting tree, so newly come
    // bugs would show here too.
    EXPECT_EQ(tree.bugs->animals.Count(), 0);
    EXPECT_EQ(tree.bugs->lostAnimals.Count(), 0);
}

TEST_F(TreeTest, TheBugTimeStopsWhileTheGoalsAreMet)
{
    MakeLevel({}, kOrchard);
    Tree& tree = PlantTree(kVegetApple, 0, 5, 250.0f);
    Run(100);
    // A tolerance just over 0.01 allows for one update more or less.
    EXPECT_NEAR(tree.bugTime, 1.0f, 0.011f);
    level->GoalsMet = true;
    Run(1);
    // The time drops to 0 and does not hold its value.
    EXPECT_EQ(tree.bugTime, 0.0f);
}

TEST_F(TreeTest, TheSprayersSprayATreeWhoseBugsSat2Point5SecondsAndTheGirlNoLonger)
{
    MakeLevel({u"fruitdefence"}, kOrchard);
    FruitDefence& sprayers = *level->FruitDefence;
    ASSERT_TRUE(sprayers.present);
    Tree& tree = PlantTree(kVegetApple, 3, 5, 250.0f);
    EXPECT_EQ(tree.DoAction(kPlantHoe), -1) << "the girl leaves it to the sprayer";
    EXPECT_EQ(tree.stage, 5);
    int sprayedAt = 0;
    // Ends at the first update that finds stage 7; if none does, sprayedAt stays 0 and the lower
    // limit fails.
    for (int update = 1; update <= 400 && sprayedAt == 0; ++update)
    {
        RunWithSprayers(1);
        if (tree.stage == 7)
            sprayedAt = update;
    }
    // 2.5 seconds are 250 updates of 0.01; the range leaves room for the bug's arrival and for
    // float sums.
    EXPECT_GE(sprayedAt, 251);
    EXPECT_LE(sprayedAt, 253);
    ASSERT_TRUE(sprayers.sprays[3]);
    EXPECT_TRUE(sprayers.sprays[3]->IsRunning());
    EXPECT_EQ(sprayers.sprays[3]->locationX, 650.0f);
    EXPECT_EQ(sprayers.sprays[3]->locationY, 447.0f);
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        if (i != 3 && sprayers.sprays[i])
        {
            EXPECT_FALSE(sprayers.sprays[i]->IsRunning()) << i;
        }
    }
    auto hiss = game().sharedSounds.find(SOUND_BUG_SPRAY);
    ASSERT_NE(hiss, game().sharedSounds.end());
    EXPECT_TRUE(hiss->second->loop);
    // The tree stays out of its wait while the bugs fade, and grows on once they are gone.
    RunWithSprayers(25);
    EXPECT_EQ(tree.bugs->animals.Count(), 0);
    EXPECT_EQ(tree.stage, 7);
}

TEST_F(TreeTest, TheShopsPreviewFiresARandomSprayerAboutEveryTwoSeconds)
{
    MakeLevel({u"fruitdefence"}, kOrchard);
    level->ShopPreview = true;
    FruitDefence& sprayers = *level->FruitDefence;
    auto running = [&] {
        int n = 0;
        for (const gc<Ruv::ruvParticleSystem>& spray : sprayers.sprays)
            n += spray && spray->IsRunning() ? 1 : 0;
        return n;
    };
    // At 0.01 an update the clock stands at 1.99 after 199 updates. The two further ones take it
    // clearly past 2, whatever the rounding at 200.
    for (int i = 0; i < 199; ++i)
        sprayers.Update();
    EXPECT_EQ(running(), 0) << "no tree stands: nothing fires before the clock passes 2";
    sprayers.Update();
    sprayers.Update();
    EXPECT_EQ(running(), 1);
    // The limit is 0.03 because one of the two updates may already have counted on the new clock.
    EXPECT_LT(sprayers.demoTimer, 0.03f) << "the clock starts over";
}

TEST_F(TreeTest, TheSprayersStandOnlyInAnOrchardLevelAndRunWithItsUpdate)
{
    struct Case
    {
        int background;
        std::vector<std::u16string> items;
        bool present;
    } cases[] = {
        {kOrchard, {u"fruitdefence"}, true},
        {1, {u"fruitdefence"}, false},
        {kOrchard, {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.background);
        MakeLevel(c.items, c.background);
        EXPECT_EQ(level->FruitDefence->present, c.present);
        // A tree whose bugs have sat long enough, run by the level's own update.
        Tree& tree = PlantTree(kVegetPlum, 3, 5, 250.0f);
        // Bug and time are set up by hand, past the 2.5 seconds, so a single level update is
        // enough to spray.
        tree.bugs->animals.Add(gc<Animal>(new TreeBug(level, &tree)));
        tree.bugTime = 3.0f;
        level->Update();
        EXPECT_EQ(tree.stage == 7, c.present);
    }
}

TEST_F(TreeTest, TheOrchardsTabsPlantTheTreeOfTheirKind)
{
    MakeLevel({u"apple", u"pear", u"plum", u"peach"}, kOrchard);
    // The buttons on screen offer apple, pear, plum and peach from left to right.
    std::vector<int> kinds;
    for (int button = 0; button < kPlantButtons; ++button)
        kinds.push_back(level->PlantButtonKind(button));
    // Sorted, so this tests which kinds are offered and not their order.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int>{kVegetApple, kVegetPear, kVegetPlum, kVegetPeach}));
    int plumButton = 0;
    while (level->PlantButtonKind(plumButton) != kVegetPlum)
        ++plumButton;
    level->OnPlantButton(level->PlantButtons[plumButton].Get());
    VegetTab& tab = *level->Tabs[1];
    // The click notes the kind; the two calls below stand in for the girl's, the first to start
    // planting and the second to put the tree on the place.
    tab.OnClick();
    EXPECT_EQ(tab.DoAction(1), 0);
    EXPECT_EQ(tab.DoAction(1), -1);
    ASSERT_TRUE(level->FruitPlaces[1]);
    EXPECT_NE(dynamic_cast<Plum*>(level->FruitPlaces[1].Get()), nullptr);
    EXPECT_EQ(level->FruitPlaces[1]->placeIndex, 1);
}

} // namespace
