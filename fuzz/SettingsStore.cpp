// Fuzz target: the settings store's reader. The input is a store file's bytes; a version-2
// header gets the checksum of what follows it, so that the fuzzer reaches the records behind
// the checksum instead of stopping at it. The store is loaded as at start-up and a few keys
// and values are looked up.
#include "platform/registry/Registry.h"
#include "platform/system/Threads.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <zlib.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string folder = "/tmp/hm-fuzz-store-" + std::to_string(Platform::GetCurrentProcessId());
    static const bool made = std::system(("mkdir -p '" + folder + "'").c_str()) == 0;
    if (!made)
        return 0;
    const std::string path = folder + "/registry.dat";

    std::vector<std::uint8_t> bytes(data, data + size);
    constexpr std::size_t kHeader = 12;
    if (bytes.size() >= kHeader && bytes[4] == 2 && bytes[5] == 0 && bytes[6] == 0 && bytes[7] == 0)
    {
        uLong crc =
            crc32(crc32(0L, Z_NULL, 0), bytes.data() + kHeader, static_cast<uInt>(bytes.size() - kHeader));
        for (int i = 0; i < 4; ++i)
            bytes[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    Platform::SetRegistryFile(path);
    Platform::HKEY key = nullptr;
    if (Platform::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Hollowmere", 0, Platform::KEY_READ, &key) ==
        Platform::ERROR_SUCCESS)
    {
        for (const char* name : {"MusicVolume", "ScreenMode", "Test3D\\RuntimeError", ""})
        {
            Platform::BYTE value[64];
            Platform::DWORD type = 0;
            Platform::DWORD length = sizeof value;
            Platform::RegQueryValueExA(key, name, nullptr, &type, value, &length);
        }
        Platform::RegCloseKey(key);
    }
    (void)Platform::RegistryProblem();
    return 0;
}
