// SpeciesAnimations: what the young and the cattle share when they build their animation tables
// from the registered packs: an entry names the pack animation, the facing slot it fills and its
// offset; a set holds the entries of one behaviour key. The standing set gives the reference
// frame sizes other sets are aligned to and the pack anchors that every set is moved by, so that
// each pose keeps its place relative to the standing pose.
#pragma once

#include "animals/DirectionSet.h"
#include "engine/core/gc.h"

#include <initializer_list>

class Animal;
class Level;

struct SpeciesAnimationEntry
{
    // The facing slot, 0 (up) to 4 (down); the left-facing slots are derived by mirroring.
    int slot;
    const char16_t* name;
    float x = 0.0f;
    float y = 0.0f;
};

// A set with offset (0, 0) holding a new animation on the level's registered data of each
// entry's name (a missing name is reported by the registry), not yet completed.
gc<DirectionSet> NewSpeciesSet(Level* level, std::initializer_list<SpeciesAnimationEntry> entries);

// The whole first-frame sizes of the completed standing set, by slot (0 for an empty slot).
void StandReferenceSizes(const DirectionSet& stand, int widths[kFacings], int heights[kFacings]);

// Takes the pack anchor of the standing animation in each slot off the same slot of every set
// of the animal, the standing set included. Nothing without a "stand" set.
void ReanchorToStand(Animal& animal);
