// Files and paths. Every path inside the program is a Windows-style path with '\' (or '/')
// separators; the stand-in turns it into a native path and matches every component against
// the disk without regard to case, so "Data\Images\Foo.png" finds data/images/foo.png.
// A component that does not exist yet keeps its spelling (for files and folders being made).
#pragma once

#include "platform/WinTypes.h"

#include <cstdio>
#include <string>

namespace Platform
{

// The native path for a program path: separators turned to '/', each existing component
// resolved case-insensitively (an exact match is preferred; among several case-variants the
// first in name order wins). Drive prefixes such as "C:" are not meaningful here and kept as
// written. An empty path stays empty.
std::string ResolvePath(const std::string& programPath);

// fopen with a program path, the C library's modes. Text mode ("t") and binary ("b") read
// the same bytes on this system.
std::FILE* OpenFile(const std::string& programPath, const char* mode);

// 100-nanosecond intervals since 1601-01-01 UTC, split as Windows splits it.
struct FILETIME
{
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
};
inline constexpr ULONGLONG kFileTimeUnixEpoch = 116444736000000000ULL;
ULONGLONG FileTimeToU64(const FILETIME& time);
FILETIME U64ToFileTime(ULONGLONG value);

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

struct WIN32_FIND_DATAA
{
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    DWORD dwReserved0 = 0;
    DWORD dwReserved1 = 0;
    char cFileName[MAX_PATH] = {};
    char cAlternateFileName[14] = {};
};

// Searches a folder for names matching the pattern's last component (wildcards '*' and '?',
// matched without regard to case; "*.*" matches every name, "." and ".." included, as on
// Windows). The folder part is resolved like any path. No match: INVALID_HANDLE_VALUE and
// ERROR_FILE_NOT_FOUND. FindNextFileA answers FALSE with ERROR_NO_MORE_FILES at the end.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);

DWORD GetFileAttributesA(const char* path);
BOOL CreateDirectoryA(const char* path, void* securityAttributes);
// Removes an empty folder. A symbolic link is removed as a link, never followed.
BOOL RemoveDirectoryA(const char* path);
BOOL DeleteFileA(const char* path);
inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
BOOL MoveFileExA(const char* from, const char* to, DWORD flags);
BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists);
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
BOOL SetCurrentDirectoryA(const char* path);

// Kernel file handles.
inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;
inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;

HANDLE CreateFileA(const char* path, DWORD access, DWORD share, void* security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);
// Closes any handle of the stand-ins: files, mappings, mutexes.
BOOL CloseHandle(HANDLE handle);

// Writes a whole file safely: to a temporary file beside it, then renamed over the old one,
// so a failure never leaves a half-written file. True on success.
bool WriteFileAtomically(const std::string& programPath, const void* data, std::size_t size);

} // namespace Platform
