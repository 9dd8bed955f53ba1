// The main window's side of the application: the window procedure, the event queue with its
// coalescing, the event pass that records events into a demo and hands them to the widget
// manager, focus and minimise handling with automatic muting, the making of the main window
// and the display, and the debug keys.
#include "framework/app/VeskAppBase.h"

#include "framework/sound/SoundManager.h"

#include "framework/util/CriticalSection.h"
#include "framework/util/PerfProfiler.h"
#include "framework/util/TweakableValues.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/display/DDInterface.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/MemoryImage.h"
#include "platform/system/Clock.h"
#include "platform/system/Debug.h"
#include "platform/window/Cursor.h"
#include "platform/window/MessageBox.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cctype>

namespace Vesk
{

using namespace Platform;

namespace
{

constexpr WPARAM kKeyReturn = 13;
constexpr WPARAM kKeyR = 'r';

// Click codes of the widget manager.
constexpr int kClickLeft = 1;
constexpr int kClickLeftDouble = 2;
constexpr int kClickRight = -1;
constexpr int kClickRightDouble = -2;
constexpr int kClickMiddle = 3;
// The widget manager's held-button bits.
constexpr int kButtonLeft = 1;
constexpr int kButtonRight = 2;
constexpr int kButtonMiddle = 4;

// The timer of the main window, at the update period.
constexpr UINT_PTR kMainTimerId = 100;
// Timer passes further apart than this start a new unbroken run.
constexpr DWORD kTimerRunBreakMs = 500;
// Opening a URL: how long the window has to be inactive (succeeded) or active (failed).
constexpr DWORD kUrlCheckAfterMs = 5000;
constexpr DWORD kUrlSucceededAfterMs = 8000;
constexpr DWORD kUrlFailedAfterMs = 12000;

// Window placement.
constexpr int kFirstPlacement = 64;
constexpr int kWorkAreaMargin = 4;
constexpr double kVerticalPlacement = 0.382;

// The widget manager's key table entries of the modifiers.
constexpr std::size_t kKeyTableCtrl = VK_CONTROL;
constexpr std::size_t kKeyTableAlt = VK_MENU;

constexpr int kBytesPerKilobyte = 1024;

// The step mode in which updates run by themselves (not halted or stepped one at a time).
constexpr int kUpdatesRunOnTheirOwn = 0;

// The debug keys that write files (the screenshot, and the image dump, which replaces a folder's
// files) exist only in builds for development; a player's build treats F11 as any other key.
#ifdef HM_DEBUG_KEYS
constexpr bool kFileDebugKeys = true;
#else
constexpr bool kFileDebugKeys = false;
#endif

bool IsMouseMessage(UINT message)
{
    return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP;
}

bool IsKeyMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

bool IsQueuedMessage(UINT message)
{
    switch (message)
    {
    case WM_MOVE:
    case WM_SIZE:
    case WM_CLOSE:
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_ACTIVATEAPP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER:
    case WM_MOUSEWHEEL:
        return true;
    default:
        return IsMouseMessage(message);
    }
}

// The click code of a button message; 0 for a move.
int ClickCode(UINT message)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return kClickLeft;
    case WM_LBUTTONDBLCLK:
        return kClickLeftDouble;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return kClickRight;
    case WM_RBUTTONDBLCLK:
        return kClickRightDouble;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return kClickMiddle;
    default:
        return 0;
    }
}

bool IsButtonDown(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN ||
           message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDOWN;
}

int ButtonBit(UINT message)
{
    switch (message)
    {
    case WM_LBUTTONUP:
        return kButtonLeft;
    case WM_RBUTTONUP:
        return kButtonRight;
    default:
        return kButtonMiddle;
    }
}

