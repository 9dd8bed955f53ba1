// The application object: construction in its fixed order, destruction, the gated fractional
// update, the registry hooks, the player files and what a player record asks of the game.
#include "game/app/Game.h"

#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "framework/files/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "game/data/FileProblems.h"
#include "game/data/Player.h"
#include "game/data/Settings.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/GameWidget.h"
#include "gameplay/HintManager.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/images/MemoryImage.h"
#include "platform/files/Files.h"
#include "platform/registry/Registry.h"
#include "platform/system/Random.h"
#include "platform/window/Cursor.h"
#include "profiles/shop/Shop.h"
#include "screens/loading/LoadScreen.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{

constexpr const char* kDataPak = "data.pak";
constexpr const char* kIntroGroup = "Intro";

// The typed words that the screens compare the last typed characters with, in this order.
constexpr const char16_t* kCheatWords[] = {u"QZJ", u"QZV", u"XJW",  u"XJK", u"WQY",
                                           u"WQU", u"QX",  u"VYXQ", u"ZKQ", u"QUIVO"};

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kColourDepth = 32;

// The texture settings of the start-up pictures and fonts; 8 among the texture-format hints rules
// out the opaque texture format for the title picture, whose edge fades out.
constexpr int kTextureFlagsStartup = 1;
constexpr int kTextureHintNotOpaque = 8;
constexpr int kTextureFlagsExtendedFonts = 0;

// The face size at which the game's fonts draw their glyphs at their own size, and the button
// font's shadow strength.
constexpr float kFontReferenceSize = 71.0f;
constexpr float kButtonShadowAlpha = 0.5f;

// The cursor's pixels: opaque from this alpha up, white from this brightness up.
constexpr std::uint32_t kCursorOpaqueAlpha = 128;
constexpr std::uint32_t kCursorWhiteLevel = 128 * 3;
constexpr int kCursorMaxSize = 64;

void SetTextureFlags(Vesk::Image* image, int flags)
{
    if (auto* memoryImage = dynamic_cast<Vesk::MemoryImage*>(image))
        memoryImage->SetTextureFlags(flags);
}

} // namespace

