// The file-system wrapper over the platform's file calls.
#include "engine/core/FileSystem.h"

#include "engine/core/EngineFailure.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Platform;

namespace
{

bool HasDriveLetter(const String& path)
{
    return path.size() >= 2 && path[1] == u':';
}

bool StartsAtRoot(const String& path)
{
    return !path.empty() && (path[0] == u'\\' || path[0] == u'/');
}

// One write of the bytes; a failure leaves a file of OpenFileForWrite abandoned, so that closing
// it leaves its target alone.
void WriteBuffer(HANDLE file, const void* data, std::size_t size)
{
    DWORD written = 0;
    // The size is tested first, so the cast to DWORD cannot cut it short. A write that succeeds
    // but takes fewer bytes counts as a failure too.
    if (size > 0xFFFFFFFFu || WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr) == FALSE ||
        written != size)
    {
        AbandonReplacingFile(file);
        ThrowEngineFailure();
    }
}

// N comes from the destination array. Longer text is cut to N - 1 characters so that the closing
// zero fits: 13 characters for an array of 14.
template <std::size_t N> void WidenInto(char16_t (&out)[N], const char* text)
{
    String wide = WidenString(text);
    std::size_t count = std::min(wide.size(), N - 1);
    std::copy_n(wide.begin(), count, out);
    out[count] = 0;
}

} // namespace

String GetCurrentFolder()
{
    std::vector<char> buffer(MAX_PATH);
    DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
    // A longer folder than the buffer holds reports the size it needs.
    if (length >= buffer.size())
    {
        buffer.resize(length + 1);
        length = GetCurrentDirectoryA(static_cast<DWORD>(buffer.size()), buffer.data());
        // The folder can change between the two calls, so the second may miss as well. The empty
        // result is what CurrentPathPair recognises as no folder.
        if (length >= buffer.size())
            return String();
    }
    return WidenString(std::string(buffer.data(), length));
}

// With "C:\Game" as the current folder, "Save\" gives path "Save" and fullPath "C:\Game\Save".
PathPair MakePathPair(const String& path)
{
    PathPair pair;
    pair.path = path;
    if (!pair.path.empty() && pair.path.back() == u'\\')
        pair.path.pop_back();
    // The test looks at the trimmed path, and fullPath is built from that same text.
    if ((pair.path.size() >= 3 && HasDriveLetter(pair.path)) || StartsAtRoot(pair.path))
        pair.fullPath = pair.path;
    else
        pair.fullPath = CurrentPathPair().fullPath + u"\\" + pair.path;
    return pair;
}

PathPair CurrentPathPair()
{
    String current = GetCurrentFolder();
    // The current folder is absolute, so MakePathPair never comes back here for it; should the
    // platform not report one, the pair is empty rather than a loop.
    if (!HasDriveLetter(current) && !StartsAtRoot(current))
        return PathPair{current, current};
    return MakePathPair(current);
}

String AbsolutePath(const String& path)
{
    String p = path;
    // Each end is stripped on its own, so an unpaired quote goes too, and so does a run of
    // several.
    while (!p.empty() && p.front() == u'"')
        p.erase(p.begin());
    while (!p.empty() && p.back() == u'"')
        p.pop_back();
    if (HasDriveLetter(p) || StartsAtRoot(p))
        return p;
    // A trailing backslash stays here, whereas MakePathPair drops one.
    return CurrentPathPair().fullPath + u"\\" + p;
}

HANDLE FindFirstEntry(const String& pattern, FindData& data)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(NarrowString(pattern).c_str(), &found);
    // On failure data keeps its former contents, so a caller must test the handle before reading
    // it.
    if (search == INVALID_HANDLE_VALUE)
        return search;
    data.attributes = found.dwFileAttributes;
    data.creationTimeLow = found.ftCreationTime.dwLowDateTime;
    data.creationTimeHigh = found.ftCreationTime.dwHighDateTime;
    data.lastAccessTimeLow = found.ftLastAccessTime.dwLowDateTime;
    data.lastAccessTimeHigh = found.ftLastAccessTime.dwHighDateTime;
    data.lastWriteTimeLow = found.ftLastWriteTime.dwLowDateTime;
    data.lastWriteTimeHigh = found.ftLastWriteTime.dwHighDateTime;
    // The size is split into 32-bit halves, high × 2^32 + low: 5368709120 bytes are stored as
    // sizeHigh 1 and sizeLow 1073741824.
    data.sizeHigh = found.nFileSizeHigh;
    data.sizeLow = found.nFileSizeLow;
    data.reserved0 = found.dwReserved0;
    data.reserved1 = found.dwReserved1;
    WidenInto(data.fileName, found.cFileName);
    WidenInto(data.alternateFileName, found.cAlternateFileName);
    return search;
}

