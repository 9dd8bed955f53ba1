// The bonus game in the real program under Xvfb, driven with xdotool: a player with five open
// levels presses PLAY MAP on the map's first bonus point, its briefing shows and gives way to the
// game; Escape opens the in-game menu, RESTART LEVEL starts the game again, MAIN MENU and YES
// leave for the main menu. Back through ARCADE and the briefing, every hidden thing is clicked
// where the game's file puts it, the statistics show, and the map comes back with the sixth level
// open and the money in the player file on disk. Screenshots go to xvfb-bonus-road/ in the build
// folder.
#include "screens/minigame/MiniGameFile.h"
#include "screens/tests/support/XvfbGameTest.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace
{

using namespace XvfbRoad;

constexpr const char* kGame = "mini01_meadow";
const Placed kBonusBack{"data/data/images/mini01_meadow/background.png", 0, 0};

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

class XvfbBonusGameRoadTest : public XvfbGameTest
{
protected:
    XvfbBonusGameRoadTest() { mShotsName = "xvfb-bonus-road"; }

    static bool ShowsBonusGame(const Screenshot& shot, bool dimmed)
    {
        return Shows(shot, kBonusBack, {{400, 20}, {760, 200}, {330, 260}}, dimmed);
    }

    static bool ShowsStatistics(const Screenshot& shot)
    {
        return Shows(shot, kNameWindow, {{30, 30}, {30, 320}, {278, 20}});
    }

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

    // ARCADE, through the comic pages the game shows, to the map; PLAY MAP on the selected
    // (newest) point and the briefing of the bonus game; the briefing's bar filled, a key enters
    // the game.
    void ReachBonusGame(const std::string& step)
    {
        ASSERT_TRUE(ClickUntil(kPanelButtonX, PanelButtonY(0), step + "a-arcade", [](const Screenshot& shot) {
            return Lit(shot) && !Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}});
        }));
        // The comic part the open levels lead to, page by page by its arrow, then the map's PLAY
        // MAP: the arrow stands where PLAY MAP does, so one place is clicked until the briefing
        // of the selected (bonus) point shows.
        bool briefing = false;
        for (int page = 0; page < 8 && !briefing; ++page)
        {
            Click(kPlayMapX, kPlayMapY);
            briefing = WaitFor(
                step + "b-page", [](const Screenshot& shot) { return ShowsBriefing(shot); }, 4);
        }
        ASSERT_TRUE(briefing);
        std::this_thread::sleep_for(std::chrono::milliseconds(4500));
        ASSERT_TRUE(KeyUntil("space", step + "f-bonus-game", [](const Screenshot& shot) {
            return Lit(shot) && ShowsBonusGame(shot, false);
        }));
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
    const MiniGameFileContent content = ReadMiniGameFile(
        (fs::path(HM_BINARY_DIR) / "content" / "data" / "properties" / (std::string(kGame) + ".xml"))
            .string());
    ASSERT_FALSE(content.items.empty());
    // A click that a busy machine delays can land while a find is still flying over its thing;
    // a player clicks what is left again, so the things are clicked in a second round when the
    // statistics have not come.
    for (int round = 0; round < 2; ++round)
    {
        for (const MiniGameFileItem& item : content.items)
        {
            const std::string picture =
                "data/data/images/" + std::string(kGame) + "/" + NarrowString(item.img) + ".png";
            std::unique_ptr<ImageLib::Image> image =
                ImageLib::LoadPng((fs::path(HM_BINARY_DIR) / "content" / picture).string());
            ASSERT_NE(image, nullptr) << picture;
            int px = -1;
            int py = -1;
            const int w = image->GetWidth();
            const int h = image->GetHeight();
            // The opaque pixel nearest the picture's centre, along its middle rows and columns.
            for (int r = 0; r < std::max(w, h) && px < 0; ++r)
            {
                for (const auto& [dx, dy] :
                     {std::pair{r, 0}, std::pair{-r, 0}, std::pair{0, r}, std::pair{0, -r}})
                {
                    const int x = w / 2 + dx;
                    const int y = h / 2 + dy;
                    if (x >= 0 && y >= 0 && x < w && y < h && (image->GetBits()[y * w + x] >> 24) > 200)
                    {
                        px = x;
                        py = y;
                        break;
                    }
                }
            }
            ASSERT_GE(px, 0) << picture;
            Click(static_cast<int>(item.x) + px, static_cast<int>(item.y) + py);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        if (WaitFor("g11-statistics", ShowsStatistics, round == 0 ? 30 : 90))
            break;
    }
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
