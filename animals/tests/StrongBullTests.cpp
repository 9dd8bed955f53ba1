// The strong bull on the test homestead on a hand-driven clock: the stars' charge, the click
// that needs a full charge, the flight to the girl and her action, the boost that waits for her
// drink and pauses under a hint, the shown fill, the round hit area, a bull not owned, a charge
// completed during a boost that waits for its own click, and the bull's looks against a golden
// picture.
#include "animals/StrongBull.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "homestead/PartsCoin.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Checks the strong bull's cycle from charge to click, flight, boost and rest, and then how it
// looks and where it can be hit. The fixture steps the bull by itself, so time passes only as a
// test asks, and SetDrunk stands for the girl's drink. State 0 is rest, 1 the flight and 2 the
// arrived bull with its boost. A click takes effect only at full charge, and the countdown runs
// only after SetDrunk. The last tests compare pixels, with and without a bull and against a golden
// strip.
const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/animals/tests/fixtures/golden";

class StrongBullTest : public Testing::HomesteadTest
{
protected:
    Testing::TestHomestead::Options HomesteadOptions() override
    {
        Testing::TestHomestead::Options options;
        // Read while the homestead is being set up, so a derived fixture has to change the flag in
        // its constructor; a change in a test body comes too late.
        if (owned)
            options.items = {u"strongbull"};
        return options;
    }

    void SetUp() override
    {
        HomesteadTest::SetUp();
        // A failure here keeps the test body from running, which matters because bull()
        // dereferences this pointer unchecked.
        ASSERT_TRUE(level().StrongBull);
        hints().HintsOn = false;
        // A current hint pauses the boost's countdown, so -1 is needed for the timed tests to
        // count down.
        hints().CurrentId = -1;
    }

    StrongBull& bull() { return *level().StrongBull; }
    HintManager& hints() { return *level().Hints(); }

    // Only the bull is updated, not the level, so the girl does not act on her own between the
    // steps.
    void Updates(int n)
    {
        for (int t = 0; t < n; ++t)
            bull().Update();
    }

    // Updates until the flight has arrived (a hundred steps of 0.01, give or take the float
    // sum's last step); the updates it took.
    int UntilArrived()
    {
        int n = 0;
        // The limit of 110 ends the loop when the flight never arrives, so callers check the state
        // as well as the count.
        while (bull().state != 2 && n < 110)
        {
            bull().Update();
            ++n;
        }
        return n;
    }

    // A click while full, the flight to its end, and the girl's drink.
    void Use()
    {
        bull().OnClick();
        UntilArrived();
        ASSERT_EQ(bull().state, 2);
        bull().SetDrunk();
    }

    bool owned = true;
};

TEST_F(StrongBullTest, StarsChargeItAClickBelowFullDoesNothingAndAUseBoostsTheGirl)
{
    EXPECT_TRUE(bull().owned);
    EXPECT_FLOAT_EQ(bull().charge, 1.0f) << "a level starts with the bull charged";
    EXPECT_EQ(level().Girl->Drink, static_cast<StrongBullDrink*>(&bull()));
    bull().charge = 0.0f;
    for (int star = 1; star <= 49; ++star)
        bull().AddStar();
    EXPECT_LT(bull().charge, 1.0f);
    bull().OnClick();
    EXPECT_EQ(bull().state, 0) << "below full a click does nothing";
    EXPECT_LT(bull().flight, 0.0f);
    // The fiftieth star, or the one after it where the float sum falls just short.
    int stars = 49;
    while (bull().charge < 1.0f && stars < 60)
    {
        bull().AddStar();
        ++stars;
    }
    EXPECT_LE(stars, 51);
    EXPECT_EQ(bull().charge, 1.0f);
    EXPECT_EQ(bull().flash, 0.0f);
    bull().AddStar();
    EXPECT_EQ(bull().charge, 1.0f) << "never above full";

    // The completed charge has just started a flash. These updates let it advance and show that it
    // leaves the charge alone, since the click after them still needs a full bull.
    Updates(200);
    bull().OnClick();
    EXPECT_EQ(bull().state, 1);
    EXPECT_EQ(bull().flight, 0.0f);
    // Counted after the click and before the arrival, so the one extra action below is tied to the
    // arrival.
    const int queued = level().Girl->CountActions(level().Girl.Get());
    Updates(90);
    EXPECT_EQ(bull().state, 1);
    EXPECT_EQ(bull().charge, 0.0f) << "the click's flash emptied it at its brightest";
    EXPECT_NEAR(UntilArrived(), 10, 1);
    EXPECT_EQ(bull().state, 2);
    EXPECT_EQ(level().Girl->CountActions(level().Girl.Get()), queued + 1) << "her strong-bull action";
    EXPECT_TRUE(bull().DrinkInEffect());
    // The countdown waits for her drink, and pauses while a hint shows.
    Updates(500);
    EXPECT_FLOAT_EQ(bull().boostTime, 20.0f);
    bull().SetDrunk();
    // An update takes 0.01 off the boost, so 1000 updates bring 20 down to about 10.
    Updates(1000);
    EXPECT_NEAR(bull().boostTime, 10.0f, 0.05f);
    hints().CurrentId = 1930;
    Updates(500);
    EXPECT_NEAR(bull().boostTime, 10.0f, 0.05f);
    hints().CurrentId = -1;
    // Ten updates more than the remaining 10.0 needs, to absorb the float sum's error.
    Updates(1010);
    EXPECT_EQ(bull().state, 0);
    EXPECT_FALSE(bull().DrinkInEffect());
    EXPECT_EQ(bull().ringFade, 0.0f);
}

