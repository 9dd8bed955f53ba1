/*
 * A sheep keeps two full sets of animations, shorn and woolly, and changes look by copying the
 * stored sets and idle keys into directionSets and idleKeys. A meal starts woolTimer, Update
 * counts it and makes the sheep woolly once a wait point is free, and OnClick queues a job for the
 * girl that comes back through DoAction, once to start and once to finish. The woolly flag gates
 * clicks, hints and idle choices, so BecomeWoolly and BecomeShorn change it together with the
 * sets. The static helpers take a plain Animal so that other species can use them.
 */
#include "animals/Sheep.h"

#include "engine/core/MathHelpers.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/ObjectAction.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/Corral.h"
#include "homestead/Goods.h"
#include "platform/system/Random.h"

namespace
{

using namespace SpeciesFacings;

constexpr Completion kNoRef = Completion::NoReference;
constexpr Completion kMode1 = Completion::StandSizesMode1;

// The white sprites sit at offsets of their own and are completed without reference; the brown
// ones have none and are aligned on the shorn "stand" instead.
constexpr SpeciesSet kWhiteShornSets[] = {
    {u"stand", u"Stand", {{B}, {RB}, {R}, {RF}, {F}}},
    {u"walk", u"Walk", {{B, 0, 4}, {RB, 0, 4}, {R}, {RF, -2, 5}, {F, 0.5f, 6}}},
    {u"jump", u"Jump", {{B, 0, 4}, {RB, -5, 4}, {R, -5, 0}, {RF, -7, 5}, {F, 0.5f, 6}}},
    {u"blink", u"Blink", {{R}, {RF}, {F}}},
    {u"ears", u"Ears", {{RB}, {R}, {RF}, {F}}},
    {u"shake", u"Shake", {{RB, 3, 0}, {R}, {RF, 3, 0}, {F}}},
    {u"left_foot", u"LeftfootUp", {{RB}, {R}, {RF, 0, 1}}},
    {u"right_foot", u"RightfootUp", {{RB}, {R}, {RF, 0, 4}}},
    {u"nose", u"Nose", {{RB, 3, 0}, {RF, 2, 1}}},
    {u"turn", u"Turn", {{RB}}},
    {u"eat", u"Eat", {{RB, -2, 0}}},
    {u"drink", u"Eat", {{RB, -2, 0}}},
    {u"scream", u"Scream", {{RB}}},
};

// Apart from "stand", these rows ask for alignment, and BuildSet has sizes to align on only after
// an unaligned "stand" was built. "stand" must therefore stay the first row.
constexpr SpeciesSet kBrownShornSets[] = {
    {u"stand", u"Stand", {{B}, {RB}, {R}, {RF}, {F}}, kNoRef},
    {u"walk", u"Walk", {{B}, {RB}, {R}, {RF}, {F}}, kMode1},
    {u"jump", u"Jump", {{B}, {RB}, {R}, {RF}, {F}}, kMode1},
    {u"blink", u"Blink", {{R}, {RF}, {F}}, kMode1},
    {u"ears", u"Ears", {{RB}, {R}, {RF}, {F}}, kMode1},
    {u"shake", u"Shake", {{RB}, {R}, {RF}, {F}}, kMode1},
    {u"left_foot", u"LeftfootUp", {{RB}, {R}, {RF}}, kMode1},
    {u"right_foot", u"RightfootUp", {{RB}, {R}, {RF}}, kMode1},
    {u"nose", u"Nose", {{RB}, {RF}}, kMode1},
    {u"turn", u"Turn", {{RB}}, kMode1},
    {u"eat", u"Eat", {{RB}}, kMode1},
    {u"drink", u"Eat", {{RB}}, kMode1},
    {u"scream", u"Scream", {{RB}}, kMode1},
};

// The white woolly packs spell four of their names with a small s.
constexpr const char16_t* kWhiteWoollyOddStem = u"WhiteSheep\\WoolWhitesheep";

// FindData lowers the case of a name before the lookup, so the odd stem finds the same registry
// key as the table's own stem would; the difference shows only in the listed names.
constexpr SpeciesSet kWhiteWoollySets[] = {
    {u"stand", u"Stand", {{R}}},
    {u"walk", u"Walk", {{B, 0, 4}, {RB, 0, 4}, {R}, {RF, -2, 5}, {F, 0.5f, 6}}},
    {u"blink", u"Blink", {{R}}},
    {u"ears", u"Ears", {{R}}},
    {u"left_foot", u"LeftfootUp", {{R}}, kNoRef, {}, kWhiteWoollyOddStem},
    {u"nose", u"Nose", {{R}}, kNoRef, {}, kWhiteWoollyOddStem},
    {u"right_foot", u"RightFootUp", {{R}}, kNoRef, {}, kWhiteWoollyOddStem},
    {u"scream", u"Scream", {{R}}, kNoRef, {}, kWhiteWoollyOddStem},
};

// Even "stand" is aligned here, so it never supplies reference sizes itself. The table needs a
// builder that has already built the brown shorn table; with a fresh one BuildSet would complete
// these rows without any reference.
constexpr SpeciesSet kBrownWoollySets[] = {
    {u"stand", u"Stand", {{R}}, kMode1},
    {u"walk", u"Walk", {{B}, {RB}, {R}, {RF}, {F}}, kMode1},
    {u"blink", u"Blink", {{R}}, kMode1},
    {u"ears", u"Ears", {{R}}, kMode1},
    {u"left_foot", u"LeftfootUp", {{R}}, kMode1},
    {u"nose", u"Nose", {{R}}, kMode1},
    {u"right_foot", u"RightFootUp", {{R}}, kMode1},
    {u"scream", u"Scream", {{R}}, kMode1},
};

constexpr const char16_t* kShornIdleKeys[] = {u"blink",     u"ears",       u"shake",
                                              u"left_foot", u"right_foot", u"nose"};
// Four screams in ten: a woolly sheep mostly calls for the player.
constexpr const char16_t* kWoollyIdleKeys[] = {u"scream", u"scream", u"scream",    u"scream",     u"blink",
                                               u"ears",   u"shake",  u"left_foot", u"right_foot", u"nose"};

// The tables hold spans, which view the arrays above without owning them; both live as long as the
// program. The two empty braces are the turn-back keys and the action lists, which sheep do not
// use.
const SpeciesTable kWhiteShorn{u"WhiteSheep\\WhiteSheep", u"_", kWhiteShornSets, kShornIdleKeys, {}, {}};
const SpeciesTable kBrownShorn{u"BrownSheep\\BrownSheep", u"_", kBrownShornSets, kShornIdleKeys, {}, {}};
const SpeciesTable kWhiteWoolly{
    u"WhiteSheep\\WoolWhiteSheep", u"_", kWhiteWoollySets, kWoollyIdleKeys, {}, {}};
const SpeciesTable kBrownWoolly{
    u"BrownSheep\\WoolBrownSheep", u"_", kBrownWoollySets, kWoollyIdleKeys, {}, {}};

const String kStand(u"stand");
const String kScream(u"scream");

// Counted in updates. OnFed sets the timer to 1 and the test is "greater than", so the 200th count
// after a meal brings it to 201 and the wool may grow.
constexpr int kWoolTimerReady = 200;
constexpr int kHopsAfterShearing = 3;
constexpr int kWalkChance = 35;
constexpr int kWoollyIdleChance = 70;
constexpr int kHintWoollyWaits = 810;
constexpr int kHintWoolTaken = 820;
constexpr float kShearingY = -17.0f;
constexpr float kRingX = 70.0f;
constexpr float kRingY = -90.0f;
constexpr float kMarkX = -20.0f;
constexpr float kMarkY = 10.0f;
// Taken off girlOverlay once an update. Draw sets the overlay to 1 during shearing, so it lasts
// about 100 updates afterwards.
constexpr float kOverlayFade = 0.01f;
// The sheep-pen badge under a product ring, from the ring's corner.
constexpr float kBadgeX = -15.0f;
constexpr float kBadgeY = 30.0f;
constexpr float kRingStrokeInset = 2.0f;

// Indexed by facing, 0 to 7. The right-hand facings push the shadow 15 to the left and the
// left-hand ones mirror that: facing 2 gives (-15, 0), facing 6 gives (15, 0).
constexpr FPoint kShadowOffsets[kFacings] = {{0, 0}, {-15, -5}, {-15, 0}, {-15, -5},
                                             {0, 0}, {15, -5},  {15, 0},  {15, -5}};

} // namespace