LRESULT DefaultProcessing(VeskAppBase* app, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (app != nullptr && !app->unicodeWindows)
        return DefWindowProcA(window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

// A kilobyte figure with a comma between groups of three digits.
std::string Kilobytes(long long bytes)
{
    return WStringToString(FormatThousands(static_cast<int>(bytes / kBytesPerKilobyte)));
}

} // namespace

// ---- The window procedure ----

LRESULT VeskAppBase::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A screen saver sees every message first, its window's creation included (before the
    // window knows its application).
    if (VeskAppBase* saver = gVeskApp; saver != nullptr && saver->screensaverMode)
    {
        LRESULT result = 0;
        if (saver->ScreenSaverFilter(window, message, wParam, lParam, &result))
            return result;
    }
    auto* app = reinterpret_cast<VeskAppBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (app == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    if (app->OnWindowMessage(window, message, wParam, lParam))
        return DefaultProcessing(app, window, message, wParam, lParam);

    if (IsQueuedMessage(message))
    {
        if (message == WM_ACTIVATEAPP && window == app->mainWindow && !app->playingDemo)
            app->active = wParam != 0;
        return app->QueueWindowEvent(window, message, wParam, lParam);
    }

    switch (message)
    {
    case WM_DESTROY:
        OutputDebugStringA(
            StrFormat("DESTROYED HWND: %d\r\n", static_cast<int>(reinterpret_cast<std::intptr_t>(window)))
                .c_str());
        break;
    case WM_ENABLE:
        app->disabled = wParam == 0;
        break;
    case WM_PAINT:
        if (app->initialized && !app->crashed)
        {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            if (app->running)
                app->PresentScreen(nullptr);
            EndPaint(window, &paint);
            return 0;
        }
        break;
    case WM_QUERYOPEN:
        if (!app->AppCanRestore())
            return 0;
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_ENDSESSION:
        app->Shutdown();
        break;
    case WM_SETCURSOR:
        if (!app->crashed)
            app->EnforceCursor();
        return 1;
    case WM_NCLBUTTONDOWN: {
        // A drag of the window returns only when it ends; it is no elapsed game time.
        LRESULT result = DefWindowProcA(window, message, wParam, lParam);
        app->timeBank = 0.0;
        app->lastTimeSample = timeGetTime();
        return result;
    }
    case WM_SYSCOMMAND: {
        const WPARAM command = wParam & kSysCommandMask;
        if (command == SC_MONITORPOWER)
        {
            app->monitorPowerTick = GetTickCount();
            if (app->allowMonitorPowersave && app->loadingThreadCompleted)
                break;
            return 0;
        }
        if (command == SC_SCREENSAVE)
        {
            if (app->loadingThreadCompleted && app->physicallyWindowed)
                break;
            return 0;
        }
        break;
    }
    case WM_SYSCHAR:
        if (app->IsAltKeyUsed(wParam))
            return 0;
        break;
    default:
        if (message == app->notifyMessage && app->notifyMessage != 0 && window == app->mainWindow)
        {
            app->HandleNotifyMessage(wParam, lParam);
            return 0;
        }
        break;
    }
    return DefaultProcessing(app, window, message, wParam, lParam);
}

LRESULT VeskAppBase::QueueWindowEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (popupActive)
        return DefaultProcessing(this, window, message, wParam, lParam);

    if (IsKeyMessage(message))
    {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        if (wParam == VK_CONTROL)
            ctrlDown = down;
        else if (wParam == VK_MENU)
            altDown = down;
        if (down && KeyDownHook(static_cast<int>(wParam), ctrlDown, altDown))
            return 0;
    }

    // During playback the keyboard belongs to the player watching it: characters are the
    // playback keys, key presses the debug keys. A box that a playback key opened takes its
    // input from the queue instead.
    if (playingDemo && !mLivePlaybackInput && (message == WM_CHAR || message == WM_KEYDOWN))
    {
        mLivePlaybackInput = true;
        if (message == WM_CHAR)
            DemoPlaybackKey(wParam);
        else
            DebugKeyDown(static_cast<int>(wParam));
        mLivePlaybackInput = false;
    }

    // Coalescing: nothing follows a close; timer passes and display changes that are already
    // waiting need no second one.
    bool queue = true;
    if (!eventQueue.empty())
    {
        const UINT last = eventQueue.back().message;
        if (last == WM_CLOSE)
            queue = false;
        else if (message == WM_TIMER && last == WM_TIMER)
            queue = false;
    }
    if (queue && (message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE))
    {
        queue = std::none_of(eventQueue.begin(), eventQueue.end(), [](const QueuedEvent& e) {
            return e.message == WM_SYSCOLORCHANGE || e.message == WM_DISPLAYCHANGE;
        });
    }
    if (queue)
        eventQueue.push_back(QueuedEvent{window, message, wParam, lParam});

    switch (message)
    {
    case WM_SIZE:
        sizeMinimized = wParam == SIZE_MINIMIZED;
        break;
    case WM_SYSKEYDOWN:
        // Alt+F4 still closes the window.
        if (wParam != VK_F4)
            return 0;
        break;
    case WM_CLOSE:
        CloseRequest();
        return 0;
    default:
        break;
    }
    return DefaultProcessing(this, window, message, wParam, lParam);
}

