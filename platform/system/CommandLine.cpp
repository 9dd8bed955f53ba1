// The command line joined from the entry point's arguments.
#include "platform/system/CommandLine.h"

#include <mutex>

namespace Platform
{

namespace
{

std::mutex gCommandLineMutex;
std::string gCommandLine;

bool NeedsQuotes(const std::string& argument)
{
    // An empty argument would vanish between two blanks without its quotes: the arguments p, a b
    // and an empty one become p "a b" "".
    return argument.empty() || argument.find_first_of(" \t") != std::string::npos;
}

} // namespace

void SetCommandLineArguments(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 0; i < argc && argv != nullptr; ++i)
    {
        if (argv[i] == nullptr)
            break;
        const std::string argument = argv[i];
        if (i > 0)
            line += ' ';
        line += NeedsQuotes(argument) ? "\"" + argument + "\"" : argument;
    }
    // The line is complete before the lock is taken, so the lock covers just the assignment.
    std::lock_guard lock(gCommandLineMutex);
    gCommandLine = line;
}

const char* GetCommandLineA()
{
    std::lock_guard lock(gCommandLineMutex);
    return gCommandLine.c_str();
}

} // namespace Platform
