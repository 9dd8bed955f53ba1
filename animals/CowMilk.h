// CowMilk: the milk a cow gives when she is milked; a carried good that never spoils and has
// no update of its own.
#pragma once

#include "gameplay/HandObject.h"

// How the milk sits in either hand (HandAnimation order); the other vessels (goat milk, the
// bucket) are carried the same way.
inline constexpr FPoint kCowMilkPoses[kHandAnimations] = {
    {-17, 70}, {4, 73},  {26, 68},  {29, 68},  {33, 74}, {22, 75},
    {25, 70},  {33, 62}, {-16, 68}, {-12, 68}, {3, 62},  {22, 75},
};

class CowMilk : public HandObject
{
public:
    CowMilk(Level* level, float x, float y);
};
