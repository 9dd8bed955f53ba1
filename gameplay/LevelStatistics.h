// The statistics panel that a won level opens over the play field: the goods delivered during
// the day as rows of icons that count up, then the "EXTRA MONEY", "LEVEL MONEY" and "GAME MONEY"
// rows whose numbers roll from one row into the next. The pieces are a small toolkit that other
// end screens can build their own panels from:
// - StatItem: one row (a label, an optional number on the right, optional coins), or a spacer;
// - MultiStatItem: a row of icons, each with a count that rises one unit at a time;
// - StatEvent: a callback the panel calls once per update, after every row is fully shown,
//   until it reports that it is done; the events run one after the other;
// - LevelStat: the panel, with its "STATISTICS" caption, its rows, its events and the pulsing
//   "ANY KEY" prompt; a key or a click finishes everything at once, the next one leaves;
// - LevelStatistics: a finished level's panel, whose level money rises in step with the goods.
// Everything moves only in updates, one fixed step of the game at a time. Main thread only.
#pragma once

#include "engine/core/List.h"
#include "engine/core/gc.h"
#include "game/data/TextRecord.h"
#include "game/ui/GameWidget.h"

#include <functional>
#include <initializer_list>
#include <vector>

class Font;
class Game;
class Graphics;
class JumpingLetters;
class LevelStat;
class PlayerProgress;

namespace Vesk
{
class Image;
}

// An image drawn on a row, centred vertically on it.
struct StatSprite
{
    Vesk::Image* Image = nullptr;
    // The image's horizontal centre.
    float X = 0.0f;
};

class StatItem
{
public:
    // A label row heading for value; -1 draws no number.
    StatItem(Game* game, const TextRecord& label, int value);
    // An empty spacer row as high as the given height.
    StatItem(Game* game, int height);
    virtual ~StatItem() = default;
    StatItem(const StatItem&) = delete;
    StatItem& operator=(const StatItem&) = delete;

    virtual void Update() {}
    // The label and coins in the first half of the fade, the number in the second; text white.
    virtual void Draw(Graphics& g);

    // The row's height in the panel's layout.
    float Height() const;

    Game* game;
    int Value = -1;
    // The number drawn; a negative one draws nothing.
    int Shown = -1;
    // The row's vertical centre, set by the panel each update.
    float Y = 0.0f;
    float X = 0.0f;
    // A copy of its own, so that size and colour may change per row.
    gc<::Font> Font;
    TextRecord Label;
    // Not drawn, and does not hold back the rows below it.
    bool Spacer = false;
    // An invisible row takes no room and neither fades nor updates.
    bool Visible = true;
    List<StatSprite> Sprites;
    // Added to the font's size to give the row's height.
    float Spacing = 0.0f;
    float Alpha = 0.0f;
};

class MultiStatItem : public StatItem
{
public:
    struct Item
    {
        Vesk::Image* Icon = nullptr;
        int Total = 0;
        int Shown = 0;
        float Fade = 0.0f;
    };

    explicit MultiStatItem(Game* game);

    // One unit every 10 updates, each item up to its total before the next; the row holds the
    // rows below it back (half faded) while anything is still counting.
    void Update() override;
    void Draw(Graphics& g) override;

    // The counting's updates since the row started.
    int Tick = 0;
    List<Item> Items;
};

struct StatEvent
{
    // The object's operation, called with the event.
    template <class T> StatEvent(T* object, void (T::*operation)(StatEvent*))
    {
        Callbacks.push_back([object, operation](StatEvent* event) { (object->*operation)(event); });
    }

    // Calls every callback with this event.
    void Fire();

    // Set by a callback when it has finished; the panel then drops the event.
    bool Done = false;
    // 0 at first; +0.01 after every call.
    float Time = 0.0f;
    // The panel, stored before each call.
    LevelStat* Sender = nullptr;
    std::vector<std::function<void(StatEvent*)>> Callbacks;
};

class LevelStat : public GameWidget
{
public:
    explicit LevelStat(Game* game);
    ~LevelStat() override;

    // The fade, the caption, the rows' layout and strict one-after-another reveal, then the
    // first event once every row is shown, and the prompt's pulse once the events are over.
    void Update() override;
    // While events remain: updates until they are over (every count, roll, payment and save at
    // once). Otherwise the next screen.
    void KeyDown(int key) override;
    // As a space key, whatever the button.
    void MouseDown(int x, int y, int clickCode) override;
    using GameWidget::MouseDown;
    void DrawContent(Graphics& g) override;
    // The window's picture, which holds the caption, the rows and the prompt.
    FRect PanelRect() const override;

    // The screen that follows a finished panel: a comic part after certain newest levels and
    // after the last one, else the level map.
    void LeaveForNextScreen();

    float Fade = 0.0f;
    // The phase of the "ANY KEY" pulse.
    float Pulse = 0.0f;
    gc<JumpingLetters*> Caption;
    // The first row's vertical position.
    float Top = 225.0f;
    // Top to bottom.
    List<gc<StatItem*>> Items;
    // The first runs first.
    List<StatEvent> Events;

protected:
    // The panel's own update, which a panel that adds steps of its own wraps.
    void UpdatePanel();
};

class LevelStatistics : public LevelStat
{
public:
    // Its rows, by position.
    enum Row
    {
        kRowItemsSold = 0,
        kRowGoodsFirst = 1,
        kRowGoodsSecond = 2,
        kRowExtraMoney = 3,
        kRowLevelMoney = 4,
        kRowGameMoney = 5,
        kRowCount = 6,
    };

    LevelStatistics(Game* game, int levelMoney);

    // The level money row shows from the start and rises with the goods counts; the game
    // money row waits for the extra money row.
    void Update() override;

    float LevelMoneyFade = 0.0f;
    // The money earned during the day.
    int LevelMoney = 0;
};

// A label row from the string-table entry of the key, heading for value (-1 draws no number).
gc<StatItem*> StatLabelRow(Game* game, const char* key, int value);
// IMAGE_COIN on the row at each of the horizontal centres, in this order.
void AddStatCoins(StatItem& row, std::initializer_list<float> xs);

// The animals of the enclosures by kind, young and grown counted together.
struct EnclosureAnimals
{
    int gooses = 0;
    int sheeps = 0;
    int cows = 0;
    int goats = 0;
    int hens = 0;
    int turkeys = 0;
    int brownSheeps = 0;
    int brownCows = 0;
    int whiteGoats = 0;
};

// The progress's animals after a won level: every young count 0, every adult count the kind's
// whole number, so that the young come back grown in the next level.
void StoreAnimalsAsAdults(PlayerProgress& progress, const EnclosureAnimals& animals);
// The current progress's game money entered in its mode's high-score table.
void AddGameScore(Game* game);
// The comic part that the win of the newest open level leads to, by the open-level count after
// it and the completion flag (the last level won); -1 for the level map.
int ComicPartAfter(int openLevels, bool completed);
