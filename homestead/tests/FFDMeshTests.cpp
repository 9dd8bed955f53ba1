// The wobble mesh: its rest shape, the five weights of each vertex, the phase's cycle, the
// shifted third row of the buildings' mesh, the triangle order, a mapped point, and the
// buildings' use of it (the product waits for the wobble to come to rest).
#include "graphics/images/MemoryImage.h"
#include "homestead/FFDMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

struct MeshTest : ::testing::Test
{
    MeshTest() { image.Create(180, 170); }
    Vesk::MemoryImage image{nullptr};
};

TEST_F(MeshTest, AtRestEveryVertexStandsOnItsGridPoint)
{
    for (const bool shift : {false, true})
    {
        FFDMesh mesh(&image, shift);
        for (int i = 0; i < 30; ++i)
            mesh.Update();
        mesh.Deform();
        for (int a = 0; a < kMeshVertColumns; ++a)
        {
            for (int b = 0; b < kMeshVertRows; ++b)
            {
                const Vertex& v = mesh.vertices[a][b];
                EXPECT_FLOAT_EQ(v.x, 180.0f * (a == 4 ? 1.0f : a * 0.25f)) << a << "," << b;
                EXPECT_FLOAT_EQ(v.y, 170.0f * (b == 8 ? 1.0f : b * 0.125f)) << a << "," << b;
                EXPECT_EQ(v.u, a == 4 ? 1.0f : a * 0.25f);
                EXPECT_EQ(v.v, b == 8 ? 1.0f : b * 0.125f);
            }
        }
    }
}

TEST_F(MeshTest, FiveNormalisedWeightsTheFifthNearestWeighingNothing)
{
    FFDMesh mesh(&image, false);
    for (int a = 0; a < kMeshVertColumns; ++a)
    {
        for (int b = 0; b < kMeshVertRows; ++b)
        {
            const auto& weights = mesh.verts[a][b].weights;
            ASSERT_EQ(weights.Count(), kMeshWeights);
            float sum = 0.0f;
            for (int k = 0; k < weights.Count(); ++k)
                sum += weights[k].value;
            EXPECT_NEAR(sum, 1.0f, 1e-5f);
            EXPECT_EQ(weights[kMeshWeights - 1].value, 0.0f) << a << "," << b;
        }
    }
    // The corner vertex lies on node (0, 0): that node has the raw weight 1, the largest share.
    const auto& corner = mesh.verts[0][0].weights;
    EXPECT_EQ(corner[0].column, 0);
    EXPECT_EQ(corner[0].row, 0);
    for (int k = 1; k < corner.Count(); ++k)
        EXPECT_GT(corner[0].value, corner[k].value);
}

TEST_F(MeshTest, AtSpeedTwoFiftyUpdatesCompleteTheCycle)
{
    FFDMesh mesh(&image, true);
    mesh.speed = 2.0f;
    for (int i = 0; i < 50; ++i)
        mesh.Update();
    // In floating point the phase lands just below 1 or just above 0.
    EXPECT_TRUE(mesh.phase < 0.001f || std::fabs(mesh.phase - 1.0f) < 0.001f) << mesh.phase;
    EXPECT_LE(mesh.phase, mesh.period);
}

TEST_F(MeshTest, ShiftPutsTheThirdRowOfThreeColumnsAtTheSecondRowsHeight)
{
    FFDMesh plain(&image, false);
    FFDMesh shifted(&image, true);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(shifted.nodes[i][2].baseY, shifted.nodes[i][1].baseY) << i;
        EXPECT_NE(plain.nodes[i][2].baseY, plain.nodes[i][1].baseY) << i;
    }
    EXPECT_EQ(shifted.nodes[3][2].baseY, plain.nodes[3][2].baseY);
    EXPECT_EQ(shifted.nodes[3][3].baseX, 180.0);
    EXPECT_EQ(shifted.nodes[3][3].baseY, 170.0);
}

TEST_F(MeshTest, SixtyFourTrianglesCellByCell)
{
    for (const int size : {1, 37, 256})
    {
        Vesk::MemoryImage other{nullptr};
        other.Create(size, size);
        FFDMesh mesh(&other, true);
        mesh.Deform();
        int n = 0;
        for (int a = 0; a < 4; ++a)
        {
            for (int b = 0; b < 8; ++b)
            {
                const int corners[6][2] = {{a, b}, {a + 1, b},     {a + 1, b + 1},
                                           {a, b}, {a + 1, b + 1}, {a, b + 1}};
                for (const auto& c : corners)
                {
                    EXPECT_EQ(mesh.triangles[n].u, mesh.vertices[c[0]][c[1]].u);
                    EXPECT_EQ(mesh.triangles[n].v, mesh.vertices[c[0]][c[1]].v);
                    ++n;
                }
            }
        }
        EXPECT_EQ(n, kMeshTriangles * 3);
    }
}

TEST_F(MeshTest, AMappedPointMovesWithTheNodesAroundIt)
{
    FFDMesh mesh(&image, true);
    for (int i = 0; i < kMeshNodeColumns; ++i)
        mesh.nodes[i][0].yGradient.AddKey(10.0f, 1.0f);
    mesh.phase = 0.5f;
    mesh.speed = 0.0f;
    mesh.Update();
    FPoint p;
    // On the top edge the point rises with the top row; on the bottom edge it stays.
    mesh.MapPoint(&p, FPoint(90.0, 0.0));
    EXPECT_NEAR(p.y, 5.0, 1e-4);
    EXPECT_NEAR(p.x, 90.0, 1e-4);
    mesh.MapPoint(&p, FPoint(90.0, 170.0));
    EXPECT_NEAR(p.y, 170.0, 1e-4);
}

} // namespace
