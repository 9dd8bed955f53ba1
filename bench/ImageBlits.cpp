// Software drawing into an 800 x 600 memory image beside SDL2's own software blits of the same
// pixels: a 256 x 256 alpha-blended blit, an additive blit, a translucent fill and a 2x stretch.
// After the runs a summary gives each of our times over SDL's.
#include "bench/BlitBenchSupport.h"
#include "graphics/images/MemoryImage.h"

#include <memory>
#include <vector>

namespace
{

using namespace BlitBench;

constexpr int kStretchSource = 128; // drawn twice as large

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

std::unique_ptr<SdlSurface> SdlScreen()
{
    return std::make_unique<SdlSurface>(
        kScreenWidth, kScreenHeight,
        std::vector<std::uint32_t>(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, kBackground));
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

} // namespace

int main(int argc, char** argv)
{
    return BlitBench::RunWithRatios(argc, argv);
}
