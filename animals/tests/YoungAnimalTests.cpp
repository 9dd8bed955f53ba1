// The calf and the chick on a homestead of their own, on a hand-driven clock: their tables, their
// sounds (the idle calls only while standing, the scream without an animation, one running sound
// for every walking chick) and the calf's hop bursts and shadow.
#include "animals/Calf.h"
#include "animals/Chicken.h"
#include "animals/tests/SpeciesTestSupport.h"
#include "game/resources/ResourceBinding.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using SpeciesTesting::Keys;
using SpeciesTesting::SetKeys;
using SpeciesTesting::Slots;

// Adds calves to the cow corral and chicks to the bird corral, writes their state by hand and
// compares what the next update, animation request or idle choice makes of it. The table tests
// read the animals straight after they are added, while the behaviour tests tick the whole
// homestead or call Update on single animals. Sounds are checked through a record of requests,
// which has to be forgotten before a step so that an earlier request cannot satisfy the check. The
// corral keeps its own reference to an animal, which matters where a test makes one go.
class YoungAnimalTest : public SpeciesTesting::SpeciesTest
{
protected:
    gc<Calf> AddCalf(bool brown)
    {
        return Add(gc<Corral>(cows), gc<Calf>(new Calf(&level(), cows.Get(), brown)));
    }
    gc<Chicken> AddChick() { return Add(gc<Corral>(birds), gc<Chicken>(new Chicken(&level(), birds.Get()))); }
};

TEST_F(YoungAnimalTest, BothCalfKindsHaveTheSameKeysListsAndSlotsButTheirOwnIdleKeys)
{
    gc<Calf> white = AddCalf(false);
    gc<Calf> brown = AddCalf(true);
    // In alphabetical order, because the vectors are compared position by position; an extra key
    // fails as surely as a missing one.
    const std::vector<String> keys = {u"blink", u"drink", u"eat",  u"jump",     u"rotate", u"scream",
                                      u"shake", u"stand", u"turn", u"turn_hay", u"walk"};
    EXPECT_EQ(SetKeys(*white), keys);
    EXPECT_EQ(SetKeys(*brown), keys);
    for (const Calf* calf : {white.Get(), brown.Get()})
    {
        std::vector<String> lists;
        for (const auto& [key, list] : calf->actionLists)
            lists.push_back(key);
        EXPECT_EQ(lists, (std::vector<String>{u"eat", u"rotate", u"rotate_blink"}));
    }
    // Slot by slot, 0 (up) to 7 (up-left): the left ones derived by mirroring.
    const struct
    {
        const char16_t* key;
        // One character for each facing, 1 where the set has an animation. The drink's "00100010"
        // therefore means facing right (2) and left (6) only, and a leading 0 means nothing to
        // play facing up.
        const char* slots;
    } cases[] = {
        {u"stand", "11111111"}, {u"walk", "11111111"},   {u"turn", "01111111"},     {u"eat", "01111111"},
        {u"jump", "01111111"},  {u"rotate", "01111111"}, {u"blink", "01111111"},    {u"scream", "01111111"},
        {u"shake", "01111111"}, {u"drink", "00100010"},  {u"turn_hay", "00100010"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Slots(*white, c.key), c.slots) << NarrowString(String(c.key));
        EXPECT_EQ(Slots(*brown, c.key), c.slots) << NarrowString(String(c.key));
    }
    // Order and repetition both count here: shake stands in the list twice, and the brown calf
    // differs by the scream in front.
    EXPECT_EQ(Keys(white->idleKeys),
              (std::vector<String>{u"rotate", u"rotate_blink", u"shake", u"shake", u"eat"}));
    EXPECT_EQ(Keys(brown->idleKeys),
              (std::vector<String>{u"scream", u"rotate", u"rotate_blink", u"shake", u"shake", u"eat"}));

    for (const Calf* calf : {white.Get(), brown.Get()})
    {
        // Facing up the calf shows its up-right standing pose, not mirrored.
        const DirectionSet& stand = *calf->directionSets.at(String(u"stand"));
        // Compares pointers, so both slots have to share one data object; equal copies would fail.
        EXPECT_EQ(stand.dir[0]->data.Get(), stand.dir[1]->data.Get());
        EXPECT_EQ(stand.dir[0]->mirror, 0.0f);
        EXPECT_NE(stand.dir[7]->mirror, 0.0f);
    }
    // Re-anchored: the standing pose loses its pack anchor and every pose of a slot moves with
    // it, over the white table's own offsets.
    const DirectionSet& whiteStand = *white->directionSets.at(String(u"stand"));
    const DirectionSet& whiteWalk = *white->directionSets.at(String(u"walk"));
    const DirectionSet& brownWalk = *brown->directionSets.at(String(u"walk"));
    const DirectionSet& brownStand = *brown->directionSets.at(String(u"stand"));
    // Slot 4 faces down. The walk is shifted by the standing pose's anchor, not by its own, which
    // keeps the distance between the two poses. With a standing X of 20 the stand lies at -20 and
    // the white walk, whose own offset is 1, at -19.
    EXPECT_EQ(whiteStand.dir[4]->x, -static_cast<float>(whiteStand.dir[4]->data->X));
    EXPECT_EQ(whiteWalk.dir[4]->x, 1.0f - static_cast<float>(whiteStand.dir[4]->data->X));
    EXPECT_EQ(whiteWalk.dir[4]->y, 10.0f - static_cast<float>(whiteStand.dir[4]->data->Y));
    // The brown walk also takes up the difference in frame height. With a standing Y of 30, a walk
    // frame 50 high and a standing frame 46 high, y is -30 + 50 - 46 = -26.
    EXPECT_EQ(brownWalk.dir[4]->y, -static_cast<float>(brownStand.dir[4]->data->Y) +
                                       brownWalk.dir[4]->GetFrameHeight() -
                                       brownStand.dir[4]->GetFrameHeight());
}

