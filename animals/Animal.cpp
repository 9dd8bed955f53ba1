/*
 * Runs an animal's tick as a small state machine. Update moves it first, then weighs needs and
 * patience, and picks one path: leaving, free, idle clip or meal. moveMode 0 means standing, and
 * feedStep leads a meal from a claimed pan (1) through turning and eating (2, 3) to its release
 * (4). Animals share the corral's pans through the occupant pointer, which marks a claim.
 * PlayAnimation looks up a key for the present facing and sets Current and currentKey, which the
 * steps read to see how far a clip has run.
 */
#include "animals/Animal.h"

#include "engine/core/MathHelpers.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/Girl.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/Corral.h"
#include "homestead/Pan.h"

#include <cmath>
#include <cstdlib>

namespace
{

const String kStand(u"stand");
const String kWalk(u"walk");
const String kJump(u"jump");
const String kPanic(u"panic");
const String kTurn(u"turn");
const String kScream(u"scream");
const String kPanKey(u"pan");
const String kDrink(u"drink");
const String kEat(u"eat");
const String kEatDown(u"eat_down");
const String kTurnHay(u"turn_hay");

// A hop goes at most this far towards the wander point.
constexpr float kHopLength = 50.0f;
// A quick serve: the pan was filled before its ring had run this far.
constexpr float kQuickServeAngle = 2.0f;
constexpr int kScreamPause = 1000;
constexpr int kIdleTries = 10;
// A meal ends without a "turn": its loop counter is set below zero.
constexpr int kNoTurnLoops = -10;
// The strong bull rewards quick serves.
const String kStrongBullItem(u"strongbull");

// The level-file block of a kind: white and brown names.
const char16_t* TimingName(AnimalKind kind, bool brown)
{
    switch (kind)
    {
    case AnimalKind::Gosling:
        return u"gosling";
    case AnimalKind::Goose:
        return u"goose";
    case AnimalKind::Chicken:
        return u"chicken";
    case AnimalKind::Hen:
        return u"hen";
    case AnimalKind::TurkeyKid:
        return u"turkeykid";
    case AnimalKind::Turkey:
        return u"turkey";
    case AnimalKind::Lamb:
        return brown ? u"brownlamb" : u"lamb";
    case AnimalKind::Sheep:
        return brown ? u"brownsheep" : u"sheep";
    case AnimalKind::Calf:
        return brown ? u"browncalf" : u"calf";
    case AnimalKind::Cow:
        return brown ? u"browncow" : u"cow";
    // Goats are named the other way round from the kinds above: here brown has the plain name and
    // white the longer one.
    case AnimalKind::GoatKid:
        return brown ? u"goatkid" : u"whitegoatkid";
    case AnimalKind::Goat:
        return brown ? u"goat" : u"whitegoat";
    default:
        return nullptr;
    }
}

bool IsYoung(AnimalKind kind)
{
    return kind == AnimalKind::Gosling || kind == AnimalKind::Chicken || kind == AnimalKind::TurkeyKid ||
           kind == AnimalKind::Lamb || kind == AnimalKind::GoatKid || kind == AnimalKind::Calf;
}

bool IsForward(const Animation* a)
{
    // A missing animation or one without data counts as forward, so its loops are not halved.
    return a == nullptr || !a->data || a->data->Type == kAnimationForward;
}

int Loops(const Animation* a)
{
    return a != nullptr ? a->loops : 0;
}

} // namespace

Animal::Animal(Level* level, Corral* animalCorral) : LiveObject(level, 0.0f, 0.0f), corral(animalCorral)
{
    // The random draws in the members' order: the idle wait, then the facing.
    idleWait = RandomInt(0, 50);
    facing = RandomInt(0, 7);
    HasDirections = true;
    FlashScale = 2.0f;
    FlashBase = 0.75f;
    if (corral != nullptr)
    {
        FPoint p;
        corral->PickWanderPoint(&p, this);
        SetPosition(p);
    }
}

Animal::~Animal() = default;

int Animal::CompletedRuns(const Animation* a)
{
    if (a == nullptr)
        return 0;
    // Integer division drops an odd half: 3 loops of a ping-pong animation are 1 run, and -1 loop
    // is still 0 runs.
    return IsForward(a) ? a->loops : a->loops / 2;
}

