// The cloud's drawing: its whole picture in its own size, bobbing by ten pixels with its phase.
#include "engine/render/tests/support/RenderFixtures.h"
#include "game/app/Cloud.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{

struct BobCase
{
    float phase;
    float top; // of the drawn picture, before the drawing context's half-pixel move
};

class CloudDraw : public ::testing::TestWithParam<BobCase>
{
};

TEST_P(CloudDraw, DrawsTheWholePictureAtItsBobbedPlace)
{
    Testing::BatchRecorder recorder;
    Vesk::Graphics frame{&recorder};
    Vesk::MemoryImage picture{nullptr};
    picture.Create(40, 20);
    Graphics g{nullptr};
    Testing::BeginScreenFrame(g, &frame);

    Cloud cloud;
    cloud.image = &picture;
    cloud.x = 100.0f;
    cloud.y = 50.0f;
    cloud.phase = GetParam().phase;
    cloud.Draw(&g);
    ASSERT_EQ(g.GetPendingTriangles(), 2);
    const Vesk::TriVertex* v = g.GetBatch();
    // Top-left and bottom-right corners, moved by half a pixel; the whole picture's texture.
    EXPECT_NEAR(v[0].x, 99.5f, 1e-3);
    EXPECT_NEAR(v[0].y, GetParam().top - 0.5f, 1e-3);
    EXPECT_NEAR(v[5].x, 139.5f, 1e-3);
    EXPECT_NEAR(v[5].y, GetParam().top + 19.5f, 1e-3);
    EXPECT_FLOAT_EQ(v[0].u, 0.0f);
    EXPECT_FLOAT_EQ(v[5].u, 1.0f);
    EXPECT_FLOAT_EQ(v[5].v, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Phases, CloudDraw,
                         ::testing::Values(BobCase{0.0f, 50.0f},
                                           BobCase{std::numbers::pi_v<float> / 2, 60.0f},
                                           BobCase{-std::numbers::pi_v<float> / 2, 40.0f}));

TEST(CloudDrawTest, NothingIsDrawnWithoutAPictureOrAContext)
{
    Testing::BatchRecorder recorder;
    Vesk::Graphics frame{&recorder};
    Graphics g{nullptr};
    Testing::BeginScreenFrame(g, &frame);
    Cloud cloud;
    cloud.Draw(&g);
    cloud.Draw(nullptr);
    EXPECT_EQ(g.GetPendingTriangles(), 0);
}

} // namespace
