// The widget's drawing helpers for subclasses: centred lines with a shadow, strings and
// word-wrapped text with colour escapes, digit counts and numbers drawn from a strip of glyphs.
#include "framework/widgets/Widget.h"

#include "graphics/draw/Graphics.h"
#include "graphics/fonts/Font.h"
#include "graphics/images/Image.h"

#include <cstdint>
#include <cstdlib>

namespace Vesk
{

namespace
{

constexpr int kDecimalBase = 10;
// A strip holds the glyphs 0 to 9.
constexpr int kStripGlyphs = 10;

// Turns the context's colour escapes on for the life of the object.
class ColorEscapesOn
{
public:
    // The old setting is read here, before the body overwrites it, so nested objects hand back the
    // outer value and an early return cannot leave the escapes on.
    explicit ColorEscapesOn(Graphics* g) : mGraphics(g), mWasOn(g->mWriteColoredString)
    {
        g->mWriteColoredString = true;
    }
    ~ColorEscapesOn() { mGraphics->mWriteColoredString = mWasOn; }
    ColorEscapesOn(const ColorEscapesOn&) = delete;
    ColorEscapesOn& operator=(const ColorEscapesOn&) = delete;

private:
    Graphics* mGraphics;
    bool mWasOn;
};

} // namespace

// The baseline is where the glyphs stand, not the top of the line. The shadow goes first so that
// the line covers it, and the context is left set to the line's colour. The result bounds both,
// for marking or clipping; without a font nothing is drawn and it is empty.
Rect<int> Widget::WriteCenteredLine(Graphics* g, int baseline, const WString& line, const Color& color,
                                    const Color& shadowColor, const Point& shadowOffset)
{
    Font* font = g->GetFont();
    if (font == nullptr)
        return Rect<int>();
    int lineWidth = font->StringWidth(line);
    // A line wider than the widget gets a negative start and hangs over on both sides.
    int lineX = (width - lineWidth) / 2;

    g->SetColor(shadowColor);
    g->DrawString(line, lineX + shadowOffset.x, baseline + shadowOffset.y);
    g->SetColor(color);
    g->DrawString(line, lineX, baseline);

    // The box grows towards the shadow. With the line at 20, 60 wide, and an offset of (-2, 3), it
    // runs from 18, is 62 wide and is 3 taller than the font.
    int left = shadowOffset.x < 0 ? lineX + shadowOffset.x : lineX;
    int top = (shadowOffset.y < 0 ? baseline + shadowOffset.y : baseline) - font->GetAscent();
    return Rect<int>(left, top, lineWidth + std::abs(shadowOffset.x),
                     font->GetHeight() + std::abs(shadowOffset.y));
}

Rect<int> Widget::WriteCenteredLine(Graphics* g, int baseline, const WString& line)
{
    Font* font = g->GetFont();
    if (font == nullptr)
        return Rect<int>();
    int lineWidth = font->StringWidth(line);
    int lineX = (width - lineWidth) / 2;
    g->DrawString(line, lineX, baseline);
    return Rect<int>(lineX, baseline - font->GetAscent(), lineWidth, font->GetHeight());
}

int Widget::WriteString(Graphics* g, const WString& text, int textX, int textY, int textWidth,
                        int justification, bool draw, int offset, int length)
{
    ColorEscapesOn escapes(g);
    return g->DrawStringWithColorCodes(text, textX, textY, textWidth, justification, draw, offset, length,
                                       kCurrentColor);
}

int Widget::WriteWordWrapped(Graphics* g, const Rect<int>& rect, const WString& text, int lineSpacing,
                             int justification)
{
    ColorEscapesOn escapes(g);
    return g->DrawStringWrapped(text, rect, lineSpacing, justification);
}

int Widget::GetWordWrappedHeight(Graphics* g, int wrapWidth, const WString& text, int lineSpacing)
{
    return g->GetStringWrappedHeight(text, wrapWidth, lineSpacing);
}

// Zero and negative numbers count one digit. For 305 the limit passes 10 and 100 and stops at
// 1000, giving 3.
int Widget::GetNumDigits(int number)
{
    // The limit is wider than an int, so numbers from 1,000,000,000 up count 10 digits.
    int digits = 1;
    std::int64_t limit = kDecimalBase;
    while (number >= limit)
    {
        limit *= kDecimalBase;
        ++digits;
    }
    return digits;
}

void Widget::WriteNumberFromStrip(Graphics* g, int number, int stripX, int stripY, Image* strip, int spacing)
{
    if (strip == nullptr || number < 0)
        return;
    int cellWidth = strip->GetWidth() / kStripGlyphs;
    int digits = GetNumDigits(number);
    // The weight of the leading digit: 100 for 305.
    std::int64_t divisor = 1;
    for (int i = 1; i < digits; ++i)
        divisor *= kDecimalBase;

    int offset = 0;
    // Runs from the leading digit down and ends when 1 / 10 gives 0, so inner zeros are drawn and
    // the number 0 draws one glyph.
    for (; divisor > 0; divisor /= kDecimalBase)
    {
        int digit = static_cast<int>(number / divisor % kDecimalBase);
        // The whole strip is drawn, shifted left until the digit's cell lies in the clip: with
        // cells of 8, a 3 moves it by 24. Each digit needs a fresh copy, since clips intersected
        // on one context would leave nothing for the second. The copy is deleted here.
        Graphics* cell = g->CreateCopy();
        cell->IntersectClipRect(stripX + offset, stripY, cellWidth, strip->GetHeight());
        cell->DrawImage(strip, stripX + offset - digit * cellWidth, stripY);
        delete cell;
        offset += cellWidth + spacing;
    }
}

} // namespace Vesk
