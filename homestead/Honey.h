// Honey: a jar of honey the bee swarm carries out of its hive and puts down on the field, where
// it waits for the girl until it spoils. While the swarm carries it, it cannot be clicked, does
// not spoil and sorts deeper, behind the hive's mask.
#pragma once

#include "animals/Egg.h"
#include "engine/core/FRect.h"

class FlowerBed;

namespace Vesk
{
class Image;
}

// How much deeper a jar the swarm carries sorts.
inline constexpr float kCarriedHoneyDepth = 95.0f;

class Honey : public HandObject
{
public:
    Honey(Level* level, float x, float y);

    // The bounds from its point, the rewrite of the girl's trip, whether it still lies, its
    // depth, and (put down) its hint and its spoiling while no hint shows.
    void Update() override;
    // Turned by its tilt about its middle: lying, its picture (the outline under the pointer)
    // and the girl's mark; in a hand, the good's drawing. Then the hive's mask while the swarm
    // carries it, else its ring. Nothing while lying once the day's goods are paid out.
    void Draw(Graphics* g) override;
    // The ring as it is drawn: none while the swarm carries it, nor while it lies once the day's
    // goods are paid out.
    ProgressRing* ClickRing() override;
    // Action 1 picks it up when it still lies and the girl has a free hand; always -1.
    int DoAction(int action) override;
    // Sends the girl to pick it up unless she is already on her way.
    void OnClick() override;
    // Never while the swarm carries it.
    bool HitTest(float x, float y) override;

    // It is in the level's list of honey on the ground.
    bool Lying = false;
    bool Clickable = true;
    bool CarriedBySwarm = false;
    // Radians.
    float Tilt = 0.0f;
    // Where the hive's mask is drawn while the swarm carries the jar.
    FPoint SwarmPoint;
    // The flower bed whose nectar made it, told when the jar is picked up or spoils (it may then
    // be planted again); not owned: the level keeps its beds as long as its honey. Null for none.
    FlowerBed* Bed = nullptr;
    // Not owned: resource pictures.
    Vesk::Image* Sprite = nullptr;
    Vesk::Image* Outline = nullptr;

private:
    void SetBoundsFromPosition();
    gc<Honey*> ListedHandle() const;
};
