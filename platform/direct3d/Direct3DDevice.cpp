// The Direct3D stand-in's objects: the Direct3D object that a DirectDraw object hands out, and
// its HAL device with its states, scenes, clears and primitives, drawn by the rasteriser.
#include "platform/direct3d/Direct3D.h"
#include "platform/direct3d/Rasterizer.h"
#include "platform/directdraw/DirectDrawObjects.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace Platform
{

namespace Direct3DImpl
{

using DirectDrawImpl::InjectedFailure;
using DirectDrawImpl::SurfaceObject;

namespace
{

std::atomic<unsigned long long> gDrawCalls{0};

constexpr DWORD kMinTextureSide = 1;
constexpr DWORD kMaxTextureSide = 2048;

DDPIXELFORMAT Format(DWORD flags, DWORD bits, DWORD alpha, DWORD red, DWORD green, DWORD blue)
{
    DDPIXELFORMAT f;
    f.dwSize = kDDPixelFormatSize;
    f.dwFlags = flags;
    f.dwRGBBitCount = bits;
    f.dwRGBAlphaBitMask = alpha;
    f.dwRBitMask = red;
    f.dwGBitMask = green;
    f.dwBBitMask = blue;
    return f;
}

// The texture formats the rasteriser samples, in the order they are offered.
const DDPIXELFORMAT kTextureFormats[] = {
    Format(DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF),
    Format(DDPF_RGB, 32, 0, 0xFF0000, 0xFF00, 0xFF),
    Format(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0xF000, 0xF00, 0xF0, 0xF),
    Format(DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x8000, 0x7C00, 0x3E0, 0x1F),
    Format(DDPF_RGB, 16, 0, 0xF800, 0x7E0, 0x1F),
    Format(DDPF_RGB, 16, 0, 0x7C00, 0x3E0, 0x1F),
    Format(DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0, 0),
};

bool DrawableTarget(SurfaceObject* surface)
{
    if (surface == nullptr || !(surface->Caps() & DDSCAPS_3DDEVICE))
        return false;
    const DirectDrawImpl::PixelLayout& layout = surface->Layout();
    return (layout.bitsPerPixel == 16 || layout.bitsPerPixel == 32) &&
           !(layout.flags & (DDPF_PALETTEINDEXED8 | DDPF_ZBUFFER));
}

D3DVIEWPORT7 WholeViewport(SurfaceObject* surface)
{
    D3DVIEWPORT7 vp;
    vp.dwWidth = static_cast<DWORD>(surface->Width());
    vp.dwHeight = static_cast<DWORD>(surface->Height());
    return vp;
}

void FillCaps(D3DPRIMCAPS& caps)
{
    caps.dwSize = sizeof(D3DPRIMCAPS);
    caps.dwZCmpCaps = D3DPCMPCAPS_ALL;
    caps.dwAlphaCmpCaps = D3DPCMPCAPS_ALL;
    caps.dwSrcBlendCaps = D3DPBLENDCAPS_ALL;
    caps.dwDestBlendCaps = D3DPBLENDCAPS_ALL;
    caps.dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_TRANSPARENCY |
                         D3DPTEXTURECAPS_ALPHAPALETTE;
    caps.dwTextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                               D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR |
                               D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    caps.dwTextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP;
}

template <typename T> void Replace(T*& held, T* next)
{
    if (next != nullptr)
        next->AddRef();
    if (held != nullptr)
        held->Release();
    held = next;
}

class DeviceObject final : public IDirect3DDevice7
{
public:
    DeviceObject(IDirect3D7* direct3D, SurfaceObject* target) : mDirect3D(direct3D)
    {
        mDirect3D->AddRef();
        SetDefaultStates(mState);
        Replace(mState.target, target);
        mState.viewport = WholeViewport(target);
        // A depth buffer attached before the device was made switches depth testing on.
        mState.renderStates[D3DRENDERSTATE_ZENABLE] = target->DepthBuffer() != nullptr ? 1 : 0;
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return DDERR_INVALIDPARAMS;
        if (!(iid == IID_IDirect3DDevice7))
        {
            *object = nullptr;
            return DDERR_NOINTERFACE;
        }
        *object = static_cast<IDirect3DDevice7*>(this);
        AddRef();
        return D3D_OK;
    }
    ULONG AddRef() override { return ++mRefs; }
    ULONG Release() override
    {
        ULONG left = --mRefs;
        if (left == 0)
        {
            {
                std::lock_guard lock(DirectDrawImpl::StandInMutex());
                Replace(mState.target, static_cast<SurfaceObject*>(nullptr));
                for (SurfaceObject*& texture : mTextures)
                    Replace(texture, static_cast<SurfaceObject*>(nullptr));
            }
            mDirect3D->Release();
            delete this;
        }
        return left;
    }

    HRESULT GetCaps(D3DDEVICEDESC7* desc) override
    {
        if (HRESULT injected = InjectedFailure("GetCaps"); FAILED(injected))
            return injected;
        if (desc == nullptr)
            return DDERR_INVALIDPARAMS;
        *desc = D3DDEVICEDESC7{};
        desc->dwDevCaps = D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                          D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX;
        FillCaps(desc->dpcLineCaps);
        FillCaps(desc->dpcTriCaps);
        desc->dwDeviceRenderBitDepth = 0x100 | 0x400; // 16 and 32 bits
        desc->dwDeviceZBufferBitDepth = 0x400;        // 16 bits
        desc->dwMinTextureWidth = kMinTextureSide;
        desc->dwMinTextureHeight = kMinTextureSide;
        desc->dwMaxTextureWidth = kMaxTextureSide;
        desc->dwMaxTextureHeight = kMaxTextureSide;
        desc->dwMaxTextureRepeat = 8192;
        desc->dwMaxTextureAspectRatio = 0; // any aspect
        desc->dwFVFCaps = 1;               // one texture coordinate set
        desc->wMaxTextureBlendStages = 1;
        desc->wMaxSimultaneousTextures = 1;
        desc->deviceGUID = IID_IDirect3DHALDevice;
        return D3D_OK;
    }

    HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override
    {
        if (HRESULT injected = InjectedFailure("EnumTextureFormats"); FAILED(injected))
            return injected;
        if (callback == nullptr)
            return DDERR_INVALIDPARAMS;
        for (const DDPIXELFORMAT& format : kTextureFormats)
        {
            DDPIXELFORMAT copy = format;
            if (callback(&copy, context) == D3DENUMRET_CANCEL)
                break;
        }
        return D3D_OK;
    }

    HRESULT BeginScene() override
    {
        if (HRESULT injected = InjectedFailure("BeginScene"); FAILED(injected))
            return injected;
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        if (mInScene)
            return D3DERR_SCENE_IN_SCENE;
        mInScene = true;
        return D3D_OK;
    }

    HRESULT EndScene() override
    {
        if (HRESULT injected = InjectedFailure("EndScene"); FAILED(injected))
            return injected;
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        if (!mInScene)
            return D3DERR_SCENE_NOT_IN_SCENE;
        mInScene = false;
        return D3D_OK;
    }

    HRESULT SetRenderTarget(IDirectDrawSurface7* surface, DWORD /*flags*/) override
    {
        if (HRESULT injected = InjectedFailure("SetRenderTarget"); FAILED(injected))
            return injected;
        auto* target = static_cast<SurfaceObject*>(surface);
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        if (!DrawableTarget(target))
            return DDERR_INVALIDCAPS;
        Replace(mState.target, target);
        mState.viewport = WholeViewport(target);
        return D3D_OK;
    }

    HRESULT GetRenderTarget(IDirectDrawSurface7** surface) override
    {
        if (surface == nullptr)
            return DDERR_INVALIDPARAMS;
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        mState.target->AddRef();
        *surface = mState.target;
        return D3D_OK;
    }

    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, D3DVALUE z,
                  DWORD /*stencil*/) override
    {
        if (HRESULT injected = InjectedFailure("Clear"); FAILED(injected))
            return injected;
        if (count > 0 && rects == nullptr)
            return DDERR_INVALIDPARAMS;
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        SurfaceObject* target = mState.target;
        SurfaceObject* depth = target->DepthBuffer();
        if ((flags & D3DCLEAR_ZBUFFER) && depth == nullptr)
            return D3DERR_INVALIDCALL;
        if (target->IsLocked() || ((flags & D3DCLEAR_ZBUFFER) && depth->IsLocked()))
            return DDERR_SURFACEBUSY;
        const D3DVIEWPORT7& vp = mState.viewport;
        const D3DRECT whole{static_cast<LONG>(vp.dwX), static_cast<LONG>(vp.dwY),
                            static_cast<LONG>(vp.dwX + vp.dwWidth), static_cast<LONG>(vp.dwY + vp.dwHeight)};
        const DirectDrawImpl::PixelLayout& layout = target->Layout();
        const DirectDrawImpl::ChannelMask red(layout.redMask), green(layout.greenMask), blue(layout.blueMask);
        const DWORD packed =
            red.Narrow((color >> 16) & 0xFF) | green.Narrow((color >> 8) & 0xFF) | blue.Narrow(color & 0xFF);
        const std::uint16_t depthValue =
            static_cast<std::uint16_t>(std::clamp(static_cast<double>(z), 0.0, 1.0) * 65535.0 + 0.5);
        const int bytes = layout.BytesPerPixel();
        for (DWORD i = 0; i < std::max<DWORD>(count, 1); ++i)
        {
            const D3DRECT& r = count > 0 ? rects[i] : whole;
            const LONG left = std::max({r.x1, whole.x1, LONG(0)});
            const LONG top = std::max({r.y1, whole.y1, LONG(0)});
            const LONG right = std::min({r.x2, whole.x2, static_cast<LONG>(target->Width())});
            const LONG bottom = std::min({r.y2, whole.y2, static_cast<LONG>(target->Height())});
            for (LONG y = top; y < bottom; ++y)
            {
                if (flags & D3DCLEAR_TARGET)
                {
                    std::uint8_t* row = target->Pixels() + static_cast<std::size_t>(y) * target->Pitch();
                    // Rows start on 8-byte boundaries: 2- and 4-byte pixels are written in place.
                    if (bytes == 4)
                        std::fill(reinterpret_cast<std::uint32_t*>(row) + left,
                                  reinterpret_cast<std::uint32_t*>(row) + std::max(left, right), packed);
                    else if (bytes == 2)
                        std::fill(reinterpret_cast<std::uint16_t*>(row) + left,
                                  reinterpret_cast<std::uint16_t*>(row) + std::max(left, right),
                                  static_cast<std::uint16_t>(packed));
                    else
                        for (LONG x = left; x < right; ++x)
                            for (int b = 0; b < bytes; ++b)
                                row[x * bytes + b] = static_cast<std::uint8_t>(packed >> (8 * b));
                }
                if ((flags & D3DCLEAR_ZBUFFER) && y < depth->Height() && depth->Layout().bitsPerPixel == 16)
                {
                    auto* row = reinterpret_cast<std::uint16_t*>(
                        depth->Pixels() + static_cast<std::size_t>(y) * depth->Pitch());
                    std::fill(row + left, row + std::min<LONG>(right, depth->Width()), depthValue);
                }
            }
        }
        return D3D_OK;
    }

    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override
    {
        if (matrix == nullptr || state < D3DTRANSFORMSTATE_WORLD || state > D3DTRANSFORMSTATE_PROJECTION)
            return DDERR_INVALIDPARAMS;
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        mTransforms[state - 1] = *matrix;
        return D3D_OK;
    }

    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override
    {
        if (matrix == nullptr || state < D3DTRANSFORMSTATE_WORLD || state > D3DTRANSFORMSTATE_PROJECTION)
            return DDERR_INVALIDPARAMS;
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        *matrix = mTransforms[state - 1];
        return D3D_OK;
    }

    HRESULT SetViewport(const D3DVIEWPORT7* viewport) override
    {
        if (viewport == nullptr)
            return DDERR_INVALIDPARAMS;
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        // A viewport larger than the target is cut to it when drawn.
        mState.viewport = *viewport;
        return D3D_OK;
    }

    HRESULT GetViewport(D3DVIEWPORT7* viewport) override
    {
        if (viewport == nullptr)
            return DDERR_INVALIDPARAMS;
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        *viewport = mState.viewport;
        return D3D_OK;
    }

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        if (HRESULT injected = InjectedFailure("SetRenderState"); FAILED(injected))
            return injected;
        if (state >= kD3DRenderStateCount)
            return DDERR_INVALIDPARAMS;
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        mState.renderStates[state] = value;
        return D3D_OK;
    }

    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override
    {
        if (value == nullptr || state >= kD3DRenderStateCount)
            return DDERR_INVALIDPARAMS;
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        *value = mState.renderStates[state];
        return D3D_OK;
    }

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, const void* vertices, DWORD count,
                          DWORD /*flags*/) override
    {
        if (HRESULT injected = InjectedFailure("DrawPrimitive"); FAILED(injected))
            return injected;
        if (vertexFormat != D3DFVF_TLVERTEX)
            return D3DERR_INVALIDVERTEXFORMAT;
        if (vertices == nullptr && count > 0)
            return DDERR_INVALIDPARAMS;
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        if (!mInScene)
            return D3DERR_SCENE_NOT_IN_SCENE;
        SurfaceObject* texture = mTextures[0];
        if (mState.target->IsLocked() || (texture != nullptr && texture->IsLocked()))
            return DDERR_SURFACEBUSY;
        mState.texture = texture;
        mState.depth = mState.target->DepthBuffer();
        if (HRESULT result = mRasterizer.Begin(mState); FAILED(result))
            return result;
        const auto* v = static_cast<const D3DTLVERTEX*>(vertices);
        switch (type)
        {
        case D3DPT_POINTLIST:
            for (DWORD i = 0; i < count; ++i)
                mRasterizer.Point(v[i]);
            break;
        case D3DPT_LINELIST:
            for (DWORD i = 0; i + 1 < count; i += 2)
                mRasterizer.Line(v[i], v[i + 1]);
            break;
        case D3DPT_LINESTRIP:
            for (DWORD i = 0; i + 1 < count; ++i)
                mRasterizer.Line(v[i], v[i + 1]);
            break;
        case D3DPT_TRIANGLELIST:
            for (DWORD i = 0; i + 2 < count; i += 3)
                mRasterizer.Triangle(v[i], v[i + 1], v[i + 2]);
            break;
        case D3DPT_TRIANGLESTRIP:
            // Every second triangle is turned so that all keep the first one's winding.
            for (DWORD i = 0; i + 2 < count; ++i)
            {
                if (i % 2 == 0)
                    mRasterizer.Triangle(v[i], v[i + 1], v[i + 2]);
                else
                    mRasterizer.Triangle(v[i + 1], v[i], v[i + 2]);
            }
            break;
        case D3DPT_TRIANGLEFAN:
            for (DWORD i = 1; i + 1 < count; ++i)
                mRasterizer.Triangle(v[0], v[i], v[i + 1]);
            break;
        default:
            return D3DERR_INVALIDPRIMITIVETYPE;
        }
        ++gDrawCalls;
        return D3D_OK;
    }

    HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) override
    {
        if (HRESULT injected = InjectedFailure("SetTexture"); FAILED(injected))
            return injected;
        if (stage >= kD3DMaxTextureStages)
            return DDERR_INVALIDPARAMS;
        auto* surface = static_cast<SurfaceObject*>(texture);
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        if (surface != nullptr && !(surface->Caps() & DDSCAPS_TEXTURE))
            return DDERR_INVALIDCAPS;
        Replace(mTextures[stage], surface);
        return D3D_OK;
    }

    HRESULT GetTexture(DWORD stage, IDirectDrawSurface7** texture) override
    {
        if (texture == nullptr || stage >= kD3DMaxTextureStages)
            return DDERR_INVALIDPARAMS;
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        *texture = mTextures[stage];
        if (*texture != nullptr)
            (*texture)->AddRef();
        return D3D_OK;
    }

    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override
    {
        if (HRESULT injected = InjectedFailure("SetTextureStageState"); FAILED(injected))
            return injected;
        if (stage >= kD3DMaxTextureStages || state >= kD3DTextureStageStateCount)
            return DDERR_INVALIDPARAMS;
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        mState.stageStates[stage][state] = value;
        // The old form sets both directions at once.
        if (state == D3DTSS_ADDRESS)
            mState.stageStates[stage][D3DTSS_ADDRESSU] = mState.stageStates[stage][D3DTSS_ADDRESSV] = value;
        return D3D_OK;
    }

    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) override
    {
        if (value == nullptr || stage >= kD3DMaxTextureStages || state >= kD3DTextureStageStateCount)
            return DDERR_INVALIDPARAMS;
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        *value = mState.stageStates[stage][state];
        return D3D_OK;
    }

