// One frame of the shop between levels: its update (cells, sell rows, hint, the level map's
// needs, the preview homestead's fruit places) and its drawing (the preview homestead shrunk
// into the frame, both buy lists cut to their band, the parameter panel), on the game started
// headless on its content set with a player who owns a few animals, drawn whole by the game's
// own frame (the widget manager, the display) through the 3D stand-in and through the software
// path. Nothing else draws a screen of this kind, so there is no peer to run beside it: the
// counter "of_goal" is a frame's share of the 3 ms it may take on the clock, "cpu_ms_each" the
// processor time a frame takes in all threads.
//
// Make the content set into the same build first:
//   scripts/build-content.sh build-release && build-release/bin/bench_ShopFrame
#include "bench/ProcessTime.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/data/PlayerProgress.h"
#include "gameplay/Level.h"
#include "profiles/shop/Shop.h"
#include "testing/game/TitleGame.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

constexpr double kGoalSeconds = 0.003;

void ShopFrame(benchmark::State& state, bool threeD)
{
    Testing::TitleGame* title = StartedShop();
    if (title == nullptr)
    {
        state.SkipWithError("the content set is made by scripts/build-content.sh");
        return;
    }
    Game& game = title->game();
    game.Set3DAcceleration(threeD, true);
    if (game.Is3DAccelerated() != threeD)
    {
        state.SkipWithError("the display did not start in the asked mode");
        return;
    }
    title->Draw();
    const double cpuStart = BlitBench::ProcessSeconds();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        title->Update(1);
        benchmark::DoNotOptimize(title->Draw());
    }
    const double each =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / state.iterations();
    state.counters["of_goal"] = each / kGoalSeconds;
    state.counters["cpu_ms_each"] =
        (BlitBench::ProcessSeconds() - cpuStart) / static_cast<double>(state.iterations()) * 1000.0;
}
BENCHMARK_CAPTURE(ShopFrame, 3D, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ShopFrame, Software, false)->Unit(benchmark::kMicrosecond);

} // namespace
