// The Direct3D stand-in's objects: the Direct3D object that a DirectDraw object hands out, and
// its HAL device with its states, scenes, clears and primitives, drawn by the rasteriser.
#include "platform/direct3d/Direct3D.h"
#include "platform/direct3d/Rasterizer.h"
#include "platform/direct3d/SceneBands.h"
#include "platform/directdraw/DirectDrawObjects.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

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

// A scene's recorded draws are drawn in bands on several threads when they cover at least this
// many pixels (by their bounding boxes: about a full screen): drawing in bands costs a quarter
// more processor time all told, as every band sets up the triangles that reach into it, and a
// scene drawn in part is quick enough on the calling thread.
constexpr double kBandedPixels = 512.0 * 1024.0;
// The rows of a band: the rows of an 800-pixel target that a thread keeps in its cache.
constexpr int kBandRows = 32;
// The helper threads start on a scene's draws while it goes on, when this many pixels of them
// are recorded (about a third of a homestead's frame): a part much smaller leaves the threads
// waking more often for less.
constexpr double kFlyingPixels = 1024.0 * 1024.0;

bool ValidPrimitive(D3DPRIMITIVETYPE type)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
    case D3DPT_LINELIST:
    case D3DPT_LINESTRIP:
    case D3DPT_TRIANGLELIST:
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return true;
    default:
        return false;
    }
}

void DrawPrimitives(Rasterizer& rasterizer, D3DPRIMITIVETYPE type, const D3DTLVERTEX* v, DWORD count)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        for (DWORD i = 0; i < count; ++i)
            rasterizer.Point(v[i]);
        break;
    case D3DPT_LINELIST:
        for (DWORD i = 0; i + 1 < count; i += 2)
            rasterizer.Line(v[i], v[i + 1]);
        break;
    case D3DPT_LINESTRIP:
        for (DWORD i = 0; i + 1 < count; ++i)
            rasterizer.Line(v[i], v[i + 1]);
        break;
    case D3DPT_TRIANGLELIST:
        for (DWORD i = 0; i + 2 < count; i += 3)
            rasterizer.Triangle(v[i], v[i + 1], v[i + 2]);
        break;
    case D3DPT_TRIANGLESTRIP:
        // Every second triangle is turned so that all keep the first one's winding.
        for (DWORD i = 0; i + 2 < count; ++i)
        {
            if (i % 2 == 0)
                rasterizer.Triangle(v[i], v[i + 1], v[i + 2]);
            else
                rasterizer.Triangle(v[i + 1], v[i], v[i + 2]);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        for (DWORD i = 1; i + 1 < count; ++i)
            rasterizer.Triangle(v[0], v[i], v[i + 1]);
        break;
    default:
        break;
    }
}

// The states equal but for stage 0's texture.
bool SameState(const PipelineState& a, const PipelineState& b)
{
    return a.target == b.target && a.depth == b.depth &&
           std::equal(std::begin(a.renderStates), std::end(a.renderStates), std::begin(b.renderStates)) &&
           std::equal(&a.stageStates[0][0], &a.stageStates[0][0] + sizeof(a.stageStates) / sizeof(DWORD),
                      &b.stageStates[0][0]) &&
           a.viewport.dwX == b.viewport.dwX && a.viewport.dwY == b.viewport.dwY &&
           a.viewport.dwWidth == b.viewport.dwWidth && a.viewport.dwHeight == b.viewport.dwHeight &&
           a.viewport.dvMinZ == b.viewport.dvMinZ && a.viewport.dvMaxZ == b.viewport.dvMaxZ;
}

template <typename T> void Replace(T*& held, T* next)
{
    if (next != nullptr)
        next->AddRef();
    if (held != nullptr)
        held->Release();
    held = next;
}

// The device draws a scene's primitives when something needs their pixels: it records them as
// they come, with the states they are drawn in, and draws them together at the scene's end, or
// earlier when a surface they use is touched (PendingDraws). What a caller can see is the same as
// if each were drawn at once; drawn together, they can be drawn in bands on several threads.
class DeviceObject final : public IDirect3DDevice7, public DirectDrawImpl::PendingDraws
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
                Settle();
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
        Settle();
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
        Settle();
        Replace(mState.target, target);
        mState.viewport = WholeViewport(target);
        mStateChanged = mStatesUnchecked = true;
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
        Settle();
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
        mStateChanged = mStatesUnchecked = true;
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
        mStateChanged = mStatesUnchecked = true;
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
        // The states are checked once a change (a failed check keeps failing the draws after it),
        // and a texture's levels are decoded here, on the drawing thread, before a recorded draw
        // uses them: until its draws are made, anything that would change them makes them first.
        if (mStatesUnchecked || (texture != nullptr && texture->pendingDraws != this))
        {
            if (HRESULT result = mRasterizer.Begin(mState); FAILED(result))
                return result;
            mStatesUnchecked = false;
        }
        if (!ValidPrimitive(type))
            return D3DERR_INVALIDPRIMITIVETYPE;
        Record(type, static_cast<const D3DTLVERTEX*>(vertices), count);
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
        mStateChanged = mStatesUnchecked = true;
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

    // Draws what was recorded, in the order it came.
    void Settle() override
    {
        std::lock_guard lock(DirectDrawImpl::StandInMutex());
        if (!mFlying && Current().draws.empty() && mMarked.empty() && mMarkedPalettes.empty())
            return;
        // Nothing below settles again: the rasterisers touch no surface through its calls.
        Land();
        Recording& rest = Current();
        const int threads = !rest.oneByOne && rest.pixels >= kBandedPixels ? BandThreads() : 1;
        if (threads <= 1)
        {
            for (const RecordedDraw& draw : rest.draws)
                DrawRecorded(mRasterizer, rest, draw, RasterScissor{});
        }
        else
        {
            FinishBands(Fly(rest, threads));
        }
        rest.Clear();
        for (SurfaceObject* surface : mMarked)
            surface->pendingDraws = nullptr;
        for (DirectDrawImpl::PaletteObject* palette : mMarkedPalettes)
            palette->pendingDraws = nullptr;
        mMarkedPalettes.clear();
        // A surface let go here may be the last hold on it, and go.
        std::vector<SurfaceObject*> marked;
        marked.swap(mMarked);
        for (SurfaceObject* surface : marked)
            surface->Release();
    }

