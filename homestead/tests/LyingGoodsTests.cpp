// Eggs and honey lying on a homestead set up from a level file: picked up with a free hand and
// left lying (their ring running) with both hands full; never spoiling while a hint shows, and
// spoiling once their ring has filled; a hen's clutch showing one ring, over its oldest egg;
// honey the swarm carries that cannot be clicked, does not spoil and sorts 95 pixels deeper;
// and the eggs and honey the level keeps, updated and drawn with its other objects.
#include "engine/effects/ProgressRing.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/ObjectAction.h"
#include "homestead/Eggs.h"
#include "homestead/Goods.h"
#include "homestead/Honey.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{

using Testing::TestHomestead;

constexpr std::uint32_t kGround = Testing::kTestGround;
// The tests do not depend on which hint this is, only on one being shown; the test that uses it
// first asserts that it became the current one.
constexpr int kAnyHint = 1340;

class LyingGoodsTest : public Testing::BakeryHomesteadTest
{
protected:
    void SetUp() override
    {
        BakeryHomesteadTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the code below would run on a homestead that was not set up.
        if (HasFatalFailure())
            return;
        // girl() dereferences this pointer unchecked, so its presence is settled here for every
        // test.
        ASSERT_TRUE(level().Girl);
        // No opening hint stands in the way.
        hints().CloseHint(hints().CurrentId);
    }

    Girl& girl() { return *level().Girl; }
    HintManager& hints() { return *homestead->game().hints; }

    // Enters the egg in both the level's egg list and its general object list. The tests watch it
    // leave the egg list when it is taken or spoils.
    gc<Egg*> LayEgg(const std::function<Egg*(Level*)>& make)
    {
        gc<Egg*> egg(make(&level()));
        level().Eggs.Add(egg);
        level().Objects.Add(gc<LiveObject*>(egg));
        return egg;
    }
    // The counterpart of LayEgg for honey, with the same pair of lists.
    gc<Honey*> PutHoney(float x, float y)
    {
        gc<Honey*> honey(new Honey(&level(), x, y));
        level().Honeys.Add(honey);
        level().Objects.Add(gc<LiveObject*>(honey));
        return honey;
    }
    // Needs both hands empty on entry, as each cheese takes one. A failed assertion leaves only
    // this helper, and the calling test goes on.
    void FillHands()
    {
        ASSERT_TRUE(girl().PickUp(gc<HandObject*>(new Cheese(&level(), 0, 0))));
        ASSERT_TRUE(girl().PickUp(gc<HandObject*>(new Cheese(&level(), 0, 0))));
    }

    // Stands for the layer of a clutch. Only its address counts: hen eggs given the same pointer
    // belong together, so it needs no level.
    LiveObject hen{nullptr, 0.0f, 0.0f};
};

using EggMaker = std::function<Egg*(Level*)>;

// These eggs have no hen and all lie at (200, 300), which the click test relies on for its
// coordinates. Other tests pick the goose by index 0 and the hen by index 1.
const std::pair<const char*, EggMaker> kEggKinds[] = {
    {"goose", [](Level* l) { return new GooseEgg(l, 0, 200.0f, 300.0f, nullptr); }},
    {"hen", [](Level* l) { return new HenEgg(l, 1, 200.0f, 300.0f, nullptr); }},
    {"turkey", [](Level* l) { return new TurkeyEgg(l, 0, 200.0f, 300.0f, nullptr); }},
};

