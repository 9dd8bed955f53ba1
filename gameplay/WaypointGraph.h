// WaypointGraph: a walking character's fixed paths: a few points (nodes) joined by straight
// two-way edges. The owner appends its nodes and edges and builds the graph once; the build
// finds the shortest path between every pair of nodes (Floyd and Warshall over the edges'
// straight lengths), so that a walk asks only for table reads afterwards.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/List.h"

// An edge between two nodes, by their index in the node list; it is walked both ways.
struct Edge
{
    int From = 0;
    int To = 0;

    bool operator==(const Edge&) const = default;
};

// The marker of a missing edge or path in the tables.
inline constexpr float kNoPath = -1.0f;
inline constexpr int kNoHop = -1;

class WaypointGraph
{
public:
    WaypointGraph() = default;

    // Makes the three tables anew from the nodes and edges. An edge naming a node that is not
    // in the list is left out.
    void Build();
    // The length of the shortest path; 0 from a node to itself, kNoPath without a path (and for
    // a node the last build did not know).
    float GetDistance(int from, int to) const;
    // The points of the nodes on the way from `from` to `to`, both included, in walking order.
    // Two nodes that no path joins give the straight way between them, their two points; a
    // node the last build did not know gives an empty path.
    List<FPoint> GetPath(int from, int to) const;

    // n rows of n after a build: the shortest path's length from i to j (0 on the diagonal,
    // kNoPath without one).
    List<List<float>> Distances;
    // The node after i on the shortest path from i to j: j itself when an edge joins them (and
    // on the diagonal), kNoHop without a path. Of two paths of one length the first found stays.
    List<List<int>> NextHops;
    // The direct edge's length from i to j: 0 on the diagonal, kNoPath without an edge.
    List<List<float>> Lengths;
    // The node points, in play-field pixels.
    List<FPoint> Nodes;
    List<Edge> Edges;

private:
    bool Knows(int node) const { return node >= 0 && node < Distances.Count(); }
};