Game::Game() : animationRegistry(this), playerFiles(this, strings)
{
    // A new start tells every problem with the files again.
    ForgetToldFileProblems();
    cheatMode = false;
    for (const char16_t* word : kCheatWords)
        cheatWords.Add(String(word));

    brandName.clear();
    productName = "Hollowmere";
    productVersion = "1.0";
    title = Vesk::StringToWString(productName + " " + productVersion);
    registryKey = brandName + "\\" + productName;

    width = kScreenWidth;
    height = kScreenHeight;
    fullScreenBits = kColourDepth;
    paceWindowedDraws = true;
    vsyncUpdates = true;
    autoTest3D = true;

    RegistryWriteBoolean("Is3D", true);
    int screenMode = 0;
    // A first start runs full screen; a stored choice (0 is windowed) stays.
    if (!RegistryReadInteger("ScreenMode", screenMode))
        RegistryWriteBoolean("ScreenMode", true);

    // The string and price tables and the hints are read once the working folder is set
    // (ChangeDirHook, inside Init).
    Init();

    // The settings store was read, and written, before there was a window: a store set aside
    // is told under its own name, a write that failed as every failed save is.
    if (const std::string damage = Platform::RegistryDamage(); !damage.empty())
        TellFileProblem(Platform::GetRegistryFile(), damage);
    if (const std::string failure = Platform::RegistryWriteFailure(); !failure.empty())
        TellFileProblem(kSaveProblem, SaveProblemText(failure, Platform::GetRegistryFile()));
    settings = gc<Settings*>(new Settings());
    settings->Load();
    {
        List<gc<Player*>> players;
        LoadPlayers(players);
        for (int i = 0; i < players.Count(); ++i)
        {
            if (players.At(i)->name == settings->playerName)
            {
                player = players.At(i);
                break;
            }
        }
    }

    // A recorded or replayed demo starts from the same random numbers.
    if (recordingDemo || playingDemo)
        Platform::srand(0);

    // For a name held by both archives the later one, data.pak, wins.
    if (PakInterface* pak = GetPakPtr())
        pak->AddPakFile(kDataPak);
    LoadResourceManifest();

    graphics = gc<Graphics>(new Graphics(this));
    animationRegistry.application = this;

    if (musicInterface != nullptr)
    {
        for (const MusicTrack& track : kMusicTracks)
            musicInterface->LoadMusic(track.id, track.file);
    }

    if (resourceManager != nullptr)
    {
        fontExtended = MakeImageFont(resourceManager->GetFont("FONT_EXTENDED"), "FONT_EXTENDED",
                                     kTextureFlagsExtendedFonts);
        fontExtendedThin = MakeImageFont(resourceManager->GetFont("FONT_EXTENDED_THIN"), "FONT_EXTENDED_THIN",
                                         kTextureFlagsExtendedFonts);
    }

    if (resourceManager == nullptr || !resourceManager->LoadResources(kIntroGroup) ||
        !BindIntroResources(resourceManager))
    {
        pendingShutdown = true;
        ShowResourceError(true);
    }

    if (auto* introMain = dynamic_cast<Vesk::MemoryImage*>(IMAGE_INTRO_MAIN))
    {
        introMain->mTextureFormatFlags = kTextureHintNotOpaque;
        introMain->SetTextureFlags(kTextureFlagsStartup);
    }
    SetTextureFlags(IMAGE_INTRO_BAR, kTextureFlagsStartup);
    SetTextureFlags(IMAGE_INTRO_PICTURE, kTextureFlagsStartup);
    SetTextureFlags(IMAGE_INTRO_PICTURE_EMPTY, kTextureFlagsStartup);

    fontButton = MakeImageFont(FONT_BUTTON, "FONT_BUTTON", kTextureFlagsStartup);
    // The engine's text renderer keeps no tint of its own for the characters above U+2000: the
    // alternative font draws them in the button font's colour.
    fontButton->alternativeFont = fontExtended;
    fontButton->squeeze = fontButton->size / kFontReferenceSize;
    fontButton->shadowAlphaFactor = kButtonShadowAlpha;
    fontButton->shadow = true;
    fontButton->letterSpacing = -0.5f * static_cast<float>(fontButton->DrawAt(u" ", 0.0f, 0.0f).width);
    fontButton->color = Color::White;

    InstallCursor();
    soundOff = false;

    // The first screen: it shows the logos and then starts the loading thread itself.
    loadScreen = gc<LoadScreen*>(new LoadScreen(this));
    if (widgetManager != nullptr)
    {
        widgetManager->AddWidget(loadScreen.Get());
        widgetManager->SetFocus(loadScreen.Get());
    }
}

Game::~Game()
{
    // The loading thread may still be registering animations or loading resources: it stops at
    // the shut-down flag and must have ended before anything it uses goes.
    Shutdown();
    WaitForLoadingThread();

    // A screen only pending was never added to the manager.
    if (currentScreen && widgetManager != nullptr)
        widgetManager->RemoveWidget(currentScreen.Get());

    // A fresh player that has no file yet (nobody has given a name) has nothing to be saved to.
    if (player && !player->filePath.empty())
        player->Save();

    // The screens go before the shared sounds: a level still playing (the game closed from it),
    // or the shop with its homestead, lets go of the shared sounds as its objects go, so it goes
    // while they still stand; what else still holds one finds none.
    briefing.Release();
    level.Release();
    pendingScreen = gc<GameWidget*>();
    currentScreen = gc<GameWidget*>();
    sharedSounds.clear();
}

gc<Font*> Game::MakeImageFont(Vesk::Font* face, const char* id, int textureFlags)
{
    if (face == nullptr)
        return gc<Font*>();
    if (dynamic_cast<Vesk::ImageFont*>(face) == nullptr)
    {
        FatalStop(std::string("Font resource is not an image font: ") + id);
        return gc<Font*>();
    }
    return gc<Font*>(new Font(face, textureFlags));
}

