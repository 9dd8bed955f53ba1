/*
 * Runs a cow's milk cycle on top of the common animal behaviour. A feeding starts a timer, and
 * Update counts it up until a wait point of the enclosure can be taken. The cow then becomes
 * ready, walks to that point and waits under a ring. A click queues the job with the girl, who
 * works it through two calls of DoAction, the second of which hands over the milk. The flag
 * milkReady gates clicking, hit testing and the walk to the wait point, while milkingStep tells
 * the two calls apart. Update applies its steps in order, so that a later one can overrule the
 * movement set by an earlier one.
 */
#include "animals/Cow.h"

#include "animals/CowMilk.h"
#include "animals/SpeciesTable.h"
#include "engine/core/MathHelpers.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/ClickObject.h"
#include "gameplay/Girl.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "gameplay/ObjectAction.h"
#include "gameplay/ObjectClass.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/Corral.h"
#include "homestead/HayField.h"

namespace
{

const String kStand(u"stand");
const String kScream(u"scream");
// Entries of "scream" the idle keys hold while the milk waits: a waiting cow often moos.
constexpr int kWaitingScreams = 4;
// The one action code the cow accepts. It is queued by OnClick, written again by SetMilkingAction
// and checked by DoAction, so the three must agree.
constexpr int kMilkingAction = 1;
// Waiting at its point the cow plays an idle key at 30 in 101 choices.
constexpr int kWaitingIdleFrom = 70;
// Upper bounds of one roll, tested in turn: 0 to 9 walks, 10 to 29 does nothing, and 30 or more
// plays an idle key. Raising the first bound alone takes its share from the pauses.
constexpr int kWalkBelow = 10;
constexpr int kPauseBelow = 30;

constexpr int B = kFacingBack;
constexpr int RB = kFacingRightBack;
constexpr int R = kFacingRight;
constexpr int RF = kFacingRightFront;
constexpr int F = kFacingFront;

constexpr Completion kNoRef = Completion::NoReference;
constexpr Completion kMode1 = Completion::StandSizesMode1;

// A standing cow shows its side: the back slots take the right sprite, the front one the
// right-front sprite; so does the white cow's walk towards the front.
constexpr SpeciesSet kWhiteSets[] = {
    {u"stand", u"Stands", {{B, 0, 0, R}, {RB, 0, 0, R}, {R}, {RF}, {F, 0, 0, RF}}},
    {u"walk", u"Walk", {{B}, {RB}, {R}, {RF, -10, 10}, {F, -10, 10, RF}}},
    {u"back_right_foot", u"Backrightfootup", {{R}, {RF, 1, 0}}},
    {u"scream", u"Scream", {{RB, 10, -10}, {R, 1, 0}, {RF}}},
    {u"turn", u"Turn", {{R, 1, 1}}},
    {u"drink", u"Drink", {{R, -3, 1}}},
    {u"turn_hay", u"TurnWithHay", {{R, 1, 1}}},
    {u"eat", u"Eat", {{R}}},
    {u"front_left_foot", u"FrontLeftfootup", {{R}, {RF}}},
    {u"front_right_foot", u"FrontRightfootup", {{R, 1, 3}, {RF, 0, 5}}},
    {u"rotate", u"Rotate", {{R, -1, 0}, {RF, -6, 0}}},
    {u"blink", u"RotateBlink", {{R, -13, 0}, {RF, -14, 0}}},
    {u"shake", u"Shake", {{R, 1, 0}, {RF, 2, 0}}},
};

// The brown sprites carry no offsets of their own. They are lined up on the sizes of "stand",
// which is the reference and so has none itself. With align mode 1, a frame 5 pixels wider than
// its reference moves by 2.5 rounded up, that is 3. Left facings are not listed, because they come
// from mirroring the right ones.
constexpr SpeciesSet kBrownSets[] = {
    {u"stand", u"Stands", {{B, 0, 0, R}, {RB, 0, 0, R}, {R}, {RF}, {F, 0, 0, RF}}, kNoRef},
    {u"back_right_foot", u"Backrightfootup", {{R}, {RF}}, kMode1},
    {u"drink", u"Drink", {{R}, {RF}}, kMode1},
    {u"eat", u"Eat", {{R}}, kMode1},
    {u"front_left_foot", u"Frontleftfootup", {{R}, {RF}}, kMode1},
    {u"front_right_foot", u"Frontrightfootup", {{R}, {RF}}, kMode1},
    {u"rotate", u"Rotate", {{R}, {RF}}, kMode1},
    {u"blink", u"RotateBlink", {{R}, {RF}}, kMode1},
    {u"scream", u"Scream", {{RB}, {R}, {RF}}, kMode1},
    {u"shake", u"Shake", {{R}, {RF}}, kMode1},
    {u"turn", u"Turn", {{R}}, kMode1},
    {u"turn_hay", u"TurnWithHay", {{R}}, kMode1},
    {u"walk", u"Walk", {{B}, {RB}, {R}, {RF}, {F}}, kMode1},
};

constexpr SpeciesActionList kWhiteLists[] = {
    {u"rotate", {{u"rotate"}, {u"rotate", true}}},
    {u"rotate_blink", {{u"rotate"}, {u"blink"}, {u"rotate", true}}},
};
// The brown "drink" is a sequence as well as a set: it turns, drinks and turns again. It needs the
// "turn" and "drink" sets above to exist under exactly these keys.
constexpr SpeciesActionList kBrownLists[] = {
    {u"rotate", {{u"rotate"}, {u"rotate", true}}},
    {u"rotate_blink", {{u"rotate"}, {u"blink"}, {u"rotate", true}}},
    {u"drink", {{u"turn"}, {u"drink"}, {u"turn", true}}},
};

// "shake" three times: drawn that much more often.
constexpr const char16_t* kWhiteIdleKeys[] = {u"rotate", u"rotate_blink",    u"shake", u"back_right_foot",
                                              u"shake",  u"front_left_foot", u"shake", u"front_right_foot"};
// Three of the nine entries are "shake". While milk waits, four "scream" entries join them, which
// makes 13 with "shake" still at three. "drink" stands here only, not in the white list.
constexpr const char16_t* kBrownIdleKeys[] = {u"rotate",          u"rotate_blink", u"shake",
                                              u"back_right_foot", u"shake",        u"front_left_foot",
                                              u"shake",           u"drink",        u"front_right_foot"};

const SpeciesTable kWhiteTable{u"Whitecow\\Whitecow", u"_", kWhiteSets, kWhiteIdleKeys, {}, kWhiteLists};
const SpeciesTable kBrownTable{u"BrownCow\\BrownCow", u"_", kBrownSets, kBrownIdleKeys, {}, kBrownLists};

} // namespace

