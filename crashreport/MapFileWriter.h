// The program's map file, which the build writes beside each program that reports its crashes:
// the linker's text form that the crash reporter reads (its sections, its public symbols by
// logical address, and the source lines of each file in blocks of four entries a line), with a
// line naming the build id of the program it belongs to. Logical addresses number the sections
// as the crash reporter does: by their place in the program file's section table.
#pragma once

#include "platform/crash/DwarfLines.h"
#include "platform/crash/ElfImage.h"

#include <string>
#include <vector>

// The map file's text for the program (its name as the first line).
std::string MakeMapFile(const std::string& programName, const Platform::ElfImage& image,
                        const std::vector<Platform::LineRow>& rows);