// One calf goes through all the rows, so each row sets all three state fields again and nothing
// carries over from the row before. Every silent row departs from the standing one in a single
// field, which ties the silence to that field.
TEST_F(YoungAnimalTest, AStandingCalfSoundsWhenItsCountdownRunsOutAndNeverWhileBusy)
{
    gc<Calf> calf = AddCalf(false);
    Tick();
    const struct
    {
        const char* state;
        int moveMode;
        int feedStep;
        bool leaving;
        bool sounds;
    } cases[] = {
        {"standing", 0, 0, false, true}, {"walking", 1, 0, false, false}, {"hopping", 2, 0, false, false},
        {"running", 3, 0, false, false}, {"feeding", 0, 3, false, false}, {"leaving", 0, 0, true, false},
    };
    for (const auto& c : cases)
    {
        ForgetSounds({SOUND_CALF_IDLE1, SOUND_CALF_IDLE2});
        calf->moveMode = c.moveMode;
        calf->feedStep = c.feedStep;
        calf->leaving = c.leaving;
        // The countdown is already used up, so a calf free to call does so in this very update and
        // draws a new wait of 500 to 1000.
        calf->idleSoundCountdown = 0;
        calf->Update();
        EXPECT_EQ(SoundAsked(SOUND_CALF_IDLE1) || SoundAsked(SOUND_CALF_IDLE2), c.sounds) << c.state;
        if (c.sounds)
        {
            EXPECT_GE(calf->idleSoundCountdown, 500) << c.state;
            EXPECT_LE(calf->idleSoundCountdown, 1000) << c.state;
        }
        else
        {
            // Still exactly 0 means the countdown was held, neither lowered nor drawn anew.
            EXPECT_EQ(calf->idleSoundCountdown, 0) << c.state;
        }
    }
}

