/*
 * Runs a stream of items along a spline and ends itself when nothing is left to see. Update moves
 * the items, removes the arrived ones, spawns the next and then drags the particles after the lead
 * item. Derived trails act through OnItemSpawned, OnItemArrived and OnFinished, which Update
 * calls.
 */
#include "homestead/Trail.h"

#include "engine/core/MathHelpers.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "graphics/images/MemoryImage.h"

#include <cmath>

namespace
{

// The stream's time step per update.
constexpr float kStreamStep = 0.01f;
// Added to the spawn timer per update: with the default interval of 0.1 an item is due about every
// tenth update, the first at once because the timer starts full.
constexpr float kSpawnStep = 0.01f;

} // namespace

Trail::Trail(Game* owner, float x, float y, const String& trackFile) : game(owner), itemImage(IMAGE_COIN)
{
    // The game keeps every track it has read, under its lower-case name, so that the many
    // trails of a level read each file once.
    const String key = ToLower(trackFile);
    bool found = false;
    if (game != nullptr)
    {
        auto cached = game->splineCache.find(key);
        if (cached != game->splineCache.end())
        {
            track = cached->second;
            found = true;
        }
    }
    // The track is cached as read, before its start is moved below. A failed read is not cached,
    // so the next trail tries the file again.
    if (!found && track.LoadFile(NarrowString(trackFile)) && game != nullptr)
        game->splineCache[key] = track;
    if (track.GetPointCount() > 0)
    {
        // The start is cut to whole pixels, 100.7 becoming 100, and the curve is rebuilt to pass
        // through it.
        track.SetPoint(0, static_cast<int>(x), static_cast<int>(y));
        track.Rebuild();
    }
    if (game != nullptr)
        particles.Add(gc<Ruv::ruvParticleSystem*>(new Ruv::ruvParticleSystem(game->coinTrailPreset, 0.0f)));
}

Trail::~Trail() = default;

void Trail::Update()
{
    const float length = track.GetLength();
    for (int i = 0; i < items.Count();)
    {
        gc<Item*> item = items.At(i);
        // The item moves before it accelerates: with the defaults the steps are 2, 2.06 and 2.12,
        // which is 6.18 after three updates.
        item->distance += reverse ? -item->speed : item->speed;
        item->speed += acceleration;
        const bool arrived = reverse ? item->distance <= 0.0f : item->distance >= length;
        if (!arrived)
        {
            ++i;
            continue;
        }
        OnItemArrived(item);
        // The index stays put, since the next item has moved into this slot.
        items.RemoveAt(i);
    }

    spawnTimer += kSpawnStep;
    if (spawnTimer >= spawnInterval)
    {
        // Subtracting keeps the remainder for the next interval. The new item first moves in the
        // next update, as the moving loop has already run.
        spawnTimer -= spawnInterval;
        if (spawned < maximum)
        {
            gc<Item*> item(new Item());
            item->distance = reverse ? length : 0.0f;
            item->speed = startSpeed;
            item->jitterX = RandomFloat(-1.0f, 1.0f);
            item->jitterY = RandomFloat(-1.0f, 1.0f);
            items.Add(item);
            ++spawned;
            if (!leadItem)
            {
                leadItem = item;
                for (auto& system : particles)
                    system->Fire();
            }
            // Called after the fields are filled, so a derived trail can override them.
            OnItemSpawned(item);
        }
    }

    if (leadItem)
    {
        // An arrived lead item no longer moves, so the stream stays at the track's end while it
        // dies out.
        const FPoint p = track.GetPointAt(leadItem->distance);
        for (auto& system : particles)
        {
            system->MoveTo(static_cast<float>(p.x), static_cast<float>(p.y), false);
            system->Update(kStreamStep, false);
        }
    }

    // The spawned count keeps a trail from ending before its first item.
    if (items.Count() == 0 && spawned > 0 && !Dead)
    {
        bool alive = false;
        for (auto& system : particles)
        {
            system->Stop();
            alive = alive || system->GetParticlesAlive() > 0;
        }
        if (!alive)
        {
            Dead = true;
            OnFinished();
        }
    }
}

void Trail::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    if (auto* image = dynamic_cast<Vesk::MemoryImage*>(itemImage))
    {
        const int w = image->mWidth;
        const int h = image->mHeight;
        for (const auto& item : items)
        {
            const FPoint p = track.GetPointAt(item->distance);
            const FRect dest(p.x + item->jitterX - w / 2, p.y + item->jitterY - h / 2, w, h);
            DrawImageTransformed(*g, image, dest, Matrix::RotationZ(item->angle), FPoint(w * 0.5, h * 0.5),
                                 item->color);
        }
    }
    for (auto& system : particles)
        system->Render(*g, 0.0f, 0.0f);
}

void Trail::OnItemArrived(gc<Item*>) {}

void Trail::OnItemSpawned(gc<Item*>) {}

void Trail::OnFinished() {}
