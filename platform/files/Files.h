// Files and paths. Every path inside the program is a Windows-style path with '\' (or '/')
// separators; the stand-in turns it into a native path and matches every component against
// the disk without regard to case, so "Data\Images\Foo.png" finds data/images/foo.png.
// A component that does not exist yet keeps its spelling (for files and folders being made).
#pragma once

#include "platform/system/WinTypes.h"

#include <cstdio>
#include <string>

namespace Platform
{

// The native path for a program path: separators turned to '/' (a run of them counts as one),
// each existing component resolved case-insensitively (an exact match is preferred; among
// several case-variants the first in byte order wins). From the first component that does not
// exist on, the rest is kept as written, so files and folders can be made under their own
// names. "." and ".." pass through; a path starting with a separator stays absolute; a final
// separator is kept. Drive prefixes such as "C:" are not meaningful here and kept as written.
// Letters are compared in ASCII only. An empty path stays empty.
std::string ResolvePath(const std::string& programPath);

// fopen with a program path, the C library's modes. Text mode ("t") and binary ("b") read
// the same bytes on this system. Reading modes ("r", "r+") open plain files only: a folder,
// a named pipe, a device or a socket is refused (ERROR_ACCESS_DENIED) without waiting on it.
std::FILE* OpenFile(const std::string& programPath, const char* mode);
// open(2) of a native path for reading (accessFlags O_RDONLY or O_RDWR), for plain files only,
// as OpenFile reads them; the descriptor, or -1 with the last error and errno set (EINVAL for
// what is not a plain file).
int OpenRegularFile(const std::string& nativePath, int accessFlags);
// Why the file at the native path cannot be read as a plain file, in a few words for the
// player ("it is a folder", "it is a link to nothing", "access is denied"); empty when it can.
// Waits on nothing (a named pipe is not opened).
std::string WhyNotReadable(const std::string& nativePath);

// 100-nanosecond intervals since 1601-01-01 UTC, split as Windows splits it.
struct FILETIME
{
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
};
inline constexpr ULONGLONG kFileTimeUnixEpoch = 116444736000000000ULL;
ULONGLONG FileTimeToU64(const FILETIME& time);
FILETIME U64ToFileTime(ULONGLONG value);

// A calendar date and time (UTC), as Windows splits it.
struct SYSTEMTIME
{
    WORD wYear = 0;
    WORD wMonth = 0;
    WORD wDayOfWeek = 0;
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};
// False for a time past the years a SYSTEMTIME holds.
BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* out);

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
// Anything that is neither a plain file nor a folder: a named pipe, a device, a socket.
inline constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x40;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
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

// The same record with 16-bit names.
struct WIN32_FIND_DATAW
{
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    DWORD dwReserved0 = 0;
    DWORD dwReserved1 = 0;
    char16_t cFileName[MAX_PATH] = {};
    char16_t cAlternateFileName[14] = {};
};

// Searches a folder for names matching the pattern's last component (wildcards '*' and '?',
// matched without regard to case; "*.*" matches every name, "." and ".." included, and
// "name.*" also matches "name", as on Windows). The folder part is resolved like any path.
// The entries come in a fixed order: "." and ".." first, then by name without regard to case.
// A folder missing: ERROR_PATH_NOT_FOUND; no match: ERROR_FILE_NOT_FOUND; both with
// INVALID_HANDLE_VALUE. FindNextFileA answers FALSE with ERROR_NO_MORE_FILES at the end.
// A symbolic link is listed as a plain file (FILE_ATTRIBUTE_REPARSE_POINT, never
// FILE_ATTRIBUTE_DIRECTORY), even when it points at a folder: a walk that deletes a folder
// tree then deletes the link itself and never follows it out of the tree.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
HANDLE FindFirstFileW(const char16_t* pattern, WIN32_FIND_DATAW* data);
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE search);

