// Animation packs and the registry: attributes and frames read from a pack, keys and their
// letter case, replaced names, lookups that warn or throw, packs that are missing or damaged, and
// the lazily loaded sheet with its cleared corners.
#include "engine/animation/AnimationRegistry.h"
#include "engine/animation/tests/support/PackFixtures.h"

#include "framework/app/VeskAppBase.h"
#include "graphics/images/MemoryImage.h"
#include "platform/system/Debug.h"
#include "platform/window/MessageBox.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

using Testing::PackPath;
using Testing::WritePack;
using Testing::WriteSheet;

// Writes animation packs as XML, and in some tests a PNG sheet beside them, into a temporary
// folder, loads them through a real registry and checks what lookups return. Loading reads the XML
// only; the sheet is read later, when an animation's EnsureImage is called, and tests that look at
// pixels depend on that order. The fixture holds the registry, the folder and the captured debug
// lines. Shown message boxes are kept by the platform layer, outside the fixture, so they are
// cleared before each test. Derived fixtures add a table of cases or a ready-made sheet.
class AnimationPackTest : public ::testing::Test
{
protected:
    AnimationPackTest()
    {
        // The sink keeps a pointer to this fixture, so it must be replaced before the fixture goes
        // away.
        Platform::SetDebugOutputSink([this](const std::string& line) { debugLines.push_back(line); });
        Platform::ClearShownMessageBoxes();
    }
    // A destructor's body runs before the members are destroyed, so the sink is detached while
    // debugLines still exists. Without this, a later debug line would be pushed into a dead
    // vector.
    ~AnimationPackTest() override { Platform::SetDebugOutputSink({}); }

    // Passing false turns the warning box off: a missing key throws an int instead, so this helper
    // never disturbs the message box counts that tests check.
    gc<AnimationData> Find(const std::string& key) { return registry.Get(WidenString(key), false); }

    // Declared before the registry, which takes its address, and therefore destroyed after it.
    Vesk::VeskAppBase app;
    AnimationRegistry registry{&app};
    Testing::TempFolder folder;
    std::vector<std::string> debugLines;
};

// One row: the attribute text spliced into an Animation element and the five values expected from
// it. The name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores.
struct AttributeCase
{
    const char* name;
    const char* attributes;
    // In update steps, a tenth of the number in the XML: Delay="100" gives 10.
    int delay;
    int type;
    bool filter;
    int x;
    int y;
};

class AnimationAttributes : public AnimationPackTest, public ::testing::WithParamInterface<AttributeCase>
{
};

TEST_P(AnimationAttributes, AreReadWithTheirConversions)
{
    const AttributeCase& c = GetParam();
    // The row's text follows Name inside the same tag, so whatever a row leaves out shows its
    // default.
    WritePack(folder, "Pack",
              std::string("<Pack><Animation Name=\"a\" ") + c.attributes + "></Animation></Pack>");
    ASSERT_TRUE(registry.Load(u"", PackPath(folder, "Pack")));
    gc<AnimationData> data = Find("a");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Delay, c.delay);
    EXPECT_EQ(data->Type, c.type);
    EXPECT_EQ(data->Filter, c.filter);
    EXPECT_EQ(data->X, c.x);
    EXPECT_EQ(data->Y, c.y);
}

