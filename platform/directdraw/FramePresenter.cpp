// The last presented frame, and how the window is given it: onto its own surface, or through an
// SDL renderer that the environment asks for.
#include "platform/directdraw/FramePresenter.h"

#include "platform/direct3d/SceneBands.h"
#include "platform/directdraw/FrameScale.h"

#include "platform/window/Desktop.h"
#include "platform/window/MessageBox.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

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
    // The frame the window's surface holds (0 for none), and where it stands.
    int shownCount = 0;
    FramePlace shownPlace;
    int shownOutputWidth = 0;
    int shownOutputHeight = 0;
    // The window's own surface could not show frames: the renderer does.
    bool noSurface = false;
    // The rectangles of the surface updated last, kept for their storage.
    std::vector<SDL_Rect> shownRects;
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
    std::vector<FramePart> changedParts;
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

// The part of an output of outputSize pixels, showing a frame of frameSize pixels scaled to
// placeSize from placeAt on, that the frame's pixels [from, to) reach, filtered: each output
// pixel mixes the two frame pixels around its centre's place in the frame.
void ScaledReach(int frameSize, int placeAt, int placeSize, int from, int to, int& first, int& last)
{
    const long long scale = placeSize;
    // Output pixel X (from placeAt) samples the frame at (X + 1/2) frameSize / placeSize - 1/2,
    // reading the pixel below and the one above that.
    first = static_cast<int>(std::max<long long>(0, ((from - 1) * scale) / frameSize - 1));
    last = static_cast<int>(std::min<long long>(placeSize - 1, ((to + 1) * scale) / frameSize + 1));
    first += placeAt;
    last += placeAt;
}

// Scaled frames are cut into bands of this many output rows, on the drawing threads, where they
// cover at least kBandedPixels: below that, waking the threads costs more than it saves.
constexpr int kBandRows = 32;
constexpr long long kBandedPixels = 128 * 1024;

// The taps of the last frame and place sizes scaled, and the rows each thread scales across.
struct Scaler
{
    struct Slot
    {
        std::vector<std::uint32_t> rows[2];
    };

    void Prepare(int frameWidth, int frameHeight, int placeWidth, int placeHeight)
    {
        if (across.frameSide != frameWidth || across.placeSide != placeWidth)
        {
            across = MakeScaleTaps(frameWidth, placeWidth);
            slots.clear();
        }
        if (down.frameSide != frameHeight || down.placeSide != placeHeight)
            down = MakeScaleTaps(frameHeight, placeHeight);
    }

    void Slots(int threads)
    {
        while (static_cast<int>(slots.size()) < threads)
        {
            slots.emplace_back();
            for (auto& row : slots.back().rows)
                row.resize(across.Padded());
        }
    }

    std::mutex mutex;
    ScaleTaps across;
    ScaleTaps down;
    std::vector<Slot> slots;
};

Scaler& TheScaler()
{
    static auto* scaler = new Scaler;
    return *scaler;
}

// Whether the environment asks SDL for a renderer or a window surface of its own choice, which
// then shows the frames.
bool RendererAskedFor()
{
    for (const char* name : {"SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION"})
    {
        const char* value = SDL_getenv(name);
        if (value != nullptr && value[0] != '\0')
            return true;
    }
    return false;
}

