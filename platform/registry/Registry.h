// The registry: HKEY_CURRENT_USER as a typed key/value store (string, 32-bit number, binary)
// kept in a file under the user's settings folder. Every change is written whole to a
// temporary file and renamed over the store. Key paths use '\' between subkeys and are
// matched without regard to case, as Windows does. The store carries a checksum; a store file
// that fails it or cannot be read back is set aside (renamed "<store>.damaged-N", N counting
// up, the last five kept), reported to the debugger output and standard error and through
// RegistryProblem(), and the store starts empty: it never crashes the program. The first load
// removes the temporary files that killed writers of the store left beside it.
#pragma once

#include "platform/system/WinTypes.h"

#include <string>

namespace Platform
{

struct HKEY__;
using HKEY = HKEY__*;

HKEY HKEY_CURRENT_USER_Key();
#define HKEY_CURRENT_USER (::Platform::HKEY_CURRENT_USER_Key())

using REGSAM = DWORD;
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;

// Subkey paths use '\' between names (empty names are skipped); a key name holds at most 255
// characters. A value name holding '\' addresses the value named after its last '\' in the
// subkey named before it, relative to the key given (RegSetValueExA makes that subkey). Value
// types are kept as given. Handles remember their access: reading a value needs
// KEY_QUERY_VALUE, changing one KEY_SET_VALUE (else ERROR_ACCESS_DENIED). A handle of a key
// deleted meanwhile gives ERROR_KEY_DELETED.

// Results are Windows' error codes (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_MORE_DATA, ...).
// A change that cannot be written to the store file gives ERROR_CANTWRITE and is undone, so
// what is read afterwards is what the file holds.
LONG RegCreateKeyExA(HKEY key, const char* subKey, DWORD reserved, char* className, DWORD options,
                     REGSAM access, void* security, HKEY* result, DWORD* disposition);
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
LONG RegCloseKey(HKEY key);
// REG_SZ data includes its terminating NUL in the size, as Windows stores it.
LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
// data may be null to ask for the type and size. A buffer too small gives ERROR_MORE_DATA
// with *size set to what is needed, and nothing copied.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegDeleteValueA(HKEY key, const char* valueName);
// Deletes a subkey and all below it (an empty subkey name is refused).
LONG RegDeleteKeyA(HKEY key, const char* subKey);

// Where the store lives: <settings folder>/hollowmere/registry.dat unless a test set another
// file (an empty name restores the default). Changing it drops what was loaded.
void SetRegistryFile(const std::string& nativePath);
std::string GetRegistryFile();
// The last problem met with the store file ("" when none): a damaged file set aside, or a
// write that failed.
std::string RegistryProblem();
// The damaged store that was set aside when it was first read, as RegistryProblem told it; ""
// when the store was sound or missing.
std::string RegistryDamage();
// Why the last write of the store failed, in words ("the disk is full"); "" when it went
// through, or none was made.
std::string RegistryWriteFailure();

} // namespace Platform
