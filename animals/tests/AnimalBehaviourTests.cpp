// The shared animal behaviour on a homestead of its own, on a hand-driven clock: a test bird in a
// pen with its drinking and feeding pan. Its first trip, the order of its needs, a pan held by
// another, the calming in a crowded pen, the quick serve's stars, its own patience, the panic at
// an empty pan and the hops after a meal.
#include "animals/Animal.h"
#include "engine/effects/ProgressRing.h"
#include "gameplay/HintManager.h"
#include "homestead/Corral.h"
#include "homestead/Pan.h"
#include "homestead/StarTrail.h"
#include "platform/system/Random.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using Testing::TestHomestead;

// The bird's kind as the level times it: a meal every 20 seconds, a drink 10 seconds after one.
constexpr const char* kLevelXml = "<level><time value=\"300\"/><money value=\"150\"/>"
                                  "<chicken eatdelay=\"20\" drinkdelay=\"10\" eatcount=\"1\"/>"
                                  "<animalwait value=\"20\"/></level>";

// An animation of small frames, each shown for 10 units, so three frames make one loop of 30.
gc<Animation> MakeAnimation(int frames)
{
    gc<AnimationData> data(new AnimationData(nullptr));
    data->frames.Clear();
    for (int k = 0; k < frames; ++k)
        data->frames.Add(FRect(20.0 * k, 0, 20, 16));
    data->Delay = 10;
    return gc<Animation>(new Animation(0.0f, 0.0f, data));
}

// A bird with a picture for each key the tests lead it through. Directions 0 to 4 are given and
// the rest mirrored, so no facing on the way to a pan lacks an animation. Having "jump" matters as
// well: without it the base would turn each hop into a walk.
class TestBird : public Animal
{
public:
    TestBird(Level* level, Corral* pen) : Animal(level, pen)
    {
        for (const char16_t* key : {u"stand", u"walk", u"jump", u"turn", u"eat", u"drink", u"pan", u"peck"})
        {
            gc<DirectionSet> set(new DirectionSet(0.0f, 0.0f));
            for (int d = 0; d <= 4; ++d)
                set->dir[d] = MakeAnimation(3);
            set->Complete(nullptr, nullptr, 1);
            AddDirectionSet(String(key), set);
        }
        // Where the bird stands to drink and to eat. A trip sets Target to one of these, so they
        // tell which pan it has chosen.
        waterPoint = FPoint(360.0, 440.0);
        foodPoint = FPoint(300.0, 425.0);
    }
    // Ties the bird to the chicken element of the level above, and so to its delays of 20 and 10
    // seconds.
    AnimalKind Kind() const override { return AnimalKind::Chicken; }
};

// A pen with one water pan and one food pan. The tests put birds in it, drive it with Tick and
// play the farmer's part themselves by filling the pans.
class PenTest : public Testing::HomesteadTest
{
protected:
    TestHomestead::Options HomesteadOptions() override
    {
        TestHomestead::Options options;
        options.levelXml = kLevelXml;
        return options;
    }

    void SetUp() override
    {
        HomesteadTest::SetUp();
        // The hint manager may be absent. If there is one, its current hint is closed before the
        // pen is set up.
        if (HintManager* hints = level().Hints())
            hints->CloseHint(hints->CurrentId);
        level().AnimalWait = 20;
        level().ProductTime = 0;
        pen = gc<Corral>(new Corral(&level()));
        const FPoint corners[4] = {{277, 447}, {366, 482}, {162, 560}, {368, 560}};
        for (int k = 0; k < 4; ++k)
            pen->corners[k] = corners[k];
        water = gc<WaterPan>(new WaterPan(&level(), 326.0f, 412.0f));
        food = gc<EatPan>(new EatPan(&level(), 270.0f, 395.0f));
        water->Bounds = FRect(326, 412, 30, 16);
        food->Bounds = FRect(270, 395, 30, 16);
        pen->SetPans(gc<Pan>(water), gc<Pan>(food));
    }

    // Puts a bird under the pen's care, so that Tick updates it and it counts towards the crowd. A
    // bird made without this can hold a pan but is neither updated nor counted.
    gc<TestBird> AddBird()
    {
        gc<TestBird> bird(new TestBird(&level(), pen.Get()));
        pen->animals.Add(gc<Animal>(bird));
        return bird;
    }

    // One step of the clock, a hundredth of a second by the delays the tests expect. The pen goes
    // first, so what a pan does to a bird in this tick, such as ordering it to leave, is acted on
    // by the bird in the next.
    void Tick()
    {
        pen->Update();
        water->Update();
        food->Update();
    }

