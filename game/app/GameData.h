// Process-wide game data with static lifetime: built empty before the entry function runs,
// filled at the end of loading, destroyed after the entry function returns. Main thread only.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/List.h"

// The pests' tracks are static members of their classes (Hare::tracks, Raven::tracks).

// The centres of the level map's points, point i belonging to level i + 1.
extern List<FPoint> LevelPoints;
