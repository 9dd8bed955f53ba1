/*
 * Sets up a young bird from a table of animation sets and leaves its behaviour to helpers it
 * shares with Chicken. The constructor builds the sets and fills in the pan points, shadow and
 * wait icon; after that Update and PlayAnimation pass the bird itself to Chicken's static
 * functions. A change to those functions therefore reaches this bird as well.
 */
#include "animals/TurkeyKid.h"

#include "animals/Chicken.h"
#include "animals/SpeciesTable.h"
#include "engine/core/MathHelpers.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/ResourcePicture.h"

namespace
{

constexpr int B = kFacingBack;
constexpr int RB = kFacingRightBack;
constexpr int R = kFacingRight;
constexpr int RF = kFacingRightFront;
constexpr int F = kFacingFront;

constexpr Completion kMode1 = Completion::StandSizesMode1;

// One look; the left side is mirrored from the right. "stand" covers every facing and comes
// first: the moving sets and the wings are lined up with its frames.
constexpr SpeciesSet kTurkeyKidSets[] = {
    {u"stand", u"Stand", {{F}, {R}, {RB}, {B}, {RF}}},
    {u"wing", u"Wing", {{R}, {RF}}, kMode1},
    {u"drink", u"Drink", {{RB, -1, 0}}},
    {u"eat", u"Eat", {{RB}}},
    {u"jump", u"Jump", {{F}, {R}, {RB}, {RF}}, kMode1},
    {u"walk", u"Walk", {{F}, {R}, {RB}, {B}, {RF}}, kMode1},
    {u"turn", u"Turn", {{RB}}},
    {u"pan", u"Pan", {{RB}}},
    {u"scream", u"JumpScream", {{RB}}},
};

constexpr const char16_t* kTurkeyKidIdleKeys[] = {u"wing"};

const SpeciesTable kTurkeyKidTable{u"BrownTurkeyKid\\TurkeyKid", u"_", kTurkeyKidSets,
                                   kTurkeyKidIdleKeys,           {},   {}};

// Fixed points that do not come from the corral passed to the constructor, so they must be changed
// by hand if the pans move.
constexpr FPoint kTurkeyKidWaterPoint{349.0, 458.0};
constexpr FPoint kTurkeyKidFoodPoint{294.0, 447.0};
constexpr int kIdleSoundMin = 500;
constexpr int kIdleSoundMax = 1000;

} // namespace

void TurkeyKid::ListNames(std::vector<String>* out)
{
    ListSpeciesNames(kTurkeyKidTable, out);
}

TurkeyKid::TurkeyKid(Level* level, Corral* animalCorral) : Animal(level, animalCorral)
{
    BuildSpeciesTable(this, kTurkeyKidTable);
    waterPoint = kTurkeyKidWaterPoint;
    foodPoint = kTurkeyKidFoodPoint;
    // A random start keeps birds made at the same moment from counting down in step.
    idleSoundCountdown = RandomInt(kIdleSoundMin, kIdleSoundMax);
    Shadow = AsPicture(IMAGE_SHADOW_GOSLING);
    waitIcon = IMAGE_TURKEY_KID_STROKE;
}

void TurkeyKid::Update()
{
    Chicken::UpdateYoungBird(*this, idleSoundCountdown);
}

bool TurkeyKid::PlayAnimation(const String& key)
{
    return Chicken::PlayYoungBirdAnimation(*this, key);
}
