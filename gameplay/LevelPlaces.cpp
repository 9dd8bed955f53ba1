// The level's seven storage places: where each lies, its picture, how many goods the girl may
// leave there, where she stands to use it, and which goods each takes from her hands; and the
// building row's action points that the walkers' graphs are made of.
#include "game/resources/ResourceBinding.h"
#include "gameplay/HandObject.h"
#include "gameplay/Level.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/CheeseBuilding.h"
#include "homestead/ClothBuilding.h"
#include "homestead/Goods.h"
#include "homestead/Place.h"
#include "homestead/Windmill.h"

namespace
{

// An instance of one of the classes (or of a class derived from one); an empty handle is none.
template <class... Goods> bool IsOneOf(const gc<HandObject*>& good)
{
    return good && ((dynamic_cast<Goods*>(good.Get()) != nullptr) || ...);
}

bool AcceptsBucket(const gc<HandObject*>& good)
{
    return IsOneOf<Bucket>(good);
}

bool AcceptsGrain(const gc<HandObject*>& good)
{
    return IsOneOf<Grain>(good);
}

bool AcceptsClover(const gc<HandObject*>& good)
{
    return IsOneOf<Clover>(good);
}

bool AcceptsHay(const gc<HandObject*>& good)
{
    return IsOneOf<Hay>(good);
}

bool AcceptsBakeryGoods(const gc<HandObject*>& good)
{
    return IsOneOf<Bread, PumpkinPie, HoneyPie, ApplePie, MelonPie, PlumPie>(good);
}

bool AcceptsDairyGoods(const gc<HandObject*>& good)
{
    return IsOneOf<Cheese, PeachCurd, PearYoughurt, SourCream>(good);
}

bool AcceptsClothGoods(const gc<HandObject*>& good)
{
    return IsOneOf<Scarf, WoolMittens, Threads>(good);
}

struct PlaceSpot
{
    float x, y;
    Vesk::Image** picture;
    int capacity;
    FPoint workPoint;
    int node;
    bool showsStatus;
    bool (*accepts)(const gc<HandObject*>&);
};

// In DeliveryPlace order. The delivery spots in front of the buildings are reached along the
// girl's walk graph; the others straight.
const PlaceSpot kPlaceSpots[kDeliveryPlaces] = {
    {467, 231, &IMAGE_PLACE_WELL, 2, {467, 291}, -1, false, AcceptsBucket},
    {262, 231, &IMAGE_PLACE_GRAIN, 1, {333, 284}, -1, false, AcceptsGrain},
    {330, 209, &IMAGE_PLACE_CLOVER, 1, {399, 270}, -1, false, AcceptsClover},
    {402, 209, &IMAGE_PLACE_HAY, 1, {434, 267}, -1, false, AcceptsHay},
    {159, 99, &IMAGE_BUILDING_BAKERY_PLACE, 1, {195, 150}, 1, true, AcceptsBakeryGoods},
    {400, 85, &IMAGE_BUILDING_CHEESE_PLACE, 1, {437, 136}, 3, true, AcceptsDairyGoods},
    {637, 115, &IMAGE_BUILDING_THREADS_PLACE, 1, {674, 185}, 5, true, AcceptsClothGoods},
};

// The hay place sorts in front of what stands up to this far below it until the level's first
// update sets its own depth.
constexpr float kHayPlaceDepth = 43.0f;

} // namespace

void Level::SetupPlace(int index)
{
    if (index < 0 || index >= kDeliveryPlaces)
        return;
    const PlaceSpot& spot = kPlaceSpots[index];
    gc<Place*> place(new Place(this, spot.x, spot.y));
    place->Picture = *spot.picture;
    place->Capacity = spot.capacity;
    place->WorkPoint = spot.workPoint;
    place->WaypointNode = spot.node;
    place->ShowsStatus = spot.showsStatus;
    place->Accepts = spot.accepts;
    if (index == kPlaceHay)
        place->DepthOffset = kHayPlaceDepth;
    Places[index] = place;
}

std::array<FPoint, kBuildingRowPoints> Level::BuildingRowPoints() const
{
    // Where the girl and Marta act on each building is the building's own work point, and on
    // its product place the place's.
    std::array<FPoint, kBuildingRowPoints> points{};
    auto placePoint = [this](int index) { return Places[index] ? Places[index]->WorkPoint : FPoint(); };
    if (Windmill)
        points[0] = Windmill->WorkPoint;
    points[1] = placePoint(kPlaceBakery);
    if (Bakery)
        points[2] = Bakery->WorkPoint;
    points[3] = placePoint(kPlaceCheese);
    if (Cheese)
        points[4] = Cheese->WorkPoint;
    points[5] = placePoint(kPlaceCloth);
    if (Cloth)
        points[6] = Cloth->WorkPoint;
    return points;
}
