// Device contexts over pixels that another stand-in owns: the DirectDraw stand-in hands such a
// context out for a surface (IDirectDrawSurface::GetDC), so text goes straight into the
// surface's memory in its format.
#pragma once

#include "platform/gdi/Gdi.h"

namespace Platform
{

// Pixels of 16, 24 or 32 bits with channel masks; rows pitch bytes apart (negative for rows
// that run upwards in memory).
struct PixelTarget
{
    void* pixels = nullptr;
    LONG pitch = 0;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    DWORD redMask = 0xFF0000;
    DWORD greenMask = 0xFF00;
    DWORD blueMask = 0xFF;
};

// A context that draws into the pixels, which must stay valid until DeleteDC; null for a
// target it cannot draw into.
HDC CreatePixelDC(const PixelTarget& target);

} // namespace Platform
