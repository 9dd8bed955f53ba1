// The carried goods on the loaded content set: each good's price under its id in any letter
// case, its icon and its place on the vehicle; the hand animations that pair its pictures with
// its poses; where its status ring goes and what a pay-out starts from; and pictures of the
// goods lying, carried in every pose and with their status ring, compared with golden pictures
// (HM_UPDATE_GOLDEN=1 writes new ones after a deliberate change of the drawing).
#include "animals/CowMilk.h"
#include "engine/animation/Animation.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/effects/ProgressRing.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "game/resources/ResourceBinding.h"
#include "homestead/Coin.h"
#include "homestead/Goods.h"
#include "homestead/PartsCoin.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{

using Testing::TestHomestead;

// The three picture tests at the end of the file look here and differ only in the picture name
// they pass.
const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/homestead/tests/fixtures/golden";
// Besides being the backdrop of the pictures, this is the value a pixel must still have where a
// test claims that nothing was drawn.
constexpr std::uint32_t kGround = Testing::kTestGround;

// One row of the table below, holding what a good is expected to have once it is made. It keeps
// recipes and addresses instead of finished objects, because the table is built before any test
// has a level.
struct GoodCase
{
    const char* name;
    // Returns a bare new object, so the caller must put it into a gc pointer straight away.
    std::function<HandObject*(Level*)> make;
    // The id the price table is read under, in lower case; null for a good without a price.
    const char16_t* priceKey;
    // The address of the image global, not its value. The table is filled at program start, and
    // the test reads through the address later, when the content is loaded; a copied pointer would
    // keep whatever the global held at the start.
    Vesk::Image** icon;
    // Only x varies between goods, -2 for the two wools and -3 for the others; the test expects y
    // to be 0 for every row.
    double cargoX;
};

// Hides the constructor of T behind one common signature, so that goods of different classes fit
// in one table.
template <class T> std::function<HandObject*(Level*)> At(float x, float y)
{
    // The coordinates are captured by value because the lambda outlives this call; references
    // would dangle.
    return [x, y](Level* level) { return new T(level, x, y); };
}

// For goods whose constructor takes the level alone, which in the table are the two wools.
template <class T> std::function<HandObject*(Level*)> AtOrigin()
{
    return [](Level* level) { return new T(level); };
}

// The order of the rows matters: GoodsLyingMatchTheirPicture lays the goods out in this order and
// scales them by index, so a row added, moved or removed also changes that golden picture.
const GoodCase kGoods[] = {
    {"ApplePie", At<ApplePie>(10, 20), u"applepie", &IMAGE_ITEM_APPLEPIE, -3},
    {"Bread", At<Bread>(10, 20), u"bread", &IMAGE_ITEM_BREAD, -3},
    {"BrownWool", AtOrigin<BrownWool>(), u"brownwool", &IMAGE_ITEM_BROWN_WOOL, -2},
    {"Bucket", At<Bucket>(10, 20), nullptr, &IMAGE_ITEM_WATER, -3},
    {"Cheese", At<Cheese>(10, 20), u"cheese", &IMAGE_ITEM_CHEESE, -3},
    {"Clover", At<Clover>(10, 20), nullptr, &IMAGE_ITEM_CLOVER, -3},
    {"CowMilk", At<CowMilk>(10, 20), u"cowmilk", &IMAGE_ITEM_COW_MILK, -3},
    {"GoatMilk", At<GoatMilk>(10, 20), u"goatmilk", &IMAGE_ITEM_MILK, -3},
    {"Grain", At<Grain>(10, 20), nullptr, &IMAGE_ITEM_GRAIN, -3},
    {"Hay", At<Hay>(10, 20), nullptr, &IMAGE_ITEM_HAY, -3},
    {"HoneyPie", At<HoneyPie>(10, 20), u"honeypie", &IMAGE_ITEM_HONEY_PIE, -3},
    {"MelonPie", At<MelonPie>(10, 20), u"melonpie", &IMAGE_ITEM_MELON_PIE, -3},
    {"PeachCurd", At<PeachCurd>(10, 20), u"peachcurd", &IMAGE_ITEM_PEACHCURD, -3},
    {"PearYoughurt", At<PearYoughurt>(10, 20), u"pearyoughurt", &IMAGE_ITEM_PEARYOUGHURT, -3},
    {"PlumPie", At<PlumPie>(10, 20), u"plumpie", &IMAGE_ITEM_PLUMPIE, -3},
    {"PumpkinPie", At<PumpkinPie>(10, 20), u"pumpkinpie", &IMAGE_ITEM_PUMPKINPIE, -3},
    {"Scarf", At<Scarf>(10, 20), u"scarf", &IMAGE_ITEM_SCARF, -3},
    {"SourCream", At<SourCream>(10, 20), u"sourcream", &IMAGE_ITEM_SOUR_CREAM, -3},
    {"Threads", At<Threads>(10, 20), u"threads", &IMAGE_ITEM_THREADS, -3},
    {"Wool", AtOrigin<Wool>(), u"wool", &IMAGE_ITEM_WOOL, -2},
    {"WoolMittens", At<WoolMittens>(10, 20), u"woolmittens", &IMAGE_ITEM_WOOLMITTENS, -3},
};

