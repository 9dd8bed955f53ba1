// The pig on the test homestead: one trip queued per click, the girl's load emptied into it
// (worthless goods thrown up and eaten, goods of value dived for), a new load restarting the
// sequence, the outline and "stand" at once while an idle pig is pointed at, never while it
// feeds, its fixed place and facing, and the pig in each act against a golden picture.
#include "animals/Pig.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "gameplay/Girl.h"
#include "homestead/Goods.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/animals/tests/fixtures/golden";

class PigTest : public Testing::HomesteadTest
{
protected:
    void SetUp() override
    {
        HomesteadTest::SetUp();
        ASSERT_TRUE(level().Pig);
        ASSERT_TRUE(level().Girl);
    }

    Pig& pig() { return *level().Pig; }
    Girl& girl() { return *level().Girl; }

    // A good of that coin value into the girl's hands.
    void Carry(int value)
    {
        gc<HandObject> good(new Grain(&level(), 0.0f, 0.0f));
        good->Price.sell = value;
        ASSERT_TRUE(girl().PickUp(good));
    }

    // Updates of the pig until its key is the one given; false when it never came.
    bool UpdateUntilKey(const char16_t* key, int most = 5000)
    {
        for (int t = 0; t < most; ++t)
        {
            if (pig().currentKey == String(key))
                return true;
            pig().Update();
        }
        return false;
    }
};

TEST_F(PigTest, AClickQueuesOneTripAndTheGirlsLoadDecidesTheFeeding)
{
    pig().OnClick();
    pig().OnClick();
    EXPECT_EQ(girl().CountPendingActions(&pig()), 1) << "a second click queues nothing";

    struct Case
    {
        std::vector<int> load;
        int result;
        int state;
        const char16_t* key;
    };
    const Case cases[] = {
        {{}, -1, 0, u"stand"},         {{0}, -1, 1, u"throw"},      {{0, 0}, -1, 1, u"throw"},
        {{0, 7}, -1, 2, u"dive_down"}, {{12}, -1, 2, u"dive_down"},
    };
    for (const Case& c : cases)
    {
        level().Pig = gc<Pig>(new Pig(&level()));
        for (int value : c.load)
            Carry(value);
        EXPECT_EQ(pig().DoAction(2), -1) << "only its own action";
        EXPECT_EQ(pig().feedState, 0);
        EXPECT_EQ(pig().DoAction(1), c.result);
        EXPECT_EQ(pig().feedState, c.state) << c.load.size();
        if (c.state != 0)
        {
            EXPECT_EQ(pig().currentKey, String(c.key));
        }
        EXPECT_FALSE(girl().GetLeftHandItem());
        EXPECT_FALSE(girl().GetRightHandItem());
    }
}

TEST_F(PigTest, ThrowThenEatAndDiveDownThenUpEndInStandAndANewLoadRestarts)
{
    Carry(0);
    pig().DoAction(1);
    ASSERT_TRUE(UpdateUntilKey(u"eat"));
    EXPECT_GE(pig().eatLoops, 5);
    EXPECT_LE(pig().eatLoops, 12);
    // A load of value while it eats: it dives at once.
    Carry(3);
    pig().DoAction(1);
    EXPECT_EQ(pig().feedState, 2);
    EXPECT_EQ(pig().currentKey, String(u"dive_down"));
    ASSERT_TRUE(UpdateUntilKey(u"dive_up"));
    EXPECT_EQ(pig().feedState, 2);
    // A worthless load while it dives: back to the throw.
    Carry(0);
    pig().DoAction(1);
    EXPECT_EQ(pig().currentKey, String(u"throw"));
    ASSERT_TRUE(UpdateUntilKey(u"stand", 20000));
    EXPECT_EQ(pig().feedState, 0);
}

