/*
 * Sets up the six pans with their places, pictures, goods and hints, and leaves their behaviour to
 * the base classes. Each constructor stores the values that Pan's click, visit and drawing code
 * reads later. The drinking pans add BeginRefill, which DoAction calls to start the girl's
 * pouring; the feeding pans add AcceptsItem, which DoAction asks about the item in each hand.
 */
#include "homestead/PanKinds.h"

#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HandObject.h"
#include "gameplay/Level.h"

namespace
{

// The cells of IMAGE_ICON_IN shown inside a pan's ring.
constexpr int kWaterCell = 1;
// A cell number must stay within 0..6, as the strip holds seven icons.
constexpr int kGrainCell = 3;
constexpr int kCloverCell = 0;
constexpr int kHayCell = 6;
// The hay pan is drawn further back among the pen's objects.
constexpr float kHayPanDepth = 0.5f;

// The hints a pan closes once filled, and those a pouring shows at its end.
constexpr int kGooseWaterFilledHint = 330;
constexpr int kGooseWaterPouredHint = 340;
constexpr int kGooseFeedFilledHint = 360;
constexpr int kSheepWaterFilledHint = 730;
constexpr int kSheepWaterPouredHint = 740;
constexpr int kSheepFeedFilledHint = 760;
constexpr int kCowWaterFilledHint = 2730;
constexpr int kCowWaterPouredHint = 2740;
constexpr int kCowFeedFilledHint = 2760;

// The pan becomes the girl's, who pours into it.
void StartPouring(Pan& pan, void (Girl::*pour)())
{
    Level* level = pan.Owner;
    if (level == nullptr || !level->Girl)
        return;
    (level->Girl.Get()->*pour)();
    level->Girl->FillingPan = &pan;
    pan.refilling = 1;
}

// The girl walks to the work point, the mark of her pending visit is drawn at the marker point,
// and the waiting ring has its top left corner at the ring point. All three are field coordinates,
// independent of the pan's own position.
void SetPoints(Pan& pan, FPoint work, FPoint marker, FPoint ring)
{
    pan.workPoint = work;
    pan.markerPoint = marker;
    pan.ringPoint = ring;
}

} // namespace

// The position given to the base sets the first depth, while the bounds later come from the back
// picture's point, here (330, 412).
GooseDrink::GooseDrink(Level* level) : WaterPan(level, 326, 412)
{
    SetPoints(*this, {365, 422}, {341, 409}, {355, 358});
    SetIconCell(kWaterCell);
    SetPictures(IMAGE_BIRD_DRINK_PAN, IMAGE_BIRD_DRINK_PAN_OLD, {330, 412}, IMAGE_BIRD_DRINK_PAN_OVER,
                IMAGE_BIRD_DRINK_PAN_OVER_OLD, {330, 426}, IMAGE_BIRD_DRINK_WATER, {335, 415},
                IMAGE_BIRD_DRINK_STROKE, {328, 410}, u"Pans\\BirdRipple", {335, 416});
    filledHint = kGooseWaterFilledHint;
    pouredHint = kGooseWaterPouredHint;
    // The first finished watering opens the grain place, whose good the feeding pan of this pen
    // takes. The sheep and cow pans do the same with clover and hay.
    pouredGate = kGateGrain;
}

void GooseDrink::BeginRefill()
{
    StartPouring(*this, &Girl::StartPouringFront);
}

SheepDrink::SheepDrink(Level* level) : WaterPan(level, 217, 375)
{
    SetPoints(*this, {273, 395}, {231, 371}, {263, 321});
    SetIconCell(kWaterCell);
    SetPictures(IMAGE_SHEEP_DRINK_PAN, IMAGE_SHEEP_DRINK_PAN_OLD, {221, 377}, IMAGE_SHEEP_DRINK_PAN_OVER,
                IMAGE_SHEEP_DRINK_PAN_OVER_OLD, {221, 391}, IMAGE_SHEEP_DRINK_WATER, {225, 379},
                IMAGE_SHEEP_DRINK_STROKE, {219, 375}, u"Pans\\SheepRipple", {225, 380});
    filledHint = kSheepWaterFilledHint;
    pouredHint = kSheepWaterPouredHint;
    pouredGate = kGateClover;
}

