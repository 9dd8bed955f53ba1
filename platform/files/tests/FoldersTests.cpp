// The user's folders from the XDG variables, the program's folder and file, and the shell's
// folder query reached the way the start-up reaches it.
#include "platform/files/Folders.h"
#include "platform/libraries/Library.h"
#include "testing/ScopedEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

using namespace Platform;
namespace fs = std::filesystem;

using PlatformTesting::ScopedEnv;

// One table drives both variables, since the data and the configuration folder obey the same
// rules: an absolute value wins and loses its trailing slashes, while an unset, empty or relative
// one falls back to a folder below HOME.
TEST(Folders, UserFoldersFollowXdgWithHomeDefaults)
{
    // HOME ends in a slash on purpose: the defaults must still join as "/home/player/.config",
    // without a doubled slash.
    ScopedEnv home("HOME", "/home/player/");
    struct Case
    {
        const char* value; // null: unset
        const char* data;
        const char* config;
    };
    const Case cases[] = {
        {"/srv/xdg", "/srv/xdg", "/srv/xdg"},
        {"/srv/xdg//", "/srv/xdg", "/srv/xdg"},
        {nullptr, "/home/player/.local/share", "/home/player/.config"},
        {"", "/home/player/.local/share", "/home/player/.config"},
        {"relative/path", "/home/player/.local/share", "/home/player/.config"}, // ignored
    };
    for (const Case& c : cases)
    {
        ScopedEnv data("XDG_DATA_HOME", c.value);
        ScopedEnv config("XDG_CONFIG_HOME", c.value);
        EXPECT_EQ(GetAppDataPath(), c.data) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(GetConfigPath(), c.config) << (c.value ? c.value : "(unset)");
    }
}

TEST(Folders, ProgramFolderAndModuleFileName)
{
    // Test programs are built into the bin folder of the build.
    EXPECT_TRUE(fs::equivalent(GetProgramFolder(), fs::path(HM_BINARY_DIR) / "bin"));
    const std::string exe = GetExecutablePath();
    EXPECT_EQ(fs::path(exe).parent_path(), fs::path(GetProgramFolder()));

    char buffer[MAX_PATH];
    // A null module means the running program. The returned length leaves out the terminator, so
    // it can bound the string directly.
    DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    EXPECT_EQ(std::string(buffer, length), exe);

    // With 8 bytes the path is cut to 7 characters and a terminator. The return value is then the
    // buffer size, so a caller tells a cut path by that and the last error.
    char small[8];
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(small), exe.substr(0, sizeof small - 1));

    // The address of a local variable serves as a handle that belongs to no loaded module.
    int notAModule = 0;
    EXPECT_EQ(GetModuleFileNameA(&notAModule, buffer, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST(Folders, FolderQueryComesFromTheShellLibrary)
{
    HMODULE shell = LoadLibraryA("SHELL32.dll");
    ASSERT_NE(shell, nullptr);
    auto query = reinterpret_cast<SHGetFolderPathAProc>(GetProcAddress(shell, "SHGetFolderPathA"));
    ASSERT_NE(query, nullptr);

    ScopedEnv data("XDG_DATA_HOME", "/srv/saves/");
    char path[MAX_PATH];
    EXPECT_EQ(query(nullptr, CSIDL_APPDATA, nullptr, 0, path), S_OK);
    EXPECT_STREQ(path, "/srv/saves");
    EXPECT_FALSE(fs::exists("/srv/saves")); // making it is the caller's business
    EXPECT_EQ(query(nullptr, 0x0024, nullptr, 0, path), E_INVALIDARG);

    // The leading slash makes this MAX_PATH + 1 characters, too long for the buffer even before
    // the terminator. The query has to fail here, not hand back a shortened path.
    std::string deep = "/" + std::string(MAX_PATH, 'x');
    ScopedEnv tooLong("XDG_DATA_HOME", deep.c_str());
    EXPECT_EQ(query(nullptr, CSIDL_APPDATA, nullptr, 0, path), E_FAIL);
    EXPECT_TRUE(FreeLibrary(shell));
}

} // namespace
