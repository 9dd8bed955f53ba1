// Run-time libraries. LoadLibraryA maps a Windows library name ("bass.dll", ".\fmod.dll") to a
// shared object in the program's own folder (never the working folder): the name's last
// component, lower-cased, with ".dll" replaced by ".so" ("bass.dll" -> <program folder>/bass.so).
// Symbols are looked up by name. Libraries that stand for parts of Windows itself
// ("shell32.dll", "version.dll", "ddraw.dll", "dsound.dll", ...) are built into the program:
// the stand-in that provides them registers their functions here, and loading one of those
// names gives the built-in module. A library that is absent gives null with
// ERROR_MOD_NOT_FOUND, exactly as a missing DLL does.
#pragma once

#include "platform/system/WinTypes.h"

#include <string>
#include <utility>
#include <vector>

namespace Platform
{

// Loads a library, or takes one more reference to it when it is loaded: the same module then.
// A name without extension gets ".dll", as on Windows.
HMODULE LoadLibraryA(const char* name);
// Looks an export up by name (ordinals are not supported here).
// A decorated standard-call name ("_Name@8") that a shared object does not export as written
// is looked up as its plain form ("Name").
FARPROC GetProcAddress(HMODULE module, const char* symbol);
// The plain form of a decorated standard-call name; empty when the name is not decorated.
std::string UndecoratedName(const char* symbol);
// Drops one reference; the last one unloads the shared object and the handle stops working.
// Built-in libraries stay.
BOOL FreeLibrary(HMODULE module);
// A library already present, without taking a reference: a built-in one, or one loaded by
// LoadLibraryA. Null gives the program itself.
HMODULE GetModuleHandleA(const char* name);
// The file a module comes from: the shared object's path, or the program's own file for the
// program and the built-in libraries. Empty for an unknown module.
std::string ModuleFileName(HMODULE module);

// Registers (or extends) a built-in library: name as Windows names it, and its exports.
// Registering an export again replaces it.
void RegisterBuiltinLibrary(const std::string& name,
                            const std::vector<std::pair<std::string, FARPROC>>& exports);
// Removes a built-in library (tests use it to show the behaviour of a missing DLL).
void UnregisterBuiltinLibrary(const std::string& name);

// The folder searched for shared objects; the program's folder unless a test set another.
void SetLibraryFolder(const std::string& nativeFolder);
// The native file name a library name maps to ("" when the name has no file part): the last
// component, lower-cased, ".dll" given when there is no extension and replaced by ".so".
std::string LibraryFileFor(const std::string& name);

} // namespace Platform
