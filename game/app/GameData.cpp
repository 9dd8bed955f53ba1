// The process-wide game data.
#include "game/app/GameData.h"

List<FPoint> LevelPoints;