const SpeciesTable& Sheep::ShornTable(bool brownLook)
{
    return brownLook ? kBrownShorn : kWhiteShorn;
}

const SpeciesTable& Sheep::WoollyTable(bool brownLook)
{
    return brownLook ? kBrownWoolly : kWhiteWoolly;
}

void Sheep::ListNames(std::vector<String>* out)
{
    for (const SpeciesTable* table : {&kWhiteShorn, &kWhiteWoolly, &kBrownShorn, &kBrownWoolly})
        ListSpeciesNames(*table, out);
}

// The order matters: BuildLooks leaves the woolly look installed, so it is stored first, and
// BecomeShorn can then install the shorn look that BuildLooks had put aside.
Sheep::Sheep(Level* level, Corral* pen, bool isBrown) : Animal(level, pen)
{
    MarkClass(ObjectClass::Sheep);
    brown = isBrown;
    if (brown)
        BuildBrownAnimations();
    else
        BuildWhiteAnimations();
    // The copied map points at the same DirectionSet objects, so the anchor correction made below
    // through directionSets also reaches the stored woolly look.
    woollySets = directionSets;
    woollyIdleKeys = idleKeys;

    Shadow = AsPicture(IMAGE_SHADOW_SHEEP);
    jumpStep = 1.25f;
    panicStep = 1.25f;
    waitIcon = IMAGE_SHEEP_STROKE;
    hopsInARow = true;
    eatLoops = 6;
    waterPoint = FPoint(225.0, 432.0);
    foodPoint = FPoint(182.0, 399.0);
    panExitOffset = FPoint(-25.0, 25.0);

    // Each look against its own "stand": the woolly one is installed now, the shorn one next.
    CorrectAnchors(this);
    // CorrectAnchors subtracts from the offsets on every call, so each look must pass through it
    // exactly once. Without this switch the woolly sets would be moved twice and the shorn ones
    // not at all.
    BecomeShorn();
    CorrectAnchors(this);
}

