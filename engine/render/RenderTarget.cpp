// The screen's render target: the display's drawing surface and the device's viewport.
#include "engine/render/RenderTarget.h"

#include "framework/app/VeskAppBase.h"
#include "graphics/display/DDInterface.h"
#include "platform/directdraw/DirectDraw.h"

RenderTarget::RenderTarget(Vesk::VeskAppBase* app)
{
    Vesk::DDInterface* display = app != nullptr ? app->display : nullptr;
    if (display == nullptr)
        return;
    if (display->drawSurface != nullptr)
    {
        void* queried = nullptr;
        if (display->drawSurface->QueryInterface(Platform::IID_IDirectDrawSurface7, &queried) ==
            Platform::DD_OK)
            surface = static_cast<Platform::IDirectDrawSurface7*>(queried);
    }
}

RenderTarget::~RenderTarget()
{
    if (surface != nullptr)
        surface->Release();
}
