// The user's folders (XDG), the program's own folder and file, and the shell's folder query.
#include "platform/files/Folders.h"

#include "platform/libraries/Library.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace Platform
{

namespace
{

// The size test keeps a lone "/" whole: "/home/me//" becomes "/home/me", while "//" stops at "/".
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// An unset and an empty HOME are treated alike: both go on to the password entry of the user id,
// and /tmp is the last resort.
std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return WithoutTrailingSlash(home);
    // getpwuid_r keeps the entry's strings in this buffer, so pw_dir holds only while it lives;
    // the return below copies the folder out first.
    std::vector<char> buffer(16384);
    passwd entry;
    passwd* found = nullptr;
    // A user id without an entry can answer 0 and leave found null, hence both tests.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return WithoutTrailingSlash(found->pw_dir);
    return "/tmp";
}

// An XDG folder: the variable when it holds an absolute path (the rule of those variables:
// a relative one is ignored), else the default below the home folder.
std::string XdgFolder(const char* variable, const char* underHome)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return WithoutTrailingSlash(value);
    return HomeFolder() + "/" + underHome;
}

} // namespace

std::string GetAppDataPath()
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string GetConfigPath()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::string GetExecutablePath()
{
    // Worked out on the first call and kept, an empty result included.
    static const std::string path = [] {
        std::vector<char> buffer(4096);
        for (;;)
        {
            ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
            if (length < 0)
                return std::string();
            // readlink writes no terminator and cuts a long path silently. A length equal to the
            // buffer size may be a cut path, so the read is repeated with twice the room: 4096,
            // then 8192.
            if (static_cast<std::size_t>(length) < buffer.size())
                return std::string(buffer.data(), static_cast<std::size_t>(length));
            buffer.resize(buffer.size() * 2);
        }
    }();
    return path;
}

std::string GetProgramFolder()
{
    std::string path = GetExecutablePath();
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // For "/game" the slash is at 0, and cutting there would leave an empty string, so the root is
    // answered.
    return slash == 0 ? "/" : path.substr(0, slash);
}

UINT GetSystemDirectoryA(char* buffer, UINT size)
{
    const std::string folder = GetProgramFolder();
    // Counts the terminator: "/opt/g" needs 7, and a buffer of 7 gives the answer 6.
    const auto needed = static_cast<UINT>(folder.size() + 1);
    if (buffer == nullptr || size < needed)
        return needed;
    folder.copy(buffer, folder.size());
    buffer[folder.size()] = '\0';
    return needed - 1;
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size)
{
    std::string path = ModuleFileName(module);
    if (path.empty())
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!buffer || size == 0)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() >= size)
    {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

HRESULT SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, char* path)
{
    if (!path)
        return E_INVALIDARG;
    std::string found;
    // Clears the flag bits first: 0x801A, CSIDL_APPDATA with CSIDL_FLAG_CREATE, selects 0x001A.
    switch (folder & ~CSIDL_FLAG_MASK)
    {
    case CSIDL_APPDATA:
        found = GetAppDataPath();
        break;
    case CSIDL_PERSONAL:
        found = HomeFolder();
        break;
    default:
        path[0] = '\0';
        return E_INVALIDARG;
    }
    // Comes before the folder is made, so a path too long to return creates nothing on the disk.
    if (found.size() >= static_cast<std::size_t>(MAX_PATH))
    {
        path[0] = '\0';
        return E_FAIL;
    }
    if (folder & CSIDL_FLAG_CREATE)
    {
        std::error_code ignored;
        std::filesystem::create_directories(found, ignored);
    }
    std::memcpy(path, found.c_str(), found.size() + 1);
    return S_OK;
}

} // namespace Platform
