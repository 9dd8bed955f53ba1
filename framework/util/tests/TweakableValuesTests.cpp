// Tweakable values: the literals, and the reload over a source file of the test's own with its
// calls, their places, strings and comments, the change check against the program's time and
// the error and warning boxes.
#include "framework/util/TweakableValues.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace
{

using Vesk::TweakableDescriptor;

// Checks the three literal parsers against a table of spellings, then drives reloads over a
// scratch source whose calls stand on known lines. The fixture owns the descriptors and hands a
// table pointers to them, so a test reads a reload's outcome back through the same descriptors.
// Calls have to be marked as used before the reload, because a table with nothing used parses no
// file. File times are set by hand, which decides whether a source counts as changed without any
// waiting. Warnings and error boxes are read from captured stderr.
struct LiteralCase
{
    const char* text;
    bool isString;
    bool isInt;
    bool isDouble;
    int intValue;
    double doubleValue;
    const char* stringValue;
};

TEST(TweakableLiterals, EachKindAsWritten)
{
    for (const LiteralCase& c : {
             // Each text runs on to the closing bracket, as it would inside a call. A plain
             // decimal reads both as an int and as a double, but hex only as an int: 0x1F is 1 *
             // 16 + 15 = 31 and 0XaB is 10 * 16 + 11 = 171. A space before the bracket makes the
             // number parsers refuse, while the string row below has one and is accepted.
             LiteralCase{"5)", false, true, true, 5, 5.0, ""},
             LiteralCase{"-12)", false, true, true, -12, -12.0, ""},
             LiteralCase{"0x1F)", false, true, false, 31, 0.0, ""},
             LiteralCase{"0XaB)", false, true, false, 171, 0.0, ""},
             LiteralCase{"-0x10)", false, false, false, 0, 0.0, ""},
             LiteralCase{"0.25f)", false, false, true, 0, 0.25, ""},
             LiteralCase{"-1.5)", false, false, true, 0, -1.5, ""},
             LiteralCase{"5 )", false, false, false, 0, 0.0, ""},
             LiteralCase{"kSpeed)", false, false, false, 0, 0.0, ""},
             LiteralCase{")", false, false, false, 0, 0.0, ""},
             LiteralCase{"\"a\\tb\\\"c\\\\\\n\" )", true, false, false, 0, 0.0, "a\tb\"c\\\n"},
             LiteralCase{"\"bad \\q\")", false, false, false, 0, 0.0, ""},
             LiteralCase{"\"open)", false, false, false, 0, 0.0, ""},
         })
    {
        SCOPED_TRACE(c.text);
        std::string text;
        // No row expects -1, so a parser that reported success without writing its result would
        // fail below.
        int i = -1;
        double d = -1.0;
        EXPECT_EQ(Vesk::ParseTweakableString(c.text, text), c.isString);
        EXPECT_EQ(Vesk::ParseTweakableInt(c.text, i), c.isInt);
        EXPECT_EQ(Vesk::ParseTweakableDouble(c.text, d), c.isDouble);
        // Results are compared only where the parser accepts the text; the zeros and empty strings
        // in the other rows are fillers.
        if (c.isString)
        {
            EXPECT_EQ(text, c.stringValue);
        }
        if (c.isInt)
        {
            EXPECT_EQ(i, c.intValue);
        }
        if (c.isDouble)
        {
            EXPECT_DOUBLE_EQ(d, c.doubleValue);
        }
    }
}

// A source file in a scratch folder with calls on known lines, and the descriptors a build of
// it would have.
class TweakableReload : public ::testing::Test
{
protected:
    // The program is dated an hour back and the source an hour ahead, so the first reload sees a
    // change. The descriptors keep a pointer into mPath, which its initializer fills before this
    // body runs and which must not be modified afterwards.
    TweakableReload()
    {
        mProgram = mFolder.Write("program", "").string();
        SetAge(mProgram, -3600);
        mSource = mFolder.Str() + "source.cpp";
        WriteSource(kSource, 3600);
        // line, column: the calls of kSource that the build saw.
        for (auto [line, column] :
             std::vector<std::pair<int, int>>{{2, 9}, {3, 11}, {3, 29}, {4, 18}, {5, 1}, {8, 16}, {10, 14}})
            mDescriptors.push_back(TweakableDescriptor{1, nullptr, mPath.c_str(), column, line});
    }

    static constexpr const char* kSource = "// tweaked\n"
                                           "int a = M(5);\n"
                                           "float b = M(0.25f); int c = M1(7); int d = M2(8);\n"
                                           "int e = SUM(1) + M(-3);\n"
                                           "M(9) x; const char* s = \"M(1\" \"M(2)\";\n"
                                           "// M(3) \\\n"
                                           "   M(33) goes on in the comment\n"
                                           "/* M(4) */ t = M(\"a\\tb\");\n"
                                           "/* M(5)\n"
                                           "   */ int f = M9(0x20);\n";

    void WriteSource(const std::string& text, int ageSeconds)
    {
        // The time is set after the write, because writing stamps the file with the present.
        mFolder.Write("source.cpp", text);
        SetAge(mSource, ageSeconds);
    }

    static void SetAge(const std::string& path, int seconds)
    {
        // The seconds are added to the present: -3600 is an hour ago, and a positive count lies in
        // the future.
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() +
                                                   std::chrono::seconds(seconds));
    }

    Vesk::TweakableValueTable Table()
    {
        std::vector<TweakableDescriptor*> list;
        // The pointers lead into mDescriptors, so that vector must not grow while a table made
        // from it is in use.
        for (TweakableDescriptor& d : mDescriptors)
            list.push_back(&d);
        return Vesk::TweakableValueTable(list, mProgram);
    }

    // Only for a descriptor that a reload has given a holder; before that the pointer is null.
    const Vesk::TweakableHolder& Holder(std::size_t i) const { return *mDescriptors[i].holder; }

    Testing::TempFolder mFolder;
    std::string mProgram;
    std::string mSource;
    std::string mPath = mFolder.Str() + "source.cpp";
    std::vector<TweakableDescriptor> mDescriptors;
};

