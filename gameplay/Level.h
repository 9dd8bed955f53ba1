// Level: the play screen. It owns every object of one homestead level, runs them each update,
// draws them in depth order, takes the player's clicks and keys, counts the goals, decides the
// day's end and hands over to the statistics.
//
// Three places make one: the game after loading (its current level), the level map when a level
// starts (a new Level replaces the game's old one, which goes with every object of its level),
// and the shop, which keeps a preview homestead of its own with ShopPreview set. A restart from
// the in-game menu keeps the Level and sets it up again.
//
// The objects of the homestead are held by shared handles of their own classes; a member whose
// object the level does not have (a building not bought, a kind the set-up did not make) stays
// empty, and everything that reads it allows for that.
#pragma once

#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "game/ui/GameWidget.h"
#include "gameplay/ClickObject.h"

#include "gameplay/Goal.h"
#include "gameplay/LevelData.h"
#include <array>
#include <functional>

#include <vector>

class Animation;
class BakeryBuilding;
class Beehive;
class Bike;
class BikeArrow;
class Button;
struct Color;
class CheeseBuilding;
class CloverField;
class ClothBuilding;
class Corral;
class CowCorral;
class CowDownShelter;
class CowUpShelter;
class DownFlowersShelter;
class DownShelter;
class Egg;
class Entrance;
class Field;
class FlowerBed;
class FruitDefence;
class Game;
class GameObject;
class GUIObject;
class HintManager;
class Girl;
class GooseCorral;
class Grand;
class GrainField;
class HandObject;
class HareCorral;
class HayField;
class Honey;
class JumpingLetters;
class LeftGrass;
class LevelData;
class LiveObject;
class MainArea;
class Marta;
class Pan;
class Pig;
class Place;
class PlayerProgress;
class ProgressIndicator;
class RavenCorral;
class RightGrass;
class SheepCorral;
struct EnclosureAnimals;
struct StatEvent;
class StoneVeg;
class StrongBull;
class Tiles;
class UpFlowersShelter;
class UpgradeObject;
class UpShelter;
class Veget;
class VegetTab;
class Well;
class Windmill;

namespace Ruv
{
class ruvParticleSystem;
}

namespace Vesk
{
class Image;
}

// Counts of the level's fixed places and objects.
inline constexpr int kLevelTabs = 8;
inline constexpr int kFruitPlaces = 6;
inline constexpr int kDeliveryPlaces = 7;
inline constexpr int kLevelPans = 6;
inline constexpr int kPlantButtons = 4;
inline constexpr int kLevelGates = 8;
inline constexpr int kProductCounters = 30;
inline constexpr int kBeehives = 2;
inline constexpr int kFishPoints = 11;
// The building row's action points that the girl's and Marta's walk graphs start with.
inline constexpr int kBuildingRowPoints = 7;

// The level's background that makes it an orchard level, with fruit trees in the plant places.
inline constexpr int kOrchardBackground = 3;
// How long a new purchase glows, in seconds.
inline constexpr float kNewItemGlow = 4.0f;

// What the tutorial levels gate, by index into Level::Enabled.
enum LevelGate
{
    kGateWell = 0,
    // All seven places; the grain, clover and hay places also need their own gate.
    kGatePlaces = 1,
    kGateGrain = 2,
    kGateClover = 3,
    kGateHay = 4,
    // The player's clicks and the picking at all.
    kGateInput = 5,
    kGateHares = 6,
    kGateRavens = 7,
};

// Index into Level::Places.
enum DeliveryPlace
{
    kPlaceWell = 0,
    kPlaceGrain = 1,
    kPlaceClover = 2,
    kPlaceHay = 3,
    kPlaceBakery = 4,
    kPlaceCheese = 5,
    kPlaceCloth = 6,
};

// Index into Level::Pans.
enum LevelPan
{
    kPanCowFood = 0,
    kPanCowWater = 1,
    kPanSheepFood = 2,
    kPanSheepWater = 3,
    kPanGooseFood = 4,
    kPanGooseWater = 5,
};

class Level : public GameWidget
{
public:
    // The play screen of the level data. A shop preview (shopPreview) draws the homestead as
    // the shop shows it and is never run by the level's own update; setupArg goes to the set-up.
    Level(Game* game, bool shopPreview, int setupArg, gc<LevelData*> data);
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    // The members go in the reverse order of their declaration, and with them every object of
    // the level; nothing else happens.
    ~Level() override;