bool FolderExists(const PathPair& folder)
{
    FindData data;
    // MakePathPair has already dropped a trailing backslash from fullPath, so the pattern gets a
    // single separator: "C:\Game\Save\*".
    HANDLE search = FindFirstEntry(folder.fullPath + u"\\*", data);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    // One entry is enough. Its attributes are already copied into data, so the search can end
    // before they are tested.
    FindClose(search);
    // The first entry of a folder is its own "." entry.
    return (data.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Failure comes back as INVALID_HANDLE_VALUE and is not thrown, unlike in OpenFileForWrite, so
// each caller has to test the result.
HANDLE CreateFileAt(const String& path, DWORD access, DWORD shareMode, DWORD creationDisposition)
{
    return CreateFileA(NarrowString(path).c_str(), access, shareMode, nullptr, creationDisposition, 0,
                       nullptr);
}

bool FileExists(const String& path)
{
    // OPEN_EXISTING keeps the question from creating the file it asks about.
    HANDLE file = CreateFileAt(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

bool EntryExists(const String& path)
{
    // Reading attributes opens nothing, so a folder passes here though it fails in FileExists.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void OpenFileForWrite(const String& path, HANDLE& file)
{
    // The caller's handle is set before the throw. After a failure it holds INVALID_HANDLE_VALUE,
    // and CloseFileHandle in the caller's clean-up then does nothing.
    file = CreateReplacingFileA(NarrowString(path).c_str());
    if (file == INVALID_HANDLE_VALUE)
        ThrowEngineFailure();
}

bool CloseFileHandle(HANDLE& file)
{
    if (file == INVALID_HANDLE_VALUE)
        return true;
    // The platform's close puts the written file in place, or reports why it could not.
    bool ok = CloseHandle(file) != FALSE;
    // The handle is marked closed even when the close reported a failure, so a second call cannot
    // close it again.
    file = INVALID_HANDLE_VALUE;
    return ok;
}

void AbandonFileHandle(HANDLE& file)
{
    // Abandoning has to come first, while the handle is still open. Closed first, the file would
    // already have replaced its target and the handle would be INVALID_HANDLE_VALUE.
    AbandonReplacingFile(file);
    CloseFileHandle(file);
}

void WriteFileByte(HANDLE file, BYTE byte)
{
    WriteBuffer(file, &byte, 1);
}

void WriteFileBytes(HANDLE file, const char* text)
{
    WriteBuffer(file, text, std::strlen(text));
}

void WriteFileString(HANDLE file, const String& text)
{
    // The length is taken after the conversion because UTF-8 can need more bytes than the String
    // has units: "é" is one unit but two bytes.
    std::string bytes = NarrowString(text);
    WriteBuffer(file, bytes.data(), bytes.size());
}

void WriteFileLine(HANDLE file, const String& text)
{
    // Carriage return and line feed end every line of the game's text files.
    std::string bytes = NarrowString(text) + "\r\n";
    // An empty text still writes the two bytes of the line ending.
    WriteBuffer(file, bytes.data(), bytes.size());
}

// False also when the folder is already there, so false alone does not mean that the folder is
// missing.
bool CreateFolder(const String& path)
{
    return CreateDirectoryA(NarrowString(path).c_str(), nullptr) != FALSE;
}

bool DeleteFileAt(const String& path)
{
    return DeleteFileA(NarrowString(path).c_str()) != FALSE;
}

bool MoveFileTo(const String& from, const String& to)
{
    return MoveFileA(NarrowString(from).c_str(), NarrowString(to).c_str()) != FALSE;
}