// Shows the frame on the window's own surface: at its size, or scaled (FrameScale.h), between
// black bars, and only the parts that changed where the surface holds the frame before. False
// where the window has no such surface.
bool UploadToSurface(WindowOutput& output, SDL_Window* sdlWindow, const PresentedFrame& frame,
                     const std::vector<FramePart>* changed)
{
    // The surface is the X server's shared memory, not a texture of a GL stack.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
    if (surface == nullptr || surface->format->BytesPerPixel != 4 || surface->format->Rmask != 0xFF0000 ||
        surface->format->Gmask != 0xFF00 || surface->format->Bmask != 0xFF)
        return false;
    const FramePlace placed = PlaceFrame(frame.width, frame.height, surface->w, surface->h);
    if (placed.width <= 0 || placed.height <= 0)
        return true;
    const bool holdsLast = changed != nullptr && output.shownCount != 0 && frame.count == output.shownCount + 1 &&
                           surface->w == output.shownOutputWidth && surface->h == output.shownOutputHeight &&
                           placed.x == output.shownPlace.x && placed.y == output.shownPlace.y;
    output.shownCount = 0;
    const std::vector<FramePart> whole{FramePart{0, 0, frame.width, frame.height}};
    const std::vector<FramePart>& parts = holdsLast ? *changed : whole;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return true;
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    auto row = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(y) * surface->pitch);
    };
    if (!holdsLast)
    {
        // Only the bars are cleared: the frame covers the rest.
        for (int y = 0; y < surface->h; ++y)
        {
            if (y < placed.y || y >= placed.y + placed.height)
            {
                std::memset(row(y), 0, static_cast<std::size_t>(surface->w) * 4);
                continue;
            }
            std::memset(row(y), 0, static_cast<std::size_t>(placed.x) * 4);
            std::memset(row(y) + placed.x + placed.width, 0,
                        static_cast<std::size_t>(surface->w - placed.x - placed.width) * 4);
        }
    }
    std::vector<SDL_Rect>& shown = output.shownRects;
    shown.clear();
    for (const FramePart& part : parts)
    {
        if (part.width <= 0 || part.height <= 0)
            continue;
        if (placed.width == frame.width && placed.height == frame.height)
        {
            for (int y = part.y; y < part.y + part.height; ++y)
                std::memcpy(row(placed.y + y) + placed.x + part.x,
                            frame.pixels.data() + static_cast<std::size_t>(y) * frame.width + part.x,
                            static_cast<std::size_t>(part.width) * 4);
            shown.push_back(SDL_Rect{placed.x + part.x, placed.y + part.y, part.width, part.height});
        }
        else
        {
            const FramePart out =
                ScaleFramePart(frame, placed, part, reinterpret_cast<std::uint32_t*>(pixels), surface->pitch / 4);
            shown.push_back(SDL_Rect{out.x, out.y, out.width, out.height});
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (!holdsLast)
        SDL_UpdateWindowSurface(sdlWindow);
    else if (!shown.empty())
        SDL_UpdateWindowSurfaceRects(sdlWindow, shown.data(), static_cast<int>(shown.size()));
    output.shownCount = frame.count;
    output.shownPlace = placed;
    output.shownOutputWidth = surface->w;
    output.shownOutputHeight = surface->h;
    return true;
}

void Upload(HWND window, SDL_Window* sdlWindow, const PresentedFrame& frame, const std::vector<FramePart>* changed)
{
    Presenter& presenter = ThePresenter();
    WindowOutput& output = presenter.outputs[window];
    if (output.window != sdlWindow)
        DestroyOutput(output);
    output.window = sdlWindow;
    // Without a renderer asked for, the frame goes onto the window's own surface, which SDL
    // shows through the X server's shared memory: no texture, no second copy, no clearing of
    // the whole window, and a frame changed in part is scaled and shown in part.
    if (output.renderer == nullptr && !output.noSurface && !RendererAskedFor())
    {
        if (UploadToSurface(output, sdlWindow, frame, changed))
            return;
        output.noSurface = true;
    }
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
        if (output.texture == nullptr)
            return;
        // A frame scaled to a bigger or smaller window is smoothed rather than repeated pixel by
        // pixel, which would make its lines and letters uneven; shown at its own size it is the
        // same either way.
        SDL_SetTextureScaleMode(output.texture, SDL_ScaleModeLinear);
    }
    SDL_UpdateTexture(output.texture, nullptr, frame.pixels.data(), frame.width * 4);
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(output.renderer, &outputWidth, &outputHeight);
    const FramePlace placed = PlaceFrame(frame.width, frame.height, outputWidth, outputHeight);
    const SDL_Rect place{placed.x, placed.y, placed.width, placed.height};
    SDL_SetRenderDrawColor(output.renderer, 0, 0, 0, 255);
    SDL_RenderClear(output.renderer);
    SDL_RenderCopy(output.renderer, output.texture, nullptr, &place);
    SDL_RenderPresent(output.renderer);
}

} // namespace

namespace
{

// The part of rows [top, bottom) in which two frames differ, empty where they are the same. Rows
// that are the same are passed over whole; in a differing row only the pixels outside the columns
// found so far are looked at.
FramePart DifferingRows(const std::uint32_t* before, const std::uint32_t* after, int width, int top, int bottom)
{
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    int left = width, right = -1, first = -1, last = -1;
    for (int y = top; y < bottom; ++y)
    {
        const std::uint32_t* a = before + static_cast<std::size_t>(y) * width;
        const std::uint32_t* b = after + static_cast<std::size_t>(y) * width;
        if (std::memcmp(a, b, rowBytes) == 0)
            continue;
        if (first < 0)
            first = y;
        last = y;
        int x = 0;
        while (x < left && a[x] == b[x])
            ++x;
        left = std::min(left, x);
        int r = width - 1;
        while (r > right && a[r] == b[r])
            --r;
        right = std::max(right, r);
    }
    if (first < 0 || right < left)
        return FramePart{};
    return FramePart{left, first, right - left + 1, last - first + 1};
}

FramePart Bounds(const FramePart& a, const FramePart& b)
{
    if (a.width <= 0 || a.height <= 0)
        return b;
    if (b.width <= 0 || b.height <= 0)
        return a;
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return FramePart{left, top, right - left, bottom - top};
}

long long Area(const FramePart& p)
{
    return static_cast<long long>(p.width) * p.height;
}

// Frames are compared in bands of this many rows, each band's differing part on its own.
constexpr int kDifferingRows = 16;
// Two neighbouring parts are shown as one where that adds at most this many pixels (a rectangle
// more to update and scale costs about as much as that).
constexpr long long kJoinedSlack = 4096;

} // namespace