Cow::Cow(Level* level, Corral* pen, bool isBrown) : Animal(level, pen)
{
    brown = isBrown;
    MarkClass(ObjectClass::Cow);
    // Facings 4 to 7, the front and the left ones, all become 3. A start facing of 6, for example,
    // turns into right-front, not into its mirror partner 2.
    if (facing >= 4)
        facing = 3;
    if (brown)
        BuildBrownAnimations();
    else
        BuildWhiteAnimations();
    waitIcon = IMAGE_COW_STROKE;
    CorrectAnchors(this);

    // A timer of -1 means that no milk is on its way. Update counts only values above zero, so
    // nothing happens until OnFed sets it to 1.
    milkFeedings = 0;
    milkTimer = -1;
    milkingStep = 0;
    milkReady = false;
    eatLoops = 6;
    waterPoint = FPoint(160.0, 330.0);
    foodPoint = FPoint(165.0, 279.0);
    panExitOffset = FPoint(-75.0, 0.0);
    panicStep = 2.5f;
    jumpStep = 1.25f;
    if (level != nullptr)
        field = gc<Field>(level->HayField);
    Shadow = AsPicture(IMAGE_SHADOW_COW);
}

// Reads the same two tables that the animations are built from, so a sprite added to a table is
// listed here without further work.
void Cow::ListNames(std::vector<String>* out)
{
    ListSpeciesNames(kWhiteTable, out);
    ListSpeciesNames(kBrownTable, out);
}

void Cow::BuildWhiteAnimations()
{
    BuildSpeciesTable(this, kWhiteTable);
}

void Cow::BuildBrownAnimations()
{
    BuildSpeciesTable(this, kBrownTable);
}

bool Cow::PlayAnimation(const String& key)
{
    // The sound starts before the base looks for an animation, so the cow moos even if the base
    // then finds none for this facing.
    if (key == kScream && Owner != nullptr && Owner->game != nullptr)
        Owner->game->PlaySharedSound(SOUND_COW, false, nullptr);
    // The facing itself is changed, not just the picture, and this must happen before the base
    // call, which works with the new value. Back and right-back become right, front becomes
    // right-front, and left-back becomes left. Facings 2, 3, 5 and 6 stay as they are.
    if (key == kStand)
    {
        // A standing cow shows its side.
        if (facing == 0 || facing == 1)
            facing = 2;
        else if (facing == 4)
            facing = 3;
        else if (facing == 7)
            facing = 6;
    }
    return Animal::PlayAnimation(key);
}

