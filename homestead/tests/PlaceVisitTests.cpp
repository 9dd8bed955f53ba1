// The places with the girl and Marta on a homestead set up from a level file: Marta's product
// on an empty delivery spot (its hint and ring, the girl taking both away), a full spot keeping
// Marta's load, the trips a click queues up to the capacity with their markers, the girl taking
// the first good rather than putting anything down, the buckets put down left hand first and
// laid out on the well's two points, and a click of the player that sends her for a bucket.
#include "engine/effects/ProgressRing.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HintManager.h"
#include "gameplay/Marta.h"
#include "gameplay/ObjectAction.h"
#include "homestead/Goods.h"
#include "homestead/Place.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Testing::TestHomestead;

constexpr std::uint32_t kGround = Testing::kTestGround;

class PlaceVisitTest : public Testing::BakeryHomesteadTest
{
protected:
    TestHomestead::Options HomesteadOptions() override
    {
        TestHomestead::Options options = BakeryHomesteadTest::HomesteadOptions();
        // A bought well keeps the well place's room for two buckets (the plain one holds one).
        options.items = {u"well2"};
        return options;
    }
    void SetUp() override
    {
        BakeryHomesteadTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(level().Girl);
    }
    Place& place(int index) { return *level().Places[index]; }
    Girl& girl() { return *level().Girl; }
    HintManager& hints() { return *homestead->game().hints; }

    static int RingsShown(Place& p) { return p.ClickRing() != nullptr ? 1 : 0; }

    template <class T> gc<HandObject*> Make() { return gc<HandObject*>(new T(&level(), 0.0f, 0.0f)); }
};

TEST_F(PlaceVisitTest, MartasBreadShowsItsHintAndRingUntilTheGirlTakesIt)
{
    level().Marta = gc<Marta*>(new Marta(&level()));
    gc<HandObject*> bread = Make<Bread>();
    level().Marta->SetCarriedItem(bread);
    Place& bakery = place(kPlaceBakery);

    EXPECT_EQ(bakery.DoAction(kPlaceMartaAction), -1);
    ASSERT_EQ(bakery.Goods.Count(), 1);
    EXPECT_EQ(bakery.Goods[0].Get(), bread.Get());
    EXPECT_FALSE(level().Marta->GetCarriedItem());
    EXPECT_EQ(hints().CurrentId, 1340);
    EXPECT_EQ(RingsShown(bakery), 1);

    EXPECT_EQ(bakery.DoAction(kPlaceGirlAction), -1);
    EXPECT_EQ(bakery.Goods.Count(), 0);
    EXPECT_EQ(girl().GetRightHandItem().Get(), bread.Get());
    EXPECT_NE(hints().CurrentId, 1340);
    EXPECT_TRUE(hints().IsShown(1340));
    EXPECT_EQ(RingsShown(bakery), 0);
}

TEST_F(PlaceVisitTest, MartaKeepsHerLoadAtASpotThatHoldsAGood)
{
    level().Marta = gc<Marta*>(new Marta(&level()));
    Place& dairy = place(kPlaceCheese);
    dairy.AddGood(gc<LiveObject*>(Make<Cheese>()));
    gc<HandObject*> second = Make<SourCream>();
    level().Marta->SetCarriedItem(second);
    dairy.DoAction(kPlaceMartaAction);
    EXPECT_EQ(dairy.Goods.Count(), 1);
    EXPECT_EQ(level().Marta->GetCarriedItem().Get(), second.Get());
    // Arriving empty-handed at an empty spot changes nothing either.
    level().Marta->SetCarriedItem(gc<HandObject*>());
    place(kPlaceCloth).DoAction(kPlaceMartaAction);
    EXPECT_EQ(place(kPlaceCloth).Goods.Count(), 0);
}

TEST_F(PlaceVisitTest, ClicksQueueTripsUpToTheCapacityAndTheWellShowsTwoMarkers)
{
    struct Case
    {
        int index;
        int clicks;
        int queued;
    };
    const Case cases[] = {{kPlaceBakery, 2, 1}, {kPlaceGrain, 3, 1}, {kPlaceWell, 2, 2}, {kPlaceWell, 3, 2}};
    for (const Case& c : cases)
    {
        girl().CancelActions(&place(c.index));
        for (int i = 0; i < c.clicks; ++i)
            place(c.index).OnClick();
        EXPECT_EQ(girl().CountPendingActions(&place(c.index)), c.queued) << c.index << " x" << c.clicks;
    }

    // The trip follows the place's own point and walk-graph node.
    ObjectAction* trip = girl().FindPendingAction(&place(kPlaceBakery));
    ASSERT_NE(trip, nullptr);
    trip->x = trip->y = 0.0f;
    place(kPlaceBakery).Update();
    EXPECT_EQ(trip->x, 195.0f);
    EXPECT_EQ(trip->y, 150.0f);
    EXPECT_EQ(trip->node, 1);
    EXPECT_EQ(trip->target, &place(kPlaceBakery));

    // Two trips to the well: its two markers.
    std::vector<std::uint32_t> picture =
        homestead->Draw(0, 0, 800, 600, kGround, [&](Graphics& g) { place(kPlaceWell).DrawGoods(&g); });
    Vesk::Image* mark = IMAGE_MARK_GIRL;
    ASSERT_NE(mark, nullptr);
    int marked = 0;
    for (int y = 0; y < 600; ++y)
    {
        for (int x = 0; x < 800; ++x)
        {
            if (picture[static_cast<std::size_t>(y) * 800 + x] == kGround)
                continue;
            ++marked;
            const bool first = x >= 475 && x < 475 + mark->mWidth && y >= 223 && y < 223 + mark->mHeight;
            const bool second = x >= 500 && x < 500 + mark->mWidth && y >= 233 && y < 233 + mark->mHeight;
            ASSERT_TRUE(first || second) << "a mark at (" << x << ", " << y << ")";
        }
    }
    EXPECT_GT(marked, 0);
}

