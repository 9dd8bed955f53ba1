// JumpingLetters: the animated caption of the game: a text whose letters drop in one by one,
// bounce on a line with a burst of sparks and come to rest; a caption may then fade out and end.
// Two forms: centred on the screen (x = 400), landing on y = 300, in a colour of its own; or from
// a point, yellow, never fading (the amount a delivery earned, say). The owner updates it every
// update, draws it, and drops it once Dead is set; it may set StartDelay after construction to
// stagger captions, read Settled, and append or remove letters.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "gameplay/GameObject.h"

class Font;
class Game;
struct TextRecord;

namespace Ruv
{
class ruvParticleSystem;
}

class JumpingLetters : public GameObject
{
public:
    struct Item
    {
        String Letter;
        // Pixels per update, down is positive.
        float FallSpeed = 0.0f;
        // Seconds before the letter starts to fall.
        float Wait = 0.0f;
        // Where the letter is and how large; the letter is drawn at its corner.
        FRect Box;
        bool Visible = true;
        // Fired at the letter when it bounces; a letter without them stays where it is.
        gc<Ruv::ruvParticleSystem*> LetterSparks;
    };

    // Centred on x = 400, landing on y = 300. An empty font is the game font at size 71 plus
    // the record's size step; a font given with a size step is copied at its size plus the step.
    JumpingLetters(Game* game, const TextRecord& text, bool fadeOut, const Color& color, gc<Font*> font);
    // Starting at x, landing on y, yellow, never fading.
    JumpingLetters(Game* game, const TextRecord& text, float x, float y, gc<Font*> font);
    ~JumpingLetters() override;

    // The letters wait, fall, bounce and rest; a settled caption with fade-out fades and dies.
    void Update() override;
    // The sparks, the letters, and the letters again added at a third of their colour as glow.
    void Draw(Graphics* g) override;

    Game* game;
    float Opacity = 1.0f;
    bool Settled = false;
    List<Item> Letters;
    // For the owner: how many letters belong to the caption before it appends its own.
    int BaseLetterCount = 0;
    gc<Font*> LetterFont;
    float StartDelay = 0.0f;
    // The line the letters' bottom edges land on.
    float BaseY = 300.0f;
    bool FadeOut = false;
    Color TextColor = Color::Yellow;
    // Fade-in, 0..1.
    float Appear = 0.0f;
    // The start delay has run out and the letters fall or rest; JustBegan only in the update
    // where that happened.
    bool Began = false;
    bool JustBegan = false;

    // A caption that begins among these effects clears the line: every other caption still
    // fading out goes within a few updates, so that none lands on a caption that still shows.
    static void ClearTheLine(List<gc<GameObject*>>& effects);

private:
    // The font and the letters laid out from the cursor, their tops at y0.
    void Build(const TextRecord& text, float cursor, float y0Offset, bool centred, gc<Font*> font);
};
