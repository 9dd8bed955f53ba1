// FruitDefence: the bought automatic sprayers of the six fruit-tree places. A tree whose bugs
// have sat on it for 2.5 seconds is sprayed by the sprayer of its place, which takes it out of its
// wait for spraying; the spray hisses while any sprayer runs. In the shop's preview homestead a
// random sprayer fires every two seconds to show what it does.
//
// It stands in the orchard levels only: the level's set-up clears `present` anywhere else, and
// the level neither updates nor draws it then.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/gc.h"
#include "gameplay/LiveObject.h"

class Level;

namespace Ruv
{
class ruvParticleSystem;
}

// A tree is sprayed once its bugs have sat on it longer than this (seconds).
inline constexpr float kFruitDefenceBugTime = 2.5f;
// The preview fires a sprayer each time its timer passes this.
inline constexpr float kFruitDefenceDemoEvery = 2.0f;

class FruitDefence : public LiveObject
{
public:
    explicit FruitDefence(Level* owner);
    ~FruitDefence() override;

    // The preview's demonstration, the trees' spraying, the sprays' particles and their sound,
    // and the flash's decay.
    void Update() override;
    // The six sprayers at their places (no particles): the level's pulsing draws use it.
    void Draw(Graphics* g) override;
    // The sprayer of place i (0 to 5) and the particles of its spray.
    void DrawSpray(Graphics* g, int i);

    // The sprayer's picture's top-left corner and its nozzle, for place i.
    static FPoint PicturePosition(int i);
    static FPoint SprayPoint(int i);

    gc<Ruv::ruvParticleSystem> sprays[6];
    float demoTimer = 0.0f;
    // Owned, and this is an orchard level.
    bool present = false;
    // The shop shows the sprayers as the item the player looks at.
    bool shopHighlight = false;

private:
    void Fire(int i);
};
