// What the blit benchmarks share: the screen and sprite they draw, SDL surfaces and pixman
// images of given pixels, and a main that runs every benchmark in repetitions shuffled among
// each other (so that a burst of load on the machine falls on ours and the peers' runs alike)
// and closes with each of our times over each peer's for the same work: the ratio of the
// fastest repetitions and the ratio of the medians, beside the time of copying the same bytes.
#pragma once

#include "graphics/base/Color.h"
#include "graphics/images/PixelKernels.h"
#include "platform/direct3d/SceneBands.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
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

// The same pixels with each colour channel multiplied by the alpha, as pixman takes them.
inline std::vector<std::uint32_t> Premultiplied(const std::vector<std::uint32_t>& pixels)
{
    std::vector<std::uint32_t> out(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i)
    {
        std::uint32_t p = pixels[i], a = p >> 24;
        auto channel = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255 << shift; };
        out[i] = (a << 24) | channel(16) | channel(8) | channel(0);
    }
    return out;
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

// A pixman image over pixels of its own, in a pixman format; 32-bit pixels are given as
// 0xAARRGGBB words (premultiplied where the format has alpha), 16-bit ones as 5-6-5.
struct PixmanImage
{
    PixmanImage(int width, int height, pixman_format_code_t format, const std::vector<std::uint32_t>& pixels)
    {
        int bpp = PIXMAN_FORMAT_BPP(format);
        stride = (width * bpp / 8 + 3) / 4 * 4;
        bits.assign(static_cast<std::size_t>(stride) * height / 4, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
                auto* row =
                    reinterpret_cast<std::uint8_t*>(bits.data()) + static_cast<std::size_t>(y) * stride;
                if (bpp == 32)
                    reinterpret_cast<std::uint32_t*>(row)[x] = p;
                else
                    reinterpret_cast<std::uint16_t*>(row)[x] = static_cast<std::uint16_t>(
                        ((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
            }
        image = pixman_image_create_bits(format, width, height, bits.data(), stride);
    }
    ~PixmanImage() { pixman_image_unref(image); }
    PixmanImage(const PixmanImage&) = delete;
    PixmanImage& operator=(const PixmanImage&) = delete;

    std::vector<std::uint32_t> bits;
    int stride = 0;
    pixman_image_t* image = nullptr;
};

// A solid pixman source of a colour, premultiplied.
inline pixman_image_t* PixmanSolid(const Vesk::Color& c)
{
    auto wide = [&](int v) { return static_cast<std::uint16_t>((v * c.mAlpha + 127) / 255 * 257); };
    pixman_color_t color{wide(c.mRed), wide(c.mGreen), wide(c.mBlue),
                         static_cast<std::uint16_t>(c.mAlpha * 257)};
    return pixman_image_create_solid_fill(&color);
}

inline void PixelsPerSecond(benchmark::State& state, int pixelsPerDraw)
{
    state.SetItemsProcessed(state.iterations() * pixelsPerDraw);
}

// Each benchmark is named Who/What: ours, a peer's, or the copy of the same bytes.
// Another way of our own to do the same work, measured to choose between the two.
inline const std::string kReleased = "Released";
inline const std::string kOurs = "Ours";
inline const std::string kSdl = "SDL";
inline const std::string kPixman = "Pixman";
inline const std::string kMemcpy = "Memcpy";

// Copies rows of bytes from one buffer into another, as the floor of any blit of that size.
inline void CopyRows(benchmark::State& state, int rowBytes, int rows)
{
    std::vector<std::uint8_t> from(static_cast<std::size_t>(rowBytes) * rows, 0x5A);
    std::vector<std::uint8_t> to(static_cast<std::size_t>(kScreenWidth) * 4 * kScreenHeight, 0);
    const std::size_t pitch = static_cast<std::size_t>(kScreenWidth) * 4;
    for (auto _ : state)
    {
        for (int y = 0; y < rows; ++y)
            std::memcpy(to.data() + (kDrawY + y) * pitch + kDrawX * 4,
                        from.data() + static_cast<std::size_t>(y) * rowBytes,
                        static_cast<std::size_t>(rowBytes));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    PixelsPerSecond(state, rowBytes / 4 * rows);
}

// Times one call on the steady clock, for benchmarks that set up each iteration untimed (they
// use manual time).
template <typename Call> void TimeOne(benchmark::State& state, Call call)
{
    auto start = std::chrono::steady_clock::now();
    call();
    benchmark::ClobberMemory();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// Keeps the time of every repetition of every benchmark, shows only the summaries of
// each, and prints the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> shown;
        for (const Run& run : runs)
        {
            // Kept in microseconds, whatever unit the benchmark reports in.
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
                times[run.run_name.function_name].push_back(run.GetAdjustedRealTime() /
                                                            benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6);
            if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1)
                shown.push_back(run);
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    static double Median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    void PrintRatios() const
    {
        std::printf("\npixel kernels: %s; median and fastest of the repetitions, in microseconds a draw\n",
                    Vesk::SimdLevelName(Vesk::Kernels().level));
        std::printf("our time over the peer's: below 1 ours is faster\n");
        std::printf("%-24s %-7s %10s %10s %10s %9s %9s\n", "work", "peer", "ours med", "peer med", "copy med",
                    "min ratio", "med ratio");
        for (const auto& [name, ours] : times)
        {
            if (name.rfind(kOurs + "/", 0) != 0)
                continue;
            std::string what = name.substr(kOurs.size());
            auto copy = times.find(kMemcpy + what);
            double floor = copy != times.end() ? Median(copy->second) : 0;
            for (const std::string& peer : {kSdl, kPixman, kReleased})
            {
                auto it = times.find(peer + what);
                if (it == times.end() || it->second.empty())
                    continue;
                const std::vector<double>& theirs = it->second;
                double minRatio = *std::min_element(ours.begin(), ours.end()) /
                                  *std::min_element(theirs.begin(), theirs.end());
                double medRatio = Median(ours) / Median(theirs);
                std::printf("%-24s %-7s %10.1f %10.1f %10.1f %9.2f %9.2f\n", what.c_str() + 1, peer.c_str(),
                            Median(ours), Median(theirs), floor, minRatio, medRatio);
            }
        }
    }

    std::map<std::string, std::vector<double>> times;
};

// The main of a benchmark program: unless the command line says otherwise, 15 repetitions of
// every benchmark in random order, each timed for at least 0.05 s; then the ratios. The peers
// draw on one thread, and so does the 3D stand-in here: its scenes are not cut into bands.
inline int RunWithRatios(int argc, char** argv)
{
    Platform::Direct3DImpl::SetBandThreads(1);
    std::vector<char*> args(argv, argv + argc);
    auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i)
            if (std::strncmp(argv[i], flag, std::strlen(flag)) == 0)
                return true;
        return false;
    };
    static char repetitions[] = "--benchmark_repetitions=15";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char minTime[] = "--benchmark_min_time=0.05";
    if (!given("--benchmark_repetitions"))
        args.push_back(repetitions);
    if (!given("--benchmark_enable_random_interleaving"))
        args.push_back(interleaving);
    if (!given("--benchmark_min_time"))
        args.push_back(minTime);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

} // namespace BlitBench
