// The main window headless: the event queue's coalescing, window messages as widget-manager
// calls (click codes, wheel steps, capture), a tap's release held for the next update, focus
// and minimise muting, Alt+Enter, and the window the application makes.
#include "framework/app/tests/support/WindowApp.h"

#include "platform/system/Clock.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace Platform;
using Testing::WindowApp;

// Sends window messages to a started application and checks both ends of their way: what waits in
// eventQueue, and what reaches the recording widget or changes the application's state. Calling
// WindowProc directly leaves a message in the queue, whereas Deliver also has it handled unless
// something holds it back. Pump handles what is waiting, and Update moves the application on by an
// update, which is what frees a held button release. Tests therefore place Update and Pump with
// care between messages.
class WindowEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mApp.Start();
        mApp.Pump();
        // Starting and the first pump can leave calls behind; they are dropped so that a test
        // counts its own alone.
        mApp.widget.calls.clear();
    }

    // Lists the waiting messages in order without handling them or changing the queue.
    std::vector<UINT> Queued() const
    {
        std::vector<UINT> messages;
        for (const auto& event : mApp.eventQueue)
            messages.push_back(event.message);
        return messages;
    }

    WindowApp mApp;
};

TEST_F(WindowEventsTest, TheWindowIsTheApplicationsOwn)
{
    ASSERT_NE(mApp.mainWindow, nullptr);
    ASSERT_NE(mApp.invisibleWindow, nullptr);
    EXPECT_EQ(GetWindowTextW(mApp.mainWindow), u"Window Test");
    RECT client;
    GetClientRect(mApp.mainWindow, &client);
    // The 800 x 600 is the client area, so a window's frame must come on top of it and not out of
    // it.
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_TRUE(IsWindowVisible(mApp.mainWindow));
    EXPECT_TRUE(mApp.active);
    EXPECT_TRUE(mApp.hasFocus);
    EXPECT_NE(mApp.display, nullptr);
    // Widgets have to draw on the very image the display presents, so the pointers are compared
    // and not the contents.
    EXPECT_EQ(mApp.widgetManager->image, static_cast<Vesk::Image*>(mApp.display->GetScreenImage()));
    EXPECT_NE(mApp.handCursor, nullptr);
    EXPECT_NE(mApp.dragCursor, nullptr);
}

TEST_F(WindowEventsTest, TheQueueCoalescesTimersDisplayChangesAndEverythingAfterAClose)
{
    HWND window = mApp.mainWindow;
    // Going straight to the window procedure keeps the messages queued, so that the merging can be
    // seen.
    auto proc = [&](UINT message) { Vesk::VeskAppBase::WindowProc(window, message, 0, 0); };
    proc(WM_TIMER);
    proc(WM_TIMER);
    proc(WM_DISPLAYCHANGE);
    proc(WM_TIMER);
    proc(WM_SYSCOLORCHANGE);
    proc(WM_DISPLAYCHANGE);
    proc(WM_MOUSEMOVE);
    // Of seven messages four stay. The second timer merges with the one just before it, but the
    // third is kept because a display change stands between them. The colour change and the second
    // display change are dropped although a timer was queued after the first display change.
    EXPECT_EQ(Queued(), (std::vector<UINT>{WM_TIMER, WM_DISPLAYCHANGE, WM_TIMER, WM_MOUSEMOVE}));

    proc(WM_CLOSE);
    EXPECT_TRUE(IsWindow(window)); // the close is the program's to carry out
    proc(WM_KEYDOWN);
    proc(WM_CLOSE);
    proc(WM_TIMER);
    EXPECT_EQ(Queued().back(), static_cast<UINT>(WM_CLOSE));
    // The four from before plus one close: the key, the second close and the timer sent after it
    // were all dropped.
    EXPECT_EQ(Queued().size(), 5u);

    // While a message box is up nothing is queued at all.
    mApp.eventQueue.clear();
    mApp.popupActive = true;
    proc(WM_KEYDOWN);
    EXPECT_TRUE(mApp.eventQueue.empty());
    mApp.popupActive = false;

    // The queue was emptied above before the first close was handled, so it is this one that sets
    // both flags.
    mApp.Deliver(WM_CLOSE, 0, 0);
    EXPECT_TRUE(mApp.closedByUser);
    EXPECT_TRUE(mApp.shutdown);
}