// Delay is divided by ten and truncated, so 95 gives 9 and 5 gives 0; a negative delay becomes 0,
// while text that is no number leaves the default 10. Attribute names and Type values must match
// in case, but the words for Filter need not. A refused value costs only its own attribute:
// X="1.5" leaves X at 0, yet Y="7" and Delay="200" beside it are still read.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimationAttributes,
    ::testing::Values(
        AttributeCase{"Defaults", "", 10, kAnimationForward, true, 0, 0},
        AttributeCase{"Delay100", "Delay=\"100\"", 10, 0, true, 0, 0},
        AttributeCase{"Delay95Truncates", "Delay=\"95\"", 9, 0, true, 0, 0},
        AttributeCase{"Delay5IsNone", "Delay=\"5\"", 0, 0, true, 0, 0},
        AttributeCase{"NegativeDelayIsNone", "Delay=\"-150\"", 0, 0, true, 0, 0},
        AttributeCase{"DelayNotANumber", "Delay=\"fast\"", 10, 0, true, 0, 0},
        AttributeCase{"PingPong", "Type=\"PingPong\"", 10, kAnimationPingPong, true, 0, 0},
        AttributeCase{"PongPing", "Type=\"PongPing\"", 10, kAnimationPongPing, true, 0, 0},
        AttributeCase{"TypeCaseMatters", "Type=\"pingpong\"", 10, kAnimationForward, true, 0, 0},
        AttributeCase{"FilterOff", "Filter=\"0\"", 10, 0, false, 0, 0},
        AttributeCase{"FilterWordInAnyCase", "Filter=\"FALSE\"", 10, 0, false, 0, 0},
        AttributeCase{"FilterRefusedKeepsDefault", "Filter=\"no\"", 10, 0, true, 0, 0},
        AttributeCase{"Offsets", "X=\"-30\" Y=\"12\"", 10, 0, true, -30, 12},
        AttributeCase{"RefusedOffsetSkipsOnlyItself", "X=\"1.5\" Y=\"7\" Delay=\"200\"", 20, 0, true, 0, 7},
        AttributeCase{"AttributeNamesCaseMatters", "delay=\"500\" x=\"4\"", 10, 0, true, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimationPackTest, FramesComeFromSpritesInFileOrder)
{
    // The sprites cover the awkward places: one nested in a Group, one with a decimal comma and an
    // unknown attribute, one without a position, and one outside any Animation.
    WritePack(folder, "Sheets\\Goat",
              "<Pack>"
              "<Animation Name=\"Walk\">"
              "<Sprite Left=\"0\" Top=\"0\" Width=\"32\" Height=\"16\"/>"
              "<Group><Sprite Left=\"32,5\" Top=\"1\" Width=\"32\" Height=\"16\" Extra=\"x\"/></Group>"
              "<Sprite Width=\"8\" Height=\"4\"/>"
              "</Animation>"
              "<Sprite Left=\"99\" Width=\"1\" Height=\"1\"/>"
              "<Animation Name=\"Still\"/>"
              "</Pack>");
    ASSERT_TRUE(registry.Load(u"Goat\\", PackPath(folder, "Sheets\\Goat")));

    gc<AnimationData> walk = Find("goat\\walk");
    ASSERT_TRUE(walk);
    // Three, not four: the nested sprite counts and keeps its place in document order, while the
    // one directly under Pack belongs to no animation.
    ASSERT_EQ(walk->GetFrameCount(), 3);
    EXPECT_EQ(walk->frames[0], FRect(0, 0, 32, 16));
    // The comma in "32,5" is read as a decimal point.
    EXPECT_EQ(walk->frames[1], FRect(32.5, 1, 32, 16));
    // A sprite without a place starts at the sheet's corner.
    EXPECT_EQ(walk->frames[2], FRect(0, 0, 8, 4));
    // Name keeps the file's letter case and leaves out the prefix; only the lookup key carries
    // "Goat\".
    EXPECT_EQ(walk->Name, u"Walk");
    // Every animation of a pack draws from the sheet at the pack's lower-cased path.
    EXPECT_EQ(walk->spriteImageName, ToLower(PackPath(folder, "Sheets\\Goat")));
    // No sheet was written for this pack, and Load still succeeded, because it does not touch the
    // image.
    EXPECT_FALSE(walk->image);

    gc<AnimationData> still = Find("goat\\still");
    ASSERT_TRUE(still);
    // An animation without sprites is registered all the same, with an empty frame list.
    EXPECT_EQ(still->GetFrameCount(), 0);
    EXPECT_EQ(registry.Count(), 2);
}

TEST_F(AnimationPackTest, LaterDefinitionOfANameWins)
{
    // Run and RUN form the same key within one pack, so the second replaces the first: 200 / 10 =
    // 20 is what the lookup finds.
    WritePack(folder, "first",
              "<P><Animation Name=\"Run\" Delay=\"100\"/><Animation Name=\"RUN\" Delay=\"200\"/>"
              "<Animation Name=\"Idle\" Delay=\"300\"/></P>");
    WritePack(folder, "second", "<P><Animation Name=\"run\" Delay=\"400\"/></P>");
    ASSERT_TRUE(registry.Load(u"Cow\\", PackPath(folder, "first")));
    EXPECT_EQ(Find("cow\\run")->Delay, 20);
    // The prefix differs only in case, so this run replaces cow\run (400 / 10 = 40). Idle is
    // absent from the second pack and keeps its 30, which leaves two entries in total.
    ASSERT_TRUE(registry.Load(u"COW\\", PackPath(folder, "second")));
    EXPECT_EQ(Find("cow\\run")->Delay, 40);
    EXPECT_EQ(Find("cow\\idle")->Delay, 30);
    EXPECT_EQ(registry.Count(), 2);
}

TEST_F(AnimationPackTest, LookupIgnoresCaseAndWarnsInTheCallersCase)
{
    WritePack(folder, "p", "<P><Animation Name=\"Hen\"/></P>");
    ASSERT_TRUE(registry.Load(u"Birds\\", PackPath(folder, "p")));
    EXPECT_TRUE(GetAnimation(registry, u"BIRDS\\HEN"));
    EXPECT_TRUE(Platform::ShownMessageBoxes().empty());

    // GetAnimation answers a missing key with a message box and an empty result, where Get with
    // false throws.
    EXPECT_FALSE(GetAnimation(registry, u"Birds\\Goose"));
    ASSERT_EQ(Platform::ShownMessageBoxes().size(), 1u);
    const auto& box = Platform::ShownMessageBoxes()[0];
    // The text quotes the key as the caller wrote it, not in the lower-cased form used for the
    // search.
    EXPECT_EQ(box.text, "Не найдена анимация:Birds\\Goose");
    EXPECT_EQ(box.caption, "Ошибка");
    // The mask keeps only the icon bits, so the box's other flags do not affect the comparison.
    EXPECT_EQ(box.type & Platform::MB_ICONMASK, Platform::MB_ICONERROR);

    // Without the warning the caller handles the failure itself.
    EXPECT_THROW(registry.Get(u"Birds\\Goose", false), int);
    // Still the one box from before: the throwing lookup added none.
    EXPECT_EQ(Platform::ShownMessageBoxes().size(), 1u);
}

TEST_F(AnimationPackTest, MissingPackRegistersNothingQuietly)
{
    EXPECT_FALSE(registry.Load(u"x\\", PackPath(folder, "nowhere")));
    EXPECT_EQ(registry.Count(), 0);
    // A pack that does not exist is not a load error; only Load's false result tells of it. A
    // damaged pack, by contrast, adds an entry here.
    EXPECT_TRUE(registry.GetLoadErrors().empty());
    EXPECT_TRUE(Platform::ShownMessageBoxes().empty());
}

struct DamageCase
{
    const char* name;
    const char* xml;
    // Counted from 1, the line of the XML that the error message has to name.
    int line;
};

class DamagedPack : public AnimationPackTest, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(DamagedPack, IsRefusedWholeWithItsFileAndLine)
{
    // Both entries end up with a delay of 10, Kept by 100 / 10 and Shared by default. A Shared
    // taken from a broken pack with Delay="900" would show 90 instead.
    WritePack(folder, "good", "<P><Animation Name=\"Kept\" Delay=\"100\"/><Animation Name=\"Shared\"/></P>");
    ASSERT_TRUE(registry.Load(u"", PackPath(folder, "good")));

    WritePack(folder, "Broken", GetParam().xml);
    EXPECT_FALSE(registry.Load(u"", PackPath(folder, "Broken")));

    // Nothing of the damaged pack is registered, not even what came before the damage, and the
    // entry it would have replaced is untouched.
    EXPECT_EQ(registry.Count(), 2);
    EXPECT_EQ(Find("shared")->Delay, 10);
    // First is complete and stands before the damage in every case, so finding it would mean that
    // entries were registered while the file was still being parsed.
    EXPECT_THROW(Find("first"), int);
    ASSERT_EQ(registry.GetLoadErrors().size(), 1u);
    std::string error = NarrowString(registry.GetLoadErrors()[0]);
    // The pack was requested as "Broken", but the error gives the lower-cased path with its
    // extension.
    EXPECT_NE(error.find(Testing::Lower(folder.Str()) + "broken.xml"), std::string::npos) << error;
    EXPECT_NE(error.find(", line " + std::to_string(GetParam().line) + ":"), std::string::npos) << error;
    ASSERT_FALSE(debugLines.empty());
    // The same failure also goes to the debug output, as its latest line.
    EXPECT_NE(debugLines.back().find("broken.xml"), std::string::npos);

    // The registry goes on working: later packs load and lookups answer.
    WritePack(folder, "later", "<P><Animation Name=\"After\"/></P>");
    EXPECT_TRUE(registry.Load(u"", PackPath(folder, "later")));
    EXPECT_TRUE(Find("after"));
    EXPECT_EQ(Find("kept")->Delay, 10);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPack,
    ::testing::Values(
        DamageCase{"MismatchedEnd",
                   "<P>\n<Animation Name=\"First\"/>\n<Animation Name=\"Shared\" Delay=\"900\">\n"
                   "<Sprite Width=\"1\" Height=\"1\"/>\n</Animatoin>\n</P>",
                   5},
        DamageCase{"CutShort",
                   "<P>\n<Animation Name=\"First\"/>\n<Animation Name=\"Shared\" Delay=\"900\">\n<Spr", 4},
        DamageCase{"StrayLessThan",
                   "<P>\n<Animation Name=\"First\"/>\n\n<Animation Name=\"Shared\" <Sprite/>\n</P>", 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Puts two animations over one sheet: A with the frames a test chooses, and B with a single frame
// covering all 6 x 4 pixels.
class SheetTest : public AnimationPackTest
{
protected:
    // A 6 x 4 sheet of opaque pixels whose colour encodes their place, and a pack over it.
    void MakeSheet(const std::string& sprites)
    {
        pixels.clear();
        for (int y = 0; y < 4; ++y)
        {
            // The pixel at x = 5, y = 3 becomes 0xFF000305, so a pixel that moved or changed
            // colour can be told from its neighbours.
            for (int x = 0; x < 6; ++x)
                pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(y << 8 | x));
        }
        // ASSERT macros return without a value, so this helper must stay void; a failure here ends
        // the helper, not the test that called it.
        ASSERT_TRUE(WriteSheet(folder, "Sheet", 6, 4, pixels));
        WritePack(folder, "Sheet",
                  "<P><Animation Name=\"A\">" + sprites +
                      "</Animation>"
                      "<Animation Name=\"B\"><Sprite Width=\"6\" Height=\"4\"/></Animation></P>");
        ASSERT_TRUE(registry.Load(u"", PackPath(folder, "Sheet")));
    }

    // Takes the top byte of a 32-bit pixel stored row by row. Nothing checks the range, so x and y
    // must lie inside the image.
    static std::uint32_t Alpha(Vesk::MemoryImage* image, int x, int y)
    {
        return image->GetBits()[y * image->GetWidth() + x] >> 24;
    }

    // The sheet as it was written, kept to compare colours after the corners are cleared.
    std::vector<std::uint32_t> pixels;
};

TEST_F(SheetTest, FirstUseLoadsTheSheetAndClearsEveryFramesCorners)
{
    MakeSheet("<Sprite Left=\"0\" Top=\"0\" Width=\"3\" Height=\"2\"/>"
              "<Sprite Left=\"3\" Top=\"0\" Width=\"3\" Height=\"2\"/>"
              "<Sprite Left=\"1.5\" Top=\"2\" Width=\"2.7\" Height=\"2\"/>");
    gc<AnimationData> a = Find("a");
    EXPECT_FALSE(a->image);
    a->EnsureImage();
    // The pixels are reachable only through MemoryImage; the cast gives null if no image was
    // loaded.
    auto* sheet = dynamic_cast<Vesk::MemoryImage*>(a->image.Get());
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->GetWidth(), 6);

    // A 1 marks a pixel whose alpha must be 0. The first frame's far corner is column 0 + 3 - 1 =
    // 2 and row 0 + 2 - 1 = 1, so with a height of 2 both of its rows hold corners.
    std::vector<std::vector<int>> cleared = {
        {1, 0, 1, 1, 0, 1}, // rows 0 and 1: corners of the two frames side by side
        {1, 0, 1, 1, 0, 1},
        {0, 1, 0, 1, 0, 0}, // rows 2 and 3: the third frame starts at column 1.5 and its far
        {0, 1, 0, 1, 0, 0}, // edge, 1.5 + 2.7 - 1, truncates to column 3
    };
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 6; ++x)
        {
            EXPECT_EQ(Alpha(sheet, x, y), cleared[y][x] != 0 ? 0u : 255u) << x << "," << y;
            // Only alpha changes.
            EXPECT_EQ(sheet->GetBits()[y * 6 + x] & 0xFFFFFF, pixels[y * 6 + x] & 0xFFFFFF);
        }
    }

    // A second call keeps the image; another animation of the pack has its own copy.
    Vesk::Image* first = a->image.Get();
    a->EnsureImage();
    EXPECT_EQ(a->image.Get(), first);
    gc<AnimationData> b = Find("b");
    b->EnsureImage();
    ASSERT_TRUE(b->image);
    EXPECT_NE(b->image.Get(), first);
    auto* other = dynamic_cast<Vesk::MemoryImage*>(b->image.Get());
    // On the top edge of B's only frame, but not a corner, so it stays opaque.
    EXPECT_EQ(Alpha(other, 1, 0), 255u);
    // B's far corner, 0 + 6 - 1 = 5 and 0 + 4 - 1 = 3. The same pixel is opaque in A's image, so
    // each copy is cleared for its own animation's frames alone.
    EXPECT_EQ(Alpha(other, 5, 3), 0u);
}

