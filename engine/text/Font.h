// Font: the engine's text renderer. It draws text of a layered image font through the engine
// drawing context, one textured quad per glyph, at any pixel size, so that text scales, blends
// and batches like every other sprite. Over the framework font it adds a size in pixels, a
// colour, size and colour stacks, a drop shadow, an extra letter spacing, a vertical squeeze, a
// second font for the characters above U+2000 (the East Asian scripts), and the layout of a text
// in a rectangle with line breaking.
//
// Fonts are shared through gc; the game makes its base fonts once and clones them for other
// sizes and colours. It sets the shadow, size, colour, squeeze, spacing and alternative font
// directly. Main thread only.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/FRect.h"
#include "engine/core/List.h"
#include "engine/core/Matrix.h"
#include "engine/core/String.h"
#include "engine/core/gc.h"

namespace Vesk
{
class Font;
class ImageFont;
} // namespace Vesk

class Graphics;

// The layout flags of Font::DrawWrappedText. 0 draws the text as one line at the top-left
// corner, without measuring it.
inline constexpr int kTextAlignRight = 1;  // each line ends at the right edge (unless centred)
inline constexpr int kTextCentreX = 2;     // each line centred horizontally
inline constexpr int kTextAlignBottom = 4; // the text sits on the bottom edge (unless centred)
inline constexpr int kTextCentreY = 8;     // the text centred vertically
inline constexpr int kTextWrap = 16;       // broken into lines that fit the width

// Code units above this one are drawn by the alternative font.
inline constexpr char16_t kLastMainFontChar = 0x2000;

class Font
{
public:
    // Over a framework font, which it does not own (none makes a font that draws nothing). The
    // layer images of an image font get the texture flags: the game passes 0 for the fonts of
    // its start-up and 2 for those made once loading has completed.
    explicit Font(Vesk::Font* face, int textureFlags = 0);
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // A new font on the same face with the same shadow switch and factor, colour, size, squeeze,
    // letter spacing, metrics and alternative font (shared). The shadow's offset and colour and
    // the stacks start at their defaults.
    gc<Font> Clone();
    gc<Font> CloneWithScale(float newSize);
    gc<Font> CloneWithColor(float newSize, const Color& newColor);

    // Push saves the current value and sets the new one; Pop restores the saved value, and on
    // an empty stack leaves the value as it is. Each returns the value now in use.
    float PushSize(float newSize);
    float PopSize();
    Color PushColor(const Color& newColor);
    Color PopColor();

    // Draws (when draw is true) or only measures the text with its top-left corner at (x, y);
    // the result is the bounds of the drawn glyphs. No line breaking: see DrawWrappedText. The
    // context may be null when only measuring.
    virtual FRect Draw(Graphics* g, const String& text, float x, float y, bool draw);
    // Measures without drawing.
    FRect DrawAt(const String& text, float x, float y);

    // Lays the text out in the rectangle by the flags (kText...), under the world transform
    // times M, with the smoothing filter; the result is the union of the drawn lines' bounds.
    FRect DrawWrappedText(Graphics& g, const String& text, int flags, const FRect& rect, const Matrix& m);
    // The bounds DrawWrappedText would give the text, without drawing it (an empty rectangle
    // for a text that draws nothing): what a caller measures to tell whether a text fits.
    FRect MeasureWrappedText(const String& text, int flags, const FRect& rect);
    // The lines the text breaks into in the width: at blanks (a run of blanks is one), at new
    // lines and before the East Asian characters. A word wider than the width gets a line of its
    // own. Trailing blanks and new lines make no line; an empty text gives none.
    List<String> BreakLines(const String& text, float width);

    // The framework font, not owned: only the constructor and Clone fill the list.
    List<gc<Vesk::Font>> faces;
    float ascent = 0.0f; // of the face, in its own pixels
    float height = 0.0f;
    List<Color> colorStack;
    List<float> sizeStack;
    float shadowAlphaFactor = 0.25f; // times the text's alpha in the shadow pass
    float shadowOffsetX = 2.0f;
    float shadowOffsetY = 2.0f;
    Color shadowColor = Color::Black; // its alpha also multiplies the shadow's
    gc<Font> alternativeFont;         // draws the characters above U+2000; none: this font does
    bool shadow = false;
    // Off: only the shadow pass draws (the text is still measured), for drawing a text's shadow
    // and its letters in two separate passes.
    bool mainPass = true;
    float letterSpacing = 0.0f; // after each visible character, in face pixels
    Color color = Color::Black;
    float size = 0.0f;    // in pixels: the face's height is scaled to it
    float squeeze = 1.0f; // shrinks the glyphs about the middle of the line

private:
    // Splits the text into runs for this font and for the alternative one.
    FRect DrawRuns(Graphics* g, const String& text, float x, float y, bool draw);
    // A run above U+2000 in the alternative font, smaller and on the middle of the line.
    FRect DrawAlternateRun(Graphics* g, const String& run, float x, float y, bool draw);
    FRect DrawRun(Graphics* g, const String& run, float x, float y, bool draw);
    FRect DrawGlyphs(Graphics* g, Vesk::ImageFont& face, const String& run, float x, float y, bool draw);
};
