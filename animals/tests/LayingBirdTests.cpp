// The laying birds on a homestead of their own, on a hand-driven clock with rand seeded: the
// nest each kind picks, the 200 updates from the meal to setting out, the egg at its spot with
// its sound and hint, no egg when both nests are taken, a second meal on the way that sets the
// timer back, the walk after laying and the screams of a leaving bird; then the species' tables
// (what plays in which facing, the goose's idle odds and its backwards turn, the hen's and the
// turkey's offsets at the pans and their shadows), and pictures of the three birds in their
// eight facings and laying in both nests, compared with golden pictures (HM_UPDATE_GOLDEN=1
// writes new ones after a deliberate change of the drawing).
#include "animals/Goose.h"
#include "animals/Hen.h"
#include "animals/Turkey.h"
#include "animals/tests/support/BirdPenTest.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "homestead/Corral.h"
#include "homestead/Eggs.h"
#include "homestead/Goods.h"
#include "homestead/GooseCorral.h"
#include "homestead/Pan.h"
#include "platform/system/Random.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{

using Testing::TestHomestead;

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/animals/tests/fixtures/golden";

using AnimalTesting::kNoIdleChoice;
using AnimalTesting::kPatience;

const String kStand(u"stand");
const String kTurn(u"turn");

const LayingBirdKind kKinds[] = {LayingBirdKind::Goose, LayingBirdKind::Hen, LayingBirdKind::Turkey};

const char* KindName(LayingBirdKind kind)
{
    switch (kind)
    {
    case LayingBirdKind::Goose:
        return "goose";
    case LayingBirdKind::Hen:
        return "hen";
    case LayingBirdKind::Turkey:
        return "turkey";
    }
    return "?";
}

class LayingTest : public AnimalTesting::BirdPenTest
{
protected:
    gc<LayingBird> AddBird(LayingBirdKind kind)
    {
        switch (kind)
        {
        case LayingBirdKind::Goose:
            return gc<LayingBird>(Add<Goose>());
        case LayingBirdKind::Hen:
            return gc<LayingBird>(Add<Hen>());
        case LayingBirdKind::Turkey:
            break;
        }
        return gc<LayingBird>(Add<Turkey>());
    }

    // A bird that stands still at the point and chooses nothing by itself.
    gc<LayingBird> AddStillBird(LayingBirdKind kind, float x = 300.0f, float y = 520.0f,
                                bool stillFromTheStart = false)
    {
        gc<LayingBird> bird = AddBird(kind);
        bird->SetPosition(FPoint(x, y));
        // A fresh bird's idle wait may be drawn as 0, and its first update then starts a walk
        // away from the point; a test that needs it at the point from the start holds it there.
        if (stillFromTheStart)
            bird->idleWait = kNoIdleChoice;
        Tick();
        bird->idleWait = kNoIdleChoice;
        return bird;
    }

    // An egg of another bird already lying in the nest.
    void PutEgg(int nest) { level().Eggs.Add(gc<Egg*>(new HenEgg(&level(), nest, 100.0f, 100.0f, nullptr))); }

    // Updates until the level's egg list has grown (false when it never does).
    bool TickUntilLaid(int limit = kPatience)
    {
        const int before = level().Eggs.Count();
        for (int t = 0; t < limit; ++t)
        {
            Tick();
            if (level().Eggs.Count() > before)
                return true;
        }
        return false;
    }
};

struct NestCase
{
    LayingBirdKind kind;
    std::vector<int> eggs;
    int expected;
};

TEST_F(LayingTest, EachKindPicksItsNestByItsRule)
{
    const NestCase cases[] = {
        {LayingBirdKind::Goose, {}, 0},       {LayingBirdKind::Goose, {1}, 0},
        {LayingBirdKind::Goose, {0}, 1},      {LayingBirdKind::Goose, {0, 0}, -1},
        {LayingBirdKind::Goose, {0, 1}, -1},  {LayingBirdKind::Hen, {}, 0},
        {LayingBirdKind::Hen, {1}, 0},        {LayingBirdKind::Hen, {0}, 1},
        {LayingBirdKind::Hen, {0, 0}, -1},    {LayingBirdKind::Turkey, {}, 0},
        {LayingBirdKind::Turkey, {1}, 0},     {LayingBirdKind::Turkey, {0}, 1},
        {LayingBirdKind::Turkey, {0, 0}, 1},  {LayingBirdKind::Turkey, {1, 1}, 0},
        {LayingBirdKind::Turkey, {0, 1}, -1},
    };
    for (const NestCase& c : cases)
    {
        level().Eggs.Clear();
        for (int nest : c.eggs)
            PutEgg(nest);
        gc<LayingBird> bird = AddBird(c.kind);
        EXPECT_EQ(bird->ChooseNest(), c.expected) << KindName(c.kind) << " with " << c.eggs.size() << " eggs";
    }
}

