// hm-pak: a packed tree comes back byte for byte through the pak layer, from the archive and
// from the disk; listing and extracting; damaged archives and bad command lines; named pipes,
// names the lookup takes for one, links, and entries no name reaches.
#include "framework/files/PakFormat.h"
#include "framework/files/PakInterface.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

struct ToolRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs hm-pak. A run that blocks (on a named pipe, say) is ended after a minute, far more than
// any run takes, so that it fails instead of hanging the tests.
ToolRun RunPak(const Testing::TempFolder& folder, const std::string& arguments)
{
    // Each run overwrites these two files. They lie beside the packed "tree" folder, not in it, so
    // the tool's own output never ends up in an archive.
    const std::string out = folder.Str() + "stdout.txt";
    const std::string err = folder.Str() + "stderr.txt";
    const std::string command = std::string("timeout 60 " HM_BINARY_DIR "/bin/hm-pak ") + arguments + " >'" +
                                out + "' 2>'" + err + "'";
    int status = std::system(command.c_str());
    ToolRun run;
    // A run ended by timeout gives 124, and a shell that could not start or died from a signal
    // gives -1. No test expects either, so both show up as failures.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Testing::TempFolder::Read(out);
    run.err = Testing::TempFolder::Read(err);
    return run;
}

std::string Quoted(const std::string& text)
{
    // Within single quotes the shell leaves backslashes alone, which stored names such as
    // Data\Images\Sprite.PNG depend on. The text itself must not hold a single quote, as that
    // would end the quoting early.
    return "'" + text + "'";
}

