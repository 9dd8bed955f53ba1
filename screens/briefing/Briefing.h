// Briefing: the screen between choosing a level on the map and playing it. The play screen is
// built before it (a level's constructor runs its whole set-up), so the loading bar measures no
// work: it fills in a fixed four seconds, then "ANY KEY" pulses. Over the frozen, dimmed play
// screen it shows the day, the level's goals (money to earn, animals still to raise, products to
// collect, each with its icon and count) or the bonus game's (the most it pays and the groups of
// things to find, with their icons and counts), a centred row of explanatory pictures from the
// level's properties\brief<NN>.xml, and the level's text. Once the bar is full any key but
// Escape, or any mouse button, enters the play screen; Escape at any time goes back to the map.
//
// The game keeps the last briefing as its current one until the next level start replaces it;
// the play screen is never updated while the briefing shows, it is only drawn. Main thread only.
#pragma once

#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "game/data/TextRecord.h"
#include "game/ui/GameWidget.h"

#include <functional>
#include <map>
#include <vector>

class Font;
class LevelData;

namespace Vesk
{
class Image;
}

class Briefing : public GameWidget
{
public:
    // One picture of the row: not owned (it lives in the image cache); null when the entry named
    // no usable file or the file did not load.
    struct BriefImage
    {
        Vesk::Image* picture = nullptr;
        bool arrowAfter = true;
    };

    // The size of a row entry, for the layout; an entry without a picture takes no room.
    struct RowPiece
    {
        float width = 0.0f;
        float height = 0.0f;
        bool picture = false;
        bool arrowAfter = true;
    };
    // Where an entry of the row is drawn (top-left corners); arrow only when one follows it.
    struct RowPlace
    {
        float x = 0.0f;
        float y = 0.0f;
        bool arrow = false;
        float arrowX = 0.0f;
        float arrowY = 0.0f;
    };

    // An icon of the goal panel with its count caption ("x3"); x and y are its top-left corner,
    // the caption starts at textX and is centred on textY.
    struct PanelIcon
    {
        Vesk::Image* icon = nullptr;
        float x = 0.0f;
        float y = 0.0f;
        String text;
        float textX = 0.0f;
        float textY = 0.0f;
    };
    struct LevelPanel
    {
        int money = 0;
        bool grow = false;
        std::vector<PanelIcon> animals;
        std::vector<PanelIcon> products;
    };
    // The icon of a goal kind and, when count is not null, how many the homestead has now.
    using GoalState = std::function<Vesk::Image*(int kind, int* count)>;
    // A bonus game's panel: the groups to find with their item counts, and the most it pays.
    struct BonusPanel
    {
        int maxSum = 0;
        std::vector<PanelIcon> groups;
    };
    // The icon of a bonus game's item group; null for a group without one.
    using GroupIcon = std::function<Vesk::Image*(int group)>;

    // The row's horizontal centre and vertical middle, and the gap on each side of an arrow.
    static constexpr float kRowCentreX = 400.0f;
    static constexpr float kRowMiddleY = 355.0f;
    static constexpr float kRowGap = 5.0f;
    // The phase gained per update period: the bar fills in 400 periods (four seconds).
    static constexpr float kIntroStep = 0.0025f;
    static constexpr float kPulseStep = 0.1f;

    // Reads the level's briefing file into the row, takes its text, and for a level puts the
    // level's goals back to those it was loaded with.
    Briefing(Game* game, gc<LevelData*> level, gc<GameWidget*> playScreen);
    ~Briefing() override;

    // The picture of the path (any case) from the cache, loaded into it the first time; null for
    // a picture that does not load (nothing is kept for it, so it is tried again).
    Vesk::Image* GetImage(const String& path);

    void Update() override;
    // Advances the bar; fraction is the step's length in update periods.
    void UpdateF(float fraction) override;
    // Escape: back to the map. Any other key once the bar is full: the play screen.
    void KeyDown(int key) override;
    // Any button once the bar is full: the play screen.
    void MouseDown(int x, int y, int clickCode) override;
    using GameWidget::MouseDown;
    void DrawContent(Graphics& g) override;

    // The bar's eased progress, 0 to 1.
    float Progress() const;
    bool Ready() const { return introPhase >= 1.0f; }

    // The row laid out centred on (400, 355).
    static std::vector<RowPlace> LayOutRow(const std::vector<RowPiece>& pieces, float arrowWidth,
                                           float arrowHeight);
    // The level panel from the level's goal counts (kGoalKinds of them) and the homestead's state.
    static LevelPanel LayOutLevelPanel(const int* goals, const GoalState& state);
    // Whether the goal kind is one of the animal kinds (geese, sheep, goats, hens, turkeys, cows,
    // brown sheep, brown cows, white goats).
    static bool IsAnimalGoal(int kind);
    // The bonus game's panel from its item groups (group number -> items of the group): the two
    // lowest groups, and 150 for each of their items as the most the game pays.
    static BonusPanel LayOutBonusPanel(const std::map<int, int>& groupCounts, const GroupIcon& icon);

    gc<LevelData*> levelData;
    float introPhase = 0.0f;
    float pulseAngle = 0.0f;
    TextRecord pageText;
    std::map<String, gc<Vesk::Image*>> imageCache;
    List<BriefImage> pictures;
    gc<GameWidget*> playScreen;
    // How the panel asks the level for its icons and counts.
    GoalState goalState;

private:
    void DrawBar(Graphics& g);
    void DrawLevelPanel(Graphics& g);
    void DrawBonusPanel(Graphics& g);
    void DrawRow(Graphics& g);

    gc<Font*> stateFont;
    gc<Font*> anyKeyFont;
    gc<Font*> dayFont;
    gc<Font*> titleFont;
    gc<Font*> headingFont;
    gc<Font*> numberFont;
    gc<Font*> pageFont;
};
