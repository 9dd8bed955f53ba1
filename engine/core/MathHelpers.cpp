// The engine's maths helpers: random numbers, rounding, float wrappers, easing, 2D geometry.
#include "engine/core/MathHelpers.h"

#include "engine/core/Vector3.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cmath>

namespace
{

// The draws divide by the generator's largest value.
constexpr double kRandMax = Platform::kRandMax;
// PointInTriangle's tolerance on the area sum.
constexpr float kAreaTolerance = 0.001f;

} // namespace

int RandomInt(int a, int b)
{
    if (a == b)
        return a;
    int lo = std::min(a, b);
    int hi = std::max(a, b);
    // The span is formed in double: it does not fit an int for the widest bounds.
    double span = static_cast<double>(hi) - static_cast<double>(lo);
    // kRandMax is a double, which keeps the quotient from being a whole-number division. For
    // bounds 1 and 4 the draw lies in 0..3: up to 0.5 gives 1, up to 1.5 gives 2, up to 2.5 gives
    // 3, and the rest gives 4.
    double draw = span * (Platform::rand() / kRandMax);
    return static_cast<int>(lo + RoundHalfDown(draw));
}

float RandomFloat(float a, float b)
{
    float lo = std::min(a, b);
    float hi = std::max(a, b);
    // The span is a float, the product and the sum doubles, as the original arithmetic has it.
    float span = hi - lo;
    return static_cast<float>(lo + span * (Platform::rand() / kRandMax));
}

double RoundHalfDown(double x)
{
    double low = std::floor(x);
    return x - low <= 0.5 ? low : std::ceil(x);
}

float RoundHalfDown(float x)
{
    // The cast picks the double overload; without it this function would call itself without end.
    return static_cast<float>(RoundHalfDown(static_cast<double>(x)));
}

double RoundHalfUp(double x)
{
    double low = std::floor(x);
    return x - low < 0.5 ? low : std::ceil(x);
}

float RoundHalfUp(float x)
{
    // As in the float RoundHalfDown, the cast is what leads to the double overload.
    return static_cast<float>(RoundHalfUp(static_cast<double>(x)));
}

float CeilF(float x)
{
    return static_cast<float>(std::ceil(static_cast<double>(x)));
}

float SinF(float radians)
{
    return static_cast<float>(std::sin(static_cast<double>(radians)));
}

float CosF(float radians)
{
    return static_cast<float>(std::cos(static_cast<double>(radians)));
}

float Abs(float x)
{
    return static_cast<float>(std::fabs(static_cast<double>(x)));
}

float PowF(float base, float exponent)
{
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

float InterpolateSine(const float& from, const float& to, float t)
{
    // Returned directly because from + (to - from) can miss `to` by a rounding error.
    if (t == 1.0f)
        return to;
    if (t == 0.0f)
        return from;
    // From 0 to 100 at t = 0.5 the angle is pi / 4, its sine about 0.707, and the result about
    // 70.7.
    float angle = t * kPiF * 0.5f;
    return from + (to - from) * SinF(angle);
}

Vector3 SineInterpolate3(const Vector3& a, const Vector3& b, float t)
{
    return Vector3(InterpolateSine(a.x, b.x, t), InterpolateSine(a.y, b.y, t), InterpolateSine(a.z, b.z, t));
}

float SmoothStep(const float& start, const float& end, float t)
{
    if (t == 1.0f)
        return end;
    if (t == 0.0f)
        return start;
    // The angle runs from -pi / 2 to pi / 2, so the sine runs from -1 to 1 and the weight from 0
    // to 1. From 0 to 100, t = 0.25 gives about 14.6.
    float angle = t * kPiF - kPiF / 2.0f;
    return start + (end - start) * ((SinF(angle) + 1.0f) * 0.5f);
}

float Lerp(float a, float b, float t)
{
    // There is no special case for the ends, so t = 1 can miss b by a rounding error.
    return a + (b - a) * t;
}

bool SegmentsIntersect(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                       bool firstUnbounded, bool secondUnbounded, float* outX, float* outY)
{
    // The cross product of the two directions; it is 0 for parallel lines and for a line whose two
    // points coincide.
    float d = (y4 - y3) * (x2 - x1) - (x4 - x3) * (y2 - y1);
    if (d == 0.0f)
        return false;
    // ua and ub are the crossing's positions along the first and second line. (0, 0)-(10, 0)
    // against (5, -5)-(5, 5) has d = 100 and both at 0.5, so the crossing is (5, 0).
    float ua = ((x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3)) / d;
    float ub = ((x2 - x1) * (y1 - y3) - (y2 - y1) * (x1 - x3)) / d;
    if (outX != nullptr)
        *outX = x1 + ua * (x2 - x1);
    if (outY != nullptr)
        *outY = y1 + ua * (y2 - y1);
    if (!firstUnbounded && !(ua >= 0.0f && ua < 1.0f))
        return false;
    if (!secondUnbounded && !(ub >= 0.0f && ub < 1.0f))
        return false;
    return true;
}

float TriangleArea(float x1, float y1, float x2, float y2, float x3, float y3)
{
    // The cross product's sign depends on the order of the corners; Abs removes it.
    return Abs(((x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1)) * 0.5f);
}

bool PointInTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy)
{
    // For an outside point the parts exceed the whole. The triangle (0, 0), (4, 0), (0, 4) has
    // area 8: point (1, 1) gives 2 + 4 + 2 = 8, point (4, 4) gives 24.
    float parts = TriangleArea(px, py, ax, ay, bx, by) + TriangleArea(px, py, cx, cy, bx, by) +
                  TriangleArea(px, py, ax, ay, cx, cy);
    return Abs(parts - TriangleArea(ax, ay, bx, by, cx, cy)) < kAreaTolerance;
}
