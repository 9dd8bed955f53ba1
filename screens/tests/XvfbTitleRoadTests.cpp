// The whole road of a first start and a second one, as a player takes it: the real program in a
// window on a virtual X display (Xvfb), from a fresh data folder, driven with xdotool. It shows
// the loading screen, the main menu and, two seconds in, the name entry; a name is typed, the
// options are opened, the music slider is dragged and OK is clicked, then EXIT and YES end the
// program with code 0. A second start from the same folders shows the main menu without asking
// for a name. A screenshot of each screen is saved in the build folder (xvfb-title-road/).
#include "game/data/Player.h"
#include "screens/tests/support/XvfbGameTest.h"

#include <gtest/gtest.h>

namespace
{

using namespace XvfbRoad;
using XvfbTitleRoadTest = XvfbGameTest;

TEST_F(XvfbTitleRoadTest, AFirstStartTakesANameAndTheOptionsAndASecondStartRemembersThePlayer)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());

    // The loading screen: the title picture's sky, no button panel yet.
    EXPECT_TRUE(WaitFor("1-loading", [](const Screenshot& shot) {
        return Shows(shot, kIntroMain, {{700, 130}, {760, 560}, {20, 580}}) &&
               !Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}}, true);
    }));
    // The main menu: the panel has slid in.
    EXPECT_TRUE(WaitFor("2-main-menu", [](const Screenshot& shot) {
        return Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}}, true);
    }));
    // Two seconds into the intro the name entry opens over it.
    TypeTheName("3-name-entry", "4-named", "3b-name-typed");
    ASSERT_FALSE(HasFatalFailure());
    {
        Player player(nullptr);
        ASSERT_FALSE(PlayerFile(1).empty());
        ASSERT_TRUE(player.Load(PlayerFile(1).u16string()));
        EXPECT_EQ(player.name, u"ANNA");
    }

    Click(kPanelButtonX, PanelButtonY(2));
    ASSERT_TRUE(WaitFor("5-options", [](const Screenshot& shot) {
        return Shows(shot, kOptionsPanel, {{10, 10}, {470, 185}});
    }));
    // The music knob (value 0.5 of a new player) dragged to the left: 343 is the track's start.
    const int knob = 343 + 121;
    Xdo("mousemove --sync --window " + mWindow + " " + std::to_string(knob) + " 292");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Xdo("mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Xdo("mousemove --sync --window " + mWindow + " " + std::to_string(knob - 40) + " 292");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Xdo("mousemove --sync --window " + mWindow + " " + std::to_string(knob - 80) + " 300");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Xdo("mouseup 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Shoot("6-music-moved");
    Click(333 + 86, 400 + 23);
    EXPECT_TRUE(WaitFor("7-options-closed", [](const Screenshot& shot) {
        return !Shows(shot, kOptionsPanel, {{10, 10}, {470, 185}});
    }));
    {
        Player player(nullptr);
        ASSERT_FALSE(PlayerFile(1).empty());
        ASSERT_TRUE(player.Load(PlayerFile(1).u16string()));
        EXPECT_NEAR(player.musicVolume, 0.5f - 80.0f / 243.0f, 0.03f);
    }

    Click(kPanelButtonX, PanelButtonY(5));
    EXPECT_TRUE(WaitFor("8-exit-question", [](const Screenshot& shot) {
        return Shows(shot, kExitWindow, {{30, 30}, {30, 320}, {278, 20}});
    }));
    Click(400 - 86, 373);
    EXPECT_EQ(WaitForExit(), 0);

    // The second start: the main menu, and no name asked for.
    mWindow.clear();
    Start();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(WaitFor("9-second-start", [](const Screenshot& shot) {
        return Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}});
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const Screenshot later = Shoot("10-no-name-asked");
    EXPECT_TRUE(Shows(later, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}}));
    EXPECT_FALSE(Shows(later, kNameWindow, {{30, 30}, {30, 320}}));
    Click(kPanelButtonX, PanelButtonY(5));
    EXPECT_TRUE(WaitFor("11-exit-again", [](const Screenshot& shot) {
        return Shows(shot, kExitWindow, {{30, 30}, {30, 320}, {278, 20}});
    }));
    Click(400 - 86, 373);
    EXPECT_EQ(WaitForExit(), 0);

    EXPECT_TRUE(PlayerFile(2).empty());
    Player player(nullptr);
    ASSERT_FALSE(PlayerFile(1).empty());
    ASSERT_TRUE(player.Load(PlayerFile(1).u16string()));
    EXPECT_EQ(player.name, u"ANNA");
}

} // namespace