// ---- The event pass ----

void VeskAppBase::RecordMouse(int x, int y)
{
    // Every mouse message is recorded, a move by nothing too: the widget manager is handed a
    // move for each of them.
    const int dx = x - demoMouseX;
    const int dy = y - demoMouseY;
    DemoWriteTime();
    if (dx >= -kDemoDeltaLimit && dx <= kDemoDeltaLimit && dy >= -kDemoDeltaLimit && dy <= kDemoDeltaLimit)
    {
        demoBuffer.WriteNumBits(1, kDemoShortBits);
        demoBuffer.WriteNumBits(kDemoShortMouseMove, kDemoShortCommandBits);
        demoBuffer.WriteNumBits(dx, kDemoDeltaBits);
        demoBuffer.WriteNumBits(dy, kDemoDeltaBits);
    }
    else
    {
        demoBuffer.WriteNumBits(0, kDemoShortBits);
        demoBuffer.WriteNumBits(kDemoMouseMoveTo, kDemoLongCommandBits);
        demoBuffer.WriteNumBits(x, kDemoPositionBits);
        demoBuffer.WriteNumBits(y, kDemoPositionBits);
    }
    demoMouseX = x;
    demoMouseY = y;
}

bool VeskAppBase::HoldsReleaseForUpdate(const QueuedEvent& event) const
{
    const UINT message = event.message;
    if (message != WM_LBUTTONUP && message != WM_RBUTTONUP && message != WM_MBUTTONUP)
        return false;
    // A playback's buttons come from its records, at their own updates; and while no update
    // runs (paused, stepped, idle) nothing would ever let the release go.
    if (playingDemo || crashed || shutdown || paused || idlePause || updateMultiplier <= 0.0 ||
        stepMode != kUpdatesRunOnTheirOwn)
        return false;
    return mLastPressUpdate == updateCount;
}

