// Egg: the base of the eggs the laying birds leave in their nests. It remembers the nest (the
// birds choose a free nest by it) and the animal that laid it (a hen's clutch shows one ring),
// and makes the egg a good that spoils when it is left lying.
#pragma once

#include "gameplay/HandObject.h"

class Egg : public HandObject
{
public:
    // layer: the animal that laid the egg, or null; not owned.
    Egg(Level* level, int nest, float x, float y, LiveObject* layer);

    // Where the girl stands to pick the egg up: just below it, with the egg as the target and
    // the pick-up code. The other fields of the record are left as they are.
    void GetPickupAction(struct ObjectAction* out) const;

    // The nest the egg was laid in, 0 or 1.
    int nest = 0;
    // The animal that laid it; not owned (the level keeps its animals for the whole set-up).
    LiveObject* Layer = nullptr;
};
