// The game's application object as the screens' tests use it: started in the build's bin folder
// with the content set, as a first start with registry and user folders of its own, in a window
// (not full screen), on a hand-driven clock. Loading runs call by call on the test's thread; the
// updates and frames are the main loop's, one 10 ms step at a time, and each drawn frame is read
// back from the display as the player would see it.
#pragma once

#include "game/app/Game.h"
#include "platform/directdraw/FramePresenter.h"
#include "platform/system/Clock.h"
#include "testing/TempFolder.h"

#include <filesystem>
#include <memory>
#include <string>

namespace Vesk
{
class MemoryImage;
}

namespace Testing
{

// The frame at half its size, each pixel the rounded mean of a 2 x 2 block: the form in which
// the screens' golden pictures are kept, small enough to commit and still showing every
// element of a screen in its place.
std::unique_ptr<Vesk::MemoryImage> HalfSize(const Platform::PresentedFrame& frame);

// The centre of the main menu's button i once the panel has settled at 560.
inline constexpr int kPanelButtonX = 560 + 34 + 86;
inline int PanelButtonY(int i)
{
    return 170 + 54 * i + 23;
}

// The user's side of a start in a scratch folder: the registry file there, with the window (not
// full screen) chosen; the user's data folder there; the build's bin folder as the working
// folder, where the game reads its loose properties files. All put back when it goes.
class GameFolders
{
public:
    explicit GameFolders(const TempFolder& folder);
    ~GameFolders();
    GameFolders(const GameFolders&) = delete;
    GameFolders& operator=(const GameFolders&) = delete;

private:
    std::string mDataHome;
    std::string mWorkingFolder;
};

class TitleGame
{
public:
    // The folder the game runs in; the content set must have been made into it.
    static std::filesystem::path BinFolder();
    static bool CanStart();

    // A first start, or a start with the user folders of an earlier TitleGame (`keep`), so that
    // a second start can be tested.
    TitleGame();
    explicit TitleGame(const std::shared_ptr<TempFolder>& keep);
    ~TitleGame();
    TitleGame(const TitleGame&) = delete;
    TitleGame& operator=(const TitleGame&) = delete;

    // Every loading step, then the end of loading, as the loading thread and the main loop run
    // them; the loading screen shows its progress meanwhile.
    void FinishLoading();
    // One loading step; false once loading has ended.
    bool LoadingStep();
    // From a first start to the main menu with a player of that name: the loading screen's empty
    // start, loading, the menu's intro until it asks for the name, the name typed and taken, and
    // one update after it.
    void ReachMainMenuNamed(const std::u16string& name);
    // A game for a whole test program: the game's and the particles' random numbers seeded, then
    // a first start to the main menu with a player of that name, the switch to the menu run to
    // its end. Null when the content set is missing (CanStart); the caller deletes it.
    static TitleGame* StartAtMainMenu(unsigned seed, const std::u16string& name);
    // n updates of 10 ms each, the clock moved with them.
    void Update(int n = 1);
    // Draws what changed and gives back the frame on the display.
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
    const std::shared_ptr<TempFolder>& folders() const { return mFolder; }

private:
    void Start();

    std::shared_ptr<TempFolder> mFolder;
    Platform::ManualClock mClock{1000000};
    std::unique_ptr<Platform::ScopedClock> mClockScope;
    std::unique_ptr<GameFolders> mFolders;
    std::unique_ptr<Game> mGame;
    int mStep = 0;
};

} // namespace Testing