TEST_F(LyingGoodsTest, AnEggIsPickedUpWithAFreeHandAndStaysLyingWithBothFull)
{
    for (const auto& [name, make] : kEggKinds)
    {
        SCOPED_TRACE(name);
        // From the second round on, the hands still hold what the round before left, at least the
        // cheese in the left one, and FillHands would fail on them.
        girl().ReleaseLeftHandItem();
        girl().ReleaseRightHandItem();
        FillHands();
        gc<Egg*> egg = LayEgg(make);
        // The result is -1 for a refused egg and for a taken one alike, so Dead and the girl's
        // hand have to tell the two apart.
        EXPECT_EQ(egg->DoAction(1), -1);
        EXPECT_FALSE(egg->Dead);
        const float before = egg->StatusRing->angle;
        homestead->Update();
        EXPECT_TRUE(level().Eggs.Contains(egg));
        EXPECT_GT(egg->StatusRing->angle, before) << "its ring runs on";

        // Freeing the right hand alone also fixes where the egg must end up.
        girl().ReleaseRightHandItem();
        EXPECT_EQ(egg->DoAction(1), -1);
        EXPECT_TRUE(egg->Dead);
        EXPECT_EQ(girl().GetRightHandItem().Get(), egg.Get());
        // Picking up only marks the egg as dead; the next update of the homestead takes it off the
        // level's list.
        homestead->Update();
        EXPECT_FALSE(level().Eggs.Contains(egg)) << "the level lets a taken egg go";
        // Once gone from the list, another pick-up changes nothing.
        girl().ReleaseRightHandItem();
        egg->DoAction(1);
        EXPECT_FALSE(girl().GetRightHandItem());
    }
}

TEST_F(LyingGoodsTest, EggsAndHoneyNeverSpoilWhileAHintShows)
{
    gc<Egg*> egg = LayEgg(kEggKinds[0].second);
    gc<Honey*> honey = PutHoney(300.0f, 300.0f);
    hints().ShowHint(kAnyHint);
    ASSERT_EQ(hints().CurrentId, kAnyHint);
    // Just short of full, so that a single running step completes the turn. If the hint failed to
    // hold the rings, the very first of the fifty updates would show it.
    egg->StatusRing->angle = kRingFullTurn - 0.0001f;
    honey->StatusRing->angle = kRingFullTurn - 0.0001f;
    for (int i = 0; i < 50; ++i)
    {
        egg->Update();
        honey->Update();
    }
    EXPECT_FALSE(egg->Dead);
    EXPECT_FALSE(honey->Dead);
    // Exact equality is meant: the ring must not creep at all, not merely stay below full.
    EXPECT_EQ(egg->StatusRing->angle, kRingFullTurn - 0.0001f);

    // Without the hint the full ring spoils them: the girl's trips there go with them.
    hints().CloseHint(kAnyHint);
    // Queues a trip to the egg before it spoils, so that the last check has something to see
    // removed.
    egg->OnClick();
    ASSERT_EQ(girl().CountPendingActions(egg.Get()), 1);
    hints().MarkHoneyHintShown();
    // One update is enough for the whole chain: the rings fill, the goods spoil, the level drops
    // them and the girl's trip is cancelled.
    homestead->Update();
    EXPECT_FALSE(level().Eggs.Contains(egg));
    EXPECT_FALSE(level().Honeys.Contains(honey));
    EXPECT_EQ(girl().CountActions(egg.Get()), 0);
}

TEST_F(LyingGoodsTest, AClickSendsTheGirlOnceToJustBelowTheEgg)
{
    gc<Egg*> egg = LayEgg(kEggKinds[1].second);
    egg->OnClick();
    // The second click must find the trip already queued and add nothing.
    egg->OnClick();
    EXPECT_EQ(girl().CountActions(egg.Get()), 1);
    ObjectAction* trip = girl().FindPendingAction(egg.Get());
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(trip->x, 200.0f);
    // The target lies 10 below the egg: 300 + 10 here, and 320 + 10 = 330 after the move.
    EXPECT_EQ(trip->y, 310.0f);
    // The trip follows the egg when it is moved.
    egg->Position = PointF(210.0f, 320.0f);
    // Moving the egg does not touch the trip by itself; the egg's own update carries the new place
    // over.
    egg->Update();
    EXPECT_EQ(trip->x, 210.0f);
    EXPECT_EQ(trip->y, 330.0f);
}