class GoodsTest : public Testing::HomesteadTest
{
protected:
};

TEST_F(GoodsTest, EachGoodHasItsPriceIconAndCargoOffset)
{
    for (const GoodCase& c : kGoods)
    {
        // Every row runs through the same assertions, so without the trace a failure would not
        // tell which good it belongs to.
        SCOPED_TRACE(c.name);
        gc<HandObject*> good(c.make(&level()));
        EXPECT_EQ(good->ItemImage, *c.icon);
        // Needed beside the comparison above, which would also hold if both pointers were null.
        EXPECT_NE(good->ItemImage, nullptr);
        EXPECT_EQ(good->CargoOffset, FPoint(c.cargoX, 0.0));
        EXPECT_FALSE(good->OnField) << "only eggs and honey spoil";
        // A good without a key must be finished here, since the lookup below would build a String
        // from a null pointer.
        if (c.priceKey == nullptr)
        {
            EXPECT_EQ(good->Price.buy, 0);
            EXPECT_EQ(good->Price.sell, 0) << "a good without a price pays nothing";
            continue;
        }
        // The content's table spells its ids in lower case; the goods ask for theirs as they
        // spell them.
        auto entry = homestead->game().prices.GetTable().find(String(c.priceKey));
        // Fatal because the entry is dereferenced next. It ends the whole test, so the goods after
        // a missing one are not checked in that run.
        ASSERT_NE(entry, homestead->game().prices.GetTable().end());
        EXPECT_EQ(good->Price.buy, entry->second.buy);
        EXPECT_EQ(good->Price.sell, entry->second.sell);
        // The two comparisons above would pass for a table entry of zero; this one demands a real
        // price.
        EXPECT_GT(good->Price.sell, 0);
    }
}

TEST_F(GoodsTest, WoolIsMadeAtTheOriginAndFlourIsAToken)
{
    Wool wool(&level());
    EXPECT_EQ(wool.Position, PointF(0.0f, 0.0f));
    Flour flour(&level());
    EXPECT_EQ(flour.ItemImage, nullptr);
    EXPECT_EQ(flour.Price.sell, 0);
    for (const gc<Animation>& pose : flour.HandAnimations)
        EXPECT_FALSE(pose) << "flour is never carried";
}

TEST_F(GoodsTest, ACoinFiresTheGamesSharedSparkleAndStopsItWhenItGoes)
{
    // Fetched before the coin exists, so that the coin's pointer can be compared with it and the
    // system can still be examined after the coin is gone.
    Ruv::ruvParticleSystem* shared = homestead->game().coinParticles.Get();
    ASSERT_NE(shared, nullptr);
    {
        // The constructor shifts the coin by (4, 1) from the point it is given, so (10, 20)
        // becomes (14, 21). The coin lives in a block of its own so that its destructor runs
        // before the last two checks.
        Coin coin(&level(), 10.0f, 20.0f);
        EXPECT_EQ(coin.Position, PointF(14.0f, 21.0f));
        EXPECT_EQ(coin.ItemImage, IMAGE_ITEM_COIN);
        EXPECT_EQ(coin.Price.sell, 0) << "the vehicle sets what a coin is worth";
        EXPECT_EQ(coin.Sparkle.Get(), shared) << "the game's own sparkle, not a copy";
        EXPECT_TRUE(shared->IsRunning());
        // Fifty steps of 0.01 give the system half a second of its own time before the coin goes.
        for (int i = 0; i < 50; ++i)
            shared->Update(0.01f, false);
    }
    // The closing brace above destroyed the coin. Its end must both stop the system and clear the
    // particles, as the next coin uses the same system.
    EXPECT_FALSE(shared->IsRunning());
    EXPECT_EQ(shared->GetParticlesAlive(), 0);
}