// Checks the hop debt twice: first by asking for choices directly, where 0 is a hop and 1 and 2
// are the other actions, then by letting updates make the choices.
TEST_F(YoungAnimalTest, ADrinkOwesThreeHopsInARowAndMetGoalsMakeEveryOwnChoiceAHop)
{
    gc<Calf> calf = AddCalf(true);
    EXPECT_TRUE(calf->hopsInARow);
    calf->OnFeedingDone(false);
    EXPECT_EQ(calf->hopCounter, 0) << "a meal owes no hops";
    calf->OnFeedingDone(true);
    // Each choice pays off one hop of the three the drink left owing.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(calf->ChooseIdleAction(), 0) << k;
    for (int k = 0; k < 50; ++k)
    {
        const int action = calf->ChooseIdleAction();
        EXPECT_TRUE(action == 1 || action == 2) << action;
    }

    // On the real path: after the drink the calf's next three choices are hops, each right
    // after the previous one lands (a hop towards a facing without a jump shows as a walk).
    Tick(5);
    // Drops whatever action the five ticks may have begun, since a running one would delay the
    // first hop.
    calf->actionList = gc<ActionList>();
    calf->idleActionRunning = 0;
    calf->OnFeedingDone(true);
    // A wait that has run out makes the calf choose at its next update.
    calf->idleWait = -1;
    calf->hopsAfterMeal = 0;
    int longestStand = 0;
    int stand = 0;
    int t = 0;
    for (; t < 2000 && calf->hopCounter > 0; ++t)
    {
        Tick();
        // Counts the updates in a row spent standing: modes 2, 0, 0, 2 give a longest stand of 2.
        stand = calf->moveMode == 0 ? stand + 1 : 0;
        longestStand = std::max(longestStand, stand);
    }
    EXPECT_EQ(calf->hopCounter, 0);
    EXPECT_LE(t, 3 * 45) << "three hops of at most 50 pixels, one after the other";
    EXPECT_LE(longestStand, 2) << "the hops come as a burst";

    level().GoalsMet = true;
    for (int t = 0; t < 20; ++t)
    {
        Tick();
        // The direct choice below spends a hop in every round, so without the refill the counter
        // would run dry long before the 20 rounds are over.
        EXPECT_GE(calf->hopCounter, 2) << "refilled on every update";
        EXPECT_EQ(calf->ChooseIdleAction(), 0) << t;
    }
}

TEST_F(YoungAnimalTest, AScreamSoundsEvenWhereTheFacingHasNoAnimation)
{
    gc<Calf> calf = AddCalf(false);
    gc<Chicken> chick = AddChick();
    const struct
    {
        Animal* animal;
        int sound;
        int facing;
        bool animated;
    } cases[] = {
        {calf.Get(), SOUND_CALF_SCREAM, 0, false},     {calf.Get(), SOUND_CALF_SCREAM, 2, true},
        {chick.Get(), SOUND_CHICKEN_SCREAM, 4, false}, {chick.Get(), SOUND_CHICKEN_SCREAM, 1, true},
        {chick.Get(), SOUND_CHICKEN_SCREAM, 7, true},
    };
    for (const auto& c : cases)
    {
        ForgetSound(c.sound);
        c.animal->facing = c.facing;
        // The result tells only whether an animation started; the sound is asked for in both
        // cases. The calf lacks a scream facing up, and the chick has one only in slots 1 and 7.
        EXPECT_EQ(c.animal->PlayAnimation(String(u"scream")), c.animated) << c.facing;
        EXPECT_TRUE(SoundAsked(c.sound)) << c.facing;
    }
}

TEST_F(YoungAnimalTest, TheCalfsShadowFollowsItsFacing)
{
    gc<Calf> calf = AddCalf(false);
    // Walking has an animation in all eight facings, so every turn in the loop has a picture to
    // show.
    calf->moveMode = 1;
    // Opposite sides differ only in the sign of x: facing right (2) gives -15, facing left (6)
    // gives 15.
    const FPoint offsets[kFacings] = {{0, 0}, {-10, -5}, {-15, 0}, {-10, -5},
                                      {0, 0}, {10, -5},  {15, 0},  {10, -5}};
    for (int d = 0; d < kFacings; ++d)
    {
        calf->SetDirection(d);
        EXPECT_EQ(calf->ShadowOffset.x, offsets[d].x) << d;
        EXPECT_EQ(calf->ShadowOffset.y, offsets[d].y) << d;
    }
}

