// The shop on the game started on its content set, opened from the level map: the market table
// it answers the equipment with, the buy lists (owned items left out, vehicles and wells by what
// the preview has, locks, needed cells first, the layout), buying (exact money, too little, the
// truck, the wells, the defence, needed lambs), the sell rows' prices and scrolling, and the ways
// out (MAP with the needs met or not, Escape), and both pages against golden pictures at half size
// (HM_UPDATE_GOLDEN=1 writes new ones after a deliberate change; look at them before committing).
#include "engine/effects/ParticleSystem.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/ui/Button.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/tests/support/GoldenPicture.h"
#include "homestead/FruitDefence.h"
#include "platform/system/Random.h"
#include "profiles/shop/Shop.h"
#include "screens/briefing/Briefing.h"
#include "screens/mainmenu/MainMenu.h"
#include "screens/map/Map.h"
#include "testing/game/TitleGame.h"

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>

using Testing::kPanelButtonX;
using Testing::PanelButtonY;
using Testing::TitleGame;

namespace
{

constexpr const char* kFixtures = "profiles/shop/tests/fixtures/";
constexpr int kEscape = 27;
constexpr int kFadeUpdates = 110;

class ShopTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { title = TitleGame::StartAtMainMenu(11, u"BRAM"); }
    static void TearDownTestSuite()
    {
        delete title;
        title = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(title, nullptr) << "the content set is made by scripts/build-content.sh";
        ASSERT_FALSE(game().LoadingFailed());
        if (!(game().GetCurrentScreen() == game().mainMenu))
        {
            game().SetScreen(gc<GameWidget*>(game().mainMenu));
            title->Update(kFadeUpdates);
        }
        Progress().levels = 1;
        title->Click(kPanelButtonX, PanelButtonY(0));
        title->Update(kFadeUpdates);
        for (int page = 0; page < 2; ++page)
        {
            title->Key(kEscape);
            title->Update(kFadeUpdates);
        }
        ASSERT_TRUE(game().map);
        Progress().items.Clear();
        Progress().items.Add(u"pumpkin");
        Progress().newItems.Clear();
        Progress().money.Set(0);
        Progress().lambs = 0;
        Progress().sheeps = 0;
        Progress().goslings = 0;
        Progress().gooses = 0;
    }

    static Game& game() { return title->game(); }
    static PlayerProgress& Progress() { return *game().player->current; }
    static Map& map() { return *game().map; }

    // The map rebuilt with the newest level open, then its shop opened with PLAY MAP.
    static Shop& OpenShopOnLevel(int open)
    {
        Progress().levels = open;
        game().map = gc<Map*>(new Map(&game()));
        game().SetScreen(gc<GameWidget*>(game().map));
        title->Update(kFadeUpdates);
        map().OnPlay(nullptr);
        title->Update(kFadeUpdates);
        return *game().shop;
    }
    // A shop built straight for the map's selected level with these needed animals.
    static Shop& ShopNeeding(std::initializer_list<const char16_t*> needed)
    {
        List<String> list;
        for (const char16_t* id : needed)
            list.Add(id);
        game().shop = gc<Shop*>(new Shop(&game(), list));
        return *game().shop;
    }
    static void Buy(Shop& shop, const char16_t* id)
    {
        Shop::Cell* cell = shop.FindCell(id);
        ASSERT_NE(cell, nullptr) << NarrowString(id);
        shop.SelectCell(cell);
        shop.OnBuyButton(nullptr);
    }

    ::testing::AssertionResult FrameMatches(const std::string& name)
    {
        std::unique_ptr<Vesk::MemoryImage> half = Testing::HalfSize(title->Draw());
        return Testing::MatchesGoldenPicture(*half, std::string(kFixtures) + name + ".png");
    }

    static TitleGame* title;
};

TitleGame* ShopTest::title = nullptr;

TEST_F(ShopTest, PlayMapOnTheNewestLevelOpensTheShopThatAnswersTheEquipment)
{
    Shop& shop = OpenShopOnLevel(3);
    EXPECT_TRUE(Game::IsSameScreen(game().GetCurrentScreen().Get(), game().shop));
    ASSERT_TRUE(shop.previewHomestead);
    EXPECT_TRUE(shop.previewHomestead->Data == map().levels.At(map().selectedLevel));
    EXPECT_FALSE(shop.marketFailed);
    EXPECT_EQ(game().GetMarket(), static_cast<const MarketTable*>(&shop));
    EXPECT_EQ(shop.FindMarketItem(u"cabbage").price, 100);
    EXPECT_EQ(shop.GetValue(u"NOTANITEM"), 0);
    EXPECT_EQ(shop.GetEquipment(u"TRUCK"), shop.GetEquipment(u"truck"));
}

