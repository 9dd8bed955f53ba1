// The game's start-up on the content set that the build made: the application object built in
// the build's bin folder, the loading step run call by call to its end, every binding global and
// every row of the animation table checked, then the end of loading; a shut-down asked for while
// the animations register; and the tables and hints read beside the program from wherever it
// starts.
#include "engine/core/FileSystem.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/text/Font.h"
#include "framework/resources/ResourceManager.h"
#include "game/app/Game.h"
#include "game/app/tests/support/GameFolder.h"
#include "game/data/Player.h"
#include "game/data/Prices.h"
#include "game/data/Settings.h"
#include "game/data/StringTable.h"
#include "game/resources/AnimationTable.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/HintManager.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/images/MemoryImage.h"
#include "homestead/PartsCoin.h"
#include "platform/registry/Registry.h"
#include "platform/system/CommandLine.h"
#include "profiles/shop/Shop.h"
#include "screens/map/Map.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace
{

// The game reads its string and price tables from the working folder before it adds any
// archive, as the program does when it is started in its own folder.
class GameStartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GameTesting::ContentSetBuilt()) << "the content set is made by scripts/build-content.sh";
        ASSERT_EQ(chdir(GameTesting::BinFolder().c_str()), 0);
        // Every test starts as a first start: no registry values, an empty data folder.
        Platform::SetRegistryFile((folder.Path() / "registry.dat").string());
        if (const char* data = std::getenv("XDG_DATA_HOME"))
            dataHome = data;
        std::filesystem::create_directories(folder.Path() / "data");
        setenv("XDG_DATA_HOME", (folder.Path() / "data").c_str(), 1);
    }

    void TearDown() override
    {
        Platform::SetRegistryFile(std::string());
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    }

    // A value as the program's own key holds it, written with no game running (a game writes
    // its settings when it ends).
    static void WriteRegistryNumber(const char* name, Platform::DWORD value)
    {
        Platform::HKEY key = nullptr;
        ASSERT_EQ(Platform::RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Hollowmere", 0, nullptr, 0,
                                            Platform::KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  0);
        EXPECT_EQ(Platform::RegSetValueExA(key, name, 0, Platform::REG_DWORD,
                                           reinterpret_cast<const Platform::BYTE*>(&value), sizeof value),
                  0);
        Platform::RegCloseKey(key);
    }

    // Every global of the group holds what the resource manager gives for its id.
    static void ExpectBound(Game& game, ResourceGroup group)
    {
        Vesk::ResourceManager& manager = *game.resourceManager;
        for (const ResourceBinding& entry : GetResourceBindings(group))
        {
            switch (entry.kind)
            {
            case ResourceKind::Font:
                ASSERT_NE(*entry.font, nullptr) << entry.id;
                EXPECT_EQ(*entry.font, manager.FindFont(entry.id)) << entry.id;
                break;
            case ResourceKind::Image:
                ASSERT_NE(*entry.image, nullptr) << entry.id;
                EXPECT_EQ(*entry.image, manager.GetImage(entry.id).GetImage()) << entry.id;
                break;
            case ResourceKind::Sound:
                EXPECT_GE(*entry.sound, 0) << entry.id;
                EXPECT_EQ(*entry.sound, manager.GetSoundThrow(entry.id)) << entry.id;
                break;
            }
        }
    }

    Testing::TempFolder folder;
    std::string dataHome;
};