TEST_F(GoodsTest, HandAnimationsPairEachViewWithItsPose)
{
    Bread bread(&level(), 0.0f, 0.0f);
    // Bread looks the same in either hand: the right set repeats the left pictures.
    EXPECT_EQ(bread.HandSprites[kHandSpritesPerHand + kHandSpriteFront], IMAGE_L_BREAD_FRONT);
    // The offsets in the order of the poses, with the second hand's set following the first. They
    // are whole numbers, so comparing them for exact equality is sound.
    const FPoint expected[kHandAnimations] = {{-14, 44}, {6, 43},  {24, 44},  {28, 43},  {28, 45}, {20, 43},
                                              {23, 44},  {26, 38}, {-14, 43}, {-10, 43}, {9, 34},  {20, 43}};
    for (int i = 0; i < kHandAnimations; ++i)
    {
        // Fatal, because the next lines dereference the animation.
        ASSERT_TRUE(bread.HandAnimations[i]) << i;
        EXPECT_EQ(bread.HandAnimations[i]->x, expected[i].x) << i;
        EXPECT_EQ(bread.HandAnimations[i]->y, expected[i].y) << i;
    }
    // The front picture serves walking and standing, at two offsets, in either hand.
    for (int first : {static_cast<int>(kHandFrontWalking), kHandAnimationsPerHand + kHandFrontWalking})
    {
        // The standing pose directly follows the walking one, so first + 1 reaches it in either
        // hand's set.
        const Animation& walking = *bread.HandAnimations[first];
        const Animation& standing = *bread.HandAnimations[first + 1];
        // The images are compared by pointer: both poses must share one image object, while the x
        // offsets must differ. Offsets copied from one pose to the other would pass the first
        // check and fail the second.
        EXPECT_EQ(walking.data->image.Get(), standing.data->image.Get()) << first;
        EXPECT_NE(walking.x, standing.x) << first;
    }

    // The grain's front-left pictures belong to the other hand.
    Grain grain(&level(), 0.0f, 0.0f);
    EXPECT_EQ(grain.HandSprites[kHandSpriteFrontLeft], IMAGE_R_GRAIN_FRONTLEFT);
    // The second hand's pictures start at kHandSpritesPerHand, so this is the same view in the
    // other set, and the two pictures are exchanged.
    EXPECT_EQ(grain.HandSprites[kHandSpritesPerHand + kHandSpriteFrontLeft], IMAGE_L_GRAIN_FRONTLEFT);
    // The back view keeps its own hand's picture, so the exchange does not extend to it.
    EXPECT_EQ(grain.HandSprites[kHandSpriteBack], IMAGE_L_GRAIN_BACK);

    // A second Setup replaces the animations with new ones.
    Animation* before = bread.HandAnimations[0].Get();
    // Changing the offset leaves the existing animation alone; Setup has to run again to carry it
    // over.
    bread.HandOffsets[0] = FPoint(1.0, 2.0);
    bread.Setup();
    // Only the old address is compared. The old animation must not be dereferenced here, as Setup
    // has replaced it.
    EXPECT_NE(bread.HandAnimations[0].Get(), before);
    EXPECT_EQ(bread.HandAnimations[0]->x, 1.0f);
}

