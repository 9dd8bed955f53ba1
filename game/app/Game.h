// Game: the application object, the one instance of the program. It starts the game in a fixed
// order (the registry values, the framework's start-up with, once the working folder is set, the
// string and price tables and the hints, the settings and player files, "data.pak", the manifest,
// the drawing context, the music tracks, the start-up fonts, resource group "Intro" and its
// binding), drives the loading thread that registers every sprite animation and loads and binds
// resource group "Game", and, once loading has ended, builds what needs the loaded resources: the
// fonts, the shared particle systems and presets, the splines, the current player. It owns the
// long-lived screens, the current player, the localised texts, the prices, the fonts that every
// screen draws with, the store of loaded animations and the typed words that switch the cheat
// mode; screens and level objects reach all of them through the Game pointer they keep.
//
// A fatal stop (a manifest or resource group that does not load, a resource the bindings cannot
// find, a font that is not an image font, a particle preset that is missing) shows its message
// and ends the run with a non-zero exit code: in the constructor the process ends at once, after
// loading the run shuts down and `exitCode` tells the entry function the code.
//
// Threads: everything here runs on the main thread except LoadingThreadProc, which runs on the
// loading thread and, through LoadingStep, touches only the animation registry, the resource
// manager, the "Game" resource globals, the framework's two loading counters and shut-down flag,
// and the loading failure below. The main thread reads those only once the framework has seen the
// loading thread finish (the hook LoadingThreadCompleted), and the flags they share are atomics.
#pragma once

#include "engine/animation/AnimationRegistry.h"
#include "engine/app/VeskAppBase.h"
#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "engine/effects/NaturalCubicSpline.h"
#include "engine/effects/ParticlePreset.h"
#include "engine/effects/ProgressIndicator.h"
#include "game/data/FileProblems.h"
#include "game/data/PlayerFiles.h"
#include "game/data/PlayerHost.h"
#include "game/data/Prices.h"
#include "game/data/StringTable.h"
#include "game/resources/MusicTracks.h"

#include <atomic>
#include <map>
#include <string>

class Briefing;
class Font;
class GameWidget;
class Help;
class HintManager;
class Level;
class LevelData;
class LiveObject;
class LoadScreen;
class MainMenu;
class Map;
class MiniGame;
class NewPlayer;
class Options;
class PartsCoin;
class Player;
class Scores;
class Settings;
class SharedSound;
class Shop;

namespace Ruv
{
class ruvParticleSystem;
}

namespace Vesk
{
class Font;
}

class Game : public VeskAppBase, public PlayerHost, public ClockHost
{
public:
    // Starts the game up to the loading screen; a fatal stop on the way ends the process.
    Game();
    // Saves the current player (and the high scores once they exist), takes the screens out of
    // the widget manager and lets everything go. Waits for the loading thread first, which may
    // still be using the registry and the manager.
    ~Game() override;

    // The fractional update, only while the window is active, not minimised and vsync-locked
    // updates are on.
    bool UpdateF(float fraction) override;
    // The per-frame update: while the window is active the screen fade, the shared particles,
    // the player's counters, the hints, the pointer claim's reset and the framework's update
    // (every screen); always the shared-sound pass.
    void UpdateGame() override;
    // Runs LoadingStep with 0, 1, 2, ... until it answers false.
    void LoadingThreadProc() override;
    // The end of loading, once on the main thread: reports a failed load, or builds what needs
    // the loaded resources.
    void LoadingThreadCompleted() override;
    // The registry values, then the settings file with the current player's name.
    void SaveSettings() override;
    void LoadSettings() override;
    // Makes the folder the working folder, then reads the string and price tables and the
    // hints from it: a damaged (or missing) table or a damaged hints file stops the start with
    // its message. Always takes the folder.
    bool ChangeDirHook(const std::string& folder) override;

    // One step of the loading thread. Step 0 registers every animation of the animation table
    // and starts resource group "Game"; every step then loads one resource. True when a resource
    // was loaded and the application runs on; false once loading has ended: by binding the
    // "Game" resources, by a failure (kept for the main thread to report) or by shut-down.
    static bool LoadingStep(Game* game, int step);

    // The player files of the save folder: every player in file-number order, a new player in
    // the next free file (saved, when given, false when its file could not be written), and the
    // deletion that renumbers the later files (false when a file could not be deleted or moved).
    void LoadPlayers(List<gc<Player*>>& out);
    gc<Player*> CreatePlayer(const String& name, bool* saved = nullptr);
    bool DeletePlayer(gc<Player*> player);

    // A new level map for the current progress, then a new shop for it (with nothing needed),
    // each in place of the one before: after loading, and whenever the player picks a mode.
    void CreateMapAndShop();

    // PlayerHost: what a player record asks of the running game.
    const MarketTable* GetMarket() const override;
    void ApplyVolumes(double sfxVolume, double musicVolume) override;
    void ApplyShowHints(bool showHints) override;
    Settings* GetSettings() override;

    // ClockHost: the level clock's pictures and sounds are the game's, its sounds shared ones
    // without an owner.
    ClockResources GetClockResources() override;
    bool IsSoundOff() override { return soundOff; }
    void SetSoundOff(bool off) override { soundOff = off; }
    void PlaySharedSound(int soundId, bool loop) override { PlaySharedSound(soundId, loop, nullptr); }

    // ---- Screen switching ----