TEST_F(TweakableReload, UsedFilesAreParsedCallByCall)
{
    Vesk::TweakableValueTable table = Table();
    // Using one call is enough to have its whole file parsed: the other calls get their values
    // without being used.
    table.Use(mDescriptors[0]);
    ASSERT_TRUE(table.Reload());

    EXPECT_EQ(Holder(0).intValue, 5);
    // The double parser would accept 5 too, yet the reload stores it as an int and leaves the
    // double at 0.
    EXPECT_EQ(Holder(0).doubleValue, 0.0);
    EXPECT_DOUBLE_EQ(Holder(1).doubleValue, 0.25);
    EXPECT_EQ(Holder(1).intValue, 0);
    // The second call of the line takes its second descriptor; the third call has none.
    EXPECT_EQ(Holder(2).intValue, 7);
    // Not SUM( but the M( after it; "M(" in strings and comments is no call.
    EXPECT_EQ(Holder(3).intValue, -3);
    // An M( at the very start of a line is no call: its place is left as it was.
    EXPECT_EQ(mDescriptors[4].holder, nullptr);
    EXPECT_EQ(Holder(5).stringValue, "a\tb");
    EXPECT_EQ(Holder(6).intValue, 32);
    for (std::size_t i = 0; i < mDescriptors.size(); ++i)
    {
        // This descriptor has no holder to look into.
        if (i == 4)
            continue;
        EXPECT_TRUE(Holder(i).valid) << i;
        EXPECT_EQ(mDescriptors[i].unused, 0) << i;
    }
}

TEST_F(TweakableReload, ASecondReloadWithoutEditsWarnsAndAnEditIsSeen)
{
    Vesk::TweakableValueTable table = Table();
    table.Use(mDescriptors[0]);
    ASSERT_TRUE(table.Reload());

    testing::internal::CaptureStderr();
    EXPECT_FALSE(table.Reload());
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        warning.find("[MODVAL WARNING!] WARNING: No file changes detected.  Files parsed: \r\n  " + mPath),
        std::string::npos)
        << warning;

    std::string edited = kSource;
    edited.replace(edited.find("M(5)"), 4, "M(6)");
    // Two hours ahead is later than the one hour ahead that the first reload saw, so the edit
    // counts as new.
    WriteSource(edited, 7200);
    EXPECT_TRUE(table.Reload());
    EXPECT_EQ(Holder(0).intValue, 6);
}

TEST_F(TweakableReload, ASourceOlderThanTheProgramNeverCountsAsChanged)
{
    // An hour older than the program, which the fixture dated one hour back.
    SetAge(mSource, -7200);
    Vesk::TweakableValueTable table = Table();
    table.Use(mDescriptors[0]);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(table.Reload());
    // Read only to end the capture; the text does not matter here.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Holder(0).valid) << "parsed all the same";
}

TEST_F(TweakableReload, NothingUsedWarnsWithNone)
{
    Vesk::TweakableValueTable table = Table();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(table.Reload());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Files parsed: \r\n  none"), std::string::npos);
    EXPECT_EQ(mDescriptors[0].holder, nullptr);
}

struct BrokenCase
{
    const char* source;
    const char* message;
};

TEST_F(TweakableReload, AnErrorStopsTheReloadWithItsBox)
{
    // The second source fails because the quote inside the character literal is taken as the start
    // of a string. In the last one the backslash is the final character, so the comment continues
    // on to a line that does not exist.
    for (const BrokenCase& c : {
             BrokenCase{"x\nint a = M(5.5.5);\n", "[MODVAL ERROR] ERROR in %s on line 2.  Parsing Error."},
             BrokenCase{"char q = '\"';\nint a = M(5);\n",
                        "[MODVAL ERROR] ERROR in %s on line 1: Error parsing quotes"},
             BrokenCase{"x\nint a = M(5); /* open\n",
                        "[MODVAL ERROR] ERROR in %s on line 2: Error parsing c comment"},
             BrokenCase{"x\nint a = M(5); // go on \\",
                        "[MODVAL ERROR] ERROR in %s on line 2: Error parsing c++ comment"},
         })
    {
        SCOPED_TRACE(c.source);
        WriteSource(c.source, 3600);
        std::vector<TweakableDescriptor> descriptors{TweakableDescriptor{1, nullptr, mPath.c_str(), 9, 2}};
        Vesk::TweakableValueTable table({&descriptors[0]}, mProgram);
        table.Use(descriptors[0]);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(table.Reload());
        std::string expected = c.message;
        expected.replace(expected.find("%s"), 2, mPath);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(expected), std::string::npos) << expected;
    }

    std::filesystem::remove(mSource);
    Vesk::TweakableValueTable table = Table();
    table.Use(mDescriptors[0]);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(table.Reload());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("[MODVAL ERROR!] ERROR: Unable to open " + mPath +
                                                          " for reparsing."),
              std::string::npos);
}

} // namespace
