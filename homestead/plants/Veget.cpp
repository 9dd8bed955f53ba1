// The plants of the planting places: growth by the level's phases, the three waits with their
// rings, the weeds, the eased growth frames, losing and withering, the girl's work points and
// work, the harvest, and the drawing of the plant, its ring and its water pool.
#include "homestead/plants/Veget.h"

#include "engine/animation/Animation.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "gameplay/ObjectAction.h"
#include "graphics/images/MemoryImage.h"
#include "homestead/FruitDefence.h"
#include "homestead/Goods.h"
#include "homestead/plants/PlantAnimation.h"
#include "homestead/plants/Vegetables.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr const char16_t* kWeedAnimation = u"Vegetables\\Weed animation";
constexpr const char* kLeftSprayPreset = "Data\\Particles\\left_spray.psi";
constexpr const char* kRightSprayPreset = "Data\\Particles\\right_spray.psi";

constexpr float kUpdateStep = 0.01f;
constexpr float kPreviewGrowthStep = 5.0f;
// Growth per update is unit / (phase seconds x 100) times the phase's factor.
constexpr float kUpdatesPerSecond = 100.0f;
// Each factor is the number of growth units its phase covers: 0 to 1.5, 1.5 to 2.5 and 2.5 to 3.
// Change a threshold below and its factor must change too, or the phase no longer lasts its
// seconds.
constexpr float kPhase1Factor = 1.5f;
constexpr float kPhase2Factor = 1.0f;
constexpr float kPhase3Factor = 0.5f;
// The thresholds, in growth units.
constexpr float kNeedsWaterAt = 1.5f;
constexpr float kNeedsHoeAt = 2.5f;
constexpr float kRipeAt = 3.0f;
// A phase shorter than this (a level file's 0 or less) counts as this: the growth divides by it.
constexpr int kShortestPhase = 1;

// The hints of the plants' waits, shown once the girl's first task (hint 30) has been shown.
constexpr int kHintFirstTask = 30;
constexpr int kHintWater = 40;
constexpr int kHintHoe = 50;
constexpr int kHintRipe = 55;
constexpr int kHintHarvestDone = 60;
constexpr int kHintRipePumpkin = 1750;

// Weeds: frame = counter / 250 while they grow, counter / 50 + 4 while they are hoed away.
constexpr int kWeedCap = 999;
// With the counter capped at 999 the growing weeds reach frame 999 / 250 = 3 at most, which keeps
// them off frame 4, where the hoeing frames begin.
constexpr int kWeedGrowDivisor = 250;
constexpr int kWeedHoeDivisor = 50;
constexpr int kWeedHoeFirstFrame = 4;
constexpr int kWeedHoeDelay = 50;
// Hoeing shows frames 4, 5 and 6; at 150 the formula would give frame 7, and DrawWeeds stops
// there.
constexpr int kWeedsGoneAt = 150;

// More frames than this: the growth frame follows the eased curve.
constexpr int kEasedFromFrames = 8;
constexpr int kEasedStageFloor = 2;
constexpr int kRegrowFloor = 4;
// Lost plants wither with the second animation from this first frame value on.
constexpr int kSecondWitherFrom = 4;
constexpr int kWitherUpdatesPerFrame = 10;

constexpr float kWaterDepth = -25.0f;
// The pool's time starts just above zero because zero means that there is no pool, and Update
// advances only a time above zero.
constexpr float kPoolStart = 0.00001f;
constexpr float kPoolStartScale = 0.2f;

// The wobble: angle = sin(15 t) x 0.125 x strength.
constexpr float kWobbleFrequency = 15.0f;
constexpr float kWobbleAngle = 0.125f;

// The work icons: cells of the seven-cell strip for water, hoe and picking.
constexpr int kIconCells = 7;
constexpr int kIconCellWater = 1;
constexpr int kIconCellHoe = 4;
constexpr int kIconCellRipe = 5;
constexpr float kWaterIconShift = -2.0f;
constexpr float kVegMarkDrop = 0.42f;
constexpr float kStrokeInset = 2.0f;
constexpr float kTreeWaterRingDrop = 20.0f;
constexpr float kLateRingRaise = -10.0f;
constexpr float kPendingMarkRaise = 0.66f;

constexpr int kPlaceHigherWater = 5;
constexpr float kPlace5WaterRaise = -15.0f;
constexpr float kPlace5HoeShift = 10.0f;

Vesk::MemoryImage* Picture(Vesk::Image* image)
{
    return dynamic_cast<Vesk::MemoryImage*>(image);
}

// Truncation toward zero of a value that may lie far outside int; out of range is held to it.
int TruncToInt(double v)
{
    // NaN would pass through the clamp unchanged, and casting it to int is undefined, so it is
    // answered first.
    if (std::isnan(v))
        return 0;
    v = std::clamp(v, -1.0e9, 1.0e9);
    return static_cast<int>(v);
}

