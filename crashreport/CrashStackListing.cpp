// The report's stack listing (the unwinder's frames with their symbols, or the frame-pointer
// chain) and the map file's symbol and source-line lines in place of logical addresses.
#include "crashreport/CrashReporter.h"

#include "crashreport/CrashModules.h"
#include "framework/util/Common.h"
#include "platform/crash/Demangle.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

// Turns the frames recorded in the fault into the report's text, and then replaces the program's
// section:offset addresses in that text with names and source lines from its map file.
// LoadImageHlp first decides whether the map belongs to this build and keeps the answer in
// gProgramMapMatches, which WalkStack reads to choose between image symbols and logical addresses.
// The public ReadMapFile edits finished text, so it has to run after the listings are in the
// report. Without a fault, WalkStack returns nothing and ReadMapFile leaves the report as it is,
// while WalkFramePointers still lists the one frame of the context.
bool CrashReporter::sImageHlpReady = false;

namespace
{

// The buffers of the undecorated names in the frame lines and in the map file's lines.
constexpr Platform::DWORD kFrameNameBytes = 256;
constexpr Platform::DWORD kMapNameBytes = 4096;
// Bounds one read of the map file, and ReadMapFile stops at a line that does not fit, so lowering
// this can lose the rest of the map.
constexpr std::size_t kMapLineBytes = 4096;
constexpr Platform::DWORD kFrameNameFlags = 0x47F8;
constexpr Platform::DWORD kMapNameFlags = 0x388;

// The line of the map file that names the build it belongs to.
constexpr const char* kBuildIdLine = " Build id is ";

using MapKey = std::pair<std::uint32_t, std::uint32_t>;

// What the map says of one code address: the source file and the line whose code starts there. The
// line stays 0 when its number could not be read.
struct SourceLine
{
    std::string file;
    int line = 0;
};

// Return addresses point after their call; the call itself, one byte back, is what belongs to
// the caller's function and line.
std::uint64_t LookupAddress(std::size_t frameIndex, std::uint64_t pc)
{
    // Frame 0 holds the faulting instruction itself and is kept as it is. For frame 2 with pc
    // 0x401005 the result is 0x401004, which still lies in the caller even when the call was its
    // last instruction. A pc of 0 is left alone because subtracting would wrap around.
    return frameIndex > 0 && pc > 0 ? pc - 1 : pc;
}

// The decimal value of the field, with blanks before it.
bool DecimalField(const std::string& field, int& value)
{
    // A field of blanks alone is refused and leaves value untouched, while a bad character later
    // on leaves the digits read so far in value. The caller therefore has to reset it on failure.
    std::size_t i = field.find_first_not_of(' ');
    if (i == std::string::npos)
        return false;
    value = 0;
    for (; i < field.size(); ++i)
    {
        if (field[i] < '0' || field[i] > '9')
            return false;
        // For "    42" the value goes 0, 4, 42. The map's fields are six characters wide, so the
        // largest result is 999999 and the int cannot overflow.
        value = value * 10 + (field[i] - '0');
    }
    return true;
}

// Whether the program's map file is there and carries the program's build id (looked for among
// its first lines, where the build writes it).
bool ProgramMapMatches(const CrashCapture::Fault& fault)
{
    constexpr int kHeaderLines = 8;
    if (fault.programPath.empty() || fault.buildId.empty())
        return false;
    std::FILE* file = std::fopen(CrashReporter::MapFilePath(fault.programPath).c_str(), "rb");
    if (file == nullptr)
        return false;
    // The whole line is compared, so anything after the id on the map's line makes the match fail.
    const std::string wanted = std::string(kBuildIdLine) + Platform::BuildIdText(fault.buildId);
    bool matches = false;
    char line[kMapLineBytes];
    for (int i = 0; i < kHeaderLines && std::fgets(line, sizeof line, file) != nullptr; ++i)
    {
        // The file is opened in binary mode, so a carriage return stays at the end of the line and
        // has to go before the comparison.
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (text.rfind(kBuildIdLine, 0) == 0)
        {
            // The first build id line decides, whether it matches or not.
            matches = text == wanted;
            break;
        }
    }
    std::fclose(file);
    return matches;
}

// Set by LoadImageHlp and read by WalkStack. While it is false, the program's own frames are named
// from the image's symbols like those of the other modules.
bool gProgramMapMatches = false;

// Finds the entry that covers an address: upper_bound gives the first key above it, and the one
// before is the answer. With entries at {1, 0x10} and {1, 0x40}, {1, 0x3F} gives the first and {1,
// 0x40} the second. Keys sort by section first, so the result can lie in an earlier section and
// callers must compare the section. The pointer refers into the table and lasts only as long as
// its entry.
template <typename Value>
const std::pair<const MapKey, Value>* GreatestNotAbove(const std::map<MapKey, Value>& table,
                                                       const MapKey& key)
{
    auto after = table.upper_bound(key);
    if (after == table.begin())
        return nullptr;
    return &*std::prev(after);
}

} // namespace