TEST_F(GameStartupTest, LoadsTheWholeContentSetBindsEveryIdAndBuildsTheLoadedGame)
{
    Game game;

    // Construction: the identity, the first start's registry values, "Intro" bound, the start-up
    // fonts, no player yet (the save folder is empty).
    EXPECT_EQ(game.productName, "Hollowmere");
    EXPECT_EQ(game.title, u"Hollowmere 1.0");
    EXPECT_EQ(game.width, 800);
    EXPECT_EQ(game.height, 600);
    int value = 0;
    EXPECT_TRUE(game.RegistryReadInteger("Is3D", value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(game.RegistryReadInteger("ScreenMode", value));
    EXPECT_EQ(value, 1);
    ExpectBound(game, ResourceGroup::Intro);
    ASSERT_TRUE(game.fontButton);
    EXPECT_TRUE(game.fontButton->shadow);
    EXPECT_LT(game.fontButton->letterSpacing, 0.0f);
    EXPECT_EQ(game.fontButton->alternativeFont, game.fontExtended);
    EXPECT_TRUE(game.fontExtended);
    EXPECT_TRUE(game.fontExtendedThin);
    EXPECT_FALSE(game.player);
    ASSERT_EQ(game.cheatWords.Count(), 10);
    EXPECT_EQ(game.cheatWords.At(9), u"QUIVO");
    EXPECT_EQ(game.fade, -1.0f);
    EXPECT_EQ(game.animationRegistry.Count(), 0);

    // The loading step, call by call: every call but the last loads one resource and counts it.
    const int total = game.resourceManager->GetNumResources("Game");
    ASSERT_GT(total, 900);
    int step = 0;
    while (Game::LoadingStep(&game, step))
    {
        ++step;
        EXPECT_EQ(game.loadingTasksDone, step);
        ASSERT_LE(step, total);
    }
    EXPECT_EQ(step, total);
    EXPECT_EQ(game.loadingTaskCount, total);
    EXPECT_EQ(game.loadingTasksDone, total);
    EXPECT_FALSE(game.LoadingFailed()) << game.resourceManager->GetErrorText();
    EXPECT_FALSE(game.resourceManager->HadError());

    ExpectBound(game, ResourceGroup::Game);
    EXPECT_NE(PARTICLES_STANDART, nullptr);

    // Every row registered its animation under the name that the game's lookups use.
    std::set<String> names;
    for (const AnimationTableRow& row : kAnimationTable)
    {
        const String name = String(row.key) + row.name;
        names.insert(ToLower(name));
        ASSERT_TRUE(game.animationRegistry.animations.count(ToLower(name)) != 0) << NarrowString(name);
        EXPECT_TRUE(game.animationRegistry.Get(name, false)) << NarrowString(name);
    }
    EXPECT_EQ(names.size(), kAnimationTableRows);
    EXPECT_TRUE(game.animationRegistry.GetLoadErrors().empty());

    // The end of loading: the fonts with their settings, the particles and presets, the clock's
    // spline, and a fresh player of the arcade mode, for whom only the settings file is written.
    game.LoadingThreadCompleted();
    EXPECT_EQ(game.exitCode, 0);
    ASSERT_TRUE(game.fontText && game.fontGame && game.fontGameThin && game.fontDigits);
    EXPECT_EQ(game.fontText->alternativeFont, game.fontExtendedThin);
    EXPECT_EQ(game.fontGame->alternativeFont, game.fontExtended);
    EXPECT_EQ(game.fontGameThin->alternativeFont, game.fontExtendedThin);
    EXPECT_FALSE(game.fontDigits->alternativeFont);
    EXPECT_TRUE(game.fontGame->shadow && game.fontGameThin->shadow && game.fontDigits->shadow);
    EXPECT_FALSE(game.fontText->shadow);
    EXPECT_FLOAT_EQ(game.fontGame->squeeze, game.fontGame->size / 71.0f);
    EXPECT_FLOAT_EQ(game.fontGameThin->squeeze, game.fontGameThin->size / 71.0f);
    // The thin font takes its spacing from the regular game font.
    EXPECT_EQ(game.fontGameThin->letterSpacing, game.fontGame->letterSpacing);
    EXPECT_LT(game.fontDigits->letterSpacing, 0.0f);
    EXPECT_EQ(game.fontGame->color.r, 1.0f);
    EXPECT_EQ(game.fontText->color.r, 0.0f);
    auto* layers = dynamic_cast<Vesk::ImageFont*>(FONT_GAMEFONT);
    ASSERT_NE(layers, nullptr);

    ASSERT_TRUE(game.plantParticles);
    EXPECT_EQ(game.plantParticles->GetImage(), PARTICLES_STANDART);
    // The plants' burst and the coin's sparkle, which a coin fires while it exists.
    ASSERT_EQ(game.sharedParticles.Count(), 2);
    EXPECT_TRUE(game.sharedParticles.At(0) == game.plantParticles);
    ASSERT_TRUE(game.coinParticles);
    EXPECT_EQ(static_cast<const void*>(game.sharedParticles.At(1).Get()),
              static_cast<const void*>(game.coinParticles.Get()));
    EXPECT_FLOAT_EQ(game.coinParticles->timeScale, 1.0f / 3.0f);
    EXPECT_GT(game.coinTrailPreset.emission, 0);
    EXPECT_GT(game.sparksPreset.emission, 0);
    EXPECT_EQ(game.splineCache.count(u"data\\images\\clock\\track1.xml"), 1u);
    auto* grass = dynamic_cast<Vesk::MemoryImage*>(IMAGE_MAINSTUFF_SHELTER_GRASS);
    ASSERT_NE(grass, nullptr);
    EXPECT_EQ(grass->GetTextureFlags(), 1);

    ASSERT_TRUE(game.player);
    EXPECT_EQ(game.player->current, &game.player->arcade);
    EXPECT_TRUE(game.player->filePath.empty());
    EXPECT_TRUE(FileExists(WidenString(game.settings->path)));
    EXPECT_FALSE(FileExists(game.playerFiles.GetPlayerFile(1)));

    // The first level, from the first map point, without the pre-roll.
    ASSERT_TRUE(game.levelData);
    EXPECT_EQ(game.levelData->LevelIndex, 0);
    ASSERT_TRUE(game.level);
    EXPECT_EQ(game.level->Data.Get(), game.levelData.Get());
    EXPECT_FALSE(game.level->ShopPreview);
    EXPECT_EQ(game.level->StartStep, -1);
    EXPECT_TRUE(game.level->Sparks);

    // The level map and the shop, before any mode is chosen: the equipment reads its values
    // from the shop's market table.
    ASSERT_TRUE(game.map);
    ASSERT_TRUE(game.shop);
    EXPECT_TRUE(game.shop->neededAnimals.Count() == 0);
    EXPECT_EQ(game.GetMarket(), static_cast<const MarketTable*>(game.shop.Get()));
    EXPECT_GT(game.GetMarket()->GetEquipment(u"scooter"), 0);
}

TEST_F(GameStartupTest, TheTablesAndTheHintsAreReadBesideTheProgramFromAnyFolder)
{
    const std::filesystem::path bin = GameTesting::BinFolder();
    const StringTable strings((bin / "properties" / "strings.xml").string());
    const Prices prices((bin / "properties" / "prices.xml").string());
    ASSERT_FALSE(strings.HasFailed());
    ASSERT_FALSE(prices.HasFailed());
    std::filesystem::create_directories(folder.Path() / "elsewhere" / "properties");
    // What a folder's own tables would say, were they read from the folder the game starts in.
    folder.Write("elsewhere/properties/strings.xml",
                 "<strings><string id=\"LANGUAGE\" text=\"English\"/><string id=\"ARCADE\" text=\"Wrong\"/>"
                 "</strings>");

    struct Case
    {
        std::filesystem::path start;
        std::string argument; // empty: none
    };
    const Case cases[] = {
        {folder.Path() / "elsewhere", ""},
        {"/", "-changedir=" + bin.string()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start.string() + " " + c.argument);
        ASSERT_EQ(chdir(c.start.c_str()), 0);
        const char* argv[] = {"hollowmere", c.argument.c_str()};
        Platform::SetCommandLineArguments(c.argument.empty() ? 1 : 2, argv);
        {
            Game game;
            EXPECT_EQ(std::filesystem::current_path(), bin);
            EXPECT_EQ(game.strings.Get(u"ARCADE").text, strings.Get(u"ARCADE").text);
            EXPECT_NE(game.strings.Get(u"PLAY MAP").text, u"ERROR");
            EXPECT_EQ(game.prices.GetTable().size(), prices.GetTable().size());
            EXPECT_EQ(game.prices.GetPrice(u"wool").sell, prices.GetPrice(u"wool").sell);
            EXPECT_GT(game.prices.GetPrice(u"wool").sell, 0);
            ASSERT_TRUE(game.hints);
            EXPECT_FALSE(game.hints->Hints.empty());
            EXPECT_EQ(game.playerFiles.GetSaveFolder(),
                      WidenString(Vesk::GetAppDataFolder()) + strings.Get(u"SAVE DIR").text + u"\\");
        }
        Platform::SetCommandLineArguments(0, nullptr);
    }
}

TEST_F(GameStartupTest, AShutDownDuringRegistrationEndsTheLoadingWithoutAFailure)
{
    Game game;
    // The window was closed: the first pack is read, one resource is loaded and not counted,
    // and the binding, which meets resources not loaded yet, is not reported.
    game.shutdown = true;
    EXPECT_FALSE(Game::LoadingStep(&game, 0));
    EXPECT_LE(game.animationRegistry.Count(), 1);
    EXPECT_EQ(game.loadingTasksDone, 0);
    EXPECT_GT(game.loadingTaskCount, 0);
    EXPECT_FALSE(game.LoadingFailed());
    EXPECT_NE(game.resourceManager->GetErrorText().find("resource not found: "), std::string::npos)
        << game.resourceManager->GetErrorText();
    // The end of loading then builds nothing.
    game.LoadingThreadCompleted();
    EXPECT_FALSE(game.fontGame);
    EXPECT_FALSE(game.player);
    EXPECT_EQ(game.exitCode, 0);
}

TEST_F(GameStartupTest, IsThreeDIsRewrittenAtEveryStartAndAStoredScreenModeStays)
{
    {
        Game first;
        EXPECT_FALSE(first.isWindowed); // a first start runs full screen
    }
    WriteRegistryNumber("Is3D", 0);
    WriteRegistryNumber("ScreenMode", 0);
    Game game;
    int value = -1;
    EXPECT_TRUE(game.RegistryReadInteger("Is3D", value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(game.RegistryReadInteger("ScreenMode", value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(game.isWindowed);
}

TEST_F(GameStartupTest, TheFirstPlayerNamedExactlyAsTheSettingsSayIsCurrent)
{
    {
        Game first;
        for (const char16_t* name : {u"anna", u"Anna", u"Anna", u"Bert"})
            ASSERT_TRUE(first.CreatePlayer(name));
        first.settings->playerName = u"Anna";
    }
    {
        // Of the two players named Anna the one of the lower file number; "anna" does not match.
        Game game;
        ASSERT_TRUE(game.player);
        EXPECT_EQ(game.player->name, u"Anna");
        EXPECT_EQ(game.player->fileNumber, 2);
        // Quitting before loading has ended still saves the current player.
        game.player->soundVolume = 0.25f;
    }
    Settings settings;
    settings.Load();
    EXPECT_EQ(settings.playerName, u"Anna");
    settings.playerName = u"ANNA";
    ASSERT_TRUE(settings.Save());
    Game game;
    // A name that differs only in letter case selects nobody: the end of loading picks one.
    EXPECT_FALSE(game.player);
    List<gc<Player*>> players;
    game.LoadPlayers(players);
    ASSERT_EQ(players.Count(), 4);
    EXPECT_EQ(players.At(1)->soundVolume, 0.25f);
    EXPECT_EQ(players.At(2)->soundVolume, 1.0f);
}

} // namespace