TEST_F(WindowEventsTest, MouseMessagesReachTheWidgetsWithTheirClickCodes)
{
    // The sign and size of the code tell the button and the click: 1 is left, -1 right and 3
    // middle, and a double click gives 2 or -2. A double-click message takes the place of the
    // second press, so a release with the plain code follows it.
    struct Case
    {
        UINT message;
        const char* kind;
        int code;
    };
    const Case cases[] = {
        {WM_LBUTTONDOWN, "down", 1},    {WM_LBUTTONUP, "up", 1},      {WM_LBUTTONDBLCLK, "down", 2},
        {WM_LBUTTONUP, "up", 1},        {WM_RBUTTONDOWN, "down", -1}, {WM_RBUTTONUP, "up", -1},
        {WM_RBUTTONDBLCLK, "down", -2}, {WM_RBUTTONUP, "up", -1},     {WM_MBUTTONDOWN, "down", 3},
        {WM_MBUTTONUP, "up", 3},
    };
    for (const Case& c : cases)
    {
        // Each in an update of its own: a release waits for the update after its press.
        mApp.Update();
        // Cleared after the update, so that the single call expected below can come from this
        // message alone.
        mApp.widget.calls.clear();
        mApp.Deliver(c.message, 0, MAKELPARAM(120, 45));
        std::vector<Testing::RecordingWidget::Call> calls = mApp.widget.Of(c.kind);
        ASSERT_EQ(calls.size(), 1u) << c.message;
        EXPECT_EQ(calls[0].code, c.code) << c.message;
        EXPECT_EQ(calls[0].a, 120);
        EXPECT_EQ(calls[0].b, 45);
    }
    EXPECT_TRUE(mApp.mouseInWindow);

    // The wheel turns in whole steps of 120.
    const int deltas[][2] = {{120, 1}, {-240, -2}, {60, 0}, {-119, 0}};
    for (const auto& d : deltas)
    {
        mApp.widget.calls.clear();
        // The turn travels as a signed number in the high word of wParam.
        mApp.Deliver(WM_MOUSEWHEEL, MAKEWPARAM(0, d[0]), 0);
        ASSERT_EQ(mApp.widget.Of("wheel").size(), 1u);
        EXPECT_EQ(mApp.widget.Of("wheel")[0].code, d[1]) << d[0];
    }
}

