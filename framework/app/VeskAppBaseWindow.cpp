// The main window's side of the application: the window procedure, the event queue with its
// coalescing, the event pass that records events into a demo and hands them to the widget
// manager, focus and minimise handling with automatic muting, the making of the main window
// and the display, and the debug keys.
#include "framework/app/VeskAppBase.h"

#include "framework/sound/SoundManager.h"

#include "framework/util/CriticalSection.h"
#include "framework/util/PerfProfiler.h"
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

// Demo records of window events.
constexpr int kDemoShortMouseMove = 0;
constexpr int kDemoShortButton = 1;
constexpr int kDemoMouseMoveTo = 0;
constexpr int kDemoActivate = 1;
constexpr int kDemoMinimize = 2;
constexpr int kDemoKeyDown = 3;
constexpr int kDemoKeyUp = 4;
constexpr int kDemoChar = 5;
constexpr int kDemoClose = 6;
constexpr int kDemoMouseEnter = 7;
constexpr int kDemoMouseLeave = 8;
constexpr int kDemoMouseWheel = 21;
constexpr int kShortDeltaBits = 6;
constexpr int kShortDeltaLimit = 31;
constexpr int kLongPositionBits = 12;
constexpr int kLongPositionMask = 0xFFF;
constexpr int kClickCodeBits = 3;
constexpr int kKeyBits = 8;
constexpr int kCharBits = 16;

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

    if (playingDemo && message == WM_KEYDOWN)
        DebugKeyDown(static_cast<int>(wParam));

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
    const int dx = x - demoMouseX;
    const int dy = y - demoMouseY;
    if (dx == 0 && dy == 0)
        return;
    DemoWriteTime();
    if (dx >= -kShortDeltaLimit && dx <= kShortDeltaLimit && dy >= -kShortDeltaLimit &&
        dy <= kShortDeltaLimit)
    {
        demoBuffer.WriteNumBits(1, 1);
        demoBuffer.WriteNumBits(kDemoShortMouseMove, 1);
        demoBuffer.WriteNumBits(dx, kShortDeltaBits);
        demoBuffer.WriteNumBits(dy, kShortDeltaBits);
    }
    else
    {
        demoBuffer.WriteNumBits(0, 1);
        demoBuffer.WriteNumBits(kDemoMouseMoveTo, 5);
        demoBuffer.WriteNumBits(x & kLongPositionMask, kLongPositionBits);
        demoBuffer.WriteNumBits(y & kLongPositionMask, kLongPositionBits);
    }
    demoMouseX = x;
    demoMouseY = y;
}

void VeskAppBase::RecordQueuedEvent(const QueuedEvent& event)
{
    const UINT message = event.message;
    if (message == WM_ACTIVATEAPP && event.window == mainWindow)
    {
        DemoWriteLongCommand(static_cast<DemoCommand>(kDemoActivate));
        demoBuffer.WriteNumBits(event.wParam != 0 ? 1 : 0, 1);
    }
    else if (message == WM_CLOSE)
    {
        DemoWriteLongCommand(static_cast<DemoCommand>(kDemoClose));
    }
    else if (message == WM_SIZE)
    {
        DemoWriteLongCommand(static_cast<DemoCommand>(kDemoMinimize));
        demoBuffer.WriteBoolean(event.wParam == SIZE_MINIMIZED);
    }
    else if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP ||
             message == WM_SYSKEYUP)
    {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        DemoWriteLongCommand(static_cast<DemoCommand>(down ? kDemoKeyDown : kDemoKeyUp));
        demoBuffer.WriteNumBits(static_cast<int>(event.wParam & 0xFF), kKeyBits);
    }
    else if (message == WM_CHAR)
    {
        DemoWriteLongCommand(static_cast<DemoCommand>(kDemoChar));
        demoBuffer.WriteNumBits(1, 1);
        demoBuffer.WriteNumBits(static_cast<int>(event.wParam & 0xFFFF), kCharBits);
    }
    else if (IsMouseMessage(message) && widgetManager != nullptr)
    {
        int x = GET_X_LPARAM(event.lParam);
        int y = GET_Y_LPARAM(event.lParam);
        widgetManager->RemapMouse(x, y);
        RecordMouse(x, y);
        if (int code = ClickCode(message); code != 0)
        {
            DemoWriteTime();
            demoBuffer.WriteNumBits(1, 1);
            demoBuffer.WriteNumBits(kDemoShortButton, 1);
            demoBuffer.WriteNumBits(IsButtonDown(message) ? 1 : 0, 1);
            demoBuffer.WriteNumBits(code, kClickCodeBits);
        }
    }
    else if (message == WM_MOUSEWHEEL)
    {
        DemoWriteLongCommand(static_cast<DemoCommand>(kDemoMouseWheel));
        demoBuffer.WriteNumBits(GET_WHEEL_DELTA_WPARAM(event.wParam) / WHEEL_DELTA, kKeyBits);
    }
}

