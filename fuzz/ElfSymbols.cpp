// Fuzzes the program-file reader that the crash reporter names frames with: the input is a
// file's bytes; a file that loads is asked for the section and the symbol of each of its
// symbols' addresses and of the bytes of its segments, and its line tables are read.
#include "platform/crash/DwarfLines.h"
#include "platform/crash/ElfImage.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Platform::ElfImage image;
    std::string error;
    if (!image.LoadBytes(data, size, error))
        return 0;
    std::uint32_t number = 0;
    std::uint64_t offset = 0;
    std::uint64_t displacement = 0;
    for (const Platform::ElfImage::Symbol& symbol : image.Symbols())
    {
        image.SectionOf(symbol.value, number, offset);
        image.SymbolAt(symbol.value + 1, displacement);
    }
    for (const Platform::ElfImage::Segment& segment : image.Segments())
    {
        std::uint64_t address = 0;
        if (image.FileOffsetToAddress(segment.offset, address))
            image.SymbolAt(address, displacement);
    }
    std::vector<Platform::LineRow> rows;
    Platform::ReadLineRows(image, rows, error);
    return 0;
}
