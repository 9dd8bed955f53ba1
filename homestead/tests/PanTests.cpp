// The six pans on a homestead of their own, on a hand-driven clock: the fill level and the
// servings of a double pan, the girl's filling visits (feed at once, water poured in), the
// waiting ring that sends a neglected animal away, clicks through the animal at the pan, and
// pans of a pen without animals.
#include "animals/Animal.h"
#include "engine/effects/ProgressRing.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "homestead/CowCorral.h"
#include "homestead/Goods.h"
#include "homestead/GooseCorral.h"
#include "homestead/PanKinds.h"
#include "homestead/SheepCorral.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

// A calm animal that stands where the test puts it.
class PanAnimal : public Animal
{
public:
    PanAnimal(Level* level, Corral* pen) : Animal(level, pen) { hasNeeds = false; }
    // The kind stays a goose in whichever pen it is put; the sheep and cow tests stock it too,
    // merely to bring their pans into use.
    AnimalKind Kind() const override { return AnimalKind::Goose; }
};

class PanTest : public Testing::HomesteadTest
{
protected:
    void SetUp() override
    {
        HomesteadTest::SetUp();
        // Hints may be null here and are then skipped; an open one has to go because it would hold
        // the waiting ring still.
        if (HintManager* hints = level().Hints())
            hints->CloseHint(hints->CurrentId);
        std::fill(std::begin(level().Enabled), std::end(level().Enabled), true);
        // With no patience bonus this wait of 12 makes the ring fill in 1200 updates. The ring
        // test sets its own values over these two.
        level().AnimalWait = 12;
        level().ProductTime = 0;
    }

    // The pen of the pan holds an animal, so that its pans are in use.
    gc<PanAnimal> Stock(Corral& pen)
    {
        gc<PanAnimal> animal(new PanAnimal(&level(), &pen));
        pen.animals.Add(gc<Animal>(animal));
        return animal;
    }

    // The cast is unchecked, so the index must name a pan that really is a BasePan.
    BasePan& GoosePan(LevelPan which) { return static_cast<BasePan&>(*level().Pans[which]); }

    Girl& girl() { return *level().Girl; }

    // A meal as an animal eats it: the level falls with its progress, a computed 0 sent as
    // 0.001, and 0 at the end.
    static void Meal(BasePan& pan)
    {
        // The levels run 0.9, 0.8 and so on. The tenth would be 0 or a rounding remainder, and max
        // turns it into 0.001, so the exact 0 after the loop is the one that ends the meal.
        for (int step = 1; step <= 10; ++step)
            pan.SetFillLevel(std::max(1.0f - 0.1f * static_cast<float>(step), 0.001f));
        pan.SetFillLevel(0.0f);
    }

    // Counts from 1 and always updates before it looks, so a level that is already shown gives 1.
    // It returns -1 when the limit runs out, which is why callers test for a result above 0.
    static int UpdatesUntilShown(BasePan& pan, float level, int limit = 1000)
    {
        for (int n = 1; n <= limit; ++n)
        {
            pan.Update();
            if (pan.shownLevel == level)
                return n;
        }
        return -1;
    }
};