TEST_F(ShopTest, TheBuyListsLeaveOutWhatIsOwnedAndEndWithFourBlankRows)
{
    Progress().items.Add(u"cabbage");
    Progress().items.Add(u"motorcycle");
    Progress().items.Add(u"well3");
    Shop& shop = ShopNeeding({});
    EXPECT_EQ(shop.previewVehicleKind, 2);
    for (const char16_t* id : {u"cabbage", u"scooter", u"motorcycle", u"pumpkin"})
        EXPECT_EQ(shop.FindCell(id), nullptr) << NarrowString(id);
    for (const char16_t* id : {u"minitruck", u"truck", u"well4", u"vyxqs", u"hisvyxqs", u"tiledarea"})
        EXPECT_NE(shop.FindCell(id), nullptr) << NarrowString(id);
    for (List<gc<Shop::Cell*>>* list : {&shop.leftList, &shop.rightList})
    {
        ASSERT_GE(list->Count(), Shop::kBlankCells);
        const float h = Shop::RowHeight();
        for (int i = 0; i < list->Count(); ++i)
        {
            EXPECT_FLOAT_EQ(list->At(i)->rect.y, Shop::kListTop + h * static_cast<float>(i));
            EXPECT_EQ(list->At(i)->blank, i >= list->Count() - Shop::kBlankCells);
        }
    }
    Progress().lambs = 1;
    Shop& again = ShopNeeding({});
    EXPECT_NE(again.FindCell(u"lamb"), nullptr) << "a young animal kept is offered again";
    Progress().lambs = 0;
}

struct LimitCase
{
    const char* what;
    std::function<void(PlayerProgress&)> owned;
    const char16_t* id;
    bool reached;
};

TEST_F(ShopTest, AYoungAnimalIsOfferedWhileItsFamilyAndItsPensGroupHaveRoom)
{
    const LimitCase cases[] = {
        {"nothing owned", [](PlayerProgress&) {}, u"lamb", false},
        {"one of the family", [](PlayerProgress& p) { p.sheeps = 1; }, u"lamb", false},
        {"a family of two",
         [](PlayerProgress& p) {
             p.lambs = 1;
             p.sheeps = 1;
         },
         u"lamb", true},
        {"the brown are a family of their own", [](PlayerProgress& p) { p.sheeps = 2; }, u"brownlamb", false},
        {"three small animals fill the group",
         [](PlayerProgress& p) {
             p.goats = 1;
             p.whiteGoats = 1;
             p.brownSheeps = 1;
         },
         u"lamb", true},
        {"three birds fill the poultry",
         [](PlayerProgress& p) {
             p.gooses = 1;
             p.hens = 1;
             p.turkeys = 1;
         },
         u"chicken", true},
        {"the cattle are another group",
         [](PlayerProgress& p) {
             p.gooses = 1;
             p.hens = 1;
             p.turkeys = 1;
         },
         u"calf", false},
        {"three cattle fill the group without shelves",
         [](PlayerProgress& p) {
             p.cows = 1;
             p.calfs = 1;
             p.brownCows = 1;
         },
         u"browncalf", true},
        {"shelves make room for a fourth",
         [](PlayerProgress& p) {
             p.cows = 1;
             p.calfs = 1;
             p.brownCows = 1;
             p.items.Add(u"shelves");
         },
         u"browncalf", false},
        {"a fourth fills the group even with shelves",
         [](PlayerProgress& p) {
             p.cows = 2;
             p.calfs = 1;
             p.brownCows = 1;
             p.items.Add(u"shelves");
         },
         u"browncalf", true},
        {"not an animal", [](PlayerProgress& p) { p.lambs = 5; }, u"cabbage", false},
    };
    for (const LimitCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const PlayerProgress saved = Progress();
        c.owned(Progress());
        Shop& shop = ShopNeeding({});
        Shop::Cell cell(&shop, nullptr);
        cell.id = c.id;
        EXPECT_EQ(shop.IsAnimalLimitReached(cell), c.reached);
        Progress() = saved;
    }
}