    // The level's song, MusicTrack, for the screen switch that brings the level in.
    int GetMusicNumber() const override;

    // One fixed update of the play screen: the start sequence, the effects and the homestead's
    // objects in their fixed order, the hover mark, the day clock, the goals, the day's end and
    // its money count, and at last the hand-over to the statistics. The walkers and the vehicle
    // move in UpdateF instead.
    void Update() override;
    // The walkers' and the vehicle's update with the fraction of the step (between two fixed
    // updates), so that they move smoothly at any frame rate.
    void UpdateF(float fraction) override;
    // The background, the fixed homestead pieces, every standing object in depth order, the
    // particles, the foreground, the effects and the overlay layer. The objects' status rings
    // register their click rectangles meanwhile.
    void DrawContent(Graphics& g) override;
    // Under its menu the level stands still: its update returns before anything moves.
    bool ContentStandsStill() const override { return IsMenuShown(); }
    // Clicks: the hint window, the fast-forward and the leaving of a finished day, the right
    // click that cancels the girl's pending actions, and every other click on the picked object.
    void MouseDown(int x, int y, int clickCode) override;
    // The hint window's release, which may lead on to the next hint of a tutorial chain.
    void MouseUp(int x, int y, int clickCode) override;
    using GameWidget::MouseDown;
    using GameWidget::MouseUp;
    // Escape opens the in-game menu; any key leaves a finished day once its wait has run out.
    void KeyDown(int key) override;

    // The object under the point (screen coordinates): a status ring's object first, the nearest
    // centre among those rings; else the nearest centre among the objects hit, in a fixed
    // candidate order, the earlier winning a tie. Empty while input is gated, the goals are met,
    // a click hint shows or the hint window covers the point. The handle never owns the object:
    // the level keeps it alive (its members, or RetiredObjects once it is taken out of play).
    gc<LiveObject*> FindObjectAt(float x, float y);
    // ClickObjects afresh from the rings that show on the objects the play field shows: the
    // places drawn, the plants, the pens' animals, the eggs and honey, the pans and the beds.
    void CollectClickObjects();
    // Whether the play field shows the place: the well's always, a field's while the pen its
    // crop feeds holds animals, a production building's once the building stands.
    bool PlaceShown(int index) const;
    // The hint that warns of a ring past its half, following the rings gathered.
    void UpdateRingWarningHint();

    // Whether the day is over: asked in every update (also after the end). Never while a click
    // hint shows; at once when forced; in arcade mode when the clock has run out (with the goals
    // met or failed); otherwise when the goals are met.
    bool IsDayOver();
    // The goods still carried or lying about at the day's end: how many there are, and with
    // payOut each is paid out by a coin trail and the hands (and Marta's) are emptied. Without
    // payOut nothing changes.
    int PayOutCarriedItems(bool payOut);
    // The current player plays the arcade mode (the first of the two progress records).
    bool IsArcade() const;
    // Takes an object out of play: it leaves Objects and stays in RetiredObjects until the next
    // set-up, so that the last draw's click rectangles and what is queued on it this update still
    // point at a live object.
    void RetireObject(const gc<LiveObject*>& object);

    // Makes the homestead's objects for the level data and the current player's purchases
    // anew, with the day's state, the level money, the level's hints, controls and gates. With
    // preRoll one update runs silently at the end, so that the first frame shows the objects
    // settled. The constructor runs it, and the in-game menu's restart on the same level.
    void Setup(bool preRoll);
    // Puts the fish of the background water at one of its points, at random.
    void PlaceFish();
    // New planting times for the six fruit places (the smallest 0, none above 3 seconds), the
    // places emptied, and the fruit the shop's preview shows.
    void ShuffleFruitTimers(const String& fruit);

    // A plant button: selects its kind on the six plant places, or takes the choice back.
    void OnPlantButton(GUIObject* sender);
    // No plant button selected and no kind on the plant places; hints are left alone.
    void ClearPlantChoice();
    // The plant kind (VegetKind) the button of that element of PlantButtons chooses on this
    // level: 0 to 3 the vegetables, 4 to 7 the tree fruits of an orchard level; -1 for none.
    int PlantButtonKind(int element) const;
    // The kind of the selected plant button, the one the plant places offer; -1 for none.
    int ChosenPlantKind() const;
    // "LEVEL MENU": the in-game menu over this screen.
    void OnMenuButton(GUIObject* sender);

