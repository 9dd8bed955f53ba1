#include "animals/Hen.h"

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
constexpr SpeciesSet kHenSets[] = {
    {u"stand", u"Idle", {{B, 0, 0, RB}, {RB}, {R}, {RF}, {F, 0, 0, RF}}},
    // Only ever played at the water pan, where the hen faces RightBack: left as it is.
    {u"drink", u"Drink", {{RB, 2, -1}}, Completion::None},
    {u"eat", u"Eat", {{RB}, {R}, {RF}}, kMode1},
    {u"left_foot", u"IdleLeftFoot", {{RB}, {R}, {RF}}, kMode1},
    {u"look", u"IdleLook", {{RB}, {R}, {RF, -1, 0}}, kMode1},
    {u"look_down", u"IdleLookDown", {{RB, -1, 0}, {R}, {RF}}, kMode1},
    {u"wing", u"IdleWing", {{RB}, {R}, {RF}}, kMode1},
    {u"panic", u"Panic", {{B}, {RB}, {R}, {RF}, {F}}, kMode1},
    {u"walk", u"Walk", {{B}, {RB}, {R}, {RF}, {F}}, kMode1},
    {u"pan", u"Pan", {{RB}}},
    {u"scream", u"JumpScream", {{RB, 0, -1}}},
};

constexpr const char16_t* kHenIdleKeys[] = {u"eat", u"left_foot", u"look", u"look_down", u"wing"};

const SpeciesTable kHenTable{u"BrownHen\\Hen", u"_", kHenSets, kHenIdleKeys, {}, {}};

} // namespace

void Hen::ListNames(std::vector<String>* out)
{
    ListSpeciesNames(kHenTable, out);
}

Hen::Hen(Level* level, Corral* animalCorral) : LayingBird(level, animalCorral, LayingBirdKind::Hen)
{
    SetUp(kHenTable);
}
