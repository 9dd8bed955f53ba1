// The well's stages, its winch and pump work with Grand, and its buckets.
#include "homestead/Well.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationRegistry.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Grand.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/ObjectAction.h"
#include "graphics/images/MemoryImage.h"
#include "homestead/Goods.h"
#include "homestead/Place.h"

#include <algorithm>

namespace
{

// Where the well stands before its stage is set, and its bounds then.
constexpr float kWellX = 528.0f;
constexpr float kWellY = 95.0f;
constexpr FRect kInitialBounds(518.0, 92.0, 117.0, 151.0);
// Drawn under every stage.
constexpr float kShadowX = 529.0f;
constexpr float kShadowY = 190.0f;
// The third stage's outline is drawn at a fixed spot, not at its bounds.
constexpr float kStageThreeStrokeX = 529.0f;
constexpr float kStageThreeStrokeY = 125.0f;
// Drawn before every other object of the level's sorted pass.
constexpr float kWellDepth = -1000.0f;
constexpr float kFlashStep = 0.01f;
// The pump animation moves one frame for this many counter steps.
constexpr int kPumpFrameSteps = 10;
// The pump's frames run from 0 to this one.
constexpr int kPumpLastFrame = 2;
// Grand's queued-trip marker, by stage.
constexpr FPoint kMarkStageThree(557.0, 136.0);
constexpr FPoint kMarkPump(567.0, 156.0);
constexpr FPoint kMarkOther(557.0, 116.0);
// A single bucket on a place of capacity 1.
constexpr FPoint kSingleBucketPoint(486.0, 218.0);

// What one stage looks like. The pictures are held as addresses of the image variables, so
// SetupAnimations gets whatever those variables hold when it runs, not what they held when the
// table was built.
struct StageRow
{
    Vesk::Image* const* base;
    Vesk::Image* const* stroke;
    Vesk::Image* const* wheel;
    Vesk::Image* const* pushed;
    // Screen points, not offsets: the first stage's wheel at 576, 162 lies 47 to the right of and
    // 57 below its position at 529, 105.
    FPoint wheelPoint;
    FPoint pushedPoint;
    FPoint position;
    const char16_t* animation; // null: the stage keeps the animation it had
    float animationX;
    float animationY;
    // Where the rope is drawn from the well's position; stages without a rope have none.
    bool rope;
    float ropeX;
    float ropeY;
};

// The rows stand in the order of the stage numbers 0 to 3, and a new stage needs both a row and a
// wider clamp.
const StageRow& RowOf(int stage)
{
    static const StageRow rows[4] = {
        {&IMAGE_WELL1,
         &IMAGE_WELL1_STROKE,
         &IMAGE_WELL1_CIRCLE,
         nullptr,
         {576, 162},
         {0, 0},
         {529, 105},
         u"Well\\WellOneRope",
         0.0f,
         0.0f,
         true,
         30.0f,
         47.0f},
        {&IMAGE_WELL2,
         &IMAGE_WELL2_STROKE,
         &IMAGE_WELL2_CIRCLE,
         nullptr,
         {570, 154},
         {0, 0},
         {529, 112},
         u"Well\\WellTwoRope",
         0.0f,
         0.0f,
         true,
         30.0f,
         42.0f},
        {&IMAGE_WELL3,
         &IMAGE_WELL3_STROKE,
         &IMAGE_WELL3_CIRCLE,
         nullptr,
         {558, 123},
         {0, 0},
         {529, 158},
         nullptr,
         0.0f,
         0.0f,
         false,
         0.0f,
         0.0f},
        {&IMAGE_WELL4,
         &IMAGE_WELL4_STROKE,
         &IMAGE_WELL4_FREE,
         &IMAGE_WELL4_PUSHED,
         {565, 154},
         {565, 160},
         {534, 173},
         u"Well\\WellFourOnlyRotate",
         1.0f,
         0.0f,
         false,
         0.0f,
         0.0f},
    };
    // Numbers outside the table use the nearest row: -1 gives the first and 7 the last.
    return rows[std::clamp(stage, 0, 3)];
}

Vesk::MemoryImage* Picture(Vesk::Image* image)
{
    // Null, or an image of another kind, gives null, and DrawPicture then draws nothing.
    return dynamic_cast<Vesk::MemoryImage*>(image);
}

void DrawPicture(Graphics& g, Vesk::Image* image, double x, double y)
{
    if (Vesk::MemoryImage* picture = Picture(image))
        DrawImageAt(g, picture, static_cast<float>(x), static_cast<float>(y));
}

double WidthOf(const Vesk::Image* image)
{
    // An absent picture counts as 0 wide, so it adds nothing of its own to the bounds.
    return image != nullptr ? image->GetWidth() : 0.0;
}

double HeightOf(const Vesk::Image* image)
{
    return image != nullptr ? image->GetHeight() : 0.0;
}

Grand* KeeperOf(Level* level)
{
    return level != nullptr ? level->Grand.Get() : nullptr;
}

} // namespace

