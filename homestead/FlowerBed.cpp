/*
 * Runs a bed of eight flowers through growth, thirst, watering, withering and replanting. The
 * bed's Update settles most state changes first, then gives each flower its watered flag and
 * updates it, and runs the thirst ring last, so a flower's new frame counts towards the state on
 * the next update. Flowers keep their own clocks for growth, swaying and life; the bed reads their
 * frames and deaths to choose its state. Clicks queue work with the girl, and DoAction carries it
 * out. Draw hands flowers and tab to the level's draw list, while DrawStatus and DrawFlash paint
 * directly.
 */
#include "homestead/FlowerBed.h"

#include "animals/Bee.h"
#include "engine/animation/Animation.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "gameplay/ObjectAction.h"
#include "gameplay/ResourcePicture.h"
#include "graphics/images/MemoryImage.h"
#include "homestead/Goods.h"
#include "homestead/plants/PlantAnimation.h"
#include "homestead/plants/VegetTab.h"

#include <algorithm>
#include <cmath>

namespace
{

// Clock time per update: 100 updates make one unit, in which the waits and frame times below are
// counted.
constexpr float kStep = 0.01f;
constexpr float kLongestFirstWait = 5.0f;
constexpr float kFrameTime = 2.0f;
// The preview's flowers grow four times as fast.
constexpr float kPreviewFrameTime = 0.5f;
constexpr float kBeeWaitLow = 1.5f;
constexpr float kBeeWaitHigh = 3.0f;
constexpr float kLandingHeight = 0.6f;
// Below half its life a withering flower shows its withering frames: 2 - 6 x life.
constexpr float kDownFromLife = 0.5f;
constexpr float kDownFrameBase = 2.0f;
constexpr float kDownFramePerLife = 6.0f;
constexpr float kSwayFrequency = 15.0f;
constexpr float kSwayAngle = 0.025f;

const char16_t* const kCamomile = u"Flowers\\camomile";
// Where the eight flowers stand from the bed's corner, in list order.
constexpr float kFlowerOffsets[kBedFlowers][2] = {{7, 2},  {27, 0},  {38, 12}, {19, 15},
                                                  {0, 15}, {38, 28}, {23, 33}, {6, 31}};

constexpr int kHintThirsty = 1910;
constexpr int kHintReplant = 1920;
constexpr float kMarkDx = 3.0f;
constexpr float kMarkDy = -20.0f;
constexpr float kTabDx = 23.0f;
constexpr float kUpperTabDx = 3.0f;
constexpr float kTabDy = 28.0f;
constexpr float kWorkDy = 20.0f;
constexpr float kPlantDx = 25.0f;
constexpr float kPlantDy = 45.0f;
constexpr float kRingDx = 3.0f;
constexpr int kIconCells = 7;
constexpr int kIconCellWater = 1;
constexpr float kIconShift = -2.0f;
constexpr float kVegMarkDrop = 0.42f;
constexpr float kStrokeInset = 2.0f;
// Just above 0, because a pool time of 0 means no pool: Update advances it and DrawFlash draws it
// only while it is positive.
constexpr float kPoolStart = 0.00001f;
constexpr float kPoolStartScale = 0.2f;
constexpr float kPoolDx = 20.0f;
constexpr float kPoolDy = 25.0f;

// NaN and infinity have no int value and become 0; the clamp to a billion either way keeps the
// cast within int's range.
int Trunc(float v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f));
}

} // namespace

// ---- Flower ----

Flower::Flower(Level* level, const String& name, float x, float y) : LiveObject(level, x, y)
{
    normalAnimation = LoadLevelAnimation(level, name.c_str());
    strokeAnimation = LoadLevelAnimation(level, (name + u"_stroke").c_str());
    downAnimation = LoadLevelAnimation(level, (name + u"Down").c_str());
    Current = normalAnimation;
    SetLayer(0, normalAnimation);
    Reset();
}

Flower::~Flower() = default;

// Undoes withering too, by making the growth animation Current again. It leaves watered alone,
// since the bed sets that flag before each of the flower's updates.
void Flower::Reset()
{
    Current = normalAnimation;
    SetLayer(0, normalAnimation);
    ResetTimer();
    swayTime = 0.0f;
    sway = 0.0f;
    // A negative clock is the first wait, during which the frame stays 0. Starting at -3 with 2
    // per frame, the bud (frame 3, at clock 6) comes after 9.
    growTime = -RandomFloat(0.0f, kLongestFirstWait);
    frameTime = Owner != nullptr && Owner->ShopPreview ? kPreviewFrameTime : kFrameTime;
    withering = false;
    life = 1.0f;
    if (Current)
        Current->SetFrame(0);
}

