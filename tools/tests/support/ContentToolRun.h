// Runs one of the content programs built beside the tests, its output caught in files of the
// test's folder.
#pragma once

#include "testing/TempFolder.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace Testing
{

struct ToolRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs "PROGRAM ARGUMENTS" from the build's program folder.
inline ToolRun RunContentTool(const TempFolder& folder, const std::string& arguments)
{
    const std::string out = folder.Str() + "stdout.txt", err = folder.Str() + "stderr.txt";
    const std::string command =
        std::string(HM_BINARY_DIR "/bin/") + arguments + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    ToolRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = TempFolder::Read(out);
    run.err = TempFolder::Read(err);
    return run;
}

} // namespace Testing
