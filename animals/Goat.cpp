/*
 * Runs a goat's milk cycle over the common animal behaviour, borrowing the handling of wait
 * points, standing still, shadow and ring from Sheep's static helpers. OnFed starts the timer, and
 * Update counts it and calls OnMilkReady once a wait point has been taken. A click then queues the
 * girl, and DoAction is called twice, first to start the work and then to hand over the milk.
 * Whichever way the milk goes, by milking or by a finished day, OnMilkTaken restores the ordinary
 * state and the goat hops a few times.
 */
#include "animals/Goat.h"

#include "animals/Sheep.h"
#include "engine/core/MathHelpers.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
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
constexpr Completion kMode0 = Completion::StandSizesMode0;

// Both looks have the same keys and slots; the brown sprites sit at offsets of their own, the
// white ones are aligned on their "stand" instead, with a few mirrored frames moved left.
constexpr SpeciesSet kBrownSets[] = {
    {u"stand", u"Idle", {{B, 0, 0, RB}, {RB}, {R}, {RF}, {F}}},
    {u"walk", u"Walk", {{B}, {RB, 0, 2}, {R, 0, 1}, {RF, -4, 4}, {F, 0, 7}}},
    {u"panic", u"Panic", {{B}, {RB, -5, 0}, {R, -4, 0}, {RF, -8, 4}, {F, 0, 7}}},
    {u"ears", u"Ears", {{RB}, {R}, {RF}, {F}}},
    {u"rotate", u"Rotate", {{RB, 2, 0}, {R, -3, 0}, {RF, -2, 0}, {F, -5, 0}}},
    {u"rotate_blink", u"RotateBlink", {{RB, -2, 0}, {R, -4, 0}, {RF, -6, 0}, {F, -6, 0}}},
    {u"scream", u"Scream", {{RB, -5, 0}, {F}}},
    {u"blink", u"Blink", {{R}, {RF}}},
    {u"jump", u"Jump", {{RB}, {R}, {RF}}},
    {u"left_foot", u"LeftFootUp", {{RB}, {R, 0, 1}, {RF, -1, 0}}},
    {u"look", u"Look", {{RB, 4, 0}, {R, 3, 0}, {RF, 4, 0}}},
    {u"right_foot", u"RightFootUp", {{RB}, {R, 0, 2}, {RF, -1, 6}}},
    {u"turn", u"Turn", {{RB}}},
    {u"turn_hay", u"TurnClover", {{RB}}},
    {u"drink", u"Drink", {{RB}}},
    {u"eat_down", u"Eat", {{RB, -1, 0}}},
    {u"eat", u"EatClover", {{RB, -1, 0}}},
};

// The last group of a row is applied to mirrored facings, which the slots before it do not list:
// {LF, -2} moves the left-front frame 2 pixels to the left. "stand" has no reference because the
// other rows are aligned on it.
constexpr SpeciesSet kWhiteSets[] = {
    {u"stand", u"Idle", {{B, 0, 0, RB}, {RB}, {R}, {RF}, {F}}, kNoRef},
    {u"walk", u"Walk", {{B}, {RB}, {R}, {RF}, {F}}, kMode0},
    {u"panic", u"Panic", {{B}, {RB}, {R}, {RF}, {F}}, kMode0},
    {u"ears", u"Ears", {{RB}, {R}, {RF}, {F}}, kMode0},
    {u"rotate", u"Rotate", {{RB}, {R}, {RF}, {F}}, kMode0, {{LF, -2}, {L, -2}}},
    {u"rotate_blink", u"RotateBlink", {{RB}, {R}, {RF}, {F}}, kMode0, {{LF, -2}, {L, -2}}},
    {u"scream", u"Scream", {{RB}, {F}}, kMode0},
    {u"blink", u"Blink", {{R}, {RF}}, kMode0},
    {u"jump", u"Jump", {{RB}, {R}, {RF}}, kMode0},
    {u"left_foot", u"LeftFootUp", {{RB}, {R}, {RF}}, kMode0, {{LF, -2}}},
    {u"look", u"Look", {{RB}, {R}, {RF}}, kMode0, {{L, -2}}},
    {u"right_foot", u"RightFootUp", {{RB}, {R}, {RF}}, kMode0, {{LF, -2}}},
    {u"turn", u"Turn", {{RB}}, kMode0},
    {u"turn_hay", u"TurnClover", {{RB}}, kMode0},
    {u"drink", u"Drink", {{RB}}, kMode0},
    {u"eat_down", u"Eat", {{RB}}, kMode0},
    {u"eat", u"EatClover", {{RB}}, kMode0},
};

