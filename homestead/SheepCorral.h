// SheepCorral: the pen of the sheep and goats and their young, on the left of the homestead,
// with three wait points where animals with wool or milk ready stand.
#pragma once

#include "homestead/Corral.h"

class SheepCorral : public Corral
{
public:
    // The area, the player's sheep and goats, the empty sign, the slots and the wait points.
    explicit SheepCorral(Level* level);

    // The first two wait points close up while all three are held; the corral's step; the
    // lambs (with their hint) and kids that are ready grow up.
    void Update() override;
};
