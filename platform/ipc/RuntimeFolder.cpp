// The owner-only folder of the single-instance lock and the message sockets.
#include "platform/ipc/RuntimeFolder.h"

#include "platform/files/Folders.h"
#include "platform/system/WinTypes.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{

namespace
{

constexpr mode_t kOwnerOnly = 0700;
constexpr mode_t kOthersBits = 0077;

// Makes each missing folder of the path, owner-only; existing ones are left as they are.
void MakeFolders(const std::string& path)
{
    for (std::size_t i = 1; i <= path.size(); ++i)
    {
        if (i == path.size() || path[i] == '/')
            ::mkdir(path.substr(0, i).c_str(), kOwnerOnly);
    }
}

// The folder when it is a real folder of this user closed to everybody else.
bool MakeSafe(const std::string& folder)
{
    struct stat info;
    if (::lstat(folder.c_str(), &info) != 0)
    {
        SetLastErrorFromErrno(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if ((info.st_mode & kOthersBits) != 0 && ::chmod(folder.c_str(), kOwnerOnly) != 0)
    {
        SetLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

} // namespace

std::string GetUserRuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder;
    if (runtime != nullptr && runtime[0] == '/')
    {
        folder = runtime;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        folder += "/hollowmere";
    }
    else
    {
        folder = GetConfigPath() + "/hollowmere/run";
    }
    MakeFolders(folder);
    return MakeSafe(folder) ? folder : std::string();
}

std::string RuntimeFileStem(const std::string& name, std::size_t maxLength)
{
    std::string stem;
    for (char c : name)
    {
        if (stem.size() >= maxLength)
            break;
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = byte < 128 && (std::isalnum(byte) || c == '-' || c == '_' || c == '.');
        stem += kept ? c : '_';
    }
    return stem;
}

} // namespace Platform
