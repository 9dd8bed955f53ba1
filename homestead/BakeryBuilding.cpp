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

// Describes the bakery as a table of six kinds, the plain one and five for pies, and switches the
// building between them. The constructor, RecipeOfItem and SetRecipe all pass the same table and
// count to the shared Building code, while Produce offers one product maker for each kind, listed
// in the same order.
constexpr int kFirstBuildingBackground = 2;
constexpr int kKindCount = 6;

// The row order must match the makers in Produce, and kKindCount must match the number of rows: a
// larger count would compile and leave zeroed rows at the end. The rows hold addresses of the
// image variables, so an image assigned later is still seen through them.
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

// The type is written ::Place because the member called Place hides it inside the class.
BakeryBuilding::BakeryBuilding(Level* level, gc<::Place*> place) : Building(level, 197.0f, 13.0f)
{
    Place = place;
    SetUpKind(Kinds(), kKindCount, 2, -0.05f, kFirstBuildingBackground, kMartaBakery);
}

int BakeryBuilding::RecipeOfItem(const String& id) const
{
    return RecipeIn(Kinds(), kKindCount, id);
}

void BakeryBuilding::SetRecipe(int recipe)
{
    // Asking for the current recipe changes nothing, not even a position that was moved since.
    if (recipe == Recipe)
        return;
    // The common look of the bakery is put back first and ApplyLook runs after it; in the other
    // order these assignments would overwrite what the kind had set. The plain kind has no main
    // image in its row, and MainImage is already set for it here.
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
    // Bread belongs to the plain bakery in row 0, HoneyPie to row 1, and so on to PumpkinPie in
    // row 5.
    static const ProductMaker makers[] = {&MakeGood<Bread>,    &MakeGood<HoneyPie>, &MakeGood<MelonPie>,
                                          &MakeGood<ApplePie>, &MakeGood<PlumPie>,  &MakeGood<PumpkinPie>};
    return MakeProduct(makers, 6, 181.0f, 102.0f);
}
