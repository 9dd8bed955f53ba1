// The framework's 3 x 3 float matrix for 2D affine transforms in homogeneous coordinates: a
// point (x, y) is the column (x, y, 1) and the translation sits in m[0][2] and m[1][2].
// Translate, Rotate and Scale multiply on the left, so the operation applied last acts last.
#pragma once

namespace Vesk
{

struct Vector2
{
    float x = 0.0f;
    float y = 0.0f;
};

struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class Matrix3
{
public:
    // Leaves the nine values unset; LoadIdentity sets them.
    Matrix3() = default;

    void LoadIdentity();
    // this x other.
    Matrix3 operator*(const Matrix3& other) const;
    // (m00 x + m01 y + m02, m10 x + m11 y + m12): the third row is not used.
    Vector2 operator*(const Vector2& point) const;
    Vector3 operator*(const Vector3& vector) const;

    void Translate(float tx, float ty);
    // Radians; the rotation's rows are (cos a, sin a, 0), (-sin a, cos a, 0), (0, 0, 1).
    void Rotate(float angle);
    void Scale(float sx, float sy);

    // Row after row: m[row][column].
    float m[3][3];
};

} // namespace Vesk
