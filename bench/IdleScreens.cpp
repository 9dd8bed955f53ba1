// The processor share of screens that the player leaves alone: the main menu, and a level paused
// under its in-game menu. The game is started headless on its content set and brought to each
// screen, then its own main loop runs on the real clock for 20 s (a loop that draws only what
// changed, presents only what it drew and sleeps the rest); the processor time the process used
// meanwhile, over the time passed, is the share of a core. Headless, presentation only keeps the
// frame: on a desktop the window's upload comes on top of it. Beside them, the main menu's frames
// on the game's hand-driven clock: the processor time of each (its updates, its drawing in part
// and its presentation), which repeats exactly from run to run and so tells small changes apart
// better than the share on a shared machine.
//
// Make the content set into the same build first:
//   scripts/build-content.sh build-release && build-release/bin/bench_IdleScreens
#include "bench/ProcessTime.h"
#include "engine/effects/ParticleSystem.h"
#include "game/app/Game.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "platform/system/Clock.h"
#include "platform/system/Random.h"
#include "platform/window/VirtualKeys.h"
#include "testing/game/TitleGame.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace
{

constexpr double kIdleSeconds = 20.0;
// Updates a level is let run before it is paused, so that its day has started.
constexpr int kSettleUpdates = 300;

Testing::TitleGame* StartedGame()
{
    static std::unique_ptr<Testing::TitleGame> title;
    if (title)
        return title.get();
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    title.reset(Testing::TitleGame::StartAtMainMenu(5, u"IDLE"));
    return title.get();
}

double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The game's main loop on the real clock for the idle time; the share of a core it used, and
// the frames it drew a second.
double RunIdle(Game& game, double& drawsPerSecond)
{
    Platform::SystemClock real;
    Platform::ScopedClock scope(real);
    // The clock jumped: the loop starts its time bank afresh.
    game.lastTimeSample = 0;
    game.nextDrawTick = 0;
    const double processorBefore = ProcessorSeconds();
    const int drawsBefore = game.drawCount;
    const auto start = std::chrono::steady_clock::now();
    double passed = 0.0;
    while (passed < kIdleSeconds)
    {
        bool updated = false;
        game.UpdateStep(&updated);
        passed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    drawsPerSecond = (game.drawCount - drawsBefore) / passed;
    return (ProcessorSeconds() - processorBefore) / passed;
}

void IdleMainMenu(benchmark::State& state)
{
    Testing::TitleGame* title = StartedGame();
    if (title == nullptr)
    {
        state.SkipWithError("the content set is made by scripts/build-content.sh");
        return;
    }
    // The game stands at the main menu, its intro over.
    Game& game = title->game();
    title->Update(200);
    double share = 0.0;
    double draws = 0.0;
    for (auto _ : state)
        share = RunIdle(game, draws);
    state.counters["core_share"] = share;
    state.counters["draws_per_s"] = draws;
}
BENCHMARK(IdleMainMenu)->Iterations(1)->Unit(benchmark::kSecond);

// Frames at 60 a second between updates at 100 a second, as the main loop makes them.
constexpr int kFramesTimed = 300;
constexpr int kUpdatesPerThreeFrames[] = {2, 2, 1};

void MainMenuFrames(benchmark::State& state)
{
    Testing::TitleGame* title = StartedGame();
    if (title == nullptr)
    {
        state.SkipWithError("the content set is made by scripts/build-content.sh");
        return;
    }
    // The intro over, as for the share.
    Game& game = title->game();
    title->Update(200);
    for (auto _ : state)
    {
        const double before = BlitBench::ProcessSeconds();
        for (int frame = 0; frame < kFramesTimed; ++frame)
        {
            // The screen's updates mark it for drawing, as in the main loop.
            title->Update(kUpdatesPerThreeFrames[frame % 3]);
            game.nextDrawTick = 0;
            game.DrawDirty();
        }
        state.SetIterationTime((BlitBench::ProcessSeconds() - before) / kFramesTimed);
    }
}
BENCHMARK(MainMenuFrames)->UseManualTime()->Iterations(4)->Unit(benchmark::kMicrosecond);

void IdlePausedLevel(benchmark::State& state)
{
    Testing::TitleGame* title = StartedGame();
    if (title == nullptr)
    {
        state.SkipWithError("the content set is made by scripts/build-content.sh");
        return;
    }
    Game& game = title->game();
    Platform::srand(3);
    Ruv::SetParticleRandomSeed(3);
    gc<LevelData*> data(LevelData::LoadMapPoint(0));
    game.levelData = data;
    game.level = gc<Level*>(new Level(&game, false, 1, data));
    game.SetScreen(gc<GameWidget*>(game.level));
    title->Update(kSettleUpdates);
    title->Key(static_cast<int>(Platform::VK_ESCAPE));
    title->Update(100);
    if (!game.level->IsMenuShown())
    {
        state.SkipWithError("the in-game menu did not open");
        return;
    }
    double share = 0.0;
    double draws = 0.0;
    for (auto _ : state)
        share = RunIdle(game, draws);
    state.counters["core_share"] = share;
    state.counters["draws_per_s"] = draws;
}
BENCHMARK(IdlePausedLevel)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
