// Fuzzes the map-file reader of the crash reporter: the input is a map file's bytes, read
// against a report whose logical addresses it may rewrite (all of them counted as the program's).
#include "crashreport/CrashReporter.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (file == nullptr)
        return 0;
    std::string report = "Exception: Access Violation (code 0xc0000005) at address 0000000000401000\r\n"
                         "Logical Address: 0001:00000010\r\n\r\n"
                         "0000000000000010 0000000000401000 0002:00000100 hollowmere\r\n"
                         "0001:FFFFFFFF 0000:00000000 FFFF:00000001\r\n";
    CrashReporter::programAddresses = {{1, 0x10}, {2, 0x100}, {1, 0xFFFFFFFF}, {0, 0}, {0xFFFF, 1}};
    CrashReporter::ReadMapFile(file, "0a0b", report);
    std::fclose(file);
    return 0;
}
