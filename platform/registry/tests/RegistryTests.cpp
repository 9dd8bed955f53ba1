// The registry store: typed values across a reload, keys without regard to case, value names
// holding '\', the size protocol, damaged store files (every flipped bit) set aside in
// numbered copies and reported, killed writers' leftovers removed, and honest write failures.
#include "platform/files/Folders.h"
#include "platform/registry/Registry.h"
#include "platform/system/Debug.h"

#include "testing/EndedProcess.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{

using namespace Platform;
namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

// These tests drive the registry through its public calls and then look at the store file itself,
// so they check both the returned codes and what reached the disk. The fixture points the registry
// at a file in a temporary folder. Because loading is lazy, setting that path again drops the tree
// in memory and makes the next call that needs the tree read the file. Damage tests write altered
// bytes over the store, reload, and look at the reported problem and the numbered copies. Handles
// outlive a reload, since the registry keeps them as key paths and not as pointers into the tree.
const BYTE* AsBytes(const char* text)
{
    return reinterpret_cast<const BYTE*>(text);
}

// Every test gets a store file of its own.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The name matters beyond this line: tests damage the store by writing "registry.dat" into
        // the same folder, and look for set-aside copies under that prefix.
        mStore = mTemp.Path() / "registry.dat";
        SetRegistryFile(mStore.string());
    }
    // An empty name restores the default path and drops the loaded tree, so nothing of this test's
    // store carries over. The default store is not read here, because loading waits for a call
    // that needs the tree.
    void TearDown() override { SetRegistryFile(""); }

    // Drops what is loaded: the next call reads the file again.
    void Reload() { SetRegistryFile(mStore.string()); }

    HKEY Create(const char* path, REGSAM access = KEY_ALL_ACCESS)
    {
        // RegCreateKeyExA clears the result before it does anything else, so a failed creation
        // gives the caller null besides the failed expectation.
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }

    // The value's type and bytes; type REG_NONE and no bytes when the query fails.
    std::pair<DWORD, Bytes> Query(HKEY key, const char* name)
    {
        DWORD type = REG_NONE;
        DWORD size = 0;
        // The first call passes no buffer and so learns the type and size; the second passes a
        // buffer of exactly that size. For an empty value the vector's pointer may be null, which
        // turns the second call into another size query that succeeds as well.
        if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return {REG_NONE, {}};
        Bytes data(size);
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        return {type, data};
    }

    // The set-aside copy with the highest number.
    fs::path NewestSetAside() const
    {
        fs::path newest;
        int highest = 0;
        const std::string prefix = "registry.dat.damaged-";
        for (const fs::directory_entry& entry : fs::directory_iterator(mTemp.Path()))
        {
            const std::string name = entry.path().filename().string();
            // The numbers are compared as integers, since as text "damaged-9" would sort after
            // "damaged-10". Starting from 0 works because the copies are numbered from 1; with no
            // copy present the path stays empty.
            if (name.rfind(prefix, 0) == 0 && std::stoi(name.substr(prefix.size())) > highest)
            {
                highest = std::stoi(name.substr(prefix.size()));
                newest = entry.path();
            }
        }
        return newest;
    }

    // The checksum a store carries: CRC-32 of everything after its 12-byte header.
    static std::uint32_t Checksum(const std::string& bytes)
    {
        // The 12 bytes skipped are magic, version and the checksum field, 4 each. The input must
        // be at least that long, because the unsigned size() - 12 would otherwise wrap around to a
        // huge length.
        const auto* data = reinterpret_cast<const Bytef*>(bytes.data()) + 12;
        return static_cast<std::uint32_t>(
            crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(bytes.size() - 12)));
    }

    Testing::TempFolder mTemp;
    fs::path mStore;
};

