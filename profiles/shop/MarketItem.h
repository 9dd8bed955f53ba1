// MarketItem: what the shop knows of one item it can offer: its price, the four numbers the
// player's equipment reads, and its shown name (in double quotes) and description.
#pragma once

#include "game/data/TextRecord.h"

struct MarketItem
{
    int price = 0;
    int mood = 0;
    int equipment = 0;
    int speed = 0;
    int value = 0;
    TextRecord description;
    TextRecord name;
};
