// Fuzzes the pak archive reader: the input is an archive's plain bytes (scrambled here, as an
// archive is stored), added to a fresh interface; an accepted archive has every entry read by
// every kind of read.
#include "framework/files/PakFormat.h"
#include "framework/files/PakInterface.h"
#include "platform/system/Threads.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path =
        "/tmp/hm-fuzz-" + std::to_string(Platform::GetCurrentProcessId()) + ".pak";
    std::vector<std::uint8_t> stored(data, data + size);
    for (std::uint8_t& byte : stored)
        byte ^= PakFormat::kScramble;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(stored.data(), 1, stored.size(), file);
    std::fclose(file);

    PakInterface pak;
    if (!pak.AddPakFile(path))
        return 0;
    std::vector<std::string> names;
    for (const auto& [key, entry] : pak.GetDirectory())
        names.push_back(entry.fileName);
    char buffer[64];
    for (const std::string& name : names)
    {
        for (const char* mode : {"rb", "r"})
        {
            PakFile* entry = pak.FOpen(name.c_str(), mode);
            if (entry == nullptr || entry->entry == nullptr)
            {
                pak.FClose(entry);
                continue;
            }
            while (pak.FRead(buffer, 3, 7, entry) > 0)
            {
            }
            pak.FSeek(entry, -5, 2);
            // Each character is read, put back and read again.
            for (int c = pak.FGetC(entry); c >= 0; c = pak.FGetC(entry))
            {
                pak.UnGetC(c, entry);
                pak.FGetC(entry);
            }
            pak.FSeek(entry, 0, 0);
            while (pak.FGets(buffer, sizeof(buffer), entry) != nullptr)
            {
            }
            pak.FClose(entry);
        }
    }
    return 0;
}
