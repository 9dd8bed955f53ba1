// Presenting the display's 800 x 600 frames: the whole way the game's thread goes from the flip
// of a full-screen primary (or the blit of the frame onto a windowed one) through the capture of
// the frame and its comparison with the last one to the writing of it onto the window's surface
// and the update of the window. Shown at its size in an 800 x 600 window, and full screen on a
// 1280 x 1024 desktop, scaled by 1.6 to 1280 x 960 between black bars; each with every pixel
// changed from one frame to the next (a running level) and with three small far-apart changes
// (the main menu: a propeller, smoke, a cloud). Ours on one thread beside SDL2's own blit of the
// same frame onto a surface of the window's size (linear-scaled where ours is scaled), and on
// the drawing threads ("Bands"). The window is one of SDL's offscreen driver: its surface is
// memory, and updating it shows nothing, so the X server's share is left out.
#include "bench/BlitBenchSupport.h"
#include "platform/direct3d/SceneBands.h"
#include "platform/directdraw/DirectDraw.h"
#include "platform/directdraw/FramePresenter.h"
#include "platform/system/Debug.h"
#include "platform/window/Desktop.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using namespace BlitBench;
using namespace Platform;

constexpr int kDesktopWidth = 1280;
constexpr int kDesktopHeight = 1024;

// The menu's changes, far apart on the frame; the union of them covers most of it.
constexpr RECT kMenuChanges[] = {{40, 30, 136, 126}, {620, 90, 740, 170}, {330, 470, 430, 570}};
constexpr RECT kMenuUnion{40, 30, 740, 570};

HWND BenchWindow()
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0xF4A3));
}

// Two frames that differ in every pixel, or only inside the menu's changes.
std::vector<std::uint32_t> FramePixels(int which, bool menu)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
    for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
        {
            bool changes = !menu;
            for (const RECT& r : kMenuChanges)
                changes = changes || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            const auto base = static_cast<std::uint32_t>(x * 0x010203 + y * 0x030105);
            pixels[static_cast<std::size_t>(y) * kScreenWidth + x] =
                (base ^ (changes && which == 1 ? 0x00FFFFFFu : 0u)) & 0x00FFFFFFu;
        }
    return pixels;
}

void WriteSurface(IDirectDrawSurface7* surface, const std::vector<std::uint32_t>& pixels)
{
    DDSURFACEDESC2 desc;
    desc.dwSize = kDDSurfaceDesc2Size;
    if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK)
        return;
    for (int y = 0; y < kScreenHeight; ++y)
        std::memcpy(static_cast<std::uint8_t*>(desc.lpSurface) + static_cast<std::size_t>(y) * desc.lPitch,
                    pixels.data() + static_cast<std::size_t>(y) * kScreenWidth, kScreenWidth * 4);
    surface->Unlock(nullptr);
}

// A window of SDL's offscreen driver of the given size that the frames of BenchWindow() go to.
struct OutputWindow
{
    OutputWindow(int width, int height, int clientX, int clientY)
    {
        window = SDL_CreateWindow("bench", 0, 0, width, height, 0);
        SetDisplayWindow(BenchWindow(), DisplayWindow{clientX, clientY, width, height, window});
    }
    ~OutputWindow()
    {
        ReleasePresentation(BenchWindow());
        RemoveDisplayWindow(BenchWindow());
        SDL_DestroyWindow(window);
    }
    SDL_Window* window = nullptr;
};

struct Case
{
    bool fullScreen;
    bool menu;
};

int ThreadsFor(bool bands)
{
    Direct3DImpl::SetBandThreads(bands ? 0 : 1);
    return Direct3DImpl::BandThreads();
}

