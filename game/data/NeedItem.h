// NeedItem: what a level asks of the player before it opens, and what item tests ask for: an
// item id or animal kind and how many.
#pragma once

#include "engine/core/String.h"

struct NeedItem
{
    String name;
    int count = 0;
};
