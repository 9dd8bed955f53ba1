// The shop: its construction, the buy lists, buying, selling, the update and the drawing.
#include "profiles/shop/Shop.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationRegistry.h"
#include "engine/core/FindOrThrow.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "framework/resources/ResourceManager.h"
#include "game/app/Game.h"
#include "game/app/GameData.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/Button.h"
#include "game/ui/ImageDrawing.h"
#include "gameplay/AnimalId.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "graphics/images/MemoryImage.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/Beehive.h"
#include "homestead/Bike.h"
#include "homestead/CheeseBuilding.h"
#include "homestead/ClothBuilding.h"
#include "homestead/CowCorral.h"
#include "homestead/FlowerBed.h"
#include "homestead/FruitDefence.h"
#include "homestead/GooseCorral.h"
#include "homestead/Pan.h"
#include "homestead/SheepCorral.h"
#include "homestead/UpgradeObject.h"
#include "homestead/Well.h"
#include "homestead/Windmill.h"
#include "platform/window/VirtualKeys.h"
#include "profiles/shop/MarketFile.h"
#include "profiles/shop/PreviewAnimals.h"
#include "screens/map/Map.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace
{

// The ids are in upper case because the picture names are built from them; BuildCells lowers them
// for the market table. The rows are sorted by price later, and this order decides only between
// equal sort keys.
const char16_t* const kLeftIds[] = {
    u"CABBAGE",        u"WATERMELON",     u"MELON",
    u"GOSLING",        u"LAMB",           u"CALF",
    u"BROWNLAMB",      u"BROWNCALF",      u"CHICKEN",
    u"GOATKID",        u"WHITEGOATKID",   u"WINDMILL",
    u"BAKERY",         u"BEEHIVE1",       u"BEEHIVE2",
    u"HONEYPIEBAKERY", u"SOURCREAM",      u"TURKEYKID",
    u"CHEESE",         u"MELONPIEBAKERY", u"APPLE",
    u"PEACH",          u"PLUM",           u"PEAR",
    u"APPLEPIEBAKERY", u"PLUMPIEBAKERY",  u"PUMPKINPIEBAKERY",
    u"PEACHCURD",      u"PEARYOUGHURT",   u"SCARF",
    u"THREADS",        u"WOOLMITTENS",
};

// The vehicles in the order of their kinds 1 to 4 (0 is the bike every homestead has).
const char16_t* const kVehicles[] = {u"scooter", u"motorcycle", u"minitruck", u"truck"};
// The wells in the order of their levels 1 to 3 (0 is the first well every homestead has).
const char16_t* const kWells[] = {u"well2", u"well3", u"well4"};

constexpr const char* kSparksPreset = "Data\\Particles\\minigame_sparks.psi";
constexpr float kHintPointerX = -33.0f;
constexpr float kHintPointerY = -58.0f;

// The sell list's kinds, each with the family's young id that prices it.
struct SellKind
{
    const char16_t* id;
    const char16_t* young;
    int PlayerProgress::*count;
};
// The rows of the sell page are made in this order, and LayoutSellCells keeps it while leaving out
// the kinds the player has none of.
const SellKind kSellKinds[] = {
    {u"GOSLING", u"gosling", &PlayerProgress::goslings},
    {u"GOOSE", u"gosling", &PlayerProgress::gooses},
    {u"LAMB", u"lamb", &PlayerProgress::lambs},
    {u"SHEEP", u"lamb", &PlayerProgress::sheeps},
    {u"GOATKID", u"goatkid", &PlayerProgress::goatKids},
    {u"GOAT", u"goatkid", &PlayerProgress::goats},
    {u"CHICKEN", u"chicken", &PlayerProgress::chickens},
    {u"HEN", u"chicken", &PlayerProgress::hens},
    {u"CALF", u"calf", &PlayerProgress::calfs},
    {u"COW", u"calf", &PlayerProgress::cows},
    {u"TURKEYKID", u"turkeykid", &PlayerProgress::turkeyKids},
    {u"TURKEY", u"turkeykid", &PlayerProgress::turkeys},
    {u"BROWNLAMB", u"brownlamb", &PlayerProgress::brownLambs},
    {u"BROWNSHEEP", u"brownlamb", &PlayerProgress::brownSheeps},
    {u"BROWNCALF", u"browncalf", &PlayerProgress::brownCalfs},
    {u"BROWNCOW", u"browncalf", &PlayerProgress::brownCows},
    {u"WHITEGOATKID", u"whitegoatkid", &PlayerProgress::whiteGoatKids},
    {u"WHITEGOAT", u"whitegoatkid", &PlayerProgress::whiteGoats},
};

// The young kinds with the count a purchase raises.
struct YoungKind
{
    const char16_t* id;
    int PlayerProgress::*count;
};
const YoungKind kYoungKinds[] = {
    {u"gosling", &PlayerProgress::goslings},     {u"chicken", &PlayerProgress::chickens},
    {u"turkeykid", &PlayerProgress::turkeyKids}, {u"lamb", &PlayerProgress::lambs},
    {u"goatkid", &PlayerProgress::goatKids},     {u"whitegoatkid", &PlayerProgress::whiteGoatKids},
    {u"brownlamb", &PlayerProgress::brownLambs}, {u"calf", &PlayerProgress::calfs},
    {u"browncalf", &PlayerProgress::brownCalfs},
};

// Expects a lower-case id. Null tells OnBuyButton that the purchase is no animal, so that it goes
// into the owned items instead of raising a count.
const YoungKind* FindYoungKind(const String& id)
{
    for (const YoungKind& kind : kYoungKinds)
        if (id == kind.id)
            return &kind;
    return nullptr;
}

// Tries the shop's own picture first and falls back to the map's: for GOSLING that is
// IMAGE_SHOP_ITEM_GOSLING, then IMAGE_MAP_ITEM_GOSLING. The id has to be in upper case, and null
// comes back when neither name has a picture.
Vesk::Image* ItemPicture(Game* game, const String& upperId)
{
    if (game == nullptr || game->resourceManager == nullptr)
        return nullptr;
    for (const char* prefix : {"IMAGE_SHOP_ITEM_", "IMAGE_MAP_ITEM_"})
    {
        if (Vesk::Image* image = game->resourceManager->GetImage(prefix + NarrowString(upperId)).GetImage())
            return image;
    }
    return nullptr;
}

gc<Button*> MakeButton(Shop* shop, float x, float y, Vesk::Image* normal, Vesk::Image* over,
                       Vesk::Image* push)
{
    gc<Button*> button(new Button(shop, x, y, normal, over, push, nullptr));
    shop->controls.Add(button);
    return button;
}

} // namespace

// A null image or one of another class gives 0, since the cast yields null for both. Layout built
// on these sizes then collapses to nothing instead of failing.
float Shop::ImageHeight(Vesk::Image* image)
{
    Vesk::MemoryImage* memory = dynamic_cast<Vesk::MemoryImage*>(image);
    return memory != nullptr ? static_cast<float>(memory->GetHeight()) : 0.0f;
}

float Shop::ImageWidth(Vesk::Image* image)
{
    Vesk::MemoryImage* memory = dynamic_cast<Vesk::MemoryImage*>(image);
    return memory != nullptr ? static_cast<float>(memory->GetWidth()) : 0.0f;
}

// ---- Cells ----

FRect Shop::Cell::ScreenRect() const
{
    // The stored rectangle keeps the row's place in the unscrolled list. Scroll and slide are both
    // taken off its y, so positive values move the row up: y 300 with a scroll of 100 and a slide
    // of 50 shows at 150.
    return FRect{rect.x, rect.y - (scroll->current + slideOffset), rect.width, rect.height};
}

