// The graphics code's process-wide objects.
#include "graphics/fonts/GraphicsGlobals.h"

namespace Vesk
{

Image gEmptyImage;
CriticalSection gFontLock;

} // namespace Vesk