const SpeciesTable kWhiteTable{u"WhiteGoat\\WhiteGoat", u"_", kWhiteSets,
                               kGoatIdleKeys,           {},   kGoatActionLists};
const SpeciesTable kBrownTable{u"BrownGoat\\Goat", u"_", kBrownSets, kGoatIdleKeys, {}, kGoatActionLists};

const String kStand(u"stand");
const String kScream(u"scream");
const String kRotate(u"rotate");
const String kRotateBlink(u"rotate_blink");

// The timer starts at 1, so this is passed after 200 counted updates.
constexpr int kMilkTimerReady = 200;
// Used up one at a time by ChooseIdleAction: 3, 2 and 1 each give a hop, and at 0 the ordinary
// roll returns.
constexpr int kHopsAfterMilking = 3;
constexpr int kWalkChance = 20;
constexpr float kMilkingX = -15.0f;
constexpr float kMilkingY = 25.0f;
constexpr float kRingX = 80.0f;
constexpr float kRingY = -85.0f;
constexpr float kMarkX = -20.0f;
constexpr float kMarkY = 30.0f;

// Shadow offsets by facing: the goat's body reaches behind its feet.
constexpr FPoint kShadowOffsets[kFacings] = {{0, 0}, {-20, -10}, {-20, -5}, {-20, -10},
                                             {0, 0}, {20, -10},  {20, -5},  {20, -10}};

} // namespace

const SpeciesTable& Goat::WhiteTable()
{
    return kWhiteTable;
}

const SpeciesTable& Goat::BrownTable()
{
    return kBrownTable;
}

void Goat::ListNames(std::vector<String>* out)
{
    ListSpeciesNames(kWhiteTable, out);
    ListSpeciesNames(kBrownTable, out);
}

Goat::Goat(Level* level, Corral* pen, bool isBrown) : Animal(level, pen)
{
    MarkClass(ObjectClass::Goat);
    brown = isBrown;
    if (brown)
        BuildBrownAnimations();
    else
        BuildWhiteAnimations();

    Shadow = AsPicture(IMAGE_SHADOW_SHEEP);
    jumpStep = 1.25f;
    panicStep = 1.25f;
    waitIcon = IMAGE_GOAT_STROKE;
    hopsInARow = true;
    eatLoops = 6;
    waterPoint = FPoint(225.0, 432.0);
    foodPoint = FPoint(182.0, 399.0);
    panExitOffset = FPoint(-25.0, 25.0);

    CorrectAnchors(this);
}

void Goat::BuildWhiteAnimations()
{
    BuildSpeciesTable(this, kWhiteTable);
}

void Goat::BuildBrownAnimations()
{
    BuildSpeciesTable(this, kBrownTable);
}

void Goat::OnFed()
{
    ++fedCount;
    // One meal is enough, so the count is always back at zero here. Another meal during the
    // countdown starts it again from 1.
    if (fedCount >= 1)
    {
        fedCount = 0;
        milkTimer = 1;
    }
}

