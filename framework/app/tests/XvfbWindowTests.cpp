// The main window on a real X display (Xvfb), driven by xdotool: the window has the size and
// title the application gives it, clicks and the wheel reach the widgets with their click codes
// and steps, the focus moving away mutes once and coming back unmutes, and Alt+Enter switches
// the screen mode. Skipped when Xvfb or xdotool is not installed.
#include "framework/app/tests/support/WindowApp.h"

#include "platform/window/Window.h"
#include "testing/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

// The system's message-bus library, which SDL starts on a real display, keeps a block until the
// process ends; it is not the program's to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace
{

using Testing::OnPath;
using Testing::Shell;
using Testing::XServer;

class XvfbWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!OnPath("Xvfb") || !OnPath("xdotool"))
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        mServer = std::make_unique<XServer>();
        ASSERT_FALSE(mServer->Display().empty());
        setenv("DISPLAY", mServer->Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("HM_HEADLESS");
        mApp = std::make_unique<Testing::WindowApp>(u"Xvfb Test");
        mApp->Start();
        // The first frame may make SDL build the window anew for its renderer: the window is
        // looked for once it has been presented into.
        PumpUntil([this] { return mApp->DrawDirty(); });
        mWindow = Shell("xdotool search --sync --name 'Xvfb Test' | tail -1");
        ASSERT_FALSE(mWindow.empty());
        Xdo("windowfocus --sync " + mWindow);
        PumpUntil([] { return false; }, 20);
        mApp->widget.calls.clear();
    }

    void Xdo(const std::string& arguments) { Shell("xdotool " + arguments); }

    // Pumps until the condition holds, for at most the given number of rounds of about 10 ms
    // (the X server delivers on its own time).
    bool PumpUntil(const std::function<bool()>& done, int rounds = 300)
    {
        for (int i = 0; i < rounds; ++i)
        {
            mApp->Pump();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

    std::vector<int> Codes(const char* kind) const
    {
        std::vector<int> codes;
        for (const auto& call : mApp->widget.Of(kind))
            codes.push_back(call.code);
        return codes;
    }

    std::unique_ptr<XServer> mServer;
    std::unique_ptr<Testing::WindowApp> mApp;
    std::string mWindow;
};

TEST_F(XvfbWindowTest, InputReachesTheWidgetsAndTheWindowAnswersTheFocusAndAltEnter)
{
    EXPECT_EQ(Shell("xdotool getwindowname " + mWindow + " 2>&1"), "Xvfb Test")
        << mWindow << " on " << mServer->Display();
    EXPECT_NE(Shell("xdotool getwindowgeometry " + mWindow).find("800x600"), std::string::npos);

    Xdo("mousemove --sync --window " + mWindow + " 100 120 click 1");
    ASSERT_TRUE(PumpUntil([&] { return Codes("up").size() >= 1; }));
    ASSERT_EQ(mApp->widget.Of("down").size(), 1u);
    EXPECT_EQ(mApp->widget.Of("down")[0].code, 1);
    EXPECT_EQ(mApp->widget.Of("down")[0].a, 100);
    EXPECT_EQ(mApp->widget.Of("down")[0].b, 120);

    mApp->widget.calls.clear();
    // Away from the first click, so the pair is a double click of its own.
    Xdo("mousemove --sync --window " + mWindow + " 400 300 click --repeat 2 --delay 60 1");
    ASSERT_TRUE(PumpUntil([&] { return Codes("up").size() >= 2; }));
    EXPECT_EQ(Codes("down"), (std::vector<int>{1, 2}));

    mApp->widget.calls.clear();
    Xdo("click 3");
    Xdo("click 2");
    ASSERT_TRUE(PumpUntil([&] { return Codes("up").size() >= 2; }));
    EXPECT_EQ(Codes("down"), (std::vector<int>{-1, 3}));
    EXPECT_EQ(Codes("up"), (std::vector<int>{-1, 3}));

    Xdo("click 4");
    Xdo("click 5");
    ASSERT_TRUE(PumpUntil([&] { return Codes("wheel").size() >= 2; }));
    EXPECT_EQ(Codes("wheel"), (std::vector<int>{1, -1}));

    // The focus goes to the desktop and comes back.
    const std::string root = Shell("xdotool search --maxdepth 0 --name ''");
    Xdo("windowfocus " + root);
    ASSERT_TRUE(PumpUntil([&] { return !mApp->hasFocus; }));
    EXPECT_EQ(mApp->muteCount, 1);
    Xdo("windowfocus " + mWindow);
    ASSERT_TRUE(PumpUntil([&] { return mApp->hasFocus; }));
    EXPECT_EQ(mApp->muteCount, 0);

    Xdo("key --window " + mWindow + " alt+Return");
    ASSERT_TRUE(PumpUntil([&] { return !mApp->isWindowed; }));
    EXPECT_FALSE(mApp->physicallyWindowed);
}

} // namespace