void Flower::ResetTimer()
{
    visitor = nullptr;
    waitTimer = RandomFloat(kBeeWaitLow, kBeeWaitHigh);
}

void Flower::GetLandingPoint(FPoint* out) const
{
    if (out == nullptr)
        return;
    // Without an animation the height is 0 and the landing point is the foot itself.
    const float height = Current ? Current->GetFrameHeight() : 0.0f;
    *out = FPoint(Position.x, Position.y - kLandingHeight * height);
}

// Only a life below 0.5 shows the withering frames, so a flower first keeps its growth look: a
// life of 1.5 lasts 150 updates, and about the last 50 of them look withered.
void Flower::Wither(bool quick)
{
    withering = true;
    life = quick ? RandomFloat(0.5f, 1.0f) : RandomFloat(1.0f, 2.0f);
}

int Flower::GrowthFrame() const
{
    return normalAnimation ? normalAnimation->frame : 0;
}

void Flower::Update()
{
    LiveObject::Update();
    // A bee that went home without its visit is forgotten.
    if (visitor != nullptr && visitor->IsIdle())
        ResetTimer();
    swayTime += kStep;
    sway = std::max(0.0f, sway - kStep);
    if (!withering)
    {
        waitTimer -= kStep;
    }
    else
    {
        life -= kStep;
        if (life < kDownFromLife && downAnimation)
        {
            // The swap happens once. From then on the growth animation keeps its last frame, which
            // GrowthFrame still reports.
            if (Current.Get() != downAnimation.Get())
            {
                Current = downAnimation;
                SetLayer(0, downAnimation);
            }
            // At life 0.2 the formula gives 0.8, so frame 0; at 0.1 it gives 1.4, so frame 1.
            // Frame 2 is reached only as life runs out, when Draw leaves the flower out.
            downAnimation->SetFrame(std::clamp(Trunc(kDownFrameBase - kDownFramePerLife * life), 0,
                                               std::max(0, downAnimation->GetFrameCount() - 1)));
        }
    }
    // Draw and IsDead compare life with exactly 0, so it has to stop there and not run below.
    life = std::max(0.0f, life);
    waitTimer = std::max(0.0f, waitTimer);

    growTime += kStep;
    const int frames = Current ? Current->GetFrameCount() : 0;
    // A growth clock of 7 at 2 per frame gives 3.5, so frame 3. Past the end the last frame holds.
    int frame = std::clamp(Trunc(growTime / frameTime), 0, std::max(0, frames - 1));
    if (!watered && frame >= kFlowerBudFrame)
    {
        // It waits at the bud with its clock somewhere inside that frame.
        frame = kFlowerBudFrame;
        // Drawn anew on each unwatered update, between 6 and 7.99 at 2 per frame, so after a
        // watering the flowers leave the bud at different moments.
        growTime = RandomFloat(0.0f, frameTime - kStep) + kFlowerBudFrame * frameTime;
    }
    // Only a fully open flower counts down towards a bee.
    if (frame < frames - 1)
        ResetTimer();
    // The withering frames are set from life above, so the frame from the growth clock goes only
    // to the growth animation.
    if (Current && Current.Get() == normalAnimation.Get())
        normalAnimation->SetFrame(frame);
    UpdateRect();
}

void Flower::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    // The swing reaches at most 0.025 radians at a sway of 1 and dies down as Update brings sway
    // to 0.
    const float angle = std::sin(kSwayFrequency * swayTime) * kSwayAngle * sway;
    g->PushTransform(Matrix::Transform2D(Vector3(Position.x, Position.y, 0.0f), Matrix::RotationZ(angle)) *
                     g->GetWorldTransform());
    if (life != 0.0f)
    {
        if (Hovered && !withering && strokeAnimation && normalAnimation && Current)
        {
            // The outline has to show the same growth frame as the flower, or the two shapes would
            // not match.
            strokeAnimation->SetFrame(normalAnimation->frame);
            const float w = Current->GetFrameWidth();
            const float h = Current->GetFrameHeight();
            strokeAnimation->Draw(*g, Position.x - w * Anchor.x - 1.0f, Position.y - h * Anchor.y - 1.0f,
                                  true);
        }
        LiveObject::Draw(g);
    }
    // The bee sitting on the flower sways with it.
    if (visitor != nullptr && visitor->onFlower)
        visitor->Draw(g);
    g->PopTransform();
}

