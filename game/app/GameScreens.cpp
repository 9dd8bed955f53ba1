// Switching screens: the black cross-fade stepped by the per-frame update, the exchange of the
// screens in the dark, and the music each screen brings in.
#include "game/app/Game.h"

#include "framework/sound/MusicInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "game/data/PlayerProgress.h"
#include "game/ui/GameWidget.h"
#include "gameplay/Level.h"

namespace
{

// The fade position rises by this per update: exchange at 1.0, end at 2.0, 50 updates apart.
constexpr float kFadeStep = 0.02f;
constexpr float kFadeNone = -1.0f;
constexpr float kFadeExchange = 1.0f;
constexpr float kFadeEnd = 2.0f;

// Music fades in and out at this speed; the fade-in starts at offset 1.
constexpr double kMusicFadeSpeed = 0.02;
constexpr int kMusicFadeInOffset = 1;

} // namespace

const void* Game::ScreenObject(const GameWidget* screen)
{
    return dynamic_cast<const void*>(screen);
}

bool Game::IsCurrentMainMenu() const
{
    return IsSameScreen(currentScreen.Get(), mainMenu) && currentScreen->children.Count() == 0;
}

gc<GameWidget*> Game::SetScreen(gc<GameWidget*> screen)
{
    if (screen == currentScreen)
        return screen;
    if (screen == pendingScreen && fade < kFadeExchange)
        return screen;

    if (!pendingScreen)
    {
        // Both screens ignore the mouse until the fade has run its course.
        pendingScreen = screen;
        screen->disabled = true;
        fadeDisabledScreens.Add(screen);
        fade = 0.0f;
        if (!currentScreen)
        {
            // Nothing to darken: the switch completes at the next update.
            fade = kFadeEnd;
        }
        else
        {
            currentScreen->disabled = true;
            fadeDisabledScreens.Add(currentScreen);
        }
    }
    else
    {
        ExchangeScreen(screen);
    }

    // The time the switch took is not made up for with catch-up updates.
    timeBank = 0.0;
    return screen;
}

void Game::ExchangeScreen(const gc<GameWidget*>& screen)
{
    if (currentScreen && widgetManager != nullptr)
        widgetManager->RemoveWidget(currentScreen.Get());

    if (musicInterface != nullptr &&
        (IsSameScreen(currentScreen.Get(), level) || IsSameScreen(currentScreen.Get(), miniGame)))
    {
        musicInterface->FadeOut(kMusicWin, true, kMusicFadeSpeed);
        musicInterface->FadeOut(kMusicGameOver, true, kMusicFadeSpeed);
    }

    currentScreen = screen;
    StopSharedParticles();
    // What the shop bought glows only in the level's set-up right after the purchase: once the
    // level is on the screen, what was new is forgotten.
    Level* shownLevel = level && IsSameScreen(screen.Get(), level) ? dynamic_cast<Level*>(screen.Get()) : nullptr;
    if (shownLevel != nullptr && !shownLevel->ShopPreview)
    {
        if (PlayerProgress* progress = shownLevel->CurrentProgress())
            progress->newItems.Clear();
    }

    if (!screen)
        return;
    // A screen that comes in before the end of a fade is drawn before it ends: the textures the
    // fade's end finds unused since are those of the screens that went.
    if (fade >= 0.0f && fade < kFadeEnd)
        fadeTextureEra = StartTextureEra();
    // A screen that comes in while the fade still runs waits for its end like the others.
    if (fade >= 0.0f && !fadeDisabledScreens.Contains(screen))
    {
        screen->disabled = true;
        fadeDisabledScreens.Add(screen);
    }
    if (widgetManager != nullptr)
    {
        widgetManager->AddWidget(screen.Get());
        widgetManager->SetFocus(screen.Get());
    }

    int music = ChooseMusic(screen.Get());
    if (music == -1 || music == playingMusic)
        return;
    if (playingMusic >= 0 && musicInterface != nullptr)
        musicInterface->FadeOut(playingMusic, true, kMusicFadeSpeed);
    playingMusic = music;
    if (musicInterface != nullptr)
        musicInterface->FadeIn(music, kMusicFadeInOffset, kMusicFadeSpeed, false);
}

int Game::ChooseMusic(const GameWidget* screen) const
{
    // The options and the help keep whatever plays, in a level or on the menus.
    if (IsSameScreen(screen, options) || IsSameScreen(screen, help))
        return -1;
    if (IsSameScreen(screen, level))
        return kLevelMusicBase + screen->GetMusicNumber();
    if (IsSameScreen(screen, miniGame))
        return kMusicBonusLevel;
    return kMusicMenu;
}

void Game::StepFade()
{
    if (pendingScreen)
        fade += kFadeStep;
    if (fade >= kFadeExchange && pendingScreen && pendingScreen != currentScreen)
        SetScreen(pendingScreen);
    if (fade >= kFadeEnd)
    {
        // Every screen the fade disabled takes the mouse again, also one that was exchanged in
        // the middle of the fade and has left (it may come back without a fade of its own).
        for (gc<GameWidget*>& screen : fadeDisabledScreens)
            screen->disabled = false;
        fadeDisabledScreens.Clear();
        pendingScreen.Release();
        fade = kFadeNone;
        if (fadeTextureEra != 0)
            ReleaseTexturesUnusedSince(fadeTextureEra);
        fadeTextureEra = 0;
    }
}
