// The Direct3D 8 stand-in, as far as the program uses it: "d3d8.dll" (built into the program)
// exports Direct3DCreate8, whose object identifies the display adapter, the same adapter that
// the DirectDraw object reports (DirectDraw.h, AdapterIdentity).
#pragma once

#include "platform/directdraw/DirectDraw.h"

namespace Platform
{

// The SDK version the program asks for; any other gives no object.
inline constexpr UINT D3D_SDK_VERSION_8 = 220;
// GetAdapterIdentifier without the WHQL level.
inline constexpr DWORD D3DENUM_NO_WHQL_LEVEL = 2;
inline constexpr UINT D3DADAPTER_DEFAULT = 0;

struct D3DADAPTER_IDENTIFIER8
{
    char Driver[512] = {};
    char Description[512] = {};
    LONGLONG DriverVersion = 0;
    DWORD VendorId = 0;
    DWORD DeviceId = 0;
    DWORD SubSysId = 0;
    DWORD Revision = 0;
    GUID DeviceIdentifier;
    DWORD WHQLLevel = 0;
};

class IDirect3D8 : public IUnknown
{
public:
    // Only the default adapter exists; another gives D3DERR_INVALIDCALL.
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier) = 0;

protected:
    ~IDirect3D8() = default;
};

IDirect3D8* Direct3DCreate8(UINT sdkVersion);
using Direct3DCreate8Func = IDirect3D8* (*)(UINT);

} // namespace Platform
