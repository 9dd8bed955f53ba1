// The second keeper on the loaded content set: where she starts, her walk over the graph
// between the buildings, the jobs she queues and drops, her carrying animations, a whole
// production cycle against stand-in buildings and places that answer her as the production
// buildings do, and her picture carrying bread (HM_UPDATE_GOLDEN=1 writes new goldens after a
// deliberate change of the drawing). Her updates are driven one by one.
#include "engine/animation/Animation.h"
#include "engine/render/tests/support/RenderFixtures.h"
#include "gameplay/Girl.h"
#include "gameplay/HandObject.h"
#include "gameplay/Marta.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/Goods.h"
#include "homestead/Place.h"
#include "testing/game/TestHomestead.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Testing::ExpectGolden;
using Testing::TestHomestead;

const std::string kGoldenFolder = std::string(HM_SOURCE_DIR) + "/gameplay/tests/fixtures/golden";
// The ground her pictures are drawn over. The start test takes a pixel still equal to it as
// untouched by her drawing.
constexpr std::uint32_t kGround = 0xFF7A9A50;
// The most updates RunUntil makes by default, so that a keeper who never arrives fails a test
// instead of hanging it.
constexpr int kPatience = 20000;

// Who was asked what, in order.
using Log = std::vector<std::pair<const LiveObject*, int>>;

// Answers Marta as a production building does: her arrival (2) starts the production and keeps
// her inside; 3 takes the flour; 4 takes her back in, a product still in her hands into the
// stock; 5 hands her a product from the stock.
class StandInBuilding : public LiveObject
{
public:
    // The keeper and the log are kept as references, so both must be there whenever the building
    // is asked. The product function is called anew for each product, which makes every one a
    // separate object.
    StandInBuilding(Level* level, Marta& keeper, Log& log, std::function<gc<HandObject*>()> product)
        : LiveObject(level, 0.0f, 0.0f), marta(keeper), asked(log), make(std::move(product))
    {
    }
    int DoAction(int action) override
    {
        // Logged before the switch, so an action without a case shows up too. The tests use 9 for
        // that: it leaves a trace in the log and changes nothing else.
        asked.emplace_back(this, action);
        switch (action)
        {
        // Runs while she is being updated, with the job that brought her here still at the head of
        // her queue. For the windmill the trip therefore lands behind that job and in front of
        // later ones.
        case kMartaStart:
            marta.StartWalkEmpty();
            marta.QueueBuildingTrip(true, this);
            break;
        case kMartaFlour:
            // Counts the flour but does not empty her hands, which is why the return below has to
            // tell flour from a product.
            ++flourTaken;
            break;
        case kMartaReturn:
            marta.StartWalkEmpty();
            // StartWalkEmpty leaves the item in her hands, so it can still be looked at here.
            // Bread adds one to the stock; flour and empty hands add nothing.
            if (marta.GetCarriedItem() && !dynamic_cast<Flour*>(marta.GetCarriedItem().Get()))
                ++stock;
            break;
        case kMartaCollect:
            marta.StartWalkEmpty();
            marta.SetCarriedItem(make());
            --stock;
            break;
        default:
            break;
        }
        return -1;
    }
    // The production is complete: she comes out with the product.
    void Complete()
    {
        // Called by the tests between updates, once she has been inside. The item is in her hands
        // before the trip is queued. From the cheese building the trip is two jobs, kMartaStart at
        // its place and kMartaReturn at the building; from the windmill it adds none.
        marta.InsideBuilding = false;
        marta.SetCarriedItem(make());
        marta.QueueBuildingTrip(false, this);
    }
    Marta& marta;
    Log& asked;
    std::function<gc<HandObject*>()> make;
    int stock = 0;
    int flourTaken = 0;
};

