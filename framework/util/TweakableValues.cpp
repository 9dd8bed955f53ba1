// Tweakable debug values: the table of calls by source file, the reload that re-reads the
// sources, and the parsing of the literals.
#include "framework/util/TweakableValues.h"

#include "framework/util/Common.h"
#include "platform/files/Folders.h"
#include "platform/window/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <fstream>

#if defined(HM_DEBUG_KEYS)
// The bounds of the section the descriptors are gathered in; weak, since a program without a
// single call has no such section.
extern "C" Vesk::TweakableDescriptor __start_hm_tweakables[] __attribute__((weak));
// The linker defines these two symbols itself for a section whose name is a valid C identifier, so
// the part after the prefix must match the section name in HM_TWEAKABLE. The stop symbol lies one
// past the last descriptor.
extern "C" Vesk::TweakableDescriptor __stop_hm_tweakables[] __attribute__((weak));
#endif

namespace Vesk
{

namespace
{

constexpr std::size_t kModulePathSize = 4096;

// Identifiers a call may name instead of a number; none in this program.
const std::map<std::string, int>& NamedConstants()
{
    // While this map is empty, a call whose argument is a name fails to parse.
    static const std::map<std::string, int> constants;
    return constants;
}

// Holders live as long as the process.
std::deque<TweakableHolder>& Holders()
{
    // Descriptors keep pointers to these elements. A deque leaves its elements in place when it
    // grows at the end, where a vector would move them.
    static std::deque<TweakableHolder> holders;
    return holders;
}

void ShowError(const std::string& text, const char* caption)
{
    Platform::MessageBoxA(nullptr, text.c_str(), caption, Platform::MB_OK | Platform::MB_ICONERROR);
}

bool IsLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether the '(' at position i of the line ends a call: M( or M1( to M9(, not as the end of
// a longer name.
bool IsCall(const std::string& line, std::size_t i)
{
    // The test on i keeps line[i - 2] inside the line. The second form needs one character more,
    // for the digit.
    if (i >= 2 && line[i - 1] == 'M' && !IsLetter(line[i - 2]))
        return true;
    return i >= 3 && line[i - 2] == 'M' && line[i - 1] >= '1' && line[i - 1] <= '9' && !IsLetter(line[i - 3]);
}

bool EndsWithBackslash(const std::string& line)
{
    return !line.empty() && line.back() == '\\';
}

} // namespace

// ---- Literals ----

bool ParseTweakableString(const char* text, std::string& value)
{
    value.clear();
    if (*text != '"')
        return false;
    std::string parsed;
    for (const char* p = text + 1; *p != '\0'; ++p)
    {
        if (*p == '"')
        {
            value = parsed;
            return true;
        }
        if (*p != '\\')
        {
            parsed += *p;
            continue;
        }
        // A backslash at the end of the text brings p to the terminator, which falls to the
        // default case, so the loop never steps past the end.
        ++p;
        switch (*p)
        {
        case '"':
            parsed += '"';
            break;
        case '\\':
            parsed += '\\';
            break;
        case 'n':
            parsed += '\n';
            break;
        case 't':
            parsed += '\t';
            break;
        default:
            return false;
        }
    }
    return false;
}

// Reads a decimal or hexadecimal number or a named constant. A number must run right up to the
// closing parenthesis of the call: "25)" is taken, while "0.25f)" stops at the point and is left
// to ParseTweakableDouble. On failure the value is 0.
bool ParseTweakableInt(const char* text, int& value)
{
    value = 0;
    if (IsLetter(*text) || *text == '_')
    {
        std::string name;
        for (const char* p = text; IsLetter(*p) || IsDigit(*p) || *p == '_'; ++p)
            name += *p;
        auto found = NamedConstants().find(name);
        if (found == NamedConstants().end())
            return false;
        value = found->second;
        return true;
    }
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // A hexadecimal number is "0x" at the very start of the literal.
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex)
        p = text + 2;
    unsigned number = 0;
    int digits = 0;
    for (;; ++p, ++digits)
    {
        const char c = *p;
        unsigned digit = 0;
        if (IsDigit(c))
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        // Unsigned arithmetic wraps instead of overflowing, so 0xFFFFFFFF is accepted and becomes
        // -1 as an int. "0x1F" gives 1, then 1 * 16 + 15 = 31.
        number = number * (hex ? 16u : 10u) + digit;
    }
    if (digits == 0 || *p != ')')
        return false;
    // Negating while still unsigned lets -2147483648 through, whose positive half does not fit an
    // int.
    value = static_cast<int>(negative ? 0u - number : number);
    return true;
}

bool ParseTweakableDouble(const char* text, double& value)
{
    value = 0.0;
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    double number = 0.0;
    int digits = 0;
    for (; IsDigit(*p); ++p, ++digits)
        number = number * 10.0 + (*p - '0');
    if (*p == '.')
    {
        // For "0.25f" the digits add 2 * 0.1 and then 5 * 0.01. Digits on both sides of the point
        // are counted together, so ".5" and "5." both pass and a lone "." does not.
        double weight = 0.1;
        for (++p; IsDigit(*p); ++p, ++digits)
        {
            number += (*p - '0') * weight;
            weight /= 10.0;
        }
    }
    if (*p == 'f')
        ++p;
    if (digits == 0 || *p != ')')
        return false;
    value = negative ? -number : number;
    return true;
}

// ---- The table ----

TweakableValueTable::TweakableValueTable(std::vector<TweakableDescriptor*> descriptors,
                                         std::string programFile)
    : mDescriptors(std::move(descriptors)), mProgramFile(std::move(programFile))
{
}

// Gives a descriptor its holder, once, and marks its source file for the next Reload. It is
// reached from the first run of a call and from TakeCall, so a call that has not run yet can
// already have its reloaded value waiting.
TweakableHolder* TweakableValueTable::Use(TweakableDescriptor& descriptor)
{
    if (descriptor.unused == 0 && descriptor.holder != nullptr)
        return descriptor.holder;
    mFiles[descriptor.file].inUse = true;
    Holders().emplace_back();
    descriptor.holder = &Holders().back();
    descriptor.unused = 0;
    return descriptor.holder;
}

void TweakableValueTable::FindDescriptors()
{
    mFound = true;
    for (TweakableDescriptor* descriptor : mDescriptors)
    {
        if (descriptor == nullptr || descriptor->file == nullptr || descriptor->file[0] == '\0')
            continue;
        // The map sorts by line and then by column, the order in which ParseFile meets the calls.
        // Code compiled more than once from one place, such as the instances of a template, puts
        // several descriptors into one entry.
        Entry& entry = mFiles[descriptor->file].entries[{descriptor->line, descriptor->ordering}];
        entry.line = descriptor->line;
        entry.descriptors.push_back(descriptor);
    }
}

// Pairs a call found in the source with its entry and stores the new literal. The cursor only
// moves forward, as the scan does. Lines are matched by number and calls within a line by order,
// so edits must leave the calls on the lines they had at the build. A false return means a parsing
// error and ends the reload.
bool TweakableValueTable::TakeCall(FileRecord& record, std::map<std::pair<int, int>, Entry>::iterator& cursor,
                                   int lineNumber, const std::string& path, const char* literal)
{
    while (cursor != record.entries.end() && cursor->second.line < lineNumber)
        ++cursor;
    // A call that has no descriptor (written after the build) is left alone.
    if (cursor == record.entries.end() || cursor->second.line != lineNumber)
        return true;
    Entry& entry = cursor->second;
    // Stepping on at once lets a second call on the same line find its own entry: with entries at
    // columns 5 and 20, the first call takes 5 and the next takes 20.
    ++cursor;

    std::string text;
    int intValue = 0;
    double doubleValue = 0.0;
    // The order matters: ParseTweakableDouble would accept "5)" too, so the int parser has to be
    // asked first.
    if (!ParseTweakableString(literal, text) && !ParseTweakableInt(literal, intValue) &&
        !ParseTweakableDouble(literal, doubleValue))
    {
        ShowError(StrFormat("ERROR in %s on line %d.  Parsing Error.", path.c_str(), lineNumber),
                  "MODVAL ERROR");
        return false;
    }
    // Each compiled copy of the call has its own holder, and all of them get the value.
    for (TweakableDescriptor* descriptor : entry.descriptors)
    {
        TweakableHolder* holder = Use(*descriptor);
        holder->intValue = intValue;
        holder->doubleValue = doubleValue;
        holder->stringValue = text;
        holder->valid = true;
    }
    return true;
}

// Scans a source character by character and hands each call to TakeCall, passing over strings and
// comments so that a call written inside them is not taken. What stays open at the end of a line
// is carried to the next. Calls handled before an error keep their new values.
bool TweakableValueTable::ParseFile(const std::string& path, FileRecord& record)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        ShowError("ERROR: Unable to open " + path + " for reparsing.", "MODVAL ERROR!");
        return false;
    }

