// The cow on a homestead of its own, on a hand-driven clock: its two tables, its facing rules and
// shadow, and its milk: the timer after a feeding, the wait point and the patience ring, the
// click (on the body or on the ring), the milking for each kind, met goals, and the cow that runs
// off and comes back.
#include "animals/Cow.h"
#include "animals/CowMilk.h"
#include "animals/tests/SpeciesTestSupport.h"
#include "engine/effects/ProgressRing.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/ClickObject.h"
#include "gameplay/Girl.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

using SpeciesTesting::Keys;
using SpeciesTesting::SetKeys;
using SpeciesTesting::Slots;

// Repeats are counted, which the idle keys need: "shake" stands in the white cow's list three
// times, so asking only whether a key is present would not show an entry added twice.
int Count(const List<String>& keys, const char16_t* key)
{
    int n = 0;
    for (int i = 0; i < keys.Count(); ++i)
        n += keys[i] == String(key) ? 1 : 0;
    return n;
}

class CowTest : public SpeciesTesting::SpeciesTest
{
protected:
    // The cow is built with the same pen it is then added to, so its wait point and pans are those
    // the tests read through cows.
    gc<Cow> AddCow(bool brown)
    {
        return Add(gc<Corral>(cows), gc<Cow>(new Cow(&level(), cows.Get(), brown)));
    }
    Girl& girl() { return *level().Girl; }

    // A feeding, then updates until the milk waits and the cow stands at its wait point.
    void MakeReady(Cow& cow)
    {
        // The feeding starts the milk timer; the cow becomes ready only if a wait point is free
        // when the timer runs out, so a test that reuses the pen has to free waitPoints[0] first.
        cow.OnFed();
        // Milk waiting does not mean that the cow has arrived, so both conditions are needed. The
        // limit of 3000 turns a cow that never gets there into a failed check instead of an
        // endless loop.
        for (int t = 0; t < 3000 && !(cow.milkReady && AtWaitPoint(cow)); ++t)
            Tick();
        // A failed ASSERT leaves only this helper. The calling test goes on, so failures after
        // this one may be mere consequences of it.
        ASSERT_TRUE(cow.milkReady);
        ASSERT_TRUE(AtWaitPoint(cow));
    }
    bool AtWaitPoint(const Cow& cow) const
    {
        // Only the first wait point counts, and the comparison is exact: a cow that stopped a
        // fraction short of the point would not be taken as having arrived.
        const Corral::WaitPoint& wp = cows->waitPoints[0];
        return cow.Position.x == static_cast<float>(wp.x) && cow.Position.y == static_cast<float>(wp.y);
    }
    void FillHands(int n)
    {
        // The items are milk themselves, so MilkInHands counts them along with what a milking
        // adds. With n from 0 to 2 this gives empty, half full or full hands.
        for (int k = 0; k < n; ++k)
            girl().PickUp(gc<HandObject>(new CowMilk(&level(), 0.0f, 0.0f)));
    }
    int MilkInHands()
    {
        int n = 0;
        // An empty hand and a hand with some other item both give a null cast and count as 0.
        for (const gc<HandObject>& item : {girl().GetLeftHandItem(), girl().GetRightHandItem()})
            n += dynamic_cast<CowMilk*>(item.Get()) != nullptr ? 1 : 0;
        return n;
    }
    // The cow drawn once.
    void Draw(Cow& cow)
    {
        homestead->Draw(0, 0, 800, 600, Testing::kTestGround, [&](Graphics& g) { cow.Draw(&g); });
    }
    // The cow's ring as the level gathers it (the test's pen is not the level's own), and
    // whether there is one.
    bool GatherRing(Cow& cow)
    {
        // Emptied first, so that a later FindObjectAt can find no ring left from an earlier call;
        // without a ring on the cow the list stays empty.
        level().ClickObjects.Clear();
        const ProgressRing* ring = cow.ClickRing();
        if (ring != nullptr)
            level().ClickObjects.Add(ClickObject(&cow, ring->rect, ring->angle));
        return ring != nullptr;
    }
    // This is not a mere question: it refills the level's click objects as GatherRing does.
    bool HasClickRect(Cow& cow) { return GatherRing(cow); }
};

