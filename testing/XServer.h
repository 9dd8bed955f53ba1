// A virtual X display of a test's own (Xvfb), and the shell helpers that drive it with xdotool.
// Tests that need them skip when either program is missing.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Testing
{

inline bool OnPath(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The command's standard output, without its trailing line breaks and spaces.
inline std::string Shell(const std::string& command)
{
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
            output += buffer;
        pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

// An X server of its own for the test, told to report its display number when it is ready. It
// is kept from resetting when its last client leaves: the tests' short xdotool and xprop calls
// come and go all the time, and a program that connects during a reset is refused (SDL then
// opens its window through another video driver, out of the test's sight).
class XServer
{
public:
    // screen is the screen's size and depth as Xvfb takes it.
    explicit XServer(const std::string& screen = "1280x1024x24")
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        std::string fd = std::to_string(ready[1]);
        const char* argv[] = {"Xvfb",    "-displayfd", fd.c_str(), "-screen",  "0",
                              screen.c_str(), "-nolisten", "tcp",      "-noreset", nullptr};
        if (posix_spawnp(&mPid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            mPid = 0;
        close(ready[1]);
        char number[16] = {};
        const ssize_t got = mPid != 0 ? read(ready[0], number, sizeof number - 1) : 0;
        close(ready[0]);
        if (got > 0)
            mDisplay = ":" + std::string(number, number + got - (number[got - 1] == '\n' ? 1 : 0));
    }
    ~XServer()
    {
        if (mPid != 0)
        {
            kill(mPid, SIGTERM);
            waitpid(mPid, nullptr, 0);
        }
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& Display() const { return mDisplay; }

    // Destroys a window of another client on this display, as a broken desktop might: false
    // when the display cannot be reached.
    bool DestroyWindow(unsigned long window) const;

private:
    pid_t mPid = 0;
    std::string mDisplay;
};

} // namespace Testing
