// Swarm: the three bees of a beehive, and the hive's honey sequence. The swarm updates its bees
// and gives them the centre of their flight about the hive; once the hive has made honey it
// brings a jar out of the hive: the jar slides out to the left, rises while it turns upright and
// drops back, two bees carrying it and the third circling it. After 200 updates the jar is an
// ordinary good on the ground, the hive moves on and the bees go back to gathering.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/Vector3.h"
#include "engine/core/gc.h"

class Bee;
class Beehive;
class Honey;
class Level;

// The sequence's clock per update, and where it ends.
inline constexpr float kSwarmTimerStep = 0.015f;
inline constexpr float kSwarmSequenceEnd = 3.0f;
// The bees' roles in the sequence: free, the two carriers, circling the jar.
inline constexpr int kBeeFree = -1;
inline constexpr int kBeeCarriesLeft = 1;
inline constexpr int kBeeCarriesRight = 2;
inline constexpr int kBeeCircles = 3;

class Swarm
{
public:
    // Three bees at home in the hive; their flight's centre is 35 pixels left of the hive's
    // entrance.
    Swarm(Level* level, Beehive* hive);
    ~Swarm();
    Swarm(const Swarm&) = delete;
    Swarm& operator=(const Swarm&) = delete;

    // The start of the honey sequence in hive state 3, its phases, the jar's position, the bees'
    // updates and the sequence's end.
    void Update();
    // The three eased phases at the sequence's clock: the slide out, the rise with the turn
    // (after which the carriers let go), the drop back.
    void ApplySequence();
    // The point the bees with a role fly to or about: the jar's point, half its height lower.
    Vector3 GetHoneyPoint() const;

    Level* level;
    Vector3 position;
    gc<Honey*> honey;
    int active = 0;
    float timer = 0.0f;
    float homeX = 0.0f;
    float homeY = 0.0f;
    List<gc<Bee*>> bees;
    // Not owned: the hive owns the swarm.
    Beehive* hive;
};
