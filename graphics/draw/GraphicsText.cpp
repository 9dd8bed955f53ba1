// The drawing context's string operations: plain strings through the current font, strings with
// colour escapes, and word-wrapped text with its height.
//
// A colour escape is eight characters: "^", six hexadecimal digits RRGGBB (or "oldclr" for the
// colour the caller hands on) and a closing character that is not read. "^^" stands for one "^".
#include "graphics/draw/Graphics.h"

#include "graphics/fonts/Font.h"

#include <algorithm>

namespace Vesk
{

namespace
{

constexpr char16_t kEscapeMark = u'^';
constexpr int kEscapeLength = 8;
constexpr int kEscapeDigits = 6;
constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kSpace = u' ';
constexpr int kOpaqueAlpha = 255;

// Any character that is not a hexadecimal digit counts as 0.
int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return 0;
}

} // namespace

void Graphics::DrawString(const WString& text, int x, int y)
{
    if (mFont != nullptr)
        mFont->DrawString(this, x, y, text, mColor, mClipRect);
}

int Graphics::DrawStringWithColorCodes(const WString& text, int x, int y, int width, int justification,
                                       bool draw, int offset, int length, int oldColor)
{
    const int textLength = static_cast<int>(text.size());
    offset = std::clamp(offset, 0, textLength);
    const int end = (length >= 0 && length <= textLength - offset) ? offset + length : textLength;
    if (oldColor == kCurrentColor)
        oldColor = mColor.ToInt();
    auto runWidth = [this](const WString& run) { return mFont != nullptr ? mFont->StringWidth(run) : 0; };

    if (draw && (justification == kJustifyCenter || justification == kJustifyRight))
    {
        int measured =
            DrawStringWithColorCodes(text, x, y, width, kJustifyLeft, false, offset, length, oldColor);
        x += justification == kJustifyCenter ? (width - measured) / 2 : width - measured;
    }

    WString run;
    int runOffset = 0;
    for (int i = offset; i < end;)
    {
        const char16_t c = text[i];
        if (c != kEscapeMark || !mWriteColoredString)
        {
            run += c;
            ++i;
            continue;
        }
        if (i + 1 < end && text[i + 1] == kEscapeMark)
        {
            run += kEscapeMark;
            i += 2;
            continue;
        }
        // An escape cut short by the end of the range ends the text: nothing from it on shows.
        if (i > end - kEscapeLength)
            break;
        int value = 0;
        if (text[i + 1] == u'o')
        {
            if (text.compare(i + 1, kEscapeDigits, u"oldclr") == 0)
                value = oldColor;
        }
        else
        {
            for (int k = 1; k <= kEscapeDigits; ++k)
                value = value * 16 + HexDigitValue(text[i + k]);
        }
        if (draw)
        {
            if (!run.empty())
                DrawString(run, x + runOffset, y);
            mColor = Color((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF, mColor.mAlpha);
        }
        runOffset += runWidth(run);
        run.clear();
        i += kEscapeLength;
    }
    if (draw && !run.empty())
        DrawString(run, x + runOffset, y);
    return runOffset + runWidth(run);
}

int Graphics::DrawWrappedLine(const WString& text, int x, int y, int width, int justification, int oldColor,
                              int offset, int length, int limit)
{
    if (offset + length > limit)
    {
        length = limit - offset;
        if (length <= 0)
            return -1;
    }
    return DrawStringWithColorCodes(text, x, y, width, justification, true, offset, length, oldColor);
}

void Graphics::DrawWrappedRange(const WString& text, const Rect<int>& rect, int baseline, int justification,
                                int oldColor, int start, int end)
{
    DrawWrappedLine(text, rect.x, rect.y + baseline, rect.width, justification, oldColor, start, end - start,
                    static_cast<int>(text.size()));
}

int Graphics::DrawStringWrapped(const WString& text, const Rect<int>& rect, int lineSpacing,
                                int justification)
{
    if (mFont == nullptr)
        return 0;
    const Color entryColor = mColor;
    // Opaque colours are handed on without their alpha, so that opaque white never reads as
    // the "current colour" value.
    int oldColor = mColor.ToInt();
    if (mColor.mAlpha == kOpaqueAlpha)
        oldColor &= 0x00FFFFFF;
    int baseline = mFont->GetAscent() - mFont->GetAscentPadding();
    if (lineSpacing == kFontLineSpacing)
        lineSpacing = mFont->GetLineSpacing();

    const int length = static_cast<int>(text.size());
    int lineStart = 0;
    int i = 0;
    int lineWidth = 0;
    char16_t previous = 0;
    int lastBreak = -1;
    char16_t lastChar = 0;
    while (i < length)
    {
        char16_t c = text[i];
        lastChar = c;
        if (c == kEscapeMark && mWriteColoredString && i + 1 < length)
        {
            if (text[i + 1] != kEscapeMark)
            {
                i += kEscapeLength; // an escape has no width
                continue;
            }
            ++i; // "^^" is measured once, as "^"
        }
        else if (c == kSpace)
        {
            lastBreak = i;
        }
        else if (c == kLineFeed)
        {
            lineWidth = rect.width + 1; // forces the break
            lastBreak = i;
        }
        lineWidth += mFont->CharWidthAfter(c, previous);
        previous = c;

        // A line breaks only where a space or a line feed allows it. A word wider than the line
        // is never cut: it runs on until its end and the line breaks there, so the word stands
        // on a line of its own and the rest wraps as before.
        if (lineWidth > rect.width && lastBreak != -1)
        {
            // Lines that lie wholly outside the clip are skipped without any font work.
            const int lineY = static_cast<int>(mTransY + rect.y + baseline);
            if (lineY >= mClipRect.y && lineY < mClipRect.y + mClipRect.height + lineSpacing)
                DrawWrappedRange(text, rect, baseline, justification, oldColor, lineStart, lastBreak);
            i = lastBreak + 1;
            if (c != kLineFeed)
                while (i < length && text[i] == kSpace)
                    ++i;
            baseline += lineSpacing;
            lineStart = i;
            lastBreak = -1;
            lineWidth = 0;
            previous = 0;
        }
        else
        {
            ++i;
        }
    }
    if (lineStart < length)
    {
        DrawWrappedRange(text, rect, baseline, justification, oldColor, lineStart, length);
        baseline += lineSpacing;
    }
    else if (lastChar == kLineFeed)
    {
        baseline += lineSpacing; // a trailing line feed counts as one more, empty line
    }
    mColor = entryColor;
    return baseline + mFont->GetDescent() - lineSpacing;
}

int Graphics::GetStringWrappedHeight(const WString& text, int width, int lineSpacing)
{
    // The scratch context draws into the empty image and has colour escapes on, so escapes never
    // count toward the height.
    Graphics scratch(nullptr);
    scratch.SetFont(mFont);
    return scratch.DrawStringWrapped(text, Rect<int>(0, 0, width, 0), lineSpacing, kJustifyLeft);
}

} // namespace Vesk
