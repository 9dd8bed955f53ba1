// Particle presets: the descriptions listed, and each built by hm-particles.
#include "tools/hm-content/PresetBuilder.h"

#include "platform/files/Folders.h"
#include "tools/hm-content/FileOut.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace Generator
{

namespace fs = std::filesystem;

bool ListPresets(const std::string& folder, std::vector<std::pair<std::string, std::string>>& out,
                 std::string& error)
{
    out.clear();
    std::error_code ec;
    // A missing folder counts as an empty set, so the caller gets success and no presets.
    if (!fs::is_directory(folder, ec))
        return true;
    for (const auto& entry : fs::directory_iterator(folder, ec))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".txt")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A file that could not be opened carries the fail bit and stops the listing. An empty
        // file passes and gives a preset with empty text.
        if (!in.good() && !in.eof())
        {
            error = "cannot read " + entry.path().string();
            return false;
        }
        out.emplace_back(entry.path().stem().string(), text.str());
    }
    // When the folder cannot be opened the iterator starts at its end, so the loop is skipped and
    // the reason is found here.
    if (ec)
    {
        error = "cannot list " + folder + ": " + ec.message();
        return false;
    }
    // Directory order is unspecified; sorting makes the list the same on every run.
    std::sort(out.begin(), out.end());
    return true;
}

bool BuildPreset(const std::string& description, const std::string& path, std::string& error)
{
    // hm-particles reads a file: the description goes beside the output under its temporary name.
    const std::string source = TemporaryName(path) + ".txt";
    if (!WriteFileAtomically(source, description, error))
        return false;
    const std::string builder = Platform::GetProgramFolder() + "/hm-particles";
    // The argument list must end with a null pointer. No shell is involved, so spaces in the paths
    // need no quoting.
    std::vector<char*> args = {const_cast<char*>(builder.c_str()), const_cast<char*>("build"),
                               const_cast<char*>(source.c_str()), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    bool ok = posix_spawn(&pid, builder.c_str(), nullptr, nullptr, args.data(), environ) == 0;
    if (!ok)
        error = "cannot start " + builder;
    int status = 0;
    // A signal can interrupt the wait without the child having ended, so EINTR waits again. When
    // the start failed there is no child, and ok skips the loop.
    while (ok && waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR)
        {
            error = "lost the preset builder's process";
            ok = false;
        }
    }
    if (ok && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
    {
        error = "the preset builder refused the description of " + path;
        ok = false;
    }
    std::error_code ec;
    // The builder reads this file, so it is removed only after the wait, on success and failure
    // alike. A failed removal does not change the result.
    fs::remove(source, ec);
    return ok;
}

} // namespace Generator
