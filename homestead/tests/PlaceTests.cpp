// The storage places on a homestead set up from a level file: the seven spots with their
// pictures, capacities, work points and the goods each takes; goods added and inserted; the
// bread's hint; the status ring over a delivery spot holding a product, clickable, and gone
// once the day's goods have been paid out; the places drawn full, against a golden picture
// (HM_UPDATE_GOLDEN=1 writes a new one after a deliberate change of the drawing).
#include "engine/effects/ProgressRing.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/HintManager.h"
#include "homestead/Goods.h"
#include "homestead/Place.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

using Testing::TestHomestead;

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/homestead/tests/fixtures/golden";
constexpr std::uint32_t kGround = Testing::kTestGround;

class PlaceTest : public Testing::BakeryHomesteadTest
{
protected:
    // The reference is good only until the next Setup, which replaces the places. Fetch it again
    // after a restart.
    Place& place(int index) { return *level().Places[index]; }
};

TEST_F(PlaceTest, TheSetUpMakesTheSevenPlacesAtTheirSpots)
{
    struct Spot
    {
        int index;
        FRect bounds;
        // Holds the address of the global picture pointer, so the picture itself is looked up only
        // when the case is checked.
        Vesk::Image** picture;
        int capacity;
        // The point the girl walks to. Her trip to the bakery place ends at this same (195, 150).
        FPoint work;
        // The walk-graph node that goes with the work point, or -1 for a place that has none. In
        // the table only the three places that show a status have one.
        int node;
        bool status;
    };
    // The well place is made for two buckets; the plain well of this homestead (no well bought)
    // holds one.
    const Spot spots[] = {
        {kPlaceWell, {467, 231, 71, 44}, &IMAGE_PLACE_WELL, 1, {467, 291}, -1, false},
        {kPlaceGrain, {262, 231, 71, 44}, &IMAGE_PLACE_GRAIN, 1, {333, 284}, -1, false},
        {kPlaceClover, {330, 209, 71, 44}, &IMAGE_PLACE_CLOVER, 1, {399, 270}, -1, false},
        {kPlaceHay, {402, 209, 71, 44}, &IMAGE_PLACE_HAY, 1, {434, 267}, -1, false},
        {kPlaceBakery, {159, 99, 71, 44}, &IMAGE_BUILDING_BAKERY_PLACE, 1, {195, 150}, 1, true},
        {kPlaceCheese, {400, 85, 71, 44}, &IMAGE_BUILDING_CHEESE_PLACE, 1, {437, 136}, 3, true},
        {kPlaceCloth, {637, 115, 71, 44}, &IMAGE_BUILDING_THREADS_PLACE, 1, {674, 185}, 5, true},
    };
    for (const Spot& s : spots)
    {
        SCOPED_TRACE(s.index);
        ASSERT_TRUE(level().Places[s.index]);
        Place& p = place(s.index);
        EXPECT_EQ(p.Bounds, s.bounds);
        EXPECT_EQ(p.Picture, *s.picture);
        // Without this check, a picture that failed to load would pass the comparison above as
        // null against null.
        EXPECT_NE(p.Picture, nullptr);
        EXPECT_EQ(p.Capacity, s.capacity);
        EXPECT_EQ(p.WorkPoint, s.work);
        EXPECT_EQ(p.WaypointNode, s.node);
        EXPECT_EQ(p.ShowsStatus, s.status);
        EXPECT_EQ(p.Goods.Count(), 0);
    }
    // A restart makes them anew.
    Place* before = level().Places[kPlaceBakery].Get();
    // The old pointer is only compared afterwards, never followed, since the place it named may be
    // gone.
    level().Setup(false);
    EXPECT_NE(level().Places[kPlaceBakery].Get(), before);
}