bool Animal::LessByHungerCountdown(const gc<Animal>& a, const gc<Animal>& b)
{
    // Puts the animal with the lowest countdown, the one in need soonest, first in an ascending
    // sort. Both pointers must be set.
    return a->hungerCountdown < b->hungerCountdown;
}

void Animal::AddDirectionSet(const String& key, const gc<DirectionSet>& set)
{
    directionSets.insert_or_assign(key, set);
}

bool Animal::HasAnimation(const String& key) const
{
    auto it = directionSets.find(key);
    // The range test on facing also covers PlayAnimation, which indexes dir only after this check
    // has passed.
    if (it == directionSets.end() || !it->second || facing < 0 || facing >= kFacings)
        return false;
    return static_cast<bool>(it->second->dir[facing]);
}

// A failed call returns before anything changes, so the old clip and currentKey stay and a caller
// can try a fallback. On success Current points at the animation stored in the set, so a step,
// frame or loop count written to it lands there and not on a private copy.
bool Animal::PlayAnimation(const String& key)
{
    if (!HasAnimation(key))
        return false;
    gc<Animation> a = directionSets[key]->dir[facing];
    SetLayer(0, a);
    Current = a;
    // A bee's wings keep beating through a change of key.
    if (Kind() != AnimalKind::Bee)
        a->Reset();
    currentKey = key;
    return true;
}

// Needs at least one key, because the upper bound is the count minus one. ChooseIdle tests the
// count before it calls.
void Animal::GetIdleKey(String* out)
{
    *out = idleKeys[RandomInt(0, idleKeys.Count() - 1)];
}

bool Animal::IsAdjacentDirection(int dir)
{
    if (facing < 0 || dir == facing)
        return true;
    // The eight facings form a ring, so 0 and 7 are neighbours although they differ by 7. From
    // facing 7, directions 6, 7 and 0 pass.
    const int d = std::abs(dir - facing);
    return d == 1 || d == 7;
}

int Animal::ChooseIdleAction()
{
    return RandomInt(0, 2);
}

void Animal::SetDirection(int dir)
{
    // Standing keeps the old facing, so the animal stops looking the way it went.
    if (dir < 0)
    {
        PlayAnimation(kStand);
        moveMode = 0;
        return;
    }
    // Must come before the PlayAnimation calls, which look up the clip by facing.
    facing = dir;
    switch (moveMode)
    {
    case 1:
        PlayAnimation(kWalk);
        break;
    case 2:
        if (!PlayAnimation(kJump))
        {
            // Without a "jump" clip the hop really becomes a walk, mode and step included. The run
            // below only borrows the walk clip and keeps mode 3 and its own speed.
            moveMode = 1;
            Step = walkStep;
            PlayAnimation(kWalk);
        }
        break;
    case 3:
        if (!PlayAnimation(kPanic))
            PlayAnimation(kWalk);
        break;
    default:
        break;
    }
}

void Animal::UpdateRect()
{
    LiveObject::UpdateRect();
    const bool preview = Owner != nullptr && Owner->ShopPreview;
    // Applies to facings 5 to 7 outside the shop preview: a width that rounds to 41 moves the
    // rectangle one pixel to the right, 40 leaves it alone.
    if (facing > 4 && !preview && static_cast<long long>(RoundHalfUp(Bounds.width)) % 2 != 0)
        Bounds.x += 1.0;
}

bool Animal::HitTest(float x, float y)
{
    return !gone && LiveObject::HitTest(x, y);
}

Pan* Animal::WantedPan() const
{
    if (corral == nullptr)
        return nullptr;
    return (wantsWater ? corral->waterPan : corral->foodPan).Get();
}

void Animal::Draw(Graphics* g)
{
    Pan* pan = WantedPan();
    if (g != nullptr && pan != nullptr && pan->occupant == this && pan->Hovered && pan->state != 1 &&
        moveMode == 0 && feedStep == 1 && currentKey == kStand && Current && Current->data)
    {
        if (Vesk::MemoryImage* icon = AsPicture(waitIcon))
        {
            // Half a frame to the left of the position and 2 more; y is a whole frame height up
            // and 2 more. At position (100, 200), with a 40 by 30 frame and no offsets, the icon
            // lands at (78, 168).
            const float x = Position.x - Current->GetFrameWidth() / 2.0f - 2.0f +
                            std::trunc(static_cast<float>(Current->data->X) + Current->x) + iconOffsetX;
            const float y = Position.y - Current->GetFrameHeight() - 2.0f +
                            std::trunc(static_cast<float>(Current->data->Y) + Current->y) + iconOffsetY;
            DrawImageAt(*g, icon, x, y);
        }
    }
    LiveObject::Draw(g);
}

