// Web addresses handed to the desktop's opener, started without a shell.
#include "platform/shell/Shell.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

// Checks a web address, starts the opener program on it as a child process and reaps that child
// from a background thread. ShellExecuteA turns requests down before it takes the lock; the
// program name and the waiter threads live in one shared state behind that mutex.
// WaitForWebOpeners moves the threads out of the state and joins them, so it covers the openers
// started before its swap.
extern char** environ;

namespace Platform
{

namespace
{

struct OpenerState
{
    std::mutex mutex;
    std::string program = "xdg-open";
    std::vector<std::thread> waiters;
};

// Never destroyed: a waiter may still run while the program exits.
OpenerState& State()
{
    static OpenerState* state = new OpenerState;
    return *state;
}

// The prefix must be given in lower case, since only the text's characters are lowered.
bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    if (text.size() < length)
        return false;
    for (std::size_t i = 0; i < length; ++i)
    {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

bool IsEmpty(const char* text)
{
    return text == nullptr || *text == '\0';
}

} // namespace

bool IsWebAddress(const std::string& address)
{
    std::size_t rest = 0;
    if (StartsWithNoCase(address, "http://"))
        rest = 7;
    else if (StartsWithNoCase(address, "https://"))
        rest = 8;
    else
        return false;
    if (address.size() <= rest)
        return false;
    for (char c : address)
    {
        const auto byte = static_cast<unsigned char>(c);
        // Leaves 0x21 to 0x7E: the space is 0x20, DEL is 0x7F, and the bytes of a UTF-8 letter
        // start at 0x80.
        if (byte <= 0x20 || byte >= 0x7F)
            return false;
    }
    return true;
}

std::intptr_t ShellExecuteA(HWND, const char* operation, const char* file, const char* parameters,
                            const char* folder, int)
{
    if (!IsEmpty(operation) && std::strcmp(operation, "open") != 0)
        return SE_ERR_NOASSOC;
    if (file == nullptr || !IsWebAddress(file) || !IsEmpty(parameters) || !IsEmpty(folder))
        return SE_ERR_ACCESSDENIED;

    OpenerState& state = State();
    std::lock_guard lock(state.mutex);
    std::string program = state.program;
    // argv wants writable characters, hence the copies, which outlive the spawn call.
    std::string address = file;
    char* argv[] = {program.data(), address.data(), nullptr};
    pid_t child = 0;
    const int failed = program.find('/') != std::string::npos
                           ? ::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ)
                           : ::posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (failed != 0)
        return SE_ERR_FNF;
    // The child's id is captured by value because the thread outlives this call. The wait is
    // repeated only when a signal interrupts it.
    state.waiters.emplace_back([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
        {
        }
    });
    return kShellExecuteStarted;
}

void SetWebOpenerProgram(const std::string& program)
{
    std::lock_guard lock(State().mutex);
    State().program = program.empty() ? "xdg-open" : program;
}

void WaitForWebOpeners()
{
    std::vector<std::thread> waiters;
    {
        std::lock_guard lock(State().mutex);
        // The joins come after the lock is released, so a slow opener does not hold up
        // ShellExecuteA meanwhile.
        waiters.swap(State().waiters);
    }
    for (std::thread& waiter : waiters)
        waiter.join();
}

} // namespace Platform
