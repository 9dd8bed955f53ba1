// The registry store: typed values across a reload, keys without regard to case, value names
// holding '\', the size protocol, damaged store files set aside, and honest write failures.
#include "platform/files/Folders.h"
#include "platform/registry/Registry.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using namespace Platform;
namespace fs = std::filesystem;
using Bytes = std::vector<BYTE>;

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
        mStore = mTemp.Path() / "registry.dat";
        SetRegistryFile(mStore.string());
    }
    void TearDown() override { SetRegistryFile(""); }

    // Drops what is loaded: the next call reads the file again.
    void Reload() { SetRegistryFile(mStore.string()); }

    HKEY Create(const char* path, REGSAM access = KEY_ALL_ACCESS)
    {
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
        if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return {REG_NONE, {}};
        Bytes data(size);
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
        return {type, data};
    }

    Testing::TempFolder mTemp;
    fs::path mStore;
};

TEST_F(RegistryTest, EveryTypeSurvivesAReload)
{
    const DWORD kQword = 11; // a type the program does not use is kept as given
    const DWORD number = 0x12345678;
    const Bytes binary = {0x00, 0xFF, 0x10, 0x00, 0x7F};
    const Bytes empty;
    HKEY key = Create("SOFTWARE\\Hollowmere\\Settings");
    ASSERT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, AsBytes("Meadow"), 7), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Volume", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Blob", 0, REG_BINARY, binary.data(), 5), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Odd", 0, kQword, binary.data(), 3), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    RegCloseKey(key);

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
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\\\GAME\\", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &same, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    ASSERT_EQ(RegSetValueExA(key, "Volume", 0, REG_SZ, AsBytes("1"), 2), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(same, "VOLUME", 0, REG_SZ, AsBytes("2"), 2), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "volume").second, (Bytes{'2', 0}));

    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\game", 0, KEY_READ, &opened), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\other", 0, KEY_READ, &opened),
              ERROR_FILE_NOT_FOUND);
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
    ASSERT_EQ(RegSetValueExA(key, "Profiles\\Player 1\\Level", 0, REG_SZ, AsBytes("12"), 3), ERROR_SUCCESS);

    HKEY sub = nullptr;
    ASSERT_EQ(RegOpenKeyExA(key, "PROFILES\\player 1", 0, KEY_READ, &sub), ERROR_SUCCESS);
    EXPECT_EQ(Query(sub, "level").second, (Bytes{'1', '2', 0}));
    EXPECT_EQ(Query(key, "profiles\\Player 1\\LEVEL").second, (Bytes{'1', '2', 0}));
    EXPECT_EQ(Query(key, "Level").first, REG_NONE); // not a value of the key itself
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
    std::memset(buffer, 'x', sizeof buffer);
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
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, reinterpret_cast<BYTE*>(buffer), nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesKeepTheirAccessAndNoticeDeletion)
{
    Create("Software\\Game\\Deep\\Deeper");
    HKEY reader = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Game", 0, KEY_READ, &reader), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(reader, "X", 0, REG_SZ, AsBytes(""), 1), ERROR_ACCESS_DENIED);
    HKEY writer = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Game", 0, KEY_WRITE, &writer), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExA(writer, "X", 0, REG_SZ, AsBytes(""), 1), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(writer, "X", nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(writer, "X"), ERROR_SUCCESS);

    HKEY deep = nullptr;
    ASSERT_EQ(RegOpenKeyExA(reader, "deep\\deeper", 0, KEY_READ, &deep), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, ""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteKeyA(writer, "Deep"), ERROR_SUCCESS); // with all below it
    EXPECT_EQ(RegDeleteKeyA(writer, "Deep"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(deep, "X", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);

    EXPECT_EQ(RegCloseKey(deep), ERROR_SUCCESS);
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
    ASSERT_GT(valid.size(), 40u);

    auto withU32At = [&](std::size_t offset, std::uint32_t value) {
        std::string bytes = valid;
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<char>(value >> (8 * i));
        return bytes;
    };
    // Layout: magic 0, version 4, root name length 8, root value count 12, subkey count 16,
    // "Software" name length 20.
    std::vector<std::pair<std::string, std::string>> damaged = {
        {"empty file", ""},
        {"bad magic", "XXXX" + valid.substr(4)},
        {"unknown version", withU32At(4, 2)},
        {"absurd value count", withU32At(12, 0xFFFFFFFF)},
        {"absurd subkey count", withU32At(16, 0x40000000)},
        {"name length past the end", withU32At(20, 0x7FFFFFF0)},
        {"bytes after the end", valid + "junk"},
    };
    for (std::size_t cut = 0; cut < valid.size(); ++cut)
        damaged.push_back({"cut at " + std::to_string(cut), valid.substr(0, cut)});

    for (const auto& [what, bytes] : damaged)
    {
        mTemp.Write("registry.dat", bytes);
        fs::remove(mTemp.Path() / "registry.dat.damaged");
        Reload();
        HKEY game = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Game", 0, KEY_READ, &game),
                  ERROR_FILE_NOT_FOUND)
            << what;
        EXPECT_NE(RegistryProblem().find("registry.dat.damaged"), std::string::npos) << what;
        EXPECT_EQ(Testing::TempFolder::Read(mTemp.Path() / "registry.dat.damaged"), bytes) << what;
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

TEST_F(RegistryTest, DeeplyNestedStoreIsRefusedNotOverflowed)
{
    // Far more levels than allowed, each a key with no values and one subkey.
    std::string bytes = "HMRG";
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(v >> (8 * i));
    };
    u32(1);
    constexpr int kLevels = 100000;
    for (int level = 0; level < kLevels; ++level)
    {
        u32(level == 0 ? 0 : 1);
        if (level > 0)
            bytes += 'k';
        u32(0);
        u32(1);
    }
    mTemp.Write("registry.dat", bytes);
    Reload();
    EXPECT_NE(RegistryProblem(), "");
    EXPECT_TRUE(fs::exists(mTemp.Path() / "registry.dat.damaged"));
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
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Game", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &blocked, nullptr),
              ERROR_CANTWRITE);
    EXPECT_EQ(blocked, nullptr);
    EXPECT_EQ(RegSetValueExA(HKEY_CURRENT_USER, "Top", 0, REG_SZ, AsBytes("x"), 2), ERROR_CANTWRITE);
    EXPECT_NE(RegistryProblem().find("could not be written"), std::string::npos);
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "Top").first, REG_NONE); // undone
    SetRegistryFile(mStore.string());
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
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(RegSetValueExA(key, "Kept", 0, REG_SZ, AsBytes("new"), 4), ERROR_CANTWRITE);
    EXPECT_EQ(Query(key, "Kept").second, (Bytes{'o', 'l', 'd', 0}));
    fs::permissions(folder, fs::perms::owner_all);
    RegCloseKey(key);
}

std::string ValueName(int thread, int value)
{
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
        threads.emplace_back([t] {
            HKEY key = nullptr;
            RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Game", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr);
            for (int v = 0; v < kValues; ++v)
            {
                DWORD number = static_cast<DWORD>(t * 100 + v);
                RegSetValueExA(key, ValueName(t, v).c_str(), 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&number), 4);
            }
            RegCloseKey(key);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    Reload();
    for (int t = 0; t < kThreads; ++t)
    {
        for (int v = 0; v < kValues; ++v)
        {
            std::string name = "Software\\Game\\" + ValueName(t, v);
            DWORD number = 0;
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
    SetRegistryFile("");
    EXPECT_EQ(GetRegistryFile(), GetConfigPath() + "/hollowmere/registry.dat");
}

} // namespace