// Takes her product when it holds none.
class StandInPlace : public LiveObject
{
public:
    StandInPlace(Level* level, Marta& keeper, Log& log)
        : LiveObject(level, 0.0f, 0.0f), marta(keeper), asked(log)
    {
    }
    int DoAction(int action) override
    {
        asked.emplace_back(this, action);
        // When a good already lies here she is left holding hers, and the return queued behind
        // this job brings it back to the building.
        if (action == kMartaStart && goods.empty())
        {
            // Empty hands must not put an empty item into goods, since that would count as a good
            // and make the place look full.
            if (marta.GetCarriedItem())
                goods.push_back(marta.GetCarriedItem());
            marta.SetCarriedItem(gc<HandObject*>());
        }
        return -1;
    }
    Marta& marta;
    Log& asked;
    std::vector<gc<HandObject*>> goods;
    // Read by the PlaceHasRoom function set up in the fixture. DoAction does not look at it but
    // goes by whether goods is empty.
    int capacity = 1;
};

class MartaTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // A failure here leaves SetUp at once and skips the test body, but TearDown still runs,
        // with homestead empty.
        ASSERT_TRUE(TestHomestead::CanStart()) << "the content set is made by scripts/build-content.sh";
        homestead = std::make_unique<TestHomestead>();
        level().Marta = gc<Marta*>(new Marta(&level()));
        for (int i = 0; i < kMartaBuildings; ++i)
        {
            // Holds i by value, since it is called long after the loop has ended. Every building
            // but the windmill makes bread, the cheese building included, so the tests expect the
            // bread animation there.
            auto product = [this, i]() -> gc<HandObject*> {
                if (i == kMartaWindmill)
                    return gc<HandObject*>(new Flour(&level()));
                return gc<HandObject*>(new Bread(&level(), 0.0f, 0.0f));
            };
            buildings.push_back(std::make_unique<StandInBuilding>(&level(), marta(), asked, product));
            marta().Stops[i].Building = buildings.back().get();
            // The windmill gets no place, so places is one shorter than buildings.
            if (i == kMartaWindmill)
                continue;
            places.push_back(std::make_unique<StandInPlace>(&level(), marta(), asked));
            StandInPlace* place = places.back().get();
            marta().Stops[i].Place = place;
            // Captures the pointer to the place, not its position in the vector: the place itself
            // stays where it is when places grows.
            marta().Stops[i].PlaceHasRoom = [place] {
                return static_cast<int>(place->goods.size()) < place->capacity;
            };
        }
    }
    void TearDown() override
    {
        // Her reference is given up while the level that holds it still exists. The check covers a
        // SetUp that stopped before homestead was made.
        if (homestead)
            level().Marta.Release();
        homestead.reset();
    }

    Level& level() { return homestead->level(); }
    Marta& marta() { return *level().Marta; }
    StandInBuilding& building(int i) { return *buildings[static_cast<std::size_t>(i)]; }
    // The shift by one relies on the windmill being stop 0. It must not be called for the
    // windmill, whose index would fall outside the vector.
    StandInPlace& placeOf(int i) { return *places[static_cast<std::size_t>(i - 1)]; }

    // The condition is checked before each update and once more after the last. One that already
    // holds costs no update; with a limit of 1 the order is check, update, check.
    bool RunUntil(const std::function<bool()>& done, int limit = kPatience)
    {
        for (int i = 0; i < limit; ++i)
        {
            if (done())
                return true;
            marta().Update();
        }
        return done();
    }
    // The graph nodes she stands on, in order, until the condition holds.
    std::vector<int> NodesPassed(const std::function<bool()>& done)
    {
        std::vector<int> nodes;
        // The condition doubles as an observer: it notes her position before the first update and
        // after each one, and only then asks whether to stop. So both the node she starts on and
        // the one where the job is asked are recorded. Running out of patience is not reported
        // here; the caller sees it in the nodes or the log.
        RunUntil([&] {
            for (int n = 0; n < marta().Graph.Nodes.Count(); ++n)
            {
                const FPoint& p = marta().Graph.Nodes[n];
                // Compares exactly, so a node counts only when she lands right on it, not when she
                // passes close by. Looking at the last entry keeps a node from being listed again
                // for each update she spends on it, while a later return to it would be listed.
                if (marta().Position == PointF(static_cast<float>(p.x), static_cast<float>(p.y)) &&
                    (nodes.empty() || nodes.back() != n))
                    nodes.push_back(n);
            }
            return done();
        });
        return nodes;
    }
    void StandAt(float x, float y) { marta().SetPosition(FPoint(x, y)); }

    std::unique_ptr<TestHomestead> homestead;
    // Declared before buildings and places, which hold references to it. Members are destroyed in
    // reverse order, so the log outlives them.
    Log asked;
    std::vector<std::unique_ptr<StandInBuilding>> buildings;
    std::vector<std::unique_ptr<StandInPlace>> places;
};

