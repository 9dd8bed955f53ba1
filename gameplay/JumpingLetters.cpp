// The jumping letters: laying the caption out, the fall and bounce of each letter with its
// sparks, the fade, and the drawing with its glow pass.
#include "gameplay/JumpingLetters.h"

#include "engine/core/MathHelpers.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "engine/text/Font.h"
#include "engine/text/TextProbe.h"
#include "game/app/Game.h"
#include "game/data/TextRecord.h"

#include <cmath>

namespace
{

// The size at which the game font draws its glyphs at their own size.
constexpr float kDefaultFontSize = 71.0f;
constexpr float kScreenCentreX = 400.0f;
constexpr float kCentredBaseY = 300.0f;

constexpr float kUpdateSeconds = 0.01f;
constexpr float kAppearStep = 0.02f;
constexpr float kFadeStep = 0.01f;
constexpr float kMaxWait = 0.2f;
constexpr float kGravity = 0.25f;
// Each bounce keeps this share of the speed; below the rest speed the letter stops.
constexpr float kBounceMin = 0.4f;
constexpr float kBounceMax = 0.6f;
constexpr float kRestSpeed = 1.5f;
constexpr float kGlowShare = 0.3f;
// What is left of a fading caption once another begins: it is gone within this many hundredths
// of a second, before the newcomer's first letter lands.
constexpr float kClearedOpacity = 0.15f;

} // namespace

JumpingLetters::JumpingLetters(Game* owner, const TextRecord& text, bool fadeOut, const Color& color,
                               gc<Font*> font)
    : game(owner), BaseY(kCentredBaseY), FadeOut(fadeOut), TextColor(color)
{
    Build(text, 0.0f, 0.0f, true, font);
}

JumpingLetters::JumpingLetters(Game* owner, const TextRecord& text, float x, float y, gc<Font*> font)
    : game(owner), BaseY(y), FadeOut(false), TextColor(Color::Yellow)
{
    Build(text, x, y, false, font);
}

JumpingLetters::~JumpingLetters() = default;

void JumpingLetters::Build(const TextRecord& text, float cursor, float yBase, bool centred, gc<Font*> font)
{
    if (!font)
    {
        if (game != nullptr && game->fontGame)
            LetterFont = game->fontGame->CloneWithScale(kDefaultFontSize + static_cast<float>(text.size));
    }
    else if (text.size != 0)
    {
        LetterFont = font->CloneWithScale(font->size + static_cast<float>(text.size));
    }
    else
    {
        LetterFont = font;
    }

    // The letters start one font height above their line and fall onto it; a glyph whose
    // picture reaches below the font's height starts that much higher, so that a caption that
    // waits above the window does not show the feet of its letters at the window's top.
    const float fontSize = LetterFont ? LetterFont->size : 0.0f;
    const float y0 = yBase + static_cast<float>(text.y) - fontSize;
    for (char16_t c : text.text)
    {
        Item letter;
        letter.Letter = String(1, c);
        letter.Wait = RandomFloat(0.0f, kMaxWait);
        const float x = static_cast<float>(text.x) + cursor;
        letter.Box = LetterFont ? LetterFont->DrawAt(letter.Letter, x, y0) : FRect(x, y0, 0.0, 0.0);
        if (letter.Box.height > fontSize)
            letter.Box.y -= letter.Box.height - fontSize;
        cursor = static_cast<float>(letter.Box.x + letter.Box.width);
        if (game != nullptr)
            letter.LetterSparks =
                gc<Ruv::ruvParticleSystem*>(new Ruv::ruvParticleSystem(game->sparksPreset, 0.0f));
        Letters.Add(letter);
    }
    if (centred)
    {
        const float shift = kScreenCentreX - cursor / 2.0f;
        for (int i = 0; i < Letters.Count(); ++i)
            Letters.At(i).Box.x += shift;
    }
}

