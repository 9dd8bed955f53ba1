// Grand's construction, queue, update and walk along his track.
#include "gameplay/Grand.h"

#include "engine/effects/ParticleSystem.h"
#include "gameplay/Level.h"

Grand::Grand(Level* level) : LiveObject(level, 0.0f, 0.0f) {}

Grand::~Grand() = default;

void Grand::Update()
{
    LiveObject::Update();
}

void Grand::Draw(Graphics* g)
{
    LiveObject::Draw(g);
}

int Grand::DoAction(int action)
{
    if (action == kGrandSeatAction)
        WorkState = kGrandSeated;
    return -1;
}

void Grand::AddAction(LiveObject* target, int action, float x, float y)
{
    ObjectAction record;
    record.x = x;
    record.y = y;
    record.target = target;
    record.action = action;
    Actions.Add(record);
    Refused = false;
}

int Grand::CountPendingActions(LiveObject* target) const
{
    int count = 0;
    for (const ObjectAction& a : Actions)
        if (a.target == target && !a.started)
            ++count;
    return count;
}

ObjectAction* Grand::FindPendingAction(LiveObject* target)
{
    for (ObjectAction& a : Actions)
        if (a.target == target && !a.started)
            return &a;
    return nullptr;
}

int Grand::GetTrackNode(LiveObject*) const
{
    return -1;
}
void Grand::StartWellWork()
{
    WorkState = kGrandAtWell;
}
void Grand::StartGrainFieldWork()
{
    WorkState = kGrandCuttingGrain;
}
void Grand::StartCloverFieldWork()
{
    WorkState = kGrandCuttingClover;
}
void Grand::StartHayFieldWork()
{
    WorkState = kGrandStackingHay;
}
void Grand::StartIdle() {}
void Grand::DrawAtWell(Graphics*) {}
void Grand::UpdateWork()
{
    WorkState = kGrandReady;
}
void Grand::ProcessActions() {}
void Grand::WalkTo(int, float x, float y)
{
    MoveTo(x, y);
}
gc<Animation*> Grand::LoadAnimation(const char16_t*, float, float)
{
    return gc<Animation*>();
}
void Grand::RemoveAction(const ObjectAction&) {}