// Gives a stopped spray, which UpdateSpray fires when the girl works on a tree. A plant without a
// game gets null, so every use of a spray tests it first.
gc<Ruv::ruvParticleSystem> LoadSpray(Level* owner, const char* preset)
{
    if (owner == nullptr || owner->game == nullptr)
        return gc<Ruv::ruvParticleSystem>();
    try
    {
        gc<Ruv::ruvParticleSystem> spray(new Ruv::ruvParticleSystem(preset, 0.0f));
        spray->Stop();
        return spray;
    }
    catch (int)
    {
        // The preset could not be read (reported already): the plant sprays nothing.
        return gc<Ruv::ruvParticleSystem>();
    }
}

} // namespace

Veget::Veget(Level* owner, float x, float y) : HandObject(owner, x, y)
{
    MarkClass(ObjectClass::Veget);
    // The random start, up to half a unit, makes plants set together reach their first wait at
    // different times. From 0.5 units only 1.0 of the 1.5 remain, two thirds of the first phase.
    growth = RandomFloat(0.0f, 0.5f * static_cast<float>(growthUnit));
    // This flag only decides whether DrawWeeds shows weeds; the wait for hoeing comes without them
    // too.
    hasWeeds = RandomInt(0, 1) == 1;
    ring = gc<ProgressRing>(new ProgressRing(Picture(IMAGE_ICON_BASE), Picture(IMAGE_ICON_MASK), 0.0f, 0.0f));
    weedAnimation = LoadLevelAnimation(owner, kWeedAnimation);
    leftSpray = LoadSpray(owner, kLeftSprayPreset);
    rightSpray = LoadSpray(owner, kRightSprayPreset);
}

Veget::~Veget()
{
    rightSpray = gc<Ruv::ruvParticleSystem>();
    leftSpray = gc<Ruv::ruvParticleSystem>();
    downAnimation2 = gc<Animation>();
    downAnimation1 = gc<Animation>();
    plantAnimation = gc<Animation>();
    weedAnimation = gc<Animation>();
    ring = gc<ProgressRing>();
}

// Turns a bare plant into one of its kind. It runs after the base constructor, so until then Kind,
// the animations and the price are not those of the kind.
void Veget::LoadKind(const VegetKindData& data)
{
    Kind = data.kind;
    offsets = data.offsets;
    plantAnimation = LoadLevelAnimation(Owner, data.growAnimation);
    downAnimation1 = LoadLevelAnimation(Owner, data.witherAnimation1);
    downAnimation2 = LoadLevelAnimation(Owner, data.witherAnimation2);
    // Layer 0 and Current have to be the same animation: UpdateFrames moves the frame of Current,
    // while the layer is what gets drawn. Wither swaps both together for the same reason.
    SetLayer(0, plantAnimation);
    Current = plantAnimation;
    // The kind's data holds the addresses of the picture variables, and they are read here, so the
    // pictures have to be loaded before a plant is made.
    ItemImage = data.item != nullptr ? *data.item : nullptr;
    for (int i = 0; i < kHandSprites; ++i)
        HandSprites[i] = data.handSprites[i] != nullptr ? *data.handSprites[i] : nullptr;
    for (int i = 0; i < kHandAnimations; ++i)
        HandOffsets[i] = FPoint(data.handOffsets[i][0], data.handOffsets[i][1]);
    if (Owner != nullptr && Owner->game != nullptr)
        Price = Owner->game->prices.GetPrice(data.priceKey);
    UpdateRect();
    Setup();
}

int Veget::RegrowFloor() const
{
    return kRegrowFloor;
}

int Veget::SecondWitherFrom() const
{
    return kSecondWitherFrom;
}

// ---- Level data ----

const PlantTiming* Veget::Timing() const
{
    // A null answer is normal, not an error: the getters below then use the default values of
    // PlantTiming.
    if (Owner == nullptr || !Owner->Data || !IsPlantKind(Kind))
        return nullptr;
    // The timing table runs pumpkin, cabbage, watermelon, melon, apple, peach, pear, plum: the
    // kinds' own order puts plum before peach.
    static constexpr const char16_t* kNames[] = {u"pumpkin", u"cabbage", u"watermelon", u"melon",
                                                 u"apple",   u"pear",    u"plum",       u"peach"};
    // The names stand in the order of Kind, and IsPlantKind above keeps the index in range. A new
    // kind needs its name at its own index here.
    int index = FindPlantTiming(kNames[Kind]);
    if (index < 0)
        return nullptr;
    return &Owner->Data->PlantTimings[index];
}

int Veget::GetPhase1Length() const
{
    const PlantTiming* t = Timing();
    // A level value of 0 becomes 1 second here, since UpdateStage divides by the length.
    return std::max(kShortestPhase, t != nullptr ? t->Phase1 : PlantTiming().Phase1);
}

int Veget::GetPhase2Length() const
{
    const PlantTiming* t = Timing();
    return std::max(kShortestPhase, t != nullptr ? t->Phase2 : PlantTiming().Phase2);
}