TEST_F(CowTest, BothKindsHaveTheSameThirteenKeysAndDifferWhereTheirTablesDo)
{
    gc<Cow> white = AddCow(false);
    gc<Cow> brown = AddCow(true);
    // The vectors are compared place by place, so the keys have to stand here in the order in
    // which SetKeys returns them, which is alphabetical.
    const std::vector<String> keys = {u"back_right_foot",
                                      u"blink",
                                      u"drink",
                                      u"eat",
                                      u"front_left_foot",
                                      u"front_right_foot",
                                      u"rotate",
                                      u"scream",
                                      u"shake",
                                      u"stand",
                                      u"turn",
                                      u"turn_hay",
                                      u"walk"};
    EXPECT_EQ(SetKeys(*white), keys);
    EXPECT_EQ(SetKeys(*brown), keys);
    // Eight characters per animation, one for each facing. "scream" is "01110111": places 0 and 4
    // are empty, the two facings at which the scream test below gets false from PlayAnimation.
    // Only "drink" differs between the kinds, the brown cow having places 3 and 5 as well.
    const struct
    {
        const char16_t* key;
        const char* white;
        const char* brown;
    } cases[] = {
        {u"stand", "11111111", "11111111"},  {u"walk", "11111111", "11111111"},
        {u"scream", "01110111", "01110111"}, {u"drink", "00100010", "00110110"},
        {u"eat", "00100010", "00100010"},    {u"rotate", "00110110", "00110110"},
        {u"turn", "00100010", "00100010"},   {u"front_left_foot", "00110110", "00110110"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Slots(*white, c.key), c.white) << NarrowString(String(c.key));
        EXPECT_EQ(Slots(*brown, c.key), c.brown) << NarrowString(String(c.key));
    }
    // The white cow walks towards the front with its right-front walk, the brown one has its own.
    const DirectionSet& whiteWalk = *white->directionSets.at(String(u"walk"));
    const DirectionSet& brownWalk = *brown->directionSets.at(String(u"walk"));
    // Comparing the pointers checks that both facings share one data object; a copy with equal
    // contents would fail.
    EXPECT_EQ(whiteWalk.dir[4]->data.Get(), whiteWalk.dir[3]->data.Get());
    EXPECT_NE(brownWalk.dir[4]->data.Get(), brownWalk.dir[3]->data.Get());
    const DirectionSet& whiteStand = *white->directionSets.at(String(u"stand"));
    // The place is worked out from the data of "stand", not of "walk": -10 less its X and 10 less
    // its Y. With an X of 30, for example, the walk would have to lie at -40.
    EXPECT_EQ(whiteWalk.dir[4]->x, -10.0f - static_cast<float>(whiteStand.dir[4]->data->X));
    EXPECT_EQ(whiteWalk.dir[4]->y, 10.0f - static_cast<float>(whiteStand.dir[4]->data->Y));

    std::vector<String> whiteLists;
    std::vector<String> brownLists;
    for (const auto& [key, list] : white->actionLists)
        whiteLists.push_back(key);
    for (const auto& [key, list] : brown->actionLists)
        brownLists.push_back(key);
    EXPECT_EQ(whiteLists, (std::vector<String>{u"rotate", u"rotate_blink"}));
    EXPECT_EQ(brownLists, (std::vector<String>{u"drink", u"rotate", u"rotate_blink"}));
    EXPECT_EQ(Keys(white->idleKeys),
              (std::vector<String>{u"rotate", u"rotate_blink", u"shake", u"back_right_foot", u"shake",
                                   u"front_left_foot", u"shake", u"front_right_foot"}));
    // The white cow's eight entries become nine by the single "drink", for which the brown cow
    // also has an action list of its own.
    EXPECT_EQ(brown->idleKeys.Count(), 9);
    EXPECT_EQ(Count(brown->idleKeys, u"drink"), 1);
}

TEST_F(CowTest, ANewCowNeverFacesTheFrontOrLeft)
{
    int turned = 0;
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        // A new seed for each cow gives repeatable draws that still vary; even seeds make brown
        // cows and odd ones white, so both kinds are covered.
        Platform::srand(seed);
        gc<Cow> cow(new Cow(&level(), cows.Get(), seed % 2 == 0));
        EXPECT_GE(cow->facing, 0) << seed;
        EXPECT_LE(cow->facing, 3) << seed;
        // Facing 3 gets its own draws and those of 4 to 7. If all eight are equally likely that is
        // five in eight, about 25 of the 40 cows, while a plain draw from 0 to 3 would give only
        // about 10.
        turned += cow->facing == 3 ? 1 : 0;
    }
    EXPECT_GT(turned, 10) << "the drawn facings 4 to 7 all became 3";
}