// Turns a shown lock into a falling one that Update then moves. A cell that is unavailable keeps
// its lock, because that lock does not depend on the needed animals.
void Shop::Cell::DropLock()
{
    if (!lockShown || unavailable || sold || blank)
        return;
    const float w = ImageWidth(IMAGE_SHOP_CELL_LOCK);
    const float h = ImageHeight(IMAGE_SHOP_CELL_LOCK);
    // The lock's place is worked out in screen coordinates, with the same scroll and slide as
    // ScreenRect, so the fall starts where the lock sits on its cell: 6 from the right edge and 9
    // below the top.
    const float x = RoundHalfDown(rect.x + rect.width - w - 6.0f);
    const float y = RoundHalfDown(rect.y - (scroll->current + slideOffset) + 9.0f);
    // A lock that lies wholly outside the visible frame gets no fall; it is just taken off its
    // cell below.
    if (x + w > 33.0f && y + h > 53.0f && x < 765.0f && y < 489.0f)
    {
        lockX = x;
        lockY = y;
        // Update moves the lock by a hundredth of its speed, so it drifts sideways by up to 4
        // pixels an update, to either side.
        lockVX = RandomFloat(-400.0f, 400.0f);
        lockVY = 0.0f;
        lockAngle = 0.0f;
        lockSpin = 0.0f;
    }
    // Cleared whether or not the lock falls: while it is set, Update keeps the cell from being
    // hovered and so from being selected.
    lockShown = false;
}

// The count is a pointer into the player's record and may be null without a player. The price is
// that of the family's young animal: an adult sells for all of it, a young one for half, rounded
// down, so a market price of 75 gives 75 and 37.
Shop::SellCell::SellCell(Shop* owner, const String& animalId, int* animalCount, ShopScroll* listScroll)
    : scroll(listScroll), count(animalCount), shop(owner), id(ToLower(animalId))
{
    const String young = ToLower(GetYoungAnimalId(animalId));
    // A family whose young id the market lacks sells for nothing rather than failing the shop.
    try
    {
        item = shop->FindMarketItem(young);
    }
    catch (int)
    {
        item = MarketItem{};
    }
    if (id == young)
        item.price /= 2;
    image = ItemPicture(shop->game, ToUpper(animalId));
}

// A blank row stands for no animal; LayoutSellCells gives it a place after the kinds so that the
// list ends in empty rows.
Shop::SellCell::SellCell(Shop* owner, ShopScroll* listScroll) : scroll(listScroll), shop(owner), blank(true)
{
}

void Shop::Cell::Update()
{
    slideT = std::min(slideT + 0.02f, 1.0f);
    // The quarter sine wave starts fast and slows towards the end. A slide takes 50 updates of
    // 0.02, and halfway through them the row has already covered about 71 percent of the distance.
    slideOffset = slideFrom + (slideTo - slideFrom) * std::sin(slideT * std::numbers::pi_v<float> / 2.0f);
    phase += 0.01f;
    const FRect at = ScreenRect();
    const float px = shop->pointerX;
    const float py = shop->pointerY;
    // MouseDown selects by this flag alone, so clearing it below is what keeps locked, blank,
    // unavailable and no longer buyable cells from being selected.
    hovered = at.Contains(px, py);
    // Rows scrolled under the frame above or below the band are not there for the pointer.
    if (py < kBandTop || py >= kBandBottom || lockShown || blank || cannotBuy || unavailable)
        hovered = false;
    // A lockY above 0 doubles as the sign that a lock is falling; once the lock is past 1000 it is
    // set to -1, which ends the motion.
    if (lockY > 0.0f)
    {
        // The lock moves first and then gains speed, falling and turning ever faster.
        lockX += lockVX * 0.01f;
        // The fall gains 8 in speed an update, so the steps down are 0, then 0.08, then 0.16
        // pixels and so on.
        lockY += lockVY * 0.01f;
        lockAngle += lockSpin * 0.01f;
        lockVY += 8.0f;
        lockSpin += 0.5f;
        if (lockY > 1000.0f)
            lockY = -1.0f;
    }
    // Fades from 1 to 0 over 50 updates, but is held at 1 while the cell is locked or unavailable,
    // so the fade begins when that ends.
    highlight -= 0.02f;
    if ((lockShown || unavailable) && !blank && !sold)
        highlight = 1.0f;
    if (highlight < 0.0f)
        highlight = 0.0f;
}

namespace
{

// The sell rows' families: both ids, the young and adult counts, and the can-sell flag.
struct SellFamily
{
    const char16_t* young;
    const char16_t* adult;
    int PlayerProgress::*youngCount;
    int PlayerProgress::*adultCount;
    // The index into Shop::canSell. It has to equal the row's own position in kSellFamilies,
    // because UpdateSellHint uses one number for both.
    int canSellFlag;
};
// In the order of the shop's can-sell flags.
const SellFamily kSellFamilies[] = {
    {u"gosling", u"goose", &PlayerProgress::goslings, &PlayerProgress::gooses, 0},
    {u"chicken", u"hen", &PlayerProgress::chickens, &PlayerProgress::hens, 1},
    {u"turkeykid", u"turkey", &PlayerProgress::turkeyKids, &PlayerProgress::turkeys, 2},
    {u"lamb", u"sheep", &PlayerProgress::lambs, &PlayerProgress::sheeps, 3},
    {u"goatkid", u"goat", &PlayerProgress::goatKids, &PlayerProgress::goats, 4},
    {u"calf", u"cow", &PlayerProgress::calfs, &PlayerProgress::cows, 5},
    {u"brownlamb", u"brownsheep", &PlayerProgress::brownLambs, &PlayerProgress::brownSheeps, 6},
    {u"whitegoatkid", u"whitegoat", &PlayerProgress::whiteGoatKids, &PlayerProgress::whiteGoats, 7},
    {u"browncalf", u"browncow", &PlayerProgress::brownCalfs, &PlayerProgress::brownCows, 8},
};

// Either id of a family finds it, so the young row and the adult row share one count and one flag.
// The ids are matched in lower case, and null means the id belongs to no family.
const SellFamily* FindSellFamily(const String& id)
{
    for (const SellFamily& family : kSellFamilies)
        if (id == family.young || id == family.adult)
            return &family;
    return nullptr;
}

} // namespace

// Young and adult animals count together against the larger need of the selected and the newest
// level. With two goslings, one goose and a need of 2, one may go (3 > 2) and then no more (2 > 2
// fails). An id without a family, or no player, answers true, and Sell makes its own checks on the
// player and the count.
bool Shop::SellCell::ComputeSellable() const
{
    const SellFamily* family = FindSellFamily(id);
    const PlayerProgress* progress = shop->Progress();
    if (family == nullptr || progress == nullptr)
        return true;
    int keep = 0;
    if (Map* map = shop->GameMap())
    {
        // A negative kind means that levels do not ask for this family, so nothing has to be kept
        // back.
        const int kind = NeedKindOf(family->young);
        if (kind >= 0)
            keep = std::max(map->selectedNeeds.counts[kind], map->newestNeeds.counts[kind]);
    }
    return progress->*family->youngCount + progress->*family->adultCount > keep;
}

// Keeps the row's hover flag for MouseDown and its family's can-sell flag for the hint. Both rows
// of a family write the same flag, with the same value, as it comes from their joint count.
void Shop::SellCell::Update()
{
    constexpr float kRowX = 514.0f;
    constexpr float kRowTop = 102.0f;
    constexpr float kRowWidth = 138.0f;
    constexpr float kBandLast = 437.0f;
    // The row's y is measured from the top of the band. A kind with no animals is parked at y
    // -1000 by LayoutSellCells, which puts its rectangle far above the band, out of the pointer's
    // reach.
    const FRect at{kRowX, y + kRowTop - scroll->current, kRowWidth, kSellRowHeight};
    hovered = at.Contains(shop->pointerX, shop->pointerY) && shop->pointerY >= kRowTop &&
              shop->pointerY <= kBandLast;
    sellable = ComputeSellable();
    if (const SellFamily* family = FindSellFamily(id))
        shop->canSell[family->canSellFlag] = sellable;
}

// ---- Construction ----