int Veget::GetPhase3Length() const
{
    const PlantTiming* t = Timing();
    return std::max(kShortestPhase, t != nullptr ? t->Phase3 : PlantTiming().Phase3);
}

int Veget::GetWaterDelay() const
{
    const PlantTiming* t = Timing();
    // The three delays go to the ring as they are; the minimum of 1 holds for the phases only.
    return t != nullptr ? t->WaterDelay : PlantTiming().WaterDelay;
}

int Veget::GetHoeDelay() const
{
    const PlantTiming* t = Timing();
    return t != nullptr ? t->HoeDelay : PlantTiming().HoeDelay;
}

int Veget::GetHandDelay() const
{
    const PlantTiming* t = Timing();
    return t != nullptr ? t->HandDelay : PlantTiming().HandDelay;
}

// ---- The level's state ----

bool Veget::InShopPreview() const
{
    return Owner != nullptr && Owner->ShopPreview;
}

bool Veget::GoalsMet() const
{
    return Owner != nullptr && Owner->GoalsMet;
}

bool Veget::OwnsItem(const char16_t* item) const
{
    return Owner != nullptr && HasItem(Owner->CurrentProgress(), item);
}

bool Veget::ClockRuns() const
{
    HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr;
    // While a hint is up the plants' clock stands still, except during the one hint named here.
    // Both growth and the waiting rings depend on it, so reading a hint costs the player no plant.
    return hints == nullptr || hints->CurrentId == -1 || hints->CurrentId == kHintPlantClockRuns;
}

Girl* Veget::TheGirl() const
{
    return Owner != nullptr ? Owner->Girl.Get() : nullptr;
}

bool Veget::IsGirlsTarget() const
{
    const Girl* girl = TheGirl();
    return girl != nullptr && girl->CurrentTarget == this;
}

// ---- Update ----

void Veget::Update()
{
    if (carried)
    {
        HandObject::Update();
        return;
    }
    // Read once, on the first update, because Kind is not yet set while the base constructor runs.
    // Later changes to the level's timings do not reach this plant's phases.
    if (!timingsLoaded)
    {
        phase1Length = GetPhase1Length();
        phase2Length = GetPhase2Length();
        phase3Length = GetPhase3Length();
        timingsLoaded = true;
    }
    // A trip the girl has not started yet always carries the point and code of the stage the
    // plant is in now.
    if (Girl* girl = TheGirl())
    {
        if (ObjectAction* pending = girl->FindPendingAction(this))
            GetWorkAction(pending);
    }

    // The particles are stepped before the goals test, so they keep moving when the rest of the
    // plant stands still.
    if (leftSpray)
        leftSpray->Update(kUpdateStep, false);
    if (rightSpray)
        rightSpray->Update(kUpdateStep, false);

    // Once the goals are met the plant freezes: no growth, no ring, no withering and no wobble.
    if (GoalsMet())
        return;

    LiveObject::Update();
    if (bitesLeft < 0)
        lost = true;
    // A lost plant skips the stages but still goes through UpdateFrames, which plays its
    // withering. For a living plant growth comes first, so a threshold it passes changes the stage
    // in the same update.
    if (!lost)
        UpdateStage();
    UpdateFrames();

    wobbleTime += kUpdateStep;
    // The wobble loses 0.01 per update, so a strength of 1 dies down in about 100 updates.
    wobble = std::max(0.0f, wobble - kUpdateStep);
    if (poolTime > 0.0f)
        poolTime += kUpdateStep;

    UpdateSpray();
}

void Veget::UpdateSpray()
{
    // The spray follows the girl's nozzle only on a tree being sprayed.
    FPoint nozzle(-100.0, -100.0);
    // A negative side picks the left spray and a positive one the right; 0 stays when nobody is
    // spraying this tree, and picks none.
    int side = 0;
    Girl* girl = TheGirl();
    if (isTree && stage == 6 && girl != nullptr)
        girl->GetSprayPoint(&nozzle, &side);
    gc<Ruv::ruvParticleSystem> selected = side < 0   ? leftSpray
                                          : side > 0 ? rightSpray
                                                     : gc<Ruv::ruvParticleSystem>();
    if (!selected)
    {
        // Stop ends the spray on the first update after the work, or when the girl gives no side.
        if (leftSpray)
            leftSpray->Stop();
        if (rightSpray)
            rightSpray->Stop();
        return;
    }
    const float x = static_cast<float>(nozzle.x);
    const float y = static_cast<float>(nozzle.y);
    // Fired only when it is not already running, so that it does not start afresh every update;
    // MoveTo then keeps it at the nozzle.
    if (!selected->IsRunning())
        selected->FireAt(x, y, 0.0f);
    selected->MoveTo(x, y, false);
}

