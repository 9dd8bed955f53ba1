#include "testing/game/TitleGame.h"

#include "engine/effects/ParticleSystem.h"
#include "framework/widgets/WidgetManager.h"
#include "graphics/images/MemoryImage.h"
#include "platform/registry/Registry.h"
#include "platform/system/Random.h"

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

std::unique_ptr<Vesk::MemoryImage> HalfSize(const Platform::PresentedFrame& frame)
{
    auto image = std::make_unique<Vesk::MemoryImage>(nullptr);
    const int width = frame.width / 2;
    const int height = frame.height / 2;
    image->Create(width, height);
    std::uint32_t* out = image->GetBits();
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            std::uint32_t sum[3] = {0, 0, 0};
            for (int dy = 0; dy < 2; ++dy)
            {
                for (int dx = 0; dx < 2; ++dx)
                {
                    const std::uint32_t p =
                        frame.pixels[static_cast<std::size_t>(2 * y + dy) * frame.width + (2 * x + dx)];
                    sum[0] += (p >> 16) & 0xFF;
                    sum[1] += (p >> 8) & 0xFF;
                    sum[2] += p & 0xFF;
                }
            }
            out[static_cast<std::size_t>(y) * width + x] =
                0xFF000000u | ((sum[0] + 2) / 4) << 16 | ((sum[1] + 2) / 4) << 8 | ((sum[2] + 2) / 4);
        }
    }
    image->BitsChanged();
    return image;
}

std::filesystem::path TitleGame::BinFolder()
{
    return std::filesystem::path(HM_BINARY_DIR) / "bin";
}

bool TitleGame::CanStart()
{
    return std::filesystem::exists(BinFolder() / "main.pak") &&
           std::filesystem::exists(BinFolder() / "data.pak");
}

TitleGame::TitleGame() : mFolder(std::make_shared<TempFolder>())
{
    Start();
}

TitleGame::TitleGame(const std::shared_ptr<TempFolder>& keep) : mFolder(keep)
{
    Start();
}

GameFolders::GameFolders(const TempFolder& folder)
{
    mWorkingFolder = std::filesystem::current_path().string();
    // The game reads its loose properties files from the working folder, as in its own folder.
    std::filesystem::current_path(TitleGame::BinFolder());
    const std::filesystem::path data = folder.Path() / "data";
    std::filesystem::create_directories(data);
    Platform::SetRegistryFile((folder.Path() / "registry.dat").string());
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

void TitleGame::Start()
{
    if (!CanStart())
        throw std::runtime_error("the content set is made by scripts/build-content.sh");
    mClockScope = std::make_unique<Platform::ScopedClock>(mClock);
    mFolders = std::make_unique<GameFolders>(*mFolder);

    mGame = std::make_unique<Game>();
    // The test runs the loading steps itself: the loading screen finds the thread started.
    mGame->loadingThreadStarted = true;
    // The window's activation arrives through the message pump, which the test does not run.
    mGame->active = true;
}

TitleGame::~TitleGame()
{
    // No loading thread ever ran: the game must not wait for one.
    mGame->loadingThreadCompleted = true;
    mGame.reset();
    mFolders.reset();
}

bool TitleGame::LoadingStep()
{
    if (mGame->loadingThreadCompleted)
        return false;
    if (Game::LoadingStep(mGame.get(), mStep++))
        return true;
    mGame->loadingThreadCompleted = true;
    return false;
}

void TitleGame::FinishLoading()
{
    while (LoadingStep())
    {
    }
}

void TitleGame::ReachMainMenuNamed(const std::u16string& name)
{
    // The loading screen's empty period before its first logo.
    constexpr int kEmptyLogoUpdates = 267;
    // The main menu asks a first player's name two seconds into its intro.
    constexpr int kNameAskedAfter = 201;
    constexpr int kKeyEnter = 13;
    Update(kEmptyLogoUpdates);
    FinishLoading();
    Update(1);
    Update(kNameAskedAfter);
    Type(name);
    // The name entry's OK, and with it Enter, answers from the update after the typing on.
    Update(1);
    Key(kKeyEnter);
    Update(1);
}

TitleGame* TitleGame::StartAtMainMenu(unsigned seed, const std::u16string& name)
{
    // The switch from the name entry to the menu: its fade, less the update after the name.
    constexpr int kFadeRest = 109;
    if (!CanStart())
        return nullptr;
    Platform::srand(seed);
    Ruv::SetParticleRandomSeed(seed);
    auto* title = new TitleGame();
    title->ReachMainMenuNamed(name);
    title->Update(kFadeRest);
    return title;
}

void TitleGame::Update(int n)
{
    for (int i = 0; i < n; ++i)
    {
        mClock.AdvanceMs(kUpdateMs);
        // The gate hands the end of loading over once, then runs the update.
        mGame->ReadyToUpdate();
    }
}

Platform::PresentedFrame TitleGame::Draw()
{
    mGame->widgetManager->MarkAllDirty();
    mGame->nextDrawTick = 0;
    mGame->DrawDirty();
    return Platform::GetLastPresentedFrame();
}

void TitleGame::Click(int x, int y)
{
    // The controls see the pointer at their update: a button fires on a release over it only
    // when the last update found the pointer there.
    MoveTo(x, y);
    Update(1);
    Press(x, y);
    Update(1);
    Release(x, y);
}

void TitleGame::Press(int x, int y)
{
    mGame->widgetManager->MouseMove(x, y);
    mGame->widgetManager->MouseDown(x, y, 1);
}

void TitleGame::MoveTo(int x, int y)
{
    mGame->widgetManager->MouseMove(x, y);
}

void TitleGame::Release(int x, int y)
{
    mGame->widgetManager->MouseUp(x, y, 1);
}

void TitleGame::Key(int key)
{
    mGame->widgetManager->KeyDown(key);
    mGame->widgetManager->KeyUp(key);
}

void TitleGame::Type(const std::u16string& text)
{
    for (char16_t c : text)
        mGame->widgetManager->KeyChar(c);
}

} // namespace Testing
