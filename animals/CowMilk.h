// CowMilk: the milk a cow gives when she is milked; a carried good that never spoils and has
// no update of its own.
#pragma once

#include "gameplay/HandObject.h"

class CowMilk : public HandObject
{
public:
    CowMilk(Level* level, float x, float y);
};