TEST_F(CowTest, StandingTurnsTheCowSidewaysAndAScreamMoosWithoutAnAnimation)
{
    gc<Cow> cow = AddCow(false);
    // Indexed by the facing before the call: 0 and 1 turn to 2, 4 turns to 3 and 7 to 6, while 2,
    // 3, 5 and 6 stay. The facing is set anew in each round because PlayAnimation changes it.
    const int turnedTo[kFacings] = {2, 2, 2, 3, 3, 5, 6, 6};
    for (int d = 0; d < kFacings; ++d)
    {
        cow->facing = d;
        EXPECT_TRUE(cow->PlayAnimation(String(u"stand"))) << d;
        EXPECT_EQ(cow->facing, turnedTo[d]) << d;
    }
    for (int d : {0, 4, 2})
    {
        // Without this the moo asked for at the previous facing would satisfy the check for the
        // present one.
        ForgetSound(SOUND_COW);
        cow->facing = d;
        // Facings 0 and 4 have no scream pictures, so the call returns false there, yet the sound
        // must be asked for all the same.
        EXPECT_EQ(cow->PlayAnimation(String(u"scream")), d == 2) << d;
        EXPECT_TRUE(SoundAsked(SOUND_COW)) << d;
    }
}

TEST_F(CowTest, TheWanderSearchNeverSendsACowTowardsTheFront)
{
    gc<Cow> cow = AddCow(false);
    // Direction 4 is refused from its neighbour 3, from 4 itself and from the facing -1. Otherwise
    // one step either way is accepted, and the circle closes, so 0 to 7 is one step while 2 to 0
    // is two and fails. Negative directions are accepted.
    const struct
    {
        int facing;
        int dir;
        bool accepted;
    } cases[] = {
        {4, 4, false}, {3, 4, false},  {4, 3, true},  {4, 5, true},  {2, 1, true},  {2, 0, false},
        {0, 7, true},  {-1, 4, false}, {-1, 6, true}, {2, -1, true}, {5, -2, true},
    };
    for (const auto& c : cases)
    {
        cow->facing = c.facing;
        EXPECT_EQ(cow->IsAdjacentDirection(c.dir), c.accepted) << c.facing << " " << c.dir;
    }
}

TEST_F(CowTest, StoppingWithMilkReadyFacesRightAndTheShadowFollowsTheFacing)
{
    gc<Cow> cow = AddCow(true);
    cow->facing = 0;
    cow->SetDirection(kDirectionStanding);
    EXPECT_EQ(cow->facing, 2) << "\"stand\" turned it sideways";
    // Facing 5 is one that "stand" leaves alone, so the later turn to 2 can only come from the
    // waiting milk.
    cow->facing = 5;
    cow->SetDirection(kDirectionStanding);
    EXPECT_EQ(cow->facing, 5);
    EXPECT_EQ(cow->ShadowOffset.x, 20.0);
    EXPECT_EQ(cow->ShadowOffset.y, -15.0);
    cow->milkReady = true;
    cow->SetDirection(kDirectionStanding);
    EXPECT_EQ(cow->facing, 2);
    EXPECT_EQ(cow->ShadowOffset.x, -25.0);
    EXPECT_EQ(cow->ShadowOffset.y, -5.0);
    cow->milkReady = false;
    cow->moveMode = 1;
    // The table is a mirror image: facings d and 8 - d have the same y and opposite x, as 3 with
    // (-20, -15) and 5 with (20, -15). Facings 0 and 4 are on the axis and have no offset.
    const FPoint offsets[kFacings] = {{0, 0}, {-20, -15}, {-25, -5}, {-20, -15},
                                      {0, 0}, {20, -15},  {25, -5},  {20, -15}};
    for (int d = 0; d < kFacings; ++d)
    {
        cow->SetDirection(d);
        EXPECT_EQ(cow->ShadowOffset.x, offsets[d].x) << d;
        EXPECT_EQ(cow->ShadowOffset.y, offsets[d].y) << d;
    }
}