// Each coordinate is decided on its own. The bread lies at (200, 300) and its own starting point
// is 17 further along both axes, so (-1000, 50) gives (217, 50): x is replaced and y is kept.
TEST_F(GoodsTest, ThePayOutStartsFromTheGoodWhereACoordinateIsBelowMinus100)
{
    Bread bread(&level(), 200.0f, 300.0f);
    struct Case
    {
        float x, y;
        FPoint from;
    };
    const Case cases[] = {
        {-1000.0f, 50.0f, {217.0, 50.0}},
        {50.0f, -1000.0f, {50.0, 317.0}},
        {-1000.0f, -1000.0f, {217.0, 317.0}},
        // Only values below -100 stand for the good's own place.
        {-100.0f, -100.0f, {-100.0, -100.0}},
        {400.0f, 20.0f, {400.0, 20.0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bread.PayOutOrigin(c.x, c.y), c.from) << c.x << ", " << c.y;
}

TEST_F(GoodsTest, AGoodWithoutASellPriceStartsNoTrail)
{
    Bucket bucket(&level(), 200.0f, 300.0f);
    // Compared with a count taken beforehand, so the test does not depend on the level starting
    // without effects.
    const int effects = level().Effects.Count();
    // Both coordinates ask for the good's own place, so the missing price is what holds the trail
    // back, not an unusual target.
    bucket.PayOut(-1000.0f, -1000.0f);
    EXPECT_EQ(level().Effects.Count(), effects);
}

TEST_F(GoodsTest, TheRingShowsAndRegistersOnlyWhileTheGoodLiesOnTheField)
{
    Cheese cheese(&level(), 100.0f, 100.0f);
    // Set by hand so that the expected ring position can be worked out: the middle of the upper
    // edge is x = 100 + 30 / 2 = 115, y = 100.
    cheese.Bounds = FRect(100.0, 100.0, 30.0, 20.0);
    std::vector<std::uint32_t> none =
        homestead->Draw(0, 0, 200, 200, kGround, [&](Graphics& g) { cheese.DrawImage(&g); });
    EXPECT_EQ(cheese.ClickRing(), nullptr);
    // The fatal check stops at the first wrong pixel; otherwise a drawn ring would report a
    // failure for each of its pixels.
    for (std::uint32_t pixel : none)
        ASSERT_EQ(pixel, kGround) << "a good in a hand draws no ring";

    // From here on the same cheese lies on the field; this flag is the only thing that changes
    // between the two halves of the test.
    cheese.OnField = true;
    FPoint at;
    cheese.GetIconPosition(&at);
    const double ringWidth = cheese.StatusRing->rect.width;
    const double ringHeight = cheese.StatusRing->rect.height;
    // The ring is centred over the good with its lower edge 10 pixels above the bounds. A ring of
    // 20 by 20, for instance, would stand at (105, 70).
    EXPECT_EQ(at, FPoint(115.0 - ringWidth / 2, 100.0 - ringHeight - 10.0));
    const ProgressRing* ring = cheese.ClickRing();
    ASSERT_NE(ring, nullptr);
    // The ring handed out must already stand at the icon position, with its size unchanged.
    EXPECT_EQ(ring->rect, FRect(at.x, at.y, ringWidth, ringHeight));
}

TEST_F(GoodsTest, GoodsLyingMatchTheirPicture)
{
    // Every good's icon in a row, the last two at the production buildings' scale.
    std::vector<gc<HandObject*>> goods;
    float x = 2.0f;
    for (const GoodCase& c : kGoods)
    {
        gc<HandObject*> good(c.make(&level()));
        // Replaces the place the factory gave, (10, 20) or the origin, which would otherwise stack
        // the goods on top of each other.
        good->SetPosition(FPoint(x, 2.0));
        x += 20.0f;
        goods.push_back(good);
    }
    // Indexes into kGoods: 1 is the bread and 4 the cheese.
    goods[1]->SetScale(0.75f);
    goods[4]->SetScale(0.75f);
    // With 21 goods this gives 2 + 420 + 22 = 444 pixels. The last good starts at 402, so it has
    // 42 pixels up to the edge.
    const int width = 2 + 20 * static_cast<int>(goods.size()) + 22;
    std::vector<std::uint32_t> picture = homestead->Draw(0, 0, width, 44, kGround, [&](Graphics& g) {
        for (gc<HandObject*>& good : goods)
            good->Draw(&g);
    });
    Testing::ExpectGolden(kGoldenFolder, "goods-lying", width, 44, picture);
}

TEST_F(GoodsTest, EachCarriedPoseMatchesItsPicture)
{
    // The twelve poses of three goods side by side, each from the corner of a carrier's bounds.
    const std::function<HandObject*(Level*)> makers[] = {At<Bread>(0, 0), AtOrigin<Wool>(),
                                                         At<CowMilk>(0, 0)};
    // The cell sizes are part of the golden picture: changing either one moves every pose and
    // calls for a new picture.
    constexpr int kCell = 64;
    constexpr int kRow = 100;
    std::vector<std::uint32_t> picture =
        homestead->Draw(0, 0, kCell * kHandAnimations, kRow * 3, kGround, [&](Graphics& g) {
            for (int row = 0; row < 3; ++row)
            {
                gc<HandObject*> good(makers[row](&level()));
                // The corner is 24 pixels into the cell and 30 above its row, which makes room for
                // offsets on both sides. Bread's first offset (-14, 44) added to the corner (24,
                // -30) gives (10, 14), inside the first cell.
                for (int pose = 0; pose < kHandAnimations; ++pose)
                    good->HandAnimations[pose]->Draw(g, static_cast<float>(pose * kCell + 24),
                                                     static_cast<float>(row * kRow - 30), false);
            }
        });
    Testing::ExpectGolden(kGoldenFolder, "goods-carried", kCell * kHandAnimations, kRow * 3, picture);
}

TEST_F(GoodsTest, AGoodsStatusRingMatchesItsPicture)
{
    Cheese cheese(&level(), 20.0f, 70.0f);
    // The ring is placed from Bounds, not from the position passed to the constructor, so both are
    // set to match. The top at 70 leaves room above for the ring and its gap of 10 pixels.
    cheese.Bounds = FRect(20.0, 70.0, 40.0, 30.0);
    cheese.OnField = true;
    // This cheese shows a ring that has advanced, while the second one keeps its fresh ring and is
    // marked as hovered, so one picture covers both looks.
    cheese.StatusRing->angle = 2.0f;
    cheese.StatusRing->Update(true);
    Cheese hovered(&level(), 90.0f, 70.0f);
    hovered.Bounds = FRect(90.0, 70.0, 40.0, 30.0);
    hovered.OnField = true;
    hovered.Hovered = true;
    std::vector<std::uint32_t> picture = homestead->Draw(0, 0, 150, 110, kGround, [&](Graphics& g) {
        cheese.Draw(&g);
        hovered.Draw(&g);
    });
    Testing::ExpectGolden(kGoldenFolder, "good-status-ring", 150, 110, picture);
}

} // namespace
