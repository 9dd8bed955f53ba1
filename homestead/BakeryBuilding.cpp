// The bakery's kinds and products.
#include "homestead/BakeryBuilding.h"

#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "gameplay/Marta.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/Goods.h"
#include "homestead/Place.h"

namespace
{

constexpr int kFirstBuildingBackground = 2;
constexpr float kProductScale = 0.75f;
constexpr int kKindCount = 6;

const Building::KindLook kKinds[kKindCount] = {
    {u"bakery",
     nullptr,
     &IMAGE_BUILDING_BAKERY_STROKE,
     &IMAGE_BUILDING_BAKERY_DOWN,
     &IMAGE_BUILDING_BAKERY_PLACE,
     {127, 4},
     {0, 0},
     {0, 0},
     {157, 112},
     false},
    {u"honeypiebakery",
     &IMAGE_BUILDING_HONEY_PIE_BAKERY,
     &IMAGE_BUILDING_HONEY_PIE_BAKERY_STROKE,
     &IMAGE_BUILDING_APPLE_PIE_BAKERY_DOWN,
     &IMAGE_BUILDING_HONEY_PIE_BAKERY_PLACE,
     {36, 4},
     {0, 0},
     {261, 45},
     {0, 0},
     true},
    {u"melonpiebakery",
     &IMAGE_BUILDING_MELON_PIE_BAKERY,
     &IMAGE_BUILDING_MELON_PIE_BAKERY_STROKE,
     &IMAGE_BUILDING_MELON_PIE_BAKERY_DOWN,
     &IMAGE_BUILDING_MELON_PIE_BAKERY_PLACE,
     {117, 4},
     {204, 12},
     {261, 45},
     {0, 0},
     false},
    {u"applepiebakery",
     &IMAGE_BUILDING_APPLE_PIE_BAKERY,
     &IMAGE_BUILDING_APPLE_PIE_BAKERY_STROKE,
     &IMAGE_BUILDING_APPLE_PIE_BAKERY_DOWN,
     &IMAGE_BUILDING_APPLE_PIE_BAKERY_PLACE,
     {121, 5},
     {202, 16},
     {261, 45},
     {0, 0},
     true},
    {u"plumpiebakery",
     &IMAGE_BUILDING_PLUM_PIE_BAKERY,
     &IMAGE_BUILDING_PLUM_PIE_BAKERY_STROKE,
     &IMAGE_BUILDING_PLUM_PIE_BAKERY_DOWN,
     &IMAGE_BUILDING_PLUM_PIE_BAKERY_PLACE,
     {59, 5},
     {197, 6},
     {261, 45},
     {0, 0},
     true},
    {u"pumpkinpiebakery",
     &IMAGE_BUILDING_PUMPKIN_PIE_BAKERY,
     &IMAGE_BUILDING_PUMPKIN_PIE_BAKERY_STROKE,
     &IMAGE_BUILDING_PUMPKIN_PIE_BAKERY_DOWN,
     &IMAGE_BUILDING_PUMPKIN_PIE_BAKERY_PLACE,
     {120, 15},
     {198, 4},
     {261, 45},
     {0, 0},
     false},
};

const Building::KindLook* Kinds()
{
    return kKinds;
}

} // namespace

BakeryBuilding::BakeryBuilding(Level* level, gc<::Place*> place) : Building(level, 197.0f, 13.0f)
{
    Place = place;
    const int recipe = ChooseRecipe(Kinds(), kKindCount);
    if (KindIsNew(Kinds(), kKindCount))
        Flash = 4.0f;
    SetRecipe(recipe);
    SetupMesh();
    WalkNode = 2;
    Tilt = -0.05f;
    if (level != nullptr && level->Data && level->Data->Background < kFirstBuildingBackground)
    {
        Recipe = -1;
        Present = false;
    }
    Bounds = FRect(Position.x, Position.y, PictureWidth(MainImage), PictureHeight(MainImage));
    MartaStopIndex = kMartaBakery;
}

void BakeryBuilding::SetRecipe(int recipe)
{
    if (recipe == Recipe)
        return;
    WorkPoint = FPoint(281, 138);
    MarkerPoint = FPoint(268, 45);
    ColumnPoint = FPoint(346, 10);
    ShadowImage = IMAGE_BUILDING_BAKERY_SHADOW;
    ShadowPoint = FPoint(203, 101);
    DownPoint = FPoint(157, 116);
    MainImage = IMAGE_BUILDING_BAKERY;
    SetPosition(FPoint(197, 13));
    ApplyLook(Kinds(), kKindCount, recipe);
    Recipe = recipe;
}

gc<HandObject*> BakeryBuilding::Produce()
{
    HandObject* product = nullptr;
    switch (Recipe)
    {
    case 1:
        product = new Bread(Owner, 181.0f, 102.0f);
        break;
    case 2:
        product = new HoneyPie(Owner, 181.0f, 102.0f);
        break;
    case 3:
        product = new MelonPie(Owner, 181.0f, 102.0f);
        break;
    case 4:
        product = new ApplePie(Owner, 181.0f, 102.0f);
        break;
    case 5:
        product = new PlumPie(Owner, 181.0f, 102.0f);
        break;
    case 6:
        product = new PumpkinPie(Owner, 181.0f, 102.0f);
        break;
    default:
        return gc<HandObject*>();
    }
    product->ScaleX = kProductScale;
    product->ScaleY = kProductScale;
    return gc<HandObject*>(product);
}
