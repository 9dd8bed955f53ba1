// The grain field's position, pictures and points.
#include "homestead/GrainField.h"

#include "game/resources/ResourceBinding.h"
#include "homestead/Goods.h"

namespace
{

constexpr float kX = 153.0f;
constexpr float kY = 249.0f;
// Goes unchanged into the new Grain as its position; it is not an offset from kX and kY.
constexpr FPoint kCropAt(274.0, 222.0);

// By portion: where Grand stands to take it (he stands at the same spot for 3 and 5), and
// where a raven lands on it.
constexpr FPoint kStandPoints[kFieldPortions] = {{287, 169}, {165, 209}, {296, 189},
                                                 {191, 226}, {309, 214}, {191, 226}};
constexpr FPoint kRavenSpots[kFieldPortions] = {{253, 168}, {207, 185}, {262, 182},
                                                {226, 201}, {281, 200}, {248, 218}};

} // namespace

GrainField::GrainField(Level* level) : Field(level, FieldKind::Grain, kX, kY)
{
    Current = FieldAnimation(level, u"GrainField");
    SetLayer(0, Current);
    markerPoint = FPoint(230.0, 161.0);
    FinishSetup(u"GrainField", u"GrainTab", FPoint(230.0, 151.0), IMAGE_FIRST_GRAIN, FPoint(154.0, 142.0),
                u"grainfield");
}

gc<HandObject*> GrainField::CreateCrop()
{
    return gc<HandObject*>(new Grain(Owner, static_cast<float>(kCropAt.x), static_cast<float>(kCropAt.y)));
}

// The work point is where a raven lands; Grand's place comes from GetAltPoint(). Both tables have
// the same type and size, so the compiler would accept them exchanged.
FPoint* GrainField::GetWorkPoint(FPoint* out, int n)
{
    return PortionPoint(out, n, kRavenSpots);
}

FPoint* GrainField::GetAltPoint(FPoint* out, int n)
{
    return PortionPoint(out, n, kStandPoints);
}

// Pictures exist for n = 0, 2 and 4, and their number is 6 minus n, so 2 gives IMAGE_GRAIN_OVER_4.
// Any other n gives null.
Vesk::Image* GrainField::GetStageImage(int n)
{
    switch (n)
    {
    case 0:
        return IMAGE_GRAIN_OVER_6;
    case 2:
        return IMAGE_GRAIN_OVER_4;
    case 4:
        return IMAGE_GRAIN_OVER_2;
    default:
        return nullptr;
    }
}

// Its cases must match those of GetStageImage(), or a picture would land at (0, 0). Every case
// writes through out, so out must not be null.
FPoint* GrainField::GetStageImageOffset(FPoint* out, int n)
{
    switch (n)
    {
    case 0:
        *out = FPoint(273.0, 142.0);
        break;
    case 2:
        *out = FPoint(279.0, 146.0);
        break;
    case 4:
        *out = FPoint(285.0, 167.0);
        break;
    default:
        *out = FPoint(0.0, 0.0);
        break;
    }
    return out;
}