const AnimalTiming* Animal::Timing() const
{
    const char16_t* name = TimingName(Kind(), brown);
    // Each getter below turns this null into its own default, so callers need no level and no
    // timed kind.
    if (name == nullptr || Owner == nullptr || !Owner->Data)
        return nullptr;
    const int index = FindAnimalTiming(String(name));
    return index >= 0 ? &Owner->Data->AnimalTimings[index] : nullptr;
}

int Animal::GetEatDelay() const
{
    const AnimalTiming* timing = Timing();
    return timing != nullptr ? timing->EatDelay : 1000;
}

int Animal::GetDrinkDelay() const
{
    const AnimalTiming* timing = Timing();
    return timing != nullptr ? timing->DrinkDelay : 1000;
}

int Animal::GetEatCount() const
{
    const AnimalTiming* timing = Timing();
    return timing != nullptr ? timing->EatCount : 1;
}

int Animal::GetWaitDelay() const
{
    const AnimalTiming* timing = Timing();
    return timing != nullptr ? timing->WaitDelay : AnimalTiming().WaitDelay;
}

// Done on the first update and not in the constructor, because Timing asks the virtual Kind, which
// gives Other while the base is being constructed. An eat delay of 1000 becomes a first countdown
// between 500 and 1500, so animals made together do not all get hungry at once.
void Animal::FirstUpdateSetUp()
{
    hungerCountdown = (wantsWater ? GetDrinkDelay() : GetEatDelay()) + RandomInt(-500, 500);
    feedCounter = GetEatCount();
}

// mealsTaken, feedCounter and fedEnough are left alone, so meals eaten before the animal left
// still count.
void Animal::ResetBehaviour()
{
    idleWait = RandomInt(0, 50);
    busy = false;
    gone = false;
    leaving = false;
    idleActionRunning = 0;
    feedStep = 0;
    leaveTicks = 0;
    wantsWater = false;
    hungerCountdown = GetEatDelay() + RandomInt(0, 100);
    Dead = false;
    SetDirection(kDirectionStanding);
    Direction = kDirectionStanding;
    // Has to follow SetDirection, which sets moveMode to 0 for standing. The walk mode must be in
    // place when the new movement picks its clip.
    moveMode = 1;
    Step = walkStep;
    FPoint p;
    if (corral != nullptr)
        corral->PickWanderPoint(&p, this);
    MoveTo(static_cast<float>(p.x), static_cast<float>(p.y));
}

bool Animal::IsMammal() const
{
    switch (Kind())
    {
    case AnimalKind::Calf:
    case AnimalKind::Cow:
    case AnimalKind::Goat:
    case AnimalKind::GoatKid:
    case AnimalKind::Sheep:
    case AnimalKind::Lamb:
        return true;
    default:
        return false;
    }
}

bool Animal::EatsHay() const
{
    const AnimalKind k = Kind();
    return k == AnimalKind::Calf || k == AnimalKind::Cow || k == AnimalKind::Goat || k == AnimalKind::GoatKid;
}

FPoint Animal::ExitPoint() const
{
    switch (Kind())
    {
    case AnimalKind::Lamb:
    case AnimalKind::Sheep:
    case AnimalKind::Goat:
    case AnimalKind::GoatKid:
        return FPoint(kSheepExitX, kSheepExitY);
    case AnimalKind::Calf:
    case AnimalKind::Cow:
        return FPoint(kCowExitX, kCowExitY);
    default:
        return FPoint(kBirdExitX, kBirdExitY);
    }
}

void Animal::PlayOr(const String& key, const String& fallback)
{
    if (!PlayAnimation(key))
        PlayAnimation(fallback);
}

bool Animal::PlayBackwards(const String& key, int frame)
{
    if (!PlayAnimation(key))
        return false;
    // PlayAnimation switches Current and, except for a bee, resets it, so the backwards step and
    // the start frame can only be set afterwards.
    Current->step = -1;
    Current->SetFrame(frame < 0 ? Current->GetFrameCount() - 1 : frame);
    return true;
}

