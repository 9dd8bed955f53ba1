// Xlib's error handlers over SDL's X11 video driver.
#include "platform/window/DisplayLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <algorithm>
#include <vector>

namespace Platform
{

namespace
{

struct Watch
{
    XErrorHandler previous = nullptr; // SDL's, which ends the process on any other error
    std::vector<Display*> displays;
    // SDL makes a window's X window anew when a renderer needs another kind: the SDL windows are
    // kept, and asked for their X window when an error comes. The X windows of SDL windows that
    // the program destroyed are kept too: a request that SDL made for one reports its error later.
    std::vector<SDL_Window*> windows;
    std::vector<XID> pastWindows;
    std::vector<XID> destroyed;
    bool connectionBroken = false;
};

Watch& TheWatch()
{
    static auto* watch = new Watch;
    return *watch;
}

bool Holds(const std::vector<XID>& ids, XID id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// SDL only reads what it keeps of the window here: no request goes to the display.
bool X11Info(SDL_Window* window, SDL_SysWMinfo* info)
{
    SDL_VERSION(&info->version);
    return window != nullptr && SDL_GetWindowWMInfo(window, info) == SDL_TRUE && info->subsystem == SDL_SYSWM_X11;
}

bool IsWatchedWindow(XID id)
{
    Watch& watch = TheWatch();
    if (Holds(watch.pastWindows, id))
        return true;
    for (SDL_Window* window : watch.windows)
    {
        SDL_SysWMinfo info;
        if (X11Info(window, &info) && info.info.x11.window == id)
            return true;
    }
    return false;
}

int OnXError(Display* display, XErrorEvent* error)
{
    Watch& watch = TheWatch();
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) && IsWatchedWindow(error->resourceid))
    {
        if (!Holds(watch.destroyed, error->resourceid))
            watch.destroyed.push_back(error->resourceid);
        return 0;
    }
    // Giving the focus to a window that stopped being shown on the way changes nothing.
    if (error->error_code == BadMatch && error->request_code == X_SetInputFocus)
        return 0;
    return watch.previous != nullptr ? watch.previous(display, error) : 0;
}

// Xlib's own handler writes an X error message, and its exit handler ends the process; the
// window stand-in ends the program in order instead.
int OnIOError(Display*)
{
    TheWatch().connectionBroken = true;
    return 0;
}

void OnIOErrorExit(Display*, void*)
{
    TheWatch().connectionBroken = true;
}

} // namespace

void WatchDisplay(SDL_Window* window)
{
    SDL_SysWMinfo info;
    if (!X11Info(window, &info))
        return;
    Watch& watch = TheWatch();
    // SDL sets its own handler when its video starts, again after each restart: ours goes over
    // whichever is there and passes on what it does not take.
    XErrorHandler current = XSetErrorHandler(OnXError);
    if (current != OnXError)
        watch.previous = current;
    XSetIOErrorHandler(OnIOError);
    Display* display = info.info.x11.display;
    if (std::find(watch.displays.begin(), watch.displays.end(), display) == watch.displays.end())
    {
        XSetIOErrorExitHandler(display, OnIOErrorExit, nullptr);
        watch.displays.push_back(display);
    }
    if (std::find(watch.windows.begin(), watch.windows.end(), window) == watch.windows.end())
        watch.windows.push_back(window);
}

void ForgetWatchedWindow(SDL_Window* window)
{
    Watch& watch = TheWatch();
    auto found = std::find(watch.windows.begin(), watch.windows.end(), window);
    if (found == watch.windows.end())
        return;
    SDL_SysWMinfo info;
    if (X11Info(window, &info))
        watch.pastWindows.push_back(info.info.x11.window);
    watch.windows.erase(found);
}

DisplayLoss WatchedWindowLoss(SDL_Window* window)
{
    Watch& watch = TheWatch();
    if (watch.connectionBroken)
        return DisplayLoss::ConnectionBroken;
    if (watch.destroyed.empty())
        return DisplayLoss::Intact;
    SDL_SysWMinfo info;
    if (X11Info(window, &info) && Holds(watch.destroyed, info.info.x11.window))
        return DisplayLoss::WindowDestroyed;
    return DisplayLoss::Intact;
}

} // namespace Platform
