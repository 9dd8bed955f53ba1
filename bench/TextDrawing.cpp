// Text through the drawing context with a layered image font: measuring a line, drawing it into
// an 800 x 600 memory image, and laying out a wrapped paragraph. The font is a one-layer font
// from a width file over a made glyph strip (60 glyphs, 6 by 9 pixels).
#include "graphics/draw/Graphics.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/images/MemoryImage.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kGlyphWidth = 6;
constexpr int kGlyphHeight = 9;
constexpr char kFirstGlyph = '!';
constexpr int kGlyphCount = 60;
constexpr int kWrapWidth = 300;

const Vesk::WString kLine = u"THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG, 0123456789 TIMES!";

struct BenchFont
{
    BenchFont()
    {
        // The strip is one row of 60 glyphs, so it is 360 pixels wide and 9 high, 3240 pixels in
        // all.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kGlyphWidth) * kGlyphCount * kGlyphHeight);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = (i * 7 % 3 == 0) ? 0xFFFFFFFF : 0; // any pattern: the pixels do not matter
        strip.SetBits(pixels.data(), kGlyphWidth * kGlyphCount, kGlyphHeight);

        // The width file opens with the line "3 7", then has one line per glyph such as "! 6".
        std::string widths = std::to_string(kGlyphWidth / 2) + " " + std::to_string(kGlyphHeight - 2) + "\n";
        // Sixty glyphs from '!' run up to the backslash. That covers the capitals, digits and
        // punctuation of kLine, but neither the space nor lower case.
        for (int i = 0; i < kGlyphCount; ++i)
            widths +=
                std::string(1, static_cast<char>(kFirstGlyph + i)) + " " + std::to_string(kGlyphWidth) + "\n";
        // The process id in the name keeps two benchmark runs at the same time from overwriting
        // each other's file.
        path = std::filesystem::temp_directory_path() /
               ("hm-bench-widths-" + std::to_string(::getpid()) + ".txt");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the font is given its path.
        std::ofstream(path) << widths;
        font = std::make_unique<Vesk::ImageFont>(&strip, path.string());
    }
    ~BenchFont() { std::filesystem::remove(path); }

    // Declared before the font, which is given its address. Members are destroyed in reverse
    // order, so the strip outlives the font.
    Vesk::MemoryImage strip{nullptr};
    std::filesystem::path path;
    std::unique_ptr<Vesk::ImageFont> font;
};

BenchFont& Font()
{
    // Built on the first call and shared by the benchmarks. The width file stays until the static
    // is destroyed at exit.
    static BenchFont font;
    return font;
}

void BM_StringWidth(benchmark::State& state)
{
    // Fetched before the loop, so building the font is not timed.
    Vesk::ImageFont& font = *Font().font;
    for (auto _ : state)
        benchmark::DoNotOptimize(font.StringWidth(kLine));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
}
BENCHMARK(BM_StringWidth);

void BM_DrawString(benchmark::State& state)
{
    Vesk::MemoryImage screen(nullptr);
    screen.Create(kScreenWidth, kScreenHeight);
    Vesk::Graphics g(&screen);
    g.SetFont(Font().font.get());
    g.SetColor(Vesk::Color(255, 220, 0, 255));
    for (auto _ : state)
        g.DrawString(kLine, 20, 300);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
}
BENCHMARK(BM_DrawString);

void BM_WrappedHeight(benchmark::State& state)
{
    Vesk::Graphics g(nullptr);
    g.SetFont(Font().font.get());
    // 251 characters: four copies of the 62-character line, with three spaces to join them.
    const Vesk::WString paragraph = kLine + u" " + kLine + u" " + kLine + u" " + kLine;
    for (auto _ : state)
        benchmark::DoNotOptimize(g.GetStringWrappedHeight(paragraph, kWrapWidth));
}
BENCHMARK(BM_WrappedHeight);

} // namespace