TEST_F(ShopTest, NeededCellsComeFirstThenAvailableThenUnavailableEachByPrice)
{
    Shop& shop = ShopNeeding({u"lamb"});
    const Shop::Cell& first = *shop.leftList.At(0);
    EXPECT_EQ(first.id, u"lamb");
    EXPECT_TRUE(first.needed);
    EXPECT_FALSE(first.lockShown);
    for (int i = 1; i + 1 < shop.leftList.Count() - Shop::kBlankCells; ++i)
    {
        const Shop::Cell& a = *shop.leftList.At(i);
        const Shop::Cell& b = *shop.leftList.At(i + 1);
        EXPECT_TRUE(a.lockShown) << NarrowString(a.id) << ": a needed list locks every other cell";
        EXPECT_FALSE(Shop::CellOrderLess(shop.leftList.At(i + 1), shop.leftList.At(i)))
            << NarrowString(a.id) << " before " << NarrowString(b.id);
    }
    // Equal keys keep the order of the id list: a stable order is checked on two made cells.
    gc<Shop::Cell*> early(new Shop::Cell(&shop, &shop.leftScroll));
    gc<Shop::Cell*> late(new Shop::Cell(&shop, &shop.leftScroll));
    early->item.price = late->item.price = 50;
    EXPECT_FALSE(Shop::CellOrderLess(early, late));
    EXPECT_FALSE(Shop::CellOrderLess(late, early));
    late->unavailable = true;
    EXPECT_TRUE(Shop::CellOrderLess(early, late));
}

TEST_F(ShopTest, BuyingPaysOnceWithMoneyExactlyEqualToThePrice)
{
    Shop& shop = ShopNeeding({});
    Shop::Cell* gloves = shop.FindCell(u"gloves");
    ASSERT_NE(gloves, nullptr);
    const int price = gloves->item.price;
    ASSERT_GT(price, 0);

    Progress().money.Set(price - 1);
    Buy(shop, u"gloves");
    EXPECT_FALSE(HasItem(&Progress(), u"gloves")) << "too little money buys nothing";
    EXPECT_EQ(Progress().money.to, price - 1);

    Progress().money.Set(price);
    Buy(shop, u"gloves");
    EXPECT_TRUE(HasItem(&Progress(), u"gloves"));
    EXPECT_TRUE(Progress().newItems.Contains(u"gloves"));
    EXPECT_EQ(Progress().money.to, 0);
    EXPECT_TRUE(gloves->cannotBuy);
    EXPECT_EQ(shop.selectedCell, nullptr);
    shop.SelectCell(gloves);
    shop.Update();
    EXPECT_FALSE(shop.buyButton->enabled) << "a bought item cannot be bought again";
}

TEST_F(ShopTest, VehiclesWellsAndTheDefenceMarkWhatTheyReplace)
{
    Progress().items.Add(u"scooter");
    Shop& shop = ShopNeeding({});
    Progress().money.Set(1000000);
    Buy(shop, u"truck");
    EXPECT_EQ(shop.previewVehicleKind, 4);
    for (const char16_t* id : {u"motorcycle", u"minitruck"})
        EXPECT_TRUE(shop.FindCell(id)->cannotBuy) << NarrowString(id);

    Buy(shop, u"well3");
    EXPECT_TRUE(shop.FindCell(u"well2")->cannotBuy);
    EXPECT_FALSE(shop.FindCell(u"well4")->cannotBuy);
    Buy(shop, u"well4");
    EXPECT_TRUE(shop.FindCell(u"well3")->cannotBuy);
    EXPECT_EQ(shop.previewWellLevel, 3);

    if (shop.FindCell(u"defence") != nullptr)
    {
        const int before = Progress().money.to;
        Buy(shop, u"defence");
        EXPECT_TRUE(HasItem(&Progress(), u"hoe")) << "the hoe comes with the defence";
        EXPECT_TRUE(shop.FindCell(u"hoe")->removing);
        EXPECT_EQ(Progress().money.to, before - shop.FindCell(u"defence")->item.price);
    }
}

