// VeskAppBase: the engine's application class, between the framework's application and the
// game's. It adds to the framework's loop:
// - a step per update that runs the game's update once and, in the cheat speed-up, extra update
//   passes over the whole widget tree (the time scale: 1, 2 to 10 while a digit key is held in
//   cheat mode, 0 while the layout editor runs);
// - UpdateGame, the game's per-frame update, called from that step in place of the framework's
//   own update: the game's override calls Vesk::VeskAppBase::Update itself;
// - the layout editor hook (F4, the editor polled every update, the corrections written back);
// - the engine drawing context that every screen draws through (the game makes it).
//
// A derived class (the game) overrides UpdateGame, and UpdateF when it passes fractional
// updates on only in some states; OnCorrectionsSaved and OnLayoutEditorStart are notifications.
// Main thread only: the window procedure and the timing core both run there.
#pragma once

#include "engine/app/LayoutEditorHook.h"
#include "engine/core/gc.h"
#include "framework/app/VeskAppBase.h"

class Graphics;

namespace Vesk
{
class WidgetContainer;
}

// The most update passes the cheat keys give, with '0' held.
inline constexpr int kMaxTimeScale = 10;

class VeskAppBase : public Vesk::VeskAppBase
{
public:
    // The framework's construction, then the hook (the editor library loaded when it is there;
    // the corrections are read when the editor is first started).
    VeskAppBase();
    // Lets the drawing context go, unloads the hook (which may still write the corrections).
    ~VeskAppBase() override;

    // A full update: StepFrame(-1).
    void Update() override;
    // A fractional update: StepFrame(fraction); whether the widget tree is dirty.
    bool UpdateF(float fraction) override;
    // After the display was rebuilt, the drawing context takes the new renderer and screen.
    void ReInitImages() override;
    // Nothing when the windowed state would not change; full screen is refused while the
    // layout editor runs.
    void SwitchScreenMode(bool wantWindowed, bool is3D, bool force) override;
    using Vesk::VeskAppBase::SwitchScreenMode;
    // A recorded or played-back run seeds the particle effects' generator too.
    void SeedDemoGenerators() override;
    // F4 key-down toggles the layout editor. Never handled here: F4 reaches the widgets too.
    bool OnWindowMessage(Platform::HWND window, Platform::UINT message, Platform::WPARAM wParam,
                         Platform::LPARAM lParam) override;

    // The game's per-frame update.
    virtual void UpdateGame() {}
    // After properties\corrections.xml was written.
    virtual void OnCorrectionsSaved() {}
    // Right before the layout editor is started.
    virtual void OnLayoutEditorStart() {}

    // One update step; a negative fraction is a full update. Answers whether the widget tree
    // is dirty after a fractional one.
    bool StepFrame(float fraction);
    // One extra update pass over the container and everything below it, bottom first: each
    // container's own update hook directly, without the widget manager's checks or count.
    void UpdateWidgetTree(Vesk::WidgetContainer* container, float fraction);
    // The F4 action: stops a running editor (and writes the corrections), otherwise puts the
    // game into a window and starts the editor.
    void ToggleLayoutEditor();

    int timeScale = 1;
    LayoutEditorHook layoutEditor;
    bool cheatMode = false;
    gc<Graphics> graphics; // made by the game once the display exists
};

// Whether the display has at least 32 MiB of local video memory; false when DirectDraw cannot
// tell.
bool HasEnoughVideoMemory();
