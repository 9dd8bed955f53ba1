// Paths: splitting and joining, relative resolution, folder creation and deletion, file times.
#include "framework/util/Common.h"

#include "platform/files/Files.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(Paths, SplittingAndTrailingSlashes)
{
    struct Case
    {
        const char* path;
        const char* name;
        const char* dir;
    };
    // Both slashes separate. The extension starts at the last dot of the last part: "b.c.png"
    // gives "b.c", while the dot in "a.b\c" belongs to the folder and cuts nothing. The folder
    // comes without its final slash, and is empty when the path has none.
    const Case cases[] = {
        {"a\\b.c.png", "b.c", "a"},   {"a.b\\c", "c", "a.b"},
        {"a\\b\\c.png", "c", "a\\b"}, {"images/foo.jpg", "foo", "images"},
        {"plain", "plain", ""},       {".png", "", ""},
        {"dir\\", "", "dir"},         {"x/y\\z.txt", "z", "x/y"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Vesk::GetFileName(c.path), c.name) << c.path;
        EXPECT_EQ(Vesk::GetFileDir(c.path), c.dir) << c.path;
    }

    EXPECT_EQ(Vesk::RemoveTrailingSlash("a\\b\\"), "a\\b");
    // Only one slash is removed, even when several end the path.
    EXPECT_EQ(Vesk::RemoveTrailingSlash("a/b//"), "a/b/");
    EXPECT_EQ(Vesk::RemoveTrailingSlash("a"), "a");
    EXPECT_EQ(Vesk::RemoveTrailingSlash(""), "");
    // An empty path stays empty; a slash added to it would turn it into the root.
    EXPECT_EQ(Vesk::AddTrailingSlash(""), "");
    EXPECT_EQ(Vesk::AddTrailingSlash("a/"), "a/");
    EXPECT_EQ(Vesk::AddTrailingSlash("a\\"), "a\\");
    // The added slash is a backslash even when the path uses forward ones.
    EXPECT_EQ(Vesk::AddTrailingSlash("a/b"), "a/b\\");
}