void Cow::SetDirection(int dir)
{
    // Set before the base call so that the base already stops the cow facing right, the pose in
    // which she waits to be milked.
    if (milkReady && dir == kDirectionStanding)
        facing = 2;
    Animal::SetDirection(dir);
    // Read after the base call, which may have changed the facing. The left offsets mirror the
    // right ones: facing 3 shifts the shadow by -20 and its partner 5 by +20, both 15 up. Straight
    // back and straight front need no shift.
    switch (facing)
    {
    case 1:
    case 3:
        ShadowOffset = FPoint(-20.0, -15.0);
        break;
    case 2:
        ShadowOffset = FPoint(-25.0, -5.0);
        break;
    case 5:
    case 7:
        ShadowOffset = FPoint(20.0, -15.0);
        break;
    case 6:
        ShadowOffset = FPoint(25.0, -5.0);
        break;
    default:
        ShadowOffset = FPoint(0.0, 0.0);
        break;
    }
}

bool Cow::IsAdjacentDirection(int dir)
{
    // Negative values must be let through first. They are not facings, and the checks below are
    // meant for facings.
    if (dir < 0)
        return true;
    if (dir == 4)
        return false;
    return Animal::IsAdjacentDirection(dir);
}

void Cow::OnFed()
{
    // With a threshold of one, the counter is back at zero after each meal. A meal that comes
    // while the timer stands at 150 starts it again from 1.
    ++milkFeedings;
    if (milkFeedings >= 1)
    {
        milkFeedings = 0;
        milkTimer = 1;
    }
}

// Expects waitPointIndex to hold a point already taken by the caller. It is used both when the
// milk first gets ready and when a cow with milk comes back, so it has to cope with a cow that is
// already ready. In that case the wait starts over under a new ring.
void Cow::MakeMilkReady()
{
    // Stops any walk under way, so the cow does not carry on to an old goal. Update sends her to
    // the wait point afterwards.
    Target = Position;
    milkReady = true;
    hasNeeds = false;
    moveMode = 0;
    PlayAnimation(kStand);
    Direction = 2;
    facing = 2;
    SetDirection(2);

    patienceRing = gc<ProgressRing>(
        new ProgressRing(AsPicture(IMAGE_ICON_BASE), AsPicture(IMAGE_ICON_MASK), 0.0f, 0.0f));
    // The general delay is only the fallback. If the level's data has an entry for this kind,
    // "browncow" or "cow", its delay replaces it. Without a level, the product time stays 0.
    int waitDelay = AnimalTiming().WaitDelay;
    int productTime = 0;
    if (Owner != nullptr)
    {
        productTime = Owner->ProductTime;
        const int index = FindAnimalTiming(String(brown ? u"browncow" : u"cow"));
        if (Owner->Data && index >= 0)
            waitDelay = Owner->Data->AnimalTimings[index].WaitDelay;
    }
    patienceRing->SetDuration(waitDelay, productTime);

    // The check keeps a returning cow, whose entries are still in the list, from collecting
    // another four. ClearMilkReady takes out exactly as many as are added here.
    if (!idleKeys.Contains(kScream))
        for (int k = 0; k < kWaitingScreams; ++k)
            idleKeys.Add(kScream);
}

void Cow::ClearMilkReady()
{
    milkReady = false;
    hasNeeds = true;
    // One removal per entry added. Fewer would leave a cow without milk mooing as if she had some,
    // and would stop the next MakeMilkReady from adding its entries.
    for (int k = 0; k < kWaitingScreams; ++k)
        idleKeys.Remove(kScream);
}

const FPoint* Cow::HeldWaitPoint(FPoint* out) const
{
    // The index may be -1 after a failed attempt to take a point, so it is checked on both sides.
    // On null, the output is left untouched.
    if (corral == nullptr || waitPointIndex < 0 || waitPointIndex >= corral->waitPoints.Count())
        return nullptr;
    const Corral::WaitPoint& wp = corral->waitPoints[waitPointIndex];
    *out = FPoint(static_cast<float>(wp.x), static_cast<float>(wp.y));
    return out;
}

