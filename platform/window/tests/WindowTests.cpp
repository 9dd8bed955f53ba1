// Windows and the message queue on SDL's dummy driver: classes and procedures, SDL events as
// queued messages, activation, timers and painting that wait for an empty queue, Alt+F4 through
// the default handling, the characters of TranslateMessage, and full-screen windows.
#include "platform/directdraw/FramePresenter.h"
#include "platform/system/Clock.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using namespace Platform;

std::vector<MSG> gSeen;
LPARAM gCreateParam = 0;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    gSeen.push_back(msg);
    if (message == WM_CREATE)
        gCreateParam = lParam;
    // As the program's own procedure does: a close request is the program's to decide.
    if (message == WM_CLOSE)
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

class WindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        WNDCLASSEXW windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.lpszClassName = u"TestWindow";
        ASSERT_NE(RegisterClassExW(&windowClass), 0);
    }

    void SetUp() override
    {
        gSeen.clear();
        mWindow = CreateWindowExW(0, u"testwindow", u"T\u00EFtle", WS_POPUP | WS_CAPTION, 10, 20, 320, 240,
                                  nullptr, nullptr, nullptr, &mParam);
        ASSERT_NE(mWindow, nullptr);
        Drain();
    }

    void TearDown() override
    {
        // Input state outlives a test: a test that presses a button releases it, or the next
        // test's pointer messages carry it.
        for (WPARAM button : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON})
        {
            EXPECT_EQ(GetKeyState(static_cast<int>(button)), 0) << "mouse button " << button << " left down";
        }
        if (IsWindow(mWindow))
            DestroyWindow(mWindow);
        Drain();
    }

    // The pump of a program: every message is translated and dispatched (which paints).
    std::vector<MSG> Drain()
    {
        constexpr std::size_t kMost = 1000;
        std::vector<MSG> messages;
        MSG msg;
        while (messages.size() < kMost && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            messages.push_back(msg);
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return messages;
    }

    void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }

    Uint32 SdlId() const { return SDL_GetWindowID(GetSdlWindow(mWindow)); }

    int mParam = 0;
    HWND mWindow = nullptr;
};

TEST_F(WindowTest, ClassesAndProceduresCarryTheWindow)
{
    WNDCLASSEXW again;
    again.lpfnWndProc = RecordingProc;
    again.lpszClassName = u"TESTWINDOW";
    EXPECT_EQ(RegisterClassExW(&again), 0);
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
              nullptr);

    EXPECT_EQ(gCreateParam, reinterpret_cast<LPARAM>(&mParam));
    EXPECT_NE(GetSdlWindow(mWindow), nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(GetSdlWindow(mWindow)), "T\xC3\xAFtle");
    SetWindowLongPtrW(mWindow, GWLP_USERDATA, 1234);
    EXPECT_EQ(GetWindowLongPtrW(mWindow, GWLP_USERDATA), 1234);

    // A window without a size is a helper window: it has no SDL window.
    HWND helper = CreateWindowExW(0, u"TestWindow", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(GetSdlWindow(helper), nullptr);

    // Destroying a window tells it, drops what was queued for it and stops its handle.
    PostMessageW(helper, WM_USER, 1, 2);
    PostMessageW(mWindow, WM_USER, 3, 4);
    gSeen.clear();
    EXPECT_TRUE(DestroyWindow(helper));
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(helper));
    EXPECT_FALSE(PostMessageW(helper, WM_USER, 0, 0));
    std::vector<MSG> left = Drain();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].hwnd, mWindow);
    EXPECT_EQ(left[0].wParam, 3u);
}

