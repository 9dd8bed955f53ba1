/*
 * Runs a honey jar from lying on the field to being picked up or spoiling. Membership in
 * Owner->Honeys decides whether it counts as lying, and Update() refreshes that state for drawing
 * and clicking. A click queues action 1 with the girl, and DoAction() later moves the jar into her
 * hand. Pick-up and spoiling both end by setting Dead and telling the flower bed, if there is one.
 * A jar that isn't lying is drawn by HandObject.
 */
#include "homestead/Honey.h"

#include "engine/core/Matrix.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/ObjectAction.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/FlowerBed.h"

namespace
{

// Shown while a jar waits on the field, and once one has been taken.
constexpr int kHintHoneyWaits = 2220;
constexpr int kHintHoneyTaken = 2230;
constexpr float kOutlineRaise = 2.0f;

constexpr FPoint kHoneyPoses[kHandAnimations] = {
    {-18, 64}, {2, 68},  {25, 64},  {29, 64},  {32, 70}, {21, 70},
    {24, 64},  {33, 58}, {-16, 64}, {-12, 64}, {1, 58},  {21, 68},
};

Vesk::Image** const kHoneyLeft[kHandSpritesPerHand] = {&IMAGE_L_HONEY_BACK, &IMAGE_L_HONEY_BACKLEFT,
                                                       &IMAGE_L_HONEY_FRONT, &IMAGE_L_HONEY_FRONTLEFT,
                                                       &IMAGE_L_HONEY_LEFT};
Vesk::Image** const kHoneyRight[kHandSpritesPerHand] = {&IMAGE_R_HONEY_BACK, &IMAGE_R_HONEY_BACKLEFT,
                                                        &IMAGE_R_HONEY_FRONT, &IMAGE_R_HONEY_FRONTLEFT,
                                                        &IMAGE_R_HONEY_LEFT};

} // namespace

Honey::Honey(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::Honey);
    ItemImage = IMAGE_ITEM_HONEY;
    SetHands(kHoneyLeft, kHoneyRight, kHoneyPoses);
    SetPrice("Honey");
    Sprite = IMAGE_HONEY;
    Outline = IMAGE_HONEY_STROKE;
    // Needs Outline to be set first, since the bounds take their size from it.
    SetBoundsFromPosition();
    DepthOffset = static_cast<float>(PictureHeight(Sprite));
    Lying = true;
    Clickable = true;
    Tilt = 0.0f;
    // Honey spoils when it is left lying.
    OnField = true;
    // It rides on the vehicle three pixels further right than the other goods.
    CargoOffset = FPoint(0.0, 0.0);
    Setup();
}

// Position is the middle of the top edge. The half width is a whole number: an outline 31 wide
// starts 15 to the left of Position.x.
void Honey::SetBoundsFromPosition()
{
    int width = PictureWidth(Outline);
    Bounds = FRect(Position.x - static_cast<float>(width / 2), Position.y, width, PictureHeight(Outline));
}

// Finds the list's own handle for this jar, as PickUp() needs a handle and not a bare pointer. An
// empty result also tells Update() that the jar isn't lying.
gc<Honey*> Honey::ListedHandle() const
{
    if (Owner == nullptr)
        return gc<Honey*>();
    for (int i = 0; i < Owner->Honeys.Count(); ++i)
    {
        if (Owner->Honeys[i].Get() == this)
            return Owner->Honeys[i];
    }
    return gc<Honey*>();
}

bool Honey::HitTest(float x, float y)
{
    return Clickable && LiveObject::HitTest(x, y);
}