struct LayCase
{
    LayingBirdKind kind;
    // An egg already lying in the other nest steers the bird to this one.
    int nest;
    FPoint egg;
    bool eggOfKind;
};

TEST_F(LayingTest, AFedBirdSetsOutAfter200UpdatesAndLaysAtItsSpot)
{
    const LayCase cases[] = {
        {LayingBirdKind::Goose, 0, {381, 496}, true},
        {LayingBirdKind::Goose, 1, {209, 482}, true},
        {LayingBirdKind::Hen, 0, {381, 496}, true},
        {LayingBirdKind::Hen, 1, {209, 482}, true},
        // The turkey lays 50 pixels above where it stands: its walk point, reached exactly.
        {LayingBirdKind::Turkey, 0, {381, 499}, true},
        {LayingBirdKind::Turkey, 1, {212, 482}, true},
    };
    const std::map<LayingBirdKind, int*> eggSounds = {{LayingBirdKind::Goose, &SOUND_GOOSE_EGG},
                                                      {LayingBirdKind::Hen, &SOUND_HEN_EGG},
                                                      {LayingBirdKind::Turkey, &SOUND_TURKEY_EGG}};
    for (const LayCase& c : cases)
    {
        SCOPED_TRACE(std::string(KindName(c.kind)) + " in nest " + std::to_string(c.nest));
        level().Eggs.Clear();
        ClearPen();
        if (c.nest == 1)
            PutEgg(0);
        gc<LayingBird> bird = AddStillBird(c.kind, 300.0f, 520.0f, true);
        const PointF start = bird->Position;
        EndSounds();
        const int soundsBefore = Plays(*eggSounds.at(c.kind));

        bird->OnFed();
        EXPECT_EQ(bird->eggTimer, 1);
        Tick(199);
        EXPECT_EQ(bird->layStep, 0) << "the timer has not passed 200 yet";
        EXPECT_EQ(bird->Position, start);
        Tick();
        EXPECT_EQ(bird->layStep, 1);
        EXPECT_EQ(bird->nest, c.nest);
        EXPECT_TRUE(bird->busy) << "no idle choice on the way";

        ASSERT_TRUE(TickUntilLaid());
        const FPoint& walk = bird->constants.nestWalkPoints[c.nest];
        EXPECT_EQ(bird->Position, PointF(static_cast<float>(walk.x), static_cast<float>(walk.y)));
        Egg* egg = level().Eggs[level().Eggs.Count() - 1].Get();
        EXPECT_EQ(egg->nest, c.nest);
        EXPECT_EQ(egg->Position, PointF(static_cast<float>(c.egg.x), static_cast<float>(c.egg.y)));
        EXPECT_EQ(egg->Layer, bird.Get());
        switch (c.kind)
        {
        case LayingBirdKind::Goose:
            EXPECT_NE(dynamic_cast<GooseEgg*>(egg), nullptr);
            break;
        case LayingBirdKind::Hen:
            EXPECT_NE(dynamic_cast<HenEgg*>(egg), nullptr);
            break;
        case LayingBirdKind::Turkey:
            EXPECT_NE(dynamic_cast<TurkeyEgg*>(egg), nullptr);
            break;
        }
        EXPECT_EQ(Plays(*eggSounds.at(c.kind)), soundsBefore + 1);
        EXPECT_EQ(bird->layStep, 2);
        EXPECT_NE(bird->idleActionRunning, 0);

        for (int t = 0; t < kPatience && bird->layStep != 0; ++t)
            Tick();
        EXPECT_EQ(bird->layStep, 0);
        EXPECT_EQ(bird->eggTimer, -1);
        EXPECT_FALSE(bird->busy);
        EXPECT_TRUE(bird->justLaid);
        // The first idle choice after laying is a walk; the next one is drawn again.
        EXPECT_EQ(bird->ChooseIdleAction(), 1);
        EXPECT_FALSE(bird->justLaid);
    }
}