Shop::Shop(Game* owner, const List<String>& needed) : GameWidget(owner)
{
    // The market table is read before anything else, because the cells of all three lists take
    // their prices from it as they are made.
    MarketFile market = MarketFile::Read(MarketFile::kFileName, &game->strings);
    marketTable = std::move(market.items);
    marketFailed = market.failed;

    mapButton = MakeButton(this, 668, 536, IMAGE_GUI_PLAY_BUTTON_NORMAL, IMAGE_GUI_PLAY_BUTTON_OVER,
                           IMAGE_GUI_PLAY_BUTTON_PUSH);
    mapButton->handlers.Add(this, &Shop::OnMapButton);
    mapButton->label = game->strings.Get(u"MAP");
    mapButton->labelOffsetX -= 2.0f;

    sellShopButton = MakeButton(this, 2, 536, IMAGE_GUI_SELL_BUTTON_NORMAL, IMAGE_GUI_SELL_BUTTON_OVER,
                                IMAGE_GUI_SELL_BUTTON_PUSH);
    sellShopButton->handlers.Add(this, &Shop::OnSellButton);
    sellShopButton->label = game->strings.Get(u"SELL SHOP");
    // Starts disabled; LayoutSellCells enables it as soon as the player has an animal to show on
    // the sell page.
    sellShopButton->enabled = false;

    buyButton = MakeButton(this, 537, 518, IMAGE_GUI_BUY_BUTTON_NORMAL, IMAGE_GUI_BUY_BUTTON_NORMAL,
                           IMAGE_GUI_BUY_BUTTON_NORMAL);
    buyButton->handlers.Add(this, &Shop::OnBuyButton);
    buyButton->label = game->strings.Get(u"BUY");

    // The six arrows share their pictures and differ in place, direction and handler. The first
    // field points at the member to fill, so that one loop can set them all.
    struct ArrowSpec
    {
        gc<Button*>* member;
        float x, y;
        bool flip;
        float pressY;
        void (Shop::*handler)(GUIObject*);
    };
    const ArrowSpec arrows[] = {
        {&leftUpArrow, 33, 20, false, 1, &Shop::ScrollLeftUp},
        {&leftDownArrow, 33, 489, true, 1, &Shop::ScrollLeftDown},
        {&rightUpArrow, 672, 20, false, 1, &Shop::ScrollRightUp},
        {&rightDownArrow, 672, 489, true, 1, &Shop::ScrollRightDown},
        {&sellDownArrow, 141, 437, true, 1, &Shop::ScrollSellDown},
        {&sellUpArrow, 141, 68, false, -1, &Shop::ScrollSellUp},
    };
    for (const ArrowSpec& arrow : arrows)
    {
        gc<Button*> button = MakeButton(this, arrow.x, arrow.y, IMAGE_SHOP_MOVABLE_NORMAL,
                                        IMAGE_SHOP_MOVABLE_OVER, IMAGE_SHOP_MOVABLE_PUSH);
        button->flipY = arrow.flip;
        button->pressShiftX = 0.0f;
        button->pressShiftY = arrow.pressY;
        // The scroll handlers play the page sound themselves, and only when the list can move, so
        // the arrows get no sound index of their own.
        button->clickSound = -1;
        button->hoverSound = -1;
        button->handlers.Add(this, arrow.handler);
        *arrow.member = button;
    }

    // The preview is the homestead of the map's selected level, set up from what the player owns.
    Map* map = GameMap();
    // Without a map or with no valid level selected there is no preview homestead. The shop still
    // works then, which is why its methods test for the preview before they use it.
    if (map != nullptr && map->selectedLevel >= 0 && map->selectedLevel < map->levels.Count())
        previewHomestead = gc<Level*>(new Level(game, true, 1, map->levels.At(map->selectedLevel)));
    const PlayerProgress* progress = Progress();
    // The preview's vehicle kind is the best vehicle the player owns.
    if (previewHomestead && previewHomestead->Bike && previewHomestead->Bike->Kind >= 0)
        previewVehicleKind = previewHomestead->Bike->Kind;
    else
        for (int k = 0; k < 4; ++k)
            if (HasItem(progress, kVehicles[k]))
                previewVehicleKind = k + 1;
    // Remembers the recipe each building shows for what the player owns, so that ShowCellPreview
    // can put it back when a previewed recipe is deselected.
    for (int b = 0; b < 3; ++b)
        if (Building* building = PreviewBuilding(b))
            previewRecipes[b] = building->Recipe;
    // A negative stage counts as 0, the first well. Without a preview the level comes from the
    // owned items, and as the loop rises through the wells the best one is what remains.
    if (previewHomestead && previewHomestead->Well)
        previewWellLevel = std::max(previewHomestead->Well->Stage, 0);
    else
        for (int k = 0; k < 3; ++k)
            if (HasItem(progress, kWells[k]))
                previewWellLevel = k + 1;

    // Has to be set before BuildCells, which locks and sorts the cells by this list.
    neededAnimals = needed;
    try
    {
        if (gc<AnimationData> pointer = game->animationRegistry.Get(u"HintPointer", false))
            hintPointer = gc<Animation*>(new Animation(kHintPointerX, kHintPointerY, pointer));
    }
    catch (int)
    {
        // Without the hand's animation the sell hint shows without its hand.
    }

    List<String> left;
    for (const char16_t* id : kLeftIds)
        left.Add(id);
    List<String> right;
    // Adds an id only if its condition holds, so that vehicles and wells no better than the
    // present one are left out: with kind 2, SCOOTER (2 < 1) and MOTORCYCLE (2 < 2) are dropped
    // while MINITRUCK and TRUCK are offered.
    auto offer = [&right](const char16_t* id, bool when) {
        if (when)
            right.Add(id);
    };
    offer(u"SCOOTER", previewVehicleKind < 1);
    offer(u"MOTORCYCLE", previewVehicleKind < 2);
    offer(u"FOODPANS", true);
    offer(u"WATERPANS", true);
    offer(u"MINITRUCK", previewVehicleKind < 3);
    offer(u"TRUCK", previewVehicleKind < 4);
    offer(u"WELL2", previewWellLevel < 1);
    offer(u"WELL3", previewWellLevel < 2);
    offer(u"WELL4", previewWellLevel < 3);
    for (const char16_t* id : {u"VYXQS", u"HISVYXQS", u"GLOVES", u"HOE", u"RAZOR", u"SCYTHE", u"STRONGBULL",
                               u"SHELVES", u"FLOWERS"})
        offer(id, true);
    // The counterpart of the fruitdefence rule in UpdateCells: on backgrounds below 3 this one is
    // offered and the fruit defence is unavailable.
    offer(u"DEFENCE", previewHomestead && previewHomestead->Data && previewHomestead->Data->Background < 3);
    for (const char16_t* id : {u"FRUITDEFENCE", u"ENTRANCE", u"TILES", u"TILEDAREA"})
        offer(id, true);

    BuildCells(leftList, left, kLeftListX, &leftScroll);
    BuildCells(rightList, right, kRightListX, &rightScroll);

    // The sell cells keep pointers to the counts inside this record and a sale lowers them
    // directly, so the record must stay in place as long as the cells do.
    PlayerProgress* record = Progress();
    for (const SellKind& kind : kSellKinds)
        sellList.Add(gc<SellCell*>(
            new SellCell(this, kind.id, record != nullptr ? &(record->*kind.count) : nullptr, &sellScroll)));
    for (int i = 0; i < kBlankCells; ++i)
        sellList.Add(gc<SellCell*>(new SellCell(this, &sellScroll)));
    LayoutSellCells();
    sparks = gc<Ruv::ruvParticleSystem*>(new Ruv::ruvParticleSystem(kSparksPreset, 0.0f));
}

Shop::~Shop()
{
    // The selection points at a cell of the lists, so it is dropped before they are cleared. The
    // preview homestead goes last, after the cells that were shown on it.
    selectedCell = nullptr;
    sparks = gc<Ruv::ruvParticleSystem*>();
    sellList.Clear();
    rightList.Clear();
    leftList.Clear();
    previewHomestead = gc<Level*>();
}

Map* Shop::GameMap() const
{
    return game != nullptr && game->map ? game->map.Get() : nullptr;
}

// Null without a game or a player. It is asked for at each use and not stored, and callers have to
// be ready for null.
PlayerProgress* Shop::Progress() const
{
    if (game == nullptr || !game->player)
        return nullptr;
    return game->player->current;
}