TEST_F(StrongBullTest, ASecondClickBeforeTheFlashEmptiesTheChargeStartsTheUseAgain)
{
    bull().OnClick();
    Updates(30);
    ASSERT_EQ(bull().charge, 1.0f);
    bull().OnClick();
    EXPECT_EQ(bull().flight, 0.0f);
    EXPECT_EQ(bull().state, 1);
    Updates(60);
    EXPECT_EQ(bull().charge, 0.0f);
    // The flight stands near 0.6 after 60 updates. An accepted click would put it back to 0, so a
    // value above 0.5 shows that this one was ignored.
    bull().OnClick();
    EXPECT_GT(bull().flight, 0.5f) << "an empty bull takes no click";
}

TEST_F(StrongBullTest, AChargeCompletedDuringABoostStaysFullTheBoostEndsOnTimeAndAClickStartsANewUse)
{
    Use();
    Updates(500);
    const float left = bull().boostTime;
    // The stars fill it again while the boost runs.
    bull().charge = 0.98f;
    // The last step goes through AddStar because reaching full there is what starts the flash;
    // setting the charge to 1 by hand would not test that.
    bull().AddStar();
    ASSERT_EQ(bull().charge, 1.0f);
    Updates(200);
    EXPECT_EQ(bull().charge, 1.0f) << "the new charge is not emptied by its own flash";
    EXPECT_NEAR(bull().boostTime, left - 2.0f, 0.05f) << "the running boost keeps counting down";
    // With about 15 left after the first 500 updates, this makes some 1305 updates: 13.0 at 0.01
    // each, plus five for rounding.
    Updates(static_cast<int>((left - 2.0f) * 100.0f) + 5);
    EXPECT_EQ(bull().state, 0) << "the boost ends on time";
    EXPECT_EQ(bull().charge, 1.0f);
    bull().OnClick();
    EXPECT_EQ(bull().state, 1);
    UntilArrived();
    EXPECT_EQ(bull().state, 2);
    EXPECT_EQ(bull().charge, 0.0f);
}

