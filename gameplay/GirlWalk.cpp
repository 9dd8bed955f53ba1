// The girl's walking: her direction under the perspective, the building row's walk graph with
// its junctions, the rest points of the enclosures and beds, and her walking speed.
#include "engine/core/MathHelpers.h"
#include "gameplay/Girl.h"

#include <cmath>

namespace
{

// The rest points of each zone, in the order they are tried.
struct ZoneRestPoints
{
    // Index into RestPoints; the zone's points are the count entries from here on, so they must
    // stand next to each other in that table.
    int first;
    int count;
};
// RestZoneOf returns the row number. The ranges cover rest points 0 to 6 without overlap, so a
// rest point belongs to a single zone.
constexpr ZoneRestPoints kZoneRestPoints[] = {
    {4, 1}, // 0: the nest by the gate, the hives and flower beds, the upper planting places
    {3, 1}, // 1: the poultry
    {2, 2}, // 2: the sheep and goats
    {0, 2}, // 3: the cows
    {5, 2}, // 4: the pig and the vegetable beds
};
// Must equal the number of rows above, as it guards the index in WalkToRestPoint.
constexpr int kZones = 5;

// A planting tab at this place or later stands by the flower beds, not in the vegetable beds.
constexpr int kFirstUpperTab = 6;
// The nest that lies outside the poultry yard.
constexpr int kOuterNest = 0;
// Further than any point of the play field.
constexpr float kFarAway = 1000000.0f;
// The edges are lengthened by this much at both ends when she looks for the nearest one.
constexpr float kEdgeReach = 10.0f;

float Distance(float ax, float ay, float bx, float by)
{
    float dx = ax - bx;
    float dy = ay - by;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

// A bad node number gives her own position, which makes DistanceTo zero and the node look like the
// nearest one. Callers should therefore pass real node numbers.
FPoint Girl::NodePoint(int node) const
{
    if (node < 0 || node >= Graph.Nodes.Count())
        return FPoint(Position.x, Position.y);
    return Graph.Nodes.At(node);
}

float Girl::DistanceTo(const FPoint& p) const
{
    return Distance(Position.x, Position.y, static_cast<float>(p.x), static_cast<float>(p.y));
}

// Only the sideways part is scaled, so the picture fits the foreshortened view. At scale 0.5 a
// move of 40 across and 20 down is judged as 20 by 20, a true diagonal.
int Girl::GetDirection(const FPoint& from, const FPoint& to)
{
    float fx = static_cast<float>(from.x);
    float fy = static_cast<float>(from.y);
    float dx = (static_cast<float>(to.x) - fx) * ScaleX;
    float dy = static_cast<float>(to.y) - fy;
    return LiveObject::GetDirection(from, FPoint(fx + dx, fy + dy));
}

// Gives the row of kZoneRestPoints, or -1 for a target outside the zones. The order of the tests
// matters: the general Animal test comes last and takes what the cow, sheep, goat and pig tests
// have left.
int Girl::RestZoneOf(const LiveObject* target)
{
    if (target == nullptr)
        return -1;
    if (target->IsA(ObjectClass::Cow) || target->IsA(ObjectClass::Calf))
        return 3;
    if (target->IsA(ObjectClass::Lamb) || target->IsA(ObjectClass::Sheep) ||
        target->IsA(ObjectClass::GoatKid) || target->IsA(ObjectClass::Goat))
        return 2;
    if (target->IsA(ObjectClass::Egg))
        return target->SpotNumber != kOuterNest ? 1 : 0;
    if (target->IsA(ObjectClass::Honey) || target->IsA(ObjectClass::FlowerBed))
        return 0;
    // A planting tab at place 6 belongs to zone 0, while one at place 5 falls through to the
    // vegetable beds in zone 4.
    if (target->IsA(ObjectClass::VegetTab) && target->SpotNumber >= kFirstUpperTab)
        return 0;
    if (target->IsA(ObjectClass::Pig))
        return 4;
    if (target->IsA(ObjectClass::VegetTab) || target->IsA(ObjectClass::Veget))
        return 4;
    if (target->IsA(ObjectClass::Animal))
        return 1;
    return -1;
}

// Drops a perpendicular from her position to each edge and keeps the edge with the nearest foot.
// Returns -1 if no edge is met, and the callers then fall back to nodes.
int Girl::FindNearestEdge() const
{
    float cx = Position.x;
    float cy = Position.y;
    int taken = -1;
    float best = 0.0f;
    // The first pass accepts a foot on the lengthened edge itself; the second, run only if the
    // first finds nothing, drops that bound, so she still gets an edge when she stands beyond the
    // ends of them all.
    for (int pass = 0; pass < 2 && taken < 0; ++pass)
    {
        bool unbounded = pass == 1;
        for (int i = 0; i < Graph.Edges.Count(); ++i)
        {
            const Edge& e = Graph.Edges.At(i);
            if (e.From < 0 || e.From >= Graph.Nodes.Count() || e.To < 0 || e.To >= Graph.Nodes.Count())
                continue;
            FPoint p = Graph.Nodes.At(e.From);
            FPoint q = Graph.Nodes.At(e.To);
            float px = static_cast<float>(p.x);
            float py = static_cast<float>(p.y);
            float qx = static_cast<float>(q.x);
            float qy = static_cast<float>(q.y);
            // Points from the To end towards the From end, so adding it at p and subtracting it at
            // q lengthens both ends. The edge from (246, 260) to (327, 220) is about 90 long and
            // is tested as about 110.
            float vx = px - qx;
            float vy = py - qy;
            float len = std::sqrt(vx * vx + vy * vy);
            if (len > 0.0f)
            {
                vx /= len;
                vy /= len;
            }
            else
            {
                // An edge whose ends coincide has no direction; zero avoids a division by zero.
                vx = 0.0f;
                vy = 0.0f;
            }
            float ix = 0.0f;
            float iy = 0.0f;
            bool met =
                SegmentsIntersect(px + kEdgeReach * vx, py + kEdgeReach * vy, qx - kEdgeReach * vx,
                                  qy - kEdgeReach * vy, cx, cy, cx + vy, cy - vx, unbounded, true, &ix, &iy);
            if (!met)
                continue;
            float d = Distance(cx, cy, ix, iy);
            // On a tie the edge added first stays.
            if (taken < 0 || d < best)
            {
                taken = i;
                best = d;
            }
        }
    }
    return taken;
}

// Does nothing while a path is under way, so it can be called repeatedly without restarting the
// walk, but a new goal is ignored until the path is used up. It starts the first leg, and PathStep
// starts the later ones.
void Girl::WalkToNode(int goal)
{
    if ((Path.Count() != 0))
        return;
    int entry = -1;
    if (!OnGraph)
    {
        float best = 0.0f;
        for (int j = kNodeFirstJunction; j <= kNodeLastJunction; ++j)
        {
            // The straight walk to the junction counts as well as the way on from it, so a nearer
            // junction loses if its way on is longer by more than she saves.
            float cost = DistanceTo(NodePoint(j)) + Graph.GetDistance(j, goal);
            if (entry < 0 || cost < best)
            {
                entry = j;
                best = cost;
            }
        }
    }
    else
    {
        int e = FindNearestEdge();
        if (e < 0)
        {
            // No edge to stand on: she joins the graph at its nearest node.
            float best = 0.0f;
            for (int n = 0; n < Graph.Nodes.Count(); ++n)
            {
                float d = DistanceTo(NodePoint(n));
                if (entry < 0 || d < best)
                {
                    entry = n;
                    best = d;
                }
            }
        }
        else
        {
            const Edge& edge = Graph.Edges.At(e);
            float costA = DistanceTo(NodePoint(edge.From)) + Graph.GetDistance(edge.From, goal);
            float costB = DistanceTo(NodePoint(edge.To)) + Graph.GetDistance(edge.To, goal);
            // With 30 to one end and 100 from there, against 50 and 60 by the other, the second
            // wins at 110 to 130. On a tie she takes the To end.
            entry = costB <= costA ? edge.To : edge.From;
        }
    }
    Path = Graph.GetPath(entry, goal);
    if ((Path.Count() != 0))
    {
        const FPoint& first = Path.At(0);
        // The base class's move is called on purpose: her own MoveTo would plan a way off the
        // graph if she is on it and replace the path just set.
        LiveObject::MoveTo(static_cast<float>(first.x), static_cast<float>(first.y));
    }
}

// On the graph the point only helps to choose the junction, and the path ends there. The last
// stretch needs another call once PathStep has taken her off the graph.
void Girl::MoveTo(float x, float y)
{
    if (!OnGraph)
    {
        LiveObject::MoveTo(x, y);
        return;
    }
    // On the building row she leaves through the junction that makes the whole way shortest.
    List<int> candidates;
    int e = FindNearestEdge();
    if (e >= 0)
    {
        candidates.Add(Graph.Edges.At(e).From);
        candidates.Add(Graph.Edges.At(e).To);
    }
    else
    {
        for (int n = 0; n < Graph.Nodes.Count(); ++n)
            candidates.Add(n);
    }
    int bestStart = -1;
    int bestJunction = -1;
    float best = 0.0f;
    for (int s : candidates)
    {
        for (int j = kNodeFirstJunction; j <= kNodeLastJunction; ++j)
        {
            FPoint jp = NodePoint(j);
            // Three parts: from her to the start node, from the junction to the target, and along
            // the graph between the two.
            float cost = DistanceTo(NodePoint(s)) +
                         Distance(x, y, static_cast<float>(jp.x), static_cast<float>(jp.y)) +
                         Graph.GetDistance(s, j);
            if (bestStart < 0 || cost < best)
            {
                bestStart = s;
                bestJunction = j;
                best = cost;
            }
        }
    }
    Path = Graph.GetPath(bestStart, bestJunction);
    if ((Path.Count() != 0))
    {
        const FPoint& first = Path.At(0);
        LiveObject::MoveTo(static_cast<float>(first.x), static_cast<float>(first.y));
    }
}

// Outside a zone she heads for its rest point first; inside she goes straight to the target. A
// rest point already chosen is kept, so she does not waver between two of them, and with no valid
// zone she does not move.
void Girl::WalkToRestPoint(float x, float y)
{
    if (InsideZone)
    {
        MoveTo(x, y);
        return;
    }
    if (RestPoint < 0)
    {
        if (RestZone < 0 || RestZone >= kZones)
            return;
        const ZoneRestPoints& zone = kZoneRestPoints[RestZone];
        RestPoint = zone.first;
        float best = kFarAway;
        for (int i = zone.first; i < zone.first + zone.count; ++i)
        {
            const FPoint& p = RestPoints.At(i);
            float d = Distance(x, y, static_cast<float>(p.x), static_cast<float>(p.y));
            // In zone 2 a target at (280, 390) is 46 from rest point 2 and about 10 from rest
            // point 3, so she enters by 3.
            if (d < best)
            {
                RestPoint = i;
                best = d;
            }
        }
    }
    const FPoint& p = RestPoints.At(RestPoint);
    MoveTo(static_cast<float>(p.x), static_cast<float>(p.y));
}

void Girl::PathStep()
{
    if ((Path.Count() == 0))
        return;
    const FPoint& first = Path.At(0);
    // The comparison is exact: being near the point is not enough, her position must have been set
    // to it.
    if (Position.x != static_cast<float>(first.x) || Position.y != static_cast<float>(first.y))
        return;
    Path.RemoveAt(0);
    OnGraph = true;
    if ((Path.Count() != 0))
    {
        const FPoint& next = Path.At(0);
        LiveObject::MoveTo(static_cast<float>(next.x), static_cast<float>(next.y));
        return;
    }
    for (int n = 0; n < Graph.Nodes.Count(); ++n)
    {
        const FPoint& p = Graph.Nodes.At(n);
        if (Position.x == static_cast<float>(p.x) && Position.y == static_cast<float>(p.y))
        {
            // A path that ends at a junction puts her back on open ground, where moves are
            // straight; one that ends at a building leaves her on the graph.
            if (n >= kNodeFirstJunction)
                OnGraph = false;
            break;
        }
    }
}

void Girl::RestPointStep()
{
    if (RestPoint < 0 || (Actions.Count() == 0))
        return;
    const FPoint& p = RestPoints.At(RestPoint);
    if (Position.x != static_cast<float>(p.x) || Position.y != static_cast<float>(p.y))
        return;
    // The same point serves both ways: reaching it from outside lets her in, reaching it from
    // inside lets her out. The flag must change before the move to the waiting action's place.
    InsideZone = !InsideZone;
    const ObjectAction& head = Actions.At(0);
    MoveTo(head.x, head.y);
    // Forgotten only on the way out, so the next zone gets a fresh choice. On the way in it is
    // kept, because RouteToHead uses it as the exit.
    if (!InsideZone)
        RestPoint = -1;
}

void Girl::WalkingSpeedStep()
{
    StepBase = 2.0f * (WalkSpeedFactor() + (DrinkActive() ? StrongBullBonus() : 0.0f));
    float s = PerspectiveScale.GetValue(Position.y);
    SetScale(s);
    float dx = Target.x - Position.x;
    float dy = Target.y - Position.y;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len > 0.0f)
    {
        dx /= len;
        dy /= len;
    }
    else
    {
        dx = 0.0f;
        dy = 0.0f;
    }
    // The squares of the direction add up to 1 and blend two speeds. At scale 0.5 and StepBase 2
    // she moves about 1.41 a step sideways but 1 straight up or down, so depth looks
    // foreshortened.
    Step = StepBase * (dx * dx * PowF(s, 0.5f) + dy * dy * PowF(s, 1.0f));
    // With no way left to go the step is 0; the last radius is kept then instead of shrinking to
    // nothing.
    if (Step > 0.0f)
        ArriveRadius = 1.5f * Step;
}

void Girl::RouteToHead(const ObjectAction& head, float x, float y)
{
    int zone = RestZoneOf(head.target);
    if (zone >= 0)
    {
        // Work in another zone waits until she is out: she goes back to the rest point she came in
        // by, and RestZone keeps the old zone until then.
        if (InsideZone && RestZone != zone && RestPoint >= 0)
        {
            const FPoint& p = RestPoints.At(RestPoint);
            MoveTo(static_cast<float>(p.x), static_cast<float>(p.y));
            return;
        }
        RestZone = zone;
        WalkToRestPoint(x, y);
        return;
    }
    // A target outside the zones also makes her leave by the rest point first. After that a valid
    // node takes her along the graph, and anything else is a move to the given point.
    if (InsideZone && RestPoint >= 0)
    {
        const FPoint& p = RestPoints.At(RestPoint);
        MoveTo(static_cast<float>(p.x), static_cast<float>(p.y));
    }
    else if (head.node >= 0 && head.node < Graph.Nodes.Count())
        WalkToNode(head.node);
    else
        MoveTo(x, y);
}