    enum class Carry
    {
        kNone,
        kString,
        kLineComment,
        kBlockComment,
    };
    Carry carry = Carry::kNone;
    int carryLine = 0;
    auto cursor = record.entries.begin();
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line))
    {
        ++lineNumber;
        // The file is read in binary, so a carriage return may end the line. It has to go first,
        // or EndsWithBackslash would not see a backslash in front of it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t i = 0;
        if (carry == Carry::kLineComment)
        {
            // A line comment goes on only while each line ends with a backslash.
            if (!EndsWithBackslash(line))
                carry = Carry::kNone;
            continue;
        }
        char previous = '\0';
        // A string or block comment carried from an earlier line is scanned on from the start.
        bool resumeString = carry == Carry::kString;
        bool resumeComment = carry == Carry::kBlockComment;
        carry = Carry::kNone;
        // The loop also runs at i == line.size(), so that an empty line inside a block comment
        // still gets its turn. Without that pass the carry, cleared just above, would be lost and
        // the rest of the comment scanned as code.
        for (; i <= line.size(); ++i)
        {
            if (resumeString || (i < line.size() && line[i] == '"'))
            {
                std::size_t j = resumeString ? i : i + 1;
                resumeString = false;
                while (j < line.size() && line[j] != '"')
                    j += line[j] == '\\' ? 2 : 1;
                if (j >= line.size())
                {
                    if (!EndsWithBackslash(line))
                    {
                        ShowError(StrFormat("ERROR in %s on line %d: Error parsing quotes", path.c_str(),
                                            lineNumber),
                                  "MODVAL ERROR");
                        return false;
                    }
                    carry = Carry::kString;
                    carryLine = lineNumber;
                    break;
                }
                i = j;
                previous = '"';
                continue;
            }
            if (resumeComment || (i < line.size() && line[i] == '*' && previous == '/'))
            {
                const std::size_t from = resumeComment ? i : i + 1;
                resumeComment = false;
                const std::size_t end = line.find("*/", from);
                if (end == std::string::npos)
                {
                    carry = Carry::kBlockComment;
                    carryLine = lineNumber;
                    break;
                }
                // This is the closing slash, which the loop then steps over. Clearing previous
                // keeps it from pairing with a slash that follows.
                i = end + 1;
                previous = '\0';
                continue;
            }
            if (i == line.size())
                break;
            const char c = line[i];
            if (c == '/' && previous == '/')
            {
                if (EndsWithBackslash(line))
                {
                    carry = Carry::kLineComment;
                    carryLine = lineNumber;
                }
                break;
            }
            // The literal is read from this one line, whose terminator stops the parsers, so it
            // must start right after the parenthesis and end on the same line.
            if (c == '(' && IsCall(line, i) &&
                !TakeCall(record, cursor, lineNumber, path, line.c_str() + i + 1))
                return false;
            previous = c;
        }
    }
    // The file ended with something still open. A block comment here was never closed; the other
    // two ended on a backslash with no line after it.
    switch (carry)
    {
    case Carry::kString:
        ShowError(StrFormat("ERROR in %s on line %d: Error parsing quotes", path.c_str(), carryLine),
                  "MODVAL ERROR");
        return false;
    case Carry::kLineComment:
        ShowError(StrFormat("ERROR in %s on line %d: Error parsing c++ comment", path.c_str(), carryLine),
                  "MODVAL ERROR");
        return false;
    case Carry::kBlockComment:
        ShowError(StrFormat("ERROR in %s on line %d: Error parsing c comment", path.c_str(), carryLine),
                  "MODVAL ERROR");
        return false;
    default:
        return true;
    }
}

