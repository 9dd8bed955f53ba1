// Pan: a drinking or feeding pan of an enclosure. An animal claims it (occupant), eats or drinks
// while its fill level sinks, and releases it; an animal waiting at the empty pan runs the pan's
// waiting ring, and a full ring orders it to leave. BasePan keeps the drawn fill level, which
// drains smoothly; WaterPan and EatPan are the drinking and the feeding kinds.
#pragma once

#include "engine/core/gc.h"
#include "gameplay/LiveObject.h"

class Animal;
class Corral;
class HandObject;
class ProgressRing;

class Pan : public LiveObject
{
public:
    Pan(Level* level, float x, float y);
    ~Pan() override;

    // Whether the pan belongs to a pen that holds animals.
    bool IsInUse() const;
    // The ring stands at rest and nobody blocks it: no occupant, or one that neither waits nor
    // leaves, or a refill under way.
    bool IsRingEmpty() const;
    virtual void BeginRefill() {}
    virtual bool AcceptsItem(gc<HandObject> /*item*/) { return false; }
    // A click on the animal at the pan reaches the pan.
    bool HitTest(float x, float y) override;
    void GetRect(FRect* out) override;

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
};

class BasePan : public Pan
{
public:
    BasePan(Level* level, float x, float y);

    // The shown level follows the target, the waiting ring runs while the occupant waits at the
    // empty pan (and orders it to leave when full) or rests.
    void Update() override;
    // The target level, 0..1; a pan of two servings spreads them over the range. Returns the
    // value stored.
    virtual float SetFillLevel(float level);

    // Of a pen with animals only: the base step, then full or empty once the shown level
    // reaches 1 or 0. False for a pan not in use, which does nothing.
    bool UpdateInUse();

    float shownLevel = 0.0f;
    float targetLevel = 0.0f;
    float rippleTime = 0.0f;
    float depthFactor = 0.75f;
};

// The drinking pans.
class WaterPan : public BasePan
{
public:
    WaterPan(Level* level, float x, float y);
    // While in use: the base step, then full or empty once the shown level reaches 1 or 0.
    void Update() override;
};

// The feeding pans.
class EatPan : public BasePan
{
public:
    EatPan(Level* level, float x, float y);
    void Update() override;
};
