/*
 * Sets up a white or brown young animal from one of two animation tables and adds sounds, owed
 * hops and a moving shadow to the base behaviour. hopCounter links the parts: OnFeedingDone and
 * Update fill it, and ChooseIdleAction spends it one hop at a time. The idle choice is static and
 * works on a counter passed in, so other young animals can use it with their own.
 */
#include "animals/Calf.h"

#include "animals/GoatKid.h"

#include "animals/SpeciesTable.h"
#include "engine/core/MathHelpers.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/ObjectClass.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/HayField.h"

namespace
{

// Bounds of the wait between idle sounds, counted in updates spent standing rather than in all
// updates.
constexpr int kIdleSoundMin = 500;
constexpr int kIdleSoundMax = 1000;
constexpr int kHopsOwed = 3;
constexpr int kWalkBelow = 35;

const String kScreamKey(u"scream");

constexpr int B = kFacingBack;
constexpr int RB = kFacingRightBack;
constexpr int R = kFacingRight;
constexpr int RF = kFacingRightFront;
constexpr int F = kFacingFront;

// For the brown "stand" alone: the other brown sets are aligned on it, so it has no reference
// itself.
constexpr Completion kNoRef = Completion::NoReference;
constexpr Completion kMode0 = Completion::StandSizesMode0;

// Facing up the calf shows its up-right standing pose, not mirrored.
constexpr SpeciesSet kWhiteSets[] = {
    {u"stand", u"Stands", {{F}, {R}, {RB}, {RF}, {B, 0, 0, RB}}},
    {u"walk", u"Walk", {{F, 1, 10}, {R, -2, 2}, {RB, -5, 5}, {RF, -5, 7}, {B}}},
    {u"turn", u"Turn", {{F, 0, 6}, {R, -1, 0}, {RB}, {RF}}},
    {u"eat", u"Eat", {{F}, {R}, {RB, 2, 0}, {RF, 1, 0}}},
    {u"jump", u"Jump", {{F}, {R, 10, 0}, {RB}, {RF}}},
    {u"rotate", u"Rotate", {{F, -2, 0}, {R, -1, 0}, {RB, 4, 0}, {RF, 1, 0}}},
    {u"blink", u"RotateBlink", {{F, -5, 0}, {R, -5, 0}, {RB, 3, 0}, {RF}}},
    {u"scream", u"Scream", {{F}, {R, 1, 0}, {RB, 1, 0}, {RF, 1, 0}}},
    {u"shake", u"Shake", {{F, 2, 0}, {R, 1, 0}, {RB, 3, 0}, {RF, 3, 0}}},
    {u"drink", u"Drink", {{R, -6, 0}}},
    {u"turn_hay", u"TurnWithHay", {{R, -1, 4}}},
};

// The brown sets are aligned on the brown "stand" instead of offsets of their own.
constexpr SpeciesSet kBrownSets[] = {
    {u"stand", u"Stands", {{F}, {R}, {RB}, {RF}, {B, 0, 0, RB}}, kNoRef},
    {u"drink", u"Drink", {{R}}, kMode0},
    {u"eat", u"Eat", {{F}, {R, 0, 0, -1, u"BrownCalf\\BrownCalfEat_RightPingpong"}, {RB}, {RF}}, kMode0},
    {u"jump", u"Jump", {{F}, {R}, {RB}, {RF}}, kMode0},
    {u"rotate", u"Rotate", {{F}, {R}, {RB}, {RF}}, kMode0},
    {u"blink", u"RotateBlink", {{F}, {R}, {RB}, {RF}}, kMode0},
    {u"scream", u"Scream", {{F}, {R}, {RB}, {RF}}, kMode0},
    {u"shake", u"Shake", {{F}, {R}, {RB}, {RF}}, kMode0},
    {u"turn", u"Turn", {{F}, {R}, {RB}, {RF}}, kMode0},
    {u"turn_hay", u"TurnWithHay", {{R}}, kMode0},
    {u"walk", u"Walk", {{F}, {R}, {RB}, {RF}, {B}}, kMode0},
};

// Both tables use these lists, so each key named in a step must exist among the white sets and the
// brown ones. "rotate_blink" exists only here; no set has that name.
constexpr SpeciesActionList kActionLists[] = {
    {u"rotate", {{u"rotate"}, {u"rotate", true}}},
    {u"rotate_blink", {{u"rotate"}, {u"blink"}, {u"rotate", true}}},
    {u"eat", {{u"turn"}, {u"turn", true}, {u"eat"}}},
};

// "shake" twice: it is drawn twice as often.
constexpr const char16_t* kWhiteIdleKeys[] = {u"rotate", u"rotate_blink", u"shake", u"shake", u"eat"};
// Two of these six entries are "shake", against two of five for white. White has a "scream" set as
// well, but not among its idle keys.
constexpr const char16_t* kBrownIdleKeys[] = {u"scream", u"rotate", u"rotate_blink",
                                              u"shake",  u"shake",  u"eat"};

const SpeciesTable kWhiteTable{u"Whitecalf\\Whitecalf", u"_", kWhiteSets, kWhiteIdleKeys, {}, kActionLists};
const SpeciesTable kBrownTable{u"BrownCalf\\BrownCalf", u"_", kBrownSets, kBrownIdleKeys, {}, kActionLists};

} // namespace

