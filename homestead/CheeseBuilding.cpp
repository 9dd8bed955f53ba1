// The kinds and products of the cheese building.
#include "homestead/CheeseBuilding.h"

#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "gameplay/Marta.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/Goods.h"
#include "homestead/Place.h"

namespace
{

// Holds the dairy's four recipes as a table of looks and a matching list of product makers. The
// constructor keeps the place first, then SetUpKind chooses a recipe from the owned items;
// SetRecipe puts on its look, and Produce later makes the good for the recipe that is set.
constexpr int kFirstBackground = 2;
constexpr int kKindCount = 4;

// A row's position is its recipe number, counted from 1: cheese is recipe 2, and its null pictures
// leave the common ones in place.
const Building::KindLook kKinds[kKindCount] = {
    {u"sourcream",
     &IMAGE_BUILDING_SOUR_CREAM,
     &IMAGE_BUILDING_SOUR_CREAM_STROKE,
     nullptr,
     &IMAGE_BUILDING_SOUR_CREAM_PLACE,
     {137, 23},
     {438, 10},
     {0, 0},
     {0, 0},
     true},
    {u"cheese",
     nullptr,
     nullptr,
     nullptr,
     &IMAGE_BUILDING_CHEESE_PLACE,
     {34, 3},
     {437, 9},
     {0, 0},
     {0, 0},
     true},
    {u"peachcurd",
     &IMAGE_BUILDING_PEACHCURD,
     &IMAGE_BUILDING_PEACHCURD_STROKE,
     nullptr,
     &IMAGE_BUILDING_PEACHCURD_PLACE,
     {98, 5},
     {441, 5},
     {0, 0},
     {0, 0},
     true},
    {u"pearyoughurt",
     &IMAGE_BUILDING_PEARYOUGHURT,
     &IMAGE_BUILDING_PEARYOUGHURT_STROKE,
     nullptr,
     &IMAGE_BUILDING_PEARYOUGHURT_PLACE,
     {118, 32},
     {441, 10},
     {0, 0},
     {0, 0},
     true},
};

} // namespace

CheeseBuilding::CheeseBuilding(Level* level, gc<::Place*> place) : Building(level, 432.0f, 6.0f)
{
    Place = place;
    SetUpKind(kKinds, kKindCount, 4, 0.05f, kFirstBackground, kMartaCheese);
}

int CheeseBuilding::RecipeOfItem(const String& id) const
{
    return RecipeIn(kKinds, kKindCount, id);
}

void CheeseBuilding::SetRecipe(int recipe)
{
    if (recipe == Recipe)
        return;
    // The common look is set anew before ApplyLook. Otherwise a change from peach curd to cheese,
    // whose row has no main picture, would keep the peach curd building on show.
    WorkPoint = FPoint(515, 128);
    MarkerPoint = FPoint(504, 44);
    ColumnPoint = FPoint(580, 10);
    ShadowImage = IMAGE_BUILDING_BAKERY_SHADOW;
    ShadowPoint = FPoint(427, 92);
    DownImage = IMAGE_BUILDING_SOUR_CREAM_DOWN;
    DownPoint = FPoint(398, 99);
    MainImage = IMAGE_BUILDING_CHEESE;
    OutlineImage = IMAGE_BUILDING_CHEESE_STROKE;
    SetPosition(FPoint(432, 6));
    ApplyLook(kKinds, kKindCount, recipe);
    Recipe = recipe;
}

gc<HandObject*> CheeseBuilding::Produce()
{
    // Same order as kKinds: recipe 3 shows the peach curd row and makes PeachCurd.
    static const ProductMaker makers[] = {&MakeGood<SourCream>, &MakeGood<::Cheese>, &MakeGood<PeachCurd>,
                                          &MakeGood<PearYoughurt>};
    return MakeProduct(makers, 4, 423.0f, 85.0f);
}
