// Start-up to the end of loading: the game started in its own folder (this program's, where the
// build puts the game and its content set), headless, until the end of loading has built the
// game (HM_EXIT_AFTER_LOADING), timed from the start of the process to its exit. The whole
// content set loads every time: the manifest, "Intro", the 995 animation packs, the 918 resources
// of "Game" and the end of loading. From a cold cache folder the user's data folder is new for
// every run, so every sound is decoded and its decoded copy written under "cached\"; from a warm
// one the copies of an earlier run are there and are read instead.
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
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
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

// Runs the game once with the user folders given; the seconds from its start to its exit.
double RunGame(const fs::path& dataHome, const fs::path& configHome)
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

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The game reads its loose tables from the working folder before it adds any archive.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR)
            throw std::runtime_error("lost the game's process");
    }
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the game did not start (is the content set made in this build?)");
    return std::chrono::duration<double>(end - start).count();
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
            state.SetIterationTime(RunGame(home / "data", home / "config"));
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
            state.SetIterationTime(RunGame(home / "data", home / "config"));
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