// The height of the normal cell's picture is both the distance between rows and the step of a
// scroll; without the picture it is 0.
float Shop::RowHeight()
{
    return ImageHeight(IMAGE_SHOP_CELL_NORMAL);
}

// ---- The market table ----

const MarketItem& Shop::FindMarketItem(const String& key) const
{
    // Throws an int when the key is absent, which callers catch. The table's keys are in lower
    // case, so the key has to be too.
    return FindOrThrow(marketTable, key);
}

namespace
{

// Looks an item up by an id in any letter case and hands back the one number that the field
// function picks. An item missing from the market counts as 0, so the four getters below do not
// throw for it.
template <class F> int MarketNumber(const Shop& shop, const String& id, F field)
{
    try
    {
        return field(shop.FindMarketItem(ToLower(id)));
    }
    catch (int)
    {
        return 0;
    }
}

} // namespace

int Shop::GetMood(const String& id) const
{
    return MarketNumber(*this, id, [](const MarketItem& item) { return item.mood; });
}

int Shop::GetValue(const String& id) const
{
    return MarketNumber(*this, id, [](const MarketItem& item) { return item.value; });
}

int Shop::GetSpeed(const String& id) const
{
    return MarketNumber(*this, id, [](const MarketItem& item) { return item.speed; });
}

int Shop::GetEquipment(const String& id) const
{
    return MarketNumber(*this, id, [](const MarketItem& item) { return item.equipment; });
}

// ---- The buy lists ----

void Shop::BuildCells(List<gc<Cell*>>& list, const List<String>& ids, float x, ShopScroll* listScroll)
{
    // Works in fixed steps: make the cells worth offering, run the availability rules over them,
    // sort them, give them their rows from the top, and add blank rows at the end.
    const PlayerProgress* progress = Progress();
    Map* map = GameMap();
    std::vector<gc<Cell*>> built;
    for (const String& listed : ids)
    {
        const String id = ToLower(listed);
        // Owned means in the owned items: a young animal the player already keeps is offered
        // again (HasItem would count the animals too and hide the cell for good).
        if (progress != nullptr && progress->items.Contains(id))
            continue;
        gc<Cell*> cell(new Cell(this, listScroll));
        cell->image = ItemPicture(game, listed);
        // An id the market lacks is still offered, with the item its cell started with.
        try
        {
            cell->item = FindMarketItem(id);
        }
        catch (int)
        {
        }
        cell->id = id;
        // A young animal is looked up by its adult's id, as the lock belongs to the family.
        const bool locked = map != nullptr && map->IsItemLocked(ToLower(GetAdultAnimalId(listed)));
        cell->lockShown = cell->unavailable = locked;
        cell->needed = neededAnimals.Contains(id);
        // While the level needs animals, their presence in this list overrides the map's lock on
        // show: cells that are not needed get a lock and needed ones lose it. The unavailable flag
        // is left alone. OnBuyButton lets the locks fall once the list is empty.
        if (neededAnimals.Count() > 0)
            cell->lockShown = !cell->needed;
        // An animal whose pen or family is full is left out, except a needed one: its cell has to
        // be there for UpdateSellHint to find it and tell the player to sell something.
        if (cell->needed || !IsAnimalLimitReached(*cell))
            built.push_back(cell);
    }
    for (const gc<Cell*>& cell : built)
        list.Add(cell);
    // Has to run before the sort, because it settles the unavailable flag that the sort key reads.
    UpdateCells(list);
    std::vector<gc<Cell*>> sorted(list.begin(), list.end());
    std::stable_sort(sorted.begin(), sorted.end(), &Shop::CellOrderLess);
    list.Clear();
    const float w = ImageWidth(IMAGE_SHOP_CELL_NORMAL);
    const float h = RowHeight();
    float y = kListTop;
    for (const gc<Cell*>& cell : sorted)
    {
        cell->rect = FRect{x, y, w, h};
        y += h;
        list.Add(cell);
    }
    // Added after the sort, so the blank rows stay at the bottom whatever their own key would be.
    for (int i = 0; i < kBlankCells; ++i)
    {
        gc<Cell*> cell(new Cell(this, listScroll));
        cell->blank = true;
        cell->rect = FRect{x, y, w, h};
        y += h;
        list.Add(cell);
    }
}

// Puts needed cells first, then available ones, then unavailable ones, each group by rising price.
// A price of 300 gives the key -499700 if needed, 500300 if available and 1000300 if unavailable.
// The groups stay apart as long as prices are from 0 to below 500000.
bool Shop::CellOrderLess(const gc<Cell*>& a, const gc<Cell*>& b)
{
    auto key = [](const Cell& cell) {
        long long k = static_cast<long long>(cell.item.price) + 500000;
        if (cell.unavailable)
            k += 500000;
        if (cell.needed)
            k -= 1000000;
        return k;
    };
    return key(*a) < key(*b);
}

// True when one more animal of the cell's kind would not fit. With a gosling, a hen and a turkey
// no family has reached two, yet the poultry group holds 3 and is full; owning the shelves raises
// that limit to 4. Other items return false, and isAnimal, if given, tells them apart from an
// animal that still fits.
bool Shop::IsAnimalLimitReached(const Cell& cell, bool* isAnimal) const
{
    if (isAnimal != nullptr)
        *isAnimal = false;
    // A family (young and grown together) takes at most two animals, and each pen's group as
    // many as its shelters hold.
    enum Group
    {
        kPoultry,
        kSmallAnimals,
        kCattle,
    };
    struct Limit
    {
        const char16_t* young;
        int PlayerProgress::*youngCount;
        int PlayerProgress::*adultCount;
        Group group;
    };
    static const Limit kLimits[] = {
        {u"gosling", &PlayerProgress::goslings, &PlayerProgress::gooses, kPoultry},
        {u"lamb", &PlayerProgress::lambs, &PlayerProgress::sheeps, kSmallAnimals},
        {u"calf", &PlayerProgress::calfs, &PlayerProgress::cows, kCattle},
        {u"chicken", &PlayerProgress::chickens, &PlayerProgress::hens, kPoultry},
        {u"goatkid", &PlayerProgress::goatKids, &PlayerProgress::goats, kSmallAnimals},
        {u"whitegoatkid", &PlayerProgress::whiteGoatKids, &PlayerProgress::whiteGoats, kSmallAnimals},
        {u"turkeykid", &PlayerProgress::turkeyKids, &PlayerProgress::turkeys, kPoultry},
        {u"browncalf", &PlayerProgress::brownCalfs, &PlayerProgress::brownCows, kCattle},
        {u"brownlamb", &PlayerProgress::brownLambs, &PlayerProgress::brownSheeps, kSmallAnimals},
    };
    constexpr int kFamilyLimit = 2;
    constexpr int kGroupLimit = 3;
    constexpr int kShelvesGroupLimit = 4;
    const PlayerProgress* progress = Progress();
    if (progress == nullptr)
        return false;
    const PlayerProgress& p = *progress;
    // The sums stand in the order of the Group values, which index them.
    const int groups[3] = {
        p.chickens + p.hens + p.goslings + p.gooses + p.turkeyKids + p.turkeys,
        p.lambs + p.sheeps + p.goatKids + p.goats + p.whiteGoatKids + p.whiteGoats + p.brownLambs +
            p.brownSheeps,
        p.calfs + p.cows + p.brownCalfs + p.brownCows,
    };
    const int capacity = HasItem(progress, u"shelves") ? kShelvesGroupLimit : kGroupLimit;
    for (const Limit& limit : kLimits)
        if (cell.id == limit.young)
        {
            if (isAnimal != nullptr)
                *isAnimal = true;
            return p.*limit.youngCount + p.*limit.adultCount >= kFamilyLimit ||
                   groups[limit.group] >= capacity;
        }
    return false;
}

