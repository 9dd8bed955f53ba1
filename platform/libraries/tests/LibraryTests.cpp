// The run-time library loader: name mapping, built-in libraries, shared objects from the
// library folder only, missing libraries, and reference counts.
#include "platform/files/Folders.h"
#include "platform/libraries/Library.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <unistd.h>

namespace
{

using namespace Platform;
namespace fs = std::filesystem;

// Exercises the library loader through its public calls, with two kinds of library to load. Small
// local functions registered under a made-up name act as a built-in library, and symlinks in
// temporary folders make the system's zlib pass for the program's own shared objects. The loader's
// state is shared by the whole process, so the folder a test sets is put back by the fixture,
// while a test that registers a built-in library removes it itself.
int Answer()
{
    return 42;
}

int OtherAnswer()
{
    return 7;
}

// FARPROC is only a carrier here: each test casts the pointer back to the function's real
// signature before calling it.
FARPROC AsProc(int (*function)())
{
    return reinterpret_cast<FARPROC>(function);
}

// A shared object of the system to stand for one of ours: its file, found through the loader.
std::string SystemSharedObject()
{
    void* library = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return {};
    Dl_info info{};
    void* symbol = dlsym(library, "zlibVersion");
    // The path is copied into a string before dlclose, because dli_fname may point into data that
    // goes away with the library.
    std::string file = symbol && dladdr(symbol, &info) && info.dli_fname ? info.dli_fname : "";
    dlclose(library);
    return file;
}

class LibraryTest : public ::testing::Test
{
protected:
    // An empty folder makes the loader use the program's own folder again.
    void TearDown() override { SetLibraryFolder(""); }
};

TEST_F(LibraryTest, NamesMapToSharedObjectFiles)
{
    struct Case
    {
        const char* name;
        const char* file;
    };
    const Case cases[] = {
        {"bass.dll", "bass.so"},
        {".\\fmod.dll", "fmod.so"},
        {"C:\\Game\\J2K-Codec.DLL", "j2k-codec.so"},
        {"plugins/Extra", "extra.so"},
        {"odd.ocx", "odd.ocx"},
        {"trailing.", "trailing"},
        {"folder\\", ""},
        {"", ""},
    };
    // "trailing." only loses its dot: it gets no ".dll", so there is nothing to turn into ".so".
    for (const Case& c : cases)
        EXPECT_EQ(LibraryFileFor(c.name), c.file) << c.name;
}

TEST_F(LibraryTest, BuiltinLibrariesAnswerByName)
{
    RegisterBuiltinLibrary("answers.dll", {{"Answer", AsProc(&Answer)}});
    HMODULE module = LoadLibraryA("ANSWERS.DLL");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(LoadLibraryA(".\\answers"), module);
    EXPECT_EQ(GetModuleHandleA("Answers.dll"), module);
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "Answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(module, "answer"), nullptr); // export names are exact
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

    // The handle from before sees the new function, since a built-in module's exports are looked
    // up by library name on every call.
    RegisterBuiltinLibrary("answers.dll", {{"Answer", AsProc(&OtherAnswer)}});
    EXPECT_EQ(reinterpret_cast<int (*)()>(GetProcAddress(module, "Answer"))(), 7);
    EXPECT_EQ(ModuleFileName(module), GetExecutablePath()); // built into the program

    // Once removed, the name behaves like a missing DLL.
    UnregisterBuiltinLibrary("answers.dll");
    EXPECT_EQ(GetProcAddress(module, "Answer"), nullptr);
    EXPECT_EQ(LoadLibraryA("answers.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    // Two frees match the two loads; GetModuleHandleA took no reference. The module object
    // outlives the registration, so its handle is still accepted.
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(LibraryTest, SharedObjectsLoadFromTheLibraryFolderOnly)
{
    const std::string system = SystemSharedObject();
    ASSERT_FALSE(system.empty());
    Testing::TempFolder libraries;
    Testing::TempFolder working;
    fs::create_symlink(system, libraries.Path() / "codec.so");
    fs::create_symlink(system, working.Path() / "elsewhere.so");
    SetLibraryFolder(libraries.Path().string());

    // A library in the working folder is never taken.
    std::vector<char> saved(4096);
    ASSERT_NE(getcwd(saved.data(), saved.size()), nullptr);
    ASSERT_EQ(chdir(working.Path().c_str()), 0);
    // The loader looks for elsewhere.so in the libraries folder, where there is none, although the
    // current folder has one.
    EXPECT_EQ(LoadLibraryA("elsewhere.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryA("absent.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

    HMODULE codec = LoadLibraryA("Codec.dll");
    // Restored before the check on codec, so a failed load cannot leave the process in a temporary
    // folder.
    ASSERT_EQ(chdir(saved.data()), 0);
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(ModuleFileName(codec), (libraries.Path() / "codec.so").string());
    auto version = reinterpret_cast<const char* (*)()>(GetProcAddress(codec, "zlibVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_NE(std::string(version()), "");
    EXPECT_EQ(GetProcAddress(codec, "NoSuchExport"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // A standard-call decorated name finds the plain export.
    EXPECT_EQ(GetProcAddress(codec, "_zlibVersion@0"), reinterpret_cast<FARPROC>(version));
    // "x" is not a digit, so there is no plain form to try.
    EXPECT_EQ(GetProcAddress(codec, "_zlibVersion@x"), nullptr);

    // Two loads, two frees: the second free unloads and the handle stops working.
    EXPECT_EQ(LoadLibraryA(".\\codec.dll"), codec);
    EXPECT_TRUE(FreeLibrary(codec));
    EXPECT_NE(GetProcAddress(codec, "zlibVersion"), nullptr);
    EXPECT_TRUE(FreeLibrary(codec));
    // The handle now points to a destroyed module, but the loader only compares it with its live
    // handles and never dereferences it.
    EXPECT_EQ(GetProcAddress(codec, "zlibVersion"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FreeLibrary(codec));
    EXPECT_EQ(GetModuleHandleA("codec.dll"), nullptr);
}

TEST(UndecoratedNameTest, StripsOnlyStandardCallDecoration)
{
    struct Case
    {
        const char* symbol;
        const char* plain;
    } cases[] = {
        {"_BASS_Init@20", "BASS_Init"}, {"_f@0", "f"},  {"plain", ""},  {"_noat", ""},
        {"_x@", ""},                    {"_@4", ""},    {"a@4", ""},    {"_x@4y", ""},
    };
    // In "_BASS_Init@20" the '@' is at index 10, so the 9 characters from index 1 remain. "_@4"
    // fails because nothing stands between '_' and '@'.
    for (const Case& c : cases)
        EXPECT_EQ(Platform::UndecoratedName(c.symbol), c.plain) << c.symbol;
}

TEST_F(LibraryTest, ProgramModule)
{
    HMODULE program = GetModuleHandleA(nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(ModuleFileName(program), GetExecutablePath());
    EXPECT_EQ(GetProcAddress(program, "main"), nullptr);
    // The program's count starts at 0 and is not lowered further, so freeing it succeeds and
    // changes nothing.
    EXPECT_TRUE(FreeLibrary(program));
    EXPECT_EQ(GetModuleHandleA(nullptr), program);
}

} // namespace
