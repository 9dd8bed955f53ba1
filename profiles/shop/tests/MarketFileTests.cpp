// The market table's reader: ids in any case, the root spelled exactly, the numbers (letters, a
// minus sign, no value), a repeated id, the names in double quotes, and a missing or damaged
// file (kept as fixtures, the fuzzer's findings among them) reported with what was read kept.
#include "game/data/StringTable.h"
#include "profiles/shop/MarketFile.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{

// Each test gets its own temporary folder. Tests on inline XML go through Read and look records up
// with Find, while the absent and damaged files are handed to MarketFile::Read by path.
class MarketFileTest : public ::testing::Test
{
protected:
    Testing::TempFolder temp;

    // Every call writes the same file name, so the loops below rely on each body replacing the one
    // before. The name is appended with no separator, which means temp.Str() has to end in one.
    MarketFile Read(const std::string& body, const StringTable* strings = nullptr)
    {
        temp.Write("market.xml", body);
        return MarketFile::Read(temp.Str() + "market.xml", strings);
    }
    // The result points into file.items, so the MarketFile must outlive it; null means the id is
    // absent.
    static const MarketItem* Find(const MarketFile& file, const char16_t* key)
    {
        auto found = file.items.find(key);
        return found != file.items.end() ? &found->second : nullptr;
    }
};

TEST_F(MarketFileTest, IdsInAnyCaseAddressOneRecord)
{
    MarketFile file = Read("<Market>\n<CABBAGE price=\"100\"/>\n<Cabbage price=\"110\" mood=\"3\"/>\n"
                           "<cabbage PRICE=\"120\" Speed=\"4\"/>\n</Market>\n");
    ASSERT_EQ(file.items.size(), 1u);
    const MarketItem* item = Find(file, u"cabbage");
    ASSERT_NE(item, nullptr);
    // The later element replaces the earlier one whole: the mood of the second is gone.
    EXPECT_EQ(item->price, 120);
    // PRICE and Speed are spelled unlike the fields, so 120 and 4 also show that attribute names
    // match in any case.
    EXPECT_EQ(item->speed, 4);
    EXPECT_EQ(item->mood, 0);
    EXPECT_FALSE(file.failed);
}

TEST_F(MarketFileTest, OnlyTheRootSpelledMarketHoldsItems)
{
    struct Case
    {
        const char* root;
        size_t items;
    };
    // Unlike ids, the root is not case-folded: "market" yields no items although "Market" yields
    // one.
    for (const Case& c : {Case{"Market", 1}, Case{"market", 0}, Case{"MARKET", 0}, Case{"Shop", 0}})
    {
        const std::string root = c.root;
        MarketFile file = Read("<" + root + "><Hoe price=\"5\"/></" + root + ">\n");
        EXPECT_EQ(file.items.size(), c.items) << root;
    }
}

TEST_F(MarketFileTest, DeeperElementsAreNoItems)
{
    // Inner carries a price of its own: taken as an item it would make the count 2, and leaking
    // into its parent it would turn the hoe's 5 into 7.
    MarketFile file = Read("<Market><Hoe price=\"5\"><Inner price=\"7\"/></Hoe></Market>\n");
    ASSERT_EQ(file.items.size(), 1u);
    EXPECT_EQ(Find(file, u"hoe")->price, 5);
}

TEST_F(MarketFileTest, NumbersThatAreNoNumbersLeaveTheirFieldZero)
{
    struct Case
    {
        const char* attributes;
        int price, mood, equipment, speed, value;
    };
    // A value counts only if all of it is a number in range: "12abc" gives 0 rather than 12, a
    // leading space gives 0, and 99999999999 gives 0 rather than a clamped 2147483647. The valid
    // attributes after a bad or unknown one show that reading goes on.
    const Case cases[] = {
        {"price=\"12abc\" mood=\"4\"", 0, 4, 0, 0, 0},
        {"price=\"-35\" value=\"-1\"", -35, 0, 0, 0, -1},
        {"price=\"\" speed=\"9\"", 0, 0, 0, 9, 0},
        {"price=\" 5\" equipment=\"6\"", 0, 0, 6, 0, 0},
        {"price=\"-\" colour=\"red\" equipment=\"2\"", 0, 0, 2, 0, 0},
        {"price=\"2147483647\"", 2147483647, 0, 0, 0, 0},
        {"price=\"99999999999\" mood=\"1\"", 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        MarketFile file = Read(std::string("<Market><Gloves ") + c.attributes + "/></Market>");
        const MarketItem* item = Find(file, u"gloves");
        ASSERT_NE(item, nullptr) << c.attributes << ": the item counts whatever its numbers";
        EXPECT_EQ(item->price, c.price) << c.attributes;
        EXPECT_EQ(item->mood, c.mood) << c.attributes;
        EXPECT_EQ(item->equipment, c.equipment) << c.attributes;
        EXPECT_EQ(item->speed, c.speed) << c.attributes;
        EXPECT_EQ(item->value, c.value) << c.attributes;
    }
}

TEST_F(MarketFileTest, NamesStandInDoubleQuotesBesideTheirDescriptions)
{
    temp.Write("strings.xml", "<strings>\n<string id=\"LANGUAGE\" text=\"English\"/>\n"
                              "<string id=\"MARKET GLOVES NAME\" text=\"Gloves\"/>\n"
                              "<string id=\"MARKET GLOVES DESCRIPTION\" text=\"Warm hands\"/>\n</strings>\n");
    StringTable strings(temp.Str() + "strings.xml");
    MarketFile file = Read("<Market><gloves price=\"1\"/><Unknown price=\"2\"/></Market>", &strings);
    EXPECT_EQ(Find(file, u"gloves")->name.text, u"\"Gloves\"");
    EXPECT_EQ(Find(file, u"gloves")->description.text, u"Warm hands");
    // No string exists for this id, so the expected name is built from the table's own answer
    // instead of a fixed text.
    EXPECT_EQ(Find(file, u"unknown")->name.text, u"\"" + strings.GetMarket(u"unknown").name.text + u"\"");
}

TEST_F(MarketFileTest, AMissingFileIsReportedAndGivesNoItems)
{
    MarketFile file = MarketFile::Read(temp.Str() + "absent.xml", nullptr);
    EXPECT_TRUE(file.failed);
    EXPECT_TRUE(file.items.empty());
    EXPECT_NE(file.errorText.find(u"absent.xml"), String::npos) << NarrowString(file.errorText);
}

TEST_F(MarketFileTest, DamagedFilesKeepWhatWasReadAndNameTheLine)
{
    const std::filesystem::path folder = HM_SOURCE_DIR "/profiles/shop/tests/fixtures/market";
    // Stops here if the folder is absent, since directory_iterator would throw on it.
    ASSERT_TRUE(std::filesystem::is_directory(folder));
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        ++seen;
        const std::string name = entry.path().filename().string();
        MarketFile file = MarketFile::Read(entry.path().string(), nullptr);
        // Every damaged fixture holds a readable cabbage before its fault.
        const MarketItem* cabbage = Find(file, u"cabbage");
        ASSERT_NE(cabbage, nullptr) << name;
        EXPECT_EQ(cabbage->price, 100) << name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Fixtures without the prefix are checked for their cabbage alone, whether or not
        // they report a failure.
        if (name.rfind("broken-", 0) == 0)
        {
            EXPECT_TRUE(file.failed) << name;
            EXPECT_NE(file.errorText.find(u"line"), String::npos) << name;
        }
    }
    // An empty folder would skip the loop and pass without checking a single file.
    EXPECT_GT(seen, 0);
}

} // namespace