// The attributes of what the path names, following a symbolic link (a link adds
// FILE_ATTRIBUTE_REPARSE_POINT). Files give FILE_ATTRIBUTE_ARCHIVE (and READONLY when the
// owner may not write), named pipes, devices and sockets FILE_ATTRIBUTE_DEVICE; names starting
// with '.' are HIDDEN.
DWORD GetFileAttributesA(const char* path);
DWORD GetFileAttributesW(const char16_t* path);
// Makes one folder; its parent must exist (ERROR_PATH_NOT_FOUND), and an existing one gives
// ERROR_ALREADY_EXISTS.
BOOL CreateDirectoryA(const char* path, void* securityAttributes);
BOOL CreateDirectoryW(const char16_t* path, void* securityAttributes);
// Removes an empty folder. A symbolic link is removed as a link, never followed.
BOOL RemoveDirectoryA(const char* path);
BOOL RemoveDirectoryW(const char16_t* path);
// Deletes a file (a symbolic link itself, not what it points at); a folder is refused.
BOOL DeleteFileA(const char* path);
BOOL DeleteFileW(const char16_t* path);
inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
// Renames or moves; an existing target fails with ERROR_ALREADY_EXISTS unless it may be
// replaced. Between file systems only with MOVEFILE_COPY_ALLOWED (else ERROR_NOT_SAME_DEVICE).
BOOL MoveFileExA(const char* from, const char* to, DWORD flags);
// MoveFileExA with MOVEFILE_COPY_ALLOWED: never replaces an existing target.
BOOL MoveFileA(const char* from, const char* to);
BOOL MoveFileW(const char16_t* from, const char16_t* to);
// Copies a file with its last-write time. A copy of a file onto itself is refused
// (ERROR_SHARING_VIOLATION) instead of emptying it; an existing target with failIfExists
// gives ERROR_FILE_EXISTS.
BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists);
// The current folder as a native absolute path ('/' separators, no drive letter). A buffer too
// small (or null) gets nothing and the size needed, terminator included, is returned; else the
// length copied, terminator excluded.
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
DWORD GetCurrentDirectoryW(DWORD size, char16_t* buffer);
BOOL SetCurrentDirectoryA(const char* path);

// Kernel file handles.
inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD GENERIC_ALL = 0x10000000;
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

// Opens or creates a file. Access 0 opens for queries only (size, times). Sharing modes are
// not enforced on this system. Only plain files are opened: a folder, a named pipe, a device or
// a socket is refused (ERROR_ACCESS_DENIED) without waiting on it. CREATE_ALWAYS and
// OPEN_ALWAYS leave ERROR_ALREADY_EXISTS in the last error when the file existed, else
// ERROR_SUCCESS. Flags, security and template are ignored.
HANDLE CreateFileA(const char* path, DWORD access, DWORD share, void* security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
HANDLE CreateFileW(const char16_t* path, DWORD access, DWORD share, void* security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
// The system keeps no creation time: creation reads as the last-write time and setting it is
// ignored.
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess,
                 const FILETIME* lastWrite);
// Closes any handle of the stand-ins (files, mappings, ...; see Handles.h). Closing the calling
// thread's pseudo-handle does nothing, as on Windows. Closing a file of CreateReplacingFileA
// puts it in place (below) and answers FALSE when that failed.
BOOL CloseHandle(HANDLE handle);
// Opens a file for writing that replaces the path only when its handle is closed: it is
// written beside the target as a temporary file (TemporaryFiles.h), and CloseHandle makes it
// durable and renames it over the target. A write that failed, or a rename that fails, leaves
// the target as it was and removes the temporary file; CloseHandle then answers FALSE with the
// reason in the last error. A folder is refused (ERROR_ACCESS_DENIED), as is a path whose
// folder is missing (ERROR_PATH_NOT_FOUND). A replaced file keeps its permissions.
HANDLE CreateReplacingFileA(const char* path);
// Gives up a file of CreateReplacingFileA: closing it then leaves the target as it was (and
// answers FALSE). Any other handle: FALSE with ERROR_INVALID_HANDLE.
BOOL AbandonReplacingFile(HANDLE file);
// The system's descriptor behind a file handle (for the other stand-ins); -1 for any other handle.
int NativeFileDescriptor(HANDLE file);
// Writes what the system holds of the file through to the disk.
BOOL FlushFileBuffers(HANDLE file);

// Writes a whole file safely: to a temporary file beside it, flushed to the disk, then renamed
// over the old one, so a failure never leaves a half-written file and the old one stays. True
// on success; else the last error says why.
bool WriteFileAtomically(const std::string& programPath, const void* data, std::size_t size);
// The same with a native path, taken as it is.
bool WriteNativeFileAtomically(const std::string& nativePath, const void* data, std::size_t size);

} // namespace Platform
