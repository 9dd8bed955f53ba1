// Matrix: the engine's 4 × 4 transform, sixteen floats in row-major order m[0] .. m[15].
// Points are row vectors multiplied on the left, (x, y, z, 1) × M, so the translation lies in
// m[12], m[13], m[14] and a product A × B applies A first.
#pragma once

#include "engine/core/Vector3.h"

struct Matrix
{
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // The identity.
    constexpr Matrix() = default;
    constexpr bool operator==(const Matrix&) const = default;

    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    static Matrix Translation(const Vector3& v);
    static Matrix Translation(float x, float y, float z);
    static Matrix Scaling(float s);
    static Matrix Scaling(float x, float y, float z);
    // Rotation about the screen's normal; with y pointing down a positive angle turns clockwise.
    static Matrix RotationZ(float radians);
    // Translation(-p) × r × Translation(p): r applied about the pivot p.
    static Matrix Transform2D(const Vector3& pivot, const Matrix& r);
    // Left-handed orthographic projection of a view width × height, depth near..far to 0..1.
    static Matrix Orthographic(float width, float height, float zNear, float zFar);
    // Reflection in the plane through the point with the given normal (of any length).
    static Matrix Reflection(const Vector3& point, const Vector3& normal);

    static const Matrix Identity;
};

inline constexpr Matrix Matrix::Identity{};

// The product a × b (a applied first).
Matrix operator*(const Matrix& a, const Matrix& b);
// (v, 1) × m, divided by the resulting w.
Vector3 TransformCoord(const Vector3& v, const Matrix& m);
