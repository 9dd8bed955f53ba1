// The desktop's mode and the windows on it.
#include "platform/window/Desktop.h"

#include "platform/window/MessageBox.h"

#include <SDL.h>

#include <map>
#include <mutex>
#include <optional>

namespace Platform
{

namespace
{

// One mutex guards both the mode and the window registry. It is not recursive, so a function that
// holds it must not call another one here that takes it.
struct DesktopState
{
    std::mutex mutex;
    std::optional<DesktopMode> chosen; // set by a test, or read from SDL once
    std::map<HWND, DisplayWindow> windows;
};

// The state is made on first use and never deleted, so a call that comes while static objects are
// being destroyed still finds a live mutex and map.
DesktopState& TheDesktop()
{
    static DesktopState* state = new DesktopState;
    return *state;
}

// The first display's mode as SDL reports it; nothing when SDL's video is not running.
std::optional<DesktopMode> ModeFromSdl()
{
    if (IsHeadless() || SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return std::nullopt;
    SDL_DisplayMode sdlMode{};
    if (SDL_GetDesktopDisplayMode(0, &sdlMode) != 0)
        return std::nullopt;
    // Whatever SDL cannot tell keeps DesktopMode's defaults: a pixel format without masks leaves
    // 32 bits and the 8-8-8 masks in place.
    DesktopMode mode;
    mode.width = sdlMode.w;
    mode.height = sdlMode.h;
    mode.refreshRate = sdlMode.refresh_rate;
    int bits = 0;
    Uint32 red = 0, green = 0, blue = 0, alpha = 0;
    if (SDL_PixelFormatEnumToMasks(sdlMode.format, &bits, &red, &green, &blue, &alpha) == SDL_TRUE)
    {
        // SDL counts the bits that carry colour; a 4-byte pixel with 24 of them is a 32-bit mode.
        mode.bitsPerPixel = SDL_BYTESPERPIXEL(sdlMode.format) * 8;
        mode.redMask = red;
        mode.greenMask = green;
        mode.blueMask = blue;
    }
    return mode;
}

} // namespace

DesktopMode GetDesktopMode()
{
    DesktopState& state = TheDesktop();
    std::lock_guard lock(state.mutex);
    if (!state.chosen)
    {
        std::optional<DesktopMode> fromSdl = ModeFromSdl();
        // The default is answered but not stored, so a call made before SDL's video starts does
        // not keep a later one from reading the real mode. A mode once stored stays until
        // SetDesktopMode or ResetDesktopMode.
        if (!fromSdl)
            return DesktopMode();
        state.chosen = fromSdl;
    }
    return *state.chosen;
}

void SetDesktopMode(const DesktopMode& mode)
{
    DesktopState& state = TheDesktop();
    std::lock_guard lock(state.mutex);
    state.chosen = mode;
}

void ResetDesktopMode()
{
    DesktopState& state = TheDesktop();
    std::lock_guard lock(state.mutex);
    state.chosen.reset();
}

int GetSystemMetrics(int index)
{
    DesktopMode mode = GetDesktopMode();
    switch (index)
    {
    case SM_CXSCREEN:
        return mode.width;
    case SM_CYSCREEN:
        return mode.height;
    default:
        return 0;
    }
}

void SetDisplayWindow(HWND window, const DisplayWindow& info)
{
    DesktopState& state = TheDesktop();
    std::lock_guard lock(state.mutex);
    state.windows[window] = info;
}

void RemoveDisplayWindow(HWND window)
{
    DesktopState& state = TheDesktop();
    std::lock_guard lock(state.mutex);
    state.windows.erase(window);
}

DisplayWindow GetDisplayWindow(HWND window)
{
    DesktopState& state = TheDesktop();
    {
        // The lock ends with this block, because GetDesktopMode below takes the same mutex and
        // would wait for itself forever.
        std::lock_guard lock(state.mutex);
        auto it = state.windows.find(window);
        if (it != state.windows.end())
            return it->second;
    }
    DesktopMode mode = GetDesktopMode();
    DisplayWindow whole;
    whole.clientWidth = mode.width;
    whole.clientHeight = mode.height;
    return whole;
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    if (point == nullptr)
        return FALSE;
    // A client area at (100, 50) turns the point (10, 20) into (110, 70). An unregistered window
    // has its origin at (0, 0), so the point stays as it is.
    DisplayWindow info = GetDisplayWindow(window);
    point->x += info.clientX;
    point->y += info.clientY;
    return TRUE;
}

} // namespace Platform
