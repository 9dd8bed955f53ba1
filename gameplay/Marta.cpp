// Marta's graph, walk, queue operations and drawing.
#include "gameplay/Marta.h"

#include "gameplay/HandObject.h"

Marta::Marta(Level* level) : Grand(level) {}
Marta::~Marta() = default;
void Marta::Update()
{
    Grand::Update();
}
void Marta::Draw(Graphics* g)
{
    if (!InsideBuilding)
        Grand::Draw(g);
}
void Marta::SetDirection(int direction)
{
    LiveObject::SetDirection(direction);
}
void Marta::UpdateWork() {}
void Marta::ProcessActions() {}
void Marta::WalkTo(int, float x, float y)
{
    MoveTo(x, y);
}
gc<HandObject*> Marta::SetCarriedItem(gc<HandObject*> item)
{
    CarriedItem = item;
    return item;
}
void Marta::SetBodyAnimation(gc<Animation*>) {}
void Marta::StartWalkEmpty()
{
    InsideBuilding = true;
}
void Marta::QueueBuildingTrip(bool, LiveObject*) {}
void Marta::QueueDelivery(LiveObject*) {}
int Marta::FindNearestEdge() const
{
    return -1;
}
MartaStop* Marta::FindStop(const LiveObject*)
{
    return nullptr;
}
int Marta::GetMartaNode(const LiveObject*) const
{
    return -1;
}
void Marta::InsertFront(int&, LiveObject*, int, const FPoint&) {}
