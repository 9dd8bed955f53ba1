// Well: the homestead's only source of water. A click sends the keeper Grand to it; he works
// the winch (or, on the last stage, the pump) and every finished draw puts a full bucket on the
// well's place, from where the girl carries it to a drinking pan.
//
// The well comes in four stages that the player buys in the shop: the plain well, "well2",
// "well3" and "well4". A higher stage draws a bucket with fewer turns of the winch; the last
// one is a pump that runs on its own timetable (PumpCounter) while Grand works the handle.
// The shop's preview homestead switches the stage with SetupAnimations.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/gc.h"
#include "gameplay/LiveObject.h"

class Animation;
class Graphics;
class Level;
class Place;
struct ObjectAction;

namespace Vesk
{
class Image;
}

// The well's stages, by the item bought.
enum WellStage
{
    kWellPlain = 0, // no item
    kWellTwo = 1,   // "well2"
    kWellThree = 2, // "well3"
    kWellPump = 3,  // "well4"
};

// The pump's timetable, in steps of its counter (the counter runs at double speed while the
// handle is pressed and while the second bucket fills): the sound, the first bucket, the end of
// the first bucket's filling, the second bucket, and the end of the work.
inline constexpr int kPumpSoundAt = 30;
inline constexpr int kPumpFirstBucketAt = 100;
inline constexpr int kPumpRefillAt = 130;
inline constexpr int kPumpSecondBucketAt = 200;
inline constexpr int kPumpWorkEnd = 230;
// The most buckets one winch work draws.
inline constexpr int kWellBucketsPerWork = 2;

class Well : public LiveObject
{
public:
    // The well of the current player's highest stage bought, filling the place.
    Well(Level* level, gc<Place*> bucketPlace);
    ~Well() override;

    // Rewrites Grand's pending trip, runs the pump or the rope while working, and lowers the
    // flash.
    void Update() override;
    void Draw(Graphics* g) override;
    // Grand's arrival (a draw starts: 0) and the end of his work (-1); a full place or any
    // code but 1 answers -1.
    int DoAction(int code) override;
    // Queues Grand at the work point unless a trip to the well already waits.
    void OnClick() override;

    // Applies the stage's pictures, points, position and animation; the current stage changes
    // nothing. Stage 0 makes the bucket place hold one bucket.
    void SetupAnimations(int stage);
    // Where Grand stands to work the current stage.
    FPoint* GetWorkPoint(FPoint* out) const;
    // Grand's job at the well: the work point, the well, code 1.
    ObjectAction* GetAction(ObjectAction* record);
    // A new bucket on the place when it has room, laid out on the set-down points.
    void AddBucket();

    // The work point of a stage.
    static FPoint WorkPointOf(int stage);
    // The winch cycles Grand turns for each bucket on a winch stage (0 to 2): 4, 2, 1.
    static int CyclesPerBucket(int stage);
    // Whether the bucket place holds as many goods as it can.
    bool IsPlaceFull() const;

    // 0 idle, 1 a draw is under way.
    int Working = 0;
    // Resource pictures, not owned: the well, its hover outline, the winch wheel (or the pump
    // handle at rest) and the pressed handle (pump only).
    Vesk::Image* BaseImage = nullptr;
    Vesk::Image* StrokeImage = nullptr;
    Vesk::Image* WheelImage = nullptr;
    Vesk::Image* PushedImage = nullptr;
    FPoint WheelPoint;
    FPoint PushedPoint;
    // The rope (stages 0 and 1) or the pump (stage 3); stage 2 keeps what it held.
    gc<Animation> StageAnimation;
    // Pump: set when a draw starts, cleared when the first bucket fills the place.
    bool SecondDraw = false;
    // Pump: the steps into the current draw.
    int PumpCounter = 0;
    // WellStage; -1 before the first SetupAnimations.
    int Stage = -1;
    // The shop previews a well upgrade on its own homestead: the level draws the well pulsing.
    bool ShopPreview = false;
    gc<Place*> BucketPlace;

private:
    void RunPump();
};
