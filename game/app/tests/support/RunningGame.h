// The game's application object started as the program starts it, in the build's bin folder with
// the content set, up to its loading screen, as a first start with user folders of its own; its
// sound manager and music player replaced by the recording stand-ins for the test's length and
// its drawing context by one that draws into memory pictures alone. Loading is not run: the
// "Intro" resources are bound, the "Game" ones are not.
#pragma once

#include "game/app/Game.h"
#include "game/app/tests/support/FakeSound.h"
#include "testing/TempFolder.h"

#include <memory>
#include <string>

namespace GameTesting
{

class RunningGame
{
public:
    RunningGame();
    ~RunningGame();
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    // Whether the content set is there to start from; without it nothing else may be used.
    static bool CanStart();

    // n updates of the game, as the main loop runs them.
    void Update(int n = 1);

    Game& game() { return *mGame; }
    FakeSoundManager sounds;
    FakeMusic music;

private:
    Testing::TempFolder mFolder;
    std::string mDataHome;
    std::string mWorkingFolder;
    std::unique_ptr<Game> mGame;
    Vesk::SoundManager* mRealSounds = nullptr;
    Vesk::MusicInterface* mRealMusic = nullptr;
};

} // namespace GameTesting