    // The shop preview's update in place of the level's: the animals move without getting
    // hungry, the pans, the windmill, the beds, the water and the pig animate, and (in a
    // preview) the six places are planted one after another with what PreviewPlantId chooses.
    void UpdateFruitPlaces();
    // The item id of the plant the preview puts in its places: the first tree fruit owned or
    // shown on an orchard level ("peach", "plum", "pear", "apple"), else the first vegetable
    // owned or shown ("melon", "watermelon", "cabbage"), else "pumpkin".
    String PreviewPlantId() const;

    // The six planting places' part of the level's update: each plant is told its place and
    // updated, a plant that died is retired and frees its place; each empty place's tab is
    // updated. Hover flags are cleared after the update.
    void UpdatePlantPlaces();
    // The action points of the building row, in the order of the walkers' graphs: the mill's
    // door, then the bakery's, the dairy's and the workshop's place and door in turn. Taken from
    // the buildings and places the set-up makes before the walkers; (0, 0) for one it lacks.
    std::array<FPoint, kBuildingRowPoints> BuildingRowPoints() const;
    // The pulsing draw of the trees in the plant places while the shop's preview offers a crop.
    void DrawPreviewTrees(Graphics& g);
    // Appends what each planting place shows to the depth-sorted list: its plant, or in a level
    // its tab while it holds none.
    void CollectPlantPlaces(List<gc<LiveObject*>>& list) const;
    // Under the sorted objects: the six tabs' bed glows and the plants' water pools. Over them:
    // the weeds and the pending marker of the plant the girl works on.
    void DrawPlantPlaceGlows(Graphics& g);
    void DrawPlantPlaceMarks(Graphics& g);
    // Where the girl is drawn among the upper area's fields: -1 among the sorted objects (she
    // is not on the building row), else 0 to 3, the gaps between the fields in drawing order.
    int GirlFieldOrder() const;
    // The girl, when she is on the building row and her place among the upper area's fields
    // (GirlFieldOrder) is this gap: the fields' drawing calls it for the gaps 0 to 3 in turn.
    void DrawGirlInFieldGap(Graphics& g, int gap);

    // Whether the pen that the field feeds (the goose pen the grain field, the sheep pen the
    // clover field, the cow pen the hay field) has held animals; only then is the field drawn
    // and offered, else its overlay picture stands in its place. An absent pen counts as empty.
    bool FieldPenHasAnimals(const Field* field) const;
    // The fields a click may pick: those whose pen has animals and whose own gate is open, in
    // the order grain, clover, hay.
    std::vector<Field*> OfferedFields() const;

    // The goose, sheep and cow pens the level has, in this order.
    std::vector<Corral*> KeptAnimalPens() const;
    // The level's background makes it an orchard level.
    bool IsOrchard() const;
    // Hive i (0 or 1) stands: the player owns it. Its flower bed takes part only then.
    bool HivePresent(int i) const;
    // Hive i stands or the shop offers it: it and its bed are drawn.
    bool HiveShown(int i) const;
    // The current player's current progress, or null without a game or player.
    PlayerProgress* CurrentProgress() const;
    // The game's hint manager, or null.
    HintManager* Hints() const;
    // The current hint's hand at the last white animal of class T in the enclosure, moved by
    // (dx, dy); unchanged when there is none (gameplay/AnimalSearch.h).
    template <class T> void PointHintAt(gc<Corral> corral, float dx, float dy);

    // The points at which the fish may surface, and the six plant places.
    static const float kFishPointTable[kFishPoints][2];
    static const float kPlantPlaceTable[kFruitPlaces][2];

    // The draw order: a before b when its position y plus depth offset (in float) is lower. An
    // object whose sum is not a number comes before all others.
    static bool DrawOrderLess(const gc<LiveObject*>& a, const gc<LiveObject*>& b);
    // Whether the level data sets any goal: a target of 1 or more for some kind 0 to 99.
    static bool HasAnyGoal(const LevelData& data);
    // One of the three level songs, at random: 1, 2 or 3.
    static int ChooseMusicTrack();

    // ---- The level's end and the cheat words ----

