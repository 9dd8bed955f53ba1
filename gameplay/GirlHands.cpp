// The girl's hands: picking goods up (the right hand first), her refusal when both are full,
// emptying a hand, and the hints that carrying a good's class ties to it.
#include "engine/animation/Animation.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HandObject.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"

namespace
{

// PointHands treats a value that is neither bucket nor pumpkin as the empty pose.
enum HandPose
{
    kPoseEmpty = 0,
    kPoseBucket = 1,
    kPosePumpkin = 2,
};
constexpr int kLeftHand = 0;
constexpr int kRightHand = 1;

// The refusal shakes her head this many times.
constexpr int kNonoLoops = 3;

// Goods held like a bucket. This table alone decides the pose in PickUp: a good that matches none
// of these classes gets the pumpkin pose, whatever its size.
constexpr ObjectClass kBucketPose[] = {ObjectClass::Bucket, ObjectClass::Grain,     ObjectClass::Egg,
                                       ObjectClass::Wool,   ObjectClass::GoatMilk,  ObjectClass::CowMilk,
                                       ObjectClass::Pear,   ObjectClass::Apple,     ObjectClass::Plum,
                                       ObjectClass::Peach,  ObjectClass::BrownWool, ObjectClass::WoolMittens};
constexpr ObjectClass kLargeGoods[] = {
    ObjectClass::Hay,     ObjectClass::Bread,    ObjectClass::HoneyPie,   ObjectClass::Cheese,
    ObjectClass::Melon,   ObjectClass::MelonPie, ObjectClass::Watermelon, ObjectClass::Pumpkin,
    ObjectClass::Cabbage, ObjectClass::Threads,  ObjectClass::Scarf,      ObjectClass::PumpkinPie,
    ObjectClass::PlumPie, ObjectClass::ApplePie, ObjectClass::PeachCurd};

// The hints a good's class closes when it leaves her hand; the first matching class decides.
struct ItemHints
{
    ObjectClass cls;
    int first;
    // A negative number means there is no second hint: grain closes 360 and then 1320, while hay
    // closes 2760 alone.
    int second;
};
constexpr ItemHints kItemHints[] = {
    {ObjectClass::Pumpkin, 60, -1},  {ObjectClass::GooseEgg, 420, -1}, {ObjectClass::Wool, 820, -1},
    {ObjectClass::Grain, 360, 1320}, {ObjectClass::Clover, 760, -1},   {ObjectClass::Hay, 2760, -1},
};

// N is deduced from the table, so a class can be added without keeping a count in step. A null
// item belongs to no table.
template <std::size_t N> bool AnyOf(const HandObject* item, const ObjectClass (&classes)[N])
{
    if (item == nullptr)
        return false;
    for (ObjectClass c : classes)
        if (item->IsA(c))
            return true;
    return false;
}

} // namespace

bool Girl::IsBucketItem(const gc<HandObject>& item)
{
    return AnyOf(item.Get(), kBucketPose);
}

bool Girl::IsLargeItem(const HandObject* item)
{
    return AnyOf(item, kLargeGoods);
}

// Repoints the hand in each view, not just the one in use, so the pose holds when she turns. The
// item fields are left alone; the callers keep item and pose in step.
void Girl::PointHands(int side, int pose)
{
    for (GirlViewSet& v : Views)
    {
        if (side == kLeftHand)
            v.CurrentLeft = pose == kPoseBucket    ? v.LeftBucket
                            : pose == kPosePumpkin ? v.LeftPumpkin
                                                   : v.EmptyLeft;
        else
            v.CurrentRight = pose == kPoseBucket    ? v.RightBucket
                             : pose == kPosePumpkin ? v.RightPumpkin
                                                    : v.EmptyRight;
    }
}

// True means she now holds the good. With wool in the right hand and the left one free, an egg
// goes to the left in the bucket pose; with both taken nothing is stored and the caller still has
// the good.
bool Girl::PickUp(gc<HandObject> item)
{
    // Nothing to take: a free hand must stay free, or its pose would show a good she lacks.
    if (!item)
        return false;
    int pose = IsBucketItem(item) ? kPoseBucket : kPosePumpkin;
    if (!RightItem)
    {
        RightItem = item;
        PointHands(kRightHand, pose);
    }
    else if (!LeftItem)
    {
        LeftItem = item;
        PointHands(kLeftHand, pose);
    }
    else
    {
        PlayNono();
        return false;
    }
    // The direction does not change; the call follows PointHands so that the views already hold
    // the new pose when it runs.
    SetDirection(Direction);
    if (Game* game = Owner != nullptr ? Owner->game : nullptr)
        game->PlaySharedSound(SOUND_GIRL_ITEM, false, nullptr);
    return true;
}

void Girl::PlayNono()
{
    SetDirection(kDirectionStanding);
    // Set after the turn, so that the head shake is what layer 1 ends up with. The entry is null
    // if the animations were never loaded; otherwise the same object is used for each refusal and
    // has to be rewound.
    Layers[1] = IdleAnimations[kIdleNono];
    if (Layers[1])
        Layers[1]->Reset();
    IdleLoops = kNonoLoops;
}

void Girl::ReleaseLeftHandItem()
{
    PointHands(kLeftHand, kPoseEmpty);
    SetDirection(Direction);
    gc<HandObject> item = LeftItem;
    if (item)
        CloseItemHint(item);
    // Cleared last, because CloseItemHint still has to test the good's class. Releasing an empty
    // hand closes no hint and merely sets the empty pose again.
    LeftItem = gc<HandObject>();
}

void Girl::ReleaseRightHandItem()
{
    PointHands(kRightHand, kPoseEmpty);
    SetDirection(Direction);
    gc<HandObject> item = RightItem;
    if (item)
        CloseItemHint(item);
    RightItem = gc<HandObject>();
}

void Girl::CloseItemHint(const gc<HandObject>& item)
{
    HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr;
    if (hints == nullptr || !item)
        return;
    for (const ItemHints& h : kItemHints)
    {
        if (!item->IsA(h.cls))
            continue;
        hints->CloseHint(h.first);
        if (h.second >= 0)
            hints->CloseHint(h.second);
        // Stopping here keeps a good that matches several rows from closing the hints of the later
        // ones.
        return;
    }
}