// ---- FlowerBed ----

FlowerBed::FlowerBed(Level* level, float x, float y, bool upper) : LiveObject(level, x, y)
{
    Anchor = PointF(0.0f, 0.0f);
    for (const auto& offset : kFlowerOffsets)
        flowers.Add(gc<Flower*>(new Flower(level, kCamomile, x + offset[0], y + offset[1])));
    ring = gc<ProgressRing>(
        new ProgressRing(AsPicture(IMAGE_ICON_BASE), AsPicture(IMAGE_ICON_MASK), 0.0f, 0.0f));
    // The default delay serves when there is no level data or no timing is found for the flower.
    int waterDelay = PlantTiming().WaterDelay;
    if (level != nullptr && level->Data)
    {
        const int index = FindPlantTiming(u"flower");
        if (index >= 0)
            waterDelay = level->Data->PlantTimings[index].WaterDelay;
    }
    ring->SetDuration(waterDelay, level != nullptr ? level->ProductTime : 0);
    state = kBedPlanted;
    markPoint = FPoint(x + kMarkDx, y + kMarkDy);
    tab = gc<VegetTab>(new VegetTab(level, x + kTabDx + (upper ? kUpperTabDx : 0.0f), y + kTabDy));
    tab->SetKind(kVegetFlower);
    tab->placeIndex = upper ? kUpperFlowerPlace : kLowerFlowerPlace;
    tab->SetPlaceImage(tab->placeIndex);
    poolTime = 0.0f;
    replant = false;
    UpdateRect();
}

FlowerBed::~FlowerBed() = default;

Girl* FlowerBed::TheGirl() const
{
    return Owner != nullptr ? Owner->Girl.Get() : nullptr;
}

bool FlowerBed::InShopPreview() const
{
    return Owner != nullptr && Owner->ShopPreview;
}

bool FlowerBed::AllDead() const
{
    for (const gc<Flower*>& flower : flowers)
    {
        if (!flower->IsDead())
            return false;
    }
    return true;
}

// OnClick fills a new record here and Update refills the girl's pending one, so a queued job
// follows the bed's state. An action of 0 means the bed has no work; the target and position are
// set all the same.
void FlowerBed::GetGirlAction(ObjectAction* record)
{
    if (record == nullptr)
        return;
    record->target = this;
    record->x = static_cast<float>(Bounds.x);
    record->y = static_cast<float>(Bounds.y) + kWorkDy;
    record->action = 0;
    if (state == kBedThirsty)
    {
        record->action = kBedWater;
    }
    else if (state == kBedReplant)
    {
        record->action = kBedPlant;
        record->x = static_cast<float>(Bounds.x) + kPlantDx;
        record->y = static_cast<float>(Bounds.y) + kPlantDy;
    }
}

void FlowerBed::Update()
{
    Girl* girl = TheGirl();
    if (girl != nullptr)
    {
        if (ObjectAction* pending = girl->FindPendingAction(this))
            GetGirlAction(pending);
    }
    // Counts the flowers waiting at the bud frame, not the opened ones.
    int open = 0;
    for (const gc<Flower*>& flower : flowers)
    {
        if (flower->Current && flower->Current->frame == kFlowerBudFrame)
            ++open;
    }
    const bool allDead = AllDead();
    tab->Hovered = false;
    // Waits until every flower is dead. kBedPlanting is greater than kBedReplant, so a planting in
    // progress is not thrown back to the offer while the old flowers are still dead.
    if (allDead && ((replant && state <= kBedReplant) || state == kBedLost))
    {
        state = kBedReplant;
        tab->Hovered = Hovered;
        replant = true;
    }
    tab->Update();
    // Half of eight is 4, so the fifth flower at the bud makes the bed thirsty.
    if (open > flowers.Count() / 2 && state == kBedPlanted)
        state = kBedThirsty;

    if (flowers.Count() > 0)
        Bounds = flowers[0]->Bounds;
    for (const gc<Flower*>& flower : flowers)
    {
        // Set before the flower's own update, which reads it to decide whether to hold at the bud.
        flower->watered = state == kBedWatered || InShopPreview();
        flower->Update();
        flower->Hovered = Hovered;
        Bounds = FRect::Union(Bounds, flower->Bounds);
    }

    if (state == kBedThirsty)
    {
        HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr;
        if (hints != nullptr)
            hints->ShowHint(kHintThirsty);
        // Planting does not clear this flag, so Draw keeps listing the tab while the new flowers
        // grow, up to this point.
        replant = false;
        // The ring stands still while a hint is on screen.
        if (hints == nullptr || hints->CurrentId < 0)
        {
            ring->Update(true);
            if (ring->IsFull())
            {
                // A watering she still has queued would find a bed that no longer takes water.
                if (girl != nullptr)
                    girl->CancelActions(this);
                // The quick withering gives each flower a life of at most 1, so after about 100
                // updates all are dead and the test near the top offers replanting.
                state = kBedLost;
                for (const gc<Flower*>& flower : flowers)
                    flower->Wither(true);
                ring->angle = 0.0f;
            }
        }
    }
    else
    {
        // Outside thirst the angle is held at 0, so a new thirst does not begin with what an
        // earlier one had filled.
        ring->angle = 0.0f;
    }
    if (poolTime > 0.0f)
        poolTime += kStep;
}

