// The file-system wrapper on a scratch folder: path pairs, existence tests, folder making and
// the text-file writers with their replace-on-close, whichever close lands the file.
#include "engine/core/FileSystem.h"
#include "platform/files/Files.h"
#include "testing/FileSizeLimit.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>

namespace
{

using Platform::HANDLE;
using Platform::INVALID_HANDLE_VALUE;

// GoogleTest builds a new fixture for each test, so every test starts with its own scratch folder.
// Path gives the form that goes through the wrapper, Native the standard library's path, used to
// look at the disk without the code under test.
class FileSystemTest : public ::testing::Test
{
protected:
    // A program path below the scratch folder.
    String Path(const String& relative) const { return WidenString(temp.Str()) + relative; }
    std::filesystem::path Native(const std::string& relative) const { return temp.Path() / relative; }

    // Writes the lines through the wrapper and closes the file.
    bool WriteLines(const String& path, std::initializer_list<String> lines)
    {
        HANDLE file = INVALID_HANDLE_VALUE;
        OpenFileForWrite(path, file);
        for (const String& line : lines)
            WriteFileLine(file, line);
        return CloseFileHandle(file);
    }

    // Whether writing the line throws the engine's failure signal.
    static bool WriteFails(HANDLE file, const String& line)
    {
        try
        {
            WriteFileLine(file, line);
        }
        catch (int code)
        {
            // Only the integer 0 is the engine's failure signal; another integer counts as no
            // proper failure, and another exception type is not caught here.
            return code == 0;
        }
        return false;
    }

    // The entries of a folder below the scratch folder.
    int FilesIn(const std::string& relative) const
    {
        // Counts files and folders alike, one level deep; directory_iterator leaves out the "."
        // and ".." entries.
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(Native(relative)))
        {
            (void)entry;
            ++files;
        }
        return files;
    }

    Testing::TempFolder temp;
};


TEST_F(FileSystemTest, PathPairs)
{
    String current = GetCurrentFolder();
    EXPECT_EQ(current, WidenString(std::filesystem::current_path().string()));

    // Each row gives the input, then the path expected with at most one trailing backslash
    // removed, then the full path. The current folder goes in front unless the input begins with a
    // slash, a backslash or a drive with its backslash.
    struct Case
    {
        String given, path, full;
    } cases[] = {
        {u"C:\\Games\\Save\\", u"C:\\Games\\Save", u"C:\\Games\\Save"},
        {u"save", u"save", current + u"\\save"},
        {u"save\\\\", u"save\\", current + u"\\save\\"}, // one backslash at most is removed
        {u"C:", u"C:", current + u"\\C:"},               // a bare drive is not absolute
        {u"/data/save\\", u"/data/save", u"/data/save"},
        {u"\\data", u"\\data", u"\\data"},
    };
    for (const Case& c : cases)
    {
        PathPair pair = MakePathPair(c.given);
        // The input is printed as narrow text so that a failure names its row.
        EXPECT_EQ(pair.path, c.path) << NarrowString(c.given);
        EXPECT_EQ(pair.fullPath, c.full) << NarrowString(c.given);
    }
    EXPECT_EQ(CurrentPathPair().fullPath, current);

    EXPECT_EQ(AbsolutePath(u"\"C:\\Program Files\\Game\""), u"C:\\Program Files\\Game");
    // Leading quotes are removed even when there are two of them and no closing one.
    EXPECT_EQ(AbsolutePath(u"\"\"D:\\x"), u"D:\\x");
    // A bare drive stays as it is here, whereas MakePathPair above puts the current folder in
    // front of it.
    EXPECT_EQ(AbsolutePath(u"C:"), u"C:");
    EXPECT_EQ(AbsolutePath(u"save\\player1.xml"), current + u"\\save\\player1.xml");
}

