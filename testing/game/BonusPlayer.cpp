#include "testing/game/BonusPlayer.h"

#include "engine/effects/ProgressIndicator.h"
#include "engine/effects/ProgressRing.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/HintManager.h"
#include "gameplay/LevelData.h"
#include "gameplay/LevelStatistics.h"
#include "graphics/images/MemoryImage.h"
#include "platform/system/Clock.h"
#include "screens/minigame/MiniGame.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace Testing
{
namespace
{

constexpr int kLeftClick = 1;
constexpr int kUpdateMs = 10;
// Updates for the game's end: the flights, the run-off of the time left and its hold.
constexpr int kEndUpdates = 4000;
// Updates for the screen to come in before the first find.
constexpr int kStartUpdates = 100;

// A pixel of the thing's picture that the press finds it on: the thing holds it and no thing
// before it in the game's list does (the press takes the first thing that holds the point).
// The picture's middle first, then outwards ring by ring.
bool FindPoint(const MiniGame& mini, int index, float* outX, float* outY)
{
    const MiniGame::Item& item = *mini.items.At(index);
    auto* picture = dynamic_cast<Vesk::MemoryImage*>(item.picture.Get());
    if (picture == nullptr)
        return false;
    const int w = picture->mWidth;
    const int h = picture->mHeight;
    const auto takes = [&](float x, float y) {
        if (!item.HitTest(x, y))
            return false;
        for (int i = 0; i < index; ++i)
            if (mini.items.At(i)->HitTest(x, y))
                return false;
        return true;
    };
    const int reach = std::max(w, h);
    for (int r = 0; r <= reach; r += 2)
        for (int dy = -r; dy <= r; dy += 2)
            for (int dx = -r; dx <= r; dx += 2)
            {
                if (std::abs(dx) != r && std::abs(dy) != r)
                    continue;
                const float x = item.x + static_cast<float>(w / 2 + dx) + 0.5f;
                const float y = item.y + static_cast<float>(h / 2 + dy) + 0.5f;
                if (takes(x, y))
                {
                    *outX = x;
                    *outY = y;
                    return true;
                }
            }
    return false;
}

} // namespace

BonusRun PlayBonusGame(Game& game, int levelIndex, int findEvery)
{
    Platform::ManualClock clock;
    Platform::ScopedClock scoped(clock);
    BonusRun run;
    gc<LevelData*> data = LevelData::LoadMapPoint(levelIndex);
    game.levelData = data;
    gc<MiniGame*> mini(new MiniGame(&game, data->MiniGameName));
    game.miniGame = mini;
    for (const std::string& problem : mini->Problems())
        run.problems += problem + "\n";
    run.things = mini->items.Count();
    PlayerProgress& progress = *game.player->current;
    const int moneyBefore = progress.money.to;
    const auto step = [&] {
        clock.AdvanceMs(kUpdateMs);
        mini->Update();
        if (game.hints)
            game.hints->Update();
        game.player->StepCounters();
    };
    const auto press = [&](float x, float y) {
        const int px = static_cast<int>(x);
        const int py = static_cast<int>(y);
        mini->MouseMove(px, py);
        step();
        mini->MouseDown(px, py, kLeftClick);
        step();
        mini->MouseUp(px, py, kLeftClick);
    };
    for (int i = 0; i < kStartUpdates; ++i)
        step();
    int updates = 0;
    int lastFind = 0;
    const auto clockRunning = [&] { return !mini->clock || !mini->clock->IsActive(); };
    while (clockRunning() && mini->endTimer <= 0.0f)
    {
        // A hint that waits for its click is closed by its button, as the player reads it.
        if (HintManager* hints = game.hints.Get(); hints != nullptr && hints->IsCurrentClick())
        {
            if (HintManager::Hint* hint = hints->Current())
            {
                hints->HitTest(0.0f, 0.0f);
                press(static_cast<float>(hint->ContinueRect.x + hint->ContinueRect.width / 2),
                      static_cast<float>(hint->ContinueRect.y + hint->ContinueRect.height / 2));
                updates += 2;
                continue;
            }
        }
        if (updates - lastFind >= findEvery)
        {
            int next = -1;
            for (int i = 0; i < mini->items.Count() && next < 0; ++i)
                if (!mini->items.At(i)->found)
                    next = i;
            if (next < 0)
                break;
            float x = 0;
            float y = 0;
            if (!FindPoint(*mini, next, &x, &y))
            {
                run.problems += "a thing that no pixel finds\n";
                break;
            }
            press(x, y);
            updates += 2;
            lastFind = updates;
            run.seconds = updates / 100;
            continue;
        }
        step();
        ++updates;
    }
    // A found thing leaves the list once it has flown into its slot: what is not found is left.
    run.found = run.things;
    for (const gc<MiniGame::Item*>& item : mini->items)
        if (!item->found)
            --run.found;
    run.clockSeconds = mini->totalTime / 100;
    // The end: the flights, the time's run-off into money, the statistics and their payment.
    for (int i = 0; i < kEndUpdates && !mini->finished; ++i)
        step();
    run.finished = mini->finished && run.found == run.things;
    if (mini->statistics)
        mini->statistics->KeyDown(32);
    run.money = progress.money.to - moneyBefore;
    game.miniGame = gc<MiniGame*>();
    return run;
}

} // namespace Testing