TEST_F(LyingGoodsTest, AHensClutchShowsOneRingOverItsOldestEgg)
{
    LiveObject otherHen(nullptr, 0.0f, 0.0f);
    gc<Egg*> oldest = LayEgg([&](Level* l) { return new HenEgg(l, 0, 100.0f, 300.0f, &hen); });
    // The returned pointers of the younger eggs are not needed; the level's lists hold the eggs.
    LayEgg([&](Level* l) { return new HenEgg(l, 0, 130.0f, 300.0f, &hen); });
    LayEgg([&](Level* l) { return new HenEgg(l, 0, 160.0f, 300.0f, &hen); });
    gc<Egg*> other = LayEgg([&](Level* l) { return new HenEgg(l, 1, 300.0f, 300.0f, &otherHen); });
    // Given the same hen on purpose, to show that the clutch rule goes by the kind of egg and not
    // by the shared pointer alone.
    gc<Egg*> goose = LayEgg([&](Level* l) { return new GooseEgg(l, 0, 400.0f, 300.0f, &hen); });
    level().CollectClickObjects();
    // Five eggs give three entries: one for the clutch of three, one for the other hen's egg and
    // one for the goose egg. The check is fatal because the entries are indexed next.
    ASSERT_EQ(level().ClickObjects.Count(), 3);
    EXPECT_EQ(level().ClickObjects[0].Object, oldest.Get());
    EXPECT_EQ(level().ClickObjects[1].Object, other.Get());
    EXPECT_EQ(level().ClickObjects[2].Object, goose.Get()) << "every goose egg shows its ring";
}

TEST_F(LyingGoodsTest, HoneyTheSwarmCarriesCannotBeClickedDoesNotSpoilAndSortsDeeper)
{
    gc<Honey*> honey = PutHoney(300.0f, 300.0f);
    // The expected depth comes from the loaded picture's height, so the test follows a change of
    // the picture.
    const float lyingDepth = static_cast<float>(IMAGE_HONEY->mHeight);
    honey->Update();
    EXPECT_EQ(honey->DepthOffset, lyingDepth);
    EXPECT_TRUE(honey->HitTest(300.0f, 305.0f));
    EXPECT_EQ(honey->CargoOffset, FPoint(0.0, 0.0));

    honey->Clickable = false;
    honey->CarriedBySwarm = true;
    honey->Tilt = -1.5707964f;
    hints().MarkHoneyHintShown();
    const float angle = honey->StatusRing->angle;
    honey->Update();
    EXPECT_EQ(honey->DepthOffset, lyingDepth + kCarriedHoneyDepth);
    // The same point was a hit before, so the miss comes from the carried state and not from the
    // place.
    EXPECT_FALSE(honey->HitTest(300.0f, 305.0f));
    EXPECT_EQ(honey->StatusRing->angle, angle);
    EXPECT_EQ(honey->ClickRing(), nullptr) << "no ring while the swarm carries it";

    // Put down, it can be picked up.
    honey->Clickable = true;
    // Putting the honey down means resetting both flags; the checks below cover clicks, depth and
    // spoiling together.
    honey->CarriedBySwarm = false;
    honey->Update();
    EXPECT_EQ(honey->DepthOffset, lyingDepth);
    // The ring goes on from the angle it had when the swarm took the honey; being carried does not
    // reset it.
    EXPECT_GT(honey->StatusRing->angle, angle);
    EXPECT_EQ(honey->DoAction(1), -1);
    EXPECT_TRUE(honey->Dead);
    EXPECT_EQ(girl().GetRightHandItem().Get(), honey.Get());
}

TEST_F(LyingGoodsTest, LyingGoodsDrawNothingAfterTheDaysPayOut)
{
    gc<Egg*> egg = LayEgg(kEggKinds[0].second);
    gc<Honey*> honey = PutHoney(300.0f, 300.0f);
    egg->Update();
    honey->Update();
    // Set after a normal update, so both goods are ordinary lying ones and this flag alone has to
    // hide the goods and their rings.
    level().EndPayOutDone = true;
    std::vector<std::uint32_t> picture = homestead->Draw(0, 0, 800, 600, kGround, [&](Graphics& g) {
        egg->Draw(&g);
        honey->Draw(&g);
    });
    EXPECT_EQ(egg->ClickRing(), nullptr);
    EXPECT_EQ(honey->ClickRing(), nullptr);
    for (std::uint32_t pixel : picture)
        ASSERT_EQ(pixel, kGround);
}

} // namespace
