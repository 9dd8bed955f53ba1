// The goose pen's eggs and young in the real program under Xvfb, driven with xdotool: a player
// whose file the test prepares (a goose, a gosling and a lamb owned, the goose-egg level open,
// hints on) goes from the main menu through the comic and the shop into the level. The grain
// field is made full with its cheat word, Grand harvests it, the girl takes the grain and pours
// it into the goose pen's food pan; the goose eats, walks to a nest and lays, the hint about the
// egg darkens the screen but for the egg, and a click sends the girl to take it, which she
// shows by taking it off the nest (and the game by its hint about carrying it to the vehicle).
// Every hint window on the way is answered with its continue button. Where to click comes from a
// level of the same content set and player set up in this test program. Screenshots of each step
// go to xvfb-birds-road/ in the build folder.
#include "screens/tests/support/XvfbLevelTest.h"

#include "game/data/PlayerProgress.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "homestead/Eggs.h"
#include "homestead/GrainField.h"
#include "homestead/Pan.h"
#include "homestead/Place.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{

using namespace XvfbRoad;

// The level that brings the goose eggs, where the egg's hint teaches.
constexpr int kLevelIndex = 3;
constexpr int kEggHint = 410;
// Where a goose lays into the first nest, the one it takes while no egg lies anywhere.
constexpr float kFirstNestEggX = 381.0f;
constexpr float kFirstNestEggY = 496.0f;

inline const Placed kSmallHint{"data/data/images/hint/hint_small.png", 0, 0};
// The places where this level's hint windows stand.
constexpr RoadPoint kHintWindows[] = {{320, 300}, {220, 300}};
// A point of the homestead far from the nests, which a hint pointing at an egg darkens.
constexpr RoadPoint kFarPoint{60, 60};

void OwnTheBirds(PlayerProgress& progress)
{
    progress.levels = kLevelIndex + 1;
    progress.gooses = 1;
    progress.goslings = 1;
    progress.lambs = 1;
    // The hare's own hints would come over the steps; a player who has met the hare sees none.
    if (!progress.items.Contains(u"hare"))
        progress.items.Add(u"hare");
}

struct BirdPoints
{
    RoadPoint grainField;
    RoadPoint grainPlace;
    RoadPoint gooseFood;
    RoadPoint egg;
    // The continue button of a small hint window, from the window's top-left corner.
    RoadPoint continueOffset;
};

class XvfbBirdsRoadTest : public XvfbLevelTest
{
protected:
    XvfbBirdsRoadTest() { mShotsName = "xvfb-birds-road"; }

    void SetUp() override
    {
        XvfbLevelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Testing::TestHomestead::CanStart());
        Testing::TestHomestead::Options options;
        options.levelIndex = kLevelIndex;
        options.mapLevel = true;
        options.preRoll = false;
        options.progress = OwnTheBirds;
        Testing::TestHomestead homestead(options);
        Level& level = homestead.level();
        // The objects' rectangles are set by their first updates.
        for (int i = 0; i < 5; ++i)
            level.Update();
        mPoints.grainField = Centre(level.GrainField.Get());
        mPoints.grainPlace = Centre(level.Places[kPlaceGrain].Get());
        mPoints.gooseFood = Centre(level.Pans[kPanGooseFood].Get());
        gc<Egg*> egg(new GooseEgg(&level, 0, kFirstNestEggX, kFirstNestEggY, nullptr));
        egg->Update();
        mPoints.egg = Centre(egg.Get());