// One pass over a list: it settles which items are available and buyable, drops a selection that
// is no longer valid, takes out the cells marked for removal and then updates the rest.
void Shop::UpdateCells(List<gc<Cell*>>& list)
{
    const PlayerProgress* progress = Progress();
    // Stands in for a missing player, so that the sums below need no null checks.
    static const PlayerProgress empty(false);
    const PlayerProgress& p = progress != nullptr ? *progress : empty;
    // Animals bought during this visit are in a list of their own and count as well. A pen that
    // does not exist counts as empty.
    auto corralEmpty = [](const Corral* corral) {
        return corral == nullptr || (corral->animals.Count() == 0 && corral->shopAnimals.Count() == 0);
    };
    int i = 0;
    while (i < list.Count())
    {
        Cell& cell = *list.At(i);
        // Some items only make sense once what they serve is there; the rule is asked again on
        // every pass, so the item comes and goes with the player's state.
        if (cell.id == u"gloves")
            cell.unavailable = p.calfs + p.cows + p.brownCalfs + p.brownCows == 0;
        else if (cell.id == u"fruitdefence")
            cell.unavailable =
                previewHomestead && previewHomestead->Data && previewHomestead->Data->Background < 3;
        else if (cell.id == u"scythe")
            cell.unavailable = !previewHomestead || (corralEmpty(previewHomestead->GooseCorral.Get()) &&
                                                     corralEmpty(previewHomestead->SheepCorral.Get()));
        else if (cell.id == u"flowers")
            cell.unavailable = !HasItem(progress, u"shelves");
        else if (cell.id == u"razor")
            cell.unavailable = p.lambs + p.sheeps + p.brownLambs + p.brownSheeps == 0;
        // For an animal the flag is set both ways, so a sale that makes room lets it be bought
        // again. For an item it is only ever set here, since an owned item stays owned.
        if (!cell.unavailable && !cell.blank)
        {
            bool isAnimal = false;
            const bool full = IsAnimalLimitReached(cell, &isAnimal);
            if (isAnimal)
                cell.cannotBuy = full;
            else if (HasItem(progress, cell.id))
                cell.cannotBuy = true;
        }
        if (cell.lockShown && &cell == selectedCell)
            SelectCell(nullptr);
        if (cell.removing)
        {
            // The rows below move up into the place the removed one leaves.
            for (int k = i + 1; k < list.Count(); ++k)
            {
                Cell& below = *list.At(k);
                // The slide starts from where the row is at the moment, so a second removal during
                // a slide causes no jump. The target adds up: with rows 60 high, two removals make
                // it 120, while the row's rectangle stays as it was laid out.
                below.slideFrom = below.slideOffset;
                below.slideTo += below.rect.height;
                below.slideT = 0.0f;
            }
            if (&cell == selectedCell)
                SelectCell(nullptr);
            // The next cell moves into index i, so the loop goes on without raising it; otherwise
            // that cell would miss its update.
            list.RemoveAt(i);
            continue;
        }
        cell.Update();
        ++i;
    }
}

// Looks for the first needed animal that has no room and names an animal to sell to make some. The
// hint is worked out afresh on each call, so it goes away as soon as there is room. Only the left
// list is searched, as the animals are sold there.
void Shop::UpdateSellHint()
{
    sellHintShown = false;
    const PlayerProgress* progress = Progress();
    if (progress == nullptr)
        return;
    for (int i = 0; i < leftList.Count(); ++i)
    {
        const Cell& cell = *leftList.At(i);
        if (!cell.needed || !IsAnimalLimitReached(cell))
            continue;
        sellHintShown = true;
        // The families of the blocked animal's pen, each with its can-sell flag.
        static const int kPoultry[] = {0, 1, 2};
        // These numbers index both canSell and kSellFamilies. Their order settles ties, where the
        // later one wins: with equal counts for lambs (3) and white goats (7), the white goats are
        // suggested.
        static const int kSmall[] = {3, 6, 4, 7};
        static const int kCattle[] = {5, 8};
        std::vector<int> group;
        if (cell.id == u"gosling" || cell.id == u"chicken" || cell.id == u"turkeykid")
            group.assign(std::begin(kPoultry), std::end(kPoultry));
        else if (cell.id == u"calf" || cell.id == u"browncalf")
            group.assign(std::begin(kCattle), std::end(kCattle));
        else
            group.assign(std::begin(kSmall), std::end(kSmall));
        struct Candidate
        {
            int young;
            int adult;
            const SellFamily* family;
        };
        std::vector<Candidate> candidates;
        // The first pass takes only families that may be sold from. If none may, the second takes
        // the whole pen, so there is at least one candidate when back() is called.
        for (int pass = 0; pass < 2 && candidates.empty(); ++pass)
            for (int flag : group)
                if (pass == 1 || canSell[flag])
                {
                    const SellFamily& family = kSellFamilies[flag];
                    candidates.push_back(
                        {progress->*family.youngCount, progress->*family.adultCount, &family});
                }
        // The family with the most animals; of equal ones the later in the pen's order.
        std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            return a.young + a.adult < b.young + b.adult;
        });
        const Candidate& pick = candidates.back();
        // Names the adult only if there are more adults than young. One gosling and one goose give
        // GOSLING, and with it the text SELL GOSLING.
        const String name =
            ToUpper(String(pick.adult > pick.young ? pick.family->adult : pick.family->young));
        sellHint = game->strings.Get(u"SELL HINT 1");
        sellHint.text += game->strings.Get(u"SELL " + name).text;
        sellHint.text += game->strings.Get(u"SELL HINT 2").text;
        return;
    }
}

// Both flags are set from the selection on each update, so a deselected pan item needs no step to
// take its look off, and food and water pans cannot be shown together.
void Shop::UpdatePanPreview()
{
    if (!previewHomestead)
        return;
    const bool food = selectedCell != nullptr && selectedCell->id == u"foodpans";
    const bool water = selectedCell != nullptr && !food && selectedCell->id == u"waterpans";
    for (int pan : {kPanCowFood, kPanSheepFood, kPanGooseFood})
        if (previewHomestead->Pans[pan])
            previewHomestead->Pans[pan]->shopPreview = food;
    for (int pan : {kPanCowWater, kPanSheepWater, kPanGooseWater})
        if (previewHomestead->Pans[pan])
            previewHomestead->Pans[pan]->shopPreview = water;
}

// Stacks the kinds the player has, followed by the blank rows, without gaps, and parks the others
// at -1000, out of the pointer's reach. It has to run again after a count changes between none and
// some.
void Shop::LayoutSellCells()
{
    float y = 0.0f;
    int shown = 0;
    for (int i = 0; i < sellList.Count(); ++i)
    {
        SellCell& cell = *sellList.At(i);
        const bool has = cell.count != nullptr && *cell.count > 0;
        if (!has && !cell.blank)
        {
            cell.y = -1000.0f;
            continue;
        }
        if (has)
        {
            sellShopButton->enabled = true;
            ++shown;
        }
        cell.y = y;
        y += kSellRowHeight;
    }
    // Four rows count as in view, so six kinds allow a scroll of two rows, and four or fewer allow
    // none.
    shownSellCount = shown;
    // Rows sold down to none leave the list here: a scroll past its new end eases back to it.
    const float limit = std::max(0.0f, static_cast<float>(shownSellCount - 4) * kSellRowHeight);
    if (sellScroll.target > limit)
    {
        sellScroll.t = 0.0f;
        sellScroll.from = sellScroll.current;
        sellScroll.target = limit;
    }
    // With all three values equal the left list stands still at its first row, and any scroll
    // still under way ends there.
    leftScroll.current = leftScroll.target = leftScroll.from = static_cast<float>(leftFirstRow) * RowHeight();
}

// ---- Selecting and buying ----

namespace
{

// The preview's pen that keeps a young animal, with the row of its creation table that makes
// it; false for an id that names no young animal of a pen.
bool FindPenRow(Level& preview, const String& id, Corral** corral, const CorralAnimalRow** row)
{
    // The creation tables spell their ids in upper case. Rows without a make function are passed
    // over, and when nothing matches the two results are left untouched.
    const String upper = ToUpper(id);
    const std::pair<Corral*, const CorralTable*> pens[] = {
        {preview.GooseCorral.Get(), &GooseCorralTable()},
        {preview.SheepCorral.Get(), &SheepCorralTable()},
        {preview.CowCorral.Get(), &CowCorralTable()},
    };
    for (const auto& [pen, table] : pens)
        for (const CorralAnimalRow& candidate : table->animals)
            if (pen != nullptr && candidate.make != nullptr && upper == candidate.id)
            {
                *corral = pen;
                *row = &candidate;
                return true;
            }
    return false;
}

} // namespace

