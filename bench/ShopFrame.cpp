// One frame of the shop between levels: its update (cells, sell rows, hint, the level map's
// needs, the preview homestead's fruit places) and its drawing (the preview homestead shrunk
// into the frame, both buy lists cut to their band, the parameter panel), on the game started
// headless on its content set with a player who owns a few animals. Nothing else draws a
// screen of this kind, so there is no peer to run beside it.
//
// Make the content set into the same build first:
//   scripts/build-content.sh build-release && build-release/bin/bench_ShopFrame
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/Level.h"
#include "profiles/shop/Shop.h"
#include "testing/game/TitleGame.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{

Testing::TitleGame* StartedShop()
{
    static std::unique_ptr<Testing::TitleGame> title;
    if (title)
        return title.get();
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    title.reset(Testing::TitleGame::StartAtMainMenu(11, u"BENCH"));
    if (!title)
        return nullptr;
    Game& game = title->game();
    PlayerProgress& progress = *game.player->current;
    progress.levels = 3;
    progress.gooses = 2;
    progress.lambs = 1;
    progress.cows = 1;
    progress.money.Set(800);
    game.CreateMapAndShop();
    game.SetScreen(gc<GameWidget*>(game.shop));
    title->Update(120);
    return title.get();
}

void ShopFrame(benchmark::State& state)
{
    Testing::TitleGame* title = StartedShop();
    if (title == nullptr)
    {
        state.SkipWithError("the content set is made by scripts/build-content.sh");
        return;
    }
    for (auto _ : state)
    {
        title->Update(1);
        benchmark::DoNotOptimize(title->Draw());
    }
}
BENCHMARK(ShopFrame)->Unit(benchmark::kMicrosecond);

} // namespace
