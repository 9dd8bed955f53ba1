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

class Button;
class GUIObject;
class Level;
class Map;
struct PlayerProgress;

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
    // Any button: a click on a selectable cell of a buy list inside the band selects it.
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
    bool IsAnimalLimitReached(const Cell& cell) const;
    void UpdateCells(List<gc<Cell*>>& list);

    // Selects the cell (or none), moving the item's look on the preview homestead with it.
    void SelectCell(Cell* cell);
    // Puts the look of the cell's item on the preview homestead, or takes it off.
    void ShowCellPreview(Cell* cell, bool on);
    // The hive (0 or 1) an item id buys, or -1.
    static int HiveOfItem(const String& id);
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

    // The row of the sell list under the point, or null.
    SellCell* SellCellAt(float x, float y);
    // Sells one animal of the row: pays its price, lowers its count; false when it has none.
    bool SellAnimal(SellCell& cell);

    // The current player's current progress; null without a player.
    PlayerProgress* Progress() const;
    // The height of one buy row (the normal cell picture's).
    static float RowHeight();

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
    TextRecord sellHint;
    bool sellPage = false;
    float shopClock = 0.0f;
    List<String> neededAnimals;
    std::map<String, MarketItem> marketTable;
    Cell* selectedCell = nullptr;
    // Whether the market file was read whole (it is reported once when not).
    bool marketFailed = false;

private:
    void ScrollUp(ShopScroll& scroll, int& firstRow);
    void ScrollDown(ShopScroll& scroll, int& firstRow, const List<gc<Cell*>>& list);
    Map* GameMap() const;
};