TEST_F(LayingTest, WithBothNestsTakenAFedBirdStaysAndLaysNothing)
{
    for (LayingBirdKind kind : kKinds)
    {
        SCOPED_TRACE(KindName(kind));
        level().Eggs.Clear();
        ClearPen();
        PutEgg(0);
        PutEgg(1);
        gc<LayingBird> bird = AddStillBird(kind);
        const PointF start = bird->Position;
        bird->OnFed();
        Tick(200);
        EXPECT_EQ(bird->nest, -1);
        EXPECT_EQ(bird->eggTimer, -1);
        EXPECT_EQ(bird->layStep, 0);
        EXPECT_FALSE(bird->busy);
        Tick(300);
        EXPECT_EQ(bird->Position, start);
        EXPECT_EQ(bird->moveMode, 0);
        EXPECT_EQ(level().Eggs.Count(), 2);
    }
}

TEST_F(LayingTest, ASecondMealOnTheWaySetsTheTimerBack)
{
    gc<LayingBird> bird = AddStillBird(LayingBirdKind::Goose, 300.0f, 470.0f);
    bird->OnFed();
    Tick(200);
    ASSERT_EQ(bird->layStep, 1);
    Tick(10);
    ASSERT_NE(bird->moveMode, 0) << "still on the way";
    bird->OnFed();
    EXPECT_EQ(bird->eggTimer, 1);
    // It arrives long before the new timer has passed 200, and waits there for it.
    int t = 0;
    while (t < kPatience && bird->moveMode != 0)
    {
        Tick();
        ++t;
    }
    ASSERT_LT(t, 150);
    while (t < 199)
    {
        Tick();
        ++t;
    }
    EXPECT_EQ(level().Eggs.Count(), 0);
    EXPECT_EQ(bird->layStep, 1);
    Tick();
    EXPECT_EQ(level().Eggs.Count(), 1) << "laid in the update in which the timer passed 200";
}

TEST_F(LayingTest, TheGooseShowsItsHintWhenItLays)
{
    // Hint 410 belongs to the levels that bring the goose eggs.
    auto options = HomesteadOptions();
    options.levelIndex = 3;
    Restart(options);
    HintManager* hints = level().Hints();
    ASSERT_NE(hints, nullptr);
    gc<LayingBird> goose = AddStillBird(LayingBirdKind::Goose, 370.0f, 530.0f);
    goose->OnFed();
    ASSERT_TRUE(TickUntilLaid());
    EXPECT_EQ(hints->CurrentId, 410);
}

struct ScreamCase
{
    LayingBirdKind kind;
    std::vector<int*> screams;
};

TEST_F(LayingTest, ALeavingBirdScreamsEveryUpdateTheGooseByTurns)
{
    const ScreamCase cases[] = {
        {LayingBirdKind::Goose, {&SOUND_GOOSE_SCREAM1, &SOUND_GOOSE_SCREAM2}},
        {LayingBirdKind::Hen, {&SOUND_HEN_SCREAM}},
        {LayingBirdKind::Turkey, {&SOUND_TURKEY_SCREAM}},
    };
    constexpr int kUpdates = 60;
    for (const ScreamCase& c : cases)
    {
        SCOPED_TRACE(KindName(c.kind));
        ClearPen();
        gc<LayingBird> bird = AddStillBird(c.kind);
        std::vector<int> before;
        for (int* id : c.screams)
            before.push_back(Plays(*id));
        Leave(*bird);
        for (int t = 0; t < kUpdates; ++t)
        {
            Tick();
            EndSounds();
        }
        int total = 0;
        for (std::size_t k = 0; k < c.screams.size(); ++k)
        {
            const int n = Plays(*c.screams[k]) - before[k];
            EXPECT_GT(n, 0) << "scream " << k;
            total += n;
        }
        EXPECT_GE(total, kUpdates);
    }
}

// What a bird can play in a facing.
struct FacingCase
{
    LayingBirdKind kind;
    int facing;
    const char16_t* key;
    bool plays;
};

