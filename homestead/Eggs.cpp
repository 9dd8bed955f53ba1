/*
 * Carries an egg from its nest to the girl's hand or to its spoiling. One class does the work for
 * the three birds, with a constant table per bird for what differs. The update looks the egg up in
 * the level's list to decide whether it lies, and the drawing and the ring go by that answer. A
 * click queues a trip with action 1, and DoAction answers the same code by handing the egg over.
 * Pickup and spoiling both end by setting Dead.
 */
#include "homestead/Eggs.h"

#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/ObjectAction.h"
#include "gameplay/ResourcePicture.h"

namespace
{

// An egg sorts this far above its outline's foot.
constexpr float kEggDepthLift = 5.0f;
// The girl's mark stands this far above the egg.
constexpr float kMarkRaise = 10.0f;
// Where a bird's hint points, from the egg's point.
constexpr float kHintPointX = -10.0f;
constexpr float kHintPointY = -25.0f;

// A clutch sits in the hand as eggs do: low and close.
constexpr FPoint kEggPoses[kHandAnimations] = {
    {-16, 66}, {3, 70},  {25, 66},  {28, 66},  {31, 71}, {20, 72},
    {24, 66},  {32, 60}, {-15, 66}, {-11, 66}, {2, 60},  {20, 70},
};

// The tables store the addresses of the picture pointers, not the pictures, so a picture is read
// only when an egg is built and must be loaded by then.
const LyingEgg::Kind kGoose = {
    "gooseegg",
    &IMAGE_ITEM_EGG,
    {&IMAGE_L_EGGS_BACK, &IMAGE_L_EGGS_BACKLEFT, &IMAGE_L_EGGS_FRONT, &IMAGE_L_EGGS_FRONTLEFT,
     &IMAGE_L_EGGS_LEFT},
    {&IMAGE_R_EGGS_BACK, &IMAGE_R_EGGS_BACKLEFT, &IMAGE_R_EGGS_FRONT, &IMAGE_R_EGGS_FRONTLEFT,
     &IMAGE_R_EGGS_LEFT},
    &IMAGE_GOOSE_EGG,
    &IMAGE_GOOSE_EGG_STROKE,
    410,
    420,
    2.0f,
    false,
};

const LyingEgg::Kind kHen = {
    "henegg",
    &IMAGE_ITEM_HENEGG,
    {&IMAGE_L_HENEGGS_BACK, &IMAGE_L_HENEGGS_BACKLEFT, &IMAGE_L_HENEGGS_FRONT, &IMAGE_L_HENEGGS_FRONTLEFT,
     &IMAGE_L_HENEGGS_LEFT},
    {&IMAGE_R_HENEGGS_BACK, &IMAGE_R_HENEGGS_BACKLEFT, &IMAGE_R_HENEGGS_FRONT, &IMAGE_R_HENEGGS_FRONTLEFT,
     &IMAGE_R_HENEGGS_LEFT},
    &IMAGE_HEN_EGG,
    &IMAGE_HEN_EGG_STROKE,
    2250,
    2260,
    1.0f,
    true,
};

const LyingEgg::Kind kTurkey = {
    "turkeyegg",
    &IMAGE_ITEM_TURKEYEGG,
    {&IMAGE_L_TURKEYEGGS_BACK, &IMAGE_L_TURKEYEGGS_BACKLEFT, &IMAGE_L_TURKEYEGGS_FRONT,
     &IMAGE_L_TURKEYEGGS_FRONTLEFT, &IMAGE_L_TURKEYEGGS_LEFT},
    {&IMAGE_R_TURKEYEGGS_BACK, &IMAGE_R_TURKEYEGGS_BACKLEFT, &IMAGE_R_TURKEYEGGS_FRONT,
     &IMAGE_R_TURKEYEGGS_FRONTLEFT, &IMAGE_R_TURKEYEGGS_LEFT},
    &IMAGE_TURKEY_EGG,
    &IMAGE_TURKEY_EGG_STROKE,
    -1,
    -1,
    1.0f,
    false,
};

} // namespace

LyingEgg::LyingEgg(Level* level, int nestIndex, float x, float y, LiveObject* layer, const Kind& eggKind)
    : Egg(level, nestIndex, x, y, layer), kind(eggKind)
{
    ItemImage = *kind.icon;
    SetHands(kind.left, kind.right, kEggPoses);
    SetPrice(kind.priceId);
    Sprite = *kind.sprite;
    Outline = *kind.outline;
    // This holds until the first update, which overwrites it from the level's list; an egg not
    // listed by then is treated as a good in a hand.
    Lying = true;
    int width = PictureWidth(Outline);
    int height = PictureHeight(Outline);
    // Halving in whole numbers matches Draw, so the bounds and the picture share their left edge:
    // an outline 25 wide at x 100 starts at 88 in both.
    Bounds = FRect(x - static_cast<float>(width / 2), y, width, height);
    DepthOffset = static_cast<float>(height) - kEggDepthLift;
    Setup();
}

GooseEgg::GooseEgg(Level* level, int nestIndex, float x, float y, LiveObject* layer)
    : LyingEgg(level, nestIndex, x, y, layer, kGoose)
{
    MarkClass(ObjectClass::GooseEgg);
}

