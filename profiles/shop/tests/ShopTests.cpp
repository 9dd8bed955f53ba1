// The shop on the game started on its content set, opened from the level map: the market table
// it answers the equipment with, the buy lists (owned items left out, vehicles and wells by what
// the preview has, locks, needed cells first, the layout), buying (exact money, too little, the
// truck, the wells, the defence, needed lambs), the preview's pulsing offers, the sell rows'
// prices, presses and scrolling, and the ways out (MAP with the needs met or not, Escape), and
// both pages against golden pictures at half size (HM_UPDATE_GOLDEN=1 writes new ones after a
// deliberate change; look at them before committing).
#include "animals/GoatKid.h"
#include "animals/Lamb.h"
#include "engine/effects/ParticleSystem.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/ui/Button.h"
#include "game/ui/ImageDrawing.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "graphics/images/MemoryImage.h"
#include "graphics/images/tests/support/GoldenPicture.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/Beehive.h"
#include "homestead/Bike.h"
#include "homestead/CheeseBuilding.h"
#include "homestead/ClothBuilding.h"
#include "homestead/FlowerBed.h"
#include "homestead/FruitDefence.h"
#include "homestead/Pan.h"
#include "homestead/Place.h"
#include "homestead/SheepCorral.h"
#include "homestead/UpgradeObject.h"
#include "homestead/Well.h"
#include "homestead/Windmill.h"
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
#include <utility>
#include <vector>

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
        ClearAnimals();
    }
    void TearDown() override { ClearAnimals(); }

    // Every animal count the tests below set.
    static void ClearAnimals()
    {
        PlayerProgress& p = Progress();
        for (int PlayerProgress::*count :
             {&PlayerProgress::goslings, &PlayerProgress::gooses, &PlayerProgress::chickens,
              &PlayerProgress::hens, &PlayerProgress::turkeyKids, &PlayerProgress::turkeys,
              &PlayerProgress::lambs, &PlayerProgress::sheeps, &PlayerProgress::goatKids,
              &PlayerProgress::goats, &PlayerProgress::whiteGoatKids, &PlayerProgress::whiteGoats,
              &PlayerProgress::brownLambs, &PlayerProgress::brownSheeps, &PlayerProgress::calfs,
              &PlayerProgress::cows, &PlayerProgress::brownCalfs, &PlayerProgress::brownCows})
            p.*count = 0;
    }
    static Shop::SellCell* SellRow(Shop& shop, const char16_t* id)
    {
        for (int i = 0; i < shop.sellList.Count(); ++i)
            if (shop.sellList.At(i)->id == id)
                return shop.sellList.At(i).Get();
        return nullptr;
    }
    // The preview pen's animals of class K with that brown flag, kept and bought alike.
    template <class K> static int PenCount(Corral* pen, bool brown)
    {
        int n = 0;
        for (List<gc<Animal>>* list : {&pen->animals, &pen->shopAnimals})
            for (int i = 0; i < list->Count(); ++i)
                if (dynamic_cast<K*>(list->At(i).Get()) != nullptr && list->At(i)->brown == brown)
                    ++n;
        return n;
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
    // The shop made the current screen with its sell page open, the switch run out.
    static Shop& SellPageOf(Shop& shop)
    {
        game().SetScreen(gc<GameWidget*>(game().shop));
        title->Update(kFadeUpdates);
        if (!shop.sellPage)
            shop.OnSellButton(nullptr);
        title->Update(1);
        return shop;
    }
    // The shop on the screen, the switch run out, for a player with every level open, so that no
    // later level's need keeps an item locked.
    static Shop& ShownShopWithEveryLevelOpen(std::initializer_list<const char16_t*> needed)
    {
        Progress().levels = 60;
        game().map = gc<Map*>(new Map(&game()));
        Shop& shop = ShopNeeding(needed);
        game().SetScreen(gc<GameWidget*>(game().shop));
        title->Update(kFadeUpdates);
        return shop;
    }
    // A press as the player makes one: the pointer moved there, an update that lights what lies
    // under it, the press and the release, and the update after.
    static void PressAt(float x, float y)
    {
        title->Click(static_cast<int>(x), static_cast<int>(y));
        title->Update(1);
    }
    // Where a sell row's SELL label lies on the screen, and where its animal's picture does.
    static constexpr float kSellLabelX = 583.0f;
    static constexpr float kSellPictureX = 190.0f;
    static float SellRowMiddle(const Shop& shop, float rowY)
    {
        return rowY + 102.0f - shop.sellScroll.current + 42.0f;
    }
    static void PressSell(Shop& shop, const Shop::SellCell& row)
    {
        PressAt(kSellLabelX, SellRowMiddle(shop, row.y));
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

    // Only the preview homestead's box of the frame, at half size.
    ::testing::AssertionResult PreviewMatches(const std::string& name)
    {
        std::unique_ptr<Vesk::MemoryImage> half = Testing::HalfSize(title->Draw());
        constexpr int kLeft = 71, kTop = 36, kWidth = 262, kHeight = 196;
        Vesk::MemoryImage box(nullptr);
        box.Create(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                box.GetBits()[y * kWidth + x] = half->GetBits()[(kTop + y) * half->GetWidth() + kLeft + x];
        return Testing::MatchesGoldenPicture(box, std::string(kFixtures) + name + ".png");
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
        // The rows below the hoe slide up one row into its place.
        Shop::Cell* hoe = shop.FindCell(u"hoe");
        ASSERT_NE(hoe, nullptr);
        int hoeRow = 0;
        while (shop.rightList.At(hoeRow).Get() != hoe)
            ++hoeRow;
        Shop::Cell* below = shop.rightList.At(hoeRow + 1).Get();
        Buy(shop, u"defence");
        EXPECT_TRUE(HasItem(&Progress(), u"hoe")) << "the hoe comes with the defence";
        EXPECT_EQ(shop.FindCell(u"hoe"), nullptr) << "the hoe's cell leaves the list";
        EXPECT_EQ(shop.rightList.At(hoeRow).Get(), below);
        EXPECT_FLOAT_EQ(below->slideTo, below->rect.height);
        for (int step = 0; step < 60; ++step)
            shop.Update();
        EXPECT_FLOAT_EQ(below->ScreenRect().y, below->rect.y - below->rect.height);
        EXPECT_EQ(Progress().money.to, before - shop.FindCell(u"defence")->item.price);
    }
}

TEST_F(ShopTest, ABeehiveOnOfferPulsesWithItsFlowerBedAndBothStandOnceBought)
{
    Shop& shop = ShopNeeding({});
    ASSERT_TRUE(shop.previewHomestead);
    Level& preview = *shop.previewHomestead;
    game().SetScreen(gc<GameWidget*>(game().shop));
    // Long enough for the preview's flowers to have grown.
    title->Update(kFadeUpdates + 600);
    for (int hive = 0; hive < 2; ++hive)
    {
        const char16_t* id = hive == 0 ? u"beehive1" : u"beehive2";
        SCOPED_TRACE(NarrowString(id));
        ASSERT_TRUE(preview.Beehives[hive]);
        ASSERT_GT(preview.FlowerBeds.Count(), hive);
        FlowerBed& bed = *preview.FlowerBeds[hive];
        Shop::Cell* cell = shop.FindCell(id);
        ASSERT_NE(cell, nullptr);
        shop.SelectCell(cell);
        EXPECT_TRUE(preview.Beehives[hive]->shopHighlight);
        EXPECT_TRUE(bed.Highlight) << "the bed comes with its hive";
        EXPECT_FALSE(preview.FlowerBeds[1 - hive]->Highlight);

        // The mark shows: the bed's flowers are drawn pulsing over the homestead (the second
        // bed lies under the selected item's description).
        if (hive == 0)
        {
            preview.PulsePhase = 1.5f;
            const auto marked = title->Draw();
            bed.Highlight = false;
            const auto plain = title->Draw();
            EXPECT_NE(marked.pixels, plain.pixels);
            bed.Highlight = true;
        }

        shop.SelectCell(shop.FindCell(u"truck"));
        EXPECT_FALSE(preview.Beehives[hive]->shopHighlight);
        EXPECT_FALSE(bed.Highlight) << "another selection takes the look off both";
        shop.SelectCell(cell);
        Progress().money.Set(1000000);
        shop.OnBuyButton(nullptr);
        EXPECT_TRUE(preview.Beehives[hive]->present);
        EXPECT_FALSE(preview.Beehives[hive]->shopHighlight);
        EXPECT_FALSE(bed.Highlight);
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

TEST_F(ShopTest, ASelectedItemShowsOnThePreviewGoesOffWithItAndStaysOnceBought)
{
    // Each case reads the preview homestead's objects that the item changes: `on` while its cell
    // is selected, `off` once another cell is, `bought` after the purchase.
    using Check = std::function<bool(Shop&, Level&)>;
    struct Case
    {
        const char16_t* id;
        Check on;
        Check off;
        Check bought;
    };
    auto allShown = [](std::vector<UpgradeObject*> objects, bool preview, bool owned) {
        if (objects.empty())
            return false;
        for (UpgradeObject* object : objects)
            if (object == nullptr || object->shopPreview != preview || object->owned != owned)
                return false;
        return true;
    };
    auto shelters = [](Level& l) {
        return std::vector<UpgradeObject*>{l.DownShelter.Get(), l.UpShelter.Get(), l.CowUpShelter.Get(),
                                           l.CowDownShelter.Get()};
    };
    auto flowerBoxes = [](Level& l) {
        return std::vector<UpgradeObject*>{l.DownFlowersShelter.Get(), l.UpFlowersShelter.Get()};
    };
    const Case cases[] = {
        {u"truck", [](Shop&, Level& l) { return l.Bike->Kind == 4 && l.Bike->Pulse; },
         [](Shop& s, Level& l) { return l.Bike->Kind == s.previewVehicleKind && !l.Bike->Pulse; },
         [](Shop& s, Level& l) { return l.Bike->Kind == 4 && s.previewVehicleKind == 4 && !l.Bike->Pulse; }},
        {u"motorcycle", [](Shop&, Level& l) { return l.Bike->Kind == 2 && l.Bike->Pulse; },
         [](Shop& s, Level& l) { return l.Bike->Kind == s.previewVehicleKind && !l.Bike->Pulse; },
         [](Shop& s, Level& l) { return l.Bike->Kind == 2 && s.previewVehicleKind == 2; }},
        {u"well3", [](Shop&, Level& l) { return l.Well->Stage == 2 && l.Well->ShopPreview; },
         [](Shop& s, Level& l) { return l.Well->Stage == s.previewWellLevel && !l.Well->ShopPreview; },
         [](Shop& s, Level& l) {
             return l.Well->Stage == 2 && s.previewWellLevel == 2 && !l.Well->ShopPreview;
         }},
        {u"tiledarea", [=](Shop&, Level& l) { return allShown({l.MainArea.Get()}, true, false); },
         [=](Shop&, Level& l) { return allShown({l.MainArea.Get()}, false, false); },
         [=](Shop&, Level& l) { return allShown({l.MainArea.Get()}, false, true); }},
        {u"tiles", [=](Shop&, Level& l) { return allShown({l.Tiles.Get()}, true, false); },
         [=](Shop&, Level& l) { return allShown({l.Tiles.Get()}, false, false); },
         [=](Shop&, Level& l) { return allShown({l.Tiles.Get()}, false, true); }},
        {u"entrance", [=](Shop&, Level& l) { return allShown({l.Entrance.Get()}, true, false); },
         [=](Shop&, Level& l) { return allShown({l.Entrance.Get()}, false, false); },
         [=](Shop&, Level& l) { return allShown({l.Entrance.Get()}, false, true); }},
        {u"defence", [=](Shop&, Level& l) { return allShown({l.StoneVeg.Get()}, true, false); },
         [=](Shop&, Level& l) { return allShown({l.StoneVeg.Get()}, false, false); },
         [=](Shop&, Level& l) { return allShown({l.StoneVeg.Get()}, false, true); }},
        {u"shelves", [=](Shop&, Level& l) { return allShown(shelters(l), true, false); },
         [=](Shop&, Level& l) { return allShown(shelters(l), false, false); },
         [=](Shop&, Level& l) { return allShown(shelters(l), false, true); }},
        {u"flowers", [=](Shop&, Level& l) { return allShown(flowerBoxes(l), true, false); },
         [=](Shop&, Level& l) { return allShown(flowerBoxes(l), false, false); },
         [=](Shop&, Level& l) { return allShown(flowerBoxes(l), false, true); }},
        {u"windmill", [](Shop&, Level& l) { return l.Windmill->ShopPreview; },
         [](Shop&, Level& l) { return !l.Windmill->ShopPreview && !l.Windmill->Present; },
         [](Shop&, Level& l) { return !l.Windmill->ShopPreview && l.Windmill->Present; }},
        {u"applepiebakery",
         [](Shop&, Level& l) { return l.Bakery->Recipe == 4 && l.Bakery->Present && l.Bakery->ShopPreview; },
         [](Shop& s, Level& l) { return l.Bakery->Recipe == s.previewRecipes[0] && !l.Bakery->ShopPreview; },
         [](Shop& s, Level& l) {
             return l.Bakery->Recipe == 4 && s.previewRecipes[0] == 4 && l.Bakery->Present;
         }},
        {u"cheese", [](Shop&, Level& l) { return l.Cheese->Recipe == 2 && l.Cheese->Present; },
         [](Shop& s, Level& l) { return l.Cheese->Recipe == s.previewRecipes[1] && !l.Cheese->ShopPreview; },
         [](Shop& s, Level& l) { return l.Cheese->Recipe == 2 && s.previewRecipes[1] == 2; }},
        {u"scarf", [](Shop&, Level& l) { return l.Cloth->Recipe == 2 && l.Cloth->Present; },
         [](Shop& s, Level& l) { return l.Cloth->Recipe == s.previewRecipes[2] && !l.Cloth->ShopPreview; },
         [](Shop& s, Level& l) { return l.Cloth->Recipe == 2 && s.previewRecipes[2] == 2; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(NarrowString(c.id));
        Progress().items.Clear();
        Progress().items.Add(u"pumpkin");
        // The flower boxes are offered once the shelters are owned.
        if (String(c.id) == u"flowers")
            Progress().items.Add(u"shelves");
        Shop& shop = ShopNeeding({});
        ASSERT_TRUE(shop.previewHomestead);
        Level& preview = *shop.previewHomestead;
        ASSERT_TRUE(preview.Bike && preview.Well && preview.Windmill && preview.Bakery && preview.Cheese &&
                    preview.Cloth);
        Shop::Cell* cell = shop.FindCell(c.id);
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(c.on(shop, preview)) << "nothing is previewed before the selection";
        shop.SelectCell(cell);
        EXPECT_TRUE(c.on(shop, preview)) << "selected";
        shop.SelectCell(shop.FindCell(u"cabbage"));
        EXPECT_TRUE(c.off(shop, preview)) << "another cell selected";
        Progress().money.Set(1000000);
        Buy(shop, c.id);
        EXPECT_TRUE(c.bought(shop, preview)) << "bought";
        // A new showing takes every selection off again and leaves what was bought.
        shop.SelectCell(shop.FindCell(u"cabbage"));
        shop.SelectCell(nullptr);
        EXPECT_TRUE(c.bought(shop, preview)) << "bought, after another selection";
    }
}

// The offered building pulses in the preview, and its product place with it: the place's own
// pixels, beside the building, change with the pulse.
TEST_F(ShopTest, TheOfferedBuildingsPlacePulsesWithIt)
{
    title->MoveTo(0, 0);
    Progress().items.Clear();
    Shop& shop = ShownShopWithEveryLevelOpen({});
    ASSERT_TRUE(shop.previewHomestead);
    Level& preview = *shop.previewHomestead;
    ASSERT_TRUE(preview.Bakery && preview.Places[kPlaceBakery]);
    Shop::Cell* bakery = shop.FindCell(u"bakery");
    ASSERT_NE(bakery, nullptr);
    shop.SelectCell(bakery);
    title->Update(1);
    ASSERT_EQ(shop.selectedCell, bakery);
    ASSERT_TRUE(preview.Bakery->ShopPreview);
    // The place's rectangle on the screen, where the building does not cover it; the preview is
    // drawn at 0.655 of its size from (142, 72).
    constexpr float kScale = 0.655f, kLeft = 142.0f, kTop = 72.0f;
    const FRect place = preview.Places[kPlaceBakery]->Bounds;
    const FRect building = preview.Bakery->Bounds;
    const auto pulsed = [&](float phase) {
        preview.PulsePhase = phase;
        return title->Draw();
    };
    const auto low = pulsed(-1.5f);
    const auto high = pulsed(1.5f);
    int changed = 0;
    int looked = 0;
    for (int y = static_cast<int>(place.y); y < static_cast<int>(place.y + place.height); ++y)
    {
        for (int x = static_cast<int>(place.x); x < static_cast<int>(place.x + place.width); ++x)
        {
            if (building.Contains(x, y))
                continue;
            const int sx = static_cast<int>(kLeft + kScale * static_cast<float>(x));
            const int sy = static_cast<int>(kTop + kScale * static_cast<float>(y));
            const std::size_t at = static_cast<std::size_t>(sy * low.width + sx);
            ++looked;
            changed += low.pixels[at] != high.pixels[at] ? 1 : 0;
        }
    }
    ASSERT_GT(looked, 0) << "the place lies beside the building";
    EXPECT_GT(changed, looked / 10) << "the place does not pulse: " << changed << " of " << looked;
    Progress().levels = 1;
    game().map = gc<Map*>(new Map(&game()));
}

TEST_F(ShopTest, ACropCellGrowsItsKindInThePreviewUntilAnotherItemIsSelected)
{
    // The clicks go through the screen.
    title->MoveTo(0, 0);
    Shop& shop = ShownShopWithEveryLevelOpen({});
    ASSERT_TRUE(shop.previewHomestead);
    Level& preview = *shop.previewHomestead;
    auto click = [&](const char16_t* id) {
        Shop::Cell* cell = shop.FindCell(id);
        ASSERT_NE(cell, nullptr) << NarrowString(id);
        // Scrolled into the band first, as the player would.
        ShopScroll& scroll = *cell->scroll;
        scroll.current = scroll.target = scroll.from =
            std::max(0.0f, static_cast<float>(cell->rect.y) - 60.0f);
        const FRect at = cell->ScreenRect();
        title->Click(static_cast<int>(at.x + at.width / 2), static_cast<int>(at.y + at.height / 2));
        title->Update(1);
    };
    struct Step
    {
        const char16_t* click; // null: the selection is cleared
        const char16_t* previewed;
    };
    const Step steps[] = {
        {u"peach", u"peach"}, {u"peach", u"peach"}, {u"plum", u"plum"},
        {u"truck", u""},      {u"apple", u"apple"}, {nullptr, u""},
    };
    for (const Step& step : steps)
    {
        if (step.click != nullptr)
            click(step.click);
        else
            shop.SelectCell(nullptr);
        EXPECT_EQ(NarrowString(preview.PreviewFruit), NarrowString(step.previewed))
            << "after " << (step.click != nullptr ? NarrowString(step.click) : std::string("deselecting"));
    }
    Progress().levels = 1;
    game().map = gc<Map*>(new Map(&game()));
}

// The preview's trees of the fruit on offer pulse; the offered vegetables do not, and neither
// preview shows the plant places' tabs.
TEST_F(ShopTest, TheOfferedFruitsTreesPulseInThePreview)
{
    title->MoveTo(0, 0);
    Progress().levels = 60;
    game().map = gc<Map*>(new Map(&game()));
    struct Case
    {
        int background;
        const char16_t* crop;
        bool pulses;
    };
    for (const Case c : {Case{3, u"apple", true}, Case{2, u"melon", false}})
    {
        SCOPED_TRACE(NarrowString(c.crop));
        int level = -1;
        for (int i = 0; i < map().levels.Count() && level < 0; ++i)
            if ((map().levels.At(i)->Background == 3) == (c.background == 3))
                level = i;
        ASSERT_GE(level, 0);
        map().selectedLevel = level;
        Shop& shop = ShopNeeding({});
        game().SetScreen(gc<GameWidget*>(game().shop));
        title->Update(kFadeUpdates);
        ASSERT_TRUE(shop.previewHomestead);
        Level& preview = *shop.previewHomestead;
        shop.SelectCell(shop.FindCell(c.crop));
        ASSERT_EQ(NarrowString(preview.PreviewFruit), NarrowString(c.crop));
        title->Update(400);
        List<gc<LiveObject*>> sorted;
        preview.CollectPlantPlaces(sorted);
        for (int i = 0; i < kFruitPlaces; ++i)
        {
            ASSERT_TRUE(preview.FruitPlaces[i]) << "place " << i;
            for (int k = 0; k < sorted.Count(); ++k)
                EXPECT_NE(static_cast<const void*>(sorted[k].Get()),
                          static_cast<const void*>(preview.Tabs[i].Get()))
                    << "place " << i;
        }
        preview.PulsePhase = 1.5f;
        const auto offered = title->Draw();
        const String shown = preview.PreviewFruit;
        preview.PreviewFruit.clear();
        const auto plain = title->Draw();
        preview.PreviewFruit = shown;
        EXPECT_EQ(offered.pixels != plain.pixels, c.pulses);
    }
    Progress().levels = 1;
    game().map = gc<Map*>(new Map(&game()));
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

// Buying follows the player's presses: the card, then BUY. A purchase takes the selection off
// (BUY greys out) and a press on the card again offers the next gosling.
TEST_F(ShopTest, TwoNeededGoslingsAreBoughtWithAPressOnTheCardBeforeEachBuy)
{
    Progress().money.Set(100000);
    Shop& shop = ShownShopWithEveryLevelOpen({u"gosling", u"gosling"});
    const auto centre = [](const FRect& r) {
        return std::pair<float, float>(static_cast<float>(r.x + r.width / 2),
                                       static_cast<float>(r.y + r.height / 2));
    };
    for (int bought = 1; bought <= 2; ++bought)
    {
        SCOPED_TRACE(bought);
        Shop::Cell* gosling = shop.FindCell(u"gosling");
        ASSERT_NE(gosling, nullptr);
        EXPECT_FALSE(shop.buyButton->enabled) << "nothing is selected";
        const auto [cardX, cardY] = centre(gosling->ScreenRect());
        PressAt(cardX, cardY);
        ASSERT_EQ(shop.selectedCell, gosling);
        EXPECT_TRUE(shop.buyButton->enabled);
        const auto [buyX, buyY] = centre(shop.buyButton->rect);
        PressAt(buyX, buyY);
        EXPECT_EQ(Progress().goslings, bought);
        EXPECT_EQ(shop.selectedCell, nullptr) << "a purchase takes the selection off";
    }
    EXPECT_EQ(shop.neededAnimals.Count(), 0);
    // The family has two now: the card can no longer be bought.
    Shop::Cell* gosling = shop.FindCell(u"gosling");
    ASSERT_NE(gosling, nullptr);
    EXPECT_TRUE(gosling->cannotBuy);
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

TEST_F(ShopTest, APressOnTheLitSellLabelSellsOneAnimalAndTheRowsStayWhereTheyAre)
{
    // One goose and two sheep: the goose's row first, the sheep's under it.
    Progress().gooses = 1;
    Progress().sheeps = 2;
    Shop& shop = SellPageOf(ShopNeeding({}));
    Shop::SellCell* goose = SellRow(shop, u"goose");
    Shop::SellCell* sheep = SellRow(shop, u"sheep");
    ASSERT_TRUE(goose && sheep);
    ASSERT_LT(goose->y, sheep->y);
    const float gooseRow = goose->y;

    // A press on the goose's picture: the row is not lit there, nothing is sold.
    PressAt(kSellPictureX, SellRowMiddle(shop, gooseRow));
    EXPECT_EQ(Progress().gooses, 1);
    EXPECT_EQ(Progress().money.to, 0);

    PressSell(shop, *goose);
    EXPECT_EQ(Progress().gooses, 0);
    EXPECT_EQ(Progress().money.to, goose->item.price);

    // The same spot again: the goose's row stays under the pointer with none left, and the
    // sheep below it are not touched.
    PressAt(kSellLabelX, SellRowMiddle(shop, gooseRow));
    EXPECT_EQ(goose->y, gooseRow) << "the rows are not laid out again after a sale";
    EXPECT_EQ(Progress().sheeps, 2);
    EXPECT_EQ(Progress().money.to, goose->item.price);

    PressSell(shop, *sheep);
    EXPECT_EQ(Progress().sheeps, 1);
    EXPECT_EQ(Progress().money.to, goose->item.price + sheep->item.price);
}

// Rows sold down to none stay until the next purchase lays the list out again; a scroll past
// the shorter list's end then comes back to it instead of showing blank rows.
TEST_F(ShopTest, ThePurchaseAfterRowsSoldOutBringsTheSellScrollBackToTheShorterList)
{
    ClearAnimals();
    Progress().money.Set(100000);
    Progress().goslings = 1;
    Progress().lambs = 1;
    Progress().chickens = 1;
    Progress().calfs = 1;
    Progress().hens = 1;
    Progress().cows = 1;
    Shop& shop = SellPageOf(ShopNeeding({}));
    ASSERT_EQ(shop.shownSellCount, 6);
    shop.ScrollSellDown(nullptr);
    shop.ScrollSellDown(nullptr);
    ASSERT_FLOAT_EQ(shop.sellScroll.target, 168.0f);
    title->Update(100);
    ASSERT_FLOAT_EQ(shop.sellScroll.current, 168.0f);
    for (const char16_t* id : {u"calf", u"cow"})
    {
        Shop::SellCell* row = SellRow(shop, id);
        ASSERT_NE(row, nullptr);
        PressSell(shop, *row);
        ASSERT_EQ(*row->count, 0) << NarrowString(id) << " not sold";
    }
    EXPECT_FLOAT_EQ(shop.sellScroll.target, 168.0f) << "a sale lays nothing out";

    Buy(shop, u"gloves");
    ASSERT_TRUE(HasItem(&Progress(), u"gloves"));
    EXPECT_EQ(shop.shownSellCount, 4);
    EXPECT_FLOAT_EQ(shop.sellScroll.target, 0.0f);
    title->Update(100);
    EXPECT_FLOAT_EQ(shop.sellScroll.current, 0.0f);
    // The first row is back under the pointer where it shows.
    Shop::SellCell* gosling = SellRow(shop, u"gosling");
    ASSERT_NE(gosling, nullptr);
    PressSell(shop, *gosling);
    EXPECT_EQ(Progress().goslings, 0);
    ClearAnimals();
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

TEST_F(ShopTest, AnimalsBoughtIntoAnEmptyPenMakeItsFieldNew)
{
    // The goose pen starts empty and gets a gosling, the sheep pen already holds a lamb and gets
    // another, the cow pen stays empty: only the grain field is new.
    Progress().lambs = 1;
    Shop& shop = OpenShopOnLevel(2);
    Progress().money.Set(100000);
    Progress().newItems.Clear();
    Buy(shop, u"gosling");
    Buy(shop, u"lamb");
    Progress().newItems.Clear();
    shop.OnMapButton(nullptr);
    title->Update(kFadeUpdates);
    const List<String>& items = Progress().newItems;
    EXPECT_TRUE(items.Contains(u"grainfield"));
    EXPECT_FALSE(items.Contains(u"cloverfield"));
    EXPECT_FALSE(items.Contains(u"hayfield"));
}

TEST_F(ShopTest, ToolsAndFlowersComeAvailableWithWhatTheyServe)
{
    struct Case
    {
        const char16_t* id;
        int PlayerProgress::*count; // null: the item "shelves" owned instead
    };
    for (const Case& c : {Case{u"gloves", &PlayerProgress::calfs},
                          Case{u"gloves", &PlayerProgress::brownCows}, Case{u"razor", &PlayerProgress::lambs},
                          Case{u"razor", &PlayerProgress::brownSheeps}, Case{u"flowers", nullptr}})
    {
        ClearAnimals();
        Progress().items.Remove(u"shelves");
        Shop& shop = ShopNeeding({});
        Shop::Cell* cell = shop.FindCell(c.id);
        ASSERT_NE(cell, nullptr) << NarrowString(c.id);
        EXPECT_TRUE(cell->unavailable) << NarrowString(c.id) << " before what it serves";
        if (c.count != nullptr)
            Progress().*c.count = 1;
        else
            Progress().items.Add(u"shelves");
        shop.Update();
        EXPECT_FALSE(cell->unavailable) << NarrowString(c.id) << " once it serves";
        EXPECT_LT(cell->highlight, 1.0f) << "the locked overlay fades once the item comes available";
    }
    Progress().items.Remove(u"shelves");
}

TEST_F(ShopTest, OnlyRowsInsideTheBandAreHovered)
{
    Shop& shop = ShopNeeding({});
    shop.Update();
    struct Case
    {
        float y;
        bool hovered;
    };
    // The buy lists' band is [54, 490); a sell row's [102, 437], both ends in.
    for (const Case& c :
         {Case{53.0f, false}, Case{54.0f, true}, Case{300.0f, true}, Case{489.0f, true}, Case{490.0f, false}})
    {
        shop.pointerX = Shop::kLeftListX + 10.0f;
        shop.pointerY = c.y;
        shop.UpdateCells(shop.leftList);
        int hovered = 0;
        bool hitAvailable = false;
        for (int i = 0; i < shop.leftList.Count(); ++i)
        {
            const Shop::Cell& cell = *shop.leftList.At(i);
            hovered += cell.hovered ? 1 : 0;
            if (cell.ScreenRect().Contains(shop.pointerX, c.y) && !cell.blank && !cell.lockShown &&
                !cell.unavailable && !cell.cannotBuy)
                hitAvailable = true;
        }
        EXPECT_EQ(hovered, c.hovered && hitAvailable ? 1 : 0) << "pointer at y " << c.y;
    }
    for (int PlayerProgress::*count :
         {&PlayerProgress::goslings, &PlayerProgress::gooses, &PlayerProgress::lambs, &PlayerProgress::sheeps,
          &PlayerProgress::hens})
        Progress().*count = 1;
    Shop& rows = ShopNeeding({});
    for (const Case& c : {Case{101.0f, false}, Case{102.0f, true}, Case{437.0f, true}, Case{438.0f, false}})
    {
        rows.pointerX = 600.0f;
        rows.pointerY = c.y;
        rows.Update();
        int hovered = 0;
        for (int i = 0; i < rows.sellList.Count(); ++i)
            hovered += rows.sellList.At(i)->hovered ? 1 : 0;
        EXPECT_EQ(hovered, c.hovered ? 1 : 0) << "pointer at y " << c.y;
    }
}

TEST_F(ShopTest, TheSellHintNamesTheFamilyWithMostAnimalsOfTheFullPen)
{
    struct Count
    {
        int PlayerProgress::*count;
        int n;
    };
    struct Case
    {
        const char16_t* needed;
        std::vector<Count> counts;
        bool shelves;
        const char16_t* named; // null: no hint
    };
    const Case cases[] = {
        {u"gosling",
         {{&PlayerProgress::gooses, 1}, {&PlayerProgress::chickens, 1}, {&PlayerProgress::hens, 1}},
         false,
         u"CHICKEN"},
        {u"gosling",
         {{&PlayerProgress::gooses, 1}, {&PlayerProgress::chickens, 1}, {&PlayerProgress::hens, 1}},
         true,
         nullptr},
        {u"lamb",
         {{&PlayerProgress::sheeps, 1}, {&PlayerProgress::goats, 1}, {&PlayerProgress::whiteGoats, 1}},
         false,
         u"WHITEGOAT"},
        {u"lamb", {{&PlayerProgress::lambs, 1}, {&PlayerProgress::sheeps, 1}}, false, u"LAMB"},
        {u"calf", {{&PlayerProgress::cows, 2}}, false, u"COW"},
        {u"calf", {{&PlayerProgress::calfs, 1}, {&PlayerProgress::cows, 1}}, false, u"CALF"},
        {u"calf", {}, false, nullptr},
    };
    for (const Case& c : cases)
    {
        ClearAnimals();
        Progress().items.Remove(u"shelves");
        if (c.shelves)
            Progress().items.Add(u"shelves");
        for (const Count& count : c.counts)
            Progress().*count.count = count.n;
        Shop& shop = ShopNeeding({c.needed});
        shop.Update();
        shop.Update();
        const std::string label = NarrowString(c.needed) + (c.shelves ? " with shelves" : "");
        ASSERT_EQ(shop.sellHintShown, c.named != nullptr) << label;
        if (c.named == nullptr)
            continue;
        const std::u16string expected = game().strings.Get(u"SELL HINT 1").text +
                                        game().strings.Get(String(u"SELL ") + c.named).text +
                                        game().strings.Get(u"SELL HINT 2").text;
        EXPECT_EQ(shop.sellHint.text, expected) << label;
    }
    Progress().items.Remove(u"shelves");
}

TEST_F(ShopTest, SalesKeepWhatTheLevelsNeedAndTakeTheAnimalOutOfThePreview)
{
    // Three geese and two goslings with four geese needed by the selected level, two by the
    // newest: one goose row or gosling row sells, then neither.
    Progress().gooses = 3;
    Progress().goslings = 2;
    Shop& shop = SellPageOf(ShopNeeding({}));
    const int geese = NeedKindOf(u"goose");
    ASSERT_GE(geese, 0);
    // The shop's update works the selected level's needs out again every frame; the newest
    // level's stay as the map left them.
    const NeedCounts newest = map().newestNeeds;
    map().newestNeeds.counts[geese] = 4;
    ASSERT_LE(map().selectedNeeds.counts[geese], 4);
    Shop::SellCell* goose = SellRow(shop, u"goose");
    Shop::SellCell* gosling = SellRow(shop, u"gosling");
    ASSERT_TRUE(goose && gosling);
    PressSell(shop, *gosling);
    EXPECT_EQ(Progress().goslings, 1);
    PressSell(shop, *goose);
    EXPECT_EQ(Progress().gooses, 3) << "the family is down to what the level needs";
    PressSell(shop, *gosling);
    EXPECT_EQ(Progress().goslings, 1);
    EXPECT_EQ(Progress().gooses + Progress().goslings, 4);
    map().newestNeeds = newest;

    // The two goat kids never take each other's animals out of the pen.
    ClearAnimals();
    Progress().goatKids = 1;
    Progress().whiteGoatKids = 1;
    Progress().money.Set(100000);
    Shop& goats = SellPageOf(ShopNeeding({}));
    Corral* pen = goats.previewHomestead->SheepCorral.Get();
    ASSERT_NE(pen, nullptr);
    ASSERT_EQ(PenCount<GoatKid>(pen, true), 1);
    ASSERT_EQ(PenCount<GoatKid>(pen, false), 1);
    PressSell(goats, *SellRow(goats, u"whitegoatkid"));
    EXPECT_EQ(Progress().whiteGoatKids, 0);
    EXPECT_EQ(PenCount<GoatKid>(pen, false), 0);
    EXPECT_EQ(PenCount<GoatKid>(pen, true), 1) << "the brown goat kid stays";

    // A lamb bought and a lamb sold leave the pen as it was.
    const int lambs = PenCount<Lamb>(pen, false);
    ASSERT_NE(goats.FindCell(u"lamb"), nullptr) << "the pen has room for a lamb";
    goats.SelectCell(goats.FindCell(u"lamb"));
    EXPECT_TRUE(pen->offeredAnimal) << "the selected lamb stands in the pen on offer";
    goats.OnBuyButton(nullptr);
    EXPECT_FALSE(pen->offeredAnimal);
    EXPECT_EQ(PenCount<Lamb>(pen, false), lambs + 1);
    PressSell(goats, *SellRow(goats, u"lamb"));
    EXPECT_EQ(Progress().lambs, 0);
    EXPECT_EQ(PenCount<Lamb>(pen, false), lambs);
}

TEST_F(ShopTest, ThePanCellsShowTheUpgradedPansWhileSelected)
{
    Shop& shop = ShopNeeding({});
    ASSERT_TRUE(shop.previewHomestead);
    struct Case
    {
        const char16_t* selected;
        bool food;
        bool water;
    };
    for (const Case& c :
         {Case{u"foodpans", true, false}, Case{u"waterpans", false, true}, Case{nullptr, false, false}})
    {
        shop.SelectCell(c.selected != nullptr ? shop.FindCell(c.selected) : nullptr);
        shop.Update();
        for (int pan : {kPanCowFood, kPanSheepFood, kPanGooseFood})
        {
            const Pan* shown = shop.previewHomestead->Pans[pan].Get();
            EXPECT_TRUE(shown == nullptr || shown->shopPreview == c.food) << pan;
        }
        for (int pan : {kPanCowWater, kPanSheepWater, kPanGooseWater})
        {
            const Pan* shown = shop.previewHomestead->Pans[pan].Get();
            EXPECT_TRUE(shown == nullptr || shown->shopPreview == c.water) << pan;
        }
    }
}

TEST_F(ShopTest, AFallingLockEndsPastTheBottom)
{
    Shop& shop = ShopNeeding({});
    Shop::Cell& cell = *shop.leftList.At(0);
    cell.lockX = 100.0f;
    cell.lockY = 300.0f;
    cell.lockVX = 0.0f;
    cell.lockVY = 0.0f;
    float deepest = 0.0f;
    int updates = 0;
    while (cell.lockY > 0.0f && updates < 10000)
    {
        deepest = cell.lockY;
        cell.Update();
        ++updates;
    }
    EXPECT_FLOAT_EQ(cell.lockY, -1.0f);
    EXPECT_LE(deepest, 1000.0f) << "it ends the update it passes 1000";
    EXPECT_GT(updates, 1);
    // A lock that is not falling stays where it is.
    cell.lockY = 0.0f;
    cell.lockX = 5.0f;
    cell.Update();
    EXPECT_FLOAT_EQ(cell.lockY, 0.0f);
    EXPECT_FLOAT_EQ(cell.lockX, 5.0f);
}

TEST_F(ShopTest, SpecialCellsOnTheDisplay)
{
    // Level 1 open; 150 in money: a selected cabbage with its description and corner markers,
    // dearer items in grey with red prices, tools locked by what they serve, a bought scooter
    // stamped sold and the left list scrolled so that its top cell is cut by the band.
    Progress().money.Set(150);
    // The pointer from earlier tests would hover whatever lies under it, and the map they left
    // would choose another level for the preview.
    title->MoveTo(0, 0);
    Progress().levels = 1;
    game().map = gc<Map*>(new Map(&game()));
    Platform::srand(5);
    Ruv::SetParticleRandomSeed(5);
    Shop& shop = ShopNeeding({});
    game().SetScreen(gc<GameWidget*>(game().shop));
    title->Update(kFadeUpdates);
    Progress().money.Set(100000);
    Buy(shop, u"scooter");
    Progress().money.Set(150);
    shop.leftScroll.current = shop.leftScroll.target = shop.leftScroll.from = 30.0f;
    Shop::Cell* pick = nullptr;
    for (int i = 0; i < shop.rightList.Count() && pick == nullptr; ++i)
    {
        Shop::Cell& cell = *shop.rightList.At(i);
        if (!cell.blank && !cell.lockShown && !cell.unavailable && !cell.cannotBuy && cell.item.price <= 150)
            pick = &cell;
    }
    ASSERT_NE(pick, nullptr) << "an item the player can afford";
    shop.SelectCell(pick);
    // The markers pulse with the cell's own clock, which runs since the cell was made.
    pick->phase = 0.3f;
    title->Update(1);
    EXPECT_TRUE(FrameMatches("shop-special-cells"));
    // The band cuts the picture of the top row and its texture in proportion.
    FRect dest{34.0, 24.0, 100.0, 100.0};
    FRect texture = kWholeImage;
    Shop::ClipToListBand(dest, texture);
    EXPECT_DOUBLE_EQ(dest.y, 54.0);
    EXPECT_DOUBLE_EQ(dest.height, 70.0);
    EXPECT_FLOAT_EQ(static_cast<float>(texture.y), 0.3f);
    EXPECT_FLOAT_EQ(static_cast<float>(texture.height), 0.7f);
    FRect below{34.0, 470.0, 100.0, 100.0};
    FRect belowTexture = kWholeImage;
    Shop::ClipToListBand(below, belowTexture);
    EXPECT_DOUBLE_EQ(below.height, 20.0);
    EXPECT_FLOAT_EQ(static_cast<float>(belowTexture.height), 0.2f);

    // A needed gosling blocked by the full poultry pen: the stamp, the sell hint with its hand;
    // a needed cabbage glows with its buy hint; every other cell shows its lock, one falling.
    Progress().gooses = 1;
    Progress().chickens = 1;
    Progress().hens = 1;
    Progress().money.Set(500);
    Platform::srand(5);
    Ruv::SetParticleRandomSeed(5);
    Shop& needing = ShopNeeding({u"gosling", u"cabbage"});
    game().SetScreen(gc<GameWidget*>(game().shop));
    title->Update(kFadeUpdates);
    needing.shopClock = 0.5f;
    // The lock of a cell the level does not need falls off over the frame.
    Shop::Cell* dropped = nullptr;
    for (int i = 0; i < needing.rightList.Count() && dropped == nullptr; ++i)
        if (needing.rightList.At(i)->lockShown && !needing.rightList.At(i)->unavailable)
            dropped = needing.rightList.At(i).Get();
    ASSERT_NE(dropped, nullptr);
    dropped->DropLock();
    EXPECT_GT(dropped->lockY, 0.0f);
    title->Update(40);
    EXPECT_TRUE(needing.sellHintShown);
    EXPECT_TRUE(FrameMatches("shop-needed-cells"));

    // The sell page with the pointer over the hen row: its SELL in green.
    needing.OnSellButton(nullptr);
    Shop::SellCell* hen = SellRow(needing, u"hen");
    ASSERT_NE(hen, nullptr);
    title->MoveTo(580, static_cast<int>(hen->y + 102.0f + 40.0f));
    title->Update(1);
    EXPECT_TRUE(hen->hovered);
    EXPECT_TRUE(FrameMatches("shop-sell-hovered"));
    title->MoveTo(0, 0);
    title->Update(1);
}

TEST_F(ShopTest, SelectedItemsOnThePreviewHomestead)
{
    // The last level's homestead (every level open, so that no item is locked) with the selected
    // item put on, pulsing: the truck in place of the bicycle, the pump well in place of the
    // plain one, the bakery with its apple pie look, and the new shelters by the paved yard.
    struct Case
    {
        const char* golden;
        std::vector<const char16_t*> ids;
    };
    const Case cases[] = {
        {"shop-preview-truck", {u"truck"}},
        {"shop-preview-well", {u"well4"}},
        {"shop-preview-bakery", {u"applepiebakery"}},
        {"shop-preview-shelters", {u"tiledarea", u"shelves"}},
    };
    title->MoveTo(0, 0);
    Progress().levels = 60;
    Progress().money.Set(100000);
    game().map = gc<Map*>(new Map(&game()));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.golden);
        Platform::srand(5);
        Ruv::SetParticleRandomSeed(5);
        Shop& shop = ShopNeeding({});
        game().SetScreen(gc<GameWidget*>(game().shop));
        title->Update(kFadeUpdates);
        // Every id but the last is bought, the last one only selected.
        for (std::size_t i = 0; i + 1 < c.ids.size(); ++i)
            Buy(shop, c.ids[i]);
        Shop::Cell* cell = shop.FindCell(c.ids.back());
        ASSERT_NE(cell, nullptr);
        shop.SelectCell(cell);
        shop.previewHomestead->PulsePhase = 0.6f;
        title->Update(1);
        EXPECT_EQ(shop.selectedCell, cell) << "a locked cell would lose its selection";
        EXPECT_TRUE(PreviewMatches(c.golden));
    }
    Progress().items.Clear();
    Progress().levels = 1;
    game().map = gc<Map*>(new Map(&game()));
}

TEST_F(ShopTest, TheEquipmentGainIsTriedOnACopy)
{
    Shop& shop = ShopNeeding({});
    Shop::Cell* truck = shop.FindCell(u"truck");
    ASSERT_NE(truck, nullptr);
    const int items = Progress().items.Count();
    const int before = game().player->equipmentBonus;
    EXPECT_EQ(shop.EquipmentGainOf(*truck), shop.GetEquipment(u"truck") - before);
    EXPECT_EQ(Progress().items.Count(), items) << "the drawing never changes the owned items";
    EXPECT_EQ(game().player->equipmentBonus, before);
    shop.SelectCell(truck);
    title->Draw();
    EXPECT_EQ(Progress().items.Count(), items);
    EXPECT_FALSE(HasItem(&Progress(), u"truck"));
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
