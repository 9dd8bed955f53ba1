// The source lines of a program file: the line tables its compiler left in the ".debug_line"
// section (DWARF versions 2 to 5), as rows of {address, source file, line}. Every read is
// checked against the section's end; a damaged table ends its unit, never the reader.
#pragma once

#include "platform/crash/ElfImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform
{

struct LineRow
{
    std::uint64_t address = 0;
    std::string file;
    int line = 0;
};

// The rows of every unit of the file's line tables, in the tables' order (the end-of-sequence
// rows, which hold no line, left out). False when the file has no line tables.
bool ReadLineRows(const ElfImage& image, std::vector<LineRow>& rows, std::string& error);

// The same from the three sections' bytes (".debug_line", ".debug_line_str", ".debug_str").
void ReadLineRows(const std::vector<std::uint8_t>& lines, const std::vector<std::uint8_t>& lineStrings,
                  const std::vector<std::uint8_t>& strings, std::vector<LineRow>& rows);

} // namespace Platform