TEST_F(LayingTest, EachSpeciesPlaysItsKeysOnlyWhereItHasSprites)
{
    const FacingCase cases[] = {
        // A goose facing away can play none of its idle keys.
        {LayingBirdKind::Goose, kDirectionBack, u"wing", false},
        {LayingBirdKind::Goose, kDirectionBack, u"neck", false},
        {LayingBirdKind::Goose, kDirectionBack, u"eat", false},
        {LayingBirdKind::Goose, kDirectionBack, u"drink", false},
        {LayingBirdKind::Goose, kDirectionBack, u"stand", true},
        {LayingBirdKind::Goose, kDirectionFront, u"eat", true},
        {LayingBirdKind::Goose, kDirectionFront, u"wing", false},
        {LayingBirdKind::Goose, kDirectionRight, u"drink", false},
        {LayingBirdKind::Goose, kDirectionBackLeft, u"drink", true},
        {LayingBirdKind::Goose, kDirectionFrontLeft, u"drink", true},
        {LayingBirdKind::Goose, kDirectionLeft, u"neck", true},
        // Hens and turkeys idle only sideways and on the diagonals.
        {LayingBirdKind::Hen, kDirectionBack, u"eat", false},
        {LayingBirdKind::Hen, kDirectionFront, u"left_foot", false},
        {LayingBirdKind::Hen, kDirectionFront, u"wing", false},
        {LayingBirdKind::Hen, kDirectionBack, u"look", false},
        {LayingBirdKind::Hen, kDirectionLeft, u"look_down", true},
        {LayingBirdKind::Hen, kDirectionBackRight, u"drink", true},
        {LayingBirdKind::Hen, kDirectionBackLeft, u"drink", false},
        {LayingBirdKind::Turkey, kDirectionBack, u"look", false},
        {LayingBirdKind::Turkey, kDirectionFront, u"eat", false},
        {LayingBirdKind::Turkey, kDirectionBackLeft, u"drink", true},
        // The turkey's tail fan opens towards the front diagonals only.
        {LayingBirdKind::Turkey, kDirectionFrontRight, u"wing", true},
        {LayingBirdKind::Turkey, kDirectionFrontLeft, u"wing", true},
        {LayingBirdKind::Turkey, kDirectionBackRight, u"wing", false},
        {LayingBirdKind::Turkey, kDirectionRight, u"wing", false},
        {LayingBirdKind::Turkey, kDirectionLeft, u"wing", false},
        {LayingBirdKind::Turkey, kDirectionBackLeft, u"wing", false},
        {LayingBirdKind::Turkey, kDirectionFront, u"wing", false},
    };
    std::map<LayingBirdKind, gc<LayingBird>> birds;
    for (LayingBirdKind kind : kKinds)
        birds[kind] = AddBird(kind);
    for (const FacingCase& c : cases)
    {
        LayingBird& bird = *birds[c.kind];
        bird.facing = c.facing;
        EXPECT_EQ(bird.HasAnimation(String(c.key)), c.plays)
            << KindName(c.kind) << " facing " << c.facing << " " << NarrowString(String(c.key));
    }
    // Facing away the goose stands on its back-diagonal sprite.
    Goose& goose = static_cast<Goose&>(*birds[LayingBirdKind::Goose]);
    ASSERT_TRUE(goose.directionSets[kStand]->dir[kDirectionBack]);
    EXPECT_EQ(goose.directionSets[kStand]->dir[kDirectionBack]->data,
              goose.directionSets[kStand]->dir[kDirectionBackRight]->data);
}

TEST_F(LayingTest, TheGooseIdleDrawWeighsItsKeys)
{
    gc<LayingBird> goose = AddBird(LayingBirdKind::Goose);
    Platform::srand(7);
    constexpr int kDraws = 8000;
    std::map<String, int> drawn;
    for (int k = 0; k < kDraws; ++k)
    {
        String key;
        goose->GetIdleKey(&key);
        ++drawn[key];
    }
    const std::pair<const char16_t*, double> odds[] = {
        {u"wing", 3.0 / 8.0}, {u"neck", 1.0 / 4.0}, {u"eat", 1.0 / 4.0}, {u"drink", 1.0 / 8.0}};
    int total = 0;
    for (const auto& [key, p] : odds)
    {
        const int n = drawn[String(key)];
        total += n;
        EXPECT_NEAR(static_cast<double>(n) / kDraws, p, 0.02) << NarrowString(String(key));
    }
    EXPECT_EQ(total, kDraws) << "nothing but the idle keys is drawn";
}

