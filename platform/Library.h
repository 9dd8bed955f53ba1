// Run-time libraries. LoadLibraryA maps a Windows library name ("bass.dll", ".\fmod.dll") to a
// shared object in the program's own folder (never the working folder): the name's last
// component, lower-cased, with ".dll" replaced by ".so" ("bass.dll" -> <program folder>/bass.so).
// Symbols are looked up by name. Libraries that stand for parts of Windows itself
// ("shell32.dll", "version.dll", "ddraw.dll", "dsound.dll", ...) are built into the program:
// the stand-in that provides them registers their functions here, and loading one of those
// names gives the built-in module. A library that is absent gives null with
// ERROR_MOD_NOT_FOUND, exactly as a missing DLL does.
#pragma once

#include "platform/WinTypes.h"

#include <string>
#include <utility>
#include <vector>

namespace Platform
{

HMODULE LoadLibraryA(const char* name);
FARPROC GetProcAddress(HMODULE module, const char* symbol);
BOOL FreeLibrary(HMODULE module);

// Registers (or extends) a built-in library: name as Windows names it, and its exports.
// Registering an export again replaces it.
void RegisterBuiltinLibrary(const std::string& name,
                            const std::vector<std::pair<std::string, FARPROC>>& exports);
// Removes a built-in library (tests use it to show the behaviour of a missing DLL).
void UnregisterBuiltinLibrary(const std::string& name);

// The folder searched for shared objects; the program's folder unless a test set another.
void SetLibraryFolder(const std::string& nativeFolder);
// The native file name a library name maps to ("" when the name has no file part).
std::string LibraryFileFor(const std::string& name);

} // namespace Platform
