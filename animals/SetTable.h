// SetTable: a species' animation sets written down as constant rows (one row per behaviour key:
// the sprite of each facing, its offset, how the set is completed) and the step that turns the
// rows into the animal's direction sets. The rows are registered in their order; a "stand" row
// comes first, since the rows that line up with "stand" read its frame sizes.
#pragma once

#include "animals/DirectionSet.h"

#include <span>

class Animal;
class AnimationRegistry;

// How a set is completed once its named facings are filled.
enum class SetCompletion
{
    // Mirroring and the set's offsets only.
    NoReference,
    // Against the "stand" frame sizes, half the extra width (mirrored frames kept on whole
    // pixels).
    StandSizesMode0,
    // Against the "stand" frame sizes, half the extra width rounded up.
    StandSizesMode1,
    // Registered as named: no mirroring, no offsets.
    None,
};

struct SetSlot
{
    // The registry name of the sprite, null for an empty facing.
    const char16_t* name = nullptr;
    float x = 0.0f;
    float y = 0.0f;
};

struct SetRow
{
    const char16_t* key;
    // By facing: Back, RightBack, Right, RightFront, Front, LeftFront, Left, LeftBack.
    SetSlot slots[kFacings];
    SetCompletion completion = SetCompletion::NoReference;
    // After completion the two back-diagonal facings (RightBack and its mirrored LeftBack) are
    // put at (backX, backY), whatever the alignment gave them.
    bool pinBackDiagonals = false;
    float backX = 0.0f;
    float backY = 0.0f;
};

// Builds and registers every row's set on the animal, sprites looked up in the registry (a
// null registry leaves every facing empty, for animals made without a game).
void BuildSetTable(Animal& animal, AnimationRegistry* registry, std::span<const SetRow> rows);
