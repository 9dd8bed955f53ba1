// Temporary files beside their targets: their names, and the removal of those whose writer
// was killed.
#include "platform/files/TemporaryFiles.h"

#include "platform/files/Files.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform
{

namespace
{

constexpr const char* kTemporaryMark = ".tmp-";
// A name already taken (by a file of another run with the same process id) moves on to the
// next counter; this many tries at most.
constexpr int kNameAttempts = 100;
// A new file gets what the user's umask leaves of this, as any file the program makes.
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 07777;

std::atomic<unsigned> gTemporaryCounter{0};

bool AllDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
    {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Whether a process of that id exists (one of another user counts: it cannot be signalled,
// but it runs).
bool ProcessRuns(long pid)
{
    if (pid <= 0)
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

int CreateTemporaryBeside(const std::string& nativePath, std::string& temporary)
{
    mode_t mode = kNewFileMode;
    bool replaces = false;
    struct stat old;
    if (::stat(nativePath.c_str(), &old) == 0 && S_ISREG(old.st_mode))
    {
        mode = old.st_mode & kPermissionBits;
        replaces = true;
    }
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt)
    {
        temporary = nativePath + kTemporaryMark + std::to_string(::getpid()) + "-" +
                    std::to_string(gTemporaryCounter++);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    // The creation mode is cut by the umask; a replaced file keeps its own permissions.
    if (fd >= 0 && replaces)
        ::fchmod(fd, mode);
    return fd;
}

bool ParseTemporaryName(const std::string& name, long& writer)
{
    std::size_t slash = name.find_last_of('/');
    std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    std::size_t mark = file.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark == 0)
        return false;
    std::string rest = file.substr(mark + std::char_traits<char>::length(kTemporaryMark));
    std::size_t dash = rest.find('-');
    if (dash == std::string::npos)
        return false;
    std::string pid = rest.substr(0, dash);
    std::string counter = rest.substr(dash + 1);
    constexpr std::size_t kMaxDigits = 9;
    if (!AllDigits(pid) || !AllDigits(counter) || pid.size() > kMaxDigits || counter.size() > kMaxDigits + 1)
        return false;
    writer = std::stol(pid);
    return true;
}

namespace
{

// A deep tree of folders is not ours to walk to the end.
constexpr int kMaxSweepDepth = 8;

int SweepFolder(const std::string& native, bool subfolders, int depth)
{
    DIR* dir = ::opendir(native.c_str());
    if (dir == nullptr)
        return 0;
    int removed = 0;
    std::vector<std::string> below;
    while (dirent* entry = ::readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = native + (native.back() == '/' ? "" : "/") + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
        {
            if (subfolders && depth < kMaxSweepDepth)
                below.push_back(path);
            continue;
        }
        long writer = 0;
        if (!ParseTemporaryName(name, writer) || writer == ::getpid() || ProcessRuns(writer))
            continue;
        // Only plain files: a link of that name is not one of ours.
        if (S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(dir);
    for (const std::string& folder : below)
        removed += SweepFolder(folder, subfolders, depth + 1);
    return removed;
}

} // namespace

int RemoveStaleTemporaryFiles(const std::string& folder, bool subfolders)
{
    std::string native = ResolvePath(folder);
    if (native.empty())
        return 0;
    return SweepFolder(native, subfolders, 0);
}

} // namespace Platform
