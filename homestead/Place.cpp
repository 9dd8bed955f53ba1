#include "homestead/Place.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/HandObject.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/ObjectAction.h"
#include "graphics/images/MemoryImage.h"
#include "homestead/Goods.h"

namespace
{

Vesk::MemoryImage* Image(Vesk::Image* image)
{
    return dynamic_cast<Vesk::MemoryImage*>(image);
}

// Hints a product's arrival shows and its taking closes, and those the taking of a crop shows.
constexpr int kHintBreadReady = 1340;
constexpr int kHintPumpkinPieReady = 1760;
constexpr int kHintDrawWater = 30;
constexpr int kHintBucketTaken = 330;
constexpr int kHintGrainTaken = 360;
constexpr int kHintCloverTaken = 760;
constexpr int kHintHayTaken = 2760;

constexpr float kRingGap = 10.0f;
// The one marker of a place of capacity 1 stands this part of its height above the picture's
// middle.
constexpr float kMarkerRaise = 0.75f;

template <class T> bool Is(const gc<LiveObject*>& good)
{
    return dynamic_cast<T*>(good.Get()) != nullptr;
}

} // namespace

Place::Place(Level* level, float x, float y)
    : LiveObject(level, x, y),
      StatusRing(new ProgressRing(Image(IMAGE_ICON_BASE), Image(IMAGE_ICON_MASK), 0.0f, 0.0f)),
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

void Place::OnClick() {}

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
    Goods.Insert(index, good);
    if (Owner != nullptr && Owner->game != nullptr)
        Owner->game->PlaySound(SOUND_PLACE_PRODUCT);
}

int Place::DoAction(int)
{
    return -1;
}

void Place::LayOutGoods()
{
    int n = std::min(Goods.Count(), 2);
    for (int i = 0; i < n; ++i)
    {
        const FPoint& point = kSetDownPoints[i];
        LiveObject& cornered = *Goods[i];
        cornered.Bounds.x = point.x;
        cornered.Bounds.y = point.y;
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
}

FRect Place::RingRect() const
{
    float width = StatusRing ? static_cast<float>(StatusRing->rect.width) : 0.0f;
    float height = StatusRing ? static_cast<float>(StatusRing->rect.height) : 0.0f;
    return FRect(Bounds.x + Bounds.width / 2 - width / 2, Bounds.y - height - kRingGap, width, height);
}

void Place::DrawStatus(Graphics* g, bool withGoods)
{
    if (g == nullptr)
        return;
    if (Hovered)
    {
        if (Vesk::MemoryImage* outline = Image(IMAGE_PLACE_WELL_STROKE))
            DrawImageAt(*g, outline, static_cast<float>(Bounds.x), static_cast<float>(Bounds.y));
    }
    if (Vesk::MemoryImage* picture = Image(Picture))
        DrawImageAt(*g, picture, static_cast<float>(Bounds.x), static_cast<float>(Bounds.y));
    if (withGoods)
        DrawGoods(g);
    if (!ShowsStatus || Goods.Count() == 0 || !StatusRing || (Owner != nullptr && Owner->EndPayOutDone))
        return;

    FRect ring = RingRect();
    StatusRing->rect = ring;
    if (Owner != nullptr)
        Owner->ClickObjects.Add(ClickObject(this, ring, StatusRing->angle));
    if (Hovered)
    {
        if (Vesk::MemoryImage* stroke = Image(IMAGE_ICON_STROKE_YELLOW))
            DrawImageAt(*g, stroke, static_cast<float>(ring.x - 2), static_cast<float>(ring.y - 2));
    }
    StatusRing->Draw(*g, false);
    DrawProductRingMarks(*g, static_cast<float>(ring.x), static_cast<float>(ring.y),
                         static_cast<float>(ring.width), static_cast<float>(ring.height));
}
