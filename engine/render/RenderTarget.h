// RenderTarget: the image that stands for a Direct3D drawing surface, with the viewport the
// device had when the target was made. The engine's drawing context keeps one as its current
// target; its projection maps the game's coordinates to the target's viewport. A target is not
// a picture: its image size stays 0 by 0 and it is never drawn as a texture.
#pragma once

#include "graphics/images/Image.h"
#include "platform/system/WinTypes.h"

namespace Platform
{
class IDirectDrawSurface7;
}

namespace Vesk
{
class VeskAppBase;
}

// The viewport without a device: the game's screen.
inline constexpr Platform::DWORD kScreenViewportWidth = 800;
inline constexpr Platform::DWORD kScreenViewportHeight = 600;

class RenderTarget : public Vesk::Image
{
public:
    // A Direct3D viewport: the rectangle in pixels and the depth range.
    struct Viewport
    {
        Platform::DWORD x = 0;
        Platform::DWORD y = 0;
        Platform::DWORD width = kScreenViewportWidth;
        Platform::DWORD height = kScreenViewportHeight;
        float minZ = 0.0f;
        float maxZ = 1.0f;
    };

    // The target of the application's display: its drawing surface (with a reference of the
    // target's own) and the device's current viewport, or the screen's without a device.
    // Without an application or display the target has no surface.
    explicit RenderTarget(Vesk::VeskAppBase* app);
    ~RenderTarget() override;
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    Platform::IDirectDrawSurface7* surface = nullptr;
    Viewport viewport;
};
