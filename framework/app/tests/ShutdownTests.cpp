// The end of a run and what the cursor thread shares with it, headless: shut-down restores the
// display mode through the display and puts the program's windows back where they were, the
// pump stops taking messages once shut-down has begun, a fatal stop leaves through the C
// runtime's exit, and the cursor thread reads the window and the drawn cursor under the lock
// that the main thread changes them under.
#include "framework/app/tests/support/TestApp.h"
#include "framework/app/tests/support/WindowApp.h"

#include "graphics/display/DDInterface.h"
#include "platform/directdraw/DirectDraw.h"
#include "platform/system/Clock.h"
#include "platform/window/Desktop.h"
#include "platform/window/Window.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{

using namespace Platform;

class TestWindowApp : public Testing::WindowApp
{
public:
    using VeskAppBase::DrainMessageQueue;
    using VeskAppBase::PollCursor;
};

class ShutdownTest : public ::testing::Test
{
protected:
    ManualClock mClock{Testing::kClockStartMicros};
    ScopedClock mScoped{mClock};
};

// A plain top-level window of the test's own, as another window of the program.
HWND MakeOtherWindow(int x, int y, int width, int height)
{
    static const bool registered = [] {
        WNDCLASSEXW windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.lpszClassName = u"ShutdownTestWindow";
        return RegisterClassExW(&windowClass) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowExW(0, u"ShutdownTestWindow", u"Other", WS_POPUP | WS_CAPTION, x, y, width, height,
                           nullptr, nullptr, nullptr, nullptr);
}

RECT WindowRect(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    return rect;
}

TEST_F(ShutdownTest, WindowRectProcNotesVisibleWindowsOnceAndPutsThemBack)
{
    HWND shown = MakeOtherWindow(30, 40, 200, 100);
    HWND hidden = MakeOtherWindow(50, 60, 120, 80);
    HWND minimised = MakeOtherWindow(70, 80, 90, 70);
    ShowWindow(shown, SW_SHOWNOACTIVATE);
    ShowWindow(minimised, SW_SHOWNOACTIVATE);
    ShowWindow(minimised, SW_MINIMIZE);

    EnumWindows(Vesk::VeskAppBase::WindowRectProc, 0);
    for (HWND window : {shown, hidden, minimised})
        MoveWindow(window, 300, 310, 50, 60, TRUE);
    // A second note does not replace the first place.
    EXPECT_TRUE(Vesk::VeskAppBase::WindowRectProc(shown, 0));
    EnumWindows(Vesk::VeskAppBase::WindowRectProc, 1);

    RECT back = WindowRect(shown);
    EXPECT_EQ(back.left, 30);
    EXPECT_EQ(back.top, 40);
    EXPECT_EQ(back.right - back.left, 200);
    EXPECT_EQ(back.bottom - back.top, 100);
    for (HWND window : {hidden, minimised})
    {
        EXPECT_EQ(WindowRect(window).left, 300) << "only visible, not minimised windows are noted";
    }
    for (HWND window : {shown, hidden, minimised})
        DestroyWindow(window);
}

TEST_F(ShutdownTest, FullScreenShutdownRestoresTheModeThroughTheDisplay)
{
    TestWindowApp app;
    app.isWindowed = false;
    app.Start();
    ASSERT_FALSE(app.physicallyWindowed);
    ASSERT_NE(app.display->directDraw, nullptr);
    DDSURFACEDESC mode;
    mode.dwSize = kDDSurfaceDescSize;
    ASSERT_EQ(app.display->directDraw->GetDisplayMode(&mode), DD_OK);
    ASSERT_EQ(mode.dwWidth, 800u);
    ASSERT_EQ(mode.dwHeight, 600u);

    app.Shutdown();
    ASSERT_EQ(app.display->directDraw->GetDisplayMode(&mode), DD_OK);
    const DesktopMode desktop = GetDesktopMode();
    EXPECT_EQ(static_cast<int>(mode.dwWidth), desktop.width) << "the display's mode is the desktop's again";
    EXPECT_EQ(static_cast<int>(mode.dwHeight), desktop.height);
}

TEST_F(ShutdownTest, ThePumpTakesNothingOnceShutdownHasBegun)
{
    TestWindowApp app;
    app.Start();
    app.Pump();
    app.eventQueue.clear();
    // The session's end shuts the program down while the pump is draining the queue.
    PostMessageW(app.mainWindow, WM_ENDSESSION, 1, 0);
    PostMessageW(app.mainWindow, WM_CHAR, 'x', 0);
    PostMessageW(app.mainWindow, WM_KEYDOWN, 'Y', 0);
    app.DrainMessageQueue();
    EXPECT_TRUE(app.shutdown);
    EXPECT_TRUE(app.eventQueue.empty()) << "a message was handled after shut-down began";
    bool updated = false;
    EXPECT_FALSE(app.UpdateStep(&updated));
}

TEST_F(ShutdownTest, AFatalStopLeavesThroughTheRuntimesExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Static clean-up (the leak report of debug builds) hangs on the run-time's exit.
            std::atexit([] { std::fputs("static clean-up ran\n", stderr); });
            TestWindowApp app;
            app.DoExit(Vesk::kFatalExitCode);
        },
        ::testing::ExitedWithCode(Vesk::kFatalExitCode), "static clean-up ran");
}

TEST_F(ShutdownTest, TheCursorThreadReadsTheWindowAndTheDrawnCursorUnderTheDisplayLock)
{
    TestWindowApp app;
    app.Start();
    ASSERT_TRUE(app.DrawDirty());
    // The pointer is where the cursor was last drawn: nothing needs moving, so a look at the
    // pointer takes no lock but the one its reads need.
    POINT pointer{};
    GetCursorPos(&pointer);
    ScreenToClient(app.mainWindow, &pointer);
    app.display->drawnCursorX = pointer.x;
    app.display->drawnCursorY = pointer.y;

    std::atomic<bool> looked{false};
    std::thread cursorThread;
    {
        // The main thread is replacing the window or moving the drawn cursor.
        Vesk::CriticalSectionLock lock(app.display->displayLock);
        cursorThread = std::thread([&] {
            app.PollCursor();
            looked = true;
        });
        while (!looked && app.display->displayLock.mCriticalSection.waiting == 0)
            std::this_thread::yield();
        EXPECT_FALSE(looked) << "the cursor thread read them while the main thread held the lock";
    }
    cursorThread.join();
    EXPECT_TRUE(looked);
}

} // namespace
