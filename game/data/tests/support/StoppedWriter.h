// Stops a writer in the middle: the writing runs in a child process that the system ends
// (SIGXFSZ) the moment it writes past a number of bytes into any file, exactly as a crash or a
// power cut at that point would: what was written stays, nothing after it runs. Stepping the
// limit through every byte of a file stops the writer after each of its writes, and inside
// each of them.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace GameDataTesting
{

// True when the writing got through (its result was true) before the limit; false when the
// process was stopped.
inline bool RunStoppedAfter(rlim_t bytes, const std::function<bool()>& write)
{
    pid_t child = fork();
    if (child == 0)
    {
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        rlimit fileSize{bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &fileSize);
        std::signal(SIGXFSZ, SIG_DFL);
        _exit(write() ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    if (WIFSIGNALED(status))
    {
        EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        return false;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer failed on its own";
    return true;
}

} // namespace GameDataTesting