// The result tells only whether the program's image could be had. Whether the map fits is a
// separate answer, left in gProgramMapMatches.
bool CrashReporter::LoadImageHlp()
{
    gProgramMapMatches = fault != nullptr && ProgramMapMatches(*fault);
    return fault != nullptr && CrashModules::Image(fault->programPath) != nullptr;
}

void CrashReporter::UnloadImageHlp()
{
    CrashModules::Forget();
    sImageHlpReady = false;
}

// Lists the frames already recorded in the fault, so the context is not used. Each frame gives a
// line with its frame address, pc and place, then its parameters and a blank line.
std::string CrashReporter::WalkStack(const Platform::CONTEXT& /*context*/)
{
    if (fault == nullptr)
        return std::string();
    std::string listing;
    for (std::size_t i = 0; i < fault->frames.size(); ++i)
    {
        const Platform::STACKFRAME& frame = fault->frames[i];
        // A zero frame or pc marks the end of the usable chain. Returning here also leaves out the
        // walk error below.
        if (frame.AddrFrame == 0 || frame.AddrPC == 0)
            return listing;
        const std::uint64_t lookup = LookupAddress(i, frame.AddrPC);
        std::string path;
        std::uint64_t fileAddress = 0;
        const Platform::ElfImage* image = nullptr;
        // Measured from the looked-up address, so the listing adds back the byte taken off for
        // callers. With a symbol at 0x1000 and a return address of 0x1025, the lookup is 0x1024,
        // the displacement 0x24 and the printed distance 25.
        std::uint64_t displacement = 0;
        const Platform::ElfImage::Symbol* symbol = nullptr;
        // The program's own frames take their names and source lines from its map file when it has
        // one: they are listed by logical address, which the map's lines then replace.
        if (CrashModules::Find(fault, lookup, path, fileAddress, image) &&
            !(gProgramMapMatches && path == fault->programPath))
            symbol = image->SymbolAt(fileAddress, displacement);
        if (symbol != nullptr)
        {
            char name[kFrameNameBytes];
            // A result of 0 means the name could not be undecorated. The raw name is then used,
            // cut to fit the buffer.
            if (Platform::UnDecorateSymbolName(symbol->name.c_str(), name, kFrameNameBytes,
                                               kFrameNameFlags) == 0)
                std::snprintf(name, sizeof name, "%s", symbol->name.c_str());
            // The distance is the listed address's, the return address for the callers.
            listing += Vesk::StrFormat("%016" PRIX64 " %016" PRIX64 " %s+%" PRIX64 "\r\n", frame.AddrFrame,
                                       frame.AddrPC, name, displacement + (frame.AddrPC - lookup));
        }
        else
        {
            std::string module;
            std::uint32_t section = 0;
            std::uint32_t offset = 0;
            // Uses the looked-up address, not the printed pc, so that the map later names the
            // function and line of the call. The four and eight digit form printed below is the
            // one ReadMapFile searches for.
            GetLogicalAddress(lookup, module, section, offset);
            listing += Vesk::StrFormat("%016" PRIX64 " %016" PRIX64 " %04X:%08X %s\r\n", frame.AddrFrame,
                                       frame.AddrPC, section, offset, GetFileName(module).c_str());
        }
        listing += Vesk::StrFormat("Params: %016" PRIX64 " %016" PRIX64 " %016" PRIX64 " %016" PRIX64 "\r\n",
                                   frame.Params[0], frame.Params[1], frame.Params[2], frame.Params[3]);
        listing += "\r\n";
    }
    if (fault->walkError != 0)
        listing += Vesk::StrFormat("StackWalk failed (error %d)\r\n", fault->walkError);
    return listing;
}

