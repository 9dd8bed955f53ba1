// The raven on the test homestead with rand seeded: its home on either edge, the tracks never
// flown twice running, the exit on the side its last track ended, the stay before it sets off,
// the pecks and the field's shared bites, the kick that a flying raven never feels, the harvest
// that scares a raven that has pecked, a whole life from the edge to the field and out, and a
// raven that sets off for the spot it stands on, which stays on the ground.
#include "animals/Raven.h"
#include "animals/RavenCorral.h"
#include "gameplay/HintManager.h"
#include "homestead/GrainField.h"
#include "homestead/HayField.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

// Each test gets a fresh corral and sets the ravens' state by hand or runs them update by update.
// The grain field starts with crop and the hay field with none, so a raven goes to the grain
// unless a test changes the stages.
class RavenLifeTest : public Testing::HomesteadTest
{
protected:
    Testing::TestHomestead::Options HomesteadOptions() override
    {
        Testing::TestHomestead::Options options;
        // A throwdelay of 10 becomes a stay of 1000 updates, and an eatcount of 1 makes a raven
        // leave after its first portion. The tests rely on both numbers.
        options.levelXml =
            "<level><time value=\"300\"/><money value=\"150\"/>"
            "<raven throwdelay=\"10\" mindelay=\"1\" maxdelay=\"2\" count=\"3\" eatcount=\"1\" "
            "grain=\"1\" hay=\"1\"/></level>";
        return options;
    }

    void SetUp() override
    {
        HomesteadTest::SetUp();
        ASSERT_TRUE(level().GrainField && level().HayField);
        HintManager* hints = level().Hints();
        ASSERT_NE(hints, nullptr);
        hints->HintsOn = false;
        hints->CurrentId = -1;
        ravens = gc<RavenCorral>(new RavenCorral(&level()));
        // Pens that have held animals: the grain and hay fields may be raided.
        for (gc<Corral>* pen : {&geese, &cows})
        {
            *pen = gc<Corral>(new Corral(&level()));
            (*pen)->hadAnimals = true;
            (*pen)->animals.Add(gc<Animal>(new Animal(&level(), nullptr)));
        }
        // The pens go in the order grain, clover, hay. The clover pen is null, so only the grain
        // and hay fields can draw ravens here.
        ravens->SetFieldPens(geese.Get(), nullptr, cows.Get());
        level().GrainField->stage = 6;
        level().HayField->stage = 0;
    }

    gc<Raven> MakeRaven() { return gc<Raven>(new Raven(&level(), ravens.Get())); }

    // A raven standing on the ground at the point, with a long idle wait so that it stands still.
    gc<Raven> LandedRaven(const FPoint& at)
    {
        gc<Raven> raven = MakeRaven();
        raven->Land();
        raven->SetAltitude(0.0f);
        raven->flightLegs = -1;
        raven->SetPosition(at);
        raven->idleWait = 1000000;
        return raven;
    }

    // The condition is tested before each update, so one that already holds costs no update. It is
    // tested once more after the last, so a change made by the final update still counts; false
    // means it never came.
    static bool RunUntil(Raven& raven, const std::function<bool()>& done, int most = 40000)
    {
        for (int t = 0; t < most; ++t)
        {
            if (done())
                return true;
            raven.Update();
        }
        return done();
    }

    gc<RavenCorral> ravens;
    gc<Corral> geese;
    gc<Corral> cows;
};

TEST_F(RavenLifeTest, ARavenComesInOnEitherEdgeInTheAirAndNeverFliesTheTrackFlownLast)
{
    int left = 0;
    int right = 0;
    for (int n = 0; n < 60; ++n)
    {
        gc<Raven> raven = MakeRaven();
        ASSERT_TRUE(raven->Position.x == -100.0f || raven->Position.x == 900.0f) << raven->Position.x;
        (raven->Position.x < 0.0f ? left : right) += 1;
        EXPECT_GE(raven->Position.y, 100.0f);
        EXPECT_LE(raven->Position.y, 300.0f);
        EXPECT_TRUE(raven->flying);
        EXPECT_FLOAT_EQ(raven->Altitude(), kRavenFlightAltitude);
        EXPECT_FLOAT_EQ(raven->walkStep, 1.25f);
        // The same point, 5 above the position, hits a raven on the ground in the later tests;
        // here the flight alone makes it miss.
        EXPECT_FALSE(raven->HitTest(raven->Position.x, raven->Position.y - 5.0f));
        // Its first track choice: anything but the one any raven chose last.
        const int before = Raven::lastTrack;
        // This update makes the choice and overwrites lastTrack, so the old value has to be read
        // first. It is shared by all ravens, which is why each new raven is compared with the one
        // made before it.
        raven->Update();
        ASSERT_NE(raven->pendingTrack, nullptr);
        // The pending track points into the table of tracks, so the difference of the pointers is
        // its index.
        const int chosen = static_cast<int>(raven->pendingTrack - Raven::tracks);
        EXPECT_NE(chosen, before);
        EXPECT_EQ(Raven::lastTrack, chosen);
    }
    // The two counts add up to 60, so each may lie between 11 and 49: loose enough for chance, yet
    // it fails if one edge is hardly used.
    EXPECT_GT(left, 10);
    EXPECT_GT(right, 10);
}

