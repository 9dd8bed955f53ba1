/*
 * Holds goods at one spot and moves them between its list and the hands of whoever visits. OnClick
 * queues a trip of the girl, Update keeps the pending trip's data current, and DoAction settles
 * the visit when she or Marta gets here. The front of the list matters throughout: DoAction takes
 * from it and DrawGoods paints it last. The owning level supplies the characters, hints and sound,
 * and may be null, in which case goods can still be stored and drawn. DrawStatus depends on
 * ClickRing to position the ring before it is painted.
 */
#include "homestead/Place.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HandObject.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/Marta.h"
#include "gameplay/ObjectAction.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/Goods.h"

namespace
{

// Hints a product's arrival shows and its taking closes, and those the taking of a crop shows.
constexpr int kHintBreadReady = 1340;
constexpr int kHintPumpkinPieReady = 1760;
constexpr int kHintDrawWater = 30;
constexpr int kHintBucketTaken = 330;
constexpr int kHintGrainTaken = 360;
constexpr int kHintCloverTaken = 760;
constexpr int kHintHayTaken = 2760;

// Pixels left free between the ring's lower edge and the top of the bounds.
constexpr float kRingGap = 10.0f;
// The one marker of a place of capacity 1 stands this part of its height above the picture's
// middle.
constexpr float kMarkerRaise = 0.75f;

// True for the type itself and for types derived from it; an empty handle gives false, because
// dynamic_cast of a null pointer yields null.
template <class T> bool Is(const gc<LiveObject*>& good)
{
    return dynamic_cast<T*>(good.Get()) != nullptr;
}

} // namespace

// Accepts starts with a real function because DoAction calls it without testing it, and calling an
// empty std::function throws.
Place::Place(Level* level, float x, float y)
    : LiveObject(level, x, y),
      StatusRing(new ProgressRing(AsPicture(IMAGE_ICON_BASE), AsPicture(IMAGE_ICON_MASK), 0.0f, 0.0f)),
      Accepts([](const gc<HandObject*>&) { return false; })
{
    Bounds = FRect(x, y, kPlaceWidth, kPlaceHeight);
}

Place::~Place()
{
    Goods.Clear();
    StatusRing = gc<ProgressRing>();
}

void Place::Update()
{
    // Work point and node can be set after a trip was queued, so the pending action is rewritten
    // on each update instead of keeping what OnClick gave it.
    if (Owner != nullptr && Owner->Girl)
    {
        if (ObjectAction* pending = Owner->Girl->FindPendingAction(this))
            GetAction(pending);
    }
    DepthOffset = static_cast<float>(Bounds.height) * 0.5f;
}

void Place::Draw(Graphics* g)
{
    DrawGoods(g);
}

void Place::GetAction(ObjectAction* record)
{
    if (record == nullptr)
        return;
    record->x = static_cast<float>(WorkPoint.x);
    record->y = static_cast<float>(WorkPoint.y);
    record->target = this;
    record->action = kPlaceGirlAction;
    record->node = WaypointNode;
}

void Place::OnClick()
{
    if (Owner == nullptr || !Owner->Girl)
        return;
    // With a capacity of 2, a third click does nothing while two trips are pending. The walk-graph
    // node is not passed here; Update writes it into the pending action through GetAction.
    if (Owner->Girl->CountPendingActions(this) < Capacity)
        Owner->Girl->AddAction(this, kPlaceGirlAction, static_cast<float>(WorkPoint.x),
                               static_cast<float>(WorkPoint.y));
}

void Place::AddGood(const gc<LiveObject*>& good)
{
    HintManager* hints = Owner != nullptr ? Owner->Hints() : nullptr;
    if (hints != nullptr)
    {
        if (Is<Bread>(good))
            hints->ShowHint(kHintBreadReady);
        else if (Is<PumpkinPie>(good))
            hints->ShowHint(kHintPumpkinPieReady);
    }
    Goods.Add(good);
    if (Owner != nullptr && Owner->game != nullptr)
        Owner->game->PlaySound(SOUND_PLACE_PRODUCT);
}

void Place::InsertGood(int index, const gc<LiveObject*>& good)
{
    // Later goods move back by one, so an insertion at 0 also changes which good the girl takes
    // next.
    Goods.Insert(index, good);
    if (Owner != nullptr && Owner->game != nullptr)
        Owner->game->PlaySound(SOUND_PLACE_PRODUCT);
}

