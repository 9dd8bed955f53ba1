// Windows and the thread's message queue, over SDL. A window class names a window procedure; a
// window of a class with a size gets an SDL window (hidden until it is shown), a window without
// one (an invisible helper window) gets none. SDL's events become queued messages (input
// through InputTranslator, window events as WM_ACTIVATEAPP, WM_SIZE, WM_MOVE, WM_CLOSE,
// WM_DISPLAYCHANGE); PeekMessage makes WM_TIMER for the windows' timers and WM_PAINT for
// windows that need painting, only while nothing else is queued, as Windows does.
//
// A popup window without a caption and with WS_EX_TOPMOST stands for a full-screen window:
// it becomes SDL's desktop full screen, made as big as the desktop, while its client area keeps
// the size it was made with, or that the display stand-in gives it with the display mode it
// sets, at the screen's corner. A client area is the program's size: a window that the desktop
// shows at another size (full screen, or resized from outside by a window manager) shows its
// frame scaled to fit, centred, and its pointer events count in the frame's pixels. A window
// frame has no size here: a window's outer rectangle is its client area.
//
// Every window is registered with the desktop (Desktop.h) with its client area and, when it is
// shown on a real display, its SDL window, which the display presents into.
//
// Only the main thread may call these functions (it is the only one that talks to SDL), except
// GetCursorPos and ScreenToClient, which read what the main thread last saw.
// Headless (IsHeadless), SDL's dummy driver is used: windows exist, nothing is shown, and no
// input arrives but what a test pushes.
#pragma once

#include "platform/window/Desktop.h"
#include "platform/window/WindowMessages.h"

#include <string>

struct SDL_Window;

namespace Platform
{

using ATOM = WORD;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using SHORT = std::int16_t;

// ---- Window classes and windows ----

// 0 when the class name is missing or already registered (ERROR_CLASS_ALREADY_EXISTS).
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);
BOOL UnregisterClassW(const char16_t* className, HINSTANCE instance);
// Sends WM_CREATE (lParam: the param) before it returns; a procedure answering -1 destroys the
// window and null comes back. A top-level window with a width and height gets an SDL window;
// WS_VISIBLE shows and activates it at once. Null for an unknown class.
HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HANDLE menu, HINSTANCE instance, void* param);
// Sends WM_DESTROY, then removes the window, its timers and its queued messages.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// Calls the procedure for every top-level window of this process, oldest first, until it
// answers FALSE (other processes' windows are out of reach). Windows made or destroyed by the
// procedure do not change the walk in progress.
using WNDENUMPROC = BOOL (*)(HWND window, LPARAM param);
BOOL EnumWindows(WNDENUMPROC procedure, LPARAM param);
// The default handling: WM_CLOSE destroys the window, Alt+F4 (WM_SYSKEYDOWN with VK_F4) closes
// it through WM_SYSCOMMAND SC_CLOSE, WM_PAINT validates the window; anything else answers 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// GWLP_USERDATA only; answers the previous value.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG_PTR GetWindowLongPtrW(HWND window, int index);

// SW_HIDE hides; SW_SHOW, SW_SHOWNORMAL and SW_RESTORE show and activate; SW_SHOWNOACTIVATE
// shows without activating; SW_MINIMIZE and SW_SHOWMINIMIZED minimise. Answers whether the
// window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL SetWindowTextW(HWND window, const char16_t* text);
std::u16string GetWindowTextW(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// showCmd is SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED or SW_SHOWNORMAL (also for a hidden window);
// rcNormalPosition is the window's rectangle on the screen.
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
// The inverse of ClientToScreen (Desktop.h), which knows every window this layer made.
BOOL ScreenToClient(HWND window, POINT* point);
// Leaves the rectangle as it is: window frames have no size here.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);

// ---- Activation, capture, pointer, keys ----

// The window that has the keyboard focus: activated by ShowWindow and SetForegroundWindow,
// and by SDL's focus events; null while another program has the focus. Each change of the
// active window posts WM_ACTIVATEAPP (wParam TRUE or FALSE) to the window concerned.
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND window);
HWND SetActiveWindow(HWND window);
// The capture is recorded; SDL keeps the pointer's events with the window while a button is
// held anyway.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
// The pointer in screen coordinates, as last seen in a window.
BOOL GetCursorPos(POINT* point);
// The window under the point: the shown window that the pointer is in, when the point lies in
// its client area; else null.
HWND WindowFromPoint(POINT point);
// The state of a key as of the last key message taken from the queue, and of a mouse button
// (VK_LBUTTON, VK_RBUTTON, VK_MBUTTON) as of the last mouse message: the high bit while it is
// down.
SHORT GetKeyState(int virtualKey);
inline constexpr SHORT kKeyDownState = static_cast<SHORT>(0x8000);
BOOL MessageBeep(UINT type);

