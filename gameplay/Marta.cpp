// Marta's graph between the buildings, her walk over it, the building trips and deliveries she
// queues, her carrying animations and her drawing.
#include "gameplay/Marta.h"

#include <array>
#include <cmath>

#include "engine/animation/Animation.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Vector3.h"
#include "gameplay/HandObject.h"
#include "gameplay/Level.h"
#include "homestead/Goods.h"
#include "homestead/Place.h"

namespace
{

static_assert(kMartaNodes == kBuildingRowPoints, "her graph is the building row");

// Her walk is slower than the grandfather's.
constexpr float kMartaStep = 1.0f;
// An edge counts as near when her foot point on it lies within this far beyond its ends.
constexpr float kEdgeReach = 10.0f;
// About one update in twenty of the walk's first frame she looks around.
constexpr int kLookAroundChance = 10;

float DistanceTo(const PointF& from, const FPoint& to)
{
    const float dx = static_cast<float>(to.x) - from.x;
    const float dy = static_cast<float>(to.y) - from.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

Marta::Marta(Level* level) : Grand(level)
{
    // Her graph: the windmill's door, then each building's place and door in turn, where the
    // level's buildings and places stand.
    std::array<FPoint, kBuildingRowPoints> row{};
    if (level != nullptr)
        row = level->BuildingRowPoints();
    Stops[kMartaWindmill].Door = row[0];
    Stops[kMartaWindmill].Node = 0;
    for (int i = kMartaBakery; i <= kMartaCloth; ++i)
    {
        Stops[i].PlacePoint = row[static_cast<std::size_t>(2 * i - 1)];
        Stops[i].Door = row[static_cast<std::size_t>(2 * i)];
        Stops[i].Node = 2 * i;
    }
    // The output places are the level's; the buildings put themselves in when they stand.
    const int placeIndex[kMartaBuildings] = {-1, kPlaceBakery, kPlaceCheese, kPlaceCloth};
    for (int i = kMartaBakery; i <= kMartaCloth; ++i)
    {
        ::Place* place = level != nullptr ? level->Places[placeIndex[i]].Get() : nullptr;
        if (place == nullptr)
            continue;
        Stops[i].Place = place;
        Stops[i].PlaceHasRoom = [place] { return place->Goods.Count() < place->Capacity; };
    }
    Graph.Nodes.Add(Stops[kMartaWindmill].Door);
    for (int i = kMartaBakery; i <= kMartaCloth; ++i)
    {
        Graph.Nodes.Add(Stops[i].PlacePoint);
        Graph.Nodes.Add(Stops[i].Door);
    }
    for (int i = 0; i + 1 < kMartaNodes; ++i)
        Graph.Edges.Add(Edge{i, i + 1});
    Graph.Build();

    // 4. Her sprites face right.
    BootsDust = false;
    InvertMirror = true;

    // 5.
    BreadAnimation = LoadAnimation(u"Marta\\MarthaBread_Right", 0.0f, 0.0f);
    FlourAnimation = LoadAnimation(u"Marta\\MarthaFlour_Right", 0.0f, 0.0f);
    SourCreamAnimation = LoadAnimation(u"Marta\\MarthaSourCream_Right", 0.0f, 0.0f);
    HoneyPieAnimation = LoadAnimation(u"Marta\\MarthaHoneyPie_Right", 0.0f, 0.0f);
    CheeseAnimation = LoadAnimation(u"Marta\\MarthaCheese_Right", 0.0f, 0.0f);
    WalkAnimation = LoadAnimation(u"Marta\\MarthaWalk_Right", 0.0f, 0.0f);
    WalkLookAnimation = LoadAnimation(u"Marta\\MarthaWalkLook_Right", 0.0f, 0.0f);
    MelonPieAnimation = LoadAnimation(u"Marta\\MarthaMelonPie_Right", 0.0f, 0.0f);
    ApplePieAnimation = LoadAnimation(u"Marta\\MarthaApplePie_Right", 0.0f, 0.0f);
    PeachCurdAnimation = LoadAnimation(u"Marta\\MarthaPeachCurd_Right", 0.0f, 0.0f);
    PlumPieAnimation = LoadAnimation(u"Marta\\MarthaPlumPie_Right", 0.0f, 0.0f);
    PumpkinPieAnimation = LoadAnimation(u"Marta\\MarthaPumpkinPie_Right", 0.0f, 0.0f);
    ScarfAnimation = LoadAnimation(u"Marta\\MarthaScarf_Right", 0.0f, 0.0f);
    ThreadsAnimation = LoadAnimation(u"Marta\\MarthaThreads_Right", 0.0f, 0.0f);
    WoolMittensAnimation = LoadAnimation(u"Marta\\MarthaWoolMittens_Right", 0.0f, 0.0f);
    YoghurtAnimation = LoadAnimation(u"Marta\\MarthaYoughurt_Right", 0.0f, 0.0f);

    // 6.
    SetBodyAnimation(WalkAnimation);

    // 7. Unseen inside the bakery.
    IdleSitEnabled = false;
    InsideBuilding = true;
    SetPosition(Stops[kMartaBakery].Door);
    Step = kMartaStep;
    UpdateRect();
}

Marta::~Marta()
{
    Path.Clear();
}

MartaStop* Marta::FindStop(const LiveObject* building)
{
    if (building == nullptr)
        return nullptr;
    for (MartaStop& stop : Stops)
    {
        if (stop.Building == building)
            return &stop;
    }
    return nullptr;
}

int Marta::GetMartaNode(const LiveObject* building) const
{
    if (building == nullptr)
        return -1;
    for (const MartaStop& stop : Stops)
    {
        if (stop.Building == building)
            return stop.Node;
    }
    return -1;
}

void Marta::SetBodyAnimation(gc<Animation*> animation)
{
    ClearLayers();
    if (animation)
        animation->Reset();
    IdleAnimation = animation;
    FrontAnimation = animation;
    FrontSideAnimation = animation;
    BackAnimation = animation;
    BackSideAnimation = animation;
    SideAnimation = animation;
    Layers[0] = animation;
    Current = animation;
}

gc<HandObject*> Marta::SetCarriedItem(gc<HandObject*> item)
{
    CarriedItem = item;
    HandObject* good = item.Get();
    gc<Animation*> body;
    if (good == nullptr)
        body = WalkAnimation;
    else if (dynamic_cast<Flour*>(good) != nullptr)
        body = FlourAnimation;
    else if (dynamic_cast<Bread*>(good) != nullptr)
        body = BreadAnimation;
    else if (dynamic_cast<SourCream*>(good) != nullptr)
        body = SourCreamAnimation;
    else if (dynamic_cast<::Cheese*>(good) != nullptr)
        body = CheeseAnimation;
    else if (dynamic_cast<HoneyPie*>(good) != nullptr)
        body = HoneyPieAnimation;
    else if (dynamic_cast<MelonPie*>(good) != nullptr)
        body = MelonPieAnimation;
    else if (dynamic_cast<ApplePie*>(good) != nullptr)
        body = ApplePieAnimation;
    else if (dynamic_cast<PeachCurd*>(good) != nullptr)
        body = PeachCurdAnimation;
    else if (dynamic_cast<PlumPie*>(good) != nullptr)
        body = PlumPieAnimation;
    else if (dynamic_cast<PumpkinPie*>(good) != nullptr)
        body = PumpkinPieAnimation;
    else if (dynamic_cast<Scarf*>(good) != nullptr)
        body = ScarfAnimation;
    else if (dynamic_cast<Threads*>(good) != nullptr)
        body = ThreadsAnimation;
    else if (dynamic_cast<WoolMittens*>(good) != nullptr)
        body = WoolMittensAnimation;
    else if (dynamic_cast<PearYoughurt*>(good) != nullptr)
        body = YoghurtAnimation;
    else
        return item; // no carrying animation of its own: she keeps the one she has
    SetBodyAnimation(body);
    return item;
}

void Marta::StartWalkEmpty()
{
    InsideBuilding = true;
    SetBodyAnimation(WalkAnimation);
}

void Marta::SetDirection(int direction)
{
    // Standing still she keeps the pose and facing of her walk.
    if (direction >= 0 || !Current)
        LiveObject::SetDirection(direction);
}

void Marta::UpdateWork() {}

void Marta::ProcessActions() {}

void Marta::Update()
{
    // 1. The path's next point.
    if (Path.Count() > 0)
    {
        const FPoint& next = Path[0];
        if (static_cast<float>(next.x) == Position.x && static_cast<float>(next.y) == Position.y)
        {
            Path.RemoveAt(0);
            if (Path.Count() > 0)
                MoveTo(static_cast<float>(Path[0].x), static_cast<float>(Path[0].y));
        }
    }
    // 2. Now and then she looks around as she walks empty-handed.
    if (!InsideBuilding && Current && Current == WalkAnimation && Current->frame == 0 &&
        RandomInt(0, kLookAroundChance) == 0)
    {
        SetBodyAnimation(WalkLookAnimation);
    }
    else if (Current && Current == WalkLookAnimation && Cycles(Current.Get()) > 0)
    {
        SetBodyAnimation(WalkAnimation);
    }
    // 3. Nothing to bring back in: the return gives way to the jobs behind it.
    if (!CarriedItem && Actions.Count() > 1 && Actions[0].action == kMartaReturn &&
        FindStop(Actions[0].target))
        Actions.RemoveAt(0);
    // 4.
    Grand::Update();
}

void Marta::Draw(Graphics* g)
{
    if (!InsideBuilding)
        Grand::Draw(g);
}

int Marta::FindNearestEdge() const
{
    int best = -1;
    float bestDistance = 0.0f;
    for (int pass = 0; pass < 2 && best < 0; ++pass)
    {
        for (int i = 0; i < Graph.Edges.Count(); ++i)
        {
            const Edge& edge = Graph.Edges[i];
            if (edge.From < 0 || edge.From >= Graph.Nodes.Count() || edge.To < 0 ||
                edge.To >= Graph.Nodes.Count())
                continue;
            const float ax = static_cast<float>(Graph.Nodes[edge.From].x);
            const float ay = static_cast<float>(Graph.Nodes[edge.From].y);
            const float bx = static_cast<float>(Graph.Nodes[edge.To].x);
            const float by = static_cast<float>(Graph.Nodes[edge.To].y);
            Vector3 u(ax - bx, ay - by, 0.0f);
            Normalize3(u);
            float hitX = 0.0f;
            float hitY = 0.0f;
            // The edge reaches a little beyond its ends; the second line stands on her at a
            // right angle to it.
            const bool meets = SegmentsIntersect(
                ax + kEdgeReach * u.x, ay + kEdgeReach * u.y, bx - kEdgeReach * u.x, by - kEdgeReach * u.y,
                Position.x, Position.y, Position.x + u.y, Position.y - u.x, pass == 1, true, &hitX, &hitY);
            if (!meets)
                continue;
            const float d = std::sqrt((hitX - Position.x) * (hitX - Position.x) +
                                      (hitY - Position.y) * (hitY - Position.y));
            // Ties keep the earlier edge.
            if (best < 0 || d < bestDistance)
            {
                best = i;
                bestDistance = d;
            }
        }
    }
    return best;
}

void Marta::WalkTo(int node, float x, float y)
{
    // 1. She comes out as soon as she sets off.
    InsideBuilding = false;
    // 2. The output places are reached straight.
    if (node < 0)
    {
        MoveTo(x, y);
        return;
    }
    // 3. She finishes the path she is on. A path whose next point she is not heading for is
    // left over (she was put elsewhere, or arrived on its last point in the update that gave
    // her the next job) and would hold her still for good: she plans anew.
    if (Path.Count() > 0)
    {
        const FPoint& next = Path[0];
        if (Target == PointF(static_cast<float>(next.x), static_cast<float>(next.y)) && !(Position == Target))
            return;
        Path.Clear();
    }
    // 4. Onto the graph at the better end of the nearest edge.
    int start = -1;
    const int e = FindNearestEdge();
    if (e >= 0)
    {
        const Edge& edge = Graph.Edges[e];
        const float costFrom =
            DistanceTo(Position, Graph.Nodes[edge.From]) + Graph.GetDistance(edge.From, node);
        const float costTo = DistanceTo(Position, Graph.Nodes[edge.To]) + Graph.GetDistance(edge.To, node);
        start = costTo <= costFrom ? edge.To : edge.From;
    }
    else
    {
        // No edge at all: from the nearest node.
        float nearest = 0.0f;
        for (int i = 0; i < Graph.Nodes.Count(); ++i)
        {
            const float d = DistanceTo(Position, Graph.Nodes[i]);
            if (start < 0 || d < nearest)
            {
                start = i;
                nearest = d;
            }
        }
    }
    if (start < 0)
    {
        MoveTo(x, y);
        return;
    }
    Path = Graph.GetPath(start, node);
    if (Path.Count() > 0)
        MoveTo(static_cast<float>(Path[0].x), static_cast<float>(Path[0].y));
    else
        MoveTo(x, y);
}

void Marta::InsertFront(int& position, LiveObject* target, int action, const FPoint& point)
{
    ObjectAction record;
    record.x = static_cast<float>(point.x);
    record.y = static_cast<float>(point.y);
    record.target = target;
    record.action = action;
    record.started = false;
    record.marker = 0;
    record.node = -1;
    Actions.Insert(position, record);
    ++position;
}

void Marta::QueueBuildingTrip(bool toBakery, LiveObject* building)
{
    // 1. Busy: her queue waits while she is inside.
    WorkState = kGrandAtWell;
    MartaStop* stop = FindStop(building);
    // Right behind the job she is doing, or at the front when none has started.
    int position = Actions.Count() > 0 && Actions[0].started ? 1 : 0;
    if (toBakery)
    {
        // 2. Only the windmill's flour goes on to the bakery.
        if (stop != &Stops[kMartaWindmill])
            return;
        const MartaStop& bakery = Stops[kMartaBakery];
        InsertFront(position, bakery.Building, kMartaFlour, bakery.Door);
        InsertFront(position, bakery.Building, kMartaReturn, bakery.Door);
        return;
    }
    // 3. The production is complete: the product to the place, then back in.
    WorkState = kGrandReady;
    if (stop == nullptr || stop->Place == nullptr)
        return;
    InsertFront(position, stop->Place, kMartaStart, stop->PlacePoint);
    InsertFront(position, stop->Building, kMartaReturn, stop->Door);
}

void Marta::QueueDelivery(LiveObject* building)
{
    // 1.
    MartaStop* stop = FindStop(building);
    if (WorkState != kGrandReady || stop == nullptr || stop->Place == nullptr)
        return;
    if (!stop->PlaceHasRoom || !stop->PlaceHasRoom())
        return;
    // 2. Already due back there.
    for (int i = 0; i < Actions.Count(); ++i)
    {
        if (Actions[i].action == kMartaReturn && Actions[i].target == building)
            return;
    }
    // 3.
    int position = Actions.Count();
    InsertFront(position, stop->Building, kMartaCollect, stop->Door);
    InsertFront(position, stop->Place, kMartaStart, stop->PlacePoint);
    InsertFront(position, stop->Building, kMartaReturn, stop->Door);
}
