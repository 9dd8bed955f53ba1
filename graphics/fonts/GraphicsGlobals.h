// Process-wide objects of the graphics code, made before the program's entry runs and
// destroyed at exit: the empty image (the destination of a drawing context made on no image)
// and the font lock (held for the whole of every layered-font draw, which the loading thread and
// the main thread share). The white and black colours are Color::White and Color::Black.
#pragma once

#include "framework/util/CriticalSection.h"
#include "graphics/images/Image.h"

namespace Vesk
{

extern Image gEmptyImage;
extern CriticalSection gFontLock;

} // namespace Vesk
