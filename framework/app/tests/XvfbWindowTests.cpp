// The main window on a real X display (Xvfb), driven by xdotool: the window has the size and
// title the application gives it, clicks and the wheel reach the widgets with their click codes
// and steps, the focus moving away mutes once and coming back unmutes, and Alt+Enter switches
// the screen mode. Skipped when Xvfb or xdotool is not installed.
#include "framework/app/tests/support/WindowApp.h"

#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

// The system's message-bus library, which SDL starts on a real display, keeps a block until the
// process ends; it is not the program's to free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace
{

bool OnPath(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Shell(const std::string& command)
{
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

// An X server of its own for the test, told to report its display number when it is ready.
class XServer
{
public:
    XServer()
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        std::string fd = std::to_string(ready[1]);
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                              "1280x1024x24", "-nolisten",  "tcp",      nullptr};
        if (posix_spawnp(&mPid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            mPid = 0;
        close(ready[1]);
        char number[16] = {};
        const ssize_t got = mPid != 0 ? read(ready[0], number, sizeof number - 1) : 0;
        close(ready[0]);
        if (got > 0)
            mDisplay = ":" + std::string(number, number + got - (number[got - 1] == '\n' ? 1 : 0));
    }
    ~XServer()
    {
        if (mPid != 0)
        {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
    }
    const std::string& Display() const { return mDisplay; }

private:
    pid_t mPid = 0;
    std::string mDisplay;
};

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
