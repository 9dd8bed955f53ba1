// The user's folders and the program's own.
#pragma once

#include "platform/system/WinTypes.h"

#include <string>

namespace Platform
{

// The per-user application-data folder: $XDG_DATA_HOME, else ~/.local/share (no trailing '/').
std::string GetAppDataPath();
// The per-user settings folder: $XDG_CONFIG_HOME, else ~/.config (no trailing '/').
std::string GetConfigPath();
// The folder of the running executable (no trailing '/').
std::string GetProgramFolder();
// The running executable's full native path.
std::string GetExecutablePath();
// The system folder: where the libraries of the system live, here the program's own folder
// (its built-in libraries are part of it). Copied with its terminator when it fits; the
// length copied, else the size needed (terminator included) and nothing copied.
UINT GetSystemDirectoryA(char* buffer, UINT size);

// The file of a module (null: the executable; see ModuleFileName in Library.h), cut to the
// buffer like Windows: when it does not fit, size - 1 characters and the terminator, the
// result is size and the last error ERROR_INSUFFICIENT_BUFFER; else the length copied.
// An unknown module gives 0 (ERROR_MOD_NOT_FOUND).
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);

// What "shell32.dll" offers (a built-in library of the loader): CSIDL_APPDATA gives the
// application-data folder as a native path, CSIDL_PERSONAL the home folder; the folder is not
// made unless CSIDL_FLAG_CREATE is given. Other folders: E_INVALIDARG; a path that does not
// fit MAX_PATH: E_FAIL.
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_FLAG_CREATE = 0x8000;
inline constexpr int CSIDL_FLAG_MASK = 0xFF00;
HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, char* path);
using SHGetFolderPathAProc = HRESULT (*)(HWND, int, HANDLE, DWORD, char*);

} // namespace Platform