TEST_F(PanTest, ADoublePanFeedsTwoAnimalsAndRefusesClicksUntilEmpty)
{
    Stock(*level().GooseCorral);
    BasePan& pan = GoosePan(kPanGooseFood);
    // Makes the grain worth two servings; it has to be set before the girl's visit, which hands
    // them out.
    pan.singleServing = false;
    ASSERT_TRUE(girl().PickUp(gc<HandObject>(new Grain(&level(), 0, 0))));
    EXPECT_EQ(pan.DoAction(1), -1);
    EXPECT_EQ(pan.state, 1);
    EXPECT_FALSE(girl().GetRightHandItem()) << "the grain went into the pan";
    EXPECT_EQ(pan.servingsLeft, 2);
    pan.Update();
    EXPECT_EQ(pan.shownLevel, 1.0f) << "a rise shows at once";

    Meal(pan);
    // The meal ran down to 0, but for a pan of two servings it uses up half: one of two is left,
    // so the target is 0.5.
    EXPECT_EQ(pan.targetLevel, 0.5f);
    EXPECT_GT(UpdatesUntilShown(pan, 0.5f), 0);
    EXPECT_EQ(pan.state, 1) << "half full is still full";
    pan.OnClick();
    EXPECT_EQ(girl().CountPendingActions(&pan), 0);

    Meal(pan);
    EXPECT_EQ(pan.servingsLeft, 0);
    // The shown level trails the target, so the pan is given time to drain before its state is
    // read and it is clicked again.
    EXPECT_GT(UpdatesUntilShown(pan, 0.0f), 0);
    EXPECT_EQ(pan.state, 0);
    pan.OnClick();
    EXPECT_EQ(girl().CountPendingActions(&pan), 1);
    pan.OnClick();
    EXPECT_EQ(girl().CountPendingActions(&pan), 1) << "one visit at a time";
}

TEST_F(PanTest, AVisitWithoutTheRightGoodIsRefusedAndFillsNothing)
{
    Stock(*level().SheepCorral);
    BasePan& pan = static_cast<BasePan&>(*level().Pans[kPanSheepFood]);
    ASSERT_TRUE(girl().PickUp(gc<HandObject>(new Grain(&level(), 0, 0))));
    // Puts her in a known direction, so that the refusal can be compared with one particular
    // animation.
    girl().SetDirection(kDirectionStanding);
    // A refused visit ends with -1, just as a successful one does; the unchanged state and the
    // grain still in her hand show the refusal.
    EXPECT_EQ(pan.DoAction(1), -1);
    EXPECT_EQ(girl().Layers[1], girl().IdleAnimations[kIdleNono]) << "she shakes her head";
    EXPECT_EQ(pan.state, 0);
    EXPECT_TRUE(girl().GetRightHandItem()) << "the sheep's pan takes clover, not grain";
    EXPECT_EQ(pan.DoAction(0), -1) << "a visit that found the pan full does nothing";
    // An empty hand is a null pointer, which the pan has to turn down without looking into it.
    EXPECT_FALSE(pan.AcceptsItem(gc<HandObject>()));
}

// A pan with a single serving keeps no count, so it ends at 0 although it is full; a double one
// ends at 2.
struct PourCase
{
    bool single;
    int servingsAfter;
};

