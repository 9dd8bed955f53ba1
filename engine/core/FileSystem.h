// The engine's file-system wrapper: the calls with which the game keeps its own files (save
// folder, player files, settings, high scores, layout corrections). Paths are Strings in the
// program's '\' form, handed to the platform's file calls as UTF-8.
//
// Reading game data does not come here: every read goes through the pak layer.
//
// A file opened with OpenFileForWrite is written beside its target under a temporary name and
// moved over the target when its handle is closed (CloseFileHandle, or the platform's
// CloseHandle alike), so a failed write never leaves a half-written file: after a failed write
// the old file stays as it was.
#pragma once

#include "engine/core/String.h"
#include "platform/system/WinTypes.h"

// A path as given, without one trailing backslash, and its absolute form.
struct PathPair
{
    String path;
    String fullPath;
};

// A directory entry as a search reports it, the names widened.
struct FindData
{
    Platform::DWORD attributes = 0;
    Platform::DWORD creationTimeLow = 0;
    Platform::DWORD creationTimeHigh = 0;
    Platform::DWORD lastAccessTimeLow = 0;
    Platform::DWORD lastAccessTimeHigh = 0;
    Platform::DWORD lastWriteTimeLow = 0;
    Platform::DWORD lastWriteTimeHigh = 0;
    Platform::DWORD sizeHigh = 0;
    Platform::DWORD sizeLow = 0;
    Platform::DWORD reserved0 = 0;
    Platform::DWORD reserved1 = 0;
    char16_t fileName[Platform::MAX_PATH] = {};
    char16_t alternateFileName[14] = {};
};

String GetCurrentFolder();
// A path is absolute when it has a drive letter ("C:\...") or starts with a separator;
// anything else is taken in the current folder.
PathPair MakePathPair(const String& path);
PathPair CurrentPathPair();
// The path with surrounding double quotes removed, made absolute as MakePathPair does.
String AbsolutePath(const String& path);

// Starts a search; the caller ends it with Platform::FindClose. INVALID_HANDLE_VALUE when
// nothing matches.
Platform::HANDLE FindFirstEntry(const String& pattern, FindData& data);
bool FolderExists(const PathPair& folder);

Platform::HANDLE CreateFileAt(const String& path, Platform::DWORD access, Platform::DWORD shareMode,
                              Platform::DWORD creationDisposition);
// True when the file can be opened for no access with full sharing; false for a folder.
bool FileExists(const String& path);
// True when the path names anything at all: a file, a folder, a named pipe, a link (even one
// that leads nowhere). A name taken by something that is no file is still taken.
bool EntryExists(const String& path);

// Opens the path for writing, replacing it when the handle is closed. The handle is stored in
// `file` in every case; when the file cannot be made this throws the engine's failure signal.
void OpenFileForWrite(const String& path, Platform::HANDLE& file);
// Closes a valid handle and marks it closed (INVALID_HANDLE_VALUE); a closed handle does
// nothing. For a file of OpenFileForWrite, the written file now replaces its target, unless a
// write failed. True when everything went through.
bool CloseFileHandle(Platform::HANDLE& file);
// Gives up on a file of OpenFileForWrite: closes it and throws away what was written, so the
// target stays as it was. For a writer stopped by something other than a failed write, where
// CloseFileHandle would put a half-written file in place. A closed handle does nothing.
void AbandonFileHandle(Platform::HANDLE& file);
// Each hands its bytes to the system in one write and throws the engine's failure signal when
// they do not all go out; the handle stays open for the caller to close.
void WriteFileByte(Platform::HANDLE file, Platform::BYTE byte);
// The bytes up to the text's terminating zero.
void WriteFileBytes(Platform::HANDLE file, const char* text);
// The UTF-8 form of the text.
void WriteFileString(Platform::HANDLE file, const String& text);
// The text, then carriage return and line feed.
void WriteFileLine(Platform::HANDLE file, const String& text);

// Creates the last folder of the path (its parent must exist).
bool CreateFolder(const String& path);
bool DeleteFileAt(const String& path);
// Renames or moves; fails when the target exists.
bool MoveFileTo(const String& from, const String& to);
