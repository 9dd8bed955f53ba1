// The gosling and the turkey poult on a homestead of their own, on a hand-driven clock with rand
// seeded: the idle calls held while the young walk, feed or leave; the run sound shared by every
// walking gosling (and by chicks and poults); the scream of a leaving poult and the silence of a
// leaving gosling; what plays in which facing; growing up into a goose, a turkey and, for the
// chick, a hen, in place and flashing, with the grow sound and the gosling's hint; and pictures
// of both young in their eight facings, compared with golden pictures (HM_UPDATE_GOLDEN=1 writes
// new ones after a deliberate change of the drawing).
#include "animals/Chicken.h"
#include "animals/Goose.h"
#include "animals/Gosling.h"
#include "animals/Hen.h"
#include "animals/SpeciesTable.h"
#include "animals/Turkey.h"
#include "animals/TurkeyKid.h"
#include "animals/tests/support/BirdPenTest.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "game/resources/ResourceBinding.h"
#include "platform/system/Random.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using AnimalTesting::kNoIdleChoice;
using AnimalTesting::kPatience;

// Ticks a pen of young birds and reads their fields, the count of played sounds and the current
// hint after each step. A test usually takes a bird that makes no idle choices, then sets its move
// mode, step, feed step or leaving flag by hand to bring about the one behaviour it wants. Sound
// counts run on through a test, so the checks compare them with a count taken just before. Tests
// that go through several species or cases clear the pen in between, so that no earlier bird takes
// part in the next case.
const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/animals/tests/fixtures/golden";
const String kStand(u"stand");
const String kScream(u"scream");

// The members are public because the grow cases call AddStill through a reference to this class,
// which a derived test could not do with protected members.
class YoungBirdTest : public AnimalTesting::BirdPenTest
{
public:
    // A young one standing still at the point that chooses nothing by itself.
    template <class T> gc<T> AddStill(float x = 300.0f, float y = 520.0f)
    {
        gc<T> young = Add<T>();
        young->SetPosition(FPoint(x, y));
        Tick();
        // Set after the tick, so whatever the first update does to the wait cannot undo it.
        young->idleWait = kNoIdleChoice;
        return young;
    }

    // A call may be any of three sounds, so their plays are added up. The poult has no ids of its
    // own here and is counted by the chicken's.
    int IdleCalls(bool gosling)
    {
        if (gosling)
            return Plays(SOUND_GOSLING_IDLE1) + Plays(SOUND_GOSLING_IDLE2) + Plays(SOUND_GOSLING_IDLE3);
        return Plays(SOUND_CHICKEN_IDLE1) + Plays(SOUND_CHICKEN_IDLE2) + Plays(SOUND_CHICKEN_IDLE3);
    }
};

// How a young one is kept from standing idle.
struct HoldCase
{
    const char* name;
    // Applied to a bird that already stands still. It takes the base class, so one hold serves
    // both species.
    std::function<void(Animal&)> set;
};

// Proves both halves: a countdown of 2 stays at 2 under each hold, and runs down to a call once
// nothing holds it.
TEST_F(YoungBirdTest, IdleCallsCountOnlyWhileTheYoungStandIdle)
{
    const HoldCase holds[] = {
        {"walking",
         [](Animal& a) {
             a.MoveTo(170.0f, 555.0f);
             // A small step towards a far target, so the bird is still on its way when the 20
             // updates are over.
             a.Step = 0.1f;
             a.moveMode = 1;
         }},
        {"panicking",
         [](Animal& a) {
             a.MoveTo(170.0f, 555.0f);
             a.Step = 0.1f;
             a.moveMode = 3;
         }},
        {"at a pan", [](Animal& a) { a.feedStep = 1; }},
        {"leaving", [this](Animal& a) { Leave(a); }},
    };
    for (bool gosling : {true, false})
    {
        for (const HoldCase& hold : holds)
        {
            SCOPED_TRACE(std::string(gosling ? "gosling " : "poult ") + hold.name);
            ClearPen();
            gc<Animal> young = gosling ? gc<Animal>(AddStill<Gosling>()) : gc<Animal>(AddStill<TurkeyKid>());
            // The countdown is reached through each species' own class, hence the casts. The
            // reference is good only as long as the bird lives, which young sees to.
            int& countdown = gosling ? static_cast<Gosling&>(*young).idleSoundCountdown
                                     : static_cast<TurkeyKid&>(*young).idleSoundCountdown;
            countdown = 2;
            hold.set(*young);
            const int calls = IdleCalls(gosling);
            // Far more than the three updates an unheld countdown of 2 needs to reach a call, so a
            // hold that failed would show.
            Tick(20);
            EXPECT_EQ(countdown, 2) << "held, not reset";
            EXPECT_EQ(IdleCalls(gosling), calls);
        }
        // Standing idle it counts down, and calls in the update in which it falls below 0.
        ClearPen();
        gc<Animal> young = gosling ? gc<Animal>(AddStill<Gosling>()) : gc<Animal>(AddStill<TurkeyKid>());
        int& countdown = gosling ? static_cast<Gosling&>(*young).idleSoundCountdown
                                 : static_cast<TurkeyKid&>(*young).idleSoundCountdown;
        countdown = 2;
        const int calls = IdleCalls(gosling);
        // Two updates take the countdown from 2 to 1 to 0 without a call. The third takes it below
        // 0, which plays one call and draws the next wait.
        Tick(2);
        EXPECT_EQ(countdown, 0);
        EXPECT_EQ(IdleCalls(gosling), calls);
        Tick();
        EXPECT_EQ(IdleCalls(gosling), calls + 1);
        EXPECT_GE(countdown, 500);
        EXPECT_LE(countdown, 1000);
    }
}

