// The bonus game in the real program under Xvfb, driven with xdotool: a player with five open
// levels presses PLAY MAP on the map's first bonus point, its briefing shows and gives way to the
// game; Escape opens the in-game menu, RESTART LEVEL starts the game again, MAIN MENU and YES
// leave for the main menu. Back through ARCADE and the briefing, every hidden thing is clicked
// where the game's file puts it, the statistics show, and the map comes back with the sixth level
// open and the money in the player file on disk. Screenshots go to xvfb-bonus-road/ in the build
// folder.
#include "screens/tests/support/XvfbBonusGame.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace
{

using namespace XvfbRoad;

// Where the number of every "<name count=  "N"" of the text starts, in order.
std::vector<std::size_t> CountPlaces(const std::string& text, const std::string& name)
{
    std::vector<std::size_t> places;
    const std::string tag = "<" + name + " count=";
    for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1))
    {
        std::size_t p = at + tag.size();
        while (p < text.size() && (text[p] == ' ' || text[p] == '"'))
            ++p;
        places.push_back(p);
    }
    return places;
}

// The first count of that name; -1 without one.
int CountOf(const std::string& text, const std::string& name)
{
    const std::vector<std::size_t> places = CountPlaces(text, name);
    return places.empty() ? -1 : std::atoi(text.c_str() + places[0]);
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class XvfbBonusGameRoadTest : public XvfbBonusGameTest
{
protected:
    XvfbBonusGameRoadTest() { mShotsName = "xvfb-bonus-road"; }

    fs::path AnyPlayerFile() const
    {
        for (int n = 0; n < 3; ++n)
        {
            const fs::path path = PlayerFile(n);
            if (!path.empty())
                return path;
        }
        return fs::path();
    }
};

TEST_F(XvfbBonusGameRoadTest, APlayerFindsEveryThingAndTheNextLevelOpens)
{
    // A first start names the player; the file it saves is given five open levels.
    Start();
    ASSERT_FALSE(HasFatalFailure());
    TypeTheName("g1-name-entry", "g2-named");
    ASSERT_FALSE(HasFatalFailure());
    fs::path file;
    for (int i = 0; i < 50 && file.empty(); ++i)
    {
        file = AnyPlayerFile();
        if (file.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(file.empty()) << "no player file";
    kill(mPid, SIGKILL);
    waitpid(mPid, nullptr, 0);
    mPid = 0;
    mWindow.clear();
    const std::string before = ReadAll(file);
    std::string opened = before;
    const std::vector<std::size_t> places = CountPlaces(opened, "levels");
    ASSERT_FALSE(places.empty()) << before;
    for (std::size_t place : places)
        opened[place] = '5';
    std::ofstream(file, std::ios::binary | std::ios::trunc) << opened;

    Start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitFor("g3-main-menu", [](const Screenshot& shot) {
        return Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}});
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ReachBonusGame("g4");
    ASSERT_FALSE(HasFatalFailure());

    // Escape opens the menu over the game, which darkens it (under a tinted veil, so the scene is
    // told by its full colours only); RESTART LEVEL hides the menu and starts the game again.
    Key("Escape");
    ASSERT_TRUE(
        WaitFor("g5-menu", [](const Screenshot& shot) { return Lit(shot) && !ShowsBonusGame(shot, false); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Click(kInGameMenuX, InGameMenuButtonY(2));
    ASSERT_TRUE(WaitFor("g6-restarted", [](const Screenshot& shot) { return ShowsBonusGame(shot, false); }));
    // MAIN MENU asks first; YES leaves for the main menu.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    Key("Escape");
    ASSERT_TRUE(WaitFor("g7-menu-again",
                        [](const Screenshot& shot) { return Lit(shot) && !ShowsBonusGame(shot, false); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Click(kInGameMenuX, InGameMenuButtonY(1));
    ASSERT_TRUE(WaitFor("g8-abort-question", [](const Screenshot& shot) {
        return Shows(shot, kExitWindow, {{30, 30}, {30, 320}, {278, 20}});
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(ClickUntil(kYesX, kYesY, "g9-main-menu", [](const Screenshot& shot) {
        return Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}});
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    // Every hidden thing clicked on an opaque pixel of its scene picture.
    ReachBonusGame("g10");
    ASSERT_FALSE(HasFatalFailure());
    FindEveryThing("g11");
    ASSERT_FALSE(HasFatalFailure());
    // The last flight, the run-off of the time left and its hold, then the statistics.
    ASSERT_TRUE(WaitFor("g11-statistics", ShowsStatistics, 5));
    // A click ends the counting at once, the next leaves for the map.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    Click(400, 500);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_TRUE(ClickUntil(400, 500, "g12-map", [](const Screenshot& shot) { return ShowsMap(shot); }));

    // The player file on disk: six open levels, the bonus level played, money earned.
    std::string saved;
    for (int i = 0; i < 50; ++i)
    {
        saved = ReadAll(file);
        if (CountOf(saved, "levels") == 6)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(CountOf(saved, "levels"), 6) << saved;
    EXPECT_GT(CountOf(saved, "money"), 0) << saved;
    const std::size_t list = saved.find("<DisabledLevels>");
    ASSERT_NE(list, std::string::npos) << saved;
    EXPECT_NE(saved.find("<5/>", list), std::string::npos) << saved;
}

} // namespace
