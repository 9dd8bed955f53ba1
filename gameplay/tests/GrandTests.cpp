// The grandfather on the loaded content set: where he starts, his queue and its services, the
// walk along his track and back, the seat, the work at each kind of well and at the fields, the
// head shake and his pictures at work, compared with golden pictures (HM_UPDATE_GOLDEN=1
// writes new ones after a deliberate change of the drawing). His updates are driven one by one.
#include "animals/Dust.h"
#include "engine/animation/Animation.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "game/app/Game.h"
#include "game/app/SharedSound.h"
#include "game/data/Player.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Grand.h"
#include "homestead/CloverField.h"
#include "homestead/GrainField.h"
#include "homestead/HayField.h"
#include "homestead/Place.h"
#include "homestead/Well.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Testing::ExpectGolden;
using Testing::TestHomestead;

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/gameplay/tests/fixtures/golden";
// The background that pictures start from. A pixel that still has this colour counts as untouched,
// which is how the third well's test shows that nothing was drawn.
constexpr std::uint32_t kGround = 0xFF7A9A50;
// Far more updates than any walk or work of these tests takes.
constexpr int kPatience = 20000;

// A target that answers at once, standing where the test puts it.
class Spot : public LiveObject
{
public:
    // The position given here is passed on to LiveObject, so a test can put the target on his own
    // spot to leave out the walk, or far away to force one.
    Spot(Level* level, float x, float y) : LiveObject(level, x, y) {}
    // Records the request and hands back whatever the test has put in answer, so a test can hold a
    // job open and end it later without any real work going on.
    int DoAction(int action) override
    {
        asked.push_back(action);
        return answer;
    }
    // The action numbers in the order they came, one entry per call, so the size also tells how
    // often the job was asked.
    std::vector<int> asked;
    // With 0 the job stays in the queue and is asked again at the next update; with -1 or 1 it is
    // taken off. The default therefore ends a job at the first request.
    int answer = -1;
};

class GrandTest : public ::testing::Test
{
protected:
    // Builds a fresh homestead with the given items. It may be called several times in one test,
    // once per case, and a reference to the level, the grandfather or his animations taken before
    // such a call must not be used after it.
    void Start(std::vector<std::u16string> items = {})
    {
        // A missing content set fails the test with this message instead of skipping it.
        ASSERT_TRUE(TestHomestead::CanStart()) << "the content set is made by scripts/build-content.sh";
        TestHomestead::Options options;
        options.items = std::move(items);
        // The old homestead lets go of the game's player as it goes: it goes first.
        homestead.reset();
        homestead = std::make_unique<TestHomestead>(options);
        // grand() dereferences this pointer without a check of its own, so it is checked here once
        // for all tests.
        ASSERT_TRUE(level().Grand);
    }
    void TearDown() override { homestead.reset(); }

    Level& level() { return homestead->level(); }
    // Looked up at each call, so after another Start() it gives the new homestead's grandfather.
    Grand& grand() { return *level().Grand; }

    // Updates him until the condition holds; false when it never does.
    bool RunUntil(const std::function<bool()>& done, int limit = kPatience)
    {
        // The condition is tested before each update, so one that already holds costs no update.
        // Conditions with side effects, such as the counters in the tests below, see the state
        // between any two updates exactly once. Only he is updated here: the well and the fields
        // move on only as far as his own code moves them.
        for (int i = 0; i < limit; ++i)
        {
            if (done())
                return true;
            grand().Update();
        }
        // The state after the last permitted update still needs its test; with a limit of 200 the
        // condition may be asked 201 times.
        return done();
    }

    std::vector<std::uint32_t> Picture(float left, float top, int width, int height)
    {
        return homestead->Draw(static_cast<int>(left), static_cast<int>(top), width, height, kGround,
                               [&](Graphics& g) { grand().Draw(&g); });
    }

    // Null until Start() and again after TearDown(), so level() and grand() may be used only
    // between the two.
    std::unique_ptr<TestHomestead> homestead;
};