Calf::Calf(Level* level, Corral* pen, bool isBrown) : Animal(level, pen)
{
    // Set before the branch below, which reads it to pick the table.
    brown = isBrown;
    MarkClass(ObjectClass::Calf);
    if (brown)
        BuildBrownAnimations();
    else
        BuildWhiteAnimations();
    waitIcon = IMAGE_CALF_STROKE;
    CorrectAnchors(this);

    hopCounter = 0;
    eatLoops = 6;
    hopsInARow = true;
    waterPoint = FPoint(172.0, 329.0);
    foodPoint = FPoint(185.0, 271.0);
    panExitOffset = FPoint(-50.0, 0.0);
    iconOffsetX = 0.0f;
    iconOffsetY = 0.0f;
    panicStep = 2.5f;
    jumpStep = 1.25f;
    if (level != nullptr)
        field = gc<Field>(level->HayField);
    Shadow = AsPicture(IMAGE_SHADOW_SHEEP);
    // A random start keeps calves created together from calling in unison.
    idleSoundCountdown = RandomInt(kIdleSoundMin, kIdleSoundMax);
}

void Calf::ListNames(std::vector<String>* out)
{
    ListSpeciesNames(kWhiteTable, out);
    ListSpeciesNames(kBrownTable, out);
}

void Calf::BuildWhiteAnimations()
{
    BuildSpeciesTable(this, kWhiteTable);
}

void Calf::BuildBrownAnimations()
{
    BuildSpeciesTable(this, kBrownTable);
}

void Calf::Update()
{
    // While the calf moves, feeds or leaves, the countdown is paused, not reset, and goes on from
    // the same value when it stands again.
    if (!leaving && feedStep == 0 && moveMode == 0)
    {
        --idleSoundCountdown;
        // The test is below zero, so a countdown of 500 sounds on the 501st standing update.
        if (idleSoundCountdown < 0)
        {
            idleSoundCountdown = RandomInt(kIdleSoundMin, kIdleSoundMax);
            const int sound = RandomInt(0, 1) == 0 ? SOUND_CALF_IDLE1 : SOUND_CALF_IDLE2;
            if (Owner != nullptr && Owner->game != nullptr)
                Owner->game->PlaySharedSound(sound, false, nullptr);
        }
    }
    // Refilled on every update, so the hops never run out once the goals are met. It is done
    // before the base update so that an idle choice made there already sees the three hops.
    if (Owner != nullptr && Owner->GoalsMet)
        hopCounter = kHopsOwed;
    Animal::Update();
}

void Calf::SetDirection(int dir)
{
    Animal::SetDirection(dir);
    // Reads facing, which the base call has just had the chance to set, not the dir argument.
    // Facings 1 to 3 move the shadow by a negative x and 5 to 7 by the same amount the other way:
    // 2 gives -15 and 6 gives 15. The diagonals also shift it by -5 in y, and the rest keep it
    // centred.
    switch (facing)
    {
    case 1:
    case 3:
        ShadowOffset = FPoint(-10.0, -5.0);
        break;
    case 2:
        ShadowOffset = FPoint(-15.0, 0.0);
        break;
    case 5:
    case 7:
        ShadowOffset = FPoint(10.0, -5.0);
        break;
    case 6:
        ShadowOffset = FPoint(15.0, 0.0);
        break;
    default:
        ShadowOffset = FPoint(0.0, 0.0);
        break;
    }
}

bool Calf::PlayAnimation(const String& key)
{
    // The sound is requested before the base call, so a false result from the base does not
    // silence it; that result still reaches the caller.
    if (key == kScreamKey && Owner != nullptr && Owner->game != nullptr)
        Owner->game->PlaySharedSound(SOUND_CALF_SCREAM, false, nullptr);
    return Animal::PlayAnimation(key);
}

// Returns 0 for a hop, 1 for a walk and 2 for an idle key. hopCount must not be null, and the
// caller's counter is changed: starting from 3, three calls return 0 and leave it at 0, and the
// fourth draws at random.
int Calf::ChooseYoungIdleAction(int* hopCount)
{
    if (*hopCount > 0)
    {
        --*hopCount;
        return 0;
    }
    // A draw of 34 still walks; 35 gives an idle key.
    return RandomInt(0, 100) < kWalkBelow ? 1 : 2;
}

int Calf::ChooseIdleAction()
{
    return ChooseYoungIdleAction(&hopCounter);
}

void Calf::OnFeedingDone(bool drank)
{
    // Passes the address of this calf's own counter, so the shared routine owes the hops to this
    // calf alone.
    GoatKid::OnYoungFeedingDone(&hopCounter, drank);
}
