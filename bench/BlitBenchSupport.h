// What the blit benchmarks share: the screen and sprite they draw, SDL surfaces of given pixels,
// and a reporter that closes the runs with each of our times over SDL's for the same work.
#pragma once

#include "graphics/base/Color.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace BlitBench
{

// An 800 x 600 screen in one colour, and a 256 x 256 sprite drawn at (300, 170), where it lies
// wholly on the screen; fills cover the same square in a translucent colour.
inline constexpr int kScreenWidth = 800;
inline constexpr int kScreenHeight = 600;
inline constexpr int kSpriteSize = 256;
inline constexpr int kDrawX = 300;
inline constexpr int kDrawY = 170;
inline constexpr std::uint32_t kBackground = 0xFF203040;
inline constexpr Vesk::Color kFillColor{40, 160, 220, 128};

// A sprite with every kind of pixel: an opaque disc, a soft half-transparent rim, and
// transparent corners; the colours vary across it.
inline std::vector<std::uint32_t> SpritePixels(int size)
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

// Sprites of SpritePixels side by side, one per frame; frame f has its colour bits flipped by
// f x tintStep, so that the frames differ.
inline std::vector<std::uint32_t> SpriteSheetPixels(int size, int frames, std::uint32_t tintStep)
{
    std::vector<std::uint32_t> sprite = SpritePixels(size);
    int width = size * frames;
    std::vector<std::uint32_t> sheet(static_cast<std::size_t>(width) * size);
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                sheet[static_cast<std::size_t>(y) * width + f * size + x] =
                    sprite[static_cast<std::size_t>(y) * size + x] ^
                    (static_cast<std::uint32_t>(f) * tintStep);
    return sheet;
}

// An SDL surface in the given format holding 0xAARRGGBB pixels.
struct SdlSurface
{
    SdlSurface(int width, int height, const std::vector<std::uint32_t>& pixels,
               Uint32 format = SDL_PIXELFORMAT_ARGB8888)
    {
        SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<std::uint8_t*>(argb->pixels) + y * argb->pitch,
                        pixels.data() + static_cast<std::size_t>(y) * width, width * sizeof(std::uint32_t));
        surface = format == SDL_PIXELFORMAT_ARGB8888 ? argb : SDL_ConvertSurfaceFormat(argb, format, 0);
        if (surface != argb)
            SDL_FreeSurface(argb);
    }
    ~SdlSurface() { SDL_FreeSurface(surface); }
    SdlSurface(const SdlSurface&) = delete;
    SdlSurface& operator=(const SdlSurface&) = delete;
    SDL_Surface* surface = nullptr;
};

inline void PixelsPerSecond(benchmark::State& state, int pixelsPerDraw)
{
    state.SetItemsProcessed(state.iterations() * pixelsPerDraw);
}

// Each pair of runs is named OursX/What and SDLX/What.
inline constexpr const char* kOurs = "Ours";
inline const std::string kSdl = "SDL";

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
                std::printf("  %-24s %6.2f\n", what.c_str(), time / sdl->second);
        }
    }

    std::map<std::string, double> times;
};

// The main of a benchmark program that ends with the ratios.
inline int RunWithRatios(int argc, char** argv)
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

} // namespace BlitBench
