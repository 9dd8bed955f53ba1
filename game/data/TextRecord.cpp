// Measuring and drawing a text entry with its placement adjustment.
#include "game/data/TextRecord.h"

#include "engine/render/Graphics.h"
#include "engine/text/Font.h"

namespace
{

// Raises the font's size by the record's step for the length of one call.
class SizeStep
{
public:
    // A step of 0 stores no font, so neither the push here nor the pop in the destructor happens;
    // the two must stay paired.
    SizeStep(Font* font, int step) : mFont(step != 0 ? font : nullptr)
    {
        if (mFont != nullptr)
            mFont->PushSize(mFont->size + static_cast<float>(step));
    }
    // Runs after the return value of the calling method has been computed, so the measurement
    // still sees the stepped size.
    ~SizeStep()
    {
        if (mFont != nullptr)
            mFont->PopSize();
    }
    // A copy would pop the size a second time for a single push.
    SizeStep(const SizeStep&) = delete;
    SizeStep& operator=(const SizeStep&) = delete;

private:
    Font* mFont;
};

} // namespace

FRect TextRecord::Measure(const gc<Font>& font) const
{
    if (!font)
        return FRect();
    SizeStep step(font.Get(), size);
    return font->DrawAt(text, 0.0f, 0.0f);
}

FRect TextRecord::MeasureAt(float atX, float atY, const gc<Font>& font) const
{
    if (!font)
        return FRect();
    SizeStep step(font.Get(), size);
    return font->DrawAt(text, atX + static_cast<float>(x), atY + static_cast<float>(y));
}

FRect TextRecord::MeasureInRect(int flags, const FRect& rect, const gc<Font>& font) const
{
    if (!font)
        return FRect();
    SizeStep step(font.Get(), size);
    // The rectangle is shifted exactly as in DrawInRect; change both together, or measured and
    // drawn places drift apart.
    return font->MeasureWrappedText(text, flags, FRect(rect.x + x, rect.y + y, rect.width, rect.height));
}

void TextRecord::DrawInRect(Graphics& g, int flags, const Matrix& m, const FRect& rect,
                            const gc<Font>& font) const
{
    if (!font)
        return;
    SizeStep step(font.Get(), size);
    FRect moved(rect.x + x, rect.y + y, rect.width, rect.height);
    g.DrawText(text, moved, flags, m, font);
}

void TextRecord::DrawAtPoint(Graphics& g, float atX, float atY, const Matrix& m, const gc<Font>& font) const
{
    // DrawInRect adds the offsets, so adding them here as well would apply them twice.
    DrawInRect(g, 0, m, FRect(atX, atY, 0.0, 0.0), font);
}