void Cow::SetMilkingAction(ObjectAction* action)
{
    // Rewrites the place from the cow's current position. A cow at (300, 250) puts the girl at
    // (278, 275).
    action->x = Position.x + kCowMilkingDx;
    action->y = Position.y + kCowMilkingDy;
    action->target = this;
    action->action = kMilkingAction;
}

void Cow::HoldForGirl()
{
    // The goal becomes the nearest whole pixel, not the old goal, so the cow comes to rest at
    // once. From (160.4, 330.6) she ends at (160, 331).
    Target = PointF(RoundHalfUp(Position.x), RoundHalfUp(Position.y));
    idleActionRunning = 0;
    Direction = 2;
    facing = 2;
}

void Cow::Update()
{
    ::Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;

    // 1. A won day takes the waiting milk back, even from the girl's hands at work.
    if (Owner != nullptr && Owner->GoalsMet && milkReady)
    {
        // Both the ring and the step are cleared before the base update. The ring can then no
        // longer send the cow off, and a second DoAction finds no milk and ends without handing
        // any over.
        patienceRing = gc<ProgressRing>();
        ClearMilkReady();
        milkingStep = 0;
    }

    // 2. The base behaviour; its patience ring sends the cow off when full.
    Animal::Update();

    // 3. The girl walks to where the cow stands now, even while it still moves.
    if (girl != nullptr)
    {
        if (ObjectAction* pending = girl->FindPendingAction(this))
            SetMilkingAction(pending);
    }

    // 4. The milk timer; with no wait point free it keeps counting and asks again.
    if (milkTimer > 0)
        ++milkTimer;
    // The timer starts at 1 and passes 200 after 200 counts. If no point is free, the index is
    // negative and the timer stays positive, so the question is put again on the next update.
    if (milkTimer > kCowMilkReadyAfter && corral != nullptr)
    {
        const int index = corral->TakeFreeWaitPoint();
        if (index >= 0)
        {
            waitPointIndex = index;
            milkTimer = -1;
            MakeMilkReady();
        }
    }

    // 5. Hold the wait point and go there.
    FPoint point;
    if (milkReady && HeldWaitPoint(&point) != nullptr)
    {
        // Reset on each update while the milk waits, which keeps the enclosure from counting this
        // point as free. Once the milk is gone, the resets stop and the point can be given to
        // another animal.
        corral->waitPoints[waitPointIndex].freeTicks = 0;
        if ((Position.x != static_cast<float>(point.x) || Position.y != static_cast<float>(point.y)) &&
            !leaving)
        {
            Step = walkStep;
            moveMode = 1;
            MoveTo(static_cast<float>(point.x), static_cast<float>(point.y));
        }
    }

    // 6. and 7. The girl's job on the cow stands it still, facing right.
    if (girl != nullptr && girl->CountActions(this) > 0)
        HoldForGirl();
    // Comes after the walk to the wait point on purpose: HoldForGirl replaces the goal that MoveTo
    // has just set. In the other order, a hovered cow would keep walking away from the pointer.
    if (Hovered || (girl != nullptr && girl->CountPendingActions(this) > 0))
    {
        HoldForGirl();
        PlayAnimation(kStand);
    }

    // 8. The cow sorts by its feet in the standing pose.
    if (Current && Current->data)
        DepthOffset = static_cast<float>(Current->data->Y) + Current->y;
    UpdateRect();
}

bool Cow::CanRejoinCorral()
{
    if (!milkReady)
        return true;
    if (corral == nullptr)
        return false;
    // The old point may have been taken while the cow was away, so a new one is asked for. On
    // failure she stays out, and a later call can try again.
    waitPointIndex = corral->TakeFreeWaitPoint();
    if (waitPointIndex < 0)
        return false;
    MakeMilkReady();
    return true;
}

int Cow::ChooseIdleAction()
{
    ::Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    if (girl != nullptr && girl->CountPendingActions(this) > 0)
        return -1;
    if (milkReady)
    {
        FPoint point;
        // The exact comparison matches the one in Update: as long as that still steers the cow to
        // her point, no idle act may interrupt the walk.
        const bool atPoint = HeldWaitPoint(&point) != nullptr && Position.x == static_cast<float>(point.x) &&
                             Position.y == static_cast<float>(point.y);
        if (Hovered || milkingStep > 0 || !atPoint)
            return -1;
        return RandomInt(0, 100) >= kWaitingIdleFrom ? 2 : -1;
    }
    const int r = RandomInt(0, 100);
    if (r < kWalkBelow)
        return 1;
    if (r < kPauseBelow)
        return -1;
    return 2;
}