TEST_F(WindowEventsTest, TheCaptureStaysWhileAnotherButtonIsHeld)
{
    // The flags in wParam name the buttons still down after the message. The left release below
    // carries MK_RBUTTON, so the capture stays; the right release carries 0, so it ends.
    mApp.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(GetCapture(), mApp.mainWindow);
    mApp.Deliver(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, MAKELPARAM(10, 10));
    // Both presses are now an update old, so the two releases are handled as soon as they are
    // delivered.
    mApp.Update();
    mApp.Deliver(WM_LBUTTONUP, MK_RBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(GetCapture(), mApp.mainWindow);
    mApp.Deliver(WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowEventsTest, AReleaseInTheUpdateOfItsPressWaitsForTheNextUpdateWithWhatFollows)
{
    using Call = Testing::RecordingWidget::Call;
    // Reduces the recorded calls to their kinds, since the order is what matters here.
    auto kinds = [this] {
        std::vector<std::string> seen;
        for (const Call& call : mApp.widget.calls)
            seen.push_back(call.kind);
        return seen;
    };
    // A tap: the pointer comes, the button goes down and up, a key follows, all before an update.
    mApp.Deliver(WM_MOUSEMOVE, 0, MAKELPARAM(30, 40));
    mApp.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
    mApp.Deliver(WM_LBUTTONUP, 0, MAKELPARAM(30, 40));
    // The key could be handled at once, but it would then overtake the release; it has to wait
    // behind it.
    mApp.Deliver(WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(kinds(), (std::vector<std::string>{"down"}));
    EXPECT_EQ(Queued(), (std::vector<UINT>{WM_LBUTTONUP, WM_KEYDOWN})) << "they wait, in their order";
    mApp.Pump();
    EXPECT_EQ(kinds(), (std::vector<std::string>{"down"})) << "still no update";
    // The update alone makes the release due; the pump after it hands on the release and then the
    // key.
    mApp.Update();
    mApp.Pump();
    EXPECT_EQ(kinds(), (std::vector<std::string>{"down", "up", "key"}));
    // The capture ends with the release, so it too had to wait for the update.
    EXPECT_EQ(GetCapture(), nullptr);

    // A press held over an update is released at once; so is any release while no update runs.
    mApp.widget.calls.clear();
    mApp.Deliver(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 40));
    mApp.Update();
    mApp.Deliver(WM_RBUTTONUP, 0, MAKELPARAM(30, 40));
    EXPECT_EQ(kinds(), (std::vector<std::string>{"down", "up"}));
    mApp.paused = true;
    mApp.widget.calls.clear();
    mApp.Deliver(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 40));
    mApp.Deliver(WM_LBUTTONUP, 0, MAKELPARAM(30, 40));
    EXPECT_EQ(kinds(), (std::vector<std::string>{"down", "up"})) << "paused, nothing would let it go";
    mApp.paused = false;
}

TEST_F(WindowEventsTest, LosingTheFocusOrMinimisingMutesOnce)
{
    // The steps run on one application, so each expectation builds on the state the step before it
    // left.
    struct Step
    {
        UINT message;
        WPARAM wParam;
        int muteCount;
        bool hasFocus;
    };
    // Minimising mutes for itself besides the focus it takes; restoring undoes both.
    const Step steps[] = {
        {WM_ACTIVATEAPP, FALSE, 1, false}, {WM_ACTIVATEAPP, FALSE, 1, false},
        {WM_ACTIVATEAPP, TRUE, 0, true},   {WM_SIZE, SIZE_MINIMIZED, 2, false},
        {WM_ACTIVATEAPP, FALSE, 2, false}, {WM_ACTIVATEAPP, TRUE, 2, false},
        {WM_SIZE, SIZE_RESTORED, 0, true},
    };
    // In numbers: losing the focus mutes once and a repeat adds nothing; minimising counts 2, one
    // for itself and one for the focus. Focus messages to the minimised window change nothing, and
    // restoring goes straight back to 0 with the focus regained.
    for (const Step& step : steps)
    {
        mApp.Deliver(step.message, step.wParam, 0);
        EXPECT_EQ(mApp.muteCount, step.muteCount) << step.message << " " << step.wParam;
        // The two counts stay equal, so the muting is entirely automatic and none of it is taken
        // for the user's own.
        EXPECT_EQ(mApp.autoMuteCount, step.muteCount);
        EXPECT_EQ(mApp.hasFocus, step.hasFocus);
    }

    // Keys held when the focus goes are let go.
    mApp.Deliver(WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(mApp.widgetManager->keyDown['A']);
    mApp.Deliver(WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_FALSE(mApp.widgetManager->keyDown['A']);
}

TEST_F(WindowEventsTest, AltEnterSwitchesTheScreenModeButAltF4StillCloses)
{
    ASSERT_TRUE(mApp.isWindowed);
    // Alt is told by this bit of lParam; no key-down for Alt itself is sent.
    mApp.Deliver(WM_SYSKEYDOWN, VK_RETURN, kKeyAltDownBit);
    EXPECT_FALSE(mApp.isWindowed);
    EXPECT_FALSE(mApp.physicallyWindowed);
    mApp.Pump();
    RECT client;
    GetClientRect(mApp.mainWindow, &client);
    EXPECT_EQ(client.right, GetSystemMetrics(SM_CXSCREEN));
    // Changing the screen mode must not leave behind a mute from a focus change along the way.
    EXPECT_EQ(mApp.muteCount, 0);

    mApp.Deliver(WM_SYSKEYDOWN, VK_RETURN, kKeyAltDownBit);
    EXPECT_TRUE(mApp.isWindowed);
    mApp.Pump();

    // Not once full screen was forced.
    mApp.forcedFullScreen = true;
    mApp.Deliver(WM_SYSKEYDOWN, VK_RETURN, kKeyAltDownBit);
    EXPECT_TRUE(mApp.isWindowed);
    mApp.forcedFullScreen = false;

    // Alt+F4 goes through the default handling to a close request.
    MSG msg;
    // The message is dispatched to the window procedure rather than delivered, so the resulting
    // close stays in the queue, where it can be checked.
    msg.hwnd = mApp.mainWindow;
    msg.message = WM_SYSKEYDOWN;
    msg.wParam = VK_F4;
    msg.lParam = kKeyAltDownBit;
    DispatchMessageW(&msg);
    EXPECT_EQ(mApp.eventQueue.back().message, static_cast<UINT>(WM_CLOSE));
}

TEST_F(WindowEventsTest, DebugKeysWaitForCtrlAltD)
{
    // Before the debug keys are enabled F3 is an ordinary key: no overlay appears and the widget
    // gets it.
    mApp.Deliver(WM_KEYDOWN, VK_F3, 0);
    EXPECT_FALSE(mApp.showPerfOverlay);
    ASSERT_EQ(mApp.widget.Of("key").size(), 1u);

    // Control and Alt are still down when D arrives, which is what enables the debug keys. Both
    // are released afterwards, so the F3 and F10 below come without them.
    mApp.Deliver(WM_KEYDOWN, VK_CONTROL, 0);
    mApp.Deliver(WM_KEYDOWN, VK_MENU, 0);
    mApp.Deliver(WM_KEYDOWN, 'D', 0);
    mApp.Deliver(WM_KEYUP, VK_MENU, 0);
    mApp.Deliver(WM_KEYUP, VK_CONTROL, 0);
    EXPECT_TRUE(mApp.debugKeysEnabled);
    mApp.widget.calls.clear();
    mApp.Deliver(WM_KEYDOWN, VK_F3, 0);
    EXPECT_TRUE(mApp.showPerfOverlay);
    // F3 is not consumed: the widgets see it too.
    EXPECT_EQ(mApp.widget.Of("key").size(), 1u);
    mApp.Deliver(WM_KEYDOWN, VK_F10, 0);
    EXPECT_EQ(mApp.stepMode, 1);
    // The count is still the 1 from F3, so F10, unlike F3, was kept from the widgets while it set
    // the step mode.
    EXPECT_EQ(mApp.widget.Of("key").size(), 1u);
}

} // namespace
