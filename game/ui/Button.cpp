// The push button: hover, press and release, and its drawing in each state.
#include "game/ui/Button.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "game/ui/GameWidget.h"
#include "game/ui/ImageDrawing.h"
#include "graphics/images/MemoryImage.h"

#include <algorithm>

namespace
{

constexpr float kImageLabelSize = 40.0f;
constexpr float kTextLabelSize = 24.0f;
constexpr float kImageLabelOffset = -3.0f;

// The label centred both ways in its rectangle.
constexpr int kLabelFlags = kTextCentreX | kTextCentreY;
// How far a label keeps from each end of its face: so far, or this share of a small face.
constexpr double kLabelMargin = 8.0;
constexpr double kLabelMarginShare = 0.06;

// A disabled face without a label of its own is drawn greyed and see-through; a disabled label
// in half grey.
constexpr Color kDisabledFaceColour{0.75f, 0.75f, 0.75f, 0.75f};
constexpr Color kDisabledLabelColour{0.5f, 0.5f, 0.5f, 0.5f};

// The label's glow: at most this much added while hovered, this much while shown pressed.
constexpr float kLabelGlowHover = 0.3f;
constexpr float kLabelGlowPressed = 0.66f;
// The icon flash's strength.
constexpr float kIconFlashGlow = 0.375f;

// The selection corners swing by d = 4 sin(5 t) - 2, left of the button by this much.
constexpr float kCornerSwing = 4.0f;
constexpr float kCornerSwingRate = 5.0f;
constexpr float kCornerSwingShift = 2.0f;
constexpr float kCornerLeftShift = 2.0f;

int ImageWidth(Vesk::Image* image)
{
    return image != nullptr ? image->GetWidth() : 0;
}
int ImageHeight(Vesk::Image* image)
{
    return image != nullptr ? image->GetHeight() : 0;
}

Color ScaledRgb(const Color& colour, float factor)
{
    return Color(colour.r * factor, colour.g * factor, colour.b * factor, colour.a);
}

} // namespace

Button::Button(GameWidget* buttonOwner, float x, float y, Vesk::Image* normal, Vesk::Image* hovered,
               Vesk::Image* pressedFace, Vesk::Image* disabledFace)
    : GUIObject(buttonOwner), clickSound(SOUND_MENU_CLICK), hoverSound(SOUND_MENU_TOGLE),
      labelOffsetX(kImageLabelOffset), labelOffsetY(kImageLabelOffset), normalImage(normal),
      hoverImage(hovered), pressedImage(pressedFace), disabledImage(disabledFace)
{
    Game* game = owner != nullptr ? owner->game : nullptr;
    if (game != nullptr && game->fontButton)
        font = game->fontButton->CloneWithScale(kImageLabelSize);
    rect = FRect(x, y, ImageWidth(normal), ImageHeight(normal));
}

Button::Button(GameWidget* buttonOwner, const TextRecord& text, float x, float y, const gc<Font>& labelFont)
    : GUIObject(buttonOwner), label(text)
{
    Game* game = owner != nullptr ? owner->game : nullptr;
    if (labelFont)
        font = labelFont;
    else if (game != nullptr && game->fontText)
        font = game->fontText->CloneWithColor(kTextLabelSize, Color::Black);
    rect = label.MeasureAt(x, y, font);
}

void Button::MouseDown()
{
    if (!enabled || !visible)
        return;
    pressed = true;
    if (fireOnPress)
        handlers.Fire(this);
}

void Button::MouseUp()
{
    pressed = false;
    // A screen switch disables both screens while it fades: nothing fires then.
    if (!enabled || !visible || firing || (owner != nullptr && owner->disabled))
        return;
    firing = true;
    if (hover && !fireOnPress)
    {
        Game* game = owner != nullptr ? owner->game : nullptr;
        if (clickSound != -1 && game != nullptr)
            game->PlaySharedSound(clickSound, false, nullptr);
        // A handler may have let the button go (its screen's controls cleared).
        if (!handlers.Fire(this))
            return;
    }
    firing = false;
}

void Button::Update()
{
    bool hadHover = hover;
    GUIObject::Update();
    if (hover && !hadHover && enabled && hoverSound != -1 && owner != nullptr && owner->game != nullptr)
        owner->game->PlaySound(hoverSound);

    hoverFade += hover ? kButtonHoverFadeStep : -kButtonHoverFadeStep;
    hoverFade = std::clamp(hoverFade, 0.0f, 1.0f);
    time += kButtonTimeStep;
    flash = std::max(flash - kButtonFlashStep, 0.0f);
}

void Button::Draw(Graphics& g)
{
    if (!visible)
        return;
    FRect faceSource = kWholeImage;
    if (flipX)
        faceSource = FRect(1.0, 0.0, -1.0, 1.0);
    if (flipY)
    {
        faceSource.y += faceSource.height;
        faceSource.height = -faceSource.height;
    }
    FRect labelRect(rect.x + labelOffsetX, rect.y + labelOffsetY, rect.width, rect.height);
    // A face's label keeps off its rounded ends: centred as before, in the face's straight part.
    if (normalImage != nullptr)
    {
        const double margin = std::min(kLabelMargin, labelRect.width * kLabelMarginShare);
        labelRect.x += margin;
        labelRect.width -= 2.0 * margin;
    }
    auto x = static_cast<float>(rect.x);
    auto y = static_cast<float>(rect.y);

    if (!enabled)
    {
        DrawDisabled(g, faceSource, labelRect);
        return;
    }

    bool shownPressed = IsShownPressed();
    if (shownPressed)
    {
        DrawImageAtOffset(g, pressedImage, x + pressShiftX, y + pressShiftY, faceSource);
        labelRect.x += pressShiftX;
        labelRect.y += pressShiftY;
    }
    else
    {
        // A missing face of the state draws none; the others never stand in for it.
        DrawImageAtOffset(g, hover ? hoverImage : normalImage, x, y, faceSource);
    }
    DrawIcon(g, shownPressed);
    DrawLabel(g, labelRect, shownPressed);
    if (selected && cornerImage != nullptr)
        DrawCorners(g);
}