// Stages 0, 1, 4 and 7 grow; 2, 5 and 8 wait for water, hoeing or spraying, and picking, with a
// ring running; 3 and 6 are the girl's work, during which neither growth nor a ring moves.
// UpdateFrames starts the waits, and DoAction moves the plant out of them.
void Veget::UpdateStage()
{
    const bool clock = ClockRuns();
    // The shop's preview homestead teaches nothing: its plants show no hints.
    HintManager* hints = Owner != nullptr && !InShopPreview() ? Owner->Hints() : nullptr;
    if (stage == 2 || stage == 5 || stage == 8)
    {
        if (hints != nullptr)
        {
            if (hints->IsShown(kHintFirstTask))
                hints->ShowHint(stage == 2 ? kHintWater : stage == 5 ? kHintHoe : kHintRipe);
            // The pumpkin's own hint is asked for after the general one and does not wait for the
            // first task's hint.
            if (stage == 8 && Kind == kVegetPumpkin)
                hints->ShowHint(kHintRipePumpkin);
        }
        // Nobody works in the preview, so the plant steps over the wait and the work at once: 2
        // becomes 4 and 5 becomes 7. A ripe plant stays at 8.
        if (InShopPreview() && stage != 8)
        {
            stage += 2;
        }
        else if (clock && ring)
        {
            ring->Update(true);
            // A full ring means that the girl came too late and the plant is lost. In the preview
            // a ripe plant's ring may fill without harm.
            if (ring->IsFull() && !InShopPreview())
            {
                // Her running work on it goes too: nothing is left to water, hoe or pick.
                if (Girl* girl = TheGirl())
                    girl->CancelActions(this);
                lost = true;
            }
        }
    }
    else if (stage != 3 && stage != 6 && clock)
    {
        // With a first phase of 20 seconds the step is unit / 2000 x 1.5, so 2000 updates add 1.5
        // units, exactly the way from 0 to the first wait. The preview adds a fixed 5 instead,
        // whatever the level's phases are.
        float step;
        if (InShopPreview())
            step = kPreviewGrowthStep;
        else if (stage < 3)
            step = static_cast<float>(growthUnit) / (static_cast<float>(phase1Length) * kUpdatesPerSecond) *
                   kPhase1Factor;
        else if (stage < 6)
            step = static_cast<float>(growthUnit) / (static_cast<float>(phase2Length) * kUpdatesPerSecond) *
                   kPhase2Factor;
        else
            step = static_cast<float>(growthUnit) / (static_cast<float>(phase3Length) * kUpdatesPerSecond) *
                   kPhase3Factor;
        growth += step;
    }
    // Called outside the clock's test, so weeds go on growing while a hint holds the ring still.
    UpdateWeeds();
}

void Veget::UpdateWeeds()
{
    if (stage == 5)
    {
        // The frame changes every 250 updates: frame 1 at 250, frame 3 at 750, and the cap then
        // holds it there.
        weedCounter = std::min(weedCounter + 1, kWeedCap);
        if (weedAnimation)
            weedAnimation->SetFrame(weedCounter / kWeedGrowDivisor);
    }
    else if (stage == 6)
    {
        // The weeds stay as they are for the first 50 updates of the work; from the 51st on the
        // counter runs, and the frame changes every 50 counts.
        --weedDelay;
        if (weedDelay < 0)
        {
            ++weedCounter;
            if (weedAnimation)
                weedAnimation->SetFrame(weedCounter / kWeedHoeDivisor + kWeedHoeFirstFrame);
        }
    }
}

// Spreads growth of 0 to 3 units evenly over the first half of the frames, since the second half
// holds the hover pictures. With 20 frames and u = 1.5: 9 x 1.5 / 3 = 4.5, so frame 4.
int Veget::LinearFrame(int frames, float u)
{
    return TruncToInt(static_cast<double>(static_cast<float>(frames / 2 - 1) * u / 3.0f));
}

// Covers the same range, but slowly at first and faster towards ripeness. With 20 frames and u =
// 1.5: 9 x (1 - sin 45°) = 2.6, so frame 2 where the linear curve gives 4; at u = 3 both give 9.
int Veget::EasedFrame(int frames, float u)
{
    const float top = static_cast<float>(frames / 2 - 1);
    return TruncToInt(static_cast<double>(top * (1.0f - std::sin((1.0f - u / 3.0f) * kPiF / 2.0f))));
}

