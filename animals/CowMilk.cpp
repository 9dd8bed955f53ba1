#include "animals/CowMilk.h"

#include "game/resources/ResourceBinding.h"

namespace
{

// The milk has no right-hand pictures of its own: both hands show the left set.
Vesk::Image** const kMilkViews[kHandSpritesPerHand] = {
    &IMAGE_L_COWMILK_BACK,      &IMAGE_L_COWMILK_BACKLEFT, &IMAGE_L_COWMILK_FRONT,
    &IMAGE_L_COWMILK_FRONTLEFT, &IMAGE_L_COWMILK_LEFT,
};

constexpr FPoint kMilkOffsets[kHandAnimations] = {
    {-17, 70}, {4, 73},  {26, 68},  {29, 68},  {33, 74}, {22, 75},
    {25, 70},  {33, 62}, {-16, 68}, {-12, 68}, {3, 62},  {22, 75},
};

} // namespace

CowMilk::CowMilk(Level* level, float x, float y) : HandObject(level, x, y)
{
    ItemImage = IMAGE_ITEM_COW_MILK;
    SetHands(kMilkViews, nullptr, kMilkOffsets);
    SetPrice("cowmilk");
    Setup();
}