void Cow::OnClick()
{
    ::Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    // A job already pending blocks a second one, so repeated clicks do not queue the same milking
    // twice.
    if (!milkReady || girl == nullptr || girl->CountPendingActions(this) >= 1)
        return;
    moveMode = 0;
    Target = Position;
    PlayAnimation(kStand);
    girl->AddAction(this, kMilkingAction, Position.x + kCowMilkingDx, Position.y + kCowMilkingDy);
}

int Cow::DoAction(int action)
{
    ::Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    if (action != kMilkingAction || !milkReady || girl == nullptr)
        return -1;
    if (milkingStep == 0)
    {
        const bool left = static_cast<bool>(girl->GetLeftHandItem());
        // A girl with one full hand can milk a white cow but is refused by a brown one. The hands
        // are checked only on the first call, before the work begins.
        const bool right = static_cast<bool>(girl->GetRightHandItem());
        // A white cow's milk takes one hand, a brown cow's two pails both.
        const bool full = brown ? (left || right) : (left && right);
        if (full)
        {
            girl->PlayNono();
            return -1;
        }
        girl->StartHandWork();
        milkingStep = 1;
        // Being milked, the cow can no longer run out of patience.
        patienceRing = gc<ProgressRing>();
        return 0;
    }
    // Second call: the step returns to 0 and the milk is cleared before the girl gets anything, so
    // one wait cannot yield milk twice.
    milkingStep = 0;
    ClearMilkReady();
    girl->PickUp(gc<HandObject>(new CowMilk(Owner, 0.0f, 0.0f)));
    if (brown)
        girl->PickUp(gc<HandObject>(new CowMilk(Owner, 0.0f, 0.0f)));
    return -1;
}

bool Cow::HitTest(float x, float y)
{
    return milkReady && Animal::HitTest(x, y);
}

void Cow::Draw(Graphics* g)
{
    Animal::UpdateRect();
    if (g == nullptr)
        return;
    const float px = Position.x;
    const float py = Position.y;
    const float w = Current ? Current->GetFrameWidth() : 0.0f;
    const float h = Current ? Current->GetFrameHeight() : 0.0f;

    // Drawn before the cow, so that only its rim shows around her. The picture stands 2 pixels
    // further left and up than the frame, whose bottom centre is the cow's position.
    if (milkReady && Hovered && currentKey == kStand && milkingStep == 0)
    {
        if (Vesk::MemoryImage* outline = AsPicture(waitIcon))
            DrawImageAt(*g, outline, px - w / 2.0f - 2.0f, py - h - 2.0f);
    }
    Animal::Draw(g);

    ::Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    if (girl != nullptr && girl->HasUnmarkedAction(this))
        DrawImageAt(*g, AsPicture(IMAGE_MARK_GIRL), px - 20.0f, py - h + 10.0f);

    if (!patienceRing)
        return;
    ProgressRing& ring = *patienceRing;
    ring.rect.x = px + kCowRingDx;
    ring.rect.y = py + kCowRingDy;
    // Read back from the ring's rectangle, so that the icons stand where the ring and its click
    // area are. For a cow at (300, 300) the ring starts at (390, 205) and the sheep icon at (375,
    // 235).
    const float x = static_cast<float>(ring.rect.x);
    const float y = static_cast<float>(ring.rect.y);
    if (Hovered)
        DrawImageAt(*g, AsPicture(IMAGE_ICON_STROKE), x - 2.0f, y - 2.0f);
    if (Owner != nullptr)
        Owner->ClickObjects.Add(ClickObject(this, ring.rect, ring.angle));
    DrawImageAt(*g, AsPicture(IMAGE_ICON_SHEEP), x - 15.0f, y + 30.0f);
    ring.Draw(*g, false);
    Vesk::Image* udder = IMAGE_ICON_UDDER;
    const int halfW = PictureWidth(udder) / 2;
    const int halfH = PictureHeight(udder) / 2;
    DrawImageAt(*g, AsPicture(udder),
                x + static_cast<float>(ring.rect.width) / 2.0f - static_cast<float>(halfW),
                y + static_cast<float>(ring.rect.height) / 2.0f - static_cast<float>(halfH));
    DrawQueuedMarker(g, ring.rect);
}
