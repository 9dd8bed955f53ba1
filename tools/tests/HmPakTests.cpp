// hm-pak: a packed tree comes back byte for byte through the pak layer, from the archive and
// from the disk; listing and extracting; damaged archives and bad command lines.
#include "framework/files/PakInterface.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

struct ToolRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

ToolRun RunPak(const Testing::TempFolder& folder, const std::string& arguments)
{
    const std::string out = folder.Str() + "stdout.txt";
    const std::string err = folder.Str() + "stderr.txt";
    const std::string command =
        std::string(HM_BINARY_DIR "/bin/hm-pak ") + arguments + " >'" + out + "' 2>'" + err + "'";
    int status = std::system(command.c_str());
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Testing::TempFolder::Read(out);
    run.err = Testing::TempFolder::Read(err);
    return run;
}

std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

std::string ReadThroughPak(const std::string& name)
{
    PakFile* file = PakFOpen(name.c_str(), "rb");
    if (file == nullptr)
        return "<not opened>";
    std::string bytes;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = PakFRead(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.append(chunk, got);
    PakFClose(file);
    return bytes;
}

struct TreeFile
{
    std::string path; // as on disk, below the tree
    std::string name; // as stored in the archive
    std::string bytes;
};

std::vector<TreeFile> MakeTree(const Testing::TempFolder& folder)
{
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
    ASSERT_TRUE(GetPakPtr()->AddPakFile(archive)) << GetPakPtr()->GetErrorText();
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
    const std::string cut = folder.Write("cut.pak", bytes.substr(0, bytes.size() - 10)).string();
    const std::string junk = folder.Write("junk.pak", "not an archive at all").string();

    struct Case
    {
        std::string arguments;
        int exitCode;
        std::string message;
    };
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
        EXPECT_TRUE(run.out.empty()) << c.arguments;
    }
}

} // namespace