TEST_F(WindowTest, TimerWaitsForAnEmptyQueueAndNeverPilesUp)
{
    ManualClock clock(1'000'000);
    ScopedClock scoped(clock);
    ASSERT_EQ(SetTimer(mWindow, 100, 10, nullptr), 100u);
    EXPECT_TRUE(Drain().empty());

    // Several periods late still give one timer message, after the posted ones.
    clock.AdvanceMs(35);
    PostMessageW(mWindow, WM_USER, 0, 0);
    std::vector<MSG> messages = Drain();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, WM_USER);
    EXPECT_EQ(messages[1].message, WM_TIMER);
    EXPECT_EQ(messages[1].wParam, 100u);

    clock.AdvanceMs(9);
    EXPECT_TRUE(Drain().empty());
    clock.AdvanceMs(1);
    EXPECT_EQ(Drain().size(), 1u);
    EXPECT_TRUE(KillTimer(mWindow, 100));
    clock.AdvanceMs(100);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(WindowTest, ShowingActivatesAndPaints)
{
    ShowWindow(mWindow, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), mWindow);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_ACTIVATEAPP);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(TRUE));
    // Painting stays asked for until the window is painted.
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(msg.message, WM_PAINT);
    }
    PAINTSTRUCT ps;
    BeginPaint(mWindow, &ps);
    EndPaint(mWindow, &ps);
    EXPECT_TRUE(Drain().empty());
    std::vector<MSG> messages;

    ShowWindow(mWindow, SW_MINIMIZE);
    messages = Drain();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, WM_SIZE);
    EXPECT_EQ(messages[0].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(messages[1].message, WM_ACTIVATEAPP);
    EXPECT_EQ(messages[1].wParam, static_cast<WPARAM>(FALSE));
    WINDOWPLACEMENT placement;
    GetWindowPlacement(mWindow, &placement);
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
}

TEST_F(WindowTest, SdlEventsBecomeQueuedMessages)
{
    ShowWindow(mWindow, SW_SHOW);
    Drain();

    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SdlId();
    event.key.keysym.sym = SDLK_LCTRL;
    event.key.keysym.scancode = SDL_SCANCODE_LCTRL;
    event.key.keysym.mod = KMOD_LCTRL;
    Push(event);
    event.key.keysym.sym = SDLK_c;
    event.key.keysym.scancode = SDL_SCANCODE_C;
    Push(event);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = SdlId();
    std::strcpy(text.text.text, "\xD0\x96"); // a Cyrillic letter
    Push(text);

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SdlId();
    motion.motion.x = 5;
    motion.motion.y = 6;
    Push(motion);

    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    window.window.windowID = SdlId();
    window.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(window);
    window.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    Push(window);
    window.window.event = SDL_WINDOWEVENT_CLOSE;
    Push(window);

    struct Expected
    {
        UINT message;
        WPARAM wParam;
    };
    const Expected expected[] = {
        {WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'C'},      {WM_CHAR, 0x0416}, {WM_MOUSEMOVE, MK_CONTROL},
        {WM_ACTIVATEAPP, FALSE},  {WM_ACTIVATEAPP, TRUE}, {WM_CLOSE, 0},     {WM_CHAR, 3},
    };
    std::vector<MSG> messages = Drain();
    ASSERT_EQ(messages.size(), std::size(expected));
    for (std::size_t i = 0; i < messages.size(); ++i)
    {
        EXPECT_EQ(messages[i].hwnd, mWindow);
        EXPECT_EQ(messages[i].message, expected[i].message) << i;
        EXPECT_EQ(messages[i].wParam, expected[i].wParam) << i;
    }
    EXPECT_EQ(GetKeyState(static_cast<int>(VK_CONTROL)), kKeyDownState);

    // The pointer is in the window where it was last seen.
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 10 + 5);
    EXPECT_EQ(cursor.y, 20 + 6);
    EXPECT_EQ(WindowFromPoint(cursor), mWindow);
    EXPECT_EQ(WindowFromPoint(POINT{0, 0}), nullptr);
    ScreenToClient(mWindow, &cursor);
    EXPECT_EQ(cursor.x, 5);
}

