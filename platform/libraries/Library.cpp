// Run-time libraries: built-in libraries registered by the stand-ins, and shared objects of the
// program's folder over dlopen, with Windows' reference counts.
#include "platform/libraries/Library.h"

#include "platform/audio/DirectSound.h"
#include "platform/direct3d/Direct3D8.h"
#include "platform/directdraw/DirectDraw.h"
#include "platform/files/Folders.h"

#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace Platform
{

namespace
{

struct Module
{
    enum class Kind
    {
        Program,
        Builtin,
        Shared
    };
    Kind kind = Kind::Shared;
    std::string key;  // the library name as compared: last component, lower-cased, with extension
    std::string file; // shared objects: the file loaded
    void* dl = nullptr;
    int references = 0;
};

using Exports = std::map<std::string, FARPROC>;

struct Loader
{
    std::mutex mutex;
    std::map<std::string, Exports> builtins;                // by key
    std::map<const void*, std::unique_ptr<Module>> modules; // by handle: every live module
    std::map<std::string, Module*> byKey;                   // built-in and shared modules
    Module* program = nullptr;
    std::string folder; // empty: the program's folder
};

void AddStandardBuiltins(Loader& loader)
{
    // The shell's folder query; the older name of the library that also offers it too.
    Exports shell = {{"SHGetFolderPathA", reinterpret_cast<FARPROC>(&SHGetFolderPathA)}};
    loader.builtins["shell32.dll"] = shell;
    loader.builtins["shfolder.dll"] = shell;
    // The DirectDraw and DirectSound stand-ins are part of the program, so their libraries are
    // always present, with the entry points the display and the sound manager look up.
    loader.builtins["ddraw.dll"] = {
        {"DirectDrawCreate", reinterpret_cast<FARPROC>(&DirectDrawCreate)},
        {"DirectDrawCreateEx", reinterpret_cast<FARPROC>(&DirectDrawCreateEx)},
    };
    loader.builtins["dsound.dll"] = {{"DirectSoundCreate", reinterpret_cast<FARPROC>(&DirectSoundCreate)}};
    // Direct3D 8 only identifies the adapter for the 3D test.
    loader.builtins["d3d8.dll"] = {{"Direct3DCreate8", reinterpret_cast<FARPROC>(&Direct3DCreate8)}};
}

// Never destroyed: libraries may be freed by other objects' destructors at exit.
Loader& TheLoader()
{
    static Loader* loader = [] {
        auto* made = new Loader;
        AddStandardBuiltins(*made);
        auto program = std::make_unique<Module>();
        program->kind = Module::Kind::Program;
        made->program = program.get();
        made->modules[program.get()] = std::move(program);
        return made;
    }();
    return *loader;
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The name as Windows compares it: the last component, lower-cased; ".dll" when it has no
// extension (a final '.' says "no extension" and goes).
std::string LibraryKey(const std::string& name)
{
    std::size_t slash = name.find_last_of("\\/");
    std::string key = slash == std::string::npos ? name : name.substr(slash + 1);
    for (char& c : key)
        c = AsciiLower(c);
    if (key.empty())
        return key;
    if (key.back() == '.')
        key.pop_back();
    else if (key.find('.') == std::string::npos)
        key += ".dll";
    return key;
}

Module* Find(Loader& loader, HMODULE handle)
{
    auto it = loader.modules.find(handle);
    return it == loader.modules.end() ? nullptr : it->second.get();
}

} // namespace

std::string LibraryFileFor(const std::string& name)
{
    constexpr const char* kWindowsSuffix = ".dll";
    constexpr const char* kSharedSuffix = ".so";
    constexpr std::size_t kWindowsSuffixLength = 4;
    std::string file = LibraryKey(name);
    if (file.size() > kWindowsSuffixLength &&
        file.compare(file.size() - kWindowsSuffixLength, kWindowsSuffixLength, kWindowsSuffix) == 0)
        file.replace(file.size() - kWindowsSuffixLength, kWindowsSuffixLength, kSharedSuffix);
    return file;
}

HMODULE LoadLibraryA(const char* name)
{
    std::string key = LibraryKey(name ? name : "");
    if (key.empty())
    {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    Loader& loader = TheLoader();
    std::string file;
    {
        std::lock_guard lock(loader.mutex);
        if (loader.builtins.count(key))
        {
            Module*& module = loader.byKey[key];
            if (!module || module->kind != Module::Kind::Builtin)
            {
                auto made = std::make_unique<Module>();
                made->kind = Module::Kind::Builtin;
                made->key = key;
                module = made.get();
                loader.modules[made.get()] = std::move(made);
            }
            ++module->references;
            return module;
        }
        file = (loader.folder.empty() ? GetProgramFolder() : loader.folder) + "/" + LibraryFileFor(key);
    }

    // Outside the lock: the library's initialisers may load libraries themselves.
    void* dl = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl)
    {
        // An absent library is an expected answer; one that is there and does not load is a fault
        // worth telling.
        if (::access(file.c_str(), F_OK) == 0)
            std::fprintf(stderr, "Library %s did not load: %s\n", file.c_str(), ::dlerror());
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard lock(loader.mutex);
    for (auto& [handle, module] : loader.modules)
    {
        // The system counts its own references: each load here is matched by a dlclose.
        if (module->kind == Module::Kind::Shared && module->dl == dl)
        {
            ++module->references;
            return module.get();
        }
    }
    auto made = std::make_unique<Module>();
    made->kind = Module::Kind::Shared;
    made->key = key;
    made->file = file;
    made->dl = dl;
    made->references = 1;
    Module* module = made.get();
    loader.byKey[key] = module;
    loader.modules[module] = std::move(made);
    return module;
}

std::string UndecoratedName(const char* symbol)
{
    // "_Name@12" -> "Name"; anything else has no undecorated form.
    std::string name = symbol;
    std::size_t at = name.rfind('@');
    if (name.size() < 3 || name[0] != '_' || at == std::string::npos || at < 2 || at + 1 == name.size())
        return {};
    for (std::size_t i = at + 1; i < name.size(); ++i)
    {
        if (name[i] < '0' || name[i] > '9')
            return {};
    }
    return name.substr(1, at - 1);
}

FARPROC GetProcAddress(HMODULE handle, const char* symbol)
{
    constexpr std::uintptr_t kOrdinalLimit = 0x10000;
    Loader& loader = TheLoader();
    std::lock_guard lock(loader.mutex);
    Module* module = Find(loader, handle);
    if (!module)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (!symbol || reinterpret_cast<std::uintptr_t>(symbol) < kOrdinalLimit)
    {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    FARPROC found = nullptr;
    if (module->kind == Module::Kind::Builtin)
    {
        auto library = loader.builtins.find(module->key);
        if (library != loader.builtins.end())
        {
            auto entry = library->second.find(symbol);
            if (entry != library->second.end())
                found = entry->second;
        }
    }
    else if (module->kind == Module::Kind::Shared)
    {
        found = reinterpret_cast<FARPROC>(::dlsym(module->dl, symbol));
        // A shared object cannot export the decorated form "_Name@n" of a standard-call
        // export; our stand-in libraries export such entry points as plain "Name".
        std::string plain = UndecoratedName(symbol);
        if (!found && !plain.empty())
            found = reinterpret_cast<FARPROC>(::dlsym(module->dl, plain.c_str()));
    }
    if (!found)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return found;
}

BOOL FreeLibrary(HMODULE handle)
{
    Loader& loader = TheLoader();
    std::unique_ptr<Module> unloaded;
    void* dl = nullptr;
    {
        std::lock_guard lock(loader.mutex);
        Module* module = Find(loader, handle);
        if (!module)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (module->kind != Module::Kind::Shared)
        {
            if (module->references > 0)
                --module->references;
            return TRUE;
        }
        dl = module->dl;
        if (--module->references == 0)
        {
            auto key = loader.byKey.find(module->key);
            if (key != loader.byKey.end() && key->second == module)
                loader.byKey.erase(key);
            auto entry = loader.modules.find(handle);
            unloaded = std::move(entry->second);
            loader.modules.erase(entry);
        }
    }
    // Outside the lock: the library's finalisers may free libraries themselves.
    ::dlclose(dl);
    return TRUE;
}

HMODULE GetModuleHandleA(const char* name)
{
    Loader& loader = TheLoader();
    std::lock_guard lock(loader.mutex);
    if (!name)
        return loader.program;
    std::string key = LibraryKey(name);
    auto loaded = loader.byKey.find(key);
    if (loaded != loader.byKey.end())
        return loaded->second;
    if (loader.builtins.count(key))
    {
        auto made = std::make_unique<Module>();
        made->kind = Module::Kind::Builtin;
        made->key = key;
        Module* module = made.get();
        loader.byKey[key] = module;
        loader.modules[module] = std::move(made);
        return module;
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

std::string ModuleFileName(HMODULE handle)
{
    Loader& loader = TheLoader();
    std::string file;
    {
        std::lock_guard lock(loader.mutex);
        Module* module = handle ? Find(loader, handle) : loader.program;
        if (!module)
        {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return {};
        }
        if (module->kind == Module::Kind::Shared)
            return module->file;
    }
    return GetExecutablePath();
}

void RegisterBuiltinLibrary(const std::string& name,
                            const std::vector<std::pair<std::string, FARPROC>>& exports)
{
    Loader& loader = TheLoader();
    std::lock_guard lock(loader.mutex);
    Exports& library = loader.builtins[LibraryKey(name)];
    for (const auto& [symbol, address] : exports)
        library[symbol] = address;
}

void UnregisterBuiltinLibrary(const std::string& name)
{
    Loader& loader = TheLoader();
    std::lock_guard lock(loader.mutex);
    loader.builtins.erase(LibraryKey(name));
}

void SetLibraryFolder(const std::string& nativeFolder)
{
    Loader& loader = TheLoader();
    std::lock_guard lock(loader.mutex);
    loader.folder = nativeFolder;
    while (loader.folder.size() > 1 && loader.folder.back() == '/')
        loader.folder.pop_back();
}

} // namespace Platform