TEST_F(PlaceTest, EachPlaceTakesOnlyItsOwnGoods)
{
    using Maker = std::function<HandObject*()>;
    Level* l = &level();
    const std::pair<const char*, Maker> goods[] = {
        {"Bucket", [l] { return new Bucket(l, 0, 0); }},
        {"Grain", [l] { return new Grain(l, 0, 0); }},
        {"Clover", [l] { return new Clover(l, 0, 0); }},
        {"Hay", [l] { return new Hay(l, 0, 0); }},
        {"Bread", [l] { return new Bread(l, 0, 0); }},
        {"PumpkinPie", [l] { return new PumpkinPie(l, 0, 0); }},
        {"HoneyPie", [l] { return new HoneyPie(l, 0, 0); }},
        {"ApplePie", [l] { return new ApplePie(l, 0, 0); }},
        {"MelonPie", [l] { return new MelonPie(l, 0, 0); }},
        {"PlumPie", [l] { return new PlumPie(l, 0, 0); }},
        {"Cheese", [l] { return new Cheese(l, 0, 0); }},
        {"PeachCurd", [l] { return new PeachCurd(l, 0, 0); }},
        {"PearYoughurt", [l] { return new PearYoughurt(l, 0, 0); }},
        {"SourCream", [l] { return new SourCream(l, 0, 0); }},
        {"Scarf", [l] { return new Scarf(l, 0, 0); }},
        {"WoolMittens", [l] { return new WoolMittens(l, 0, 0); }},
        {"Threads", [l] { return new Threads(l, 0, 0); }},
        {"Wool", [l] { return new Wool(l); }},
        {"GoatMilk", [l] { return new GoatMilk(l, 0, 0); }},
    };
    // Which place takes each good of the list above (-1 none).
    const int takenBy[] = {kPlaceWell,
                           kPlaceGrain,
                           kPlaceClover,
                           kPlaceHay,
                           kPlaceBakery,
                           kPlaceBakery,
                           kPlaceBakery,
                           kPlaceBakery,
                           kPlaceBakery,
                           kPlaceBakery,
                           kPlaceCheese,
                           kPlaceCheese,
                           kPlaceCheese,
                           kPlaceCheese,
                           kPlaceCloth,
                           kPlaceCloth,
                           kPlaceCloth,
                           -1,
                           -1};
    // The two lists are matched by position, so a new good needs its entry in takenBy at the same
    // index. Nothing here checks that their lengths agree.
    for (std::size_t i = 0; i < std::size(goods); ++i)
    {
        gc<HandObject*> good(goods[i].second());
        // Each good is offered to all seven places, so being refused is tested as much as being
        // taken. Bread, at position 4, must be accepted by the bakery place and by no other. No
        // index equals -1, so wool and goat milk must be refused everywhere.
        for (int index = 0; index < kDeliveryPlaces; ++index)
            EXPECT_EQ(place(index).Accepts(good), index == takenBy[i])
                << goods[i].first << " at place " << index;
    }
    // A handle that holds nothing must be refused as well, without the place looking into it.
    for (int index = 0; index < kDeliveryPlaces; ++index)
        EXPECT_FALSE(place(index).Accepts(gc<HandObject*>())) << "an empty hand, place " << index;
}

// Two additions give first, second; inserting at 0 then moves both back and gives third, first,
// second. The well place has a capacity of 1 here, so neither call enforces it. Code that must
// respect the capacity has to check it before adding.
TEST_F(PlaceTest, GoodsAreAddedBehindAndInsertedInFront)
{
    Place& well = place(kPlaceWell);
    gc<LiveObject*> first(new Bucket(&level(), 0, 0));
    gc<LiveObject*> second(new Bucket(&level(), 0, 0));
    gc<LiveObject*> third(new Bucket(&level(), 0, 0));
    well.AddGood(first);
    well.AddGood(second);
    well.InsertGood(0, third);
    ASSERT_EQ(well.Goods.Count(), 3) << "the program's own goods know no capacity";
    EXPECT_EQ(well.Goods[0], third);
    EXPECT_EQ(well.Goods[1], first);
    EXPECT_EQ(well.Goods[2], second);
}

TEST_F(PlaceTest, BreadOnTheBakeryPlaceShowsItsHintAndTheRing)
{
    HintManager& hints = *homestead->game().hints;
    Place& bakery = place(kPlaceBakery);
    EXPECT_EQ(bakery.ClickRing(), nullptr) << "an empty place shows no ring";

    // Adding the good raises the hint by itself: no update runs between this call and the check.
    bakery.AddGood(gc<LiveObject*>(new Bread(&level(), 170, 100)));
    EXPECT_EQ(hints.CurrentId, 1340);
    const ProgressRing* ring = bakery.ClickRing();
    // The checks below read through the pointer, so the test has to stop here if there is no ring.
    ASSERT_NE(ring, nullptr);
    // The size is read from the ring itself, so the expected spot follows if its picture changes
    // size.
    const double w = bakery.StatusRing->rect.width;
    const double h = bakery.StatusRing->rect.height;
    // The ring is centred over the place and ends 10 above its top edge. The place starts at x 159
    // and is 71 wide, so its middle is 194.5. A ring of 40 by 30 would lie at x 174.5 and y 59.
    EXPECT_EQ(ring->rect, FRect(159 + 35.5 - w / 2, 99 - h - 10, w, h));
    EXPECT_EQ(ring->angle, 0.0f) << "the place's ring never runs";

    // A spot that shows no status never shows the ring.
    Place& grain = place(kPlaceGrain);
    grain.AddGood(gc<LiveObject*>(new Grain(&level(), 270, 240)));
    EXPECT_EQ(grain.ClickRing(), nullptr);
}

