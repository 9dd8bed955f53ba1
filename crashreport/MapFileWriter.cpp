// Writing the map file: every line in the columns that its reader cuts it at.
#include "crashreport/MapFileWriter.h"

#include "framework/util/Common.h"

#include <algorithm>
#include <cinttypes>
#include <map>

namespace
{

// Builds the whole map text in one string, in three parts: the section table, the public symbols,
// and the source lines grouped by file. Sections are numbered by their index in the image's
// section table, and SectionOf turns a symbol's or row's address into such a number and an offset.
// Symbols and rows that would not fit the fixed columns are left out rather than shortened.
constexpr std::uint64_t kSectionFlagAlloc = 0x2;
constexpr std::uint64_t kSectionFlagExecutable = 0x4;
constexpr std::size_t kEntriesPerLine = 4;
// Four entries of 20 characters each: six for the line number, a blank, four for the section, a
// colon and eight for the offset.
constexpr std::size_t kLineNumberLineWidth = 80;
// The largest number that six columns hold; a longer one would push the rest of its line to the
// right.
constexpr int kMaxLineNumber = 999999;

struct LineEntry
{
    std::uint32_t section = 0;
    std::uint32_t offset = 0;
    int line = 0;
};

} // namespace

std::string MakeMapFile(const std::string& programName, const Platform::ElfImage& image,
                        const std::vector<Platform::LineRow>& rows)
{
    std::string text;
    text += " " + programName + "\r\n\r\n";
    text += " Build id is " + Platform::BuildIdText(image.BuildId()) + "\r\n\r\n";
    text += " Preferred load address is 0000000000000000\r\n\r\n";

    text += " Start         Length     Name                   Class\r\n";
    const auto& sections = image.Sections();
    // Index 0 is the empty entry that starts an ELF section table.
    for (std::size_t i = 1; i < sections.size(); ++i)
    {
        if ((sections[i].flags & kSectionFlagAlloc) == 0 || sections[i].address == 0)
            continue;
        text += Vesk::StrFormat(" %04X:%08X %08" PRIX64 "H %-23s %s\r\n", static_cast<unsigned>(i), 0u,
                                sections[i].size, sections[i].name.c_str(),
                                (sections[i].flags & kSectionFlagExecutable) ? "CODE" : "DATA");
    }

    text += "\r\n  Address         Publics by Value              Rva+Base       Lib:Object\r\n\r\n";
    for (const Platform::ElfImage::Symbol& symbol : image.Symbols())
    {
        std::uint32_t number = 0;
        std::uint64_t offset = 0;
        // An offset above 32 bits would need more than eight digits, and a blank in a name would
        // end it early for the reader, so a name such as "operator new" is passed over.
        if (!image.SectionOf(symbol.value, number, offset) || offset > 0xFFFFFFFFu ||
            symbol.name.find_first_of(" \t\r\n") != std::string::npos)
            continue;
        // The name starts in column 21 and ends at the first blank after it.
        text += Vesk::StrFormat(" %04X:%08X       %s  %016" PRIX64 " %s   %s\r\n", number,
                                static_cast<std::uint32_t>(offset), symbol.name.c_str(), symbol.value,
                                symbol.type == 2 ? "f" : " ", programName.c_str());
    }

    // Each source file's entries in address order; an address that two rows share keeps the
    // later row.
    std::map<std::string, std::map<std::pair<std::uint32_t, std::uint32_t>, int>> files;
    for (const Platform::LineRow& row : rows)
    {
        std::uint32_t number = 0;
        std::uint64_t offset = 0;
        if (row.file.empty() || row.line <= 0 || row.line > kMaxLineNumber ||
            !image.SectionOf(row.address, number, offset) || offset > 0xFFFFFFFFu ||
            (sections[number].flags & kSectionFlagExecutable) == 0 ||
            row.file.find_first_of("\r\n") != std::string::npos)
            continue;
        files[row.file][{number, static_cast<std::uint32_t>(offset)}] = row.line;
    }
    for (const auto& [file, entries] : files)
    {
        // The heading names the section of the file's lowest entry only; entries in other sections
        // still carry their own number.
        std::uint32_t section = entries.begin()->first.first;
        text += "\r\nLine numbers for " + programName + "(" + file + ") segment " + sections[section].name +
                "\r\n\r\n";
        std::string line;
        std::size_t inLine = 0;
        for (const auto& [key, number] : entries)
        {
            line += Vesk::StrFormat("%6d %04X:%08X", number, key.first, key.second);
            if (++inLine == kEntriesPerLine)
            {
                text += line + "\r\n";
                line.clear();
                inLine = 0;
            }
        }
        // The last line is filled out with blanks to the full width, which its reader requires;
        // the blank columns read as no entry.
        if (!line.empty())
        {
            // With five entries, the first four fill one line of 80 characters and the fifth
            // leaves 20, which get 60 blanks.
            line.resize(kLineNumberLineWidth, ' ');
            text += line + "\r\n";
        }
    }
    return text;
}
