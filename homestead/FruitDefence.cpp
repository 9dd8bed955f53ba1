/*
 * Works the automatic sprayers, one for each fruit place. Update watches the trees: one whose bug
 * time has passed the limit gets a burst from its sprayer and a new stage, and then each loaded
 * spray is advanced. In the shop's preview a timer also fires sprayers at random. Draw paints all
 * the pictures without particles, while DrawSpray paints a single sprayer together with its spray.
 */
#include "homestead/FruitDefence.h"

#include "engine/core/MathHelpers.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/ResourcePicture.h"
#include "homestead/plants/Trees.h"

#include <algorithm>

namespace
{

constexpr const char* kSprayPreset = "Data\\Particles\\AutoSpray.psi";
constexpr float kStep = 0.01f;
constexpr int kStageSprayed = 7;

struct SprayerRow
{
    // The address of the image variable, not its value, so the picture is looked up at drawing
    // time and may be loaded after this table is built.
    Vesk::Image* const* picture;
    float left, top;
    float sprayX, sprayY;
};
const SprayerRow kSprayers[kFruitPlaces] = {
    {&IMAGE_FRUITDEFENCE_1, 554, 424, 558, 429}, {&IMAGE_FRUITDEFENCE_2, 590, 401, 604, 405},
    {&IMAGE_FRUITDEFENCE_3, 587, 469, 591, 474}, {&IMAGE_FRUITDEFENCE_4, 636, 443, 650, 447},
    {&IMAGE_FRUITDEFENCE_5, 625, 519, 630, 523}, {&IMAGE_FRUITDEFENCE_6, 680, 488, 694, 492},
};

gc<Ruv::ruvParticleSystem> LoadSpray(Level* owner)
{
    // The particles' texture is the game's: a level without a game has no sprays.
    if (owner == nullptr || owner->game == nullptr)
        return gc<Ruv::ruvParticleSystem>();
    try
    {
        gc<Ruv::ruvParticleSystem> spray(new Ruv::ruvParticleSystem(kSprayPreset, 0.0f));
        // Stopped at once, so that nothing sprays before Fire starts it.
        spray->Stop();
        return spray;
    }
    catch (int)
    {
        // The loader has reported the preset; the sprayers then spray without particles.
        return gc<Ruv::ruvParticleSystem>();
    }
}

void DrawSprayer(Graphics& g, int i)
{
    if (Vesk::MemoryImage* picture = AsPicture(*kSprayers[i].picture))
        DrawImageAt(g, picture, kSprayers[i].left, kSprayers[i].top);
}

} // namespace

FruitDefence::FruitDefence(Level* owner) : LiveObject(owner, 0.0f, 0.0f)
{
    for (gc<Ruv::ruvParticleSystem>& spray : sprays)
        spray = LoadSpray(owner);
}

FruitDefence::~FruitDefence()
{
    for (gc<Ruv::ruvParticleSystem>& spray : sprays)
        spray = gc<Ruv::ruvParticleSystem>();
}

FPoint FruitDefence::PicturePosition(int i)
{
    return i >= 0 && i < kFruitPlaces ? FPoint(kSprayers[i].left, kSprayers[i].top) : FPoint();
}

FPoint FruitDefence::SprayPoint(int i)
{
    return i >= 0 && i < kFruitPlaces ? FPoint(kSprayers[i].sprayX, kSprayers[i].sprayY) : FPoint();
}

// Expects an index already in range. A sprayer whose particles did not load does nothing here.
void FruitDefence::Fire(int i)
{
    if (sprays[i])
        sprays[i]->FireAt(kSprayers[i].sprayX, kSprayers[i].sprayY, 0.0f);
}

void FruitDefence::Update()
{
    if (Owner != nullptr && Owner->ShopPreview)
    {
        demoTimer += kStep;
        // The timer starts over with each demonstration shot, so the shots come at an even pace.
        if (demoTimer > kFruitDefenceDemoEvery)
        {
            demoTimer = 0.0f;
            Fire(RandomInt(0, kFruitPlaces - 1));
        }
    }
    for (int i = 0; i < kFruitPlaces; ++i)
    {
        // The sprayer keeps the tree out of its wait for as long as the bugs take to fade (the
        // tree's bug time stays up until the last is gone).
        Tree* tree = Owner != nullptr ? dynamic_cast<Tree*>(Owner->FruitPlaces[i].Get()) : nullptr;
        // An empty place, or one holding something other than a Tree, leaves tree null and is
        // passed over.
        if (tree != nullptr && tree->bugTime > kFruitDefenceBugTime)
        {
            Fire(i);
            tree->stage = kStageSprayed;
        }
        if (!sprays[i])
            continue;
        // Advanced after the firing above, so a new burst gets its first step in the same update.
        sprays[i]->Update(kStep, false);
        if (sprays[i]->IsRunning() && Owner != nullptr && Owner->game != nullptr)
            Owner->game->PlaySharedSound(SOUND_BUG_SPRAY, true, this);
    }
    Flash = std::max(0.0f, Flash - kStep);
}

void FruitDefence::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    for (int i = 0; i < kFruitPlaces; ++i)
        DrawSprayer(*g, i);
}

void FruitDefence::DrawSpray(Graphics* g, int i)
{
    if (g == nullptr)
        return;
    // The picture goes down first so that the particles lie over it, and it is drawn even when the
    // spray did not load.
    if (i >= 0 && i < kFruitPlaces)
        DrawSprayer(*g, i);
    // Out of range there is no picture, and no spray either.
    if (i >= 0 && i < kFruitPlaces && sprays[i])
        sprays[i]->Render(*g, 0.0f, 0.0f);
}