    // Serves a pan at once. State and level are set together; tests that use a pan again put both
    // back to 0, and the shown level too.
    static void Fill(BasePan& pan)
    {
        pan.state = 1;
        pan.SetFillLevel(1.0f);
    }

    // Ticks until the bird waits at its pan (at most the limit); false when it never does.
    bool TickUntilWaiting(TestBird& bird, int limit = 5000)
    {
        for (int t = 0; t < limit; ++t)
        {
            Tick();
            if (bird.waitingAtPan)
                return true;
        }
        return false;
    }

    // Other effects may be in the same list, so only star trails are counted, and tests compare
    // the number before and after a serve.
    int StarTrails() const
    {
        int n = 0;
        for (const gc<GameObject*>& effect : homestead->level().Effects)
            if (dynamic_cast<StarTrail*>(effect.Get()) != nullptr)
                ++n;
        return n;
    }

    gc<Corral> pen;
    gc<WaterPan> water;
    gc<EatPan> food;
};

// The same pen on a homestead that owns the strong bull, so that the item is the one difference
// from PenTest.
class BullPenTest : public PenTest
{
protected:
    TestHomestead::Options HomesteadOptions() override
    {
        TestHomestead::Options options = PenTest::HomesteadOptions();
        options.items = {u"strongbull"};
        return options;
    }
};

TEST_F(PenTest, TheFirstTripStartsWhenTheEatDelayAndItsSpreadHaveRunOut)
{
    for (unsigned seed : {1u, 2u, 3u, 4u})
    {
        Platform::srand(seed);
        pen->animals.Clear();
        gc<TestBird> bird = AddBird();
        Tick();
        // At 100 ticks a second the eat delay is 2000 ticks, and the first trip may come up to 500
        // earlier or later: 1500 to 2500, less the one tick already run.
        const int left = bird->hungerCountdown;
        EXPECT_GE(left, 1499) << seed;
        EXPECT_LE(left, 2499) << seed;
        int first = 1;
        while (bird->feedStep == 0 && first < 4000)
        {
            Tick();
            ++first;
        }
        // One tick ran before the countdown was read, and one more starts the trip after it
        // reaches zero: with 1499 left the trip begins on tick 1501.
        EXPECT_EQ(first, left + 2) << seed;
        EXPECT_GE(first, 1501) << seed;
        EXPECT_LE(first, 2501) << seed;
        EXPECT_FALSE(bird->wantsWater) << "the first need is food";
        EXPECT_EQ(food->occupant, bird.Get());
        // Both pans are released by hand, since this bird leaves the pen in mid-trip and would
        // otherwise still hold one when the next seed's bird gets hungry.
        water->occupant = nullptr;
        food->occupant = nullptr;
    }
}

TEST_F(PenTest, FoodThenWaterThenFoodWithTheKindsDelaysBetween)
{
    gc<TestBird> bird = AddBird();
    std::vector<bool> needs;
    std::vector<int> gaps;
    int mealEnd = -1;
    int previousStep = 0;
    for (int t = 0; t < 20000 && needs.size() < 3; ++t)
    {
        Tick();
        // The two pans are different types, so both are cast to their common base to let the
        // conditional yield one reference.
        if (bird->waitingAtPan)
            Fill(bird->wantsWater ? static_cast<BasePan&>(*water) : static_cast<BasePan&>(*food));
        // Step 0 to 1 is the start of a trip and 4 to 0 the end of a meal, so a gap is the time
        // spent free between them. The previous step is stored last, after both comparisons.
        if (previousStep == 0 && bird->feedStep == 1)
        {
            needs.push_back(bird->wantsWater);
            if (mealEnd >= 0)
                gaps.push_back(t - mealEnd);
        }
        if (previousStep == 4 && bird->feedStep == 0)
            mealEnd = t;
        previousStep = bird->feedStep;
    }
    ASSERT_EQ(needs, (std::vector<bool>{false, true, false}));
    ASSERT_EQ(gaps.size(), 2u);
    // After food the drink delay, after water the eat delay, each with up to 500 more.
    EXPECT_GE(gaps[0], 1000);
    EXPECT_LE(gaps[0], 1502);
    EXPECT_GE(gaps[1], 2000);
    EXPECT_LE(gaps[1], 2502);
    // The third trip has only just begun, so the two finished ones are the food and the drink: a
    // drink counts here too.
    EXPECT_EQ(bird->mealsTaken, 2);
    EXPECT_EQ(water->occupant, nullptr) << "a finished drink releases the pan";
}