// Full screen: the frame is drawn into the back buffer and flipped; windowed: it is blitted from
// the drawing surface onto the primary, where the window's client area lies, whole or (the menu)
// the union of what changed, as the display gives it.
void Ours(benchmark::State& state, Case c, bool bands)
{
    ThreadsFor(bands);
    SetDebugOutputSink([](const std::string&) {});
    SetDesktopMode(DesktopMode{kDesktopWidth, kDesktopHeight, 32, 0xFF0000, 0xFF00, 0xFF, 60});
    const std::vector<std::uint32_t> frames[2] = {FramePixels(0, c.menu), FramePixels(1, c.menu)};
    IDirectDraw7* dd = nullptr;
    if (DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd), IID_IDirectDraw7, nullptr) != DD_OK)
    {
        state.SkipWithError("no DirectDraw");
        return;
    }
    const int clientX = c.fullScreen ? 0 : 200;
    const int clientY = c.fullScreen ? 0 : 150;
    OutputWindow output(c.fullScreen ? kDesktopWidth : kScreenWidth, c.fullScreen ? kDesktopHeight : kScreenHeight,
                        clientX, clientY);
    IDirectDrawSurface7* primary = nullptr;
    IDirectDrawSurface7* drawn = nullptr; // the back buffer, or the drawing surface
    DDSURFACEDESC2 desc{};
    desc.dwSize = kDDSurfaceDesc2Size;
    if (c.fullScreen)
    {
        dd->SetCooperativeLevel(BenchWindow(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
        dd->SetDisplayMode(kScreenWidth, kScreenHeight, 32, 0, 0);
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        desc.dwBackBufferCount = 1;
        dd->CreateSurface(&desc, &primary, nullptr);
        DDSCAPS2 caps{DDSCAPS_BACKBUFFER};
        if (primary != nullptr)
            primary->GetAttachedSurface(&caps, &drawn);
    }
    else
    {
        dd->SetCooperativeLevel(BenchWindow(), DDSCL_NORMAL);
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        dd->CreateSurface(&desc, &primary, nullptr);
        DDSURFACEDESC2 plain{};
        plain.dwSize = kDDSurfaceDesc2Size;
        plain.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        plain.dwWidth = kScreenWidth;
        plain.dwHeight = kScreenHeight;
        plain.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        dd->CreateSurface(&plain, &drawn, nullptr);
    }
    if (primary == nullptr || drawn == nullptr)
    {
        state.SkipWithError("no surfaces");
        return;
    }
    int which = 0;
    auto present = [&](bool whole) {
        if (c.fullScreen)
        {
            primary->Flip(nullptr, DDFLIP_WAIT | DDFLIP_NOVSYNC);
            return;
        }
        RECT source = whole || !c.menu ? RECT{0, 0, kScreenWidth, kScreenHeight} : kMenuUnion;
        RECT dest{source.left + clientX, source.top + clientY, source.right + clientX, source.bottom + clientY};
        primary->Blt(&dest, drawn, &source, DDBLT_WAIT, nullptr);
    };
    // The window holds a frame before the first timed one.
    for (int i = 0; i < 2; ++i)
    {
        WriteSurface(drawn, frames[which]);
        present(true);
        which ^= 1;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        WriteSurface(drawn, frames[which]);
        which ^= 1;
        state.ResumeTiming();
        present(false);
    }
    PixelsPerSecond(state, kScreenWidth * kScreenHeight);
    drawn->Release();
    primary->Release();
    dd->Release();
    ResetDesktopMode();
    Direct3DImpl::SetBandThreads(1);
}

// SDL's blit of the whole frame onto a surface of the window's size: linear-scaled to 1280 x 960
// between the bars full screen, copied at its size in the window.
void Sdl(benchmark::State& state, Case c)
{
    const std::vector<std::uint32_t> pixels = FramePixels(0, false);
    SdlSurface frame(kScreenWidth, kScreenHeight, pixels, SDL_PIXELFORMAT_RGB888);
    const int width = c.fullScreen ? kDesktopWidth : kScreenWidth;
    const int height = c.fullScreen ? kDesktopHeight : kScreenHeight;
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    for (auto _ : state)
    {
        if (c.fullScreen)
        {
            SDL_Rect place{0, 32, 1280, 960};
            SDL_SoftStretchLinear(frame.surface, nullptr, window, &place);
        }
        else
        {
            SDL_BlitSurface(frame.surface, nullptr, window, nullptr);
        }
        benchmark::DoNotOptimize(window->pixels);
        benchmark::ClobberMemory();
    }
    PixelsPerSecond(state, kScreenWidth * kScreenHeight);
    SDL_FreeSurface(window);
}

// The scale alone: the whole frame scaled into its place on a 1280 x 1024 output, as the window's
// surface is given it, beside SDL's linear stretch of it (which the SDL/FullScreenWhole blit is).
void OursScale(benchmark::State& state, bool bands)
{
    ThreadsFor(bands);
    PresentedFrame frame;
    frame.width = kScreenWidth;
    frame.height = kScreenHeight;
    frame.pixels = FramePixels(0, false);
    std::vector<std::uint32_t> output(static_cast<std::size_t>(kDesktopWidth) * kDesktopHeight);
    const FramePlace placed = PlaceFrame(kScreenWidth, kScreenHeight, kDesktopWidth, kDesktopHeight);
    // Between two frames the game draws the next: neither the frame nor its place is in the
    // caches any more when it is presented.
    std::vector<std::uint32_t> drawing(4u << 20);
    for (auto _ : state)
    {
        state.PauseTiming();
        std::memset(drawing.data(), 1, drawing.size() * 4);
        state.ResumeTiming();
        ScaleFramePart(frame, placed, FramePart{0, 0, kScreenWidth, kScreenHeight}, output.data(), kDesktopWidth);
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    PixelsPerSecond(state, kScreenWidth * kScreenHeight);
    Direct3DImpl::SetBandThreads(1);
}

// The floor of any presentation of a frame shown w x h: copying that many pixels.
void CopyPixels(benchmark::State& state, int width, int height)
{
    const std::vector<std::uint32_t> from(static_cast<std::size_t>(width) * height, 0x5A5A5A5Au);
    std::vector<std::uint32_t> to(from.size());
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    PixelsPerSecond(state, kScreenWidth * kScreenHeight);
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen driver needs no display; the window stand-in takes a missing DISPLAY for a
    // headless run, which shows no frames at all.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("DISPLAY", ":0", 0);
    unsetenv("HM_HEADLESS");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "no SDL video: %s\n", SDL_GetError());
        return 1;
    }
    struct Named
    {
        const char* name;
        Case c;
    };
    const Named cases[] = {
        {"/FullScreenWhole", {true, false}},
        {"/FullScreenMenu", {true, true}},
        {"/WindowWhole", {false, false}},
        {"/WindowMenu", {false, true}},
    };
    for (const Named& n : cases)
    {
        const std::string suffix = n.name;
        const Case c = n.c;
        benchmark::RegisterBenchmark((kOurs + suffix).c_str(), Ours, c, false)->UseRealTime();
        benchmark::RegisterBenchmark((kOurs + suffix + "Bands").c_str(), Ours, c, true)->UseRealTime();
        if (c.menu)
            continue;
        benchmark::RegisterBenchmark((kSdl + suffix).c_str(), Sdl, c)->UseRealTime();
        const int width = c.fullScreen ? 1280 : kScreenWidth;
        const int height = c.fullScreen ? 960 : kScreenHeight;
        benchmark::RegisterBenchmark((kMemcpy + suffix).c_str(), CopyPixels, width, height)->UseRealTime();
    }
    benchmark::RegisterBenchmark((kOurs + "/Scale").c_str(), OursScale, false)->UseRealTime();
    benchmark::RegisterBenchmark((kOurs + "/ScaleBands").c_str(), OursScale, true)->UseRealTime();
    benchmark::RegisterBenchmark((kSdl + "/Scale").c_str(), Sdl, Case{true, false})->UseRealTime();
    benchmark::RegisterBenchmark((kMemcpy + "/Scale").c_str(), CopyPixels, 1280, 960)->UseRealTime();
    return RunWithRatios(argc, argv);
}