TEST_F(FileSystemTest, FoldersAndFilesExist)
{
    temp.Write("file.txt", "x");
    std::filesystem::create_directories(Native("Empty"));

    // The folder on disk is "Empty": the lookup must ignore letter case and accept a trailing
    // backslash.
    EXPECT_TRUE(FolderExists(MakePathPair(Path(u"empty\\"))));
    EXPECT_TRUE(FolderExists(MakePathPair(WidenString(temp.Str()))));
    EXPECT_FALSE(FolderExists(MakePathPair(Path(u"missing"))));
    // An existing file is not a folder, and further down an existing folder is not a file.
    EXPECT_FALSE(FolderExists(MakePathPair(Path(u"file.txt"))));

    EXPECT_TRUE(FileExists(Path(u"FILE.txt")));
    EXPECT_FALSE(FileExists(Path(u"empty")));
    EXPECT_FALSE(FileExists(Path(u"missing.txt")));

    FindData found;
    HANDLE search = FindFirstEntry(Path(u"fil*"), found);
    // ASSERT ends the test here, so an invalid search handle never reaches FindClose.
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    Platform::FindClose(search);
    EXPECT_EQ(String(found.fileName), u"file.txt");
    // The file holds the single byte "x".
    EXPECT_EQ(found.sizeLow, 1u);
}

TEST_F(FileSystemTest, CreateFolderMakesOneLevel)
{
    // The parent "a" does not exist, and missing parents are not made along the way.
    EXPECT_FALSE(CreateFolder(Path(u"a\\b")));
    EXPECT_TRUE(CreateFolder(Path(u"Save")));
    // Differs from the existing "Save" only in letter case, so it counts as already there.
    EXPECT_FALSE(CreateFolder(Path(u"save")));
    EXPECT_TRUE(CreateFolder(Path(u"save\\\u00c9t\u00e9")));
    // The escaped bytes are the UTF-8 form of the two accented letters. The folder must sit inside
    // the existing "Save", although the call spelled it "save".
    EXPECT_TRUE(std::filesystem::is_directory(Native("Save/\xc3\x89t\xc3\xa9")));
    EXPECT_TRUE(FolderExists(MakePathPair(Path(u"SAVE\\\u00c9t\u00e9"))));
}

TEST_F(FileSystemTest, LinesAreWrittenAsUtf8WithCarriageReturns)
{
    // An empty line still writes its line ending, so the file holds two bytes.
    ASSERT_TRUE(WriteLines(Path(u"empty.txt"), {u""}));
    EXPECT_EQ(Testing::TempFolder::Read(Native("empty.txt")), "\r\n");

    ASSERT_TRUE(WriteLines(Path(u"player.xml"), {u"<Player Name=\"Ann\u00e9\">", u"\t</Player>"}));
    EXPECT_EQ(Testing::TempFolder::Read(Native("player.xml")),
              "<Player Name=\"Ann\xc3\xa9\">\r\n\t</Player>\r\n");

    HANDLE file = INVALID_HANDLE_VALUE;
    OpenFileForWrite(Path(u"bytes.bin"), file);
    // Bytes, a single byte and a string go out with no line ending, unlike WriteFileLine.
    WriteFileBytes(file, "ab");
    WriteFileByte(file, 0);
    WriteFileString(file, u"c");
    EXPECT_TRUE(CloseFileHandle(file));
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseFileHandle(file)); // closing a closed handle does nothing
    // The length 4 is given because a std::string built from the literal alone would end at the
    // NUL after "ab".
    EXPECT_EQ(Testing::TempFolder::Read(Native("bytes.bin")), std::string("ab\0c", 4));
}

TEST_F(FileSystemTest, AnExistingFileIsReplacedWhenClosed)
{
    temp.Write("save/settings.xml", "old contents");
    HANDLE file = INVALID_HANDLE_VALUE;
    // The letter case differs from the file on disk in both folder and name; the write must still
    // replace that file and not make a second one.
    OpenFileForWrite(Path(u"Save\\Settings.XML"), file);
    WriteFileLine(file, u"new");
    // Until the file is closed the old one stays whole.
    EXPECT_EQ(Testing::TempFolder::Read(Native("save/settings.xml")), "old contents");
    EXPECT_TRUE(CloseFileHandle(file));
    EXPECT_EQ(Testing::TempFolder::Read(Native("save/settings.xml")), "new\r\n");

    // Opened and closed without a write: the file is emptied.
    ASSERT_TRUE(WriteLines(Path(u"save\\settings.xml"), {}));
    EXPECT_EQ(Testing::TempFolder::Read(Native("save/settings.xml")), "");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Native("save")))
    {
        (void)entry;
        ++files;
    }
    // One entry shows both that no temporary file remained and that the other spellings made no
    // file of their own.
    EXPECT_EQ(files, 1) << "a temporary file was left behind";
}

