// Programs that fault each way give one report each (in crash.txt, and on the headless crash
// window's standard error), naming the faulting function and its source line, and end by their
// signal. The program's map file is the only one read, and only when it carries the program's
// build id.
#include "crashreport/tests/support/CrashRun.h"
#include "framework/app/DemoFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using CrashTesting::BinaryFolder;
using CrashTesting::CrashRun;
using CrashTesting::LineOf;
using CrashTesting::RunInFolder;

// Runs a child program that faults in a chosen way inside a temporary folder, then checks what the
// run leaves behind: its signal, crash.txt, its standard error and, for a recorded run, the demo.
// The rows of kWays drive one parameterized test, while the other fixtures build on the same
// folder and Run helper to check the report's text and the choice of map file. Expected line
// numbers are looked up from marker texts in the child's source, so they follow edits to it.
const std::filesystem::path kChildSource =
    std::filesystem::path(HM_SOURCE_DIR) / "crashreport/tests/programs/CrashChild.cpp";

// The search goes on one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Accepts upper-case digits only. A range that runs past the end gives false, so callers can pass
// offsets into a report that was cut short.
bool IsHex(const std::string& text, std::size_t at, std::size_t count)
{
    if (at + count > text.size())
        return false;
    for (std::size_t i = at; i < at + count; ++i)
    {
        const char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// "Logical Address: " and a bare SSSS:OOOOOOOO, not rewritten.
bool HasBareLogicalAddress(const std::string& report)
{
    const std::string label = "Logical Address: ";
    const std::size_t at = report.find(label);
    if (at == std::string::npos)
        return false;
    // The address takes 13 characters: four digits, the colon at offset 4, eight digits from
    // offset 5, and the line end at offset 13. The order of the tests matters, as each one that
    // passes shows the text is long enough for the next. A function name in place of the address
    // fails at the digits.
    const std::size_t start = at + label.size();
    return IsHex(report, start, 4) && report[start + 4] == ':' && IsHex(report, start + 5, 8) &&
           report.compare(start + 13, 2, "\r\n") == 0;
}

// One way to fault and what its report must show.
struct Way
{
    // Passed to the child as its first argument, and also the source of the test's name.
    const char* name;
    int signal;
    // The report's opening text up to the address, which is left out because it is checked by
    // form, not by value.
    const char* exceptionLine;
    const char* function;
    // Text in the child's source that marks the faulting line.
    const char* marker;
};

// The abort and uncaught rows expect the "Unknown exception" wording with their own codes, though
// both end by SIGABRT. The two-threads row expects just what null-write does, so a second thread
// must not change the report.
const Way kWays[] = {
    {"null-write", SIGSEGV, "Exception: Access Violation (code 0xc0000005) at address ", "WriteThroughNull()",
     "fault: null-write"},
    {"divide", SIGFPE, "Exception: Integer Divide by Zero (code 0xc0000094) at address ", "DivideByZero()",
     "fault: divide"},
    {"illegal", SIGILL, "Exception: Illegal Instruction (code 0xc000001d) at address ",
     "RunIllegalInstruction()", "fault: illegal"},
    {"abort", SIGABRT, "Unknown exception: (code 0xe0000006) at address ", "main", "fault: abort"},
    {"thread-overflow", SIGSEGV, "Exception: Stack Overflow (code 0xc00000fd) at address ", "Recurse(int)",
     "fault: overflow"},
    {"two-threads", SIGSEGV, "Exception: Access Violation (code 0xc0000005) at address ",
     "WriteThroughNull()", "fault: null-write"},
    {"uncaught", SIGABRT, "Unknown exception: (code 0xe06d7363) at address ", "ThrowUncaught()",
     "fault: uncaught"},
};

class CrashChildTest : public ::testing::TestWithParam<Way>
{
protected:
    // An empty program path stands for the child in the build's folder. The run works in mFolder,
    // where the tests then look for the files it left.
    CrashRun Run(const std::vector<std::string>& arguments, const std::filesystem::path& program = {})
    {
        return RunInFolder(program.empty() ? BinaryFolder() / "hm-crash-child" : program, arguments,
                           mFolder.Path());
    }

    // GoogleTest makes a new fixture object for each test, so no test sees another's crash.txt or
    // demo.
    Testing::TempFolder mFolder;
};

TEST_P(CrashChildTest, GivesOneReportNamingTheFunctionAndLineAndEndsByItsSignal)
{
    const Way& way = GetParam();
    const CrashRun run = Run({way.name, "--app"});
    ASSERT_TRUE(run.signalled) << run.errors;
    EXPECT_EQ(run.signal, way.signal);
    ASSERT_TRUE(run.hasCrashFile) << run.errors;
    const std::string& report = run.crashFile;

    // rfind from position 0 can match only at the very start, so this is a prefix test: nothing
    // may come before the exception line.
    EXPECT_EQ(report.rfind(way.exceptionLine, 0), 0u) << report;
    // The address at this machine's width, the thread in hexadecimal.
    const std::size_t address = report.find(" at address ") + std::string(" at address ").size();
    EXPECT_TRUE(IsHex(report, address, 16)) << report;
    EXPECT_EQ(report.compare(address + 16, 11, " in thread "), 0) << report;
    // Sixteen address digits and the 11 characters of " in thread " put the thread's first digit
    // at offset 27.
    EXPECT_TRUE(IsHex(report, address + 27, 1));
    // The first letter is left off so that both "Exception: " and "Unknown exception: " match; a
    // second match would mean a second report in the file.
    EXPECT_EQ(Count(report, "xception: "), 1) << report;
    // The crash window ran once and was answered.
    EXPECT_EQ(Count(run.errors, "(answered: Close Now)"), 1) << run.errors;
    EXPECT_EQ(Count(run.errors, "An unexpected error has occured!"), 1);

    const int line = LineOf(kChildSource, way.marker);
    // Without a real line number the search below would look for a text that no report holds.
    ASSERT_GT(line, 0);
    EXPECT_NE(report.find(way.function), std::string::npos) << report;
    EXPECT_NE(report.find("CrashChild.cpp line " + std::to_string(line) + " "), std::string::npos)
        << "line " << line << " in\n"
        << report;
}

INSTANTIATE_TEST_SUITE_P(EachWay, CrashChildTest, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "null-write" becomes "null_write".
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Takes over the folder and Run for plain TEST_F tests. These have no parameter, so they must not
// call GetParam.
class CrashReportTextTest : public CrashChildTest
{
};

// A recorded run that faults leaves its demo, ended by the reporter at the fault's update; the
// demo played back reaches the same fault at the same update, through the recorded key.
TEST_F(CrashReportTextTest, ACrashDemoPlaysBackToTheFault)
{
    const CrashRun recorded = Run({"recorded-key"});
    ASSERT_TRUE(recorded.signalled) << recorded.errors;
    EXPECT_EQ(recorded.signal, SIGSEGV);
    EXPECT_NE(recorded.errors.find("fault at update 30\n"), std::string::npos) << recorded.errors;
    // Read before the playback, so that the last check can compare the file with what the
    // recording left.
    const std::string demo = CrashTesting::ReadFile(mFolder.Path() / "child.dmo");
    Vesk::DemoFileContents contents;
    std::string error;
    // The version given here is the one the child reports as its own, "Version: 7.1".
    ASSERT_TRUE(Vesk::ParseDemoFile(std::vector<std::uint8_t>(demo.begin(), demo.end()), "7.1", contents, error))
        << error;
    EXPECT_EQ(contents.endUpdate, 30) << "the crash record at the fault's update";

    // Run in the same folder as the recording, where child.dmo now lies.
    const CrashRun played = Run({"recorded-key", "--play"});
    ASSERT_TRUE(played.signalled) << played.errors;
    EXPECT_EQ(played.signal, SIGSEGV);
    EXPECT_NE(played.errors.find("fault at update 30\n"), std::string::npos) << played.errors;
    const int line = LineOf(kChildSource, "fault: null-write");
    EXPECT_NE(played.crashFile.find("CrashChild.cpp line " + std::to_string(line) + " "), std::string::npos)
        << played.crashFile;
    // This name among the frames shows that the fault was reached through the demo's records, not
    // by the child pressing the key again.
    EXPECT_NE(played.crashFile.find("PlayDemoRecords"), std::string::npos) << "the recorded key did it";
    EXPECT_EQ(CrashTesting::ReadFile(mFolder.Path() / "child.dmo"), demo) << "a playback writes no demo";
}

TEST_F(CrashReportTextTest, ApplicationAddsItsLinesAndTheLibraryLine)
{
    const CrashRun run = Run({"null-write", "--app"});
    ASSERT_TRUE(run.hasCrashFile);
    EXPECT_NE(run.crashFile.find("\r\nSDL Ver: "), std::string::npos);
    // The blank line before "Product" is part of the match, so the block must stand apart. The
    // time is matched up to its minutes only, since the seconds differ from run to run.
    EXPECT_NE(run.crashFile.find("\r\n\r\nProduct: Crash Child\r\nVersion: 7.1\r\nTime Loaded: 00:00:"),
              std::string::npos)
        << run.crashFile;
    EXPECT_NE(run.crashFile.find("\r\nFullscreen: Yes\r\nPrimary ThreadId: "), std::string::npos);
}

TEST_F(CrashReportTextTest, WithoutApplicationEndsAfterTheSystemLine)
{
    // No application at all, and one that was destroyed before the fault, are the same.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"null-write"}, std::vector<std::string>{"after-app", "--app"}})
    {
        const CrashRun run = Run(arguments);
        ASSERT_TRUE(run.hasCrashFile) << arguments[0];
        const std::string& report = run.crashFile;
        EXPECT_EQ(report.find("Product: "), std::string::npos) << arguments[0];
        EXPECT_EQ(report.find("SDL Ver: "), std::string::npos) << arguments[0];
        // The system line is the last, then the file's own line end.
        const std::size_t system = report.rfind("\r\n\r\nLinux Ver: ");
        ASSERT_NE(system, std::string::npos) << report;
        // Adding 4 steps over the two line ends that begin the match. The first line end after the
        // system line must then be 4 characters from the file's end, which leaves room for just
        // two line ends and no further line.
        EXPECT_EQ(report.find("\r\n", system + 4), report.size() - 4) << report;
    }
}

TEST_F(CrashReportTextTest, CrashFileHasCarriageReturnLineFeedEndsWrittenWhole)
{
    const CrashRun run = Run({"divide", "--app"});
    ASSERT_TRUE(run.hasCrashFile);
    const std::string& file = run.crashFile;
    // A doubled carriage return would appear if line ends that are already "\r\n" were converted
    // once more.
    EXPECT_EQ(file.find("\r\r"), std::string::npos);
    for (std::size_t at = file.find('\n'); at != std::string::npos; at = file.find('\n', at + 1))
        ASSERT_TRUE(at > 0 && file[at - 1] == '\r') << "bare line feed at " << at;
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(file.substr(file.size() - 4), "\r\n\r\n");
    // Nothing but the report and the program's error output is left in the folder.
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.Path()))
        EXPECT_TRUE(entry.path().filename() == "crash.txt" || entry.path().filename() == "stderr.txt")
            << entry.path();
}

// The child and the reporter, linked into a folder of their own, where the test decides which
// map file lies beside the child.
class CrashMapFileTest : public CrashChildTest
{
protected:
    // Both programs go into one folder because the child's report depends on the reporter lying
    // beside it, as the last test shows by removing it. The map is only read into mMap, so each
    // test decides where a copy goes and what it says.
    void SetUp() override
    {
        mPrograms = mFolder.Path() / "programs";
        std::filesystem::create_directories(mPrograms);
        for (const char* name : {"hm-crash-child", "hollowmere-crash"})
        {
            std::error_code error;
            // A hard link can fail, for example when the temporary folder is on another file
            // system; the program is then copied.
            std::filesystem::create_hard_link(BinaryFolder() / name, mPrograms / name, error);
            if (error)
                std::filesystem::copy_file(BinaryFolder() / name, mPrograms / name);
        }
        mMap = CrashTesting::ReadFile(BinaryFolder() / "hm-crash-child.map");
        // The test of another build edits this line, so it has to be there.
        ASSERT_NE(mMap.find(" Build id is "), std::string::npos);
        // The working folder is kept apart from the programs' folder, so a map can be placed in
        // one and not the other.
        mWork = mFolder.Path() / "work";
        std::filesystem::create_directories(mWork);
    }

    CrashRun RunCopy() { return RunInFolder(mPrograms / "hm-crash-child", {"null-write", "--app"}, mWork); }

    std::filesystem::path mPrograms;
    std::filesystem::path mWork;
    std::string mMap;
};

TEST_F(CrashMapFileTest, MapBesideTheProgramNamesTheLine)
{
    // The temporary stream is closed at the end of the statement, so the map is complete on disk
    // before the child starts.
    std::ofstream(mPrograms / "hm-crash-child.map", std::ios::binary) << mMap;
    const CrashRun run = RunCopy();
    const std::string named = "Logical Address: (anonymous namespace)::WriteThroughNull()";
    const std::size_t at = run.crashFile.find(named);
    ASSERT_NE(at, std::string::npos) << run.crashFile;
    const std::size_t next = run.crashFile.find("\r\n    ", at);
    // Adding 2 steps over the line end that begins the match, so the second search finds the end
    // of the source line itself; the file name must come before it.
    ASSERT_NE(next, std::string::npos);
    // The source line is the next line of the report.
    EXPECT_LT(run.crashFile.find("CrashChild.cpp line ", next), run.crashFile.find("\r\n", next + 2));
}

TEST_F(CrashMapFileTest, MapOfTheWorkingFolderIsNeverRead)
{
    // One map has the name the reporter would look for and the other does not, so neither a match
    // by name nor a scan of the working folder may pick one up.
    std::ofstream(mWork / "hm-crash-child.map", std::ios::binary) << mMap;
    std::ofstream(mWork / "any.map", std::ios::binary) << mMap;
    const CrashRun run = RunCopy();
    ASSERT_TRUE(run.hasCrashFile);
    EXPECT_TRUE(HasBareLogicalAddress(run.crashFile)) << run.crashFile;
    EXPECT_EQ(run.crashFile.find(" line "), std::string::npos);
    // Without the map the program's frames are named from its symbol table.
    EXPECT_NE(run.crashFile.find("WriteThroughNull()+"), std::string::npos);
}

TEST_F(CrashMapFileTest, MapOfAnotherBuildIsRefused)
{
    std::string other = mMap;
    const std::size_t at = other.find(" Build id is ") + std::string(" Build id is ").size();
    // Changes the first digit to one that surely differs: '0' becomes '1' and anything else
    // becomes '0'. The id stays well formed and of the same length, so only its value can cause
    // the refusal.
    other[at] = other[at] == '0' ? '1' : '0';
    std::ofstream(mPrograms / "hm-crash-child.map", std::ios::binary) << other;
    const CrashRun run = RunCopy();
    ASSERT_TRUE(run.hasCrashFile);
    EXPECT_EQ(run.crashFile.find(" line "), std::string::npos) << run.crashFile;
    EXPECT_TRUE(HasBareLogicalAddress(run.crashFile)) << run.crashFile;
}

TEST_F(CrashMapFileTest, WithoutItsReporterTheProgramStillEndsByItsSignal)
{
    std::filesystem::remove(mPrograms / "hollowmere-crash");
    const CrashRun run = RunCopy();
    EXPECT_TRUE(run.signalled);
    EXPECT_EQ(run.signal, SIGSEGV);
    // crash.txt is the reporter's work, so none appears; the short line on standard error is then
    // all that tells of the fault.
    EXPECT_FALSE(run.hasCrashFile);
    EXPECT_NE(run.errors.find("Fatal error: exception 0x00000000C0000005"), std::string::npos) << run.errors;
}

} // namespace