TEST_F(MartaTest, StartsUnseenAtTheBakerysDoor)
{
    const FPoint door = marta().Stops[kMartaBakery].Door;
    EXPECT_EQ(marta().Position, PointF(static_cast<float>(door.x), static_cast<float>(door.y)));
    EXPECT_TRUE(marta().InsideBuilding);
    EXPECT_EQ(marta().Current, marta().WalkAnimation);
    EXPECT_EQ(marta().IdleAnimation, marta().WalkAnimation);
    EXPECT_FALSE(marta().IdleSitEnabled);
    EXPECT_FALSE(marta().BootsDust);
    EXPECT_TRUE(marta().InvertMirror);
    EXPECT_FLOAT_EQ(marta().Step, 1.0f);
    EXPECT_EQ(marta().Graph.Nodes.Count(), kMartaNodes);
    // One edge fewer than nodes, as in a single chain without loops.
    EXPECT_EQ(marta().Graph.Edges.Count(), kMartaNodes - 1);
    for (int i = 0; i < 300; ++i)
        marta().Update();
    EXPECT_TRUE(marta().InsideBuilding) << "nothing to do: she stays in";
    EXPECT_EQ(marta().Actions.Count(), 0) << "she never goes to sit";
    // The 100 by 120 picture has her door point 50 across and 110 down, so it covers the spot
    // where she would be seen standing.
    auto picture = homestead->Draw(static_cast<int>(door.x) - 50, static_cast<int>(door.y) - 110, 100, 120,
                                   kGround, [&](Graphics& g) { marta().Draw(&g); });
    // A fatal check, so that one wrong pixel ends the test instead of reporting up to 12000 of
    // them.
    for (std::uint32_t pixel : picture)
        ASSERT_EQ(pixel, kGround) << "she is not drawn while inside";
}

TEST_F(MartaTest, SheWalksTheGraphNodeByNode)
{
    // The nodes are those she stands on exactly. In the second case she starts between two nodes,
    // so the list opens with 2, the first she reaches. The bakery's door is node 2, so the last
    // case ends there and not at 0.
    const struct
    {
        const char* name;
        FPoint from;
        int goal;
        std::vector<int> nodes;
    } cases[] = {
        {"windmill to cloth", marta().Graph.Nodes[0], kMartaCloth, {0, 1, 2, 3, 4, 5, 6}},
        {"between 2 and 3 to the windmill",
         FPoint((marta().Graph.Nodes[2].x + marta().Graph.Nodes[3].x) / 2 - 20,
                (marta().Graph.Nodes[2].y + marta().Graph.Nodes[3].y) / 2),
         kMartaWindmill,
         {2, 1, 0}},
        {"cloth to bakery", marta().Graph.Nodes[6], kMartaBakery, {6, 5, 4, 3, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        StandAt(static_cast<float>(c.from.x), static_cast<float>(c.from.y));
        // The log and the queue are emptied for each case, because the walk is taken as finished
        // as soon as the log holds anything.
        asked.clear();
        marta().Actions.Clear();
        const MartaStop& goal = marta().Stops[c.goal];
        marta().AddAction(goal.Building, 9, static_cast<float>(goal.Door.x), static_cast<float>(goal.Door.y));
        std::vector<int> nodes = NodesPassed([&] { return !asked.empty(); });
        EXPECT_EQ(nodes, c.nodes);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], std::make_pair(static_cast<const LiveObject*>(goal.Building), 9));
        EXPECT_FALSE(marta().InsideBuilding) << "she came out as she set off";
        // The walk stops in the update that asks the job. Her path is checked after one more.
        marta().Update();
        EXPECT_EQ(marta().Path.Count(), 0);
    }
}

