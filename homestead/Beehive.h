// Beehive: a hive on the homestead with its swarm. Its bees fly out to its flower bed; once
// they have made eight visits the hive calls them home and shakes (its picture drawn through the
// deformation mesh), the swarm brings out a jar of honey, the bees settle and the hive rests
// before they gather again. A level has two hive places; a hive stands where the player owns it.
// It is a corral for its wander point only: the bees' home is its entrance.
#pragma once

#include "engine/core/List.h"
#include "engine/core/gc.h"
#include "homestead/Corral.h"

class Bee;
class FFDMesh;
class Swarm;

namespace Vesk
{
class Image;
}

// The hive's states.
enum HiveState
{
    kHiveGather = 1,
    kHiveCallHome = 2,
    kHiveHoney = 3,
    kHiveSettle = 4,
    kHiveRest = 5,
};

// The bees' visits that make a jar of honey.
inline constexpr int kHiveVisitsForHoney = 8;
inline constexpr float kHiveGatherTime = 10.0f;
inline constexpr float kHiveRestTime = 5.0f;

class Beehive : public Corral
{
public:
    // At (x, y), the picture's top-left corner, with one swarm at home.
    Beehive(Level* level, float x, float y);
    ~Beehive() override;

    // The shaking, the swarms, the timer's tests of the visits and the rest, the bees' coming
    // home, the flash's decay.
    void Update() override;
    // The shadow and the hive (through the mesh while it shakes); pulsing through the level
    // while the shop offers it.
    void Draw(Graphics* g) override;
    // The entrance, whatever the animal: the bees' home point.
    void PickWanderPoint(FPoint* out, Animal* animal) override;

    // Appends every bee that is not sitting on a flower to the list.
    void CollectBees(List<gc<LiveObject*>>& list) const;
    // The sum of the visits of all bees of all swarms.
    int CountVisits() const;
    // Every bee of every swarm is at home and standing.
    bool AllBeesIdle() const;

    // Not owned: resource pictures.
    Vesk::Image* hiveImage = nullptr;
    Vesk::Image* shadowImage = nullptr;
    gc<FFDMesh> mesh;
    List<gc<Swarm*>> swarms;
    float timer = kHiveGatherTime;
    int state = kHiveGather;
    bool firstHive = true;
    // Not owned: the bee passing the entrance.
    Bee* entranceHolder = nullptr;
    bool present = true;
    bool shopHighlight = false;

private:
    void SetupMesh();
};
