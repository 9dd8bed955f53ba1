// The process-wide game data.
#include "game/app/GameData.h"

NaturalCubicSpline HareTracks[kHareTrackCount];
List<FPoint> LevelPoints;
NaturalCubicSpline RavenTracks[kRavenTrackCount];
