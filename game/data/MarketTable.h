// MarketTable: the numbers the shop's market table gives each item, as the player's equipment
// bonuses read them. The shop provides it; ids are looked up without regard to case and an id
// the table lacks gives 0 for each number.
#pragma once

#include "engine/core/String.h"

class MarketTable
{
public:
    virtual ~MarketTable() = default;

    virtual int GetMood(const String& id) const = 0;
    virtual int GetValue(const String& id) const = 0;
    virtual int GetSpeed(const String& id) const = 0;
    virtual int GetEquipment(const String& id) const = 0;
};
