#include "homestead/CoinTrail.h"

#include "engine/core/MathHelpers.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/Level.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// How fast the coins spin, in radians per update.
constexpr float kCoinSpin = 0.2f;
// A day's-end coin speeds up at a pace between these.
constexpr float kEndCoinSlowest = 0.03f;
constexpr float kEndCoinFastest = 0.06f;

} // namespace

CoinTrail::CoinTrail(Level* owner, float x, float y, int amountIn, bool endOfDay)
    : Trail(owner != nullptr ? owner->game : nullptr, x, y, endOfDay ? kEndCoinTrack : kCoinTrack),
      amount(amountIn), level(owner)
{
    reverse = amount < 0;
    maximum = CoinsFor(amount, endOfDay);
    if (endOfDay)
        acceleration = RandomFloat(kEndCoinSlowest, kEndCoinFastest);
    // A payment leaves the counter at once; its coins only show it going.
    if (reverse && level != nullptr)
        if (PlayerProgress* progress = level->CurrentProgress())
            progress->AddExtraMoney(amount);
}

int CoinTrail::CoinsFor(int amount, bool endOfDay)
{
    if (endOfDay)
        return 1;
    return std::clamp(std::abs(amount / 100), kCoinTrailFewest, kCoinTrailMost);
}

void CoinTrail::Update()
{
    Trail::Update();
    for (auto& item : items)
        item->angle -= kCoinSpin;
}

void CoinTrail::OnItemArrived(gc<Item*>)
{
    if (reverse)
        return;
    // The first coin to land pays the whole amount; the others only make the counter swing.
    if (amount > 0)
    {
        if (level != nullptr)
            if (PlayerProgress* progress = level->CurrentProgress())
                progress->AddExtraMoney(amount);
        amount = 0;
    }
    if (level != nullptr)
        level->CoinArrived(1.0f);
}

void CoinTrail::OnItemSpawned(gc<Item*>)
{
    if (reverse && level != nullptr)
        level->CoinArrived(-1.0f);
}

void CoinTrail::OnFinished()
{
    if (amount != 0 || level == nullptr)
        return;
    if (level->GoalsMetByMoney())
        level->GoalsMet = true;
}
