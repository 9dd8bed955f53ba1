// Running the project's other programs.
#include "tools/hm-content/RunProgram.h"

#include "platform/files/Folders.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Generator
{

std::string ProgramBeside(const std::string& name)
{
    return Platform::GetProgramFolder() + "/" + name;
}

bool RunProgram(const std::string& program, const std::vector<std::string>& arguments, std::string& error)
{
    // The copies give posix_spawn the writable strings it asks for. All words are in place before
    // a pointer is taken, because growth of the vector could move them and leave argv dangling.
    std::vector<std::string> words;
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    {
        error = "cannot start " + program;
        return false;
    }
    int status = 0;
    // Repeats after an interrupting signal; other errors mean the child's result cannot be known.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
        {
            error = "lost the process of " + program;
            return false;
        }
    // A program ended by a signal has no exit code, so WIFEXITED is asked first.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        error = program + " failed";
        return false;
    }
    return true;
}

} // namespace Generator