TEST_F(CowTest, AFeedingMakesTheMilkReady199UpdatesLaterOnceAWaitPointIsFree)
{
    gc<Cow> cow = AddCow(false);
    Tick(2);
    cow->OnFed();
    EXPECT_EQ(cow->milkTimer, 1);
    Tick();
    EXPECT_EQ(cow->milkTimer, 2);
    // Counting starts after the update that took the timer from 1 to 2, so 199 here means that the
    // milk is ready in the 200th update after the feeding.
    int later = 0;
    while (!cow->milkReady && later < 1000)
    {
        Tick();
        ++later;
    }
    EXPECT_EQ(later, 199);
    EXPECT_EQ(cow->waitPointIndex, 0);
    // The cow has no needs while its milk waits; the milking test sees hasNeeds come back once the
    // milk is taken.
    EXPECT_FALSE(cow->hasNeeds);
    ASSERT_TRUE(cow->patienceRing);
    EXPECT_EQ(cow->patienceRing->angle, 0.0f);

    // A second cow whose timer runs out while the point is held keeps counting and asks again.
    gc<Cow> second = AddCow(false);
    second->OnFed();
    // 250 updates are well past the 200 that the timer takes, so the second cow has already been
    // refused the point. A timer above 200 shows that the refusal did not start it afresh.
    Tick(250);
    EXPECT_FALSE(second->milkReady);
    EXPECT_GT(second->milkTimer, 200);
    EXPECT_EQ(cows->waitPoints[0].freeTicks, 0) << "held by the first cow";
}

TEST_F(CowTest, MilkingTakesOneFreeHandForAWhiteCowAndBothForABrownOne)
{
    // milkAfter includes what she held before. A white cow gives one milk, so one held becomes
    // two; a brown cow gives two and needs both hands, so with one item held she is refused and
    // still has one.
    const struct
    {
        bool brown;
        int itemsHeld;
        bool milked;
        int milkAfter;
    } cases[] = {
        {false, 0, true, 1}, {false, 1, true, 2}, {false, 2, false, 2},
        {true, 0, true, 2},  {true, 1, false, 1},
    };
    for (const auto& c : cases)
    {
        // The cases share one pen and one girl. A refused case leaves a cow whose milk still
        // waits, so the pen and the hands are emptied and the point is freed, or the next cow
        // could not get ready.
        cows->animals.Clear();
        girl().ReleaseLeftHandItem();
        girl().ReleaseRightHandItem();
        cows->waitPoints[0].freeTicks = 100;
        gc<Cow> cow = AddCow(c.brown);
        MakeReady(*cow);
        FillHands(c.itemsHeld);
        girl().SetDirection(kDirectionStanding);
        // DoAction returns 0 when the hand work begins and -1 when there is nothing further to do.
        // A refusal and a finished milking both give -1, so milkReady and the items in hand have
        // to tell them apart.
        const int first = cow->DoAction(1);
        if (!c.milked)
        {
            EXPECT_EQ(first, -1) << c.brown << c.itemsHeld;
            EXPECT_EQ(girl().Layers[1], girl().IdleAnimations[kIdleNono]) << "she shakes her head";
            EXPECT_TRUE(cow->milkReady);
            EXPECT_TRUE(cow->patienceRing) << "the milk keeps waiting with its ring";
            EXPECT_EQ(MilkInHands(), c.milkAfter);
            continue;
        }
        EXPECT_EQ(first, 0);
        EXPECT_EQ(cow->milkingStep, 1);
        EXPECT_FALSE(cow->patienceRing) << "no ring during the hand work";
        // The second call ends the hand work: only now does the milk go into her hands and the cow
        // get its needs back.
        EXPECT_EQ(cow->DoAction(1), -1);
        EXPECT_FALSE(cow->milkReady);
        EXPECT_TRUE(cow->hasNeeds);
        EXPECT_EQ(MilkInHands(), c.milkAfter) << c.brown << c.itemsHeld;
        EXPECT_EQ(cow->DoAction(1), -1) << "nothing more without milk";
        EXPECT_EQ(MilkInHands(), c.milkAfter);
    }
}

