// The loaded game of the gameplay tests: the loading steps run in the test's thread, then the
// end of loading, exactly as the loading thread and the main thread run them.
#include "gameplay/tests/support/LoadedGame.h"

#include "framework/resources/ResourceManager.h"
#include "game/app/Game.h"
#include "game/app/tests/support/GameFolder.h"
#include "platform/registry/Registry.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace GameplayTesting
{

namespace
{

// Holds what must last from LoadGame to UnloadGame: the temporary folder, the values to put back
// and the game itself.
struct Loaded
{
    Testing::TempFolder folder;
    std::string dataHome;
    std::string workingFolder;
    std::unique_ptr<Game> game;
};

// Null until LoadGame gets past the content check. After a failed load it stays set with a null
// game.
Loaded* loaded = nullptr;

} // namespace

bool LoadGame()
{
    // Later calls repeat the first attempt's result, so a failed load is not tried again until
    // UnloadGame has run.
    if (loaded != nullptr)
        return loaded->game != nullptr;
    if (!GameTesting::ContentSetBuilt())
    {
        ADD_FAILURE() << "the content set is made by scripts/build-content.sh";
        return false;
    }
    loaded = new Loaded();
    loaded->workingFolder = std::filesystem::current_path().string();
    std::filesystem::current_path(GameTesting::BinFolder());
    // The registry file and data home move to the temporary folder before the Game is constructed.
    Platform::SetRegistryFile((loaded->folder.Path() / "registry.dat").string());
    if (const char* data = std::getenv("XDG_DATA_HOME"))
        loaded->dataHome = data;
    std::filesystem::create_directories(loaded->folder.Path() / "data");
    setenv("XDG_DATA_HOME", (loaded->folder.Path() / "data").c_str(), 1);
    auto game = std::make_unique<Game>();
    int step = 0;
    // Steps run as 0, 1, 2 and so on until one returns false; whether that means done or failed is
    // asked afterwards.
    while (Game::LoadingStep(game.get(), step))
        ++step;
    if (game->LoadingFailed())
    {
        ADD_FAILURE() << "loading failed: " << game->resourceManager->GetErrorText();
        return false;
    }
    game->LoadingThreadCompleted();
    if (game->exitCode != 0)
    {
        ADD_FAILURE() << "the end of loading failed with " << game->exitCode;
        return false;
    }
    // Stored only after both checks; on the failing returns above, the local pointer destroys the
    // game.
    loaded->game = std::move(game);
    return true;
}

Game* LoadedGame()
{
    return loaded != nullptr ? loaded->game.get() : nullptr;
}

void UnloadGame()
{
    if (loaded == nullptr)
        return;
    // The game goes first, while its folder and settings are still in place; the temporary folder
    // goes last, with the struct.
    loaded->game.reset();
    Platform::SetRegistryFile(std::string());
    setenv("XDG_DATA_HOME", loaded->dataHome.c_str(), 1);
    std::filesystem::current_path(loaded->workingFolder);
    delete loaded;
    loaded = nullptr;
}

} // namespace GameplayTesting
