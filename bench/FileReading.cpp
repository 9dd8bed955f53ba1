// Reading through the pak layer: block and character reads of an archive entry, and parsing an
// XML file of many elements.
#include "framework/files/PakInterface.h"
#include "framework/files/PakWriter.h"
#include "framework/files/XMLParser.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

// 1 << 20 is 1,048,576 bytes. Both pak benchmarks report this many bytes per iteration, so each
// must read the entry to its end.
constexpr int kEntrySize = 1 << 20;
constexpr int kXmlItems = 2000;

std::string ScratchPath(const std::string& name)
{
    // The process id keeps two runs at the same time off each other's files. Within one process a
    // name always gives the same path, so only one Archive may live at a time: the first destroyed
    // would delete the other's file.
    return (std::filesystem::temp_directory_path() / ("hm-bench-" + std::to_string(getpid()) + "-" + name))
        .string();
}

// One archive holding a 1 MiB entry, added to a fresh interface for each benchmark.
struct Archive
{
    Archive()
    {
        PakWriter writer;
        writer.AddFile("big.bin", std::string(kEntrySize, 'x'), {});
        writer.WriteArchive(path);
        pak.AddPakFile(path);
    }
    ~Archive() { std::filesystem::remove(path); }

    // Declared before pak, so the path is set when the constructor body writes the archive.
    std::string path = ScratchPath("big.pak");
    PakInterface pak;
};

void BM_PakBlockRead(benchmark::State& state)
{
    Archive archive;
    // Allocated outside the loop, so that only the open, read and close are timed.
    std::string buffer(kEntrySize, '\0');
    for (auto _ : state)
    {
        // Opened anew each iteration, so that every read starts at the entry's first byte.
        PakFile* file = archive.pak.FOpen("big.bin", "rb");
        benchmark::DoNotOptimize(archive.pak.FRead(buffer.data(), 1, kEntrySize, file));
        archive.pak.FClose(file);
    }
    state.SetBytesProcessed(state.iterations() * kEntrySize);
}
BENCHMARK(BM_PakBlockRead);

void BM_PakCharacterRead(benchmark::State& state)
{
    Archive archive;
    for (auto _ : state)
    {
        PakFile* file = archive.pak.FOpen("big.bin", "r");
        int sum = 0;
        // A negative value ends the loop. The entry is all 'x' (120), so a full pass sums to
        // 125,829,120, which fits an int.
        for (int c = archive.pak.FGetC(file); c >= 0; c = archive.pak.FGetC(file))
            sum += c;
        benchmark::DoNotOptimize(sum);
        archive.pak.FClose(file);
    }
    state.SetBytesProcessed(state.iterations() * kEntrySize);
}
BENCHMARK(BM_PakCharacterRead);

void BM_XMLParse(benchmark::State& state)
{
    const std::string path = ScratchPath("items.xml");
    {
        // The inner block closes the stream, which flushes it before the size is taken and the
        // parser opens the file.
        std::ofstream out(path, std::ios::binary);
        out << "<Items>\n";
        // Each element mixes an entity, unquoted values and spaces around an equals sign.
        for (int i = 0; i < kXmlItems; ++i)
            out << "  <Item id=\"" << i << "\" name=\"item &amp; " << i << "\" x=1 y = 2/>\n";
        out << "</Items>\n";
    }
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(path));
    for (auto _ : state)
    {
        Vesk::XMLParser parser;
        parser.OpenFile(path);
        Vesk::XMLElement element;
        int count = 0;
        while (parser.NextElement(&element))
            ++count;
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    std::filesystem::remove(path);
}
BENCHMARK(BM_XMLParse);

} // namespace
