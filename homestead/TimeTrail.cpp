#include "homestead/TimeTrail.h"

#include "engine/core/MathHelpers.h"
#include "engine/effects/ParticleSystem.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/GameWidget.h"
#include "gameplay/Level.h"

namespace
{

constexpr Color kTokenColor{1.0f, 0.8f, 0.0f, 1.0f};
constexpr float kSlowest = 0.01f;
constexpr float kFastest = 0.03f;
// Where the token bursts: the day's earnings caption in the middle of the screen.
constexpr float kBurstX = 400.0f;
constexpr float kBurstY = 300.0f;
constexpr float kBurstSpread = 20.0f;

} // namespace

TimeTrail::TimeTrail(Game* owner, float x, float y, int amountIn)
    : Trail(owner, x, y, kTimeTrack), amount(amountIn)
{
    itemImage = IMAGE_STRONGBULL_STAR;
    acceleration = RandomFloat(kSlowest, kFastest);
    maximum = 1;
}

void TimeTrail::OnItemSpawned(gc<Item*> item)
{
    item->color = kTokenColor;
}

void TimeTrail::OnItemArrived(gc<Item*>)
{
    if (game == nullptr)
        return;
    gc<Ruv::ruvParticleSystem*> sparks(new Ruv::ruvParticleSystem(game->sparksPreset, 0.0f));
    sparks->FireAt(kBurstX + RandomFloat(-kBurstSpread, kBurstSpread), kBurstY, 0.0f);
    // The sparks belong to the screen the token flies over: the level's while it shows.
    if (game->level && Game::IsSameScreen(game->GetCurrentScreen().Get(), game->level))
        game->level->Particles.Add(sparks);
    else if (gc<GameWidget*> screen = game->GetCurrentScreen())
        screen->AdoptTrailSparks(sparks);
    if (game->player && game->player->current)
        game->player->current->AddExtraMoney(amount);
}
