// MainMenu: the title screen and the hub between the other screens. It continues the loading
// screen's picture (the same background, clouds, homestead picture and "LOADING" caption, which
// fades out) while the title drops in, the panel of six buttons slides in from the right and a
// welcome line with the player's name fades in; a blinking and mooing cow, a blinking girl and
// Grand, drifting clouds, chimney smoke and a turning propeller keep the picture alive.
//
// Built once when loading has completed and kept for the whole run, so its intro plays only the
// first time: later visits find every curve at rest. When the game started without any player
// file, the name-entry screen opens two seconds into the intro; until then clicks are ignored.
// Main thread only.
#pragma once

#include "engine/animation/Animation.h"
#include "engine/core/List.h"
#include "engine/core/gc.h"
#include "engine/effects/Gradient.h"
#include "engine/render/KeptDrawing.h"
#include "game/app/Cloud.h"
#include "game/ui/GameWidget.h"

#include <functional>
#include <vector>

class Button;
class GUIObject;
class Message;

namespace Ruv
{
class ruvParticleSystem;
}

class MainMenu : public GameWidget
{
public:
    static constexpr int kPanelButtonCount = 6;
    // The intro time at which the name-entry screen opens on a first start.
    static constexpr float kNewPlayerDelay = 2.0f;
    static constexpr int kMinimumClouds = 8;

    explicit MainMenu(Game* game);
    ~MainMenu() override;

    void Update() override;
    void MouseDown(int x, int y, int clickCode) override;
    void DrawContent(Graphics& g) override;

    void OnArcade(GUIObject* sender);
    void OnCasual(GUIObject* sender);
    void OnRecords(GUIObject* sender);
    void OnExit(GUIObject* sender);
    void OnExitAnswer(int answer);
    void OnChangeProfile(GUIObject* sender);
    void OnOptions(GUIObject* sender);
    void OnHelp(GUIObject* sender);

    // The button panel's left edge at an intro time.
    float PanelX(float t) const;

    gc<Button*> arcadeButton;
    gc<Button*> casualButton;
    gc<Button*> changeProfileButton;
    gc<Animation*> cowBlink;
    gc<Animation*> cowMouth;
    gc<Animation*> girlBlink;
    gc<Animation*> grandBlink;
    float cowBlinkTimer = 1.8f;
    float cowMouthTimer = 1.0f;
    float girlBlinkTimer = 0.0f;
    float grandBlinkTimer = 0.0f;
    gc<Message*> exitBox;
    List<Cloud> clouds;
    float propellerAngle = 0.0f;
    gc<Ruv::ruvParticleSystem*> smoke;
    float introTime = 0.0f;
    Gradient<float> titleHeight;
    Gradient<float> titleTilt;
    Gradient<float> panelPosition;
    bool newPlayerRequest = false;

private:
    // What a stretch of the menu's drawing depends on beside the drawing context's state and its
    // pictures' pixels: places, states, texts and the fonts' settings.
    struct Look
    {
        std::vector<double> numbers;
        std::vector<String> texts;

        bool operator==(const Look& other) const = default;
    };
    // A stretch of the drawing kept while it looks the same: it is not laid out and recorded again
    // on every frame.
    struct KeptPart
    {
        KeptDrawing drawing;
        Look look;
    };
    // Draws the part, or records again what was kept of it while its look stays the same. Where
    // a watcher is told of every text drawn, the part is drawn each time.
    void DrawKept(Graphics& g, KeptPart& part, Look look, const std::function<void(Graphics&)>& draw);
    // The panel: where it stands, and each button's place, state and label font.
    Look LookOfPanel(float panelLeft) const;
    // The panel's picture and its six buttons, on a panel whose left edge is there.
    void DrawPanel(Graphics& g, float panelLeft);
    // The welcome line, a mode's text under a hovered mode button and the profile button: their
    // fonts, the player's name and texts, and the buttons' states.
    Look LookOfUpperTexts() const;
    void DrawUpperTexts(Graphics& g);

    KeptPart panel;
    KeptPart upperTexts;

    // Switches the player to a mode and goes to the level map (through a comic page at some
    // points of the progress).
    void StartMode(bool arcade);
    // The six panel buttons at their place on a panel whose left edge is there.
    void PlacePanelButtons(float panelLeft);
    // Advances a blinking animation while its timer is below zero; after one whole cycle the
    // timer is drawn anew from the range and the animation starts over.
    static void StepAnimation(Animation* animation, float& timer, float low, float high);
};