bool VeskAppBase::ProcessQueuedEvent()
{
    if (eventQueue.empty())
        return false;
    const QueuedEvent event = eventQueue.front();
    eventQueue.pop_front();
    const UINT message = event.message;

    if (recordingDemo && !shutdown)
        RecordQueuedEvent(event);

    if (!playingDemo && widgetManager != nullptr)
    {
        switch (message)
        {
        case WM_ACTIVATEAPP:
            if (event.window == mainWindow && !crashed && !shutdown)
            {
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
                        widgetManager->MarkAllDirty();
                    }
                }
                RehupFocus();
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
            const int key = static_cast<int>(event.wParam);
            if (message == WM_SYSKEYDOWN && event.wParam == VK_RETURN)
            {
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
            if (debugKeysEnabled && DebugKeyDown(key))
                break;
            widgetManager->KeyDown(key);
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            lastInputTick = lastEventTick;
            widgetManager->KeyUp(static_cast<int>(event.wParam));
            break;
        case WM_CHAR:
            lastInputTick = lastEventTick;
            widgetManager->KeyChar(static_cast<char16_t>(event.wParam));
            break;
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
        case WM_MOUSEWHEEL:
            widgetManager->MouseWheel(GET_WHEEL_DELTA_WPARAM(event.wParam) / WHEEL_DELTA);
            break;
        default:
            if (IsMouseMessage(message) && !crashed)
                HandleMouseEvent(event);
            break;
        }
    }

    if (message == WM_CLOSE && (event.window == mainWindow || event.window == invisibleWindow))
    {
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
    if (recordingDemo)
        DemoWriteLongCommand(static_cast<DemoCommand>(inside ? kDemoMouseEnter : kDemoMouseLeave));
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
    lastInputTick = lastEventTick;
    widgetManager->MouseMove(x, y);
    if (!mouseInWindow)
    {
        if (recordingDemo)
            DemoWriteLongCommand(static_cast<DemoCommand>(kDemoMouseEnter));
        mouseInWindow = true;
        EnforceCursor();
    }
    const int code = ClickCode(event.message);
    if (code == 0)
        return;
    if (IsButtonDown(event.message))
    {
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

void VeskAppBase::ClearKeyStates()
{
    if (widgetManager != nullptr)
        widgetManager->keyDown.fill(false);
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
    active = GetActiveWindow() == mainWindow;
    if (minimized)
    {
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
    const bool ctrl = widgetManager != nullptr && widgetManager->keyDown[kKeyTableCtrl];
    const bool shift = widgetManager != nullptr && widgetManager->keyDown[VK_SHIFT];
    const bool alt = widgetManager != nullptr && widgetManager->keyDown[kKeyTableAlt];
    const auto vk = static_cast<WPARAM>(key);

    if (vk == 'R' && alt)
    {
        // The tweakable values are re-read by their owner; without them nothing changed.
        ClearKeyStates();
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
