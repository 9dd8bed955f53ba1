// The user's folders and the program's own.
#pragma once

#include "platform/WinTypes.h"

#include <string>

namespace Platform
{

// The per-user application-data folder: $XDG_DATA_HOME, else ~/.local/share (no trailing '/').
std::string GetAppDataPath();
// The per-user settings folder: $XDG_CONFIG_HOME, else ~/.config (no trailing '/').
std::string GetConfigPath();
// The folder of the running executable (no trailing '/').
std::string GetProgramFolder();

// The executable's full path (module null), cut to the buffer like Windows; the length copied.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);

// What "shell32.dll" offers: the application-data folder for CSIDL_APPDATA.
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_PERSONAL = 0x0005;
HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, char* path);

} // namespace Platform