Sheep::~Sheep()
{
    woollyIdleKeys.Clear();
    shornIdleKeys.Clear();
    woollySets.clear();
    shornSets.clear();
}

// Without a level or game there is no registry to build from, and both looks stay empty.
void Sheep::BuildLooks(bool brownLooks)
{
    if (Owner == nullptr || Owner->game == nullptr)
        return;
    // One builder for both looks: the brown woolly look aligns on the shorn "stand".
    SpeciesBuilder builder(this, Owner->game->animationRegistry);
    builder.Build(ShornTable(brownLooks));
    shornSets = directionSets;
    shornIdleKeys = idleKeys;
    // Build adds to what is already there. Without clearing, shorn-only keys such as "jump" and
    // "eat" would stay in the woolly look, and its idle keys would be the 6 shorn ones followed by
    // its own 10.
    directionSets.clear();
    idleKeys.Clear();
    builder.Build(WoollyTable(brownLooks));
}

void Sheep::BuildWhiteAnimations()
{
    BuildLooks(false);
}

void Sheep::BuildBrownAnimations()
{
    BuildLooks(true);
}

// The threshold is 1, so each meal resets the counter and starts the wool timer from 1 again, even
// if it was already running.
void Sheep::OnFed()
{
    ++fedCount;
    if (fedCount >= 1)
    {
        fedCount = 0;
        woolTimer = 1;
    }
}