Well::Well(Level* level, gc<Place*> bucketPlace) : LiveObject(level, kWellX, kWellY), BucketPlace(bucketPlace)
{
    Bounds = kInitialBounds;
    PlayerProgress* progress = level != nullptr ? level->CurrentProgress() : nullptr;
    int stage = kWellPlain;
    // The highest stage is tested first, so a player who owns several upgrades gets the best one.
    if (HasItem(progress, u"well4"))
        stage = kWellPump;
    else if (HasItem(progress, u"well3"))
        stage = kWellThree;
    else if (HasItem(progress, u"well2"))
        stage = kWellTwo;
    if (progress != nullptr)
    {
        for (const char16_t* item : {u"well2", u"well3", u"well4"})
        {
            // One newly bought upgrade of the three is enough to start the glow, whichever stage
            // is shown.
            if (progress->newItems.Contains(item))
                Flash = kNewItemGlow;
        }
    }
    // This has an effect only if Stage starts with a value other than the chosen one, because
    // SetupAnimations returns at once for the current stage.
    SetupAnimations(stage);
}

Well::~Well() = default;

FPoint Well::WorkPointOf(int stage)
{
    // Each stage has its own spot for Grand to stand at; the default covers the plain well and
    // unknown numbers.
    switch (stage)
    {
    case kWellTwo:
        return FPoint(637.0, 240.0);
    case kWellThree:
        return FPoint(634.0, 215.0);
    case kWellPump:
        return FPoint(614.0, 255.0);
    default:
        return FPoint(632.0, 247.0);
    }
}

int Well::CyclesPerBucket(int stage)
{
    switch (stage)
    {
    case kWellTwo:
        return 2;
    case kWellThree:
        return 1;
    // The plain well and the pump both get 4, but RunPump does not use this figure: the pump's
    // buckets follow its counter.
    default:
        return 4;
    }
}

FPoint* Well::GetWorkPoint(FPoint* out) const
{
    *out = WorkPointOf(Stage);
    // The caller's own point is filled and its address handed back, so out must not be null.
    return out;
}

ObjectAction* Well::GetAction(ObjectAction* record)
{
    // Used both for a fresh record in OnClick and for a pending one in Update. The record must
    // exist, and fields not written here, such as the node, keep their values.
    FPoint point;
    GetWorkPoint(&point);
    record->x = static_cast<float>(point.x);
    record->y = static_cast<float>(point.y);
    record->target = this;
    record->action = 1;
    return record;
}

void Well::SetupAnimations(int stage)
{
    // Repeating the current stage changes nothing, including the place's capacity and the
    // animation's progress.
    if (stage == Stage)
        return;
    Stage = stage;
    WheelImage = nullptr;
    PushedImage = nullptr;
    const StageRow& row = RowOf(stage);
    BaseImage = *row.base;
    StrokeImage = *row.stroke;
    WheelImage = *row.wheel;
    PushedImage = row.pushed != nullptr ? *row.pushed : nullptr;
    WheelPoint = row.wheelPoint;
    PushedPoint = row.pushedPoint;
    SetPosition(row.position);
    // The corner must be set before the size, since the wheel's reach further down is measured
    // from it.
    Bounds.x = row.position.x;
    Bounds.y = row.position.y;
    // The plain well holds one bucket; a higher stage keeps what the place had, so the shop's
    // preview of an upgrade from the plain well leaves it at one.
    if (stage == kWellPlain && BucketPlace)
        BucketPlace->Capacity = 1;
    if (row.animation != nullptr)
    {
        Game* game = Owner != nullptr ? Owner->game : nullptr;
        // The animation comes from the game's registry, so without a game there is none, and Draw
        // falls back to the still rope.
        if (game != nullptr)
            StageAnimation = gc<Animation>(new Animation(
                row.animationX, row.animationY, GetAnimation(game->animationRegistry, row.animation)));
        else
            StageAnimation = nullptr;
    }
    // The bounds hold the well and its wheel, which reaches out beside it.
    if (WheelImage != nullptr)
    {
        // For the plain well with a base 100 wide and a wheel 80 wide, the wheel reaches 576 - 529
        // + 80 = 127, and the bounds become 127 wide instead of 100.
        Bounds.width = std::max(WidthOf(BaseImage), WheelPoint.x - Bounds.x + WidthOf(WheelImage));
        Bounds.height = std::max(HeightOf(BaseImage), WheelPoint.y - Bounds.y + HeightOf(WheelImage));
    }
    else
    {
        Bounds.width = WidthOf(BaseImage);
        Bounds.height = HeightOf(BaseImage);
    }
}

