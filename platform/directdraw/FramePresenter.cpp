// The last presented frame, and its upload to the window's SDL renderer.
#include "platform/directdraw/FramePresenter.h"

#include "platform/window/Desktop.h"
#include "platform/window/MessageBox.h"

#include <SDL.h>

#include <map>
#include <mutex>
#include <string_view>

namespace Platform
{

namespace
{

// One renderer and streaming texture per SDL window that has shown a frame.
struct WindowOutput
{
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureWidth = 0;
    int textureHeight = 0;
    // SDL's own software renderer draws into the window's surface, which keeps what was shown
    // between presentations: a frame that changed in part is shown by that part alone.
    bool software = false;
    // The frame the texture and the window hold (0 for none), and where it stands.
    int shownCount = 0;
    FramePlace shownPlace;
    int shownOutputWidth = 0;
    int shownOutputHeight = 0;
};

struct FrameSize
{
    int width = 0;
    int height = 0;
};

struct Presenter
{
    std::mutex mutex;
    PresentedFrame last;
    std::vector<std::uint32_t> spare; // the storage of the frame before last, still holding it
    int spareCount = 0;
    // The size of the last frame shown in each window, which the pointer is mapped into; kept
    // headless too, where no output exists.
    std::map<HWND, FrameSize> shownSizes;
    // Touched only on the presenting thread.
    std::map<HWND, WindowOutput> outputs;
};

Presenter& ThePresenter()
{
    static auto* presenter = new Presenter;
    return *presenter;
}

void DestroyOutput(WindowOutput& output)
{
    if (output.texture != nullptr)
        SDL_DestroyTexture(output.texture);
    if (output.renderer != nullptr)
        SDL_DestroyRenderer(output.renderer);
    output = WindowOutput();
}

void Upload(HWND window, SDL_Window* sdlWindow, const PresentedFrame& frame, const FramePart* changed)
{
    Presenter& presenter = ThePresenter();
    WindowOutput& output = presenter.outputs[window];
    if (output.window != sdlWindow)
        DestroyOutput(output);
    output.window = sdlWindow;
    if (output.renderer == nullptr)
    {
        // A frame is one picture scaled into the window: SDL's own software renderer shows it
        // through the window's own surface without loading a GL stack (tens of megabytes, and
        // a shader compiler on X servers without a GPU). SDL_RENDER_DRIVER and
        // SDL_FRAMEBUFFER_ACCELERATION in the environment still choose otherwise.
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
        output.renderer = SDL_CreateRenderer(sdlWindow, -1, 0);
        if (output.renderer == nullptr)
            return;
        SDL_RendererInfo info;
        output.software = SDL_GetRendererInfo(output.renderer, &info) == 0 && info.name != nullptr &&
                          std::string_view(info.name) == "software";
        output.shownCount = 0;
    }
    if (output.texture == nullptr || output.textureWidth != frame.width ||
        output.textureHeight != frame.height)
    {
        if (output.texture != nullptr)
            SDL_DestroyTexture(output.texture);
        output.texture = SDL_CreateTexture(output.renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
        output.textureWidth = frame.width;
        output.textureHeight = frame.height;
        output.shownCount = 0;
        if (output.texture == nullptr)
            return;
        // A frame scaled to a bigger or smaller window is smoothed rather than repeated pixel by
        // pixel, which would make its lines and letters uneven; shown at its own size it is the
        // same either way.
        SDL_SetTextureScaleMode(output.texture, SDL_ScaleModeLinear);
    }
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(output.renderer, &outputWidth, &outputHeight);
    const FramePlace placed = PlaceFrame(frame.width, frame.height, outputWidth, outputHeight);
    // Shown at its own size, where the window holds the frame before, only the part that
    // changed is uploaded and copied; a scaled frame's filter reaches across the part's edges.
    const bool partOnly = changed != nullptr && output.software && output.shownCount != 0 &&
                          frame.count == output.shownCount + 1 && placed.width == frame.width &&
                          placed.height == frame.height && outputWidth == output.shownOutputWidth &&
                          outputHeight == output.shownOutputHeight && placed.x == output.shownPlace.x &&
                          placed.y == output.shownPlace.y;
    output.shownCount = 0;
    if (partOnly)
    {
        if (changed->width > 0 && changed->height > 0)
        {
            const SDL_Rect part{changed->x, changed->y, changed->width, changed->height};
            const SDL_Rect to{placed.x + part.x, placed.y + part.y, part.w, part.h};
            SDL_UpdateTexture(output.texture, &part,
                              frame.pixels.data() + static_cast<std::size_t>(part.y) * frame.width + part.x,
                              frame.width * 4);
            SDL_RenderCopy(output.renderer, output.texture, &part, &to);
        }
    }
    else
    {
        SDL_UpdateTexture(output.texture, nullptr, frame.pixels.data(), frame.width * 4);
        const SDL_Rect place{placed.x, placed.y, placed.width, placed.height};
        SDL_SetRenderDrawColor(output.renderer, 0, 0, 0, 255);
        SDL_RenderClear(output.renderer);
        SDL_RenderCopy(output.renderer, output.texture, nullptr, &place);
    }
    SDL_RenderPresent(output.renderer);
    output.shownCount = frame.count;
    output.shownPlace = placed;
    output.shownOutputWidth = outputWidth;
    output.shownOutputHeight = outputHeight;
}

} // namespace

int ShowFrame(HWND window, PresentedFrame frame, const FramePart* changed)
{
    Presenter& presenter = ThePresenter();
    {
        std::lock_guard lock(presenter.mutex);
        frame.count = presenter.last.count + 1;
    }
    if (!IsHeadless() && frame.width > 0 && frame.height > 0)
    {
        auto* sdlWindow = static_cast<SDL_Window*>(GetDisplayWindow(window).sdlWindow);
        if (sdlWindow != nullptr)
            Upload(window, sdlWindow, frame, changed);
    }
    std::lock_guard lock(presenter.mutex);
    if (frame.width > 0 && frame.height > 0)
        presenter.shownSizes[window] = FrameSize{frame.width, frame.height};
    presenter.spare = std::move(presenter.last.pixels);
    presenter.spareCount = presenter.last.count;
    presenter.last = std::move(frame);
    return presenter.last.count;
}

std::vector<std::uint32_t> TakeFrameStorage(int* count)
{
    Presenter& presenter = ThePresenter();
    std::lock_guard lock(presenter.mutex);
    if (count != nullptr)
        *count = presenter.spare.empty() ? 0 : presenter.spareCount;
    presenter.spareCount = 0;
    return std::move(presenter.spare);
}

PresentedFrame GetLastPresentedFrame()
{
    Presenter& presenter = ThePresenter();
    std::lock_guard lock(presenter.mutex);
    return presenter.last;
}

void ReleasePresentation(HWND window)
{
    Presenter& presenter = ThePresenter();
    {
        std::lock_guard lock(presenter.mutex);
        presenter.shownSizes.erase(window);
    }
    auto it = presenter.outputs.find(window);
    if (it == presenter.outputs.end())
        return;
    // A window that no longer shows frames (its display lost it) has nothing left to let go on
    // the display: SDL is not asked.
    if (GetDisplayWindow(window).sdlWindow != nullptr)
        DestroyOutput(it->second);
    presenter.outputs.erase(it);
}

FramePlace PlaceFrame(int frameWidth, int frameHeight, int outputWidth, int outputHeight)
{
    if (frameWidth <= 0 || frameHeight <= 0)
        return FramePlace{0, 0, outputWidth, outputHeight};
    const long long scaledWidth = static_cast<long long>(outputHeight) * frameWidth / frameHeight;
    if (scaledWidth <= outputWidth)
        return FramePlace{static_cast<int>((outputWidth - scaledWidth) / 2), 0, static_cast<int>(scaledWidth),
                          outputHeight};
    const long long scaledHeight = static_cast<long long>(outputWidth) * frameHeight / frameWidth;
    return FramePlace{0, static_cast<int>((outputHeight - scaledHeight) / 2), outputWidth,
                      static_cast<int>(scaledHeight)};
}

POINT WindowPointToFrame(HWND window, int windowWidth, int windowHeight, POINT point)
{
    FrameSize frame;
    {
        Presenter& presenter = ThePresenter();
        std::lock_guard lock(presenter.mutex);
        auto it = presenter.shownSizes.find(window);
        if (it == presenter.shownSizes.end())
            return point;
        frame = it->second;
    }
    const FramePlace place = PlaceFrame(frame.width, frame.height, windowWidth, windowHeight);
    if (place.width <= 0 || place.height <= 0 || (place.width == frame.width && place.height == frame.height))
        return POINT{point.x - place.x, point.y - place.y};
    // Rounded down on both sides of the frame's corner, so that each frame pixel takes the
    // window points that show it and the bars map just outside.
    auto scale = [](long long offset, int frameSide, int placeSide) {
        const long long scaled = offset * frameSide;
        const long long quotient = scaled / placeSide;
        return static_cast<LONG>(scaled % placeSide < 0 ? quotient - 1 : quotient);
    };
    return POINT{scale(point.x - place.x, frame.width, place.width),
                 scale(point.y - place.y, frame.height, place.height)};
}

} // namespace Platform
