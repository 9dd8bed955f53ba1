// The screen's render target: the display's drawing surface and the device's viewport.
#include "engine/render/RenderTarget.h"

#include "framework/app/VeskAppBase.h"
#include "graphics/display/DDInterface.h"
#include "platform/direct3d/Direct3D.h"
#include "platform/directdraw/DirectDraw.h"

// Takes one reference to the display's drawing surface and a one-time copy of the device's
// viewport; later viewport changes don't reach the copy.
RenderTarget::RenderTarget(Vesk::VeskAppBase* app)
{
    Vesk::DDInterface* display = app != nullptr ? app->display : nullptr;
    // Surface stays null and the viewport keeps its defaults, 800 by 600 with depth 0 to 1.
    if (display == nullptr)
        return;
    if (display->drawSurface != nullptr)
    {
        void* queried = nullptr;
        // Success adds the reference that the destructor releases; on failure surface stays null.
        if (display->drawSurface->QueryInterface(Platform::IID_IDirectDrawSurface7, &queried) ==
            Platform::DD_OK)
            surface = static_cast<Platform::IDirectDrawSurface7*>(queried);
    }
    // The device's viewport when there is a device; the screen's otherwise.
    Platform::IDirect3DDevice7* device = display->renderer != nullptr ? display->renderer->device : nullptr;
    Platform::D3DVIEWPORT7 current;
    // If GetViewport fails, current is never read and the defaults stand.
    if (device != nullptr && Platform::SUCCEEDED(device->GetViewport(&current)))
    {
        viewport.x = current.dwX;
        viewport.y = current.dwY;
        viewport.width = current.dwWidth;
        viewport.height = current.dwHeight;
        viewport.minZ = current.dvMinZ;
        viewport.maxZ = current.dvMaxZ;
    }
}

RenderTarget::~RenderTarget()
{
    // Null without a display or drawing surface, or after a failed query.
    if (surface != nullptr)
        surface->Release();
}
