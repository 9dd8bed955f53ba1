// A full homestead's frame, its update and its drawing of the whole 800 x 600 view, timed against
// the 2 ms that a frame may take: the content set's second homestead with its buildings (the
// windmill, the bakery and the cheese building, every one of them producing, their wobble and
// smoke running; the cloth building stands on the orchard only), thirty animals in the three
// pens, six grown plants, and the hares and ravens that the level file sends. The homestead is
// let run for a while first, so that the pests have come in and the animals move about; then
// 1000 frames are timed one by one, drawn onto the display's screen as the program draws it:
// through the 3D stand-in (the program's path once its 3D test passes) and through the software
// path of a display without 3D. The update alone is timed too. The counter "of_goal" is a
// frame's share of the 2 ms goal on the clock, "of_step" its share of the game's 10 ms step,
// "cpu_ms_each" the processor time a frame takes in all threads (the 3D stand-in draws a
// scene in bands on helper threads, so a frame takes less on the clock than that); "animals" and
// "pests" count what the pens and the pests' spawners hold. Nothing else draws a homestead, so
// there is no peer to run beside it: the goal is the measure.
//
// Make the content set into the same build first:
//   scripts/build-content.sh build-release && build-release/bin/bench_HomesteadFrame
#include "animals/RavenCorral.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "homestead/BakeryBuilding.h"
#include "homestead/Building.h"
#include "homestead/CheeseBuilding.h"
#include "homestead/ClothBuilding.h"
#include "homestead/Corral.h"
#include "homestead/GrainField.h"
#include "homestead/HareCorral.h"
#include "homestead/Windmill.h"
#include "homestead/plants/Veget.h"
#include "homestead/plants/VegetKind.h"
#include "homestead/plants/Vegetables.h"
#include "bench/ProcessTime.h"
#include "bench/ProgramScreen.h"
#include "testing/game/TestHomestead.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace Testing
{

// The scratch folder of the homestead's files (the test main makes it for the tests): the user's
// folders point below it, so the benchmark never touches a real user's saves or settings, and it
// goes when the program ends.
const std::filesystem::path& ProcessScratch()
{
    static const std::filesystem::path scratch = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "hm-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        const std::filesystem::path made = pattern;
        std::filesystem::create_directories(made / "data");
        std::filesystem::create_directories(made / "config");
        setenv("XDG_DATA_HOME", (made / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (made / "config").c_str(), 1);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(ProcessScratch(), ec);
        });
        return made;
    }();
    return scratch;
}

} // namespace Testing