void Goat::Update()
{
    Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    // A finished day takes the waiting milk away.
    if (Owner != nullptr && Owner->GoalsMet && milkReady)
    {
        // Done before the base update, so that a full ring cannot send the goat off on a finished
        // day. Clearing the step as well makes the girl's second DoAction end without milk.
        patienceRing = gc<ProgressRing>();
        milkingStep = 0;
        OnMilkTaken();
        idleWait = -1;
        hopCount = kHopsAfterMilking;
    }

    Animal::Update();

    // A goat never stands facing straight back.
    if (currentKey == kStand && facing == kFacingBack)
    {
        facing = kFacingRightBack;
        PlayAnimation(kStand);
    }

    // The girl walks to where the goat stands now.
    if (girl != nullptr)
    {
        // A job not yet begun gets its place written anew on each update, since the goat may still
        // be walking to its wait point.
        if (ObjectAction* pending = girl->FindPendingAction(this))
            GetMilkingAction(pending);
    }

    if (milkTimer > 0)
    {
        ++milkTimer;
        // The order of the two tests matters: taking a wait point reserves it, so it must not be
        // tried before the time is up. If none is free, the timer keeps its value above 200 and
        // the next update tries again.
        if (milkTimer > kMilkTimerReady && Sheep::TakeFreeWaitPoint(this))
        {
            milkTimer = -1;
            OnMilkReady();
        }
    }

    // Follows the timer, so a goat that has just become ready claims its point in the same update.
    if (milkReady)
        Sheep::HoldWaitPoint(this);

    // These stops come after HoldWaitPoint so that they have the last word over the walk it may
    // order.
    if (girl != nullptr && girl->CountActions(this) > 0)
        Sheep::StopFacingRight(this);
    if (Hovered || (girl != nullptr && girl->CountPendingActions(this) > 0))
    {
        Sheep::StopFacingRight(this);
        PlayAnimation(kStand);
    }
    UpdateRect();
}

// Also called for a goat that comes back with its milk, so it must bear being run twice. The
// caller has to have taken a wait point before.
void Goat::OnMilkReady()
{
    Target = Position;
    milkReady = true;
    hasNeeds = false;
    moveMode = 0;
    PlayAnimation(kStand);
    Direction = kFacingRight;
    facing = kFacingRight;
    SetDirection(kFacingRight);
    patienceRing = gc<ProgressRing>(
        new ProgressRing(AsPicture(IMAGE_ICON_BASE), AsPicture(IMAGE_ICON_MASK), 0.0f, 0.0f));
    patienceRing->SetDuration(GetWaitDelay(), Owner != nullptr ? Owner->ProductTime : 0);
    // Added once at most, because OnMilkTaken removes a single entry. A second one would leave the
    // goat calling after the milk is gone.
    if (!idleKeys.Contains(kScream))
        idleKeys.Add(kScream);
}

void Goat::OnMilkTaken()
{
    milkReady = false;
    hasNeeds = true;
    idleKeys.Remove(kScream);
}

void Goat::GetMilkingAction(ObjectAction* out)
{
    out->x = Position.x + kMilkingX;
    out->y = Position.y + kMilkingY;
    out->target = this;
    out->action = 1;
}

void Goat::OnClick()
{
    Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    // Refuses a second job while one is pending, so several clicks send the girl once.
    if (!milkReady || girl == nullptr || girl->CountPendingActions(this) >= 1)
        return;
    Target = Position;
    moveMode = 0;
    PlayAnimation(kStand);
    ObjectAction action;
    // Filled by the same method that Update uses, so the first place and the later corrections
    // agree. A goat at (200, 300) is milked from (185, 325).
    GetMilkingAction(&action);
    girl->AddAction(this, 1, action.x, action.y);
}

