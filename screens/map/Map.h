// Map: the level map, the screen between levels. It shows the sixty levels of the current game
// mode as points along the road over the map picture (open, selected, bonus and gold points),
// and a strip of item cells: what the selected level calls for, lit when the level uses it and
// flashing once when the player still lacks the newest thing it asks for. A click picks an open
// point, "PLAY MAP" or a double click starts it, "MENU MAP" or Escape goes back to the main menu.
//
// The map owns the sixty level definitions of the game; the level start, the shop and the
// statistics read the selected one through it. Besides drawing, it keeps what the selected level
// needs (needsMet, selectedNeeds) and what the newest playable level needs (newestNeeds), which
// the shop reads. Main thread only.
#pragma once

#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "game/data/FileProblems.h"
#include "game/data/NeedItem.h"
#include "game/ui/GameWidget.h"

#include <array>
#include <string>

class Animation;
class Button;
class PartsCoin;
class LevelData;
class PlayerProgress;

namespace Vesk
{
class Image;
}

// The number of level points on the road and the number of item cells.
inline constexpr int kMapLevelCount = 60;
inline constexpr int kMapCellCount = 33;
// The first cells are placed in the row on the screen; the others only take part in the checks.
inline constexpr int kMapPlacedCells = 15;
// The gold points share this many coin sparkles in turn, by point index.
inline constexpr int kMapCoinSparkles = 5;
// A click closer than this to an open point picks it.
inline constexpr float kMapPickRadius = 12.0f;
// The spline file of the road, in the data root.
inline constexpr const char* kLevelPointsFile = "Data\\Images\\Map\\levels.xml";

// How many animals of each kind a level calls for: geese, sheep, cows, goats, chickens, turkeys,
// brown sheep, brown cows, white goats. Young and grown animals count for the same kind.
struct NeedCounts
{
    static constexpr int kKinds = 9;
    std::array<int, kKinds> counts{};
    bool operator==(const NeedCounts&) const = default;
};

// The NeedCounts kind of an animal name (young or grown, any letter case); -1 for no animal.
int NeedKindOf(const String& name);

class Map : public GameWidget
{
public:
    class Cell
    {
    public:
        // The item's picture is the map's own when the resources have one, else the shop's.
        Cell(Game* game, const String& id);
        // Nothing for a cell that is not placed; a cell without a picture draws its frame only.
        void Draw(Graphics& g);

        Vesk::Image* image = nullptr;
        Game* game;
        float flashPhase = 0.0f;
        String id;
        bool shown = false;
        bool missing = false;
        bool noFlash = false;
        const NeedItem* need = nullptr; // into the selected level's definition; not owned
        float x = -1.0f;
        float y = -1.0f;
    };

    // Fills LevelPoints from the road's spline: sixty points evenly spaced along the curve, the
    // first at its start. An empty message when they were made; otherwise what went wrong (the
    // file missing or damaged, or a curve of length 0), and the list stays as it was.
    static std::string LoadLevelPoints();

    // The buttons, the point animations, the sixty level definitions; the newest open level is
    // selected (an open-level count outside 1 to 60 is brought into that range first).
    explicit Map(Game* game);
    ~Map() override;

    // Each time the map becomes the current screen the needs and cells are worked out again.
    void AddedToManager(Vesk::WidgetManager* manager) override;
    // The buttons and animations, then the needs of the selected level and the cells' flags.
    void Update() override;
    // Escape goes back to the main menu; every other key is ignored (no in-game menu here).
    void KeyDown(int key) override;
    // Picks the open point under the pointer; a double left click (code 2) also starts it.
    void MouseDown(int x, int y, int clickCode) override;
    using GameWidget::MouseDown;
    void DrawContent(Graphics& g) override;

    // The cells for the selected level (a bonus point shows the level before it), then Update.
    void BuildCells();
    // newestNeeds from the newest playable level, then the cells of the selected one.
    void Refresh();

    // "PLAY MAP" and the double click.
    void OnPlay(GUIObject* sender);
    // "MENU MAP" and Escape: back to the main menu.
    void OnMenu(GUIObject* sender);
    // The lower-case ids of what the selected level still lacks, one entry per missing unit;
    // animals by their young id.
    List<String> MissingItems() const;
    // A new shop for the newest level with MissingItems, made the game's shop and shown.
    void OpenShop();
    // The play screen of the selected level and its briefing made the game's; the briefing is
    // shown.
    void StartSelectedLevel();
    // The play screen of the game's current briefing made the current screen: the briefing's way
    // into the level.
    void EnterPlayScreen();
    // After a won level: a win of the newest level opens the next one (up to sixty, then the
    // completion flag is set) and selects it.
    void CompleteLevel();
    // The newest open level selected again (after a change of player).
    void SelectLatestLevel();
    // Whether the item is needed only by levels that are not open yet.
    bool IsItemLocked(const String& id) const;

    // Whether point i (0-based) is drawn as a bonus point: levels 5, 10, ..., 60.
    static bool IsBonusPoint(int index) { return (index + 1) % 5 == 0; }
    // The current player's current progress; null without a player.
    PlayerProgress* Progress() const;

    gc<Animation*> goldPoint;
    gc<Animation*> bluePoint;
    gc<Animation*> magentaBonusPoint;
    gc<Animation*> redPoint;
    gc<Animation*> redBonusPoint;
    // The sparkles around the gold points: point i uses coinParticles[i mod kMapCoinSparkles].
    List<gc<PartsCoin*>> coinParticles;
    List<gc<Cell*>> cells;
    int pointCount = 0;
    int selectedLevel = 0;
    gc<Button*> menuButton;
    gc<Button*> playButton;
    bool needsMet = false;
    NeedCounts selectedNeeds;
    NeedCounts newestNeeds;
    List<gc<LevelData*>> levels;
    // The first damaged level file met while the records were read (the game does not start
    // with it); no error when every file read whole.
    GameFileProblem levelFileProblem;

private:
    // The open-level count of the progress brought into 1 to the bound.
    int ClampOpenLevels(int bound);
};
