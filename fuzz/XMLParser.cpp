// Fuzzes the XML reader: the input is a file's bytes, read to its end once with the encoding
// the file's first bytes choose and once as UTF-8.
#include "framework/files/XMLParser.h"
#include "platform/system/Threads.h"

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path =
        "/tmp/hm-fuzz-" + std::to_string(Platform::GetCurrentProcessId()) + ".xml";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    for (bool forceUtf8 : {false, true})
    {
        Vesk::XMLParser parser;
        if (forceUtf8)
            parser.SetUTF8Encoding();
        if (!parser.OpenFile(path))
            return 0;
        Vesk::XMLElement element;
        while (parser.NextElement(&element))
        {
        }
    }
    return 0;
}