bool VeskAppBase::ProcessQueuedEvent()
{
    if (eventQueue.empty())
        return false;
    // A tap's press and release reach the program together. The screens take a click from
    // what their last update saw of the pointer (a button fires on release when it was over
    // it): the release, and everything after it in order, waits for the update that follows
    // the press. The recorder stamps the release with the update it is handed over in, so a
    // playback hands it over there too.
    if (HoldsReleaseForUpdate(eventQueue.front()))
        return false;
    const QueuedEvent event = eventQueue.front();
    eventQueue.pop_front();
    const UINT message = event.message;

    if (!playingDemo && widgetManager != nullptr)
    {
        switch (message)
        {
        case WM_ACTIVATEAPP:
            if (event.window == mainWindow && !crashed && !shutdown)
            {
                // The state the handling goes by: later activations may already have changed it.
                if (DemoRecording())
                    RecordActive();
                RehupFocus();
                if (active && !isWindowed)
                    widgetManager->MarkAllDirty();
                if (urlOpening && !active)
                    URLOpenSucceeded(url);
            }
            break;
        case WM_MOVE:
            if (event.window == mainWindow && isWindowed)
            {
                WINDOWPLACEMENT placement;
                if (GetWindowPlacement(mainWindow, &placement) &&
                    (placement.showCmd == SW_SHOW || placement.showCmd == SW_SHOWNORMAL))
                {
                    preferredX = placement.rcNormalPosition.left;
                    preferredY = placement.rcNormalPosition.top;
                }
            }
            break;
        case WM_SIZE:
            if (event.window == mainWindow && !shutdown)
            {
                const bool nowMinimized = event.wParam == SIZE_MINIMIZED;
                if (DemoRecording())
                    RecordMinimized(nowMinimized);
                ApplyMinimized(nowMinimized);
                if (event.wParam == SIZE_MAXIMIZED)
                    SwitchScreenMode(false);
            }
            break;
        case WM_SYSCOLORCHANGE:
        case WM_DISPLAYCHANGE:
            widgetManager->SysColorChangedAll();
            widgetManager->MarkAllDirty();
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            lastInputTick = lastEventTick;
            // Virtual keys are below 256: the widgets get the key as the demo keeps it.
            const int key = static_cast<int>(event.wParam & 0xFF);
            if (message == WM_SYSKEYDOWN && event.wParam == VK_RETURN)
            {
                // The screen-mode switch takes the key: it is not recorded, as the widgets never
                // see it.
                if (!forcedFullScreen && !fullScreenFailed)
                {
                    SwitchScreenMode(!isWindowed);
                    ClearKeyStates();
                    break;
                }
            }
            if (event.wParam == 'D' && widgetManager->keyDown[kKeyTableCtrl] &&
                widgetManager->keyDown[kKeyTableAlt])
            {
                // Acknowledged with a sound of the program's own, when it has one.
                if (debugKeySound >= 0)
                    PlaySample(debugKeySound);
                debugKeysEnabled = !debugKeysEnabled;
            }
            // A debug key that is taken never reaches the widgets and is not recorded.
            if (debugKeysEnabled && DebugKeyDown(key))
                break;
            if (DemoRecording())
                RecordKey(kDemoKeyDown, key);
            widgetManager->KeyDown(key);
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            lastInputTick = lastEventTick;
            const int key = static_cast<int>(event.wParam & 0xFF);
            if (DemoRecording())
                RecordKey(kDemoKeyUp, key);
            widgetManager->KeyUp(key);
            break;
        }
        case WM_CHAR: {
            lastInputTick = lastEventTick;
            const auto c = static_cast<char16_t>(event.wParam);
            if (DemoRecording())
            {
                // Characters are always recorded wide.
                DemoWriteLongCommand(kDemoChar);
                demoBuffer.WriteNumBits(1, kDemoFlagBits);
                demoBuffer.WriteNumBits(c, kDemoWideCharBits);
            }
            widgetManager->KeyChar(c);
            break;
        }
        case WM_TIMER:
            if (running && !crashed)
            {
                const DWORD now = GetTickCount();
                if (now - lastEventTick > kTimerRunBreakMs)
                    timerResumeTick = now;
                lastEventTick = now;
                if (urlOpening && now - timerResumeTick > kUrlCheckAfterMs)
                {
                    if (now - urlOpenTick > kUrlSucceededAfterMs && !active)
                        URLOpenSucceeded(url);
                    else if (now - urlOpenTick > kUrlFailedAfterMs && active)
                        URLOpenFailed(url);
                }
                PointerTest();
            }
            break;
        case WM_MOUSEWHEEL: {
            // The steps as the demo keeps them, in 8 signed bits.
            const int steps =
                std::clamp(GET_WHEEL_DELTA_WPARAM(event.wParam) / WHEEL_DELTA, kDemoWheelMin, kDemoWheelMax);
            if (DemoRecording())
            {
                DemoWriteLongCommand(kDemoMouseWheel);
                demoBuffer.WriteNumBits(steps, kDemoWheelBits);
            }
            widgetManager->MouseWheel(steps);
            break;
        }
        default:
            if (IsMouseMessage(message) && !crashed)
                HandleMouseEvent(event);
            break;
        }
    }

    if (message == WM_CLOSE && (event.window == mainWindow || event.window == invisibleWindow))
    {
        if (DemoRecording())
            DemoWriteLongCommand(kDemoClose);
        closedByUser = true;
        Shutdown();
    }
    return !eventQueue.empty();
}

