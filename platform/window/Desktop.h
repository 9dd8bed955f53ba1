// The desktop the program is shown on: its display mode (size, depth, channel masks, refresh
// rate) and the places of the program's windows on it. The display stand-in reads both: a
// windowed primary surface is the whole desktop in the desktop's format, and a window's frame
// is the part of it under the window's client area.
//
// Headless (IsHeadless) the desktop is a fixed 1024 x 768 32-bit 8-8-8 desktop at 60 Hz unless
// a test sets another; with a video driver that SDL has started, the first display's mode is
// read once from SDL. The window layer registers each window it makes, with its SDL window;
// a window it has not registered has its client area at the desktop's origin and no SDL window.
#pragma once

#include "platform/system/WinTypes.h"

namespace Platform
{

struct DesktopMode
{
    int width = 1024;
    int height = 768;
    int bitsPerPixel = 32;
    DWORD redMask = 0xFF0000;
    DWORD greenMask = 0xFF00;
    DWORD blueMask = 0xFF;
    int refreshRate = 60; // Hz; 0 when the monitor does not report one
};

DesktopMode GetDesktopMode();
// Replaces the desktop's mode (tests choose depth and channel order with it).
void SetDesktopMode(const DesktopMode& mode);
// Back to the default: the built-in headless desktop, or SDL's.
void ResetDesktopMode();

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
// The desktop's width and height; 0 for every other index.
int GetSystemMetrics(int index);

// What the display needs of a window.
struct DisplayWindow
{
    int clientX = 0; // the client area's top-left corner on the desktop
    int clientY = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    void* sdlWindow = nullptr; // the SDL_Window that shows the frames; null headless
};

// Registers a window or updates what is known of it.
void SetDisplayWindow(HWND window, const DisplayWindow& info);
void RemoveDisplayWindow(HWND window);
// What is registered for the window; an unregistered one gets a client area of the whole
// desktop at its origin.
DisplayWindow GetDisplayWindow(HWND window);
// Moves a point of the window's client area into desktop coordinates.
BOOL ClientToScreen(HWND window, POINT* point);

} // namespace Platform
