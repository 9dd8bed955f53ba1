// The leak report: its layout, where it goes, and when it is written.
#include "framework/util/LeakTracker.h"

#include "platform/system/Debug.h"
#include "platform/files/Files.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

constexpr const char* kHeader = "Memory Leak Report for ";
// The rule between the leak lines and the total; the comparisons need its exact length.
const std::string kDashes(59, '-');

// Captures the debugger output for the life of the object.
class DebugCapture
{
public:
    DebugCapture()
    {
        // The sink holds this object's address, so the object must stay where it is until the
        // destructor has removed the sink.
        Platform::SetDebugOutputSink([this](const std::string& text) { mText += text; });
    }
    ~DebugCapture() { Platform::SetDebugOutputSink({}); }
    const std::string& Text() const { return mText; }

private:
    std::string mText;
};

// The report without its header line, which carries the date.
std::string AfterHeader(const std::string& report)
{
    // The date ends with its own newline and a second one follows, so the first empty line marks
    // the end of the header.
    std::size_t end = report.find("\n\n");
    // Without the check, npos + 2 would wrap round to 1 and return nearly the whole report. An
    // empty string makes the comparison fail plainly.
    return end == std::string::npos ? std::string() : report.substr(end + 2);
}

} // namespace

TEST(LeakTracker, EmptyTableReportsZero)
{
    Testing::TempFolder temp;
    LeakTracker tracker;
    DebugCapture debug;
    ASSERT_TRUE(tracker.WriteReportTo(temp.Str() + "report.txt"));

    std::string report = Testing::TempFolder::Read(temp.Path() / "report.txt");
    // A search backwards from position 0 can match only at the very start, so this is a test for a
    // prefix.
    EXPECT_EQ(report.rfind(kHeader, 0), 0u);
    // The date is asctime's: 24 characters and its own newline.
    EXPECT_EQ(report.find("\n\n"), std::string(kHeader).size() + 24);
    EXPECT_EQ(AfterHeader(report), kDashes + "\nTotal Unfreed: 0 bytes (0KB)\n\n");
    // The debugger gets the same text as the file, with one newline in front.
    EXPECT_EQ(debug.Text(), "\n" + report);
}

TEST(LeakTracker, RecordsAreReportedInAddressOrderAndRemoved)
{
    Testing::TempFolder temp;
    LeakTracker tracker;
    // The addresses serve only as keys; the sizes given below need not match these one-byte
    // blocks.
    char blocks[3];
    // Added from the highest address to the lowest, so that a report in order of insertion would
    // fail.
    tracker.AddTrack(&blocks[2], 2048, "c.cpp", 30);
    tracker.AddTrack(&blocks[1], 2, "b.cpp", 20);
    tracker.AddTrack(&blocks[0], 1, "a.cpp", 10);
    tracker.AddTrack(&blocks[2], 2048, "c.cpp", 31); // the same address again replaces it
    EXPECT_EQ(tracker.GetCount(), 3u);

    DebugCapture debug;
    ASSERT_TRUE(tracker.WriteReportTo(temp.Str() + "report.txt"));
    std::string report = Testing::TempFolder::Read(temp.Path() / "report.txt");
    EXPECT_EQ(AfterHeader(report), "a.cpp(10) : Leak 1 byte\n"
                                   "b.cpp(20) : Leak 2 bytes\n"
                                   "c.cpp(31) : Leak 2048 bytes\n" +
                                       kDashes + "\nTotal Unfreed: 2051 bytes (2KB)\n\n");
    EXPECT_EQ(debug.Text(), "\n" + report);
    // Writing the report empties the table, so a second report would not repeat these leaks.
    EXPECT_EQ(tracker.GetCount(), 0u);

    tracker.AddTrack(&blocks[0], 5, "d.cpp", 1);
    tracker.RemoveTrack(&blocks[0]);
    EXPECT_EQ(tracker.GetCount(), 0u);
}

TEST(LeakTracker, UnopenableFileWritesNothingAnywhere)
{
    Testing::TempFolder temp;
    LeakTracker tracker;
    char block;
    tracker.AddTrack(&block, 4, "a.cpp", 1);
    DebugCapture debug;
    // The parent folders do not exist and are not created, so opening fails. The failure must come
    // before any debugger output, and the record stays in the table.
    EXPECT_FALSE(tracker.WriteReportTo(temp.Str() + "no\\such\\folder\\report.txt"));
    EXPECT_EQ(debug.Text(), "");
    EXPECT_EQ(tracker.GetCount(), 1u);
}

TEST(LeakTracker, ProcessReportIsWrittenOnlyInDebugBuilds)
{
    Testing::TempFolder temp;
    char previous[Platform::MAX_PATH] = {};
    Platform::GetCurrentDirectoryA(sizeof previous, previous);
    // The process's report goes to a file named relative to the current folder, so the test moves
    // into the temporary one to find it there and leave nothing elsewhere.
    ASSERT_TRUE(Platform::SetCurrentDirectoryA(temp.Path().c_str()));
    EXPECT_TRUE(GetLeakTracker().IsActive());
    WriteLeakReport();
    // Put back before the checks and before the temporary folder goes away, so that later tests do
    // not run inside a deleted folder.
    Platform::SetCurrentDirectoryA(previous);
#ifdef NDEBUG
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / kLeakReportFile));
#else
    EXPECT_TRUE(std::filesystem::exists(temp.Path() / kLeakReportFile));
#endif
}
