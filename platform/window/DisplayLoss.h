// The loss of the display under the program's windows. On an X display, Xlib ends the process at
// once when the connection breaks (the server ends, or another client kills the program's
// connection, as xkill does) and when a request names a window that another client destroyed;
// the program would end without saving. Here both are noted instead, and the window stand-in
// asks the program to end as the system does (WM_CLOSE), so that it saves and ends normally.
// Requests that go to a lost connection afterwards do nothing. Other X errors are Xlib's and
// SDL's as before, but for a focus request that finds its window no longer shown, which does
// nothing. No other video driver is watched.
//
// Only the main thread, which talks to SDL, calls these.
#pragma once

struct SDL_Window;

namespace Platform
{

// Watches the display of the SDL window and the window itself.
void WatchDisplay(SDL_Window* window);
// Before the program destroys the SDL window.
void ForgetWatchedWindow(SDL_Window* window);

enum class DisplayLoss
{
    Intact,
    ConnectionBroken, // every window of the program is gone
    WindowDestroyed,  // another client destroyed this window
};
// What has become of the watched window's display.
DisplayLoss WatchedWindowLoss(SDL_Window* window);

} // namespace Platform
