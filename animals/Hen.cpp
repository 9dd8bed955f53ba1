#include "animals/Hen.h"

#include "animals/SetTable.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/ResourcePicture.h"

namespace
{

constexpr SetCompletion kStand1 = SetCompletion::StandSizesMode1;

// Facings: Back, RightBack, Right, RightFront, Front; the left side is mirrored. "stand" comes
// first: the sets after it are lined up with its frames.
const SetRow kHenSets[] = {
    {u"stand",
     {{u"BrownHen\\HenIdle_RightBack"},
      {u"BrownHen\\HenIdle_RightBack"},
      {u"BrownHen\\HenIdle_Right"},
      {u"BrownHen\\HenIdle_RightFront"},
      {u"BrownHen\\HenIdle_RightFront"}}},
    // Only ever played at the water pan, where the hen faces RightBack: it is not completed.
    {u"drink", {{}, {u"BrownHen\\HenDrink_RightBack", 2, -1}}, SetCompletion::None},
    // The head must dip into the pan on both back diagonals, whatever the alignment gave them.
    {u"eat",
     {{}, {u"BrownHen\\HenEat_RightBack"}, {u"BrownHen\\HenEat_Right"}, {u"BrownHen\\HenEat_RightFront"}},
     kStand1,
     true,
     2,
     -1},
    {u"left_foot",
     {{},
      {u"BrownHen\\HenIdleLeftFoot_RightBack"},
      {u"BrownHen\\HenIdleLeftFoot_Right"},
      {u"BrownHen\\HenIdleLeftFoot_RightFront"}},
     kStand1},
    {u"look",
     {{},
      {u"BrownHen\\HenIdleLook_RightBack"},
      {u"BrownHen\\HenIdleLook_Right"},
      {u"BrownHen\\HenIdleLook_RightFront", -1, 0}},
     kStand1},
    {u"look_down",
     {{},
      {u"BrownHen\\HenIdleLookDown_RightBack", -1, 0},
      {u"BrownHen\\HenIdleLookDown_Right"},
      {u"BrownHen\\HenIdleLookDown_RightFront"}},
     kStand1},
    {u"wing",
     {{},
      {u"BrownHen\\HenIdleWing_RightBack"},
      {u"BrownHen\\HenIdleWing_Right"},
      {u"BrownHen\\HenIdleWing_RightFront"}},
     kStand1},
    {u"panic",
     {{u"BrownHen\\HenPanic_Back"},
      {u"BrownHen\\HenPanic_RightBack"},
      {u"BrownHen\\HenPanic_Right"},
      {u"BrownHen\\HenPanic_RightFront"},
      {u"BrownHen\\HenPanic_Front"}},
     kStand1},
    {u"walk",
     {{u"BrownHen\\HenWalk_Back"},
      {u"BrownHen\\HenWalk_RightBack"},
      {u"BrownHen\\HenWalk_Right"},
      {u"BrownHen\\HenWalk_RightFront"},
      {u"BrownHen\\HenWalk_Front"}},
     kStand1},
    {u"pan", {{}, {u"BrownHen\\HenPan_RightBack"}}},
    {u"scream", {{}, {u"BrownHen\\HenJumpScream_RightBack", 0, -1}}},
};

const char16_t* const kHenIdleKeys[] = {u"eat", u"left_foot", u"look", u"look_down", u"wing"};

constexpr FPoint kHenWaterPoint{339.0, 468.0};
constexpr FPoint kHenFoodPoint{288.0, 457.0};
constexpr float kHenPanicStep = 1.5f;

} // namespace

Hen::Hen(Level* level, Corral* animalCorral) : LayingBird(level, animalCorral, LayingBirdKind::Hen)
{
    BuildSetTable(*this, Registry(), kHenSets);
    for (const char16_t* key : kHenIdleKeys)
        idleKeys.Add(String(key));
    waitIcon = IMAGE_HEN_STROKE;
    Shadow = AsPicture(IMAGE_SHADOW_GIRL);
    waterPoint = kHenWaterPoint;
    foodPoint = kHenFoodPoint;
    panicStep = kHenPanicStep;
}
