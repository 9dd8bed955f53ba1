// The animation table: the 1003 sprite animation packs that the loading step registers, in their
// fixed order. Each row names its pack's path, relative to the game's folder and without ".xml",
// and the folder key put in front of the name of every animation of the pack ("Intro\",
// "Girl\FRONT_STAND\", or none). The registry keeps each animation under the lower-case key
// followed by its "Name"; of two rows that give one name the later wins.
//
// The third column is the "Name" that the row's pack must give, so that the key followed by it
// is the name the game's lookups use ("Girl\LEFT\Body_Left", "Marta\MarthaBread_Right"): the
// loading step does not read it; the content checks and the tests hold the packs to it.
#pragma once

#include "engine/core/String.h"

#include <cstddef>

// One row of the table as the loading step builds it: the pack's path and its key.
struct Script
{
    Script(const String& path, const String& key);

    String path;
    String key;
};

struct AnimationTableRow
{
    const char16_t* path;
    const char16_t* key;
    const char16_t* name;
};

inline constexpr std::size_t kAnimationTableRows = 1003;

extern const AnimationTableRow kAnimationTable[kAnimationTableRows];
