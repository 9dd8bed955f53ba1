// Matrix builders and arithmetic, in the row-vector convention of the drawing context.
#include "engine/core/Matrix.h"

#include <cmath>

Matrix Matrix::Translation(const Vector3& v)
{
    return Translation(v.x, v.y, v.z);
}

Matrix Matrix::Translation(float x, float y, float z)
{
    Matrix r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Matrix Matrix::Scaling(float s)
{
    return Scaling(s, s, s);
}

Matrix Matrix::Scaling(float x, float y, float z)
{
    Matrix r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

Matrix Matrix::RotationZ(float radians)
{
    float c = std::cos(radians);
    float s = std::sin(radians);
    Matrix r;
    // The first row is where the x axis goes: a quarter turn takes (1, 0) to (0, 1).
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

Matrix Matrix::Transform2D(const Vector3& pivot, const Matrix& r)
{
    // With pivot (10, 0) and a quarter turn, (11, 0) moves to (1, 0), turns to (0, 1) and returns
    // as (10, 1).
    Matrix toOrigin = Translation(-pivot.x, -pivot.y, -pivot.z);
    Matrix back = Translation(pivot);
    return (toOrigin * r) * back;
}

Matrix Matrix::Orthographic(float width, float height, float zNear, float zFar)
{
    Matrix r;
    // The view is centred on the origin: at width 800, x = 400 lands on 1. Width and height must
    // not be 0, and zNear must differ from zFar.
    r.m[0] = 2.0f / width;
    r.m[5] = 2.0f / height;
    r.m[10] = 1.0f / (zFar - zNear);
    r.m[14] = zNear / (zNear - zFar);
    return r;
}

Matrix Matrix::Reflection(const Vector3& point, const Vector3& normal)
{
    // The plane a·x + b·y + c·z + d = 0 with a unit normal.
    Vector3 n = normal;
    // The factor 2 below holds only for a unit normal; another length would distort the result.
    Normalize3(n);
    float d = -(point.x * n.x + point.y * n.y + point.z * n.z);
    const float p[4] = {n.x, n.y, n.z, d};
    Matrix r;
    for (int row = 0; row < 4; ++row)
    {
        // The fourth column stays the identity's, so w remains 1. For the plane y = 5, d is -5,
        // m[5] is -1 and m[13] is 10, which takes y = 7 to 3.
        for (int col = 0; col < 3; ++col)
            r.m[row * 4 + col] = (row == col ? 1.0f : 0.0f) - 2.0f * p[row] * p[col];
    }
    return r;
}

Matrix operator*(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int row = 0; row < 4; ++row)
    {
        for (int col = 0; col < 4; ++col)
        {
            // Order matters: Scaling(2) * Translation(10, 0, 0) takes x = 1 to 12, the reverse
            // order to 22.
            r.m[row * 4 + col] = a.m[row * 4 + 0] * b.m[0 * 4 + col] + a.m[row * 4 + 1] * b.m[1 * 4 + col] +
                                 a.m[row * 4 + 2] * b.m[2 * 4 + col] + a.m[row * 4 + 3] * b.m[3 * 4 + col];
        }
    }
    return r;
}

Vector3 TransformCoord(const Vector3& v, const Matrix& m)
{
    float x = v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8] + m.m[12];
    float y = v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9] + m.m[13];
    float z = v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10] + m.m[14];
    // w is 1 for the matrices built above; a matrix with another fourth column must not bring it
    // to 0.
    float w = v.x * m.m[3] + v.y * m.m[7] + v.z * m.m[11] + m.m[15];
    return Vector3(x / w, y / w, z / w);
}