void VeskAppBase::PointerTest()
{
    POINT cursor;
    GetCursorPos(&cursor);
    POINT origin{0, 0};
    ClientToScreen(mainWindow, &origin);
    RECT client;
    GetClientRect(mainWindow, &client);
    const bool inside = WindowFromPoint(cursor) == mainWindow && cursor.x >= origin.x &&
                        cursor.y >= origin.y && cursor.x < origin.x + client.right &&
                        cursor.y < origin.y + client.bottom;
    if (inside == mouseInWindow)
        return;
    if (DemoRecording())
        DemoWriteLongCommand(inside ? kDemoMouseEnter : kDemoMouseLeave);
    if (!inside)
        widgetManager->MouseExit();
    mouseInWindow = inside;
    EnforceCursor();
}

void VeskAppBase::HandleMouseEvent(const QueuedEvent& event)
{
    int x = GET_X_LPARAM(event.lParam);
    int y = GET_Y_LPARAM(event.lParam);
    widgetManager->RemapMouse(x, y);
    // The widgets get the point as the demo keeps it, in 16 signed bits.
    x = std::clamp(x, kDemoPositionMin, kDemoPositionMax);
    y = std::clamp(y, kDemoPositionMin, kDemoPositionMax);
    lastInputTick = lastEventTick;
    if (DemoRecording())
        RecordMouse(x, y);
    widgetManager->MouseMove(x, y);
    if (!mouseInWindow)
    {
        if (DemoRecording())
            DemoWriteLongCommand(kDemoMouseEnter);
        mouseInWindow = true;
        EnforceCursor();
    }
    const int code = ClickCode(event.message);
    if (code == 0)
        return;
    if (DemoRecording())
    {
        DemoWriteTime();
        demoBuffer.WriteNumBits(1, kDemoShortBits);
        demoBuffer.WriteNumBits(kDemoShortButton, kDemoShortCommandBits);
        demoBuffer.WriteNumBits(IsButtonDown(event.message) ? 1 : 0, kDemoFlagBits);
        demoBuffer.WriteNumBits(code, kDemoClickCodeBits);
    }
    if (IsButtonDown(event.message))
    {
        mLastPressUpdate = updateCount;
        SetCapture(event.window);
        widgetManager->MouseDown(x, y, code);
    }
    else
    {
        if ((widgetManager->actualDownButtons & ~ButtonBit(event.message)) == 0)
            ReleaseCapture();
        widgetManager->MouseUp(x, y, code);
    }
}

// ---- Focus ----

void VeskAppBase::RehupFocus()
{
    const bool focus = active && !minimized;
    if (focus == hasFocus)
        return;
    hasFocus = focus;
    if (hasFocus)
    {
        if (autoMuteOnFocus)
            Unmute(true);
        if (widgetManager != nullptr)
            widgetManager->GotFocus();
        GotFocus();
    }
    else
    {
        if (autoMuteOnFocus)
            Mute(true);
        if (widgetManager != nullptr)
            widgetManager->LostFocus();
        LostFocus();
        ReleaseCapture();
        if (widgetManager != nullptr)
            widgetManager->SendPendingMouseUps();
    }
}

void VeskAppBase::ApplyMinimized(bool nowMinimized)
{
    if (nowMinimized != minimized)
    {
        minimized = nowMinimized;
        if (minimized)
        {
            if (autoMuteOnFocus)
                Mute(true);
        }
        else
        {
            if (autoMuteOnFocus)
                Unmute(true);
            if (widgetManager != nullptr)
                widgetManager->MarkAllDirty();
        }
    }
    RehupFocus();
}

void VeskAppBase::ClearKeyStates()
{
    // The keys of the widget manager are the recording's during playback: the live keys of the
    // player watching it leave them alone.
    if (widgetManager != nullptr && !mLivePlaybackInput)
    {
        if (DemoRecording())
            DemoWriteLongCommand(kDemoKeyStatesCleared);
        widgetManager->keyDown.fill(false);
    }
    ctrlDown = false;
    altDown = false;
}

bool VeskAppBase::IsAltKeyUsed(WPARAM key)
{
    // Alt+Enter and Alt+R are the program's own keys, so they make no system beep.
    WPARAM lower = key < 256 ? static_cast<WPARAM>(std::tolower(static_cast<int>(key))) : key;
    return lower == kKeyReturn || lower == kKeyR;
}

// ---- The window and the display ----

