// The 3 x 3 matrix and the 2D transform that stays simple while it can.
#include "graphics/base/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using Vesk::Matrix3;
using Vesk::Transform;

// A new Matrix3 holds unset values, and the operations multiply into what is there, so the tests
// start from this.
Matrix3 Identity()
{
    Matrix3 m;
    m.LoadIdentity();
    return m;
}

// Compares all nine elements; the text names the case, as one test makes many comparisons.
void ExpectNear(const Matrix3& actual, const Matrix3& expected, const char* what)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], 1e-6f) << what << " m" << i << j;
}

TEST(Matrix3, OperationsMultiplyOnTheLeft)
{
    // The point (1, 0) turns to (cos 0.5, -sin 0.5) and is then moved by (3, 4). In the other
    // order the move would be rotated too.
    Matrix3 m = Identity();
    m.Rotate(0.5f);
    m.Translate(3.0f, 4.0f);
    // Rotated first, then moved.
    Vesk::Vector2 p = m * Vesk::Vector2{1.0f, 0.0f};
    EXPECT_NEAR(p.x, std::cos(0.5f) + 3.0f, 1e-6f);
    EXPECT_NEAR(p.y, -std::sin(0.5f) + 4.0f, 1e-6f);

    Matrix3 s = Identity();
    s.Scale(2.0f, 3.0f);
    Matrix3 t = Identity();
    t.Translate(1.0f, 1.0f);
    // In s * t the right-hand matrix acts first, so the move by (1, 1) is scaled to (2, 3).
    Matrix3 product = s * t;
    EXPECT_FLOAT_EQ(product.m[0][2], 2.0f);
    EXPECT_FLOAT_EQ(product.m[1][2], 3.0f);

    // The point product ignores the third row; the vector product uses it.
    Matrix3 odd = Identity();
    odd.m[2][0] = 5.0f;
    odd.m[0][2] = 7.0f;
    odd.m[1][2] = 8.0f;
    Vesk::Vector2 origin = odd * Vesk::Vector2{0.0f, 0.0f};
    EXPECT_FLOAT_EQ(origin.x, 7.0f);
    EXPECT_FLOAT_EQ(origin.y, 8.0f);
    // x is 1 * 1 + 7 * 1 = 8 and z is 5 * 1 + 1 * 1 = 6.
    Vesk::Vector3 v = odd * Vesk::Vector3{1.0f, 0.0f, 1.0f};
    EXPECT_FLOAT_EQ(v.x, 8.0f);
    EXPECT_FLOAT_EQ(v.z, 6.0f);
}

TEST(Transform, BuildsTheMatrixOfItsSteps)
{
    const float a = 0.3f;
    // The expected matrices are built with Matrix3 alone, so a Transform that only records its
    // steps is compared with plain multiplication.
    auto rotation = [](float angle) {
        Matrix3 m = Identity();
        m.Rotate(angle);
        return m;
    };
    auto scale = [](float sx, float sy) {
        Matrix3 m = Identity();
        m.Scale(sx, sy);
        return m;
    };
    Transform fresh;
    ExpectNear(fresh.GetMatrix(), Identity(), "new");

    Transform twice;
    twice.Rotate(a);
    twice.Rotate(a);
    ExpectNear(twice.GetMatrix(), rotation(2 * a), "rotate twice");

    // The recorded factors multiply: 2 * 0.5 = 1 on both axes.
    Transform back;
    back.Scale(2.0f, 2.0f);
    back.Scale(0.5f, 0.5f);
    ExpectNear(back.GetMatrix(), Identity(), "scale and back");

    Transform mirror;
    // 1 * -1 is exactly -1, so this first mirror is still recorded as a simple scale.
    mirror.Scale(-1.0f, 1.0f);
    ExpectNear(mirror.GetMatrix(), scale(-1.0f, 1.0f), "mirror");
    // The second mirror makes x +1, not -1: the transform turns complex and multiplies.
    mirror.Scale(-1.0f, 1.0f);
    ExpectNear(mirror.GetMatrix(), Identity(), "mirror twice");
    mirror.Scale(-1.0f, 1.0f);
    ExpectNear(mirror.GetMatrix(), scale(-1.0f, 1.0f), "complex mirror");

    Transform flipY;
    // A negative y factor makes the transform complex at once, so the rotation that follows
    // multiplies straight into the matrix. In the expected product the later step stands on the
    // left.
    flipY.Scale(1.0f, -2.0f);
    flipY.Rotate(a);
    ExpectNear(flipY.GetMatrix(), rotation(a) * scale(1.0f, -2.0f), "negative y, then rotate");

    // The scale is only recorded when Rotate arrives; it has to be written into the matrix before
    // the rotation multiplies in, or it would be lost.
    Transform scaleThenRotate;
    scaleThenRotate.Scale(2.0f, 3.0f);
    scaleThenRotate.Rotate(a);
    ExpectNear(scaleThenRotate.GetMatrix(), rotation(a) * scale(2.0f, 3.0f), "R x S");

    Transform rotateThenScale;
    rotateThenScale.Rotate(a);
    rotateThenScale.Scale(2.0f, 3.0f);
    ExpectNear(rotateThenScale.GetMatrix(), scale(2.0f, 3.0f) * rotation(a), "S x R");
}

} // namespace
