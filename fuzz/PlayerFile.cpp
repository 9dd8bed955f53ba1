// Fuzzes the player-file reader: the input is a player file's bytes. A file the reader takes
// must be written so that it reads back whole, and the second writing must equal the first
// (whatever the reader keeps, the writer can store).
#include "engine/core/String.h"
#include "game/data/Player.h"
#include "platform/system/Debug.h"
#include "platform/system/Threads.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string base = "/tmp/hm-fuzz-player-" + std::to_string(Platform::GetCurrentProcessId());
    static const bool quiet = [] {
        Platform::SetDebugOutputSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::string input = base + "-in.xml";
    const std::string first = base + "-first.xml";
    const std::string second = base + "-second.xml";
    std::FILE* file = std::fopen(input.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    Player player(nullptr);
    if (!player.Load(WidenString(input)))
        return 0;
    player.filePath = WidenString(first);
    if (!player.Save())
        std::abort();
    Player again(nullptr);
    if (!again.Load(WidenString(first)))
        std::abort(); // what was written cannot be read back
    again.filePath = WidenString(second);
    if (!again.Save() || ReadAll(first) != ReadAll(second))
        std::abort(); // reading and writing again changed the file
    return 0;
}
