// BuildingItemObject: the clickable ring of one input slot of a production building. It has
// no picture; the building moves its bounds onto the slot's ring every update, and a click on
// it shows where the slot's good comes from.
#pragma once

#include "gameplay/LiveObject.h"

class Building;

class BuildingItemObject : public LiveObject
{
public:
    BuildingItemObject(Level* level, Building* building, int slot);

    void OnClick() override;

    // The owner; it owns this object.
    Building* BuildingOwner = nullptr;
    int Slot = 0;
};
