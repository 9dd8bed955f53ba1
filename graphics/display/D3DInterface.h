// The Direct3D renderer of the display.
#pragma once

namespace Vesk
{

class D3DInterface
{
public:
    D3DInterface() = default;
    virtual ~D3DInterface() = default;
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // The last attempt to prepare a frame could not set the render target; the application
    // asks about hardware acceleration at exit when it is set.
    bool renderTargetError = false;
};

} // namespace Vesk