// The end-of-day check comes before Animal::Update so that the base class already works with the
// shorn look. The steps after it use the position and facing that the base update leaves.
void Sheep::Update()
{
    Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr;
    // A finished day takes the waiting wool away.
    if (Owner != nullptr && Owner->GoalsMet && woolly)
    {
        patienceRing = gc<ProgressRing>();
        shearingStep = 0;
        BecomeShorn();
        hopCount = kHopsAfterShearing;
    }

    Animal::Update();

    if (girl != nullptr)
    {
        // The sheep may have moved since the click, so a job still waiting gets its meeting point
        // recomputed on each update.
        if (ObjectAction* pending = girl->FindPendingAction(this))
            GetShearingAction(pending);
    }

    if (woolTimer > 0)
    {
        ++woolTimer;
        // Taking a point has a side effect, so it is tried only once the time is up. If none is
        // free the timer keeps counting and the sheep tries again on the next update, staying
        // shorn meanwhile.
        if (woolTimer > kWoolTimerReady && TakeFreeWaitPoint(this))
        {
            woolTimer = -1;
            BecomeWoolly();
        }
    }

    // HoldWaitPoint also keeps the point reserved and sends a strayed sheep back, so it must run
    // on every update of a live woolly sheep. Keep it ahead of the facing and hint tests, which
    // could otherwise skip it.
    if (woolly && !Dead && HoldWaitPoint(this) && facing == kFacingRight && hints != nullptr)
        hints->ShowHint(kHintWoollyWaits);

    if (girl != nullptr && girl->CountActions(this) > 0)
        StopFacingRight(this);
    // Held on the first frame of "stand" while pointed at or waited for.
    if (Hovered || (girl != nullptr && girl->CountPendingActions(this) > 0))
    {
        Target = PointF(RoundHalfUp(Position.x), RoundHalfUp(Position.y));
        moveMode = 0;
        PlayAnimation(kStand);
    }
    // The value goes on falling below 0 when nobody shears; Draw only asks whether it is above 0.
    girlOverlay -= kOverlayFade;
    UpdateRect();
}

// The flag is set before SetDirection, which reads it to turn a standing sheep to the right, and
// the sets are swapped before "stand" is played so that the new look is in place. The caller must
// have taken a wait point first, as Update and CanRejoinCorral do.
void Sheep::BecomeWoolly()
{
    woolly = true;
    hasNeeds = false;
    directionSets = woollySets;
    idleKeys = woollyIdleKeys;
    Target = Position;
    PlayAnimation(kStand);
    Direction = kFacingRight;
    waitIcon = IMAGE_WOOLSHEEP_STROKE;
    SetDirection(kFacingRight);
    patienceRing = gc<ProgressRing>(
        new ProgressRing(AsPicture(IMAGE_ICON_BASE), AsPicture(IMAGE_ICON_MASK), 0.0f, 0.0f));
    patienceRing->SetDuration(GetWaitDelay(), Owner != nullptr ? Owner->ProductTime : 0);
}

// The wait point is not given back here; it merely stops being renewed, since Update calls
// HoldWaitPoint only while woolly. Resetting shearingStep and hopCount is left to the callers.
void Sheep::BecomeShorn()
{
    woolly = false;
    hasNeeds = true;
    directionSets = shornSets;
    idleKeys = shornIdleKeys;
    PlayAnimation(kStand);
    waitIcon = IMAGE_SHEEP_STROKE;
    patienceRing = gc<ProgressRing>();
}

// The girl's spot is 17 above the sheep's own position: a sheep at (300, 400) calls her to (300,
// 383).
void Sheep::GetShearingAction(ObjectAction* out)
{
    out->x = Position.x;
    out->y = Position.y + kShearingY;
    out->target = this;
    out->action = 1;
}

// A second click while a job is pending is ignored, so one sheep cannot fill the girl's queue. The
// sheep is stopped first, so the spot handed over is where it will be standing.
void Sheep::OnClick()
{
    Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    if (!woolly || girl == nullptr || girl->CountPendingActions(this) >= 1)
        return;
    moveMode = 0;
    Target = Position;
    PlayAnimation(kStand);
    ObjectAction action;
    GetShearingAction(&action);
    girl->AddAction(this, 1, action.x, action.y);
}