void FlowerBed::OnClick()
{
    Girl* girl = TheGirl();
    // One job per bed at a time: further clicks do nothing while she has one pending.
    if (girl == nullptr || girl->CountPendingActions(this) >= 1)
        return;
    if (state == kBedReplant)
        tab->OnClick();
    // Outside thirst and replanting the action stays 0, which DoAction answers with -1.
    ObjectAction action;
    GetGirlAction(&action);
    girl->AddAction(this, action.action, action.x, action.y);
}

bool FlowerBed::TakeBucket()
{
    Girl* girl = TheGirl();
    if (girl == nullptr)
        return false;
    // The cast gives null for an empty hand or another item, so only a bucket is released, and one
    // at most per call.
    if (gc<HandObject> left = girl->GetLeftHandItem(); dynamic_cast<Bucket*>(left.Get()) != nullptr)
    {
        girl->ReleaseLeftHandItem();
        return true;
    }
    if (gc<HandObject> right = girl->GetRightHandItem(); dynamic_cast<Bucket*>(right.Get()) != nullptr)
    {
        girl->ReleaseRightHandItem();
        return true;
    }
    return false;
}

int FlowerBed::DoAction(int code)
{
    HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr;
    Girl* girl = TheGirl();
    switch (code)
    {
    case kBedWater:
        // The state is tested first because TakeBucket gives the bucket up: the other way round, a
        // bed that needs no water would cost her one. Success also means that girl is not null.
        if (state == kBedThirsty && TakeBucket())
        {
            girl->StartWatering(false);
            if (hints != nullptr)
                hints->CloseHint(kHintThirsty);
            state = kBedWatered;
            poolTime = kPoolStart;
            return 0;
        }
        return -1;
    case kBedPlant:
        if (state == kBedReplant)
        {
            if (girl != nullptr)
                girl->StartPlantingRight();
            if (hints != nullptr)
                hints->CloseHint(kHintReplant);
            // This tells her two calls apart: the next one finds kBedPlanting, passes this branch
            // by and restarts the flowers.
            state = kBedPlanting;
            poolTime = 0.0f;
            return 0;
        }
        // Her second call, once her planting is done: the flowers start over.
        for (const gc<Flower*>& flower : flowers)
            flower->Reset();
        state = kBedPlanted;
        tab->showTab = true;
        return -1;
    default:
        return -1;
    }
}

bool FlowerBed::HitTest(float x, float y)
{
    // A lost bed takes no clicks while it withers. A watered one whose flowers are all dead takes
    // none until its honey is gone and replant is set.
    if (state == kBedLost || (AllDead() && !replant))
        return false;
    return LiveObject::HitTest(x, y);
}

void FlowerBed::Draw(Graphics*)
{
    if (Owner == nullptr)
        return;
    // The bed on offer in the shop's preview pulses through its flowers, which the level draws.
    for (const gc<Flower*>& flower : flowers)
    {
        flower->Highlight = Highlight;
        Owner->DrawList.Add(gc<LiveObject*>(flower));
    }
    if (replant)
        Owner->DrawList.Add(gc<LiveObject*>(tab));
}

