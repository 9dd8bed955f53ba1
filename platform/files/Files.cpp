// Files and paths over POSIX: path resolution without regard to case, searches over opendir,
// folder and file operations, kernel file handles over descriptors, and the safe whole-file write.
#include "platform/files/Files.h"

#include "platform/files/TemporaryFiles.h"
#include "platform/system/Handles.h"
#include "platform/system/Threads.h"
#include "platform/system/Unicode.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Platform
{

namespace
{

// ---- Names and paths -------------------------------------------------------------------

char AsciiLower(char c)
{
    // Only the ASCII letters fold. The bytes of other UTF-8 characters pass unchanged, so names
    // that differ in the case of an accented letter stay different names.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Orders names the way the searches list them: without regard to case, ties by bytes.
bool NameLess(const std::string& a, const std::string& b)
{
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        // Compared as unsigned, the bytes above 0x7F sort after the ASCII ones; as plain char they
        // could be negative and come first.
        unsigned char x = static_cast<unsigned char>(AsciiLower(a[i]));
        unsigned char y = static_cast<unsigned char>(AsciiLower(b[i]));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    // Only names that are equal but for case get this far. Deciding by bytes puts "A" before "a",
    // so two different names never compare as equal and the order does not depend on how the
    // folder was read.
    return a < b;
}

std::string WithSlashes(std::string path)
{
    // Programs may write either separator; from here on the code looks only for '/'.
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The key of FolderListing::folded. Filling the map and looking a name up must fold in the same
// way, or a variant that exists would not be found.
std::string Folded(const std::string& name)
{
    std::string lower = name;
    for (char& c : lower)
        c = AsciiLower(c);
    return lower;
}

// ---- Folder listings ---------------------------------------------------------------------

// A folder's names, read once and kept while the folder stays as it was, so that a name looked
// up in another case, or not there at all (a picture's other formats, its alpha files), costs a
// look at the folder instead of reading all of it again.
struct FolderListing
{
    // Listings are kept by the path as it was given, which may be relative. After a change of the
    // current folder the same path can name another folder, and the device and inode tell the two
    // apart.
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    // The status change time moves even when a program sets the modification time back by hand, so
    // both are compared.
    timespec changed{};
    std::unordered_set<std::string> names;
    // Each name in lower case, to its first variant in byte order.
    std::unordered_map<std::string, std::string> folded;
};

// Listings kept, at most this many (a run of tests makes folders by the thousand).
constexpr std::size_t kMaxListings = 4096;
// A folder changed this recently may change again within the same tick of the file system's
// clock without its time showing it: its listing is read each time.
constexpr time_t kSettledSeconds = 2;

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Takes a fresh stat of the folder. A listing counts as current only if it is the same folder and
// neither of its times has moved.
bool StillAsRead(const FolderListing& listing, const struct stat& st)
{
    return listing.device == st.st_dev && listing.inode == st.st_ino && SameTime(listing.modified, st.st_mtim) &&
           SameTime(listing.changed, st.st_ctim);
}

// `st` was taken before the folder is read. If a name is added during the reading, the folder's
// times move past the ones stored here, and the next lookup reads it again.
bool ReadListing(const std::string& folder, const struct stat& st, FolderListing& listing)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    listing.device = st.st_dev;
    listing.inode = st.st_ino;
    listing.modified = st.st_mtim;
    listing.changed = st.st_ctim;
    while (dirent* entry = ::readdir(dir))
    {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // emplace leaves an earlier variant in place, so the smaller one is put in by hand:
        // "README" wins over "Readme" because 'E' comes before 'e' in byte order, whichever
        // readdir gave first.
        auto [at, added] = listing.folded.emplace(Folded(name), name);
        if (!added && name < at->second)
            at->second = name;
        // The move comes last, since `folded` still needed the name above.
        listing.names.insert(std::move(name));
    }
    ::closedir(dir);
    return true;
}

// The listings and their lock are never destroyed: files are still looked up while the program
// ends, by objects that statics own (a game saving its settings as it shuts down).
std::mutex& ListingMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::unordered_map<std::string, FolderListing>& Listings()
{
    // Use this map only with ListingMutex held, as FindComponent does: any thread may resolve a
    // path.
    static auto* listings = new std::unordered_map<std::string, FolderListing>;
    return *listings;
}

// The component that names 'wanted' in the folder: itself when it exists as written, else
// the first case-variant in byte order; empty when there is none.
std::string FindComponent(const std::string& folder, const std::string& wanted)
{
    // An empty folder means the current one; ResolvePath passes it for the first component of a
    // relative path.
    const std::string path = folder.empty() ? "." : folder;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    auto answer = [&](const FolderListing& listing) -> std::string {
        if (listing.names.count(wanted) != 0)
            return wanted;
        auto found = listing.folded.find(Folded(wanted));
        return found != listing.folded.end() ? found->second : std::string();
    };
    // Held until the return, over the reading of the folder too, so that `kept` and the listing it
    // points at cannot be changed by another thread meanwhile.
    std::lock_guard lock(ListingMutex());
    auto& listings = Listings();
    auto kept = listings.find(path);
    if (kept != listings.end() && StillAsRead(kept->second, st))
        return answer(kept->second);
    // Only a folder that has settled is kept: the time of a change just made may not move on.
    // (The real time is read here, not the program's clock: this decides only what is kept.)
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // A folder last changed in second 100 counts as settled from second 103 on, since 100 + 2 must
    // be less than now. Both times have to be that old.
    const bool settled = st.st_mtim.tv_sec + kSettledSeconds < now.tv_sec &&
                         st.st_ctim.tv_sec + kSettledSeconds < now.tv_sec;
    // The outdated listing has to go before the emplace below, which would leave an existing entry
    // as it is.
    if (kept != listings.end())
        listings.erase(kept);
    // A folder being written (a cache filling up) would be read whole at every look: a name that
    // exists in it as written is found by one look at the name, and only the others read it.
    struct stat entry;
    // lstat also finds a link that points at nothing, as reading the folder would. "." and ".."
    // are left out because listings do not hold them.
    if (!settled && wanted != "." && wanted != ".." && ::lstat((path + "/" + wanted).c_str(), &entry) == 0)
        return wanted;
    FolderListing listing;
    // A folder that cannot be read answers like one without the name; ResolvePath then keeps the
    // component as the program wrote it.
    if (!ReadListing(path, st, listing))
        return {};
    // The answer is taken before the listing is moved into the map, which would leave nothing here
    // to look in.
    std::string found = answer(listing);
    if (settled)
    {
        // All listings are dropped at once instead of the oldest. That costs no correctness, only
        // another reading of the folders still in use.
        if (listings.size() >= kMaxListings)
            listings.clear();
        listings.emplace(path, std::move(listing));
    }
    return found;
}

std::string Native(const char* programPath)
{
    // A null path becomes an empty one, which ResolvePath returns as empty; the operations below
    // then fail on it instead of reading through a null pointer.
    return ResolvePath(programPath ? programPath : "");
}

std::string Native(const char16_t* programPath)
{
    return programPath ? ResolvePath(Utf16ToUtf8(programPath)) : std::string();
}

// The path without its final separators ("/" stays), so that lstat looks at a link itself.
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string ParentOf(const std::string& nativePath)
{
    // "/a/b/" gives "/a", "/a" gives "/", and a bare "a" gives ".", the current folder.
    std::string path = WithoutTrailingSlash(nativePath);
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LastComponent(const std::string& nativePath)
{
    // "/a/b/" gives "b"; the root "/" has no last component and gives an empty name.
    std::string path = WithoutTrailingSlash(nativePath);
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Sets the last error for a failed call on a path: a missing name is ERROR_FILE_NOT_FOUND
// when its folder exists and ERROR_PATH_NOT_FOUND when the folder is missing, as on Windows.
void SetPathError(int err, const std::string& nativePath)
{
    if (err == ENOENT)
    {
        // The stat may change errno, which is why the error comes in as a parameter: callers must
        // pass errno on before another call can overwrite it.
        struct stat st;
        bool folderExists = ::stat(ParentOf(nativePath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        SetLastError(folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return;
    }
    SetLastErrorFromErrno(err);
}

// Lets a BOOL function set the last error and return its failure in one statement.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// ---- Times and attributes --------------------------------------------------------------

constexpr ULONGLONG kFileTimeTicksPerSecond = 10000000;
constexpr ULONGLONG kNanosecondsPerFileTimeTick = 100;

FILETIME FromTimespec(const timespec& time)
{
    // Ticks are 100 ns long: 1 s and 550 ns make 10000000 + 5 ticks, and the remaining 50 ns are
    // lost.
    long long ticks = static_cast<long long>(time.tv_sec) * static_cast<long long>(kFileTimeTicksPerSecond) +
                      time.tv_nsec / static_cast<long long>(kNanosecondsPerFileTimeTick);
    long long value = static_cast<long long>(kFileTimeUnixEpoch) + ticks;
    // A time before the first FILETIME would wrap to a huge unsigned value, so it becomes 0.
    return U64ToFileTime(value < 0 ? 0 : static_cast<ULONGLONG>(value));
}

timespec ToTimespec(const FILETIME& time)
{
    long long ticks =
        static_cast<long long>(FileTimeToU64(time)) - static_cast<long long>(kFileTimeUnixEpoch);
    long long perSecond = static_cast<long long>(kFileTimeTicksPerSecond);
    long long seconds = ticks / perSecond;
    long long rest = ticks % perSecond;
    // Division rounds towards zero, but tv_nsec may not be negative. One tick before 1970 gives
    // seconds 0 and rest -1; the correction makes that second -1 with 9999999 ticks, or 999999900
    // ns.
    if (rest < 0)
    {
        rest += perSecond;
        --seconds;
    }
    timespec result{};
    result.tv_sec = static_cast<time_t>(seconds);
    result.tv_nsec = static_cast<long>(rest * static_cast<long long>(kNanosecondsPerFileTimeTick));
    return result;
}

bool IsHiddenName(const std::string& name)
{
    // "." and ".." start with a dot but stand for folders, so they are not hidden.
    return !name.empty() && name[0] == '.' && name != "." && name != "..";
}

DWORD AttributesOf(const struct stat& st, const std::string& name)
{
    DWORD attributes = S_ISDIR(st.st_mode)   ? FILE_ATTRIBUTE_DIRECTORY
                       : S_ISREG(st.st_mode) ? FILE_ATTRIBUTE_ARCHIVE
                                             : FILE_ATTRIBUTE_DEVICE;
    // Only the owner's write bit decides. The attribute describes the file's mode, not whether
    // this process could write to it.
    if ((st.st_mode & S_IWUSR) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (IsHiddenName(name))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes;
}

// ---- Searches --------------------------------------------------------------------------

struct FoundEntry
{
    // All a search reports about one name, taken when the search starts, so FindNext hands out
    // results without going back to the disk.
    std::string name;
    DWORD attributes = 0;
    FILETIME creation;
    FILETIME lastAccess;
    FILETIME lastWrite;
    ULONGLONG size = 0;
};

class FindSearch : public HandleObject
{
public:
    // Sorted and complete once StartSearch returns; files made or removed afterwards do not change
    // a running search.
    std::vector<FoundEntry> entries;
    // Index of the entry to hand out next; equal to entries.size() once the search is used up.
    std::size_t next = 0;
};

// Matches a name against a pattern of '*' and '?' without regard to case.
bool WildcardMatch(const char* pattern, const char* name)
{
    // Only the last '*' is remembered, with the place in the name where its match ends. On a
    // mismatch it takes one more character and the rest is tried again, so no recursion is needed.
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name)
    {
        if (*pattern == '*')
        {
            starPattern = ++pattern;
            starName = name;
        }
        else if (*pattern == '?' || (*pattern && AsciiLower(*pattern) == AsciiLower(*name)))
        {
            ++pattern;
            ++name;
        }
        else if (starPattern)
        {
            // With "*ab" and "aab": the star takes nothing, 'a' matches, then 'b' meets 'a'. The
            // star takes the first 'a', and "ab" matches the rest.
            pattern = starPattern;
            name = ++starName;
        }
        else
        {
            return false;
        }
    }
    // The name is used up; stars left over may stand for nothing, so "a*" matches "a".
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// Windows' reading of a pattern: a final ".*" may also match nothing (so "*.*" matches every
// name and "name.*" matches "name"), and a final '.' matches a name without an extension.
bool PatternMatches(const std::string& pattern, const std::string& name)
{
    if (WildcardMatch(pattern.c_str(), name.c_str()))
        return true;
    // "readme" fails "*.*" above for want of a dot; without the final ".*" the pattern is "*",
    // which matches.
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
        return WildcardMatch(pattern.substr(0, pattern.size() - 2).c_str(), name.c_str());
    // "*." becomes "*", but only for a name with no dot at all: it matches "readme" and not
    // "a.txt".
    if (!pattern.empty() && pattern.back() == '.' && name.find('.') == std::string::npos)
        return WildcardMatch(pattern.substr(0, pattern.size() - 1).c_str(), name.c_str());
    return false;
}

// Describes one entry of a folder; false when it went away meanwhile.
bool DescribeEntry(const std::string& folder, const std::string& name, FoundEntry* entry)
{
    std::string full = folder + "/" + name;
    struct stat st;
    if (::lstat(full.c_str(), &st) != 0)
        return false;
    entry->name = name;
    if (S_ISLNK(st.st_mode))
    {
        // Listed as a plain file whatever it points at, so that a walk never descends into it.
        struct stat target;
        // A link to something other than a folder reports its target's size and times; a link to a
        // folder or to nothing keeps its own times and gets size 0.
        bool targetIsFile = ::stat(full.c_str(), &target) == 0 && !S_ISDIR(target.st_mode);
        entry->attributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT;
        if (IsHiddenName(name))
            entry->attributes |= FILE_ATTRIBUTE_HIDDEN;
        if (targetIsFile)
            st = target;
        else
            st.st_size = 0;
    }
    else
    {
        // "." and ".." describe the folder itself (which may be reached through a link).
        if (name == "." || name == "..")
            ::stat(full.c_str(), &st);
        entry->attributes = AttributesOf(st, name);
    }
    entry->lastWrite = FromTimespec(st.st_mtim);
    entry->lastAccess = FromTimespec(st.st_atim);
    // The stat structure holds no creation time, so the last write stands in for it, as in
    // GetFileTime.
    entry->creation = entry->lastWrite;
    entry->size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
    return true;
}

// Lists the folder part of the pattern for the names its last component matches.
HANDLE StartSearch(const std::string& programPattern, std::shared_ptr<FindSearch>* search)
{
    std::string pattern = WithSlashes(programPattern);
    std::size_t slash = pattern.find_last_of('/');
    std::string folderPart = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
    std::string namePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    std::string folder =
        folderPart.empty() ? std::string(".") : WithoutTrailingSlash(ResolvePath(folderPart));

    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
    {
        int err = errno;
        // A missing folder and a file in a folder's place both count as a missing path; "file not
        // found" is kept for a folder that was read and had no match.
        SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err));
        return INVALID_HANDLE_VALUE;
    }
    auto found = std::make_shared<FindSearch>();
    while (dirent* entry = ::readdir(dir))
    {
        FoundEntry described;
        // A pattern that ends in a separator, such as "dir/", has no name part and matches
        // nothing, so it fails below as not found.
        if (!namePattern.empty() && PatternMatches(namePattern, entry->d_name) &&
            DescribeEntry(folder, entry->d_name, &described))
            found->entries.push_back(std::move(described));
    }
    ::closedir(dir);
    if (found->entries.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // "." and ".." come first, as programs that skip the first two results expect; the others
    // follow in NameLess order.
    auto rank = [](const std::string& name) { return name == "." ? 0 : name == ".." ? 1 : 2; };
    std::sort(found->entries.begin(), found->entries.end(), [&](const FoundEntry& a, const FoundEntry& b) {
        if (rank(a.name) != rank(b.name))
            return rank(a.name) < rank(b.name);
        return NameLess(a.name, b.name);
    });
    *search = found;
    // The handle table and the caller share the search object, so FindFirst can take the first
    // entry without looking up the new handle.
    return RegisterHandle(found);
}

template <class Record> void FillNumbers(const FoundEntry& entry, Record* data)
{
    data->dwFileAttributes = entry.attributes;
    data->ftCreationTime = entry.creation;
    data->ftLastAccessTime = entry.lastAccess;
    data->ftLastWriteTime = entry.lastWrite;
    // The size goes out in two 32-bit halves: 5 GiB, 0x140000000, gives high 1 and low 0x40000000.
    data->nFileSizeHigh = static_cast<DWORD>(entry.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(entry.size);
    data->dwReserved0 = 0;
    data->dwReserved1 = 0;
}

void Fill(const FoundEntry& entry, WIN32_FIND_DATAA* data)
{
    FillNumbers(entry, data);
    // A longer name is cut to leave room for the final zero in the fixed array.
    std::size_t length = std::min(entry.name.size(), static_cast<std::size_t>(MAX_PATH - 1));
    std::memcpy(data->cFileName, entry.name.data(), length);
    data->cFileName[length] = '\0';
    data->cAlternateFileName[0] = '\0';
}

void Fill(const FoundEntry& entry, WIN32_FIND_DATAW* data)
{
    FillNumbers(entry, data);
    std::u16string name = Utf8ToUtf16(entry.name);
    // The limit counts UTF-16 units here, so the name is converted before it is measured.
    std::size_t length = std::min(name.size(), static_cast<std::size_t>(MAX_PATH - 1));
    std::copy_n(name.data(), length, data->cFileName);
    data->cFileName[length] = u'\0';
    data->cAlternateFileName[0] = u'\0';
}

template <class Record> HANDLE FindFirst(const std::string& pattern, Record* data)
{
    if (!data)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::shared_ptr<FindSearch> search;
    HANDLE handle = StartSearch(pattern, &search);
    // A valid handle comes only with at least one entry, so index 0 exists. After this `next` is
    // 1, and FindNext goes on from the second entry.
    if (handle != INVALID_HANDLE_VALUE)
        Fill(search->entries[search->next++], data);
    return handle;
}

template <class Record> BOOL FindNext(HANDLE handle, Record* data)
{
    if (!data)
        return Fail(ERROR_INVALID_PARAMETER);
    std::shared_ptr<FindSearch> search = LookupHandleAs<FindSearch>(handle);
    if (!search)
        return Fail(ERROR_INVALID_HANDLE);
    // `next` does not move past the end, so further calls keep failing in the same way.
    if (search->next >= search->entries.size())
        return Fail(ERROR_NO_MORE_FILES);
    Fill(search->entries[search->next++], data);
    return TRUE;
}

// ---- Folder and file operations on native paths ------------------------------------------

DWORD NativeAttributes(const std::string& native)
{
    std::string path = WithoutTrailingSlash(native);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
    {
        SetPathError(errno, path);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string name = LastComponent(path);
    if (!S_ISLNK(st.st_mode))
        return AttributesOf(st, name);
    struct stat target;
    // Here a link to a folder does carry the directory attribute, unlike in a search, which lists
    // it as a file. A link to nothing still has attributes and does not count as missing.
    DWORD attributes =
        ::stat(path.c_str(), &target) == 0 ? AttributesOf(target, name) : FILE_ATTRIBUTE_ARCHIVE;
    return attributes | FILE_ATTRIBUTE_REPARSE_POINT;
}

BOOL NativeCreateDirectory(const std::string& native)
{
    if (native.empty())
        return Fail(ERROR_PATH_NOT_FOUND);
    // The mode is the widest one; the process's umask takes bits away from it.
    if (::mkdir(native.c_str(), 0777) != 0)
    {
        int err = errno;
        // mkdir creates only the last component, so a missing name here means a folder above it is
        // missing.
        if (err == ENOENT)
            return Fail(ERROR_PATH_NOT_FOUND);
        SetPathError(err, native);
        return FALSE;
    }
    return TRUE;
}

BOOL NativeRemoveDirectory(const std::string& native)
{
    std::string path = WithoutTrailingSlash(native);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
    {
        SetPathError(errno, path);
        return FALSE;
    }
    // A link goes as a link: what it points at is not touched.
    if (S_ISLNK(st.st_mode))
    {
        if (::unlink(path.c_str()) != 0)
        {
            SetPathError(errno, path);
            return FALSE;
        }
        return TRUE;
    }
    if (!S_ISDIR(st.st_mode))
        return Fail(ERROR_DIRECTORY);
    if (::rmdir(path.c_str()) != 0)
    {
        int err = errno;
        // POSIX lets rmdir report a folder that is not empty with either of these errors.
        if (err == ENOTEMPTY || err == EEXIST)
            return Fail(ERROR_DIR_NOT_EMPTY);
        SetPathError(err, path);
        return FALSE;
    }
    return TRUE;
}

BOOL NativeDeleteFile(const std::string& native)
{
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0)
    {
        SetPathError(errno, native);
        return FALSE;
    }
    // Refused before unlink, whose error for a folder differs between systems.
    if (S_ISDIR(st.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    if (::unlink(native.c_str()) != 0)
    {
        SetPathError(errno, native);
        return FALSE;
    }
    return TRUE;
}

bool WriteAll(int fd, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0)
    {
        // write may take only part of the bytes, so the loop goes on from where it stopped; a
        // signal that comes before anything was written only repeats the call.
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // A write of zero bytes sets no errno. Without this the callers, which read errno
            // after a failure, would report an unrelated older error.
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

BOOL NativeCopyFile(const std::string& from, const std::string& to, bool failIfExists)
{
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
    {
        SetPathError(errno, from);
        return FALSE;
    }
    // Closes the source on every return below. It points at `in` itself, so it must be declared
    // after it and be destroyed first.
    std::unique_ptr<int, void (*)(int*)> closeIn(&in, [](int* fd) { ::close(*fd); });
    struct stat source;
    if (::fstat(in, &source) != 0)
    {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    if (S_ISDIR(source.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    struct stat target;
    // stat follows links, so a target that is a link to the source is also recognised as the same
    // file below.
    if (::stat(to.c_str(), &target) == 0)
    {
        if (failIfExists)
            return Fail(ERROR_FILE_EXISTS);
        // Opening the target would empty the source itself.
        if (target.st_dev == source.st_dev && target.st_ino == source.st_ino)
            return Fail(ERROR_SHARING_VIOLATION);
    }
    // O_EXCL covers the time between the check above and this open: a file that appears in between
    // makes the open fail with EEXIST instead of being emptied.
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    // A new copy gets the source's permission bits, less the umask; an existing target keeps its
    // own.
    int out = ::open(to.c_str(), flags, source.st_mode & 0777);
    if (out < 0)
    {
        int err = errno;
        if (err == EEXIST)
            return Fail(ERROR_FILE_EXISTS);
        SetPathError(err, to);
        return FALSE;
    }
    char buffer[1 << 16];
    bool ok = true;
    int err = 0;
    for (;;)
    {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (n > 0 && !WriteAll(out, buffer, static_cast<std::size_t>(n))))
        {
            ok = false;
            err = errno;
            break;
        }
        if (n == 0)
            break;
    }
    // Windows keeps the last-write time on a copy.
    timespec times[2] = {source.st_atim, source.st_mtim};
    // Set after the last write, which would move the times again. A copy whose times cannot be set
    // still counts as a success.
    if (ok)
        ::futimens(out, times);
    // Some file systems report a failed write only at the close, so its result counts too. If the
    // copy had already failed, the first error is kept.
    if (::close(out) != 0 && ok)
    {
        ok = false;
        err = errno;
    }
    // Removes the partial copy. `err` was saved earlier because the unlink may change errno.
    if (!ok)
    {
        ::unlink(to.c_str());
        SetLastErrorFromErrno(err);
        return FALSE;
    }
    return TRUE;
}

BOOL NativeMoveFile(const std::string& from, const std::string& to, DWORD flags)
{
    bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    int result;
    if (replace)
    {
        result = ::rename(from.c_str(), to.c_str());
    }
    else
    {
        // Checks and renames in one step, so a target created by another process at the last
        // moment is not replaced.
        result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS))
        {
            // A file system without the no-replace rename: check, then rename.
            struct stat st;
            // lstat, so that a link pointing at nothing also counts as an existing target.
            if (::lstat(to.c_str(), &st) == 0)
                return Fail(ERROR_ALREADY_EXISTS);
            result = ::rename(from.c_str(), to.c_str());
        }
    }
    if (result == 0)
        return TRUE;
    int err = errno;
    if (err == EEXIST || err == ENOTEMPTY)
        return Fail(ERROR_ALREADY_EXISTS);
    // A rename cannot cross file systems. A file may be copied and then deleted if the caller
    // allows it; a folder is refused, since only single files can be copied here.
    if (err == EXDEV)
    {
        struct stat st;
        bool isFile = ::lstat(from.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
        if (!(flags & MOVEFILE_COPY_ALLOWED) || !isFile)
            return Fail(ERROR_NOT_SAME_DEVICE);
        // The source goes only after a complete copy. If deleting it fails, both files exist and
        // the move reports failure.
        return NativeCopyFile(from, to, !replace) && NativeDeleteFile(from);
    }
    SetPathError(err, from);
    return FALSE;
}

template <class Char>
DWORD CopyCurrentDirectory(DWORD size, Char* buffer, const std::basic_string<Char>& path)
{
    // As on Windows, a buffer that is too small returns the size needed with the final zero, and
    // success the length without it. For a path of 7 characters a buffer of 7 gives 8, and one of
    // 8 gives 7.
    if (!buffer || size < path.size() + 1)
        return static_cast<DWORD>(path.size() + 1);
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = Char(0);
    return static_cast<DWORD>(path.size());
}

std::string CurrentDirectory()
{
    std::vector<char> buffer(256);
    for (;;)
    {
        if (::getcwd(buffer.data(), buffer.size()))
            return buffer.data();
        // ERANGE means only that the buffer is too small, so it is doubled and asked again;
        // another error, such as a deleted current folder, ends the loop with an empty path.
        if (errno != ERANGE)
        {
            SetLastErrorFromErrno(errno);
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

// ---- File handles ----------------------------------------------------------------------

// Clears O_NONBLOCK again once a file is known to be a plain one.
bool Blocking(int fd)
{
    // The present flags are read first because F_SETFL replaces them as a set: clearing one bit
    // must keep the others, such as O_APPEND.
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

class FileObject : public HandleObject
{
public:
    FileObject(int fd, DWORD access) : fd(fd), access(access) {}
    // The object owns the descriptor. Calls hold a shared pointer while they work, so closing the
    // handle on another thread does not close the descriptor under a running read.
    ~FileObject() override { ::close(fd); }
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    bool MayRead() const { return (access & (GENERIC_READ | GENERIC_ALL)) != 0; }
    bool MayWrite() const { return (access & (GENERIC_WRITE | GENERIC_ALL)) != 0; }

    const int fd;
    const DWORD access;
};

// The rename that puts a written file in place reaches the disk with its folder.
void SyncFolderOf(const std::string& nativePath)
{
    // A failure is passed over: the rename has already taken place, and there is nothing to undo.
    int folder = ::open(ParentOf(nativePath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0)
    {
        ::fsync(folder);
        ::close(folder);
    }
}

// A file of CreateReplacingFileA: written as its temporary file, landed on its target when its
// handle is closed.
class ReplacingFileObject : public FileObject
{
public:
    // Opened for writing only, so ReadFile refuses the handle. The object takes over both the
    // descriptor and the duty to remove the temporary file.
    ReplacingFileObject(int fd, std::string target, std::string temporary)
        : FileObject(fd, GENERIC_WRITE), mTarget(std::move(target)), mTemporary(std::move(temporary))
    {
    }
    // A file that was never landed (its handle never closed) leaves nothing behind.
    ~ReplacingFileObject() override
    {
        if (!mLanded)
            ::unlink(mTemporary.c_str());
    }
    ReplacingFileObject(const ReplacingFileObject&) = delete;
    ReplacingFileObject& operator=(const ReplacingFileObject&) = delete;

    void MarkFailed(int err)
    {
        // The first failure is kept, as later ones often follow from it. A missing error code
        // becomes EIO, because 0 in mFailure means that nothing failed.
        if (mFailure == 0)
            mFailure = err != 0 ? err : EIO;
    }

    // Moves the written file over the target; after a failed write, or when the file cannot be
    // made durable or moved, the target stays as it was, the temporary file goes and the last
    // error tells why.
    bool Land()
    {
        int err = mFailure;
        // The data must be on the disk before the rename; otherwise a crash could leave the
        // target's name on a file whose contents never arrived.
        if (err == 0 && ::fsync(fd) != 0)
            err = errno;
        if (err == 0 && ::rename(mTemporary.c_str(), mTarget.c_str()) != 0)
            err = errno;
        // Set on success and failure alike: the temporary name is either renamed away or removed
        // just below, so the destructor must not unlink it again.
        mLanded = true;
        if (err != 0)
        {
            ::unlink(mTemporary.c_str());
            SetLastErrorFromErrno(err);
            return false;
        }
        SyncFolderOf(mTarget);
        return true;
    }

private:
    const std::string mTarget;
    const std::string mTemporary;
    // The errno of the first failed write, or 0. WriteFile and AbandonReplacingFile may set it
    // from different threads, hence the atomic.
    std::atomic<int> mFailure{0};
    bool mLanded = false;
};

std::shared_ptr<FileObject> FileOf(HANDLE handle)
{
    std::shared_ptr<FileObject> file = LookupHandleAs<FileObject>(handle);
    if (!file)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

HANDLE NativeCreateFile(const std::string& native, DWORD access, DWORD disposition)
{
    bool mayRead = (access & (GENERIC_READ | GENERIC_ALL)) != 0;
    bool mayWrite = (access & (GENERIC_WRITE | GENERIC_ALL)) != 0;
    // Keeps the descriptor out of programs started later with exec.
    int flags = O_CLOEXEC;
    // Access 0 together with a disposition that can create the file does not take the query
    // branch; it opens the file for reading.
    if (mayRead && mayWrite)
        flags |= O_RDWR;
    else if (mayWrite)
        flags |= O_WRONLY;
    else if (access == 0 && disposition == OPEN_EXISTING)
        flags |= O_PATH; // queries only: works on files the user may not read
    else
        flags |= O_RDONLY;

    switch (disposition)
    {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // POSIX leaves truncating through a read-only open unspecified, so it is refused before the
    // file is touched. CREATE_ALWAYS and TRUNCATE_EXISTING therefore need write access.
    if ((flags & O_TRUNC) && !mayWrite)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (native.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }

    struct stat st;
    // Must be asked before the open, which may create the file. Only these two dispositions
    // succeed whether or not the file was there, so only they need to tell the caller.
    bool existed =
        (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) && ::stat(native.c_str(), &st) == 0;
    // Not blocking: a named pipe would otherwise hold the open until a writer (or reader)
    // comes; it is refused just below like every other file that is not a plain one.
    int fd = ::open(native.c_str(), flags | O_NONBLOCK, 0666);
    if (fd < 0)
    {
        // EISDIR comes from opening a folder for writing, ENXIO from a pipe opened for writing
        // with no reader. Both get the error that other files which are not plain get below.
        int err = errno;
        if (err == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else if (err == EISDIR || err == ENXIO)
            SetLastError(ERROR_ACCESS_DENIED);
        else
            SetPathError(err, native);
        return INVALID_HANDLE_VALUE;
    }
    // A descriptor for queries only (O_PATH) takes no file flags.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ((flags & O_PATH) == 0 && !Blocking(fd)))
    {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE handle = RegisterHandle(std::make_shared<FileObject>(fd, access));
    // Set on success as well and as the last step: after CREATE_ALWAYS or OPEN_ALWAYS the caller
    // reads here whether the file already existed.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

} // namespace

// ---- Paths -------------------------------------------------------------------------------

std::string ResolvePath(const std::string& programPath)
{
    if (programPath.empty())
        return {};
    std::string path = WithSlashes(programPath);
    bool absolute = path.front() == '/';
    bool trailing = path.back() == '/';

    std::string out = absolute ? "/" : "";
    // With "data" on the disk but no "img" in it, "Data\IMG\a.png" becomes "data/IMG/a.png": the
    // existing part takes its real spelling and the rest keeps the program's, so a new file gets
    // the name it was asked for.
    bool searching = true; // false once a component is missing: nothing below it exists
    std::size_t pos = 0;
    while (pos < path.size())
    {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        std::string component = path.substr(pos, end - pos);
        pos = end + 1;
        // Repeated separators give empty components, which are dropped, so "a//b" becomes "a/b".
        if (component.empty())
            continue;
        // "." and ".." are copied as written and left to the system: after a link, ".." means the
        // parent of the link's target, which cutting text could not find.
        if (searching && component != "." && component != "..")
        {
            std::string found = FindComponent(out, component);
            if (found.empty())
                searching = false;
            else
                component = found;
        }
        // No separator goes before the first component of a relative path, which would otherwise
        // turn absolute.
        if (!out.empty() && out.back() != '/')
            out += '/';
        out += component;
    }
    // The final separator is kept because the replacing writes refuse a path that ends in one.
    if (trailing && (out.empty() || out.back() != '/'))
        out += '/';
    return out;
}

std::FILE* OpenFile(const std::string& programPath, const char* mode)
{
    std::string nativeMode;
    for (const char* c = mode ? mode : ""; *c; ++c)
    {
        // 't' for text mode is not a standard mode letter, so "rt" is passed on as "r".
        if (*c != 't')
            nativeMode += *c;
    }
    std::string native = ResolvePath(programPath);
    if (!nativeMode.empty() && nativeMode[0] == 'r')
    {
        bool update = nativeMode.find('+') != std::string::npos;
        // fopen would open a folder for reading and would wait on a named pipe, so modes starting
        // with 'r' go through the check for a plain file.
        int fd = OpenRegularFile(native, update ? O_RDWR : O_RDONLY);
        std::FILE* file = fd >= 0 ? ::fdopen(fd, nativeMode.c_str()) : nullptr;
        // fdopen takes over the descriptor only when it succeeds; on failure it still has to be
        // closed here.
        if (fd >= 0 && !file)
        {
            SetLastErrorFromErrno(errno);
            ::close(fd);
        }
        return file;
    }
    // Modes that write or append come here, and so does an empty mode, which fopen rejects.
    std::FILE* file = std::fopen(native.c_str(), nativeMode.c_str());
    if (!file)
        SetPathError(errno, native);
    return file;
}

BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* out)
{
    constexpr ULONGLONG kTicksPerSecond = 10000000;
    constexpr ULONGLONG kLastYear = 30827;
    if (time == nullptr || out == nullptr)
        return FALSE;
    const ULONGLONG ticks = FileTimeToU64(*time);
    // Both values are reduced to seconds and made signed before the subtraction, so times before
    // 1970 come out negative instead of wrapping.
    const auto seconds = static_cast<long long>(ticks / kTicksPerSecond) -
                         static_cast<long long>(kFileTimeUnixEpoch / kTicksPerSecond);
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // 30827 is the last year a SYSTEMTIME can hold; gmtime_r itself fails for years that do not
    // fit its own structure.
    if (gmtime_r(&when, &parts) == nullptr || parts.tm_year + 1900 > static_cast<int>(kLastYear))
        return FALSE;
    out->wYear = static_cast<WORD>(parts.tm_year + 1900);
    // tm counts months from 0 and SYSTEMTIME from 1. The weekday below needs no change, as both
    // start with Sunday as 0.
    out->wMonth = static_cast<WORD>(parts.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
    out->wDay = static_cast<WORD>(parts.tm_mday);
    out->wHour = static_cast<WORD>(parts.tm_hour);
    out->wMinute = static_cast<WORD>(parts.tm_min);
    out->wSecond = static_cast<WORD>(parts.tm_sec);
    // A millisecond is 10000 ticks: of 12345678 ticks one second is taken off, and the remaining
    // 2345678 give 234 ms.
    out->wMilliseconds = static_cast<WORD>((ticks % kTicksPerSecond) / 10000);
    return TRUE;
}

int OpenRegularFile(const std::string& nativePath, int accessFlags)
{
    // Not blocking while it is opened: a named pipe would hold the open until a writer comes.
    int fd = ::open(nativePath.c_str(), accessFlags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        SetPathError(errno, nativePath);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !Blocking(fd))
    {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        // Set after the close, which could change it, so that a caller may go by errno as well as
        // by the last error.
        errno = EINVAL;
        return -1;
    }
    return fd;
}

std::string WhyNotReadable(const std::string& nativePath)
{
    struct stat entry;
    // The checks go from the name itself to its target and then to a real open, so the first one
    // that fails gives the most exact reason. An empty answer means that the file can be read.
    if (::lstat(nativePath.c_str(), &entry) != 0)
        return errno == ENOENT ? "it does not exist" : DescribeError(ErrorFromErrno(errno));
    struct stat target;
    if (::stat(nativePath.c_str(), &target) != 0)
    {
        const int err = errno;
        if (err == ELOOP)
            return "it is a link that leads round in a loop";
        // The link itself was found above, so a missing name here can only lie in what it points
        // at.
        if (err == ENOENT)
            return "it is a link to nothing";
        return DescribeError(ErrorFromErrno(err));
    }
    if (S_ISDIR(target.st_mode))
        return "it is a folder";
    if (!S_ISREG(target.st_mode))
        return "it is not a plain file";
    // Permissions are tested by opening the file; OpenRegularFile leaves the reason in the last
    // error.
    const int fd = OpenRegularFile(nativePath, O_RDONLY);
    if (fd < 0)
        return DescribeError(GetLastError());
    ::close(fd);
    return std::string();
}

ULONGLONG FileTimeToU64(const FILETIME& time)
{
    // Widened before the shift: shifting a 32-bit value by 32 is undefined.
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

FILETIME U64ToFileTime(ULONGLONG value)
{
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(value);
    time.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return time;
}

// ---- Searches ------------------------------------------------------------------------------

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data)
{
    // Checked here because FindFirst takes a std::string, which may not be made from a null
    // pointer.
    if (!pattern)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return FindFirst(pattern, data);
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data)
{
    return FindNext(search, data);
}

HANDLE FindFirstFileW(const char16_t* pattern, WIN32_FIND_DATAW* data)
{
    if (!pattern)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return FindFirst(Utf16ToUtf8(pattern), data);
}

BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data)
{
    return FindNext(search, data);
}

BOOL FindClose(HANDLE search)
{
    // The type is checked first, so that a file's handle passed here by mistake is refused and
    // stays open.
    if (!LookupHandleAs<FindSearch>(search) || !ReleaseHandle(search))
        return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

// ---- Folders and files ---------------------------------------------------------------------

DWORD GetFileAttributesA(const char* path)
{
    return NativeAttributes(Native(path));
}

DWORD GetFileAttributesW(const char16_t* path)
{
    return NativeAttributes(Native(path));
}

BOOL CreateDirectoryA(const char* path, void*)
{
    return NativeCreateDirectory(Native(path));
}

BOOL CreateDirectoryW(const char16_t* path, void*)
{
    return NativeCreateDirectory(Native(path));
}

BOOL RemoveDirectoryA(const char* path)
{
    return NativeRemoveDirectory(Native(path));
}

BOOL RemoveDirectoryW(const char16_t* path)
{
    return NativeRemoveDirectory(Native(path));
}

BOOL DeleteFileA(const char* path)
{
    return NativeDeleteFile(Native(path));
}

BOOL DeleteFileW(const char16_t* path)
{
    return NativeDeleteFile(Native(path));
}

BOOL MoveFileExA(const char* from, const char* to, DWORD flags)
{
    return NativeMoveFile(Native(from), Native(to), flags);
}

BOOL MoveFileA(const char* from, const char* to)
{
    // Without the replace flag an existing target fails with ERROR_ALREADY_EXISTS; a file may
    // still move to another file system by copying.
    return MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileW(const char16_t* from, const char16_t* to)
{
    return NativeMoveFile(Native(from), Native(to), MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists)
{
    return NativeCopyFile(Native(from), Native(to), failIfExists != FALSE);
}

DWORD GetCurrentDirectoryA(DWORD size, char* buffer)
{
    std::string path = CurrentDirectory();
    // 0 means failure, with the last error set by CurrentDirectory; a successful call never gives
    // 0, since the path is not empty.
    return path.empty() ? 0 : CopyCurrentDirectory(size, buffer, path);
}

DWORD GetCurrentDirectoryW(DWORD size, char16_t* buffer)
{
    std::string path = CurrentDirectory();
    return path.empty() ? 0 : CopyCurrentDirectory(size, buffer, Utf8ToUtf16(path));
}

BOOL SetCurrentDirectoryA(const char* path)
{
    std::string native = Native(path);
    if (native.empty())
        return Fail(ERROR_PATH_NOT_FOUND);
    // Changes the folder of the whole process, so relative paths on other threads resolve from the
    // new folder too.
    if (::chdir(native.c_str()) != 0)
    {
        int err = errno;
        SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err));
        return FALSE;
    }
    return TRUE;
}

// ---- File handles --------------------------------------------------------------------------

HANDLE CreateFileA(const char* path, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE)
{
    // The sharing mode, security, flags and template arguments are ignored; only the access and
    // the disposition have an effect.
    return NativeCreateFile(Native(path), access, disposition);
}

HANDLE CreateFileW(const char16_t* path, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE)
{
    return NativeCreateFile(Native(path), access, disposition);
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD toRead, DWORD* read, void*)
{
    // Cleared first, so each refusal below already reports zero bytes.
    if (read)
        *read = 0;
    std::shared_ptr<FileObject> file = FileOf(handle);
    if (!file)
        return FALSE;
    if (!file->MayRead())
        return Fail(ERROR_ACCESS_DENIED);
    if (!buffer && toRead > 0)
        return Fail(ERROR_INVALID_PARAMETER);
    char* bytes = static_cast<char*>(buffer);
    DWORD total = 0;
    while (total < toRead)
    {
        // A single read may return less than asked for before the end of the file, so the loop
        // goes on until the buffer is full or a read gives 0.
        ssize_t n = ::read(file->fd, bytes + total, toRead - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            // The bytes read before the error are reported, as the file position has already moved
            // past them.
            SetLastErrorFromErrno(errno);
            if (read)
                *read = total;
            return FALSE;
        }
        if (n == 0)
            break; // the end of the file: success with fewer bytes
        total += static_cast<DWORD>(n);
    }
    if (read)
        *read = total;
    return TRUE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD toWrite, DWORD* written, void*)
{
    if (written)
        *written = 0;
    std::shared_ptr<FileObject> file = FileOf(handle);
    if (!file)
        return FALSE;
    if (!file->MayWrite())
        return Fail(ERROR_ACCESS_DENIED);
    if (!buffer && toWrite > 0)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!WriteAll(file->fd, buffer, toWrite))
    {
        // What reached the file is unknown here; Windows reports nothing written either.
        int err = errno;
        // Remembered so that closing the handle does not put a file with a gap over its target; a
        // later write that succeeds does not clear it.
        if (auto replacing = std::dynamic_pointer_cast<ReplacingFileObject>(file))
            replacing->MarkFailed(err);
        SetLastErrorFromErrno(err);
        return FALSE;
    }
    if (written)
        *written = toWrite;
    return TRUE;
}

DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh)
{
    std::shared_ptr<FileObject> file = FileOf(handle);
    struct stat st;
    if (!file)
        return INVALID_FILE_SIZE;
    if (::fstat(file->fd, &st) != 0)
    {
        SetLastErrorFromErrno(errno);
        return INVALID_FILE_SIZE;
    }
    // A size of 0x1FFFFFFFF gives high 1 and low 0xFFFFFFFF, and that low word equals
    // INVALID_FILE_SIZE.
    ULONGLONG size = static_cast<ULONGLONG>(st.st_size);
    if (sizeHigh)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    // A low word that reads as the failure value is told apart by a clear last error.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method)
{
    std::shared_ptr<FileObject> file = FileOf(handle);
    if (!file)
        return INVALID_SET_FILE_POINTER;
    int whence = method == FILE_BEGIN     ? SEEK_SET
                 : method == FILE_CURRENT ? SEEK_CUR
                 : method == FILE_END     ? SEEK_END
                                          : -1;
    if (whence < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // Without a high word the distance is a signed 32-bit value; with it, the two make one
    // signed 64-bit value.
    long long offset = distance;
    // The low word goes through DWORD so that its sign does not spread into the high half: high 0
    // with low -1 means 4294967295 forward, and only high -1 with low -1 means one byte back.
    if (distanceHigh)
        offset = static_cast<long long>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                        static_cast<DWORD>(distance));
    long long current = ::lseek(file->fd, 0, SEEK_CUR);
    if (current < 0)
    {
        SetLastErrorFromErrno(errno);
        return INVALID_SET_FILE_POINTER;
    }
    // The target is worked out as an absolute position, so a negative one is refused with its own
    // error before anything moves: from 10, a distance of -20 gives -10 and the position stays 10.
    long long base = whence == SEEK_SET ? 0 : current;
    if (whence == SEEK_END)
    {
        struct stat st;
        if (::fstat(file->fd, &st) != 0)
        {
            SetLastErrorFromErrno(errno);
            return INVALID_SET_FILE_POINTER;
        }
        base = st.st_size;
    }
    if (base + offset < 0)
    {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    long long position = ::lseek(file->fd, base + offset, SEEK_SET);
    if (position < 0)
    {
        SetLastErrorFromErrno(errno);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh)
        *distanceHigh = static_cast<LONG>(static_cast<ULONGLONG>(position) >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(position);
}

BOOL GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite)
{
    std::shared_ptr<FileObject> file = FileOf(handle);
    if (!file)
        return FALSE;
    struct stat st;
    if (::fstat(file->fd, &st) != 0)
    {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    if (creation)
        *creation = FromTimespec(st.st_mtim);
    if (lastAccess)
        *lastAccess = FromTimespec(st.st_atim);
    if (lastWrite)
        *lastWrite = FromTimespec(st.st_mtim);
    return TRUE;
}

BOOL SetFileTime(HANDLE handle, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite)
{
    std::shared_ptr<FileObject> file = FileOf(handle);
    if (!file)
        return FALSE;
    if (!file->MayWrite())
        return Fail(ERROR_ACCESS_DENIED);
    timespec times[2];
    // UTIME_OMIT leaves a time as it is, so a null pointer changes nothing. The creation time is
    // ignored, since futimens has no place for it.
    times[0] = lastAccess ? ToTimespec(*lastAccess) : timespec{0, UTIME_OMIT};
    times[1] = lastWrite ? ToTimespec(*lastWrite) : timespec{0, UTIME_OMIT};
    if (::futimens(file->fd, times) != 0)
    {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL CloseHandle(HANDLE handle)
{
    // The current thread's handle is accepted here without releasing anything.
    if (handle == GetCurrentThread())
        return TRUE;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return Fail(ERROR_INVALID_HANDLE);
    // Looked up before the release, after which the handle no longer leads to the object; this
    // pointer also keeps it alive for Land.
    std::shared_ptr<ReplacingFileObject> replacing = LookupHandleAs<ReplacingFileObject>(handle);
    if (!ReleaseHandle(handle))
        return Fail(ERROR_INVALID_HANDLE);
    // Whichever close the caller uses, a written file lands on its target, or the close fails.
    if (replacing && !replacing->Land())
        return FALSE;
    return TRUE;
}

BOOL AbandonReplacingFile(HANDLE handle)
{
    std::shared_ptr<ReplacingFileObject> replacing = LookupHandleAs<ReplacingFileObject>(handle);
    if (!replacing)
        return Fail(ERROR_INVALID_HANDLE);
    // Does not close the handle: the caller still has to. CloseHandle then removes the temporary
    // file, leaves the target alone and returns FALSE.
    replacing->MarkFailed(ECANCELED);
    return TRUE;
}

HANDLE CreateReplacingFileA(const char* path)
{
    std::string target = Native(path);
    if (target.empty() || target.back() == '/')
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    struct stat st;
    // A rename could not replace a folder with a file, so it is refused now and not only after
    // everything has been written.
    if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    std::string temporary;
    int fd = CreateTemporaryBeside(target, temporary);
    if (fd < 0)
    {
        SetPathError(errno, target);
        return INVALID_HANDLE_VALUE;
    }
    // From here on the object owns the descriptor and the temporary file; the target is not
    // touched before the handle is closed.
    HANDLE handle = RegisterHandle(std::make_shared<ReplacingFileObject>(fd, target, temporary));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

int NativeFileDescriptor(HANDLE handle)
{
    // The descriptor is only lent: it stays the handle's, must not be closed by the caller and is
    // valid only while the handle is open. A failure gives -1 without setting the last error.
    std::shared_ptr<FileObject> file = LookupHandleAs<FileObject>(handle);
    return file ? file->fd : -1;
}

BOOL FlushFileBuffers(HANDLE handle)
{
    std::shared_ptr<FileObject> file = LookupHandleAs<FileObject>(handle);
    if (!file)
        return Fail(ERROR_INVALID_HANDLE);
    // For a replacing file this syncs the temporary file; the target changes only at the close.
    if (::fsync(file->fd) != 0)
    {
        SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}

// ---- Safe whole-file writes ----------------------------------------------------------------

bool WriteFileAtomically(const std::string& programPath, const void* data, std::size_t size)
{
    // Resolving first makes the write replace an existing file whose name differs in case, instead
    // of putting a second one beside it.
    return WriteNativeFileAtomically(ResolvePath(programPath), data, size);
}

bool WriteNativeFileAtomically(const std::string& nativePath, const void* data, std::size_t size)
{
    // Null data is accepted with size 0 and writes an empty file.
    if (nativePath.empty() || nativePath.back() == '/' || (!data && size > 0))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // The temporary file sits beside the target, on the same file system, so the rename is atomic.
    std::string temporary;
    int fd = CreateTemporaryBeside(nativePath, temporary);
    if (fd < 0)
    {
        SetPathError(errno, temporary);
        return false;
    }
    // Synced before the rename, so that after a crash the target's name does not stand on a file
    // without its data.
    bool ok = WriteAll(fd, data, size) && ::fsync(fd) == 0;
    // Taken before the close can change errno; it has a meaning only when `ok` is false.
    int err = errno;
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        err = errno;
    }
    // The rename swaps the files in one step: a reader opens either the old contents or the new,
    // never a part.
    if (ok && ::rename(temporary.c_str(), nativePath.c_str()) != 0)
    {
        ok = false;
        err = errno;
    }
    // Whatever failed up to here, the target still has its old contents, and only the temporary
    // file has to be removed.
    if (!ok)
    {
        ::unlink(temporary.c_str());
        SetLastErrorFromErrno(err);
        return false;
    }
    SyncFolderOf(nativePath);
    return true;
}

} // namespace Platform
