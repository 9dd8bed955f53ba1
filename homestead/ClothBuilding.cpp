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

// Describes the three recipes of the workshop and applies the chosen one. The recipe number ties
// the parts together: it picks the row of looks, counted from 1, and the maker of the product, so
// both lists have to keep one order. SetRecipe lays the row over the common look, and Produce uses
// the recipe set by then.
constexpr int kFirstBackground = 3;
constexpr int kKindCount = 3;

// Scarf and mittens share one down picture; threads keeps the common one, set in SetRecipe.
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
    SetUpKind(kKinds, kKindCount, 6, 0.0f, kFirstBackground, kMartaCloth);
}

int ClothBuilding::RecipeOfItem(const String& id) const
{
    return RecipeIn(kKinds, kKindCount, id);
}

void ClothBuilding::SetRecipe(int recipe)
{
    // Recipe starts at -2, a number no choice gives, so the first call gets past this test even
    // when the choice is -1.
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
    // Recipe 2, the scarf row, makes Scarf; a number outside 1 to 3 makes nothing.
    static const ProductMaker makers[] = {&MakeGood<Threads>, &MakeGood<Scarf>, &MakeGood<WoolMittens>};
    return MakeProduct(makers, 3, 661.0f, 116.0f);
}