// Reads a whole file through the pak layer inside the test process, with no tool run involved. A
// failed open returns a marker text, because an empty string is the right answer for empty.bit.
std::string ReadThroughPak(const std::string& name)
{
    PakFile* file = PakFOpen(name.c_str(), "rb");
    if (file == nullptr)
        return "<not opened>";
    std::string bytes;
    char chunk[4096];
    std::size_t got = 0;
    // With an element size of 1 the result counts bytes, so a short last chunk is appended at its
    // true length.
    while ((got = PakFRead(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.append(chunk, got);
    PakFClose(file);
    return bytes;
}

// One file of the sample tree, with its name in both spellings: slashes on disk, backslashes in
// the archive. Letter case is the same in both.
struct TreeFile
{
    std::string path; // as on disk, below the tree
    std::string name; // as stored in the archive
    std::string bytes;
};

std::vector<TreeFile> MakeTree(const Testing::TempFolder& folder)
{
    // 7919 is odd, so any 256 steps in a row give every byte value once: 0, 239, 222 and so on.
    // The 3000 bytes thus hold zeros, line ends and control characters, which a text-mode read or
    // write could alter.
    std::string binary;
    for (int i = 0; i < 3000; ++i)
        binary += static_cast<char>((i * 7919) & 0xFF);
    std::vector<TreeFile> files = {
        {"properties/strings.xml", "properties\\strings.xml", "<Strings>\r\n</Strings>\r\n"},
        {"Data/Images/Sprite.PNG", "Data\\Images\\Sprite.PNG", binary},
        {"Data/Images/empty.bit", "Data\\Images\\empty.bit", ""},
        {"readme.txt", "readme.txt", "\r\r\n\n\x1A\0end"},
    };
    for (const TreeFile& file : files)
        folder.Write("tree/" + file.path, file.bytes);
    return files;
}

TEST(HmPak, PackedTreeComesBackByteForByte)
{
    Testing::TempFolder folder;
    std::vector<TreeFile> files = MakeTree(folder);
    const std::string archive = folder.Str() + "packed.pak";
    ToolRun created = RunPak(folder, "create " + Quoted(archive) + " " + Quoted(folder.Str() + "tree"));
    ASSERT_EQ(created.exitCode, 0) << created.err;

    ToolRun listed = RunPak(folder, "list " + Quoted(archive));
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    for (const TreeFile& file : files)
    {
        // The listing has one line per entry: name, tab, size. For strings.xml that is 23 bytes,
        // and the newline in the searched text keeps 23 from matching a longer number such as 230.
        EXPECT_NE(listed.out.find(file.name + "\t" + std::to_string(file.bytes.size()) + "\n"),
                  std::string::npos)
            << file.name << " in " << listed.out;
        ToolRun cat = RunPak(folder, "cat " + Quoted(archive) + " " + Quoted(file.name));
        EXPECT_EQ(cat.exitCode, 0) << cat.err;
        EXPECT_EQ(cat.out, file.bytes) << file.name;
    }

    // From the disk, before the archive is added, and from the archive once it is.
    for (const TreeFile& file : files)
        EXPECT_EQ(ReadThroughPak(folder.Str() + "tree/" + file.path), file.bytes) << file.path;
    // The archive joins the pak layer of the test process and is not taken out again here. The
    // later tests work through the tool, which runs as a process of its own.
    ASSERT_TRUE(GetPakPtr()->AddPakFile(archive)) << GetPakPtr()->GetErrorText();
    // With the loose files gone, the reads below can only be served from the archive.
    std::filesystem::remove_all(folder.Path() / "tree");
    for (const TreeFile& file : files)
        EXPECT_EQ(ReadThroughPak(file.name), file.bytes) << file.name;
}

TEST(HmPak, RefusesDamagedArchivesAndBadCommands)
{
    Testing::TempFolder folder;
    MakeTree(folder);
    const std::string archive = folder.Str() + "good.pak";
    ASSERT_EQ(RunPak(folder, "create " + Quoted(archive) + " " + Quoted(folder.Str() + "tree")).exitCode, 0);
    std::string bytes = Testing::TempFolder::Read(archive);
    // Ten bytes off the end leave the start of the archive intact, so the damage has to be found
    // by checking extents against the file size. Even list must refuse it, though it prints no
    // file contents.
    const std::string cut = folder.Write("cut.pak", bytes.substr(0, bytes.size() - 10)).string();
    const std::string junk = folder.Write("junk.pak", "not an archive at all").string();

    struct Case
    {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    // Exit code 1 goes with a well-formed command whose archive, entry or folder is no good; 2
    // goes with a command line that makes no sense, whatever it names. That is why unpack fails
    // with 2 although good.pak is valid.
    const Case cases[] = {
        {"list " + Quoted(cut), 1, "reaches past the end"},
        {"cat " + Quoted(cut) + " readme.txt", 1, "reaches past the end"},
        {"list " + Quoted(junk), 1, "Not a pak archive"},
        {"list " + Quoted(folder.Str() + "missing.pak"), 1, "Unable to open archive"},
        {"cat " + Quoted(archive) + " absent.txt", 1, "no entry absent.txt"},
        {"create " + Quoted(folder.Str() + "x.pak") + " " + Quoted(folder.Str() + "nowhere"), 1,
         "not a folder"},
        {"", 2, "usage"},
        {"list", 2, "usage"},
        {"unpack " + Quoted(archive), 2, "usage"},
    };
    for (const Case& c : cases)
    {
        ToolRun run = RunPak(folder, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
        // Errors must stay off stdout, or a caller of cat would take the message for file
        // contents.
        EXPECT_TRUE(run.out.empty()) << c.arguments;
    }
}

// A named pipe blocks whoever reads it until something writes to it: the tools refuse it as an
// archive and skip it in a folder they pack.
TEST(HmPak, NamedPipesAreRefusedOrSkipped)
{
    Testing::TempFolder folder;
    std::vector<TreeFile> files = MakeTree(folder);
    const std::string pipe = folder.Str() + "pipe.pak";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& arguments : {"list " + Quoted(pipe), "cat " + Quoted(pipe) + " readme.txt"})
    {
        ToolRun run = RunPak(folder, arguments);
        EXPECT_EQ(run.exitCode, 1) << arguments;
        EXPECT_NE(run.err.find("not a plain file: " + pipe), std::string::npos)
            << arguments << ": " << run.err;
    }

    const std::string inTree = folder.Str() + "tree/Data/queue";
    // Inside a tree a pipe is no reason to fail: the run still ends with 0, names the pipe on
    // stderr and packs the other files.
    ASSERT_EQ(::mkfifo(inTree.c_str(), 0600), 0);
    const std::string archive = folder.Str() + "packed.pak";
    ToolRun created = RunPak(folder, "create " + Quoted(archive) + " " + Quoted(folder.Str() + "tree"));
    ASSERT_EQ(created.exitCode, 0) << created.err;
    EXPECT_NE(created.err.find("skipped"), std::string::npos) << created.err;
    EXPECT_NE(created.err.find("queue: not a plain file"), std::string::npos) << created.err;
    ToolRun listed = RunPak(folder, "list " + Quoted(archive));
    EXPECT_EQ(listed.out.find("queue"), std::string::npos) << listed.out;
    for (const TreeFile& file : files)
        EXPECT_NE(listed.out.find(file.name + "\t"), std::string::npos) << file.name;
}

// Names the archive lookup takes for one another would leave all but one of them unreadable.
TEST(HmPak, NamesTheLookupTakesForOneRefuseTheTree)
{
    // Two files that can exist side by side on disk, and the archive names expected in the
    // message. Each path also serves as its file's contents.
    struct Case
    {
        const char* what;
        std::vector<std::string> paths;
        std::string first;
        std::string second;
    };
    // The first pair differs only in letter case. In the second, one file is pic.png in the folder
    // Data and the other lies at the top of the tree with a backslash in its name; both turn into
    // Data\pic.png. This needs a case-sensitive file system that allows backslashes in names.
    const Case cases[] = {
        {"case", {"Data/Foo.png", "Data/foo.PNG"}, "Data\\Foo.png", "Data\\foo.PNG"},
        {"separator", {"Data/pic.png", "Data\\pic.png"}, "Data\\pic.png", "Data\\pic.png"},
    };
    for (const Case& c : cases)
    {
        // A new folder for each case keeps the files of one pair out of the next tree.
        Testing::TempFolder folder;
        for (const std::string& path : c.paths)
            folder.Write("tree/" + path, path);
        const std::string archive = folder.Str() + "packed.pak";
        ToolRun run = RunPak(folder, "create " + Quoted(archive) + " " + Quoted(folder.Str() + "tree"));
        EXPECT_EQ(run.exitCode, 1) << c.what;
        EXPECT_NE(run.err.find("are one name to the archive lookup"), std::string::npos) << c.what << run.err;
        EXPECT_NE(run.err.find(c.first), std::string::npos) << c.what << run.err;
        EXPECT_NE(run.err.find(c.second), std::string::npos) << c.what << run.err;
        // The refusal must not leave a partial archive behind.
        EXPECT_FALSE(std::filesystem::exists(archive)) << c.what;
    }
}

TEST(HmPak, LinksArePackedOnlyWhileTheyStayInsideTheFolder)
{
    namespace fs = std::filesystem;
    Testing::TempFolder folder;
    folder.Write("tree/real/sprite.png", "sprite");
    folder.Write("secret.txt", "not to be packed");
    // Relative link targets are resolved from the folder that holds the link, so "real" here means
    // tree/real.
    fs::create_directory_symlink("real", folder.Path() / "tree/alias");
    fs::create_symlink("real/sprite.png", folder.Path() / "tree/copy.png");
    const std::string archive = folder.Str() + "packed.pak";
    const std::string tree = Quoted(folder.Str() + "tree");
    ToolRun inside = RunPak(folder, "create " + Quoted(archive) + " " + tree);
    ASSERT_EQ(inside.exitCode, 0) << inside.err;
    ToolRun listed = RunPak(folder, "list " + Quoted(archive));
    // Links are followed, not stored as links: the same 6 bytes of "sprite" are listed under the
    // real path and under both link names.
    for (const char* name : {"real\\sprite.png\t6", "alias\\sprite.png\t6", "copy.png\t6"})
        EXPECT_NE(listed.out.find(name), std::string::npos) << name << " in " << listed.out;

    const std::string outsideArchive = folder.Str() + "outside.pak";
    // From tree/ this target leads to secret.txt beside the tree. Unlike a pipe, such a link stops
    // the whole run.
    fs::create_symlink("../secret.txt", folder.Path() / "tree/leak.txt");
    ToolRun outside = RunPak(folder, "create " + Quoted(outsideArchive) + " " + tree);
    EXPECT_EQ(outside.exitCode, 1);
    EXPECT_NE(outside.err.find("leak.txt leads outside the packed folder"), std::string::npos) << outside.err;
    EXPECT_FALSE(fs::exists(outsideArchive));
    // The link has to go before the next run, which would otherwise have two reasons to fail.
    fs::remove(folder.Path() / "tree/leak.txt");

    // The target is tree itself, which holds real, so following the link would give
    // real/up/real/up without end.
    fs::create_directory_symlink("..", folder.Path() / "tree/real/up");
    ToolRun loop = RunPak(folder, "create " + Quoted(outsideArchive) + " " + tree);
    EXPECT_EQ(loop.exitCode, 1);
    EXPECT_NE(loop.err.find("leads back into a folder that holds it"), std::string::npos) << loop.err;
}

// An archive whose directory holds a name no lookup reaches is listed without it, with a message.
TEST(HmPak, UnreachableEntriesAreLeftOutWithAMessage)
{
    Testing::TempFolder folder;
    MakeTree(folder);
    const std::string archive = folder.Str() + "packed.pak";
    ASSERT_EQ(RunPak(folder, "create " + Quoted(archive) + " " + Quoted(folder.Str() + "tree")).exitCode, 0);
    // "readme.txt" becomes "../dme.txt" in the plain bytes, the data left as it is.
    std::string bytes = Testing::TempFolder::Read(archive);
    // Names are stored with each byte XORed with kScramble. XOR undoes itself, so one helper
    // serves both to find the stored name and to write the new one.
    auto scrambled = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(c ^ PakFormat::kScramble);
        return text;
    };
    const std::size_t at = bytes.find(scrambled("readme.txt"));
    ASSERT_NE(at, std::string::npos);
    // Both names are 10 characters long, so no byte after them moves and the sizes and positions
    // in the directory still hold.
    bytes.replace(at, 10, scrambled("../dme.txt"));
    const std::string damaged = folder.Write("odd.pak", bytes).string();

    ToolRun listed = RunPak(folder, "list " + Quoted(damaged));
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.err.find("Left out entry '../dme.txt'"), std::string::npos) << listed.err;
    // "dme.txt" is the tail of both the old and the new name, so this rules out the entry under
    // either.
    EXPECT_EQ(listed.out.find("dme.txt"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("properties\\strings.xml"), std::string::npos) << listed.out;
}

} // namespace
