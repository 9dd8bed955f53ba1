// The engine's free maths helpers: random numbers over the platform's generator, rounding,
// single-precision wrappers of the C library's functions, easing and 2D geometry.
#pragma once

struct Vector3;

// The 32-bit float pi that the easing and the gradients use (3.1415927).
inline constexpr float kPiF = 3.14159265358979323846f;

// An integer between the bounds, both included (the bounds in either order). Equal bounds are
// returned without drawing a random number. The draw is lo + RoundHalfDown((hi - lo) × r / 32767),
// so each bound comes up about half as often as an inner value.
int RandomInt(int a, int b);
// lo + (hi - lo) × r / 32767 in double, narrowed; a random number is drawn even for equal bounds.
float RandomFloat(float a, float b);

// The nearest whole number, an exact half rounding down: 2.5 → 2, -2.5 → -3.
float RoundHalfDown(float x);
double RoundHalfDown(double x);
// The nearest whole number, an exact half rounding up: 2.5 → 3, -2.5 → -2. The floor when the
// fraction is below one half, otherwise the ceiling.
float RoundHalfUp(float x);
double RoundHalfUp(double x);

// Single-precision forms of the C library's functions, computed in double.
float CeilF(float x);
float SinF(float radians);
float CosF(float radians);
float Abs(float x);
float PowF(float base, float exponent);

// from + (to - from) × sin(t × pi / 2): fast start, gentle arrival. Exactly `to` at t = 1 and
// `from` at t = 0; t is not clamped.
float InterpolateSine(const float& from, const float& to, float t);
// InterpolateSine per component: a + (b - a) × sin(t × pi / 2). Exactly b at t = 1 and a at
// t = 0; t is not clamped.
Vector3 SineInterpolate3(const Vector3& a, const Vector3& b, float t);
// start + (end - start) × (sin(t × pi - pi / 2) + 1) / 2: gentle start and arrival. Exactly
// `end` at t = 1 and `start` at t = 0; t is not clamped.
float SmoothStep(const float& start, const float& end, float t);
// a + (b - a) × t.
float Lerp(float a, float b, float t);

// Crossing of the line through (x1, y1)-(x2, y2) with the line through (x3, y3)-(x4, y4).
// False, nothing written, when the lines are parallel or degenerate. Otherwise the crossing
// point goes to the outputs that are given (also when the result is false), and the result is
// true unless a bounded line has its parameter outside [0, 1): a segment holds its first end
// and not its second.
bool SegmentsIntersect(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                       bool firstUnbounded, bool secondUnbounded, float* outX, float* outY);
// The unsigned area of the triangle.
float TriangleArea(float x1, float y1, float x2, float y2, float x3, float y3);
// True when the point's three part areas add up to the whole within 0.001: inside, on an edge
// or on a corner.
bool PointInTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy);
