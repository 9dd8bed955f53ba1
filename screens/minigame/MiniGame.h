// MiniGame: the bonus game that every fifth point of the level map plays instead of a homestead
// day. A still picture hides things; the player clicks them before the clock runs out. Each thing
// belongs to a group, shown in the bottom row as a slot with the group's animal icon and a
// found/total counter; a found thing fades in its clean picture, spins, shrinks and flies into
// its slot. Fast finds in a row earn combo captions, three misses within five seconds cost
// fifteen seconds of clock, and a button gives up at once. When everything is found the time
// left runs down into extra money; the statistics then pay per found thing by how far the clock
// had run and move the money into the player's progress.
//
// The game reads properties\<name>.xml (screens/minigame/MiniGameFile) and its pictures from
// Data\Images\<name>\. Load reads it again and starts anew: the constructor and the in-game
// menu's restart call it. The click timing reads the clock stand-in's tick count, so recorded
// demos replay it; everything else moves in updates of 10 ms. Main thread only.
#pragma once

#include "engine/animation/Animation.h"
#include "engine/core/Color.h"
#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/Vector3.h"
#include "engine/core/gc.h"
#include "game/ui/GameWidget.h"
#include "platform/system/WinTypes.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Button;
class GameObject;
class JumpingLetters;
class LevelStat;
class StatItem;
class ProgressIndicator;
struct StatEvent;

namespace Ruv
{
class ruvParticleSystem;
}

namespace Vesk
{
class Image;
}

class MiniGame : public GameWidget
{
public:
    // The play constants.
    static constexpr Platform::DWORD kMissWindowMs = 5000;
    static constexpr int kMissesThatCost = 3;
    static constexpr int kPenaltyUpdates = 1500;
    static constexpr Platform::DWORD kComboWindowMs = 1000;
    static constexpr float kFadeInTime = 0.5f;
    static constexpr float kArrivalTime = 2.5f;
    static constexpr float kEndFinish = 10.0f;
    static constexpr int kGroupCount = 12;
    static constexpr int kIconSlots = 50;
    // The slot row and the give-up button.
    static constexpr float kSlotLeft = 100.0f;
    static constexpr float kSlotStep = 125.0f;
    static constexpr float kSlotTop = 535.0f;
    static constexpr float kGiveUpX = 14.0f;
    static constexpr float kGiveUpY = 534.0f;

    // One hidden thing.
    class Item
    {
    public:
        Item();
        ~Item();

        // Whether the point lies on an opaque pixel of the scene picture (never once found).
        bool HitTest(float px, float py) const;
        // The centre of the clean picture; the find's clock, its smoke, its arrival.
        void Update();
        void Draw(Graphics& g);

        bool found = false;
        Vector3 centre;
        float foundTime = 0.0f;
        // Owned; null when it did not load.
        gc<Vesk::Image*> picture;
        // Of the animation data the item keeps alive; empty (width 0) without a clean picture.
        gc<AnimationData> frameData;
        std::unique_ptr<SpriteFrame> frame;
        float ax = 0.0f;
        float ay = 0.0f;
        float x = 0.0f;
        float y = 0.0f;
        bool arrived = false;
        int group = 0;
        gc<Ruv::ruvParticleSystem*> smoke;
        double targetX = 0.0;
        double targetY = 0.0;
    };

    // Builds the game for the named file and loads it; Escape opens the in-game menu.
    MiniGame(Game* game, const String& name);
    ~MiniGame() override;

    // (Re)reads the file and starts the game from its beginning.
    void Load();
    // The top left corner of the group's slot in the bottom row: the groups with things are laid
    // out in ascending order, 125 apart.
    FPoint GetGroupSlot(int group) const;

    void Update() override;
    void MouseDown(int x, int y, int clickCode) override;
    void MouseUp(int x, int y, int clickCode) override;
    using GameWidget::MouseDown;
    using GameWidget::MouseUp;
    void DrawContent(Graphics& g) override;
    // The sparks of an arriving time trail, drawn above everything.
    void AdoptTrailSparks(const gc<Ruv::ruvParticleSystem*>& sparks) override;

    void OnGiveUp(GUIObject* sender);
    // Ends the game: the statistics over it, the level marked played and completed on the map.
    void Finish();

    // The statistics' steps.
    void CountGroupRow1(StatEvent* event);
    void CountGroupRow2(StatEvent* event);
    // The count of the group row with that index (0 for the first), in file groups' order.
    void CountGroupRow(StatEvent* event, std::size_t index);
    void TransferExtraMoney(StatEvent* event);
    void TransferLevelMoney(StatEvent* event);

    // The money per found thing for a clock that has run that many seconds.
    static int TimeBonusFor(int elapsedSeconds);
    // The seconds the clock has run.
    int ElapsedSeconds() const;
    // What the file reading refused, and the problems of the loaded items, one line each.
    const std::vector<std::string>& Problems() const { return problems; }

    float endTimer = 0.0f;
    bool finished = false;
    int runOffSteps = 0;
    int pendingTrailMoney = 0;
    gc<JumpingLetters*> extraCaption;
    int shownExtraMoney = 0;
    bool moneyEligible = false;
    // The file could not be read or held nothing to find: the game pays nothing, and its
    // statistics say why.
    bool unreadable = false;
    bool fastForward = false;
    bool fastForwardUsed = false;
    int timeBonus = 0;
    String name;
    List<gc<GameObject*>> effects;
    List<gc<Ruv::ruvParticleSystem*>> particles;
    gc<Ruv::ruvParticleSystem*> slotSparks;
    int darknessCountdown = 0;
    gc<Vesk::Image*> background;
    int missCount = 0;
    List<gc<Item*>> items;
    std::map<int, int> groupFound;
    gc<ProgressIndicator*> clock;
    gc<Button*> giveUpButton;
    Platform::DWORD lastFindTime = 0;
    int comboCount = 1;
    bool comboPending = false;
    Platform::DWORD missWindowStart = 0;
    int totalTime = 9000;
    std::map<int, int> groupCounts;
    std::array<Vesk::Image*, kIconSlots> animalIcons{};
    List<gc<Ruv::ruvParticleSystem*>> trailSparks;
    bool firstPlay = false;
    bool darkness = false;
    // The statistics panel of the last finish; null before.
    gc<LevelStat*> statistics;
    // Its rows, found by what they are rather than by where they lie.
    std::vector<gc<StatItem*>> groupRows;
    gc<StatItem*> extraRow;
    gc<StatItem*> levelRow;
    gc<StatItem*> gameRow;

private:
    void FindOrMiss();
    void ShowComboCaption();
    void StepEndSequence();
    void RunOffStep();
    void StartEnd();
    void AddCaption(const char16_t* key, const Color& color);
    // The panel is hidden while the map's briefing is in front of this game.
    bool PanelHidden() const;
    gc<Vesk::Image*> LoadPicture(const String& file);
    gc<Ruv::ruvParticleSystem*> NewSystem(const char* file);
    std::vector<std::string> problems;
};
