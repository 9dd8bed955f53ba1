// LoadScreen: the first screen of the game. It shows the logos one after another (each fading in
// from black and out to black; a key or a click cuts one short), then starts the loading thread
// and shows the homestead picture filling with colour from the bottom up as the resources load,
// a soft glow riding on the boundary, still clouds and the "LOADING" caption. The main menu,
// built once loading has completed, takes the same picture, clouds and caption over.
//
// Logo times are counted in logo units of 2/3 s of the game's own clock, its updates (the time a
// logo took to load is not caught up in a burst of them): a recorded run and its playback, at any
// speed, show each logo for the same updates and start the loading thread at the same one. Main
// thread only: the loading thread's progress is read through the application.
#pragma once

#include "engine/core/List.h"
#include "game/app/Cloud.h"
#include "game/ui/GameWidget.h"
#include "screens/loading/GlowBar.h"

#include <memory>

namespace Vesk
{
class DDImage;
}

class LoadScreen : public GameWidget
{
public:
    // The logo numbers tried, "logo\logo0" to "logo\logo9".
    static constexpr int kLogoCount = 10;
    // The logo index once the logos are over; every phase test compares it with kLastLogoPhaseIndex.
    static constexpr int kLoadingPhaseIndex = 1000;
    static constexpr int kLastLogoPhaseIndex = 100;
    static constexpr int kCloudCount = 7;

    explicit LoadScreen(Game* game);
    ~LoadScreen() override;

    void Update() override;
    // A key or a click cuts the current logo short; in the loading phase both do nothing.
    void KeyDown(int key) override;
    void MouseDown(int x, int y, int clickCode) override;
    void DrawContent(Graphics& g) override;

    bool InLoadingPhase() const { return logoIndex > kLastLogoPhaseIndex; }

    float skipOffset = 0.0f;
    // The current logo's time in logo units: fade-in 0..1, shown 1..3, fade-out 3..4.
    float logoTime = 10.0f;
    int logoIndex = 0;
    std::unique_ptr<Vesk::DDImage> logoImage;
    GlowBar bar;
    float flashLevel = 1.0f;
    // Updates since the current logo, or the loading phase, began.
    int phaseUpdates = 0;
    List<Cloud> clouds;

private:
    void Skip();
    // Drops the shown logo and loads the next one that exists; after the last, the loading phase.
    void NextLogo();
    // Loads the next logo file that exists, its clock starting anew; false when none is left.
    bool FindLogo();
    void DrawLogo(Graphics& g);
    void DrawLoading(Graphics& g);
};

// The title picture's place, which the main menu keeps so the change does not show.
inline constexpr float kIntroPictureX = 55.0f;
inline constexpr float kIntroPictureY = 148.0f;
inline constexpr float kIntroPictureEmptyX = 58.0f;
inline constexpr float kIntroPictureEmptyY = 152.0f;
inline constexpr float kIntroPropellerX = 164.0f;
inline constexpr float kIntroPropellerY = 93.0f;
// The "LOADING" caption: centred on this point in the button font at this size.
inline constexpr float kLoadingCaptionX = 293.0f;
inline constexpr float kLoadingCaptionY = 358.0f;
inline constexpr float kLoadingCaptionSize = 71.0f;
