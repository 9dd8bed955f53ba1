// The road's spline and its level points.
#include "tools/contentlib/MapRoad.h"

#include "engine/effects/NaturalCubicSpline.h"

namespace Content
{

// Rebuilds the spline as an open curve, then reads the level points off it by length, so the road
// has to be built first.
void BuildRoad(const std::vector<RoadPoint>& points, NaturalCubicSpline& spline)
{
    spline.Clear();
    spline.SetClosed(false);
    for (const RoadPoint& p : points)
        spline.AddPoint(p.x, p.y);
}

std::vector<FPoint> LevelPointsAlong(NaturalCubicSpline& spline)
{
    // A length of 1200 gives a step of 20, and the last point, i = 59, lies at 1180, one step
    // short of the end.
    const auto step = static_cast<float>(static_cast<double>(spline.GetLength()) / kLevelPointCount);
    std::vector<FPoint> out;
    for (int i = 0; i < kLevelPointCount; ++i)
        out.push_back(spline.GetPointAt(static_cast<float>(i) * step));
    return out;
}

} // namespace Content
