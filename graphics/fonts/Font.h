// The framework's font interface: every text that is measured or drawn goes through these
// operations. Text is 16-bit; a concrete font supplies at least the width, the draw and the
// duplicate.
#pragma once

#include "framework/util/Common.h"
#include "framework/widgets/Rect.h"
#include "graphics/base/Color.h"

namespace Vesk
{

class Graphics;

class Font
{
public:
    Font() = default;
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font() = default;

    virtual int GetAscent() { return mAscent; }
    virtual int GetAscentPadding() { return mAscentPadding; }
    virtual int GetDescent() { return mHeight - mAscent; }
    virtual int GetHeight() { return mHeight; }
    virtual int GetLineSpacingOffset() { return mLineSpacingOffset; }
    // The distance between baselines.
    virtual int GetLineSpacing() { return mHeight + mLineSpacingOffset; }
    virtual int StringWidth(const WString& text);
    virtual int CharWidth(char16_t c);
    // The width of a character that follows another (0 when none does); the base ignores the
    // previous character.
    virtual int CharWidthAfter(char16_t c, char16_t previous);
    // y is the baseline: the text's top lies at y - ascent. The clip rectangle is in
    // destination pixels.
    virtual void DrawString(Graphics* g, int x, int y, const WString& text, const Color& color,
                            const Rect<int>& clip);
    // A new font of the same kind, owned by the caller.
    virtual Font* Duplicate() = 0;

    int mAscent = 0;
    int mAscentPadding = 0; // taken off the ascent when text is laid out
    int mHeight = 0;
    int mLineSpacingOffset = 0;
};

} // namespace Vesk
