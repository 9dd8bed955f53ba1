#include "animals/Turkey.h"

#include "animals/SetTable.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/ResourcePicture.h"

namespace
{

constexpr SetCompletion kStand1 = SetCompletion::StandSizesMode1;

// Facings: Back, RightBack, Right, RightFront, Front; the left side is mirrored. "stand" comes
// first: the sets after it are lined up with its frames.
const SetRow kTurkeySets[] = {
    {u"stand",
     {{u"BrownTurkey\\TurkeyIdle_RightBack"},
      {u"BrownTurkey\\TurkeyIdle_RightBack"},
      {u"BrownTurkey\\TurkeyIdle_Right"},
      {u"BrownTurkey\\TurkeyIdle_RightFront"},
      {u"BrownTurkey\\TurkeyIdle_RightFront"}}},
    {u"drink", {{}, {u"BrownTurkey\\TurkeyDrink_RightBack", 2, 2}}},
    // The head must dip into the pan on both back diagonals, whatever the alignment gave them.
    {u"eat",
     {{},
      {u"BrownTurkey\\TurkeyEat_RightBack"},
      {u"BrownTurkey\\TurkeyEat_Right"},
      {u"BrownTurkey\\TurkeyEat_RightFront"}},
     kStand1,
     true,
     1,
     2},
    {u"left_foot",
     {{},
      {u"BrownTurkey\\TurkeyIdleLeftFoot_RightBack"},
      {u"BrownTurkey\\TurkeyIdleLeftFoot_Right"},
      {u"BrownTurkey\\TurkeyIdleLeftFoot_RightFront"}},
     kStand1},
    {u"look",
     {{},
      {u"BrownTurkey\\TurkeyIdleLook_RightBack"},
      {u"BrownTurkey\\TurkeyIdleLook_Right"},
      {u"BrownTurkey\\TurkeyIdleLook_RightFront", -1, 0}},
     kStand1},
    {u"look_down",
     {{},
      {u"BrownTurkey\\TurkeyIdleLookDown_RightBack", -1, 0},
      {u"BrownTurkey\\TurkeyIdleLookDown_Right"},
      {u"BrownTurkey\\TurkeyIdleLookDown_RightFront"}},
     kStand1},
    // No panic sprites facing away: the walking ones run there.
    {u"panic",
     {{u"BrownTurkey\\TurkeyWalk_Back"},
      {u"BrownTurkey\\TurkeyWalk_RightBack"},
      {u"BrownTurkey\\TurkeyPanic_Right"},
      {u"BrownTurkey\\TurkeyPanic_RightFront"},
      {u"BrownTurkey\\TurkeyPanic_Front"}},
     kStand1},
    {u"walk",
     {{u"BrownTurkey\\TurkeyWalk_Back"},
      {u"BrownTurkey\\TurkeyWalk_RightBack"},
      {u"BrownTurkey\\TurkeyWalk_Right"},
      {u"BrownTurkey\\TurkeyWalk_RightFront"},
      {u"BrownTurkey\\TurkeyWalk_Front"}},
     kStand1},
    // The tail fan opens only towards the front diagonals.
    {u"wing", {{}, {}, {}, {u"BrownTurkey\\TurkeyIdleWing_RightFront"}}, kStand1},
    {u"scream", {{}, {u"BrownTurkey\\TurkeyJumpScream_RightBack", -2, 0}}},
    {u"pan", {{}, {u"BrownTurkey\\TurkeyPan_RightBack"}}, kStand1},
};

const char16_t* const kTurkeyIdleKeys[] = {u"eat", u"left_foot", u"look", u"look_down", u"wing"};

constexpr FPoint kTurkeyWaterPoint{339.0, 467.0};
constexpr FPoint kTurkeyFoodPoint{288.0, 457.0};
constexpr float kTurkeyPanicStep = 1.5f;

} // namespace

Turkey::Turkey(Level* level, Corral* animalCorral) : LayingBird(level, animalCorral, LayingBirdKind::Turkey)
{
    BuildSetTable(*this, Registry(), kTurkeySets);
    for (const char16_t* key : kTurkeyIdleKeys)
        idleKeys.Add(String(key));
    waitIcon = IMAGE_TURKEY_STROKE;
    Shadow = AsPicture(IMAGE_SHADOW_GIRL);
    waterPoint = kTurkeyWaterPoint;
    foodPoint = kTurkeyFoodPoint;
    panicStep = kTurkeyPanicStep;
}