TEST_F(CowTest, OnlyAWaitingCowIsHitAndItsRingShowsNothingDuringTheHandWork)
{
    gc<Cow> cow = AddCow(false);
    Tick(2);
    Draw(*cow);
    EXPECT_FALSE(HasClickRect(*cow));
    // The middle of the drawn cow, where a click would surely hit if the body alone were enough;
    // without milk it must miss.
    const float cx = static_cast<float>(cow->Bounds.x + cow->Bounds.width / 2);
    const float cy = static_cast<float>(cow->Bounds.y + cow->Bounds.height / 2);
    EXPECT_FALSE(cow->HitTest(cx, cy));

    MakeReady(*cow);
    Draw(*cow);
    EXPECT_TRUE(HasClickRect(*cow));
    // The middle is worked out again because the cow has since walked to its wait point, and cx
    // and cy belong to where it stood before.
    EXPECT_TRUE(cow->HitTest(static_cast<float>(cow->Bounds.x + cow->Bounds.width / 2),
                             static_cast<float>(cow->Bounds.y + cow->Bounds.height / 2)));
    const FRect ring = cow->patienceRing->rect;
    EXPECT_EQ(ring.x, cow->Position.x + 90.0f);
    EXPECT_EQ(ring.y, cow->Position.y - 95.0f);

    ASSERT_EQ(cow->DoAction(1), 0);
    Draw(*cow);
    EXPECT_FALSE(HasClickRect(*cow));
    EXPECT_FALSE(cow->patienceRing);
}

TEST_F(CowTest, AClickOnTheRingQueuesTheMilkingOnceLikeAClickOnTheBody)
{
    gc<Cow> cow = AddCow(false);
    cow->OnClick();
    EXPECT_EQ(girl().CountActions(cow.Get()), 0) << "no milk, nothing to do";
    MakeReady(*cow);

    Draw(*cow);
    // The ring has to be in the level's click objects before FindObjectAt can lead from a point on
    // it to the cow.
    ASSERT_TRUE(GatherRing(*cow));
    const FRect ring = cow->patienceRing->rect;
    const float rx = static_cast<float>(ring.x + ring.width / 2);
    const float ry = static_cast<float>(ring.y + ring.height / 2);
    EXPECT_EQ(level().FindObjectAt(rx, ry).Get(), static_cast<LiveObject*>(cow.Get()));
    level().FindObjectAt(rx, ry)->OnClick();
    ASSERT_EQ(girl().CountPendingActions(cow.Get()), 1);
    // This click goes straight to the cow, as one on the body would, and has to meet the action
    // that the ring's click queued.
    cow->OnClick();
    EXPECT_EQ(girl().CountPendingActions(cow.Get()), 1)
        << "a second click before the first starts adds nothing";
    const ObjectAction* action = girl().FindPendingAction(cow.Get());
    ASSERT_NE(action, nullptr);
    // The queued action carries the number 1 that the other tests hand to DoAction, with a spot
    // set off from the cow's position by -22 and 25.
    EXPECT_EQ(action->action, 1);
    EXPECT_EQ(action->x, cow->Position.x - 22.0f);
    EXPECT_EQ(action->y, cow->Position.y + 25.0f);
}

TEST_F(CowTest, AWaitingCowMoosAmongItsIdleKeysUntilMilked)
{
    for (bool brown : {false, true})
    {
        cows->animals.Clear();
        girl().ReleaseLeftHandItem();
        girl().ReleaseRightHandItem();
        cows->waitPoints[0].freeTicks = 100;
        gc<Cow> cow = AddCow(brown);
        const int before = brown ? 9 : 8;
        EXPECT_EQ(cow->idleKeys.Count(), before);
        MakeReady(*cow);
        // The two counts belong together: a list longer by four with four screams in it means that
        // the screams were added and no other key was lost, so 8 becomes 12 and 9 becomes 13.
        EXPECT_EQ(cow->idleKeys.Count(), before + 4);
        EXPECT_EQ(Count(cow->idleKeys, u"scream"), 4);
        ASSERT_EQ(cow->DoAction(1), 0);
        ASSERT_EQ(cow->DoAction(1), -1);
        EXPECT_EQ(cow->idleKeys.Count(), before);
        EXPECT_EQ(Count(cow->idleKeys, u"scream"), 0);
    }
}

