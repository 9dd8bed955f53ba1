// The temporary files of safe writes: names that tell their writer, files made beside their
// target with its permissions, and the removal at start-up of those whose writer was killed.
#include "platform/files/Files.h"
#include "platform/files/TemporaryFiles.h"

#include "testing/EndedProcess.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace Platform;
namespace fs = std::filesystem;

std::set<std::string> Names(const fs::path& folder)
{
    // Directory iteration has no fixed order, so the names go into a set, which can be compared as
    // a whole.
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(TemporaryFiles, NamesTellTheirWriter)
{
    Testing::TempFolder temp;
    std::string made;
    // The call answers an open descriptor and puts the path into made. Closing the one and
    // removing the other is left to the caller.
    int fd = CreateTemporaryBeside(temp.Str() + "registry.dat", made);
    ASSERT_GE(fd, 0);
    ::close(fd);
    long writer = 0;
    ASSERT_TRUE(ParseTemporaryName(made, writer)) << made;
    EXPECT_EQ(writer, ::getpid());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(made.rfind(temp.Str() + "registry.dat.tmp-", 0), 0u) << made;

    struct Case
    {
        const char* name;
        bool ours;
        long writer;
    };
    // An accepted name has something before ".tmp-", then a number for the writer, a dash and a
    // second number that runs to the end. "a.xml.tmp-123-4" gives writer 123, while "a.tmp-1-2b"
    // fails on its last letter and ".tmp-1-2" on its missing base name.
    for (const Case& c :
         {Case{"a.xml.tmp-123-4", true, 123}, Case{"dir/a.tmp-9-0", true, 9}, Case{"a.xml.tmp", false, 0},
          Case{".tmp-1-2", false, 0}, Case{"a.tmp-12", false, 0}, Case{"a.tmp-x-1", false, 0},
          Case{"a.tmp-1-", false, 0}, Case{"a.tmp-1-2b", false, 0}})
    {
        long parsed = 0;
        EXPECT_EQ(ParseTemporaryName(c.name, parsed), c.ours) << c.name;
        if (c.ours)
        {
            EXPECT_EQ(parsed, c.writer) << c.name;
        }
    }
}

TEST(TemporaryFiles, AReplacingFileKeepsThePermissionsOfItsTarget)
{
    Testing::TempFolder temp;
    const fs::path target = temp.Write("scores.dat", "old");
    // The mode is set explicitly so that the expected 0600 doesn't hang on the umask the test runs
    // under.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    std::string made;
    int fd = CreateTemporaryBeside(target.string(), made);
    ASSERT_GE(fd, 0);
    struct stat st;
    ASSERT_EQ(::fstat(fd, &st), 0);
    // st_mode also carries the file type, so only the permission bits are compared.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::close(fd);
    ::unlink(made.c_str());
}

// Killed writers leave their temporary files behind; a later start removes those, and only
// those.
TEST(TemporaryFiles, StaleFilesOfEndedWritersAreRemoved)
{
    Testing::TempFolder temp;
    const std::string ended = std::to_string(Testing::EndedProcessId());
    // The parent process outlives this check, which makes its number a handy example of another
    // writer that is still running.
    const std::string running = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());
    temp.Write("registry.dat", "store");
    temp.Write("registry.dat.tmp-" + ended + "-0", "cut short");
    temp.Write("registry.dat.tmp-" + ended + "-17", "cut short");
    temp.Write("player.xml.tmp-" + ended + "-3", "cut short");
    temp.Write("registry.dat.tmp-" + running + "-2", "being written by another run");
    temp.Write("registry.dat.tmp-" + self + "-5", "being written by this run");
    temp.Write("notes.tmp", "not ours");
    // A folder whose name fits the pattern, with an ended writer, must survive too: the sweep
    // removes files only.
    fs::create_directories(temp.Path() / ("folder.tmp-" + ended + "-1"));

    // The three are the two cut-short registry files and the one for player.xml.
    EXPECT_EQ(RemoveStaleTemporaryFiles(temp.Str()), 3);
    EXPECT_EQ(Names(temp.Path()), (std::set<std::string>{"registry.dat", "registry.dat.tmp-" + running + "-2",
                                                         "registry.dat.tmp-" + self + "-5", "notes.tmp",
                                                         "folder.tmp-" + ended + "-1"}));
    // A folder that doesn't exist counts as nothing to remove.
    EXPECT_EQ(RemoveStaleTemporaryFiles(temp.Str() + "missing"), 0);
}

// The data folder's sweep reaches the folders below it, but never through a link.
TEST(TemporaryFiles, TheSweepOfSubfoldersReachesSavesButNotThroughLinks)
{
    Testing::TempFolder temp, outside;
    const std::string ended = std::to_string(Testing::EndedProcessId());
    temp.Write("Saves/player.dat.tmp-" + ended + "-4", "cut short");
    temp.Write("cached/sound.wav.tmp-" + ended + "-1", "cut short");
    temp.Write("Saves/player.dat", "kept");
    outside.Write("elsewhere.tmp-" + ended + "-2", "not below the data folder");
    fs::create_symlink(outside.Path(), temp.Path() / "link");

    // Without the second argument only the top folder is swept, and no temporary file lies there.
    // This call has to come first: its 0 shows that the subfolders were left alone, and the next
    // call then finds both files.
    EXPECT_EQ(RemoveStaleTemporaryFiles(temp.Str()), 0);
    EXPECT_EQ(RemoveStaleTemporaryFiles(temp.Str(), true), 2);
    EXPECT_EQ(Names(temp.Path() / "Saves"), (std::set<std::string>{"player.dat"}));
    // The file behind the link has an ended writer and a fitting name, so only the refusal to
    // follow the link keeps it.
    EXPECT_EQ(Names(outside.Path()), (std::set<std::string>{"elsewhere.tmp-" + ended + "-2"}));
}

} // namespace