TEST(Paths, RelativePathsResolveTheirLeadingDots)
{
    struct Case
    {
        const char* relative;
        const char* base;
        const char* resolved;
    };
    // Each leading ".." takes one folder off the base: "../../../a.png" in "one/two" uses up both
    // and keeps the third. A base that is itself ".." has no folder to give, so the dots pile up.
    // Dots further inside stay as written, as in "d/a/../b". A path with a drive or a leading
    // slash ignores the base. The joined part takes the base's kind of slash, or '/' if the base
    // has none.
    const Case cases[] = {
        {"..\\img\\a.png", "fonts\\big\\", "fonts\\img\\a.png"},
        {"../a.png", "x", "a.png"},
        {"C:\\a.png", "fonts\\", "C:\\a.png"},
        {"\\a.png", "x\\y", "\\a.png"},
        {"./a/../b", "d/", "d/a/../b"},
        {"a.png", "fonts", "fonts/a.png"},
        {"a.png", "", "a.png"},
        {"..\\a.png", "C:\\games\\data", "C:\\games\\a.png"},
        {"../../x.png", "..\\", "..\\..\\..\\x.png"},
        {"a/b.png", "root\\", "root\\a\\b.png"},
        {"../../../a.png", "one/two", "../a.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vesk::ResolveRelativePath(c.relative, c.base), c.resolved)
            << c.relative << " in " << c.base;
}

TEST(Folders, CreateFolderPathMakesEveryMissingParent)
{
    Testing::TempFolder temp;
    // Mixed slashes, and no slash at the end: the last part is still made as a folder, not taken
    // for a file name.
    Vesk::CreateFolderPath(temp.Str() + "one\\two/three");
    EXPECT_TRUE(fs::is_directory(temp.Path() / "one" / "two" / "three"));
    // Existing folders are fine.
    Vesk::CreateFolderPath(temp.Str() + "one\\two\\four\\");
    EXPECT_TRUE(fs::is_directory(temp.Path() / "one" / "two" / "four"));
}

TEST(Folders, DeleteFolderTreeRemovesEverythingButFollowsNoLink)
{
    Testing::TempFolder temp;
    temp.Write("tree/a.txt", "a");
    temp.Write("tree/sub/b.txt", "b");
    temp.Write("tree/sub/deeper/c.txt", "c");
    fs::create_directories(temp.Path() / "tree" / "empty");
    temp.Write("outside/keep.txt", "keep");
    temp.Write("outside-file.txt", "keep too");
    // One link to a folder and one to a file, both pointing out of the tree. A deletion that went
    // through them would take the kept files along.
    fs::create_directory_symlink(temp.Path() / "outside", temp.Path() / "tree" / "sub" / "link");
    fs::create_symlink(temp.Path() / "outside-file.txt", temp.Path() / "tree" / "file-link");

    EXPECT_TRUE(Vesk::DeleteFolderTree(temp.Str() + "tree"));
    // The status is that of the path itself, not of a link's target, so even a dangling link left
    // in its place would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp.Path() / "tree")));
    EXPECT_EQ(Testing::TempFolder::Read(temp.Path() / "outside" / "keep.txt"), "keep");
    EXPECT_EQ(Testing::TempFolder::Read(temp.Path() / "outside-file.txt"), "keep too");
}

TEST(Folders, DeleteFolderTreeRefusesALinkedFolderAndBadPaths)
{
    Testing::TempFolder temp;
    temp.Write("target/keep.txt", "keep");
    fs::create_directory_symlink(temp.Path() / "target", temp.Path() / "alias");

    EXPECT_FALSE(Vesk::DeleteFolderTree(temp.Str() + "alias"));
    // The slash at the end matters: systems commonly resolve a link written that way to its
    // target, which would hide that it is a link.
    EXPECT_FALSE(Vesk::DeleteFolderTree(temp.Str() + "alias\\"));
    EXPECT_EQ(Testing::TempFolder::Read(temp.Path() / "target" / "keep.txt"), "keep");

    // A path that is missing, too short or empty answers false, and so does a plain file, which
    // must also survive.
    EXPECT_FALSE(Vesk::DeleteFolderTree(temp.Str() + "missing"));
    EXPECT_FALSE(Vesk::DeleteFolderTree("x"));
    EXPECT_FALSE(Vesk::DeleteFolderTree(""));
    temp.Write("plain.txt", "file");
    EXPECT_FALSE(Vesk::DeleteFolderTree(temp.Str() + "plain.txt"));
    EXPECT_TRUE(fs::exists(temp.Path() / "plain.txt"));
}

TEST(Folders, FileWriteTimeIsInSecondsSince1970)
{
    constexpr std::int64_t kWhen = 1234567890;
    Testing::TempFolder temp;
    temp.Write("saves/slot1.txt", "x");
    std::string file = temp.Str() + "saves\\slot1.txt";

    // Setting a file's time needs a handle opened for writing.
    Platform::HANDLE handle = Platform::CreateFileA(file.c_str(), Platform::GENERIC_WRITE, 0, nullptr,
                                                    Platform::OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, Platform::INVALID_HANDLE_VALUE);
    // File times count units of 100 nanoseconds, so a second is 10000000 of them, added to the
    // file time of the start of 1970.
    Platform::FILETIME written = Platform::U64ToFileTime(Platform::kFileTimeUnixEpoch + kWhen * 10000000ULL);
    ASSERT_TRUE(Platform::SetFileTime(handle, nullptr, nullptr, &written));
    Platform::CloseHandle(handle);

    EXPECT_EQ(Vesk::GetFileWriteTime(file), kWhen);
    // The path may hold a wildcard in its last part, and the folder is found whatever its case.
    EXPECT_EQ(Vesk::GetFileWriteTime(temp.Str() + "SAVES\\*.txt"), kWhen);
    // 0 stands for nothing found, both for a pattern without a match and for a missing folder.
    EXPECT_EQ(Vesk::GetFileWriteTime(temp.Str() + "saves\\*.dat"), 0);
    EXPECT_EQ(Vesk::GetFileWriteTime(temp.Str() + "nowhere\\slot1.txt"), 0);
}