private:
    ~DeviceObject() = default;

    struct RecordedDraw
    {
        std::size_t state = 0;            // in the recording's states
        SurfaceObject* texture = nullptr; // stage 0's (the state's is not set)
        D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
        std::size_t first = 0; // in the recording's vertices
        DWORD count = 0;
        RasterScissor scissor; // the drawing thread's when it was drawn
        // The rows its corners reach, cut to the scissor.
        int top = 0;
        int bottom = -1;
    };

    // Draws in the order they came, with their states and corners.
    struct Recording
    {
        std::vector<RecordedDraw> draws;
        std::vector<PipelineState> states;
        std::vector<D3DTLVERTEX> vertices;
        double pixels = 0.0;   // the draws' bounding boxes on the target
        bool oneByOne = false; // to be drawn on one thread, whole

        void Clear()
        {
            draws.clear();
            states.clear();
            vertices.clear();
            pixels = 0.0;
            oneByOne = false;
        }
    };

    Recording& Current() { return mRecordings[mCurrent]; }

    // The draw's recorded pixels within `limit` (rows of a band, or no limit).
    void DrawRecorded(Rasterizer& rasterizer, const Recording& recording, const RecordedDraw& draw,
                      const RasterScissor& limit)
    {
        RasterScissor scissor = draw.scissor;
        scissor.left = std::max(scissor.left, limit.left);
        scissor.top = std::max(scissor.top, limit.top);
        scissor.right = std::min(scissor.right, limit.right);
        scissor.bottom = std::min(scissor.bottom, limit.bottom);
        if (scissor.left > scissor.right || scissor.top > scissor.bottom)
            return;
        const ScopedRasterScissor scoped(scissor);
        // The state was taken by a draw that began with it, so it begins again.
        if (FAILED(rasterizer.Begin(recording.states[draw.state], draw.texture)))
            return;
        DrawPrimitives(rasterizer, draw.type, recording.vertices.data() + draw.first, draw.count);
    }

    // Starts drawing the recording in bands and returns the run; it must stay as it is until the
    // run is finished.
    unsigned Fly(const Recording& recording, int threads)
    {
        const int height = recording.states.front().target->Height();
        while (static_cast<int>(mBandRasterizers.size()) < threads - 1)
            mBandRasterizers.push_back(std::make_unique<Rasterizer>());
        return StartBands((height + kBandRows - 1) / kBandRows, threads,
                          [this, &recording, height](int band, int slot) {
                              Rasterizer& rasterizer = slot == 0 ? mRasterizer : *mBandRasterizers[slot - 1];
                              RasterScissor rows;
                              rows.top = band * kBandRows;
                              rows.bottom = std::min(height, rows.top + kBandRows) - 1;
                              for (const RecordedDraw& draw : recording.draws)
                                  if (draw.bottom >= rows.top && draw.top <= rows.bottom)
                                      DrawRecorded(rasterizer, recording, draw, rows);
                          });
    }

    // Waits for the recording in flight, if any, to be drawn, helping to draw it.
    void Land()
    {
        if (!mFlying)
            return;
        FinishBands(mFlyingRun);
        mRecordings[mCurrent ^ 1].Clear();
        mFlying = false;
    }

    // While the scene goes on, the helper threads draw what it has recorded so far, once it is
    // enough to be worth it and the helpers are done with what they were given before; the
    // recording goes on in the other buffer.
    void MaybeFly()
    {
        Recording& recording = Current();
        if (recording.oneByOne || recording.pixels < kFlyingPixels)
            return;
        const int threads = BandThreads();
        if (threads <= 1 || (mFlying && !BandsDone(mFlyingRun)))
            return;
        Land();
        mFlyingRun = Fly(recording, threads);
        mFlying = true;
        mCurrent ^= 1;
    }

    // Keeps the surface, and the draws made before the ones recorded here, until they are drawn.
    void Mark(SurfaceObject* surface)
    {
        if (surface == nullptr || surface->pendingDraws == this)
            return;
        surface->SettleDraws();
        surface->pendingDraws = this;
        surface->AddRef();
        mMarked.push_back(surface);
        // The surface holds its palette, and lets it go only after settling.
        DirectDrawImpl::PaletteObject* palette = surface->Palette();
        if (palette != nullptr && palette->pendingDraws != this)
        {
            if (palette->pendingDraws != nullptr)
                palette->pendingDraws->Settle();
            palette->pendingDraws = this;
            mMarkedPalettes.push_back(palette);
        }
    }

    void Record(D3DPRIMITIVETYPE type, const D3DTLVERTEX* v, DWORD count)
    {
        SurfaceObject* target = mState.target;
        Mark(target);
        Mark(mState.depth);
        bool oneByOne = false;
        for (SurfaceObject* level = mState.texture; level != nullptr; level = level->NextMipLevel())
        {
            Mark(level);
            // A triangle that reads the surface it writes reads what the draws before it left.
            oneByOne = oneByOne || level == target;
        }
        Recording& recording = Current();
        // Lines and points are not cut to a band's rows.
        recording.oneByOne = recording.oneByOne || oneByOne || type == D3DPT_POINTLIST ||
                             type == D3DPT_LINELIST || type == D3DPT_LINESTRIP;
        // A state is kept once for the draws that follow it: a draw's texture is kept with it.
        if (recording.states.empty() || recording.states.back().depth != mState.depth ||
            (mStateChanged && !SameState(recording.states.back(), mState)))
        {
            recording.states.push_back(mState);
            recording.states.back().texture = nullptr;
        }
        mStateChanged = false;
        RecordedDraw draw;
        draw.state = recording.states.size() - 1;
        draw.texture = mState.texture;
        draw.type = type;
        draw.first = recording.vertices.size();
        draw.count = count;
        draw.scissor = CurrentRasterScissor();
        recording.vertices.insert(recording.vertices.end(), v, v + count);
        // The rows and columns its corners reach, on the target; a corner that is not a number
        // leaves them open (the rasteriser draws nothing of its triangles).
        float minX = 0, maxX = 0, minY = 0, maxY = 0;
        bool finite = true;
        for (DWORD i = 0; i < count; ++i)
        {
            const float x = v[i].sx, y = v[i].sy;
            finite = finite && std::isfinite(x) && std::isfinite(y);
            minX = i == 0 ? x : std::min(minX, x);
            maxX = i == 0 ? x : std::max(maxX, x);
            minY = i == 0 ? y : std::min(minY, y);
            maxY = i == 0 ? y : std::max(maxY, y);
        }
        const double height = target->Height();
        const double width = target->Width();
        draw.top = 0;
        draw.bottom = target->Height() - 1;
        if (finite && count > 0)
        {
            const double top = std::clamp(std::floor(static_cast<double>(minY)) - 1.0, -1.0, height);
            const double bottom = std::clamp(std::ceil(static_cast<double>(maxY)) + 1.0, -1.0, height);
            draw.top = std::max(static_cast<int>(top), draw.scissor.top);
            draw.bottom = std::min(static_cast<int>(bottom), draw.scissor.bottom);
            // The box is cut to the scissor too: a frame drawn again in small parts draws only
            // those, however far its pictures reach, and is drawn on the calling thread.
            const double left = std::max(static_cast<double>(draw.scissor.left), 0.0);
            const double right = std::min(static_cast<double>(draw.scissor.right) + 1.0, width);
            const double rows = std::min(bottom, static_cast<double>(draw.scissor.bottom) + 1.0) -
                                std::max(top, static_cast<double>(draw.scissor.top) - 1.0);
            if (left <= right && rows > 0.0)
            {
                const double columns = std::clamp(static_cast<double>(maxX), left, right) -
                                       std::clamp(static_cast<double>(minX), left, right);
                recording.pixels += (columns + 1.0) * rows;
            }
        }
        recording.draws.push_back(draw);
        MaybeFly();
    }

    std::atomic<ULONG> mRefs{1};
    IDirect3D7* mDirect3D; // counted
    PipelineState mState;  // its target is counted; texture and depth are set for each draw
    SurfaceObject* mTextures[kD3DMaxTextureStages] = {}; // counted
    D3DMATRIX mTransforms[3];
    bool mInScene = false;
    Rasterizer mRasterizer;
    // The scene's draws not drawn yet: the ones being recorded, and those the helper threads
    // are drawing (the other recording, while mFlying); and the surfaces they use.
    Recording mRecordings[2];
    int mCurrent = 0;
    bool mFlying = false;
    unsigned mFlyingRun = 0;
    bool mStateChanged = true;                                   // since the last recorded state was taken
    bool mStatesUnchecked = true;                                // since the rasteriser last began with them
    std::vector<SurfaceObject*> mMarked;                         // counted
    std::vector<DirectDrawImpl::PaletteObject*> mMarkedPalettes; // held by the marked surfaces
    // The rasterisers of the band threads after the first (which is the calling thread's).
    std::vector<std::unique_ptr<Rasterizer>> mBandRasterizers;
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
