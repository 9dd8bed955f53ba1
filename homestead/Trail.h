// Trail: a short-lived effect that flies a few items (coins, stars, a time token) along a track
// from a point of the play field to a counter, with a particle stream following the first
// item, and that does something as each item arrives. The coin, star and time trails differ in
// their track, picture, count, colour and arrival; the level keeps trails in its effects list,
// updates and draws them every frame and drops one once it is Dead.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "engine/effects/NaturalCubicSpline.h"
#include "gameplay/GameObject.h"

class Game;

namespace Ruv
{
class ruvParticleSystem;
}

namespace Vesk
{
class Image;
}

// The defaults a trail starts with.
inline constexpr int kTrailDefaultItems = 4;
inline constexpr float kTrailSpawnInterval = 0.1f;
inline constexpr float kTrailStartSpeed = 2.0f;
inline constexpr float kTrailAcceleration = 0.06f;

class Trail : public GameObject
{
public:
    // One flying item.
    struct Item
    {
        // Along the track, in pixels of its length, and added per update.
        float distance = 0.0f;
        float speed = 0.0f;
        // Fixed offsets in -1..1 added to the drawn position.
        float jitterX = 0.0f;
        float jitterY = 0.0f;
        float angle = 0.0f;
        Color color = Color::White;
    };

    // The track of the file (served from the game's spline cache) with its first control point
    // moved to (x, y). A game without its particle presets (null) flies the items without a
    // stream. A track that could not be read has no points: its items arrive in the update
    // that spawns them.
    Trail(Game* game, float x, float y, const String& trackFile);
    ~Trail() override;

    // Moves the items and lets the arrived ones act, spawns the items due, moves the stream
    // after the lead item, and ends the trail once its items are gone and its stream has died.
    void Update() override;
    // The items at their places on the track, turned and tinted, then the stream.
    void Draw(Graphics* g) override;

    virtual void OnItemArrived(gc<Item*> item);
    virtual void OnItemSpawned(gc<Item*> item);
    // Once, in the update that sets Dead.
    virtual void OnFinished();

    Game* game;
    // The first item spawned; the stream follows it, also after it has arrived.
    gc<Item*> leadItem;
    // Not owned; items are not drawn without one (the stream still is).
    Vesk::Image* itemImage = nullptr;
    NaturalCubicSpline track;
    // Items run from the track's end back to its start.
    bool reverse = false;
    List<gc<Item*>> items;
    int spawned = 0;
    int maximum = kTrailDefaultItems;
    float spawnTimer = kTrailSpawnInterval;
    float spawnInterval = kTrailSpawnInterval;
    List<gc<Ruv::ruvParticleSystem*>> particles;
    float startSpeed = kTrailStartSpeed;
    float acceleration = kTrailAcceleration;
};
