// Process-wide game data with static lifetime: built empty before the entry function runs,
// filled at the end of loading, destroyed after the entry function returns. Main thread only.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/effects/NaturalCubicSpline.h"

#include <cstddef>

inline constexpr std::size_t kHareTrackCount = 9;
inline constexpr std::size_t kRavenTrackCount = 3;

// The hares' nine tracks, read by the hare's track loader.
extern NaturalCubicSpline HareTracks[kHareTrackCount];
// The centres of the level map's points, point i belonging to level i + 1.
extern List<FPoint> LevelPoints;
// The ravens' three flight tracks, read at the end of loading.
extern NaturalCubicSpline RavenTracks[kRavenTrackCount];