// ---- Messages ----

// The same id for the same name (compared without regard to case) for the life of the
// process. Registering also opens the process's channel of the name (MessageChannel.h), through
// which the user's other processes broadcast it.
UINT RegisterWindowMessageW(const char16_t* name);
// HWND_BROADCAST posts to every top-level window of this process; a registered message goes
// to the user's other processes that registered its name too, where PeekMessageW posts it to
// each of their top-level windows under their own id of the name (another user's processes are
// out of reach). False for an unknown window.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Pumps SDL's events into the queue first. Filters: window (null: any), message range (0, 0:
// any).
BOOL PeekMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Adds the characters of CharacterForKey (InputTranslator.h) for key-down messages; the
// characters of typed text come from SDL's text input as WM_CHAR messages of their own.
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageW(const MSG* message);

// A timer posts WM_TIMER (wParam: the id) once its period has passed on the program's clock
// (Clock.h), only while no other message is queued; one at most waits at a time. Timer
// procedures are not supported: the message always comes. Answers the id, 0 for an unknown
// window or a zero id.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs, void* procedure);
BOOL KillTimer(HWND window, UINT_PTR id);

// WM_PAINT comes for a shown window after it was shown, exposed or invalidated; BeginPaint and
// EndPaint validate it. The device context handed out stands for the window; nothing draws
// through it.
HANDLE BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

// ---- The screen ----

inline constexpr UINT SPI_GETSCREENSAVETIMEOUT = 0x000E;
inline constexpr UINT SPI_GETSCREENSAVEACTIVE = 0x0010;
inline constexpr UINT SPI_GETWORKAREA = 0x0030;
inline constexpr UINT SPI_GETSCREENSAVERRUNNING = 0x0072;
// The work area (RECT) is the desktop less what the desktop keeps for itself (headless: the
// whole desktop). The screen
// saver's settings are this system's to keep: none is known here, so it is reported off unless
// a test set others (SetScreenSaverSettings). Other actions fail.
BOOL SystemParametersInfoA(UINT action, UINT param, void* value, UINT winIni);
void SetScreenSaverSettings(bool active, int timeoutSeconds, bool running);

struct LASTINPUTINFO
{
    UINT cbSize = sizeof(LASTINPUTINFO);
    DWORD dwTime = 0;
};
// The tick count of the last input that reached a window of this program.
BOOL GetLastInputInfo(LASTINPUTINFO* info);

// Display modes: the desktop's mode is the only one. A full-screen change to any mode is
// accepted and changes nothing (full-screen windows show on the desktop's mode, letterboxed).
inline constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;
inline constexpr DWORD CDS_FULLSCREEN = 0x00000004;
inline constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr LONG DISP_CHANGE_FAILED = -1;
inline constexpr DWORD DM_BITSPERPEL = 0x00040000;
inline constexpr DWORD DM_PELSWIDTH = 0x00080000;
inline constexpr DWORD DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;
struct DEVMODEA
{
    DWORD dmFields = 0;
    DWORD dmBitsPerPel = 0;
    DWORD dmPelsWidth = 0;
    DWORD dmPelsHeight = 0;
    DWORD dmDisplayFrequency = 0;
};
BOOL EnumDisplaySettingsA(const char* device, DWORD modeNumber, DEVMODEA* mode);
// A null mode restores the desktop's mode.
LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags);

// ---- For the display stand-in ----

// The SDL window of a window (null for one without, or an unknown handle).
SDL_Window* GetSdlWindow(HWND window);
// Makes sure SDL's video is running (the dummy driver when headless); false when it cannot
// start at all.
bool EnsureVideo();

} // namespace Platform
