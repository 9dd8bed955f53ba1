// Fuzzes the XML reader: the input is a file's bytes, read to its end once with the encoding
// the file's first bytes choose and once as UTF-8.
#include "framework/files/XMLParser.h"
#include "fuzz/FuzzInputFile.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = WriteFuzzInput(".xml", data, size);
    if (path.empty())
        return 0;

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
