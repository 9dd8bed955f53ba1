// The drawing context's text operations, which hand the text to the engine font.
#include "engine/render/Graphics.h"

#include "engine/text/Font.h"

void Graphics::DrawWithTransform(const String& text, float x, float y, const Matrix& m, gc<Font> font)
{
    int savedOverride = filterOverride;
    filterOverride = -1;
    PushFilter(kFilterLinear);
    PushTransform(worldTransform * m);
    if (font)
        font->Draw(this, text, x, y, true);
    PopTransform();
    filterOverride = savedOverride;
    PopFilter();
}

void Graphics::DrawText(const String& text, const FRect& rect, int flags, const Matrix& m, gc<Font> font)
{
    if (font)
        font->DrawWrappedText(*this, text, flags, rect, m);
}
