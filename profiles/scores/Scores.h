// Scores: the records screen, which is at the same time the holder of the high-score tables
// (HighScoreTable). One page per mode, the arcade table on page 0 and the casual table on page
// 1, under the title "RECORDS"; two arrows turn the page, "OK" and Escape go back to the main
// menu. The game builds it once loading has completed and keeps it for the whole run; the page
// last seen stays when the screen is shown again. Nothing of the tables is cached: every frame
// draws them as they are.
//
// Main thread only.
#pragma once

#include "engine/core/gc.h"
#include "game/ui/GameWidget.h"
#include "profiles/scores/HighScoreTable.h"

class Button;
class Font;
class GUIObject;

class Scores : public GameWidget, public HighScoreTable
{
public:
    static constexpr int kPageCount = HighScoreTable::kModeCount;

    // The controls and the table font; the tables start empty (Load reads the file).
    explicit Scores(Game* game);
    // The tables are written (once loaded) before the screen goes.
    ~Scores() override;

    void Update() override;
    // Escape goes back to the main menu; every other key is ignored, so Escape never opens the
    // in-game menu here.
    void KeyDown(int key) override;
    void DrawContent(Graphics& g) override;

    // The "OK" button: back to the main menu.
    void OnBackButton(GUIObject* sender);
    void NextPage(GUIObject* sender);
    void PreviousPage(GUIObject* sender);

    // Makes the game's main menu the current screen. Other screens that lead back to the menu
    // the same way (the level map's menu button and Escape) call it from their own handlers.
    static void ReturnToMainMenu(Game* game);

    gc<Button*> nextButton;
    gc<Button*> previousButton;
    int page = 0;
    gc<Font*> tableFont;
};