TEST_F(RegistryTest, EveryTypeSurvivesAReload)
{
    const DWORD kQword = 11; // a type the program does not use is kept as given
    // Four different bytes, so a change of byte order would show: the value is stored as it lies
    // in memory, which on a little-endian machine is 78 56 34 12, the order expected below.
    const DWORD number = 0x12345678;
    // The zero bytes inside would cut the data short if any step on the way to the file and back
    // treated it as a C string.
    const Bytes binary = {0x00, 0xFF, 0x10, 0x00, 0x7F};
    const Bytes empty;
    HKEY key = Create("SOFTWARE\\Hollowmere\\Settings");
    // Six letters and the terminating NUL make 7; the registry stores the count it is given and
    // adds no terminator itself.
    ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, AsBytes("Meadow"), 7), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Volume", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, binary.data(), 5), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Odd", 0, kQword, binary.data(), 3), ERROR_SUCCESS);
    // An empty name is a legal value name, and null data is accepted as long as the size is 0.
    ASSERT_EQ(RegSetValueExA(key, "", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    RegCloseKey(key);

    // Without this the queries below would be answered from the tree in memory and say nothing
    // about the file.
    Reload();
    HKEY again = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Hollowmere\\Settings", 0, KEY_READ, &again),
              ERROR_SUCCESS);
    EXPECT_EQ(Query(again, "Name"), std::make_pair(REG_SZ, Bytes{'M', 'e', 'a', 'd', 'o', 'w', 0}));
    EXPECT_EQ(Query(again, "Volume"), std::make_pair(REG_DWORD, Bytes{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(Query(again, "Blob"), std::make_pair(REG_BINARY, binary));
    EXPECT_EQ(Query(again, "Odd"), std::make_pair(kQword, Bytes{0x00, 0xFF, 0x10}));
    EXPECT_EQ(Query(again, ""), std::make_pair(REG_BINARY, empty));
    EXPECT_EQ(RegistryProblem(), "");
    RegCloseKey(again);
}

TEST_F(RegistryTest, KeysAndValuesIgnoreCaseAndKeepTheirFirstSpelling)
{
    HKEY key = Create("Software\\Game");
    DWORD disposition = 0;
    HKEY same = nullptr;
    // The doubled and trailing backslashes give empty names, which are skipped, so the path is
    // SOFTWARE then GAME. Both fold to the names of the existing keys, so nothing is made and the
    // call reports an opened key.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\\\GAME\\", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &same, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    ASSERT_EQ(RegSetValueExA(key, "Volume", 0, REG_SZ, AsBytes("1"), 2), ERROR_SUCCESS);
    // This finds the entry filed under "volume" and replaces its type and data. The spelling is
    // set just while the stored name is empty, so "Volume" stays.
    ASSERT_EQ(RegSetValueExA(same, "VOLUME", 0, REG_SZ, AsBytes("2"), 2), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "volume").second, (Bytes{'2', 0}));

    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\game", 0, KEY_READ, &opened), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\other", 0, KEY_READ, &opened),
              ERROR_FILE_NOT_FOUND);
    // The handle from the successful open is gone from this variable because a failed open also
    // nulls its result.
    EXPECT_EQ(opened, nullptr);

    // The file holds the names as first spelt.
    std::string file = Testing::TempFolder::Read(mStore);
    EXPECT_NE(file.find("Software"), std::string::npos);
    EXPECT_NE(file.find("Volume"), std::string::npos);
    EXPECT_EQ(file.find("SOFTWARE"), std::string::npos);
    EXPECT_EQ(file.find("VOLUME"), std::string::npos);
    RegCloseKey(key);
    RegCloseKey(same);
}