// After the focus went elsewhere (a minimise and restore without a window manager leaves it
// nowhere) a press in the window gives it the focus back before the click itself, as on Windows;
// a program that ignores clicks without the focus takes this one.
TEST_F(WindowTest, APressInAWindowWithoutTheFocusActivatesItFirst)
{
    ShowWindow(mWindow, SW_SHOW);
    Drain();
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.windowID = SdlId();
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Push(lost);
    Drain();
    ASSERT_EQ(GetActiveWindow(), nullptr);

    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = SdlId();
    click.button.button = SDL_BUTTON_LEFT;
    click.button.clicks = 1;
    Push(click);
    click.type = SDL_MOUSEBUTTONUP;
    Push(click);
    std::vector<UINT> seen;
    for (const MSG& msg : Drain())
    {
        if (msg.message != WM_PAINT)
            seen.push_back(msg.message);
    }
    EXPECT_EQ(seen, (std::vector<UINT>{WM_ACTIVATEAPP, WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(GetActiveWindow(), mWindow);

    // A press in the window that has the focus is only a press.
    click.type = SDL_MOUSEBUTTONDOWN;
    Push(click);
    click.type = SDL_MOUSEBUTTONUP;
    Push(click);
    seen.clear();
    for (const MSG& msg : Drain())
        seen.push_back(msg.message);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

// A window manager or a tiling desktop may give the window another size than the program's: the
// client area keeps the program's size, the frame is shown scaled to fit, and the pointer counts
// in the frame's pixels, so that a click lands on what the player sees under it.
TEST_F(WindowTest, AWindowResizedFromOutsideKeepsItsClientAreaAndCountsThePointerInItsFrame)
{
    ShowWindow(mWindow, SW_SHOW);
    Drain();
    PresentedFrame frame;
    frame.width = 320;
    frame.height = 240;
    frame.pixels.assign(320 * 240, 0xFF000000u);
    ShowFrame(mWindow, frame);

    // 640 x 600: the frame is doubled to 640 x 480, between bars of 60 rows above and below.
    SDL_SetWindowSize(GetSdlWindow(mWindow), 640, 600);
    for (const MSG& msg : Drain())
        EXPECT_NE(msg.message, static_cast<UINT>(WM_SIZE)) << "the client area did not change";
    RECT client;
    GetClientRect(mWindow, &client);
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);

    struct Case
    {
        int windowX, windowY;
        int frameX, frameY;
    };
    const Case cases[] = {
        {0, 60, 0, 0},       {1, 61, 0, 0},       {2, 62, 1, 1},   {639, 539, 319, 239},
        {320, 300, 160, 120}, {100, 59, 50, -1}, {100, 30, 50, -15}, {100, 540, 50, 240},
    };
    for (const Case& c : cases)
    {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = SdlId();
        motion.motion.x = c.windowX;
        motion.motion.y = c.windowY;
        Push(motion);
        std::vector<MSG> messages = Drain();
        ASSERT_FALSE(messages.empty());
        const MSG& move = messages.front();
        ASSERT_EQ(move.message, static_cast<UINT>(WM_MOUSEMOVE));
        EXPECT_EQ(GET_X_LPARAM(move.lParam), c.frameX) << c.windowX << "," << c.windowY;
        EXPECT_EQ(GET_Y_LPARAM(move.lParam), c.frameY) << c.windowX << "," << c.windowY;
        POINT cursor;
        GetCursorPos(&cursor);
        ScreenToClient(mWindow, &cursor);
        EXPECT_EQ(cursor.x, c.frameX);
        EXPECT_EQ(cursor.y, c.frameY);
    }
}

// The client area's place on the desktop stays on it, so that a windowed primary surface (the
// desktop) holds the whole frame of a window partly off the screen; the pointer and the
// desktop agree on that place.
TEST_F(WindowTest, TheClientAreaStaysOnTheDesktopWhereverTheWindowIs)
{
    ShowWindow(mWindow, SW_SHOW);
    MoveWindow(mWindow, GetSystemMetrics(SM_CXSCREEN) - 100, -50, 320, 240, FALSE);
    Drain();
    RECT outer;
    GetWindowRect(mWindow, &outer);
    EXPECT_EQ(outer.left, GetSystemMetrics(SM_CXSCREEN) - 100) << "the window itself is where it was put";
    POINT origin{0, 0};
    ClientToScreen(mWindow, &origin);
    EXPECT_EQ(origin.x, GetSystemMetrics(SM_CXSCREEN) - 320);
    EXPECT_EQ(origin.y, 0);

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = SdlId();
    motion.motion.x = 5;
    motion.motion.y = 6;
    Push(motion);
    Drain();
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, origin.x + 5);
    EXPECT_EQ(cursor.y, origin.y + 6);
    EXPECT_EQ(WindowFromPoint(cursor), mWindow);
}

TEST_F(WindowTest, DoubleClicksOnlyForClassesThatAskForThem)
{
    WNDCLASSEXW plainClass;
    plainClass.lpfnWndProc = RecordingProc;
    plainClass.lpszClassName = u"PlainWindow";
    ASSERT_NE(RegisterClassExW(&plainClass), 0);
    HWND plain = CreateWindowExW(0, u"PlainWindow", u"P", WS_POPUP | WS_CAPTION, 10, 20, 64, 64, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    for (HWND target : {mWindow, plain})
    {
        ShowWindow(target, SW_SHOW);
        Drain();
        SDL_Event click{};
        click.type = SDL_MOUSEBUTTONDOWN;
        click.button.windowID = SDL_GetWindowID(GetSdlWindow(target));
        click.button.button = SDL_BUTTON_LEFT;
        click.button.clicks = 2;
        click.button.x = 3;
        click.button.y = 4;
        Push(click);
        std::vector<MSG> messages = Drain();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().message, target == plain ? WM_LBUTTONDOWN : WM_LBUTTONDBLCLK);
        EXPECT_EQ(GetKeyState(static_cast<int>(VK_LBUTTON)), kKeyDownState);
        click.type = SDL_MOUSEBUTTONUP;
        click.button.clicks = 1;
        Push(click);
        Drain();
    }
    DestroyWindow(plain);
    Drain();
}

TEST_F(WindowTest, AltF4ClosesThroughTheDefaultHandling)
{
    gSeen.clear();
    DefWindowProcW(mWindow, WM_SYSKEYDOWN, VK_F4, kKeyAltDownBit);
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].message, WM_SYSCOMMAND);
    EXPECT_EQ(gSeen[0].wParam, SC_CLOSE);
    EXPECT_EQ(gSeen[1].message, WM_CLOSE);
    // Left to itself, a close request destroys the window.
    gSeen.clear();
    DefWindowProcW(mWindow, WM_CLOSE, 0, 0);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_EQ(gSeen[0].message, WM_DESTROY);
    EXPECT_FALSE(IsWindow(mWindow));
}