void VeskAppBase::RegisterWindowClasses()
{
    WNDCLASSEXW mainClass;
    mainClass.style = CS_DBLCLKS;
    mainClass.lpfnWndProc = &VeskAppBase::WindowProc;
    mainClass.lpszClassName = u"MainWindow";
    RegisterClassExW(&mainClass);
    WNDCLASSEXW invisibleClass;
    invisibleClass.lpfnWndProc = &VeskAppBase::WindowProc;
    invisibleClass.lpszClassName = u"InvisWindow";
    RegisterClassExW(&invisibleClass);
    unicodeWindows = true;
    if (invisibleWindow == nullptr)
    {
        invisibleWindow = CreateWindowExW(0, u"InvisWindow", title.c_str(), 0, 0, 0, 0, 0, nullptr, nullptr,
                                          nullptr, nullptr);
        SetWindowLongPtrW(invisibleWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
}

void VeskAppBase::DestroyWindows()
{
    for (HWND* window : {&mainWindow, &invisibleWindow})
    {
        if (*window == nullptr)
            continue;
        SetWindowLongPtrW(*window, GWLP_USERDATA, 0);
        DestroyWindow(*window);
        *window = nullptr;
    }
    for (HANDLE* cursor : {&handCursor, &dragCursor})
    {
        if (*cursor != nullptr)
            DestroyCursor(*cursor);
        *cursor = nullptr;
    }
}

void VeskAppBase::DrainMessageQueue()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        // Once shut-down has begun nothing more is handled; the message just taken is dropped.
        if (shutdown)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void VeskAppBase::ShowMainWindow()
{
    if (mainWindow == nullptr)
        return;
    if (urlOpening)
    {
        ShowWindow(mainWindow, SW_SHOWNOACTIVATE);
        return;
    }
    ShowWindow(mainWindow, SW_SHOWNORMAL);
    SetForegroundWindow(mainWindow);
}

void VeskAppBase::HideMainWindow()
{
    if (mainWindow != nullptr)
        ShowWindow(mainWindow, SW_HIDE);
}

void VeskAppBase::SetMainWindow(HWND window)
{
    // The cursor thread reads the window under the display lock.
    if (display == nullptr)
    {
        mainWindow = window;
        return;
    }
    CriticalSectionLock lock(display->displayLock);
    mainWindow = window;
}

void VeskAppBase::MakeWindow()
{
    if (mainWindow != nullptr)
    {
        SetWindowLongPtrW(mainWindow, GWLP_USERDATA, 0);
        DestroyWindow(mainWindow);
        SetMainWindow(nullptr);
        if (widgetManager != nullptr)
            widgetManager->image = nullptr;
    }

    HWND made = nullptr;
    if (!playingDemo && !isWindowed)
    {
        made = CreateWindowExW(WS_EX_TOPMOST, u"MainWindow", title.c_str(), WS_POPUP | WS_VISIBLE, 0, 0,
                               width, height, nullptr, nullptr, nullptr, nullptr);
        physicallyWindowed = false;
    }
    else
    {
        DWORD style = WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
        if (allowMaximize)
            style |= WS_MAXIMIZEBOX;
        RECT outer{0, 0, width, height};
        AdjustWindowRect(&outer, style, FALSE);
        const int outerWidth = outer.right - outer.left;
        const int outerHeight = outer.bottom - outer.top;
        RECT work;
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        if (preferredX == -1)
        {
            made = CreateWindowExW(0, u"MainWindow", title.c_str(), style, kFirstPlacement, kFirstPlacement,
                                   outerWidth, outerHeight, nullptr, nullptr, nullptr, nullptr);
            const int x = work.left + (work.right - work.left - outerWidth) / 2;
            const int y =
                work.top + static_cast<int>(kVerticalPlacement * (work.bottom - work.top - outerHeight));
            if (made != nullptr)
                MoveWindow(made, x, y, outerWidth, outerHeight, FALSE);
        }
        else
        {
            int x = std::max(preferredX, static_cast<int>(work.left) + kWorkAreaMargin);
            int y = std::max(preferredY, static_cast<int>(work.top) + kWorkAreaMargin);
            if (x + outerWidth > work.right - kWorkAreaMargin)
                x = work.right - kWorkAreaMargin - outerWidth;
            if (y + outerHeight > work.bottom - kWorkAreaMargin)
                y = work.bottom - kWorkAreaMargin - outerHeight;
            made = CreateWindowExW(0, u"MainWindow", title.c_str(), style, x, y, outerWidth, outerHeight,
                                   nullptr, nullptr, nullptr, nullptr);
        }
        physicallyWindowed = true;
    }
    SetMainWindow(made);
    if (mainWindow == nullptr)
        return;
    SetWindowLongPtrW(mainWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    if (display == nullptr)
    {
        display = new DDInterface(this);
        bool is3D = false;
        if (RegistryReadBoolean("Is3D", is3D))
        {
            autoTest3D = false;
            is3DChoiceStored = true;
            display->is3D = is3D;
        }
    }

    const int result = InitDisplay();
    if (physicallyWindowed && result == RESULT_INVALID_COLORDEPTH)
    {
        if (fullScreenFailed)
        {
            PopupW(GetString("PLEASE_SET_COLOR_DEPTH", u"Please set your desktop color depth to 16 bit."));
            DoExit(kFatalExitCode);
        }
        forcedFullScreen = true;
        SwitchScreenMode(false);
        return;
    }
    if (!physicallyWindowed && (result == RESULT_EXCLUSIVE_FAIL || result == RESULT_DISPCHANGE_FAIL))
    {
        fullScreenFailed = true;
        SwitchScreenMode(true);
    }
    else if (result == RESULT_3D_FAIL)
    {
        Set3DAcceleration(false, true);
        return;
    }
    else if (result != RESULT_OK)
    {
        if (Is3DAccelerated())
        {
            Set3DAcceleration(false, true);
            return;
        }
        PopupW(GetString("FAILED_INIT_DIRECTDRAW", u"Failed to initialize DirectDraw: ") +
               StringToWString(DDInterface::ResultToString(result) + " " + display->errorText));
        DoExit(kFatalExitCode);
    }

    sizeMinimized = false;
    const bool wasActive = active;
    if (playingDemo)
    {
        // Focus is the recording's: the record written here when it was made. A window made
        // where the recording made none (or after its input is over) keeps the focus it has.
        if (DemoTakeDueRecord(kDemoActivate))
            active = demoBuffer.ReadNumBits(kDemoFlagBits, false) != 0;
    }
    else
    {
        active = GetActiveWindow() == mainWindow;
        // Written whether or not it changed, so that a playback that makes its window here
        // finds the record that belongs to this moment.
        if (DemoRecording())
            RecordActive();
    }
    if (minimized)
    {
        if (DemoRecording())
            RecordMinimized(false);
        else if (DemoTakeDueRecord(kDemoMinimize))
            demoBuffer.ReadNumBits(kDemoFlagBits, false);
        if (autoMuteOnFocus)
            Unmute(true);
        minimized = false;
        RehupFocus();
    }
    if (active != wasActive)
        RehupFocus();
    ReInitImages();
    if (widgetManager != nullptr)
    {
        widgetManager->image = display->GetScreenImage();
        widgetManager->MarkAllDirty();
    }
    SetTimer(mainWindow, kMainTimerId, static_cast<UINT>(updatePeriod), nullptr);
}

// ---- Debug keys ----

bool VeskAppBase::DebugKeyDown(int key)
{
    // The widget manager's keys are the recording's during playback: the player's own
    // modifiers are the live ones.
    const bool live = mLivePlaybackInput || widgetManager == nullptr;
    const bool ctrl = live ? ctrlDown : widgetManager->keyDown[kKeyTableCtrl];
    const bool shift = live ? GetKeyState(VK_SHIFT) < 0 : widgetManager->keyDown[VK_SHIFT];
    const bool alt = live ? altDown : widgetManager->keyDown[kKeyTableAlt];
    const auto vk = static_cast<WPARAM>(key);

    if (vk == 'R' && alt)
    {
        // Acknowledged like Ctrl+Alt+D when a source file changed; otherwise the warning box
        // took the key's release, so no key is left held.
        if (ReloadTweakableValues())
        {
            if (debugKeySound >= 0)
                PlaySample(debugKeySound);
        }
        else
        {
            ClearKeyStates();
        }
        return false;
    }
    if (vk == VK_F3)
    {
        if (shift)
        {
            perfOverlayMode = (perfOverlayMode + 1) % 2;
            showPerfOverlay = true;
        }
        else
        {
            showPerfOverlay = !showPerfOverlay;
        }
        if (widgetManager != nullptr)
            widgetManager->MarkAllDirty();
        if (showPerfOverlay)
            mResetFrameRate = true;
        return false;
    }
    if (vk == VK_F8)
    {
        if (shift)
        {
            Set3DAcceleration(!Is3DAccelerated(), true);
            MsgBox(StrFormat("3D-Mode: %s", Is3DAccelerated() ? "ON" : "OFF"), "Mode Switch", MB_OK);
        }
        else
        {
            ShowVideoStats();
        }
        return true;
    }
    if (vk == VK_F10)
    {
        if (ctrl)
            updateMultiplier = updateMultiplier == 0.25 ? 1.0 : 0.25;
        else if (shift)
        {
            stepMode = 0;
            timeBank = 0.0;
        }
        else
            stepMode = 1;
        return true;
    }
    if (vk == VK_F11 && kFileDebugKeys)
    {
        if (shift)
            DumpImages();
        else
            TakeScreenshot();
        return true;
    }
    if (vk == VK_F2)
    {
        if (!PerfProfiler::IsRunning())
        {
            PerfProfiler::Start();
        }
        else
        {
            PerfProfiler::Stop();
            MsgBox(PerfProfiler::GetResults(), "Perf Results", MB_OK);
        }
        timeBank = 0.0;
        return false;
    }
    return false;
}

void VeskAppBase::ShowVideoStats()
{
    const char* supported = Is3DRecommended() ? "Recommended" : Is3DSupported() ? "Supported" : "Unsupported";
    std::string text = StrFormat("3D-Mode is %s (3D is %s on this system)\r\n\r\n",
                                 Is3DAccelerated() ? "On" : "Off", supported);
    text += StrFormat("Num Images: %d\r\n", static_cast<int>(memoryImages.size()));
    text += StrFormat("Num Sounds: %d\r\n", soundManager != nullptr ? soundManager->GetNumSounds() : 0);
    Platform::DWORD total = 0;
    Platform::DWORD free = 0;
    if (display != nullptr && display->directDraw7 != nullptr)
    {
        Platform::DDSCAPS2 caps;
        caps.dwCaps = Platform::DDSCAPS_VIDEOMEMORY;
        if (FAILED(display->directDraw7->GetAvailableVidMem(&caps, &total, &free)))
            total = free = 0;
    }
    text += "Video Memory: " + Kilobytes(static_cast<long long>(total) - free) + "/" + Kilobytes(total) + " KB\r\n";

    // Images with textures, by texture format, and the texture memory each format takes.
    constexpr int kFormats[] = {kTextureA8R8G8B8, kTextureA4R4G4B4, kTextureR5G6B5, kTexturePalette8};
    constexpr const char* kFormatNames[] = {"A8R8G8B8", "A4R4G4B4", "R5G6B5", "Palette8"};
    int counts[std::size(kFormats)] = {};
    int bytes[std::size(kFormats)] = {};
    int allBytes = 0;
    if (display != nullptr && display->renderer != nullptr)
    {
        CriticalSectionLock lock(display->displayLock);
        allBytes = display->renderer->TextureMemory();
        for (std::size_t i = 0; i < std::size(kFormats); ++i)
        {
            counts[i] = display->renderer->TexturedImageCount(kFormats[i]);
            bytes[i] = display->renderer->TextureMemory(kFormats[i]);
        }
    }
    text += "Texture Memory: " + Kilobytes(allBytes) + " KB\r\n";
    for (std::size_t i = 0; i < std::size(kFormats); ++i)
        text += StrFormat("%s: %d - %s KB\r\n", kFormatNames[i], counts[i], Kilobytes(bytes[i]).c_str());
    MsgBox(text, "Video Stats", MB_OK);
}

} // namespace Vesk