// A countdown of N calls in update N + 1, so a start of 500 to 1000 gives the 501 to 1001 of the
// name.
TEST_F(YoungBirdTest, TheFirstIdleCallComesAfter501To1001StandingUpdates)
{
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        Platform::srand(seed);
        // Neither bird is added to the pen or ticked, so the value read is the one the constructor
        // drew.
        gc<Gosling> gosling(new Gosling(&level(), pen.Get()));
        gc<TurkeyKid> poult(new TurkeyKid(&level(), pen.Get()));
        for (int countdown : {gosling->idleSoundCountdown, poult->idleSoundCountdown})
        {
            EXPECT_GE(countdown, 500) << seed;
            EXPECT_LE(countdown, 1000) << seed;
        }
    }
}

TEST_F(YoungBirdTest, TheRunSoundLoopsWhileAnyWalkerWalks)
{
    struct RunCase
    {
        const char* name;
        // A function rather than a bird, so that the birds are made only after the pen has been
        // cleared for their case.
        std::function<gc<Animal>()> first;
        std::function<gc<Animal>()> second;
        // Points to the sound's variable, so the id is read when the case runs.
        int* sound;
    };
    const RunCase cases[] = {
        {"two goslings", [&] { return gc<Animal>(AddStill<Gosling>(300, 520)); },
         [&] { return gc<Animal>(AddStill<Gosling>(250, 520)); }, &SOUND_GOSLING_RUN},
        // Chicks and poults share their sounds.
        {"a poult and a chick", [&] { return gc<Animal>(AddStill<TurkeyKid>(300, 520)); },
         [&] { return gc<Animal>(AddStill<Chicken>(250, 520)); }, &SOUND_CHICKEN_RUN},
    };
    for (const RunCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearPen();
        // Removes the loop and the owners of the case before, which would otherwise count in this
        // one.
        game().sharedSounds.clear();
        gc<Animal> first = c.first();
        gc<Animal> second = c.second();
        EXPECT_FALSE(Playing(*c.sound));
        first->Step = 0.75f;
        first->moveMode = 1;
        first->MoveTo(first->Position.x + 20.0f, first->Position.y);
        second->Step = 0.75f;
        second->moveMode = 1;
        // Both walk at the same step, but 60 pixels against 20, so the first bird arrives while
        // the second is still on its way.
        second->MoveTo(second->Position.x - 60.0f, second->Position.y);
        Tick();
        EXPECT_TRUE(Playing(*c.sound));
        EXPECT_TRUE(sounds.Of(static_cast<unsigned>(*c.sound)).back()->looping);
        // Carried on into the second wait, so both loops together are bounded by the same
        // patience.
        int t = 0;
        while (t < kPatience && first->moveMode != 0)
        {
            Tick();
            ++t;
        }
        ASSERT_EQ(first->moveMode, 0);
        // Without a second walker still under way the next check would show nothing about sharing.
        ASSERT_NE(second->moveMode, 0);
        EXPECT_TRUE(Playing(*c.sound)) << "the other walker keeps it";
        while (t < kPatience && second->moveMode != 0)
        {
            Tick();
            ++t;
        }
        // No further tick comes before this check, so the sound has to end in the same update as
        // the walk.
        EXPECT_FALSE(Playing(*c.sound)) << "stopped in the update the last walker stopped";
    }
}