void Animal::RunToWanderPoint()
{
    FPoint p;
    if (corral != nullptr)
        corral->PickWanderPoint(&p, this);
    // Speed and mode are set before MoveTo, as SetDirection reads moveMode to choose between the
    // walk, jump and panic clips.
    Step = panicStep;
    moveMode = 3;
    MoveTo(static_cast<float>(p.x), static_cast<float>(p.y));
}

void Animal::SetOffToExit()
{
    const FPoint exit = ExitPoint();
    Step = panicStep;
    moveMode = 3;
    MoveTo(static_cast<float>(exit.x), static_cast<float>(exit.y));
    if (Owner != nullptr && Owner->Girl)
        Owner->Girl->CancelActions(this);
    // Without the ring, StepLeaving takes its "gone" branch from the next tick on and waits for
    // the animal to come to rest. With the ring still there it would send the animal off again on
    // every tick.
    patienceRing = gc<ProgressRing>();
    gone = true;
}

void Animal::Update()
{
    // Set-up and movement.
    if (!setUpDone)
    {
        FirstUpdateSetUp();
        setUpDone = true;
    }
    LiveObject::Update();
    // The steps below read moveMode 0 as "has arrived", so it must be brought up to date right
    // after the movement.
    if (Direction == kDirectionStanding)
        moveMode = 0;

    // Needs switched off.
    if (!hasNeeds)
    {
        leaving = false;
        // Lifted to 10 here and lowered by one further down, the countdown is at least 9 when
        // StepFree tests for a value below 0, so no pan is claimed.
        hungerCountdown = std::max(hungerCountdown, 10);
    }
    // Comes after the reset above, so that an animal already on its way out keeps leaving even
    // with its needs switched off.
    if (gone)
        leaving = true;

    // Its own patience.
    if (patienceRing)
    {
        patienceRing->Update(true);
        if (patienceRing->IsFull())
        {
            leaving = true;
            // Far above kPanicTicks, so StepLeaving sends the animal to the exit in this same
            // tick, without the panic first. Met goals still cancel it below, because they clear
            // leaving before that call.
            leaveTicks = 100000;
        }
    }

    // A finished day freezes the needs.
    const bool goalsMet = Owner != nullptr && Owner->GoalsMet;
    if (goalsMet)
    {
        hungerCountdown = 1000;
        leaving = false;
        // Only an animal on its way to a pan or waiting there is set free. One in steps 2 to 4
        // finishes its meal.
        if (feedStep == 1)
            feedStep = 0;
    }

    // A calm animal's panic count starts over; a leaving one counts on and may leave the pen.
    if (!leaving)
        leaveTicks = 0;
    else
        StepLeaving();

    // The hunger counts down; a leaving animal screams and runs, a calm one goes its free, idle or feeding
    // way.
    --hungerCountdown;
    if (leaving)
    {
        // A leaving animal drops its meal at any step. Its claim on the pan is not released here
        // but in StepLeaving, when the panic time is over.
        feedStep = 0;
        waitingAtPan = false;
        if (IsMammal())
        {
            // A standing mammal starts its scream inside the condition below and runs once the
            // scream has played through. The run changes currentKey, so at the next stop it
            // screams again. Without a "scream" clip it just runs.
            if (currentKey == kScream)
            {
                if (CompletedRuns(Current.Get()) >= 1)
                    RunToWanderPoint();
            }
            else if (moveMode == 0 && !PlayAnimation(kScream))
            {
                RunToWanderPoint();
            }
        }
        else if (moveMode == 0)
        {
            RunToWanderPoint();
        }
    }
    else if (idleActionRunning == 0 && feedStep == 0)
    {
        // Also called while the animal walks or hops, so the idle wait runs on during movement and
        // a hungry animal can turn to a pan halfway. The steps below wait for moveMode 0, which in
        // feedStep 1 means it has reached the pan.
        StepFree();
    }
    else if (moveMode == 0)
    {
        if (feedStep == 0)
            StepIdleAction();
        else if (feedStep == 1)
            StepFeeding1();
        else if (feedStep == 2)
            StepFeeding2();
        else if (feedStep == 3)
            StepFeeding3();
        else if (feedStep == 4)
            StepFeeding4();
    }

    // The next idle clip.
    ChooseIdle();

    // Pointing at the pan cuts a scream short.
    Pan* pan = WantedPan();
    if (pan != nullptr && pan->occupant == this && pan->Hovered && pan->state != 1 && moveMode == 0 &&
        currentKey == kScream)
    {
        PlayAnimation(kStand);
        // A fresh pause is needed too: with the countdown still below 0, StepFeeding1 would start
        // the next scream on the following tick.
        screamCountdown = kScreamPause;
    }

    // Standing animals stand on whole pixels.
    if (Target == Position)
    {
        Position = PointF(RoundHalfUp(Position.x), RoundHalfUp(Position.y));
        // Target follows the rounding, or the two would differ by a fraction and the animal would
        // no longer count as at rest.
        Target = Position;
    }
    UpdateRect();
}

