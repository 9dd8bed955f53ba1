// The walk graph: shortest lengths and next hops over two-way edges, the first of two equal
// routes kept, isolated nodes, paths in walking order, and nodes that no path joins.
#include "gameplay/WaypointGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

WaypointGraph MakeGraph(const std::vector<FPoint>& nodes, const std::vector<Edge>& edges)
{
    WaypointGraph graph;
    for (const FPoint& p : nodes)
        graph.Nodes.Add(p);
    for (const Edge& e : edges)
        graph.Edges.Add(e);
    graph.Build();
    return graph;
}

std::vector<FPoint> Points(const List<FPoint>& path)
{
    return std::vector<FPoint>(path.begin(), path.end());
}

TEST(WaypointGraphTest, AChainAddsItsEdges)
{
    const FPoint a(10, 10), b(40, 10), c(40, 50);
    WaypointGraph graph = MakeGraph({a, b, c}, {{0, 1}, {1, 2}});
    EXPECT_EQ(graph.Lengths[0][1], 30.0f);
    EXPECT_EQ(graph.Lengths[2][1], 40.0f);
    EXPECT_EQ(graph.Lengths[0][2], kNoPath);
    EXPECT_EQ(graph.GetDistance(0, 2), 70.0f);
    EXPECT_EQ(graph.GetDistance(2, 0), 70.0f);
    EXPECT_EQ(graph.NextHops[0][2], 1);
    EXPECT_EQ(graph.NextHops[2][0], 1);
    EXPECT_EQ(graph.NextHops[0][1], 1);
    EXPECT_EQ(graph.NextHops[1][1], 1);
    EXPECT_EQ(Points(graph.GetPath(0, 2)), (std::vector<FPoint>{a, b, c}));
    EXPECT_EQ(Points(graph.GetPath(2, 0)), (std::vector<FPoint>{c, b, a}));
    EXPECT_EQ(Points(graph.GetPath(1, 1)), (std::vector<FPoint>{b}));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(graph.GetDistance(i, i), 0.0f);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(graph.GetDistance(i, j), graph.GetDistance(j, i)) << i << " " << j;
    }
}

TEST(WaypointGraphTest, OfTwoEqualRoutesTheFirstFoundStays)
{
    // Two routes of 60 from corner 0 to corner 3, through node 1 and through node 2. Node 1 is
    // taken first as the middle node, and the route through 2 is no shorter.
    WaypointGraph square = MakeGraph({{0, 0}, {30, 0}, {0, 30}, {30, 30}}, {{0, 1}, {1, 3}, {0, 2}, {2, 3}});
    EXPECT_EQ(square.GetDistance(0, 3), 60.0f);
    EXPECT_EQ(square.NextHops[0][3], 1);
    EXPECT_EQ(square.NextHops[3][0], 1);

    // A strictly shorter route found later replaces it.
    WaypointGraph shortcut =
        MakeGraph({{0, 0}, {30, 0}, {15, 15}, {30, 30}}, {{0, 1}, {1, 3}, {0, 2}, {2, 3}});
    EXPECT_FLOAT_EQ(shortcut.GetDistance(0, 3), 2.0f * std::sqrt(450.0f));
    EXPECT_EQ(shortcut.NextHops[0][3], 2);
    EXPECT_EQ(Points(shortcut.GetPath(0, 3)), (std::vector<FPoint>{{0, 0}, {15, 15}, {30, 30}}));
}

TEST(WaypointGraphTest, ANodeWithoutEdgesIsReachedByNoPath)
{
    WaypointGraph graph = MakeGraph({{0, 0}, {30, 0}, {90, 90}}, {{0, 1}, {7, 0}, {1, -1}});
    for (int other : {0, 1})
    {
        EXPECT_EQ(graph.Distances[2][other], kNoPath);
        EXPECT_EQ(graph.Distances[other][2], kNoPath);
        EXPECT_EQ(graph.NextHops[2][other], kNoHop);
        EXPECT_EQ(graph.NextHops[other][2], kNoHop);
    }
    EXPECT_EQ(graph.Distances[2][2], 0.0f);
    EXPECT_EQ(graph.NextHops[2][2], 2);
    EXPECT_EQ(graph.GetDistance(0, 1), 30.0f) << "the edges naming absent nodes are left out";
    // Where no path leads, the way is the straight one between the two ends.
    EXPECT_EQ(Points(graph.GetPath(0, 2)), (std::vector<FPoint>{{0, 0}, {90, 90}}));
    EXPECT_EQ(Points(graph.GetPath(2, 1)), (std::vector<FPoint>{{90, 90}, {30, 0}}));
    EXPECT_TRUE(graph.GetPath(0, 3).Count() == 0);
    EXPECT_EQ(graph.GetDistance(-1, 0), kNoPath);
}

TEST(WaypointGraphTest, BuildingAgainReplacesTheTables)
{
    WaypointGraph graph;
    EXPECT_TRUE(graph.GetPath(0, 0).Count() == 0) << "nothing before the first build";
    graph.Nodes.Add({0, 0});
    graph.Nodes.Add({0, 50});
    graph.Build();
    EXPECT_EQ(graph.GetDistance(0, 1), kNoPath);
    graph.Nodes.Add({0, 20});
    graph.Edges.Add({0, 2});
    graph.Edges.Add({2, 1});
    graph.Build();
    EXPECT_EQ(graph.Distances.Count(), 3);
    EXPECT_EQ(graph.GetDistance(0, 1), 50.0f);
    EXPECT_EQ(Points(graph.GetPath(1, 0)), (std::vector<FPoint>{{0, 50}, {0, 20}, {0, 0}}));
}

} // namespace
