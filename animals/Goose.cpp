#include "animals/Goose.h"

#include "animals/SetTable.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/ResourcePicture.h"

namespace
{

// Facings: Back, RightBack, Right, RightFront, Front; the left side is mirrored.
const SetRow kGooseSets[] = {
    {u"stand",
     {{u"Goose\\GooseStandRightBack"},
      {u"Goose\\GooseStandRightBack"},
      {u"Goose\\GooseStandRight"},
      {u"Goose\\GooseStandRightFront"},
      {u"Goose\\GooseStandFront"}}},
    {u"eat",
     {{},
      {u"Goose\\GooseEatRightBack", 3, 0},
      {u"Goose\\GooseEatRight", 19, 0},
      {u"Goose\\GooseEatRightFront", 13, 15},
      {u"Goose\\GooseEatFront", 0, 28}}},
    {u"drink", {{}, {u"Goose\\GooseDrinkRightBack", 4, 0}, {}, {u"Goose\\GooseDrinkRightFront", 15, 17}}},
    {u"turn",
     {{},
      {u"Goose\\GooseTurnRightBack", 3, 0},
      {u"Goose\\GooseTurnRight", 16, 0},
      {u"Goose\\GooseTurnRightFront", 11, 8},
      {u"Goose\\GooseTurnFront", 0, 20}}},
    {u"walk",
     {{u"Goose\\GooseWalkBack"},
      {u"Goose\\GooseWalkRightBack", 1, 2},
      {u"Goose\\GooseWalkRight"},
      {u"Goose\\GooseWalkRightFront", 0, 2},
      {u"Goose\\GooseWalkFront", 0, 5}}},
    {u"panic",
     {{u"Goose\\GoosePanicBack"},
      {u"Goose\\GoosePanicRightBack", 10, 2},
      {u"Goose\\GoosePanicRight", 20, 0},
      {u"Goose\\GoosePanicRightFront", 10, 2},
      {u"Goose\\GoosePanicFront", 0, 5}}},
    {u"wing",
     {{},
      {u"Goose\\GooseWingPingpongRightBack", 14, 0},
      {u"Goose\\GooseWingPingpongRight", 5, 0},
      {u"Goose\\GooseWingPingpongRightFront", 2, 0}}},
    {u"neck",
     {{},
      {u"Goose\\GooseNeckPingpongRightBack", 17, 0},
      {u"Goose\\GooseNeckPingpongRight", 23, 0},
      {u"Goose\\GooseNeckPingpongRightFront", 17, 9}}},
    {u"pan", {{}, {u"Goose\\GoosePanRightBack"}}},
    {u"scream", {{}, {u"Goose\\GooseScreamRightBack", 1, 0}}},
};

// "wing" is drawn three times as often as "drink", "neck" and "eat" twice.
const char16_t* const kGooseIdleKeys[] = {u"wing", u"wing", u"neck", u"eat", u"drink"};
// After these the goose turns its head back up (a "turn" played backwards).
const char16_t* const kGooseTurnBackKeys[] = {u"neck", u"eat", u"drink"};

constexpr FPoint kGooseWaterPoint{342.0, 467.0};
constexpr FPoint kGooseFoodPoint{291.0, 456.0};
constexpr float kGoosePanicStep = 1.5f;

} // namespace

Goose::Goose(Level* level, Corral* animalCorral) : LayingBird(level, animalCorral, LayingBirdKind::Goose)
{
    BuildSetTable(*this, Registry(), kGooseSets);
    waitIcon = IMAGE_GOOSE_STROKE;
    for (const char16_t* key : kGooseIdleKeys)
        idleKeys.Add(String(key));
    for (const char16_t* key : kGooseTurnBackKeys)
        turnBackKeys.Add(String(key));
    waterPoint = kGooseWaterPoint;
    foodPoint = kGooseFoodPoint;
    panicStep = kGoosePanicStep;
    Shadow = AsPicture(IMAGE_SHADOW_GIRL);
}