// woolly stays true between the two calls and shearingStep tells them apart. If Update ends the
// day in between, it clears both, and the second call returns -1 without giving any wool.
int Sheep::DoAction(int action)
{
    Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    if (action != 1 || !woolly || girl == nullptr)
        return -1;
    HintManager* hints = Owner->Hints();
    if (shearingStep == 0)
    {
        // One free hand takes the one wool a shearing gives.
        if (girl->GetLeftHandItem() && girl->GetRightHandItem())
        {
            girl->PlayNono();
            return -1;
        }
        girl->StartShearing(brown);
        if (hints != nullptr)
            hints->CloseHint(kHintWoollyWaits);
        patienceRing = gc<ProgressRing>();
        shearingStep = 1;
        return 0;
    }
    // The look changes before the wool is handed over, and the hop count makes the next three idle
    // choices of the shorn sheep return 0.
    shearingStep = 0;
    BecomeShorn();
    hopCount = kHopsAfterShearing;
    if (brown)
        girl->PickUp(gc<HandObject>(new BrownWool(Owner)));
    else
        girl->PickUp(gc<HandObject>(new Wool(Owner)));
    if (hints != nullptr)
        hints->ShowHint(kHintWoolTaken);
    return -1;
}

// A shorn sheep first uses up its hops, then a draw of 34 gives 1 and a draw of 35 gives 2. A
// woolly one gets -1 unless it is undisturbed on its wait point, and even then only a draw of 70
// or more gives 2.
int Sheep::ChooseIdleAction()
{
    if (!woolly)
    {
        if (hopCount > 0)
        {
            --hopCount;
            return 0;
        }
        return RandomInt(0, 100) < kWalkChance ? 1 : 2;
    }
    Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    if (Hovered || shearingStep > 0 || (girl != nullptr && girl->CountPendingActions(this) > 0))
        return -1;
    if (corral == nullptr || waitPointIndex < 0 || waitPointIndex >= corral->waitPoints.Count())
        return -1;
    const Corral::WaitPoint& point = corral->waitPoints[waitPointIndex];
    // Exact comparison is meant: HoldWaitPoint uses the same test and keeps the sheep walking
    // until both coordinates match.
    if (Position.x != static_cast<float>(point.x) || Position.y != static_cast<float>(point.y))
        return -1;
    return RandomInt(0, 100) >= kWoollyIdleChance ? 2 : -1;
}

// The sound is tied to the key here, so a scream is heard whichever caller starts the animation.
bool Sheep::PlayAnimation(const String& key)
{
    if (key == kScream && Owner != nullptr && Owner->game != nullptr)
        Owner->game->PlaySharedSound(SOUND_SHEEP_SCREAM, false, nullptr);
    return Animal::PlayAnimation(key);
}

// The shadow is looked up by facing, so it has to be set after the base class has handled the new
// direction.
void Sheep::SetDirection(int dir)
{
    if (woolly && dir == kDirectionStanding)
        facing = kFacingRight;
    Animal::SetDirection(dir);
    SetShadowByFacing(this, kShadowOffsets);
}

// A returning woolly sheep goes through BecomeWoolly again, which gives it a new patience ring.
// When no point is free it keeps its state and the answer is false.
bool Sheep::CanRejoinCorral()
{
    if (!woolly)
        return true;
    if (!TakeFreeWaitPoint(this))
        return false;
    BecomeWoolly();
    return true;
}

bool Sheep::HoldWaitPoint(Animal* animal)
{
    Corral* pen = animal->corral;
    if (pen == nullptr || animal->waitPointIndex < 0 || animal->waitPointIndex >= pen->waitPoints.Count())
        return false;
    Corral::WaitPoint& point = pen->waitPoints[animal->waitPointIndex];
    // Renewed before the position is checked, so the point stays reserved while the animal is
    // still walking back to it.
    point.freeTicks = 0;
    const float px = static_cast<float>(point.x);
    const float py = static_cast<float>(point.y);
    if ((animal->Position.x != px || animal->Position.y != py) && !animal->leaving)
    {
        animal->Step = animal->walkStep;
        animal->moveMode = 1;
        animal->MoveTo(px, py);
        return false;
    }
    return true;
}

// On failure waitPointIndex is overwritten with the negative result, so any earlier point is
// forgotten. Without a corral the index is left alone.
bool Sheep::TakeFreeWaitPoint(Animal* animal)
{
    if (animal->corral == nullptr)
        return false;
    animal->waitPointIndex = animal->corral->TakeFreeWaitPoint();
    return animal->waitPointIndex >= 0;
}

