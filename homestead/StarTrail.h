// StarTrail: the green stars an animal earns, flying up to the strong bull's charge.
#pragma once

#include "homestead/Trail.h"

class Level;

inline constexpr const char16_t* kStarTrack = u"Data\\Images\\Strongbull\\track.xml";

class StarTrail : public Trail
{
public:
    StarTrail(Level* level, float x, float y);

    void OnItemSpawned(gc<Item*> item) override;
    // The strong bull's charge grows as each star lands.
    void OnItemArrived(gc<Item*> item) override;

    Level* level;
};
