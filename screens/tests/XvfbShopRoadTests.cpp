// The shop in the real program under Xvfb, driven with xdotool. The test writes a player file
// (the first two levels done, the goslings' level newest, money, a sheep and two goats to spare,
// hints off). From the level map PLAY opens the shop; the two goslings the level lacks are bought
// in their cell with BUY, MAP then reads "Play" and starts the briefing. Back on the map, PLAY
// opens the shop a second time; on its sell page a press on the sheep row's SELL sells the sheep,
// the row stays where it was with none left, and a second press on the same spot sells nothing
// (the goats' row below it does not move up under the pointer); Escape leaves. The player file
// on disk then holds both goslings, no sheep, both goats and the money of the purchases and the
// one sale.
// Screenshots of each step go to xvfb-shop-road/ in the build folder.
#include "screens/tests/support/XvfbLevelTest.h"

#include "game/data/PlayerProgress.h"
#include "profiles/shop/MarketFile.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace XvfbRoad;

// Levels 1 and 2 done: the third, which needs two goslings, is the newest.
constexpr int kOpenLevels = 3;
constexpr int kMoney = 1000;

inline const Placed kShopBack{"data/data/images/shop/shop_back.png", 0, 0};

// The shop's buttons and rows at their centres: the first cell of the left list (the needed
// gosling comes first), BUY, SELL SHOP, the MAP button's label, and on the sell page the SELL
// of the second row (the goslings take the first, the goats the third) and that row's count, and
// the third row's count; the preview's middle.
constexpr RoadPoint kFirstLeftCell{34 + 46, 54 + 54};
constexpr RoadPoint kBuy{537 + 48, 518 + 18};
constexpr RoadPoint kSellShop{2 + 48, 536 + 18};
constexpr RoadPoint kMapLabel{668 + 60, 536 + 25};
constexpr RoadPoint kSecondRowSell{583, 102 + 84 + 40};
constexpr RoadPoint kSecondRowCount{314, 102 + 84 + 40};
constexpr RoadPoint kThirdRowCount{314, 102 + 2 * 84 + 40};
constexpr RoadPoint kPreviewMiddle{400, 300};

void PrepareProgress(PlayerProgress& progress)
{
    progress.levels = kOpenLevels;
    progress.money.Set(kMoney);
    progress.sheeps = 1;
    progress.goats = 2;
    progress.goslings = 0;
    progress.gooses = 0;
}

class XvfbShopRoadTest : public XvfbLevelTest
{
protected:
    XvfbShopRoadTest() { mShotsName = "xvfb-shop-road"; }

    void SetUp() override
    {
        XvfbLevelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Testing::TestHomestead::CanStart());
        // The prices of the same content set: a gosling bought, a sheep sold (at its lamb's price).
        Testing::TestHomestead homestead;
        const MarketFile market = MarketFile::Read(MarketFile::kFileName, nullptr);
        ASSERT_FALSE(market.failed) << NarrowString(market.errorText);
        ASSERT_TRUE(market.items.count(u"gosling") && market.items.count(u"lamb"));
        mGoslingPrice = market.items.at(u"gosling").price;
        mLambPrice = market.items.at(u"lamb").price;
    }

    // The frame of the shop, outside its lists, preview and buttons.
    static bool ShowsShop(const Screenshot& shot)
    {
        return Shows(shot, kShopBack, {{136, 300}, {668, 300}, {400, 8}, {136, 60}});
    }

    // PLAY on the map (or the comic's arrow at the same place) until the shop shows.
    bool OpenShop(const std::string& name)
    {
        for (int attempt = 0; attempt < 8; ++attempt)
        {
            Click(kPlayMapX, kPlayMapY);
            if (WaitFor(
                    name, [](const Screenshot& shot) { return ShowsShop(shot); }, 5))
                return true;
        }
        return false;
    }

    // One gosling: its cell selected (BUY comes alight), then BUY (the cell gets its stamp).
    void BuyGosling(const std::string& step)
    {
        ASSERT_TRUE(ClickUntilChanged(kFirstLeftCell, kBuy, step + "a-select")) << "BUY never came alight";
        ASSERT_TRUE(ClickUntilChanged(kBuy, kFirstLeftCell, step + "b-buy")) << "the gosling was not bought";
    }

    int mGoslingPrice = 0;
    int mLambPrice = 0;
};

TEST_F(XvfbShopRoadTest, TheShopBuysWhatTheLevelNeedsStartsItAndSellsOnASecondVisit)
{
    XvfbLevelTest::PreparePlayer([](Player& player) {
        PrepareProgress(player.arcade);
        if (player.arcade.savedState)
            PrepareProgress(*player.arcade.savedState);
    });
    ASSERT_FALSE(HasFatalFailure());
    StartIntoArcade();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(OpenShop("c1-shop")) << "PLAY on the map did not open the shop";
    std::this_thread::sleep_for(std::chrono::seconds(2));

    // Before the goslings the MAP button leads back to the map; after them it reads "Play".
    const std::vector<std::uint32_t> backLabel = Patch(Shoot("c2-label-back"), kMapLabel, 15);
    BuyGosling("c3");
    ASSERT_FALSE(HasFatalFailure());
    BuyGosling("c4");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitFor(
        "c5-label-play",
        [&](const Screenshot& shot) { return Changed(Patch(shot, kMapLabel, 15), backLabel) >= 8; }, 10))
        << "the MAP button kept its label";
    ASSERT_TRUE(ClickUntil(kMapLabel.x, kMapLabel.y, "c6-briefing", [](const Screenshot& shot) {
        return ShowsBriefing(shot);
    })) << "MAP did not start the briefing";

    // The second visit: from the briefing back to the map, PLAY, the sell page, one sheep sold.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(KeyUntil("Escape", "d1-map", [](const Screenshot& shot) { return ShowsMap(shot); }));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(OpenShop("d2-shop")) << "PLAY on the map did not open the shop again";
    // The sell page puts its rows where the preview homestead was.
    ASSERT_TRUE(ClickUntilChanged(kSellShop, kPreviewMiddle, "d3-sell-page", 15, 4, 12)) << "no sell page";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // Pressed on its SELL label, the sheep's row counts down to none and stays.
    ASSERT_TRUE(ClickUntilChanged(kSecondRowSell, kSecondRowCount, "d4-sold")) << "the sheep was not sold";
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // The same spot again: nothing is left to sell there, and the goats keep their row and count.
    const std::vector<std::uint32_t> goats = Patch(Shoot("d5-before-second-press"), kThirdRowCount);
    Click(kSecondRowSell.x, kSecondRowSell.y);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_LT(Changed(Patch(Shoot("d6-second-press"), kThirdRowCount), goats), 4) << "the goats' row changed";
    ASSERT_TRUE(KeyUntil("Escape", "d7-map", [](const Screenshot& shot) { return ShowsMap(shot); }))
        << "Escape did not leave the shop";
    Quit();

    // What reached the disk.
    Testing::TestHomestead homestead;
    gc<Player*> player(new Player(&homestead.game()));
    ASSERT_TRUE(player->Load(WidenString(mPlayerFile.string())));
    const PlayerProgress& saved = player->arcade;
    EXPECT_EQ(saved.goslings, 2);
    EXPECT_EQ(saved.sheeps, 0);
    EXPECT_EQ(saved.goats, 2) << "a second press on the sheep's row sold a goat";
    EXPECT_EQ(saved.money.to, kMoney - 2 * mGoslingPrice + mLambPrice);
}

} // namespace
