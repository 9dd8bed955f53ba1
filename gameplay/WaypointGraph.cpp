// The walk graph's all-pairs shortest paths.
#include "gameplay/WaypointGraph.h"

#include <cmath>

// Turns the edge list into three square tables and answers distance and route queries from what
// they hold. Build fills Lengths first, starts Distances and NextHops from it, then lets paths
// grow through each node in turn. The queries read what the last Build left, so nodes or edges
// changed afterwards need another Build.
void WaypointGraph::Build()
{
    const int n = Nodes.Count();
    Lengths.Clear();
    for (int i = 0; i < n; ++i)
    {
        List<float> row;
        for (int j = 0; j < n; ++j)
            row.Add(i == j ? 0.0f : kNoPath);
        Lengths.Add(row);
    }
    for (const Edge& edge : Edges)
    {
        if (edge.From < 0 || edge.From >= n || edge.To < 0 || edge.To >= n)
            continue;
        float dx = static_cast<float>(Nodes[edge.From].x) - static_cast<float>(Nodes[edge.To].x);
        float dy = static_cast<float>(Nodes[edge.From].y) - static_cast<float>(Nodes[edge.To].y);
        float length = std::sqrt(dx * dx + dy * dy);
        Lengths[edge.To][edge.From] = length;
        Lengths[edge.From][edge.To] = length;
    }

    Distances.Clear();
    NextHops.Clear();
    for (int i = 0; i < n; ++i)
    {
        Distances.Add(Lengths[i]);
        List<int> hops;
        for (int j = 0; j < n; ++j)
            hops.Add(Lengths[i][j] >= 0.0f ? j : kNoHop);
        NextHops.Add(hops);
    }

    // k has to be the outermost loop: on its turn the tables already hold the shortest paths whose
    // inner nodes are all below k. With edges 0-1 of length 3 and 1-2 of length 4, the pass k = 1
    // sets Distances[0][2] to 7 and NextHops[0][2] to 1.
    for (int k = 0; k < n; ++k)
    {
        for (int i = 0; i < n; ++i)
        {
            if (k == i || Distances[i][k] < 0.0f)
                continue;
            for (int j = 0; j < n; ++j)
            {
                if (k == j || Distances[k][j] < 0.0f)
                    continue;
                float through = Distances[i][k] + Distances[k][j];
                // Only a strictly shorter path replaces one: of two equal ones the first stays.
                if (Distances[i][j] < 0.0f || through < Distances[i][j])
                {
                    Distances[i][j] = through;
                    // The first step towards k, not k itself, which may lie several nodes away.
                    NextHops[i][j] = NextHops[i][k];
                }
            }
        }
    }
}

float WaypointGraph::GetDistance(int from, int to) const
{
    if (!Knows(from) || !Knows(to))
        return kNoPath;
    return Distances[from][to];
}

List<FPoint> WaypointGraph::GetPath(int from, int to) const
{
    List<FPoint> path;
    // Knows tests against the tables; the count of Nodes is tested too, as the list may have been
    // shortened since the build.
    if (!Knows(from) || !Knows(to) || from >= Nodes.Count() || to >= Nodes.Count())
        return path;
    int current = from;
    // A shortest path visits every node at most once; a walk of the table that takes longer, or
    // meets a missing hop, has no path to follow.
    for (int steps = 0; current != to; ++steps)
    {
        if (current < 0 || !Knows(current) || steps >= Distances.Count())
        {
            // Drops the nodes gathered so far, so that the last Add completes the two-point
            // straight way.
            path.Clear();
            path.Add(Nodes[from]);
            break;
        }
        path.Add(Nodes[current]);
        current = NextHops[current][to];
    }
    path.Add(Nodes[to]);
    return path;
}
