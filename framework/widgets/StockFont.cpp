// The stock widgets' own font.
#include "framework/widgets/StockFont.h"

#include "framework/widgets/Widget.h"
#include "graphics/fonts/SysFont.h"

namespace Vesk
{

Font* MakeStockFont(Widget* owner, int pointSize, int charSet)
{
    return new SysFont(owner != nullptr ? owner->Application() : nullptr, kStockFontFace, pointSize, charSet);
}

} // namespace Vesk
