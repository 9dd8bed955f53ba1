// The level's side of money and effect trails: starting coin and star trails in the effects
// list, and the money panel's swing as coins reach it.
#include "game/app/Game.h"
#include "game/data/PlayerProgress.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "homestead/CoinTrail.h"
#include "homestead/StarTrail.h"

namespace
{

// Kicks of the money panel are at least this far apart (in seconds of its timer).
constexpr float kMoneyKickGap = 0.09f;
constexpr float kMoneyKick = 0.05f;
constexpr float kMoneyPull = 0.05f;
// Lighter than the goal panels' damping: the money panel swings on for longer.
constexpr float kMoneyDamping = 0.95f;
constexpr float kMoneyTimerRest = 10.0f;
constexpr float kMoneyTimerStep = 0.01f;

} // namespace

void Level::AddCoinTrail(int amount, float x, float y, bool endOfDay)
{
    Effects.Add(gc<GameObject*>(new CoinTrail(this, x, y, amount, endOfDay)));
}

void Level::CoinArrived(float amount)
{
    if (MoneyPulseTimer >= kMoneyKickGap)
    {
        MoneyPulseSpeed += amount * kMoneyKick;
        MoneyPulseTimer = 0.0f;
    }
    if (amount > 0.0f && game != nullptr)
        game->PlaySound(SOUND_MONEY_WOOD);
}

void Level::AddStarTrail(float x, float y)
{
    Effects.Add(gc<GameObject*>(new StarTrail(this, x, y)));
    if (game != nullptr)
        game->PlaySharedSound(SOUND_EAT_STONG, false, nullptr);
}

void Level::StepMoneyPulse()
{
    MoneyPulse += MoneyPulseSpeed;
    MoneyPulseSpeed = (MoneyPulseSpeed - MoneyPulse * kMoneyPull) * kMoneyDamping;
    if (MoneyPulseTimer < kMoneyTimerRest)
        MoneyPulseTimer += kMoneyTimerStep;
}

bool Level::GoalsMetByMoney() const
{
    if (Goals.Count() == 0)
        return true;
    if (Goals.Count() != 1 || Goals.At(0).Kind != kMoneyGoalKind || !Data)
        return false;
    const PlayerProgress* progress = CurrentProgress();
    return progress != nullptr && progress->extraMoney.to >= Data->GoalTargets[kMoneyGoalKind];
}
