// Drawing on the display's 800 x 600 drawing surface, in 32-bit and in 5-6-5, beside SDL2's own
// software drawing and pixman's compositing of the same pixels on a surface of the same format:
// a 256 x 256 alpha-blended blit, an additive blit, a translucent fill (each also beside the
// copy of the same bytes) and a line across the screen (SDL only). Also the two ways a software
// draw onto an 800 x 600 surface image can keep its copies in step, after a draw on its surface:
// ours keeps the surface and reads and writes back only the area the draw touches; "Released"
// lets the surface go and makes it again from the whole picture at the next surface draw. The
// repetitions run shuffled together; the summary gives each of our times over each peer's.
#include "bench/BlitBenchSupport.h"
#include "framework/app/VeskAppBase.h"
#include "graphics/display/DDInterface.h"
#include "graphics/images/DDImage.h"
#include "graphics/images/MemoryImage.h"
#include "platform/system/Debug.h"
#include "platform/window/Desktop.h"

#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace BlitBench;

const Vesk::Color kLineColor(255, 200, 40, 255);
constexpr int kLinePixels = kScreenWidth; // a diagonal steps once a column

struct Format
{
    const char* name;
    int bits;
    Platform::DWORD red, green, blue;
    Uint32 sdlFormat;
    pixman_format_code_t pixmanFormat;
};

const Format kFormats[] = {
    {"32", 32, 0xFF0000, 0xFF00, 0xFF, SDL_PIXELFORMAT_RGB888, PIXMAN_x8r8g8b8},
    {"565", 16, 0xF800, 0x07E0, 0x001F, SDL_PIXELFORMAT_RGB565, PIXMAN_r5g6b5},
};

Platform::HWND BenchWindow()
{
    return reinterpret_cast<Platform::HWND>(static_cast<std::uintptr_t>(0xBE7C));
}

// An application with a windowed 800 x 600 display on a desktop of the format; frames are drawn
// into its screen image.
struct Display
{
    explicit Display(const Format& format)
    {
        Platform::SetDebugOutputSink([](const std::string&) {});
        Platform::SetDesktopMode(
            Platform::DesktopMode{1024, 768, format.bits, format.red, format.green, format.blue, 60});
        app.width = kScreenWidth;
        app.height = kScreenHeight;
        app.display = new Vesk::DDInterface(&app);
        app.display->Init(BenchWindow(), true);
        screen = app.display->GetScreenImage();
        screen->FillRect({0, 0, kScreenWidth, kScreenHeight}, Vesk::Color(static_cast<int>(kBackground)),
                         Vesk::DRAWMODE_NORMAL);
        std::vector<std::uint32_t> pixels = SpritePixels(kSpriteSize);
        sprite = std::make_unique<Vesk::MemoryImage>(&app);
        sprite->SetBits(pixels.data(), kSpriteSize, kSpriteSize);
    }
    ~Display() { sprite.reset(); }

    Vesk::VeskAppBase app;
    Vesk::DDImage* screen = nullptr;
    std::unique_ptr<Vesk::MemoryImage> sprite;
};

enum class Work
{
    kAlphaBlit,
    kAdditiveBlit,
    kFill,
    kLine,
};

void Ours(benchmark::State& state, const Format& format, Work work)
{
    Display display(format);
    Vesk::DDImage* screen = display.screen;
    int pixels = kSpriteSize * kSpriteSize;
    for (auto _ : state)
    {
        switch (work)
        {
        case Work::kAlphaBlit:
        case Work::kAdditiveBlit:
            screen->Blit(display.sprite.get(), kDrawX, kDrawY, {0, 0, kSpriteSize, kSpriteSize},
                         Vesk::Color::White,
                         work == Work::kAlphaBlit ? Vesk::DRAWMODE_NORMAL : Vesk::DRAWMODE_ADDITIVE);
            break;
        case Work::kFill:
            screen->FillRect({kDrawX, kDrawY, kSpriteSize, kSpriteSize}, kFillColor, Vesk::DRAWMODE_NORMAL);
            break;
        case Work::kLine:
            screen->DrawLine(0.0, 0.0, kScreenWidth - 1.0, kScreenHeight - 1.0, kLineColor,
                             Vesk::DRAWMODE_NORMAL);
            pixels = kLinePixels;
            break;
        }
    }
    PixelsPerSecond(state, pixels);
}