TEST_F(ShopTest, TheSelectedFruitSprayersPulseOnThePreviewAndStandOnceBought)
{
    Shop& shop = ShopNeeding({});
    ASSERT_TRUE(shop.previewHomestead);
    ASSERT_TRUE(shop.previewHomestead->FruitDefence);
    FruitDefence& sprayers = *shop.previewHomestead->FruitDefence;
    Shop::Cell* cell = shop.FindCell(u"fruitdefence");
    ASSERT_NE(cell, nullptr);
    shop.SelectCell(cell);
    EXPECT_TRUE(sprayers.shopHighlight);
    shop.SelectCell(shop.FindCell(u"truck"));
    EXPECT_FALSE(sprayers.shopHighlight) << "another selection takes the look off";
    Progress().money.Set(1000000);
    Buy(shop, u"fruitdefence");
    EXPECT_FALSE(sprayers.shopHighlight);
    EXPECT_TRUE(sprayers.present);
}

TEST_F(ShopTest, TwoNeededLambsKeepTheLocksUntilTheSecondIsBought)
{
    Shop& shop = ShopNeeding({u"lamb", u"lamb"});
    Progress().money.Set(100000);
    Buy(shop, u"lamb");
    Shop::Cell* lamb = shop.FindCell(u"lamb");
    EXPECT_EQ(Progress().lambs, 1);
    EXPECT_TRUE(lamb->sold);
    EXPECT_TRUE(lamb->needed);
    EXPECT_FALSE(Progress().items.Contains(u"lamb")) << "animals are counted, not owned";
    // The cells whose locks only the needed lamb put on, and which lie in the band.
    List<Shop::Cell*> falling;
    for (int i = 0; i < shop.leftList.Count(); ++i)
    {
        Shop::Cell& cell = *shop.leftList.At(i);
        if (cell.lockShown && !cell.unavailable && !cell.blank && cell.rect.y < 400.0f)
            falling.Add(&cell);
    }
    ASSERT_GT(falling.Count(), 0);

    Buy(shop, u"lamb");
    EXPECT_EQ(Progress().lambs, 2);
    EXPECT_FALSE(lamb->needed);
    EXPECT_TRUE(shop.neededAnimals.Count() == 0);
    for (List<gc<Shop::Cell*>>* list : {&shop.leftList, &shop.rightList})
        for (int i = 0; i < list->Count(); ++i)
        {
            const Shop::Cell& cell = *list->At(i);
            if (!cell.unavailable && !cell.blank)
            {
                EXPECT_FALSE(cell.lockShown) << NarrowString(cell.id);
            }
        }
    for (Shop::Cell* cell : falling)
        EXPECT_GE(cell->lockY, 0.0f) << NarrowString(cell->id) << ": a lock inside the band falls";
}

TEST_F(ShopTest, SellRowsPayTheYoungPriceForAdultsAndHalfForTheYoung)
{
    Shop& shop = ShopNeeding({});
    struct Case
    {
        int price;
        const char16_t* id;
        int pays;
    };
    for (const Case& c :
         {Case{15, u"GOSLING", 7}, Case{15, u"GOOSE", 15}, Case{25, u"GOSLING", 12}, Case{25, u"GOOSE", 25}})
    {
        shop.marketTable[u"gosling"].price = c.price;
        int count = 1;
        Shop::SellCell cell(&shop, c.id, &count, &shop.sellScroll);
        EXPECT_EQ(cell.item.price, c.pays) << c.price << " " << NarrowString(c.id);
    }
    // A family the market lacks sells for nothing instead of failing the shop.
    shop.marketTable.erase(u"calf");
    int cows = 2;
    Shop::SellCell cow(&shop, u"COW", &cows, &shop.sellScroll);
    EXPECT_EQ(cow.item.price, 0);
}

TEST_F(ShopTest, TheSellListShowsTheKindsOwnedAndScrollsPastFour)
{
    struct Case
    {
        int kinds;
        float lastTarget;
    };
    int PlayerProgress::*counts[] = {&PlayerProgress::goslings, &PlayerProgress::gooses,
                                     &PlayerProgress::lambs,    &PlayerProgress::sheeps,
                                     &PlayerProgress::hens,     &PlayerProgress::cows};
    for (const Case& c : {Case{0, 0.0f}, Case{4, 0.0f}, Case{6, 168.0f}})
    {
        for (auto count : counts)
            Progress().*count = 0;
        for (int k = 0; k < c.kinds; ++k)
            Progress().*counts[k] = 1;
        Shop& shop = ShopNeeding({});
        EXPECT_EQ(shop.shownSellCount, c.kinds);
        EXPECT_EQ(shop.sellShopButton->enabled, c.kinds > 0);
        for (int step = 0; step < 4; ++step)
            shop.ScrollSellDown(nullptr);
        EXPECT_FLOAT_EQ(shop.sellScroll.target, c.lastTarget) << c.kinds << " kinds";
        for (auto count : counts)
            Progress().*count = 0;
    }
}