void Game::InstallCursor()
{
    if (Vesk::IsWin9x())
    {
        cursorImages[0] = IMAGE_CURSOR_ARROW;
        EnableCustomCursors(true);
        return;
    }

    // The program's own arrow is a system cursor of two colours, so that it follows the pointer
    // at the pointer's own pace: the picture's opaque pixels are drawn black or white by their
    // brightness, the others let the screen through. Its hot spot is the first opaque pixel.
    auto* image = dynamic_cast<Vesk::MemoryImage*>(IMAGE_CURSOR_ARROW);
    if (image == nullptr || image->mWidth <= 0 || image->mHeight <= 0)
        return;
    const std::uint32_t* bits = image->GetBits();
    if (bits == nullptr)
        return;
    const int cursorWidth = std::min(image->mWidth, kCursorMaxSize);
    const int cursorHeight = std::min(image->mHeight, kCursorMaxSize);
    // Windows' mask rows are padded to 16 bits.
    const int rowBytes = (cursorWidth + 15) / 16 * 2;
    std::vector<std::uint8_t> andPlane(static_cast<std::size_t>(rowBytes * cursorHeight), 0xFF);
    std::vector<std::uint8_t> xorPlane(static_cast<std::size_t>(rowBytes * cursorHeight), 0);
    int hotX = -1;
    int hotY = -1;
    for (int y = 0; y < cursorHeight; ++y)
    {
        for (int x = 0; x < cursorWidth; ++x)
        {
            const std::uint32_t pixel = bits[y * image->mWidth + x];
            if ((pixel >> 24) < kCursorOpaqueAlpha)
                continue;
            if (hotX < 0)
            {
                hotX = x;
                hotY = y;
            }
            const std::size_t at = static_cast<std::size_t>(y * rowBytes + x / 8);
            const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
            andPlane[at] = static_cast<std::uint8_t>(andPlane[at] & ~bit);
            const std::uint32_t level = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
            if (level >= kCursorWhiteLevel)
                xorPlane[at] = static_cast<std::uint8_t>(xorPlane[at] | bit);
        }
    }
    if (hotX < 0)
        return;
    Platform::HANDLE cursor = Platform::CreateCursor(nullptr, hotX, hotY, cursorWidth, cursorHeight,
                                                     andPlane.data(), xorPlane.data());
    if (cursor == nullptr)
        return;
    overrideCursor = cursor;
    EnforceCursor();
}

void Game::FatalStop(const std::string& text)
{
    if (!text.empty())
        Popup(text);
    if (!running)
        DoExit(Vesk::kFatalExitCode);
    exitCode = Vesk::kFatalExitCode;
    Shutdown();
}

bool Game::UpdateF(float fraction)
{
    if (active && vsyncUpdates && !minimized)
        return VeskAppBase::UpdateF(fraction);
    return false;
}

void Game::SaveSettings()
{
    Vesk::VeskAppBase::SaveSettings();
    if (settings)
        settings->SaveForPlayer(player.Get());
}

void Game::LoadSettings()
{
    Vesk::VeskAppBase::LoadSettings();
}

bool Game::ChangeDirHook(const std::string& folder)
{
    // The game's own loose files are the working folder's, read before any archive is added:
    // a start from another folder, or with "-changedir", reads them where the archives are.
    // A folder that cannot be entered is ignored, as the framework ignores it.
    Platform::SetCurrentDirectoryA(folder.c_str());
    // A stop here ends the process at once (the main loop does not run yet).
    strings = StringTable(StringTable::kFileName);
    StopForGameFile(strings.GetProblem());
    prices = Prices(Prices::kFileName);
    StopForGameFile(prices.GetProblem());
    // The hints read their texts from the string table.
    hints = gc<HintManager*>(new HintManager(this));
    StopForGameFile(hints->Load());
    return true;
}

bool Game::StopForGameFile(const GameFileProblem& problem)
{
    if (!problem.Failed())
        return false;
    StopForGameFile(GameFileProblemText(problem));
    return true;
}

void Game::StopForGameFile(const std::string& text)
{
    LogFileProblem(text);
    FatalStop(text);
}

void Game::LoadPlayers(List<gc<Player*>>& out)
{
    playerFiles.LoadPlayers(out);
}

gc<Player*> Game::CreatePlayer(const String& name, bool* saved)
{
    return playerFiles.CreatePlayer(name, saved);
}

bool Game::DeletePlayer(gc<Player*> record)
{
    return playerFiles.DeletePlayer(record);
}

const MarketTable* Game::GetMarket() const
{
    // The market table belongs to the newest shop.
    return shop ? static_cast<const MarketTable*>(shop.Get()) : nullptr;
}

void Game::ApplyVolumes(double sfxVolume, double musicVolume)
{
    SetSfxVolume(sfxVolume);
    SetMusicVolume(musicVolume);
}

void Game::ApplyShowHints(bool showHints)
{
    if (hints)
        hints->HintsOn = showHints;
}

Settings* Game::GetSettings()
{
    return settings.Get();
}
