// The 3 x 3 matrix of 2D transforms.
#include "graphics/base/Matrix3.h"

#include <cmath>

namespace Vesk
{

// Translate, Rotate and Scale start from this and set only the entries that differ.
void Matrix3::LoadIdentity()
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
}

Matrix3 Matrix3::operator*(const Matrix3& other) const
{
    Matrix3 product;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            // Sums go into a separate matrix, so the operands stay unchanged while they are read.
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k)
                sum += m[i][k] * other.m[k][j];
            product.m[i][j] = sum;
        }
    }
    return product;
}

// Treats the point as (x, y, 1): the third column is added whole and the bottom row is ignored.
Vector2 Matrix3::operator*(const Vector2& point) const
{
    return {m[0][0] * point.x + m[0][1] * point.y + m[0][2], m[1][0] * point.x + m[1][1] * point.y + m[1][2]};
}

Vector3 Matrix3::operator*(const Vector3& v) const
{
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

// Multiplies from the left, so the shift applies after the existing transform: Scale(2, 2), then
// Translate(10, 0), takes (1, 0) to (12, 0).
void Matrix3::Translate(float tx, float ty)
{
    Matrix3 translation;
    translation.LoadIdentity();
    translation.m[0][2] = tx;
    translation.m[1][2] = ty;
    *this = translation * *this;
}

// The angle is in radians; a quarter turn takes (1, 0) to (0, -1).
void Matrix3::Rotate(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Matrix3 rotation;
    rotation.LoadIdentity();
    rotation.m[0][0] = c;
    rotation.m[0][1] = s;
    rotation.m[1][0] = -s;
    rotation.m[1][1] = c;
    *this = rotation * *this;
}

// Also scales an earlier translation.
void Matrix3::Scale(float sx, float sy)
{
    Matrix3 scale;
    scale.LoadIdentity();
    scale.m[0][0] = sx;
    scale.m[1][1] = sy;
    *this = scale * *this;
}

} // namespace Vesk