TEST_F(PanTest, APouringFillsAtHalfTheAnimationAndGivesServingsAtItsEnd)
{
    for (const PourCase c : {PourCase{true, 0}, PourCase{false, 2}})
    {
        SCOPED_TRACE(c.single ? "single" : "double");
        Stock(*level().CowCorral);
        BasePan& pan = static_cast<BasePan&>(*level().Pans[kPanCowWater]);
        // Both rounds use the same pan, so everything the first pouring left behind is put back by
        // hand before the second.
        pan.singleServing = c.single;
        pan.state = 0;
        pan.servingsLeft = 0;
        pan.SetFillLevel(0.0f);
        ASSERT_TRUE(girl().PickUp(gc<HandObject>(new Bucket(&level(), 0, 0))));
        // Pouring takes time, so the first call returns 0 and leaves the visit open. It is
        // finished by the second DoAction after the loop, which clears refilling and FillingPan.
        EXPECT_EQ(pan.DoAction(1), 0) << "she pours: the visit goes on";
        EXPECT_EQ(pan.refilling, 1);
        EXPECT_EQ(pan.state, 0);
        EXPECT_EQ(girl().FillingPan, &pan);
        ASSERT_NE(girl().WorkState, kGirlIdle);
        // Held separately because the girl's current animation changes when she is done, while its
        // frame is read on every pass.
        gc<Animation> pour = girl().Current;
        ASSERT_TRUE(pour);
        const int frames = pour->GetFrameCount();
        bool fullBeforeTheEnd = false;
        // The limit ends the test if she never returns to idle.
        for (int t = 0; t < 10000 && girl().WorkState != kGirlIdle; ++t)
        {
            girl().Update();
            // The update that ends the pouring has already given out the servings, so the checks
            // for a pouring in progress no longer apply.
            if (girl().WorkState == kGirlIdle)
                break;
            EXPECT_EQ(pan.servingsLeft, 0) << "no servings while she pours";
            // The level rises twice as fast as the animation and is capped at 1. With 10 frames,
            // frame 3 gives 0.6, frame 5 gives 1.0 and later frames stay there.
            const float expected =
                std::min(1.0f, 2.0f * static_cast<float>(pour->frame) / static_cast<float>(frames));
            EXPECT_EQ(pan.targetLevel, expected) << "frame " << pour->frame;
            if (pan.targetLevel == 1.0f && pour->frame * 2 >= frames)
                fullBeforeTheEnd = true;
        }
        EXPECT_TRUE(fullBeforeTheEnd);
        EXPECT_EQ(pan.targetLevel, 1.0f);
        EXPECT_EQ(pan.servingsLeft, c.servingsAfter);
        EXPECT_EQ(pan.DoAction(1), -1);
        EXPECT_EQ(pan.refilling, 0);
        EXPECT_EQ(pan.state, 1);
        EXPECT_EQ(girl().FillingPan, nullptr);
    }
}

TEST_F(PanTest, AFallFromFullToEmptyDrainsInAHundredUpdatesARiseShowsAtOnce)
{
    Stock(*level().GooseCorral);
    BasePan& pan = GoosePan(kPanGooseWater);
    pan.SetFillLevel(1.0f);
    EXPECT_EQ(UpdatesUntilShown(pan, 1.0f), 1);
    EXPECT_EQ(pan.state, 1);
    pan.SetFillLevel(0.0f);
    const int updates = UpdatesUntilShown(pan, 0.0f);
    // A hundred updates for the whole range is 0.01 per update. One update less is accepted,
    // because repeated float steps need not land exactly on the hundredth.
    EXPECT_GE(updates, 99);
    EXPECT_LE(updates, 100);
    EXPECT_EQ(pan.state, 0);
}

struct RingCase
{
    int waitSeconds;
    int patience;
    int updates;
};

TEST_F(PanTest, TheWaitingRingFillsInTheWaitLengthenedByThePatienceBonus)
{
    // The wait counts 100 updates per second, lengthened by the patience in percent: 12 * 100 *
    // 1.5 = 1800 and 20 * 100 * 1.25 = 2500.
    const RingCase cases[] = {{12, 0, 1200}, {12, 50, 1800}, {20, 25, 2500}};
    for (const RingCase& c : cases)
    {
        SCOPED_TRACE(c.updates);
        gc<PanAnimal> bird = Stock(*level().GooseCorral);
        BasePan& pan = GoosePan(kPanGooseWater);
        level().AnimalWait = c.waitSeconds;
        level().ProductTime = c.patience;
        // The pan is shared by the rounds, so each starts from an empty ring.
        pan.patienceRing->angle = 0.0f;
        pan.occupant = bird.Get();
        bird->waitingAtPan = true;
        bird->leaving = false;
        int full = -1;
        // Stops at the update that tells the bird to leave, or five past the expected one. In that
        // case full stays -1 and the lower bound below fails.
        for (int n = 1; n <= c.updates + 5 && full < 0; ++n)
        {
            pan.Update();
            if (bird->leaving)
                full = n;
        }
        EXPECT_GE(full, c.updates - 1);
        EXPECT_LE(full, c.updates + 1);
        // With nobody at the pan, a single update must empty the ring.
        pan.occupant = nullptr;
        pan.Update();
        EXPECT_EQ(pan.patienceRing->angle, 0.0f);
    }
}