    // Ends the level once its day is over and its wait has run out (at most once): a failed day
    // enters the game money in the high scores and goes back to the map; a won one writes the
    // enclosures' animals back as adults, completes the level on the map and opens the
    // statistics panel over the play field.
    void ShowStatistics();
    // The panel's two money rolls, called once per update until done: the extra money rolls
    // into the level money, which is then paid; after a pause the level money rolls into the
    // game money, which is then stored, and the player file is saved.
    void CountExtraMoney(StatEvent* event);
    void CountLevelMoney(StatEvent* event);
    // A typed cheat word: the "CHEAT CODE" caption, then the word's effect on the homestead.
    void OnCheatWord(const String& word) override;
    // The enclosures' animals by kind (animal list and lost animals, by class and colour);
    // false while the level has no enclosures to count.
    bool CountEnclosureAnimals(EnclosureAnimals& out) const;

    // ---- Money and effect trails ----

    // Money on its way: a coin trail of the amount from (x, y) to the money counter, or, for a
    // negative amount, taken at once and flying from the counter to (x, y). A day's-end trail
    // (endOfDay) flies one coin on the day's-end track.
    void AddCoinTrail(int amount, float x, float y, bool endOfDay);
    // A coin reached the counter (1) or left it (-1): the money panel swings, at most once in
    // 9 updates; an arriving coin sounds every time.
    void CoinArrived(float amount);
    // The stars an animal earned, flying from (x, y) to the strong bull, with their sound.
    void AddStarTrail(float x, float y);
    // One update of the money panel's swing.
    void StepMoneyPulse();
    // Whether the goals are met by the money alone: the level has no goal, or its only goal is
    // the money goal and the money the counter is rolling to reaches its target.
    bool GoalsMetByMoney() const;

    // ---- Goals ----

    // Once per update: every kind's count for its tracker, the panels of the goals with a
    // target (at most five undone, the money goal only beside three others), their row, their
    // animation, and the end countdown once an animal goal was the last to go.
    void UpdateGoals();
    // The kind's tab icon (the briefing's) or panel icon, and its count now when count is not
    // null; null and 0 for a kind without a goal picture.
    Vesk::Image* GetGoalState(int kind, int* count);
    Vesk::Image* GetGoalIcon(int kind, int* count);
    // The good counts for a goal of this level: its class is a goal product whose kind has a
    // panel. False for no good.
    bool IsGoalProduct(gc<HandObject*> product);
    bool HasGoal(int kind) const;
    // The goal kind of a good's exact class, or -1 for a class that is never a goal.
    static int GoalKindOf(const HandObject* product);
    // The kind's count as it stands: delivered goods from Counters, the money the counter
    // shows; animals kept are not counted yet.
    int GoalCount(int kind) const;

    // ---- Overlays ----

    // Over the sorted objects: the money panel, the goal panels and their sparks, the day
    // clock, the plant panel, the screen's controls, the hints and, in cheat mode while F1 is
    // held, the debug panel.
    void DrawOverlays(Graphics& g);
    // The object through its own drawing, brightened: by the pulse phase (usePulsePhase) or by
    // its flash, which the shop's preview never shows.
    // draw, when given, stands in for the object's own draw (a place draws its status and goods).
    void DrawFlashing(Graphics& g, bool usePulsePhase, gc<LiveObject*> object,
                      const std::function<void(Graphics&)>& draw = nullptr);
    void DrawPulsing(Graphics& g, gc<LiveObject*> object);
    // The three fields of the upper area, back to front, each with its flash (or its overlay
    // picture while its pen is empty, and the stump in place of the hay field), with Grand
    // between them while he works in the clover field's layer, and the girl in the gap her place
    // on the building row gives.
    void DrawFieldsAndGirl(Graphics& g);
    // The money panel, tinted while the money warning runs and turned by its swing.
    void DrawMoneyPanel(Graphics& g);
    // The delivered counts, and the day's length; cheat mode only.
    void DrawDebugPanel(Graphics& g);
    // How much of green and blue the money panel keeps at the warning's value.
    static float MoneyWarningTint(float warning);

    // ---- Members, in declaration order ----