TEST_F(ShopTest, SellingAnAnimalPaysAndLowersItsCount)
{
    Progress().gooses = 2;
    Shop& shop = ShopNeeding({});
    Shop::SellCell* goose = nullptr;
    for (int i = 0; i < shop.sellList.Count(); ++i)
        if (shop.sellList.At(i)->id == u"goose")
            goose = shop.sellList.At(i).Get();
    ASSERT_NE(goose, nullptr);
    EXPECT_TRUE(shop.SellAnimal(*goose));
    EXPECT_EQ(Progress().gooses, 1);
    EXPECT_EQ(Progress().money.to, goose->item.price);
    EXPECT_TRUE(shop.SellAnimal(*goose));
    EXPECT_FALSE(shop.SellAnimal(*goose)) << "no goose is left";
    EXPECT_FLOAT_EQ(goose->y, -1000.0f);
}

TEST_F(ShopTest, TheArrowsStopAtTheirLimits)
{
    Shop& shop = ShopNeeding({});
    shop.ScrollLeftUp(nullptr);
    EXPECT_EQ(shop.leftFirstRow, 0) << "the top is the limit";
    const int n = shop.leftList.Count();
    for (int step = 0; step < n; ++step)
        shop.ScrollLeftDown(nullptr);
    EXPECT_FLOAT_EQ(shop.leftScroll.target, static_cast<float>(n - 8) * Shop::RowHeight());
    EXPECT_EQ(shop.leftFirstRow, n - 8);
}

TEST_F(ShopTest, MapStartsTheLevelWhenItsNeedsAreMetAndEscapeGoesBack)
{
    Shop& shop = OpenShopOnLevel(2);
    shop.Update();
    if (!map().needsMet)
    {
        EXPECT_EQ(shop.mapButton->label.text, game().strings.Get(u"BACK SHOP").text);
        shop.OnMapButton(nullptr);
        title->Update(kFadeUpdates);
        EXPECT_TRUE(Game::IsSameScreen(game().GetCurrentScreen().Get(), game().map));
        OpenShopOnLevel(2);
    }
    // Whatever level 2 lacks is bought; the label then reads PLAY and MAP starts its briefing.
    Shop& again = *game().shop;
    Progress().money.Set(1000000);
    for (int guard = 0; guard < 20 && again.neededAnimals.Count() > 0; ++guard)
        Buy(again, again.neededAnimals.At(0).c_str());
    again.Update();
    if (map().needsMet)
    {
        EXPECT_EQ(again.mapButton->label.text, game().strings.Get(u"PLAY").text);
        again.OnMapButton(nullptr);
        title->Update(kFadeUpdates);
        ASSERT_TRUE(game().briefing);
        EXPECT_TRUE(Game::IsSameScreen(game().GetCurrentScreen().Get(), game().briefing));
        EXPECT_EQ(game().briefing->levelData->LevelIndex, 1);
    }
    Shop& last = OpenShopOnLevel(2);
    last.KeyDown(kEscape);
    title->Update(kFadeUpdates);
    EXPECT_TRUE(Game::IsSameScreen(game().GetCurrentScreen().Get(), game().map));
}

TEST_F(ShopTest, BothPagesOnTheDisplay)
{
    // The buy page for a level that needs a lamb: the lamb first and unlocked, the rest locked,
    // the lamb selected with its name and description; then the sell page with two kinds.
    Progress().levels = 3;
    Progress().gooses = 2;
    Progress().lambs = 1;
    Progress().money.Set(500);
    game().map = gc<Map*>(new Map(&game()));
    // The preview's fruit places draw from the random numbers: the picture must not depend on
    // the tests that ran before.
    Platform::srand(5);
    Ruv::SetParticleRandomSeed(5);
    Shop& shop = ShopNeeding({u"lamb"});
    game().SetScreen(gc<GameWidget*>(game().shop));
    title->Update(kFadeUpdates);
    shop.SelectCell(shop.FindCell(u"lamb"));
    title->Update(2);
    EXPECT_TRUE(FrameMatches("shop-buy-page"));

    shop.OnSellButton(nullptr);
    title->Update(2);
    EXPECT_TRUE(FrameMatches("shop-sell-page"));
    Progress().gooses = 0;
    Progress().lambs = 0;
}

} // namespace