TEST_F(SheetTest, FramesOutsideTheSheetAreSkipped)
{
    // A frame must lie wholly within 6 x 4: 4 + 3 = 7 is too wide, while the last one ends at 2 +
    // 2 = 4 and 1 + 2 = 3.
    MakeSheet("<Sprite Left=\"4\" Top=\"2\" Width=\"3\" Height=\"2\"/>"    // one column past the right edge
              "<Sprite Left=\"-1\" Top=\"0\" Width=\"2\" Height=\"2\"/>"   // starts left of the sheet
              "<Sprite Left=\"0\" Top=\"3\" Width=\"2\" Height=\"9000\"/>" // far below
              "<Sprite Left=\"2\" Top=\"1\" Width=\"0\" Height=\"2\"/>"    // no width
              "<Sprite Left=\"2\" Top=\"1\" Width=\"2\" Height=\"2\"/>");  // the one that fits
    gc<AnimationData> a = Find("a");
    a->EnsureImage();
    auto* sheet = dynamic_cast<Vesk::MemoryImage*>(a->image.Get());
    ASSERT_NE(sheet, nullptr);
    for (int y = 0; y < 4; ++y)
    {
        for (int x = 0; x < 6; ++x)
        {
            // A 2 x 2 frame consists of nothing but corners, so all of it is cleared. Skipped
            // frames clear nothing, not even the corners that do fall on the sheet, such as column
            // 4, row 2.
            bool corner = (x == 2 || x == 3) && (y == 1 || y == 2);
            EXPECT_EQ(Alpha(sheet, x, y), corner ? 0u : 255u) << x << "," << y;
        }
    }
    // Skipping concerns the clearing only: frames that do not fit stay in the list, so the indices
    // still follow the file's order.
    EXPECT_FALSE(a->FitsSheet(a->frames[0]));
    EXPECT_FALSE(a->FitsSheet(a->frames[3]));
    EXPECT_TRUE(a->FitsSheet(a->frames[4]));
}