private:
    ~DeviceObject() = default;

    std::atomic<ULONG> mRefs{1};
    IDirect3D7* mDirect3D; // counted
    PipelineState mState;  // its target is counted; texture and depth are set for each draw
    SurfaceObject* mTextures[kD3DMaxTextureStages] = {}; // counted
    D3DMATRIX mTransforms[3];
    bool mInScene = false;
    Rasterizer mRasterizer;
};

class Direct3DObject final : public IDirect3D7
{
public:
    Direct3DObject(IDirectDraw7* directDraw) : mDirectDraw(directDraw) { mDirectDraw->AddRef(); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr)
            return DDERR_INVALIDPARAMS;
        if (iid == IID_IDirect3D7)
        {
            *object = static_cast<IDirect3D7*>(this);
            AddRef();
            return D3D_OK;
        }
        // The DirectDraw interfaces belong to the object this one came from.
        return mDirectDraw->QueryInterface(iid, object);
    }
    ULONG AddRef() override { return ++mRefs; }
    ULONG Release() override
    {
        ULONG left = --mRefs;
        if (left == 0)
        {
            mDirectDraw->Release();
            delete this;
        }
        return left;
    }

    HRESULT CreateDevice(REFIID device, IDirectDrawSurface7* renderTarget, IDirect3DDevice7** made) override
    {
        if (HRESULT injected = InjectedFailure("CreateDevice"); FAILED(injected))
            return injected;
        if (made == nullptr)
            return DDERR_INVALIDPARAMS;
        *made = nullptr;
        if (!(device == IID_IDirect3DHALDevice))
            return DDERR_INVALIDPARAMS;
        auto* target = static_cast<SurfaceObject*>(renderTarget);
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        if (!DrawableTarget(target))
            return DDERR_INVALIDCAPS;
        *made = new DeviceObject(this, target);
        return D3D_OK;
    }

    HRESULT EnumZBufferFormats(REFIID device, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) override
    {
        if (HRESULT injected = InjectedFailure("EnumZBufferFormats"); FAILED(injected))
            return injected;
        if (callback == nullptr || !(device == IID_IDirect3DHALDevice))
            return DDERR_INVALIDPARAMS;
        DDPIXELFORMAT depth = Format(DDPF_ZBUFFER, 16, 0, 0, 0xFFFF, 0);
        callback(&depth, context);
        return D3D_OK;
    }

    HRESULT EvictManagedTextures() override { return D3D_OK; }

private:
    ~Direct3DObject() = default;

    std::atomic<ULONG> mRefs{1};
    IDirectDraw7* mDirectDraw; // counted
};

} // namespace

} // namespace Direct3DImpl

namespace DirectDrawImpl
{

HRESULT CreateDirect3D(IDirectDraw7* directDraw, const std::shared_ptr<DeviceState>& /*device*/,
                       void** object)
{
    if (HRESULT injected = InjectedFailure("QueryInterface IDirect3D7"); FAILED(injected))
    {
        *object = nullptr;
        return injected;
    }
    *object = static_cast<IDirect3D7*>(new Direct3DImpl::Direct3DObject(directDraw));
    return D3D_OK;
}

} // namespace DirectDrawImpl

unsigned long long Direct3DDrawCalls()
{
    return Direct3DImpl::gDrawCalls.load();
}

void FailDirect3DCall(const std::string& operation, HRESULT result, int skip)
{
    FailDirectDrawCall(operation, result, skip);
}

} // namespace Platform
