/*
 * Builds a runnable copy of the game in a temporary folder and starts the real program there
 * through the shell. The constructor copies the programs, properties and chosen archives; PackTree
 * can then replace an archive with an edited one before a run. Each run keeps its output in a user
 * folder, which a caller may pass again so that a second start finds what the first one left.
 */
#include "game/app/tests/support/GameFolder.h"

#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace GameTesting
{

namespace fs = std::filesystem;

namespace
{

// The program and the run-time libraries it loads from its own folder.
const char* const kProgramFiles[] = {"hollowmere", "bass.so", "fmod.so", "j2k-codec.so"};

// Shared by all GameFolder objects in the process, so no two calls of UserFolder get the same
// number.
std::atomic<int> gRunCounter{0};

std::string Quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

} // namespace

fs::path BinFolder()
{
    return fs::path(HM_BINARY_DIR) / "bin";
}

fs::path StageFolder()
{
    return fs::path(HM_BINARY_DIR) / "content";
}

// The error-code overloads make a path that cannot be examined count as missing instead of
// throwing.
bool ContentSetBuilt()
{
    std::error_code ec;
    return fs::exists(BinFolder() / "main.pak", ec) && fs::exists(BinFolder() / "data.pak", ec) &&
           fs::exists(BinFolder() / "properties" / "strings.xml", ec) &&
           fs::is_directory(StageFolder() / "data", ec);
}

// `mGame` is built from `mFolder`, which must therefore stay declared first in the class.
GameFolder::GameFolder(bool withMainPak, bool withDataPak) : mGame(mFolder.Path() / "game")
{
    fs::create_directories(mGame);
    for (const char* name : kProgramFiles)
    {
        std::error_code ec;
        if (fs::exists(BinFolder() / name, ec))
            fs::copy_file(BinFolder() / name, mGame / name, fs::copy_options::overwrite_existing);
    }
    // Throws when the main program was not built; the loop above merely skips absent files.
    fs::permissions(mGame / "hollowmere", fs::perms::owner_all, fs::perm_options::add);
    fs::copy(BinFolder() / "properties", mGame / "properties", fs::copy_options::recursive);
    if (withMainPak)
        fs::copy_file(BinFolder() / "main.pak", mGame / "main.pak");
    if (withDataPak)
        fs::copy_file(BinFolder() / "data.pak", mGame / "data.pak");
}

void GameFolder::PackTree(const std::string& tree, const std::function<void(const fs::path&)>& edit)
{
    const fs::path copy = mFolder.Path() / ("tree-" + tree);
    // Clears the copy of an earlier call, so edits start from the stage's files each time and do
    // not pile up.
    fs::remove_all(copy);
    fs::copy(StageFolder() / tree, copy, fs::copy_options::recursive);
    edit(copy);
    const fs::path archive = mGame / (tree + ".pak");
    // Does nothing when the folder was made without this archive.
    fs::remove(archive);
    const std::string command =
        Quoted(BinFolder() / "hm-pak") + " create " + Quoted(archive) + " " + Quoted(copy) + " >/dev/null";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("hm-pak could not pack " + copy.string());
}

GameRun GameFolder::Run() const
{
    return Run(RunOptions{});
}

fs::path GameFolder::UserFolder() const
{
    const fs::path home = mFolder.Path() / ("user-" + std::to_string(gRunCounter++));
    fs::create_directories(home / "data");
    fs::create_directories(home / "config");
    return home;
}

GameRun GameFolder::Run(const RunOptions& options) const
{
    const fs::path home = options.userFolder.empty() ? UserFolder() : options.userFolder;
    const fs::path working = options.workingFolder.empty() ? mGame : options.workingFolder;
    const fs::path out = home / "stdout.txt";
    const fs::path err = home / "stderr.txt";
    // The variables are set for this one command only. The arguments come last and unquoted, so
    // the shell splits them.
    const std::string program =
        "HM_EXIT_AFTER_LOADING=1 HM_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" +
        Quoted(home / "data") + " XDG_CONFIG_HOME=" + Quoted(home / "config") + " " +
        Quoted(mGame / "hollowmere") + " " + options.arguments;
    GameRun run;
    if (options.fileSizeLimitKiB <= 0)
    {
        const std::string command =
            "cd " + Quoted(working) + " && " + program + " >" + Quoted(out) + " 2>" + Quoted(err);
        const int status = std::system(command.c_str());
        // The shell's result is a wait status, not the exit code itself; -1 stands for a shell
        // that did not exit normally.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = Testing::TempFolder::Read(out);
    }
    else
    {
        // The limit is the program's alone: its standard error goes through a pipe to a
        // writer without one, and its exit code to a file far smaller than the limit. The
        // shell's ulimit counts 512-byte blocks.
        const fs::path code = home / "exit-code.txt";
        // An ignored signal stays ignored in the program started, so a write past the limit fails
        // instead of killing it. A limit of 4 KiB becomes 8 blocks, 4096 bytes. The order of the
        // redirections matters: standard error takes the pipe first, then standard output goes to
        // /dev/null; swapped, both would be lost.
        const std::string command = "cd " + Quoted(working) + " && ( trap '' XFSZ; ulimit -f " +
                                    std::to_string(options.fileSizeLimitKiB * 2) + "; " + program +
                                    " 2>&1 >/dev/null; echo $? >" + Quoted(code) + " ) | cat >" + Quoted(err);
        // The status is not used, since a pipeline reports that of its last command, here `cat`.
        std::system(command.c_str());
        const std::string written = Testing::TempFolder::Read(code);
        // Number parsing throws on an empty text, so that case becomes -1.
        run.exitCode = written.empty() ? -1 : std::stoi(written);
    }
    run.err = Testing::TempFolder::Read(err);
    return run;
}

// The file is left untouched when `from` is not found.
bool ReplaceInFile(const fs::path& file, const std::string& from, const std::string& to)
{
    std::string text = Testing::TempFolder::Read(file);
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    // Binary mode writes line ends such as "\r\n" back unchanged.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return true;
}

} // namespace GameTesting