        HintManager* hints = level.Hints();
        ASSERT_NE(hints, nullptr);
        hints->HintsOn = true;
        hints->ShowHint(kEggHint);
        HintManager::Hint* hint = hints->Current();
        ASSERT_NE(hint, nullptr) << "the egg's hint shows on its level";
        // The hit test lays the window's button out.
        hints->HitTest(0.0f, 0.0f);
        mPoints.continueOffset = RoadPoint{
            static_cast<int>(hint->ContinueRect.x + hint->ContinueRect.width / 2 - hint->WindowX),
            static_cast<int>(hint->ContinueRect.y + hint->ContinueRect.height / 2 - hint->WindowY)};
        ASSERT_GT(mPoints.egg.y, 0);
    }

    void PreparePlayer()
    {
        XvfbLevelTest::PreparePlayer([](Player& player) {
            player.showHints = true;
            OwnTheBirds(player.arcade);
            if (player.arcade.savedState)
                OwnTheBirds(*player.arcade.savedState);
        });
    }

    // Whether a small hint window stands at its place (its frame, also under a veil).
    static bool ShowsHintAt(const Screenshot& shot, const RoadPoint& window)
    {
        const Placed hint{kSmallHint.file, window.x, window.y};
        return Shows(shot, hint, {{12, 55}, {288, 55}, {150, 6}, {6, 75}}, true);
    }

    static bool ShowsAnyHint(const Screenshot& shot)
    {
        for (const RoadPoint& window : kHintWindows)
            if (ShowsHintAt(shot, window))
                return true;
        return false;
    }

    // Answers every hint window that shows, with its continue button, until none has shown for
    // a while.
    void AnswerHints(const std::string& step)
    {
        int quiet = 0;
        for (int round = 0; round < 40 && quiet < 3; ++round)
        {
            const Screenshot shot = Shoot(step + "-hints");
            bool answered = false;
            for (const RoadPoint& window : kHintWindows)
            {
                if (!ShowsHintAt(shot, window))
                    continue;
                Click(window.x + mPoints.continueOffset.x, window.y + mPoints.continueOffset.y);
                answered = true;
                break;
            }
            quiet = answered ? 0 : quiet + 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(answered ? 900 : 300));
        }
    }

    // Clicks until the patch around `watch` changed, answering the hints that the click brings.
    bool ClickThrough(const RoadPoint& click, const RoadPoint& watch, const std::string& step)
    {
        AnswerHints(step + "a");
        const bool changed = ClickUntilChanged(click, watch, step + "b");
        AnswerHints(step + "c");
        return changed;
    }

    // The grain harvested by Grand onto its place, taken by the girl and poured into the goose
    // pen's food pan.
    void FillTheFoodPan(const std::string& step)
    {
        TypeWord("wqy");
        ASSERT_TRUE(ClickThrough(mPoints.grainField, mPoints.grainPlace, step + "1-harvest"))
            << "no grain came onto its place";
        ASSERT_TRUE(ClickThrough(mPoints.grainPlace, mPoints.grainPlace, step + "2-take"))
            << "the girl did not take the grain";
        ASSERT_TRUE(ClickThrough(mPoints.gooseFood, mPoints.gooseFood, step + "3-pour"))
            << "the food pan did not fill";
    }

    // The egg's hint: its window, the screen darkened but for the light around the egg, which
    // lies in its nest.
    bool ShowsEggHint(const Screenshot& shot, const std::vector<std::uint32_t>& nestBefore,
                      std::uint32_t farBefore) const
    {
        if (!ShowsHintAt(shot, kHintWindows[0]))
            return false;
        const std::uint32_t far = shot.At(kFarPoint.x, kFarPoint.y);
        return Brightness(far) * 10 < Brightness(farBefore) * 7 &&
               Changed(Patch(shot, mPoints.egg, 4), nestBefore) >= 3;
    }

    static int Brightness(std::uint32_t pixel)
    {
        return static_cast<int>((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF));
    }

    BirdPoints mPoints;
};

TEST_F(XvfbBirdsRoadTest, AGooseFedWithHarvestedGrainLaysAndTheGirlTakesTheEggShownByItsHint)
{
    PreparePlayer();
    ASSERT_FALSE(HasFatalFailure());
    EnterNewestLevel();
    ASSERT_FALSE(HasFatalFailure());
    AnswerHints("c0");
    const Screenshot start = Shoot("c0-start");
    const std::vector<std::uint32_t> nestBefore = Patch(start, mPoints.egg, 4);
    const std::uint32_t farBefore = start.At(kFarPoint.x, kFarPoint.y);

    // The goose and the gosling share the pan: while the gosling eats first, the pan is filled
    // again for the goose.
    bool laid = false;
    for (int meal = 0; meal < 3 && !laid; ++meal)
    {
        FillTheFoodPan("d" + std::to_string(meal));
        ASSERT_FALSE(HasFatalFailure());
        laid = WaitFor(
            "e" + std::to_string(meal) + "-egg-hint",
            [&](const Screenshot& shot) { return ShowsEggHint(shot, nestBefore, farBefore); }, 45);
    }
    ASSERT_TRUE(laid) << "no goose laid with its hint pointing at the egg";

    // The hint answered, a click on the egg sends the girl there; she takes it off the nest,
    // and the game tells her to carry it to the vehicle.
    AnswerHints("f1");
    const std::vector<std::uint32_t> withEgg = Patch(Shoot("f2-egg"), mPoints.egg, 4);
    EXPECT_GE(Changed(withEgg, nestBefore), 3) << "the egg lies in its nest";
    bool taken = false;
    for (int attempt = 0; attempt < 4 && !taken; ++attempt)
    {
        Click(mPoints.egg.x, mPoints.egg.y);
        taken = WaitFor(
            "f3-egg-taken", [&](const Screenshot& shot) { return ShowsHintAt(shot, kHintWindows[0]); }, 12);
    }
    EXPECT_TRUE(taken) << "the girl took no egg";
}

} // namespace
