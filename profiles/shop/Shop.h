// Shop: the screen between levels where the player buys crops, young animals, buildings,
// recipes, vehicles, wells, tools and homestead improvements, and sells animals. The buy page
// shows two scrolling lists of item cells on each side of a live preview of the player's
// homestead (the shop's own Level, built as a shop preview); the sell page one list of the
// player's animals. The market table (properties\market.xml) is read when the shop is built and
// answers the player's equipment bonuses while the game holds this shop. Main thread only.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/String.h"
#include "game/data/MarketTable.h"
#include "game/data/TextRecord.h"
#include "game/ui/GameWidget.h"
#include "profiles/shop/MarketItem.h"

#include <map>
#include <vector>

class Animation;
class Building;
class Button;
class GUIObject;
class Level;
class Map;
struct PlayerProgress;
class UpgradeObject;

namespace Ruv
{
class ruvParticleSystem;
}

namespace Vesk
{
class Image;
}

// The scroll state of one list: the offset in pixels that every row is drawn and hit-tested
// at, the offset it moves to, the move's progress (1 when arrived) and where the move began.
struct ShopScroll
{
    float current = 0.0f;
    float target = 0.0f;
    float t = 1.0f;
    float from = 0.0f;
};

class Shop : public GameWidget, public MarketTable
{
public:
    static constexpr float kLeftListX = 34.0f;
    static constexpr float kRightListX = 673.0f;
    static constexpr float kListTop = 54.0f;
    // The visible band of the buy lists (rows are hit-tested only inside it).
    static constexpr float kBandTop = 54.0f;
    static constexpr float kBandBottom = 490.0f;
    static constexpr float kSellRowHeight = 84.0f;
    static constexpr int kBlankCells = 4;

    struct Cell
    {
        Cell(Shop* owner, ShopScroll* listScroll) : shop(owner), scroll(listScroll) {}
        // The lock falls off when it lies at least partly inside the band; it is cleared either
        // way. Only a cell whose lock shows and that is neither unavailable, sold nor blank.
        void DropLock();
        // The row's rectangle on the screen (scroll and slide applied).
        FRect ScreenRect() const;
        // One frame: the slide, the hover inside the band, the falling lock, the locked overlay.
        void Update();
        void Draw(Graphics& g);
        void DrawFallingLock(Graphics& g);
        // The pulsing corner markers of the selected cell.
        void DrawSelection(Graphics& g);
        // The name and description of the item under the cell row.
        void DrawDescription(Graphics& g);

        Shop* shop;
        float phase = 0.0f;
        float slideOffset = 0.0f;
        float slideFrom = 0.0f;
        float slideTo = 0.0f;
        float slideT = 1.0f;
        float lockX = -1.0f;
        float lockY = -1.0f;
        float lockVX = -1.0f;
        float lockVY = -1.0f;
        float lockAngle = 0.0f;
        float lockSpin = 0.0f;
        float highlight = 0.0f;
        bool blank = false;
        ShopScroll* scroll;
        FRect rect{0, 0, 0, 0};
        Vesk::Image* image = nullptr;
        bool removing = false;
        String id;
        bool needed = false;
        bool hovered = false;
        bool lockShown = false;
        bool unavailable = false;
        bool sold = false;
        bool cannotBuy = false;
        MarketItem item;
    };

    struct SellCell
    {
        SellCell(Shop* owner, const String& animalId, int* animalCount, ShopScroll* listScroll);
        // A blank row.
        SellCell(Shop* owner, ShopScroll* listScroll);
        // One frame: the hover inside the list's band and whether the family may be sold.
        void Update();
        // The family's animals above what the selected and the newest level need; a blank row
        // and a kind outside the families always pass.
        bool ComputeSellable() const;
        // Sells one animal of the row: pays its price, lowers its count and takes the animal out
        // of the preview homestead; nothing for a blank row, a count of 0 or a family that may
        // not be sold. The rows stay where they are, so that the next press on the same spot
        // finds the same row.
        void Sell();
        void Draw(Graphics& g);

        ShopScroll* scroll;
        int* count = nullptr;
        Shop* shop;
        String id;
        bool sellable = false;
        MarketItem item;
        float y = 0.0f;
        Vesk::Image* image = nullptr;
        bool hovered = false;
        bool blank = false;
    };

    // Builds the whole screen for the game's map's selected level; the needed animals are the
    // lower-case young ids the level still lacks, one entry per animal.
    Shop(Game* game, const List<String>& neededAnimals);
    ~Shop() override;

    void AddedToManager(Vesk::WidgetManager* manager) override;
    void Update() override;
    // Escape saves the player and goes back to the map; no other key does anything.
    void KeyDown(int key) override;
    // Any button. On the sell page the row whose SELL label is lit sells one animal; on the buy
    // page the lit cell (the right list's before the left's) is selected. Only what the last
    // update found under the pointer counts.
    void MouseDown(int x, int y, int clickCode) override;
    using GameWidget::MouseDown;
    void DrawContent(Graphics& g) override;

    // MarketTable: the numbers of the record of the id in any case; 0 without one.
    int GetMood(const String& id) const override;
    int GetValue(const String& id) const override;
    int GetSpeed(const String& id) const override;
    int GetEquipment(const String& id) const override;
    // The record under the lower-case key; throws the integer 0 without one.
    const MarketItem& FindMarketItem(const String& key) const;

