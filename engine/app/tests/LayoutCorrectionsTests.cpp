// The layout corrections file: names and values read in any letter case, values that are no
// numbers left at their defaults, the later of two names in different case kept; every record
// and every field that was read written back, names with entities, the truncation of the
// editor's fractions; the one file that is read and written; damaged and missing files.
#include "engine/app/LayoutEditorHook.h"
#include "engine/app/tests/support/EngineAppTestSupport.h"

#include "platform/system/Debug.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A hook without an application, over the scratch data folder. There is no editor beside the
// test programs.
class CorrectionsTest : public ::testing::Test
{
protected:
    // Puts the text into the data folder before the hook reads it; constructing the hook reads no
    // corrections. The null application is allowed here because WriteCorrections tests it before
    // telling it of a save.
    std::unique_ptr<LayoutEditorHook> Read(const std::string& text)
    {
        data.WriteCorrections(text);
        auto hook = std::make_unique<LayoutEditorHook>(nullptr);
        hook->ReadCorrections();
        return hook;
    }

    // The key has to be lower-cased already, as the table's keys are. A missing key records a
    // failure and gives a default record, so the remaining comparisons still run instead of
    // dereferencing end().
    static const LayoutCorrection& At(LayoutEditorHook& hook, const String& key)
    {
        static const LayoutCorrection kMissing;
        auto it = hook.corrections.find(key);
        EXPECT_NE(it, hook.corrections.end()) << NarrowString(key);
        return it != hook.corrections.end() ? *it->second : kMissing;
    }

    Testing::ScratchDataFolder data;
};

// Names are compared by content, since each hook's records point into its own nameCopies. The
// floats can be compared exactly because the reader stores whole numbers. The visible flag is left
// out: it has no attribute in the file. Both names must be non-null.
void ExpectSameRecords(const LayoutCorrection& a, const LayoutCorrection& b)
{
    EXPECT_EQ(String(a.name), String(b.name));
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.font, b.font);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.r, b.r);
    EXPECT_EQ(a.g, b.g);
    EXPECT_EQ(a.b, b.b);
    EXPECT_EQ(a.a, b.a);
    EXPECT_EQ(a.draw, b.draw);
    EXPECT_EQ(a.horizontal, b.horizontal);
    EXPECT_EQ(a.vertical, b.vertical);
    EXPECT_EQ(a.warp, b.warp);
    EXPECT_EQ(a.strokeSize, b.strokeSize);
    EXPECT_EQ(a.strokeR, b.strokeR);
    EXPECT_EQ(a.strokeG, b.strokeG);
    EXPECT_EQ(a.strokeB, b.strokeB);
    EXPECT_EQ(a.shadow, b.shadow);
    EXPECT_EQ(a.shadowAlpha, b.shadowAlpha);
    EXPECT_EQ(a.shadowX, b.shadowX);
    EXPECT_EQ(a.shadowY, b.shadowY);
}

TEST_F(CorrectionsTest, NamesInAnyCaseAndBadValuesLeftAtTheirDefaults)
{
    // Each bad value costs only its own field: "12.7", "+5", "x" and "0x10" are refused as
    // numbers, while the attributes after them are still stored. Unknown matches no field and is
    // passed over.
    auto hook = Read("<CORRECTIONS>\n"
                     "<correction NAME=\"Full\" x=\"12.7\" Y=\"-4\" FONT=\"2\" size=\"+5\" R=\"10\" g=\"x\" "
                     "B=\"0x10\" a=\"255\" DRAW=\"3\" Horizontal=\"1\" VERTICAL=\"2\" warp=\"TRUE\" "
                     "strokesize=\"2\" STROKER=\"5\" strokeG=\"6\" strokeb=\"7\" shadow=\"False\" "
                     "ShadowA=\"100\" shadowx=\"-1\" SHADOWY=\"0\" Unknown=\"9\"/>\n"
                     "<Other Name=\"Skipped\" X=\"1\"/>\n"
                     "<Correction Name=\"Twice\" X=\"1\"/>\n"
                     "<CORRECTION name=\"TWICE\" Y=\"2\"/>\n"
                     "<Correction Name=\"Blank\" Warp=\"yes\" Shadow=\"\" Font=\"\"/>\n"
                     "</CORRECTIONS>\n");
    // Three from five elements: Other is skipped, and Twice and TWICE share the key "twice".
    ASSERT_EQ(hook->corrections.size(), 3u);

    // x, size, g and b are not set below, so the comparison expects them at their defaults.
    LayoutCorrection full;
    full.name = u"Full";
    full.y = -4.0f;
    full.font = 2;
    full.r = 10;
    full.a = 255;
    full.draw = 3;
    full.horizontal = 1;
    full.vertical = 2;
    full.warp = true;
    full.strokeSize = 2;
    full.strokeR = 5;
    full.strokeG = 6;
    full.strokeB = 7;
    full.shadow = false;
    full.shadowAlpha = 100;
    full.shadowX = -1;
    full.shadowY = 0;
    ExpectSameRecords(At(*hook, u"full"), full);

    // The later one wins, with its name as written.
    LayoutCorrection twice;
    // x is expected at its default, not 1: the later element replaces the whole record and is not
    // merged into the earlier one.
    twice.name = u"TWICE";
    twice.y = 2.0f;
    ExpectSameRecords(At(*hook, u"twice"), twice);

    // An empty number is 0; an empty or unknown truth value is no truth value.
    LayoutCorrection blank;
    blank.name = u"Blank";
    blank.font = 0;
    ExpectSameRecords(At(*hook, u"blank"), blank);
}