TEST_F(CowTest, MetGoalsTakeTheWaitingMilkBackEvenDuringTheHandWork)
{
    for (bool handWork : {false, true})
    {
        cows->animals.Clear();
        girl().ReleaseLeftHandItem();
        girl().ReleaseRightHandItem();
        // The round before ended with the goals met; left so, the next cow's milk would be taken
        // back as well.
        level().GoalsMet = false;
        cows->waitPoints[0].freeTicks = 100;
        gc<Cow> cow = AddCow(false);
        MakeReady(*cow);
        if (handWork)
        {
            ASSERT_EQ(cow->DoAction(1), 0);
        }
        level().GoalsMet = true;
        cows->Update();
        EXPECT_FALSE(cow->milkReady) << handWork;
        EXPECT_FALSE(cow->patienceRing);
        // Back at step 0, the call that would otherwise have ended the hand work and handed over
        // the milk finds nothing to do.
        EXPECT_EQ(cow->milkingStep, 0);
        EXPECT_EQ(Count(cow->idleKeys, u"scream"), 0);
        EXPECT_EQ(cow->DoAction(1), -1);
        EXPECT_EQ(MilkInHands(), 0) << "no milk once the day is won";
    }
}

TEST_F(CowTest, TheRingFillsInTheWaitDelayStretchedByTheProductTime)
{
    level().ProductTime = 50;
    gc<Cow> cow = AddCow(false);
    cow->OnFed();
    for (int t = 0; t < 300 && !cow->milkReady; ++t)
        cows->Update();
    ASSERT_TRUE(cow->milkReady);
    int updates = 0;
    // The ring is tested before it is asked whether it is full, since the cow may drop it; the
    // limit ends the loop if it never fills.
    while (cow->patienceRing && !cow->patienceRing->IsFull() && updates < 30000)
    {
        cows->Update();
        ++updates;
    }
    // 120 s of wait, 50 % longer: three minutes of updates.
    EXPECT_NEAR(updates, 18000, 2);
}

TEST_F(CowTest, ACowWhoseRingFillsPanicsLeavesAndRejoinsWithItsMilkWaiting)
{
    gc<Cow> cow = AddCow(false);
    MakeReady(*cow);
    // Setting the ring a hair short of full skips the long wait but leaves the last step to the
    // cow's own update, which has to notice the full ring and start the panic.
    cow->patienceRing->angle = kRingFullTurn - 0.0001f;
    bool headedOut = false;
    for (int t = 0; t < 5000 && cows->animals.Count() > 0; ++t)
    {
        cows->Update();
        // The target is looked at after each update and the finding kept, because by the end of
        // the loop the cow has left the pen.
        headedOut = headedOut || (cow->gone && cow->Target.x == kCowExitX && cow->Target.y == kCowExitY);
    }
    EXPECT_TRUE(headedOut) << "off towards (-200, 250)";
    ASSERT_EQ(cows->lostAnimals.Count(), 1);
    EXPECT_EQ(cows->lostAnimals[0]->animal.Get(), static_cast<Animal*>(cow.Get()));
    EXPECT_TRUE(cow->milkReady) << "the milk still waits";

    // Back once its lost ring has run down and the wait point is free.
    for (int k = 0; k < 40000 && cows->animals.Count() == 0; ++k)
        cows->Update();
    ASSERT_EQ(cows->animals.Count(), 1);
    EXPECT_TRUE(cow->milkReady);
    ASSERT_TRUE(cow->patienceRing);
    EXPECT_LT(cow->patienceRing->angle, 0.01f) << "a fresh ring";
    // The cow went off with its four screams still in the idle keys; adding them again on its
    // return would make eight.
    EXPECT_EQ(Count(cow->idleKeys, u"scream"), 4) << "none added twice";
}

