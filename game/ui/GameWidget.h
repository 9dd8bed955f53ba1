// GameWidget: the base of every screen of the game (loading screen, main menu, map, briefing,
// level, the statistics, profile, options and score screens, the shop, the message box, the
// in-game menu). A framework widget covering the whole 800 x 600 screen that adds what all
// screens share:
// - the game's own controls (GUIObject), which it updates and to which it routes the mouse;
//   the screen draws them itself from DrawContent;
// - child screens: modal screens opened over it with AddChild, which dim it, take every mouse
//   event (they lie above it in the widget manager) and leave by setting closeRequested;
// - the in-game menu, opened with Escape where escapeOpensMenu is set; while it is shown the
//   screen's controls get neither updates nor input and the screen hands keys, mouse, updates
//   and drawing to the menu;
// - typed words compared with the game's cheat words;
// - drawing through the engine's drawing context with an 800 x 600 projection, (0, 0) at the top
//   left and y downwards, the dimming under child screens and the black cross-fade of a screen
//   switch. A frame is recorded first and compared with the last one drawn: when the screen
//   image still holds that one, only the rectangle around what changed is drawn again, and
//   nothing at all when nothing changed.
//
// Screens draw their content by overriding DrawContent, never the framework's Draw. Screens are
// held through gc by the game or by their parent screen; the widget manager holds them only as
// widgets while they are shown. Main thread only.
#pragma once

#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "framework/widgets/Widget.h"

#include "engine/render/FrameRecord.h"
#include "engine/render/KeptDrawing.h"

class Game;
class GameMenu;
class GUIObject;
class Graphics;

namespace Ruv
{
class ruvParticleSystem;
}

// The pointer's place before the first pointer event, and while a child screen covers the
// screen: far off every control, so none shows hover.
inline constexpr float kPointerUnknown = -10000.0f;
inline constexpr float kPointerCovered = -1000.0f;

// The screen size every screen is laid out in.
inline constexpr int kScreenLayoutWidth = 800;
inline constexpr int kScreenLayoutHeight = 600;

class GameWidget : public Vesk::Widget
{
public:
    // Covers the application's screen (800 x 600); no controls, children or menu; every flag
    // clear.
    explicit GameWidget(Game* game);
    // The child screens (last first), the controls, then the menu go.
    ~GameWidget() override;

    void AddedToManager(Vesk::WidgetManager* manager) override;
    void RemovedFromManager(Vesk::WidgetManager* manager) override;
    // Dimming, the pointer, closing children, the controls (or the menu). Every screen's update
    // calls it.
    void Update() override;
    // The framework's draw slot: the frame of the engine context, the screen's tree, the fade.
    void Draw(Vesk::Graphics* g) override;
    void KeyChar(char16_t c) override;
    void KeyDown(int key) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCode) override;
    void MouseUp(int x, int y, int clickCode) override;
    void MouseDrag(int x, int y) override;
    using Vesk::Widget::MouseDown;
    using Vesk::Widget::MouseUp;

    // The screen's own drawing; nothing here.
    virtual void DrawContent(Graphics& /*g*/) {}
    // Whether the screen's own drawing stands still for now (a level under its menu), so that
    // the frames after the first record that drawing again instead of drawing afresh; not here.
    virtual bool ContentStandsStill() const { return false; }
    // A typed cheat word (lower case) while the cheat mode is on; nothing here.
    virtual void OnCheatWord(const String& /*word*/) {}
    // The number of the music track the screen picks for itself (the level: 1 to 3), read by
    // the screen switch when it brings the screen in as the game's level; 0 here.
    virtual int GetMusicNumber() const { return 0; }
    // The sparks of a time trail that arrives while this screen shows, for the screen to update
    // and draw; a screen without trails lets them go.
    virtual void AdoptTrailSparks(const gc<Ruv::ruvParticleSystem*>& /*sparks*/) {}
    // Where the screen lays out what it shows: the picture a dialog draws its title, texts and
    // controls on, which the validator's layout check holds them to. The whole screen here.
    virtual FRect PanelRect() const { return FRect(x, y, width, height); }

    // Opens the child over this screen, which must be in the widget manager.
    void AddChild(const gc<GameWidget*>& child);
    // A new in-game menu, shown; a press still held goes to it as a release.
    void OpenMenu();
    bool IsMenuShown() const;
    // The content, the dimming, the menu, then the children undimmed over it.
    void DrawTree(Graphics& g, bool dimmed);

    gc<GameMenu*> menu; // the menu last opened here; empty until the first
    float dim = 0.0f;   // 0 to 0.5
    bool leftHeld = false;
    bool rightHeld = false;
    List<gc<GUIObject*>> controls;      // in the order the screen appended them
    Game* game;                         // not owned
    List<gc<GameWidget*>> children;     // open child screens, oldest first
    bool drawsItself = false;           // a child that also draws through its own framework slot
    bool mouseDown = false;             // from a mouse-down here to the next mouse-up
    GameWidget* parentScreen = nullptr; // the screen that opened this one as a child; not owned
    bool closeRequested = false;        // a child asks its parent to remove it
    float pointerX = kPointerUnknown;   // in 800 x 600 screen coordinates
    float pointerY = kPointerUnknown;
    bool escapeOpensMenu = false;

private:
    // A point of the widget's own size to the 800 x 600 layout.
    void ConvertPointer(int x, int y);
    void RemoveClosedChildren();

    // The screen's own drawing, or the drawing kept while it stands still.
    void DrawOwnContent(Graphics& g);

    // The last frame drawn and the one being made, taking turns.
    FrameRecord records[2];
    int shownRecord = 0;
    bool recordShown = false;
    KeptDrawing stillContent;
};
