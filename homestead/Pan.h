// Pan: a drinking or feeding pan of an enclosure. An animal claims it (occupant), eats or drinks
// while its fill level sinks, and releases it; an animal waiting at the empty pan runs the pan's
// waiting ring, and a full ring orders it to leave. The girl refills a pan: water is poured in
// (the level rises with her pouring), feed makes it full at once. BasePan keeps the drawn fill
// level, which drains smoothly; WaterPan and EatPan are the drinking and the feeding kinds, and
// homestead/PanKinds.h holds the six pans of the three pens.
#pragma once

#include "engine/core/gc.h"
#include "gameplay/Girl.h"
#include "gameplay/LiveObject.h"

class Animal;
class Animation;
class Corral;
class HandObject;
class ProgressRing;
struct ObjectAction;

namespace Vesk
{
class Image;
}

class Pan : public LiveObject
{
public:
    Pan(Level* level, float x, float y);
    ~Pan() override;

    // The girl's visit: code 1 takes what the pan accepts from her hands and fills the pan (a
    // drinking pan starts her pouring and answers 0 until it has ended); 0 while she pours, -1
    // when the visit is over.
    int DoAction(int code) override;
    // Queues the girl's filling visit, when the pan is in use, empty, without servings left and
    // not already waiting for her.
    void OnClick() override;
    // A click on the animal at the pan reaches the pan.
    bool HitTest(float x, float y) override;
    void GetRect(FRect* out) override;

    // Whether the pan belongs to a pen that holds animals.
    bool IsInUse() const;
    // The ring stands at rest and nobody blocks it: no occupant, or one that neither waits nor
    // leaves, or a refill under way.
    bool IsRingEmpty() const;
    // The drinking kinds start the girl's pouring here.
    virtual void BeginRefill() {}
    // Whether the good is what the kind is filled with; never for none.
    virtual bool AcceptsItem(gc<HandObject> /*item*/) { return false; }
    // Whether the pan takes feed (full at once) rather than water.
    virtual bool IsFeedingPan() const { return false; }
    // The girl's visit: the work point, the pan and code 1 while empty, 0 while full.
    void GetAction(ObjectAction* record);

    // The overlay pass: the waiting ring with the waiting animal's icon (a click on the ring
    // reaches the pan), then the pending marker.
    void DrawStatus(Graphics* g);
    // The patience ring of an animal waiting at a pan in use, while it runs (none once the goals
    // are met).
    ProgressRing* ClickRing() override;
    // The marker of the girl's queued, unmarked visit, hidden while she stands on it.
    void DrawPendingMarker(Graphics* g);

    // The hints of the kind: closed once filled, shown when a pouring ends (0 for none); the
    // place whose clicks a finished pouring opens (LevelGate, -1 for none).
    int filledHint = 0;
    int pouredHint = 0;
    int pouredGate = -1;

    // 0 empty, 1 full.
    int state = 0;
    int refilling = 0;
    int servingsLeft = 0;
    bool singleServing = true;
    gc<ProgressRing> patienceRing;
    FRect iconCell;
    FPoint workPoint;
    FPoint markerPoint;
    FPoint ringPoint;
    // The animal that claimed the pan; not owned, written by the animals.
    Animal* occupant = nullptr;
    bool shopPreview = false;
    // The enclosure whose pan this is (Corral::SetPans); not owned.
    Corral* pen = nullptr;

protected:
    // The cell k of the seven of IMAGE_ICON_IN shown inside the ring.
    void SetIconCell(int k);
    // The cow pen's pans show the cow sign beside a ring whose animal has no icon.
    bool cowPen = false;
    // The upgraded pictures: a pan of two servings, or one the shop's preview shows so.
    bool ShowsUpgrade() const { return !singleServing || shopPreview; }
};

class BasePan : public Pan
{
public:
    BasePan(Level* level, float x, float y);

    // The shown level follows the target, the girl's pending visit is kept fitting, the waiting
    // ring runs while the occupant waits at the empty pan (and orders it to leave when full) or
    // rests.
    void Update() override;
    // The target level, 0..1; a pan of two servings spreads them over the range. Returns the
    // value stored.
    virtual float SetFillLevel(float level);

    // Of a pen with animals only: the base step, then full or empty once the shown level
    // reaches 1 or 0, and the bounds of the pan's picture. False for a pan not in use, which
    // does nothing.
    bool UpdateInUse();

    float shownLevel = 0.0f;
    float targetLevel = 0.0f;
    float rippleTime = 0.0f;
    float depthFactor = 0.75f;

protected:
    // The picture whose place and size are the pan's bounds, and that place.
    Vesk::Image* boundsPicture = nullptr;
    FPoint boundsPoint;
};

// The drinking pans: filled by the girl's pouring.
class WaterPan : public BasePan, public PouredPan
{
public:
    WaterPan(Level* level, float x, float y);
    ~WaterPan() override;
    // While in use: the base step, then full or empty once the shown level reaches 1 or 0.
    void Update() override;
    // The back, the water (sinking and fading as it empties), its ripple, the front, the stroke
    // while hovered and empty, and the girl's water stream while she has a visit queued here.
    void Draw(Graphics* g) override;
    bool AcceptsItem(gc<HandObject> item) override;
    float SetFillLevel(float level) override { return BasePan::SetFillLevel(level); }
    // Her pouring: the level rises as if the pan held one serving.
    void PourFillLevel(float level) override;

    Vesk::Image* backUpgraded = nullptr;
    Vesk::Image* frontUpgraded = nullptr;
    Vesk::Image* backStandard = nullptr;
    Vesk::Image* frontStandard = nullptr;
    Vesk::Image* water = nullptr;
    Vesk::Image* stroke = nullptr;
    gc<Animation> ripple;
    FPoint backPoint;
    FPoint frontPoint;
    FPoint waterPoint;
    FPoint strokePoint;
    FPoint ripplePoint;

protected:
    // The kind's pictures and their points; the ripple by its animation name.
    void SetPictures(Vesk::Image* backUp, Vesk::Image* backStd, FPoint back, Vesk::Image* frontUp,
                     Vesk::Image* frontStd, FPoint front, Vesk::Image* waterImage, FPoint waterAt,
                     Vesk::Image* strokeImage, FPoint strokeAt, const char16_t* rippleName, FPoint rippleAt);
};

// The feeding pans: full at once when the girl brings the feed.
class EatPan : public BasePan
{
public:
    EatPan(Level* level, float x, float y);
    ~EatPan() override;
    void Update() override;
    // The pan, the feed by the level (none below a tenth), the stroke while hovered and empty.
    void Draw(Graphics* g) override;
    bool IsFeedingPan() const override { return true; }

    Vesk::Image* panUpgraded = nullptr;
    Vesk::Image* panStandard = nullptr;
    Vesk::Image* stroke = nullptr;
    gc<Animation> feed;
    FPoint panPoint;
    FPoint feedPoint;
    FPoint strokePoint;

protected:
    void SetPictures(Vesk::Image* panUp, Vesk::Image* panStd, FPoint pan, const char16_t* feedName,
                     FPoint feedAt, Vesk::Image* strokeImage, FPoint strokeAt);
};
