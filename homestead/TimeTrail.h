// TimeTrail: the golden token of the time left on the clock, flying from the clock to the
// middle of the screen, where it bursts into sparks and pays its amount.
#pragma once

#include "homestead/Trail.h"

inline constexpr const char16_t* kTimeTrack = u"Data\\Images\\Clock\\track1.xml";

class TimeTrail : public Trail
{
public:
    TimeTrail(Game* game, float x, float y, int amount);

    void OnItemSpawned(gc<Item*> item) override;
    void OnItemArrived(gc<Item*> item) override;

    int amount;
};
