#include "animals/CowMilk.h"

#include "game/resources/ResourceBinding.h"

namespace
{

// The milk has no right-hand pictures of its own: both hands show the left set.
Vesk::Image** const kMilkViews[kHandSpritesPerHand] = {
    &IMAGE_L_COWMILK_BACK,      &IMAGE_L_COWMILK_BACKLEFT, &IMAGE_L_COWMILK_FRONT,
    &IMAGE_L_COWMILK_FRONTLEFT, &IMAGE_L_COWMILK_LEFT,
};

} // namespace

CowMilk::CowMilk(Level* level, float x, float y) : HandObject(level, x, y)
{
    MarkClass(ObjectClass::CowMilk);
    ItemImage = IMAGE_ITEM_COW_MILK;
    SetHands(kMilkViews, nullptr, kCowMilkPoses);
    SetPrice("cowmilk");
    Setup();
}