void JumpingLetters::Update()
{
    Appear = std::fmin(Appear + kAppearStep, 1.0f);
    JustBegan = false;
    if (StartDelay > 0.0f)
    {
        StartDelay -= kUpdateSeconds;
        return;
    }
    JustBegan = !Began;
    Began = true;

    Settled = true;
    for (int i = 0; i < Letters.Count(); ++i)
    {
        Item& letter = Letters.At(i);
        if (!letter.LetterSparks)
            continue;
        letter.LetterSparks->Update(kUpdateSeconds, false);
        if (letter.Wait > 0.0f)
        {
            letter.Wait -= kUpdateSeconds;
            Settled = false;
            continue;
        }
        letter.Box.y += letter.FallSpeed;
        letter.FallSpeed += kGravity;
        const double bottom = BaseY - letter.Box.height;
        if (letter.Box.y >= bottom)
        {
            letter.Box.y = bottom;
            letter.FallSpeed = -letter.FallSpeed * RandomFloat(kBounceMin, kBounceMax);
            if (std::fabs(letter.FallSpeed) < kRestSpeed)
            {
                letter.FallSpeed = 0.0f;
            }
            else
            {
                letter.LetterSparks->FireAt(static_cast<float>(letter.Box.x + letter.Box.width / 2.0),
                                            static_cast<float>(letter.Box.y + letter.Box.height / 2.0), 0.0f);
                Settled = false;
            }
        }
        else
        {
            Settled = false;
        }
    }

    if (Settled && FadeOut)
        Opacity -= kFadeStep;
    if (Opacity < 0.0f)
        Dead = true;
}

void JumpingLetters::ClearTheLine(List<gc<GameObject*>>& effects)
{
    for (int i = 0; i < effects.Count(); ++i)
    {
        const auto* newcomer = dynamic_cast<const JumpingLetters*>(effects[i].Get());
        if (newcomer == nullptr || !newcomer->JustBegan)
            continue;
        for (int j = 0; j < effects.Count(); ++j)
        {
            auto* earlier = dynamic_cast<JumpingLetters*>(effects[j].Get());
            if (earlier != nullptr && earlier != newcomer && earlier->Began && earlier->FadeOut)
                earlier->Opacity = std::fmin(earlier->Opacity, kClearedOpacity);
        }
    }
}

void JumpingLetters::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    for (int i = 0; i < Letters.Count(); ++i)
    {
        if (Letters.At(i).LetterSparks)
            Letters.At(i).LetterSparks->Render(*g, 0.0f, 0.0f);
    }
    if (!LetterFont)
        return;

    Font& font = *LetterFont;
    Color color = TextColor;
    color.a *= Appear * Opacity;
    // The font may be the owner's: its colour and shadow are given back afterwards.
    font.PushColor(color);
    auto drawLetters = [&] {
        for (int i = 0; i < Letters.Count(); ++i)
        {
            const Item& letter = Letters.At(i);
            if (letter.Visible)
                g->DrawWithTransform(letter.Letter, static_cast<float>(letter.Box.x),
                                     static_cast<float>(letter.Box.y), Matrix::Identity, LetterFont);
        }
    };
    // The caption is told as a whole, not letter by letter.
    const bool tell = TextProbe::Telling();
    if (tell)
        TextProbe::StartInk();
    FRect bounds;
    {
        TextProbe::Whole whole;
        drawLetters();
        // The glow: the same letters added once more at a third of their brightness,
        // unshadowed; it adds no ink of its own.
        TextProbe::NoInk glowPass;
        g->PushAdditiveDrawMode();
        const Color saved = g->currentColor;
        g->currentColor.r *= kGlowShare;
        g->currentColor.g *= kGlowShare;
        g->currentColor.b *= kGlowShare;
        const bool shadow = font.shadow;
        font.shadow = false;
        drawLetters();
        font.shadow = shadow;
        g->PopDrawMode();
        g->currentColor = saved;
    }
    if (tell)
    {
        String text;
        for (int i = 0; i < Letters.Count(); ++i)
        {
            const Item& letter = Letters.At(i);
            text += letter.Letter;
            bounds = i == 0 ? letter.Box : FRect::Union(bounds, letter.Box);
        }
        TextProbe::DrawnText how;
        how.alpha = color.a * g->currentColor.a;
        how.caption = true;
        how.moving = !Settled;
        TextProbe::Tell(text, bounds, FRect(), g->GetWorldTransform() * g->GetViewTransform(), how);
    }
    font.PopColor();
}