TEST_F(PanTest, TheRingStandsStillWhileAHintShowsAndRestsWhenThePanIsFilled)
{
    gc<PanAnimal> bird = Stock(*level().GooseCorral);
    BasePan& pan = GoosePan(kPanGooseFood);
    pan.occupant = bird.Get();
    bird->waitingAtPan = true;
    for (int n = 0; n < 100; ++n)
        pan.Update();
    const float angle = pan.patienceRing->angle;
    EXPECT_GT(angle, 0.0f);
    EXPECT_FALSE(pan.IsRingEmpty());
    HintManager* hints = level().Hints();
    ASSERT_NE(hints, nullptr);
    // Setting the id directly is enough to make a hint count as showing, and -1 below takes it
    // away again.
    hints->CurrentId = 330;
    for (int n = 0; n < 100; ++n)
        pan.Update();
    EXPECT_EQ(pan.patienceRing->angle, angle);
    hints->CurrentId = -1;
    // The ring is far from full after these updates, so the order to leave is given by hand to see
    // the refill withdraw it.
    bird->leaving = true;
    pan.state = 1;
    pan.SetFillLevel(1.0f);
    pan.Update();
    EXPECT_EQ(pan.patienceRing->angle, 0.0f);
    EXPECT_FALSE(bird->leaving) << "a refill in time cancels the order to leave";
}

TEST_F(PanTest, AClickOnTheAnimalAtAPanReachesThePan)
{
    gc<PanAnimal> bird = Stock(*level().GooseCorral);
    BasePan& pan = GoosePan(kPanGooseWater);
    pan.Update();
    bird->Bounds = FRect(420, 300, 30, 20);
    // Shows that the point lies outside the pan itself, so the hit that follows can come only from
    // the bird's bounds.
    EXPECT_FALSE(pan.HitTest(430, 310));
    pan.occupant = bird.Get();
    EXPECT_TRUE(pan.HitTest(430, 310));
    FRect both;
    pan.GetRect(&both);
    EXPECT_EQ(both, FRect::Union(pan.Bounds, bird->Bounds));
    // The search through the level must return the pan and not the bird, although the point is on
    // the bird.
    gc<LiveObject*> picked = level().FindObjectAt(435, 305);
    EXPECT_EQ(picked.Get(), &pan);
}

TEST_F(PanTest, APanOfAPenWithoutAnimalsIsNotThereForThePlayer)
{
    // No pen is stocked in this test, and that alone is what keeps the pans out of use.
    for (int which = 0; which < kLevelPans; ++which)
    {
        SCOPED_TRACE(which);
        BasePan& pan = static_cast<BasePan&>(*level().Pans[which]);
        EXPECT_FALSE(pan.IsInUse());
        // The new target is set while the pan is out of use, so an update that did run would show
        // it at once, as a rise is not gradual.
        pan.SetFillLevel(1.0f);
        pan.Update();
        EXPECT_EQ(pan.shownLevel, 0.0f) << "not updated";
        const FRect at = FRect(pan.workPoint.x - 40, pan.workPoint.y - 20, 1, 1);
        EXPECT_FALSE(pan.HitTest(static_cast<float>(at.x), static_cast<float>(at.y)));
        pan.OnClick();
        EXPECT_EQ(girl().CountPendingActions(&pan), 0);
        // Both drawing calls are made, the pan and its status, since either one could leave
        // something on the ground.
        const std::vector<std::uint32_t> picture =
            homestead->Draw(150, 200, 250, 250, Testing::kTestGround, [&](Graphics& g) {
                pan.Draw(&g);
                pan.DrawStatus(&g);
            });
        EXPECT_TRUE(std::all_of(picture.begin(), picture.end(), [](std::uint32_t p) {
            return p == Testing::kTestGround;
        })) << "not drawn";
    }
}

} // namespace
