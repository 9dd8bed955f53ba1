// The road into a level, as a fresh player takes it in the real program under Xvfb: ARCADE goes
// through the first two comic pages to the map, PLAY MAP shows the first level's briefing, a key
// while its bar fills does nothing, and once the bar has filled a key enters the play screen. A
// second start from the same folders takes the same road to a second briefing, which Escape
// leaves for the map. A screenshot of each screen is saved in the build folder
// (xvfb-briefing-road/).
#include "screens/tests/support/XvfbGameTest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace
{

using namespace XvfbRoad;

class XvfbBriefingRoadTest : public XvfbGameTest
{
protected:
    XvfbBriefingRoadTest() { mShotsName = "xvfb-briefing-road"; }
};

TEST_F(XvfbBriefingRoadTest, AFreshPlayerReadsTheComicAndStartsTheFirstLevel)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    TypeTheName("b1-name-entry", "b2-named");
    ASSERT_FALSE(HasFatalFailure());

    ReachFirstBriefing("b3");
    ASSERT_FALSE(HasFatalFailure());
    // A key while the bar fills does nothing.
    Key("space");
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(ShowsBriefing(Shoot("b4-key-too-early")));
    // The bar takes four seconds; then a key starts the switch to the play screen, which comes
    // in lit, with neither the briefing nor the map under it at any brightness.
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    const auto playing = [](const Screenshot& shot) {
        return Lit(shot) && !ShowsFadedBriefing(shot) && !ShowsFadedMap(shot);
    };
    EXPECT_TRUE(KeyUntil("space", "b5-switch", [](const Screenshot& shot) { return !ShowsBriefing(shot); }));
    EXPECT_TRUE(WaitFor("b6-play-screen", playing));
    // The play screen is left by stopping the program; it starts again on the same folders, with
    // the player it saved.
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
    mPid = 0;
    mWindow.clear();
    Start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitFor("b8-main-menu", [](const Screenshot& shot) {
        return Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}});
    }));
    // The main menu takes clicks once its intro has run.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));

    // The second briefing: Escape, before its bar has filled, goes back to the map.
    ReachFirstBriefing("b9");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(
        KeyUntil("Escape", "b10-back-on-the-map", [](const Screenshot& shot) { return ShowsMap(shot); }));
    ASSERT_TRUE(KeyUntil("Escape", "b11-main-menu-again", [](const Screenshot& shot) {
        return Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}});
    }));
    ASSERT_TRUE(ClickUntil(kPanelButtonX, PanelButtonY(5), "b12-exit-question", [](const Screenshot& shot) {
        return Shows(shot, kExitWindow, {{30, 30}, {30, 320}, {278, 20}});
    }));
    Click(kYesX, kYesY);
    EXPECT_EQ(WaitForExit(), 0);
}

} // namespace
