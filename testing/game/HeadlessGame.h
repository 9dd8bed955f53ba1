// The game's application object run without a player at the keyboard: started in the folder the
// game runs in (its archives and loose files there), as a first start with registry and user
// folders below a folder of the caller's, in a window (not full screen), on a hand-driven clock.
// Loading runs call by call on the caller's thread; the updates and frames are the main loop's,
// one 10 ms step at a time, and each drawn frame can be read back from the display as the
// player would see it. The screens' tests drive it (TitleGame) and so does the validator's
// layout check, which walks every screen. The display and the sound must run headless
// (SDL_VIDEODRIVER and SDL_AUDIODRIVER "dummy", HM_HEADLESS), as the caller arranges.
#pragma once

#include "game/app/Game.h"
#include "platform/directdraw/FramePresenter.h"
#include "platform/system/Clock.h"

#include <filesystem>
#include <memory>
#include <string>

namespace Testing
{

// The user's side of a start below a folder of the caller's: the registry file there, with the
// window (not full screen) chosen; the user's data folder there; `binFolder` as the working
// folder, where the game reads its loose properties files. All put back when it goes.
class GameFolders
{
public:
    GameFolders(const std::filesystem::path& binFolder, const std::filesystem::path& userFolder);
    ~GameFolders();
    GameFolders(const GameFolders&) = delete;
    GameFolders& operator=(const GameFolders&) = delete;

private:
    std::string mDataHome;
    std::string mWorkingFolder;
};

class HeadlessGame
{
public:
    // The game in `binFolder`, its user folders below `userFolder` (which must exist): the
    // working folder, XDG_DATA_HOME and the registry file are changed until the destructor puts
    // them back. Throws std::runtime_error when the folder has no content set.
    HeadlessGame(const std::filesystem::path& binFolder, const std::filesystem::path& userFolder);
    virtual ~HeadlessGame();
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    // Whether the folder holds the content set's archives.
    static bool HasContent(const std::filesystem::path& binFolder);

    // Every loading step, then the end of loading, as the loading thread and the main loop run
    // them; the loading screen shows its progress meanwhile.
    void FinishLoading();
    // One loading step; false once loading has ended.
    bool LoadingStep();
    // From a first start to the main menu with a player of that name: the loading screen's logo,
    // loading, the menu's intro until it asks for the name, the name typed and taken, and one
    // update after it.
    void ReachMainMenuNamed(const std::u16string& name);
    // n updates of 10 ms each, the clock moved with them.
    void Update(int n = 1);
    // Draws every screen anew and gives back the frame on the display.
    Platform::PresentedFrame Draw();

    // Input as the window delivers it, through the widget manager. A click is a move, an
    // update, a press, an update and a release, as a player's click takes several updates.
    void Click(int x, int y);
    void Press(int x, int y);
    void MoveTo(int x, int y);
    void Release(int x, int y);
    void Key(int key);
    void Type(const std::u16string& text);

    Game& game() { return *mGame; }
    Platform::ManualClock& clock() { return mClock; }

private:
    Platform::ManualClock mClock{1000000};
    std::unique_ptr<Platform::ScopedClock> mClockScope;
    std::unique_ptr<GameFolders> mFolders;
    std::unique_ptr<Game> mGame;
    int mStep = 0;
};

} // namespace Testing