TEST_F(PenTest, APanHeldByAnotherFlipsTheNeedAndTheOtherPanIsTriedNext)
{
    gc<TestBird> bird = AddBird();
    gc<TestBird> other(new TestBird(&level(), pen.Get()));
    bird->Update();
    food->occupant = other.Get();
    // Zeroed after a first update, when the countdown already holds its drawn delay, so the next
    // update starts the trip.
    bird->hungerCountdown = 0;
    bird->Update();
    EXPECT_TRUE(bird->wantsWater);
    EXPECT_EQ(bird->feedStep, 0);
    EXPECT_EQ(food->occupant, other.Get());
    // The very next update tries the water: no new delay is drawn after a held pan.
    bird->Update();
    EXPECT_EQ(water->occupant, bird.Get());
    EXPECT_EQ(bird->feedStep, 1);
    EXPECT_EQ(bird->Target, PointF(360.0f, 440.0f));
}

TEST_F(PenTest, OnlyACrowdedPenCalmsAPanickingAnimalAtAFreePan)
{
    struct Case
    {
        int animals;
        bool calms;
    };
    for (const Case c : {Case{2, false}, Case{3, true}})
    {
        pen->animals.Clear();
        gc<TestBird> panicking = AddBird();
        std::vector<gc<TestBird>> others;
        for (int k = 1; k < c.animals; ++k)
            others.push_back(AddBird());
        // Stays outside the pen's list. It holds the food pan when the pen has two birds, so both
        // pans are taken without making the pen more crowded.
        gc<TestBird> outsider(new TestBird(&level(), pen.Get()));
        panicking->Update();
        water->occupant = others[0].Get();
        food->occupant = c.animals > 2 ? others[1].Get() : outsider.Get();
        panicking->leaving = true;
        panicking->Update();
        EXPECT_TRUE(panicking->leaving) << c.animals << ": both pans are held";

        water->occupant = nullptr;
        water->patienceRing->angle = 0.0f;
        // Set to food, so that a change to water can only come from the calming at the free pan.
        panicking->wantsWater = false;
        panicking->Update();
        EXPECT_EQ(!panicking->leaving, c.calms) << c.animals;
        EXPECT_EQ(panicking->wantsWater, c.calms) << c.animals << ": it wants the free pan's kind";
        food->occupant = nullptr;
    }
}

TEST_F(PenTest, AServeWithoutTheStrongBullSendsNoStars)
{
    gc<TestBird> bird = AddBird();
    Tick();
    bird->hungerCountdown = 0;
    ASSERT_TRUE(TickUntilWaiting(*bird));
    Fill(*food);
    const int before = StarTrails();
    Tick();
    // Step 2 shows that the bird noticed the full pan in this tick, so the unchanged count is not
    // due to a serve still to come.
    EXPECT_EQ(bird->feedStep, 2);
    EXPECT_EQ(StarTrails(), before);
}

TEST_F(BullPenTest, AQuickServeWithTheBullOwnedSendsOneStarTrail)
{
    struct Case
    {
        float ringAngle;
        int trails;
    };
    for (const Case c : {Case{1.5f, 1}, Case{2.5f, 0}})
    {
        pen->animals.Clear();
        // The previous case leaves the pan full and held. Without this reset the new bird would
        // not come to wait at an empty one.
        food->occupant = nullptr;
        food->state = 0;
        food->SetFillLevel(0.0f);
        food->shownLevel = 0.0f;
        gc<TestBird> bird = AddBird();
        Tick();
        bird->hungerCountdown = 0;
        bird->wantsWater = false;
        ASSERT_TRUE(TickUntilWaiting(*bird));
        // The ring is moved on by hand rather than by waiting. The limit for a quick serve lies
        // between the two angles tried.
        food->patienceRing->angle = c.ringAngle;
        Tick();
        ASSERT_TRUE(bird->waitingAtPan);
        Fill(*food);
        const int before = StarTrails();
        Tick();
        Tick();
        // The count is taken over two ticks, so a trail sent again on the second would show up as
        // 2.
        EXPECT_EQ(StarTrails() - before, c.trails) << "ring at " << c.ringAngle;
    }
}