// The two halves mark when WalkTo may replace a path. Placed at a new spot with node 6 left over,
// she gets a new path ending at node 0. Once an update has set her off, a call for node 6 changes
// nothing, although the goal differs.
TEST_F(MartaTest, APathLeftOverFromElsewhereDoesNotHoldHerStill)
{
    const FPoint& n6 = marta().Graph.Nodes[6];
    marta().Path.Add(n6);
    StandAt(200.0f, 150.0f);
    marta().WalkTo(0, 0.0f, 0.0f);
    // Has to be fatal, since the lines below index the last entry and an empty path has none.
    ASSERT_GT(marta().Path.Count(), 0);
    EXPECT_NE(marta().Path[marta().Path.Count() - 1], n6);
    EXPECT_EQ(marta().Path[marta().Path.Count() - 1], marta().Graph.Nodes[0]);
    // On her way, a second call leaves her path alone.
    const int before = marta().Path.Count();
    marta().Update();
    marta().WalkTo(6, 0.0f, 0.0f);
    EXPECT_EQ(marta().Path.Count(), before);
}

TEST_F(MartaTest, TheNearestEdgeAndTheStartNode)
{
    // On node 1 both of its edges are at distance 0: the earlier one is taken.
    const FPoint& n1 = marta().Graph.Nodes[1];
    StandAt(static_cast<float>(n1.x), static_cast<float>(n1.y));
    // Edge 0 joins nodes 0 and 1, edge 1 joins nodes 1 and 2, so she is on both. The result
    // depends on the order of the edges, and reordering them would change it.
    EXPECT_EQ(marta().FindNearestEdge(), 0);
    // On node 0 the edge's two ends cost the same to node 6: the path starts at its To node.
    const FPoint& n0 = marta().Graph.Nodes[0];
    StandAt(static_cast<float>(n0.x), static_cast<float>(n0.y));
    marta().WalkTo(6, 0.0f, 0.0f);
    ASSERT_GT(marta().Path.Count(), 0);
    // Starting at node 0 costs nothing to reach it and then the whole way. Starting at node 1
    // costs the first edge and then the rest, which is the same sum.
    EXPECT_EQ(marta().Path[0], marta().Graph.Nodes[1]);
    // Nodes 1 to 6; node 0, where she already stands, is left out.
    EXPECT_EQ(marta().Path.Count(), 6);
    // Beside the middle of an edge, it is that edge.
    const FPoint& a = marta().Graph.Nodes[4];
    const FPoint& b = marta().Graph.Nodes[5];
    // The 30 takes her off the line, so the distance is no longer 0 and the edge has to win by
    // being nearest.
    StandAt(static_cast<float>((a.x + b.x) / 2), static_cast<float>((a.y + b.y) / 2) + 30.0f);
    EXPECT_EQ(marta().FindNearestEdge(), 4);
    // A graph without edges starts her at the nearest node.
    marta().Path.Clear();
    // The path was cleared first because WalkTo can leave an existing one alone. With no edge to
    // choose, the nearest node is 4, three units away, which is also the goal, so the path is that
    // one node.
    marta().Graph.Edges.Clear();
    EXPECT_EQ(marta().FindNearestEdge(), -1);
    StandAt(static_cast<float>(a.x) + 3.0f, static_cast<float>(a.y));
    marta().WalkTo(4, 0.0f, 0.0f);
    ASSERT_EQ(marta().Path.Count(), 1);
    EXPECT_EQ(marta().Path[0], a);
}

TEST_F(MartaTest, AnEmptyHandedReturnGivesWayOnlyToJobsBehindIt)
{
    StandInBuilding& cheese = building(kMartaCheese);
    const FPoint door = marta().Stops[kMartaCheese].Door;
    // Far enough from the door that one update does not bring her there. A job that disappears was
    // dropped, not carried out.
    StandAt(0.0f, 0.0f);
    marta().AddAction(&cheese, kMartaReturn, static_cast<float>(door.x), static_cast<float>(door.y));
    marta().Update();
    EXPECT_EQ(marta().Actions.Count(), 1) << "alone, the return stays";
    marta().AddAction(&cheese, 9, static_cast<float>(door.x), static_cast<float>(door.y));
    marta().Update();
    ASSERT_EQ(marta().Actions.Count(), 1);
    EXPECT_EQ(marta().Actions[0].action, 9);
    // With a product in her hands she goes back in with it.
    marta().Actions.Clear();
    // The same two jobs as before; what she holds is the one difference, and it is what keeps the
    // return in the queue.
    marta().SetCarriedItem(gc<HandObject*>(new Bread(&level(), 0.0f, 0.0f)));
    marta().AddAction(&cheese, kMartaReturn, static_cast<float>(door.x), static_cast<float>(door.y));
    marta().AddAction(&cheese, 9, static_cast<float>(door.x), static_cast<float>(door.y));
    marta().Update();
    EXPECT_EQ(marta().Actions.Count(), 2);
}

