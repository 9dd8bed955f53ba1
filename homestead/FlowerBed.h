// FlowerBed: the eight camomiles beside a beehive, which its bees visit for the hive's honey.
// The flowers grow to their bud and wait there; once more than half wait the bed is thirsty and
// its ring fills until the girl brings a bucket of water. Watered, the flowers open, the bees
// visit them one by one and each visited flower withers away. A ring that fills first withers
// them all at once and the bed asks to be planted again once they are gone; a watered bed asks
// the same once the honey of its nectar has been picked up or has spoilt.
//
// Flower: one of the eight. It waits a random while, grows a frame per frameTime up to the bud
// (frame 3), past it only once watered, and at its last frame counts down until a bee may choose
// it; it sways when a bee lands or hops on it and withers once the bee has left.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "gameplay/LiveObject.h"

class Bee;
class Girl;
class ProgressRing;
class VegetTab;
struct ObjectAction;

// The bud frame, where an unwatered flower waits.
inline constexpr int kFlowerBudFrame = 3;
inline constexpr int kBedFlowers = 8;

// Work codes the girl brings to a bed.
inline constexpr int kBedWater = 1;
inline constexpr int kBedPlant = 3;

// The bed's states.
enum FlowerBedState
{
    kBedLost = -1,
    kBedPlanted = 0,
    kBedThirsty = 1,
    kBedWatered = 2,
    kBedReplant = 3,
    kBedPlanting = 4,
};

class Flower : public LiveObject
{
public:
    // The flower's animations are the name, the name + "_stroke" and the name + "Down".
    Flower(Level* level, const String& name, float x, float y);
    ~Flower() override;

    void Update() override;
    // Swaying about its foot: its outline while hovered, the flower, and the bee sitting on it.
    void Draw(Graphics* g) override;

    // From the start: growing anew after a random wait, alive, no bee.
    void Reset();
    // No bee, and a new wait before one may choose it.
    void ResetTimer();
    // Where a bee lands: 0.6 of the current frame's height above its foot.
    void GetLandingPoint(FPoint* out) const;
    // Starts withering: fast (a life of 0.5 to 1) or slowly (1 to 2).
    void Wither(bool quick);
    // The growth frame the flower shows (its growth animation's frame).
    int GrowthFrame() const;
    // Its life has run out: it is not drawn.
    bool IsDead() const { return life == 0.0f; }

    gc<Animation> normalAnimation;
    gc<Animation> downAnimation;
    gc<Animation> strokeAnimation;
    float swayTime = 0.0f;
    float sway = 0.0f;
    // Not owned: the bee that chose the flower.
    Bee* visitor = nullptr;
    float growTime = 0.0f;
    float frameTime = 2.0f;
    bool withering = false;
    float life = 1.0f;
    float waitTimer = 0.0f;
    bool watered = false;
};

class FlowerBed : public LiveObject
{
public:
    // At (x, y), its top-left corner; upper is the bed beside the first hive.
    FlowerBed(Level* level, float x, float y, bool upper);
    ~FlowerBed() override;

    void Update() override;
    // Appends the flowers, and the tab while the bed offers replanting, to the level's draw list.
    void Draw(Graphics* g) override;
    // 1 water (a bucket), 3 plant; 0 busy, -1 done.
    int DoAction(int code) override;
    void OnClick() override;
    bool HitTest(float x, float y) override;

    // The girl's action for the bed's state.
    void GetGirlAction(ObjectAction* record);
    // Takes a bucket out of one of her hands, the left first.
    bool TakeBucket();
    // The thirsty bed's ring with its icons, and the girl's mark.
    void DrawStatus(Graphics* g);
    // The thirst ring of a bed waiting for water (not in the shop's preview, nor once the goals
    // are met).
    ProgressRing* ClickRing() override;
    // The water pool after a watering.
    void DrawFlash(Graphics* g);
    // The pool at pool time t: it grows from a fifth of its size for a second, then fades for a
    // second. False once it has faded (then the pool time starts over at 0).
    static bool PoolLook(float t, float* scale, float* alpha);
    // The honey made from this bed's nectar has been picked up or has spoilt.
    void OnHoneyGone() { replant = true; }

    gc<ProgressRing> ring;
    int state = kBedPlanted;
    gc<VegetTab> tab;
    FPoint markPoint;
    float poolTime = 0.0f;
    bool replant = false;
    List<gc<Flower*>> flowers;

private:
    Girl* TheGirl() const;
    bool InShopPreview() const;
    bool AllDead() const;
};
