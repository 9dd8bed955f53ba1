// The file stand-in: path resolution without regard to case, searches, folder and file
// operations with their Windows error codes, file handles, plain files only for reading, and
// the safe whole-file write.
#include "platform/files/Files.h"
#include "platform/system/Unicode.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

using namespace Platform;
namespace fs = std::filesystem;

// A program path: the native folder with '\' separators, as the program writes its paths.
std::string ProgramPath(const Testing::TempFolder& folder, const std::string& relative)
{
    // Joined without a separator of its own, so this relies on Str() ending in one.
    std::string path = folder.Str() + relative;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Gives the names in the order the search yields them, which lets the callers check the order as
// well. A pattern without a match and a missing folder both give an empty list; the tests that
// care tell them apart by the last error.
std::vector<std::string> ListNames(const std::string& pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do
        names.push_back(data.cFileName);
    while (FindNextFileA(search, &data));
    // Read before FindClose, so that the code checked is the one the last FindNextFileA left and
    // not one from a later call.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    return names;
}

// Deletes a folder tree the way the program's own utility walks it: "*.*", files with
// DeleteFileA, folders other than "." and ".." recursively, then the folder itself.
bool DeleteTree(const std::string& folder)
{
    // Remembers a failure while the walk goes on, so one entry that cannot be deleted does not
    // keep the others from being tried.
    bool ok = true;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((folder + "\\*.*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do
    {
        // Skipping these two is what ends the recursion: "." would walk the same folder again and
        // ".." would climb out of the tree.
        std::string name = data.cFileName;
        if (name == "." || name == "..")
            continue;
        std::string path = folder + "\\" + name;
        // The call stands left of && so that it runs even when ok is already false. A link to a
        // folder is listed without the directory bit and thus goes to DeleteFileA, which keeps the
        // walk inside the tree.
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = DeleteTree(path) && ok;
        else
            ok = DeleteFileA(path.c_str()) && ok;
    } while (FindNextFileA(search, &data));
    FindClose(search);
    // The removal is tried even after a failure below; the result is true only when every step
    // worked.
    return RemoveDirectoryA(folder.c_str()) && ok;
}

// Builds names that differ in case alone, so it needs a disk that tells "Abc.txt" from "abc.txt".
// Each program path is resolved below the temporary root and compared with the exact native
// spelling.
TEST(ResolvePath, MatchesEveryComponentWithoutRegardToCase)
{
    Testing::TempFolder temp;
    temp.Write("data/images/foo.png", "png");
    temp.Write("Mixed/Abc.txt", "1");
    temp.Write("Mixed/abc.txt", "2");
    temp.Write("Mixed/ABC.txt", "3");
    const std::string root = temp.Str();

    struct Case
    {
        std::string program;
        std::string native; // below the root
    };
    // For "aBC.txt" no spelling is exact, and upper-case letters come before lower-case ones in
    // byte order, so "ABC.txt" wins over "Abc.txt" and "abc.txt". In the "New" and "Sub" rows the
    // existing folders are still corrected to lower case, and the spelling is kept from the first
    // missing part on.
    const Case cases[] = {
        {"Data\\Images\\Foo.png", "data/images/foo.png"},
        {"DATA/images\\FOO.PNG", "data/images/foo.png"},
        {"Mixed\\abc.txt", "Mixed/abc.txt"},          // the exact spelling wins
        {"mixed\\aBC.txt", "Mixed/ABC.txt"},          // else the first variant in byte order
        {"Data\\New\\File.TXT", "data/New/File.TXT"}, // missing parts keep their spelling
        {"Data\\Images\\Sub\\x.png", "data/images/Sub/x.png"},
        {"Data\\.\\Images\\..\\IMAGES\\foo.PNG", "data/./images/../images/foo.png"},
        {"DATA\\\\images\\", "data/images/"}, // runs of separators, the final one kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePath(root + c.program), root + c.native) << c.program;

    // Paths without any name to look up: nothing stays nothing, and a lone separator becomes the
    // native root.
    EXPECT_EQ(ResolvePath(""), "");
    EXPECT_EQ(ResolvePath("\\"), "/");
    EXPECT_EQ(ResolvePath("C:\\Games"), "C:/Games"); // a drive means nothing here and stays
}

TEST(ResolvePath, RelativePathsFollowTheCurrentFolder)
{
    Testing::TempFolder temp;
    temp.Write("Data/Sounds/hit.ogg", "ogg");
    // The current folder belongs to the whole process, so it is saved here and put back at the end
    // for the tests that run later.
    std::vector<char> saved(4096);
    ASSERT_NE(getcwd(saved.data(), saved.size()), nullptr);

    ASSERT_TRUE(SetCurrentDirectoryA(ProgramPath(temp, "DATA").c_str()));
    // A relative path stays relative: its parts are matched inside the current folder, but that
    // folder is not put in front.
    EXPECT_EQ(ResolvePath("sounds\\HIT.OGG"), "Sounds/hit.ogg");
    // The ".." passes through, and "data" is then looked up in the parent, where the folder is
    // spelled "Data".
    EXPECT_EQ(ResolvePath("..\\data\\sounds"), "../Data/Sounds");

    char buffer[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
    EXPECT_EQ(std::string(buffer, length), (temp.Path() / "Data").string());
    // The two kinds of answer differ by one: a successful copy gives the length without the
    // terminator, a refused one the size with it.
    EXPECT_EQ(GetCurrentDirectoryA(3, buffer), length + 1); // too small: the size needed
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), length + 1);
    char16_t wide[MAX_PATH];
    EXPECT_EQ(GetCurrentDirectoryW(MAX_PATH, wide), length);

    // The failed change has to leave the current folder alone; only the error code is checked
    // here.
    EXPECT_FALSE(SetCurrentDirectoryA(ProgramPath(temp, "missing").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    ASSERT_EQ(chdir(saved.data()), 0);
}

// Changes a folder between lookups, so an answer taken from an outdated listing shows up as a
// wrong spelling.
TEST(ResolvePath, FolderListingsFollowEveryChange)
{
    Testing::TempFolder temp;
    temp.Write("Pics/Cow.png", "cow");
    const std::string root = temp.Str();
    // A miss, then another case of a name.
    EXPECT_EQ(ResolvePath(root + "pics\\cow.bit"), root + "Pics/cow.bit");
    // The miss before this must not spoil the next lookup in the same folder.
    EXPECT_EQ(ResolvePath(root + "PICS\\COW.PNG"), root + "Pics/Cow.png");
    // Each change of the folder is seen at the next look, whatever its name's case.
    temp.Write("Pics/cow.BIT", "bit");
    // The same question as the first one: "cow.bit" had no match then and now finds "cow.BIT".
    EXPECT_EQ(ResolvePath(root + "pics\\cow.bit"), root + "Pics/cow.BIT");
    temp.Write("Pics/COW.bit", "earlier in byte order");
    // Both "COW.bit" and "cow.BIT" fit and neither is exact; 'C' sorts before 'c', so the newer
    // file takes over.
    EXPECT_EQ(ResolvePath(root + "pics\\cow.bit"), root + "Pics/COW.bit");
    fs::remove(temp.Path() / "Pics/COW.bit");
    fs::remove(temp.Path() / "Pics/cow.BIT");
    // With both variants gone the name is a miss again and comes back as it was asked for, not in
    // a remembered spelling.
    EXPECT_EQ(ResolvePath(root + "pics\\cow.bit"), root + "Pics/cow.bit");
    // A folder put in another's place under the same name is read anew.
    fs::rename(temp.Path() / "Pics", temp.Path() / "Old");
    temp.Write("Pics/horse.png", "horse");
    EXPECT_EQ(ResolvePath(root + "pics\\HORSE.png"), root + "Pics/horse.png");
    // "Cow.png" moved away with the old folder. A listing kept under the path alone would still
    // answer "Pics/Cow.png"; the new folder has no such name, so the spelling asked for stays.
    EXPECT_EQ(ResolvePath(root + "pics\\cow.png"), root + "Pics/cow.png");
}

TEST(ResolvePath, SettledFoldersAnswerAgainFromWhatWasRead)
{
    // The system's own folders have not changed for a while: their listings are kept and give
    // the same answers, for names there in another case and for names not there.
    if (!fs::is_directory("/usr/share"))
        GTEST_SKIP() << "no /usr/share";
    // The first round may have to read the folders and the second can use what was kept; both must
    // agree.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(ResolvePath("/USR/Share"), "/usr/share");
        // The missing part and all that follows keep their spelling, here "X" too, on the repeated
        // lookup as on the first.
        EXPECT_EQ(ResolvePath("/usr/no-such-name-anywhere/X"), "/usr/no-such-name-anywhere/X");
    }
}

// A lookup while the program ends, after the statics made since the handler was registered
// are gone (a game owned by a static saves its settings then), still answers from the listing.
TEST(ResolvePath, AnswersWhileTheProgramEnds)
{
    if (!fs::is_directory("/usr/share"))
        GTEST_SKIP() << "no /usr/share";
    // A child of its own, started afresh, so that its first lookup comes after the handler.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in a child process, which must end with code 0 and print the expected
    // text on stderr. An expectation that failed inside the exit handler would not reach the
    // parent, so the result travels as that text.
    EXPECT_EXIT(
        {
            std::atexit([] {
                // std::exit runs exit handlers and destructors of statics in the reverse order of
                // their registration. The body looks up a path only after registering this
                // handler, so statics first made by that lookup are destroyed before this one
                // runs.
                std::fputs(ResolvePath("/USR/Share") == "/usr/share" ? "found at exit\n" : "lost at exit\n", stderr);
                std::fflush(stderr);
            });
            ResolvePath("/USR/Share");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "found at exit");
}

// Each row lists one pattern and the full, ordered result. The folder itself is asked for as
// "list" and is "List" on the disk, so every row also passes through path resolution.
TEST(Find, PatternsMatchAsOnWindowsInAFixedOrder)
{
    Testing::TempFolder temp;
    temp.Write("List/b.TXT", "bb");
    temp.Write("List/a.txt", "aaaaa");
    temp.Write("List/noext", "");
    temp.Write("List/.hidden", "");
    temp.Write("List/x[1].png", "");
    fs::create_directories(temp.Path() / "List/Sub");
    const std::string list = ProgramPath(temp, "list\\");

    using Names = std::vector<std::string>;
    struct Case
    {
        std::string pattern;
        Names names;
    };
    // The order ignores case, which puts "Sub" between "noext" and "x[1].png"; plain byte order
    // would put it before the lower-case names. "*." picks names without an extension, so "." and
    // ".." match while ".hidden" does not.
    const Case cases[] = {
        {"*.*", {".", "..", ".hidden", "a.txt", "b.TXT", "noext", "Sub", "x[1].png"}},
        {"*", {".", "..", ".hidden", "a.txt", "b.TXT", "noext", "Sub", "x[1].png"}},
        {"*.TXT", {"a.txt", "b.TXT"}},
        {"?.txt", {"a.txt", "b.TXT"}},
        {"A.*", {"a.txt"}},
        {"noext.*", {"noext"}}, // "name.*" also matches the name without extension
        {"*.", {".", "..", "noext", "Sub"}},
        {"x[1].*", {"x[1].png"}}, // brackets are plain characters
        {"SUB", {"Sub"}},
        {"*.png", {"x[1].png"}},
        {"*.wav", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListNames(list + c.pattern), c.names) << c.pattern;

    WIN32_FIND_DATAA data;
    // An empty list does not say why the search failed, so the two causes are told apart here: a
    // folder that exists without a match, and a folder that does not exist.
    EXPECT_EQ(FindFirstFileA((list + "*.wav").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileA(ProgramPath(temp, "nowhere\\*.*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // The pattern ends in its separator, so there is a folder but nothing to match in it, and the
    // search is refused.
    EXPECT_EQ(FindFirstFileA(list.c_str(), &data), INVALID_HANDLE_VALUE); // no name part
}

TEST(Find, EntriesCarryAttributesSizesAndTimes)
{
    Testing::TempFolder temp;
    temp.Write("List/a.txt", "aaaaa");
    temp.Write("List/.hidden", "");
    fs::create_directories(temp.Path() / "List/Sub");
    const std::string list = ProgramPath(temp, "List\\");

    // Counted in units of 100 ns: the epoch offset, then 1,700,000,000 seconds of 10,000,000 units
    // each, then 1,234,500 units, which is 0.12345 s. The fraction shows that parts of a second
    // survive the trip to the disk and back.
    const ULONGLONG writeTime = kFileTimeUnixEpoch + 1700000000ULL * 10000000ULL + 1234500ULL;
    HANDLE file = CreateFileA((list + "a.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME stamp = U64ToFileTime(writeTime);
    // Null leaves the other two times out of the call; only the last-write time is set.
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &stamp));
    CloseHandle(file);

    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((list + "*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // The first entry arrives with FindFirstFileA itself, so "." is checked here and the map below
    // holds the entries from ".." on.
    EXPECT_STREQ(data.cFileName, ".");
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    std::map<std::string, WIN32_FIND_DATAA> found;
    while (FindNextFileA(search, &data))
        found[data.cFileName] = data;
    EXPECT_TRUE(FindClose(search));
    // The first FindClose ended the search, so a second one, and a FindNextFileA on the same
    // handle, must fail instead of reaching what was released.
    EXPECT_FALSE(FindClose(search));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FindNextFileA(search, &data));

    // Asked with count first, because found["a.txt"] would quietly add an empty record for a
    // missing name and blur the reason for the failure.
    ASSERT_EQ(found.count("a.txt"), 1u);
    // Compared as a whole and not bit by bit, so an extra attribute such as FILE_ATTRIBUTE_NORMAL
    // or READONLY would fail too.
    EXPECT_EQ(found["a.txt"].dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(found["a.txt"].nFileSizeLow, 5u);
    EXPECT_EQ(found["a.txt"].nFileSizeHigh, 0u);
    EXPECT_EQ(FileTimeToU64(found["a.txt"].ftLastWriteTime), writeTime);
    EXPECT_EQ(found["Sub"].dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(found[".hidden"].dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN);

    WIN32_FIND_DATAW wide;
    // Turns each byte into one 16-bit unit, which is right for a path of ASCII characters only;
    // other names need Utf8ToUtf16.
    std::u16string widePattern(list.begin(), list.end());
    search = FindFirstFileW((widePattern + u"A.TXT").c_str(), &wide);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::u16string(wide.cFileName), u"a.txt");
    EXPECT_EQ(wide.nFileSizeLow, 5u);
    FindClose(search);
}

// The doomed tree holds a link to a folder, a link to a file and a link to nothing. Deleting the
// tree must take away all three and leave "Outside" as it was.
TEST(Find, TreeDeletionRemovesLinksWithoutFollowingThem)
{
    Testing::TempFolder temp;
    temp.Write("Outside/keep.txt", "precious");
    temp.Write("Doomed/file.txt", "x");
    temp.Write("Doomed/Inner/deep.txt", "y");
    fs::create_directory_symlink(temp.Path() / "Outside", temp.Path() / "Doomed/FolderLink");
    fs::create_symlink(temp.Path() / "Outside/keep.txt", temp.Path() / "Doomed/FileLink");
    fs::create_symlink(temp.Path() / "gone", temp.Path() / "Doomed/Dangling");

    const std::string doomed = ProgramPath(temp, "doomed");
    WIN32_FIND_DATAA data;
    // A pattern without wildcards asks for the one entry of that name, again in another case, and
    // gives its record as a listing would.
    HANDLE search = FindFirstFileA((doomed + "\\folderlink").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u); // listed as a plain file
    EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    FindClose(search);
    // Asked directly, the link tells what it points at and that it is a link.
    EXPECT_EQ(GetFileAttributesA((doomed + "\\FolderLink").c_str()),
              FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);

    // True only when each entry could be deleted, the dangling link included, though nothing
    // exists behind it.
    EXPECT_TRUE(DeleteTree(doomed));
    // symlink_status looks at the name itself; a plain exists follows a link and would call one
    // with a missing target absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp.Path() / "Doomed")));
    EXPECT_EQ(Testing::TempFolder::Read(temp.Path() / "Outside/keep.txt"), "precious");

    // RemoveDirectoryA on a link removes the link only.
    fs::create_directory_symlink(temp.Path() / "Outside", temp.Path() / "Link");
    // The final separator makes this the hard case: natively, "Link/" names the folder behind the
    // link, so the separator has to go before the link itself can be removed.
    EXPECT_TRUE(RemoveDirectoryA(ProgramPath(temp, "link\\").c_str()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp.Path() / "Link")));
    EXPECT_TRUE(fs::exists(temp.Path() / "Outside/keep.txt"));
}

TEST(Folders, OperationsAndTheirErrors)
{
    Testing::TempFolder temp;
    temp.Write("Full/file.txt", "x");
    const std::string full = ProgramPath(temp, "full");
    const std::string file = ProgramPath(temp, "Full\\FILE.txt");
    const std::string fresh = ProgramPath(temp, "Fresh");
    // Two levels deep with neither of them there, so the calls fail on the missing parent and not
    // merely on the last name.
    const std::string missing = ProgramPath(temp, "Missing\\Below");

    // Run in order; each leaves the folder as the next one expects it.
    struct Step
    {
        const char* what;
        std::function<BOOL()> call;
        DWORD error; // ERROR_SUCCESS: the call succeeds
    };
    // The order carries the state: "Fresh" must be made before it can be refused as existing, and
    // "Full" is refused as not empty until its file is deleted near the end. GetFileAttributesA
    // gives no BOOL, so its row compares the result with INVALID_FILE_ATTRIBUTES.
    const Step steps[] = {
        {"create new folder", [&] { return CreateDirectoryA(fresh.c_str(), nullptr); }, ERROR_SUCCESS},
        {"create it again", [&] { return CreateDirectoryA(fresh.c_str(), nullptr); }, ERROR_ALREADY_EXISTS},
        {"create under missing parent", [&] { return CreateDirectoryA(missing.c_str(), nullptr); },
         ERROR_PATH_NOT_FOUND},
        {"remove non-empty folder", [&] { return RemoveDirectoryA(full.c_str()); }, ERROR_DIR_NOT_EMPTY},
        {"remove a file as folder", [&] { return RemoveDirectoryA(file.c_str()); }, ERROR_DIRECTORY},
        {"remove missing folder", [&] { return RemoveDirectoryA(missing.c_str()); }, ERROR_PATH_NOT_FOUND},
        {"delete a folder as file", [&] { return DeleteFileA(full.c_str()); }, ERROR_ACCESS_DENIED},
        {"delete missing file", [&] { return DeleteFileA((full + "\\none").c_str()); }, ERROR_FILE_NOT_FOUND},
        {"delete below missing folder", [&] { return DeleteFileA(missing.c_str()); }, ERROR_PATH_NOT_FOUND},
        {"attributes of missing path",
         [&] { return GetFileAttributesA(missing.c_str()) != INVALID_FILE_ATTRIBUTES; },
         ERROR_PATH_NOT_FOUND},
        {"delete file", [&] { return DeleteFileA(file.c_str()); }, ERROR_SUCCESS},
        {"remove emptied folder", [&] { return RemoveDirectoryA(full.c_str()); }, ERROR_SUCCESS},
    };
    for (const Step& step : steps)
    {
        // Clears the code of the step before, so that a call which fails without setting an error
        // cannot pass on a leftover value.
        SetLastError(ERROR_SUCCESS);
        BOOL result = step.call();
        EXPECT_EQ(result != FALSE, step.error == ERROR_SUCCESS) << step.what;
        // Only failures promise a code here; the last error after a success is not checked.
        if (step.error != ERROR_SUCCESS)
        {
            EXPECT_EQ(GetLastError(), step.error) << step.what;
        }
    }
    EXPECT_EQ(GetFileAttributesA(fresh.c_str()), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(fs::exists(temp.Path() / "Full"));
    temp.Write("Fresh/ro.txt", "");
    // Taking away the owner's write permission is what turns into READONLY; ARCHIVE stays, as for
    // any file.
    fs::permissions(temp.Path() / "Fresh/ro.txt", fs::perms::owner_write, fs::perm_options::remove);
    EXPECT_EQ(GetFileAttributesA((fresh + "\\RO.TXT").c_str()),
              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
}

// Every step works on the files the one before left: "new.txt" ends up over "old.txt", which
// becomes "Moved.txt", from which the copies are made.
TEST(Files, MoveAndCopy)
{
    Testing::TempFolder temp;
    temp.Write("old.txt", "old");
    temp.Write("new.txt", "new");
    const std::string oldFile = ProgramPath(temp, "Old.txt");
    const std::string newFile = ProgramPath(temp, "New.txt");

    // Without a flag and through MoveFileA alike, the existing target is refused, and its content
    // is checked to be untouched.
    EXPECT_FALSE(MoveFileExA(newFile.c_str(), oldFile.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(MoveFileA(newFile.c_str(), oldFile.c_str()));
    EXPECT_EQ(Testing::TempFolder::Read(temp.Path() / "old.txt"), "old");
    // The target is named "Old.txt" but the content lands in "old.txt": an existing file keeps the
    // spelling it has on the disk.
    EXPECT_TRUE(MoveFileExA(newFile.c_str(), oldFile.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Testing::TempFolder::Read(temp.Path() / "old.txt"), "new");
    EXPECT_FALSE(fs::exists(temp.Path() / "new.txt"));
    // No file fits "Moved.txt" yet, so the new name is written as given.
    EXPECT_TRUE(MoveFileA(oldFile.c_str(), ProgramPath(temp, "Moved.txt").c_str()));
    EXPECT_EQ(Testing::TempFolder::Read(temp.Path() / "Moved.txt"), "new");

    const std::string moved = ProgramPath(temp, "moved.TXT");
    const std::string copy = ProgramPath(temp, "Copy.txt");
    // failIfExists does no harm while there is no target; the same call fails below, once the copy
    // is there.
    EXPECT_TRUE(CopyFileA(moved.c_str(), copy.c_str(), TRUE));
    EXPECT_EQ(Testing::TempFolder::Read(temp.Path() / "Copy.txt"), "new");
    EXPECT_EQ(fs::last_write_time(temp.Path() / "Copy.txt"), fs::last_write_time(temp.Path() / "Moved.txt"));
    EXPECT_FALSE(CopyFileA(moved.c_str(), copy.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    // Changes the source so that a copy which did nothing could not pass: the target must go from
    // "new" to "newer".
    temp.Write("Moved.txt", "newer");
    EXPECT_TRUE(CopyFileA(moved.c_str(), copy.c_str(), FALSE));
    EXPECT_EQ(Testing::TempFolder::Read(temp.Path() / "Copy.txt"), "newer");

    // A copy onto itself, under another spelling, must not empty the file.
    EXPECT_FALSE(CopyFileA(copy.c_str(), ProgramPath(temp, "COPY.TXT").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Testing::TempFolder::Read(temp.Path() / "Copy.txt"), "newer");
    // The source is missing here while the target exists, so ERROR_FILE_NOT_FOUND speaks of the
    // source.
    EXPECT_FALSE(CopyFileA(ProgramPath(temp, "none").c_str(), copy.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(FileHandles, ReadWriteSeekAndSize)
{
    Testing::TempFolder temp;
    const std::string path = ProgramPath(temp, "Data.bin");
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "0123456789", 10, &written, nullptr));
    EXPECT_EQ(written, 10u);
    // Starts at 99 to prove that the upper half is really written, as 0 for a small file.
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(file, &high), 10u);
    EXPECT_EQ(high, 0u);

    // The position is followed through the ten digits: the read at 3 takes "3456" and ends at 7,
    // going back 2 gives 5, and one before the end is 9.
    EXPECT_EQ(SetFilePointer(file, 3, nullptr, FILE_BEGIN), 3u);
    char buffer[16] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, buffer, 4, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "3456");
    EXPECT_EQ(SetFilePointer(file, -2, nullptr, FILE_CURRENT), 5u);
    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_END), 9u);
    ASSERT_TRUE(ReadFile(file, buffer, 16, &read, nullptr)); // fewer bytes at the end
    EXPECT_EQ(std::string(buffer, read), "9");
    // At the end of the file a read succeeds with 0 bytes; callers see the end by the count, not
    // by FALSE.
    ASSERT_TRUE(ReadFile(file, buffer, 16, &read, nullptr));
    EXPECT_EQ(read, 0u);
    // 10 - 11 would be -1, a place before the start, which is refused.
    EXPECT_EQ(SetFilePointer(file, -11, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    // The upper half counts in steps of 4 GiB, so 1 and 2 together mean 4294967298. The position
    // may lie past the end of the file, and it comes back split the same way: 2 returned and 1 in
    // distanceHigh.
    LONG distanceHigh = 1; // a 64-bit move: 4 GiB + 2
    EXPECT_EQ(SetFilePointer(file, 2, &distanceHigh, FILE_BEGIN), 2u);
    EXPECT_EQ(distanceHigh, 1);

    FILETIME lastWrite;
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &lastWrite));
    EXPECT_GT(FileTimeToU64(lastWrite), kFileTimeUnixEpoch);
    EXPECT_TRUE(CloseHandle(file));
    // A closed handle must be recognised as such: closing it again, reading from it and asking its
    // size all fail.
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReadFile(file, buffer, 1, &read, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetFileSize(file, nullptr), INVALID_FILE_SIZE);
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
}

TEST(FileHandles, DispositionsAccessAndErrors)
{
    Testing::TempFolder temp;
    temp.Write("Present.txt", "present");
    fs::create_directories(temp.Path() / "Folder");
    const std::string present = ProgramPath(temp, "PRESENT.TXT");
    const std::string absent = ProgramPath(temp, "Absent.txt");

    // Leaves only what the rows vary: path, access and disposition.
    auto open = [](const std::string& path, DWORD access, DWORD disposition) {
        return CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
    };
    struct Failure
    {
        std::string path;
        DWORD access;
        DWORD disposition;
        DWORD error;
    };
    // TRUNCATE_EXISTING without write access answers ERROR_ACCESS_DENIED although the file is
    // absent too, so the access is judged before the file is looked for. The folder is refused
    // even for access 0, and 77 is no disposition at all. None of the rows may alter
    // "Present.txt", whose content is read further down.
    const Failure failures[] = {
        {present, GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
        {absent, GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND},
        {absent, GENERIC_READ, TRUNCATE_EXISTING, ERROR_ACCESS_DENIED},
        {ProgramPath(temp, "None\\x.txt"), GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
        {ProgramPath(temp, "folder"), GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {ProgramPath(temp, "folder"), 0, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {present, GENERIC_READ, 77, ERROR_INVALID_PARAMETER},
    };
    for (const Failure& f : failures)
    {
        EXPECT_EQ(open(f.path, f.access, f.disposition), INVALID_HANDLE_VALUE) << f.path;
        EXPECT_EQ(GetLastError(), f.error) << f.path;
    }

    // Opening an existing file to create it says that it existed.
    HANDLE file = open(present, GENERIC_WRITE, OPEN_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The open succeeds and still leaves a code: this is how a caller learns whether the file was
    // there before, so it has to be read before another call changes it.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    char byte;
    DWORD count;
    EXPECT_FALSE(ReadFile(file, &byte, 1, &count, nullptr)); // opened for writing only
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(file);
    // OPEN_ALWAYS keeps the content of an existing file, unlike CREATE_ALWAYS in the next step.
    EXPECT_EQ(Testing::TempFolder::Read(temp.Path() / "Present.txt"), "present");

    file = open(present, GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(file);
    EXPECT_EQ(Testing::TempFolder::Read(temp.Path() / "Present.txt"), ""); // emptied

    file = open(absent, GENERIC_WRITE, OPEN_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A newly made file must clear the last error, or an older ERROR_ALREADY_EXISTS would be taken
    // for this open.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(WriteFile(nullptr, "x", 1, &count, nullptr));
    CloseHandle(file);

    // No access at all: enough to ask for the size, as a file-exists test does.
    file = open(present, 0, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The size is 0 because CREATE_ALWAYS emptied the file above; INVALID_FILE_SIZE would mean
    // that the query failed.
    EXPECT_EQ(GetFileSize(file, nullptr), 0u);
    EXPECT_FALSE(ReadFile(file, &byte, 1, &count, nullptr));
    CloseHandle(file);

    // 16-bit names reach the disk as UTF-8.
    std::u16string wideName = Utf8ToUtf16(temp.Str()) + u"\u00e9t\u00e9.txt";
    // U+00E9 takes one 16-bit unit in the name given and the two bytes C3 A9 in the name on the
    // disk.
    HANDLE wide = CreateFileW(wideName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(wide, INVALID_HANDLE_VALUE);
    CloseHandle(wide);
    EXPECT_TRUE(fs::exists(temp.Path() / "\xC3\xA9t\xC3\xA9.txt"));
}

TEST(Files, OpenFileFindsNamesWithoutRegardToCase)
{
    Testing::TempFolder temp;
    temp.Write("data/text.txt", "line\r\n");
    std::FILE* file = OpenFile(ProgramPath(temp, "Data\\Text.TXT"), "rt");
    ASSERT_NE(file, nullptr);
    char buffer[16] = {};
    // Four letters, a carriage return and a line feed make 6; a text mode that joined the line end
    // would give 5.
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file), 6u); // text mode reads the bytes
    std::fclose(file);
    EXPECT_EQ(OpenFile(ProgramPath(temp, "Data\\None.txt"), "rb"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Files, WriteFileAtomicallyReplacesWholeOrNothing)
{
    Testing::TempFolder temp;
    temp.Write("Save/slot.dat", "old save");
    const std::string slot = ProgramPath(temp, "save\\SLOT.dat");

    // The slot is named in another case, so the write must replace "slot.dat" and not put a second
    // file beside it; the list of names at the end would show one.
    ASSERT_TRUE(WriteFileAtomically(slot, "new save", 8));
    EXPECT_EQ(Testing::TempFolder::Read(temp.Path() / "Save/slot.dat"), "new save");
    // Null data with size 0 is a valid request and makes an empty file.
    ASSERT_TRUE(WriteFileAtomically(ProgramPath(temp, "save\\Empty.dat"), nullptr, 0));
    EXPECT_TRUE(fs::exists(temp.Path() / "Save/Empty.dat"));

    // A target that cannot be replaced (a folder) fails and leaves nothing behind.
    fs::create_directories(temp.Path() / "Save/Busy/inside");
    // The folder is not empty, so it can neither be opened as a file nor be renamed over.
    EXPECT_FALSE(WriteFileAtomically(ProgramPath(temp, "Save\\Busy"), "x", 1));
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(WriteFileAtomically(ProgramPath(temp, "NoFolder\\file.dat"), "x", 1));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp.Path() / "Save"))
        names.insert(entry.path().filename().string());
    // The exact set shows two things at once: no temporary file is left by the successful or the
    // failed writes, and no name was added in another spelling.
    EXPECT_EQ(names, (std::set<std::string>{"Busy", "Empty.dat", "slot.dat"}));
}

// A named pipe, a device or a folder opened for reading would block or read forever: each is
// refused at once, however it is opened.
TEST(Files, OnlyPlainFilesAreOpenedForReading)
{
    Testing::TempFolder temp;
    temp.Write("plain.txt", "plain");
    fs::create_directories(temp.Path() / "folder");
    const fs::path pipe = temp.Path() / "pipe";
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test instead of failing it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(GetFileAttributesA(pipe.c_str()), FILE_ATTRIBUTE_DEVICE);

    for (const std::string& path :
         {std::string("/dev/null"), (temp.Path() / "folder").string(), pipe.string()})
    {
        SCOPED_TRACE(path);
        // "r+b" also opens for writing, but it needs an existing file like the other two and falls
        // under the same refusal.
        for (const char* mode : {"rb", "rt", "r+b"})
        {
            EXPECT_EQ(OpenFile(path, mode), nullptr) << mode;
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << mode;
        }
        // Write access alone is refused as well: OPEN_EXISTING takes plain files only, whatever
        // the access.
        for (DWORD access : {GENERIC_READ, GENERIC_READ | GENERIC_WRITE, DWORD(GENERIC_WRITE)})
        {
            EXPECT_EQ(CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr),
                      INVALID_HANDLE_VALUE)
                << access;
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << access;
        }
    }

    // A plain file still reads as ever, blocking reads and all.
    std::FILE* file = OpenFile((temp.Path() / "plain.txt").string(), "rb");
    ASSERT_NE(file, nullptr);
    char buffer[16] = {};
    // Sixteen bytes are asked for and the file has five, so the count shows that the read stopped
    // at the end of the file.
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file), 5u);
    std::fclose(file);
    HANDLE handle = CreateFileA((temp.Path() / "plain.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(handle, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 5u);
    EXPECT_TRUE(CloseHandle(handle));
}

TEST(Files, FileTimeSplitsAsWindowsDoes)
{
    // Each byte of the value is different, so swapped halves or a wrong shift cannot give the
    // expected numbers by chance.
    FILETIME time = U64ToFileTime(0x0123456789ABCDEFULL);
    EXPECT_EQ(time.dwHighDateTime, 0x01234567u);
    EXPECT_EQ(time.dwLowDateTime, 0x89ABCDEFu);
    EXPECT_EQ(FileTimeToU64(time), 0x0123456789ABCDEFULL);
}

} // namespace
