// Windows, window classes and the thread's message queue over SDL.
#include "platform/window/Window.h"

#include "platform/directdraw/FramePresenter.h"
#include "platform/ipc/MessageChannel.h"
#include "platform/system/Clock.h"
#include "platform/system/Handles.h"
#include "platform/system/Unicode.h"
#include "platform/window/DisplayLoss.h"
#include "platform/window/InputTranslator.h"
#include "platform/window/MessageBox.h"
#include "platform/window/VirtualKeys.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace Platform
{

namespace
{

constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr int kKeyStates = 256;

struct WindowClass
{
    std::u16string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
};

// The SDL window is destroyed by DestroyWindow, on the main thread: another thread may hold
// the object a little longer (ScreenToClient) and must not be the one that lets SDL go.
class WindowObject : public HandleObject
{
public:
    HWND handle = nullptr;
    WNDPROC procedure = nullptr;
    UINT classStyle = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::u16string title;
    LONG_PTR userData = 0;
    SDL_Window* sdl = nullptr;
    // The display lost the window (DisplayLoss.h): SDL is no longer asked to do anything with it.
    bool lost = false;
    bool fullScreen = false;
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool needsPaint = false;
    // The client area on the screen.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct Timer
{
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT period = 0;
    DWORD due = 0;
};

struct ScreenSaverSettings
{
    bool active = false;
    int timeoutSeconds = 0;
    bool running = false;
};

struct WindowState
{
    std::map<std::u16string, WindowClass> classes; // by lower-cased name
    std::vector<HWND> windows;                     // top-level windows, oldest first
    std::deque<MSG> queue;
    std::vector<Timer> timers;
    HWND active = nullptr;
    HWND capture = nullptr;
    HWND mouseWindow = nullptr; // the window the pointer is in
    InputTranslator translator;
    std::array<bool, kKeyStates> keys{};
    std::map<std::u16string, UINT> registeredMessages;
    UINT nextRegisteredMessage = kFirstRegisteredMessage;
    bool quitPosted = false;
    int quitCode = 0;
    ScreenSaverSettings screenSaver;
    std::atomic<int> cursorX{0};
    std::atomic<int> cursorY{0};
    std::atomic<DWORD> lastInputTick{0};
};

// Never destroyed: windows may be taken down by other objects' destructors at exit.
WindowState& State()
{
    static WindowState* state = new WindowState;
    return *state;
}

std::u16string LowerCase(std::u16string text)
{
    for (char16_t& c : text)
    {
        if (c < 128)
            c = static_cast<char16_t>(std::tolower(static_cast<int>(c)));
    }
    return text;
}

std::shared_ptr<WindowObject> Find(HWND window)
{
    if (window == nullptr)
        return nullptr;
    return LookupHandleAs<WindowObject>(reinterpret_cast<HANDLE>(window));
}

// The window's SDL window while the display still has it.
SDL_Window* Live(const WindowObject& object)
{
    return object.lost ? nullptr : object.sdl;
}

HWND FindBySdlId(Uint32 id)
{
    SDL_Window* sdl = SDL_GetWindowFromID(id);
    if (sdl == nullptr)
        return nullptr;
    for (HWND window : State().windows)
    {
        auto object = Find(window);
        if (object && object->sdl == sdl)
            return window;
    }
    return nullptr;
}

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    msg.pt = {State().cursorX.load(), State().cursorY.load()};
    State().queue.push_back(msg);
}

// Moves the keyboard focus; a change between this program and another posts WM_ACTIVATEAPP.
void Activate(HWND window)
{
    WindowState& state = State();
    if (state.active == window)
        return;
    HWND old = state.active;
    state.active = window;
    if (window == nullptr && Find(old))
        Post(old, WM_ACTIVATEAPP, FALSE, 0);
    else if (old == nullptr && window != nullptr)
        Post(window, WM_ACTIVATEAPP, TRUE, 0);
}

// Where the client area stands on the desktop that a windowed primary surface covers: where
// the window is, but never past the desktop's edges, so that the whole frame is on the surface
// also when the window is partly off the screen or shows its frame scaled down.
POINT DesktopOrigin(const WindowObject& object)
{
    if (object.fullScreen)
        return POINT{0, 0};
    const int room = GetSystemMetrics(SM_CXSCREEN) - object.width;
    const int roomDown = GetSystemMetrics(SM_CYSCREEN) - object.height;
    return POINT{std::clamp(object.x, 0, std::max(room, 0)), std::clamp(object.y, 0, std::max(roomDown, 0))};
}

// The keyboard focus to a shown window: raised and focused on the display (without a window
// manager nothing else gives a window the keyboard), and the program told.
void TakeFocus(WindowObject& object)
{
    if (Live(object) != nullptr && object.visible)
    {
        SDL_RaiseWindow(object.sdl);
        SDL_SetWindowInputFocus(object.sdl);
    }
    Activate(object.handle);
}

// Tells the desktop where the window is and what shows its frames (nothing headless).
void Register(const WindowObject& object)
{
    DisplayWindow info;
    const POINT origin = DesktopOrigin(object);
    info.clientX = origin.x;
    info.clientY = origin.y;
    info.clientWidth = object.width;
    info.clientHeight = object.height;
    info.sdlWindow = IsHeadless() ? nullptr : Live(object);
    SetDisplayWindow(object.handle, info);
}

// The client area's size is the program's: what it made the window with or moved it to (the
// display stand-in moves a full-screen window to the size of the display mode it sets). A window
// that the desktop gives another size (a window manager, a tiling desktop) shows its frame scaled
// into what it got, and a full-screen window shows it scaled into the whole desktop.
void StoreClientArea(WindowObject& object)
{
    if (Live(object) == nullptr)
    {
        Register(object);
        return;
    }
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(object.sdl, &x, &y);
    object.x = x;
    object.y = y;
    if (object.fullScreen)
    {
        // A full-screen window's client area starts at the screen's corner, whatever SDL's
        // window says yet.
        object.x = 0;
        object.y = 0;
    }
    Register(object);
}

void HandleWindowEvent(const SDL_WindowEvent& event)
{
    WindowState& state = State();
    HWND window = FindBySdlId(event.windowID);
    auto object = Find(window);
    if (!object)
        return;
    switch (event.event)
    {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
        object->needsPaint = true;
        break;
    case SDL_WINDOWEVENT_MOVED:
        if (object->x != event.data1 || object->y != event.data2)
        {
            object->x = event.data1;
            object->y = event.data2;
            Register(*object);
            Post(window, WM_MOVE, 0, MAKELPARAM(event.data1, event.data2));
        }
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The client area keeps the program's size: the frame is shown again, scaled to the
        // window's new size.
        object->needsPaint = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (!object->minimized)
        {
            object->minimized = true;
            Post(window, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (!object->maximized)
        {
            object->maximized = true;
            Post(window, WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(object->width, object->height));
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (object->minimized || object->maximized)
        {
            const bool wasMinimized = object->minimized;
            object->minimized = false;
            object->maximized = false;
            object->needsPaint = true;
            Post(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(object->width, object->height));
            // A window restored from its icon is the one the player turns to, as on Windows,
            // unless another window of the program has the focus meanwhile.
            if (wasMinimized && object->visible && state.active == nullptr)
                TakeFocus(*object);
        }
        break;
    case SDL_WINDOWEVENT_ENTER:
        state.mouseWindow = window;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        if (state.mouseWindow == window)
            state.mouseWindow = nullptr;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Activate(window);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (state.active == window)
            Activate(nullptr);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Post(window, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

// The window that input without a window of its own belongs to.
HWND InputWindow(Uint32 windowId)
{
    HWND window = windowId != 0 ? FindBySdlId(windowId) : nullptr;
    if (window == nullptr)
        window = State().active;
    if (window == nullptr)
    {
        for (HWND candidate : State().windows)
        {
            auto object = Find(candidate);
            if (object && object->sdl != nullptr && object->visible)
                return candidate;
        }
    }
    return window;
}

Uint32 EventWindowId(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_TEXTINPUT:
        return event.text.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEWHEEL:
        return event.wheel.windowID;
    default:
        return 0;
    }
}

bool IsMouseEvent(Uint32 type)
{
    return type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP ||
           type == SDL_MOUSEWHEEL;
}

// The pointer's events with their points moved from the SDL window into the frame the window
// shows, which the display may have scaled and centred in it: the program counts its client
// area in the frame's pixels.
SDL_Event InFrameCoordinates(const SDL_Event& event, HWND window, const WindowObject& object)
{
    SDL_Event mapped = event;
    int* x = nullptr;
    int* y = nullptr;
    if (event.type == SDL_MOUSEMOTION)
    {
        x = &mapped.motion.x;
        y = &mapped.motion.y;
    }
    else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP)
    {
        x = &mapped.button.x;
        y = &mapped.button.y;
    }
    if (x == nullptr || Live(object) == nullptr)
        return mapped;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(object.sdl, &width, &height);
    const POINT point = WindowPointToFrame(window, width, height, POINT{*x, *y});
    *x = point.x;
    *y = point.y;
    return mapped;
}

void HandleSdlEvent(const SDL_Event& event)
{
    WindowState& state = State();
    switch (event.type)
    {
    case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window);
        return;
    case SDL_QUIT:
        // The system asks the program to end: every shown window is asked to close.
        for (HWND window : state.windows)
        {
            auto object = Find(window);
            if (object && object->sdl != nullptr)
                Post(window, WM_CLOSE, 0, 0);
        }
        return;
    case SDL_DISPLAYEVENT:
        for (HWND window : state.windows)
            Post(window, WM_DISPLAYCHANGE, 0, 0);
        return;
    default:
        break;
    }

    HWND window = InputWindow(EventWindowId(event));
    auto object = Find(window);
    if (!object)
        return;
    // A press in a window that does not have the focus gives it the focus before the click
    // arrives, as on Windows: after a restore without a window manager nobody else would, and
    // the program ignores the clicks of a window without it.
    if (event.type == SDL_MOUSEBUTTONDOWN && object->visible && state.active != window)
        TakeFocus(*object);
    const POINT origin = DesktopOrigin(*object);
    std::vector<MSG> messages;
    state.translator.Translate(InFrameCoordinates(event, window, *object), window, origin, GetTickCount(),
                               messages);
    if (messages.empty())
        return;
    if (IsMouseEvent(event.type))
    {
        POINT client = state.translator.LastClientPosition();
        state.cursorX = origin.x + client.x;
        state.cursorY = origin.y + client.y;
        // A pointer that moves in a window is in it, whatever the enter events said.
        if (event.type != SDL_MOUSEWHEEL && client.x >= 0 && client.y >= 0 && client.x < object->width &&
            client.y < object->height)
            state.mouseWindow = window;
    }
    state.lastInputTick = GetTickCount();
    for (MSG msg : messages)
    {
        // Only windows whose class asks for double clicks get them; others see plain presses.
        if (!(object->classStyle & CS_DBLCLKS))
        {
            if (msg.message == WM_LBUTTONDBLCLK)
                msg.message = WM_LBUTTONDOWN;
            else if (msg.message == WM_RBUTTONDBLCLK)
                msg.message = WM_RBUTTONDOWN;
            else if (msg.message == WM_MBUTTONDBLCLK)
                msg.message = WM_MBUTTONDOWN;
        }
        state.queue.push_back(msg);
    }
}

// A window that the display lost is closed as the system closes a program's window: the
// program saves and ends in order. The player reads why on standard error.
void CloseLostWindows(WindowState& state)
{
    for (HWND window : state.windows)
    {
        auto object = Find(window);
        if (!object || object->sdl == nullptr || object->lost)
            continue;
        const DisplayLoss loss = WatchedWindowLoss(object->sdl);
        if (loss == DisplayLoss::Intact)
            continue;
        object->lost = true;
        Register(*object);
        SetMessageBoxParentWindow(nullptr);
        if (state.active == window)
            Activate(nullptr);
        Post(window, WM_CLOSE, 0, 0);
        static bool told = false;
        if (!told)
        {
            told = true;
            std::fprintf(stderr, "%s\n",
                         loss == DisplayLoss::ConnectionBroken
                             ? "The connection to the display ended: the game saves and ends."
                             : "Another program destroyed the game's window: the game saves and ends.");
        }
    }
}

void PumpSdl()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0)
        HandleSdlEvent(event);
    CloseLostWindows(State());
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (window != nullptr && msg.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

void NoteKeyState(const MSG& msg)
{
    // Mouse messages carry the buttons held in the low word of wParam, and GetKeyState answers
    // for the buttons as for keys.
    if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MOUSEWHEEL)
    {
        const WPARAM flags = msg.wParam & 0xFFFF;
        State().keys[VK_LBUTTON] = (flags & MK_LBUTTON) != 0;
        State().keys[VK_RBUTTON] = (flags & MK_RBUTTON) != 0;
        State().keys[VK_MBUTTON] = (flags & MK_MBUTTON) != 0;
        return;
    }
    if (msg.wParam >= kKeyStates)
        return;
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
        State().keys[msg.wParam] = true;
    else if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP)
        State().keys[msg.wParam] = false;
}

MSG MakeMessage(HWND window, UINT message, WPARAM wParam)
{
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.time = GetTickCount();
    msg.pt = {State().cursorX.load(), State().cursorY.load()};
    return msg;
}

// WM_PAINT for a window that needs it, then WM_TIMER for a timer that is due.
bool MakeLowPriorityMessage(MSG* out, HWND window, UINT filterMin, UINT filterMax, bool remove)
{
    WindowState& state = State();
    for (HWND candidate : state.windows)
    {
        auto object = Find(candidate);
        if (!object || !object->needsPaint || !object->visible)
            continue;
        MSG msg = MakeMessage(candidate, WM_PAINT, 0);
        if (Matches(msg, window, filterMin, filterMax))
        {
            *out = msg;
            return true;
        }
    }
    const DWORD now = timeGetTime();
    for (Timer& timer : state.timers)
    {
        if (static_cast<std::int32_t>(now - timer.due) < 0)
            continue;
        MSG msg = MakeMessage(timer.window, WM_TIMER, timer.id);
        if (!Matches(msg, window, filterMin, filterMax))
            continue;
        if (remove)
            timer.due = now + timer.period;
        *out = msg;
        return true;
    }
    return false;
}

bool IsFullScreenStyle(DWORD style, DWORD exStyle)
{
    return (style & WS_POPUP) != 0 && (style & WS_CAPTION) == 0 && (exStyle & WS_EX_TOPMOST) != 0;
}

// Registered messages that other processes of the user broadcast reach every top-level window,
// under this process's id of the name; a name this process never registered means nothing here.
void PostChannelMessages(WindowState& state)
{
    ChannelMessage message;
    while (ReceiveChannelMessage(&message))
    {
        auto found = state.registeredMessages.find(LowerCase(message.name));
        if (found == state.registeredMessages.end())
            continue;
        for (HWND each : state.windows)
            Post(each, found->second, message.wParam, message.lParam);
    }
}

} // namespace

// ---- Video ----

bool EnsureVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return true;
    if (IsHeadless())
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    // A click that activates the window is also a click, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        return true;
    // No usable display: carry on without showing anything.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

SDL_Window* GetSdlWindow(HWND window)
{
    auto object = Find(window);
    return object ? Live(*object) : nullptr;
}

// ---- Classes and windows ----

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass)
{
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr ||
        windowClass->lpfnWndProc == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WindowState& state = State();
    std::u16string key = LowerCase(windowClass->lpszClassName);
    if (state.classes.count(key) != 0)
    {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    state.classes[key] =
        WindowClass{windowClass->lpszClassName, windowClass->style, windowClass->lpfnWndProc};
    return static_cast<ATOM>(state.classes.size());
}

BOOL UnregisterClassW(const char16_t* className, HINSTANCE)
{
    if (className == nullptr)
        return FALSE;
    return State().classes.erase(LowerCase(className)) != 0 ? TRUE : FALSE;
}

HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* title, DWORD style, int x,
                     int y, int width, int height, HWND /*parent*/, HANDLE /*menu*/, HINSTANCE /*instance*/,
                     void* param)
{
    WindowState& state = State();
    auto found = className != nullptr ? state.classes.find(LowerCase(className)) : state.classes.end();
    if (found == state.classes.end())
    {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }

    auto object = std::make_shared<WindowObject>();
    object->procedure = found->second.procedure;
    object->classStyle = found->second.style;
    object->style = style;
    object->exStyle = exStyle;
    object->title = title != nullptr ? title : u"";
    object->x = x;
    object->y = y;
    object->width = width;
    object->height = height;

    if (width > 0 && height > 0)
    {
        if (!EnsureVideo())
        {
            SetLastError(ERROR_NOT_SUPPORTED);
            return nullptr;
        }
        object->fullScreen = IsFullScreenStyle(style, exStyle);
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (object->fullScreen)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // A full-screen window is made as big as the desktop: without a window manager, nobody
        // else gives it that size, and SDL would take the desktop's size for it all the same.
        const int sdlWidth = object->fullScreen ? GetSystemMetrics(SM_CXSCREEN) : width;
        const int sdlHeight = object->fullScreen ? GetSystemMetrics(SM_CYSCREEN) : height;
        object->sdl = SDL_CreateWindow(Utf16ToUtf8(object->title).c_str(), object->fullScreen ? 0 : x,
                                       object->fullScreen ? 0 : y, sdlWidth, sdlHeight, flags);
        if (object->sdl == nullptr)
        {
            SetLastError(ERROR_NOT_SUPPORTED);
            return nullptr;
        }
        if (!IsHeadless())
            WatchDisplay(object->sdl);
    }

    HWND window = reinterpret_cast<HWND>(RegisterHandle(object));
    object->handle = window;
    state.windows.push_back(window);
    StoreClientArea(*object);

    if (SendMessageW(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1)
    {
        DestroyWindow(window);
        return nullptr;
    }
    if ((style & WS_VISIBLE) != 0)
    {
        object->style &= ~WS_VISIBLE;
        ShowWindow(window, SW_SHOW);
    }
    return window;
}

BOOL DestroyWindow(HWND window)
{
    auto object = Find(window);
    if (!object)
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    WindowState& state = State();
    SendMessageW(window, WM_DESTROY, 0, 0);
    if (state.active == window)
        state.active = nullptr;
    if (state.capture == window)
        state.capture = nullptr;
    if (state.mouseWindow == window)
        state.mouseWindow = nullptr;
    state.windows.erase(std::remove(state.windows.begin(), state.windows.end(), window), state.windows.end());
    state.timers.erase(std::remove_if(state.timers.begin(), state.timers.end(),
                                      [window](const Timer& t) { return t.window == window; }),
                       state.timers.end());
    state.queue.erase(std::remove_if(state.queue.begin(), state.queue.end(),
                                     [window](const MSG& m) { return m.hwnd == window; }),
                      state.queue.end());
    if (object->sdl != nullptr)
    {
        SetMessageBoxParentWindow(nullptr);
        ReleasePresentation(window);
        // SDL waits for the display to confirm that a window it destroys is hidden, which a
        // lost display never does: a lost window is left to the end of the process.
        ForgetWatchedWindow(object->sdl);
        if (!object->lost)
            SDL_DestroyWindow(object->sdl);
        object->sdl = nullptr;
    }
    RemoveDisplayWindow(window);
    ReleaseHandle(reinterpret_cast<HANDLE>(window));
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return Find(window) ? TRUE : FALSE;
}

BOOL EnumWindows(WNDENUMPROC procedure, LPARAM param)
{
    if (procedure == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<HWND> windows = State().windows;
    for (HWND window : windows)
    {
        if (Find(window) && procedure(window, param) == FALSE)
            break;
    }
    return TRUE;
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/)
{
    auto object = Find(window);
    if (!object)
        return 0;
    switch (message)
    {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT:
        object->needsPaint = false;
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4)
            SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & kSysCommandMask) == SC_CLOSE)
            SendMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return 0;
    }
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value)
{
    auto object = Find(window);
    if (!object || index != GWLP_USERDATA)
    {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR old = object->userData;
    object->userData = value;
    return old;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index)
{
    auto object = Find(window);
    if (!object || index != GWLP_USERDATA)
        return 0;
    return object->userData;
}

BOOL ShowWindow(HWND window, int command)
{
    auto object = Find(window);
    if (!object)
        return FALSE;
    const BOOL wasVisible = object->visible ? TRUE : FALSE;
    switch (command)
    {
    case SW_HIDE:
        if (Live(*object) != nullptr)
            SDL_HideWindow(object->sdl);
        object->visible = false;
        if (State().active == window)
            Activate(nullptr);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        if (Live(*object) != nullptr)
        {
            SDL_ShowWindow(object->sdl);
            SDL_MinimizeWindow(object->sdl);
        }
        object->visible = true;
        if (!object->minimized)
        {
            object->minimized = true;
            Post(window, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        if (State().active == window)
            Activate(nullptr);
        break;
    default: {
        const bool activate = command != SW_SHOWNOACTIVATE;
        if (Live(*object) != nullptr)
        {
            SDL_ShowWindow(object->sdl);
            if (object->minimized)
                SDL_RestoreWindow(object->sdl);
            SetMessageBoxParentWindow(object->sdl);
            StoreClientArea(*object);
        }
        object->visible = true;
        object->needsPaint = true;
        if (object->minimized)
        {
            object->minimized = false;
            Post(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(object->width, object->height));
        }
        if (activate)
            Activate(window);
        break;
    }
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND window)
{
    auto object = Find(window);
    return object && object->visible ? TRUE : FALSE;
}

BOOL IsIconic(HWND window)
{
    auto object = Find(window);
    return object && object->minimized ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND window, const char16_t* text)
{
    auto object = Find(window);
    if (!object)
        return FALSE;
    object->title = text != nullptr ? text : u"";
    if (Live(*object) != nullptr)
        SDL_SetWindowTitle(object->sdl, Utf16ToUtf8(object->title).c_str());
    return TRUE;
}

std::u16string GetWindowTextW(HWND window)
{
    auto object = Find(window);
    return object ? object->title : std::u16string();
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    auto object = Find(window);
    if (!object)
        return FALSE;
    const bool moved = !object->fullScreen && (object->x != x || object->y != y);
    const bool sized = object->width != width || object->height != height;
    if (Live(*object) != nullptr && !object->fullScreen)
    {
        SDL_SetWindowPosition(object->sdl, x, y);
        SDL_SetWindowSize(object->sdl, width, height);
    }
    // A full-screen window keeps covering the desktop at its corner: only the size of the
    // client area that it shows scaled changes.
    if (!object->fullScreen)
    {
        object->x = x;
        object->y = y;
    }
    object->width = width;
    object->height = height;
    Register(*object);
    if (repaint)
        object->needsPaint = true;
    if (moved)
        SendMessageW(window, WM_MOVE, 0, MAKELPARAM(x, y));
    if (sized)
        SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    return TRUE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    auto object = Find(window);
    if (!object || placement == nullptr)
        return FALSE;
    placement->flags = 0;
    placement->showCmd = object->minimized   ? SW_SHOWMINIMIZED
                         : object->maximized ? SW_SHOWMAXIMIZED
                                             : SW_SHOWNORMAL;
    placement->rcNormalPosition = {object->x, object->y, object->x + object->width,
                                   object->y + object->height};
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    auto object = Find(window);
    if (!object || rect == nullptr)
        return FALSE;
    *rect = {0, 0, object->width, object->height};
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    auto object = Find(window);
    if (!object || rect == nullptr)
        return FALSE;
    *rect = {object->x, object->y, object->x + object->width, object->y + object->height};
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    if (point == nullptr || !Find(window))
        return FALSE;
    DisplayWindow info = GetDisplayWindow(window);
    point->x -= info.clientX;
    point->y -= info.clientY;
    return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD, BOOL)
{
    return rect != nullptr ? TRUE : FALSE;
}

// ---- Activation, capture, pointer, keys ----

HWND GetActiveWindow()
{
    return State().active;
}

HWND GetForegroundWindow()
{
    return State().active;
}

BOOL SetForegroundWindow(HWND window)
{
    auto object = Find(window);
    if (!object)
        return FALSE;
    TakeFocus(*object);
    return TRUE;
}

HWND SetActiveWindow(HWND window)
{
    HWND old = State().active;
    if (Find(window))
        Activate(window);
    return old;
}

HWND SetCapture(HWND window)
{
    HWND old = State().capture;
    State().capture = Find(window) ? window : nullptr;
    return old;
}

BOOL ReleaseCapture()
{
    State().capture = nullptr;
    return TRUE;
}

HWND GetCapture()
{
    return State().capture;
}

BOOL GetCursorPos(POINT* point)
{
    if (point == nullptr)
        return FALSE;
    point->x = State().cursorX;
    point->y = State().cursorY;
    return TRUE;
}

HWND WindowFromPoint(POINT point)
{
    WindowState& state = State();
    auto object = Find(state.mouseWindow);
    if (!object || !object->visible)
        return nullptr;
    const POINT origin = DesktopOrigin(*object);
    const int left = origin.x;
    const int top = origin.y;
    if (point.x < left || point.y < top || point.x >= left + object->width || point.y >= top + object->height)
        return nullptr;
    return state.mouseWindow;
}

SHORT GetKeyState(int virtualKey)
{
    if (virtualKey < 0 || virtualKey >= kKeyStates)
        return 0;
    return State().keys[static_cast<std::size_t>(virtualKey)] ? kKeyDownState : 0;
}

BOOL MessageBeep(UINT)
{
    return TRUE;
}

// ---- Messages ----

UINT RegisterWindowMessageW(const char16_t* name)
{
    if (name == nullptr || *name == 0)
        return 0;
    WindowState& state = State();
    std::u16string key = LowerCase(name);
    auto found = state.registeredMessages.find(key);
    if (found != state.registeredMessages.end())
        return found->second;
    UINT id = state.nextRegisteredMessage++;
    state.registeredMessages[key] = id;
    // Other processes of the user reach this one with the message through its channel; without
    // one the message still works inside the process.
    OpenMessageChannel(name);
    return id;
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window == HWND_BROADCAST)
    {
        for (HWND each : State().windows)
            Post(each, message, wParam, lParam);
        if (message >= kFirstRegisteredMessage)
        {
            for (const auto& [name, id] : State().registeredMessages)
            {
                if (id == message)
                    SendToMessageChannels(name, wParam, lParam);
            }
        }
        return TRUE;
    }
    if (!Find(window))
    {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Post(window, message, wParam, lParam);
    return TRUE;
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto object = Find(window);
    if (!object)
        return 0;
    return CallWindowProcW(object->procedure, window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode)
{
    State().quitPosted = true;
    State().quitCode = exitCode;
}

BOOL PeekMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (message == nullptr)
        return FALSE;
    PumpSdl();
    WindowState& state = State();
    PostChannelMessages(state);
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    for (auto it = state.queue.begin(); it != state.queue.end(); ++it)
    {
        if (!Matches(*it, window, filterMin, filterMax))
            continue;
        *message = *it;
        if (remove)
        {
            state.queue.erase(it);
            NoteKeyState(*message);
        }
        return TRUE;
    }
    if (state.quitPosted && window == nullptr)
    {
        *message = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(state.quitCode));
        if (remove)
            state.quitPosted = false;
        return TRUE;
    }
    return MakeLowPriorityMessage(message, window, filterMin, filterMax, remove) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* message)
{
    if (message == nullptr)
        return FALSE;
    MSG character;
    const bool ctrl = (GetKeyState(static_cast<int>(VK_CONTROL)) & kKeyDownState) != 0;
    const bool alt = (GetKeyState(static_cast<int>(VK_MENU)) & kKeyDownState) != 0;
    if (!CharacterForKey(*message, ctrl, alt, &character))
        return FALSE;
    State().queue.push_back(character);
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* message)
{
    if (message == nullptr || message->hwnd == nullptr)
        return 0;
    return SendMessageW(message->hwnd, message->message, message->wParam, message->lParam);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs, void* /*procedure*/)
{
    if (!Find(window) || id == 0)
        return 0;
    WindowState& state = State();
    const DWORD due = timeGetTime() + periodMs;
    for (Timer& timer : state.timers)
    {
        if (timer.window == window && timer.id == id)
        {
            timer.period = periodMs;
            timer.due = due;
            return id;
        }
    }
    state.timers.push_back(Timer{window, id, periodMs, due});
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    WindowState& state = State();
    auto before = state.timers.size();
    state.timers.erase(std::remove_if(state.timers.begin(), state.timers.end(),
                                      [&](const Timer& t) { return t.window == window && t.id == id; }),
                       state.timers.end());
    return state.timers.size() != before ? TRUE : FALSE;
}

HANDLE BeginPaint(HWND window, PAINTSTRUCT* paint)
{
    auto object = Find(window);
    if (!object)
        return nullptr;
    object->needsPaint = false;
    if (paint != nullptr)
    {
        paint->hdc = reinterpret_cast<HANDLE>(window);
        paint->fErase = FALSE;
        paint->rcPaint = {0, 0, object->width, object->height};
    }
    return reinterpret_cast<HANDLE>(window);
}

BOOL EndPaint(HWND window, const PAINTSTRUCT*)
{
    return Find(window) ? TRUE : FALSE;
}

BOOL InvalidateRect(HWND window, const RECT*, BOOL)
{
    auto object = Find(window);
    if (!object)
        return FALSE;
    object->needsPaint = true;
    return TRUE;
}

// ---- The screen ----

BOOL SystemParametersInfoA(UINT action, UINT, void* value, UINT)
{
    if (value == nullptr)
        return FALSE;
    const ScreenSaverSettings& saver = State().screenSaver;
    switch (action)
    {
    case SPI_GETWORKAREA: {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SDL_Rect bounds;
        if (!IsHeadless() && EnsureVideo() && SDL_GetDisplayUsableBounds(0, &bounds) == 0)
            area = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        *static_cast<RECT*>(value) = area;
        return TRUE;
    }
    case SPI_GETSCREENSAVETIMEOUT:
        *static_cast<int*>(value) = saver.timeoutSeconds;
        return TRUE;
    case SPI_GETSCREENSAVEACTIVE:
        *static_cast<BOOL*>(value) = saver.active ? TRUE : FALSE;
        return TRUE;
    case SPI_GETSCREENSAVERRUNNING:
        *static_cast<BOOL*>(value) = saver.running ? TRUE : FALSE;
        return TRUE;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

void SetScreenSaverSettings(bool active, int timeoutSeconds, bool running)
{
    State().screenSaver = ScreenSaverSettings{active, timeoutSeconds, running};
}

BOOL GetLastInputInfo(LASTINPUTINFO* info)
{
    if (info == nullptr)
        return FALSE;
    info->dwTime = State().lastInputTick;
    return TRUE;
}

BOOL EnumDisplaySettingsA(const char*, DWORD modeNumber, DEVMODEA* mode)
{
    if (mode == nullptr || modeNumber != ENUM_CURRENT_SETTINGS)
        return FALSE;
    DesktopMode desktop = GetDesktopMode();
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode->dmBitsPerPel = static_cast<DWORD>(desktop.bitsPerPixel);
    mode->dmPelsWidth = static_cast<DWORD>(desktop.width);
    mode->dmPelsHeight = static_cast<DWORD>(desktop.height);
    mode->dmDisplayFrequency = static_cast<DWORD>(desktop.refreshRate);
    return TRUE;
}

LONG ChangeDisplaySettingsA(DEVMODEA*, DWORD)
{
    return DISP_CHANGE_SUCCESSFUL;
}

} // namespace Platform
