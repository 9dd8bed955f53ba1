// Runs a program of the crash tests in a scratch folder of its own, headless, and keeps how it
// ended, what it wrote on standard error and the crash.txt it left.
#pragma once

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace CrashTesting
{

struct CrashRun
{
    bool signalled = false;
    int signal = 0;
    int exitCode = -1;
    std::string errors;
    std::string crashFile;
    bool hasCrashFile = false;
};

inline std::string ReadFile(const std::filesystem::path& file, bool* exists = nullptr)
{
    std::ifstream in(file, std::ios::binary);
    if (exists != nullptr)
        *exists = static_cast<bool>(in);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline std::filesystem::path BinaryFolder()
{
    return std::filesystem::path(HM_BINARY_DIR) / "bin";
}

// Runs the program with the arguments in the folder, with the environment of the tests plus the
// extra variables, and waits for it.
inline CrashRun RunInFolder(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                            const std::filesystem::path& folder,
                            const std::map<std::string, std::string>& extra = {})
{
    CrashRun run;
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
        const std::string entry = *variable;
        if (extra.count(entry.substr(0, entry.find('='))) == 0)
            environment.push_back(entry);
    }
    for (const auto& [name, value] : extra)
        environment.push_back(name + "=" + value);
    environment.push_back("HM_HEADLESS=1");
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {program.string()};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const std::filesystem::path errorsFile = folder / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
    {
        ADD_FAILURE() << "cannot start " << program;
        return run;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    run.signalled = WIFSIGNALED(status);
    run.signal = run.signalled ? WTERMSIG(status) : 0;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = ReadFile(errorsFile);
    run.crashFile = ReadFile(folder / "crash.txt", &run.hasCrashFile);
    return run;
}

// The line of the source file that holds the marker, counted from 1; 0 when none does.
inline int LineOf(const std::filesystem::path& source, const std::string& marker)
{
    std::ifstream in(source);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
    {
        if (line.find(marker) != std::string::npos)
            return number;
    }
    return 0;
}

} // namespace CrashTesting
