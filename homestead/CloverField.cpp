// The clover field's position, pictures and points.
#include "homestead/CloverField.h"

#include "game/resources/ResourceBinding.h"
#include "homestead/Goods.h"

namespace
{

// Sets up the clover field and supplies what is particular to it: where a portion is taken, where
// a raven lands, which picture a stage shows and what crop comes out. The points are fixed, with
// one stand point and one raven spot for each portion.
constexpr float kX = 290.0f;
constexpr float kY = 209.0f;
constexpr FPoint kCropAt(337.0, 206.0);

// By portion: where Grand stands to take it, and where a raven lands on it.
constexpr FPoint kStandPoints[kFieldPortions] = {{421, 158}, {297, 168}, {427, 178},
                                                 {297, 184}, {425, 195}, {305, 205}};
constexpr FPoint kRavenSpots[kFieldPortions] = {{393, 149}, {323, 151}, {393, 161},
                                                {332, 168}, {387, 179}, {335, 189}};

} // namespace

CloverField::CloverField(Level* level) : Field(level, FieldKind::Clover, kX, kY)
{
    Current = FieldAnimation(level, u"CloverField");
    SetLayer(0, Current);
    markerPoint = FPoint(349.0, 139.0);
    FinishSetup(u"CloverField", u"CloverTab", FPoint(342.0, 126.0), IMAGE_FIRST_CLOVER, FPoint(257.0, 135.0),
                u"cloverfield");
}

// The crop starts at the same point whichever portion it came from.
gc<HandObject*> CloverField::CreateCrop()
{
    return gc<HandObject*>(new Clover(Owner, static_cast<float>(kCropAt.x), static_cast<float>(kCropAt.y)));
}

// The work point is the raven's landing spot; where Grand stands comes from GetAltPoint.
FPoint* CloverField::GetWorkPoint(FPoint* out, int n)
{
    return PortionPoint(out, n, kRavenSpots);
}

FPoint* CloverField::GetAltPoint(FPoint* out, int n)
{
    return PortionPoint(out, n, kStandPoints);
}

Vesk::Image* CloverField::GetStageImage(int n)
{
    // Only stage 0 has a picture; GetStageImageOffset tests the same number, so the two must
    // change together.
    return n == 0 ? IMAGE_CLOVER_OVER_6 : nullptr;
}

FPoint* CloverField::GetStageImageOffset(FPoint* out, int n)
{
    *out = n == 0 ? FPoint(410.0, 128.0) : FPoint(0.0, 0.0);
    return out;
}