std::string CrashReporter::WalkFramePointers(const Platform::CONTEXT& context)
{
    std::vector<Platform::FramePointerFrame> chain;
    if (fault != nullptr)
        chain = fault->framePointers;
    // With no recorded chain, the registers of the context stand in as a single frame, so the
    // listing has at least one line.
    if (chain.empty())
        chain.push_back({context.Rip, context.Rbp});
    std::string listing;
    for (std::size_t i = 0; i < chain.size(); ++i)
    {
        std::string module;
        std::uint32_t section = 0;
        std::uint32_t offset = 0;
        GetLogicalAddress(LookupAddress(i, chain[i].pc), module, section, offset);
        listing += Vesk::StrFormat("%016" PRIX64 "  %016" PRIX64 "  %04X:%08X %s\r\n", chain[i].pc,
                                   chain[i].frame, section, offset, GetFileName(module).c_str());
    }
    return listing;
}

// Reads hexadecimal digits of either case: "1F" gives 1 shifted by 4 plus 15, which is 31. An
// empty string is accepted as 0. On failure value may hold part of the number, so it must not be
// used then.
bool CrashReporter::HexToInt(const std::string& text, std::uint32_t& value)
{
    value = 0;
    const std::size_t n = text.size();
    for (std::size_t k = 0; k < n; ++k)
    {
        const char c = text[k];
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else
            return false;
        // The first digit has the highest place. Digits beyond the lowest eight are checked but
        // not added, since shifting a 32-bit value by 32 or more is undefined.
        const std::size_t shift = 4 * (n - 1 - k);
        if (shift < 32)
            value += digit << shift;
    }
    return true;
}

// The ending is added to the full name, so "game.bin" has its map in "game.bin.map".
std::string CrashReporter::MapFilePath(const std::string& programPath)
{
    return programPath + ".map";
}

void CrashReporter::ReadMapFile(std::string& report)
{
    if (fault == nullptr || fault->programPath.empty() || fault->buildId.empty())
        return;
    std::FILE* file = std::fopen(MapFilePath(fault->programPath).c_str(), "rb");
    if (file == nullptr)
        return;
    ReadMapFile(file, Platform::BuildIdText(fault->buildId), report);
    std::fclose(file);
}