TEST_F(YoungBirdTest, ALeavingPoultScreamsWithoutPauseALeavingGoslingIsSilent)
{
    gc<TurkeyKid> poult = AddStill<TurkeyKid>(300, 520);
    gc<Gosling> gosling = AddStill<Gosling>(250, 520);
    const int poultScreams = Plays(SOUND_CHICKEN_SCREAM);
    const int goslingScreams = Plays(SOUND_GOSLING_SCREAM);
    // Each holds one pan: both pans' occupants leave, and so does every animal of the pen.
    water->occupant = poult.Get();
    food->occupant = gosling.Get();
    poult->leaving = true;
    gosling->leaving = true;
    constexpr int kUpdates = 30;
    for (int t = 0; t < kUpdates; ++t)
    {
        Tick();
        // Ends the scream, so that every one of the 30 updates has to start a new one and the
        // count comes to exactly 30.
        EndSounds();
    }
    EXPECT_EQ(Plays(SOUND_CHICKEN_SCREAM) - poultScreams, kUpdates);
    EXPECT_EQ(Plays(SOUND_GOSLING_SCREAM), goslingScreams);
    EXPECT_FALSE(Playing(SOUND_GOSLING_RUN)) << "it panics: no run sound";
    EXPECT_FALSE(Playing(SOUND_CHICKEN_RUN));
}

TEST_F(YoungBirdTest, ScreamSoundsAlsoWhereTheFacingHasNoSprite)
{
    for (bool gosling : {true, false})
    {
        SCOPED_TRACE(gosling ? "gosling" : "poult");
        ClearPen();
        EndSounds();
        gc<Animal> young = gosling ? gc<Animal>(AddStill<Gosling>()) : gc<Animal>(AddStill<TurkeyKid>());
        const int sound = gosling ? SOUND_GOSLING_SCREAM : SOUND_CHICKEN_SCREAM;
        young->facing = kFacingFront;
        // Gives the bird a known animation to keep, since neither species has a scream facing
        // front.
        young->PlayAnimation(kStand);
        const Animation* before = young->Current.Get();
        const int screams = Plays(sound);
        EXPECT_FALSE(young->PlayAnimation(kScream));
        EXPECT_EQ(Plays(sound), screams + 1);
        // Compares pointers: a restarted or replaced animation object would fail even if it looked
        // the same.
        EXPECT_EQ(young->Current.Get(), before) << "the previous animation runs on";
        EXPECT_EQ(young->currentKey, kStand);
    }
}

TEST_F(YoungBirdTest, EachYoungPlaysItsKeysOnlyWhereItHasSprites)
{
    struct FacingCase
    {
        bool gosling;
        int facing;
        const char16_t* key;
        bool plays;
    };
    // The wing facing front tells the two species apart: the gosling has it, the poult does not.
    // Both lack a jump facing back.
    const FacingCase cases[] = {
        {true, kFacingBack, u"wing", false},       {true, kFacingRightBack, u"wing", false},
        {true, kFacingLeftBack, u"wing", false},   {true, kFacingFront, u"wing", true},
        {true, kFacingLeft, u"wing", true},        {true, kFacingBack, u"jump", false},
        {true, kFacingBack, u"walk", true},        {true, kFacingLeftBack, u"eat", true},
        {true, kFacingBack, u"panic", false},      {false, kFacingBack, u"wing", false},
        {false, kFacingRightBack, u"wing", false}, {false, kFacingLeftBack, u"wing", false},
        {false, kFacingFront, u"wing", false},     {false, kFacingRight, u"wing", true},
        {false, kFacingLeftFront, u"wing", true},  {false, kFacingBack, u"jump", false},
        {false, kFacingLeftBack, u"stand", true},  {false, kFacingFront, u"panic", false},
    };
    gc<Gosling> gosling = Add<Gosling>();
    gc<TurkeyKid> poult = Add<TurkeyKid>();
    for (const FacingCase& c : cases)
    {
        Animal& young = c.gosling ? static_cast<Animal&>(*gosling) : static_cast<Animal&>(*poult);
        // Setting the field alone is enough, as the question depends on the facing and the key and
        // starts no animation.
        young.facing = c.facing;
        EXPECT_EQ(young.HasAnimation(String(c.key)), c.plays)
            << (c.gosling ? "gosling" : "poult") << " facing " << c.facing << " "
            << NarrowString(String(c.key));
    }
    // A hop towards Back becomes a walk.
    gosling->facing = kFacingRight;
    gosling->moveMode = 2;
    // There is no jump facing back but there is a walk, so the turn changes mode 2 into mode 1 and
    // the bird keeps moving.
    gosling->SetDirection(kFacingBack);
    EXPECT_EQ(gosling->moveMode, 1);
    EXPECT_EQ(gosling->currentKey, String(u"walk"));
}

struct GrowCase
{
    const char* name;
    std::function<gc<Animal>(YoungBirdTest&)> make;
    std::function<bool(Animal*)> isAdult;
    // The hint expected after growing up, or -1 where none may be showing.
    int hint;
};