TEST_F(CorrectionsTest, EveryRecordAndFieldThatWasReadIsWrittenBack)
{
    // Already in the exact form the writer gives, so the texts can be compared whole: records in
    // the order of their lower-cased names, attributes in the order of kFields, CR LF line ends
    // and no line end after the last tag. Values equal to a default must not appear here, as they
    // would not be written back.
    const std::string file =
        "<Corrections>\r\n"
        "\t<Correction Name=\"Colour\" R=\"1\" G=\"2\" B=\"3\" A=\"4\" />\r\n"
        "\t<Correction Name=\"Everything\" X=\"-7\" Y=\"9\" Font=\"0\" Size=\"0\" R=\"255\" G=\"0\" B=\"0\" "
        "A=\"128\" Draw=\"-2\" Horizontal=\"0\" Vertical=\"1\" Warp=\"true\" StrokeSize=\"-1\" "
        "StrokeR=\"-3\" "
        "StrokeG=\"4\" StrokeB=\"5\" Shadow=\"false\" ShadowA=\"0\" ShadowX=\"0\" ShadowY=\"-2\" />\r\n"
        "\t<Correction Name=\"Only a name\" />\r\n"
        "\t<Correction Name=\"Shadowed\" Size=\"-5\" ShadowA=\"200\" />\r\n"
        "</Corrections>";
    auto hook = Read(file);
    ASSERT_EQ(hook->corrections.size(), 4u);
    // With the file gone, what is written can come only from the table; WriteCorrections does not
    // read again once a read has been done.
    std::filesystem::remove(data.CorrectionsFile());
    ASSERT_TRUE(hook->WriteCorrections());
    EXPECT_EQ(data.ReadCorrections(), file);
    EXPECT_TRUE(hook->correctionsSaved);

    LayoutEditorHook again(nullptr);
    again.ReadCorrections();
    ASSERT_EQ(again.corrections.size(), 4u);
    for (const auto& [key, record] : hook->corrections)
        ExpectSameRecords(At(again, key), *record);
}

TEST_F(CorrectionsTest, AWriteBeforeAnyReadKeepsTheFilesCorrections)
{
    // Deliberately not in the writer's form: the output gains line ends, a tab and a space before
    // the slash, which shows that the file was rewritten and not just left alone.
    data.WriteCorrections("<Corrections><Correction Name=\"Kept\" X=\"1\"/></Corrections>");
    LayoutEditorHook hook(nullptr);
    ASSERT_TRUE(hook.WriteCorrections());
    EXPECT_EQ(data.ReadCorrections(),
              "<Corrections>\r\n\t<Correction Name=\"Kept\" X=\"1\" />\r\n</Corrections>");
}

TEST_F(CorrectionsTest, NamesAreWrittenWithEntitiesAndReadBack)
{
    // The accented and the Chinese letter are given as UTF-8 bytes, so the test does not depend on
    // the encoding of this source. They have to come back as U+00C5 and U+6F22 in the UTF-16 name
    // below.
    auto hook =
        Read("<Corrections>\n"
             "\t<Correction Name=\"Ann &quot;&lt;&amp;&gt;&apos; \xC3\x85sa \xE6\xBC\xA2\" X=\"1\" />\n"
             "</Corrections>\n");
    ASSERT_EQ(hook->corrections.size(), 1u);
    const String name = u"Ann \"<&>' \u00C5sa \u6F22";
    EXPECT_EQ(String(hook->corrections.begin()->second->name), name);
    ASSERT_TRUE(hook->WriteCorrections());
    // The name must be escaped again on writing; a bare quote would end the attribute early and
    // the next read would fail or lose part of the name.
    EXPECT_NE(
        data.ReadCorrections().find("Name=\"Ann &quot;&lt;&amp;&gt;&apos; \xC3\x85sa \xE6\xBC\xA2\" X=\"1\""),
        std::string::npos);
    LayoutEditorHook again(nullptr);
    again.ReadCorrections();
    ASSERT_EQ(again.corrections.size(), 1u);
    EXPECT_EQ(String(again.corrections.begin()->second->name), name);
    EXPECT_EQ(again.corrections.begin()->first, ToLower(name));
}