// Works in two passes: the map is read into tables keyed by section and offset, then the report is
// scanned for addresses to replace. The file stays open, as closing it is the caller's task.
void CrashReporter::ReadMapFile(std::FILE* file, const std::string& buildId, std::string& report)
{
    std::map<MapKey, std::string> symbols;
    std::map<MapKey, SourceLine> lines;
    const std::string& wantedBuild = buildId;
    bool buildMatches = false;
    std::string currentFile;
    std::vector<char> buffer(kMapLineBytes);
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), file) != nullptr)
    {
        std::string line(buffer.data());
        // A last line without a line end still counts, because the end of the file has been
        // reached by then. Only a line cut off by the buffer stops the reading.
        if (line.empty() || line.back() != '\n')
        {
            // A line longer than the buffer, or a last line without its end, ends the reading.
            if (!std::feof(file))
                break;
        }
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();

        if (line.rfind(kBuildIdLine, 0) == 0)
        {
            buildMatches = line.substr(std::strlen(kBuildIdLine)) == wantedBuild;
            if (!buildMatches)
                break;
            continue;
        }
        // Nothing is taken from a map of another build.
        if (!buildMatches)
            continue;

        std::uint32_t section = 0;
        std::uint32_t offset = 0;
        // A symbol line has its section in columns 1 to 4, a colon in column 5, the offset in
        // columns 6 to 13, and the name from column 21 up to the next blank. Section 0001 and
        // offset 00000420 store the name under {1, 0x420}, and a later symbol at the same address
        // replaces it.
        if (line.size() >= 23 && line[5] == ':')
        {
            if (HexToInt(line.substr(1, 4), section) && HexToInt(line.substr(6, 8), offset) &&
                line[20] == ' ')
            {
                const std::size_t blank = line.find(' ', 21);
                if (blank != std::string::npos)
                    symbols[{section, offset}] = line.substr(21, blank - 21);
            }
        }
        else if (line.compare(0, 12, "Line numbers") == 0)
        {
            // The source file stands between the first opening and the last closing bracket, so
            // brackets within the path survive. It holds for the number rows that follow, until
            // the next such heading.
            const std::size_t open = line.find('(');
            const std::size_t close = line.rfind(')');
            if (open != std::string::npos)
                currentFile =
                    line.substr(open + 1, close != std::string::npos && close > open ? close - open - 1
                                                                                     : std::string::npos);
        }
        else if (!currentFile.empty() && line.size() == 80)
        {
            for (std::size_t column = 0; column < 80; column += 20)
            {
                int number = 0;
                if (!DecimalField(line.substr(column, 6), number))
                    number = 0;
                if (HexToInt(line.substr(column + 7, 4), section) &&
                    HexToInt(line.substr(column + 12, 8), offset))
                    lines[{section, offset}] = {currentFile, number};
            }
        }
    }
    // Without a matching build or any symbols the report stays as it was.
    if (!buildMatches || symbols.empty())
        return;

    // An address is found by its colon, with four hexadecimal digits before it and eight after, so
    // the scan starts where four characters can precede one.
    for (std::size_t i = 4; i < report.size(); ++i)
    {
        if (report[i] != ':')
            continue;
        std::uint32_t section = 0;
        std::uint32_t offset = 0;
        if (!HexToInt(report.substr(i - 4, 4), section) || !HexToInt(report.substr(i + 1, 8), offset))
            continue;
        // Only addresses in the program's own module are the map's; another module's sections
        // carry the same numbers.
        if (programAddresses.count({section, offset}) == 0)
            continue;
        const auto* symbol = GreatestNotAbove(symbols, {section, offset});
        if (symbol == nullptr || symbol->first.first != section)
            continue;
        char name[kMapNameBytes];
        if (Platform::UnDecorateSymbolName(symbol->second.c_str(), name, kMapNameBytes, kMapNameFlags) == 0)
            std::snprintf(name, sizeof name, "%s", symbol->second.c_str());
        std::string text = name;
        // A symbol at 0x420 and an offset of 0x425 give "+0x5". At the symbol's own start nothing
        // is added.
        const std::uint32_t displacement = offset - symbol->first.second;
        if (displacement != 0)
            text += Vesk::StrFormat("+0x%X", displacement);
        const auto* source = GreatestNotAbove(lines, {section, offset});
        if (source != nullptr && source->first.first == section)
            text += Vesk::StrFormat("\r\n    %s line %d +0x%X", source->second.file.c_str(),
                                    source->second.line, offset - source->first.second);
        // The 13 characters are the four digits, the colon and the eight digits of the address.
        report.replace(i - 4, 13, text);
        // The scan goes on after the inserted text, which is never read as addresses again.
        i = i - 4 + text.size() - 1;
    }
}
