// The report built from a capture: its exception line, the application's lines, the logical
// addresses and their map-file lines, the clipboard before the rewriting, crash.txt, and the
// crash record that ends a recorded demo.
#include "crashreport/CrashReporter.h"
#include "crashreport/MapFileWriter.h"
#include "framework/files/Buffer.h"
#include "platform/crash/DwarfLines.h"
#include "platform/crash/ElfImage.h"
#include "platform/window/Clipboard.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

// WholeReportTest places its fault one byte into this function, so the finished report has to name
// it with +0x1. Without noinline a call could be folded into its caller, and the code at that
// address would no longer stand for all of it.
__attribute__((noinline)) int MarkedFunction(int value)
{
    return value * 3 + 1;
}

// No module list is filled in, so the address belongs to no module and its logical address comes
// out as 0000:00000000. The application part is left unset too; the test without an application
// relies on that.
CrashCapture::Fault BareFault(std::uint32_t code)
{
    CrashCapture::Fault fault;
    fault.record.ExceptionCode = code;
    fault.record.ExceptionAddress = 0xDEADBEEF;
    fault.threadId = 0x1F;
    return fault;
}

// Runs in a scratch folder, where crash.txt lands.
class InScratchFolder
{
public:
    // The old folder is stored before the body changes it. Declare this object after the
    // TempFolder it enters: it is then destroyed first, and the process has left the folder before
    // the folder object goes.
    explicit InScratchFolder(const std::filesystem::path& folder) : mBack(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InScratchFolder() { std::filesystem::current_path(mBack); }

private:
    std::filesystem::path mBack;
};

// Gives an empty string both when the clipboard cannot be opened and when it holds no text. The
// text is copied into the string before the clipboard is closed.
std::string ClipboardText()
{
    std::string text;
    if (Platform::OpenClipboard(nullptr))
    {
        if (Platform::HANDLE data = Platform::GetClipboardData(Platform::CF_TEXT))
            text = static_cast<const char*>(Platform::GlobalLock(data));
        Platform::CloseClipboard();
    }
    return text;
}

// The assertion returns from this helper alone, so the calling test runs on after a failure here.
// One byte more than the text is copied, because ClipboardText reads up to the terminating zero.
// The block is handed to the clipboard and not freed here.
void SetClipboardText(const std::string& text)
{
    ASSERT_TRUE(Platform::OpenClipboard(nullptr));
    Platform::EmptyClipboard();
    Platform::HANDLE data = Platform::GlobalAlloc(Platform::GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(Platform::GlobalLock(data), text.c_str(), text.size() + 1);
    Platform::GlobalUnlock(data);
    Platform::SetClipboardData(Platform::CF_TEXT, data);
    Platform::CloseClipboard();
}

TEST(CrashReportTest, ExceptionLineNamesTheCodeOrCallsItUnknown)
{
    struct Case
    {
        std::uint32_t code;
        const char* line;
    };
    // The code is printed without padding, so zero gives 0x0, while the address is filled up to
    // sixteen digits. A code without a name changes the opening words too, from "Exception: name"
    // to "Unknown exception:".
    const Case cases[] = {
        {0xC0000005,
         "Exception: Access Violation (code 0xc0000005) at address 00000000DEADBEEF in thread 1F\r\n"},
        {0xE06D7363, "Unknown exception: (code 0xe06d7363) at address 00000000DEADBEEF in thread 1F\r\n"},
        {0xC000008E,
         "Exception: Divide by Zero (code 0xc000008e) at address 00000000DEADBEEF in thread 1F\r\n"},
        {0x00000000, "Exception: Wait 0 (code 0x0) at address 00000000DEADBEEF in thread 1F\r\n"},
        {0xC00000FD,
         "Exception: Stack Overflow (code 0xc00000fd) at address 00000000DEADBEEF in thread 1F\r\n"},
    };
    for (const Case& c : cases)
    {
        std::string title;
        const std::string report = CrashReporter::BuildReport(BareFault(c.code), title);
        // Compares just the start of the report, as long as the expected line. The next check
        // begins where this one ends, so nothing can stand between the exception line and the
        // module line.
        EXPECT_EQ(report.substr(0, std::strlen(c.line)), c.line);
        // An address in no module.
        const std::string module = "Module: \r\nLogical Address: 0000:00000000\r\n\r\n";
        EXPECT_EQ(report.substr(std::strlen(c.line), module.size()), module);
        // The title carries the logical address, not the raw 0xDEADBEEF.
        EXPECT_EQ(title, "Exception at 0000:00000000");
    }
    // The faults above were temporaries and are gone by now. Clearing the shared pointer keeps
    // later tests from reaching one through it.
    CrashReporter::fault = nullptr;
}

TEST(CrashReportTest, WithoutApplicationTheSystemLineEndsTheReport)
{
    std::string title;
    CrashCapture::Fault fault = BareFault(0xC0000005);
    const std::string report = CrashReporter::BuildReport(fault, title);
    // The last blank line of the report; the system line is what follows it.
    const std::size_t system = report.rfind("\r\n\r\n");
    ASSERT_NE(system, std::string::npos);
    // Both searches start at the same place, so they agree when the first "Ver: " has a space
    // before it, with a system name in front.
    EXPECT_EQ(report.find(" Ver: ", system), report.find("Ver: ", system) - 1);
    // The first line end after the blank line is also the last two characters of the report, so
    // the closing block is a single line.
    EXPECT_EQ(report.find("\r\n", system + 4), report.size() - 2) << report;
    EXPECT_EQ(report.find("SDL Ver: "), std::string::npos);

    fault.hasApplication = true;
    fault.application.productName = "Hollowmere";
    fault.application.productVersion = "1.0";
    fault.application.timeLoaded = 1000;
    // Loaded at 1000 ms and crashed at 3,666,000 ms: the difference of 3,665 seconds is one hour,
    // one minute and five seconds, printed as 01:01:05.
    fault.tick = 1000 + (3600 + 60 + 5) * 1000;
    fault.application.primaryThreadId = 0xABC;
    const std::string withApp = CrashReporter::BuildReport(fault, title);
    EXPECT_NE(withApp.find("\r\nSDL Ver: "), std::string::npos);
    EXPECT_NE(withApp.find("\r\n\r\nProduct: Hollowmere\r\nVersion: 1.0\r\nTime Loaded: 01:01:05\r\n"
                           "Fullscreen: No\r\nPrimary ThreadId: ABC\r\n"),
              std::string::npos)
        << withApp;
    CrashReporter::fault = nullptr;
}

// Each digit is weighted by its place in the whole text, before it is known whether the rest is
// valid. "12G4" therefore keeps 1 * 0x1000 + 2 * 0x100 = 0x1200 when it stops at the G, and
// "000F:" keeps the F in the second place from the right, 0xF0.
TEST(CrashReportTest, HexToIntKeepsTheSumUpToTheFirstBadDigit)
{
    struct Case
    {
        const char* text;
        bool ok;
        std::uint32_t value;
    };
    const Case cases[] = {{"", true, 0},        {"1A", true, 0x1A},           {"ff", true, 0xFF},
                          {"00C0", true, 0xC0}, {"0010BEEF", true, 0x10BEEF}, {"12G4", false, 0x1200},
                          {" 001", false, 0},   {"000F:", false, 0xF0}};
    for (const Case& c : cases)
    {
        // A start value that no case expects, so a call that leaves the result unwritten shows up,
        // also for the empty text and for a bad first digit.
        std::uint32_t value = 99;
        EXPECT_EQ(CrashReporter::HexToInt(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// Both kinds of slash count, whichever comes last. Without one the whole text is the name, and a
// slash at the very end leaves an empty name.
TEST(CrashReportTest, FileNameIsThePartAfterTheLastSeparator)
{
    EXPECT_EQ(CrashReporter::GetFileName("C:\\games\\hollowmere.exe"), "hollowmere.exe");
    EXPECT_EQ(CrashReporter::GetFileName("/usr/lib/libc.so.6"), "libc.so.6");
    EXPECT_EQ(CrashReporter::GetFileName("mixed/path\\name"), "name");
    EXPECT_EQ(CrashReporter::GetFileName("mixed\\path/name"), "name");
    EXPECT_EQ(CrashReporter::GetFileName("plain"), "plain");
    EXPECT_EQ(CrashReporter::GetFileName("folder/"), "");
}

// A map of the linker's text form, made by hand: two sections with symbols, a third without,
// and a line block of six entries, of which only the first four stand on a full line.
const char* const kHandMap =
    " test\r\n"
    "\r\n"
    " Build id is 0a0b\r\n"
    "\r\n"
    "  Address         Publics by Value              Rva+Base       Lib:Object\r\n"
    "\r\n"
    " 0001:00000100       _ZN5Level6UpdateEv  0000000000001100 f   level.o\r\n"
    " 0001:00000200       _ZN5Level4DrawEv  0000000000001200 f   level.o\r\n"
    " 0001:00000300       sym_0001:00000100  0000000000001300 f   level.o\r\n"
    " 0002:00000010       _ZN4Shop4OpenEv  0000000000002010 f   shop.o\r\n"
    "\r\n"
    "Line numbers for level.o(C:\\src\\Level.cpp) segment .text\r\n"
    "\r\n"
    "    10 0001:00000100    11 0001:00000108    12 0001:00000110    13 0001:00000118\r\n"
    "    14 0001:00000120    15 0001:00000128\r\n"
    "\r\n"
    "Line numbers for shop.o(/src/Shop.cpp) segment .text\r\n"
    "\r\n"
    "     3 0002:00000000     4 0002:00000004     5 0002:00000008     6 0002:0000000C\r\n";

// Runs the map reader over a map held in memory and returns the rewritten copy. The default build
// id is the one in kHandMap; pass another to have the map turned down.
std::string Rewrite(const std::string& report, const char* map = kHandMap, const char* buildId = "0a0b")
{
    // Pairs of section and offset that count as the program's own. 0002:00000004 and 0003:00000010
    // are listed on purpose, so that when they stay unchanged it is for want of a symbol.
    // 0001:00000208 is left out on purpose.
    CrashReporter::programAddresses = {{1, 0x200}, {1, 0x210}, {1, 0x124}, {1, 0x300}, {2, 0x4}, {3, 0x10}};
    std::string text = report;
    // The cast drops const because fmemopen takes a plain pointer; the stream is opened for
    // reading, so the literal is not written to.
    std::FILE* file = fmemopen(const_cast<char*>(map), std::strlen(map), "rb");
    CrashReporter::ReadMapFile(file, buildId, text);
    std::fclose(file);
    return text;
}

TEST(MapFileTest, LogicalAddressesBecomeSymbolsAndSourceLines)
{
    struct Case
    {
        const char* address;
        const char* becomes;
    };
    const Case cases[] = {
        // Exactly at a symbol: its bare name; then the nearest line at or before it.
        {"0001:00000200", "Level::Draw()\r\n    C:\\src\\Level.cpp line 13 +0xE8"},
        {"0001:00000210", "Level::Draw()+0x10\r\n    C:\\src\\Level.cpp line 13 +0xF8"},
        // The entries after the fourth of the block stood on a short line, which is not read.
        {"0001:00000124", "Level::Update()+0x24\r\n    C:\\src\\Level.cpp line 13 +0xC"},
        // No symbol at or before it in its section: unchanged, though lines of that section exist.
        {"0002:00000004", "0002:00000004"},
        {"0003:00000010", "0003:00000010"},
        // Not among the program's own addresses: another module's, left as it is.
        {"0001:00000208", "0001:00000208"},
    };
    for (const Case& c : cases)
    {
        const std::string report = std::string("Logical Address: ") + c.address + "\r\n\r\n";
        EXPECT_EQ(Rewrite(report), std::string("Logical Address: ") + c.becomes + "\r\n\r\n") << c.address;
    }
}

// The address is exactly that of the symbol, so no offset follows the name. The nearest line read
// is 13 at 0x118, and 0x300 - 0x118 = 0x1E8. The words on both sides of the address stay in place.
TEST(MapFileTest, InsertedTextIsNeverRewrittenAgain)
{
    // The symbol's own name reads like a logical address of the program.
    EXPECT_EQ(Rewrite("at 0001:00000300 here"),
              "at sym_0001:00000100\r\n    C:\\src\\Level.cpp line 13 +0x1E8 here");
}

TEST(MapFileTest, OtherTextAndMapsOfOtherBuildsLeaveTheReportAlone)
{
    // Registers and times hold colons and digits as well, but not in the form of a logical
    // address. The last line does have that form and must be the one that changes.
    const std::string report = "RAX:0000000000000200 CS:0033 SS:002B\r\nTime Loaded: 00:01:05\r\n"
                               "Logical Address: 0001:00000200\r\n";
    EXPECT_EQ(Rewrite(report, kHandMap, "0a0c"), report);
    const std::string rewritten = Rewrite(report);
    EXPECT_EQ(rewritten.substr(0, rewritten.find("Logical")), report.substr(0, report.find("Logical")));
    EXPECT_NE(rewritten.find("Logical Address: Level::Draw()\r\n"), std::string::npos);
    // A map without its build id line is nobody's.
    std::string anonymous = kHandMap;
    // Removes the line with its line end, so the rest of the map keeps its form. The call below
    // still asks for 0a0b, and a missing id is treated like a wrong one.
    anonymous.erase(anonymous.find(" Build id is"), std::strlen(" Build id is 0a0b\r\n"));
    EXPECT_EQ(Rewrite(report, anonymous.c_str()), report);
}

TEST(MapFileTest, OneOverlongLineEndsTheReading)
{
    std::string map = kHandMap;
    const std::size_t lines = map.find("Line numbers for level.o");
    // Put between the symbols and the first line block, so the result shows where reading stopped:
    // 0x210 - 0x200 = 0x10 is still found, but no source line follows.
    map.insert(lines, std::string(5000, 'x') + "\r\n");
    // The symbols before it are kept, the line numbers after it are not.
    EXPECT_EQ(Rewrite("0001:00000210", map.c_str()), "Level::Draw()+0x10");
}

TEST(CrashFileTest, IsTheReportAndALineEndWrittenThroughATemporaryFile)
{
    Testing::TempFolder folder;
    InScratchFolder here(folder.Path());
    CrashReporter::WriteCrashFile("first\r\nsecond\r\n");
    EXPECT_EQ(Testing::TempFolder::Read(folder.Path() / "crash.txt"), "first\r\nsecond\r\n\r\n");
    // A second crash replaces the file and does not append to it.
    CrashReporter::WriteCrashFile("again\r\n");
    EXPECT_EQ(Testing::TempFolder::Read(folder.Path() / "crash.txt"), "again\r\n\r\n");
    // One entry in the folder means that the temporary file has become crash.txt and no second
    // file remains.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++files;
    EXPECT_EQ(files, 1);

    // Where it cannot be written nothing is said, and nothing is left behind.
    std::filesystem::remove(folder.Path() / "crash.txt");
    // A folder of the same name stands where the file should go, which makes the write fail even
    // for a user with full rights.
    std::filesystem::create_directory(folder.Path() / "crash.txt");
    CrashReporter::WriteCrashFile("lost\r\n");
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path() / "crash.txt"));
    // The one entry left is the folder itself, so the temporary file was removed after the
    // failure.
    files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++files;
    EXPECT_EQ(files, 1);
}

// A record gives the updates since the one before it in four bits, so at most 15, and longer gaps
// are bridged by fillers. Here 40 - 2 = 38 = 15 + 15 + 8.
TEST(CrashDemoTest, RecordedDemoEndsWithTheCrashRecordAtTheCrashTime)
{
    CrashCapture::Demo demo;
    demo.fileName = "crashed.dmo";
    // Three bits of the single byte are in use, so the new records start in the middle of a byte,
    // straight after the value 5.
    demo.bitLength = 3;
    demo.bytes = {0x05};
    demo.nextRecordTime = 2;
    demo.updateCount = 40;
    Vesk::Buffer records;
    // The demo file itself is the demo recorder's to write.
    EXPECT_FALSE(CrashReporter::EndDemoWithCrashRecord(demo, records));
    records.RewindRead();
    EXPECT_EQ(records.ReadNumBits(3, false), 5);
    // 38 updates: two filler records of 15, then 8, then the crash record.
    for (int filler = 0; filler < 2; ++filler)
    {
        EXPECT_EQ(records.ReadNumBits(4, false), 15);
        EXPECT_EQ(records.ReadNumBits(1, false), 0);
        EXPECT_EQ(records.ReadNumBits(5, false), 31);
    }
    EXPECT_EQ(records.ReadNumBits(4, false), 8);
    EXPECT_EQ(records.ReadNumBits(1, false), 0);
    EXPECT_EQ(records.ReadNumBits(5, false), 31);
    // The 3 bits recorded before, then three records of 4 + 1 + 5 bits: 33 in all, with no padding
    // up to a full byte.
    EXPECT_EQ(records.GetBitLength(), 3 + 3 * 10);
}

// A fault in this very program, reported in full: its file linked into a scratch folder with
// its map beside it, and its memory map pointing there.
class WholeReportTest : public ::testing::Test
{
protected:
    // The order matters: the link must exist before its image is loaded, and the image supplies
    // both the map and the build id. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        // readlink adds no terminating zero; the zeroed array and the one byte held back supply
        // it.
        char self[4096] = {};
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
        mProgram = mFolder.Path() / "program";
        std::error_code error;
        // A hard link cannot cross file systems, so a scratch folder on another one gets a copy
        // instead.
        std::filesystem::create_hard_link(self, mProgram, error);
        if (error)
            std::filesystem::copy_file(self, mProgram);
        Platform::ElfImage image;
        std::string reason;
        ASSERT_TRUE(image.LoadFile(mProgram, reason)) << reason;
        std::vector<Platform::LineRow> rows;
        Platform::ReadLineRows(image, rows, reason);
        // The stream is a temporary and closes at the end of this statement, so the map is fully
        // on disk before the reporter looks for it.
        std::ofstream(mProgram.string() + ".map", std::ios::binary) << MakeMapFile("program", image, rows);

        std::ifstream maps("/proc/self/maps");
        std::ostringstream text;
        text << maps.rdbuf();
        mFault.modules = text.str();
        // The program is mapped in several pieces, each with its own line, so every mention of its
        // path is replaced. The memory ranges stay the real ones, and the address of
        // MarkedFunction still falls inside them.
        for (std::size_t at = mFault.modules.find(self); at != std::string::npos;
             at = mFault.modules.find(self, at))
            mFault.modules.replace(at, std::strlen(self), mProgram.string());
        mFault.programPath = mProgram.string();
        // The id comes from the same image as the map. With another one the map would be turned
        // down and no symbol would appear.
        mFault.buildId = image.BuildId();
        mFault.record.ExceptionCode = 0xC0000005;
        mFault.record.ExceptionAddress = reinterpret_cast<std::uintptr_t>(&MarkedFunction) + 1;
        mFault.context.Rip = mFault.record.ExceptionAddress;
        mFault.hasApplication = true;
        mFault.application.productName = "Hollowmere";
    }

    // Belongs to the fixture, so it outlives the InScratchFolder that each test body makes inside
    // it.
    Testing::TempFolder mFolder;
    std::filesystem::path mProgram;
    CrashCapture::Fault mFault;
};

// The same report is looked at in two states: the clipboard copy still has the bare logical
// address, while crash.txt has the function name and source line in its place.
TEST_F(WholeReportTest, ClipboardHoldsTheReportBeforeTheMapLinesAndTheFileAfter)
{
    SetClipboardText("before");
    InScratchFolder here(mFolder.Path());
    CrashReporter::OnException(mFault);

    const std::string clipboard = ClipboardText();
    const std::string file = Testing::TempFolder::Read(mFolder.Path() / "crash.txt");
    // A search backwards that may not go past position 0 asks whether the text begins with these
    // words.
    EXPECT_EQ(clipboard.rfind("Exception: Access Violation", 0), 0u) << clipboard;
    EXPECT_NE(clipboard.find("Module: program\r\nLogical Address: "), std::string::npos);
    EXPECT_EQ(clipboard.find("MarkedFunction"), std::string::npos) << clipboard;
    EXPECT_NE(file.find("Logical Address: (anonymous namespace)::MarkedFunction(int)+0x1\r\n    "),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("CrashReportTests.cpp line "), std::string::npos);
    // The crash window shows, and keeps as the error text, the rewritten report.
    EXPECT_EQ(CrashReporter::errorText + "\r\n", file);
    EXPECT_EQ(CrashReporter::errorTitle.rfind("Exception at ", 0), 0u);
}

TEST_F(WholeReportTest, WithoutApplicationNothingGoesToTheClipboard)
{
    mFault.hasApplication = false;
    SetClipboardText("before");
    InScratchFolder here(mFolder.Path());
    CrashReporter::OnException(mFault);
    EXPECT_EQ(ClipboardText(), "before");
    // The missing application stops the clipboard copy alone; the file is still written, with its
    // symbols filled in.
    EXPECT_NE(Testing::TempFolder::Read(mFolder.Path() / "crash.txt").find("MarkedFunction"),
              std::string::npos);
}

TEST_F(WholeReportTest, PlayingBackADemoLeavesTheClipboardAlone)
{
    mFault.application.playingDemo = true;
    SetClipboardText("before");
    InScratchFolder here(mFolder.Path());
    CrashReporter::OnException(mFault);
    EXPECT_EQ(ClipboardText(), "before");
}

} // namespace

namespace
{

// What each map turns the report into is left open, since the fixtures differ; the reader has to
// come back from every one with some report left.
TEST(MapFileFixturesTest, MalformedMapsRewriteSafely)
{
    const std::filesystem::path folder =
        std::filesystem::path(HM_SOURCE_DIR) / "crashreport/tests/fixtures/map";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string map = bytes.str();
        // Includes the largest 32-bit offset, where adding to an address would wrap around. The
        // report ends in a cut-off address, so a match must not run past the end of the text.
        CrashReporter::programAddresses = {{1, 0x100}, {1, 0x108}, {1, 0x300}, {1, 0xFFFFFFFF}};
        std::string report = "Logical Address: 0001:00000108\r\n0001:00000300 0001:FFFFFFFF 0001:0000";
        // Uses the true size and not strlen, as a broken map may hold zero bytes.
        std::FILE* file = fmemopen(const_cast<char*>(map.data()), map.size(), "rb");
        ASSERT_NE(file, nullptr);
        CrashReporter::ReadMapFile(file, "0a0b", report);
        std::fclose(file);
        EXPECT_FALSE(report.empty()) << entry.path();
        ++files;
    }
    // An empty folder would pass the loop without checking anything.
    EXPECT_GT(files, 0);
}

} // namespace
