// Fuzzes the high-score file reader: the input is a scores file's bytes. Whatever the reader
// takes, it keeps at most nine entries a table, highest first, and what it writes reads back as
// the same tables; a file it refuses leaves the tables empty.
#include "engine/core/String.h"
#include "fuzz/FuzzInputFile.h"
#include "platform/files/DamagedFiles.h"
#include "platform/system/Debug.h"
#include "profiles/scores/HighScoreTable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{

// Entries are compared by position, so the same entries in another order count as different. The
// counts are compared first, which keeps the index within both tables.
bool SameTables(const HighScoreTable& a, const HighScoreTable& b)
{
    for (int mode = 0; mode < HighScoreTable::kModeCount; ++mode)
    {
        if (a.tables[mode].Count() != b.tables[mode].Count())
            return false;
        for (int i = 0; i < a.tables[mode].Count(); ++i)
        {
            const HighScoreTable::Item& x = a.tables[mode].At(i);
            const HighScoreTable::Item& y = b.tables[mode].At(i);
            if (x.name != y.name || x.score != y.score)
                return false;
        }
    }
    return true;
}

// Neighbours are compared from the second entry on, so empty and one-entry tables pass. Equal
// scores pass too: 50, 50, 30 is in order, while 30, 50 is not.
bool Ordered(const HighScoreTable& table)
{
    for (const auto& entries : table.tables)
    {
        if (entries.Count() > HighScoreTable::kMaxEntries)
            return false;
        for (int i = 1; i < entries.Count(); ++i)
        {
            if (entries.At(i - 1).score < entries.At(i).score)
                return false;
        }
    }
    return true;
}

void Dump(const char* what, const HighScoreTable& table)
{
    std::fprintf(stderr, "%s:\n", what);
    for (int mode = 0; mode < HighScoreTable::kModeCount; ++mode)
    {
        // The brackets make leading or trailing spaces in a name visible.
        for (const HighScoreTable::Item& item : table.tables[mode])
            std::fprintf(stderr, "  %d [%s] %d\n", mode, NarrowString(item.name).c_str(), item.score);
    }
}

// Aborting is what makes the fuzzer report the input as a failure, so the reason is printed first.
[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The static initialiser runs once per process, so the debug output stays silenced for every
    // later input.
    static const bool quiet = [] {
        Platform::SetDebugOutputSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::string input = WriteFuzzInput("-scores.xml", data, size);
    if (input.empty())
        return 0;
    const std::string written = input + ".written";
    {
        HighScoreTable scores{WidenString(input)};
        const bool read = scores.Load();
        // An accepted file may leave both tables empty; only a refused one must.
        if (!Ordered(scores) || (!read && (scores.tables[0].Count() + scores.tables[1].Count()) != 0))
            Fail("the tables are out of order, too long, or kept from a refused file");
        if (read)
        {
            // The copy is bound to a second path, so saving it does not write over the input file.
            HighScoreTable copy{WidenString(written)};
            for (int mode = 0; mode < HighScoreTable::kModeCount; ++mode)
                copy.tables[mode] = scores.tables[mode];
            if (!copy.Save())
                Fail("the tables could not be written");
            // A fresh object is loaded, so the comparison sees what the file holds and not what
            // the copy still has in memory.
            HighScoreTable again{WidenString(written)};
            if (!again.Load() || !SameTables(scores, again))
            {
                Dump("read", scores);
                Dump("read back", again);
                Fail("what was written does not read back as it was");
            }
        }
    }
    // A refused input was set aside beside itself.
    std::error_code ignored;
    // With an error code, removing a file that does not exist, as after a refused input, does not
    // throw.
    std::filesystem::remove(written, ignored);
    for (int n = 1; n <= Platform::kKeptDamagedCopies; ++n)
        std::filesystem::remove(input + ".damaged-" + std::to_string(n), ignored);
    return 0;
}