    // The object whose status ring the warning hint points at; not owned.
    LiveObject* HintTarget = nullptr;
    // Asks the fractional update to run once even while it otherwise would not.
    bool RunFractionalUpdate = false;
    // The start sequence: -1 before "READY", 0 before "GO", 1 before the start hints, then 2 and
    // more; its timer counts down by 0.01 per update.
    int StartStep = 0;
    float StartTimer = 0.0f;
    bool StatisticsOpened = false;
    // The bounce of the money counter, its speed, and the time since the last coin reached it.
    float MoneyPulse = 0.0f;
    float MoneyPulseSpeed = 0.0f;
    float MoneyPulseTimer = 0.0f;
    // The labels of the plant places; the first six belong to the six fruit places.
    gc<VegetTab*> Tabs[kLevelTabs];
    float FruitTimers[kFruitPlaces] = {};
    // The delivery places (DeliveryPlace) and the pans (LevelPan).
    gc<Place*> Places[kDeliveryPlaces];
    gc<Pan*> Pans[kLevelPans];
    // "LEVEL MENU": opens the in-game menu.
    gc<Button*> MenuButton;
    gc<ProgressIndicator*> DayClock;
    // Seconds the clock has run in this level.
    float ElapsedTime = 0.0f;
    bool ForceDayOver = false;
    bool DayFailed = false;
    // The day's end has run: the level is over.
    bool DayOver = false;
    // Seconds to wait after the day's end before the statistics open.
    float EndDelay = 0.0f;
    // Phase of the pulsing highlights; grows by 0.1 per update.
    float PulsePhase = 0.0f;
    bool HasGoals = false;
    // The player's extra money as it stood at the day's end, and the amount last shown after
    // "EXTRA MONEY".
    int DayEndCash = 0;
    int ExtraShown = 0;
    int TimeBonusPending = 0;
    int TimeBonusSteps = 0;
    gc<JumpingLetters*> ExtraMoneyCaption;
    // A click during the end count: it runs ten passes per update from then on (once a level).
    bool ClickedAfterEnd = false;
    bool FastForwardUsed = false;
    // Fired when a goal is done.
    gc<Ruv::ruvParticleSystem*> Sparks;
    gc<Animation*> WaterAnimation;
    // Only on the second scenery.
    gc<Animation*> FishAnimation;
    float FishTimer = 0.0f;
    // When the end countdown runs out the vehicle is cashed in instead of ending the day.
    bool CashInBikeAtEnd = false;
    float MoneyWarning = 0.0f;
    gc<Button*> PlantButtons[kPlantButtons];
    // The tutorial gates (LevelGate).
    bool Enabled[kLevelGates] = {};
    // Counts down to the day's end once the goals are reached.
    float EndCountdown = 0.0f;
    // The last pick took its object from a click rectangle; actions queued for the girl meanwhile
    // carry the queued marker.
    bool PickedByClickRect = false;
    // 1, 2 or 3: which of the three level songs plays.
    int MusicTrack = 0;
    // Hovered pests show the blast cursor.
    bool BlastCursorEnabled = false;
    bool GoalsMet = false;
    // The carried goods have been paid out after the day's end.
    bool EndPayOutDone = false;
    // Delivered goods, by product class.
    int Counters[kProductCounters] = {};
    // How long the animals wait at the pans, and by how many per cent the status rings of
    // goods, pans and flower beds are lengthened.
    int AnimalWait = 0;
    int ProductTime = 0;
    // The goal panels shown, in the order they joined, and one tracker per kind.
    List<Goal> Goals;
    Goal GoalTrackers[kGoalKinds];
    // Every live object of the level, for the searches.
    List<gc<LiveObject*>> Objects;
    // The plants of the six fruit places (vegetables or fruit trees; empty: the place's tab is
    // offered instead), and the fruit the shop previews.
    gc<Veget*> FruitPlaces[kFruitPlaces];
    String PreviewFruit;
    gc<::Girl*> Girl;
    gc<::Grand*> Grand;
    // Only where a production building stands.
    gc<::Marta*> Marta;
    gc<::Well*> Well;
    // The delivery vehicle and its arrow.
    gc<::Bike*> Bike;
    gc<::BikeArrow*> BikeArrow;
    gc<::GrainField*> GrainField;
    gc<::CloverField*> CloverField;
    gc<::Pig*> Pig;
    gc<::GooseCorral*> GooseCorral;
    gc<::SheepCorral*> SheepCorral;
    gc<::CowCorral*> CowCorral;
    gc<::HayField*> HayField;
    // Eggs and honey lying on the ground.
    List<gc<Egg*>> Eggs;
    List<gc<::Honey*>> Honeys;
    // The bought upgrades.
    gc<::MainArea*> MainArea;
    gc<::Tiles*> Tiles;
    gc<::Entrance*> Entrance;
    gc<::StoneVeg*> StoneVeg;
    gc<::FruitDefence*> FruitDefence;
    gc<::DownShelter*> DownShelter;
    gc<::RightGrass*> RightGrass;
    gc<::LeftGrass*> LeftGrass;
    gc<::UpShelter*> UpShelter;
    gc<::CowDownShelter*> CowDownShelter;
    gc<::CowUpShelter*> CowUpShelter;
    gc<::UpFlowersShelter*> UpFlowersShelter;
    gc<::DownFlowersShelter*> DownFlowersShelter;
    gc<Beehive*> Beehives[kBeehives];
    // Flower bed i belongs to beehive i.
    List<gc<FlowerBed*>> FlowerBeds;
    // The pests' spawners.
    gc<::HareCorral*> HareCorral;
    gc<::RavenCorral*> RavenCorral;
    // The production buildings.
    gc<::Windmill*> Windmill;
    gc<BakeryBuilding*> Bakery;
    gc<CheeseBuilding*> Cheese;
    gc<ClothBuilding*> Cloth;
    gc<::StrongBull*> StrongBull;
    // Captions, trails and other effects; dead ones are dropped after the update.
    List<gc<GameObject*>> Effects;
    bool ShopPreview = false;
    gc<LevelData*> Data;
    // Filled during each draw and sorted by the draw order.
    List<gc<LiveObject*>> DrawList;
    // The click rectangles of the status rings that show, gathered at the end of each update.
    List<ClickObject> ClickObjects;
    // Free particle systems of the level.
    List<gc<Ruv::ruvParticleSystem*>> Particles;
    // What the level or its enclosures took out of play (a plant that died, an animal that
    // walked off, a pest that left). Their handles stay here until the next set-up, so that
    // whatever still points at them this update (a queued action, a click rectangle) points at
    // a live object.
    List<gc<LiveObject*>> RetiredObjects;

private:
    // The place draw of Places[index]: its status and goods through the flashing draw.
    void DrawPlace(Graphics& g, int index, bool pulse);
    // Updates the eggs (or honey) by index; one that is dead loses the girl's actions on it and
    // leaves the list and play.
    template <class T> void UpdateLyingGoods(List<gc<T*>>& goods);
    // Makes Places[index] anew at its spot with its picture, capacity, work point, walk-graph
    // node, status ring and the goods the girl may put down there.
    void SetupPlace(int index);
    // Update steps.
    void UpdateEffects(int passes);
    void UpdateStartSequence();
    void UpdateHomestead();
    void UpdateCorralsAndHintPointers();
    // The current tutorial hint's hand at the animal it is about, if any.
    void PointHintAtAnimals(int hint);
    void UpdateDayClock();
    void UpdateFish();
    void UpdateParticles(int passes);
    // The day's end, once: the captions, the songs, the records and the money count's start.
    void RunDayEnd();
    // One pass of the end count: the wait, the pay-out, the time bonus and the money shown.
    void RunEndCountPass();
    void RunTimeBonus();
    // A time trail of the bonus is still on its way to the counter.
    bool TimeTrailFlying() const;
    void ShowExtraMoney();
    // A caption of the string table's text, centred, added to Effects.
    gc<JumpingLetters*> MakeCaption(const char* key, bool fadeOut, const Color& colour);