// Counts panic ticks and decides between three outcomes: keep panicking, set off for the exit, or
// calm down because a pan has become free. Runs before Update chooses the tick's path, so its
// changes to leaving and gone take effect at once.
void Animal::StepLeaving()
{
    ++leaveTicks;
    if (leaveTicks > kPanicTicks)
    {
        if (gone && !patienceRing)
        {
            // On the way out the animal dies only when it has come to rest, that is, at the exit
            // point.
            if (moveMode == 0)
                Dead = true;
        }
        else
        {
            if (corral != nullptr)
            {
                // Past the panic limit, only an animal that holds a pan, or has a patience ring of
                // its own, leaves the homestead. One without either stays and goes on panicking.
                // Freeing the pan here opens it to the others.
                for (const gc<Pan>* pan : {&corral->waterPan, &corral->foodPan})
                {
                    if (*pan && (*pan)->occupant == this)
                    {
                        (*pan)->occupant = nullptr;
                        gone = true;
                    }
                }
            }
            if (gone || patienceRing)
                SetOffToExit();
        }
    }

    // In a crowded corral a free pan at rest calms a panicking animal that holds none.
    if (gone || waitingAtPan || corral == nullptr || corral->animals.Count() <= 2)
        return;
    Pan* water = corral->waterPan.Get();
    Pan* food = corral->foodPan.Get();
    bool found = false;
    // Water is tried first; food is looked at only when the water pan is missing, taken or has a
    // ring that is not empty.
    if (water != nullptr && water->occupant == nullptr && water->IsRingEmpty())
    {
        wantsWater = true;
        found = true;
    }
    else if (food != nullptr && food->occupant == nullptr && food->IsRingEmpty())
    {
        wantsWater = false;
        found = true;
    }
    const bool holdsPan =
        (water != nullptr && water->occupant == this) || (food != nullptr && food->occupant == this);
    if (found && !holdsPan)
    {
        // Update tests leaving again after this call. If the hunger countdown is already below 0,
        // StepFree can claim the free pan in the same tick.
        leaving = false;
        leaveTicks = 0;
    }
}

void Animal::StepFree()
{
    --idleWait;
    if (hungerCountdown >= 0 || corral == nullptr)
        return;
    panWaitAngle = 0.0f;
    Pan* wanted = WantedPan();
    Pan* other = (wantsWater ? corral->foodPan : corral->waterPan).Get();
    if (wanted == nullptr)
        return;
    if (wanted->occupant != nullptr && wanted->occupant != this)
    {
        // There is no queue for a taken pan: the need flips and the next tick tries the other one.
        // While both are taken, it flips on every tick.
        wantsWater = !wantsWater;
        return;
    }
    // Claimed before the walk starts, so no other animal heads for the same pan meanwhile. An
    // animal holds one pan at a time, hence the release of the other.
    wanted->occupant = this;
    if (other != nullptr && other->occupant == this)
        other->occupant = nullptr;
    Step = walkStep;
    moveMode = 1;
    feedStep = 1;
    screamCountdown = kScreamPause;
    const FPoint& p = wantsWater ? waterPoint : foodPoint;
    MoveTo(static_cast<float>(p.x), static_cast<float>(p.y));
}