void Veget::UpdateFrames()
{
    const float u = growth / static_cast<float>(growthUnit);
    const int plantFrames = plantAnimation ? plantAnimation->GetFrameCount() : 0;
    // Taken from the growing animation even when Current is a withering one, so the choice between
    // the two withering animations stays the same throughout the withering.
    const int firstFrame = LinearFrame(plantFrames, u);
    int f = firstFrame;
    const int currentFrames = Current ? Current->GetFrameCount() : 0;
    if (currentFrames > kEasedFromFrames)
    {
        f = EasedFrame(currentFrames, u);
        if (stage >= 2)
            f = std::max(f, kEasedStageFloor);
        // A regrowing tree starts again at 1 unit, where 20 frames would give frame 1; the floor
        // keeps it from shrinking back to a young plant.
        if (regrowing)
            f = std::max(f, RegrowFloor());
    }
    // Keeps the frame out of the hover half. Without an animation this gives -1, and the test at
    // the end then sets no frame.
    f = std::min(f, currentFrames / 2 - 1);

    // Has to come before the thresholds: Wither sets the stage to 0 while the growth stays high,
    // so the tests below would start a new wait for a dying plant.
    if (lost)
    {
        Wither(firstFrame);
        return;
    }

    const float unit = static_cast<float>(growthUnit);
    // Growth alone would hold true in every later update; the stage test lets each wait begin
    // once. The harvest of a regrowing plant therefore has to set back both growth and stage.
    if (growth >= kNeedsWaterAt * unit && stage < 2)
    {
        stage = 2;
        RestartRing(GetWaterDelay());
    }
    else if (growth >= kNeedsHoeAt * unit && stage < 5)
    {
        // The stone border keeps the weeds and the bugs out: no wait, no work.
        if (OwnsItem(u"defence"))
        {
            // Stage 7 is where hoeing would have ended, so the plant goes straight on with the
            // third phase.
            stage = 7;
        }
        else
        {
            stage = 5;
            RestartRing(GetHoeDelay());
            // A regrown plant still carries the count of its last hoeing; zero makes the new weeds
            // start from their first frame.
            weedCounter = 0;
        }
    }
    else if (growth >= kRipeAt * unit && stage < 8)
    {
        stage = 8;
        RestartRing(GetHandDelay());
    }
    if (Current && f >= 0)
        Current->SetFrame(f);
}

void Veget::RestartRing(int delay)
{
    if (!ring)
        return;
    // The ring is shared by the three waits, so the angle left by the previous one has to go
    // before the new duration is set.
    ring->angle = 0.0f;
    ring->SetDuration(delay, Owner != nullptr ? Owner->ProductTime : 0);
}

void Veget::Wither(int firstFrame)
{
    // Stage 0 takes the plant out of every wait, so it shows no ring and offers no work while it
    // withers.
    stage = 0;
    // A plant lost while small uses the first animation, a grown one the second: with the limit of
    // 4, frame 3 gives the first and frame 4 the second. Trees raise the limit to 5.
    gc<Animation> withering = firstFrame >= SecondWitherFrom() ? downAnimation2 : downAnimation1;
    // With nothing to play the plant is marked dead at once; otherwise it would stay on its place
    // as lost for good.
    if (!withering || withering->GetFrameCount() <= 0)
    {
        Dead = true;
        return;
    }
    // True on the first withering update only; later calls find the animation already in place and
    // just move its frame.
    if (Current.Get() != withering.Get())
    {
        ClearLayers();
        SetLayer(0, withering);
        Current = withering;
    }
    const int half = withering->GetFrameCount() / 2;
    // Each frame lasts 10 updates. An animation of 12 frames has 6 to play, so after 60 updates
    // frame becomes 6, the last picture, 5, is held and the plant is marked dead.
    int frame = lostFrame / kWitherUpdatesPerFrame;
    if (frame >= half)
    {
        withering->SetFrame(std::max(0, half - 1));
        Dead = true;
    }
    else
    {
        withering->SetFrame(frame);
    }
    ++lostFrame;
}

// ---- Work ----

void Veget::GetWorkAction(ObjectAction* action)
{
    if (action == nullptr)
        return;
    const float left = static_cast<float>(Bounds.x);
    const float top = static_cast<float>(Bounds.y);
    const float width = static_cast<float>(Bounds.width);
    const float height = static_cast<float>(Bounds.height);
    // The common work point lies 35% across and 60% down the bounds. Bounds of 100 x 100 at (100,
    // 200) give (135, 260); harvesting uses it unchanged, and an even place's watering, with zero
    // offsets, moves it to (122, 262).
    const float bx = left + 0.35f * width;
    const float by = top + 0.6f * height;
    const bool odd = OnOddPlace();
    float x = bx;
    float y = by;
    int code = 0;
    if (!lost && stage == 2)
    {
        code = kPlantWater;
        if (!odd)
        {
            x = bx + static_cast<float>(offsets.waterEven.x) - 13.0f;
            y = by + static_cast<float>(offsets.waterEven.y) + 2.0f;
        }
        else
        {
            x = left + 0.95f * width + static_cast<float>(offsets.waterOdd.x) - 10.0f;
            y = top + 0.5f * height + 8.0f + static_cast<float>(offsets.waterOdd.y);
            if (placeIndex == kPlaceHigherWater)
                y += kPlace5WaterRaise;
        }
    }
    else if (!lost && stage == 5)
    {
        code = kPlantHoe;
        if (!odd)
        {
            x = left - 5.0f + offsets.hoeEvenX;
            y = by + 5.0f + static_cast<float>(offsets.waterEven.y);
        }
        else
        {
            x = left + 0.7f * width + 20.0f;
            y = top + 0.9f * height - 10.0f;
            if (placeIndex == kPlaceHigherWater)
                x += kPlace5HoeShift;
        }
        // Trees add their own shift on top of the hoeing point, because there the girl sprays
        // instead of hoeing.
        if (isTree)
        {
            x += odd ? -10.0f : 20.0f;
            y += odd ? -10.0f : 30.0f;
        }
    }
    else if (!lost && stage == 8)
    {
        code = kPlantHarvest;
    }
    // The record is filled in every case. When no work waits the code is 0, so a pending trip does
    // not keep the code of a stage that has passed.
    action->x = x;
    action->y = y;
    action->target = this;
    action->action = code;
}

