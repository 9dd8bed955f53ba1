// The hay field's position, points and its drawing: bare ground with a haystack on it.
#include "homestead/HayField.h"

#include "engine/animation/Animation.h"
#include "game/resources/ResourceBinding.h"
#include "homestead/Goods.h"

namespace
{

constexpr float kX = 424.0f;
constexpr float kY = 226.0f;
constexpr FPoint kCropAt(406.0, 198.0);

// By portion: where Grand stands to take it (always on the same side of the stack), and where
// a raven lands on it.
constexpr FPoint kStandPoints[kFieldPortions] = {{453, 191}, {451, 192}, {448, 194},
                                                 {447, 205}, {445, 209}, {444, 210}};
constexpr FPoint kRavenSpots[kFieldPortions] = {{483, 150}, {483, 150}, {483, 150},
                                                {483, 150}, {483, 140}, {483, 140}};

// The outline and the stack are drawn shifted from the picture's own offset.
constexpr float kStrokeDx = -3.0f;
constexpr float kStrokeDy = 1.0f;
constexpr float kStackDx = -5.0f;
constexpr float kStackDy = -15.0f;

} // namespace

HayField::HayField(Level* level) : Field(level, FieldKind::Hay, kX, kY)
{
    Current = FieldAnimation(level, u"Hay");
    SetLayer(0, Current);
    markerPoint = FPoint(466.0, 138.0);
    grandPoint = FPoint(450.0, 193.0);
    FinishSetup(u"HayField", u"HayTab", FPoint(461.0, 128.0), IMAGE_FIRST_HAY, FPoint(406.0, 136.0),
                u"hayfield");
}

gc<HandObject*> HayField::CreateCrop()
{
    return gc<HandObject*>(new Hay(Owner, static_cast<float>(kCropAt.x), static_cast<float>(kCropAt.y)));
}

FPoint* HayField::GetWorkPoint(FPoint* out, int n)
{
    return PortionPoint(out, n, kRavenSpots);
}

FPoint* HayField::GetAltPoint(FPoint* out, int n)
{
    return PortionPoint(out, n, kStandPoints);
}

void HayField::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    if (Current)
    {
        const float ax = Current->x;
        const float ay = Current->y;
        const int frame = Current->frame;
        if (Hovered)
        {
            Current->x = ax + kStrokeDx;
            Current->y = ay + kStrokeDy;
            Current->SetFrame(kFieldStrokeFrame);
            LiveObject::Draw(g);
        }
        Current->x = ax;
        Current->y = ay;
        Current->SetFrame(kFieldEmpty);
        LiveObject::Draw(g);
        Current->SetFrame(frame);
        if (!IsBuyable())
        {
            Current->x = ax + kStackDx;
            Current->y = ay + kStackDy;
            LiveObject::Draw(g);
        }
        Current->x = ax;
        Current->y = ay;
    }
    DrawTabAndMarker(g);
}