TEST_F(WindowTest, TopmostPopupsWithoutCaptionFillTheDesktopAtTheSizeTheyWereMadeWith)
{
    HWND full = CreateWindowExW(WS_EX_TOPMOST, u"TestWindow", u"", WS_POPUP | WS_VISIBLE, 30, 40, 800, 600,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(IsWindowVisible(full));
    EXPECT_EQ(GetActiveWindow(), full);
    // The SDL window covers the desktop; the client area is the program's, at the corner.
    SDL_Window* sdl = GetSdlWindow(full);
    EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(sdl, &width, &height);
    EXPECT_EQ(width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(height, GetSystemMetrics(SM_CYSCREEN));
    RECT client;
    GetClientRect(full, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    POINT origin{0, 0};
    ClientToScreen(full, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    DestroyWindow(full);
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WindowTest, RegisteredMessagesKeepTheirIds)
{
    UINT first = RegisterWindowMessageW(u"HollowmereNotify");
    EXPECT_GE(first, kFirstRegisteredMessage);
    EXPECT_EQ(RegisterWindowMessageW(u"HollowmereNotify"), first);
    EXPECT_NE(RegisterWindowMessageW(u"Other"), first);
    PostMessageW(HWND_BROADCAST, first, 0, 0);
    std::vector<MSG> messages = Drain();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].hwnd, mWindow);
}

TEST_F(WindowTest, EnumWindowsWalksTheTopLevelWindowsUntilTold)
{
    HWND second = CreateWindowExW(0, u"TestWindow", u"Second", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    std::vector<HWND> seen;
    auto collect = [](HWND window, LPARAM param) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
        return TRUE;
    };
    EXPECT_TRUE(EnumWindows(collect, reinterpret_cast<LPARAM>(&seen)));
    EXPECT_EQ(seen, (std::vector<HWND>{mWindow, second}));

    seen.clear();
    auto first = [](HWND window, LPARAM param) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
        return FALSE;
    };
    EnumWindows(first, reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, (std::vector<HWND>{mWindow}));
    EXPECT_FALSE(EnumWindows(nullptr, 0));
    DestroyWindow(second);
}

} // namespace