void Animal::StepIdleAction()
{
    if (actionList)
    {
        actionList->Update();
        if (actionList->passes >= 1)
        {
            // The hook runs while actionList is still set, so a species can look at the list that
            // has just ended.
            OnActionListDone();
            actionList = gc<ActionList>();
            idleActionRunning = 0;
            PlayAnimation(kStand);
        }
        return;
    }
    // Only a count of 0 keeps waiting. A "turn" played backwards can end below zero; it gets past
    // this test but fails the Loops test below, so it does not start idleKey a second time.
    const int runs = CompletedRuns(Current.Get());
    if (runs >= 0 && runs < 1)
        return;
    if (currentKey == kTurn && Loops(Current.Get()) >= 1)
    {
        PlayAnimation(idleKey);
        if (Kind() == AnimalKind::Goose && idleKey == kDrink && Current)
            Current->SetFrame(1);
    }
    else if (turnBackKeys.Contains(currentKey))
    {
        // Completes the sequence "turn", idle key, "turn" backwards. A key outside turnBackKeys
        // ends the action straight away in the last branch.
        PlayBackwards(kTurn, Kind() == AnimalKind::Goose ? 1 : -1);
    }
    else
    {
        idleActionRunning = 0;
        OnTurnEnd();
        PlayAnimation(kStand);
    }
}

void Animal::StepFeeding1()
{
    Pan* pan = WantedPan();
    if (pan == nullptr)
        return;
    // Remembers the last ring angle seen while the pan was unfilled, for the quick-serve test
    // below. StepFree starts it at 0, so a pan filled before the animal arrives counts as quick; a
    // last angle of 1.5 does too, 2 does not.
    if (pan->state != 1 && pan->patienceRing && pan->patienceRing->angle != 0.0f)
        panWaitAngle = pan->patienceRing->angle;
    // Turns the animal to the pan before any clip is looked up, as the walk left it facing the way
    // it came.
    facing = (Kind() == AnimalKind::Calf || Kind() == AnimalKind::Cow) ? 2 : 1;
    if (pan->state == 1)
    {
        PlayAnimation(kTurn);
        feedStep = 2;
        waitingAtPan = false;
        if (panWaitAngle < kQuickServeAngle && Owner != nullptr &&
            HasItem(Owner->CurrentProgress(), kStrongBullItem))
            Owner->AddStarTrail(static_cast<float>(pan->Bounds.x + pan->Bounds.width / 2.0),
                                static_cast<float>(pan->Bounds.y + pan->Bounds.height / 2.0));
        return;
    }
    --screamCountdown;
    // Starting from 1000, the first 1000 calls show the waiting pose and the next one starts a
    // scream. One full scream sets the countdown back.
    if (screamCountdown >= 0)
    {
        PlayOr(kPanKey, kStand);
    }
    else
    {
        // The key test keeps a scream under way from being restarted on each tick, which would
        // stop it from ever completing a run.
        if (currentKey != kScream && !PlayAnimation(kScream))
            PlayOr(kPanKey, kStand);
        if (currentKey == kScream && CompletedRuns(Current.Get()) >= 1)
        {
            PlayOr(kPanKey, kStand);
            screamCountdown = kScreamPause;
        }
    }
    waitingAtPan = true;
}

void Animal::StepFeeding2()
{
    // Waits for the "turn" begun in StepFeeding1 to play through once.
    if (Loops(Current.Get()) < 1)
        return;
    if (wantsWater)
        PlayAnimation(kDrink);
    else if (EatsHay())
    {
        if (!PlayAnimation(kEatDown))
            PlayBackwards(kTurnHay, -1);
    }
    else
        PlayAnimation(kEat);
    feedStep = 3;
    eatStepCount = 0;
    hayStepCount = 0;
}

