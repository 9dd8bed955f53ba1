// Veget: a plant on one of the level's six planting places. It grows through three phases with
// a wait for the girl after each: water, then hoeing (a vegetable) or spraying (a tree), then
// picking once ripe. Each wait runs a status ring over the plant; a ring that fills before the
// work is done loses the plant, which withers away and frees its place.
//
// The plant is a carried good as well: picking it gives the girl a fresh object of the same
// class, which from then on is an ordinary good with the kind's icon, hand sprites and price.
// The four vegetables below differ only in their data; the fruit trees derive from Veget and
// override the update and DrawPlant.
//
// Stages: 0 (and 1) growing, 2 waits for water, 3 being watered, 4 growing, 5 waits for the hoe
// (or the sprayer), 6 being hoed or sprayed, 7 growing, 8 ripe. A lost plant reports stage 0.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/gc.h"
#include "gameplay/HandObject.h"
#include "homestead/plants/VegetKind.h"

class Animation;
class Girl;
class Graphics;
class Level;
class ProgressRing;
struct ObjectAction;
struct PlantTiming;

namespace Ruv
{
class ruvParticleSystem;
}

// The growth values are multiples of this: phase 1 ends at 1.5 units, phase 2 at 2.5, ripe at 3.
inline constexpr int kGrowthUnit = 100;
// The hint that lets the plants' waiting clocks run while it is on screen.
inline constexpr int kHintPlantClockRuns = 90;

// Work codes the girl brings to a plant.
inline constexpr int kPlantWater = 1;
inline constexpr int kPlantHoe = 2;
inline constexpr int kPlantHarvest = 4;

// Where the kind's work points and weeds sit, relative to the rules of GetWorkAction and
// DrawWeeds.
struct VegetOffsets
{
    FPoint waterEven;
    FPoint waterOdd;
    float hoeEvenX = 0.0f;
    FPoint hoeOdd;
    FPoint ring;
    FPoint weeds;
};

// What a plant kind brings: its animations by name, its carried look and its price key.
struct VegetKindData
{
    VegetKind kind;
    const char16_t* growAnimation;
    const char16_t* witherAnimation1;
    const char16_t* witherAnimation2;
    // Resource images, in HandSprite order (left hand then right hand).
    Vesk::Image* const* item;
    Vesk::Image* const* handSprites[kHandSprites];
    // The twelve hand offsets, HandAnimation order.
    float handOffsets[kHandAnimations][2];
    const char16_t* priceKey;
    VegetOffsets offsets;
};

class Veget : public HandObject
{
public:
    // Carried, the ring of a good in the hand; on its place, the waiting ring of a thirsty, weedy
    // or ripe plant (none in the shop's preview or once the goals are met, and none for the
    // spraying of a tree that the sprayer sprays).
    ProgressRing* ClickRing() override;
    // At (x, y) for the level (which may be null in pictures without a level): a random start
    // of growth, weeds with even odds, the weed animation and the two spray systems.
    Veget(Level* owner, float x, float y);
    ~Veget() override;

    void Update() override;
    void Draw(Graphics* g) override;
    // 1 water, 2 hoe or spray, 4 harvest; 0 busy (the girl's work animation runs), 1 or -1 done.
    int DoAction(int code) override;
    // Queues the work of the current stage for the girl unless she already has one waiting.
    void OnClick() override;

    // The plant's frame (and its hover highlight), then its weeds.
    virtual void DrawPlant(Graphics* g);
    // Fills the action with the point, target and code of the current stage.
    void GetWorkAction(ObjectAction* action);
    void DrawWeeds(Graphics* g);
    void DrawPendingMarker(Graphics* g);
    void DrawWaterPool(Graphics* g);

    // The kind's values of the level data; the phases are never below 1 second.
    int GetPhase1Length() const;
    int GetPhase2Length() const;
    int GetPhase3Length() const;
    int GetWaterDelay() const;
    int GetHoeDelay() const;
    int GetHandDelay() const;

    // The frame the growth shows now (before the stage floors): the linear one, or the eased
    // one for an animation of more than 8 frames, held to the first half of `frames`.
    static int LinearFrame(int frames, float u);
    static int EasedFrame(int frames, float u);

    VegetKind Kind = kVegetNone;
    // A picked plant: from then on an ordinary good in a hand, a place or a cargo, which
    // neither grows nor works.
    bool carried = false;
    bool timingsLoaded = false;
    float growth = 0.0f;
    int stage = 0;
    bool hasWeeds = false;
    bool regrowing = false;
    gc<ProgressRing> ring;
    gc<Animation> weedAnimation;
    int weedCounter = 0;
    int weedDelay = 0;
    float wobbleTime = 0.0f;
    float wobble = 0.0f;
    bool lost = false;
    int lostFrame = 0;
    float poolTime = 0.0f;
    gc<Ruv::ruvParticleSystem> leftSpray;
    gc<Ruv::ruvParticleSystem> rightSpray;
    int harvestsLeft = 1;
    bool hoverOnTop = false;
    bool isTree = false;
    gc<Animation> plantAnimation;
    gc<Animation> downAnimation1;
    gc<Animation> downAnimation2;
    int growthUnit = kGrowthUnit;
    VegetOffsets offsets;
    int phase1Length = 0;
    int phase2Length = 0;
    int phase3Length = 0;
    int placeIndex = 0;
    int hareCount = 0;
    int bitesLeft = 3;

protected:
    // Loads the kind's animations, carried look and price, and finishes the good (Setup).
    void LoadKind(const VegetKindData& data);
    // The lowest frame of a regrowing plant.
    virtual int RegrowFloor() const;
    // The first frame value from which a lost plant withers with its second animation.
    virtual int SecondWitherFrom() const;

    // The rest of the plant's steps, and the level's state as it reads it (the fruit trees read
    // it too). The level's timings of this kind, or null (then the defaults hold).
    const PlantTiming* Timing() const;
    // Whether the waiting rings and the growth run now: no hint on screen, or the one that
    // lets them.
    bool ClockRuns() const;
    void UpdateStage();
    void UpdateWeeds();
    // The frame of the growth and the stage's thresholds, or the withering.
    void UpdateFrames();
    void Wither(int firstFrame);
    void RestartRing(int delay);
    // The shop preview, goals met, the player's items.
    bool InShopPreview() const;
    bool GoalsMet() const;
    bool OwnsItem(const char16_t* item) const;
    bool OnOddPlace() const { return (placeIndex & 1) != 0; }
    // Where the ring is drawn for the stage (its top-left corner).
    FPoint RingPosition() const;
    void DrawRing(Graphics* g);
    // The level's girl, or null; whether her running action is on this plant.
    Girl* TheGirl() const;
    bool IsGirlsTarget() const;
    // Takes a bucket out of one of her hands (the left first) for the watering.
    static bool TakeBucket(Girl& girl);
    // The spray particles at the girl's nozzle while she sprays a tree, stopped otherwise.
    void UpdateSpray();
};