TEST_F(RegistryTest, ValueNamesWithBackslashAddressSubkeys)
{
    HKEY key = Create("Software\\Game");
    // Neither Profiles nor Player 1 exists yet. The name is split at its last backslash into the
    // path "Profiles\Player 1" and the value "Level", and setting the value makes both keys on the
    // way.
    ASSERT_EQ(RegSetValueExA(key, "Profiles\\Player 1\\Level", 0, REG_SZ, AsBytes("12"), 3), ERROR_SUCCESS);

    HKEY sub = nullptr;
    ASSERT_EQ(RegOpenKeyExA(key, "PROFILES\\player 1", 0, KEY_READ, &sub), ERROR_SUCCESS);
    EXPECT_EQ(Query(sub, "level").second, (Bytes{'1', '2', 0}));
    EXPECT_EQ(Query(key, "profiles\\Player 1\\LEVEL").second, (Bytes{'1', '2', 0}));
    EXPECT_EQ(Query(key, "Level").first, REG_NONE); // not a value of the key itself
    // Deleting, unlike setting, makes no missing keys: the walk stops at Player 2 and the call
    // ends before anything is written.
    EXPECT_EQ(RegDeleteValueA(key, "Profiles\\Player 2\\Level"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(key, "Profiles\\Player 1\\Level"), ERROR_SUCCESS);
    EXPECT_EQ(Query(sub, "Level").first, REG_NONE);
    RegCloseKey(sub);
    RegCloseKey(key);
}

TEST_F(RegistryTest, QueriesFollowTheSizeProtocol)
{
    HKEY key = Create("Software\\Game");
    ASSERT_EQ(RegSetValueExA(key, "Text", 0, REG_SZ, AsBytes("abcdef"), 7), ERROR_SUCCESS);

    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 7u);

    char buffer[16];
    // A known filler makes it visible if the refused query below writes even part of the value.
    std::memset(buffer, 'x', sizeof buffer);
    // On entry the size is the buffer's capacity, on return the size of the value: 4 is less than
    // the 7 needed, so the call fails and hands back 7.
    size = 4;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(buffer[0], 'x'); // nothing copied

    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, 7u);
    EXPECT_STREQ(buffer, "abcdef");

    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // With a buffer but no size the call cannot know how much fits, so it is refused before the
    // handle is even looked up.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, reinterpret_cast<BYTE*>(buffer), nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesKeepTheirAccessAndNoticeDeletion)
{
    Create("Software\\Game\\Deep\\Deeper");
    HKEY reader = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Game", 0, KEY_READ, &reader), ERROR_SUCCESS);
    // KEY_READ is 0x20019, which lacks the KEY_SET_VALUE bit 0x0002. The access check compares
    // bits against those the handle was opened with.
    EXPECT_EQ(RegSetValueExA(reader, "X", 0, REG_SZ, AsBytes(""), 1), ERROR_ACCESS_DENIED);
    HKEY writer = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Game", 0, KEY_WRITE, &writer), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(writer, "X", 0, REG_SZ, AsBytes(""), 1), ERROR_SUCCESS);
    // The reverse case: KEY_WRITE is 0x20006 and lacks the KEY_QUERY_VALUE bit 0x0001, so this
    // handle cannot read even the value it has just written.
    EXPECT_EQ(RegQueryValueExA(writer, "X", nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(writer, "X"), ERROR_SUCCESS);

    HKEY deep = nullptr;
    ASSERT_EQ(RegOpenKeyExA(reader, "deep\\deeper", 0, KEY_READ, &deep), ERROR_SUCCESS);
    // An empty path would name the key of the handle itself, here the root of the whole store.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteKeyA(writer, "Deep"), ERROR_SUCCESS); // with all below it
    EXPECT_EQ(RegDeleteKeyA(writer, "Deep"), ERROR_FILE_NOT_FOUND);
    // The handle is still in the table and has read access, but walking its stored path no longer
    // finds a key. That is told apart from a closed handle, which gives ERROR_INVALID_HANDLE
    // below.
    EXPECT_EQ(RegQueryValueExA(deep, "X", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);

    EXPECT_EQ(RegCloseKey(deep), ERROR_SUCCESS);
    // Handle numbers count up and are not given out again, so a second close cannot hit a handle
    // opened later.
    EXPECT_EQ(RegCloseKey(deep), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(deep, "X", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
    RegCloseKey(reader);
    RegCloseKey(writer);
}

TEST_F(RegistryTest, DamagedStoresAreSetAsideAndStartEmpty)
{
    // A valid store to damage.
    HKEY key = Create("Software\\Game");
    ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, AsBytes("Meadow"), 7), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, AsBytes("\1\0\0\0"), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string valid = Testing::TempFolder::Read(mStore);
    // The store made above is 104 bytes: header 12, root 12, Software 20, Game with its two values
    // 60. The patches below reach up to offset 27 and need those fields to exist.
    ASSERT_GT(valid.size(), 40u);

    // The string is taken by value, so each patch works on a copy and the valid store stays whole
    // for the next case.
    auto withU32At = [](std::string bytes, std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    // The damage behind a checksum that matches it, as a store written wrong would be.
    auto checked = [&](const std::string& bytes) { return withU32At(bytes, 8, Checksum(bytes)); };
    // Layout: magic 0, version 4, checksum 8, root name length 12, root value count 16, subkey
    // count 20, "Software" name length 24.
    std::vector<std::pair<std::string, std::string>> damaged = {
        {"empty file", ""},
        {"bad magic", "XXXX" + valid.substr(4)},
        {"unknown version", withU32At(valid, 4, 3)},
        {"wrong checksum", withU32At(valid, 8, Checksum(valid) ^ 1)},
        {"absurd value count", checked(withU32At(valid, 16, 0xFFFFFFFF))},
        {"absurd subkey count", checked(withU32At(valid, 20, 0x40000000))},
        {"name length past the end", checked(withU32At(valid, 24, 0x7FFFFFF0))},
        {"bytes after the end", checked(valid + "junk")},
        {"unchecked store with bytes after the end", withU32At(valid, 4, 1).erase(8, 4) + "junk"},
    };
    // Every length from 0 to one byte short of the full store is tried; the full length would
    // load. Cuts below 4 bytes fail on the magic, those from 4 to 11 inside the header, and longer
    // ones on the checksum.
    for (std::size_t cut = 0; cut < valid.size(); ++cut)
        damaged.push_back({"cut at " + std::to_string(cut), valid.substr(0, cut)});

    for (const auto& [what, bytes] : damaged)
    {
        mTemp.Write("registry.dat", bytes);
        Reload();
        HKEY game = nullptr;
        // This first call after the reload does the loading and setting aside. A missing key shows
        // that nothing of the damaged tree was kept.
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Game", 0, KEY_READ, &game),
                  ERROR_FILE_NOT_FOUND)
            << what;
        // Numbers count up from case to case, so the highest one belongs to the store just
        // written.
        const fs::path aside = NewestSetAside();
        EXPECT_NE(RegistryProblem().find(aside.string()), std::string::npos) << what;
        EXPECT_EQ(RegistryDamage(), RegistryProblem()) << what;
        EXPECT_EQ(Testing::TempFolder::Read(aside), bytes) << what;
        // The file is renamed, not copied, and opening a key writes nothing, so no store exists
        // until the next change.
        EXPECT_FALSE(fs::exists(mStore)) << what;
    }

    // The store works on from empty, and writes a sound file again.
    key = Create("Software\\Game");
    ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, AsBytes("New"), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    Reload();
    EXPECT_EQ(RegistryProblem(), "");
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Game\\Name").second, (Bytes{'N', 'e', 'w', 0}));
}

// Without the checksum most flipped bits would load as changed or lost settings; with it every
// one is caught.
TEST_F(RegistryTest, EveryFlippedBitSetsTheStoreAside)
{
    HKEY key = Create("Software\\Game");
    ASSERT_EQ(RegSetValueExA(key, "Player", 0, REG_SZ, AsBytes("Ann"), 4), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Level", 0, REG_DWORD, AsBytes("\7\0\0\0"), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string valid = Testing::TempFolder::Read(mStore);
    int loaded = 0;
    // The store is 103 bytes here, so 824 variants are tried. Bit 77, for example, is bit 5 of
    // byte 9, inside the checksum. A single flip cannot turn version 2 into the unchecked version
    // 1, as that takes two bits; and a CRC-32 detects every single-bit error in what it covers.
    for (std::size_t bit = 0; bit < valid.size() * 8; ++bit)
    {
        std::string bytes = valid;
        bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
        mTemp.Write("registry.dat", bytes);
        Reload();
        if (RegistryProblem().empty())
            ++loaded;
    }
    EXPECT_EQ(loaded, 0) << "of " << valid.size() * 8 << " flipped bits";
}

// The report reaches the user at start-up, not only a function that tests call.
TEST_F(RegistryTest, ADamagedStoreIsReportedToTheDebuggerOutputAndStandardError)
{
    // The magic is right, so the reader goes on and takes the next four bytes, " dam", as a
    // version it does not know.
    mTemp.Write("registry.dat", "HMRG damaged");
    std::string debugger;
    // The sink and the capture must be in place before the first registry call, because the report
    // is made once, during the load.
    SetDebugOutputSink([&debugger](const std::string& text) { debugger += text; });
    ::testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // The sink holds a reference to the local string, so it is removed before that string goes out
    // of scope.
    SetDebugOutputSink({});
    // The cast gives both list elements the type pointer to const string; without it the list's
    // type could not be deduced.
    for (const std::string* seen : {static_cast<const std::string*>(&debugger), &errors})
    {
        EXPECT_NE(seen->find("The settings store " + mStore.string() + " was damaged"), std::string::npos)
            << *seen;
        EXPECT_NE(seen->find("registry.dat.damaged-1"), std::string::npos) << *seen;
    }
}

// Each damaged store gets a copy of its own; the last five are kept.
TEST_F(RegistryTest, SetAsideCopiesAreNumberedAndTheLastFewKept)
{
    for (int round = 1; round <= 7; ++round)
    {
        mTemp.Write("registry.dat", "damaged " + std::to_string(round));
        Reload();
        // Asking for the problem is what loads the store here, so each round sets its file aside
        // before the next one is written.
        EXPECT_NE(RegistryProblem().find("registry.dat.damaged-" + std::to_string(round)), std::string::npos)
            << RegistryProblem();
    }
    std::set<std::string> copies;
    for (const fs::directory_entry& entry : fs::directory_iterator(mTemp.Path()))
        copies.insert(entry.path().filename().string());
    // Seven copies less the five kept drops numbers 1 and 2. The store itself is not in the list,
    // since it was renamed each time and no change wrote a new one.
    EXPECT_EQ(copies, (std::set<std::string>{"registry.dat.damaged-3", "registry.dat.damaged-4",
                                             "registry.dat.damaged-5", "registry.dat.damaged-6",
                                             "registry.dat.damaged-7"}));
    EXPECT_EQ(Testing::TempFolder::Read(mTemp.Path() / "registry.dat.damaged-3"), "damaged 3");
    EXPECT_EQ(Testing::TempFolder::Read(mTemp.Path() / "registry.dat.damaged-7"), "damaged 7");
}

// The temporary files of writes that were killed go at the first load; a named pipe in the
// store's place is set aside instead of blocking the start.
TEST_F(RegistryTest, FirstLoadRemovesWhatKilledWritersLeft)
{
    // The names below carry the id of a process that has ended, which marks their writer as gone.
    const pid_t child = Testing::EndedProcessId();
    const std::string killed = "registry.dat.tmp-" + std::to_string(child) + "-";
    for (int i = 0; i < 20; ++i)
        mTemp.Write(killed + std::to_string(i), std::string(1000, 'x'));
    // The leftovers had to be written before this call: the clean-up belongs to the first load,
    // which happens here. Creating the key then writes the store, the one file expected to remain.
    HKEY key = Create("Software\\Game");
    RegCloseKey(key);
    for (const fs::directory_entry& entry : fs::directory_iterator(mTemp.Path()))
        EXPECT_EQ(entry.path().filename().string(), "registry.dat");

    // mkfifo fails when the name is already taken, so the store has to go first.
    fs::remove(mStore);
    ASSERT_EQ(::mkfifo(mStore.c_str(), 0600), 0);
    Reload();
    EXPECT_NE(RegistryProblem().find("it is not a plain file"), std::string::npos) << RegistryProblem();
    EXPECT_TRUE(fs::exists(mTemp.Path() / "registry.dat.damaged-1"));
}

TEST_F(RegistryTest, DeeplyNestedStoreIsRefusedNotOverflowed)
{
    // Far more levels than allowed, each a key with no values and one subkey.
    std::string bytes = "HMRG";
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(v >> (8 * i));
    };
    // Version 1 has no checksum, so the reader gets as far as the nesting; under version 2 it
    // would stop at a mismatch instead.
    u32(1);
    constexpr int kLevels = 100000;
    for (int level = 0; level < kLevels; ++level)
    {
        // The root has an empty name and every key below it is called "k". The reader recurses
        // once per level and gives up beyond depth 512, long before the last record, whose
        // promised subkey does not exist.
        u32(level == 0 ? 0 : 1);
        if (level > 0)
            bytes += 'k';
        u32(0);
        u32(1);
    }
    mTemp.Write("registry.dat", bytes);
    Reload();
    EXPECT_NE(RegistryProblem(), "");
    EXPECT_TRUE(fs::exists(mTemp.Path() / "registry.dat.damaged-1"));
}

TEST_F(RegistryTest, WritesThatFailAreReportedAndUndone)
{
    HKEY key = Create("Software\\Game");
    ASSERT_EQ(RegSetValueExA(key, "Kept", 0, REG_SZ, AsBytes("old"), 4), ERROR_SUCCESS);
    RegCloseKey(key);

    // A store whose folder cannot exist: a plain file stands where the folder should be.
    mTemp.Write("blocker", "");
    SetRegistryFile((mTemp.Path() / "blocker" / "registry.dat").string());
    HKEY blocked = nullptr;
    // The key is made in memory first and the write then fails, so the call has to undo it and
    // leave the result null.
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Game", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &blocked, nullptr),
              ERROR_CANTWRITE);
    EXPECT_EQ(blocked, nullptr);
    // No handle could be had from this store, so the value goes directly under the predefined root
    // key.
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "Top", 0, REG_SZ, AsBytes("x"), 2), ERROR_CANTWRITE);
    // Said in words, for the player's box.
    EXPECT_EQ(RegistryWriteFailure(), "the folder does not exist");
    EXPECT_NE(RegistryProblem().find("could not be written to " + (mTemp.Path() / "blocker").string() +
                                     "/registry.dat (the folder does not exist)."),
              std::string::npos)
        << RegistryProblem();
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "Top").first, REG_NONE); // undone
    // Once a write goes through there is no failure left to tell.
    fs::remove(mTemp.Path() / "blocker");
    // With the plain file gone, the write creates the missing folder itself, now named "blocker",
    // and success clears the failure text.
    ASSERT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "Top", 0, REG_SZ, AsBytes("x"), 2), ERROR_SUCCESS);
    EXPECT_EQ(RegistryWriteFailure(), "");
    SetRegistryFile(mStore.string());
    // Reading the first store again shows that the failed writes to the other path left it alone.
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Game\\Kept").second, (Bytes{'o', 'l', 'd', 0}));
}