int Place::DoAction(int code)
{
    if (Owner == nullptr)
        return -1;
    if (code == kPlaceMartaAction)
    {
        // The test is for an empty place, not for free capacity: with one good lying here Marta
        // keeps her product, even where two would fit. Her hands are emptied only after the place
        // holds the product.
        if (Goods.Count() == 0 && Owner->Marta)
        {
            gc<HandObject*> product = Owner->Marta->GetCarriedItem();
            if (product)
                AddGood(product);
            Owner->Marta->SetCarriedItem(gc<HandObject*>());
        }
        return -1;
    }
    if (code != kPlaceGirlAction || !Owner->Girl)
        return -1;
    ::Girl& girl = *Owner->Girl;
    // A visit either takes or puts down, never both. A place of capacity 2 with one good lying on
    // it gives that good away and accepts nothing on the same visit.
    if (Goods.Count() > 0)
    {
        gc<LiveObject*> first = Goods[0];
        // When the girl cannot take the good, it stays at the front and no hint changes.
        if (!girl.PickUp(gc<HandObject*>::DynamicCast(first)))
            return -1;
        if (HintManager* hints = Owner->Hints())
        {
            if (Is<Bucket>(first))
            {
                hints->CloseHint(kHintDrawWater);
                hints->ShowHint(kHintBucketTaken);
            }
            else if (Is<Grain>(first))
                hints->ShowHint(kHintGrainTaken);
            else if (Is<Clover>(first))
                hints->ShowHint(kHintCloverTaken);
            else if (Is<Bread>(first))
                hints->CloseHint(kHintBreadReady);
            else if (Is<PumpkinPie>(first))
                hints->CloseHint(kHintPumpkinPieReady);
            else if (Is<Hay>(first))
                hints->ShowHint(kHintHayTaken);
        }
        // Removed only after PickUp succeeded, so a refused good is not lost.
        Goods.Remove(first);
        return -1;
    }

    // Empty: she puts down what the place takes, left hand first.
    gc<HandObject*> left = girl.GetLeftHandItem();
    if (left && Accepts(left) && Goods.Count() < Capacity)
    {
        AddGood(left);
        girl.ReleaseLeftHandItem();
    }
    // The count is read again because the left hand's good may have filled the place. With
    // capacity 1 the right hand then keeps its good; with capacity 2 both can go down.
    gc<HandObject*> right = girl.GetRightHandItem();
    if (right && Accepts(right) && Goods.Count() < Capacity)
    {
        AddGood(right);
        girl.ReleaseRightHandItem();
    }
    // If nothing was put down the list is still empty here, and LayOutGoods does nothing.
    if (Capacity == 2)
        LayOutGoods();
    return -1;
}

void Place::LayOutGoods()
{
    // There are only two points, so goods beyond the second keep their places.
    int n = std::min(Goods.Count(), 2);
    for (int i = 0; i < n; ++i)
    {
        const FPoint& point = kSetDownPoints[i];
        LiveObject& cornered = *Goods[i];
        cornered.Bounds.x = point.x;
        cornered.Bounds.y = point.y;
        // With two goods, good 0 gets its bounds corner at 474, 214 but its position at 499, 222,
        // and good 1 the reverse. With one good both use the first point.
        Goods[n - 1 - i]->Position = PointF(static_cast<float>(point.x), static_cast<float>(point.y));
    }
}

void Place::DrawGoods(Graphics* g)
{
    if (g == nullptr || (Owner != nullptr && Owner->EndPayOutDone))
        return;
    for (int i = Goods.Count() - 1; i >= 0; --i)
    {
        if (Goods[i])
            Goods[i]->Draw(g);
    }
    if (Owner == nullptr || !Owner->Girl)
        return;
    Vesk::MemoryImage* marker = AsPicture(IMAGE_MARK_GIRL);
    if (marker == nullptr)
        return;
    if (Capacity > 1)
    {
        // Limited to the two marker points, however many trips are pending.
        int trips = std::min(Owner->Girl->CountPendingActions(this), 2);
        for (int k = 0; k < trips; ++k)
            DrawImageAt(*g, marker, static_cast<float>(kMarkerPoints[k].x),
                        static_cast<float>(kMarkerPoints[k].y));
    }
    else if (Owner->Girl->HasUnmarkedAction(this))
    {
        float x = Position.x + static_cast<float>(PictureWidth(Picture) / 2 - marker->GetWidth() / 2);
        // A marker 40 pixels high starts 30 above the picture's middle and so reaches 10 below it.
        float y = Position.y + static_cast<float>(PictureHeight(Picture) / 2) -
                  kMarkerRaise * static_cast<float>(marker->GetHeight());
        DrawImageAt(*g, marker, x, y);
    }
}

FRect Place::RingRect() const
{
    // For a ring of 40 x 40 the result is x + 35.5 - 20 = x + 15.5 and y - 40 - 10 = y - 50.
    float width = StatusRing ? static_cast<float>(StatusRing->rect.width) : 0.0f;
    float height = StatusRing ? static_cast<float>(StatusRing->rect.height) : 0.0f;
    return FRect(Bounds.x + Bounds.width / 2 - width / 2, Bounds.y - height - kRingGap, width, height);
}

ProgressRing* Place::ClickRing()
{
    if (!ShowsStatus || Goods.Count() == 0 || !StatusRing || (Owner != nullptr && Owner->EndPayOutDone))
        return nullptr;
    // The rectangle is renewed at each call, so clicks and drawing use the place's current bounds.
    StatusRing->rect = RingRect();
    return StatusRing.Get();
}

void Place::DrawStatus(Graphics* g, bool withGoods)
{
    if (g == nullptr)
        return;
    if (Hovered)
    {
        if (Vesk::MemoryImage* outline = AsPicture(IMAGE_PLACE_WELL_STROKE))
            DrawImageAt(*g, outline, static_cast<float>(Bounds.x), static_cast<float>(Bounds.y));
    }
    if (Vesk::MemoryImage* picture = AsPicture(Picture))
        DrawImageAt(*g, picture, static_cast<float>(Bounds.x), static_cast<float>(Bounds.y));
    if (withGoods)
        DrawGoods(g);
    // This call also moves the ring, so it has to come before the rectangle is read below.
    if (ClickRing() == nullptr)
        return;

    const FRect ring = StatusRing->rect;
    if (Hovered)
    {
        if (Vesk::MemoryImage* stroke = AsPicture(IMAGE_ICON_STROKE_YELLOW))
            DrawImageAt(*g, stroke, static_cast<float>(ring.x - 2), static_cast<float>(ring.y - 2));
    }
    StatusRing->Draw(*g, false);
    DrawProductRingMarks(*g, static_cast<float>(ring.x), static_cast<float>(ring.y),
                         static_cast<float>(ring.width), static_cast<float>(ring.height));
    DrawQueuedMarker(g, ring);
}
