// Menu: the pause menu of a level and of the bonus game, a column of five buttons over the
// dimmed play screen. The screen that opens it holds it, updates and draws it over itself and
// hands it the keyboard and the pointer while it is shown; the menu hides itself. Its options
// and help handlers use nothing of the menu but the game, so the main menu's "OPTIONS" and
// "HELP" buttons call them too.
//
// Main thread only.
#pragma once

#include "engine/core/gc.h"
#include "game/ui/GameMenu.h"

class GUIObject;
class Message;

class Menu : public GameMenu
{
public:
    static constexpr int kButtonCount = 5;

    explicit Menu(Game* game);
    // The maker the screen base opens its in-game menus with.
    static gc<GameMenu*> Make(Game* game);
    ~Menu() override;

    void Update() override;
    // Escape hides the menu; no other key does anything.
    void KeyDown(int key) override;
    void DrawContent(Graphics& g) override;
    // The board the column stands on, centred on the screen.
    FRect PanelRect() const override;

    void OnResume(GUIObject* sender);
    // Asks "ABORT CONFIRM" over the play screen before leaving it for the main menu.
    void OnMainMenu(GUIObject* sender);
    // Hides the menu and starts the level or bonus game under it again, on the same screen.
    void OnRestart(GUIObject* sender);
    void OnAbortAnswer(int answer);

    // The game's options screen, opened over the game's current screen.
    static void OpenOptions(Game* game);
    // The help screen, returning to the game's current screen.
    static void OpenHelp(Game* game);
    void OnOptions(GUIObject* sender);
    void OnHelp(GUIObject* sender);

    gc<Message*> abortBox;
};
