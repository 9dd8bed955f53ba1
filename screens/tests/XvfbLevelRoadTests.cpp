// The whole road of a new player in the real program under Xvfb: the name, "ARCADE", the comic,
// the map, the first level's briefing, and the first level played from the content set's level
// files with the clicks a player makes: the welcome hint closed by its button, pumpkins chosen on
// the plant button and planted on the places' signs, Grand's buckets from the well carried to the
// thirsty pumpkins, the weeds hoed, the ripe pumpkins picked and loaded onto the vehicle, sent off
// with its arrow, and its coins taken when it is back. "LEVEL COMPLETE" drops in, the statistics
// open over the play field, a key finishes their rolls and the next returns to the map, where
// PLAY MAP opens the second level's briefing; in the second level the in-game menu restarts it,
// and MAIN MENU with YES leaves for the main menu. The player looks at the screen only through
// screenshots; where to click comes from a level of the same content set set up in this test
// program (testing/game/RoadPoints.h). A screenshot of each step is kept in the build folder
// (xvfb-level-road/).
#include "screens/tests/support/XvfbGameTest.h"

#include "engine/core/String.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "testing/game/RoadPoints.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace XvfbRoad;
using Testing::RoadPoint;
using Testing::RoadPoints;

inline const Placed kLargeHint{"data/data/images/hint/hint_large.png", 0, 0};
inline const char* const kVegEnabled = "data/data/images/gui/gui_veg_enabled.png";
// A player's look at the screen and the clicks it calls for take about this long.
constexpr int kRoundSeconds = 4;
// The longest a level may take in real time, beyond its clock (a sanitized build on a busy
// machine runs slower than the clock).
constexpr int kLevelSeconds = 600;

class XvfbLevelRoadTest : public XvfbGameTest
{
protected:
    XvfbLevelRoadTest() { mShotsName = "xvfb-level-road"; }