// The one place where the selection changes; null clears it. The old cell's look goes off before
// the new one's goes on because both can use the same object: for two vehicles in a row, the other
// order would put the owned vehicle back over the new preview. Selecting the same cell again does
// nothing.
void Shop::SelectCell(Cell* cell)
{
    if (cell == selectedCell)
        return;
    // A crop grows in the preview's fruit places while its cell is selected; the places start
    // again only when the kind changes, and any other item (or none) takes it off.
    if (previewHomestead)
    {
        // Anything that is not a crop gives an empty name, so moving between two such items leaves
        // the fruit timers alone.
        const String crop = cell != nullptr && IsCropItem(cell->id) ? cell->id : String();
        if (previewHomestead->PreviewFruit != crop)
            previewHomestead->ShuffleFruitTimers(crop);
    }
    // The previewed item's look goes off the preview homestead with its cell, and the new one's
    // goes on (an item that cannot be bought is selected without its look).
    ShowCellPreview(selectedCell, false);
    if (cell != nullptr && !cell->cannotBuy)
        ShowCellPreview(cell, true);
    selectedCell = cell;
    if (!previewHomestead)
        return;
    // The pens show the young animal of the selected cell only while it is selected.
    for (Corral* pen : {static_cast<Corral*>(previewHomestead->GooseCorral.Get()),
                        static_cast<Corral*>(previewHomestead->SheepCorral.Get()),
                        static_cast<Corral*>(previewHomestead->CowCorral.Get())})
        if (pen != nullptr)
            pen->offeredAnimal = gc<Animal>();
    Corral* pen = nullptr;
    const CorralAnimalRow* row = nullptr;
    // The animal on offer is made anew for each selection and kept apart from the pen's own
    // animals until OnBuyButton moves it over.
    if (cell != nullptr && FindPenRow(*previewHomestead, cell->id, &pen, &row))
        pen->offeredAnimal = row->make(previewHomestead.Get(), pen, row->brown);
}

// Switches an item's look on the preview homestead. Switching it off restores previewVehicleKind,
// previewWellLevel and previewRecipes, so these must hold what the player owns, never what is
// merely being shown.
void Shop::ShowCellPreview(Cell* cell, bool on)
{
    if (cell == nullptr || !previewHomestead)
        return;
    Level& preview = *previewHomestead;
    const String id = ToLower(cell->id);
    if (const int kind = VehicleOfItem(id); kind > 0 && preview.Bike)
    {
        preview.Bike->SetupAnimations(on ? kind : previewVehicleKind);
        preview.Bike->Pulse = on;
    }
    // "well1" is the plain well every homestead has: it puts nothing on, but takes a preview off.
    if (const int level = WellOfItem(id); (level > 0 || (!on && id == u"well1")) && preview.Well)
    {
        preview.Well->SetupAnimations(on ? level : previewWellLevel);
        preview.Well->ShopPreview = on;
    }
    for (UpgradeObject* upgrade : UpgradesOfItem(id))
        upgrade->shopPreview = on;
    if (id == u"fruitdefence" && preview.FruitDefence)
        preview.FruitDefence->shopHighlight = on;
    if (id == u"windmill" && preview.Windmill)
        preview.Windmill->ShopPreview = on;
    int building = -1;
    // When no building knows the item, the index is set to -1, for which PreviewBuilding returns
    // null, so previewRecipes is read with a valid index only.
    const int recipe = RecipeOfItem(id, &building);
    if (Building* target = PreviewBuilding(building); target != nullptr && recipe > 0)
    {
        target->SetRecipe(on ? recipe : previewRecipes[building]);
        target->ShopPreview = on;
    }
    const int hive = HiveOfItem(id);
    if (hive >= 0 && preview.Beehives[hive])
        preview.Beehives[hive]->shopHighlight = on;
    // The hive comes with its flower bed: both show on offer.
    if (hive >= 0 && hive < preview.FlowerBeds.Count() && preview.FlowerBeds[hive])
        preview.FlowerBeds[hive]->Highlight = on;
}

bool Shop::IsCropItem(const String& id)
{
    for (const char16_t* crop :
         {u"watermelon", u"cabbage", u"melon", u"apple", u"pear", u"peach", u"plum", u"pumpkin"})
        if (id == crop)
            return true;
    return false;
}

// Counts from 1, because 0 is the bike and serves here as the answer for an item that is no
// vehicle: the scooter is 1, the truck 4.
int Shop::VehicleOfItem(const String& id)
{
    for (int k = 0; k < 4; ++k)
        if (id == kVehicles[k])
            return k + 1;
    return 0;
}

int Shop::WellOfItem(const String& id)
{
    for (int k = 0; k < 3; ++k)
        if (id == kWells[k])
            return k + 1;
    return 0;
}

// The first building that has a recipe for the item wins. Both the recipe and the building's index
// come back; 0 and -1 mean that the item is no recipe.
int Shop::RecipeOfItem(const String& id, int* building) const
{
    for (int b = 0; b < 3; ++b)
        if (const Building* target = PreviewBuilding(b))
            if (const int recipe = target->RecipeOfItem(id); recipe > 0)
            {
                *building = b;
                return recipe;
            }
    *building = -1;
    return 0;
}

// The index is the same one that previewRecipes uses. Any other value, such as the -1 from
// RecipeOfItem, gives null, and so does a shop without a preview.
Building* Shop::PreviewBuilding(int building) const
{
    if (!previewHomestead)
        return nullptr;
    switch (building)
    {
    case 0:
        return previewHomestead->Bakery.Get();
    case 1:
        return previewHomestead->Cheese.Get();
    case 2:
        return previewHomestead->Cloth.Get();
    default:
        return nullptr;
    }
}

// One item can stand for several objects, such as the four shelters of the shelves. Objects the
// homestead lacks are left out, so callers can go through the result without testing for null.
std::vector<UpgradeObject*> Shop::UpgradesOfItem(const String& id) const
{
    std::vector<UpgradeObject*> found;
    if (!previewHomestead)
        return found;
    Level& preview = *previewHomestead;
    auto add = [&found](UpgradeObject* upgrade) {
        if (upgrade != nullptr)
            found.push_back(upgrade);
    };
    if (id == u"tiledarea")
        add(preview.MainArea.Get());
    else if (id == u"tiles")
        add(preview.Tiles.Get());
    else if (id == u"entrance")
        add(preview.Entrance.Get());
    else if (id == u"defence")
        add(preview.StoneVeg.Get());
    else if (id == u"shelves")
    {
        add(preview.DownShelter.Get());
        add(preview.UpShelter.Get());
        add(preview.CowUpShelter.Get());
        add(preview.CowDownShelter.Get());
    }
    else if (id == u"flowers")
    {
        add(preview.DownFlowersShelter.Get());
        add(preview.UpFlowersShelter.Get());
    }
    return found;
}

// Returns an index from 0, which also finds the flower bed of the hive, so the answer for other
// items has to be -1.
int Shop::HiveOfItem(const String& id)
{
    return id == u"beehive1" ? 0 : id == u"beehive2" ? 1 : -1;
}

Shop::Cell* Shop::FindCellIn(List<gc<Cell*>>& list, const String& id)
{
    const String wanted = ToLower(id);
    for (int i = 0; i < list.Count(); ++i)
        if (ToLower(list.At(i)->id) == wanted)
            return list.At(i).Get();
    return nullptr;
}

Shop::Cell* Shop::FindCell(const String& id)
{
    if (Cell* cell = FindCellIn(leftList, id))
        return cell;
    return FindCellIn(rightList, id);
}

// Only sets a flag; UpdateCells takes the row out on its next pass. That way the list does not
// change under a caller that holds a cell of it.
void Shop::MarkCellRemoving(const String& id)
{
    if (Cell* cell = FindCell(id))
        cell->removing = true;
}

