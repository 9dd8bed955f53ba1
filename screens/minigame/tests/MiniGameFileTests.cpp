// The bonus game's file: its items with their defaults and lower-cased names, the background,
// the time and the night flag, what it refuses with a message (groups without a slot icon,
// picture names that leave the game's picture folder, times the clock cannot count), damaged
// files, and the damaged files kept beside the tests (hand-made and the fuzzer's finds).
#include "screens/minigame/MiniGameFile.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Checks the reader of bonus game files through its public functions, mostly with short XML texts
// written to a temporary folder. Tables of cases hold the input beside the expected fields or
// message, and failures in them name the case. Refusals are checked from two sides: the message
// must appear, and the rest of the file must still be read. The last test runs the reader over a
// folder of damaged files and checks only the limits that kept content must meet.
constexpr const char* kFixtures = "screens/minigame/tests/fixtures/files";

MiniGameFileContent Read(const std::string& xml)
{
    Testing::TempFolder folder;
    return ReadMiniGameFile(folder.Write("game.xml", xml).string());
}

// Both the text and the file name must stand in the same message; finding them in two different
// ones is not enough.
bool Mentions(const MiniGameFileContent& content, const std::string& text)
{
    for (const std::string& problem : content.problems)
        if (problem.find(text) != std::string::npos && problem.find("game.xml") != std::string::npos)
            return true;
    return false;
}

TEST(MiniGameFileTest, ReadsAnItemWithItsDefaults)
{
    const MiniGameFileContent c =
        Read("<minigame><item img=\"Hat.PNG\" x=\"10\" y=\"20\" group=\"1\"/></minigame>");
    ASSERT_TRUE(c.opened);
    ASSERT_EQ(c.items.size(), 1u);
    const MiniGameFileItem& item = c.items[0];
    // The capitals in the input show that picture names are stored in lower case.
    EXPECT_EQ(item.img, u"hat.png");
    EXPECT_EQ(item.x, 10.0f);
    EXPECT_EQ(item.y, 20.0f);
    EXPECT_EQ(item.group, 1);
    EXPECT_TRUE(item.animation.empty());
    EXPECT_EQ(item.frame, -1);
    EXPECT_EQ(item.ax, 0.0f);
    EXPECT_EQ(item.ay, 0.0f);
    EXPECT_FALSE(item.flipX);
    EXPECT_FALSE(item.flipY);
    EXPECT_EQ(c.totalTime, 9000);
    EXPECT_FALSE(c.darkness);
    EXPECT_FALSE(c.hasBackground);
    EXPECT_TRUE(c.problems.empty());
}

// One row of the table: the attributes put after img, then the expected fields. Fields that the
// attributes leave out are expected at their defaults.
struct ItemCase
{
    const char* name;
    const char* item; // the attributes of one item element
    String animation;
    int frame;
    bool flipX;
    bool flipY;
    float ax;
    float ay;
};

TEST(MiniGameFileTest, ReadsTheFramePictureOfAnItem)
{
    // The flip rows show that presence decides: flipx="false" still mirrors, and so does an empty
    // FlipY. In the last row frame and FRAME are one name after lower-casing, so 6 replaces 1.
    const ItemCase cases[] = {
        {"no frame, an animation", "animation=\"Sheep\"", u"sheep", -1, false, false, 0, 0},
        {"frame 1", "animation=\"sheep\" frame=\"1\" ax=\"5\" ay=\"-7\"", u"sheep", 1, false, false, 5, -7},
        {"flipx of false still mirrors", "animation=\"a\" frame=\"2\" flipx=\"false\"", u"a", 2, true, false, 0, 0},
        {"flipy with no value read", "animation=\"a\" frame=\"3\" FlipY=\"\"", u"a", 3, false, true, 0, 0},
        {"names in any case", "ANIMATION=\"Goose\" Frame=\"4\" AX=\"1\"", u"goose", 4, false, false, 1, 0},
        {"the last of a name wins", "frame=\"1\" FRAME=\"6\" animation=\"b\"", u"b", 6, false, false, 0, 0},
    };
    for (const ItemCase& k : cases)
    {
        const MiniGameFileContent c =
            Read(std::string("<minigame><item img=\"p.png\" ") + k.item + "/></minigame>");
        ASSERT_EQ(c.items.size(), 1u) << k.name;
        const MiniGameFileItem& item = c.items[0];
        EXPECT_EQ(item.animation, k.animation) << k.name;
        EXPECT_EQ(item.frame, k.frame) << k.name;
        EXPECT_EQ(item.flipX, k.flipX) << k.name;
        EXPECT_EQ(item.flipY, k.flipY) << k.name;
        EXPECT_EQ(item.ax, k.ax) << k.name;
        EXPECT_EQ(item.ay, k.ay) << k.name;
    }
}

