// Place: a fixed spot on the play field where goods lie until someone takes them: the bucket
// spot beside the well, the spots beside the grain, clover and hay fields, and the delivery
// spots in front of the bakery, the dairy and the workshop. The program puts goods down here
// (the well draws a bucket, a field is harvested), Marta brings a finished product, and the
// girl takes the first good away with each visit or puts back what the place accepts.
//
// Its bounds are fixed at 71 x 44 from its position: the place never recomputes them.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/gc.h"
#include "gameplay/LiveObject.h"

#include <functional>

class HandObject;
class ProgressRing;
struct ObjectAction;

namespace Vesk
{
class Image;
}

// The clickable area of every place.
inline constexpr float kPlaceWidth = 71.0f;
inline constexpr float kPlaceHeight = 44.0f;
// The action codes a place answers: the girl arrives, or Marta with a product.
inline constexpr int kPlaceGirlAction = 1;
inline constexpr int kPlaceMartaAction = 2;

class Place : public LiveObject
{
public:
    // Decides which goods the girl may put down here; an empty handle is refused by every test.
    using AcceptTest = std::function<bool(const gc<HandObject*>&)>;

    Place(Level* level, float x, float y);
    ~Place() override;

    // Follows the girl's pending trip here (point, target, code and walk-graph node) and sorts
    // the place at y + half its height.
    void Update() override;
    // The goods and the girl's markers (DrawGoods); the picture and the status come from
    // DrawStatus, which the level draws in its own pass.
    void Draw(Graphics* g) override;
    // Code 1 the girl arrives (takes the first good, or puts down what the place accepts),
    // code 2 Marta arrives with a product; always -1 (done).
    int DoAction(int code) override;
    // Queues a trip of the girl here while fewer than Capacity are pending.
    void OnClick() override;

    // Appends the good (Bread and PumpkinPie show their hints) and plays the product sound; no
    // capacity test.
    void AddGood(const gc<LiveObject*>& good);
    // Inserts the good before the index (0 in front) and plays the product sound; no hints, no
    // capacity test.
    void InsertGood(int index, const gc<LiveObject*>& good);
    // The girl's job here: the work point, the place, code 1 and the walk-graph node.
    void GetAction(ObjectAction* record);

    // Nothing once the day's goods have been paid out; else the goods last to first (the first
    // on top) and the markers of the girl's coming trips.
    void DrawGoods(Graphics* g);
    // The hover outline, the picture, the goods when asked, and (for a delivery spot holding a
    // good before the day's pay-out) the clickable status ring with its marks.
    void DrawStatus(Graphics* g, bool withGoods);
    void DrawStatusWithExtra(Graphics* g) { DrawStatus(g, true); }

    // Where the ring goes: centred 10 pixels above the bounds.
    FRect RingRect() const;
    // The status ring while the place shows its goods' status.
    ProgressRing* ClickRing() override;

    // Angle and speed stay 0: the ring only shows that a product waits.
    gc<ProgressRing> StatusRing;
    // Front first: the first good is the one the girl takes.
    List<gc<LiveObject*>> Goods;
    // Not owned; null until the level sets it.
    Vesk::Image* Picture = nullptr;
    // The most goods the girl puts down here and the most trips of hers it lets queue.
    int Capacity = 1;
    FPoint WorkPoint;
    // The girl's walk-graph node for the trip, or -1 to walk to WorkPoint directly.
    int WaypointNode = -1;
    bool ShowsStatus = false;
    // Refuses everything until the level sets the place's own test.
    AcceptTest Accepts;

    // A place of capacity 2 lays its goods out on these two points.
    static constexpr FPoint kSetDownPoints[2] = {{474.0, 214.0}, {499.0, 222.0}};
    // The markers of the girl's trips to a place of capacity 2.
    static constexpr FPoint kMarkerPoints[2] = {{475.0, 223.0}, {500.0, 233.0}};

    // A place of capacity 2 after goods were put down (by the girl, or a bucket by the well):
    // good i's bounds corner on point i, and the goods' positions on the points in the other
    // order.
    void LayOutGoods();
};
