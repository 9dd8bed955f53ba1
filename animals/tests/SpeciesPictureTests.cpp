// The calf, the chick, the waiting cow with its ring and udder, and a bee passing the hive's
// entrance, drawn headless on a hand-driven clock and compared with golden pictures
// (animals/tests/fixtures/golden; HM_UPDATE_GOLDEN=1 writes new ones after a deliberate change of
// the drawing). And the bee's figure of eight and hover ellipse, point by point.
#include "animals/Bee.h"
#include "animals/Calf.h"
#include "animals/Chicken.h"
#include "animals/Cow.h"
#include "animals/tests/SpeciesTestSupport.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/tests/support/RenderFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace
{

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/animals/tests/fixtures/golden";

class SpeciesPictureTest : public SpeciesTesting::SpeciesTest
{
protected:
    // The animal standing still at (x, y) facing the direction, its first frame.
    void Stand(Animal& a, float x, float y, int facing)
    {
        a.SetPosition(FPoint(x, y));
        a.facing = facing;
        a.moveMode = 0;
        a.PlayAnimation(String(u"stand"));
        a.UpdateRect();
    }
    std::vector<std::uint32_t> Picture(int left, int top, int width, int height, LiveObject& object)
    {
        return homestead->Draw(left, top, width, height, Testing::kTestGround,
                               [&](Graphics& g) { object.Draw(&g); });
    }
};

TEST_F(SpeciesPictureTest, ACalfAndAChickStandingWithTheirShadows)
{
    gc<Calf> calf(new Calf(&level(), cows.Get(), true));
    Stand(*calf, 60.0f, 80.0f, 3);
    calf->SetDirection(3);
    Testing::ExpectGolden(kGoldenFolder, "brown-calf", 120, 100, Picture(0, 0, 120, 100, *calf));

    gc<Chicken> chick(new Chicken(&level(), birds.Get()));
    Stand(*chick, 24.0f, 36.0f, 6);
    Testing::ExpectGolden(kGoldenFolder, "chick", 48, 44, Picture(0, 0, 48, 44, *chick));
}

TEST_F(SpeciesPictureTest, AWaitingCowWithItsPatienceRingAndUdder)
{
    gc<Cow> cow = Add(gc<Corral>(cows), gc<Cow>(new Cow(&level(), cows.Get(), false)));
    cow->OnFed();
    for (int t = 0; t < 3000 && !(cow->milkReady && cow->moveMode == 0 && cow->Target == cow->Position); ++t)
        cows->Update();
    ASSERT_TRUE(cow->milkReady);
    // A ring a third full, the cow in its first standing frame.
    cow->patienceRing->angle = kRingFullTurn / 3.0f;
    cow->patienceRing->Update(true);
    cow->PlayAnimation(String(u"stand"));
    const int left = static_cast<int>(cow->Position.x) - 70;
    const int top = static_cast<int>(cow->Position.y) - 110;
    Testing::ExpectGolden(kGoldenFolder, "cow-waiting", 220, 130, Picture(left, top, 220, 130, *cow));
}

TEST_F(SpeciesPictureTest, ABeeVanishesIntoTheHivesEntrance)
{
    gc<Corral> hive(new Corral(&level()));
    hive->SetPosition(FPoint(60.0, 20.0));
    gc<Bee> bee(new Bee(nullptr, &level(), hive.Get()));
    // Half-way through the entrance: the part above the hive's position is clipped away.
    bee->SetPosition(FPoint(60.0, 28.0));
    bee->facing = 4;
    bee->PlayAnimation(String(u"walk"));
    bee->UpdateRect();
    bee->moveMode = 1;
    bee->atHive = true;
    const std::vector<std::uint32_t> entering = Picture(0, 0, 100, 40, *bee);
    bee->atHive = false;
    const std::vector<std::uint32_t> outside = Picture(0, 0, 100, 40, *bee);
    EXPECT_NE(entering, outside);
    Testing::ExpectGolden(kGoldenFolder, "bee-entrance", 100, 40, entering);

    // Resting inside, it is not drawn at all.
    bee->atHive = true;
    bee->moveMode = 0;
    EXPECT_TRUE(bee->IsIdle());
    EXPECT_EQ(Picture(0, 0, 100, 40, *bee), std::vector<std::uint32_t>(100 * 40, Testing::kTestGround));
}

TEST_F(SpeciesPictureTest, TheBeesEightIsTwoTouchingLoopsAndItsHoverAnEllipseBelowTheComb)
{
    gc<Bee> bee(new Bee(nullptr, &level(), nullptr));
    EXPECT_GE(bee->flightStep, 0.3f);
    EXPECT_LE(bee->flightStep, 0.4f);
    EXPECT_FLOAT_EQ(bee->ArriveRadius, bee->flightStep + 0.1f);
    EXPECT_EQ(bee->DepthOffset, 100.0f);
    EXPECT_EQ(bee->beeMode, -1);
    EXPECT_TRUE(bee->atHive);

    bee->eightRadius = 10.0f;
    bee->eightScaleX = 1.0f;
    bee->eightScaleY = 1.0f;
    bee->eightRotation = 0.0f;
    bee->eightOffsetX = 0.0f;
    bee->eightOffsetY = 0.0f;
    const FPoint centre(200.0, 100.0);
    const struct
    {
        float phase;
        double x;
        double y;
    } eight[] = {
        {0.0f, 0, 0}, {0.25f, 10, -10}, {0.5f, 20, 0}, {1.0f, 0, 0}, {1.5f, -20, 0}, {1.75f, -10, 10},
    };
    for (const auto& c : eight)
    {
        bee->eightPhase = c.phase;
        const FPoint p = bee->GetEightPoint(centre);
        EXPECT_NEAR(p.x, centre.x + c.x, 1e-3) << c.phase;
        EXPECT_NEAR(p.y, centre.y + c.y, 1e-3) << c.phase;
    }
    // Scaled, then turned, then moved by the offset.
    bee->eightScaleX = 0.5f;
    bee->eightRotation = std::numbers::pi_v<float> / 2.0f;
    bee->eightOffsetX = 3.0f;
    bee->eightPhase = 0.5f;
    const FPoint turned = bee->GetEightPoint(centre);
    EXPECT_NEAR(turned.x, centre.x + 3.0, 1e-3);
    EXPECT_NEAR(turned.y, centre.y + 10.0, 1e-3);

    bee->hoverRadius = 20.0f;
    bee->hoverScaleX = 1.0f;
    bee->hoverScaleY = 0.5f;
    bee->hoverRotation = 0.0f;
    bee->hoverOffsetX = 0.0f;
    bee->hoverOffsetY = 0.0f;
    const struct
    {
        float phase;
        double x;
        double y;
    } hover[] = {{0.0f, 20, 15}, {0.25f, 0, 25}, {0.5f, -20, 15}};
    for (const auto& c : hover)
    {
        bee->hoverPhase = c.phase;
        const FPoint p = bee->GetHoverPoint(centre);
        EXPECT_NEAR(p.x, centre.x + c.x, 1e-3) << c.phase;
        EXPECT_NEAR(p.y, centre.y + c.y, 1e-3) << c.phase;
    }
    for (int k = 0; k < 20; ++k)
    {
        bee->RandomizeHover();
        EXPECT_GE(bee->hoverSpeed, 0.012f);
        EXPECT_LE(bee->hoverSpeed, 0.08f);
        EXPECT_GE(bee->hoverScaleY, 0.25f);
        EXPECT_LE(bee->hoverScaleY, 0.5f);
        EXPECT_EQ(bee->hoverRadius, 20.0f);
    }
}

} // namespace
