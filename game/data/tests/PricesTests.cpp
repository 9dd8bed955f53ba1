// The price table: entries directly inside a root spelled exactly "Prices", names and values in
// any letter case, and lookups of ids the table lacks.
#include "game/data/Prices.h"
#include "game/data/tests/support/SaveFolder.h"

#include <gtest/gtest.h>

namespace
{

// Checks Prices by writing short XML texts into a scratch folder and reading them back as tables.
// Read replaces prices.xml and builds a new table from it, so one test can read several files in
// turn, and tables built earlier are compared independently of the later ones. The base fixture
// supplies the folder and gathers the debug output that the damaged-file test searches.
class PricesTest : public GameDataTesting::SaveFolderTest
{
protected:
    Prices Read(const std::string& text)
    {
        temp.Write("prices.xml", text);
        return Prices(temp.Str() + "prices.xml");
    }
};

// Argument-dependent lookup does not search this unnamed namespace, so EXPECT_EQ on two prices
// would not find this operator. The tests therefore compare inside EXPECT_TRUE, with a second pair
// of parentheses because the comma in Price{0, 0} would otherwise split the macro's argument.
bool operator==(const Price& a, const Price& b)
{
    return a.buy == b.buy && a.sell == b.sell;
}

TEST_F(PricesTest, EntriesAreReadInAnyLetterCase)
{
    Prices prices =
        Read("<Prices>\n\t<Cheese Sell=\"12\" BUY=\"30\"/>\n\t<egg buy=\"-5\" sell=\"2\" weight=\"1\"/>\n"
             "</Prices>\n");
    EXPECT_FALSE(prices.HasFailed());
    for (const char16_t* id : {u"cheese", u"CHEESE", u"Cheese"})
    {
        Price price = prices.GetPrice(id);
        EXPECT_EQ(price.buy, 30);
        EXPECT_EQ(price.sell, 12);
    }
    EXPECT_TRUE((prices.GetPrice(u"egg") == Price{-5, 2}));
}

TEST_F(PricesTest, OnlyARootSpelledExactlyPricesHoldsPrices)
{
    for (const char* root : {"prices", "PRICES", "Price"})
    {
        Prices prices = Read(std::string("<") + root + "><Cheese buy=\"30\" sell=\"12\"/></" + root + ">");
        EXPECT_TRUE(prices.GetTable().empty()) << root;
    }
    // Dairy and Milk are the two entries counted. Dairy has neither price, so its lookup gives {0,
    // 0} just as an absent id does; only the table's size shows that it was stored.
    Prices nested = Read("<Prices><Dairy><Cheese buy=\"30\"/></Dairy><Milk buy=\"4\"/></Prices>");
    EXPECT_EQ(nested.GetTable().size(), 2u) << "the group element itself is an entry";
    EXPECT_TRUE((nested.GetPrice(u"cheese") == Price{0, 0})) << "nested deeper than the root's children";
    EXPECT_TRUE((nested.GetPrice(u"dairy") == Price{0, 0}));
    EXPECT_TRUE((nested.GetPrice(u"milk") == Price{4, 0}));
}

TEST_F(PricesTest, BadValuesMissingPricesAndRepeatedIds)
{
    // A bad value costs only its own field: Wool keeps buy 7 while "lots" becomes 0. Honey's
    // second entry drops the first one's sell 9 instead of merging with it. A leading space, or a
    // number beyond the 32-bit range, also gives 0.
    Prices prices = Read("<Prices><Wool sell=\"lots\" buy=\"7\"/><Honey sell=\"9\"/><Honey buy=\"3\"/>"
                         "<Milk buy=\" 4\"/><Big buy=\"99999999999\"/></Prices>");
    EXPECT_TRUE((prices.GetPrice(u"wool") == Price{7, 0}));
    EXPECT_TRUE((prices.GetPrice(u"honey") == Price{3, 0})) << "the later entry replaces the earlier";
    EXPECT_TRUE((prices.GetPrice(u"milk") == Price{0, 0}));
    EXPECT_TRUE((prices.GetPrice(u"big") == Price{0, 0}));

    // A lookup of an id the table lacks adds nothing.
    std::size_t entries = prices.GetTable().size();
    EXPECT_TRUE((prices.GetPrice(u"pie") == Price{0, 0}));
    EXPECT_EQ(prices.GetTable().size(), entries);
}

TEST_F(PricesTest, MissingAndDamagedFiles)
{
    Prices missing(temp.Str() + "none.xml");
    EXPECT_TRUE(missing.HasFailed());
    EXPECT_TRUE(missing.GetTable().empty());
    EXPECT_TRUE((missing.GetPrice(u"cheese") == Price{0, 0}));

    // Emptied so that the search below can match only what the damaged read reports.
    debugOutput.clear();
    // Milk is never closed, so the parser meets the root's end tag while Milk is still open.
    // Cheese was complete by then and stays in the table.
    Prices damaged = Read("<Prices><Cheese buy=\"30\"/><Milk buy=\"4\"></Prices>");
    EXPECT_TRUE(damaged.HasFailed());
    EXPECT_TRUE((damaged.GetPrice(u"cheese") == Price{30, 0})) << "entries before the damage are kept";
    EXPECT_NE(debugOutput.find("prices.xml could not be read whole"), std::string::npos) << debugOutput;
    EXPECT_EQ(damaged.GetProblem().file, temp.Str() + "prices.xml");
    EXPECT_EQ(damaged.GetProblem().error, u"End 'Prices' Doesn't Match Start 'Milk'");
    EXPECT_TRUE(missing.GetProblem().Failed());
    EXPECT_FALSE(Read("<Prices><Cheese buy=\"30\"/></Prices>").GetProblem().Failed());
    EXPECT_FALSE(Prices().GetProblem().Failed()) << "a table that read nothing yet";
}

} // namespace