TEST_F(LayingTest, AfterNeckEatOrDrinkTheGooseTurnsBackFromItsSecondFrame)
{
    struct TurnCase
    {
        const char16_t* key;
        bool turnsBack;
    };
    const TurnCase cases[] = {{u"neck", true}, {u"eat", true}, {u"drink", true}, {u"wing", false}};
    for (const TurnCase& c : cases)
    {
        SCOPED_TRACE(NarrowString(String(c.key)));
        ClearPen();
        gc<LayingBird> goose = AddStillBird(LayingBirdKind::Goose);
        goose->facing = kDirectionBackRight;
        ASSERT_TRUE(goose->PlayAnimation(String(c.key)));
        goose->idleActionRunning = 1;
        bool turned = false;
        int t = 0;
        for (; t < kPatience && goose->idleActionRunning != 0; ++t)
        {
            Tick();
            if (goose->currentKey == kTurn && !turned)
            {
                turned = true;
                EXPECT_EQ(goose->Current->step, -1) << "backwards";
                // The frame it starts on is shown for one update before it moves on.
                EXPECT_EQ(goose->Current->frame, 1);
            }
        }
        EXPECT_LT(t, kPatience);
        EXPECT_EQ(turned, c.turnsBack);
        EXPECT_EQ(goose->currentKey, kStand);
    }
}

TEST_F(LayingTest, AtThePanTheHensAndTurkeysHeadsStayPut)
{
    struct OffsetCase
    {
        LayingBirdKind kind;
        const char16_t* key;
        int facing;
        float x;
        float y;
    };
    const OffsetCase cases[] = {
        {LayingBirdKind::Hen, u"eat", kDirectionBackRight, 2, -1},
        {LayingBirdKind::Hen, u"eat", kDirectionBackLeft, 2, -1},
        {LayingBirdKind::Hen, u"drink", kDirectionBackRight, 2, -1},
        {LayingBirdKind::Turkey, u"eat", kDirectionBackRight, 1, 2},
        {LayingBirdKind::Turkey, u"eat", kDirectionBackLeft, 1, 2},
        {LayingBirdKind::Turkey, u"drink", kDirectionBackRight, 2, 2},
    };
    std::map<LayingBirdKind, gc<LayingBird>> birds;
    for (LayingBirdKind kind : kKinds)
        birds[kind] = AddBird(kind);
    for (const OffsetCase& c : cases)
    {
        SCOPED_TRACE(std::string(KindName(c.kind)) + " " + NarrowString(String(c.key)) + " " +
                     std::to_string(c.facing));
        const Animation* a = birds[c.kind]->directionSets[String(c.key)]->dir[c.facing].Get();
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->x, c.x);
        EXPECT_EQ(a->y, c.y);
    }
    // The hen's drink is never completed: it has no mirrored copy.
    EXPECT_FALSE(birds[LayingBirdKind::Hen]->directionSets[String(u"drink")]->dir[kDirectionBackLeft]);
    EXPECT_NE(birds[LayingBirdKind::Hen]->directionSets[String(u"eat")]->dir[kDirectionBackLeft]->mirror,
              0.0f);
}

TEST_F(LayingTest, TheHenAndTurkeyShadowGoesToTheSideTheyFace)
{
    const FPoint right{5.0, -5.0};
    const FPoint left{-5.0, -5.0};
    const FPoint byFacing[kFacings] = {right, right, right, right, right, left, left, left};
    for (LayingBirdKind kind : kKinds)
    {
        SCOPED_TRACE(KindName(kind));
        gc<LayingBird> bird = AddBird(kind);
        EXPECT_EQ(bird->ShadowOffset, FPoint()) << "until its first change of direction";
        EXPECT_EQ(bird->Shadow, dynamic_cast<Vesk::MemoryImage*>(IMAGE_SHADOW_GIRL));
        for (int d = 0; d < kFacings; ++d)
        {
            bird->SetDirection(d);
            EXPECT_EQ(bird->ShadowOffset, kind == LayingBirdKind::Goose ? FPoint() : byFacing[d]) << d;
            // Coming to rest keeps the facing, and so the side.
            bird->SetDirection(kDirectionStanding);
            EXPECT_EQ(bird->ShadowOffset, kind == LayingBirdKind::Goose ? FPoint() : byFacing[d]) << d;
        }
    }
    // The first update brings a new hen to rest: its shadow takes the side of its drawn facing.
    gc<LayingBird> hen = AddBird(LayingBirdKind::Hen);
    const int facing = hen->facing;
    Tick();
    EXPECT_EQ(hen->ShadowOffset, byFacing[facing]);
}

