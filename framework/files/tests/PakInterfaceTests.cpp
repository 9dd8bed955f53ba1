// The pak archive layer: name normalisation, reads from archives and disk, archive order,
// entries no name reaches, names the writer refuses, damaged archives, searches and the
// published process-wide interface.
#include "framework/files/PakFormat.h"
#include "framework/files/PakInterface.h"
#include "framework/files/PakWriter.h"
#include "platform/files/Files.h"
#include "platform/system/Memory.h"
#include "platform/system/Threads.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{

// Runs the pak layer from end to end: PakWriter builds small archives in a scratch folder, an
// interface takes them in with AddPakFile, and the stdio-like calls read them back. Tests that
// need an interface mostly use the PakTest fixture, while the last one works on the process-wide
// object from GetPakPtr and its wrapper functions. Most checks are tables of cases run through one
// loop, so a new rule usually means a new row. Archives the writer would not make are produced by
// undoing the kScramble XOR, editing the plain bytes and applying the XOR again.
struct StoredFile
{
    // Handed to the writer as it stands, so it needs backslashes between folders;
    // ArchiveWithRawNames is the helper that takes names the writer refuses.
    std::string name;
    std::string data;
};

// Makes an archive of the files in the scratch folder and gives its path.
std::string MakeArchive(const Testing::TempFolder& folder, const std::string& archiveName,
                        const std::vector<StoredFile>& files)
{
    PakWriter writer;
    // Every entry gets the same file time, low part 1 and high part 2, which the search test later
    // expects in its find data.
    for (const StoredFile& file : files)
        EXPECT_TRUE(writer.AddFile(file.name, file.data, Platform::FILETIME{1, 2}));
    std::string path = folder.Str() + archiveName;
    // EXPECT and not ASSERT, because a fatal assertion can only return from a void function; after
    // a failure the path is still returned and the caller's AddPakFile reports the rest.
    EXPECT_TRUE(writer.WriteArchive(path));
    return path;
}