    // The objects the pointer may pick when no status ring holds the point, in the order that
    // wins a tie.
    void CollectPickCandidates(std::vector<LiveObject*>& out);

    // Drawing steps.
    void DrawBackground(Graphics& g);
    void DrawSorted(Graphics& g, List<gc<LiveObject*>>& sorted);
    // A scenery upgrade of the background pass: pulsing while the shop previews it.
    void DrawUpgrade(Graphics& g, const gc<UpgradeObject*>& upgrade);
    // The dust effects, or every other effect.
    void DrawEffects(Graphics& g, bool dust);

    // The set-up's steps for the purchases and the controls: the pan sizes, the hives and beds,
    // the "LEVEL MENU" and plant buttons, the tabs and fruit timers.
    void SetupPurchasesAndButtons();
    // The six pans, each its pen's water or food pan, of two servings where bought.
    void SetupPans();
    // The twelve upgrade objects, owned by the player's items.
    void SetupUpgrades();
    void SetupMenuButton();
    void SetupPlantButtons();
    // The click enables by level and the hint gates by the player's items.
    void SetupGates();
    // The element of PlantButtons that is the button, or -1.
    int PlantButtonIndex(const GUIObject* button) const;
};

// Sorts the list in the draw order; objects of one key come in no particular order.
void SortByDrawOrder(List<gc<LiveObject*>>& list);