    void SetUp() override
    {
        XvfbGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Testing::TestHomestead::CanStart());
        for (int level = 0; level < 1; ++level)
        {
            Testing::TestHomestead::Options options;
            options.levelIndex = level;
            options.mapLevel = true;
            options.preRoll = false;
            Testing::TestHomestead homestead(options);
            mPoints[level] = Testing::FindRoadPoints(homestead.level());
        }
    }

    void ClickAt(const RoadPoint& p) { Click(p.x, p.y); }

    // The welcome hint's window at its place, also under the veil a hint draws around itself.
    bool ShowsWelcomeHint(const Screenshot& shot, const RoadPoints& points) const
    {
        const Placed hint{kLargeHint.file, points.hintLeft, points.hintTop};
        return points.hintWidth > 0 && Shows(shot, hint, {{12, 110}, {410, 110}, {210, 8}}, true);
    }
    // The plant button drawn pressed: the pumpkin is chosen.
    static bool PumpkinChosen(const Screenshot& shot, const RoadPoints& points)
    {
        const Placed face{kVegEnabled, points.pumpkinButton.x - 24, points.pumpkinButton.y - 24};
        return Shows(shot, face, {{3, 24}, {44, 24}, {24, 3}});
    }

    // Whether the day has ended on the screen: its caption, or the statistics already over it.
    // A click then would skip the statistics: the player stops clicking.
    static bool DayEnded(const Screenshot& shot) { return ShowsYellowCaption(shot) || ShowsStatistics(shot); }

    // A click as a player makes it, after a look at the screen; false (and no click) once the day
    // has ended.
    bool LookAndClick(const std::string& name, const RoadPoint& p)
    {
        if (DayEnded(Shoot(name)))
            return false;
        ClickAt(p);
        return true;
    }

    // Plays the level on the screen until its day has ended: each round the player closes the
    // welcome hint, chooses the pumpkin, clicks the first `places` places (a sign plants, a
    // plant is watered, hoed or picked), has Grand draw a bucket, takes it, clicks the places
    // again, loads the vehicle (which also takes its coins) and sends it off.
    bool PlayLevel(const std::string& step, const RoadPoints& points, int places)
    {
        const auto start = std::chrono::steady_clock::now();
        int round = 0;
        bool chosenShot = false;
        const std::string look = step + "-playing";
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(kLevelSeconds))
        {
            Screenshot shot = Shoot(look);
            if (DayEnded(shot))
                return true;
            if (ShowsWelcomeHint(shot, points))
            {
                Shoot(step + "a-welcome-hint");
                ClickAt(points.hintContinue);
                std::this_thread::sleep_for(std::chrono::seconds(1));
                continue;
            }
            if (!PumpkinChosen(shot, points) && !LookAndClick(look, points.pumpkinButton))
                return true;
            if (!chosenShot && PumpkinChosen(Shoot(step + "b-pumpkin-chosen"), points))
                chosenShot = true;
            std::vector<RoadPoint> clicks(points.places, points.places + places);
            clicks.push_back(points.well);
            clicks.push_back(points.bucketPlace);
            clicks.insert(clicks.end(), points.places, points.places + places);
            clicks.push_back(points.vehicle);
            clicks.push_back(points.arrow);
            for (const RoadPoint& p : clicks)
            {
                if (!LookAndClick(look, p))
                    return true;
            }
            if (round++ % 5 == 0)
                Shoot(step + "c-round-" + std::to_string(round));
            std::this_thread::sleep_for(std::chrono::seconds(kRoundSeconds));
        }
        return false;
    }

    // After "LEVEL COMPLETE": the statistics open by themselves, a key finishes their rolls
    // and "ANY KEY" waits; the next key leaves for the map.
    void FinishLevel(const std::string& step)
    {
        ASSERT_TRUE(WaitFor(step + "d-statistics", ShowsStatistics, 60));
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Key("space");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Shoot(step + "e-statistics-rolled");
        ASSERT_TRUE(KeyUntil("space", step + "f-map", [](const Screenshot& shot) { return ShowsMap(shot); }));
    }

    // The player file as the program saved it, read back.
    gc<Player*> SavedPlayer(Testing::TestHomestead& homestead)
    {
        gc<Player*> player(new Player(&homestead.game()));
        const fs::path file = PlayerFile(1);
        EXPECT_FALSE(file.empty());
        EXPECT_TRUE(player->Load(WidenString(file.string())));
        return player;
    }

    void NameThePlayer(const std::string& step)
    {
        Start();
        ASSERT_FALSE(HasFatalFailure());
        TypeTheName(step + "-name-entry", step + "-main-menu");
        ASSERT_FALSE(HasFatalFailure());
        // The main menu takes clicks once its intro has run.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }

    // From the briefing: its bar fills, then a key enters the play screen.
    void EnterLevel(const std::string& step)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(4500));
        ASSERT_TRUE(
            KeyUntil("space", step + "-switch", [](const Screenshot& shot) { return !ShowsBriefing(shot); }));
        ASSERT_TRUE(WaitFor(step + "-play-screen", [](const Screenshot& shot) {
            return Lit(shot) && !ShowsFadedBriefing(shot) && !ShowsFadedMap(shot);
        }));
        // "READY" and "GO" drop in yellow, as the day's end captions do: the player waits until
        // they have come and gone, three seconds without a yellow caption.
        WaitFor(step + "-ready", ShowsYellowCaption, 20);
        int quiet = 0;
        for (int i = 0; i < 240 && quiet < 12; ++i)
        {
            quiet = ShowsYellowCaption(Shoot(step + "-ready-go")) ? 0 : quiet + 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        ASSERT_GE(quiet, 12) << "the start captions stayed";
    }

    RoadPoints mPoints[1];
};