// The cell stays in its list but can no longer be hovered, and so not selected either. UpdateCells
// does not clear the flag for an item that is no animal.
void Shop::MarkCellCannotBuy(const String& id)
{
    if (Cell* cell = FindCell(id))
        cell->cannotBuy = true;
}

// On the sell page a press sells from the hovered row and the buy lists are left alone; otherwise
// it selects the hovered cell.
void Shop::MouseDown(int x, int y, int clickCode)
{
    // The rows' and cells' hovered flags are what the player sees lit; they are kept in screen
    // coordinates by the update, inside the bands only. At most one animal per press.
    if (sellPage)
    {
        for (int i = 0; i < sellList.Count(); ++i)
        {
            if (sellList.At(i)->hovered)
            {
                sellList.At(i)->Sell();
                break;
            }
        }
    }
    GameWidget::MouseDown(x, y, clickCode);
    if (sellPage)
        return;
    Cell* found = nullptr;
    for (List<gc<Cell*>>* list : {&leftList, &rightList})
    {
        for (int i = 0; i < list->Count(); ++i)
        {
            if (list->At(i)->hovered)
            {
                found = list->At(i).Get();
                break;
            }
        }
    }
    // A press beside the lists keeps the selection, and one on the selected cell too.
    if (found == nullptr || found == selectedCell || found->removing)
        return;
    SelectCell(found);
}

// Pays first, then records the purchase, as a raised count for an animal or an owned item for
// anything else, and makes its look on the preview permanent. The locks and the lists follow at
// the end, when the record is up to date.
void Shop::OnBuyButton(GUIObject* /*sender*/)
{
    if (selectedCell == nullptr)
        return;
    PlayerProgress* progress = Progress();
    if (progress == nullptr)
        return;
    Cell& cell = *selectedCell;
    const int price = cell.item.price;
    // Exactly enough money is enough: with 300 a price of 300 can be paid.
    if (progress->money.to < price)
        return;
    progress->AddMoney(-price);
    const String id = ToLower(cell.id);
    if (const YoungKind* young = FindYoungKind(id))
    {
        // Animals are counted and not put into the owned items, so BuildCells can offer the same
        // kind again.
        ++(progress->*young->count);
        cell.sold = true;
        // The animal shown on offer stays in its pen as one the player owns.
        Corral* pen = nullptr;
        const CorralAnimalRow* row = nullptr;
        if (previewHomestead && FindPenRow(*previewHomestead, id, &pen, &row))
        {
            gc<Animal> bought =
                pen->offeredAnimal ? pen->offeredAnimal : row->make(previewHomestead.Get(), pen, row->brown);
            // The offer is emptied because the animal now belongs to the pen's bought ones; left
            // in both places it would be in the pen twice.
            pen->offeredAnimal = gc<Animal>();
            bought->Highlight = false;
            pen->shopAnimals.Add(bought);
        }
    }
    else
    {
        // The vehicle and the well keep the bought look; a smaller one bought after a bigger
        // one changes nothing.
        if (const int kind = VehicleOfItem(id); kind > 0)
        {
            if (previewHomestead && previewHomestead->Bike)
            {
                // Selecting the cell has put the bought kind on the bike, so its Kind is what was
                // bought; the larger of it and the kind owned so far is kept. With the minitruck
                // (3) owned, buying the scooter (1) leaves 3.
                previewVehicleKind = std::max(previewVehicleKind, previewHomestead->Bike->Kind);
                previewHomestead->Bike->SetupAnimations(previewVehicleKind);
                previewHomestead->Bike->Pulse = false;
            }
            else
                previewVehicleKind = std::max(previewVehicleKind, kind);
            // The smaller vehicles make no sense any more. After the truck (4) this marks scooter,
            // motorcycle and minitruck; the truck's own cell is marked further down.
            for (int k = 1; k < previewVehicleKind; ++k)
                MarkCellCannotBuy(kVehicles[k - 1]);
        }
        if (const int level = WellOfItem(id); level > 0)
        {
            if (previewHomestead && previewHomestead->Well)
            {
                previewWellLevel = std::max(previewWellLevel, previewHomestead->Well->Stage);
                previewHomestead->Well->SetupAnimations(previewWellLevel);
                previewHomestead->Well->ShopPreview = false;
            }
            else
                previewWellLevel = std::max(previewWellLevel, level);
            for (int k = 1; k < previewWellLevel; ++k)
                MarkCellCannotBuy(kWells[k - 1]);
        }
        for (UpgradeObject* upgrade : UpgradesOfItem(id))
        {
            upgrade->shopPreview = false;
            upgrade->owned = true;
        }
        if (id == u"windmill" && previewHomestead && previewHomestead->Windmill)
        {
            previewHomestead->Windmill->ShopPreview = false;
            previewHomestead->Windmill->Present = true;
        }
        // A bought recipe is what its building shows from now on, whatever it showed before.
        int building = -1;
        const int recipe = RecipeOfItem(id, &building);
        if (Building* target = PreviewBuilding(building); target != nullptr && recipe > 0)
        {
            // The building still shows the recipe previewed by the selection, and that becomes the
            // one to keep. This has to happen before SelectCell(nullptr) below, which restores the
            // kept look and would otherwise undo the purchase on the preview.
            if (target->Recipe > 0)
                previewRecipes[building] = target->Recipe;
            target->ShopPreview = false;
            target->SetRecipe(previewRecipes[building]);
        }
        if (id == u"fruitdefence" && previewHomestead && previewHomestead->FruitDefence)
        {
            previewHomestead->FruitDefence->shopHighlight = false;
            previewHomestead->FruitDefence->present = true;
        }
        if (const int hive = HiveOfItem(id);
            hive >= 0 && previewHomestead && previewHomestead->Beehives[hive])
        {
            previewHomestead->Beehives[hive]->shopHighlight = false;
            previewHomestead->Beehives[hive]->present = true;
            if (hive < previewHomestead->FlowerBeds.Count() && previewHomestead->FlowerBeds[hive])
                previewHomestead->FlowerBeds[hive]->Highlight = false;
        }
        if (id == u"defence")
        {
            // The hoe comes with the defence and leaves the list.
            MarkCellRemoving(u"hoe");
            progress->items.Add(u"hoe");
        }
        // From now on BuildCells leaves the item out when the shop is built again; until then its
        // cell stays in the list, marked as not buyable.
        progress->items.Add(id);
        cell.cannotBuy = true;
    }
    progress->newItems.Add(id);
    neededAnimals.Remove(id);
    // Asked of the list again and not simply cleared, so that the cell agrees with what is still
    // needed.
    cell.needed = neededAnimals.Contains(id);
    SelectCell(nullptr);
    game->PlaySound(SOUND_BUY);
    if (game->player)
    {
        game->player->ApplyPanEquipment();
        game->player->ApplyToolEquipment();
        game->player->ApplyVehicleEquipment();
    }
    // Run at once so that the cells' flags fit the new record before DropLock reads them: an item
    // that the purchase has just made available can then lose its lock too.
    Update();
    if (neededAnimals.Count() == 0)
    {
        for (List<gc<Cell*>>* list : {&leftList, &rightList})
            for (int i = 0; i < list->Count(); ++i)
                list->At(i)->DropLock();
    }
    // The first animal of a kind takes its count from 0 to 1, and its row has to appear on the
    // sell page.
    LayoutSellCells();
}

// ---- Scrolling ----

void Shop::ScrollUp(ShopScroll& scroll, int& firstRow)
{
    // The exact comparison works because the target is clamped to 0 below, so the top of the list
    // is exactly 0.
    if (scroll.target == 0.0f)
        return;
    game->PlaySound(SOUND_SHOP_PAGE);
    --firstRow;
    scroll.t = 0.0f;
    // Starting from the current position lets a press during a scroll go on from there without a
    // jump.
    scroll.from = scroll.current;
    scroll.target = std::max(scroll.target - RowHeight(), 0.0f);
    SelectCell(nullptr);
}

