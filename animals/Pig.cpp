/*
 * Shows a pig fixed to one spot that takes whatever the girl carries and answers with one of two
 * animation sequences. A click queues a single feeding action with the girl; DoAction then empties
 * her hands and sets feedState from the items' total selling price. Update plays the sequence of
 * that state to its end and returns to 0, where the ordinary animal behaviour runs. Position,
 * target, facing and hunger are reset after every update, so nothing the base class does can move
 * the pig or send it to a pan.
 */
#include "animals/Pig.h"

#include "animals/SpeciesTable.h"
#include "engine/core/MathHelpers.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HandObject.h"
#include "gameplay/Level.h"
#include "gameplay/ResourcePicture.h"

namespace
{

const String kStand(u"stand");
const String kThrow(u"throw");
const String kEat(u"eat");
const String kDiveDown(u"dive_down");
const String kDiveUp(u"dive_up");
const String kLookRight(u"look_right");

constexpr int L = kFacingLeft;
constexpr Completion kMode1 = Completion::StandSizesMode1;

// Only the left-facing sprites; completion aligns the mirrored ones on "stand".
constexpr SpeciesSet kSets[] = {
    {u"stand", u"Idle", {{L}}},
    {u"blink", u"Blink", {{L}}, kMode1},
    {u"dive_down", u"DiveDown", {{L}}, kMode1},
    {u"dive_up", u"DiveUp", {{L}}, kMode1},
    {u"eat", u"Eat", {{L}}, kMode1},
    {u"look_left", u"LookLeft", {{L}}, kMode1},
    {u"look_right", u"LookRight", {{L}}, kMode1},
    {u"look_up", u"LookUp", {{L}}, kMode1},
    {u"tail", u"Tail", {{L}}, kMode1},
    {u"throw", u"Throw", {{L}}, kMode1},
};

// The doubled keys come up more often.
constexpr const char16_t* kIdleKeys[] = {u"blink",   u"blink", u"look_left", u"look_right",
                                         u"look_up", u"tail",  u"tail"};

const SpeciesTable kTable{u"Pig\\Pig", u"_", kSets, kIdleKeys, {}, {}};

// The swamp under the pig, and the girl's marker over it.
constexpr float kSwampX = 658.0f;
constexpr float kSwampY = 365.0f;
constexpr float kMarkerX = 696.0f;
constexpr float kMarkerY = 367.0f;
constexpr float kOutlineShift = 2.0f;
// The dive starts this far up in its own sprite.
constexpr float kDiveDownY = -53.0f;
constexpr float kLookRightX = 1.0f;
constexpr int kFeedAction = 1;
constexpr int kFewestEatLoops = 5;
constexpr int kMostEatLoops = 12;
// Held there, so that the pig never looks for a pan.
constexpr int kNeverHungry = 100;

void Play(Game* game, int sound)
{
    if (game != nullptr)
        game->PlaySharedSound(sound, false, nullptr);
}

} // namespace

void Pig::ListNames(std::vector<String>* out)
{
    ListSpeciesNames(kTable, out);
}

Pig::Pig(Level* level) : Animal(level, nullptr)
{
    MarkClass(ObjectClass::Pig);
    Anchor = PointF(0.0f, 0.0f);
    // Update puts the pig back here every time, so moving it means changing homePosition, not
    // Position.
    homePosition = PointF(kPigX, kPigY);
    SetPosition(FPoint(kPigX, kPigY));
    facing = kFacingLeft;
    if (level != nullptr && level->game != nullptr)
    {
        SpeciesBuilder builder(this, level->game->animationRegistry);
        builder.Build(kTable);
    }
    // Only the dive's way up keeps the alignment on "stand" in its left sprite; the mirrored
    // sprites keep theirs.
    for (auto& [key, set] : directionSets)
    {
        // A set may be empty or lack the left sprite; both are passed over.
        Animation* left = set ? set->dir[kFacingLeft].Get() : nullptr;
        if (left == nullptr || key == kStand || key == kDiveUp)
            continue;
        // Replaces the alignment from the build: "look_right" ends at (1, 0), "dive_down" at (0,
        // -53) and the others at (0, 0).
        left->x = key == kLookRight ? kLookRightX : 0.0f;
        left->y = key == kDiveDown ? kDiveDownY : 0.0f;
    }
    feedState = 0;
}

