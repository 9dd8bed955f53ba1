// Options: the options screen, opened as a child screen over the main menu or over the screen
// under the in-game menu. Two sliders set the sound-effect and the music volume, "FULL SCREEN"
// switches between full screen and a window, "SHOW HINTS OPTIONS" turns the hints on or off;
// every change takes effect at once. "OK" closes the screen and writes the current player's
// file; Escape or Enter close it without writing (the changes stay in effect).
//
// The screen keeps no copy of the settings: every update sets its controls from the
// application's volumes and display mode and the hint switch, so a change made elsewhere shows
// at once. Built once after loading and kept for the whole run. Main thread only.
#pragma once

#include "engine/core/gc.h"
#include "game/ui/GameWidget.h"

class Button;
class GUIObject;
class CheckBox;
class Slider;

class Options : public GameWidget
{
public:
    explicit Options(Game* game);
    ~Options() override;

    void Update() override;
    // Escape and Enter close the screen without writing the player's file.
    void KeyDown(int key) override;
    void DrawContent(Graphics& g) override;
    // The window's picture, which holds the title, the controls and OK.
    FRect PanelRect() const override;

    void OnSoundChanged(GUIObject* sender);
    void OnMusicChanged(GUIObject* sender);
    void OnFullScreenChanged(GUIObject* sender);
    void OnHintsChanged(GUIObject* sender);
    void OnOkButton(GUIObject* sender);

    // The hint switch in effect: the hint manager's (the player's without one).
    bool HintsShown() const;

    gc<Slider*> soundSlider;
    gc<Slider*> musicSlider;
    gc<CheckBox*> fullScreenBox;
    gc<CheckBox*> hintsBox;
    gc<Button*> okButton;
};