void Sdl(benchmark::State& state, const Format& format, Work work)
{
    SdlSurface screen(
        kScreenWidth, kScreenHeight,
        std::vector<std::uint32_t>(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, kBackground),
        format.sdlFormat);
    SdlSurface sprite(kSpriteSize, kSpriteSize, SpritePixels(kSpriteSize));
    SDL_SetSurfaceBlendMode(sprite.surface,
                            work == Work::kAdditiveBlit ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    // SDL fills and draws lines in software through its software renderer on the surface.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen.surface);
    const Vesk::Color& color = work == Work::kFill ? kFillColor : kLineColor;
    SDL_SetRenderDrawBlendMode(renderer, work == Work::kFill ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(color.mRed), static_cast<Uint8>(color.mGreen),
                           static_cast<Uint8>(color.mBlue), static_cast<Uint8>(color.mAlpha));
    int pixels = kSpriteSize * kSpriteSize;
    for (auto _ : state)
    {
        switch (work)
        {
        case Work::kAlphaBlit:
        case Work::kAdditiveBlit: {
            SDL_Rect dest{kDrawX, kDrawY, kSpriteSize, kSpriteSize};
            SDL_BlitSurface(sprite.surface, nullptr, screen.surface, &dest);
            break;
        }
        case Work::kFill: {
            SDL_Rect rect{kDrawX, kDrawY, kSpriteSize, kSpriteSize};
            SDL_RenderFillRect(renderer, &rect);
            break;
        }
        case Work::kLine:
            SDL_RenderDrawLine(renderer, 0, 0, kScreenWidth - 1, kScreenHeight - 1);
            pixels = kLinePixels;
            break;
        }
    }
    SDL_DestroyRenderer(renderer);
    PixelsPerSecond(state, pixels);
}

void Pixman(benchmark::State& state, const Format& format, Work work)
{
    PixmanImage screen(
        kScreenWidth, kScreenHeight, format.pixmanFormat,
        std::vector<std::uint32_t>(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, kBackground));
    PixmanImage sprite(kSpriteSize, kSpriteSize, PIXMAN_a8r8g8b8, Premultiplied(SpritePixels(kSpriteSize)));
    pixman_image_t* solid = PixmanSolid(kFillColor);
    pixman_image_t* from = work == Work::kFill ? solid : sprite.image;
    pixman_op_t op = work == Work::kAdditiveBlit ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    for (auto _ : state)
        pixman_image_composite32(op, from, nullptr, screen.image, 0, 0, 0, 0, kDrawX, kDrawY, kSpriteSize,
                                 kSpriteSize);
    pixman_image_unref(solid);
    PixelsPerSecond(state, kSpriteSize * kSpriteSize);
}

// One surface draw (a small opaque fill) and one software draw (the sprite blitted while the
// display is in 3D mode, which sends an off-screen image's blits to software) a round.
void SoftwareDrawOnSurface(benchmark::State& state, const Format& format, bool keepSurface)
{
    Display display(format);
    Vesk::DDInterface* dd = display.app.display;
    Vesk::DDImage image(dd);
    const Vesk::Rect<int> whole(0, 0, kScreenWidth, kScreenHeight);
    if (keepSurface)
    {
        Platform::DDSURFACEDESC2 desc;
        desc.dwSize = Platform::kDDSurfaceDesc2Size;
        desc.dwFlags = Platform::DDSD_CAPS | Platform::DDSD_WIDTH | Platform::DDSD_HEIGHT;
        desc.dwWidth = kScreenWidth;
        desc.dwHeight = kScreenHeight;
        desc.ddsCaps.dwCaps = Platform::DDSCAPS_OFFSCREENPLAIN | Platform::DDSCAPS_SYSTEMMEMORY;
        Platform::IDirectDrawSurface* surface = nullptr;
        dd->CreateSurface(&desc, &surface);
        image.SetSurface(surface);
        surface->Release();
    }
    else
    {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kScreenWidth) * kScreenHeight,
                                          0xFF000000 | kBackground);
        image.SetBits(pixels.data(), kScreenWidth, kScreenHeight);
    }
    image.SetAlphaFlags(false, false);
    image.FillRect(whole, Vesk::Color(static_cast<int>(kBackground)), Vesk::DRAWMODE_NORMAL);
    const Vesk::Color opaque(40, 80, 120, 255);
    for (auto _ : state)
    {
        dd->is3D = false;
        image.FillRect({kDrawX, kDrawY, 16, 16}, opaque, Vesk::DRAWMODE_NORMAL);
        dd->is3D = true;
        image.Blit(display.sprite.get(), kDrawX, kDrawY, {0, 0, kSpriteSize, kSpriteSize}, Vesk::Color::White,
                   Vesk::DRAWMODE_NORMAL);
    }
    dd->is3D = false;
    PixelsPerSecond(state, kSpriteSize * kSpriteSize);
}

void RegisterAll()
{
    const std::pair<const char*, Work> works[] = {{"AlphaBlit", Work::kAlphaBlit},
                                                  {"AdditiveBlit", Work::kAdditiveBlit},
                                                  {"Fill", Work::kFill},
                                                  {"Line", Work::kLine}};
    for (const Format& format : kFormats)
    {
        std::string suffix = "/" + std::string(format.name) + "/SoftwareDrawOnSurface";
        benchmark::RegisterBenchmark((kOurs + suffix).c_str(), SoftwareDrawOnSurface, format, true);
        benchmark::RegisterBenchmark((kReleased + suffix).c_str(), SoftwareDrawOnSurface, format, false);
    }
    for (const Format& format : kFormats)
        for (auto [name, work] : works)
        {
            std::string suffix = "/" + std::string(format.name) + "/" + name;
            benchmark::RegisterBenchmark((kOurs + suffix).c_str(), Ours, format, work);
            benchmark::RegisterBenchmark((kSdl + suffix).c_str(), Sdl, format, work);
            if (work == Work::kLine)
                continue;
            benchmark::RegisterBenchmark((kPixman + suffix).c_str(), Pixman, format, work);
            int rowBytes = kSpriteSize * format.bits / 8;
            benchmark::RegisterBenchmark((kMemcpy + suffix).c_str(), [rowBytes](benchmark::State& st) {
                CopyRows(st, rowBytes, kSpriteSize);
            });
        }
}

} // namespace

int main(int argc, char** argv)
{
    RegisterAll();
    return BlitBench::RunWithRatios(argc, argv);
}