bool Well::IsPlaceFull() const
{
    // Without a place there is nowhere to put a bucket: it counts as full.
    return !BucketPlace || BucketPlace->Goods.Count() >= BucketPlace->Capacity;
}

// Works as a switch: the first call starts the work and returns 0, the next one ends it and
// returns -1. It adds no bucket itself.
int Well::DoAction(int code)
{
    if (code != 1)
        return -1;
    Grand* grand = KeeperOf(Owner);
    if (IsPlaceFull())
    {
        // Nothing to draw into: he sits down instead of working.
        if (Working == 0 && grand != nullptr)
            grand->StartIdle();
        // Reached also when the place filled up during the work; the work then ends here without
        // StartIdle, which is kept for a visit that never began working.
        Working = 0;
        PumpCounter = 0;
        return -1;
    }
    if (Working == 0)
    {
        Working = 1;
        if (grand != nullptr)
            grand->StartWellWork();
        Game* game = Owner != nullptr ? Owner->game : nullptr;
        // The pump is left out because RunPump plays this sound later, when its counter passes the
        // sound mark.
        if (Stage != kWellPump && game != nullptr)
            game->PlaySharedSound(SOUND_WELL, false, nullptr);
        // The pump's marks are counted from 0, so a leftover count would start it in the middle of
        // its cycle. SecondDraw is set again because RunPump may have cleared it in the last
        // cycle.
        PumpCounter = 0;
        SecondDraw = true;
        if (HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr)
        {
            for (int id : {20, 320, 720, 2720})
                hints->CloseHint(id);
        }
        return 0;
    }
    Working = 0;
    PumpCounter = 0;
    return -1;
}

void Well::OnClick()
{
    Grand* grand = KeeperOf(Owner);
    // One trip at a time: further clicks do nothing while Grand still has the well among his
    // pending actions.
    if (grand == nullptr || grand->CountPendingActions(this) != 0)
        return;
    ObjectAction action;
    GetAction(&action);
    grand->AddAction(this, action.action, action.x, action.y);
}

void Well::AddBucket()
{
    // InsertGood does not test the capacity, so the limit has to be kept here.
    if (IsPlaceFull())
        return;
    Place& place = *BucketPlace;
    const int lying = place.Goods.Count();
    FPoint at = kSingleBucketPoint;
    // With nothing lying here the bucket is made at 474, 214; with one lying, at 499, 222. The
    // index is held at 1 because there are only two points.
    if (place.Capacity > 1)
        at = Place::kSetDownPoints[std::min(lying, 1)];
    gc<LiveObject*> bucket(new Bucket(Owner, static_cast<float>(at.x), static_cast<float>(at.y)));
    // In front means that the girl takes the newest bucket first.
    place.InsertGood(0, bucket);
    // The new bucket went in front: each keeps the point it was made at.
    if (place.Capacity == 2)
        place.LayOutGoods();
    if (HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr)
    {
        for (int id : {30, 325, 730, 2730})
            hints->ShowHint(id);
    }
    if (Owner != nullptr)
        Owner->Enabled[kGatePlaces] = true;
}

// Advances the pump by one update. The count goes up by 2 between the sound and the first bucket
// and between the refill and the second bucket, and by 1 elsewhere. After the second bucket it
// just runs on until DoAction sets it back to 0.
void Well::RunPump()
{
    const int before = PumpCounter;
    const bool fast = (before >= kPumpSoundAt && before < kPumpFirstBucketAt) ||
                      (before >= kPumpRefillAt && before < kPumpSecondBucketAt);
    PumpCounter += fast ? 2 : 1;
    // Marks are tested by being crossed, not by equality, because a step of 2 can jump over one:
    // going from 14 to 16 still triggers a mark at 15, and only once.
    if (before < kPumpSoundAt && PumpCounter >= kPumpSoundAt)
    {
        if (Game* game = Owner != nullptr ? Owner->game : nullptr)
            game->PlaySharedSound(SOUND_WELL, false, nullptr);
    }
    if (before < kPumpFirstBucketAt && PumpCounter >= kPumpFirstBucketAt)
    {
        AddBucket();
        if (IsPlaceFull())
        {
            // The first bucket filled the place, so the second is skipped: the next update starts
            // at the second mark and no longer crosses it. With SecondDraw off, Draw shows the
            // free wheel instead of the returning frames.
            PumpCounter = kPumpSecondBucketAt;
            SecondDraw = false;
        }
    }
    else if (before < kPumpSecondBucketAt && PumpCounter >= kPumpSecondBucketAt)
    {
        // AddBucket tests for room again, so a place filled since the first bucket gets no more.
        AddBucket();
    }
}