TEST_F(CowTest, APanickingCowScreamsAndRunsInTurn)
{
    gc<Cow> cow = AddCow(false);
    Tick(2);
    // Both pans' patience ran out with the cow at them: the pen sets every animal leaving.
    cow->leaving = true;
    cows->waterPan->occupant = cow.Get();
    cows->foodPan->occupant = cow.Get();
    int screams = 0;
    int runs = 0;
    bool wasScreaming = false;
    bool wasRunning = false;
    for (int t = 0; t < 900; ++t)
    {
        cows->Update();
        // The key alone is not enough, so a scream counts only while the cow is not moving;
        // moveMode 3 is the panic run.
        const bool screaming = cow->currentKey == String(u"scream") && cow->moveMode == 0;
        const bool running = cow->moveMode == 3;
        // Only the first update of each scream or run is counted. A scream lasting many updates is
        // one, which makes the two totals comparable.
        screams += screaming && !wasScreaming ? 1 : 0;
        runs += running && !wasRunning ? 1 : 0;
        EXPECT_FALSE(screaming && running);
        wasScreaming = screaming;
        wasRunning = running;
    }
    EXPECT_GE(screams, 2);
    EXPECT_GE(runs, 2);
    // Strict turns keep the totals equal or one apart, depending on where the 900 updates cut the
    // sequence off.
    EXPECT_LE(std::abs(screams - runs), 1) << "by turns";
    EXPECT_FALSE(cow->gone) << "still inside before its 1000 updates of panic";
}

TEST_F(CowTest, ALostCowWithWaitingMilkRejoinsOnlyToAFreeWaitPoint)
{
    gc<Cow> cow = AddCow(false);
    EXPECT_TRUE(cow->CanRejoinCorral()) << "without milk it always may";
    MakeReady(*cow);
    cows->waitPoints[0].freeTicks = 0;
    // CanRejoinCorral does more than answer: a refusal clears the index that MakeReady had left at
    // 0, and a yes takes the point and stores its index.
    EXPECT_FALSE(cow->CanRejoinCorral());
    EXPECT_EQ(cow->waitPointIndex, -1);
    cows->waitPoints[0].freeTicks = 10;
    EXPECT_TRUE(cow->CanRejoinCorral());
    EXPECT_EQ(cow->waitPointIndex, 0);

    // Two lost cows with milk waiting, asked one after the other in one update: the second
    // finds the point the first took.
    cows->animals.Clear();
    cows->waitPoints[0].freeTicks = 10;
    gc<Cow> other = AddCow(true);
    MakeReady(*other);
    cows->animals.Clear();
    // Every point is closed before the first is opened again, so that exactly one is to be had and
    // the second cow cannot be given another.
    for (Corral::WaitPoint& point : cows->waitPoints)
        point.freeTicks = 0;
    cows->waitPoints[0].freeTicks = 10;
    EXPECT_TRUE(cow->CanRejoinCorral());
    EXPECT_EQ(cow->waitPointIndex, 0);
    EXPECT_FALSE(other->CanRejoinCorral());
    EXPECT_EQ(other->waitPointIndex, -1);
}

TEST_F(CowTest, ABrownCowsMilkingPlaysThroughFromTheClickToTwoMilksInHerHands)
{
    gc<Cow> cow = AddCow(true);
    MakeReady(*cow);
    Draw(*cow);
    const FRect ring = cow->patienceRing->rect;
    // The click as the level takes it, on the ring it gathered in the update before.
    const int rx = static_cast<int>(ring.x + ring.width / 2);
    const int ry = static_cast<int>(ring.y + ring.height / 2);
    level().MouseMove(rx, ry);
    homestead->Update();
    // The ring is gathered after the update and right before the press, since the level does not
    // gather it from this pen by itself and the press needs it in the list.
    ASSERT_TRUE(GatherRing(*cow));
    level().MouseDown(rx, ry, 1);
    homestead->Update();
    level().MouseUp(rx, ry, 1);
    ASSERT_EQ(girl().CountActions(cow.Get()), 1);
    int t = 0;
    // This stays false if the hand work never comes, so the check at the end covers both the step
    // itself and the missing ring.
    bool ringGoneDuringWork = false;
    // The loop runs through her walk and both steps of the action and stops as soon as each hand
    // holds a milk.
    for (; t < 5000 && MilkInHands() < 2; ++t)
    {
        Tick();
        if (cow->milkingStep == 1)
            ringGoneDuringWork = !cow->patienceRing;
    }
    EXPECT_EQ(MilkInHands(), 2);
    EXPECT_TRUE(ringGoneDuringWork);
    EXPECT_FALSE(cow->milkReady);
    EXPECT_EQ(girl().CountActions(cow.Get()), 0);
}

} // namespace