TEST_F(CorrectionsTest, TheEditorsFractionsAreTruncatedAndUnsetSizesStayUnset)
{
    struct Case
    {
        float x;
        float y;
        float size;
        // The text expected after the name. It ends in a space because the writer puts one after
        // each attribute, and is empty when all three values are left out.
        const char* attributes;
    };
    // A value is compared with its default before truncation, so y = -0.5 is written as "0"
    // although 0 is the default. 1e20 is held to the largest 32-bit number. Size has a negative
    // default meaning unset: -0.5 would become 0 and read back as a set size, and -1.5 would
    // become the default -1, so both are left out. -5 is neither and is written.
    const Case cases[] = {
        {12.7f, -0.5f, 0.0f, "X=\"12\" Y=\"0\" Size=\"0\" "},
        {-3.9f, 0.0f, 7.9f, "X=\"-3\" Size=\"7\" "},
        {0.0f, 1e20f, -0.5f, "Y=\"2147483647\" "},
        {0.0f, 0.0f, -1.5f, ""},
        {0.0f, 0.0f, -5.0f, "Size=\"-5\" "},
    };
    for (const Case& c : cases)
    {
        auto hook = Read("<Corrections><Correction Name=\"n\"/></Corrections>");
        // Changed in place through a reference to the table's record, much as the editor changes
        // it through the address it was given.
        LayoutCorrection& record = *hook->corrections.at(u"n");
        record.x = c.x;
        record.y = c.y;
        record.size = c.size;
        ASSERT_TRUE(hook->WriteCorrections());
        EXPECT_EQ(data.ReadCorrections(), "<Corrections>\r\n\t<Correction Name=\"n\" " +
                                              std::string(c.attributes) + "/>\r\n</Corrections>")
            << c.x << " " << c.y << " " << c.size;
    }
}

TEST_F(CorrectionsTest, WhatIsWrittenIsWhatIsReadNextTime)
{
    // The copy the game came with, in the working folder, until the player's own is written.
    Testing::TempFolder working;
    working.Write("properties/corrections.xml",
                  "<Corrections><Correction Name=\"Shipped\" X=\"5\"/></Corrections>");
    // The current folder belongs to the whole process, so it is kept here and put back once both
    // hooks have read.
    const std::filesystem::path previous = std::filesystem::current_path();
    // Has to come before the first read, because the fallback path is relative to the working
    // folder.
    std::filesystem::current_path(working.Path());
    {
        LayoutEditorHook first(nullptr);
        first.ReadCorrections();
        ASSERT_EQ(first.corrections.size(), 1u);
        first.corrections.at(u"shipped")->x = 6.0f;
        // Goes to the data folder even though the records came from the fallback: WriteCorrections
        // takes its path from CorrectionsPath alone.
        ASSERT_TRUE(first.WriteCorrections());
    }
    LayoutEditorHook second(nullptr);
    second.ReadCorrections();
    std::filesystem::current_path(previous);
    ASSERT_EQ(second.corrections.size(), 1u);
    // 6 comes from the data folder's file. A reader that still preferred the shipped copy would
    // give 5.
    EXPECT_EQ(second.corrections.at(u"shipped")->x, 6.0f);
    // The shipped copy is left as it was.
    EXPECT_EQ(Testing::TempFolder::Read(working.Path() / "properties" / "corrections.xml"),
              "<Corrections><Correction Name=\"Shipped\" X=\"5\"/></Corrections>");
}

TEST_F(CorrectionsTest, DamagedAndMissingFiles)
{
    std::vector<std::string> lines;
    // The sink holds a reference to lines and is replaced by an empty one below, before lines goes
    // out of scope. Other debugger output is ignored, so only the damage report is counted.
    Platform::SetDebugOutputSink([&](const std::string& line) {
        if (line.find("damaged") != std::string::npos)
            lines.push_back(line);
    });
    // The text breaks off inside an attribute value, so the second element is never completed and
    // only the first reaches the table.
    auto damaged =
        Read("<Corrections>\n<Correction Name=\"Kept\" X=\"1\"/>\n<Correction Name=\"Lost\" X=\"2");
    EXPECT_EQ(damaged->corrections.size(), 1u);
    EXPECT_EQ(damaged->corrections.count(u"kept"), 1u);
    EXPECT_EQ(lines.size(), 1u);
    Platform::SetDebugOutputSink({});

    // Both places must lack the file for this part: the data folder, emptied here, and the working
    // folder, where the reader looks next.
    std::filesystem::remove(data.CorrectionsFile());
    LayoutEditorHook missing(nullptr);
    missing.ReadCorrections();
    EXPECT_TRUE(missing.corrections.empty());
    // A failed read leaves the flag alone, so the empty table does not count as something to save.
    EXPECT_TRUE(missing.correctionsSaved);
    // The folder is made, so that a later write has a place to go.
    EXPECT_TRUE(std::filesystem::is_directory(data.CorrectionsFile().parent_path()));
}

} // namespace