void Well::Update()
{
    if (Grand* grand = KeeperOf(Owner))
    {
        // The work point depends on the stage, so a trip queued before a change of stage is sent
        // to the new spot.
        if (ObjectAction* pending = grand->FindPendingAction(this))
            GetAction(pending);
    }
    DepthOffset = kWellDepth;
    if (Working != 0)
    {
        // The pump's animation is not advanced here; Draw picks its frame from the counter that
        // RunPump moves.
        if (Stage == kWellPump)
            RunPump();
        else if (StageAnimation)
            StageAnimation->Update(1.0f);
    }
    Flash = std::max(0.0f, Flash - kFlashStep);
}

void Well::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    Grand* grand = KeeperOf(Owner);
    DrawPicture(*g, IMAGE_WELL_SHADOW, kShadowX, kShadowY);
    // The outline goes under the base picture, so only what reaches beyond the base remains
    // visible.
    if (Hovered)
    {
        if (Stage == kWellThree)
            DrawPicture(*g, StrokeImage, kStageThreeStrokeX, kStageThreeStrokeY);
        else if (Stage == kWellTwo)
            DrawPicture(*g, StrokeImage, Bounds.x, Bounds.y - 2.0);
        else
            DrawPicture(*g, StrokeImage, Bounds.x - 2.0, Bounds.y - 2.0);
    }
    DrawPicture(*g, BaseImage, Bounds.x, Bounds.y);

    if (Stage == kWellPump)
    {
        // The handle's look follows from the counter alone. After the first bucket the frames run
        // 0, 1, 2 at ten counts each, hold at 2 from the refill, and run 2, 1, 0 after the second
        // bucket. Both moving spans must be at most 30 counts long, or the frame number would
        // leave that range.
        const int t = PumpCounter;
        auto frame = [&](int f) {
            if (!StageAnimation)
                return;
            StageAnimation->SetFrame(f);
            StageAnimation->Draw(*g, static_cast<float>(PushedPoint.x), static_cast<float>(PushedPoint.y),
                                 false);
        };
        // Outside a working cycle the counter is 0, so an idle pump shows its free wheel through
        // this first case.
        if (t < kPumpSoundAt)
            DrawPicture(*g, WheelImage, WheelPoint.x, WheelPoint.y);
        else if (t < kPumpFirstBucketAt)
            DrawPicture(*g, PushedImage, PushedPoint.x, PushedPoint.y);
        else if (t < kPumpRefillAt)
            frame((t - kPumpFirstBucketAt) / kPumpFrameSteps);
        else if (t < kPumpSecondBucketAt)
            frame(kPumpLastFrame);
        else if (t < kPumpWorkEnd && SecondDraw)
            frame(kPumpLastFrame - (t - kPumpSecondBucketAt) / kPumpFrameSteps);
        else
            DrawPicture(*g, WheelImage, WheelPoint.x, WheelPoint.y);
    }
    else
    {
        const StageRow& row = RowOf(Stage);
        if (row.rope)
        {
            // The rope offset counts from the position: 529 + 30 and 105 + 47 put the plain well's
            // rope at 559, 152.
            const float ropeX = Position.x + row.ropeX;
            const float ropeY = Position.y + row.ropeY;
            // The moving rope needs both work in progress and an animation; otherwise the still
            // picture stands in the same spot.
            if (Working == 0 || !StageAnimation)
                DrawPicture(*g, Stage == kWellPlain ? IMAGE_WELL1_ROPE_STATIC : IMAGE_WELL2_ROPE_STATIC,
                            ropeX, ropeY);
            else
                StageAnimation->Draw(*g, ropeX, ropeY, false);
        }
        // While he works the winch his own drawing shows the wheel turning.
        if (grand == nullptr || grand->WorkState != kGrandAtWell)
            DrawPicture(*g, WheelImage, WheelPoint.x, WheelPoint.y);
    }

    // The third stage's winch stands in front of him: he is drawn here, in the well's place in
    // the drawing order, rather than where his own position would sort him.
    if (Working != 0 && grand != nullptr)
    {
        if (Stage == kWellThree)
        {
            for (const gc<Animation>& layer : grand->Layers)
            {
                if (layer)
                    layer->Draw(*g, static_cast<float>(grand->Bounds.x), static_cast<float>(grand->Bounds.y),
                                false);
            }
        }
        // His at-well drawing comes after the well's own parts and therefore covers them; in the
        // third stage it also covers the layers painted just before.
        if (Stage == kWellThree || Stage == kWellPump)
            grand->DrawAtWell(g);
    }

    // Painted last so that neither the well nor Grand hides it, and only while a trip here is
    // pending.
    if (grand != nullptr && grand->FindPendingAction(this) != nullptr)
    {
        const FPoint mark = Stage == kWellThree  ? kMarkStageThree
                            : Stage == kWellPump ? kMarkPump
                                                 : kMarkOther;
        DrawPicture(*g, IMAGE_MARK_GRAND, mark.x, mark.y);
    }
}
