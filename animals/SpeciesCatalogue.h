// SpeciesCatalogue: every sprite name the animals look up, gathered from the species' constant
// tables (and the few names some species look up beside them), so that the end of loading can
// refuse to start a game that lacks one instead of meeting the gap inside a level's update,
// where hares, ravens, tree bugs and grown adults are made.
#pragma once

#include "engine/core/String.h"

#include <vector>

class AnimationRegistry;

// Each species appends its names here; the list is the same on every call.
void ListAnimalResourceNames(std::vector<String>* out);

// The first listed name the registry lacks (compared without regard to case), or empty when
// every one is there.
String FindMissingAnimalResource(const AnimationRegistry& registry);