void Pig::OnClick()
{
    Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    // At most one feeding waits at a time; further clicks do nothing until it is no longer
    // pending.
    if (girl == nullptr || girl->CountPendingActions(this) >= 1)
        return;
    girl->AddAction(this, kFeedAction, kPigFeedX, kPigFeedY);
}

int Pig::DoAction(int action)
{
    Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    if (action != kFeedAction || girl == nullptr)
        return -1;
    // Items are counted apart from their prices, because an item that sells for 0 still counts as
    // something given. Only empty hands end the action without effect.
    int total = 0;
    int items = 0;
    for (const gc<HandObject>& item : {girl->GetLeftHandItem(), girl->GetRightHandItem()})
    {
        if (!item)
            continue;
        total += item->Price.sell;
        ++items;
    }
    if (items == 0)
        return -1;
    // Both hands are emptied whichever sequence follows; the prices have been summed by now.
    girl->ReleaseLeftHandItem();
    girl->ReleaseRightHandItem();
    // Owner needs no check here: the girl was reached through it.
    Game* game = Owner->game;
    // Only a total of 0 leads to throwing and eating. One item selling for 0 and one for 5 make 5,
    // so the pig dives.
    if (total == 0)
    {
        feedState = 1;
        PlayAnimation(kThrow);
        Play(game, SOUND_PIG);
    }
    else
    {
        feedState = 2;
        PlayAnimation(kDiveDown);
        Play(game, SOUND_PIG_WASH);
    }
    return -1;
}

void Pig::Update()
{
    switch (feedState)
    {
    case 1:
        // Both feeding sequences call LiveObject's update and bypass Animal's, so that no idle
        // choice cuts into them.
        LiveObject::Update();
        if (currentKey == kThrow)
        {
            if (Current && Current->loops >= 1)
            {
                // Drawn once per meal, when the throw has played a pass: 5 to 12 passes of "eat"
                // before the pig stands again.
                eatLoops = RandomInt(kFewestEatLoops, kMostEatLoops);
                PlayAnimation(kEat);
            }
        }
        else if (Current && Current->loops >= eatLoops)
        {
            PlayAnimation(kStand);
            feedState = 0;
        }
        UpdateRect();
        break;
    case 2:
        LiveObject::Update();
        if (Current && Current->loops >= 1)
        {
            // The key tells the two halves of the dive apart: a pass of "dive_down" leads to
            // "dive_up", and a pass of that to "stand" and state 0.
            if (currentKey == kDiveDown)
            {
                PlayAnimation(kDiveUp);
            }
            else
            {
                PlayAnimation(kStand);
                feedState = 0;
            }
        }
        UpdateRect();
        break;
    default:
        // Hovering brings the pig back to "stand", the one key for which Draw shows the outline.
        if (Hovered && currentKey != kStand)
            PlayAnimation(kStand);
        Animal::Update();
        break;
    }
    // These resets follow every branch, because Animal::Update may have changed any of these
    // values.
    hungerCountdown = kNeverHungry;
    Position = homePosition;
    Target = homePosition;
    facing = kFacingLeft;
    // Taken anew each update, since the bounds can change with the animation.
    DepthOffset = static_cast<float>(Bounds.height);
}

void Pig::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    // Drawn before the pig so that it lies beneath it.
    if (Vesk::MemoryImage* swamp = AsPicture(IMAGE_PIG_SWAMP))
        DrawImageAt(*g, swamp, kSwampX, kSwampY);
    if (Hovered && currentKey == kStand)
    {
        // Also drawn before the pig, 2 up and 2 to the left, so the body covers all but the rim.
        if (Vesk::MemoryImage* outline = AsPicture(IMAGE_PIG_STROKE))
            DrawImageAt(*g, outline, Position.x - kOutlineShift, Position.y - kOutlineShift);
    }
    Animal::Draw(g);
    Girl* girl = Owner != nullptr ? Owner->Girl.Get() : nullptr;
    // The marker shows for as long as the feeding is pending, by the same count that makes OnClick
    // refuse a second one.
    if (girl != nullptr && girl->CountPendingActions(this) >= 1)
    {
        if (Vesk::MemoryImage* mark = AsPicture(IMAGE_MARK_GIRL))
            DrawImageAt(*g, mark, kMarkerX, kMarkerY);
    }
}