TEST_F(RavenLifeTest, ALeavingRavenExitsOnTheSideOfXFourHundredWhereItsLastTrackEnded)
{
    struct Case
    {
        float x;
        double homeX;
    };
    // 400 itself still belongs to the left side and 401 is the first tested on the right, so the
    // pair pins down which side the boundary falls on.
    for (const Case c : {Case{400.0f, -100.0}, Case{401.0f, 900.0}, Case{120.0f, -100.0}})
    {
        gc<Raven> raven = MakeRaven();
        // Stage 2 with no move under way is the point where the exit is chosen. One update must
        // then set the home point, aim at it and go on to stage 3.
        raven->leaveStage = 2;
        raven->SetPosition(FPoint(c.x, 200.0));
        raven->moveMode = 0;
        raven->Update();
        EXPECT_EQ(raven->homePoint.x, c.homeX) << c.x;
        EXPECT_EQ(raven->leaveStage, 3) << c.x;
        EXPECT_EQ(static_cast<double>(raven->Target.x), c.homeX) << c.x;
        ASSERT_TRUE(RunUntil(
            *raven, [&] { return raven->Dead; }, 2000))
            << c.x;
        // The raven need not reach -100 or 900 exactly; the check allows it to die up to 10 short
        // of its home.
        EXPECT_TRUE(raven->Position.x < -90.0f || raven->Position.x > 890.0f);
    }
}

TEST_F(RavenLifeTest, ALandedRavenSetsOffForItsFieldInThe1001stUpdateOnTheGround)
{
    gc<Raven> raven = LandedRaven(FPoint(400, 250));
    EXPECT_EQ(raven->stayCountdown, 1000) << "a delay of 10 in the level file";
    int updates = 0;
    // The pecking flag turns true when the raven sets off for the field, not at the first peck;
    // peckShown tells that it has really pecked. The loop therefore measures the stay alone, 1001
    // updates for a count of 1000.
    while (!raven->pecking && updates < 5000)
    {
        raven->Update();
        ++updates;
    }
    EXPECT_EQ(updates, 1001);
    EXPECT_TRUE(raven->field.Get() == level().GrainField.Get());
    EXPECT_EQ(raven->spot, 5) << "the highest usable work point";
    FPoint spot;
    level().GrainField->GetWorkPoint(&spot, 5);
    EXPECT_EQ(raven->landingPoint, spot);
    EXPECT_FALSE(raven->flying) << "it walks to the grain field";

    // No field with crop: the stay is held at 1000.
    gc<Raven> idle = LandedRaven(FPoint(400, 250));
    level().GrainField->stage = kFieldForSale;
    // With the hay at stage 0 as well, no field is left to raid. 1500 updates are well past the
    // 1001 that sent the first raven off, so a count that was not held would show.
    for (int t = 0; t < 1500; ++t)
        idle->Update();
    EXPECT_FALSE(idle->pecking);
    EXPECT_EQ(idle->stayCountdown, 1000);
}