// Plays the meal in one of three ways (a goose drinking, a hay meal, the rest) and works out f,
// the share still in the pan, from the progress. The pan level is set on every call, so it sinks
// with the clips.
void Animal::StepFeeding3()
{
    Animation* a = Current.Get();
    const int loops = Loops(a);
    const int runs = CompletedRuns(a);
    const AnimalKind kind = Kind();
    float f = 1.0f;
    if (kind == AnimalKind::Goose && wantsWater)
    {
        // Sips: "drink" and "turn" take turns, each sip a little of the water.
        const int c = eatStepCount;
        // With eatLoops 3, counts 0 to 4 give about 0.67, 0.5, 0.33, 0.17 and 0.
        f = 1.0f - static_cast<float>(c + 2) / static_cast<float>(2 * eatLoops);
        if (loops > c / 2)
        {
            eatStepCount = c + 1;
            if (eatStepCount % 2 == 0)
            {
                // PlayAnimation has reset the loops, so the sips taken so far are written back. At
                // count 4 "drink" starts with 2 loops, and reaching 3 both passes the loops > c /
                // 2 test and, with eatLoops 3, ends the drink.
                if (PlayAnimation(kDrink))
                    Current->loops = eatStepCount / 2;
            }
            else if (runs >= eatLoops)
            {
                if (PlayAnimation(kTurn))
                {
                    Current->step = -1;
                    Current->SetFrame(Current->GetFrameCount() - 2);
                }
                feedStep = 4;
            }
            else if (PlayAnimation(kTurn))
            {
                Current->loops = eatStepCount / 2;
                Current->SetFrame(2);
            }
        }
    }
    else if (EatsHay() && !wantsWater)
    {
        const int need = (kind == AnimalKind::Cow || kind == AnimalKind::Goat) ? 4 : 2;
        const int x = hayStepCount + ((kind == AnimalKind::Calf || kind == AnimalKind::Cow) ? 1 : 0);
        f = 1.0f - static_cast<float>(x) / 3.0f;
        // A hay round goes "eat_down" if there is one, "turn_hay" backwards, "eat", then "turn"
        // into the next round. A count below zero means that the backwards "turn_hay" is done and
        // the eating can start.
        if (loops < 0)
        {
            PlayAnimation(kEat);
        }
        else if (runs >= need)
        {
            if (currentKey == kEat)
            {
                // Each round counts as 2: with eatLoops 3 the first gives 2 and leads to another
                // round, the second gives 4 and ends the meal.
                eatStepCount += 2;
                if (eatStepCount >= eatLoops)
                {
                    feedStep = 4;
                    f = 0.0f;
                }
                else
                    PlayAnimation(kTurn);
            }
        }
        else if (runs >= 1 && (currentKey == kTurn || currentKey == kEatDown))
        {
            if (currentKey == kTurn && HasAnimation(kEatDown))
                PlayAnimation(kEatDown);
            else
            {
                PlayBackwards(kTurnHay, -1);
                ++hayStepCount;
            }
        }
    }
    else
    {
        // Ping-pong clips loop twice per run, so the level sinks in twice as many, smaller steps:
        // with eatLoops 3 a forward clip gives 0.67, 0.33 and 0, a ping-pong one goes down in
        // sixths.
        const int n = IsForward(a) ? eatLoops : 2 * eatLoops;
        int c = loops + 1;
        // For these two the level drops only after frame 2 of a loop, not at its start.
        if (kind == AnimalKind::Hen || kind == AnimalKind::Turkey)
            c = loops + ((a != nullptr && a->frame > 2) ? 1 : 0);
        f = 1.0f - static_cast<float>(c) / static_cast<float>(std::max(n, 1));
        if (runs >= eatLoops)
        {
            // StepFeeding4 waits for a loop count below zero. The backwards "turn" gets there by
            // playing; without that clip the count is set by hand, or the meal would never end.
            if (!PlayBackwards(kTurn, -1) && Current)
                Current->loops = kNoTurnLoops;
            feedStep = 4;
        }
    }
    f = std::fmin(std::fmax(f, 0.0f), 1.0f);
    // A meal's level never reaches 0 on its way: the final 0 is what uses up a serving.
    if (f == 0.0f)
        f = 0.001f;
    Pan* pan = WantedPan();
    // A null pan and one that is no BasePan both give null here, so the level is simply not set.
    if (BasePan* level = dynamic_cast<BasePan*>(pan))
    {
        if ((wantsWater && dynamic_cast<WaterPan*>(pan) != nullptr) ||
            (!wantsWater && dynamic_cast<EatPan*>(pan) != nullptr))
            level->SetFillLevel(f);
    }
}