HenEgg::HenEgg(Level* level, int nestIndex, float x, float y, LiveObject* layer)
    : LyingEgg(level, nestIndex, x, y, layer, kHen)
{
}

TurkeyEgg::TurkeyEgg(Level* level, int nestIndex, float x, float y, LiveObject* layer)
    : LyingEgg(level, nestIndex, x, y, layer, kTurkey)
{
}

// Finds the egg by comparing addresses, because PickUp takes a handle and the egg knows itself
// only by a bare pointer.
gc<Egg*> LyingEgg::ListedHandle() const
{
    if (Owner == nullptr)
        return gc<Egg*>();
    for (int i = 0; i < Owner->Eggs.Count(); ++i)
    {
        if (Owner->Eggs[i].Get() == this)
            return Owner->Eggs[i];
    }
    return gc<Egg*>();
}

void LyingEgg::Update()
{
    if (Owner == nullptr)
        return;
    if (Owner->Girl)
    {
        if (ObjectAction* pending = Owner->Girl->FindPendingAction(this))
            GetPickupAction(pending);
    }
    Lying = static_cast<bool>(ListedHandle());
    HintManager* hints = Owner->Hints();
    bool hintShowing = hints != nullptr && hints->Current() != nullptr;
    // Nothing spoils while the player reads a hint.
    if (OnField && !hintShowing && StatusRing)
    {
        StatusRing->Update(true);
        if (StatusRing->IsFull())
        {
            // The girl's trip is cancelled before the egg is marked dead, so she does not go on to
            // an egg that has spoiled.
            if (Owner->Girl)
                Owner->Girl->CancelActions(this);
            Dead = true;
        }
    }
    // This stands outside the pause above, since the hint on show may be the very one to place: an
    // egg at (100, 200) points it at (90, 175).
    if (hints != nullptr && kind.pointHint >= 0 && hints->CurrentId == kind.pointHint)
        hints->SetHintPoint(kind.pointHint, Position.x + kHintPointX, Position.y + kHintPointY);
}

int LyingEgg::DoAction(int action)
{
    if (action != 1 || Owner == nullptr || !Owner->Girl)
        return -1;
    gc<Egg*> listed = ListedHandle();
    // Dead may be set only after PickUp succeeds; a failed pickup leaves the egg lying with its
    // ring still running.
    if (!listed || !Owner->Girl->PickUp(gc<HandObject*>(listed)))
        return -1;
    // The level drops it from its list; the girl keeps it.
    Dead = true;
    if (kind.takenHint >= 0)
    {
        if (HintManager* hints = Owner->Hints())
            hints->ShowHint(kind.takenHint);
    }
    return -1;
}

void LyingEgg::OnClick()
{
    if (Owner == nullptr || !Owner->Girl || Owner->Girl->FindPendingAction(this) != nullptr)
        return;
    ObjectAction action;
    GetPickupAction(&action);
    Owner->Girl->AddAction(this, 1, action.x, action.y);
}

bool LyingEgg::ShowsRing() const
{
    if (!kind.ringOnOldestOnly || Owner == nullptr)
        return true;
    // A hen's clutch shows one ring, over the first of her eggs in the list.
    for (int i = 0; i < Owner->Eggs.Count(); ++i)
    {
        const Egg* egg = Owner->Eggs[i].Get();
        // Eggs of one clutch are known by their shared layer. If a hen's eggs stand at 2 and 5 in
        // the list, the one at 2 gets the ring, and once it is gone the one at 5 takes over.
        if (egg != nullptr && egg->Layer == Layer && dynamic_cast<const HenEgg*>(egg) != nullptr)
            return egg == this;
    }
    return true;
}

ProgressRing* LyingEgg::ClickRing()
{
    if (!Lying)
        return HandObject::ClickRing();
    // For a lying egg these are the same conditions under which Draw leaves the ring out, so the
    // two must change together.
    if ((Owner != nullptr && Owner->EndPayOutDone) || !ShowsRing())
        return nullptr;
    return HandObject::ClickRing();
}

void LyingEgg::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    if (!Lying)
    {
        HandObject::Draw(g);
    }
    else
    {
        if (Owner != nullptr && Owner->EndPayOutDone)
            return;
        // The plain picture and the outline both start from the outline's left edge, so that edge
        // stays put when the pointer comes over the egg.
        float left = Position.x - static_cast<float>(PictureWidth(Outline) / 2);
        if (Hovered)
        {
            if (Vesk::MemoryImage* outline = AsPicture(Outline))
                DrawImageAt(*g, outline, left, Position.y - kind.outlineRaise);
        }
        else if (Vesk::MemoryImage* sprite = AsPicture(Sprite))
        {
            DrawImageAt(*g, sprite, left, Position.y);
        }
        if (Owner != nullptr && Owner->Girl && Owner->Girl->HasUnmarkedAction(this))
        {
            if (Vesk::MemoryImage* mark = AsPicture(IMAGE_MARK_GIRL))
                DrawImageAt(*g, mark, Position.x - static_cast<float>(mark->GetWidth() / 2),
                            Position.y - kMarkRaise);
        }
    }
    if (ShowsRing())
        DrawImage(g);
}