void Sheep::StopFacingRight(Animal* animal)
{
    animal->Target = PointF(RoundHalfUp(animal->Position.x), RoundHalfUp(animal->Position.y));
    animal->idleActionRunning = 0;
    animal->Direction = kFacingRight;
    animal->facing = kFacingRight;
}

// A facing outside the table leaves the previous offset in place.
void Sheep::SetShadowByFacing(Animal* animal, const FPoint (&offsets)[kFacings])
{
    if (animal->facing >= 0 && animal->facing < kFacings)
        animal->ShadowOffset = offsets[animal->facing];
}

// The qualified call goes straight to the base test. A plain animal->HitTest would be dispatched
// to Sheep::HitTest, which calls this method, and would never end.
bool Sheep::HitTestWhileReady(Animal* animal, bool ready, float x, float y)
{
    return ready && animal->Animal::HitTest(x, y);
}

bool Sheep::HitTest(float x, float y)
{
    return HitTestWhileReady(this, woolly, x, y);
}

void Sheep::DrawProductRing(Animal* animal, Graphics* g, float rx, float ry, Vesk::Image* icon)
{
    ProgressRing* ring = animal->patienceRing.Get();
    if (ring == nullptr || g == nullptr)
        return;
    // The rectangle is moved first because the click object, the ring and the queued marker all
    // take their place from it. The stroke and badge are drawn before the ring, so they lie
    // beneath it.
    ring->rect.x = rx;
    ring->rect.y = ry;
    if (animal->Hovered)
    {
        if (Vesk::MemoryImage* stroke = AsPicture(IMAGE_ICON_STROKE))
            DrawImageAt(*g, stroke, rx - kRingStrokeInset, ry - kRingStrokeInset);
    }
    if (animal->Owner != nullptr)
        animal->Owner->ClickObjects.Add(ClickObject(animal, ring->rect, ring->angle));
    if (Vesk::MemoryImage* badge = AsPicture(IMAGE_ICON_SHEEP))
        DrawImageAt(*g, badge, rx + kBadgeX, ry + kBadgeY);
    ring->Draw(*g, false);
    if (Vesk::MemoryImage* picture = AsPicture(icon))
    {
        // Centred with the halves taken as whole pixels.
        const int cx = static_cast<int>(ring->rect.width) / 2 - picture->GetWidth() / 2;
        const int cy = static_cast<int>(ring->rect.height) / 2 - picture->GetHeight() / 2;
        DrawImageAt(*g, picture, rx + static_cast<float>(cx), ry + static_cast<float>(cy));
    }
    animal->DrawQueuedMarker(g, ring->rect);
}

// Position is the bottom centre of the frame: at (300, 400) with a height of 80 the girl's mark
// goes to (280, 330) and the ring to (370, 310). The hover stroke is drawn before the sheep and 2
// pixels up and left, so that only its rim shows.
void Sheep::Draw(Graphics* g)
{
    UpdateRect();
    if (g == nullptr)
        return;
    const float x = Position.x;
    const float y = Position.y;
    const float w = Current ? Current->GetFrameWidth() : 0.0f;
    const float h = Current ? Current->GetFrameHeight() : 0.0f;
    if (woolly && Hovered && currentKey == kStand && shearingStep == 0)
    {
        if (Vesk::MemoryImage* stroke = AsPicture(waitIcon))
            DrawImageAt(*g, stroke, x - w / 2.0f - 2.0f, y - h - 2.0f);
    }
    Animal::Draw(g);
    Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    if (girl != nullptr)
    {
        // Drawn after the sheep so that the girl's layers cover it. Setting the overlay to full on
        // each shearing frame means its countdown really begins when the shearing ends.
        if (shearingStep != 0)
        {
            girl->DrawWithLayers(g);
            girlOverlay = 1.0f;
        }
        else if (girlOverlay > 0.0f)
        {
            girl->DrawWithLayers(g);
        }
        if (girl->HasUnmarkedAction(this))
        {
            if (Vesk::MemoryImage* mark = AsPicture(IMAGE_MARK_GIRL))
                DrawImageAt(*g, mark, x + kMarkX, y - h + kMarkY);
        }
    }
    if (patienceRing)
        DrawProductRing(this, g, x + kRingX, y + kRingY, IMAGE_ICON_SCISSORS);
}
