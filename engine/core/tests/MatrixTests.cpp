// Matrix builders, products and point transforms in the row-vector convention.
#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Checks matrices mostly by what they do to points: a matrix, an input and an expected output go
// through ExpectMaps, which applies TransformCoord and compares each component. The tolerance of
// 1e-5 is needed because turns by kPiF leave small float errors. Exact comparison is kept for
// products of small whole numbers and for single elements, which pin down the storage order that
// point checks alone would not show. The what text names the failing case.
void ExpectMaps(const Matrix& m, Vector3 from, Vector3 to, const std::string& what)
{
    Vector3 got = TransformCoord(from, m);
    EXPECT_NEAR(got.x, to.x, 1e-5) << what;
    EXPECT_NEAR(got.y, to.y, 1e-5) << what;
    EXPECT_NEAR(got.z, to.z, 1e-5) << what;
}

// The last two cases pin the flip from pixels that run down to a view that runs up: (800, 600) is
// first scaled to (2, -2), and the translation by (-1, 1) then brings it to (1, -1).
TEST(MatrixTest, BuildersMapPointsAsTheScreenExpects)
{
    struct Case
    {
        const char* what;
        Matrix m;
        Vector3 from, to;
    } cases[] = {
        {"identity", Matrix::Identity, {3, -4, 5}, {3, -4, 5}},
        {"translation", Matrix::Translation(1, 2, 3), {1, 1, 1}, {2, 3, 4}},
        {"translation of a vector", Matrix::Translation(Vector3(-1, 0, 2)), {0, 0, 0}, {-1, 0, 2}},
        {"uniform scaling", Matrix::Scaling(2), {1, 2, 3}, {2, 4, 6}},
        {"scaling", Matrix::Scaling(2, -1, 1), {1, 2, 3}, {2, -2, 3}},
        // A quarter turn sends x to y (down on the screen): clockwise as seen there.
        {"rotation x", Matrix::RotationZ(kPiF / 2), {1, 0, 0}, {0, 1, 0}},
        {"rotation y", Matrix::RotationZ(kPiF / 2), {0, 1, 0}, {-1, 0, 0}},
        {"half turn about a pivot",
         Matrix::Transform2D({10, 20, 0}, Matrix::RotationZ(kPiF)),
         {10, 20, 0},
         {10, 20, 0}},
        {"half turn about a pivot, off it",
         Matrix::Transform2D({10, 20, 0}, Matrix::RotationZ(kPiF)),
         {11, 20, 0},
         {9, 20, 0}},
        {"scaling about a pivot",
         Matrix::Transform2D({10, 20, 0}, Matrix::Scaling(2)),
         {11, 21, 0},
         {12, 22, 0}},
        {"reflection in x = 97", Matrix::Reflection({97, 0, 0}, {1, 0, 0}), {100, 5, 0}, {94, 5, 0}},
        {"reflection with a long normal", Matrix::Reflection({0, 10, 0}, {0, 4, 0}), {3, 12, 1}, {3, 8, 1}},
        // The game screens' projection: pixels (0, 0) and (800, 600) to the corners of the view.
        {"projection top left",
         Matrix::Orthographic(800, -600, 1, 100) * Matrix::Translation(-1, 1, 0),
         {0, 0, 1},
         {-1, 1, 0}},
        {"projection bottom right",
         Matrix::Orthographic(800, -600, 1, 100) * Matrix::Translation(-1, 1, 0),
         {800, 600, 100},
         {1, -1, 1}},
    };
    for (const Case& c : cases)
        ExpectMaps(c.m, c.from, c.to, c.what);
}

TEST(MatrixTest, ProductAppliesTheLeftFactorFirst)
{
    // The first product carries (1, 0, 0) to (11, 0, 0) and then turns it to (0, 11, 0); the
    // second turns it to (0, 1, 0) and then moves it to (10, 1, 0).
    Matrix move = Matrix::Translation(10, 0, 0);
    Matrix turn = Matrix::RotationZ(kPiF / 2);
    ExpectMaps(move * turn, {1, 0, 0}, {0, 11, 0}, "move, then turn");
    ExpectMaps(turn * move, {1, 0, 0}, {10, 1, 0}, "turn, then move");

    Matrix a;
    Matrix b;
    for (int i = 0; i < 16; ++i)
    {
        a[i] = static_cast<float>(i + 1);
        b[i] = static_cast<float>(16 - i);
    }
    // Row 0 of a times the columns of b, written out.
    Matrix p = a * b;
    EXPECT_EQ(p[0], 1 * 16 + 2 * 12 + 3 * 8 + 4 * 4);
    EXPECT_EQ(p[1], 1 * 15 + 2 * 11 + 3 * 7 + 4 * 3);
    EXPECT_EQ(p[15], 13 * 13 + 14 * 9 + 15 * 5 + 16 * 1);
    EXPECT_EQ(a * Matrix::Identity, a);
    EXPECT_EQ(Matrix::Identity * a, a);
    // The translation lies in m[12..14].
    Matrix t = Matrix::Translation(7, 8, 9);
    EXPECT_EQ(t[12], 7);
    EXPECT_EQ(t[13], 8);
    EXPECT_EQ(t[14], 9);
}

TEST(MatrixTest, TransformCoordDividesByW)
{
    Matrix m;
    // The last element affects w alone here, so (4, 6, 8) comes out with w = 2 and is halved.
    m[15] = 2;
    ExpectMaps(m, {4, 6, 8}, {2, 3, 4}, "w = 2");
}

} // namespace