namespace
{

using Testing::TestHomestead;

constexpr int kUpdates = 1000;
constexpr double kStepSeconds = 0.010;
constexpr double kGoalSeconds = 0.002;
// Updates before the timing: the pests' first countdowns run out and the animals set off.
constexpr int kWarmUpdates = 1500;
// A production that lasts far beyond the timed updates.
constexpr float kLongProduction = 1.0e6f;

TestHomestead::Options FullHomestead()
{
    TestHomestead::Options options;
    options.levelIndex = 20;
    options.levelXml = "<level><background value=\"2\"/><time value=\"3000\"/><money value=\"150\"/>"
                       "<hare count=\"3\" throwdelay=\"10\" mindelay=\"1\" maxdelay=\"3\" trackid=\"2\"/>"
                       "<raven count=\"3\" throwdelay=\"10\" mindelay=\"1\" maxdelay=\"3\" eatcount=\"1\" "
                       "grain=\"1\" clover=\"1\" hay=\"1\"/></level>";
    options.items = {u"windmill", u"bakery", u"cheese", u"strongbull", u"foodpans", u"waterpans"};
    options.progress = [](PlayerProgress& p) {
        p.gooses = 4;
        p.hens = 3;
        p.turkeys = 3;
        p.sheeps = 3;
        p.brownSheeps = 3;
        p.goats = 3;
        p.whiteGoats = 3;
        p.cows = 4;
        p.brownCows = 4;
    };
    return options;
}

// The homestead made once for both benchmarks: the game's loading takes seconds.
TestHomestead& Homestead()
{
    static std::unique_ptr<TestHomestead> made = [] {
        // Headless, as the tests run: no window, no sound device.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        Testing::ProcessScratch();
        auto h = std::make_unique<TestHomestead>(FullHomestead());
        Level& l = h->level();
        if (l.Hints() != nullptr)
        {
            l.Hints()->HintsOn = false;
            l.Hints()->CurrentId = -1;
        }
        for (int i = 0; i < kFruitPlaces; ++i)
        {
            gc<Veget> plant =
                MakePlant(kVegetPumpkin, &l, Level::kPlantPlaceTable[i][0], Level::kPlantPlaceTable[i][1]);
            plant->Current->SetFrame(3);
            l.FruitPlaces[i] = plant;
        }
        l.GrainField->stage = 6;
        h->Update(kWarmUpdates);
        return h;
    }();
    return *made;
}

void KeepBuildingsProducing(Level& l)
{
    for (Building* b : {static_cast<Building*>(l.Bakery.Get()), static_cast<Building*>(l.Windmill.Get()),
                        static_cast<Building*>(l.Cheese.Get()), static_cast<Building*>(l.Cloth.Get())})
    {
        if (b == nullptr || !b->Present)
            continue;
        for (int s = 0; s < b->SlotCount; ++s)
            b->Counts[s] = kBuildingSlotUnits;
        b->Ready = true;
        b->Timer = kLongProduction;
    }
}

int AnimalCount(Level& l)
{
    int n = 0;
    for (Corral* pen : l.KeptAnimalPens())
        n += pen->animals.Count();
    return n;
}

void Report(benchmark::State& state, double seconds, double cpuSeconds, Level& l)
{
    const double each = seconds / static_cast<double>(state.iterations());
    state.counters["ms_each"] = each * 1000.0;
    state.counters["cpu_ms_each"] = cpuSeconds / static_cast<double>(state.iterations()) * 1000.0;
    state.counters["of_goal"] = each / kGoalSeconds;
    state.counters["of_step"] = each / kStepSeconds;
    state.counters["animals"] = AnimalCount(l);
    state.counters["pests"] = l.HareCorral->animals.Count() + l.RavenCorral->animals.Count();
}

// The homestead with its buildings set producing again, or null (and the benchmark skipped)
// without the content set.
TestHomestead* Prepared(benchmark::State& state)
{
    if (!TestHomestead::CanStart())
    {
        state.SkipWithError("the content set is made by scripts/build-content.sh");
        return nullptr;
    }
    TestHomestead& h = Homestead();
    KeepBuildingsProducing(h.level());
    return &h;
}

// The program's screen with or without 3D. Made once per kind and kept to the end of the
// program: the homestead's pictures hold the textures it makes for them.
BlitBench::ProgramScreen& Screen(bool threeD)
{
    static BlitBench::ProgramScreen* screens[2] = {nullptr, nullptr};
    BlitBench::ProgramScreen*& made = screens[threeD ? 1 : 0];
    if (made == nullptr)
        made = new BlitBench::ProgramScreen(threeD);
    return *made;
}

void BM_HomesteadUpdate(benchmark::State& state)
{
    TestHomestead* made = Prepared(state);
    if (made == nullptr)
        return;
    TestHomestead& h = *made;
    double seconds = 0.0;
    const double cpuStart = BlitBench::ProcessSeconds();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        h.Update();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Report(state, seconds, BlitBench::ProcessSeconds() - cpuStart, h.level());
}
BENCHMARK(BM_HomesteadUpdate)->Iterations(kUpdates)->Unit(benchmark::kMicrosecond);

// One update and one drawing of the level's screen onto the program's screen, as a frame of the
// game makes them.
void HomesteadFrame(benchmark::State& state, bool threeD)
{
    TestHomestead* made = Prepared(state);
    if (made == nullptr)
        return;
    BlitBench::ProgramScreen& screen = Screen(threeD);
    if (!screen.Ready())
    {
        state.SkipWithError("the display did not start in the asked mode");
        return;
    }
    TestHomestead& h = *made;
    Level& l = h.level();
    Graphics g(screen.App());
    double seconds = 0.0;
    const double cpuStart = BlitBench::ProcessSeconds();
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        h.Update();
        screen.Frame(g, [&](Graphics& context) { l.DrawContent(context); });
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    Report(state, seconds, BlitBench::ProcessSeconds() - cpuStart, l);
}
BENCHMARK_CAPTURE(HomesteadFrame, 3D, true)->Iterations(kUpdates)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HomesteadFrame, Software, false)->Iterations(kUpdates)->Unit(benchmark::kMicrosecond);

} // namespace