TEST_F(FileSystemTest, AFailedWriteKeepsTheOldFile)
{
    temp.Write("scores.xml", "nine good scores");
    HANDLE file = INVALID_HANDLE_VALUE;
    OpenFileForWrite(Path(u"scores.xml"), file);
    bool failed = false;
    {
        // The file being written runs out of room at once, as on a full disk.
        Testing::FileSizeLimit full(0);
        // The limit object is gone by the end of this block, so the close below runs without it:
        // its false has to come from the write that failed earlier.
        failed = WriteFails(file, u"a line that never reaches the disk");
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(CloseFileHandle(file));
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Testing::TempFolder::Read(Native("scores.xml")), "nine good scores");
    // The scratch folder holds scores.xml alone.
    EXPECT_EQ(FilesIn(""), 1) << "a temporary file was left behind";
}

// Whichever close the caller uses, the written file lands, or the close reports the failure.
TEST_F(FileSystemTest, APlainCloseHandleLandsTheWrittenFileToo)
{
    temp.Write("players.xml", "old players");
    HANDLE file = INVALID_HANDLE_VALUE;
    OpenFileForWrite(Path(u"players.xml"), file);
    WriteFileLine(file, u"new players");
    // Closes through the platform call instead of CloseFileHandle, so replacing the old file
    // cannot depend on the wrapper's own close.
    EXPECT_TRUE(Platform::CloseHandle(file));
    EXPECT_EQ(Testing::TempFolder::Read(Native("players.xml")), "new players\r\n");
    EXPECT_EQ(FilesIn(""), 1);

    OpenFileForWrite(Path(u"players.xml"), file);
    bool failed = false;
    {
        // The limit is above zero this time, so the failure must be noticed even if the start of
        // the line goes out.
        Testing::FileSizeLimit full(4);
        failed = WriteFails(file, u"a longer line than the disk takes");
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(Platform::CloseHandle(file));
    // The contents to keep are now those that the first half of the test put in place.
    EXPECT_EQ(Testing::TempFolder::Read(Native("players.xml")), "new players\r\n");
    EXPECT_EQ(FilesIn(""), 1) << "a temporary file was left behind";
}

TEST_F(FileSystemTest, AnAbandonedFileLeavesTheOldOneAndNoTemporary)
{
    temp.Write("player1.xml", "the old player");
    HANDLE file = INVALID_HANDLE_VALUE;
    OpenFileForWrite(Path(u"player1.xml"), file);
    // This write succeeds, so the old file survives because of the abandoning and not because of
    // an error.
    WriteFileLine(file, u"half of a new player");
    AbandonFileHandle(file);
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    AbandonFileHandle(file); // a closed handle does nothing
    EXPECT_EQ(Testing::TempFolder::Read(Native("player1.xml")), "the old player");
    EXPECT_FALSE(std::filesystem::exists(Native("player1.xml.tmp")));
}

TEST_F(FileSystemTest, OpeningWhereNoFileCanBeMadeFails)
{
    std::filesystem::create_directories(Native("folder"));
    // The first path lies in a folder that does not exist; the second names a folder where the
    // file should go.
    for (const String& path : {Path(u"missing\\file.txt"), Path(u"folder")})
    {
        // Starts as null, not as the invalid value, so the check below proves that
        // OpenFileForWrite set the handle before it threw.
        HANDLE file = nullptr;
        bool failed = false;
        try
        {
            OpenFileForWrite(path, file);
        }
        catch (int code)
        {
            failed = code == 0;
        }
        EXPECT_TRUE(failed) << NarrowString(path);
        EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    }
    // The failed open must not have removed or replaced the folder standing at that path.
    EXPECT_TRUE(std::filesystem::is_directory(Native("folder")));
}

TEST_F(FileSystemTest, DeleteAndMove)
{
    temp.Write("a.txt", "A");
    temp.Write("b.txt", "B");
    EXPECT_FALSE(MoveFileTo(Path(u"a.txt"), Path(u"b.txt"))); // an existing target fails
    // The source is named in another letter case. That it still exists, and that c.txt then reads
    // "A", shows that the refused move left a.txt alone.
    EXPECT_TRUE(MoveFileTo(Path(u"A.TXT"), Path(u"c.txt")));
    EXPECT_EQ(Testing::TempFolder::Read(Native("c.txt")), "A");
    EXPECT_TRUE(DeleteFileAt(Path(u"b.txt")));
    // The file is already gone, so a second delete reports failure.
    EXPECT_FALSE(DeleteFileAt(Path(u"b.txt")));
    EXPECT_FALSE(FileExists(Path(u"b.txt")));
}

} // namespace
