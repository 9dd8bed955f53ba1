// Software drawing into an 800 x 600 memory image beside SDL2's own software blits of the same
// pixels: a 256 x 256 alpha-blended blit, an additive blit, a translucent fill and a 2x stretch.
// After the runs a summary gives each of our times over SDL's.
#include "graphics/images/MemoryImage.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kSpriteSize = 256;
constexpr int kStretchSource = 128; // drawn twice as large
constexpr int kDrawX = 300;
constexpr int kDrawY = 170;
const Vesk::Color kFillColor(40, 160, 220, 128);

// A sprite with every kind of pixel: an opaque disc, a soft half-transparent rim, and
// transparent corners; the colours vary across it.
std::vector<std::uint32_t> SpritePixels(int size)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size) * size);
    float half = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            float dx = (x - half) / half, dy = (y - half) / half;
            float d = dx * dx + dy * dy;
            std::uint32_t alpha = d < 0.6f   ? 255
                                  : d < 1.0f ? static_cast<std::uint32_t>((1.0f - d) / 0.4f * 255)
                                             : 0;
            pixels[static_cast<std::size_t>(y) * size + x] =
                (alpha << 24) | (static_cast<std::uint32_t>(x * 255 / size) << 16) |
                (static_cast<std::uint32_t>(y * 255 / size) << 8) | 0x40;
        }
    return pixels;
}

constexpr std::uint32_t kBackground = 0xFF203040;

std::unique_ptr<Vesk::MemoryImage> Screen()
{
    auto screen = std::make_unique<Vesk::MemoryImage>(nullptr);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, kBackground);
    screen->SetBits(pixels.data(), kScreenWidth, kScreenHeight);
    return screen;
}

std::unique_ptr<Vesk::MemoryImage> Sprite(int size)
{
    auto sprite = std::make_unique<Vesk::MemoryImage>(nullptr);
    std::vector<std::uint32_t> pixels = SpritePixels(size);
    sprite->SetBits(pixels.data(), size, size);
    return sprite;
}

// The same pixels as SDL surfaces, in the same 0xAARRGGBB layout.
struct SdlSurface
{
    explicit SdlSurface(int width, int height, const std::vector<std::uint32_t>& pixels)
        : surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888))
    {
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                        pixels.data() + static_cast<std::size_t>(y) * width, width * sizeof(std::uint32_t));
    }
    ~SdlSurface() { SDL_FreeSurface(surface); }
    SdlSurface(const SdlSurface&) = delete;
    SdlSurface& operator=(const SdlSurface&) = delete;
    SDL_Surface* surface;
};

std::unique_ptr<SdlSurface> SdlScreen()
{
    return std::make_unique<SdlSurface>(
        kScreenWidth, kScreenHeight,
        std::vector<std::uint32_t>(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, kBackground));
}

void PixelsPerSecond(benchmark::State& state, int pixelsPerDraw)
{
    state.SetItemsProcessed(state.iterations() * pixelsPerDraw);
}

void OursBlit(benchmark::State& state, int drawMode)
{
    auto screen = Screen();
    auto sprite = Sprite(kSpriteSize);
    for (auto _ : state)
        screen->Blit(sprite.get(), kDrawX, kDrawY, {0, 0, kSpriteSize, kSpriteSize}, Vesk::Color::White,
                     drawMode);
    PixelsPerSecond(state, kSpriteSize * kSpriteSize);
}
BENCHMARK_CAPTURE(OursBlit, AlphaBlit, Vesk::DRAWMODE_NORMAL);
BENCHMARK_CAPTURE(OursBlit, AdditiveBlit, Vesk::DRAWMODE_ADDITIVE);

