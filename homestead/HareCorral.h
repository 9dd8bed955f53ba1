// HareCorral: the hares' spawner over the whole field. Hares come for the planted places: the
// more places hold a plant, the more hares may be about at once (up to the level's hare count),
// each arrival a random delay after the last.
#pragma once

#include "homestead/Corral.h"

#include <functional>

class HareCorral : public Corral
{
public:
    using PestMaker = std::function<gc<Animal>(Level*, HareCorral*)>;

    // The area and the first arrival's delay, between the level's hare delays.
    explicit HareCorral(Level* level);

    // The corral's step, then maybe a new hare.
    void Update() override;
    bool IsPestSpawner() const override { return true; }

    // Ticks until the next hare may arrive.
    int throwTimer = 0;
    // Makes a hare for the corral; without one no hare comes.
    PestMaker makeHare;
};

// The hare's maker the level's hare spawner gets (empty until the hare exists).
HareCorral::PestMaker DefaultHareMaker();