void Veget::OnClick()
{
    Girl* girl = TheGirl();
    // One trip for each plant at a time. A click between the waits still queues her; Update then
    // rewrites the trip until she sets out.
    if (carried || girl == nullptr || girl->CountPendingActions(this) > 0)
        return;
    ObjectAction action;
    GetWorkAction(&action);
    girl->AddAction(this, action.action, action.x, action.y);
}

// Uses up one bucket, looking in the left hand first; a second one stays in the right hand. False
// leaves both hands as they were.
bool Veget::TakeBucket(Girl& girl)
{
    if (gc<HandObject> left = girl.GetLeftHandItem(); dynamic_cast<Bucket*>(left.Get()) != nullptr)
    {
        girl.ReleaseLeftHandItem();
        return true;
    }
    if (gc<HandObject> right = girl.GetRightHandItem(); dynamic_cast<Bucket*>(right.Get()) != nullptr)
    {
        girl.ReleaseRightHandItem();
        return true;
    }
    return false;
}

// Watering and hoeing call this twice. The first call finds the waiting stage, starts the girl's
// work and returns 0; the second finds the work stage, moves on to the next growing stage and
// returns -1. A harvest is done in one call and returns 1; -1 also means that nothing was done.
int Veget::DoAction(int code)
{
    if (carried)
        return -1;
    switch (code)
    {
    case kPlantWater:
        if (stage == 2)
        {
            Girl* girl = TheGirl();
            // Without a bucket the stage stays 2, so the ring goes on running and the plant can
            // still be lost.
            if (girl == nullptr || !TakeBucket(*girl))
                return -1;
            if (HintManager* hints = Owner->Hints())
                hints->CloseHint(kHintWater);
            girl->StartWatering(OnOddPlace());
            // Stage 3 halts the ring and the growth until the second call makes it 4, and the
            // depth offset lasts just as long.
            stage = 3;
            DepthOffset = kWaterDepth;
            poolTime = kPoolStart;
            return 0;
        }
        ++stage;
        DepthOffset = 0.0f;
        return -1;
    case kPlantHoe:
        if (stage == 5)
        {
            // Where the player owns the automatic sprayer the girl does nothing for the tree;
            // ClickRing hides the ring in the same case.
            if (isTree && OwnsItem(u"fruitdefence"))
                return -1;
            if (HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr)
                hints->CloseHint(kHintHoe);
            Girl* girl = TheGirl();
            if (isTree)
            {
                if (girl != nullptr)
                    girl->StartSpraying(OnOddPlace());
            }
            else
            {
                if (girl != nullptr)
                    girl->StartHoeing(OnOddPlace());
                DepthOffset = kWaterDepth;
            }
            stage = 6;
            const int weedFrame = weedAnimation ? weedAnimation->frame : -1;
            // The counter changes its meaning here, from growing to being hoed away. Frame 3
            // starts at 0 and goes through frames 4 to 6; frame 1 starts at 100, at frame 6; frame
            // 0 starts at 150, so such small weeds vanish at once.
            if (weedFrame >= 0 && weedFrame <= 3)
                weedCounter = (3 - weedFrame) * 50;
            weedDelay = kWeedHoeDelay;
            return 0;
        }
        ++stage;
        DepthOffset = 0.0f;
        return -1;
    case kPlantHarvest: {
        if (Owner == nullptr)
            return -1;
        // A plant that no longer stands on one of the fruit places cannot be harvested.
        int place = -1;
        for (int i = 0; i < kFruitPlaces; ++i)
        {
            if (Owner->FruitPlaces[i].Get() == this)
                place = i;
        }
        if (place < 0)
            return -1;
        Girl* girl = TheGirl();
        // The girl gets a new plant of the same kind, marked as carried before she takes it, while
        // this one stays on its place to regrow or die.
        gc<Veget> harvest = MakePlant(Kind, Owner, 0.0f, 0.0f);
        if (!harvest || girl == nullptr)
            return -1;
        harvest->carried = true;
        if (!girl->PickUp(harvest))
            return -1;
        // Only a harvest she takes uses one up: a refused one leaves the plant as it was.
        --harvestsLeft;
        // A tree's 3 harvests go to 2 and 1, regrowing each time, and to 0, when it dies. Growth
        // restarts at 1 unit, half a unit short of the next watering, which takes a third of the
        // first phase.
        if (harvestsLeft > 0)
        {
            regrowing = true;
            stage = 0;
            growth = static_cast<float>(growthUnit);
            return 1;
        }
        Dead = true;
        if (HintManager* hints = Owner->Hints())
            hints->ShowHint(kHintHarvestDone);
        return 1;
    }
    default:
        return -1;
    }
}