TEST_F(GrandTest, StartsStandingAtTheWellWithHisTrackAndAnEmptyQueue)
{
    const struct
    {
        const char* name;
        // The well upgrades build on each other: the third well needs well2 and well3, the pump
        // all three items.
        std::vector<std::u16string> items;
        int kind;
        const char16_t* wellAnimation;
    } cases[] = {
        {"plain", {}, kWellPlain, u"Grand\\Grandwell_anima"},
        {"well2", {u"well2"}, kWellTwo, u"Grand\\GrandWell2"},
        {"well3", {u"well2", u"well3"}, kWellThree, u"Grand\\GrandWellThreeAnimation"},
        {"pump", {u"well2", u"well3", u"well4"}, kWellPump, u"Grand\\GrandWellFourFirstBucket"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(c.items);
        ASSERT_EQ(level().Well->Stage, c.kind);
        const FPoint work = Well::WorkPointOf(c.kind);
        // The work point differs with the kind of well, so the expected place is taken from the
        // well's own table and not written out here.
        EXPECT_EQ(grand().Position, PointF(static_cast<float>(work.x), static_cast<float>(work.y)));
        EXPECT_EQ(grand().WellKind, c.kind);
        EXPECT_EQ(grand().Layers[0], grand().IdleAnimation);
        EXPECT_EQ(grand().Direction, kDirectionStanding);
        EXPECT_EQ(grand().Actions.Count(), 0);
        EXPECT_TRUE(grand().TrackUsable) << "the content's track has the five points he needs";
        ASSERT_TRUE(grand().WellAnimation);
        // Compares the animation data with the registry's entry, which tells the wells' animations
        // apart by identity and not by their frames.
        EXPECT_EQ(grand().WellAnimation->data,
                  GetAnimation(homestead->game().animationRegistry, c.wellAnimation));
        // The push button animation must exist at the pump and be empty at the three other wells.
        EXPECT_EQ(static_cast<bool>(grand().WellPushButtonAnimation), c.kind == kWellPump);
        EXPECT_FALSE(grand().BootsDust);
        EXPECT_FLOAT_EQ(grand().Step, 2.0f);
        EXPECT_FLOAT_EQ(grand().ArriveRadius, 3.0f);
    }
}

TEST_F(GrandTest, TheQueueCountsAndFindsOnlyJobsNotStarted)
{
    Start();
    Spot spot(&level(), 10.0f, 10.0f);
    // Set by hand, as if a job had just been refused, to show that AddAction clears it.
    grand().Refused = true;
    grand().AddAction(&spot, 1, 10.0f, 10.0f);
    EXPECT_FALSE(grand().Refused) << "a new job cancels the pending head shake";
    grand().AddAction(level().Well.Get(), 1, 5.0f, 5.0f);
    EXPECT_EQ(grand().CountPendingActions(&spot), 1);
    ObjectAction* pending = grand().FindPendingAction(&spot);
    ASSERT_NE(pending, nullptr);
    // The pointer leads to the queue's own entry, not to a copy. That is why setting started
    // through it below changes what the two searches find.
    EXPECT_EQ(pending, &grand().Actions[0]);
    // A new job carries no track point yet; -1 stands for none.
    EXPECT_EQ(pending->node, -1);
    EXPECT_FALSE(pending->keeper);
    pending->started = true;
    EXPECT_EQ(grand().CountPendingActions(&spot), 0);
    EXPECT_EQ(grand().FindPendingAction(&spot), nullptr);
    // The started job stays in the queue at index 0. It is passed over in the search but still
    // counts for the positions of the others.
    EXPECT_EQ(grand().FindPendingAction(level().Well.Get()), &grand().Actions[1]);
}

TEST_F(GrandTest, EachTargetKindHasItsTrackPoint)
{
    Start();
    Spot spot(&level(), 0.0f, 0.0f);
    EXPECT_EQ(grand().GetTrackNode(level().CloverField.Get()), kTrackCloverHay);
    EXPECT_EQ(grand().GetTrackNode(level().HayField.Get()), kTrackCloverHay);
    // He is himself the target of the seat job, so this is the track point used on the way to his
    // seat.
    EXPECT_EQ(grand().GetTrackNode(&grand()), kTrackCloverHay);
    EXPECT_EQ(grand().GetTrackNode(level().Well.Get()), kTrackWell);
    EXPECT_EQ(grand().GetTrackNode(level().GrainField.Get()), -1)
        << "the grain field's point is the callers'";
    EXPECT_EQ(grand().GetTrackNode(&spot), -1);
    EXPECT_EQ(grand().GetTrackNode(nullptr), -1);
}

// Follows a field job from the queue to the field and back. When the last job is gone his target
// becomes the field's track point and DestinationNode holds kGrandWalkingBack until he has
// arrived.
TEST_F(GrandTest, TheLastJobAtAFieldSendsHimBackToItsTrackPoint)
{
    const struct
    {
        const char* name;
        std::function<LiveObject*(Level&)> field;
        int node;
    } cases[] = {
        {"grain", [](Level& l) { return l.GrainField.Get(); }, kTrackGrain},
        {"clover", [](Level& l) { return l.CloverField.Get(); }, kTrackCloverHay},
        {"hay", [](Level& l) { return l.HayField.Get(); }, kTrackCloverHay},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start();
        auto* field = dynamic_cast<Field*>(c.field(level()));
        ASSERT_NE(field, nullptr);
        ObjectAction job;
        // The field fills in where he has to stand for the work; only that point is used, and the
        // action number is given separately below.
        field->GetGrandAction(&job);
        grand().AddAction(field, 1, job.x, job.y);
        // Remembers that Track was set at some moment. Looking at it after the loop would not do,
        // since the walk to the field is over by then.
        bool walkedTheTrack = false;
        ASSERT_TRUE(RunUntil([&] {
            walkedTheTrack = walkedTheTrack || grand().Track != nullptr;
            return grand().Actions.Count() == 0;
        }));
        EXPECT_TRUE(walkedTheTrack) << "from the well he takes his track";
        EXPECT_EQ(grand().DestinationNode, kGrandWalkingBack);
        // GetTrackNode answers -1 for the grain field, so the expected point comes from the table
        // above and not from that method.
        const SplinePoint back = grand().TrackSpline.GetPoint(c.node);
        EXPECT_EQ(grand().Target, PointF(static_cast<float>(back.x), static_cast<float>(back.y)));
        // The comparison is exact: at the end of the walk he must stand on the target itself, not
        // just within ArriveRadius of it.
        ASSERT_TRUE(RunUntil([&] { return grand().Position == grand().Target; }));
        // Arriving and closing the walk are separate steps. This further update resets
        // DestinationNode and DrawLayer to -1.
        grand().Update();
        EXPECT_EQ(grand().DestinationNode, -1);
        EXPECT_EQ(grand().DrawLayer, -1);
    }
}

TEST_F(GrandTest, AfterAWellJobOrAJobElsewhereHeStaysWhereHeIs)
{
    Start();
    Spot spot(&level(), 400.0f, 300.0f);
    // The number 7 has no meaning to him; it only has to reach the target unchanged, and once.
    grand().AddAction(&spot, 7, 400.0f, 300.0f);
    ASSERT_TRUE(RunUntil([&] { return grand().Actions.Count() == 0; }));
    EXPECT_EQ(spot.asked, std::vector<int>{7});
    EXPECT_EQ(grand().Position, PointF(400.0f, 300.0f)) << "a target of no known kind is reached straight";
    // With the queue empty his target is still the place where he stands, so no way back has been
    // chosen.
    EXPECT_EQ(grand().Target, grand().Position);
    EXPECT_EQ(grand().DestinationNode, -1);
}

TEST_F(GrandTest, AFullPlaceEndsTheWellJobAfterOneBucket)
{
    Start();
    // With a capacity of 1 the first bucket fills the place, so BucketCount stops at 1. The winch
    // well test raises the capacity to 2 to see the full two buckets.
    Place& place = *level().Well->BucketPlace;
    ASSERT_EQ(place.Capacity, 1) << "the plain well's place holds one bucket";
    // Starts the work directly, without a job in the queue and without the walk.
    grand().StartWellWork();
    ASSERT_TRUE(RunUntil([&] { return grand().WorkState == kGrandReady; }));
    EXPECT_EQ(grand().BucketCount, 1);
    EXPECT_EQ(place.Goods.Count(), 1);
}

TEST_F(GrandTest, AFieldWhosePlaceIsFullIsRefusedWithAHeadShake)
{
    Start();
    HayField& field = *level().HayField;
    ASSERT_TRUE(field.cropPlace);
    // This one item fills the hay's place before the job is queued, so the field has no room for
    // another crop.
    field.cropPlace->Goods.Add(gc<LiveObject*>(new Spot(&level(), 0.0f, 0.0f)));
    Spot later(&level(), 500.0f, 300.0f);
    ObjectAction job;
    field.GetGrandAction(&job);
    grand().AddAction(&field, 1, job.x, job.y);
    grand().AddAction(&later, 4, 500.0f, 300.0f);
    // The count drops from 2 to 1 when the field's job is taken off. The checks that follow look
    // at that very moment, when the head shake has already begun and the second job has not been
    // served.
    ASSERT_TRUE(RunUntil([&] { return grand().Actions.Count() == 1; }));
    EXPECT_EQ(grand().Actions[0].target, &later) << "the rest of the queue is served afterwards";
    EXPECT_EQ(grand().Layers[0], grand().ShakeLeadIn);
    ASSERT_TRUE(RunUntil([&] { return later.asked.size() == 1; }));
}

TEST_F(GrandTest, AJobThatIsNotFinishedIsAskedAgain)
{
    Start();
    // The target stands exactly where he does, so the first update can ask it without a walk.
    Spot spot(&level(), grand().Position.x, grand().Position.y);
    spot.answer = 0;
    grand().AddAction(&spot, 3, spot.Position.x, spot.Position.y);
    grand().Update();
    grand().Update();
    // Two updates, two requests: an open job is asked once per update and keeps its place in the
    // queue, marked as started.
    EXPECT_EQ(spot.asked, (std::vector<int>{3, 3}));
    EXPECT_TRUE(grand().Actions[0].started);
    spot.answer = 1;
    grand().Update();
    EXPECT_EQ(grand().Actions.Count(), 0);
}

TEST_F(GrandTest, EverySecondIdleSpellHeGoesToSit)
{
    Start();
    grand().Update();
    // A spell of idleness is counted when the queue has been empty for 100 updates.
    ASSERT_TRUE(RunUntil([&] { return grand().EmptyQueueFrames == 100; }));
    EXPECT_EQ(grand().EmptyQueueSpells, 1);
    EXPECT_EQ(grand().Actions.Count(), 0) << "the first spell only counts";
    for (int i = 0; i < 300; ++i)
        grand().Update();
    EXPECT_EQ(grand().EmptyQueueSpells, 1) << "one spell counts once, however long it lasts";
    // A job ends the spell.
    Spot spot(&level(), grand().Position.x, grand().Position.y);
    grand().AddAction(&spot, 1, spot.Position.x, spot.Position.y);
    grand().Update();
    ASSERT_EQ(grand().Actions.Count(), 0);
    // The count of empty updates begins anew after the job, so the second spell is full well
    // within 200 updates. With the second spell the seat job appears.
    ASSERT_TRUE(RunUntil([&] { return grand().Actions.Count() > 0; }, 200));
    EXPECT_EQ(grand().EmptyQueueSpells, 2);
    EXPECT_EQ(grand().Actions[0].target, &grand());
    EXPECT_EQ(grand().Actions[0].action, kGrandSeatAction);
    EXPECT_EQ(grand().Actions[0].x, kGrandSeatX);
    EXPECT_EQ(grand().Actions[0].y, kGrandSeatY);
}

TEST_F(GrandTest, AJobQueuedWhileHisSeatWaitsRemovesTheSeat)
{
    Start();
    Spot spot(&level(), 300.0f, 300.0f);
    grand().AddAction(&grand(), kGrandSeatAction, kGrandSeatX, kGrandSeatY);
    grand().AddAction(&spot, 2, 300.0f, 300.0f);
    // The seat job stands first in the queue, yet one update removes it and leaves the later job,
    // so a real job does not wait behind a rest.
    grand().Update();
    ASSERT_EQ(grand().Actions.Count(), 1);
    EXPECT_EQ(grand().Actions[0].target, &spot);
}

TEST_F(GrandTest, SeatedWithAJobHeStandsUpOnceAndWalks)
{
    Start();
    // The seat action answers -1 at once, though the sitting down has only begun. From here on
    // WorkState and not the queue tells what he is doing.
    EXPECT_EQ(grand().DoAction(kGrandSeatAction), -1);
    // A different action number does not disturb him while he sits.
    EXPECT_EQ(grand().DoAction(5), -1);
    ASSERT_EQ(grand().WorkState, kGrandSeated);
    EXPECT_EQ(grand().Current, grand().SitDownAnimation);
    EXPECT_EQ(grand().SitDownAnimation->step, -1) << "sitting down is the stand-up played backwards";
    // A job queued while the sit-down still runs waits until he is seated.
    Spot spot(&level(), 300.0f, 300.0f);
    grand().AddAction(&spot, 2, 300.0f, 300.0f);
    // He sits (the sit-down ran back past its first frame) and, in the same update, the job
    // stands him up: the sit-down plays forwards.
    ASSERT_TRUE(RunUntil([&] { return grand().Current->step == 1; }));
    EXPECT_EQ(grand().Current, grand().SitDownAnimation);
    EXPECT_EQ(grand().WorkState, kGrandSeated);
    EXPECT_EQ(grand().Current->loops, 0);
    ASSERT_TRUE(RunUntil([&] { return grand().WorkState == kGrandReady; }));
    EXPECT_EQ(grand().SitDownAnimation->loops, 1) << "the stand-up plays once";
    EXPECT_EQ(grand().Current, grand().IdleAnimation);
    // The job that waited during the stand-up now gives him a target. After one update he is on
    // his way and has not asked it yet.
    grand().Update();
    EXPECT_NE(grand().Position, grand().Target) << "he walks to the job";
    EXPECT_EQ(spot.asked.size(), 0u);
}

// Counts the winch's cycles until he is ready again. Two buckets take 2 x 4 = 8 cycles at the
// plain well, 2 x 2 = 4 at the second and 2 x 1 = 2 at the third.
TEST_F(GrandTest, AWinchWellGivesABucketPerFewCyclesAndEndsAfterTwo)
{
    const struct
    {
        const char* name;
        std::vector<std::u16string> items;
        int cyclesPerBucket;
    } cases[] = {
        {"plain", {}, 4},
        {"well2", {u"well2"}, 2},
        {"well3", {u"well2", u"well3"}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(c.items);
        // Room for both buckets (the plain well's place holds one of its own).
        level().Well->BucketPlace->Capacity = 2;
        grand().StartWellWork();
        Animation& main = *grand().WellAnimation;
        EXPECT_EQ(grand().Layers[0], grand().WellAnimation);
        // A cycle ends where the frames wrap round to the start.
        int cycles = 0;
        int lastFrame = main.frame;
        bool frameZeroAfterFirstLoop = false;
        bool bucketRuleKept = true;
        ASSERT_TRUE(RunUntil([&] {
            // A frame number lower than the last one seen means a wrap. The number need not be 0,
            // because the second well's animation skips frame 0 after its first loop.
            if (main.frame < lastFrame)
                ++cycles;
            lastFrame = main.frame;
            // Recorded at all three wells but checked only for the second, where the rest pose
            // must not come back between cycles.
            if ((cycles > 0) && main.frame == 0 && grand().WorkState == kGrandAtWell)
                frameZeroAfterFirstLoop = true;
            if (grand().WellKind == kWellThree && grand().WorkState == kGrandAtWell)
            {
                const Animation& bucket = *grand().BucketAnimation;
                // At the third well the bucket follows the winch's frame on even loops and holds
                // its last frame on odd ones. The first loop, number 0, is left out of the check.
                const int expected = main.loops % 2 != 0 ? bucket.GetFrameCount() - 1 : main.frame;
                bucketRuleKept = bucketRuleKept && (bucket.frame == expected || main.loops == 0);
            }
            return grand().WorkState == kGrandReady;
        }));
        EXPECT_EQ(grand().BucketCount, 2);
        EXPECT_EQ(cycles, 2 * c.cyclesPerBucket);
        EXPECT_EQ(grand().Layers[0], grand().IdleAnimation);
        if (grand().WellKind == kWellTwo)
        {
            EXPECT_FALSE(frameZeroAfterFirstLoop) << "the rest pose shows only before the first loop";
        }
        EXPECT_TRUE(bucketRuleKept);
    }
}

// Shows by comparison that the water is drawn: the same moment is drawn with and without the water
// animation, and a difference between the pictures means that it was visible.
TEST_F(GrandTest, TheThirdWellShowsTheBucketsWaterOnEvenLoopsOnly)
{
    Start({u"well2", u"well3"});
    grand().StartWellWork();
    grand().Update();
    auto atWell = [&] {
        return homestead->Draw(0, 0, 800, 600, kGround, [&](Graphics& g) { grand().DrawAtWell(&g); });
    };
    auto withoutWater = [&] {
        // The local pointer keeps the animation while the field is empty, so it can be put back
        // and the next round finds him unchanged.
        gc<Animation*> water = grand().BucketWaterAnimation;
        grand().BucketWaterAnimation.Release();
        auto picture = atWell();
        grand().BucketWaterAnimation = water;
        return picture;
    };
    for (int loops : {0, 1, 2})
    {
        SCOPED_TRACE(loops);
        // The loop number is set by hand, and no update runs between the two pictures, so the
        // water is the one thing in which they can differ.
        grand().Current->loops = loops;
        EXPECT_EQ(atWell() != withoutWater(), loops % 2 == 0);
    }
    // Standing, he draws nothing at the well.
    grand().WorkState = kGrandReady;
    for (std::uint32_t pixel : atWell())
        ASSERT_EQ(pixel, kGround);
}

// The pose is chosen from the well's PumpCounter: below 30 the first animation, 30 to 99 the push
// button, 100 to 199 the second bucket, 200 to 229 the first animation again, and at 230 the work
// ends. The rows take both ends of these ranges, where a shifted limit would show.
TEST_F(GrandTest, AtThePumpHisPoseFollowsTheWellsCounter)
{
    Start({u"well2", u"well3", u"well4"});
    Grand& g = grand();
    g.StartWellWork();
    const struct
    {
        int counter;
        Animation* layer;
        int frame; // of the layer; -1 not checked
        // The frame of the separate bucket animation, or -1 where it is not checked. It runs from
        // 0 at 30 to 4 at 99, and again from 0 at 130 to 4 at 199.
        int bucketFrame;
    } rows[] = {
        {0, g.WellAnimation.Get(), 0, -1},
        {29, g.WellAnimation.Get(), 2, -1},
        {30, g.WellPushButtonAnimation.Get(), -1, 0},
        {99, g.WellPushButtonAnimation.Get(), -1, 4},
        {100, g.WellSecondBucketAnimation.Get(), -1, -1},
        {130, g.WellSecondBucketAnimation.Get(), -1, 0},
        {199, g.WellSecondBucketAnimation.Get(), -1, 4},
        {200, g.WellAnimation.Get(), 2, -1},
        {229, g.WellAnimation.Get(), 0, -1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.counter);
        // The counter belongs to the well, which nothing in this test updates, so it is set by
        // hand. Calling UpdateWork() directly keeps the rest of his update out of the check.
        level().Well->PumpCounter = row.counter;
        g.UpdateWork();
        EXPECT_EQ(g.Layers[0].Get(), row.layer);
        if (row.frame >= 0)
        {
            EXPECT_EQ(g.Layers[0]->frame, row.frame);
        }
        if (row.bucketFrame >= 0)
        {
            EXPECT_EQ(g.BucketAnimation->frame, row.bucketFrame);
        }
        EXPECT_EQ(g.WorkState, kGrandAtWell);
    }
    // The second bucket, once it has played, holds its last frame.
    level().Well->PumpCounter = 110;
    // Marks the second bucket's animation as played through once, without running it.
    g.WellSecondBucketAnimation->loops = 1;
    g.UpdateWork();
    EXPECT_EQ(g.WellSecondBucketAnimation->frame, g.WellSecondBucketAnimation->GetFrameCount() - 1);
    level().Well->PumpCounter = 230;
    g.UpdateWork();
    EXPECT_EQ(g.WorkState, kGrandReady);
    EXPECT_EQ(g.Layers[0], g.IdleAnimation);
    EXPECT_EQ(g.BucketCount, 0) << "the pump adds its buckets itself";
}

TEST_F(GrandTest, CuttingEndsAfterTheThirdLoopWithOnePuffPerSwing)
{
    for (bool clover : {false, true})
    {
        SCOPED_TRACE(clover ? "clover" : "grain");
        Start();
        // Set after Start(), which builds the homestead anew for each crop, and before the work
        // starts, because the speed is checked right after that.
        homestead->game().player->scytheFactor = 1.5f;
        if (clover)
            grand().StartCloverFieldWork();
        else
            grand().StartGrainFieldWork();
        ASSERT_EQ(grand().Current, grand().ScytheAnimation);
        EXPECT_FLOAT_EQ(grand().ScytheAnimation->speed, 1.5f);
        grand().Update();
        ASSERT_EQ(grand().OwnEffects.Count(), 1) << "the first puff comes at once";
        // A faint cloud of the dust's own size beside his feet: the 0.33 is its opacity.
        auto* puff = dynamic_cast<Dust*>(grand().OwnEffects.At(0).Get());
        ASSERT_NE(puff, nullptr);
        EXPECT_FLOAT_EQ(puff->opacity, 0.33f);
        EXPECT_FLOAT_EQ(puff->ScaleX, 1.0f);
        EXPECT_FLOAT_EQ(puff->ScaleY, 1.0f);
        EXPECT_FLOAT_EQ(puff->Position.x, grand().Position.x - 50.0f);
        EXPECT_FLOAT_EQ(puff->Position.y, grand().Position.y - 20.0f);
        // The two crops share the scythe animation but have their own particles and their own
        // sound.
        Ruv::ruvParticleSystem& crop = clover ? *grand().ShaveParticles : *grand().GrainParticles;
        EXPECT_TRUE(crop.IsRunning());
        const int sound = clover ? SOUND_CLOVER : SOUND_GRAIN;
        auto playing = homestead->game().sharedSounds.find(sound);
        ASSERT_NE(playing, homestead->game().sharedSounds.end());
        // The sound is shared, and he is entered among its owners while he cuts.
        EXPECT_TRUE(playing->second->owners.Contains(&grand()));
        // The first puff was seen above, so the count begins at 1. Puffs also vanish, so only
        // rises are added: the counts 1, 0, 1, 2 give 1 + 1 + 1 = 3 puffs.
        int puffs = 1;
        int lastCount = grand().OwnEffects.Count();
        ASSERT_TRUE(RunUntil([&] {
            if (grand().OwnEffects.Count() > lastCount)
                puffs += grand().OwnEffects.Count() - lastCount;
            // Updated on falls as well, otherwise a puff that comes after another has gone would
            // not show as a rise.
            lastCount = grand().OwnEffects.Count();
            return grand().WorkState == kGrandReady;
        }));
        EXPECT_EQ(puffs, 3);
        EXPECT_EQ(grand().ScytheAnimation->loops, 3);
        // Both particle systems must be still at the end, whichever crop was cut.
        EXPECT_FALSE(grand().ShaveParticles->IsRunning());
        EXPECT_FALSE(grand().GrainParticles->IsRunning());
        EXPECT_EQ(grand().Layers[0], grand().IdleAnimation);
    }
}

TEST_F(GrandTest, HisSoundsLetHimGoWhenHeIsDestroyed)
{
    Start();
    grand().StartGrainFieldWork();
    grand().Update();
    auto playing = homestead->game().sharedSounds.find(SOUND_GRAIN);
    ASSERT_NE(playing, homestead->game().sharedSounds.end());
    // Kept as a bare address, so that it does not hold him alive. After the release it serves only
    // to search the owners and is not dereferenced.
    const Grand* old = level().Grand.Get();
    ASSERT_TRUE(playing->second->owners.Contains(const_cast<Grand*>(old)));
    level().Grand.Release();
    EXPECT_FALSE(playing->second->owners.Contains(const_cast<Grand*>(old)));
}

TEST_F(GrandTest, GlovesStackHayAtTheirFactor)
{
    for (bool gloves : {false, true})
    {
        SCOPED_TRACE(gloves ? "gloves" : "bare hands");
        Start(gloves ? std::vector<std::u16string>{u"gloves"} : std::vector<std::u16string>{});
        // Set in both rounds, so the bare-handed round also shows that the factor is ignored
        // without gloves: the speed stays 1.0.
        homestead->game().player->glovesFactor = 1.25f;
        grand().StartHayFieldWork();
        EXPECT_EQ(grand().WorkState, kGrandStackingHay);
        EXPECT_EQ(grand().Current, gloves ? grand().HayGlovedAnimation : grand().HayAnimation);
        EXPECT_EQ(grand().Layers[0], grand().Current);
        EXPECT_FLOAT_EQ(grand().Current->speed, gloves ? 1.25f : 1.0f);
        ASSERT_TRUE(RunUntil([&] { return grand().WorkState == kGrandReady; }));
        EXPECT_EQ(grand().Current, grand().IdleAnimation);
    }
}

TEST_F(GrandTest, TheHayStackShowsFromFrameFourAndTheHayFliesOnlyBefore)
{
    Start();
    grand().StartHayFieldWork();
    Animation& hay = *grand().Current;
    const float x = grand().Position.x;
    const float y = grand().Position.y;
    auto stackPicture = [&] {
        return homestead->Draw(static_cast<int>(x) - 11, static_cast<int>(y) - 28, 64, 112, kGround,
                               [&](Graphics& g) { grand().Draw(&g); });
    };
    // The same comparison as with the bucket's water: the stack is taken away for one picture and
    // put back, and a difference means that it was drawn.
    auto withoutStack = [&] {
        gc<Animation*> stack = grand().HayStackAnimation;
        grand().HayStackAnimation.Release();
        auto picture = stackPicture();
        grand().HayStackAnimation = stack;
        return picture;
    };
    const struct
    {
        int frame;
        bool stackShows;
        bool hayFlies;
    } rows[] = {{0, false, true}, {3, false, true}, {4, true, false}, {6, true, false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.frame);
        grand().UpdateWork();
        hay.SetFrame(row.frame);
        // The frame has just been set by hand; this call lets the work react to it. In the second
        // row it also has to start the hay again, which the first row stopped.
        grand().UpdateWork();
        EXPECT_EQ(grand().HayParticles->IsRunning(), row.hayFlies);
        // Flying hay would be drawn too, so it is stopped before the two pictures are compared and
        // only the stack can make a difference.
        grand().HayParticles->Stop();
        EXPECT_EQ(stackPicture() != withoutStack(), row.stackShows);
    }
}

TEST_F(GrandTest, ARefusedJobEndsInThreeHeadShakes)
{
    Start();
    grand().Refused = true;
    grand().Update();
    ASSERT_EQ(grand().Layers[0], grand().ShakeLeadIn);
    EXPECT_FALSE(grand().Refused);
    // The layers in the order they appear, with a new entry when the layer changes. A layer that
    // stays for many updates is listed once.
    std::vector<Animation*> seen{grand().ShakeLeadIn.Get()};
    ASSERT_TRUE(RunUntil([&] {
        Animation* layer = grand().Layers[0].Get();
        if (layer != seen.back())
            seen.push_back(layer);
        return layer == grand().IdleAnimation.Get();
    }));
    // The lead-in appears twice because it also serves as the lead-out, played backwards after the
    // loop.
    const std::vector<Animation*> expected{grand().ShakeLeadIn.Get(), grand().ShakeLoop.Get(),
                                           grand().ShakeLeadIn.Get(), grand().IdleAnimation.Get()};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(Grand::Cycles(grand().ShakeLoop.Get()), 3) << "the loop is left as it ended";
    EXPECT_LT(grand().ShakeLeadIn->loops, 0) << "the lead-out ran back past its first frame";
}

TEST_F(GrandTest, TwoIdleGesturesInARowAreNeverTheSame)
{
    Start();
    std::vector<int> choices;
    for (int i = 0; i < 30000 && choices.size() < 12; ++i)
    {
        const int before = grand().LastIdleChoice;
        grand().Update();
        if (grand().LastIdleChoice != before)
            choices.push_back(grand().LastIdleChoice);
    }
    ASSERT_GE(choices.size(), 4u);
    for (std::size_t i = 1; i < choices.size(); ++i)
        EXPECT_NE(choices[i], choices[i - 1]);
}

TEST_F(GrandTest, WithoutAUsableTrackHeWalksStraightToTheJob)
{
    Start();
    // Switched off by hand, since the content's track is usable. The clover field would otherwise
    // send him along the track.
    grand().TrackUsable = false;
    grand().AddAction(level().CloverField.Get(), 1, 380.0f, 150.0f);
    grand().Update();
    // One update sets the job's own point as his target, with no track point in between.
    EXPECT_EQ(grand().Target, PointF(380.0f, 150.0f));
    EXPECT_EQ(grand().Track, nullptr);
    EXPECT_EQ(grand().DestinationNode, -1);
}

// His pictures at work, each on its own small golden picture.
TEST_F(GrandTest, AtWorkHeLooksAsBefore)
{
    const struct
    {
        const char* name;
        std::vector<std::u16string> items;
        std::function<void(Grand&, Level&)> pose;
    } cases[] = {
        {"grand-well-plain", {}, [](Grand& g, Level&) { g.StartWellWork(); }},
        {"grand-well-two", {u"well2"}, [](Grand& g, Level&) { g.StartWellWork(); }},
        {"grand-well-three", {u"well2", u"well3"}, [](Grand& g, Level&) { g.StartWellWork(); }},
        {"grand-well-pump",
         {u"well2", u"well3", u"well4"},
         [](Grand& g, Level& l) {
             g.StartWellWork();
             // Within the push button's range of 30 to 99. The well is not updated by the loop
             // below, so the counter is set here.
             l.Well->PumpCounter = 50;
         }},
        {"grand-clover-mirrored",
         {},
         [](Grand& g, Level&) {
             g.AddAction(&g, 9, g.Position.x, g.Position.y);
             // AddAction leaves a job unstarted and its keeper flag false, so both are set by hand
             // before the clover work begins.
             g.Actions[0].started = true;
             g.Actions[0].keeper = true;
             g.StartCloverFieldWork();
         }},
        {"grand-seated",
         {},
         [](Grand& g, Level&) {
             g.DoAction(kGrandSeatAction);
             // Sitting down takes a while, and the picture is meant to show him seated. The limit
             // of 200 updates keeps the loop from running on if he never gets there.
             for (int i = 0; i < 200 && g.Current != g.SitAnimation; ++i)
                 g.Update();
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start(c.items);
        c.pose(grand(), level());
        for (int i = 0; i < 20; ++i)
        {
            grand().Update();
            // Set back after each update, so a speed left by one update does not carry over into
            // the next and the pose after 20 updates stays repeatable.
            grand().Speed = 1.0f;
        }
        // The window reaches 80 to each side of his position, 140 above it and 100 below. Standing
        // at (400, 300) he would be drawn from (320, 160) to (480, 400).
        const float left = grand().Position.x - 80.0f;
        const float top = grand().Position.y - 140.0f;
        // Tall enough for the bucket that hangs below him at the upgraded wells.
        auto pixels = homestead->Draw(static_cast<int>(left), static_cast<int>(top), 160, 240, kGround,
                                      [&](Graphics& g) {
                                          // His parts at the well are drawn by a separate method,
                                          // over the first picture. It adds nothing when he is not
                                          // at work there, so all cases can share both calls.
                                          grand().Draw(&g);
                                          grand().DrawAtWell(&g);
                                      });
        // The case's name also names its golden picture, so renaming a case means renaming that
        // picture too. The size must match the one drawn above.
        ExpectGolden(kGoldenFolder, c.name, 160, 240, pixels);
    }
}

} // namespace
