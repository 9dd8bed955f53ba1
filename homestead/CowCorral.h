// CowCorral: the pen of the cows and calves at the top left of the homestead, with the hay pan,
// the cows' water pan and one wait point where a cow with milk ready stands.
#pragma once

#include "homestead/Corral.h"

class CowCorral : public Corral
{
public:
    // The area, the player's cows and calves, the empty sign, the slots and the wait point.
    explicit CowCorral(Level* level);

    // The corral's step, then the calves that are ready grow up, with their hint.
    void Update() override;
};
