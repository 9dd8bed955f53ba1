// The game's application object as the screens' tests use it (HeadlessGame): started in the
// build's bin folder with the content set, as a first start with registry and user folders of
// its own, in a window, on a hand-driven clock.
#pragma once

#include "platform/directdraw/FramePresenter.h"
#include "testing/TempFolder.h"
#include "testing/game/HeadlessGame.h"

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

// The centre of the main menu's button i once the panel has settled at 560 (the 160 pixels wide
// buttons stand 40 in).
inline constexpr int kPanelButtonX = 560 + 40 + 80;
inline int PanelButtonY(int i)
{
    return 170 + 54 * i + 23;
}

// The scratch folder of a TitleGame, held in a base of its own so that it is made before the
// game and removed only after the game has gone.
struct TitleGameFolder
{
    std::shared_ptr<TempFolder> mFolder;
};

// The headless game of the screens' tests: in the build's bin folder, its user folders in a
// scratch folder of the test's.
class TitleGame : private TitleGameFolder, public HeadlessGame
{
public:
    // The folder the game runs in; the content set must have been made into it.
    static std::filesystem::path BinFolder();
    static bool CanStart();

    // A first start, or a start with the user folders of an earlier TitleGame (`keep`), so that
    // a second start can be tested.
    TitleGame();
    explicit TitleGame(const std::shared_ptr<TempFolder>& keep);

    // A game for a whole test program: the game's and the particles' random numbers seeded, then
    // a first start to the main menu with a player of that name, the switch to the menu run to
    // its end. Null when the content set is missing (CanStart); the caller deletes it.
    static TitleGame* StartAtMainMenu(unsigned seed, const std::u16string& name);

    const std::shared_ptr<TempFolder>& folders() const { return mFolder; }
};

} // namespace Testing
