// The framework's free helpers: version tests, the data folder, text conversion and case,
// number parsing and printing, paths, folders, file times and XML entities. Formatting lives
// in Format.cpp.
#include "framework/util/Common.h"

#include "platform/files/Files.h"
#include "platform/system/Unicode.h"
#include "platform/system/Version.h"

#include <atomic>
#include <cctype>
#include <climits>
#include <cwctype>

namespace Vesk
{

namespace
{

// Version answers: unknown until a query succeeds, then fixed for the run.
constexpr int kNotAsked = -1;
std::atomic<int> gIsWin9x{kNotAsked};
std::atomic<int> gIsVistaOrLater{kNotAsked};
constexpr Platform::DWORD kVistaMajorVersion = 6;

std::string gAppDataFolder;

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Fills the version record, falling back to the plain record size when the extended one is
// refused. False when both are refused.
bool QueryVersion(Platform::OSVERSIONINFOEXA* info)
{
    info->dwOSVersionInfoSize = Platform::kOSVersionInfoExSize;
    if (Platform::GetVersionExA(info))
        return true;
    *info = Platform::OSVERSIONINFOEXA();
    info->dwOSVersionInfoSize = Platform::kOSVersionInfoSize;
    return Platform::GetVersionExA(reinterpret_cast<Platform::OSVERSIONINFOA*>(info));
}

template <typename Test> bool CachedVersionAnswer(std::atomic<int>& answer, Test test)
{
    int known = answer.load();
    if (known != kNotAsked)
        return known != 0;
    Platform::OSVERSIONINFOEXA info;
    if (!QueryVersion(&info))
        return false;
    bool result = test(info);
    answer.store(result ? 1 : 0);
    return result;
}

int ToLowerByte(char c)
{
    return std::tolower(static_cast<unsigned char>(c));
}

// The number reader shared by both string widths. Unsigned arithmetic: the reader has no
// overflow check, and a value past the int range wraps instead of being undefined.
template <typename CharT> bool ParseInt(const std::basic_string<CharT>& s, int* value)
{
    *value = 0;
    if (s.empty())
        return false;
    std::size_t i = 0;
    bool negative = false;
    if (s[0] == CharT('-'))
    {
        negative = true;
        i = 1;
    }
    unsigned radix = 10;
    unsigned result = 0;
    for (; i < s.size(); ++i)
    {
        CharT c = s[i];
        if (c >= CharT('0') && c <= CharT('9'))
            result = result * radix + static_cast<unsigned>(c - CharT('0'));
        else if (radix == 16 && c >= CharT('A') && c <= CharT('F'))
            result = result * radix + static_cast<unsigned>(c - CharT('A') + 10);
        else if (radix == 16 && c >= CharT('a') && c <= CharT('f'))
            result = result * radix + static_cast<unsigned>(c - CharT('a') + 10);
        else if ((c == CharT('x') || c == CharT('X')) && i == 1 && result == 0)
            radix = 16;
        else
            return false;
    }
    if (negative)
        result = 0u - result;
    *value = static_cast<int>(result);
    return true;
}

} // namespace

// ---- System and data folder ----

bool IsWin9x()
{
    return CachedVersionAnswer(gIsWin9x, [](const Platform::OSVERSIONINFOEXA& info) {
        return info.dwPlatformId == Platform::VER_PLATFORM_WIN32_WINDOWS;
    });
}

bool IsVistaOrLater()
{
    return CachedVersionAnswer(gIsVistaOrLater, [](const Platform::OSVERSIONINFOEXA& info) {
        return info.dwMajorVersion >= kVistaMajorVersion;
    });
}

void SetAppDataFolder(const std::string& folder)
{
    if (!IsVistaOrLater())
        return;
    gAppDataFolder = folder;
    if (!gAppDataFolder.empty() && !IsSeparator(gAppDataFolder.back()))
        gAppDataFolder += '\\';
}

std::string GetAppDataFolder()
{
    return gAppDataFolder;
}

// ---- Text conversion and case ----

WString StringToWString(const std::string& s)
{
    WString out(s.size(), u'\0');
    for (std::size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(s[i]));
    return out;
}

std::string WStringToString(const WString& s)
{
    // A lone half of a surrogate pair stands for no character: the text cannot be converted.
    bool valid = true;
    std::string out = Platform::Utf16ToUtf8(s, &valid);
    return valid ? out : std::string();
}

Text StringToText(const std::string& s)
{
    return StringToWString(s);
}

Text WStringToText(const WString& s)
{
    return s;
}

std::string TextToString(const Text& s)
{
    return WStringToString(s);
}

WString StringToUpper(const WString& s)
{
    WString out(s);
    for (char16_t& c : out)
    {
        std::wint_t upper = std::towupper(static_cast<std::wint_t>(c));
        // A mapping that leaves the 16-bit range would need a pair; keep the unit as it was.
        if (upper <= 0xFFFF)
            c = static_cast<char16_t>(upper);
    }
    return out;
}

std::string StringToLower(const std::string& s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(ToLowerByte(c));
    return out;
}

std::string Trim(const std::string& s)
{
    auto isBlank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::size_t first = 0;
    while (first < s.size() && isBlank(s[first]))
        ++first;
    std::size_t last = s.size();
    while (last > first && isBlank(s[last - 1]))
        --last;
    return s.substr(first, last - first);
}

int StrFindNoCase(const char* text, const char* pattern)
{
    if (text == nullptr || *text == '\0')
        return -1;
    if (pattern == nullptr || *pattern == '\0')
        return 0;
    for (int start = 0; text[start] != '\0'; ++start)
    {
        int i = 0;
        while (pattern[i] != '\0' && text[start + i] != '\0' &&
               ToLowerByte(text[start + i]) == ToLowerByte(pattern[i]))
            ++i;
        if (pattern[i] == '\0')
            return start;
        if (text[start + i] == '\0')
            return -1;
    }
    return -1;
}

// ---- Numbers ----

bool StringToInt(const std::string& s, int* value)
{
    return ParseInt(s, value);
}

bool StringToInt(const WString& s, int* value)
{
    return ParseInt(s, value);
}

bool StringToDouble(const WString& s, double* value)
{
    *value = 0.0;
    if (s.empty())
        return false;
    std::size_t i = 0;
    bool negative = false;
    if (s[0] == u'-')
    {
        negative = true;
        i = 1;
    }
    double result = 0.0;
    for (; i < s.size() && s[i] != u'.'; ++i)
    {
        if (s[i] < u'0' || s[i] > u'9')
            return false;
        result = result * 10.0 + (s[i] - u'0');
    }
    if (i < s.size())
    {
        double factor = 0.1;
        for (++i; i < s.size(); ++i)
        {
            if (s[i] < u'0' || s[i] > u'9')
                return false;
            result += (s[i] - u'0') * factor;
            factor /= 10.0;
        }
    }
    *value = negative ? -result : result;
    return true;
}

WString FormatThousands(int count)
{
    if (count < 0)
        return WString();
    std::string digits = std::to_string(count);
    WString out;
    for (std::size_t i = 0; i < digits.size(); ++i)
    {
        std::size_t fromRight = digits.size() - 1 - i;
        out += static_cast<char16_t>(digits[i]);
        if (fromRight != 0 && fromRight % 3 == 0)
            out += u',';
    }
    return out;
}

// ---- Paths ----

std::string GetFileName(const std::string& path)
{
    std::size_t lastSep = path.find_last_of("\\/");
    std::size_t start = lastSep == std::string::npos ? 0 : lastSep + 1;
    std::size_t dot = path.find_last_of('.');
    std::size_t end = path.size();
    if (dot != std::string::npos && (lastSep == std::string::npos || dot > lastSep))
        end = dot;
    return path.substr(start, end - start);
}

std::string GetFileDir(const std::string& path)
{
    std::size_t lastSep = path.find_last_of("\\/");
    if (lastSep == std::string::npos)
        return std::string();
    return path.substr(0, lastSep);
}

std::string RemoveTrailingSlash(const std::string& path)
{
    if (!path.empty() && IsSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string AddTrailingSlash(const std::string& path)
{
    if (path.empty() || IsSeparator(path.back()))
        return path;
    return path + '\\';
}

bool IsPathInsideFolder(const std::string& path)
{
    if (path.empty() || IsSeparator(path[0]) || (path.size() >= 2 && path[1] == ':'))
        return false;
    std::size_t start = 0;
    while (start <= path.size())
    {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = path.size();
        if (end - start == 2 && path.compare(start, 2, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

std::string ResolveRelativePath(const std::string& relative, const std::string& base)
{
    if (relative.size() >= 2 && relative[1] == ':')
        return relative;

    std::string rest = relative;
    std::string folder = base;
    bool backslash = rest.find('\\') != std::string::npos || folder.find('\\') != std::string::npos;
    char sep = backslash ? '\\' : '/';
    char otherSep = backslash ? '/' : '\\';

    std::string drive;
    if (folder.size() >= 2 && folder[1] == ':')
    {
        drive = folder.substr(0, 2);
        folder.erase(0, 2);
    }
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += sep;

    // Only the leading "." and ".." components are resolved against the folder; the first
    // ordinary name ends the walk, and the rest of the path stays as written.
    std::size_t cut;
    while (!folder.empty() && (cut = rest.find_first_of("\\/")) != std::string::npos)
    {
        std::string component = rest.substr(0, cut);
        rest.erase(0, cut + 1);
        if (component == "..")
        {
            // The folder ends in a separator here; its last component lies before it.
            std::size_t finalSep = folder.size() - 1;
            std::size_t previous =
                finalSep == 0 ? std::string::npos : folder.find_last_of("\\/", finalSep - 1);
            std::size_t start = previous == std::string::npos ? 0 : previous + 1;
            if (folder.compare(start, finalSep - start, "..") == 0)
                folder += std::string("..") + sep;
            else
                folder.erase(start);
        }
        else if (component.empty())
        {
            folder = std::string(1, sep);
            break;
        }
        else if (component != ".")
        {
            folder += component + sep;
            break;
        }
    }

    std::string result = drive + folder + rest;
    for (char& c : result)
    {
        if (c == otherSep)
            c = sep;
    }
    return result;
}

int NumberInFileName(const std::string& fileName, const std::string& stem, const std::string& extension)
{
    if (fileName.size() <= stem.size() + extension.size())
        return -1;
    const std::size_t digitsEnd = fileName.size() - extension.size();
    if (StringToLower(fileName.substr(0, stem.size())) != StringToLower(stem) ||
        StringToLower(fileName.substr(digitsEnd)) != StringToLower(extension))
        return -1;
    long long number = 0;
    for (std::size_t i = stem.size(); i < digitsEnd; ++i)
    {
        if (fileName[i] < '0' || fileName[i] > '9')
            return -1;
        number = number * 10 + (fileName[i] - '0');
        if (number >= INT_MAX)
            return -1;
    }
    return static_cast<int>(number);
}

void CreateFolderPath(const std::string& path)
{
    // Each call may fail because the folder exists already, or names a drive: both are fine.
    for (std::size_t i = 0; i < path.size(); ++i)
    {
        if (IsSeparator(path[i]))
            Platform::CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    }
    Platform::CreateDirectoryA(path.c_str(), nullptr);
}

namespace
{

constexpr std::size_t kShortestDeletablePath = 2;

// Deletes everything below the folder and the folder itself. Only entries the listing reports
// as folders are entered; a symbolic link is reported as a plain entry, so it is deleted as a
// link and whatever it points to is left alone.
bool DeleteTree(const std::string& folder)
{
    std::string prefix = folder;
    if (!IsSeparator(prefix.back()))
        prefix += '\\';

    Platform::WIN32_FIND_DATAA entry;
    Platform::HANDLE search = Platform::FindFirstFileA((prefix + "*.*").c_str(), &entry);
    if (search == Platform::INVALID_HANDLE_VALUE)
        return false;

    bool ok = true;
    do
    {
        std::string name = entry.cFileName;
        std::string path = prefix + name;
        if (entry.dwFileAttributes & Platform::FILE_ATTRIBUTE_DIRECTORY)
        {
            if (name != "." && name != ".." && !DeleteTree(path))
                ok = false;
        }
        else if (!Platform::DeleteFileA(path.c_str()))
        {
            ok = false;
        }
    } while (Platform::FindNextFileA(search, &entry));
    Platform::FindClose(search);

    if (!Platform::RemoveDirectoryA(folder.c_str()))
        ok = false;
    return ok;
}

// True when the folder's own entry, as its parent lists it, is not a folder: a file, or a
// symbolic link whose target must not be emptied.
bool IsListedAsNonFolder(const std::string& folder)
{
    std::string name = folder;
    while (name.size() > 1 && IsSeparator(name.back()))
        name.pop_back();
    if (name.find_first_of("*?") != std::string::npos)
        return false;
    Platform::WIN32_FIND_DATAA entry;
    Platform::HANDLE search = Platform::FindFirstFileA(name.c_str(), &entry);
    if (search == Platform::INVALID_HANDLE_VALUE)
        return false;
    Platform::FindClose(search);
    return (entry.dwFileAttributes & Platform::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace

bool DeleteFolderTree(const std::string& folder)
{
    if (folder.size() < kShortestDeletablePath)
        return false;
    if (IsListedAsNonFolder(folder))
        return false;
    return DeleteTree(folder);
}

std::int64_t GetFileWriteTime(const std::string& path)
{
    constexpr std::int64_t kFileTimeTicksPerSecond = 10000000;
    Platform::WIN32_FIND_DATAA entry;
    Platform::HANDLE search = Platform::FindFirstFileA(path.c_str(), &entry);
    if (search == Platform::INVALID_HANDLE_VALUE)
        return 0;
    Platform::FindClose(search);
    std::int64_t fileTime = static_cast<std::int64_t>(Platform::FileTimeToU64(entry.ftLastWriteTime));
    return (fileTime - static_cast<std::int64_t>(Platform::kFileTimeUnixEpoch)) / kFileTimeTicksPerSecond;
}

// ---- XML entities ----

namespace
{

struct Entity
{
    const char16_t* name;
    char16_t character;
};

// Decoding knows every name; encoding writes the first name listed for a character (a space
// only when it follows another space, so runs of spaces survive readers that fold them).
constexpr Entity kEntities[] = {
    {u"lt", u'<'},    {u"amp", u'&'},  {u"gt", u'>'},  {u"quot", u'"'},
    {u"apos", u'\''}, {u"nbsp", u' '}, {u"cr", u'\n'}, {u"#xA", u'\n'},
};

} // namespace

WString XMLDecodeString(const WString& s)
{
    WString out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] != u'&')
        {
            out += s[i];
            continue;
        }
        std::size_t semicolon = s.find(u';', i + 1);
        if (semicolon == WString::npos)
        {
            out += u'&';
            continue;
        }
        WString name = s.substr(i + 1, semicolon - i - 1);
        char16_t replacement = u'&'; // an unknown entity leaves its '&' alone
        for (const Entity& entity : kEntities)
        {
            if (name == entity.name)
            {
                replacement = entity.character;
                break;
            }
        }
        out += replacement;
        i = semicolon;
    }
    return out;
}

WString XMLEncodeString(const WString& s)
{
    WString out;
    out.reserve(s.size());
    bool afterSpace = false;
    for (char16_t c : s)
    {
        const Entity* found = nullptr;
        if (c != u' ' || afterSpace)
        {
            for (const Entity& entity : kEntities)
            {
                if (entity.character == c)
                {
                    found = &entity;
                    break;
                }
            }
        }
        if (found != nullptr)
            out += WString(u"&") + found->name + u";";
        else
            out += c;
        afterSpace = c == u' ';
    }
    return out;
}

} // namespace Vesk
