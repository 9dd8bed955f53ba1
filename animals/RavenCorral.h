// RavenCorral: the ravens' spawner, an enclosure without pans over the middle of the homestead.
// Ravens come for the grain, clover and hay fields that feed the kept animals: the more those
// fields have grown, the more ravens may be about at once (up to the level's raven count), each
// arrival a random delay after the last.
#pragma once

#include "homestead/Corral.h"

#include <functional>

class BlastAnimal;

class RavenCorral : public Corral
{
public:
    using PestMaker = std::function<gc<BlastAnimal>(Level*, RavenCorral*)>;

    // Over the middle of the homestead; the first arrival waits between the level's raven
    // delays.
    explicit RavenCorral(Level* level);

    // The corral's step, then maybe a new raven.
    void Update() override;
    bool IsPestSpawner() const override { return true; }

    // The pens whose fields the ravens raid: the grain field's (the goose pen), the clover
    // field's (the sheep pen) and the hay field's (the cow pen); not owned, null for none. A
    // field is raided only while its pen is not empty.
    void SetFieldPens(Corral* grainPen, Corral* cloverPen, Corral* hayPen);

    // Ticks until the next raven may arrive.
    int throwTimer = 0;
    // Makes a raven for the corral; without one no raven comes.
    PestMaker makeRaven;
    Corral* fieldPens[3] = {};
    // A raven that could not be put in play (an animation it needs is not registered) has
    // been reported; it is not reported again.
    bool reportedMissing = false;
};

// The raven's maker the level's raven spawner gets (empty until the raven exists).
RavenCorral::PestMaker DefaultRavenMaker();