TEST_F(PigTest, APointedAtIdlePigStandsAtOnceAFeedingOneGoesOnAndItNeverLeavesItsPlace)
{
    ASSERT_TRUE(pig().PlayAnimation(String(u"tail")));
    pig().Hovered = true;
    pig().Update();
    EXPECT_EQ(pig().currentKey, String(u"stand"));

    Carry(0);
    pig().DoAction(1);
    pig().Hovered = true;
    pig().Update();
    EXPECT_EQ(pig().currentKey, String(u"throw")) << "pointing does not cut a feeding short";

    for (int t = 0; t < 3000; ++t)
    {
        pig().Hovered = (t / 400) % 2 == 0;
        pig().Update();
        ASSERT_EQ(pig().Position, PointF(657.0f, 358.0f)) << t;
        ASSERT_EQ(pig().facing, kDirectionLeft) << t;
        ASSERT_EQ(pig().DepthOffset, static_cast<float>(pig().Bounds.height)) << t;
    }
    // The level's update runs it as well, and offers it to the pointer.
    homestead->Update(5);
    EXPECT_EQ(pig().Position, PointF(657.0f, 358.0f));
    const float cx = static_cast<float>(pig().Bounds.x + pig().Bounds.width / 2);
    const float cy = static_cast<float>(pig().Bounds.y + pig().Bounds.height / 2);
    EXPECT_EQ(level().FindObjectAt(cx, cy).Get(), static_cast<LiveObject*>(&pig()));
}

// The dive down is drawn raised by its own offset; its frames are as much taller, so that every
// act ends at the swamp where the standing pig's feet are, and the diving pig never floats.
TEST_F(PigTest, EveryActEndsAtTheStandingPigsFeet)
{
    const auto bottom = [&](const char16_t* key) {
        EXPECT_TRUE(pig().PlayAnimation(String(key))) << NarrowString(String(key));
        const Animation& a = *pig().Current;
        return static_cast<float>(a.data->Y) + a.y + a.GetFrameHeight();
    };
    const float feet = bottom(u"stand");
    for (const char16_t* key : {u"blink", u"look_left", u"look_right", u"look_up", u"tail", u"throw", u"eat",
                                u"dive_down", u"dive_up"})
        EXPECT_EQ(bottom(key), feet) << NarrowString(String(key));
}

TEST_F(PigTest, ThePigInEachAct)
{
    struct Pose
    {
        const char16_t* key;
        int frame;
        bool hovered;
        bool trip;
    };
    const Pose poses[] = {{u"stand", 0, true, true},        {u"blink", 1, false, false},
                          {u"look_right", 1, false, false}, {u"throw", 2, false, false},
                          {u"eat", 1, false, false},        {u"dive_down", 3, false, false},
                          {u"dive_up", 2, false, false}};
    constexpr int kLeft = 620;
    constexpr int kTop = 300;
    constexpr int kWidth = 180;
    constexpr int kHeight = 160;
    const int columns = static_cast<int>(std::size(poses));
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(kWidth * columns * kHeight));
    for (int column = 0; column < columns; ++column)
    {
        const Pose& p = poses[column];
        level().Pig = gc<Pig>(new Pig(&level()));
        girl().CancelPendingActions();
        if (p.trip)
            pig().OnClick();
        ASSERT_TRUE(pig().PlayAnimation(String(p.key))) << NarrowString(String(p.key));
        pig().Current->SetFrame(p.frame);
        pig().Hovered = p.hovered;
        pig().UpdateRect();
        const std::vector<std::uint32_t> cell = homestead->Draw(
            kLeft, kTop, kWidth, kHeight, Testing::kTestGround, [&](Graphics& g) { pig().Draw(&g); });
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                picture[static_cast<std::size_t>(y * kWidth * columns + column * kWidth + x)] =
                    cell[static_cast<std::size_t>(y * kWidth + x)];
    }
    girl().CancelPendingActions();
    Testing::ExpectGolden(kGoldenFolder, "pig-in-each-act", kWidth * columns, kHeight, picture);
}

} // namespace
