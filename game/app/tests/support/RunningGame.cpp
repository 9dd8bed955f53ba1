#include "game/app/tests/support/RunningGame.h"

#include "engine/render/Graphics.h"
#include "game/app/tests/support/GameFolder.h"
#include "platform/registry/Registry.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace GameTesting
{

bool RunningGame::CanStart()
{
    return ContentSetBuilt();
}

RunningGame::RunningGame()
{
    if (!CanStart())
        throw std::runtime_error("the content set is made by scripts/build-content.sh");
    mWorkingFolder = std::filesystem::current_path().string();
    // The game reads its loose properties files from the working folder, as in its own folder.
    std::filesystem::current_path(BinFolder());
    Platform::SetRegistryFile((mFolder.Path() / "registry.dat").string());
    if (const char* data = std::getenv("XDG_DATA_HOME"))
        mDataHome = data;
    std::filesystem::create_directories(mFolder.Path() / "data");
    setenv("XDG_DATA_HOME", (mFolder.Path() / "data").c_str(), 1);

    mGame = std::make_unique<Game>();
    mRealSounds = mGame->soundManager;
    mRealMusic = mGame->musicInterface;
    mGame->soundManager = &sounds;
    mGame->musicInterface = &music;
    mGame->graphics = gc<Graphics>(new Graphics(nullptr));
}

RunningGame::~RunningGame()
{
    // The game's records give their instances back to the stand-in before it goes.
    mGame->sharedSounds.clear();
    mGame->soundManager = mRealSounds;
    mGame->musicInterface = mRealMusic;
    mGame.reset();
    Platform::SetRegistryFile(std::string());
    setenv("XDG_DATA_HOME", mDataHome.c_str(), 1);
    std::filesystem::current_path(mWorkingFolder);
}

void RunningGame::Update(int n)
{
    for (int i = 0; i < n; ++i)
        mGame->UpdateGame();
}

} // namespace GameTesting