void Button::DrawDisabled(Graphics& g, const FRect& faceSource, const FRect& labelRect)
{
    auto x = static_cast<float>(rect.x);
    auto y = static_cast<float>(rect.y);
    if (disabledImage != nullptr)
    {
        DrawImageAtOffset(g, disabledImage, x, y, faceSource);
    }
    else if (!label.text.empty())
    {
        DrawImageAtOffset(g, normalImage, x, y, faceSource);
    }
    else if (auto* face = dynamic_cast<Vesk::MemoryImage*>(normalImage))
    {
        DrawImagePart(g, face, FRect(x, y, face->GetWidth(), face->GetHeight()), faceSource,
                      kDisabledFaceColour);
    }

    if (font)
    {
        font->PushColor(kDisabledLabelColour);
        label.DrawInRect(g, kLabelFlags, Matrix::Identity, labelRect, font);
        font->PopColor();
    }
}

void Button::DrawIcon(Graphics& g, bool shownPressed)
{
    auto* image = dynamic_cast<Vesk::MemoryImage*>(icon);
    if (image == nullptr)
        return;
    // The icon's half sizes in whole pixels, its place rounded with a half going down.
    float a = RoundHalfDown(static_cast<float>(rect.width * 0.5 - image->GetWidth() / 2));
    float b = RoundHalfDown(static_cast<float>(rect.height * 0.5 - image->GetHeight() / 2));
    auto iconX = static_cast<float>(rect.x + a + iconOffsetX);
    auto iconY = static_cast<float>(rect.y + b + iconOffsetY);
    if (shownPressed)
    {
        iconX += pressShiftX;
        iconY += pressShiftY;
    }

    float glow = kIconFlashGlow * (1.0f + SinF(4.0f * kPiF * flash - kPiF / 2.0f));
    if (glow == 0.0f)
    {
        DrawImageAt(g, image, iconX, iconY);
        return;
    }
    // The flash adds the colour to the icon's own, so that it brightens.
    bool additive = g.GetAdditiveColor();
    Color saved = g.currentColor;
    g.SetAdditiveColor(true);
    g.currentColor = ScaledRgb(saved, glow);
    DrawImageAt(g, image, iconX, iconY);
    g.currentColor = saved;
    g.SetAdditiveColor(additive);
}

void Button::DrawLabel(Graphics& g, const FRect& labelRect, bool shownPressed)
{
    gc<Font> labelFont = hover && hoverFont ? hoverFont : font;
    if (!labelFont)
        return;

    // The shadow alone first.
    bool mainPass = labelFont->mainPass;
    labelFont->mainPass = false;
    label.DrawInRect(g, kLabelFlags, Matrix::Identity, labelRect, labelFont);
    labelFont->mainPass = mainPass;

    bool additive = g.GetAdditiveColor();
    Color savedColour = g.currentColor;
    if (glowLabel)
    {
        g.SetAdditiveColor(true);
        float f = shownPressed ? kLabelGlowPressed
                               : kLabelGlowHover * (1.0f + SinF(kPiF * hoverFade - kPiF / 2.0f)) / 2.0f;
        g.currentColor = ScaledRgb(savedColour, f);
    }
    bool shadow = labelFont->shadow;
    labelFont->shadow = false;
    Color fontColour = labelFont->color;
    if (colourStates)
    {
        if (shownPressed)
            labelFont->color = pressedColour;
        else if (hover)
            labelFont->color = hoverColour;
    }

    label.DrawInRect(g, kLabelFlags, Matrix::Identity, labelRect, labelFont);

    labelFont->color = fontColour;
    g.SetAdditiveColor(additive);
    g.currentColor = savedColour;
    labelFont->shadow = shadow;
}

void Button::DrawCorners(Graphics& g)
{
    int cornerWidth = ImageWidth(cornerImage);
    int cornerHeight = ImageHeight(cornerImage);
    float d = kCornerSwing * SinF(kCornerSwingRate * time) - kCornerSwingShift;
    auto left = static_cast<float>(rect.x) - kCornerLeftShift;
    auto top = static_cast<float>(rect.y);
    auto right = static_cast<float>(left + rect.width - d - cornerWidth);
    auto bottom = static_cast<float>(top + rect.height - d - cornerHeight);
    DrawImageAtOffset(g, cornerImage, left + d, top + d, kWholeImage);
    DrawImageAtOffset(g, cornerImage, right, top + d, FRect(1.0, 0.0, -1.0, 1.0));
    DrawImageAtOffset(g, cornerImage, right, bottom, FRect(1.0, 1.0, -1.0, -1.0));
    DrawImageAtOffset(g, cornerImage, left + d, bottom, FRect(0.0, 1.0, 1.0, -1.0));
}
