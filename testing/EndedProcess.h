// The id of a process that has just ended, for tests of what a killed run leaves behind.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Testing
{

// Starts a process that ends at once and reaps it: no process runs under the id it gives
// (until the system hands the id out again, which takes a long while).
inline pid_t EndedProcessId()
{
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

} // namespace Testing