TEST_F(StrongBullTest, TheShownFillAndTheRoundHitArea)
{
    struct Fill
    {
        float charge;
        float shown;
    };
    // Only the two ends are shown exactly. A charge of 0.02 already shows as 0.1, and 0.98 shows
    // as 0.88, so a nearly full bull still differs from a full one.
    for (const Fill f :
         {Fill{0.0f, 0.0f}, Fill{0.02f, 0.1f}, Fill{0.5f, 0.5f}, Fill{0.98f, 0.88f}, Fill{1.0f, 1.0f}})
        EXPECT_FLOAT_EQ(StrongBull::ShownFill(f.charge), f.shown) << f.charge;
    EXPECT_FLOAT_EQ(StrongBull::Pulse(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(StrongBull::Pulse(0.5f), 0.75f);
    EXPECT_NEAR(StrongBull::Pulse(1.0f), 0.0f, 1e-6f);

    bull().Update();
    const float w = static_cast<float>(bull().Bounds.width);
    ASSERT_GT(w, 0.0f);
    const float cx = static_cast<float>(bull().Bounds.x) + w / 2.0f;
    const float cy = static_cast<float>(bull().Bounds.y + bull().Bounds.height / 2.0);
    struct Hit
    {
        float x;
        float y;
        bool hit;
    };
    // The rim itself counts as a hit and half a unit beyond it does not. The last point lies
    // inside the bounding rectangle but outside the circle, so a plain rectangle test would fail
    // here.
    for (const Hit h :
         {Hit{cx, cy, true}, Hit{cx + w / 2.0f, cy, true}, Hit{cx + w / 2.0f + 0.5f, cy, false},
          Hit{static_cast<float>(bull().Bounds.x) + 1.0f, static_cast<float>(bull().Bounds.y) + 1.0f, false}})
        EXPECT_EQ(bull().HitTest(h.x, h.y), h.hit) << h.x << " " << h.y;
    homestead->Update(2);
    EXPECT_EQ(level().FindObjectAt(cx, cy).Get(), static_cast<LiveObject*>(&bull()));
}

class UnownedStrongBullTest : public StrongBullTest
{
protected:
    // Runs after the base's initializer has set true and before SetUp reads the flag.
    UnownedStrongBullTest() { owned = false; }
};

TEST_F(UnownedStrongBullTest, ABullNotOwnedIsNeitherDrawnNorPickedButStillUpdates)
{
    EXPECT_FALSE(bull().owned);
    bull().flash = 0.0f;
    homestead->Update(10);
    EXPECT_NEAR(bull().flash, 0.1f, 0.001f) << "its update runs";
    EXPECT_NE(level().FindObjectAt(26.0f, 103.0f).Get(), static_cast<LiveObject*>(&bull()));
    const std::vector<std::uint32_t> picture =
        homestead->Draw(0, 60, 60, 60, Testing::kTestGround, [&](Graphics& g) { level().DrawOverlays(g); });
    // The same overlays without any bull.
    gc<StrongBull> kept = level().StrongBull;
    // The local handle keeps the bull alive while the level has none, and it is put back before
    // the comparison.
    level().StrongBull = gc<StrongBull>();
    const std::vector<std::uint32_t> without =
        homestead->Draw(0, 60, 60, 60, Testing::kTestGround, [&](Graphics& g) { level().DrawOverlays(g); });
    level().StrongBull = kept;
    EXPECT_EQ(picture, without);
}

TEST_F(StrongBullTest, TheBullEmptyChargingFullFlashingBoostingAndFlying)
{
    struct Look
    {
        float charge;
        float flash;
        float glow;
        float boost;
        float fade;
        float flight;
    };
    // A negative flash, boost or flight means that it is not running. The looks follow the order
    // in the test's name.
    const Look looks[] = {
        {0.0f, -1.0f, 0.0f, -1.0f, 0.0f, -1.0f}, {0.3f, -1.0f, 0.0f, -1.0f, 0.0f, -1.0f},
        {1.0f, -1.0f, 0.0f, -1.0f, 0.0f, -1.0f}, {1.0f, 0.5f, 0.0f, 20.0f, 1.0f, -1.0f},
        {0.0f, -1.0f, 0.0f, 10.0f, 1.0f, -1.0f}, {0.0f, 0.7f, 0.0f, 20.0f, 0.5f, 0.12f},
    };
    constexpr int kWidth = 140;
    constexpr int kHeight = 120;
    const int columns = static_cast<int>(std::size(looks));
    // The bull flies towards her, so her place is fixed for the flying look.
    level().Girl->Position = PointF(300.0f, 400.0f);
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(kWidth * columns * kHeight));
    for (int column = 0; column < columns; ++column)
    {
        const Look& l = looks[column];
        // A new bull for each look, so that nothing carries over from the column before.
        level().StrongBull = gc<StrongBull>(new StrongBull(&level()));
        // Updated before the fields are set, since an update would move the flash, boost and
        // flight on from the wanted values.
        bull().Update();
        bull().sparkles->Stop();
        // Stopping alone could leave particles already in the air in the picture.
        bull().sparkles->KillParticles();
        bull().charge = l.charge;
        bull().flash = l.flash;
        bull().glow = l.glow;
        bull().boostTime = l.boost;
        bull().ringFade = l.fade;
        bull().flight = l.flight;
        // The rings get their angle by hand because no update follows. A boost of 10 out of 20
        // gives half a turn, 20 a full one, and -1 none.
        const float angle = l.boost > 0.0f ? l.boost / 20.0f * 2.0f * 3.14159265f : 0.0f;
        bull().barRing->angle = angle;
        bull().lightRing->angle = angle;
        const std::vector<std::uint32_t> cell = homestead->Draw(
            -10, 60, kWidth, kHeight, Testing::kTestGround, [&](Graphics& g) { bull().Draw(&g); });
        // Copies the cell into its column of a strip 840 pixels wide. Pixel (5, 1) of column 2
        // lands at 1 * 840 + 2 * 140 + 5 = 1125.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                picture[static_cast<std::size_t>(y * kWidth * columns + column * kWidth + x)] =
                    cell[static_cast<std::size_t>(y * kWidth + x)];
    }
    Testing::ExpectGolden(kGoldenFolder, "strong-bull-looks", kWidth * columns, kHeight, picture);
}

} // namespace
