// The engine's value types and maths helpers: colours, rectangles, random draws, rounding,
// easing, vectors and 2D geometry.
#include "engine/core/Color.h"
#include "engine/core/FRect.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Vector3.h"
#include "platform/system/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace
{

TEST(ValueTypesTest, ColorFromBytesAndConstants)
{
    Color c(255, 128, 0);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0.50196081f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_EQ(Color(0.5f, 0.25f, 1.0f).a, 1.0f);
    EXPECT_EQ(Color::White, Color(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Color::Black, Color(0.0f, 0.0f, 0.0f, 1.0f));
    // Sums are clamped from above only.
    EXPECT_EQ(Color(0.75f, 0.5f, -0.5f, 1.0f) + Color(0.5f, 0.25f, -0.25f, 0.5f),
              Color(1.0f, 0.75f, -0.75f, 1.0f));
}

TEST(ValueTypesTest, RectangleOperations)
{
    EXPECT_EQ(FRect::Union(FRect(0, 0, 10, 10), FRect(20, 5, 5, 10)), FRect(0, 0, 25, 15));
    // An empty rectangle at the origin still stretches the union to the origin.
    EXPECT_EQ(FRect::Union(FRect(), FRect(5, 5, 1, 1)), FRect(0, 0, 6, 6));
    EXPECT_EQ(FRect::Intersect(FRect(0, 0, 10, 10), FRect(5, 2, 10, 3)), FRect(5, 2, 5, 3));
    EXPECT_EQ(FRect::Intersect(FRect(0, 0, 10, 10), FRect(10, 0, 5, 5)), FRect());
    EXPECT_EQ(FRect::FromEdges(1, 2, 4, 8, 0.5f), FRect(0.5, 1, 1.5, 3));

    FRect r(0, 0, 10, 10);
    struct Case
    {
        double x, y;
        bool inside;
    } cases[] = {{0, 0, true}, {9.999, 5, true}, {10, 5, false}, {5, 10, false}, {-0.001, 5, false}};
    for (const Case& c : cases)
        EXPECT_EQ(r.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(RandomTest, EqualBoundsDrawNothingAndBothBoundsOccur)
{
    Platform::srand(1234);
    int first = Platform::rand();
    Platform::srand(1234);
    EXPECT_EQ(RandomInt(5, 5), 5);
    EXPECT_EQ(Platform::rand(), first) << "RandomInt with equal bounds drew a number";

    // RandomFloat draws even for equal bounds.
    Platform::srand(1234);
    EXPECT_EQ(RandomFloat(2.0f, 2.0f), 2.0f);
    EXPECT_NE(Platform::rand(), first);

    std::map<int, int> seen;
    for (int i = 0; i < 20000; ++i)
        ++seen[RandomInt(10, 1)];
    EXPECT_EQ(seen.begin()->first, 1);
    EXPECT_EQ(seen.rbegin()->first, 10);
    EXPECT_EQ(seen.size(), 10u);
    // Each bound gets about half the share of an inner value.
    EXPECT_NEAR(seen[1] * 2.0 / seen[5], 1.0, 0.2);
    EXPECT_NEAR(seen[10] * 2.0 / seen[5], 1.0, 0.2);

    for (int i = 0; i < 1000; ++i)
    {
        float f = RandomFloat(3.0f, -1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 3.0f);
    }
    // The widest bounds do not overflow (the sanitizer would stop the test).
    RandomInt(std::numeric_limits<int>::max(), std::numeric_limits<int>::min());
}

TEST(RandomTest, DrawsFollowThePlatformGenerator)
{
    // A span equal to the generator's range gives back its raw numbers; the draws of a demo
    // replay depend on that sequence.
    Platform::srand(1);
    EXPECT_EQ(RandomInt(0, 32767), 41);
    EXPECT_EQ(RandomInt(32767, 0), 18467);
    EXPECT_EQ(RandomInt(100, 100 + 32767), 100 + 6334);
    Platform::srand(1);
    EXPECT_FLOAT_EQ(RandomFloat(0.0f, 32767.0f), 41.0f);
}

TEST(RoundingTest, HalvesGoUp)
{
    struct Case
    {
        double x;
        double rounded;
    } cases[] = {{0.5, 1},   {1.5, 2},    {1.49, 1},   {-0.5, 0}, {2.5, 3},
                 {-2.5, -2}, {-2.51, -3}, {-2.49, -2}, {3, 3},    {-0.49, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(RoundHalfUp(c.x), c.rounded) << c.x;
        EXPECT_EQ(RoundHalfUp(static_cast<float>(c.x)), static_cast<float>(c.rounded)) << c.x;
    }
    // Just below one half in single precision stays down.
    EXPECT_EQ(RoundHalfUp(std::nextafter(0.5f, 0.0f)), 0.0f);
}

TEST(RoundingTest, HalvesGoDown)
{
    struct Case
    {
        double x;
        double rounded;
    } cases[] = {{0.5, 0},   {1.5, 1},    {1.51, 2},   {-0.5, -1}, {2.5, 2},
                 {-2.5, -3}, {-2.51, -3}, {-2.49, -2}, {3, 3}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(RoundHalfDown(c.x), c.rounded) << c.x;
        EXPECT_EQ(RoundHalfDown(static_cast<float>(c.x)), static_cast<float>(c.rounded)) << c.x;
    }
    EXPECT_EQ(CeilF(1.25f), 2.0f);
    EXPECT_EQ(Abs(-3.5f), 3.5f);
    EXPECT_EQ(PowF(2.0f, 10.0f), 1024.0f);
    EXPECT_FLOAT_EQ(SinF(kPiF / 2), 1.0f);
    EXPECT_FLOAT_EQ(CosF(0.0f), 1.0f);
}

TEST(EasingTest, SineAndSmoothStep)
{
    float from = 0.0f;
    float to = 10.0f;
    EXPECT_FLOAT_EQ(InterpolateSine(from, to, 0.5f), 7.0710678f);
    EXPECT_FLOAT_EQ(SmoothStep(from, to, 0.5f), 5.0f);
    // The ends come back exactly, even where the formula would not give them.
    float a = 0.1f;
    float b = 0.7f;
    EXPECT_EQ(InterpolateSine(a, b, 0.0f), a);
    EXPECT_EQ(InterpolateSine(a, b, 1.0f), b);
    EXPECT_EQ(SmoothStep(a, b, 0.0f), a);
    EXPECT_EQ(SmoothStep(a, b, 1.0f), b);
    // t is not clamped.
    EXPECT_FLOAT_EQ(InterpolateSine(from, to, 2.0f), 10.0f * std::sin(kPiF));
    EXPECT_FLOAT_EQ(Lerp(2.0f, 4.0f, 0.25f), 2.5f);
}

TEST(EasingTest, SineOfThreeComponentsEndsExactly)
{
    const Vector3 a(0.1f, -3.0f, 7.0f);
    const Vector3 b(0.7f, 5.0f, 0.0f);
    EXPECT_EQ(SineInterpolate3(a, b, 0.0f), a);
    EXPECT_EQ(SineInterpolate3(a, b, 1.0f), b);
    // Each component eases on its own: half way in time is sin(pi / 4) of the way.
    const Vector3 half = SineInterpolate3(Vector3(0, 0, 0), Vector3(10, -20, 4), 0.5f);
    EXPECT_FLOAT_EQ(half.x, 7.0710678f);
    EXPECT_FLOAT_EQ(half.y, -14.142136f);
    EXPECT_FLOAT_EQ(half.z, 2.8284271f);
}

TEST(VectorTest, LengthNormalAndAngle)
{
    EXPECT_FLOAT_EQ(VectorLength(Vector3(3, 4, 12)), 13.0f);
    Vector3 v(0, 3, 4);
    Normalize3(v);
    EXPECT_FLOAT_EQ(v.y, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
    Vector3 zero;
    Normalize3(zero);
    EXPECT_EQ(zero, Vector3());

    EXPECT_FLOAT_EQ(VectorAngle(Vector3(1, 0, 0), Vector3(0, 1, 0)), kPiF / 2);
    EXPECT_FLOAT_EQ(VectorAngle(Vector3(1, 0, 0), Vector3(0, -5, 0)), -kPiF / 2);
    EXPECT_FLOAT_EQ(VectorAngle(Vector3(1, 0, 0), Vector3(-1, 0, 0)), 0.0f);
    EXPECT_NEAR(VectorAngle(Vector3(0, -1, 0), Vector3(1, -1, 0)), kPiF / 4, 1e-6);
}

TEST(GeometryTest, SegmentsIncludeTheFirstEndOnly)
{
    struct Case
    {
        float x1, y1, x2, y2, x3, y3, x4, y4;
        bool unbounded1, unbounded2;
        bool result;
        float px, py;
    } cases[] = {
        {0, 0, 2, 0, 1, -1, 1, 1, false, false, true, 1, 0},
        {0, 0, 1, 0, 1, -1, 1, 1, false, false, false, 1, 0}, // ua = 1: the second end is outside
        {1, 0, 2, 0, 1, -1, 1, 1, false, false, true, 1, 0},  // ua = 0: the first end is inside
        {0, 0, 1, 0, 1, -1, 1, 1, true, false, true, 1, 0},   // as a line it crosses
        {0, 0, 1, 0, 3, -1, 3, 1, false, false, false, 3, 0},
        {0, 0, 1, 0, 3, 1, 3, 5, true, false, false, 3, 0}, // the second segment misses
        {0, 0, 1, 0, 3, 1, 3, 5, true, true, true, 3, 0},
    };
    for (const Case& c : cases)
    {
        float x = -99;
        float y = -99;
        EXPECT_EQ(SegmentsIntersect(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, c.unbounded1,
                                    c.unbounded2, &x, &y),
                  c.result)
            << c.x1 << "," << c.y1 << "-" << c.x2 << "," << c.y2;
        EXPECT_FLOAT_EQ(x, c.px);
        EXPECT_FLOAT_EQ(y, c.py);
    }
    // Parallel lines: false and nothing written; the outputs may be absent.
    float x = -99;
    EXPECT_FALSE(SegmentsIntersect(0, 0, 1, 0, 0, 1, 1, 1, true, true, &x, nullptr));
    EXPECT_EQ(x, -99);
    EXPECT_TRUE(SegmentsIntersect(0, 0, 2, 0, 1, -1, 1, 1, false, false, nullptr, nullptr));
}

TEST(GeometryTest, PointInTriangleHoldsOnEdgesAndCorners)
{
    EXPECT_FLOAT_EQ(TriangleArea(0, 0, 4, 0, 0, 3), 6.0f);
    EXPECT_FLOAT_EQ(TriangleArea(0, 0, 0, 3, 4, 0), 6.0f);
    struct Case
    {
        float x, y;
        bool inside;
    } cases[] = {{1, 1, true}, {2, 0, true},    {0, 0, true},  {4, 0, true},
                 {0, 3, true}, {2, 1.5f, true}, {3, 3, false}, {-0.1f, 1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(PointInTriangle(c.x, c.y, 0, 0, 4, 0, 0, 3), c.inside) << c.x << "," << c.y;
}

} // namespace
