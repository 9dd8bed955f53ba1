// The display's software cursor: drawn into each presented frame, and moved on the primary by
// the cursor thread between frames with a few blits of at most one cursor area.
//
// The area is cursorAreaWidth x cursorAreaHeight pixels centred on the position; the cursor
// image sits centred inside it. The old area keeps the background under the cursor on screen;
// the new area is where the next picture is composed. Everything here runs under the display
// lock and touches only the stand-in's memory surfaces: presenting them is the main thread's.
#include "framework/app/VeskAppBase.h"
#include "graphics/display/DDInterface.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/DDImage.h"
#include "platform/window/Desktop.h"

namespace Vesk
{

using namespace Platform;

namespace
{

Rect<int> Moved(const Rect<int>& r, int dx, int dy)
{
    return Rect<int>(r.x + dx, r.y + dy, r.width, r.height);
}

} // namespace

Rect<int> DDInterface::CursorArea(int x, int y) const
{
    return Rect<int>(x - cursorAreaWidth / 2, y - cursorAreaHeight / 2, cursorAreaWidth, cursorAreaHeight);
}

Rect<int> DDInterface::CursorImageRect(int x, int y) const
{
    const Rect<int> area = CursorArea(x, y);
    const POINT place = CursorImagePlace();
    return Rect<int>(area.x + place.x, area.y + place.y, cursorImage->GetWidth(), cursorImage->GetHeight());
}

POINT DDInterface::CursorImagePlace() const
{
    return POINT{(cursorAreaWidth - cursorImage->GetWidth()) / 2,
                 (cursorAreaHeight - cursorImage->GetHeight()) / 2};
}

POINT DDInterface::ClientOrigin() const
{
    POINT origin;
    ClientToScreen(window, &origin);
    return origin;
}

Rect<int> DDInterface::PrimaryRect()
{
    DDSURFACEDESC desc;
    desc.dwSize = kDDSurfaceDescSize;
    desc.dwFlags = DDSD_PIXELFORMAT | DDSD_WIDTH | DDSD_HEIGHT;
    primarySurface->GetSurfaceDesc(&desc);
    return Rect<int>(0, 0, static_cast<int>(desc.dwWidth), static_cast<int>(desc.dwHeight));
}

bool DDInterface::BlitRect(IDirectDrawSurface* dest, const Rect<int>& destRect, IDirectDrawSurface* source,
                           const Rect<int>& sourceRect)
{
    RECT to{destRect.x, destRect.y, destRect.x + destRect.width, destRect.y + destRect.height};
    RECT from{sourceRect.x, sourceRect.y, sourceRect.x + sourceRect.width, sourceRect.y + sourceRect.height};
    DDBLTFX effects;
    effects.dwSize = kDDBltFxSize;
    return SUCCEEDED(dest->Blt(&to, source, &from, DDBLT_WAIT, &effects));
}

void DDInterface::DrawCursorImage(DDImage* target, int x, int y)
{
    Graphics g(target);
    g.DrawImage(cursorImage, x, y);
}

bool DDInterface::SaveBackground(IDirectDrawSurface* surface, IDirectDrawSurface* area, Rect<int>& screenRect,
                                 Rect<int>& localRect, const Rect<int>& areaRect, POINT offset)
{
    if (BlitRect(area, localRect, surface, screenRect))
        return true;
    // Part of the area is off the screen: save the part on it.
    screenRect = screenRect.Intersection(PrimaryRect());
    localRect = Moved(screenRect, -offset.x - areaRect.x, -offset.y - areaRect.y);
    return BlitRect(area, localRect, surface, screenRect);
}

bool DDInterface::SetCursorImage(Image* image)
{
    CriticalSectionLock lock(displayLock);
    bool changed = image != cursorImage;
    cursorImage = image;
    return changed;
}

void DDInterface::SetCursorPos(int x, int y)
{
    cursorX = x;
    cursorY = y;
    // The presentation in progress draws the cursor at the new place.
    if (redrawing)
        return;
    CriticalSectionLock lock(displayLock);
    if (cursorDrawn)
    {
        MoveCursor(primarySurface, x, y);
    }
    else
    {
        drawnCursorX = x;
        drawnCursorY = y;
        DrawCursor(primarySurface, true);
    }
}

void DDInterface::DrawCursor(IDirectDrawSurface* surface, bool screenCoordinates)
{
    CriticalSectionLock lock(displayLock);
    if (cursorImage == nullptr || primarySurface == nullptr || surface == nullptr)
    {
        cursorDrawn = false;
        return;
    }
    Rect<int> area = CursorArea(drawnCursorX, drawnCursorY);
    Rect<int> onScreen = area.Intersection(presentationRect);
    POINT offset = screenCoordinates ? ClientOrigin() : POINT{};
    onScreen = Moved(onScreen, offset.x, offset.y);
    Rect<int> local = Moved(onScreen, -offset.x - area.x, -offset.y - area.y);

    cursorDrawn = SaveBackground(surface, oldCursorArea, onScreen, local, area, offset);
    // Without a saved background nothing could take the cursor away again: it is not drawn.
    if (!cursorDrawn)
        return;
    POINT place = CursorImagePlace();
    if (surface == drawSurface && !is3D)
    {
        DrawCursorImage(screenImage, area.x + place.x, area.y + place.y);
        return;
    }
    BlitRect(newCursorArea, local, oldCursorArea, local);
    DrawCursorImage(newCursorAreaImage, place.x, place.y);
    BlitRect(surface, onScreen, newCursorArea, local);
}

void DDInterface::RestoreCursorArea(IDirectDrawSurface* surface)
{
    CriticalSectionLock lock(displayLock);
    if (!cursorDrawn || primarySurface == nullptr || surface == nullptr)
        return;
    Rect<int> area = CursorArea(drawnCursorX, drawnCursorY);
    Rect<int> inside = area.Intersection(Rect<int>(0, 0, width, height));
    BlitRect(surface, inside, oldCursorArea, Moved(inside, -area.x, -area.y));
    cursorDrawn = false;
}

void DDInterface::MoveCursor(IDirectDrawSurface* surface, int x, int y)
{
    CriticalSectionLock lock(displayLock);
    if (cursorImage == nullptr || primarySurface == nullptr || surface == nullptr)
    {
        cursorDrawn = false;
        return;
    }
    POINT offset = ClientOrigin();
    Rect<int> oldArea = CursorArea(drawnCursorX, drawnCursorY);
    Rect<int> oldShown = oldArea.Intersection(presentationRect);
    Rect<int> oldScreen = Moved(oldShown, offset.x, offset.y);
    Rect<int> oldLocal = Moved(oldShown, -oldArea.x, -oldArea.y);
    Rect<int> newArea = CursorArea(x, y);
    Rect<int> newShown = newArea.Intersection(presentationRect);
    Rect<int> newScreen = Moved(newShown, offset.x, offset.y);
    Rect<int> newLocal = Moved(newShown, -newArea.x, -newArea.y);

    bool saved = SaveBackground(surface, newCursorArea, newScreen, newLocal, newArea, offset);

    // Where the two areas overlap, the saved background of the new place shows the old cursor:
    // it takes the old area's background instead, and the old area gets the cursor at its new
    // place, so that restoring the old place already shows it there.
    int dx = x - drawnCursorX;
    int dy = y - drawnCursorY;
    Rect<int> whole(0, 0, cursorAreaWidth, cursorAreaHeight);
    Rect<int> overlap = Rect<int>(dx, dy, cursorAreaWidth, cursorAreaHeight).Intersection(whole);
    POINT place = CursorImagePlace();
    if (saved && overlap.width > 0 && overlap.height > 0)
    {
        BlitRect(newCursorArea, Moved(overlap, -dx, -dy), oldCursorArea, overlap);
        DrawCursorImage(oldCursorAreaImage, place.x + dx, place.y + dy);
    }

    BlitRect(surface, oldScreen, oldCursorArea, oldLocal);
    drawnCursorX = x;
    drawnCursorY = y;
    if (!saved)
    {
        // Nothing saved at the new place: the cursor stays off until the next frame draws it.
        cursorDrawn = false;
        return;
    }
    BlitRect(oldCursorArea, whole, newCursorArea, whole);
    DrawCursorImage(newCursorAreaImage, place.x, place.y);
    BlitRect(surface, newScreen, newCursorArea, newLocal);
}

} // namespace Vesk