// ---- Drawing ----

void Veget::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    if (carried)
    {
        HandObject::Draw(g);
        return;
    }
    // A ripe plant is no longer drawn once the level's final payout is done.
    if (stage == 8 && Owner != nullptr && Owner->EndPayOutDone)
        return;

    // At full strength the plant swings up to 0.125 radians, about 7 degrees, to each side.
    const float angle = std::sin(kWobbleFrequency * wobbleTime) * kWobbleAngle * wobble;
    // Turns the plant about its own position, together with what DrawPlant adds, such as weeds or
    // bugs. The ring, the marker and the sprays come after PopTransform and stay upright.
    g->PushTransform(Matrix::Transform2D(Vector3(Position.x, Position.y, 0.0f), Matrix::RotationZ(angle)) *
                     g->GetWorldTransform());
    DrawPlant(g);
    g->PopTransform();

    // A tree draws the automatic sprayer of its place itself, so that the sprayer and its spray
    // sort with the tree.
    if (isTree && Owner != nullptr && Owner->FruitDefence && Owner->FruitDefence->present)
        Owner->FruitDefence->DrawSpray(g, placeIndex);

    // ClickRing also moves the ring to its present place, so it has to run before DrawRing reads
    // the ring's rectangle.
    if (ClickRing() != nullptr)
        DrawRing(g);
    if (!IsGirlsTarget())
        DrawPendingMarker(g);

    if (leftSpray)
        leftSpray->Render(*g, 0.0f, 0.0f);
    if (rightSpray)
        rightSpray->Render(*g, 0.0f, 0.0f);
}

// Centres the ring on the plant's x and on the top edge of its bounds, then applies the kind's
// offset. A tree's water ring sits 20 lower, and the rings of the two later waits 10 higher.
FPoint Veget::RingPosition() const
{
    const float width = ring ? static_cast<float>(ring->rect.width) : 0.0f;
    const float height = ring ? static_cast<float>(ring->rect.height) : 0.0f;
    float x = Position.x - width / 2.0f + static_cast<float>(offsets.ring.x);
    float y = static_cast<float>(Bounds.y) - height / 2.0f + static_cast<float>(offsets.ring.y);
    if (isTree && stage == 2)
        y += kTreeWaterRingDrop;
    if (stage == 5 || stage == 8)
        y += kLateRingRaise;
    return FPoint(x, y);
}

// Null means that there is no ring to draw: no wait is running, the goals are met, it is the
// preview, or the sprayer looks after the tree.
ProgressRing* Veget::ClickRing()
{
    if (carried)
        return HandObject::ClickRing();
    if (!ring || InShopPreview() || !(stage == 2 || stage == 5 || stage == 8) || GoalsMet() ||
        (isTree && stage == 5 && OwnsItem(u"fruitdefence")))
        return nullptr;
    const FPoint at = RingPosition();
    ring->rect.x = static_cast<float>(at.x);
    ring->rect.y = static_cast<float>(at.y);
    return ring.Get();
}

void Veget::DrawRing(Graphics* g)
{
    if (!ring)
        return;
    const float fx = static_cast<float>(ring->rect.x);
    const float fy = static_cast<float>(ring->rect.y);
    // Drawn first and 2 pixels up and left, so that just the rim shows around the ring.
    if (Hovered)
    {
        if (Vesk::MemoryImage* stroke = Picture(IMAGE_ICON_STROKE))
            DrawImageAt(*g, stroke, fx - kStrokeInset, fy - kStrokeInset);
    }
    ring->Draw(*g, false);

    const float ringWidth = static_cast<float>(ring->rect.width);
    const float ringHeight = static_cast<float>(ring->rect.height);
    const float shift = stage == 2 ? kWaterIconShift : 0.0f;
    const float cx = fx + ringWidth * 0.5f;
    const float cy = fy + ringHeight * 0.5f;
    if (isTree && stage == 5)
    {
        if (Vesk::MemoryImage* spray = Picture(IMAGE_ICON_SPRAY))
            DrawImageAt(*g, spray, cx - static_cast<float>(spray->GetWidth()) * 0.5f,
                        cy - static_cast<float>(spray->GetHeight()) * 0.5f);
    }
    else if (Vesk::MemoryImage* icons = Picture(IMAGE_ICON_IN))
    {
        // The strip is cut by fractions of its width: the hoe's cell 4 starts at 4/7 and is 1/7
        // wide.
        const int cell = stage == 2 ? kIconCellWater : stage == 5 ? kIconCellHoe : kIconCellRipe;
        const float cellWidth = static_cast<float>(icons->GetWidth() / kIconCells);
        const float height = static_cast<float>(icons->GetHeight());
        const FRect dest(cx - cellWidth * 0.5f + shift, cy - height * 0.5f, cellWidth, height);
        const double share = 1.0 / kIconCells;
        DrawImagePart(*g, icons, dest, FRect(share * cell, 0.0, share, 1.0), Color::White);
    }
    if (Vesk::MemoryImage* veg = Picture(IMAGE_ICON_VEG))
        DrawImageAt(*g, veg, cx - static_cast<float>(veg->GetWidth()) * 0.5f + shift,
                    cy + ringHeight * kVegMarkDrop);
    DrawQueuedMarker(g, ring->rect);
}

