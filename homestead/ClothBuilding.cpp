// The kinds and products of the cloth building.
#include "homestead/ClothBuilding.h"

#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "gameplay/Marta.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/Goods.h"
#include "homestead/Place.h"

namespace
{

constexpr int kFirstBackground = 3;
constexpr float kProductScale = 0.75f;
constexpr int kKindCount = 3;

const Building::KindLook kKinds[kKindCount] = {
    {u"threads",
     nullptr,
     nullptr,
     nullptr,
     &IMAGE_BUILDING_THREADS_PLACE,
     {81, 3},
     {668, 31},
     {0, 0},
     {0, 0},
     true},
    {u"scarf",
     &IMAGE_BUILDING_SCARF,
     &IMAGE_BUILDING_SCARF_STROKE,
     &IMAGE_BUILDING_SCARF_DOWN,
     &IMAGE_BUILDING_SCARF_PLACE,
     {48, 9},
     {667, 30},
     {0, 0},
     {0, 0},
     true},
    {u"woolmittens",
     &IMAGE_BUILDING_WOOLMITTENS,
     &IMAGE_BUILDING_WOOLMITTENS_STROKE,
     &IMAGE_BUILDING_SCARF_DOWN,
     &IMAGE_BUILDING_WOOLMITTENS_PLACE,
     {79, 9},
     {664, 27},
     {0, 0},
     {0, 0},
     true},
};

} // namespace

ClothBuilding::ClothBuilding(Level* level, gc<::Place*> place) : Building(level, 682.0f, 19.0f)
{
    Place = place;
    const int recipe = ChooseRecipe(kKinds, kKindCount);
    if (KindIsNew(kKinds, kKindCount))
        Flash = 4.0f;
    SetRecipe(recipe);
    SetupMesh();
    WalkNode = 6;
    Tilt = 0.0f;
    if (level != nullptr && level->Data && level->Data->Background < kFirstBackground)
    {
        Recipe = -1;
        Present = false;
    }
    Bounds = FRect(Position.x, Position.y, PictureWidth(MainImage), PictureHeight(MainImage));
    MartaStopIndex = kMartaCloth;
}

void ClothBuilding::SetRecipe(int recipe)
{
    if (recipe == Recipe)
        return;
    WorkPoint = FPoint(729, 156);
    MarkerPoint = FPoint(715, 75);
    ColumnPoint = FPoint(755, 30);
    ShadowImage = IMAGE_BUILDING_THREADS_SHADOW;
    ShadowPoint = FPoint(684, 122);
    DownImage = IMAGE_BUILDING_THREADS_DOWN;
    DownPoint = FPoint(641, 132);
    MainImage = IMAGE_BUILDING_THREADS;
    OutlineImage = IMAGE_BUILDING_THREADS_STROKE;
    SetPosition(FPoint(682, 19));
    ApplyLook(kKinds, kKindCount, recipe);
    Recipe = recipe;
}

gc<HandObject*> ClothBuilding::Produce()
{
    HandObject* product = nullptr;
    switch (Recipe)
    {
    case 1:
        product = new Threads(Owner, 661.0f, 116.0f);
        break;
    case 2:
        product = new Scarf(Owner, 661.0f, 116.0f);
        break;
    case 3:
        product = new WoolMittens(Owner, 661.0f, 116.0f);
        break;
    default:
        return gc<HandObject*>();
    }
    product->ScaleX = kProductScale;
    product->ScaleY = kProductScale;
    return gc<HandObject*>(product);
}