TEST_F(MartaTest, DeliveriesNeedRoomAndAFreeKeeper)
{
    StandInBuilding& bakery = building(kMartaBakery);
    const struct
    {
        const char* name;
        std::function<void(MartaTest&)> arrange;
        // The whole length of the queue afterwards, including what arrange put there. The 1 in the
        // last case is the return that was already queued, with nothing added to it.
        int queued;
    } cases[] = {
        {"room on the place", [](MartaTest&) {}, 3},
        {"the place is full",
         [](MartaTest& t) {
             // One loaf is enough, as the place has a capacity of 1 and room means fewer goods
             // than that.
             t.placeOf(kMartaBakery).goods.push_back(gc<HandObject*>(new Bread(&t.level(), 0, 0)));
         },
         0},
        {"she is busy", [](MartaTest& t) { t.marta().WorkState = 1; }, 0},
        {"already due back",
         [](MartaTest& t) { t.marta().AddAction(&t.building(kMartaBakery), kMartaReturn, 1.0f, 1.0f); }, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty queue, a free keeper and an empty place, since the
        // arrangement of the case before would otherwise block the delivery.
        marta().Actions.Clear();
        marta().WorkState = 0;
        placeOf(kMartaBakery).goods.clear();
        c.arrange(*this);
        marta().QueueDelivery(&bakery);
        EXPECT_EQ(marta().Actions.Count(), c.queued);
    }
    marta().Actions.Clear();
    placeOf(kMartaBakery).goods.clear();
    marta().QueueDelivery(&bakery);
    ASSERT_EQ(marta().Actions.Count(), 3);
    EXPECT_EQ(marta().Actions[0].action, kMartaCollect);
    EXPECT_EQ(marta().Actions[1].action, kMartaStart);
    // The same action number that starts production at a building means handing over the product
    // when the target is a place.
    EXPECT_EQ(marta().Actions[1].target, &placeOf(kMartaBakery));
    EXPECT_EQ(marta().Actions[2].action, kMartaReturn);
    marta().QueueDelivery(&building(kMartaWindmill));
    EXPECT_EQ(marta().Actions.Count(), 3) << "the windmill has no place";
}

TEST_F(MartaTest, HerBodyFollowsWhatSheCarries)
{
    const struct
    {
        const char* name;
        std::function<HandObject*(Level*)> make;
        // A pointer to the member, so the table names the field and the animation is read from her
        // when the case is checked.
        gc<Animation*> Marta::*animation;
    } cases[] = {
        {"bread", [](Level* l) { return new Bread(l, 0, 0); }, &Marta::BreadAnimation},
        {"flour", [](Level* l) { return new Flour(l); }, &Marta::FlourAnimation},
        {"cheese", [](Level* l) { return new Cheese(l, 0, 0); }, &Marta::CheeseAnimation},
        {"pear yoghurt", [](Level* l) { return new PearYoughurt(l, 0, 0); }, &Marta::YoghurtAnimation},
        {"mittens", [](Level* l) { return new WoolMittens(l, 0, 0); }, &Marta::WoolMittensAnimation},
        {"nothing", [](Level*) { return nullptr; }, &Marta::WalkAnimation},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        gc<HandObject*> item(c.make(&level()));
        EXPECT_EQ(marta().SetCarriedItem(item), item);
        EXPECT_EQ(marta().GetCarriedItem(), item);
        // The three fields have to change together. Each case expects another animation than the
        // one before, so one left behind would show.
        EXPECT_EQ(marta().Current, marta().*c.animation);
        EXPECT_EQ(marta().Layers[0], marta().*c.animation);
        EXPECT_EQ(marta().SideAnimation, marta().*c.animation);
    }
    // A good she has no carrying picture for leaves her as she was.
    marta().SetCarriedItem(gc<HandObject*>(new Bread(&level(), 0, 0)));
    // The bread before it gives her a known animation, so that an unchanged one can be told from a
    // fallback to the empty-handed walk.
    marta().SetCarriedItem(gc<HandObject*>(new Grain(&level(), 0, 0)));
    EXPECT_EQ(marta().Current, marta().BreadAnimation);
    // Standing still keeps the facing of her walk.
    marta().Mirror = true;
    marta().SetDirection(kDirectionStanding);
    EXPECT_TRUE(marta().Mirror);
    EXPECT_EQ(marta().Current, marta().BreadAnimation);
}

TEST_F(MartaTest, AProductionCycleRunsInItsOrder)
{
    StandInBuilding& cheese = building(kMartaCheese);
    const FPoint door = marta().Stops[kMartaCheese].Door;
    marta().AddAction(&cheese, kMartaStart, static_cast<float>(door.x), static_cast<float>(door.y));
    // The log grows in the middle of an update, but the condition is checked after it has ended.
    // By then the queue step has removed the job, so the queue can be expected empty below.
    ASSERT_TRUE(RunUntil([&] { return asked.size() == 1; }));
    EXPECT_TRUE(marta().InsideBuilding);
    EXPECT_EQ(marta().WorkState, 1) << "busy inside while it produces";
    EXPECT_EQ(marta().Actions.Count(), 0);
    // Time passing inside must not make her ask the building again; it is Complete that brings her
    // out.
    for (int i = 0; i < 100; ++i)
        marta().Update();
    EXPECT_EQ(asked.size(), 1u);
    cheese.Complete();
    EXPECT_EQ(marta().Current, marta().BreadAnimation);
    ASSERT_TRUE(RunUntil([&] { return marta().Actions.Count() == 0; }));
    const Log expected{
        {&cheese, kMartaStart}, {&placeOf(kMartaCheese), kMartaStart}, {&cheese, kMartaReturn}};
    EXPECT_EQ(asked, expected);
    EXPECT_EQ(placeOf(kMartaCheese).goods.size(), 1u) << "the place took the product";
    EXPECT_FALSE(marta().GetCarriedItem());
    // The place emptied her hands, so the return that followed had nothing to add to the stock.
    EXPECT_EQ(cheese.stock, 0);
    EXPECT_TRUE(marta().InsideBuilding);

    // A second product finds the place full: she keeps it and takes it back into the stock.
    asked.clear();
    marta().InsideBuilding = true;
    cheese.Complete();
    ASSERT_TRUE(RunUntil([&] { return marta().Actions.Count() == 0; }));
    // The place is asked although it holds 1 of 1. The trip after a production does not depend on
    // room there, unlike QueueDelivery, which queues nothing for a full place.
    EXPECT_EQ(asked, (Log{{&placeOf(kMartaCheese), kMartaStart}, {&cheese, kMartaReturn}}));
    EXPECT_EQ(cheese.stock, 1);
}

TEST_F(MartaTest, TheWindmillsFlourGoesToTheBakery)
{
    StandInBuilding& windmill = building(kMartaWindmill);
    StandInBuilding& bakery = building(kMartaBakery);
    const FPoint door = marta().Stops[kMartaWindmill].Door;
    // A job behind the windmill's: the bakery trip goes in between, right after the job asked.
    marta().AddAction(&windmill, kMartaStart, static_cast<float>(door.x), static_cast<float>(door.y));
    marta().AddAction(&building(kMartaCloth), 9, 1.0f, 1.0f);
    ASSERT_TRUE(RunUntil([&] { return asked.size() == 1; }));
    // In the building's answer the queue grows from start, 9 to start, flour, return, 9. Removing
    // the start leaves three.
    ASSERT_EQ(marta().Actions.Count(), 3);
    EXPECT_EQ(marta().Actions[0].action, kMartaFlour) << "the queue step removed the job it asked";
    EXPECT_EQ(marta().Actions[0].target, &bakery);
    EXPECT_EQ(marta().Actions[1].action, kMartaReturn);
    EXPECT_EQ(marta().Actions[2].action, 9);
    // Taken out so that she does not walk on to the cloth building, which would add a further
    // entry to the log checked below.
    marta().Actions.RemoveAt(2);
    windmill.Complete();
    EXPECT_EQ(marta().Current, marta().FlourAnimation);
    EXPECT_EQ(marta().Actions.Count(), 2) << "no place at the windmill";
    ASSERT_TRUE(RunUntil([&] { return marta().Actions.Count() == 0; }));
    // Both the flour and the return are addressed to the bakery, so she ends the trip inside there
    // and not back at the windmill.
    EXPECT_EQ(asked, (Log{{&windmill, kMartaStart}, {&bakery, kMartaFlour}, {&bakery, kMartaReturn}}));
    EXPECT_EQ(bakery.flourTaken, 1);
    EXPECT_EQ(bakery.stock, 0) << "flour is no product of the bakery";
    EXPECT_TRUE(marta().InsideBuilding);
}

TEST_F(MartaTest, BothWalkersGraphsStandWhereTheLevelsBuildingsAndPlacesStand)
{
    // A building and a place moved: the graphs made afterwards follow them.
    ASSERT_TRUE(level().Bakery);
    ASSERT_TRUE(level().Places[kPlaceCheese]);
    level().Bakery->WorkPoint = FPoint(290.0, 141.0);
    level().Places[kPlaceCheese]->WorkPoint = FPoint(440.0, 131.0);
    // Read after both points were moved. The bakery is entry 2 of the row and the cheese place
    // entry 3.
    const std::array<FPoint, kBuildingRowPoints> row = level().BuildingRowPoints();
    EXPECT_EQ(row[2], FPoint(290.0, 141.0));
    EXPECT_EQ(row[3], FPoint(440.0, 131.0));

    // A new keeper is needed, because the fixture's own was made in SetUp, before the points
    // moved.
    gc<Marta*> keeper(new Marta(&level()));
    ASSERT_EQ(keeper->Graph.Nodes.Count(), kMartaNodes);
    for (int n = 0; n < kMartaNodes; ++n)
        EXPECT_EQ(keeper->Graph.Nodes[n], row[static_cast<std::size_t>(n)]) << "node " << n;
    EXPECT_EQ(keeper->Stops[kMartaBakery].Door, FPoint(290.0, 141.0));
    EXPECT_EQ(keeper->Stops[kMartaCheese].PlacePoint, FPoint(440.0, 131.0));
    EXPECT_EQ(keeper->Position, PointF(290.0f, 141.0f)) << "she starts at the bakery's door";

    gc<Girl*> girl(new Girl(&level()));
    // Her graph may hold further nodes after the row, so the comparison covers the first
    // kBuildingRowPoints and no exact count is asked.
    ASSERT_GE(girl->Graph.Nodes.Count(), kBuildingRowPoints);
    for (int n = 0; n < kBuildingRowPoints; ++n)
        EXPECT_EQ(girl->Graph.Nodes[n], row[static_cast<std::size_t>(n)]) << "node " << n;
}

TEST_F(MartaTest, CarryingBreadSheLooksAsBefore)
{
    StandAt(300.0f, 200.0f);
    // She starts out inside, where she is not drawn, and the picture would show bare ground.
    marta().InsideBuilding = false;
    marta().SetCarriedItem(gc<HandObject*>(new Bread(&level(), 0, 0)));
    marta().MoveTo(400.0f, 200.0f);
    // The number of updates decides how far her walk has moved on. Another number can give another
    // picture and would then need a new golden.
    for (int i = 0; i < 12; ++i)
        marta().Update();
    // The picture follows her across, with her position 60 from the left of 120. Its height is
    // fixed from 80 to 210, so her position at 200 lies 10 above the lower edge.
    auto pixels = homestead->Draw(static_cast<int>(marta().Position.x) - 60, 80, 120, 130, kGround,
                                  [&](Graphics& g) { marta().Draw(&g); });
    ExpectGolden(kGoldenFolder, "marta-carrying-bread", 120, 130, pixels);
}

} // namespace