int Goat::DoAction(int action)
{
    Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    if (action != 1 || !milkReady || girl == nullptr)
        return -1;
    if (milkingStep == 0)
    {
        const bool left = static_cast<bool>(girl->GetLeftHandItem());
        const bool right = static_cast<bool>(girl->GetRightHandItem());
        // A white goat gives two milks, so it needs both hands free.
        const bool refuse = brown ? (left && right) : (left || right);
        if (refuse)
        {
            girl->PlayNono();
            return -1;
        }
        // Without the ring the goat can no longer lose patience during the work. The milk stays
        // marked as ready until the second call, which depends on that flag.
        patienceRing = gc<ProgressRing>();
        girl->StartHandWork();
        milkingStep = 1;
        return 0;
    }
    OnMilkTaken();
    milkingStep = 0;
    girl->PickUp(gc<HandObject>(new GoatMilk(Owner, 0.0f, 0.0f)));
    if (!brown)
        girl->PickUp(gc<HandObject>(new GoatMilk(Owner, 0.0f, 0.0f)));
    // Clears the idle wait along with setting the hops, the same pair of values that Update sets
    // when a finished day takes the milk.
    idleWait = -1;
    hopCount = kHopsAfterMilking;
    return -1;
}

int Goat::ChooseIdleAction()
{
    if (hopCount > 0)
    {
        --hopCount;
        return 0;
    }
    // Rolls 0 to 19 give a walk, and 20 or more an idle key.
    return RandomInt(0, 100) < kWalkChance ? 1 : 2;
}

bool Goat::PlayAnimation(const String& key)
{
    // A goat with milk also calls when it merely turns its head, so it is heard more often
    // although "scream" is in its list only once.
    if (key == kScream || (milkReady && (key == kRotate || key == kRotateBlink)))
    {
        if (Owner != nullptr && Owner->game != nullptr)
            Owner->game->PlaySharedSound(SOUND_GOAT_SCREAM, false, nullptr);
    }
    return Animal::PlayAnimation(key);
}

void Goat::SetDirection(int dir)
{
    if (milkReady && dir == kDirectionStanding)
        facing = kFacingRight;
    Animal::SetDirection(dir);
    // Comes after the base call, because the offset is picked by the facing that results from it.
    Sheep::SetShadowByFacing(this, kShadowOffsets);
}

bool Goat::CanRejoinCorral()
{
    if (!milkReady)
        return true;
    // Asked only for a goat with milk. When no point is free it stays away with its milk kept, and
    // a later call may succeed. Otherwise the wait begins anew with a full delay.
    if (!Sheep::TakeFreeWaitPoint(this))
        return false;
    OnMilkReady();
    return true;
}

bool Goat::HitTest(float x, float y)
{
    return Sheep::HitTestWhileReady(this, milkReady, x, y);
}

void Goat::Draw(Graphics* g)
{
    UpdateRect();
    // Chosen on each draw, since the milk can come and go between two frames.
    waitIcon = milkReady ? IMAGE_GOAT_MILK_STROKE : IMAGE_GOAT_STROKE;
    const float x = Position.x;
    const float y = Position.y;
    const float w = Current ? Current->GetFrameWidth() : 0.0f;
    const float h = Current ? Current->GetFrameHeight() : 0.0f;
    if (g == nullptr)
        return;
    if (milkReady && Hovered && currentKey == kStand && milkingStep == 0)
    {
        if (Vesk::MemoryImage* stroke = AsPicture(waitIcon))
            DrawImageAt(*g, stroke, x - w / 2.0f - 2.0f, y - h - 2.0f);
    }
    Animal::Draw(g);
    Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    if (girl != nullptr && girl->HasUnmarkedAction(this))
    {
        if (Vesk::MemoryImage* mark = AsPicture(IMAGE_MARK_GIRL))
            DrawImageAt(*g, mark, x + kMarkX, y - h + kMarkY);
    }
    // Drawn last so that the ring lies over the goat and the girl's mark. For a goat at (200, 300)
    // it starts at (280, 215).
    if (patienceRing)
        Sheep::DrawProductRing(this, g, x + kRingX, y + kRingY, IMAGE_ICON_UDDER);
}
