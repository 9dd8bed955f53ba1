// The loading thread's work and the end of loading: the loading step with its animation table,
// the loading-thread body, and the set-up that the loading-completed hook runs on the main
// thread, which also makes the level map and the shop.
#include "game/app/Game.h"

#include "animals/Hare.h"
#include "animals/Raven.h"
#include "animals/SpeciesCatalogue.h"
#include "engine/animation/AnimationRegistry.h"
#include "engine/core/EngineFailure.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/text/Font.h"
#include "framework/files/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameData.h"
#include "game/data/Player.h"
#include "game/resources/AnimationTable.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/LevelData.h"
#include "graphics/fonts/ImageFont.h"
#include "graphics/images/MemoryImage.h"
#include "homestead/Bike.h"
#include "homestead/BuildingRecipes.h"
#include "homestead/PartsCoin.h"
#include "platform/window/MessageBox.h"
#include "profiles/options/Options.h"
#include "profiles/scores/Scores.h"
#include "profiles/shop/Shop.h"
#include "screens/help/Help.h"
#include "screens/loading/LoadScreen.h"
#include "screens/mainmenu/MainMenu.h"
#include "screens/map/Map.h"
#include "screens/menu/Menu.h"

#include <cstdlib>
#include <exception>

namespace
{

constexpr const char* kGameGroup = "Game";

constexpr const char* kPlantParticles = "Data\\Particles\\plant.psi";
constexpr const char* kCoinTrailPreset = "Data\\Particles\\coin_trail.psi";
constexpr const char* kSparksPreset = "Data\\Particles\\sparks.psi";
constexpr const char16_t* kClockTrack = u"data\\images\\clock\\track1.xml";

// The loaded fonts' texture setting, and the face size at which their glyphs are their own size.
constexpr int kTextureFlagsLoaded = 2;
constexpr int kTextureFlagsShelterGrass = 1;
constexpr float kFontReferenceSize = 71.0f;

// Set to 1, the run ends as soon as the end of loading has built the game: for measuring the
// start-up, and for runs that only check that the content set loads.
constexpr const char* kExitAfterLoadingVariable = "HM_EXIT_AFTER_LOADING";

float HalfSpaceWidth(Font& font)
{
    return 0.5f * static_cast<float>(font.DrawAt(u" ", 0.0f, 0.0f).width);
}

bool ExitAfterLoadingAsked()
{
    const char* value = std::getenv(kExitAfterLoadingVariable);
    return value != nullptr && value[0] == '1';
}

} // namespace

bool Game::LoadingStep(Game* game, int step)
{
    Vesk::ResourceManager* manager = game->resourceManager;
    if (manager == nullptr)
    {
        game->loadingFailed = true;
        return false;
    }

    if (step == 0)
    {
        // The table is built from its literal texts, walked once and dropped: only the registry
        // keeps what the packs hold.
        List<Script> table;
        for (const AnimationTableRow& row : kAnimationTable)
            table.Add(Script(row.path, row.key));
        for (int i = 0; i < table.Count(); ++i)
        {
            const Script& script = table.At(i);
            game->animationRegistry.Load(script.key, script.path);
            if (game->shutdown)
                break;
        }
        game->loadingTaskCount = manager->GetNumResources(kGameGroup);
        game->loadingTasksDone = 0;
        manager->StartLoadResources(kGameGroup);
    }

    if (manager->LoadNextResource() && !game->shutdown)
    {
        // The loading screen follows the count on the main thread: nothing here touches the
        // widget tree, which the main thread updates and draws meanwhile.
        ++game->loadingTasksDone;
        return true;
    }

    // The loading has ended. A window closed meanwhile ends it too: whatever failed then is the
    // shut-down's doing and nobody is left to read a message.
    const bool failed = manager->HadError() || !BindGameResources(manager);
    if (failed && !game->shutdown)
        game->loadingFailed = true;
    return false;
}