void Veget::DrawPlant(Graphics* g)
{
    if (g == nullptr)
        return;
    // The highlight needs a second half of frames, so an animation of a single frame is drawn
    // plainly, as is a lost plant.
    if (!Hovered || !Current || Current->GetFrameCount() < 2 || lost)
    {
        LiveObject::Draw(g);
    }
    else
    {
        const int frame = Current->frame;
        // The hover picture of a frame lies half the animation further on: frame 4 of 20 has its
        // highlight at 14. hoverOnTop decides which of the two is drawn last and covers the other.
        const int highlight = frame + Current->GetFrameCount() / 2;
        if (hoverOnTop)
            LiveObject::Draw(g);
        Current->SetFrame(highlight);
        LiveObject::Draw(g);
        // The true frame has to come back before the plain picture is drawn and before other code
        // reads it.
        Current->SetFrame(frame);
        if (!hoverOnTop)
            LiveObject::Draw(g);
    }
    if (!InShopPreview() && !IsGirlsTarget())
        DrawWeeds(g);
}

void Veget::DrawWeeds(Graphics* g)
{
    if (g == nullptr || !weedAnimation || !hasWeeds || isTree)
        return;
    // Weeds show through the whole wait and then until the hoeing count reaches 150.
    if (!(stage == 5 || (stage == 6 && weedCounter < kWeedsGoneAt)))
        return;
    const float width = weedAnimation->GetFrameWidth();
    const float height = weedAnimation->GetFrameHeight();
    // Centred on the plant's x, with the lower edge 5 above its position before the kind's offset.
    const float x = Position.x - width / 2.0f + static_cast<float>(offsets.weeds.x);
    const float y = Position.y - height - 5.0f + static_cast<float>(offsets.weeds.y);
    const bool mirrored = placeIndex == 1 || placeIndex == 2 || placeIndex == 5;
    weedAnimation->mirror = mirrored ? 1.0f : 0.0f;
    weedAnimation->Draw(*g, x, y, false);
}

void Veget::DrawPendingMarker(Graphics* g)
{
    Girl* girl = TheGirl();
    Vesk::MemoryImage* mark = Picture(IMAGE_MARK_GIRL);
    if (g == nullptr || girl == nullptr || mark == nullptr || !girl->HasUnmarkedAction(this))
        return;
    const float left =
        static_cast<float>(Bounds.x + Bounds.width / 2.0) - static_cast<float>(mark->GetWidth()) / 2.0f;
    // A mark 50 high starts 33 above the middle of the bounds, so about two thirds of it lie over
    // that middle.
    const float top = static_cast<float>(Bounds.y + Bounds.height / 2.0) -
                      kPendingMarkRaise * static_cast<float>(mark->GetHeight());
    DrawImageAt(*g, mark, left, top);
}

// The pool lives for 2 seconds of poolTime: it spreads during the first and fades during the
// second.
void Veget::DrawWaterPool(Graphics* g)
{
    if (g == nullptr || poolTime == 0.0f)
        return;
    float scale = 1.0f;
    float a = 1.0f;
    if (poolTime < 1.0f)
    {
        // Eases from a fifth of the size to the full size: halfway, at 0.5, the sine is 0 and the
        // scale is 0.2 + 0.8 x 0.5 = 0.6.
        scale = kPoolStartScale +
                (1.0f - kPoolStartScale) * (std::sin(poolTime * kPiF - kPiF / 2.0f) + 1.0f) / 2.0f;
    }
    else
    {
        // At 1.5 this leaves 0.5, which the sine below turns into an opacity of about 0.71. Past 2
        // the time goes back to zero, which ends the pool and stops Update from counting.
        a = 2.0f - poolTime;
        if (a < 0.0f)
        {
            a = 0.0f;
            poolTime = 0.0f;
        }
    }
    const float opacity = a >= 1.0f ? 1.0f : a <= 0.0f ? 0.0f : std::sin(a * kPiF / 2.0f);
    Vesk::MemoryImage* pool = Picture(IMAGE_POOL);
    if (pool == nullptr)
        return;
    const float w = static_cast<float>(pool->GetWidth());
    const float h = static_cast<float>(pool->GetHeight());
    const float cx = Position.x;
    const float cy = Position.y - h / 2.0f;
    // The pool grows about its own centre, which stays half its full height above the plant's
    // position, so at full size its lower edge touches that position.
    const FRect dest(cx - w * scale / 2.0f, cy - h * scale / 2.0f, w * scale, h * scale);
    DrawImageRect(*g, pool, dest, Matrix::Identity, Color(1.0f, 1.0f, 1.0f, opacity));
}
