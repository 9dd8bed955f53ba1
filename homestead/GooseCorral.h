// GooseCorral: the pen of the geese, hens, turkeys and their young, by the pond in the middle of
// the homestead, with the grain pan and the birds' water pan.
#pragma once

#include "homestead/Corral.h"

class GooseCorral : public Corral
{
public:
    // The area, the player's birds, the empty sign and the slots.
    explicit GooseCorral(Level* level);

    // The slots (drawn closer together for exactly two lost birds), the corral's step, then the
    // young that are ready grow up (a gosling with its hint).
    void Update() override;
};