// Parses every file that has a call in use, whatever its time; the times only decide between
// success and the warning. True means that all of them parsed and at least one was newer than the
// latest time known. The first parsing error stops the reload.
bool TweakableValueTable::Reload()
{
    // The first reload compares with the program's own file, so a source saved after the build
    // counts as changed.
    if (mLatestFileTime == 0)
        mLatestFileTime = GetFileWriteTime(mProgramFile);
    if (!mFound)
        FindDescriptors();

    bool changed = false;
    std::string parsed;
    for (auto& [path, record] : mFiles)
    {
        if (!record.inUse)
            continue;
        const std::int64_t written = GetFileWriteTime(path);
        if (written > mLatestFileTime)
        {
            changed = true;
            // Raising the mark means the same save is not reported as a change by the next reload.
            mLatestFileTime = written;
        }
        if (!parsed.empty())
            parsed += "\r\n  ";
        parsed += path;
        // TakeCall reaches mFiles again through Use, but under the name this record already has,
        // so nothing is inserted during the loop.
        if (!ParseFile(path, record))
            return false;
    }
    if (changed)
        return true;
    if (parsed.empty())
        parsed = "none";
    const std::string text = "WARNING: No file changes detected.  Files parsed: \r\n  " + parsed;
    Platform::MessageBoxA(nullptr, text.c_str(), "MODVAL WARNING!",
                          Platform::MB_OK | Platform::MB_ICONWARNING);
    return false;
}