// Mixes the case of elements, attributes and values, and hides one item inside a box element. Four
// items are written and three expected, since the nested one is no direct child of the root.
TEST(MiniGameFileTest, OnlyTheRootsChildrenCount)
{
    const MiniGameFileContent c = Read("<MiniGame>"
                                       "<ITEM IMG=\"a.png\" GROUP=\"0\"/>"
                                       "<box><item img=\"deep.png\"/></box>"
                                       "<item img=\"b.png\" group=\"2\"/>"
                                       "<item img=\"c.png\" group=\"5\"/>"
                                       "<Background Img=\"Night.JPG\"/>"
                                       "<Darkness Value=\"TRUE\"/>"
                                       "</MiniGame>");
    ASSERT_EQ(c.items.size(), 3u);
    EXPECT_EQ(c.items[0].img, u"a.png");
    EXPECT_EQ(c.items[1].group, 2);
    EXPECT_EQ(c.items[2].group, 5);
    EXPECT_TRUE(c.hasBackground);
    EXPECT_EQ(c.background, u"night.jpg");
    EXPECT_TRUE(c.darkness);
    // Another root holds nothing of a bonus game.
    EXPECT_TRUE(Read("<game><item img=\"a.png\"/><time value=\"5\"/></game>").items.empty());
}

TEST(MiniGameFileTest, TheTimeInUpdatesAndTheTimesItRefuses)
{
    struct Case
    {
        const char* value;
        int totalTime;
        bool refused;
    };
    // The limits come from value x 100 in an int: 21474836 gives 2147483600, which fits under
    // 2147483647, while 21474837 would give 2147483700. The refused values leave the default of
    // 9000 in place.
    const Case cases[] = {
        {"45", 4500, false},         {"1", 100, false},        {"21474836", 2147483600, false},
        {"0", 9000, true},           {"-5", 9000, true},       {"21474837", 9000, true},
        {"99999999999", 9000, true}, {"4x", 9000, true},       {"", 9000, true},
    };
    for (const Case& k : cases)
    {
        const MiniGameFileContent c = Read(std::string("<minigame><item img=\"a.png\"/><time value=\"") +
                                           k.value + "\"/></minigame>");
        EXPECT_EQ(c.totalTime, k.totalTime) << k.value;
        EXPECT_EQ(Mentions(c, "time"), k.refused) << k.value;
        EXPECT_EQ(c.items.size(), 1u) << k.value << ": the rest of the file is still read";
    }
    // Without a time element the default is the same 9000, but here it comes without a refusal.
    EXPECT_EQ(Read("<minigame/>").totalTime, 9000);
}