TEST_F(RegistryTest, ReadOnlyFolderIsAWriteFailure)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    fs::path folder = mTemp.Path() / "locked";
    fs::create_directories(folder);
    SetRegistryFile((folder / "registry.dat").string());
    HKEY key = Create("Software\\Game");
    ASSERT_EQ(RegSetValueExA(key, "Kept", 0, REG_SZ, AsBytes("old"), 4), ERROR_SUCCESS);
    // The folder can still be listed and entered but takes no new entries. That is enough to stop
    // the write, which needs to create a temporary file there and rename it, even though
    // registry.dat itself stays writable.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(RegSetValueExA(key, "Kept", 0, REG_SZ, AsBytes("new"), 4), ERROR_CANTWRITE);
    // The failed write rebuilt the whole tree from its earlier bytes. The handle still works
    // because it is looked up by path each time.
    EXPECT_EQ(Query(key, "Kept").second, (Bytes{'o', 'l', 'd', 0}));
    // Write permission has to come back before the folder's contents can be deleted.
    fs::permissions(folder, fs::perms::owner_all);
    RegCloseKey(key);
}

std::string ValueName(int thread, int value)
{
    // The longest result is 24 characters, two 11-character ints plus "V" and "_", so 32 bytes
    // hold it with its NUL. Thread 2 and value 5 give "V2_5".
    char name[32];
    std::snprintf(name, sizeof name, "V%d_%d", thread, value);
    return name;
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing)
{
    constexpr int kThreads = 4;
    constexpr int kValues = 8;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // The thread number is captured by value because the loop goes on changing it. The threads
        // race to create the same key: the registry's lock lets one make it and the others open
        // it.
        threads.emplace_back([t] {
            HKEY key = nullptr;
            RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Game", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr);
            for (int v = 0; v < kValues; ++v)
            {
                // Values stay below 8, so the numbers cannot collide between threads: thread 3 and
                // value 7 give 307.
                DWORD number = static_cast<DWORD>(t * 100 + v);
                RegSetValueExA(key, ValueName(t, v).c_str(), 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&number), 4);
            }
            RegCloseKey(key);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Each change rewrites the whole store, so a writer working from an outdated tree would wipe
    // out another's value. Reading all 32 back from the file would show that.
    Reload();
    for (int t = 0; t < kThreads; ++t)
    {
        for (int v = 0; v < kValues; ++v)
        {
            std::string name = "Software\\Game\\" + ValueName(t, v);
            DWORD number = 0;
            // This is the buffer's capacity and is overwritten by the call, so it is set afresh
            // for each value.
            DWORD size = 4;
            ASSERT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, name.c_str(), nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(&number), &size),
                      ERROR_SUCCESS);
            EXPECT_EQ(number, static_cast<DWORD>(t * 100 + v));
        }
    }
}

TEST(Registry, DefaultStoreLivesInTheSettingsFolder)
{
    // This test runs without the fixture and so names the real store, but asking for the path does
    // not load or write it.
    SetRegistryFile("");
    EXPECT_EQ(GetRegistryFile(), GetConfigPath() + "/hollowmere/registry.dat");
}

} // namespace
