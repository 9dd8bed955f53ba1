// The game's window as the desktop shows it, in the real program on a virtual X display of
// 1280 x 1024 of the test's own, driven with xdotool: the first start's full screen shows the
// whole 800 x 600 frame scaled to the screen between black bars and takes its clicks where the
// player sees the buttons, and so does it on a wide screen of 1920 x 1080; so does a window whose
// size is changed from outside. After the window
// is unmapped and mapped again the first click is taken. Under a small window manager (openbox,
// started by the test) the window is minimised and restored and still takes clicks, and Alt+Enter
// makes it a full screen that shows the whole frame. A window lost during loading or at the main
// menu (the connection killed as xkill does it, or the window destroyed by another client) ends
// the game in order: it saves, says why on standard error and ends with 0, without an X error.
// Screenshots go to xvfb-window-road/ in the build folder.
#include "screens/tests/support/XvfbGameTest.h"

#include "game/data/Player.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace
{

using namespace XvfbRoad;

// The options panel's OK at its centre.
constexpr int kOptionsOkX = 333 + 86;
constexpr int kOptionsOkY = 400 + 23;

// The main menu's OPTIONS and EXIT.
constexpr int kOptionsButton = 2;
constexpr int kExitButton = 5;

// A small window manager on the test's display, for as long as the object lives.
class WindowManager
{
public:
    WindowManager(const std::string& display, const std::filesystem::path& home)
    {
        std::vector<std::string> variables = {"DISPLAY=" + display, "HOME=" + home.string(),
                                              "PATH=/usr/bin:/bin"};
        std::vector<char*> env;
        for (std::string& v : variables)
            env.push_back(v.data());
        env.push_back(nullptr);
        const std::string log = (home / "openbox.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const char* argv[] = {"openbox", nullptr};
        if (posix_spawnp(&mPid, "openbox", &actions, nullptr, const_cast<char**>(argv), env.data()) != 0)
            mPid = 0;
        posix_spawn_file_actions_destroy(&actions);
        // It is ready once it names itself on the root window: on a loaded machine that can
        // take a while.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (mPid != 0 && !Ready(display) && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ~WindowManager()
    {
        if (mPid != 0)
        {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    static bool Ready(const std::string& display)
    {
        return Testing::Shell("DISPLAY=" + display + " xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")
                   .find("window id") != std::string::npos;
    }

private:
    pid_t mPid = 0;
};

class XvfbWindowRoadTest : public XvfbGameTest
{
protected:
    XvfbWindowRoadTest() { mShotsName = "xvfb-window-road"; }

    static bool ShowsMainMenu(const Screenshot& shot)
    {
        return Shows(shot, kButtonPanel, {{20, 20}, {230, 180}, {120, 350}});
    }

    static bool ShowsOptions(const Screenshot& shot)
    {
        return Shows(shot, kOptionsPanel, {{10, 10}, {470, 185}});
    }

    // The title picture near each of the frame's four corners and in its middle, and the
    // screenshot black around the frame: the whole frame is in sight, none of it cut or pushed
    // off the screen.
    static bool ShowsTheWholeTitle(const Screenshot& shot, const Platform::FramePlace& place)
    {
        if (!Shows(shot, kIntroMain, {{10, 6}, {790, 6}, {12, 590}, {788, 590}, {400, 560}}, true))
            return false;
        const auto black = [&](int x, int y) { return Near(shot.Raw(x, y), 0, 8); };
        if (place.y > 0 && !(black(place.x + place.width / 2, place.y / 2) &&
                             black(place.x + place.width / 2, place.y + place.height + place.y / 2)))
            return false;
        if (place.x > 0 && !(black(place.x / 2, place.y + place.height / 2) &&
                             black(place.x + place.width + place.x / 2, place.y + place.height / 2)))
            return false;
        return true;
    }

    // Where an 800 x 600 frame stands in a window of that size.
    static Platform::FramePlace PlaceIn(int width, int height)
    {
        return Platform::PlaceFrame(kFrameWidth, kFrameHeight, width, height);
    }

    static bool SamePlace(const Platform::FramePlace& a, const Platform::FramePlace& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }

    // Waits until the window has that size on the display, then follows it.
    bool WaitForTheWindowsSize(int width, int height)
    {
        for (int i = 0; i < 100; ++i)
        {
            FollowTheWindowsSize();
            if (SamePlace(mPlace, PlaceIn(width, height)))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    std::string MapState()
    {
        return Shell("DISPLAY=" + mServer->Display() + " xwininfo -id " + mWindow +
                     " 2>/dev/null | grep 'Map State'");
    }

    bool WaitForMapState(const std::string& state)
    {
        for (int i = 0; i < 100; ++i)
        {
            if (MapState().find(state) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // OPTIONS on the main menu opens the panel and its OK closes it: the clicks land where the
    // player sees the buttons.
    void OpenAndCloseTheOptions(const std::string& step)
    {
        ASSERT_TRUE(ClickUntil(kPanelButtonX, PanelButtonY(kOptionsButton), step + "a-options", ShowsOptions))
            << "OPTIONS did not open the options";
        ASSERT_TRUE(ClickUntil(kOptionsOkX, kOptionsOkY, step + "b-options-closed",
                               [](const Screenshot& shot) { return !ShowsOptions(shot); }))
            << "OK did not close the options";
    }

    // EXIT and YES: the program ends with 0.
    void ExitTheGame(const std::string& step)
    {
        ASSERT_TRUE(WaitFor(step + "a-menu", ShowsMainMenu));
        ASSERT_TRUE(ClickUntil(kPanelButtonX, PanelButtonY(kExitButton), step + "b-exit-question",
                               [](const Screenshot& shot) {
                                   return Shows(shot, kExitWindow, {{30, 30}, {30, 320}, {278, 20}});
                               }));
        Click(kYesX, kYesY);
        EXPECT_EQ(WaitForExit(60), 0);
    }

    // What the program wrote on its way out.
    std::string Log() const { return Testing::TempFolder::Read(mLog); }

    void ExpectAnOrderlyEnd(const std::string& why)
    {
        EXPECT_EQ(WaitForExit(60), 0);
        const std::string log = Log();
        EXPECT_NE(log.find(why), std::string::npos) << log;
        EXPECT_EQ(log.find("X Error"), std::string::npos) << log;
        EXPECT_EQ(log.find("X connection"), std::string::npos) << log;
        EXPECT_EQ(log.find("XIO"), std::string::npos) << log;
    }

    fs::path RegistryFile() const { return mFolder.Path() / "config" / "hollowmere" / "registry.dat"; }
};

// The first start's full screen on a screen of that size: the window covers it, the frame shows
// whole in the place given, from the loading screen on, and takes its clicks.
class XvfbFullScreenRoadTest : public XvfbWindowRoadTest
{
protected:
    XvfbFullScreenRoadTest() { mWindowed = false; }

    void ShowsTheWholeFrameFullScreen(int width, int height, const Platform::FramePlace& expected,
                                      const std::string& prefix)
    {
        Start();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitForTheWindowsSize(width, height))
            << "the full-screen window does not cover the screen";
        ASSERT_TRUE(SamePlace(mPlace, expected));
        const Platform::FramePlace place = mPlace;
        const auto whole = [&](const Screenshot& shot) { return ShowsTheWholeTitle(shot, place); };
        EXPECT_TRUE(WaitFor(prefix + "1-loading", whole));
        TypeTheName(prefix + "2-name-entry", prefix + "3-named");
        ASSERT_FALSE(HasFatalFailure());
        // The main menu's clouds drift over the title's top corners: the loading screen has shown
        // the whole frame, the menu's buttons take their clicks where the player sees them.
        Shoot(prefix + "4-main-menu");
        OpenAndCloseTheOptions(prefix + "5");
        ASSERT_FALSE(HasFatalFailure());
        ExitTheGame(prefix + "6");
    }
};

TEST_F(XvfbFullScreenRoadTest, TheFirstStartsFullScreenShowsTheWholeFrameAndTakesItsClicks)
{
    // 1280 x 960 between two bars of 32 rows.
    ShowsTheWholeFrameFullScreen(1280, 1024, Platform::FramePlace{0, 32, 1280, 960}, "");
}

class XvfbWideFullScreenRoadTest : public XvfbFullScreenRoadTest
{
protected:
    XvfbWideFullScreenRoadTest() { mScreen = "1920x1080x24"; }
};

// On a desktop wider than the frame the display takes the desktop's mode and shows the frame
// whole, scaled to the desktop's height between bars at its sides.
TEST_F(XvfbWideFullScreenRoadTest, TheFirstStartsFullScreenOnAWideDesktopShowsTheWholeFrameAndTakesItsClicks)
{
    ShowsTheWholeFrameFullScreen(1920, 1080, Platform::FramePlace{240, 0, 1440, 1080}, "w");
}

TEST_F(XvfbWindowRoadTest, AWindowResizedFromOutsideShowsTheWholeFrameScaledAndTakesItsClicks)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    TypeTheName("1-name-entry", "2-named");
    ASSERT_FALSE(HasFatalFailure());

    // As a tiling desktop does it: the whole screen, then a tall narrow column.
    struct Shape
    {
        int x, y, width, height;
    };
    const Shape shapes[] = {{0, 0, 1280, 1024}, {700, 100, 500, 700}};
    int step = 3;
    for (const Shape& shape : shapes)
    {
        Xdo("windowmove " + mWindow + " " + std::to_string(shape.x) + " " + std::to_string(shape.y));
        Xdo("windowsize " + mWindow + " " + std::to_string(shape.width) + " " + std::to_string(shape.height));
        ASSERT_TRUE(WaitForTheWindowsSize(shape.width, shape.height)) << shape.width << " x " << shape.height;
        const Platform::FramePlace place = mPlace;
        EXPECT_TRUE(WaitFor(std::to_string(step) + "-resized",
                            [&](const Screenshot& shot) { return ShowsTheWholeTitle(shot, place); }))
            << shape.width << " x " << shape.height;
        OpenAndCloseTheOptions(std::to_string(step + 1));
        ASSERT_FALSE(HasFatalFailure());
        step += 2;
    }
    ExitTheGame(std::to_string(step));
}

TEST_F(XvfbWindowRoadTest, AfterTheWindowIsUnmappedAndMappedAgainTheFirstClickIsTaken)
{
    Start();
    ASSERT_FALSE(HasFatalFailure());
    TypeTheName("1-name-entry", "2-named");
    ASSERT_FALSE(HasFatalFailure());
    Xdo("windowunmap " + mWindow);
    ASSERT_TRUE(WaitForMapState("IsUnMapped"));
    Xdo("windowmap " + mWindow);
    ASSERT_TRUE(WaitForMapState("IsViewable"));
    ASSERT_TRUE(WaitFor("3-mapped-again", ShowsMainMenu));
    // One click, not a series: the first one is the one a player makes.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Click(kPanelButtonX, PanelButtonY(kOptionsButton));
    EXPECT_TRUE(WaitFor("4-options", ShowsOptions, 10)) << "the first click after the map was not taken";
    ASSERT_TRUE(ClickUntil(kOptionsOkX, kOptionsOkY, "5-options-closed",
                           [](const Screenshot& shot) { return !ShowsOptions(shot); }));
    ExitTheGame("6");
}

TEST_F(XvfbWindowRoadTest, UnderAWindowManagerMinimiseRestoreAndFullScreenKeepThePicture)
{
    if (!Testing::OnPath("openbox") || !Testing::OnPath("xprop"))
        GTEST_SKIP() << "openbox and xprop are needed";
    WindowManager manager(mServer->Display(), mFolder.Path());
    ASSERT_TRUE(WindowManager::Ready(mServer->Display())) << "openbox did not start";
    Start();
    ASSERT_FALSE(HasFatalFailure());
    TypeTheName("1-name-entry", "2-named");
    ASSERT_FALSE(HasFatalFailure());

    // Minimised and restored twice: by the window manager's activation, and by a plain map
    // request, which leaves the focus where it was.
    const char* restores[] = {"windowactivate", "windowmap"};
    int step = 3;
    for (const char* restore : restores)
    {
        Xdo("windowminimize " + mWindow);
        ASSERT_TRUE(WaitForMapState("IsUnMapped")) << "the window was not minimised";
        std::this_thread::sleep_for(std::chrono::seconds(1));
        Xdo(std::string(restore) + " " + mWindow);
        ASSERT_TRUE(WaitForMapState("IsViewable")) << restore;
        ASSERT_TRUE(WaitFor(std::to_string(step) + "-restored", ShowsMainMenu)) << restore;
        std::this_thread::sleep_for(std::chrono::seconds(1));
        Click(kPanelButtonX, PanelButtonY(kOptionsButton));
        EXPECT_TRUE(WaitFor(std::to_string(step + 1) + "-options", ShowsOptions, 10))
            << "the first click after " << restore << " was not taken";
        ASSERT_TRUE(ClickUntil(kOptionsOkX, kOptionsOkY, std::to_string(step + 2) + "-options-closed",
                               [](const Screenshot& shot) { return !ShowsOptions(shot); }));
        step += 3;
    }

    // Alt+Enter: the window manager makes the new window cover the screen, and the whole frame
    // shows in it.
    Key("alt+Return");
    ASSERT_TRUE(WaitForTheWindowsSize(1280, 1024)) << "the full-screen window does not cover the screen";
    const Platform::FramePlace place = mPlace;
    EXPECT_TRUE(WaitFor(std::to_string(step) + "-full-screen",
                        [&](const Screenshot& shot) { return ShowsTheWholeTitle(shot, place); }));
    OpenAndCloseTheOptions(std::to_string(step + 1));
    ASSERT_FALSE(HasFatalFailure());
    ExitTheGame(std::to_string(step + 2));
}

TEST_F(XvfbWindowRoadTest, AWindowLostDuringLoadingOrAtTheMenuEndsTheGameInOrder)
{
    // During loading: the title picture without the button panel yet.
    Start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitFor("1-loading", [](const Screenshot& shot) {
        return Shows(shot, kIntroMain, {{700, 130}, {760, 560}, {20, 580}});
    }));
    Xdo("windowkill " + mWindow);
    ExpectAnOrderlyEnd("The connection to the display ended");

    // At the main menu, with a player: what is saved on the way out is on disk again.
    mWindow.clear();
    Start();
    ASSERT_FALSE(HasFatalFailure());
    TypeTheName("2-name-entry", "3-named");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(PlayerFile(1).empty());
    const fs::path playerFile = PlayerFile(1);
    fs::remove(playerFile);
    fs::remove(RegistryFile());
    Xdo("windowkill " + mWindow);
    ExpectAnOrderlyEnd("The connection to the display ended");
    {
        Player player(nullptr);
        ASSERT_TRUE(player.Load(playerFile.u16string())) << "the player was not saved";
        EXPECT_EQ(player.name, u"ANNA");
    }
    EXPECT_TRUE(fs::exists(RegistryFile())) << "the settings were not saved";

    // The window destroyed by another client while the connection lives on.
    mWindow.clear();
    Start();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitFor("4-main-menu", ShowsMainMenu));
    fs::remove(playerFile);
    fs::remove(RegistryFile());
    ASSERT_TRUE(mServer->DestroyWindow(std::stoul(mWindow)));
    ExpectAnOrderlyEnd("Another program destroyed the game's window");
    Player player(nullptr);
    ASSERT_TRUE(player.Load(playerFile.u16string())) << "the player was not saved";
    EXPECT_EQ(player.name, u"ANNA");
    EXPECT_TRUE(fs::exists(RegistryFile())) << "the settings were not saved";
}

} // namespace
