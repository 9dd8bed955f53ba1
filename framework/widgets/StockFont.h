// The face the stock widgets draw their own text in when they are given no font.
#pragma once

namespace Vesk
{

class Font;
class Widget;

inline constexpr const char* kStockFontFace = "Arial Unicode MS";

// A new system font of the stock face for the widget's application, owned by the caller.
Font* MakeStockFont(Widget* owner, int pointSize, int charSet = 0);

} // namespace Vesk
