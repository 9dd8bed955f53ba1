// Marta: the second keeper. She works the production buildings without being clicked: when
// the girl has filled a building's inputs she walks there and goes in while it produces, comes
// out carrying the product, puts it on the building's output place and goes back in; the
// windmill's flour she carries to the bakery; products a building keeps in stock she fetches
// one by one to its place.
//
// She is a Grand: his queue and his update serve her jobs, his drawing draws her. His work
// step and idle gestures do nothing for her, and she walks over her own seven-node graph
// between the buildings' doors and their output places instead of his track.
#pragma once

#include <functional>

#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/gc.h"
#include "gameplay/Grand.h"
#include "gameplay/WaypointGraph.h"

class HandObject;
class Level;

// Her job codes, as the buildings and places answer them.
inline constexpr int kMartaStart = 2;   // on a building: go in and produce; on a place: put down
inline constexpr int kMartaFlour = 3;   // on the bakery: the windmill's flour becomes its input
inline constexpr int kMartaReturn = 4;  // on a building: go back in
inline constexpr int kMartaCollect = 5; // on a building: take a product out of its stock

// The buildings she serves, in the order of her graph.
enum MartaBuilding
{
    kMartaWindmill = 0,
    kMartaBakery = 1,
    kMartaCheese = 2,
    kMartaCloth = 3,
    kMartaBuildings = 4,
};

inline constexpr int kMartaNodes = 7;
inline constexpr int kMartaBodyAnimations = 16;

// What she knows of one production building: its door (her graph node), its output place and
// the place's point. The windmill has no place. A building that stands in the level puts
// itself and its place in here; the place's room is asked of it.
struct MartaStop
{
    LiveObject* Building = nullptr;
    FPoint Door;
    int Node = -1;
    LiveObject* Place = nullptr;
    FPoint PlacePoint;
    // Whether the place holds fewer goods than it can take; no place has no room.
    std::function<bool()> PlaceHasRoom;
};

class Marta : public Grand
{
public:
    // Unseen inside the bakery, at its door, with the empty-handed walk.
    explicit Marta(Level* level);
    ~Marta() override;

    // The path's next point, the look-around, the dropped return, then Grand's update.
    void Update() override;
    // Nothing while she is inside a building.
    void Draw(Graphics* g) override;
    // A standing direction keeps her animation and facing as they were.
    void SetDirection(int direction) override;

    // Her work and gestures are the buildings': nothing here.
    void UpdateWork() override;
    void ProcessActions() override;
    // Straight to (x, y) for node below 0; otherwise over her graph to the node, unless she is
    // still on a path.
    void WalkTo(int node, float x, float y) override;

    gc<HandObject*> GetCarriedItem() const { return CarriedItem; }
    // Holds the item, with the carrying animation of its class; none gives the empty walk, a
    // class without a carrying animation keeps the animation she has.
    gc<HandObject*> SetCarriedItem(gc<HandObject*> item);
    // The animation on every direction, as her idle animation, layer 0 and current, rewound.
    void SetBodyAnimation(gc<Animation*> animation);
    // She goes inside: unseen, with the empty-handed walk.
    void StartWalkEmpty();
    // toBakery: a building answered her arrival and produces; she waits inside (the windmill
    // also sends her to the bakery with its flour afterwards). Otherwise its production is
    // complete: she carries the product to its place and goes back in.
    void QueueBuildingTrip(bool toBakery, LiveObject* building);
    // A building with products in stock and room on its place: she fetches one, unless she is
    // busy or already due back there.
    void QueueDelivery(LiveObject* building);
    // The index of the edge of her graph nearest to her; -1 for a graph without edges.
    int FindNearestEdge() const;

    // The building's record, or null for an object that is none of hers.
    MartaStop* FindStop(const LiveObject* building);
    // The node of the building's door; -1 for anything else.
    int GetMartaNode(const LiveObject* building) const;

    // ---- Members, in declaration order ----

    bool InsideBuilding = false;
    WaypointGraph Graph;
    // The points still to walk on the current graph path, the next first.
    List<FPoint> Path;
    gc<Animation*> BreadAnimation;
    gc<Animation*> FlourAnimation;
    gc<Animation*> SourCreamAnimation;
    gc<Animation*> HoneyPieAnimation;
    gc<Animation*> CheeseAnimation;
    gc<Animation*> WalkAnimation;
    gc<Animation*> WalkLookAnimation;
    gc<Animation*> MelonPieAnimation;
    gc<Animation*> ApplePieAnimation;
    gc<Animation*> PeachCurdAnimation;
    gc<Animation*> PlumPieAnimation;
    gc<Animation*> PumpkinPieAnimation;
    gc<Animation*> ScarfAnimation;
    gc<Animation*> ThreadsAnimation;
    gc<Animation*> WoolMittensAnimation;
    gc<Animation*> YoghurtAnimation;
    gc<HandObject*> CarriedItem;
    MartaStop Stops[kMartaBuildings];

private:
    // Inserts a not-started job at the position, and moves the position on past it.
    void InsertFront(int& position, LiveObject* target, int action, const FPoint& point);
};