void Game::LoadingThreadProc()
{
    for (int step = 0; LoadingStep(this, step); ++step)
    {
    }
}

void Game::LoadingThreadCompleted()
{
    // A failed load is reported here, on the main thread, with the manager's text: the loading
    // thread shares no message box, and the framework's state that a message box touches, with
    // the main thread.
    if (loadingFailed)
    {
        ShowResourceError(false);
        FatalStop(std::string());
        return;
    }
    if (pendingShutdown || shutdown)
        return;

    try
    {
        SetUpLoadedGame();
    }
    catch (int)
    {
        // The engine's failure signal: the engine has shown what was missing ("Не найдены
        // частицы: " and the preset's name), and the game cannot be built without it.
        FatalStop(std::string());
        return;
    }
    catch (const std::exception& error)
    {
        FatalStop(error.what());
        return;
    }
    if (shutdown)
        return;

    if (ExitAfterLoadingAsked())
        Shutdown();
}

void Game::SetUpLoadedGame()
{
    // A damaged animation pack was refused whole: its animations would be missing in play.
    if (!animationRegistry.GetLoadErrors().empty())
    {
        StopForGameFile("The game's animation pack " +
                        NarrowString(animationRegistry.GetLoadErrors().front()) +
                        "; the game cannot start without it.");
        return;
    }

    // Animals are made inside a level's update too (pests, grown adults), where a sprite name
    // that the packs lack could not stop the game cleanly: every name is asked for here, and a
    // missing one is shown with the registry's own message and ends the start.
    const String missingAnimation = FindMissingAnimalResource(animationRegistry);
    if (!missingAnimation.empty())
    {
        GetAnimation(animationRegistry, missingAnimation);
        ThrowEngineFailure();
    }

    if (auto* grass = dynamic_cast<Vesk::MemoryImage*>(IMAGE_MAINSTUFF_SHELTER_GRASS))
        grass->SetTextureFlags(kTextureFlagsShelterGrass);

    fontText = MakeImageFont(FONT_FONT, "FONT_FONT", kTextureFlagsLoaded);
    fontGame = MakeImageFont(FONT_GAMEFONT, "FONT_GAMEFONT", kTextureFlagsLoaded);
    fontGameThin = MakeImageFont(FONT_GAMEFONT_THIN, "FONT_GAMEFONT_THIN", kTextureFlagsLoaded);
    fontDigits = MakeImageFont(FONT_GUI_DIGITS, "FONT_GUI_DIGITS", kTextureFlagsLoaded);
    if (shutdown)
        return;

    fontText->alternativeFont = fontExtendedThin;

    fontGame->alternativeFont = fontExtended;
    fontGame->squeeze = fontGame->size / kFontReferenceSize;
    fontGame->shadow = true;
    fontGame->letterSpacing = -HalfSpaceWidth(*fontGame);
    fontGame->color = Color::White;

    // The thin font is spaced like the regular one, whose glyphs it is drawn over.
    fontGameThin->alternativeFont = fontExtendedThin;
    fontGameThin->squeeze = fontGameThin->size / kFontReferenceSize;
    fontGameThin->shadow = true;
    fontGameThin->letterSpacing = -HalfSpaceWidth(*fontGame);

    fontDigits->letterSpacing = -HalfSpaceWidth(*fontDigits);
    fontDigits->shadow = true;
    fontDigits->color = Color::White;

    // Particle systems take PARTICLES_STANDART when they are made, which the binding has set.
    plantParticles = gc<Ruv::ruvParticleSystem*>(new Ruv::ruvParticleSystem(kPlantParticles, 0.0f));
    sharedParticles.Add(plantParticles);
    // The sparkle of the coin that waits on the delivery vehicle: one for the whole run.
    coinParticles = gc<PartsCoin*>(new PartsCoin());
    sharedParticles.Add(gc<Ruv::ruvParticleSystem*>(coinParticles));
    Ruv::ruvParticleSystem::LoadPreset(kCoinTrailPreset, coinTrailPreset);
    Ruv::ruvParticleSystem::LoadPreset(kSparksPreset, sparksPreset);

    // A spline file that is missing leaves its spline empty; the game goes on with it. One
    // that is there but does not read would leave the clock without its track unnoticed.
    {
        NaturalCubicSpline clockTrack;
        if (!clockTrack.LoadFile(NarrowString(kClockTrack)))
        {
            if (PakFile* present = PakFOpen(NarrowString(kClockTrack).c_str(), "rb"))
            {
                PakFClose(present);
                StopForGameFile("The clock's track " + NarrowString(kClockTrack) + " is damaged.");
                return;
            }
        }
        splineCache[String(kClockTrack)] = clockTrack;
    }
    // The pests' tracks, the ravens' first: a pest on a missing track would start at the
    // screen's corner and go nowhere, so the game does not start without them.
    for (const std::string& trackError : {Raven::LoadTracks(), Hare::LoadTracks()})
    {
        if (!trackError.empty())
        {
            FatalStop(trackError);
            return;
        }
    }
    // Without its road the map would stack all sixty levels on one spot.
    if (LevelPoints.Count() == 0)
    {
        const std::string roadError = Map::LoadLevelPoints();
        if (!roadError.empty())
        {
            FatalStop(roadError);
            return;
        }
    }

    // The vehicles' speeds; a missing file leaves the defaults.
    if (StopForGameFile(LoadBikes()))
        return;

    // A name is asked for only when nobody has played here before: no player was named by the
    // settings and no player file exists.
    bool needName = false;
    if (!player)
    {
        player = gc<Player*>(new Player(this));
        List<gc<Player*>> players;
        LoadPlayers(players);
        if (players.Count() > 0)
            player = players.At(0);
        else
            needName = true;
    }

    // The first level, built from the first map point as the level map builds it, without the
    // pre-roll: nothing is shown of it before a level is started.
    // The buildings' recipes name their input icons, which the binding has loaded by now; the
    // first level's buildings already read them.
    if (StopForGameFile(LoadBuildings()))
        return;
    // The map and the shop for the player's progress (a player starts in the arcade one): the
    // shop's market table gives the equipment its values, and the shop's preview homestead
    // reads the buildings' recipes.
    CreateMapAndShop();
    // The map reads every level's files: a damaged one would play with the values before the
    // damage.
    if (StopForGameFile(map->levelFileProblem))
        return;
    levelData = gc<LevelData*>(LevelData::LoadMapPoint(0));
    level = gc<Level*>(new Level(this, false, 0, levelData));
    // The screens that allow it open this in-game menu with Escape.
    GameMenu::maker = &Menu::Make;
    // One help screen serves the whole run; its pages are built once, here.
    help = gc<Help*>(new Help(this));
    options = gc<Options*>(new Options(this));
    // The main menu takes over the loading screen's clouds, so it is made while that screen is
    // still there.
    mainMenu = gc<MainMenu*>(new MainMenu(this));
    // The high-score tables and their screen, kept for the whole run.
    scores = gc<Scores*>(new Scores(this));
    scores->Load();
    help->returnScreen = gc<GameWidget*>(mainMenu);

    // The arcade progress is current, its equipment worked out from the shop's market table.
    player->SetArcadeMode(true);
    // No screen is current yet: the switch completes at the next update, without a fade.
    SetScreen(mainMenu);
    mainMenu->newPlayerRequest = needName;
    player->Apply();

    if (loadScreen && widgetManager != nullptr)
        widgetManager->RemoveWidget(loadScreen.Get());
}

void Game::CreateMapAndShop()
{
    // The shop's preview homestead is the map's selected level: the map comes first, and no
    // homestead is built from a level file it found damaged (the start stops on that file).
    map = gc<Map*>(new Map(this));
    if (!map->levelFileProblem.Failed())
        shop = gc<Shop*>(new Shop(this, List<String>()));
}
