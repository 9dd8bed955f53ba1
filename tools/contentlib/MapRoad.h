// The level map's road: the open spline through the road's control points, and the level points
// along it, taken as the level map takes them: the curve's length divided into 60 equal steps
// (in double, kept as a float), point i at i steps from the start. The generator draws the road
// and writes "Data\Images\Map\levels.xml" from the same points; the validator reads the file
// back and checks where its points fall.
#pragma once

#include "engine/core/FRect.h"
#include "tools/contentlib/ScreenTables.h"

#include <vector>

class NaturalCubicSpline;

namespace Content
{

inline constexpr int kLevelPointCount = 60;
inline constexpr const char* kLevelPointsFile = "Data\\Images\\Map\\levels.xml";

void BuildRoad(const std::vector<RoadPoint>& points, NaturalCubicSpline& spline);
std::vector<FPoint> LevelPointsAlong(NaturalCubicSpline& spline);

} // namespace Content