// Holds growing back first by a walk and then by a pan, each time with the idle wait already run
// out, so that only the hold can be the reason. Then it frees the bird and lets the pen exchange
// it.
TEST_F(YoungBirdTest, AFedYoungGrowsUpInPlaceAtItsNextIdleChoice)
{
    // Hint 370 belongs to the levels that bring the goose.
    auto options = HomesteadOptions();
    options.levelIndex = 3;
    Restart(options);
    const GrowCase cases[] = {
        {"gosling", [](YoungBirdTest& t) { return gc<Animal>(t.AddStill<Gosling>()); },
         [](Animal* a) { return dynamic_cast<Goose*>(a) != nullptr; }, 370},
        {"poult", [](YoungBirdTest& t) { return gc<Animal>(t.AddStill<TurkeyKid>()); },
         [](Animal* a) { return dynamic_cast<Turkey*>(a) != nullptr; }, -1},
        {"chick", [](YoungBirdTest& t) { return gc<Animal>(t.AddStill<Chicken>()); },
         [](Animal* a) { return dynamic_cast<Hen*>(a) != nullptr; }, -1},
    };
    HintManager* hints = level().Hints();
    ASSERT_NE(hints, nullptr);
    for (const GrowCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ClearPen();
        hints->CloseHint(hints->CurrentId);
        // Forgets that the hint was shown, so an earlier showing has no bearing on whether this
        // case brings it up.
        hints->ClearShown(370);
        gc<Animal> young = c.make(*this);
        young->facing = kFacingLeftFront;
        // One finished pan visit; walking it does not grow.
        young->mealsTaken = 1;
        young->idleWait = -1;
        young->Step = 0.1f;
        young->moveMode = 1;
        young->MoveTo(young->Position.x - 30.0f, young->Position.y);
        Tick(5);
        EXPECT_FALSE(young->fedEnough) << "never while walking";
        // Putting the bird where it already stands ends its walk, which leaves the pan as the only
        // thing holding it back.
        young->SetPosition(FPoint(young->Position.x, young->Position.y));
        young->feedStep = 1;
        young->idleWait = -1;
        Tick();
        EXPECT_FALSE(young->fedEnough) << "never at a pan";
        // The wait is not set again: it ran out before the pan visit, so the first free update
        // makes the choice.
        young->feedStep = 0;
        Tick();
        ASSERT_TRUE(young->fedEnough) << "at the first idle choice after the visit";
        const PointF at = young->Position;
        const int facing = young->facing;
        EndSounds();
        const int grows = Plays(SOUND_ANIMAL_GROW);

        // The update only marks the bird as fed enough; the exchange happens in this call. The
        // same table serves all three species.
        pen->GrowUp(GooseCorralTable());
        // One animal means the adult took the young one's place instead of joining it.
        ASSERT_EQ(pen->animals.Count(), 1);
        Animal* adult = pen->animals[0].Get();
        EXPECT_TRUE(c.isAdult(adult));
        EXPECT_EQ(adult->Position, at);
        EXPECT_EQ(adult->facing, facing);
        EXPECT_GT(adult->Flash, 3.9f) << "flashing";
        EXPECT_EQ(Plays(SOUND_ANIMAL_GROW), grows + 1);
        if (c.hint > 0)
            EXPECT_EQ(hints->CurrentId, c.hint);
        else
            EXPECT_EQ(hints->Current(), nullptr);
    }
}

// The picture is 384 x 96: eight facings side by side, goslings in the upper row and poults in the
// lower.
TEST_F(YoungBirdTest, EachYoungInItsEightFacingsMatchesItsPicture)
{
    constexpr int kCell = 48;
    constexpr int kRow = 48;
    std::vector<gc<Animal>> young;
    for (int row = 0; row < 2; ++row)
    {
        for (int d = 0; d < kFacings; ++d)
        {
            gc<Animal> a = row == 0 ? gc<Animal>(Add<Gosling>()) : gc<Animal>(Add<TurkeyKid>());
            a->SetDirection(d);
            a->PlayAnimation(kStand);
            // Centred in its cell, 4 pixels above the cell's lower edge: facing 1 in the lower row
            // stands at (72, 92).
            a->SetPosition(FPoint(d * kCell + kCell / 2, row * kRow + kRow - 4));
            // Nothing ticks in this test, so the rectangle is brought up to date by hand after the
            // move.
            a->UpdateRect();
            young.push_back(a);
        }
    }
    const int width = kCell * kFacings;
    const int height = kRow * 2;
    std::vector<std::uint32_t> picture =
        homestead->Draw(0, 0, width, height, Testing::kTestGround, [&](Graphics& g) {
            for (gc<Animal>& a : young)
                a->Draw(&g);
        });
    Testing::ExpectGolden(kGoldenFolder, "young-birds-facings", width, height, picture);
}

} // namespace