TEST_F(LayingTest, ATurkeyThatCannotPlayAtTheNestLaysAllTheSame)
{
    for (int facing : {kDirectionBack, kDirectionFront})
    {
        SCOPED_TRACE(facing);
        level().Eggs.Clear();
        ClearPen();
        gc<LayingBird> turkey = AddStillBird(LayingBirdKind::Turkey, 381.0f, 549.0f);
        turkey->facing = facing;
        turkey->PlayAnimation(kStand);
        // Arrived at its nest with the timer run out.
        turkey->eggTimer = kLayDelay + 1;
        turkey->layStep = 1;
        turkey->nest = 0;
        turkey->busy = true;
        Tick();
        ASSERT_EQ(level().Eggs.Count(), 1);
        EXPECT_EQ(turkey->layStep, 2);
        EXPECT_EQ(turkey->currentKey, kStand) << "none of the hundred draws could play";
        int t = 0;
        for (; t < kPatience && turkey->layStep != 0; ++t)
            Tick();
        EXPECT_LT(t, kPatience) << "the standing animal's pass ends the laying";
        EXPECT_TRUE(turkey->justLaid);
    }
}

TEST_F(LayingTest, EachBirdInItsEightFacingsMatchesItsPicture)
{
    constexpr int kCell = 72;
    constexpr int kRow = 80;
    std::vector<gc<LayingBird>> birds;
    for (std::size_t row = 0; row < std::size(kKinds); ++row)
    {
        for (int d = 0; d < kFacings; ++d)
        {
            gc<LayingBird> bird = AddBird(kKinds[row]);
            bird->SetDirection(d);
            bird->PlayAnimation(kStand);
            bird->SetPosition(FPoint(d * kCell + kCell / 2, static_cast<double>(row) * kRow + kRow - 6));
            bird->UpdateRect();
            birds.push_back(bird);
        }
    }
    const int width = kCell * kFacings;
    const int height = kRow * static_cast<int>(std::size(kKinds));
    std::vector<std::uint32_t> picture =
        homestead->Draw(0, 0, width, height, Testing::kTestGround, [&](Graphics& g) {
            for (gc<LayingBird>& bird : birds)
                bird->Draw(&g);
        });
    Testing::ExpectGolden(kGoldenFolder, "laying-birds-facings", width, height, picture);
}

TEST_F(LayingTest, EachBirdLayingInBothNestsMatchesItsPicture)
{
    // The nests' corner of the homestead, one band per kind, stacked.
    constexpr int kLeft = 160;
    constexpr int kTop = 410;
    constexpr int kWidth = 260;
    constexpr int kHeight = 160;
    std::vector<std::uint32_t> picture;
    for (LayingBirdKind kind : kKinds)
    {
        SCOPED_TRACE(KindName(kind));
        level().Eggs.Clear();
        ClearPen();
        Platform::srand(3);
        gc<LayingBird> first = AddStillBird(kind, 330.0f, 520.0f);
        gc<LayingBird> second = AddStillBird(kind, 250.0f, 520.0f);
        first->OnFed();
        ASSERT_TRUE(TickUntilLaid());
        second->OnFed();
        ASSERT_TRUE(TickUntilLaid());
        ASSERT_EQ(level().Eggs.Count(), 2);
        EXPECT_EQ(level().Eggs[0]->nest, 0);
        EXPECT_EQ(level().Eggs[1]->nest, 1);
        for (int i = 0; i < level().Eggs.Count(); ++i)
            level().Eggs[i]->Update();
        std::vector<std::uint32_t> band =
            homestead->Draw(kLeft, kTop, kWidth, kHeight, Testing::kTestGround, [&](Graphics& g) {
                // Farther back first, as the level sorts them.
                std::vector<LiveObject*> objects = {first.Get(), second.Get(), level().Eggs[0].Get(),
                                                    level().Eggs[1].Get()};
                std::sort(objects.begin(), objects.end(),
                          [](LiveObject* a, LiveObject* b) { return a->Position.y < b->Position.y; });
                for (LiveObject* object : objects)
                    object->Draw(&g);
            });
        picture.insert(picture.end(), band.begin(), band.end());
    }
    Testing::ExpectGolden(kGoldenFolder, "laying-birds-nests", kWidth, kHeight * 3, picture);
}

// The level's start sequence ("READY", "GO", the start hints) is over from this step on.
constexpr int kStartSequenceOver = 2;

