// Button: the push button of every screen. Image buttons show one of four faces (normal, hover,
// pressed, disabled) with an optional label and icon; text buttons (the main menu's) are a label
// alone. A button fires its handlers when it is released with the pointer still over it, or at
// once on the press with fireOnPress; it plays its click sound when a release fires and its
// hover sound when the pointer comes onto it. A selected button is shown pressed, with pulsing
// corners when it has a corner image.
//
// The owning screen drives it (see GUIObject) and sets labels, fonts, flags, images and
// handlers after construction.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/gc.h"
#include "game/data/TextRecord.h"
#include "game/ui/EventList.h"
#include "game/ui/GUIObject.h"

class Font;

namespace Vesk
{
class Image;
}

// Per update: the hover fade's step (about 14 updates end to end), and the selection corners'
// clock and the icon flash's fall.
inline constexpr float kButtonHoverFadeStep = 0.075f;
inline constexpr float kButtonTimeStep = 0.01f;
inline constexpr float kButtonFlashStep = 0.01f;

class Button : public GUIObject
{
public:
    // The image button at (x, y), as large as the normal face; labels in the game's button
    // font at size 40, the menu's click and hover sounds.
    Button(GameWidget* owner, float x, float y, Vesk::Image* normal, Vesk::Image* hovered,
           Vesk::Image* pressedFace, Vesk::Image* disabledFace);
    // The text button at (x, y), as large as the label measured there with the font, or with
    // the game's text font in black at size 24 when none is given; silent.
    Button(GameWidget* owner, const TextRecord& text, float x, float y, const gc<Font>& labelFont);

    // Pressed when enabled and visible; with fireOnPress the handlers fire now.
    void MouseDown() override;
    // Fires (click sound, handlers) when the pointer was over the button at the last update and
    // nothing forbids it: a disabled or invisible button, fireOnPress, a release from inside a
    // handler, a screen that a switch has disabled.
    void MouseUp() override;
    // Hover with its sound, the hover fade, the corners' clock and the flash.
    void Update() override;
    void Draw(Graphics& g) override;

    // Held down with the pointer still on it; or chosen by the owner.
    bool IsPressedLook() const { return pressed && hover; }
    bool IsShownPressed() const { return IsPressedLook() || selected; }

    bool pressed = false;
    float hoverFade = 0.0f;
    bool firing = false;
    float time = 0.0f;
    float flash = 0.0f; // the owner sets it; it falls to 0
    int clickSound = -1;
    int hoverSound = -1;
    bool enabled = true;
    bool selected = false;
    bool visible = true;
    gc<Font> font;
    gc<Font> hoverFont; // none: font
    float pressShiftX = 2.0f;
    float pressShiftY = 2.0f;
    float labelOffsetX = 0.0f;
    float labelOffsetY = 0.0f;
    Vesk::Image* normalImage = nullptr;
    Vesk::Image* hoverImage = nullptr;
    Vesk::Image* pressedImage = nullptr;
    Vesk::Image* disabledImage = nullptr;
    Vesk::Image* cornerImage = nullptr;
    bool flipX = false;
    bool flipY = false;
    bool glowLabel = true;
    bool colourStates = false;
    Color pressedColour; // read only with colourStates
    Color hoverColour;
    TextRecord label;
    Vesk::Image* icon = nullptr;
    double iconOffsetX = 0.0;
    double iconOffsetY = 0.0;
    bool fireOnPress = false;
    EventList handlers;

private:
    void DrawDisabled(Graphics& g, const FRect& faceSource, const FRect& labelRect);
    void DrawIcon(Graphics& g, bool shownPressed);
    void DrawLabel(Graphics& g, const FRect& labelRect, bool shownPressed);
    void DrawCorners(Graphics& g);
};
