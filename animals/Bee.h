// Bee: one bee of a beehive's swarm. It rests inside the hive, flies out through the hive's
// entrance one bee at a time, visits the free flowers of its hive's flower bed (three sips on
// each), circles in a figure of eight by the hive while no flower is free, and flies home one bee
// at a time when the hive calls. While a honey comb comes out two bees carry it and the others
// hover about it. It is drawn clipped at the entrance, so that it vanishes into the hive.
#pragma once

#include "animals/Animal.h"

#include <vector>

class Beehive;
class Flower;
class Swarm;

class Bee : public Animal
{
public:
    // A bee of the swarm, resting in the swarm's hive (its corral).
    Bee(Swarm* swarm, Level* level, Corral* hive);

    // Replaces the animal behaviour: the flight of its mode (foraging, carrying, hovering).
    void Update() override;
    // Nothing while it rests in the hive; clipped below the entrance while it passes through it.
    void Draw(Graphics* g) override;
    AnimalKind Kind() const override { return AnimalKind::Bee; }

    // Every sprite name of the table.
    static void ListNames(std::vector<String>* out);

    // Resting inside the hive.
    bool IsIdle() const;
    // The point of the figure of eight at eightPhase about the swarm's flight centre.
    FPoint GetEightPoint(const FPoint& flightCenter) const;
    // The point of the hover ellipse at hoverPhase about the honey comb's centre.
    FPoint GetHoverPoint(const FPoint& honeyCenter) const;
    // New hover parameters, drawn at construction and after every completed hover loop.
    void RandomizeHover();
    // Flies to p at the step (moveMode 1), with the arrive radius a little over the step.
    void FlyTo(const FPoint& p, float step, bool arriveRadius);
    bool Arrived() const { return Target == Position; }

    // Not owned.
    Swarm* swarm;
    Flower* targetFlower = nullptr;
    bool atHive = true;
    float flightStep;
    float eightPhase;
    float eightRadius;
    float eightScaleX;
    float eightScaleY;
    float eightOffsetX;
    float eightOffsetY;
    float eightRotation;
    float hoverPhase;
    float hoverRadius = 20.0f;
    float hoverScaleX = 1.0f;
    float hoverScaleY = 0.5f;
    float hoverOffsetX = 0.0f;
    float hoverOffsetY = 0.0f;
    float hoverRotation = 0.0f;
    float hoverSpeed = 0.012f;
    int sipsLeft = 0;
    // Perched on its flower (the swarm's draw list leaves such bees out).
    bool onFlower = false;
    // -1 forage; 0, 1, 2 carry the honey comb; 3 and above hover about it.
    int beeMode = -1;
    // Flowers visited since the bee last left the hive.
    int flowersVisited = 0;

private:
    // At each arrival while foraging: through the entrance, to a free flower and its sips, or
    // round the figure of eight.
    void Forage(Beehive* hive);
    // The first flower of the hive's bed with no bee and its rest over.
    Flower* FreeFlower(Beehive* hive) const;
};