std::vector<FramePart> DifferingParts(const std::vector<std::uint32_t>& before,
                                      const std::vector<std::uint32_t>& after, int width, int height)
{
    std::vector<FramePart> parts;
    if (width <= 0 || height <= 0)
        return parts;
    const int bands = (height + kDifferingRows - 1) / kDifferingRows;
    std::vector<FramePart> found(bands);
    auto band = [&](int b) {
        found[b] = DifferingRows(before.data(), after.data(), width, b * kDifferingRows,
                                 std::min(height, (b + 1) * kDifferingRows));
    };
    // On the calling thread alone: the comparison reads two frames as fast as one thread reads
    // memory, and handing it to the drawing threads cost more than it saved.
    for (int b = 0; b < bands; ++b)
        band(b);
    // Each band's part joins the one above it where the two are about as much as their bounds.
    for (const FramePart& part : found)
    {
        if (part.width <= 0)
            continue;
        if (!parts.empty())
        {
            const FramePart joined = Bounds(parts.back(), part);
            if (Area(joined) <= Area(parts.back()) + Area(part) + kJoinedSlack)
            {
                parts.back() = joined;
                continue;
            }
        }
        parts.push_back(part);
    }
    return parts;
}

FramePart DifferingPart(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after,
                        int width, int height)
{
    FramePart bounds;
    for (const FramePart& part : DifferingParts(before, after, width, height))
        bounds = Bounds(bounds, part);
    return bounds;
}

FramePart ScaleFramePart(const PresentedFrame& frame, const FramePlace& placed, const FramePart& part,
                         std::uint32_t* output, int outputStride)
{
    if (part.width <= 0 || part.height <= 0 || placed.width <= 0 || placed.height <= 0)
        return FramePart{};
    // Every output pixel takes its place in the frame from its own column and row, as in a whole
    // frame: a part meets what is around it exactly.
    int left = 0, right = 0, top = 0, bottom = 0;
    ScaledReach(frame.width, placed.x, placed.width, part.x, part.x + part.width, left, right);
    ScaledReach(frame.height, placed.y, placed.height, part.y, part.y + part.height, top, bottom);
    Scaler& scaler = TheScaler();
    std::lock_guard lock(scaler.mutex);
    scaler.Prepare(frame.width, frame.height, placed.width, placed.height);
    // The columns scaled across, from the place's start: whole groups around the written ones.
    const int from = (left - placed.x) / kScaleGroup * kScaleGroup;
    const int to = std::min(scaler.across.Padded(), (right - placed.x + kScaleGroup) / kScaleGroup * kScaleGroup);
    const int rows = bottom - top + 1;
    const int columns = right - left + 1;
    const int threads =
        static_cast<long long>(rows) * columns >= kBandedPixels ? Direct3DImpl::BandThreads() : 1;
    const int bands = threads > 1 ? (rows + kBandRows - 1) / kBandRows : 1;
    const int rowsPerBand = (rows + bands - 1) / bands;
    scaler.Slots(threads);
    const FrameScaleKernels& kernels = FrameScale();
    auto band = [&](int b, int slot) {
        Scaler::Slot& scratch = scaler.slots[slot];
        // The two frame rows scaled across last, which the next output rows read again.
        int held[2] = {-1, -1};
        auto scaled = [&](int row, int keep) -> const std::uint32_t* {
            for (int k = 0; k < 2; ++k)
                if (held[k] == row)
                    return scratch.rows[k].data();
            const int k = held[0] == keep ? 1 : 0;
            held[k] = row;
            kernels.scaleAcross(scratch.rows[k].data(),
                                frame.pixels.data() + static_cast<std::size_t>(row) * frame.width, scaler.across,
                                from, to);
            return scratch.rows[k].data();
        };
        const int first = top + b * rowsPerBand;
        const int last = std::min(bottom, first + rowsPerBand - 1);
        for (int y = first; y <= last; ++y)
        {
            const int at = y - placed.y;
            const int upperRow = scaler.down.first[at];
            const int lowerRow = scaler.down.second[at];
            const std::uint32_t* upper = scaled(upperRow, lowerRow);
            const std::uint32_t* lower = scaled(lowerRow, upperRow);
            kernels.mixRows(output + static_cast<std::size_t>(y) * outputStride + left, upper + (left - placed.x),
                            lower + (left - placed.x), columns, scaler.down.weight[at] & 0xFFFF);
        }
    };
    if (threads > 1 && bands > 1)
        Direct3DImpl::RunBandsApart(bands, threads, band);
    else
        band(0, 0);
    return FramePart{left, top, columns, rows};
}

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
        // A frame whose change is not known (a flip shows another buffer) is compared with the
        // last one, which only this thread writes: the window is given what differs, and a
        // scaled window scales only that.
        std::vector<FramePart>& parts = presenter.changedParts;
        parts.clear();
        const std::vector<FramePart>* given = nullptr;
        if (changed != nullptr)
        {
            parts.push_back(*changed);
            given = &parts;
        }
        else if (sdlWindow != nullptr && presenter.last.width == frame.width &&
                 presenter.last.height == frame.height && presenter.last.pixels.size() == frame.pixels.size() &&
                 !frame.pixels.empty())
        {
            parts = DifferingParts(presenter.last.pixels, frame.pixels, frame.width, frame.height);
            given = &parts;
        }
        if (sdlWindow != nullptr)
            Upload(window, sdlWindow, frame, given);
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
