// Vector3: the engine's three-float vector (x, y, z, in this memory order) and its helpers.
#pragma once

struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}
    constexpr bool operator==(const Vector3&) const = default;
};

// sqrt(x² + y² + z²), the sum formed in single precision.
float VectorLength(const Vector3& v);
// Divides the vector by its length in place; a zero vector stays zero.
void Normalize3(Vector3& v);
// The signed angle from a to b in radians, in [-pi/2, pi/2]: asin of the z part of the cross
// product of the normalised vectors; positive when b lies counter-clockwise of a (y up).
// Antiparallel vectors give 0.
float VectorAngle(Vector3 a, Vector3 b);
