// The 3D acceptance test: the device, the video memory and the texture formats.
#include "graphics/display/D3DTester.h"

#include "framework/util/Common.h"
#include "graphics/base/DirectXErrors.h"
#include "graphics/display/D3DInterface.h"
#include "platform/libraries/Library.h"
#include "platform/window/Desktop.h"

#include <algorithm>

namespace Vesk
{

using namespace Platform;

namespace
{

constexpr DWORD kTargetSide = 100;
constexpr DWORD kTextureSide = 64;
constexpr int kMegabyteShift = 20;

HRESULT CollectFormats(DDPIXELFORMAT* format, void* context)
{
    *static_cast<int*>(context) |= D3DInterface::PixelFormatToTextureFormat(*format);
    return D3DENUMRET_OK;
}

} // namespace

D3DTester::~D3DTester()
{
    Cleanup();
}

void D3DTester::SetVidMemoryConstraints(int minimum, int recommended)
{
    minVideoMemory = minimum;
    recommendedVideoMemory = recommended;
}

bool D3DTester::Fail(const std::string& text)
{
    failureReason = text;
    return false;
}

bool D3DTester::Warn(const std::string& text)
{
    warning = text;
    return true;
}

void D3DTester::CheckDXError(const char* step, HRESULT result)
{
    if (result < 0)
        throw TestException(std::string("DXError - ") + step + ": " + GetDirectXErrorName(result));
}

void D3DTester::Cleanup()
{
    ReleaseAndClear(texture1);
    ReleaseAndClear(texture2);
    ReleaseAndClear(device);
    ReleaseAndClear(renderTarget);
    ReleaseAndClear(direct3D);
    ReleaseAndClear(directDraw);
}

void D3DTester::Run(IDirectDraw7* callerDirectDraw, HWND window)
{
    resultsPending = false;
    TestDevice(callerDirectDraw, window);
    // Nothing is recorded yet, so no earlier record can describe this machine.
    freshResult = true;
    Cleanup();
}

bool D3DTester::TestDevice(IDirectDraw7* callerDirectDraw, HWND window)
{
    Cleanup();
    try
    {
        if (callerDirectDraw != nullptr)
        {
            directDraw = callerDirectDraw;
            directDraw->AddRef();
        }
        else
        {
            HMODULE library = GetModuleHandleA("ddraw.dll");
            auto create =
                library != nullptr
                    ? reinterpret_cast<DirectDrawCreateExFunc>(GetProcAddress(library, "DirectDrawCreateEx"))
                    : nullptr;
            if (create == nullptr)
                return Fail("No DirectDrawCreateEx");
            void* object = nullptr;
            CheckDXError("DirectDrawCreateEx", create(nullptr, &object, IID_IDirectDraw7, nullptr));
            directDraw = static_cast<IDirectDraw7*>(object);
        }

        // The video memory the adapter reports, with the desktop's share added back.
        DDSCAPS2 caps;
        caps.dwCaps = DDSCAPS_VIDEOMEMORY;
        DWORD total = 0;
        DWORD free = 0;
        const HRESULT memory = directDraw->GetAvailableVidMem(&caps, &total, &free);
        if (FAILED(memory))
        {
            Warn(StrFormat("GetAvailableVidMem failed: %s", GetDirectXErrorName(memory).c_str()));
        }
        else
        {
            const DesktopMode desktop = GetDesktopMode();
            const unsigned megabytes =
                (static_cast<unsigned>(total) + static_cast<unsigned>(desktop.width) * desktop.height *
                                                    static_cast<unsigned>(desktop.bitsPerPixel / 8)) >>
                kMegabyteShift;
            if (megabytes < static_cast<unsigned>(std::max(minVideoMemory, 0)))
                return Fail("Not enough video memory.");
            if (megabytes < static_cast<unsigned>(std::max(recommendedVideoMemory, 0)))
                Warn("Low video memory.");
        }

        CheckDXError("QueryInterface IID_IDirect3D7",
                     directDraw->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&direct3D)));
        CheckDXError("SetCooperativeLevel", directDraw->SetCooperativeLevel(window, DDSCL_NORMAL));

        DDSURFACEDESC2 desc;
        desc.dwSize = kDDSurfaceDesc2Size;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
        desc.dwWidth = desc.dwHeight = kTargetSide;
        CheckDXError("CreateSurface (Primary)", directDraw->CreateSurface(&desc, &renderTarget, nullptr));
        CheckDXError("CreateDevice", direct3D->CreateDevice(IID_IDirect3DHALDevice, renderTarget, &device));

        int formats = 0;
        CheckDXError("EnumTextureFormats", device->EnumTextureFormats(&CollectFormats, &formats));
        if (!(formats & kTextureA8R8G8B8))
            Warn("A8R8G8B8 texture format not supported.");
        if (!(formats & (kTextureA8R8G8B8 | kTextureA4R4G4B4)))
            return Fail("A4R4G4B4 and A8R8G8B8 texture formats not supported.");
        textureFormat = (formats & kTextureA8R8G8B8) ? kTextureA8R8G8B8 : kTextureA4R4G4B4;

        DDSURFACEDESC2 tex;
        tex.dwSize = kDDSurfaceDesc2Size;
        tex.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        tex.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        tex.ddsCaps.dwCaps2 = DDSCAPS2_D3DTEXTUREMANAGE;
        tex.dwWidth = tex.dwHeight = kTextureSide;
        tex.ddpfPixelFormat = D3DInterface::TextureFormatToPixelFormat(textureFormat);
        CheckDXError("CreateSurface (TextureSurface1)", directDraw->CreateSurface(&tex, &texture1, nullptr));
        CheckDXError("CreateSurface (TextureSurfacd2)", directDraw->CreateSurface(&tex, &texture2, nullptr));
        return true;
    }
    catch (const TestException& e)
    {
        return Fail(e.mText);
    }
}

} // namespace Vesk
