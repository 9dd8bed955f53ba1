// A folder that the game runs in, made from the content set and the programs that the build put
// in its bin folder, for tests that start the real program: the executable and its libraries
// copied beside main.pak, data.pak and the loose properties files, any of which a test may leave
// out or pack again from the content stage with changes of its own. The program reads its
// archives from its own folder, so it is copied, not linked.
#pragma once

#include "testing/TempFolder.h"

#include <filesystem>
#include <functional>
#include <string>

namespace GameTesting
{

// The build's folders.
std::filesystem::path BinFolder();
std::filesystem::path StageFolder();
// Whether the content set has been made into the build (scripts/build-content.sh).
bool ContentSetBuilt();

struct GameRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// How a run starts: from which folder, with which arguments, with which user folders.
struct RunOptions
{
    // Empty: the game's own folder.
    std::filesystem::path workingFolder;
    // Passed to the program as they stand (quote what the shell must keep together).
    std::string arguments;
    // The user folder with "data" and "config" in it (see UserFolder); empty: a new one.
    std::filesystem::path userFolder;
    // The largest file the program may write, in KiB, as a full disk stops a write (the write
    // fails, the program goes on); 0: no limit. With a limit standard output is not kept.
    int fileSizeLimitKiB = 0;
};

class GameFolder
{
public:
    // Which archives to take from the build as they are.
    GameFolder(bool withMainPak, bool withDataPak);

    // Packs the stage's tree ("main" or "data") into the folder's archive of that name after
    // `edit` has changed a copy of it.
    void PackTree(const std::string& tree, const std::function<void(const std::filesystem::path&)>& edit);

    // Runs the program headless until the end of loading has built the game, with user folders
    // of its own; its standard output and error are kept.
    GameRun Run() const;
    GameRun Run(const RunOptions& options) const;
    // A new user folder for runs: its "data" is the data home (the game's own folder and save
    // folder below it), "config" the settings home.
    std::filesystem::path UserFolder() const;

    const std::filesystem::path& Path() const { return mGame; }

private:
    Testing::TempFolder mFolder;
    std::filesystem::path mGame;
};

// Replaces the first occurrence of `from` in the file with `to`; false when it is not there.
bool ReplaceInFile(const std::filesystem::path& file, const std::string& from, const std::string& to);

} // namespace GameTesting