void Animal::StepFeeding4()
{
    const bool hayMeal = EatsHay() && !wantsWater;
    // A hay meal has no closing "turn" to wait for and ends at once.
    if (!hayMeal && Loops(Current.Get()) >= 0)
        return;
    OnFeedingDone(wantsWater);
    if (!wantsWater)
    {
        // Only food counts here, not water: with an eat count of 2, OnFed is called after every
        // second meal of food.
        --feedCounter;
        if (feedCounter <= 0)
        {
            OnFed();
            feedCounter = GetEatCount();
        }
        hungerCountdown = GetDrinkDelay();
        // ChooseIdle uses these up as three hops (at 4, 3 and 2) and then one idle key (at 1), in
        // place of its usual choice.
        if (Kind() != AnimalKind::Goat)
            hopsAfterMeal = 4;
    }
    else
    {
        hungerCountdown = GetEatDelay();
    }
    hungerCountdown += RandomInt(0, 500);
    Step = walkStep;
    ++mealsTaken;
    moveMode = 1;
    feedStep = 0;

    const FPoint p = wantsWater ? waterPoint : foodPoint;
    if (Kind() == AnimalKind::Cow || Kind() == AnimalKind::Calf)
    {
        const float x = static_cast<float>(p.x + panExitOffset.x * 0.5);
        // Position and Target move together, so the animal shifts sideways at once instead of
        // walking there: with an exit offset of 40 it starts 20 to the right of the pan point.
        Position.x = x;
        Target.x = x;
    }
    MoveTo(static_cast<float>(p.x + panExitOffset.x), static_cast<float>(p.y + panExitOffset.y));

    Pan* pan = WantedPan();
    if (pan != nullptr)
    {
        pan->occupant = nullptr;
        if (BasePan* level = dynamic_cast<BasePan*>(pan))
        {
            if ((wantsWater && dynamic_cast<WaterPan*>(pan) != nullptr) ||
                (!wantsWater && dynamic_cast<EatPan*>(pan) != nullptr))
                level->SetFillLevel(0.0f);
        }
    }
    // Below zero, so ChooseIdle acts as soon as the walk away from the pan is over.
    idleWait = -1;
    // Must stay last: the delay, the pan point and WantedPan above all depend on the need that has
    // just been met.
    wantsWater = !wantsWater;
}

void Animal::ChooseIdle()
{
    if (idleWait >= 0 || moveMode != 0 || feedStep != 0)
        return;
    // mealsTaken counts drinks as well as food, unlike feedCounter.
    if (mealsTaken >= GetEatCount())
        fedEnough = true;
    // A hop clip is allowed to come round to frame 0 before something new starts.
    if ((currentKey == kJump && Current && Current->frame != 0) || busy)
        return;

    int action;
    if (hopsAfterMeal >= 2)
    {
        --hopsAfterMeal;
        action = 0;
    }
    else if (hopsAfterMeal == 1)
    {
        hopsAfterMeal = 0;
        action = 2;
    }
    else
    {
        action = ChooseIdleAction();
    }
    // The young hop for joy once the day is won.
    if (Owner != nullptr && Owner->GoalsMet && IsYoung(Kind()) && RandomInt(0, 5) != 3)
        action = 0;

    FPoint p;
    if (corral != nullptr)
        corral->PickWanderPoint(&p, this);

    switch (action)
    {
    case 1:
        Step = walkStep;
        moveMode = 1;
        MoveTo(static_cast<float>(p.x), static_cast<float>(p.y));
        break;
    case 0: {
        Step = jumpStep;
        moveMode = 2;
        const float dx = static_cast<float>(p.x) - Position.x;
        const float dy = static_cast<float>(p.y) - Position.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance > 0.0f)
        {
            // A wander point 200 away gives a hop of 50 in its direction, one 30 away is reached
            // in full. The test above keeps a distance of 0 out of the division.
            const float length = std::fmin(distance, kHopLength);
            MoveTo(Position.x + dx / distance * length, Position.y + dy / distance * length);
        }
        else
        {
            MoveTo(Position.x, Position.y);
        }
        if (hopsInARow)
        {
            // Returns before the new wait is drawn below, so the next choice follows as soon as
            // this hop has landed.
            idleWait = -1;
            return;
        }
        break;
    }
    case 2:
        for (int tries = 0; tries < kIdleTries && idleKeys.Count() > 0; ++tries)
        {
            // A drawn key may have no clip for the present facing, so up to ten draws are made; if
            // none can play, the animal just waits. idleKey keeps the draw, because StepIdleAction
            // plays it after a "turn".
            GetIdleKey(&idleKey);
            auto it = actionLists.find(idleKey);
            if (it != actionLists.end() && it->second)
            {
                if (it->second->CanPlay())
                {
                    // Lists are kept and used again. A pass left over from last time would make
                    // StepIdleAction end the list on its first update.
                    it->second->index = -1;
                    it->second->passes = 0;
                    actionList = it->second;
                    idleActionRunning = 1;
                    break;
                }
                actionList = gc<ActionList>();
                continue;
            }
            if (PlayAnimation(idleKey))
            {
                idleActionRunning = 1;
                break;
            }
        }
        break;
    default:
        break;
    }
    idleWait = RandomInt(100, 200);
}