void SheepDrink::BeginRefill()
{
    StartPouring(*this, &Girl::StartPouringFrontLeft);
}

CowDrink::CowDrink(Level* level) : WaterPan(level, 173, 294)
{
    SetPoints(*this, {242, 322}, {185, 298}, {215, 253});
    SetIconCell(kWaterCell);
    SetPictures(IMAGE_COW_DRINK_PAN, IMAGE_COW_DRINK_PAN_OLD, {176, 292}, IMAGE_COW_DRINK_PAN_OVER,
                IMAGE_COW_DRINK_PAN_OVER_OLD, {176, 301}, IMAGE_COW_DRINK_WATER, {178, 295},
                IMAGE_COW_DRINK_STROKE, {174, 290}, u"Pans\\CowRipple", {180, 296});
    filledHint = kCowWaterFilledHint;
    pouredHint = kCowWaterPouredHint;
    pouredGate = kGateHay;
    // For an animal without an icon of its own, the cow sign goes 23 left of and 11 below the ring
    // point: (215, 253) gives (192, 264).
    cowPen = true;
}

void CowDrink::BeginRefill()
{
    StartPouring(*this, &Girl::StartPouringLeft);
}

GooseEat::GooseEat(Level* level) : EatPan(level, 270, 395)
{
    SetPoints(*this, {326, 400}, {292, 397}, {306, 344});
    SetIconCell(kGrainCell);
    SetPictures(IMAGE_BIRD_EAT_PAN, IMAGE_BIRD_EAT_PAN_OLD, {271, 400}, u"Pans\\Grain", {277, 402},
                IMAGE_BIRD_EAT_STROKE, {269, 398});
    // No poured hint or gate is set, since a feeding pan is full at once and never reaches the end
    // of a pouring.
    filledHint = kGooseFeedFilledHint;
}

// DoAction passes whatever a hand holds, so an empty hand has to be refused before the class is
// asked.
bool GooseEat::AcceptsItem(gc<HandObject> item)
{
    return item && item->IsA(ObjectClass::Grain);
}

SheepEat::SheepEat(Level* level) : EatPan(level, 168, 338)
{
    SetPoints(*this, {247, 353}, {188, 338}, {231, 290});
    SetIconCell(kCloverCell);
    SetPictures(IMAGE_SHEEP_EAT_PAN, IMAGE_SHEEP_EAT_PAN_OLD, {176, 341}, u"Pans\\Clover", {180, 342},
                IMAGE_SHEEP_EAT_STROKE, {174, 339});
    filledHint = kSheepFeedFilledHint;
}

bool SheepEat::AcceptsItem(gc<HandObject> item)
{
    return item && item->IsA(ObjectClass::Clover);
}

CowEat::CowEat(Level* level) : EatPan(level, 180, 236)
{
    SetPoints(*this, {255, 278}, {196, 242}, {220, 215});
    SetIconCell(kHayCell);
    SetPictures(IMAGE_COW_EAT_PAN, IMAGE_COW_EAT_PAN_OLD, {184, 241}, u"Pans\\Hay", {189, 240},
                IMAGE_COW_EAT_STROKE, {182, 239});
    filledHint = kCowFeedFilledHint;
    // Read at each update: a picture 40 high gives a depth offset of 20 here, against 30 with the
    // usual 0.75.
    depthFactor = kHayPanDepth;
    cowPen = true;
}

bool CowEat::AcceptsItem(gc<HandObject> item)
{
    return item && item->IsA(ObjectClass::Hay);
}
