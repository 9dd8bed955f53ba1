// The main window on a real X display (Xvfb), driven by xdotool: the window has the size and
// title the application gives it, clicks and the wheel reach the widgets with their click codes
// and steps, the focus moving away mutes once and coming back unmutes, and Alt+Enter switches
// the screen mode. Skipped when Xvfb or xdotool is not installed.
#include "framework/app/tests/support/WindowApp.h"
#include "framework/app/tests/support/XvfbAppTest.h"

#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class XvfbWindowTest : public Testing::XvfbAppTest<Testing::WindowApp>
{
protected:
    void SetUp() override
    {
        if (!XvfbAvailable())
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        StartOnXvfb("Xvfb Test", [] { return std::make_unique<Testing::WindowApp>(u"Xvfb Test"); });
        if (HasFatalFailure())
            return;
        mApp->widget.calls.clear();
    }

    std::vector<int> Codes(const char* kind) const
    {
        std::vector<int> codes;
        for (const auto& call : mApp->widget.Of(kind))
            codes.push_back(call.code);
        return codes;
    }
};

TEST_F(XvfbWindowTest, InputReachesTheWidgetsAndTheWindowAnswersTheFocusAndAltEnter)
{
    EXPECT_EQ(Testing::Shell("xdotool getwindowname " + mWindow + " 2>&1"), "Xvfb Test")
        << mWindow << " on " << mServer->Display();
    EXPECT_NE(Testing::Shell("xdotool getwindowgeometry " + mWindow).find("800x600"), std::string::npos);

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
    const std::string root = Testing::Shell("xdotool search --maxdepth 0 --name ''");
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