void SDLBlit(benchmark::State& state, SDL_BlendMode blendMode)
{
    auto screen = SdlScreen();
    SdlSurface sprite(kSpriteSize, kSpriteSize, SpritePixels(kSpriteSize));
    SDL_SetSurfaceBlendMode(sprite.surface, blendMode);
    for (auto _ : state)
    {
        SDL_Rect dest{kDrawX, kDrawY, kSpriteSize, kSpriteSize};
        SDL_BlitSurface(sprite.surface, nullptr, screen->surface, &dest);
    }
    PixelsPerSecond(state, kSpriteSize * kSpriteSize);
}
BENCHMARK_CAPTURE(SDLBlit, AlphaBlit, SDL_BLENDMODE_BLEND);
BENCHMARK_CAPTURE(SDLBlit, AdditiveBlit, SDL_BLENDMODE_ADD);

void OursFill(benchmark::State& state)
{
    auto screen = Screen();
    for (auto _ : state)
        screen->FillRect({kDrawX, kDrawY, kSpriteSize, kSpriteSize}, kFillColor, Vesk::DRAWMODE_NORMAL);
    PixelsPerSecond(state, kSpriteSize * kSpriteSize);
}
BENCHMARK(OursFill)->Name("OursFill/Fill");

// SDL blends a fill in software through its software renderer on the surface.
void SDLFill(benchmark::State& state)
{
    auto screen = SdlScreen();
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen->surface);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(kFillColor.mRed),
                           static_cast<Uint8>(kFillColor.mGreen), static_cast<Uint8>(kFillColor.mBlue),
                           static_cast<Uint8>(kFillColor.mAlpha));
    for (auto _ : state)
    {
        SDL_Rect rect{kDrawX, kDrawY, kSpriteSize, kSpriteSize};
        SDL_RenderFillRect(renderer, &rect);
    }
    SDL_DestroyRenderer(renderer);
    PixelsPerSecond(state, kSpriteSize * kSpriteSize);
}
BENCHMARK(SDLFill)->Name("SDLFill/Fill");

void OursStretch(benchmark::State& state, bool fast)
{
    auto screen = Screen();
    auto sprite = Sprite(kStretchSource);
    for (auto _ : state)
        screen->BlitStretched(sprite.get(), {kDrawX, kDrawY, 2 * kStretchSource, 2 * kStretchSource},
                              {0, 0, kStretchSource, kStretchSource}, {0, 0, kScreenWidth, kScreenHeight},
                              Vesk::Color::White, Vesk::DRAWMODE_NORMAL, fast);
    PixelsPerSecond(state, 4 * kStretchSource * kStretchSource);
}
BENCHMARK_CAPTURE(OursStretch, Stretch2x, true);
// The filtered stretch has no counterpart in SDL's surface blits; it is timed for reference.
BENCHMARK_CAPTURE(OursStretch, SmoothStretch2x, false);

void SDLStretch(benchmark::State& state)
{
    auto screen = SdlScreen();
    SdlSurface sprite(kStretchSource, kStretchSource, SpritePixels(kStretchSource));
    SDL_SetSurfaceBlendMode(sprite.surface, SDL_BLENDMODE_BLEND);
    for (auto _ : state)
    {
        SDL_Rect dest{kDrawX, kDrawY, 2 * kStretchSource, 2 * kStretchSource};
        SDL_BlitScaled(sprite.surface, nullptr, screen->surface, &dest);
    }
    PixelsPerSecond(state, 4 * kStretchSource * kStretchSource);
}
BENCHMARK(SDLStretch)->Name("SDLStretch/Stretch2x");

// Each pair of runs is named OursX/What and SDLX/What.
constexpr const char* kOurs = "Ours";
const std::string kSdl = "SDL";

// Prints the runs as usual and keeps each one's time per iteration for the summary.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const
    {
        std::printf("\nour time over SDL's (below 1: ours is faster)\n");
        for (const auto& [name, time] : times)
        {
            if (name.rfind(kOurs, 0) != 0)
                continue;
            std::string what = name.substr(std::strlen(kOurs));
            auto sdl = times.find(kSdl + what);
            if (sdl != times.end() && sdl->second > 0)
                std::printf("  %-16s %6.2f\n", what.substr(what.find('/') + 1).c_str(), time / sdl->second);
        }
    }

    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
