#include "animals/Turkey.h"

#include "animals/SpeciesTable.h"

namespace
{

constexpr int B = kFacingBack;
constexpr int RB = kFacingRightBack;
constexpr int R = kFacingRight;
constexpr int RF = kFacingRightFront;
constexpr int F = kFacingFront;

constexpr Completion kMode1 = Completion::StandSizesMode1;

// One look; the left side is mirrored from the right. "stand" comes first: most sets are lined
// up with its frames.
constexpr SpeciesSet kTurkeySets[] = {
    {u"stand", u"Idle", {{B, 0, 0, RB}, {RB}, {R}, {RF}, {F, 0, 0, RF}}},
    {u"drink", u"Drink", {{RB, 2, 2}}},
    {u"eat", u"Eat", {{RB}, {R}, {RF}}, kMode1},
    {u"left_foot", u"IdleLeftFoot", {{RB}, {R}, {RF}}, kMode1},
    {u"look", u"IdleLook", {{RB}, {R}, {RF, -1, 0}}, kMode1},
    {u"look_down", u"IdleLookDown", {{RB, -1, 0}, {R}, {RF}}, kMode1},
    // No panic sprites facing away: the walking ones run there.
    {u"panic",
     u"Panic",
     {{B, 0, 0, -1, u"BrownTurkey\\TurkeyWalk_Back"},
      {RB, 0, 0, -1, u"BrownTurkey\\TurkeyWalk_RightBack"},
      {R},
      {RF},
      {F}},
     kMode1},
    {u"walk", u"Walk", {{B}, {RB}, {R}, {RF}, {F}}, kMode1},
    // The tail fan opens towards the front diagonals only.
    {u"wing", u"IdleWing", {{RF}}, kMode1},
    {u"scream", u"JumpScream", {{RB, -2, 0}}},
    {u"pan", u"Pan", {{RB}}, kMode1},
};

constexpr const char16_t* kTurkeyIdleKeys[] = {u"eat", u"left_foot", u"look", u"look_down", u"wing"};

const SpeciesTable kTurkeyTable{u"BrownTurkey\\Turkey", u"_", kTurkeySets, kTurkeyIdleKeys, {}, {}};

} // namespace

void Turkey::ListNames(std::vector<String>* out)
{
    ListSpeciesNames(kTurkeyTable, out);
}

Turkey::Turkey(Level* level, Corral* animalCorral) : LayingBird(level, animalCorral, LayingBirdKind::Turkey)
{
    SetUp(kTurkeyTable);
}