// The first level in real time, from a new player's name to the map with the second level open.
// The second level and the casual mode are played headless on the hand-driven clock (the level
// road tests): the day takes minutes of real time here.
TEST_F(XvfbLevelRoadTest, ANewPlayerWinsTheFirstLevelFromTheMap)
{
    NameThePlayer("l1");
    ASSERT_FALSE(HasFatalFailure());
    ReachFirstBriefing("l2");
    ASSERT_FALSE(HasFatalFailure());
    EnterLevel("l3");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(PlayLevel("l4", mPoints[0], 3)) << "the first day did not end";
    // The caption shows for a few seconds: a busy machine's slow screenshots can find the
    // statistics after it already up. The saved player tells below that the day was won.
    EXPECT_TRUE(WaitFor("l4g-level-complete", DayEnded, 10));
    FinishLevel("l5");
    ASSERT_FALSE(HasFatalFailure());
    Testing::TestHomestead homestead;
    gc<Player*> saved = SavedPlayer(homestead);
    EXPECT_EQ(saved->arcade.levels, 2);
    EXPECT_GT(saved->arcade.gameMoney, 0);
    EXPECT_EQ(saved->casual.levels, 1);

    // PLAY MAP on the newest level: the second one's briefing.
    ASSERT_TRUE(ClickUntil(kPlayMapX, kPlayMapY, "l6-briefing-2",
                           [](const Screenshot& shot) { return ShowsBriefing(shot); }));

    // In the second level Escape opens the in-game menu, told by what its answers do (the veil
    // over the scene has no colour of its own to sample): RESTART LEVEL starts the level again,
    // so "READY" drops in anew; MAIN MENU asks first, and YES leaves for the main menu.
    EnterLevel("l7");
    ASSERT_FALSE(HasFatalFailure());
    Key("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    Shoot("l8-menu");
    Click(kInGameMenuX, InGameMenuButtonY(2));
    ASSERT_TRUE(WaitFor("l9-restarted", ShowsYellowCaption, 20));
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    Key("Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    Shoot("l10-menu-again");
    Click(kInGameMenuX, InGameMenuButtonY(1));
    ASSERT_TRUE(WaitFor("l11-abort-question", [](const Screenshot& shot) {
        return Shows(shot, kExitWindow, {{30, 30}, {30, 320}, {278, 20}});
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(ClickUntil(kYesX, kYesY, "l12-main-menu", [](const Screenshot& shot) {
        return Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}});
    }));
}

// The same first level in casual mode, which has no clock. It runs as a test of its own on
// another lane (CMakeLists.txt), beside the arcade road.
TEST_F(XvfbLevelRoadTest, InCasualModeTheFirstLevelIsWonWithoutAClock)
{
    NameThePlayer("c1");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ClickUntil(kPanelButtonX, PanelButtonY(1), "c2a-comic-1", ShowsComic1));
    ASSERT_TRUE(ClickUntil(kComicArrowX, kComicArrowY, "c2b-comic-2", ShowsComic2));
    ASSERT_TRUE(ClickUntil(kComicArrowX, kComicArrowY, "c2c-map",
                           [](const Screenshot& shot) { return ShowsMap(shot); }));
    ASSERT_TRUE(ClickUntil(kPlayMapX, kPlayMapY, "c2d-briefing",
                           [](const Screenshot& shot) { return ShowsBriefing(shot); }));
    EnterLevel("c3");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(PlayLevel("c4", mPoints[0], 3)) << "the first day did not end";
    // The caption shows for a few seconds: a busy machine's slow screenshots can find the
    // statistics after it already up. The saved player tells below that the day was won.
    EXPECT_TRUE(WaitFor("c4g-level-complete", DayEnded, 10));
    FinishLevel("c5");
    ASSERT_FALSE(HasFatalFailure());
    Testing::TestHomestead homestead;
    gc<Player*> saved = SavedPlayer(homestead);
    EXPECT_EQ(saved->casual.levels, 2);
    EXPECT_EQ(saved->arcade.levels, 1);
}

} // namespace
