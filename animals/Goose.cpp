#include "animals/Goose.h"

#include "animals/SpeciesTable.h"

namespace
{

constexpr int B = kFacingBack;
constexpr int RB = kFacingRightBack;
constexpr int R = kFacingRight;
constexpr int RF = kFacingRightFront;
constexpr int F = kFacingFront;

// One look; the left side is mirrored from the right, and nothing is aligned on "stand".
constexpr SpeciesSet kGooseSets[] = {
    {u"stand", u"Stand", {{B, 0, 0, RB}, {RB}, {R}, {RF}, {F}}},
    {u"eat", u"Eat", {{RB, 3, 0}, {R, 19, 0}, {RF, 13, 15}, {F, 0, 28}}},
    {u"drink", u"Drink", {{RB, 4, 0}, {RF, 15, 17}}},
    {u"turn", u"Turn", {{RB, 3, 0}, {R, 16, 0}, {RF, 11, 8}, {F, 0, 20}}},
    {u"walk", u"Walk", {{B}, {RB, 1, 2}, {R}, {RF, 0, 2}, {F, 0, 5}}},
    {u"panic", u"Panic", {{B}, {RB, 10, 2}, {R, 20, 0}, {RF, 10, 2}, {F, 0, 5}}},
    {u"wing", u"WingPingpong", {{RB, 14, 0}, {R, 5, 0}, {RF, 2, 0}}},
    {u"neck", u"NeckPingpong", {{RB, 17, 0}, {R, 23, 0}, {RF, 17, 9}}},
    {u"pan", u"Pan", {{RB}}},
    {u"scream", u"Scream", {{RB, 1, 0}}},
};

// "wing" is drawn three times as often as "drink", "neck" and "eat" twice.
constexpr const char16_t* kGooseIdleKeys[] = {u"wing", u"wing", u"neck", u"eat", u"drink"};
// After these the goose lifts its head again: "turn" played backwards.
constexpr const char16_t* kGooseTurnBackKeys[] = {u"neck", u"eat", u"drink"};

const SpeciesTable kGooseTable{u"Goose\\Goose", u"", kGooseSets, kGooseIdleKeys, kGooseTurnBackKeys, {}};

} // namespace

void Goose::ListNames(std::vector<String>* out)
{
    ListSpeciesNames(kGooseTable, out);
}

Goose::Goose(Level* level, Corral* animalCorral) : LayingBird(level, animalCorral, LayingBirdKind::Goose)
{
    SetUp(kGooseTable);
}