// ---- The process's table ----

TweakableValueTable& GetTweakableValues()
{
    // Built on first use, so a call that runs during static construction of another source finds
    // the table ready.
    static TweakableValueTable table = [] {
        std::vector<TweakableDescriptor*> descriptors;
#if defined(HM_DEBUG_KEYS)
        if (__start_hm_tweakables != nullptr && __stop_hm_tweakables != nullptr)
        {
            for (TweakableDescriptor* d = __start_hm_tweakables; d < __stop_hm_tweakables; ++d)
                descriptors.push_back(d);
        }
#endif
        std::vector<char> modulePath(kModulePathSize, '\0');
        const Platform::DWORD length = Platform::GetModuleFileNameA(
            nullptr, modulePath.data(), static_cast<Platform::DWORD>(kModulePathSize));
        // The returned length can be as large as the buffer when the path was cut, so the text is
        // taken by length and not by its terminator.
        return TweakableValueTable(
            std::move(descriptors),
            std::string(modulePath.data(), std::min<std::size_t>(length, kModulePathSize)));
    }();
    return table;
}

bool ReloadTweakableValues()
{
    // A player's build has no descriptors: the reload finds no file and says so.
    return GetTweakableValues().Reload();
}

// TweakableValue comes here while a descriptor is still marked unused; afterwards it reads the
// holder directly.
TweakableHolder* UseTweakableValue(TweakableDescriptor& descriptor)
{
    return GetTweakableValues().Use(descriptor);
}

} // namespace Vesk