void FlowerBed::DrawStatus(Graphics* g)
{
    if (g == nullptr || (Owner != nullptr && Owner->GoalsMet))
        return;
    if (state == kBedThirsty && !InShopPreview())
    {
        const float ringWidth = static_cast<float>(ring->rect.width);
        const float ringHeight = static_cast<float>(ring->rect.height);
        // The ring is placed from the current bounds on each draw, before the click target and the
        // icons, which take their positions from it.
        ring->rect.x = Bounds.x + Bounds.width / 2.0 - ringWidth / 2.0f + kRingDx;
        ring->rect.y = Bounds.y - Bounds.height / 2.0;
        if (Owner != nullptr)
            Owner->ClickObjects.Add(ClickObject(this, ring->rect, ring->angle));
        const float rx = static_cast<float>(ring->rect.x);
        const float ry = static_cast<float>(ring->rect.y);
        if (Hovered)
        {
            if (Vesk::MemoryImage* stroke = AsPicture(IMAGE_ICON_STROKE))
                DrawImageAt(*g, stroke, rx - kStrokeInset, ry - kStrokeInset);
        }
        ring->Draw(*g, false);
        const float cx = rx + ringWidth * 0.5f;
        const float cy = ry + ringHeight * 0.5f;
        if (Vesk::MemoryImage* icons = AsPicture(IMAGE_ICON_IN))
        {
            // Whole-number division drops the remainder: a strip 290 wide would give cells of 41.
            const float cellWidth = static_cast<float>(icons->GetWidth() / kIconCells);
            const float height = static_cast<float>(icons->GetHeight());
            const FRect dest(cx - cellWidth * 0.5f + kIconShift, cy - height * 0.5f, cellWidth, height);
            // The source rectangle is in shares of the strip, so cell 1 runs from 1/7 to 2/7 of
            // its width.
            const double share = 1.0 / kIconCells;
            DrawImagePart(*g, icons, dest, FRect(share * kIconCellWater, 0.0, share, 1.0), Color::White);
        }
        if (Vesk::MemoryImage* veg = AsPicture(IMAGE_ICON_VEG))
            DrawImageAt(*g, veg, cx - static_cast<float>(veg->GetWidth() / 2) + kIconShift,
                        cy + ringHeight * kVegMarkDrop);
        DrawQueuedMarker(g, ring->rect);
    }
    Girl* girl = TheGirl();
    if (girl != nullptr && girl->HasUnmarkedAction(this))
    {
        if (Vesk::MemoryImage* mark = AsPicture(IMAGE_MARK_GIRL))
            DrawImageAt(*g, mark, static_cast<float>(markPoint.x), static_cast<float>(markPoint.y));
    }
}

bool FlowerBed::PoolLook(float t, float* scale, float* alpha)
{
    float s = 1.0f;
    float a = 1.0f;
    bool shown = true;
    if (t < 1.0f)
    {
        s = SmoothStep(kPoolStartScale, 1.0f, t);
    }
    else
    {
        // At t = 1.25 this is 0.75. At exactly 2 it is 0 and the pool still counts as shown; just
        // past 2 it is reported as over.
        a = 2.0f - t;
        if (a < 0.0f)
        {
            a = 0.0f;
            shown = false;
        }
    }
    if (scale != nullptr)
        *scale = s;
    if (alpha != nullptr)
        *alpha = InterpolateSine(0.0f, 1.0f, a);
    return shown;
}

void FlowerBed::DrawFlash(Graphics* g)
{
    if (g == nullptr || poolTime <= 0.0f)
        return;
    float scale = 1.0f;
    float alpha = 1.0f;
    // The pool's clock is ended here and not in Update, so it runs on until a draw finds the pool
    // faded.
    if (!PoolLook(poolTime, &scale, &alpha))
        poolTime = 0.0f;
    Vesk::MemoryImage* pool = AsPicture(IMAGE_POOL);
    if (pool == nullptr)
        return;
    const float w = static_cast<float>(pool->GetWidth());
    const float h = static_cast<float>(pool->GetHeight());
    const float cx = Position.x + kPoolDx;
    // At full size the picture's lower edge lies 25 below Position.y. Scaling keeps this centre,
    // so the pool spreads evenly around it.
    const float cy = Position.y + kPoolDy - h / 2.0f;
    DrawImageRect(*g, pool, FRect(cx - w * scale / 2.0f, cy - h * scale / 2.0f, w * scale, h * scale),
                  Matrix::Identity, Color(1.0f, 1.0f, 1.0f, alpha));
}