void Shop::ScrollDown(ShopScroll& scroll, int& firstRow, const List<gc<Cell*>>& list)
{
    const float s = RowHeight();
    const float n = static_cast<float>(list.Count());
    // The count includes the blank rows. With 12 rows the list moves while the target is below 4
    // rows, so it stops at the fourth step; with 8 or fewer it does not move.
    if (!((n - 8.0f) * s > scroll.target))
        return;
    game->PlaySound(SOUND_SHOP_PAGE);
    ++firstRow;
    scroll.t = 0.0f;
    scroll.from = scroll.current;
    scroll.target = std::min(scroll.target + s, (n - 4.0f) * s);
    // A scroll ends the selection, so the preview does not go on showing an item whose row may
    // have left the view.
    SelectCell(nullptr);
}

void Shop::ScrollLeftUp(GUIObject* /*sender*/)
{
    ScrollUp(leftScroll, leftFirstRow);
}

void Shop::ScrollLeftDown(GUIObject* /*sender*/)
{
    ScrollDown(leftScroll, leftFirstRow, leftList);
}

void Shop::ScrollRightUp(GUIObject* /*sender*/)
{
    ScrollUp(rightScroll, rightFirstRow);
}

void Shop::ScrollRightDown(GUIObject* /*sender*/)
{
    ScrollDown(rightScroll, rightFirstRow, rightList);
}

void Shop::ScrollSellDown(GUIObject* /*sender*/)
{
    // Only kinds with animals count here, and four of them fit. Six give a limit of two rows; four
    // or fewer give 0 or less, and the list stays where it is.
    const float limit = static_cast<float>(shownSellCount - 4) * kSellRowHeight;
    if (!(limit > sellScroll.target))
        return;
    game->PlaySound(SOUND_SHOP_PAGE);
    sellScroll.t = 0.0f;
    sellScroll.from = sellScroll.current;
    sellScroll.target = std::min(sellScroll.target + kSellRowHeight, limit);
}

void Shop::ScrollSellUp(GUIObject* /*sender*/)
{
    if (!(sellScroll.target > 0.0f))
        return;
    game->PlaySound(SOUND_SHOP_PAGE);
    sellScroll.t = 0.0f;
    sellScroll.from = sellScroll.current;
    sellScroll.target = std::max(sellScroll.target - kSellRowHeight, 0.0f);
}

// ---- Selling ----

void Shop::SellCell::Sell()
{
    PlayerProgress* progress = shop->Progress();
    // A kind that has run out sells nothing, so the count cannot go below 0.
    if (progress == nullptr || count == nullptr || *count <= 0)
        return;
    // Never below what the selected and the newest level need of the family: asked again, as
    // an earlier sale in this update may have brought the family down to its need.
    sellable = ComputeSellable();
    if (!sellable)
        return;
    progress->AddMoney(item.price);
    // The pointer leads into the player's record, so this changes what the player owns. The
    // preview has no link to that count, which is why one animal is taken out of its pens
    // separately below.
    --*count;
    if (shop->sparks)
        shop->sparks->FireAt(shop->pointerX, shop->pointerY, 0.0f);
    if (shop->previewHomestead)
        RemovePreviewAnimalById(*shop->previewHomestead, id);
    shop->game->PlaySound(SOUND_SELL);
}

// ---- Leaving ----

void Shop::OnSellButton(GUIObject* /*sender*/)
{
    // The label names where the next press leads, not the page now shown.
    sellPage = !sellPage;
    sellShopButton->label = game->strings.Get(sellPage ? u"BACK" : u"SELL SHOP");
}

// The pens are 0 for geese, 1 for sheep and 2 for cows; any other number gives 0. The animal
// merely on offer is not counted, so selecting a cell does not make a pen look filled.
int Shop::PenAnimalCount(int pen) const
{
    if (!previewHomestead)
        return 0;
    const Corral* corrals[] = {previewHomestead->GooseCorral.Get(), previewHomestead->SheepCorral.Get(),
                               previewHomestead->CowCorral.Get()};
    const Corral* corral = pen >= 0 && pen < 3 ? corrals[pen] : nullptr;
    return corral != nullptr ? corral->animals.Count() + corral->shopAnimals.Count() : 0;
}

void Shop::OnMapButton(GUIObject* /*sender*/)
{
    Map* map = GameMap();
    PlayerProgress* progress = Progress();
    // A pen that was empty when the shop opened and holds animals now makes its field new, so
    // that the level shows the field the new animals feed from.
    const char16_t* const fields[3] = {u"grainfield", u"cloverfield", u"hayfield"};
    // The field names stand in the order of the pens. If the goose pen had 0 animals on entry and
    // has 1 now, the grain field becomes new; a pen that had animals already adds nothing.
    for (int pen = 0; pen < 3 && progress != nullptr; ++pen)
        if (entryCorralCounts[pen] == 0 && PenAnimalCount(pen) > 0)
            progress->newItems.Add(fields[pen]);
    // With the needs met the button starts the level, and otherwise it goes back to the map.
    // Update gives it the matching label.
    if (map != nullptr && map->needsMet)
    {
        if (progress != nullptr)
            progress->StoreLevelStart(map->selectedLevel);
        map->StartSelectedLevel();
    }
    else if (game->map)
        game->SetScreen(gc<GameWidget*>(game->map));
    // Saved last, so that the new fields and the stored level start are part of what is saved.
    if (game->player)
        game->player->Save();
}

// Escape goes back to the map even if the level could start, and it does not mark any field as
// new. Other keys do nothing.
void Shop::KeyDown(int key)
{
    if (key != static_cast<int>(Platform::VK_ESCAPE))
        return;
    if (game->player)
        game->player->Save();
    if (game->map)
        game->SetScreen(gc<GameWidget*>(game->map));
}

// ---- Showing and updating ----

void Shop::AddedToManager(Vesk::WidgetManager* manager)
{
    GameWidget::AddedToManager(manager);
    SelectCell(nullptr);
    if (previewHomestead)
        previewHomestead->ShuffleFruitTimers(u"");
    // Taken each time the shop is shown, as the state OnMapButton compares with when the player
    // leaves.
    for (int pen = 0; pen < 3; ++pen)
        entryCorralCounts[pen] = PenAnimalCount(pen);
}

void Shop::Update()
{
    const PlayerProgress* progress = Progress();
    // Buying takes a selected cell that can still be bought and enough money for it. This is
    // settled afresh on each update, as money and flags change while the cell stays selected.
    buyButton->enabled = selectedCell != nullptr;
    if (selectedCell != nullptr &&
        (progress == nullptr || progress->money.to < selectedCell->item.price || selectedCell->cannotBuy))
        buyButton->enabled = false;
    GameWidget::Update();
    for (ShopScroll* scroll : {&leftScroll, &rightScroll, &sellScroll})
    {
        // The same easing as for the cells' slide: 50 updates from one position to the next, fast
        // at first and slowing down. The lists are scrolled before their cells are updated, so
        // hovering is tested against the new positions.
        scroll->t = std::min(scroll->t + 0.02f, 1.0f);
        scroll->current = scroll->from + (scroll->target - scroll->from) *
                                             std::sin(scroll->t * std::numbers::pi_v<float> / 2.0f);
    }
    UpdateCells(leftList);
    UpdateCells(rightList);
    // The hint reads the can-sell flags of the previous frame: the sell rows come after it.
    UpdateSellHint();
    if (hintPointer)
        hintPointer->Update(1.0f);
    UpdatePanPreview();
    // The crops stand still while the sell page is open.
    if (!sellPage && previewHomestead)
        previewHomestead->UpdateFruitPlaces();
    for (int i = 0; i < sellList.Count(); ++i)
        sellList.At(i)->Update();
    sellDownArrow->visible = sellPage;
    sellUpArrow->visible = sellPage;
    if (sparks)
        sparks->Update(0.01f, false);
    if (Map* map = GameMap())
    {
        // The map is updated from here before needsMet is read for the label.
        map->Update();
        mapButton->label = game->strings.Get(map->needsMet ? u"PLAY" : u"BACK SHOP");
    }
    shopClock += 0.01f;
    MarkDirty();
}