TEST_F(YoungAnimalTest, TheChicksWingPlaysOnlyFacingRightToLeftThroughTheFront)
{
    gc<Chicken> chick = AddChick();
    EXPECT_EQ(Keys(chick->idleKeys), std::vector<String>{u"wing"});
    EXPECT_TRUE(chick->actionLists.empty());
    EXPECT_EQ(SetKeys(*chick).size(), 9u);
    EXPECT_EQ(Slots(*chick, u"wing"), "00111110");
    for (const char16_t* key : {u"drink", u"eat", u"turn", u"pan", u"scream"})
        EXPECT_EQ(Slots(*chick, key), "01000001") << NarrowString(String(key));

    // Facing up an idle choice of the key plays nothing; facing down-right it plays.
    chick->facing = 0;
    EXPECT_FALSE(chick->PlayAnimation(String(u"wing")));
    chick->facing = 3;
    EXPECT_TRUE(chick->PlayAnimation(String(u"wing")));
}

// Every walking chick is an owner of the one shared sound, which loops until its list of owners is
// empty.
TEST_F(YoungAnimalTest, WalkingChicksShareOneRunningSoundThatStopsWithTheLast)
{
    gc<Chicken> first = AddChick();
    gc<Chicken> second = AddChick();
    gc<Chicken> third = AddChick();
    Tick();
    auto walk = [](Chicken& chick, float dx) {
        // So small a step that no chick covers its 30 pixels during the test; a walk ends only
        // through stop or with the chick itself.
        chick.Step = 0.01f;
        chick.moveMode = 1;
        chick.MoveTo(chick.Position.x + dx, chick.Position.y);
    };
    auto stop = [](Chicken& chick) {
        chick.Target = chick.Position;
        chick.moveMode = 0;
    };
    for (Chicken* chick : {first.Get(), second.Get(), third.Get()})
        walk(*chick, 30.0f);
    for (Chicken* chick : {first.Get(), second.Get(), third.Get()})
        chick->Update();
    ASSERT_EQ(game().sharedSounds.count(SOUND_CHICKEN_RUN), 1u);
    // Read until the end of the test, so the entry has to stay in the map even after its last
    // owner has let go.
    SharedSound& run = *game().sharedSounds.at(SOUND_CHICKEN_RUN);
    EXPECT_TRUE(run.loop);
    EXPECT_EQ(run.owners.Count(), 3);

    stop(*first);
    first->Update();
    EXPECT_EQ(run.owners.Count(), 2);
    EXPECT_FALSE(run.owners.Contains(first.Get()));

    // A walking chick that goes (it grew up, or its level ended) lets go at once.
    const LiveObject* gone = second.Get();
    birds->animals.Remove(gc<Animal>(second));
    // Drops the last reference after the corral's. No update follows, so the chick has to leave
    // the owners as it is destroyed.
    second = gc<Chicken>();
    EXPECT_EQ(run.owners.Count(), 1);
    EXPECT_FALSE(run.owners.Contains(const_cast<LiveObject*>(gone)));

    stop(*third);
    third->Update();
    EXPECT_EQ(run.owners.Count(), 0);
    ASSERT_NE(run.instance, nullptr);
    EXPECT_FALSE(run.instance->IsPlaying()) << "the last walker stopped it";
}

TEST_F(YoungAnimalTest, ALeavingChickScreamsEveryUpdateAndMakesNoIdleCalls)
{
    gc<Chicken> chick = AddChick();
    Tick();
    chick->leaving = true;
    chick->gone = true;
    chick->idleSoundCountdown = 0;
    for (int t = 0; t < 5; ++t)
    {
        // Forgotten in every round, so each update has to ask for its own scream.
        ForgetSounds({SOUND_CHICKEN_SCREAM, SOUND_CHICKEN_IDLE1, SOUND_CHICKEN_IDLE2, SOUND_CHICKEN_IDLE3});
        chick->Update();
        EXPECT_TRUE(SoundAsked(SOUND_CHICKEN_SCREAM)) << t;
        EXPECT_FALSE(SoundAsked(SOUND_CHICKEN_IDLE1) || SoundAsked(SOUND_CHICKEN_IDLE2) ||
                     SoundAsked(SOUND_CHICKEN_IDLE3));
    }
    EXPECT_EQ(chick->idleSoundCountdown, 0);
}

} // namespace