void Honey::Update()
{
    SetBoundsFromPosition();
    if (Owner == nullptr)
        return;
    if (Owner->Girl)
    {
        // Refills the waiting action at each update, so the girl's target follows a jar that has
        // moved.
        if (ObjectAction* pending = Owner->Girl->FindPendingAction(this))
            GetGroundPickupAction(this, pending);
    }
    Lying = static_cast<bool>(ListedHandle());
    DepthOffset = static_cast<float>(PictureHeight(Sprite)) + (CarriedBySwarm ? kCarriedHoneyDepth : 0.0f);
    if (!OnField || CarriedBySwarm)
        return;
    HintManager* hints = Owner->Hints();
    if (hints != nullptr)
        hints->ShowHint(kHintHoneyWaits);
    // Nothing spoils while the player reads a hint.
    if ((hints != nullptr && hints->Current() != nullptr) || !StatusRing)
        return;
    StatusRing->Update(true);
    if (StatusRing->IsFull())
    {
        // Her queued actions on this jar are dropped before it is marked dead, so she doesn't walk
        // to a jar that is gone.
        if (Owner->Girl)
            Owner->Girl->CancelActions(this);
        Dead = true;
        if (Bed != nullptr)
            Bed->OnHoneyGone();
    }
}

int Honey::DoAction(int action)
{
    if (action != 1 || Owner == nullptr || !Owner->Girl)
        return -1;
    gc<Honey*> listed = ListedHandle();
    // If she can't take it, the jar stays as it was: not dead, and the bed isn't told.
    if (!listed || !Owner->Girl->PickUp(gc<HandObject*>(listed)))
        return -1;
    Dead = true;
    if (Bed != nullptr)
        Bed->OnHoneyGone();
    if (HintManager* hints = Owner->Hints())
    {
        hints->MarkHoneyHintShown();
        hints->ShowHint(kHintHoneyTaken);
    }
    return -1;
}

void Honey::OnClick()
{
    // A pick-up already waiting blocks a second one, so repeated clicks queue the jar once.
    if (Owner == nullptr || !Owner->Girl || Owner->Girl->FindPendingAction(this) != nullptr)
        return;
    ObjectAction action;
    GetGroundPickupAction(this, &action);
    Owner->Girl->AddAction(this, 1, action.x, action.y);
}

ProgressRing* Honey::ClickRing()
{
    if (!Lying)
        return HandObject::ClickRing();
    // No ring for a lying jar once the final pay-out is done, or while the swarm carries it.
    if ((Owner != nullptr && Owner->EndPayOutDone) || CarriedBySwarm)
        return nullptr;
    return HandObject::ClickRing();
}

void Honey::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    if (Lying && Owner != nullptr && Owner->EndPayOutDone)
        return;
    int savedOverride = g->filterOverride;
    g->filterOverride = kFilterLinear;
    // The tilt turns about the middle of the outline, not about Position at the top edge.
    Vector3 pivot(Position.x, Position.y + static_cast<float>(PictureHeight(Outline) / 2), 0.0f);
    g->PushTransform(Matrix::Transform2D(pivot, Matrix::RotationZ(Tilt)) * g->GetWorldTransform());
    if (Lying)
    {
        // Outline and sprite share this left edge, taken from the outline's width, so they stay
        // aligned.
        float left = Position.x - static_cast<float>(PictureWidth(Outline) / 2);
        if (Hovered)
        {
            if (Vesk::MemoryImage* outline = AsPicture(Outline))
                DrawImageAt(*g, outline, left, Position.y - kOutlineRaise);
        }
        if (Vesk::MemoryImage* sprite = AsPicture(Sprite))
            DrawImageAt(*g, sprite, left, Position.y);
        if (Owner != nullptr && Owner->Girl && Owner->Girl->HasUnmarkedAction(this))
        {
            if (Vesk::MemoryImage* mark = AsPicture(IMAGE_MARK_GIRL))
                DrawImageAt(*g, mark, Position.x - static_cast<float>(mark->GetWidth() / 2), Position.y);
        }
    }
    else
    {
        HandObject::Draw(g);
    }
    g->PopTransform();
    g->filterOverride = savedOverride;
    // Drawn after PopTransform(), so the jar's tilt doesn't turn the mask.
    if (CarriedBySwarm)
    {
        if (Vesk::MemoryImage* mask = AsPicture(IMAGE_BEEHIVE_MASK))
            DrawImageAt(*g, mask, static_cast<float>(SwarmPoint.x), static_cast<float>(SwarmPoint.y));
    }
    else
    {
        DrawImage(g);
    }
}