TEST_F(SheetTest, MissingSheetIsReportedOnce)
{
    WritePack(folder, "Lost", "<P><Animation Name=\"A\"><Sprite Width=\"2\" Height=\"2\"/></Animation></P>");
    ASSERT_TRUE(registry.Load(u"", PackPath(folder, "Lost")));
    gc<AnimationData> a = Find("a");
    // Repeated calls must not repeat the message, so the failure has to be remembered although the
    // image stays empty.
    for (int i = 0; i < 5; ++i)
        a->EnsureImage();
    EXPECT_FALSE(a->image);
    ASSERT_EQ(Platform::ShownMessageBoxes().size(), 1u);
    const auto& box = Platform::ShownMessageBoxes()[0];
    // The message names the lower-cased pack path without an extension.
    EXPECT_EQ(box.text, "Ошибка загрузки анимации " + Testing::Lower(folder.Str()) + "lost");
    EXPECT_EQ(box.caption, "Ошибка");
}

TEST(StillPicture, IsOneUnsmoothedFrameOverTheWholeImage)
{
    Vesk::MemoryImage picture(nullptr);
    picture.Create(7, 3);
    {
        // The inner block ends the data's life while the picture still exists, so the width check
        // after it would expose data that had destroyed an image it does not own.
        AnimationData data(&picture);
        EXPECT_EQ(data.GetFrameCount(), 1);
        EXPECT_EQ(data.frames[0], FRect(0, 0, 7, 3));
        EXPECT_FALSE(data.Filter);
        EXPECT_EQ(data.Delay, 10);
        EXPECT_EQ(data.image.Get(), &picture);
        // An image is already set, so nothing is loaded and the pointer stays the same.
        data.EnsureImage();
        EXPECT_EQ(data.image.Get(), &picture);
    }
    // The picture stays the caller's.
    EXPECT_EQ(picture.GetWidth(), 7);
}

} // namespace
