// A click on a slot's ring.
#include "homestead/BuildingItemObject.h"

#include "homestead/Building.h"

// Stands for one slot of a building and hands a click on to it, without the icon's four-second
// glow.
BuildingItemObject::BuildingItemObject(Level* level, Building* building, int slot)
    : LiveObject(level, 0.0f, 0.0f), BuildingOwner(building), Slot(slot)
{
}

void BuildingItemObject::OnClick()
{
    if (BuildingOwner != nullptr)
        BuildingOwner->ShowInputSource(Slot, false);
}