TEST_F(RavenLifeTest, SixteenPecksEatAPortionAndTheBitesOfTwoRavensCountTogether)
{
    struct Case
    {
        int ravens;
        int peckEach;
    };
    // Both cases make 16 pecks in all, 1 x 16 and 2 x 8. If each raven kept its own tally towards
    // the portion, the second case would leave the stage at 6.
    for (const Case c : {Case{1, 16}, Case{2, 8}})
    {
        level().GrainField->stage = 6;
        level().GrainField->ravenPecks = 3;
        gc<Raven> flock[2] = {LandedRaven(FPoint(250, 180)), LandedRaven(FPoint(255, 180))};
        for (int i = 0; i < c.ravens; ++i)
        {
            // The raven is put straight into the pecking state, as if its walk were over, so that
            // no update is needed and the pecks can be counted exactly.
            flock[i]->field = level().GrainField;
            flock[i]->pecking = true;
            flock[i]->peckShown = true;
            flock[i]->facing = kDirectionLeft;
            ASSERT_TRUE(flock[i]->PlayAnimation(String(u"pecks")));
        }
        int pecks = 0;
        for (int p = 0; p < c.peckEach; ++p)
        {
            for (int i = 0; i < c.ravens; ++i)
            {
                EXPECT_EQ(level().GrainField->stage, 6) << "after " << pecks << " pecks";
                // Each call stands for one finished turn of the peck animation. The stage is
                // checked before the call, so it must still be 6 after 15 pecks and may drop only
                // with the 16th.
                flock[i]->OnTurnEnd();
                ++pecks;
            }
        }
        EXPECT_EQ(level().GrainField->stage, 5) << c.ravens;
        // The field's count is back at the 3 it started from, ready for the next portion.
        EXPECT_EQ(level().GrainField->ravenPecks, 3);
        // With "eatcount" 1 the raven that took the portion leaves.
        const Raven& last = *flock[c.ravens - 1];
        // The ravens peck in index order, so the last one in the flock makes the 16th peck and
        // takes the portion: flock[0] in the first case, flock[1] in the second.
        EXPECT_EQ(last.leaveStage, 1);
        EXPECT_TRUE(last.flying);
        EXPECT_FALSE(last.pecking);
    }
}

TEST_F(RavenLifeTest, AFlyingRavenIsNeitherHoveredNorKickedAKickedOneOnTheGroundIsScaredOff)
{
    gc<Raven> raven = MakeRaven();
    raven->Update();
    EXPECT_FALSE(raven->HitTest(raven->Position.x, raven->Position.y - 5.0f));
    raven->OnBlast();
    EXPECT_EQ(raven->leaveStage, 0) << "a kick that completes after the take-off does nothing";

    gc<Raven> landed = LandedRaven(FPoint(400, 250));
    landed->Update();
    EXPECT_TRUE(landed->HitTest(landed->Position.x, landed->Position.y - 5.0f));
    struct Turn
    {
        int from;
        int to;
    };
    // Facing 0 is back, 4 front and 6 left. The kick turns a raven away from 0, 1, 4 and 7 to a
    // facing nearer the side, while one facing left keeps it.
    for (const Turn t : {Turn{0, 2}, Turn{1, 2}, Turn{4, 3}, Turn{7, 5}, Turn{6, 6}})
    {
        // Every turn needs a new raven, since the kick sends it into the air, where a further kick
        // does nothing.
        gc<Raven> kicked = LandedRaven(FPoint(400, 250));
        kicked->facing = t.from;
        kicked->OnBlast();
        EXPECT_EQ(kicked->facing, t.to) << t.from;
        EXPECT_EQ(kicked->leaveStage, 1);
        EXPECT_TRUE(kicked->flying);
        EXPECT_EQ(kicked->currentKey, String(u"scared"));
        EXPECT_FLOAT_EQ(kicked->cawTimer, 0.15f);
    }
}

TEST_F(RavenLifeTest, GrandsHarvestScaresARavenThatHasPeckedNotOneOnItsWay)
{
    for (const bool pecked : {true, false})
    {
        gc<Raven> raven = LandedRaven(FPoint(250, 180));
        // The stay is over and the field and spot are chosen, so the raven counts as under way.
        // Only peckShown differs between the two rounds, and it alone decides whether the harvest
        // scares the raven.
        raven->stayCountdown = -1;
        raven->field = level().GrainField;
        raven->spot = 5;
        raven->pecking = true;
        raven->peckShown = pecked;
        raven->moveMode = 1;
        level().GrainField->workStep = 1;
        raven->Update();
        EXPECT_EQ(raven->leaveStage != 0, pecked) << pecked;
        level().GrainField->workStep = 0;
    }
}

