// The cow's milk, the egg base, the dust cloud and the mesh records' order, on the loaded
// content set: the milk's price, poses and that it never spoils; where the girl stands to pick
// an egg up; the dust cloud that shows nothing in the frame its animation ends, is marked dead in
// the next update and draws fainter at a lower opacity.
#include "animals/CowMilk.h"
#include "animals/Dust.h"
#include "animals/Egg.h"
#include "animals/LessByThirdFloat.h"
#include "engine/animation/Animation.h"
#include "gameplay/ObjectAction.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

using Testing::TestHomestead;

constexpr std::uint32_t kGround = Testing::kTestGround;

class SmallAnimalThingsTest : public Testing::HomesteadTest
{
protected:
    // How far the drawing strays from the ground over the whole picture.
    long Coverage(Dust& dust)
    {
        long total = 0;
        for (std::uint32_t pixel :
             homestead->Draw(60, 60, 80, 80, kGround, [&](Graphics& g) { dust.Draw(&g); }))
        {
            for (int shift : {0, 8, 16})
                total += std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                                  static_cast<int>((kGround >> shift) & 0xFF));
        }
        return total;
    }
};

TEST_F(SmallAnimalThingsTest, CowMilkHasItsPriceAndPosesAndNeverSpoils)
{
    CowMilk milk(&level(), 30.0f, 40.0f);
    Price expected = homestead->game().prices.GetPrice(u"cowmilk");
    EXPECT_GT(expected.sell, 0);
    EXPECT_EQ(milk.Price.sell, expected.sell);
    EXPECT_EQ(milk.Price.buy, expected.buy);
    EXPECT_FALSE(milk.OnField);
    // Both hands show the left pictures, each at its own pose.
    EXPECT_EQ(milk.HandSprites[kHandSpritesPerHand + kHandSpriteLeft], milk.HandSprites[kHandSpriteLeft]);
    ASSERT_TRUE(milk.HandAnimations[kHandBack] && milk.HandAnimations[kHandAnimationsPerHand + kHandBack]);
    EXPECT_EQ(milk.HandAnimations[kHandBack]->x, -17.0f);
    EXPECT_EQ(milk.HandAnimations[kHandAnimationsPerHand + kHandBack]->x, 25.0f);
    EXPECT_EQ(milk.HandAnimations[kHandAnimationsPerHand + kHandFrontStanding]->x, -12.0f);
    // A good has no update of its own: it stays where it is put, ring and all.
    float angle = milk.StatusRing->angle;
    milk.Target = PointF(300.0f, 300.0f);
    milk.Update();
    EXPECT_EQ(milk.Position, PointF(30.0f, 40.0f));
    EXPECT_EQ(milk.StatusRing->angle, angle);
}

TEST_F(SmallAnimalThingsTest, AnEggKnowsItsNestAndLayerAndIsPickedUpFromBelow)
{
    LiveObject hen(&level(), 0.0f, 0.0f);
    Egg egg(&level(), 1, 120.0f, 80.0f, &hen);
    EXPECT_EQ(egg.nest, 1);
    EXPECT_EQ(egg.Layer, &hen);
    EXPECT_TRUE(egg.OnField) << "an egg left lying spoils";
    ObjectAction action;
    action.node = 4;
    action.marker = 1;
    egg.GetPickupAction(&action);
    EXPECT_EQ(action.x, 120.0f);
    EXPECT_EQ(action.y, 90.0f);
    EXPECT_EQ(action.target, &egg);
    EXPECT_EQ(action.action, 1);
    EXPECT_EQ(action.node, 4) << "the other fields are left alone";
    EXPECT_EQ(action.marker, 1);
}

TEST_F(SmallAnimalThingsTest, DustDrawsNothingInTheFrameItEndsAndIsMarkedDeadInTheNext)
{
    Dust dust(&level(), 100.0f, 100.0f, 1.0f);
    ASSERT_TRUE(dust.animation);
    EXPECT_EQ(dust.Anchor, PointF(0.5f, 0.5f));
    EXPECT_EQ(dust.Layers[0].Get(), dust.animation.Get());
    int updates = 0;
    while (!dust.Finished() && updates < 10000)
    {
        ASSERT_GT(Coverage(dust), 0) << "the cloud shows while it plays, update " << updates;
        dust.Update();
        ++updates;
        if (!dust.Finished())
        {
            EXPECT_FALSE(dust.Dead);
        }
    }
    ASSERT_TRUE(dust.Finished());
    EXPECT_GT(updates, 1);
    // The update that ended the animation has not yet marked it: the draw shows nothing.
    EXPECT_FALSE(dust.Dead);
    EXPECT_EQ(Coverage(dust), 0);
    dust.Update();
    EXPECT_TRUE(dust.Dead);
}

TEST_F(SmallAnimalThingsTest, ALowerOpacityDrawsTheCloudFainter)
{
    long previous = -1;
    for (float opacity : {1.0f, 0.77f, 0.33f})
    {
        Dust dust(&level(), 100.0f, 100.0f, opacity);
        for (int i = 0; i < 15; ++i)
            dust.Update();
        long coverage = Coverage(dust);
        EXPECT_GT(coverage, 0) << opacity;
        if (previous >= 0)
        {
            EXPECT_LT(coverage, previous) << opacity;
        }
        previous = coverage;
    }
}

TEST(LessByThirdFloat, OrdersByDistanceAndNeverPutsANaNFirst)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float a, b;
        bool less;
    };
    const Case cases[] = {
        {1.0f, 2.0f, true}, {2.0f, 1.0f, false}, {1.5f, 1.5f, false}, {-3.0f, 0.0f, true},
        {nan, 1.0f, false}, {1.0f, nan, false},  {nan, nan, false},
    };
    for (const Case& c : cases)
    {
        // The row and column take no part.
        RowColumnDistance a{9, 9, c.a};
        RowColumnDistance b{0, 0, c.b};
        EXPECT_EQ(LessByThirdFloat(a, b), c.less) << c.a << " < " << c.b;
    }
}

} // namespace