// Reads from the current position, not from the start, so callers that have already read something
// must seek back first.
std::string ReadAll(PakInterfaceBase& pak, PakFile* file)
{
    std::string bytes;
    // Kept small so that longer entries need several reads: ten bytes arrive as 7, then 3, then 0,
    // which ends the loop.
    char chunk[7];
    std::size_t got = 0;
    // With an element size of 1 the returned count is a byte count, so a short last chunk is
    // appended in full.
    while ((got = pak.FRead(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.append(chunk, got);
    return bytes;
}

// Opens, reads and closes in one step. A failed open gives a marker text instead of an empty
// string, so a table can expect it like any other result and an empty entry stays distinct from a
// missing one.
std::string ReadEntry(PakInterfaceBase& pak, const std::string& name, const char* mode = "rb")
{
    PakFile* file = pak.FOpen(name.c_str(), mode);
    if (file == nullptr)
        return "<not opened>";
    std::string bytes = ReadAll(pak, file);
    pak.FClose(file);
    return bytes;
}

std::string CurrentFolder()
{
    char folder[1024] = {};
    // On success the returned length leaves out the terminator, so it is the exact length of the
    // string.
    Platform::DWORD length = Platform::GetCurrentDirectoryA(sizeof(folder), folder);
    return std::string(folder, length);
}

// The test framework constructs a new fixture for each test, so archives added to mPak in one test
// are unknown to the next.
class PakTest : public ::testing::Test
{
protected:
    // Declared before mPak so that it is destroyed after it: the interface is gone before the
    // folder holding its archives.
    Testing::TempFolder mFolder;
    PakInterface mPak;
};

// A key is upper case, has single backslashes, and is relative when the name lies under the
// current folder. A ".." removes the folder before it, so "a/b/../../c" loses b, then a, and gives
// "C". A leading "./" or "../" stays in the key, and so does the root of a path outside the
// current folder.
TEST(NormalizePakName, MakesDirectoryKeys)
{
    const std::string cwd = CurrentFolder();
    struct Case
    {
        std::string name;
        std::string key;
    };
    const Case cases[] = {
        {"images/Foo.PNG", "IMAGES\\FOO.PNG"},
        {"IMAGES\\foo.png", "IMAGES\\FOO.PNG"},
        {"images//foo.png", "IMAGES\\FOO.PNG"},
        {"images/sub/../foo.png", "IMAGES\\FOO.PNG"},
        {"sub/../foo.png", "FOO.PNG"},
        {"a/b/../../c", "C"},
        {"a/../../b", "B"},
        {"./a", ".\\A"},
        {"../a", "..\\A"},
        {cwd + "/images\\foo.png", "IMAGES\\FOO.PNG"},
        {"/elsewhere/foo.png", "\\ELSEWHERE\\FOO.PNG"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        std::string key;
        EXPECT_TRUE(NormalizePakName(c.name, key)) << c.name;
        EXPECT_EQ(key, c.key) << c.name;
    }
    // Starts with old text to show that a refused name clears the output. The limit itself is the
    // first length refused; one character less still passes.
    std::string key = "stale";
    EXPECT_FALSE(NormalizePakName(std::string(kPakMaxNameLength, 'a'), key));
    EXPECT_TRUE(key.empty());
    EXPECT_TRUE(NormalizePakName(std::string(kPakMaxNameLength - 1, 'a'), key));
}

TEST_F(PakTest, OpensStoredNamesWhateverTheirSpelling)
{
    // Both entries end in foo.png but hold different data, so a lookup that lost or ignored the
    // folder part would return the wrong text.
    std::string archive = MakeArchive(mFolder, "a.pak", {{"images\\foo.png", "FOO"}, {"foo.png", "top"}});
    ASSERT_TRUE(mPak.AddPakFile(archive)) << mPak.GetErrorText();
    const std::string cwd = CurrentFolder();
    struct Case
    {
        std::string name;
        const char* mode;
        std::string expected;
    };
    // "RT" shows that the mode is read without regard to case. The name at the length limit fails
    // to open at all, and the missing one is found neither in the archive nor on the disk.
    const Case cases[] = {
        {"images/Foo.PNG", "rb", "FOO"},
        {"IMAGES\\foo.png", "r", "FOO"},
        {"images//foo.png", "RT", "FOO"},
        {"images/sub/../foo.png", "rb", "FOO"},
        {"sub/../foo.png", "rb", "top"},
        {cwd + "\\images\\foo.png", "rb", "FOO"},
        {std::string(kPakMaxNameLength, 'x'), "rb", "<not opened>"},
        {"images/missing.png", "rb", "<not opened>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadEntry(mPak, c.name, c.mode), c.expected) << c.name << " " << c.mode;
}

TEST_F(PakTest, OtherModesAndUnknownNamesUseTheDisk)
{
    std::string archive = MakeArchive(mFolder, "a.pak", {{"note.txt", "from archive"}});
    ASSERT_TRUE(mPak.AddPakFile(archive));
    mFolder.Write("Loose/Disk.TXT", "from disk");
    // An unknown name is opened as given, resolved without regard to case.
    EXPECT_EQ(ReadEntry(mPak, mFolder.Str() + "loose\\disk.txt"), "from disk");

    // A write mode never touches the archive, even for a name it holds.
    const std::string note = mFolder.Str() + "note.txt";
    // The name must stay a bare "note.txt" to match the archive entry, so the current folder is
    // moved to make the written file land in the scratch folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(mFolder.Path());
    PakFile* file = mPak.FOpen("note.txt", "w");
    // Restored before the assertion below, which leaves the test when it fails; otherwise later
    // tests would run with the wrong current folder.
    std::filesystem::current_path(previous);
    ASSERT_NE(file, nullptr);
    // A null entry marks a file that came from the disk and not from an archive.
    EXPECT_EQ(file->entry, nullptr);
    mPak.FClose(file);
    EXPECT_TRUE(std::filesystem::exists(note));
    EXPECT_EQ(ReadEntry(mPak, "note.txt"), "from archive");
}

TEST_F(PakTest, LaterArchiveWins)
{
    std::string first =
        MakeArchive(mFolder, "first.pak", {{"shared.txt", "first"}, {"only-first.txt", "one"}});
    // The name differs in case and the data is longer, 7 bytes against 5, so a size kept from the
    // first archive would show up as "secon".
    std::string second = MakeArchive(mFolder, "second.pak", {{"SHARED.TXT", "second!"}});
    ASSERT_TRUE(mPak.AddPakFile(first));
    PakFile* openedBefore = mPak.FOpen("shared.txt", "rb");
    ASSERT_TRUE(mPak.AddPakFile(second));

    EXPECT_EQ(ReadEntry(mPak, "shared.txt"), "second!");
    EXPECT_EQ(ReadEntry(mPak, "only-first.txt"), "one");
    // A file opened before the later archive came reads from it from then on.
    EXPECT_EQ(ReadAll(mPak, openedBefore), "second!");
    mPak.FClose(openedBefore);
}

// Adding an archive also makes an entry under its own path that covers the file from its first
// byte. Reading it gives unscrambled bytes, which is why the first four can be compared directly
// with kMagic.
TEST_F(PakTest, ArchiveOwnEntryIsTheWholeFile)
{
    std::string archive = MakeArchive(mFolder, "whole.pak", {{"a", "xyz"}});
    ASSERT_TRUE(mPak.AddPakFile(archive));
    std::string whole = ReadEntry(mPak, archive);
    ASSERT_EQ(whole.size(), std::filesystem::file_size(archive));
    std::uint32_t magic = 0;
    // Copied out because a char buffer need not be aligned for a 32-bit read.
    std::memcpy(&magic, whole.data(), sizeof(magic));
    EXPECT_EQ(magic, PakFormat::kMagic);
    EXPECT_EQ(ReadEntry(mPak, "a"), "xyz");
}

// Positions are held between 0 and the entry's size, here 10: seeking to 15 stops at 10 and
// seeking to -10 stops at 0. From the end, -4 gives 10 - 4 = 6. An unknown origin such as 7 leaves
// the position at 3. FSeek returns 0 in every one of these cases, so callers learn the real
// position from FTell.
TEST_F(PakTest, SeekAndTellStayInsideTheEntry)
{
    ASSERT_TRUE(mPak.AddPakFile(MakeArchive(mFolder, "s.pak", {{"ten", "0123456789"}})));
    struct Case
    {
        std::int32_t start;
        std::int32_t offset;
        int origin;
        std::int32_t position;
    };
    const Case cases[] = {
        {3, 0, SEEK_END, 10}, {3, -10, SEEK_SET, 0}, {3, 15, SEEK_SET, 10},
        {3, 2, SEEK_CUR, 5},  {3, -4, SEEK_END, 6},  {3, 99, 7, 3},
    };
    PakFile* file = mPak.FOpen("ten", "rb");
    for (const Case& c : cases)
    {
        // Sets the starting point afresh, because all cases share one open file.
        mPak.FSeek(file, c.start, SEEK_SET);
        EXPECT_EQ(mPak.FSeek(file, c.offset, c.origin), 0);
        EXPECT_EQ(mPak.FTell(file), c.position) << c.offset << " from " << c.origin;
    }
    mPak.FSeek(file, 6, SEEK_SET);
    EXPECT_EQ(mPak.FGetC(file), '6');
    // On an archive file this steps back one character and does not store the one given: 'x' is
    // returned, yet the next read gives the stored '6' again.
    EXPECT_EQ(mPak.UnGetC('x', file), 'x');
    EXPECT_EQ(mPak.FGetC(file), '6');
    mPak.FClose(file);
}

TEST_F(PakTest, ReadsWholeElementsWithinTheEntry)
{
    ASSERT_TRUE(mPak.AddPakFile(MakeArchive(mFolder, "r.pak", {{"ten", "0123456789"}})));
    PakFile* file = mPak.FOpen("ten", "rb");
    // Zeroed and larger than the entry, so the ten bytes read are followed by a terminator and can
    // be compared as a string.
    char buffer[16] = {};
    // 12 bytes asked, 10 left: all 10 copied, 2 whole elements counted.
    EXPECT_EQ(mPak.FRead(buffer, 4, 3, file), 2u);
    EXPECT_EQ(std::string(buffer), "0123456789");
    EXPECT_NE(mPak.FEof(file), 0);
    EXPECT_EQ(mPak.FGetC(file), -1);

    // A size x count beyond any int copies only what is left.
    mPak.FSeek(file, 8, SEEK_SET);
    // The product is far beyond 32 bits, but only the 2 bytes after position 8 are copied, which
    // fits the buffer. They don't make up one whole element, so the count is 0 although the
    // position moves to 10.
    EXPECT_EQ(mPak.FRead(buffer, INT_MAX, INT_MAX, file), 0u);
    EXPECT_EQ(mPak.FTell(file), 10);
    mPak.FSeek(file, 0, SEEK_SET);
    // A negative or zero size or count reads nothing and leaves the position where it was.
    EXPECT_EQ(mPak.FRead(buffer, -1, 4, file), 0u);
    EXPECT_EQ(mPak.FRead(buffer, 4, -1, file), 0u);
    EXPECT_EQ(mPak.FRead(buffer, 0, 4, file), 0u);
    EXPECT_EQ(mPak.FTell(file), 0);
    mPak.FClose(file);
}

// Carriage returns are dropped by character and line reads in text mode only, from an archive
// and from the disk alike; block reads always give the bytes as stored.
TEST_F(PakTest, CarriageReturnsDroppedOnlyInTextMode)
{
    const std::string bytes = "A\r\nB";
    ASSERT_TRUE(mPak.AddPakFile(MakeArchive(mFolder, "cr.pak", {{"cr.txt", bytes}})));
    const std::string disk = mFolder.Write("disk-cr.txt", bytes).string();
    struct Case
    {
        std::string name;
        const char* mode;
        std::vector<int> chars;
        std::string line;
    };
    // In the text modes the character after 'A' is '\n', because the '\r' is skipped; "rb" hands
    // out both. The final -1 in each list checks that the end comes right after 'B'.
    const Case cases[] = {
        {"cr.txt", "r", {'A', '\n', 'B', -1}, "A\n"},          {"cr.txt", "rt", {'A', '\n', 'B', -1}, "A\n"},
        {"cr.txt", "rb", {'A', '\r', '\n', 'B', -1}, "A\r\n"}, {disk, "r", {'A', '\n', 'B', -1}, "A\n"},
        {disk, "rb", {'A', '\r', '\n', 'B', -1}, "A\r\n"},
    };
    for (const Case& c : cases)
    {
        PakFile* file = mPak.FOpen(c.name.c_str(), c.mode);
        ASSERT_NE(file, nullptr) << c.name;
        std::vector<int> chars;
        for (std::size_t i = 0; i < c.chars.size(); ++i)
            chars.push_back(mPak.FGetC(file));
        EXPECT_EQ(chars, c.chars) << c.name << " " << c.mode;

        mPak.FSeek(file, 0, SEEK_SET);
        char line[16] = {};
        EXPECT_EQ(mPak.FGets(line, sizeof(line), file), line);
        EXPECT_EQ(std::string(line), c.line) << c.name << " " << c.mode;

        // The block read must return all five bytes, the '\r' included, even when the file was
        // opened in text mode.
        mPak.FSeek(file, 0, SEEK_SET);
        EXPECT_EQ(ReadAll(mPak, file), bytes) << c.name << " " << c.mode;
        mPak.FClose(file);
    }
}

// The size given to FGets includes the terminator, so 5 yields at most four characters. Eight
// characters come back as "abcd" and "efgh", and the call after that returns null because nothing
// is left.
TEST_F(PakTest, LinesAreCutToTheBuffer)
{
    ASSERT_TRUE(mPak.AddPakFile(MakeArchive(mFolder, "l.pak", {{"abc", "abcdefgh"}})));
    PakFile* file = mPak.FOpen("abc", "r");
    char line[5] = {};
    EXPECT_EQ(std::string(mPak.FGets(line, 5, file)), "abcd");
    EXPECT_EQ(std::string(mPak.FGets(line, 5, file)), "efgh");
    EXPECT_EQ(mPak.FGets(line, 5, file), nullptr);
    mPak.FClose(file);
}

TEST_F(PakTest, ArchiveWithEmptyDirectoryHoldsNothing)
{
    std::string archive = MakeArchive(mFolder, "empty.pak", {});
    ASSERT_TRUE(mPak.AddPakFile(archive));
    ASSERT_EQ(mPak.GetDirectory().size(), 1u); // the archive itself
    // The sole entry is the archive's own, which begins at offset 0 of the file.
    EXPECT_EQ(mPak.GetDirectory().begin()->second.start, 0);
}

// An archive whose directory holds the given names, whatever they are: written under stand-in
// names of the same lengths, which are then replaced in the plain bytes.
std::string ArchiveWithRawNames(const Testing::TempFolder& folder, const std::vector<StoredFile>& files)
{
    PakWriter writer;
    std::vector<std::string> standIns;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        std::string standIn = "n" + std::to_string(i);
        // The lengths must match, or the replacement would shift the bytes behind the name and
        // break the directory. The maximum keeps the number from being cut off.
        standIn.resize(std::max(files[i].name.size(), standIn.size()), 'q');
        standIns.push_back(standIn);
        EXPECT_TRUE(writer.AddFile(standIn, files[i].data, {}));
    }
    std::string bytes = writer.GetBytes();
    // XOR with the same byte undoes itself, so this loop unscrambles and the identical one below
    // scrambles again.
    for (char& c : bytes)
        c = static_cast<char>(c ^ PakFormat::kScramble);
    // The search finds the first occurrence, which is the one in the directory, since that comes
    // before the data.
    for (std::size_t i = 0; i < files.size(); ++i)
        bytes.replace(bytes.find(standIns[i]), standIns[i].size(), files[i].name);
    for (char& c : bytes)
        c = static_cast<char>(c ^ PakFormat::kScramble);
    return folder.Write("raw.pak", bytes).string();
}

// Entries that no name the program asks for can reach are left out, each with a message; the
// rest of the archive serves as ever.
TEST_F(PakTest, EntriesNoNameReachesAreLeftOutWithAMessage)
{
    // The good name must stay first: the loop below pairs file i with warning i - 1. The others
    // can't equal any normalised key, for instance because a key never holds a forward slash or a
    // doubled backslash.
    const std::vector<StoredFile> files = {
        {"good.txt", "good"},      {"images/foo.png", "slash"}, {"..\\secret.txt", "parent"},
        {"\\rooted.txt", "root"},  {"a\\\\b.txt", "twice"},     {"C:\\drive.txt", "drive"},
        {"a\\..b\\c.txt", "dots"},
    };
    ASSERT_TRUE(mPak.AddPakFile(ArchiveWithRawNames(mFolder, files))) << mPak.GetErrorText();
    const std::vector<std::string>& warnings = mPak.GetWarnings();
    ASSERT_EQ(warnings.size(), files.size() - 1);
    for (std::size_t i = 1; i < files.size(); ++i)
    {
        EXPECT_NE(warnings[i - 1].find("'" + files[i].name + "'"), std::string::npos) << warnings[i - 1];
        EXPECT_EQ(mPak.GetDirectory().count(files[i].name), 0u) << files[i].name;
    }
    EXPECT_EQ(mPak.GetDirectory().size(), 2u); // the archive itself and good.txt
    EXPECT_EQ(ReadEntry(mPak, "GOOD.TXT"), "good");
}

TEST(PakWriter, RefusesNamesTheLookupCannotTellApartOrReach)
{
    PakWriter writer;
    ASSERT_TRUE(writer.AddFile("Data\\Foo.png", "first", {}));
    // Both spellings normalise to one key, so the second is refused, and the error names the
    // stored spelling first.
    EXPECT_FALSE(writer.AddFile("data\\FOO.PNG", "second", {}));
    EXPECT_EQ(writer.GetErrorText(), "Data\\Foo.png and data\\FOO.PNG are one name to the archive lookup");
    // Forward slashes are fine in a name being looked up but not in a stored one, because the
    // lookup turns them into backslashes before it compares.
    for (const char* name : {"data/foo.png", "..\\up.png", "\\root.png", "a\\\\b.png", "a\\..b.png", ""})
    {
        EXPECT_FALSE(writer.AddFile(name, "x", {})) << name;
        EXPECT_NE(writer.GetErrorText().find("No name the archive lookup reads leads to"), std::string::npos)
            << name;
    }
    // A refusal leaves the writer usable. The directory later holds three names: the archive and
    // the two accepted files.
    EXPECT_TRUE(writer.AddFile("data\\foo2.png", "other", {}));
    PakInterface pak;
    Testing::TempFolder folder;
    const std::string path = folder.Str() + "w.pak";
    ASSERT_TRUE(writer.WriteArchive(path));
    ASSERT_TRUE(pak.AddPakFile(path));
    EXPECT_EQ(pak.GetDirectory().size(), 3u);
    // Ties the two sides together: a name the writer accepts is one the reader keeps without a
    // warning.
    EXPECT_TRUE(pak.GetWarnings().empty());
}

// Damaged archives, made by editing the plain bytes of a good one. Each is refused whole, with a
// reason, and the names an earlier archive gave keep coming from it.
TEST_F(PakTest, DamagedArchivesAreRefusedWhole)
{
    PakWriter writer;
    writer.AddFile("keep.txt", "new", {});
    writer.AddFile("data.bin", "0123456789", {});
    std::string good = writer.GetBytes();
    for (char& c : good)
        c = static_cast<char>(c ^ PakFormat::kScramble);
    // Offsets in the plain archive: header 8; entry "keep.txt" flags at 8, size at 18;
    // entry "data.bin" flags at 30, size at 40; end marker at 52; data from 53.
    const std::size_t kFirstSize = 18;
    // Entries with 8-character names take 22 bytes each, so this is the first size offset plus 22.
    // Changing the names or the entry order above moves these offsets.
    const std::size_t kSecondSize = 40;
    // Overwrites exactly as many bytes as it is given, so the archive keeps its length and only
    // the chosen field is wrong.
    auto patched = [&](std::size_t at, std::string bytes) {
        std::string plain = good;
        plain.replace(at, bytes.size(), bytes);
        return plain;
    };
    struct Case
    {
        const char* what;
        std::string plain;
    };
    // The data is 3 + 10 bytes from offset 53, so the file ends at 66; a second size of 11 reaches
    // 67, one byte too far. F0 FF FF FF is -16 in little-endian order, and FF FF FF 7F is the
    // largest 32-bit int, which would overflow if simply added to an offset. Patches with zero
    // bytes pass an explicit length, as a plain literal would end at the first zero.
    const Case cases[] = {
        {"empty file", ""},
        {"shorter than a header", good.substr(0, 5)},
        {"wrong magic", patched(0, "\x01\x02\x03\x04")},
        {"version 1", patched(4, std::string("\x01\0\0\0", 4))},
        {"negative size", patched(kSecondSize, "\xF0\xFF\xFF\xFF")},
        {"size past the end", patched(kSecondSize, std::string("\x0B\0\0\0", 4))},
        {"huge first size", patched(kFirstSize, "\xFF\xFF\xFF\x7F")},
        {"no end marker", good.substr(0, 52)},
        {"entry cut short", good.substr(0, 35)},
        {"name cut short", good.substr(0, 12)},
    };
    // Shares "keep.txt" with the damaged archives but holds "old", so a refused archive that had
    // already added part of its directory would show up as "new".
    std::string earlier = MakeArchive(mFolder, "earlier.pak", {{"keep.txt", "old"}});
    ASSERT_TRUE(mPak.AddPakFile(earlier));
    const std::size_t namesBefore = mPak.GetDirectory().size();
    int n = 0;
    for (const Case& c : cases)
    {
        std::string scrambled = c.plain;
        for (char& ch : scrambled)
            ch = static_cast<char>(ch ^ PakFormat::kScramble);
        std::string path = mFolder.Write("damaged" + std::to_string(n++) + ".pak", scrambled).string();
        EXPECT_FALSE(mPak.AddPakFile(path)) << c.what;
        EXPECT_FALSE(mPak.GetErrorText().empty()) << c.what;
        EXPECT_EQ(mPak.GetDirectory().size(), namesBefore) << c.what;
        EXPECT_EQ(ReadEntry(mPak, "keep.txt"), "old") << c.what;
    }
    // The same bytes undamaged are accepted.
    std::string scrambledGood = writer.GetBytes();
    // Also shows that the run of refusals left the interface able to take a sound archive, whose
    // "keep.txt" now replaces the earlier one.
    EXPECT_TRUE(mPak.AddPakFile(mFolder.Write("good.pak", scrambledGood).string())) << mPak.GetErrorText();
    EXPECT_EQ(ReadEntry(mPak, "keep.txt"), "new");
    EXPECT_EQ(ReadEntry(mPak, "data.bin"), "0123456789");
    EXPECT_FALSE(mPak.AddPakFile(mFolder.Str() + "missing.pak"));
}

// Archives that the fuzzer and hand work found troublesome: each is refused, nothing of it is
// added, and nothing reads outside the file.
TEST_F(PakTest, FixtureArchivesAreRefused)
{
    const std::filesystem::path fixtures =
        std::filesystem::path(HM_SOURCE_DIR) / "framework/files/tests/fixtures/pak";
    int seen = 0;
    for (const auto& item : std::filesystem::directory_iterator(fixtures))
    {
        ++seen;
        // Taken anew for every file, so a failure points at the very archive that added names.
        const std::size_t namesBefore = mPak.GetDirectory().size();
        EXPECT_FALSE(mPak.AddPakFile(item.path().string())) << item.path();
        EXPECT_EQ(mPak.GetDirectory().size(), namesBefore) << item.path();
    }
    // Without this an empty fixture folder would let the test pass having checked nothing.
    EXPECT_GT(seen, 0);
}

TEST_F(PakTest, FindsArchiveEntriesThenDiskFiles)
{
    // "imagesx.png" begins with the same letters as the folder but lies outside it, so it must not
    // turn up in any search below.
    ASSERT_TRUE(mPak.AddPakFile(MakeArchive(
        mFolder, "f.pak",
        {{"images\\a.png", "1"}, {"images\\b.jpg", "22"}, {"images\\c.PNG", "333"}, {"imagesx.png", ""}})));
    struct Case
    {
        std::string pattern;
        std::set<std::string> names;
    };
    // Matching ignores case, but the names come back in their stored spelling and without the
    // folder, as "c.PNG" shows. "*G" also takes b.jpg, since it ends in that letter. A pattern
    // without a wildcard finds no archive entry, even when the name exists.
    const Case cases[] = {
        {"images/*.*", {"a.png", "b.jpg", "c.PNG"}},
        {"images/*.png", {"a.png", "c.PNG"}},
        {"IMAGES\\*G", {"a.png", "b.jpg", "c.PNG"}},
        {"images/a.png", {}},
        {"nothing/*.*", {}},
    };
    for (const Case& c : cases)
    {
        std::set<std::string> names;
        Platform::WIN32_FIND_DATAA data;
        Platform::HANDLE search = mPak.FindFirstFile(c.pattern.c_str(), &data);
        // A search without matches gives the invalid handle: there is nothing to step through or
        // close, and the set stays empty.
        if (search != Platform::INVALID_HANDLE_VALUE)
        {
            // The first call has already filled in a match, so it must be recorded before asking
            // for the next one.
            do
                names.insert(data.cFileName);
            while (mPak.FindNextFile(search, &data));
            EXPECT_EQ(mPak.FindClose(search), Platform::TRUE);
        }
        EXPECT_EQ(names, c.names) << c.pattern;
    }

    Platform::WIN32_FIND_DATAA data;
    Platform::HANDLE search = mPak.FindFirstFile("images/b.*", &data);
    ASSERT_NE(search, Platform::INVALID_HANDLE_VALUE);
    // The size is that of the data "22", and the two time parts below are the 1 and 2 that
    // MakeArchive stores.
    EXPECT_EQ(data.nFileSizeLow, 2u);
    EXPECT_EQ(data.dwFileAttributes, 0u);
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, 1u);
    EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, 2u);
    mPak.FindClose(search);

    // After the archive's matches the disk's follow.
    mFolder.Write("disk/one.txt", "x");
    mFolder.Write("disk/two.txt", "y");
    std::set<std::string> names;
    // The archive has nothing under this folder, so the results come from the disk alone.
    search = mPak.FindFirstFile((mFolder.Str() + "disk/*.txt").c_str(), &data);
    ASSERT_NE(search, Platform::INVALID_HANDLE_VALUE);
    do
        names.insert(data.cFileName);
    while (mPak.FindNextFile(search, &data));
    mPak.FindClose(search);
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(names, (std::set<std::string>{"one.txt", "two.txt"}));
}

TEST_F(PakTest, ProcessInterfaceIsPublishedInItsNamedBlock)
{
    PakInterface* published = GetPakPtr();
    ASSERT_NE(published, nullptr);
    // A second interface never takes the first one's place.
    EXPECT_NE(published, &mPak);

    // The process id is part of the name, so each running process has a block of its own.
    std::string name = "gPakInterfaceP_" + std::to_string(Platform::GetCurrentProcessId());
    // Creating a mapping under a name that already exists opens the existing one, so the view
    // shows what was published and not a fresh block.
    Platform::HANDLE block = Platform::CreateFileMappingA(
        Platform::INVALID_HANDLE_VALUE, nullptr, Platform::PAGE_READWRITE, 0, sizeof(void*), name.c_str());
    ASSERT_NE(block, nullptr);
    void* view = Platform::MapViewOfFile(block, Platform::FILE_MAP_ALL_ACCESS, 0, 0, sizeof(void*));
    ASSERT_NE(view, nullptr);
    PakInterface* stored = nullptr;
    // The block holds the pointer itself, not the object, so its bytes are copied out and compared
    // as an address.
    std::memcpy(&stored, view, sizeof(stored));
    EXPECT_EQ(stored, published);
    Platform::UnmapViewOfFile(view);
    Platform::CloseHandle(block);

    // The wrappers read through it: from its archives first, else from the disk.
    ASSERT_TRUE(
        published->AddPakFile(MakeArchive(mFolder, "wrapped.pak", {{"wrapped\\only.txt", "packed"}})));
    mFolder.Write("Plain.txt", "plain");
    for (const auto& [name, expected] : {std::pair<std::string, std::string>{"wrapped/ONLY.txt", "packed"},
                                         {mFolder.Str() + "plain.TXT", "plain"}})
    {
        PakFile* file = PakFOpen(name.c_str(), "rb");
        ASSERT_NE(file, nullptr) << name;
        std::string bytes(16, '\0');
        // Asks for more than either file holds, 6 and 5 bytes, so the count trims the string and
        // the read reaches the end that PakFEof then reports.
        bytes.resize(PakFRead(bytes.data(), 1, 16, file));
        EXPECT_EQ(bytes, expected);
        EXPECT_NE(PakFEof(file), 0);
        PakFSeek(file, 1, SEEK_SET);
        EXPECT_EQ(PakFTell(file), 1);
        EXPECT_EQ(PakFGetC(file), expected[1]);
        // Pushes back the very character just read. An archive file re-reads its stored character
        // whatever is passed, so only this one gives the same result for both sources.
        EXPECT_EQ(PakUnGetC(expected[1], file), expected[1]);
        EXPECT_EQ(PakFGetC(file), expected[1]);
        EXPECT_EQ(PakFClose(file), 0);
    }
    EXPECT_EQ(PakFOpen((mFolder.Str() + "absent").c_str(), "rb"), nullptr);
}

} // namespace
