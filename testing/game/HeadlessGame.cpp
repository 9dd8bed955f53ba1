#include "testing/game/HeadlessGame.h"

#include "framework/widgets/WidgetManager.h"
#include "platform/registry/Registry.h"

#include <cstdlib>
#include <stdexcept>

namespace Testing
{

namespace
{

constexpr int kUpdateMs = 10;

void WriteWindowedMode()
{
    Platform::HKEY key = nullptr;
    if (Platform::RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Hollowmere", 0, nullptr, 0,
                                  Platform::KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0)
        return;
    const Platform::DWORD windowed = 0;
    Platform::RegSetValueExA(key, "ScreenMode", 0, Platform::REG_DWORD,
                             reinterpret_cast<const Platform::BYTE*>(&windowed), sizeof windowed);
    Platform::RegCloseKey(key);
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

bool HeadlessGame::HasContent(const std::filesystem::path& binFolder)
{
    return std::filesystem::exists(binFolder / "main.pak") && std::filesystem::exists(binFolder / "data.pak");
}

GameFolders::GameFolders(const std::filesystem::path& binFolder, const std::filesystem::path& userFolder)
{
    mWorkingFolder = std::filesystem::current_path().string();
    // The game reads its loose properties files from the working folder, as in its own folder.
    std::filesystem::current_path(binFolder);
    const std::filesystem::path data = userFolder / "data";
    std::filesystem::create_directories(data);
    Platform::SetRegistryFile((userFolder / "registry.dat").string());
    WriteWindowedMode();
    mDataHome = Env("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
}

GameFolders::~GameFolders()
{
    Platform::SetRegistryFile(std::string());
    setenv("XDG_DATA_HOME", mDataHome.c_str(), 1);
    std::filesystem::current_path(mWorkingFolder);
}

HeadlessGame::HeadlessGame(const std::filesystem::path& binFolder, const std::filesystem::path& userFolder)
{
    if (!HasContent(binFolder))
        throw std::runtime_error("the content set is made by scripts/build-content.sh");
    mClockScope = std::make_unique<Platform::ScopedClock>(mClock);
    mFolders = std::make_unique<GameFolders>(binFolder, userFolder);

    mGame = std::make_unique<Game>();
    // The caller runs the loading steps itself: the loading screen finds the thread started.
    mGame->loadingThreadStarted = true;
    // The window's activation arrives through the message pump, which nobody runs here.
    mGame->active = true;
}

HeadlessGame::~HeadlessGame()
{
    // No loading thread ever ran: the game must not wait for one.
    mGame->loadingThreadCompleted = true;
    mGame.reset();
    mFolders.reset();
}

bool HeadlessGame::LoadingStep()
{
    if (mGame->loadingThreadCompleted)
        return false;
    if (Game::LoadingStep(mGame.get(), mStep++))
        return true;
    mGame->loadingThreadCompleted = true;
    return false;
}

void HeadlessGame::FinishLoading()
{
    while (LoadingStep())
    {
    }
}

void HeadlessGame::ReachMainMenuNamed(const std::u16string& name)
{
    // The loading screen's logo, shown from its first frame.
    constexpr int kLogoUpdates = 267;
    // The main menu asks a first player's name two seconds into its intro.
    constexpr int kNameAskedAfter = 201;
    constexpr int kKeyEnter = 13;
    Update(kLogoUpdates);
    FinishLoading();
    Update(1);
    Update(kNameAskedAfter);
    Type(name);
    // The name entry's OK, and with it Enter, answers from the update after the typing on.
    Update(1);
    Key(kKeyEnter);
    Update(1);
}

void HeadlessGame::Update(int n)
{
    for (int i = 0; i < n; ++i)
    {
        mClock.AdvanceMs(kUpdateMs);
        // The gate hands the end of loading over once, then runs the update.
        mGame->ReadyToUpdate();
    }
}

Platform::PresentedFrame HeadlessGame::Draw()
{
    mGame->widgetManager->MarkAllDirty();
    mGame->nextDrawTick = 0;
    mGame->DrawDirty();
    return Platform::GetLastPresentedFrame();
}

void HeadlessGame::Click(int x, int y)
{
    // The controls see the pointer at their update: a button fires on a release over it only
    // when the last update found the pointer there.
    MoveTo(x, y);
    Update(1);
    Press(x, y);
    Update(1);
    Release(x, y);
}

void HeadlessGame::Press(int x, int y)
{
    mGame->widgetManager->MouseMove(x, y);
    mGame->widgetManager->MouseDown(x, y, 1);
}

void HeadlessGame::MoveTo(int x, int y)
{
    mGame->widgetManager->MouseMove(x, y);
}

void HeadlessGame::Release(int x, int y)
{
    mGame->widgetManager->MouseUp(x, y, 1);
}

void HeadlessGame::Key(int key)
{
    mGame->widgetManager->KeyDown(key);
    mGame->widgetManager->KeyUp(key);
}

void HeadlessGame::Type(const std::u16string& text)
{
    for (char16_t c : text)
        mGame->widgetManager->KeyChar(c);
}

} // namespace Testing