TEST_F(PenTest, AFullOwnPatienceRingWalksTheBirdOffTheField)
{
    gc<TestBird> bird = AddBird();
    bird->patienceRing = gc<ProgressRing>(new ProgressRing(nullptr, nullptr, 0.0f, 0.0f));
    // A full turn in five updates, so well before the tenth tick the bird has given up.
    bird->patienceRing->SetTurnUpdates(5.0f);
    int t = 0;
    while (pen->animals.Count() > 0 && t < 5000)
    {
        Tick();
        ++t;
        if (t == 10)
        {
            // From here the bird is gone but still walking. It stays in the pen's list until it
            // reaches the exit, which is what ends the loop.
            EXPECT_TRUE(bird->gone);
            EXPECT_EQ(bird->Target, PointF(kBirdExitX, kBirdExitY));
        }
    }
    ASSERT_EQ(pen->animals.Count(), 0);
    EXPECT_EQ(bird->Position, PointF(kBirdExitX, kBirdExitY));
    EXPECT_TRUE(bird->Dead);
    // On leaving, the bird passes from the pen's animals to its lost ones and is also retired from
    // the level.
    ASSERT_EQ(pen->lostAnimals.Count(), 1);
    EXPECT_EQ(pen->lostAnimals[0]->animal.Get(), static_cast<Animal*>(bird.Get()));
    EXPECT_TRUE(level().RetiredObjects.Contains(gc<LiveObject*>(bird)));
}

TEST_F(PenTest, AWaitingBirdPanicsAThousandTicksAndCalmsWhenItsPanIsFilled)
{
    struct Case
    {
        int fillAfter; // ticks of panic, -1 never
        bool leaves;
    };
    for (const Case c : {Case{500, false}, Case{-1, true}})
    {
        pen->animals.Clear();
        food->occupant = nullptr;
        food->state = 0;
        food->SetFillLevel(0.0f);
        food->shownLevel = 0.0f;
        food->patienceRing->angle = 0.0f;
        // One second of patience, about 100 ticks of the pan's ring, instead of the 20 seconds set
        // up for the other tests.
        level().AnimalWait = 1;
        gc<TestBird> bird = AddBird();
        Tick();
        bird->hungerCountdown = 0;
        bird->wantsWater = false;
        ASSERT_TRUE(TickUntilWaiting(*bird));
        int waited = 0;
        while (!bird->leaving && waited < 500)
        {
            Tick();
            ++waited;
        }
        ASSERT_TRUE(bird->leaving);
        EXPECT_GE(waited, 95) << "the ring of one second";
        EXPECT_LE(waited, 102);
        // Ticks since the pan's ring ordered it to leave.
        int panic = 0;
        bool ate = false;
        while (panic < 3000 && !bird->gone && !ate)
        {
            // The count starts at 0, so the case with -1 never fills the pan. The bird is alone in
            // its pen, so the calming of a crowded pen cannot take part.
            if (panic == c.fillAfter)
                Fill(*food);
            Tick();
            ++panic;
            ate = bird->feedStep >= 2;
        }
        EXPECT_EQ(bird->gone, c.leaves) << c.fillAfter;
        EXPECT_EQ(ate, !c.leaves) << c.fillAfter;
        if (c.leaves)
        {
            // A thousand ticks of panic pass and the next one ends it, hence 1001. The bird lets
            // go of the pan in the same tick, leaving it free for others.
            EXPECT_EQ(panic, 1001) << "it gives up once a thousand ticks have passed";
            EXPECT_EQ(food->occupant, nullptr);
            EXPECT_EQ(bird->Target, PointF(kBirdExitX, kBirdExitY));
        }
        else
        {
            EXPECT_FALSE(bird->leaving);
        }
    }
}

TEST_F(PenTest, AMealOfFoodIsFollowedByThreeHopsAndThenAnIdleKey)
{
    gc<TestBird> bird = AddBird();
    // The key the bird should show once its hops are done.
    bird->idleKeys.Add(String(u"peck"));
    Tick();
    bird->hungerCountdown = 0;
    ASSERT_TRUE(TickUntilWaiting(*bird));
    Fill(*food);
    int t = 0;
    while (!(bird->feedStep == 0 && bird->mealsTaken == 1) && t < 3000)
    {
        Tick();
        ++t;
    }
    ASSERT_EQ(bird->mealsTaken, 1);
    // One more than the hops to come: the counter allows three hops, and then the idle key has its
    // turn.
    EXPECT_EQ(bird->hopsAfterMeal, 4);
    int hops = 0;
    int previousMode = bird->moveMode;
    for (t = 0; t < 3000 && bird->idleActionRunning == 0; ++t)
    {
        Tick();
        // Counts the changes into mode 2, not the ticks spent in it, so a hop lasting many ticks
        // is one. Starting from the current mode keeps a hop already under way out of the count.
        if (bird->moveMode == 2 && previousMode != 2)
            ++hops;
        previousMode = bird->moveMode;
    }
    EXPECT_EQ(hops, 3);
    EXPECT_EQ(bird->idleActionRunning, 1);
    EXPECT_EQ(bird->currentKey, String(u"peck"));
}

} // namespace