    // The screen in the widget manager (null before the first switch).
    gc<GameWidget*> GetCurrentScreen() const { return currentScreen; }
    // Asks for a switch to the screen, with a black cross-fade: the picture darkens over 50
    // updates, the screens are exchanged in the dark with a change of music, and it brightens
    // over the next 50. Neither screen takes the mouse meanwhile. A request during a fade
    // exchanges at once. Returns the screen.
    gc<GameWidget*> SetScreen(gc<GameWidget*> screen);
    // Whether the screen is the object a screen member holds (the members' classes are only
    // declared here, so they are compared as objects).
    template <class T> static bool IsSameScreen(const GameWidget* screen, const gc<T*>& member)
    {
        return screen != nullptr && member && ScreenObject(screen) == static_cast<const void*>(member.Get());
    }
    // The main menu is showing, with no child screen over it.
    bool IsCurrentMainMenu() const;

    // ---- Sounds and particles ----

    // A one-shot sound, unless the sound is off; nothing when no channel is free.
    void PlaySound(int soundId);
    // The shared instance of the sound, made at the first request and started unless it plays;
    // the owner (or none) is noted. A looping one must be asked for again within ten updates.
    void PlaySharedSound(int soundId, bool loop, LiveObject* owner);
    // The owner lets go; the sound stops once it plays with no owner left.
    void StopSharedSound(int soundId, LiveObject* owner);
    // The alarm tick's volume, once it has been asked for.
    void AdjustAlarmTick(float value) override;
    // Every shared particle system advances by 0.01 x the step.
    void UpdateSharedParticles(float timeStep);
    // Every shared particle system stops and loses its particles.
    void StopSharedParticles();
    // An object that goes while it owns shared sounds: it leaves every owner list of the running
    // game at once, so that no list keeps a pointer to it. Its destructor calls this.
    static void SoundOwnerGone(const LiveObject* owner);

    // Whether loading failed (a resource that did not load, an id the binding could not find);
    // set by the loading thread before it ends.
    bool LoadingFailed() const { return loadingFailed; }

    // ---- Fields, in declaration order ----
    gc<GameWidget*> currentScreen;
    gc<GameWidget*> pendingScreen;
    std::map<int, gc<SharedSound*>> sharedSounds;
    List<gc<Ruv::ruvParticleSystem*>> sharedParticles;
    gc<Settings*> settings;
    Ruv::ParticlePreset coinTrailPreset;
    Ruv::ParticlePreset sparksPreset;
    std::map<String, NaturalCubicSpline> splineCache;
    float soundPitch = 1.0f;
    String typedText;
    List<String> cheatWords;
    bool pointerUnclaimed = true;
    LiveObject* pointerClaimant = nullptr;
    float fade = -1.0f;
    // The texture era the screen that came in during the running fade started; its end lets go
    // of the textures that no draw used since (the last screen's). 0: no screen came in.
    unsigned fadeTextureEra = 0;
    bool soundOff = false;
    gc<LoadScreen*> loadScreen;
    gc<Level*> level;
    gc<MiniGame*> miniGame;
    gc<LevelData*> levelData;
    gc<Map*> map;
    gc<Shop*> shop;
    // Made and read at start, once the working folder is set and before any archive is added;
    // lives for the whole run.
    gc<HintManager*> hints;
    gc<Briefing*> briefing;
    gc<MainMenu*> mainMenu;
    gc<Options*> options;
    gc<Help*> help;
    gc<NewPlayer*> newPlayer;
    gc<Scores*> scores;
    AnimationRegistry animationRegistry;
    StringTable strings;
    gc<Font*> fontText;
    gc<Font*> fontGame;
    gc<Font*> fontGameThin;
    gc<Font*> fontDigits;
    gc<Font*> fontButton;
    gc<Font*> fontExtended;
    gc<Font*> fontExtendedThin;
    gc<Player*> player;
    Prices prices;
    gc<Ruv::ruvParticleSystem*> plantParticles;
    gc<PartsCoin*> coinParticles;
    // The save folder's files and the records bound to them.
    PlayerFiles playerFiles;

    // The music a screen switch started last; -1 for none.
    int playingMusic = -1;

    // What the entry function returns: 0, or the fatal-stop code once loading or the end of
    // loading has failed.
    int exitCode = 0;

private:
    // The cross-fade's step per update: exchange at 1.0, end at 2.0.
    void StepFade();
    // The exchange of the current screen for the one asked for, with the music.
    void ExchangeScreen(const gc<GameWidget*>& screen);
    // The track a screen brings in; -1 for a screen that keeps the music playing.
    int ChooseMusic(const GameWidget* screen) const;
    // The shared sounds that stopped go; looping ones nobody asked for again stop.
    void UpdateSharedSounds();
    // The most derived object of the screen.
    static const void* ScreenObject(const GameWidget* screen);

    // The screens a running fade has disabled: all of them take the mouse again at its end.
    List<gc<GameWidget*>> fadeDisabledScreens;

    // The end of loading once the loading has succeeded.
    void SetUpLoadedGame();
    // Shows the text and ends the run with the fatal-stop code: at once before the main loop
    // runs, otherwise through the main loop's shut-down, so the run's files are still written.
    void FatalStop(const std::string& text);
    // A fatal stop, with the text in the log too, when one of the game's own files failed;
    // true when it did.
    bool StopForGameFile(const GameFileProblem& problem);
    void StopForGameFile(const std::string& text);
    // The engine font over the framework font, which the engine draws only when it is an image
    // font; any other font is a fatal stop. Null for a null font.
    gc<Font*> MakeImageFont(Vesk::Font* face, const char* id, int textureFlags);
    // The program's own arrow cursor, made from IMAGE_CURSOR_ARROW, shown for every cursor state.
    void InstallCursor();

    // Written by the loading thread before it ends, read by the main thread after.
    std::atomic<bool> loadingFailed{false};
};