TEST_F(RavenLifeTest, ARavenSetOffForTheSpotItStandsOnStaysOnTheGroundWithAFiniteDepth)
{
    // The hay field's spots repeat: a raven after a portion may stand on its next spot already.
    level().GrainField->stage = 0;
    // With the grain at 0 only the hay can be chosen. At stage 3 the raven goes to work point 2,
    // just as stage 6 gave point 5, so it is placed exactly where it will be sent.
    level().HayField->stage = 3;
    FPoint spot;
    level().HayField->GetWorkPoint(&spot, 2);
    gc<Raven> raven = LandedRaven(spot);
    raven->stayCountdown = -1;
    for (int t = 0; t < 5; ++t)
    {
        raven->Update();
        // The way to go has length zero, and dividing by it would give a NaN or an infinity that
        // spreads into the height and the drawing depth.
        EXPECT_TRUE(std::isfinite(raven->Altitude())) << t;
        EXPECT_EQ(raven->Altitude(), 0.0f) << t;
        EXPECT_TRUE(std::isfinite(raven->DepthOffset)) << t;
    }
    EXPECT_TRUE(raven->pecking);
    // A landing approach that begins at its wander point comes down at once as well.
    gc<Raven> descending = MakeRaven();
    descending->flightLegs = -1;
    descending->approaching = true;
    descending->flightDistance = 0.0f;
    descending->moveMode = 1;
    descending->Update();
    EXPECT_TRUE(std::isfinite(descending->Altitude()));
    EXPECT_TRUE(std::isfinite(descending->DepthOffset));
}

TEST_F(RavenLifeTest, ARavenFliesInLandsPecksAPortionAndLeavesTheScreen)
{
    gc<Raven> raven = MakeRaven();
    raven->idleWait = 1000000;
    // The waits follow the order of a raven's life: landing, first peck, leaving, death. Each
    // starts from the state the one before it reached, so they cannot be swapped.
    ASSERT_TRUE(RunUntil(*raven, [&] { return !raven->flying; }));
    EXPECT_EQ(raven->Altitude(), 0.0f);
    EXPECT_FLOAT_EQ(raven->walkStep, 1.0f);
    // The depth follows the height of the update before.
    raven->Update();
    EXPECT_EQ(raven->DepthOffset, 0.0f);
    EXPECT_TRUE(raven->HitTest(raven->Position.x, raven->Position.y - 5.0f));
    ASSERT_TRUE(RunUntil(*raven, [&] { return raven->peckShown; }));
    EXPECT_EQ(raven->currentKey, String(u"pecks"));
    EXPECT_NE(raven->facing, kDirectionBack);
    EXPECT_NE(raven->facing, kDirectionFront);
    ASSERT_TRUE(RunUntil(*raven, [&] { return raven->leaveStage != 0; }));
    // One portion is gone, 6 to 5, and the eatcount of 1 sends the raven off right after it.
    EXPECT_EQ(level().GrainField->stage, 5);
    ASSERT_TRUE(RunUntil(*raven, [&] { return raven->Dead; }));
    EXPECT_TRUE(raven->Position.x < -90.0f || raven->Position.x > 890.0f);
}

TEST_F(RavenLifeTest, WhileItCawsATurnIsIgnoredAndPecksNeverFaceStraightBackOrFront)
{
    gc<Raven> raven = LandedRaven(FPoint(400, 250));
    raven->facing = kDirectionLeft;
    // The key is given in capitals on purpose: it must be found all the same and be kept in lower
    // case.
    ASSERT_TRUE(raven->PlayAnimation(String(u"CAWS")));
    EXPECT_EQ(raven->currentKey, String(u"caws"));
    raven->SetDirection(kDirectionRight);
    EXPECT_EQ(raven->facing, kDirectionLeft);
    struct Case
    {
        int from;
        int to;
    };
    for (const Case c : {Case{0, 7}, Case{4, 5}, Case{6, 6}})
    {
        raven->facing = c.from;
        // Starting the pecks turns the raven by itself: 0 becomes 7 and 4 becomes 5, while 6 is
        // already sideways and stays.
        EXPECT_TRUE(raven->PlayAnimation(String(u"pecks")));
        EXPECT_EQ(raven->facing, c.to);
    }
    // Facing front, the caws and the looks have no sprite.
    raven->facing = kDirectionFront;
    EXPECT_FALSE(raven->PlayAnimation(String(u"lookleft")));
    EXPECT_FALSE(raven->PlayAnimation(String(u"caws")));
}

} // namespace
