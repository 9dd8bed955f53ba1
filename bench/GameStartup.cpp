// Start-up to the end of loading: the game started in its own folder (this program's, where the
// build puts the game and its content set), headless, until the end of loading has built the
// game (HM_EXIT_AFTER_LOADING), timed from the start of the process to its exit. The whole
// content set loads every time: the manifest, "Intro", the 995 animation packs, the 918 resources
// of "Game" and the end of loading. From a cold cache folder the user's data folder is new for
// every run, so every sound is decoded and its decoded copy written under "cached\"; from a warm
// one the copies of an earlier run are there and are read instead.
//
// Each kind of run is made five times; beside the times Google Benchmark prints, the program
// closes with the fastest and the median run, the processor time and the peak resident memory
// of the game's process, and what the game reports of its loading thread: when it started (the
// logo phase comes first), how long it ran and how much processor time it used.
//
// Beside it, the floor of any start-up from the same archives: every entry of main.pak and
// data.pak read through the pak layer, nothing decoded.
//
// Build in Release and make the content set into the same build first:
//   scripts/build-content.sh build-release && build-release/bin/bench_GameStartup
#include "framework/files/PakInterface.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace
{

namespace fs = std::filesystem;

constexpr int kRuns = 5;

fs::path ProgramFolder()
{
    return fs::read_symlink("/proc/self/exe").parent_path();
}

fs::path Scratch(const std::string& name)
{
    return fs::temp_directory_path() / ("hm-bench-startup-" + std::to_string(getpid()) + "-" + name);
}

// One run of the game: the seconds from its start to its exit, the processor time and peak
// memory of its process, and its loading thread's report.
struct Run
{
    double seconds = 0.0;
    double processorSeconds = 0.0;
    double peakMegabytes = 0.0;
    double loadingStartedAt = 0.0;
    double loadingSeconds = 0.0;
    double loadingProcessorSeconds = 0.0;
};

std::map<std::string, std::vector<Run>>& Runs()
{
    static std::map<std::string, std::vector<Run>> runs;
    return runs;
}

// Runs the game once with the user folders given.
Run RunGame(const fs::path& dataHome, const fs::path& configHome)
{
    const fs::path folder = ProgramFolder();
    const std::string program = (folder / "hollowmere").string();
    std::vector<std::string> variables = {"HM_EXIT_AFTER_LOADING=1",
                                          "HM_HEADLESS=1",
                                          "SDL_VIDEODRIVER=dummy",
                                          "SDL_AUDIODRIVER=dummy",
                                          "XDG_DATA_HOME=" + dataHome.string(),
                                          "XDG_CONFIG_HOME=" + configHome.string()};
    for (char** v = environ; *v != nullptr; ++v)
    {
        const std::string entry = *v;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "HM_EXIT_AFTER_LOADING" && name != "HM_HEADLESS" && name != "SDL_VIDEODRIVER" &&
            name != "SDL_AUDIODRIVER" && name != "XDG_DATA_HOME" && name != "XDG_CONFIG_HOME")
            variables.push_back(entry);
    }
    std::vector<char*> env;
    for (std::string& v : variables)
        env.push_back(v.data());
    env.push_back(nullptr);
    std::vector<char*> args = {const_cast<char*>(program.c_str()), nullptr};

    const fs::path report = dataHome.parent_path() / "startup-report.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The game reads its loose tables from the working folder before it adds any archive.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
    int status = 0;
    struct rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0)
    {
        if (errno != EINTR)
            throw std::runtime_error("lost the game's process");
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the game did not start (is the content set made in this build?)");
    Run run;
    run.seconds = std::chrono::duration<double>(end - start).count();
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    run.processorSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::ifstream lines(report);
    for (std::string line; std::getline(lines, line);)
        std::sscanf(line.c_str(), "hm-startup: loading started %lf s, ran %lf s, used %lf s", &run.loadingStartedAt,
                    &run.loadingSeconds, &run.loadingProcessorSeconds);
    return run;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void PrintRuns()
{
    std::printf("\n%-6s %8s %8s %10s %9s %11s %11s %11s\n", "cache", "fastest", "median", "processor",
                "peak MB", "logo phase", "loading", "loading cpu");
    for (const auto& [kind, runs] : Runs())
    {
        std::vector<double> wall, cpu, started, loading, loadingCpu;
        double peak = 0.0;
        for (const Run& r : runs)
        {
            wall.push_back(r.seconds);
            cpu.push_back(r.processorSeconds);
            started.push_back(r.loadingStartedAt);
            loading.push_back(r.loadingSeconds);
            loadingCpu.push_back(r.loadingProcessorSeconds);
            peak = std::max(peak, r.peakMegabytes);
        }
        if (wall.empty())
            continue;
        std::printf("%-6s %7.2fs %7.2fs %9.2fs %9.0f %10.2fs %10.2fs %10.2fs\n", kind.c_str(),
                    *std::min_element(wall.begin(), wall.end()), Median(wall), Median(cpu), peak, Median(started),
                    Median(loading), Median(loadingCpu));
    }
    std::printf("(medians of the runs; the logo phase is the time before the loading thread starts)\n");
}

void BM_StartupColdCache(benchmark::State& state)
{
    int run = 0;
    for (auto _ : state)
    {
        const fs::path home = Scratch("cold-" + std::to_string(run++));
        fs::create_directories(home / "data");
        fs::create_directories(home / "config");
        try
        {
            const Run run = RunGame(home / "data", home / "config");
            Runs()["cold"].push_back(run);
            state.SetIterationTime(run.seconds);
        }
        catch (const std::exception& error)
        {
            state.SkipWithError(error.what());
        }
        fs::remove_all(home);
    }
}
BENCHMARK(BM_StartupColdCache)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

void BM_StartupWarmCache(benchmark::State& state)
{
    const fs::path home = Scratch("warm");
    fs::create_directories(home / "data");
    fs::create_directories(home / "config");
    try
    {
        // The first run fills the cache folder; it is not timed.
        RunGame(home / "data", home / "config");
        for (auto _ : state)
        {
            const Run run = RunGame(home / "data", home / "config");
            Runs()["warm"].push_back(run);
            state.SetIterationTime(run.seconds);
        }
    }
    catch (const std::exception& error)
    {
        state.SkipWithError(error.what());
    }
    fs::remove_all(home);
}
BENCHMARK(BM_StartupWarmCache)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);

void BM_Floor_ReadEveryArchiveEntry(benchmark::State& state)
{
    PakInterface pak;
    for (const char* archive : {"main.pak", "data.pak"})
    {
        if (!pak.AddPakFile((ProgramFolder() / archive).string()))
        {
            state.SkipWithError("no content set in this build");
            return;
        }
    }
    std::vector<char> buffer;
    std::int64_t bytes = 0;
    for (auto _ : state)
    {
        for (const auto& [name, entry] : pak.GetDirectory())
        {
            PakFile* file = pak.FOpen(name.c_str(), "rb");
            if (file == nullptr)
                continue;
            pak.FSeek(file, 0, SEEK_END);
            const std::int32_t size = pak.FTell(file);
            pak.FSeek(file, 0, SEEK_SET);
            buffer.resize(static_cast<std::size_t>(std::max(size, 1)));
            bytes += static_cast<std::int64_t>(pak.FRead(buffer.data(), 1, size, file));
            pak.FClose(file);
        }
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_Floor_ReadEveryArchiveEntry)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    PrintRuns();
    benchmark::Shutdown();
    return 0;
}
