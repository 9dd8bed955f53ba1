// Windmill: grinds the girl's grain into flour, which Marta carries straight into the bakery.
// Its rotor turns while the bakery has a recipe, faster while it grinds; on the water scenery
// it is a watermill with a wheel, a waterfall and bubbles.
#pragma once

#include "homestead/Building.h"

class Windmill : public Building
{
public:
    explicit Windmill(Level* level);
    ~Windmill() override;

    // The building's step, then the rotor, the water's particles and the flour's hint.
    void Update() override;
    void Draw(Graphics* g) override;
    // A new flour; hint 1330 follows it by a second.
    gc<HandObject*> Produce() override;
    int ProductionSound() const override;

    bool Watermill = false;
    float RotorAngle = 0.0f;
    // Radians per update added to the idle turn, within 0 to 0.02.
    float RotorSpeed = 0.0f;
    float HintTimer = 0.0f;
    gc<Ruv::ruvParticleSystem*> Waterfall;
    gc<Ruv::ruvParticleSystem*> Bubbles;
};