// The real homestead: the level's goose pen made from the player's geese, its grain pan filled
// by the girl, a goose that eats, lays, and whose egg the girl takes.
class GoosePenLevelTest : public Testing::HomesteadTest
{
protected:
    Testing::TestHomestead::Options HomesteadOptions() override
    {
        Testing::TestHomestead::Options options;
        // A goal keeps the hints up (a level without one closes them at once).
        std::string xml = AnimalTesting::kBirdLevelXml;
        options.levelXml = xml.insert(xml.find("</level>"), "<goal gooseeggs=\"3\"/>");
        // The levels that bring the goose eggs, where hint 410 shows.
        options.levelIndex = 3;
        options.progress = [](PlayerProgress& progress) { progress.gooses = 1; };
        return options;
    }

    void SetUp() override
    {
        HomesteadTest::SetUp();
        if (HasFatalFailure())
            return;
        std::fill(std::begin(level().Enabled), std::end(level().Enabled), true);
        // The test game was loaded in place of the loading thread: the walkers move once it says
        // loading has finished.
        homestead->game().loadingThreadCompleted = true;
        if (HintManager* hints = level().Hints())
            hints->CloseHint(hints->CurrentId);
    }

    // Updates until the condition holds (false when it never does).
    bool UpdateUntil(const std::function<bool()>& done, int limit = kPatience)
    {
        for (int t = 0; t < limit; ++t)
        {
            if (done())
                return true;
            homestead->Update();
        }
        return done();
    }
};

TEST_F(GoosePenLevelTest, AGooseFedAtItsPenLaysAndTheGirlTakesTheEgg)
{
    ASSERT_TRUE(level().GooseCorral);
    ASSERT_EQ(level().GooseCorral->animals.Count(), 1);
    Goose* goose = dynamic_cast<Goose*>(level().GooseCorral->animals[0].Get());
    ASSERT_NE(goose, nullptr) << "the pen makes the player's goose";
    Girl& girl = *level().Girl;
    BasePan& pan = static_cast<BasePan&>(*level().Pans[kPanGooseFood]);

    // The girl stands still through "READY" and "GO"; then she pours her grain into the pan.
    ASSERT_TRUE(UpdateUntil([&] { return level().StartStep >= kStartSequenceOver; }));
    if (HintManager* hints = level().Hints())
        hints->CloseHint(hints->CurrentId);
    ASSERT_TRUE(girl.PickUp(gc<HandObject>(new Grain(&level(), 0, 0))));
    pan.OnClick();
    ASSERT_TRUE(UpdateUntil([&] { return pan.state == 1; }));
    EXPECT_FALSE(girl.GetRightHandItem());

    // The goose gets hungry, eats, and lays 200 updates after the meal.
    goose->wantsWater = false;
    goose->hungerCountdown = 0;
    ASSERT_TRUE(UpdateUntil([&] { return level().Eggs.Count() == 1; }, 3 * kPatience));
    Egg* egg = level().Eggs[0].Get();
    ASSERT_NE(dynamic_cast<GooseEgg*>(egg), nullptr);
    EXPECT_EQ(egg->Layer, goose);
    HintManager* hints = level().Hints();
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->CurrentId, 410);
    homestead->Update();
    ASSERT_NE(hints->Current(), nullptr);
    EXPECT_NEAR(hints->Current()->PointerX, egg->Position.x, 30.0f) << "the hint points at the egg";
    EXPECT_NEAR(hints->Current()->PointerY, egg->Position.y, 30.0f);
    hints->CloseHint(410);

    // Once the goose has walked off, a click on the egg puts it into the girl's hand.
    ASSERT_TRUE(UpdateUntil([&] { return goose->layStep == 0 && goose->moveMode != 0; }));
    ASSERT_TRUE(UpdateUntil([&] { return goose->moveMode == 0; }));
    homestead->Click(static_cast<float>(egg->Bounds.x + egg->Bounds.width / 2),
                     static_cast<float>(egg->Bounds.y + egg->Bounds.height / 2));
    EXPECT_EQ(girl.CountPendingActions(egg), 1);
    ASSERT_TRUE(UpdateUntil([&] { return level().Eggs.Count() == 0; }));
    gc<HandObject> held = girl.GetRightHandItem() ? girl.GetRightHandItem() : girl.GetLeftHandItem();
    ASSERT_TRUE(held);
    EXPECT_NE(dynamic_cast<GooseEgg*>(held.Get()), nullptr);
}

} // namespace