TEST_F(PlaceTest, AfterTheDaysPayOutOnlyThePicturesAreDrawn)
{
    Place& bakery = place(kPlaceBakery);
    bakery.AddGood(gc<LiveObject*>(new Bread(&level(), 170, 100)));
    // Draws the same cut-out each time and runs no update, so two pictures can differ only through
    // the goods and the flag changed between them.
    auto draw = [&] {
        return homestead->Draw(140, 40, 110, 110, kGround,
                               [&](Graphics& g) { bakery.DrawStatusWithExtra(&g); });
    };
    std::vector<std::uint32_t> full = draw();
    level().EndPayOutDone = true;
    std::vector<std::uint32_t> paid = draw();
    // The bread is still on the place at this point, so it is the flag that takes the ring away,
    // not an empty list.
    EXPECT_EQ(bakery.ClickRing(), nullptr);
    EXPECT_NE(full, paid);
    // The goods are cleared and the flag is put back, so the last picture comes from a place that
    // is really empty. It must equal the paid picture pixel for pixel.
    bakery.Goods.Clear();
    level().EndPayOutDone = false;
    EXPECT_EQ(draw(), paid) << "the picture alone is what an empty place shows";
}

TEST_F(PlaceTest, TheDaysPayOutCountsAndPaysTheGoodsWaitingOnThePlaces)
{
    level().Eggs.Clear();
    level().Honeys.Clear();
    // Takes in whatever else the level counts, so the checks below look only at what the three
    // goods add.
    const int before = level().PayOutCarriedItems(false);
    place(kPlaceBakery).AddGood(gc<LiveObject*>(new Bread(&level(), 170, 100)));
    place(kPlaceWell).AddGood(gc<LiveObject*>(new Bucket(&level(), 474, 214)));
    place(kPlaceCloth).AddGood(gc<LiveObject*>(new Scarf(&level(), 656, 120)));
    // The bucket is counted although it has no price, which is why three goods are added here but
    // only two trails appear below.
    EXPECT_EQ(level().PayOutCarriedItems(false), before + 3);
    // Read just before the paying call, so only the trails started by that call are measured.
    const int effects = level().Effects.Count();
    EXPECT_EQ(level().PayOutCarriedItems(true), before + 3);
    // The bucket has no price: two trails, and the goods stay where they are.
    EXPECT_EQ(level().Effects.Count(), effects + 2);
    // Paying out does not empty the places. Hiding the goods afterwards is the work of
    // EndPayOutDone, as the test before this one shows.
    EXPECT_EQ(place(kPlaceBakery).Goods.Count(), 1);
}

TEST_F(PlaceTest, FullPlacesMatchTheirPicture)
{
    Level* l = &level();
    place(kPlaceWell).AddGood(gc<LiveObject*>(new Bucket(l, 474, 214)));
    // A second bucket goes onto a place with a capacity of 1. AddGood lets it through, so the
    // picture shows both of the well's points in use.
    place(kPlaceWell).AddGood(gc<LiveObject*>(new Bucket(l, 499, 222)));
    place(kPlaceGrain).AddGood(gc<LiveObject*>(new Grain(l, 280, 236)));
    place(kPlaceClover).AddGood(gc<LiveObject*>(new Clover(l, 348, 214)));
    place(kPlaceHay).AddGood(gc<LiveObject*>(new Hay(l, 420, 214)));
    gc<HandObject*> bread(new Bread(l, 178, 104));
    // The bread is drawn at three quarters of its size, and the golden picture holds it that way.
    bread->SetScale(0.75f);
    place(kPlaceBakery).AddGood(bread);
    place(kPlaceCheese).AddGood(gc<LiveObject*>(new Cheese(l, 419, 90)));
    place(kPlaceCloth).AddGood(gc<LiveObject*>(new Scarf(l, 656, 120)));
    // One place is hovered so that the picture covers this state too. The others show the plain
    // one.
    place(kPlaceCheese).Hovered = true;
    // The well's and hay's goods are drawn in the sorted pass, the others with their place.
    std::vector<std::uint32_t> picture = homestead->Draw(150, 30, 560, 250, kGround, [&](Graphics& g) {
        for (int index = 0; index < kDeliveryPlaces; ++index)
        {
            // These two get false in DrawStatus and a Draw of their own after it. The other five
            // draw their goods through DrawStatus alone, so no place goes through both ways.
            bool sorted = index == kPlaceWell || index == kPlaceHay;
            place(index).DrawStatus(&g, !sorted);
            if (sorted)
                place(index).Draw(&g);
        }
    });
    // The width and height must be the ones passed to Draw above. Moving a good, changing the
    // cut-out or drawing the places in another order can change the picture and call for a new
    // golden one.
    Testing::ExpectGolden(kGoldenFolder, "places-full", 560, 250, picture);
}

} // namespace