TEST(MiniGameFileTest, LeavesOutWhatCannotBePlayedAndSaysSo)
{
    struct Case
    {
        const char* name;
        const char* element;
        const char* message; // a part of the message; empty where the item stays
    };
    // Groups 11 and 12 lie on either side of the upper limit. The last row differs from the other
    // refusals: a bad number brings a message, but the item stays.
    const Case cases[] = {
        {"group 11", "<item img=\"a.png\" group=\"11\"/>", ""},
        {"group 12", "<item img=\"a.png\" group=\"12\"/>", "item 1 left out: its group 12"},
        {"group -1", "<item img=\"a.png\" group=\"-1\"/>", "item 1 left out: its group -1"},
        {"no picture", "<item x=\"3\"/>", "item 1 left out: its picture"},
        {"a leading ..", "<item img=\"..\\..\\secret.png\"/>", "item 1 left out"},
        {"a .. inside", "<item img=\"a\\..\\..\\b.png\"/>", "item 1 left out"},
        {"a root", "<item img=\"\\etc\\passwd\"/>", "item 1 left out"},
        {"a slash root", "<item img=\"/etc/passwd\"/>", "item 1 left out"},
        {"a drive", "<item img=\"c:x.png\"/>", "item 1 left out"},
        {"a sub-folder is fine", "<item img=\"sub\\a.png\"/>", ""},
        {"a number that is none", "<item img=\"a.png\" x=\"ten\"/>", "\"x\" is not a whole number"},
    };
    for (const Case& k : cases)
    {
        const MiniGameFileContent c =
            Read(std::string("<minigame>") + k.element + "<item img=\"next.png\" group=\"3\"/></minigame>");
        // The expected count follows from the message: "left out" means that only next.png
        // remains, any other text or none means that both items are there.
        const bool left = std::string(k.message).find("left out") != std::string::npos;
        ASSERT_EQ(c.items.size(), left ? 1u : 2u) << k.name;
        // next.png comes after the tested element, so finding it last shows that a refusal does
        // not end the reading.
        EXPECT_EQ(c.items.back().img, u"next.png") << k.name << ": the items after it are still read";
        if (*k.message == '\0')
        {
            EXPECT_TRUE(c.problems.empty()) << k.name;
        }
        else
        {
            EXPECT_TRUE(Mentions(c, k.message)) << k.name;
        }
    }
    // A background with such a name is refused like an item's picture, and hasBackground stays
    // false, so the game is not told of a picture it must not load.
    const MiniGameFileContent c = Read("<minigame><background img=\"..\\x.png\"/></minigame>");
    EXPECT_FALSE(c.hasBackground);
    EXPECT_TRUE(Mentions(c, "background"));
}

TEST(MiniGameFileTest, MissingAndDamagedFiles)
{
    Testing::TempFolder folder;
    const MiniGameFileContent missing = ReadMiniGameFile((folder.Path() / "none.xml").string());
    EXPECT_FALSE(missing.opened);
    EXPECT_TRUE(missing.items.empty());

    // The damage lies in the third element, after a whole item and a time. Both must survive: 30
    // seconds become 3000 updates.
    const MiniGameFileContent damaged =
        Read("<minigame><item img=\"a.png\"/><time value=\"30\"/><item img=\"b.png\" <<<");
    // At least one, not exactly one: the test leaves open whether the broken second item is kept.
    ASSERT_GE(damaged.items.size(), 1u);
    EXPECT_EQ(damaged.items[0].img, u"a.png");
    EXPECT_EQ(damaged.totalTime, 3000);
}

// The doubled backslashes are C++ escapes; the paths hold single ones.
TEST(MiniGameFileTest, NamesOfTheFileAndItsPictures)
{
    EXPECT_EQ(MiniGameFileName(u"barn"), "properties\\barn.xml");
    EXPECT_EQ(MiniGamePicturePath(u"barn", u"hat.png"), "Data\\Images\\barn\\hat.png");
}

// Every damaged file kept beside the tests reads without a fault and keeps only items that can
// be placed and drawn.
TEST(MiniGameFileTest, DamagedFilesKeptAsFixtures)
{
    // Starts from the source folder given at build time, so the test does not depend on the
    // directory it is run from.
    const std::filesystem::path folder = std::filesystem::path(HM_SOURCE_DIR) / kFixtures;
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const MiniGameFileContent c = ReadMiniGameFile(entry.path().string());
        // Where the damage ends the reading differs from file to file, so no exact items are
        // expected, only that those kept have a usable name and a group from 0 to 11.
        for (const MiniGameFileItem& item : c.items)
        {
            EXPECT_TRUE(IsSafeMiniGamePicture(item.img)) << entry.path();
            EXPECT_GE(item.group, 0) << entry.path();
            EXPECT_LT(item.group, MiniGameFileContent::kGroupCount) << entry.path();
        }
        // 100 updates are one second, the shortest time the reader accepts; a file without a
        // usable time has the default and passes as well.
        EXPECT_GE(c.totalTime, 100) << entry.path();
        if (c.hasBackground)
        {
            EXPECT_TRUE(IsSafeMiniGamePicture(c.background)) << entry.path();
        }
        ++read;
    }
    // An empty folder would run no check at all and still pass without this line.
    EXPECT_GT(read, 0);
}

} // namespace