TEST_F(PlaceVisitTest, TwoBucketsGoOntoTheWellPlaceInOneVisitLeftHandFirst)
{
    gc<HandObject*> right = Make<Bucket>();
    gc<HandObject*> left = Make<Bucket>();
    ASSERT_TRUE(girl().PickUp(right));
    ASSERT_TRUE(girl().PickUp(left));
    ASSERT_EQ(girl().GetLeftHandItem().Get(), left.Get());

    Place& well = place(kPlaceWell);
    well.DoAction(kPlaceGirlAction);
    ASSERT_EQ(well.Goods.Count(), 2);
    EXPECT_EQ(well.Goods[0].Get(), left.Get());
    EXPECT_EQ(well.Goods[1].Get(), right.Get());
    EXPECT_FALSE(girl().GetLeftHandItem());
    EXPECT_FALSE(girl().GetRightHandItem());
    // Laid out on the well's two points.
    EXPECT_EQ(left->Bounds.x, 474.0);
    EXPECT_EQ(left->Bounds.y, 214.0);
    EXPECT_EQ(right->Bounds.x, 499.0);
    EXPECT_EQ(right->Bounds.y, 222.0);
    EXPECT_EQ(right->Position, PointF(474.0f, 214.0f));
    EXPECT_EQ(left->Position, PointF(499.0f, 222.0f));
}

TEST_F(PlaceVisitTest, AOneGoodPlaceTakesOnlyTheFirstGoodItAccepts)
{
    gc<HandObject*> cheese = Make<Cheese>();
    gc<HandObject*> grainRight = Make<Grain>();
    gc<HandObject*> grainLeft = Make<Grain>();
    ASSERT_TRUE(girl().PickUp(grainRight));
    ASSERT_TRUE(girl().PickUp(grainLeft));
    Place& grainPlace = place(kPlaceGrain);
    grainPlace.DoAction(kPlaceGirlAction);
    ASSERT_EQ(grainPlace.Goods.Count(), 1);
    EXPECT_EQ(grainPlace.Goods[0].Get(), grainLeft.Get());
    EXPECT_EQ(girl().GetRightHandItem().Get(), grainRight.Get());

    // What the place refuses stays in her hand.
    girl().ReleaseRightHandItem();
    ASSERT_TRUE(girl().PickUp(cheese));
    Place& clover = place(kPlaceClover);
    clover.DoAction(kPlaceGirlAction);
    EXPECT_EQ(clover.Goods.Count(), 0);
    EXPECT_EQ(girl().GetRightHandItem().Get(), cheese.Get());
}

TEST_F(PlaceVisitTest, TheGirlTakesTheFirstGoodRatherThanPuttingHerOwnDown)
{
    Place& well = place(kPlaceWell);
    gc<HandObject*> waiting = Make<Bucket>();
    gc<HandObject*> later = Make<Bucket>();
    well.AddGood(waiting);
    well.AddGood(later);
    gc<HandObject*> carried = Make<Bucket>();
    ASSERT_TRUE(girl().PickUp(carried));
    well.DoAction(kPlaceGirlAction);
    ASSERT_EQ(well.Goods.Count(), 1);
    EXPECT_EQ(well.Goods[0].Get(), later.Get());
    EXPECT_EQ(girl().GetLeftHandItem().Get(), waiting.Get());
    EXPECT_EQ(girl().GetRightHandItem().Get(), carried.Get());
    // Both hands full: the good stays.
    well.DoAction(kPlaceGirlAction);
    EXPECT_EQ(well.Goods.Count(), 1);
}

TEST_F(PlaceVisitTest, APlayersClickOnTheWellPlaceSendsTheGirlForTheBucket)
{
    Place& well = place(kPlaceWell);
    well.AddGood(Make<Bucket>());
    // The start sequence opens the clicks.
    homestead->Update(600);
    ASSERT_TRUE(level().Enabled[kGateInput]);
    ASSERT_TRUE(level().Enabled[kGatePlaces]);
    // The level's opening hint waits for a click of its own first.
    hints().CloseHint(hints().CurrentId);
    ASSERT_EQ(hints().CurrentId, -1);
    homestead->Run({TestHomestead::Step::Click(500.0f, 250.0f), TestHomestead::Step::Wait(1),
                    TestHomestead::Step::Click(500.0f, 250.0f)});
    EXPECT_EQ(girl().CountActions(&well), 2);
    // No more trips wait than the place holds buckets.
    homestead->Click(500.0f, 250.0f);
    EXPECT_LE(girl().CountPendingActions(&well), well.Capacity);
    ObjectAction* trip = girl().FindPendingAction(&well);
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(trip->x, 467.0f);
    EXPECT_EQ(trip->y, 291.0f);
    EXPECT_EQ(trip->action, kPlaceGirlAction);
}

} // namespace