    void BuildCells(List<gc<Cell*>>& list, const List<String>& ids, float x, ShopScroll* listScroll);
    static bool CellOrderLess(const gc<Cell*>& a, const gc<Cell*>& b);
    void LayoutSellCells();
    // Whether a young animal's family (or corral group) is full; every other item passes.
    // isAnimal, when given, tells whether the cell is a young animal at all.
    bool IsAnimalLimitReached(const Cell& cell, bool* isAnimal = nullptr) const;
    // The hint naming what to sell when a needed young animal is blocked by the limit.
    void UpdateSellHint();
    // The preview's pans show the upgrade of the selected pan cell.
    void UpdatePanPreview();
    void UpdateCells(List<gc<Cell*>>& list);

    // Selects the cell (or none), moving the item's look on the preview homestead with it.
    void SelectCell(Cell* cell);
    // Puts the look of the cell's item on the preview homestead, or takes it off.
    void ShowCellPreview(Cell* cell, bool on);
    // The hive (0 or 1) an item id buys, or -1.
    static int HiveOfItem(const String& id);
    // Whether an id buys a crop, which grows in the preview's fruit places while selected.
    static bool IsCropItem(const String& id);
    // The vehicle kind (1 scooter to 4 truck) and the well stage (1 to 3) an id buys; 0 for none.
    static int VehicleOfItem(const String& id);
    static int WellOfItem(const String& id);
    // The recipe number an id buys and its building (0 bakery, 1 cheese dairy, 2 cloth
    // workshop), as the preview's buildings read their tables; 0 and -1 for an id that is no
    // recipe.
    int RecipeOfItem(const String& id, int* building) const;
    // The preview's bakery, cheese dairy or cloth workshop; null for another number.
    Building* PreviewBuilding(int building) const;
    // The preview's paving, tiles, entrance, stone border or shelters an id shows.
    std::vector<UpgradeObject*> UpgradesOfItem(const String& id) const;
    Cell* FindCellIn(List<gc<Cell*>>& list, const String& id);
    Cell* FindCell(const String& id);
    void MarkCellRemoving(const String& id);
    void MarkCellCannotBuy(const String& id);

    void OnBuyButton(GUIObject* sender);
    void OnMapButton(GUIObject* sender);
    void OnSellButton(GUIObject* sender);
    void ScrollLeftUp(GUIObject* sender);
    void ScrollLeftDown(GUIObject* sender);
    void ScrollRightUp(GUIObject* sender);
    void ScrollRightDown(GUIObject* sender);
    void ScrollSellDown(GUIObject* sender);
    void ScrollSellUp(GUIObject* sender);

    // The animals of the preview's goose (0), sheep (1) or cow pen (2), kept and bought alike.
    int PenAnimalCount(int pen) const;
    // The current player's current progress; null without a player.
    PlayerProgress* Progress() const;
    // The height of one buy row (the normal cell picture's).
    static float RowHeight();
    // A picture's size in pixels; 0 without one.
    static float ImageWidth(Vesk::Image* image);
    static float ImageHeight(Vesk::Image* image);
    // Cuts a row's rectangle to the band of the buy lists, and its texture rectangle in
    // proportion; a height of 0 or less is left when the row lies wholly outside it.
    static void ClipToListBand(FRect& dest, FRect& texture);
    // The equipment total the selected item would add (0 for none); the player's own record is
    // never touched: the item is tried on a copy.
    int EquipmentGainOf(const Cell& cell) const;

    int entryCorralCounts[3] = {0, 0, 0};
    int previewVehicleKind = 0;
    int previewWellLevel = 0;
    int previewRecipes[3] = {0, 0, 0};
    gc<Button*> mapButton;
    gc<Button*> buyButton;
    gc<Button*> sellShopButton;
    gc<Button*> leftUpArrow;
    gc<Button*> leftDownArrow;
    gc<Button*> rightUpArrow;
    gc<Button*> rightDownArrow;
    gc<Button*> sellDownArrow;
    gc<Button*> sellUpArrow;
    List<gc<Cell*>> leftList;
    List<gc<Cell*>> rightList;
    List<gc<SellCell*>> sellList;
    int shownSellCount = 0;
    ShopScroll leftScroll;
    ShopScroll rightScroll;
    ShopScroll sellScroll;
    int leftFirstRow = 0;
    int rightFirstRow = 0;
    gc<Level*> previewHomestead;
    bool sellHintShown = false;
    gc<Animation*> hintPointer;
    TextRecord sellHint;
    // Per family, in the order gosling, chicken, turkeykid, lamb, goatkid, calf, brownlamb,
    // whitegoatkid, browncalf: the player has more of it than the map needs.
    bool canSell[9] = {true, true, true, true, true, true, true, true, true};
    bool sellPage = false;
    float shopClock = 0.0f;
    List<String> neededAnimals;
    gc<Ruv::ruvParticleSystem*> sparks;
    std::map<String, MarketItem> marketTable;
    Cell* selectedCell = nullptr;
    // Whether the market file was read whole (it is reported once when not).
    bool marketFailed = false;

private:
    void DrawParameterPanel(Graphics& g);
    void DrawSellHint(Graphics& g);
    void ScrollUp(ShopScroll& scroll, int& firstRow);
    void ScrollDown(ShopScroll& scroll, int& firstRow, const List<gc<Cell*>>& list);
    Map* GameMap() const;
};
