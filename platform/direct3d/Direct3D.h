// The Direct3D 7 stand-in: a software rasteriser of our own that draws into the DirectDraw
// stand-in's surfaces (DirectDraw.h). The DirectDraw object hands out IDirect3D7 through
// QueryInterface; its HAL device draws on a 16- or 32-bit surface made with DDSCAPS_3DDEVICE.
//
// What callers may rely on:
// - Vertices are transformed and lit (D3DFVF_TLVERTEX, 32 bytes): screen position, z, reciprocal
//   w, diffuse and specular colour, one texture coordinate pair. Attributes are interpolated
//   linearly across the screen (the program's vertices all have w = 1). The world, view and
//   projection transforms are kept for GetTransform but do not move such vertices.
// - Triangle lists, strips and fans, line lists and strips, point lists. Triangles are clipped to
//   the viewport; a pixel is drawn when its centre (whole coordinates) lies inside, or on a top or
//   left edge, so triangles that share an edge draw each pixel once. Positions are sub-pixel
//   precise (1/65536 pixel). Lines light the pixels along their major axis from the first end up
//   to, not including, the last.
// - Render states: alpha blending with the blend factors ZERO to SRCALPHASAT, alpha test, depth
//   test and write against an attached 16-bit depth buffer, cull mode, flat or Gouraud shading,
//   specular add, texture factor. Texture stage 0 colour and alpha operations DISABLE,
//   SELECTARG1/2, MODULATE(2X, 4X), ADD, ADDSIGNED(2X), SUBTRACT and BLEND*ALPHA with the
//   arguments DIFFUSE, CURRENT, TEXTURE, TFACTOR, SPECULAR (with COMPLEMENT and ALPHAREPLICATE);
//   stage 1 and above must stay disabled. Point and linear filtering with mip-map levels chosen
//   per triangle (none, nearest level or the blend of two), wrap, mirror and clamp addressing.
// - Textures in A8R8G8B8, X8R8G8B8, A4R4G4B4, A1R5G5B5, R5G6B5, X1R5G5B5 and 8-bit palettised
//   with per-entry alpha. Without a texture the texture argument reads opaque white.
// - Capabilities: textures of 1 x 1 up to 2048 x 2048 texels, any aspect; the palettised alpha
//   texture capability; one 16-bit depth format.
// The result codes are Direct3D's; interface pointers are counted like COM objects.
#pragma once

#include "platform/directdraw/DirectDraw.h"

namespace Platform
{

using D3DVALUE = float;
using D3DCOLOR = DWORD;

// ---- Result codes ----

inline constexpr HRESULT D3D_OK = 0;
inline constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT D3DERR_SCENE_IN_SCENE = MakeDDResult(1802);
inline constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = MakeDDResult(1803);
inline constexpr HRESULT D3DERR_INVALIDPRIMITIVETYPE = MakeDDResult(1812);
inline constexpr HRESULT D3DERR_INVALIDVERTEXFORMAT = MakeDDResult(2070);
inline constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = MakeDDResult(2080);
inline constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = MakeDDResult(2083);
inline constexpr HRESULT D3DERR_TOOMANYOPERATIONS = MakeDDResult(2085);

// ---- Vertices and primitives ----

inline constexpr DWORD D3DFVF_XYZRHW = 0x004;
inline constexpr DWORD D3DFVF_DIFFUSE = 0x040;
inline constexpr DWORD D3DFVF_SPECULAR = 0x080;
inline constexpr DWORD D3DFVF_TEX1 = 0x100;
inline constexpr DWORD D3DFVF_TLVERTEX = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

struct D3DTLVERTEX
{
    D3DVALUE sx = 0.0f;
    D3DVALUE sy = 0.0f;
    D3DVALUE sz = 0.0f;
    D3DVALUE rhw = 1.0f;
    D3DCOLOR color = 0;
    D3DCOLOR specular = 0;
    D3DVALUE tu = 0.0f;
    D3DVALUE tv = 0.0f;
};
static_assert(sizeof(D3DTLVERTEX) == 32, "the transformed-and-lit vertex is 32 bytes");

enum D3DPRIMITIVETYPE : DWORD
{
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

inline constexpr DWORD D3DDP_WAIT = 0x1;

// ---- Render states ----

enum D3DRENDERSTATETYPE : DWORD
{
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_FILLMODE = 8,
    D3DRENDERSTATE_SHADEMODE = 9,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_ALPHATESTENABLE = 15,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_CULLMODE = 22,
    D3DRENDERSTATE_ZFUNC = 23,
    D3DRENDERSTATE_ALPHAREF = 24,
    D3DRENDERSTATE_ALPHAFUNC = 25,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_ALPHABLENDENABLE = 27,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_TEXTUREFACTOR = 60,
    D3DRENDERSTATE_LIGHTING = 137,
};
inline constexpr DWORD kD3DRenderStateCount = 256;

inline constexpr DWORD D3DSHADE_FLAT = 1;
inline constexpr DWORD D3DSHADE_GOURAUD = 2;

enum D3DBLEND : DWORD
{
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
};

enum D3DCULL : DWORD
{
    D3DCULL_NONE = 1,
    D3DCULL_CW = 2,
    D3DCULL_CCW = 3,
};

enum D3DCMPFUNC : DWORD
{
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

// ---- Texture stage states ----

enum D3DTEXTURESTAGESTATETYPE : DWORD
{
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_ADDRESS = 12,
    D3DTSS_ADDRESSU = 13,
    D3DTSS_ADDRESSV = 14,
    D3DTSS_MAGFILTER = 16,
    D3DTSS_MINFILTER = 17,
    D3DTSS_MIPFILTER = 18,
};
inline constexpr DWORD kD3DTextureStageStateCount = 32;
inline constexpr DWORD kD3DMaxTextureStages = 8;

enum D3DTEXTUREOP : DWORD
{
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9,
    D3DTOP_SUBTRACT = 10,
    D3DTOP_ADDSMOOTH = 11,
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDCURRENTALPHA = 16,
};

inline constexpr DWORD D3DTA_SELECTMASK = 0x0F;
inline constexpr DWORD D3DTA_DIFFUSE = 0x00;
inline constexpr DWORD D3DTA_CURRENT = 0x01;
inline constexpr DWORD D3DTA_TEXTURE = 0x02;
inline constexpr DWORD D3DTA_TFACTOR = 0x03;
inline constexpr DWORD D3DTA_SPECULAR = 0x04;
inline constexpr DWORD D3DTA_COMPLEMENT = 0x10;
inline constexpr DWORD D3DTA_ALPHAREPLICATE = 0x20;

enum D3DTEXTUREADDRESS : DWORD
{
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
};

enum D3DTEXTUREMAGFILTER : DWORD
{
    D3DTFG_POINT = 1,
    D3DTFG_LINEAR = 2,
};
enum D3DTEXTUREMINFILTER : DWORD
{
    D3DTFN_POINT = 1,
    D3DTFN_LINEAR = 2,
};
enum D3DTEXTUREMIPFILTER : DWORD
{
    D3DTFP_NONE = 1,
    D3DTFP_POINT = 2,
    D3DTFP_LINEAR = 3,
};

// ---- Clears, transforms, viewport ----

inline constexpr DWORD D3DCLEAR_TARGET = 0x1;
inline constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
inline constexpr DWORD D3DCLEAR_STENCIL = 0x4;

struct D3DRECT
{
    LONG x1 = 0;
    LONG y1 = 0;
    LONG x2 = 0;
    LONG y2 = 0;
};

enum D3DTRANSFORMSTATETYPE : DWORD
{
    D3DTRANSFORMSTATE_WORLD = 1,
    D3DTRANSFORMSTATE_VIEW = 2,
    D3DTRANSFORMSTATE_PROJECTION = 3,
};

struct D3DMATRIX
{
    D3DVALUE m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

struct D3DVIEWPORT7
{
    DWORD dwX = 0;
    DWORD dwY = 0;
    DWORD dwWidth = 0;
    DWORD dwHeight = 0;
    D3DVALUE dvMinZ = 0.0f;
    D3DVALUE dvMaxZ = 1.0f;
};

// ---- Capabilities ----

inline constexpr DWORD D3DPTEXTURECAPS_PERSPECTIVE = 0x1;
inline constexpr DWORD D3DPTEXTURECAPS_ALPHA = 0x4;
inline constexpr DWORD D3DPTEXTURECAPS_TRANSPARENCY = 0x8;
inline constexpr DWORD D3DPTEXTURECAPS_ALPHAPALETTE = 0x80;

inline constexpr DWORD D3DPTFILTERCAPS_MINFPOINT = 0x100;
inline constexpr DWORD D3DPTFILTERCAPS_MINFLINEAR = 0x200;
inline constexpr DWORD D3DPTFILTERCAPS_MIPFPOINT = 0x10000;
inline constexpr DWORD D3DPTFILTERCAPS_MIPFLINEAR = 0x20000;
inline constexpr DWORD D3DPTFILTERCAPS_MAGFPOINT = 0x1000000;
inline constexpr DWORD D3DPTFILTERCAPS_MAGFLINEAR = 0x2000000;

inline constexpr DWORD D3DPBLENDCAPS_ALL = 0x1FFF;
inline constexpr DWORD D3DPCMPCAPS_ALL = 0xFF;
inline constexpr DWORD D3DPTADDRESSCAPS_WRAP = 0x1;
inline constexpr DWORD D3DPTADDRESSCAPS_MIRROR = 0x2;
inline constexpr DWORD D3DPTADDRESSCAPS_CLAMP = 0x4;

inline constexpr DWORD D3DDEVCAPS_HWRASTERIZATION = 0x80000;
inline constexpr DWORD D3DDEVCAPS_TLVERTEXSYSTEMMEMORY = 0x40;
inline constexpr DWORD D3DDEVCAPS_TEXTUREVIDEOMEMORY = 0x200;
inline constexpr DWORD D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x400;

struct D3DPRIMCAPS
{
    DWORD dwSize = 0;
    DWORD dwMiscCaps = 0;
    DWORD dwRasterCaps = 0;
    DWORD dwZCmpCaps = 0;
    DWORD dwSrcBlendCaps = 0;
    DWORD dwDestBlendCaps = 0;
    DWORD dwAlphaCmpCaps = 0;
    DWORD dwShadeCaps = 0;
    DWORD dwTextureCaps = 0;
    DWORD dwTextureFilterCaps = 0;
    DWORD dwTextureBlendCaps = 0;
    DWORD dwTextureAddressCaps = 0;
    DWORD dwStippleWidth = 0;
    DWORD dwStippleHeight = 0;
};

struct D3DDEVICEDESC7
{
    DWORD dwDevCaps = 0;
    D3DPRIMCAPS dpcLineCaps;
    D3DPRIMCAPS dpcTriCaps;
    DWORD dwDeviceRenderBitDepth = 0;
    DWORD dwDeviceZBufferBitDepth = 0;
    DWORD dwMinTextureWidth = 0;
    DWORD dwMinTextureHeight = 0;
    DWORD dwMaxTextureWidth = 0;
    DWORD dwMaxTextureHeight = 0;
    DWORD dwMaxTextureRepeat = 0;
    DWORD dwMaxTextureAspectRatio = 0;
    DWORD dwMaxAnisotropy = 0;
    D3DVALUE dvGuardBandLeft = 0.0f;
    D3DVALUE dvGuardBandTop = 0.0f;
    D3DVALUE dvGuardBandRight = 0.0f;
    D3DVALUE dvGuardBandBottom = 0.0f;
    D3DVALUE dvExtentsAdjust = 0.0f;
    DWORD dwStencilCaps = 0;
    DWORD dwFVFCaps = 0;
    DWORD dwTextureOpCaps = 0;
    WORD wMaxTextureBlendStages = 0;
    WORD wMaxSimultaneousTextures = 0;
    DWORD dwMaxActiveLights = 0;
    D3DVALUE dvMaxVertexW = 0.0f;
    GUID deviceGUID;
};

// The enumeration callbacks answer D3DENUMRET_OK to go on, D3DENUMRET_CANCEL to stop.
inline constexpr HRESULT D3DENUMRET_CANCEL = 0;
inline constexpr HRESULT D3DENUMRET_OK = 1;
using LPD3DENUMPIXELFORMATSCALLBACK = HRESULT (*)(DDPIXELFORMAT* format, void* context);

// ---- Interfaces ----

inline constexpr IID IID_IDirect3D7{0x48D40007, 0x4844, 0x5244, {'H', 'M', 'D', '3', 'D', 'O', 'B', '7'}};
inline constexpr IID IID_IDirect3DHALDevice{
    0x48D50001, 0x4844, 0x5244, {'H', 'M', 'D', '3', 'D', 'H', 'A', 'L'}};
inline constexpr IID IID_IDirect3DDevice7{
    0x48D50007, 0x4844, 0x5244, {'H', 'M', 'D', '3', 'D', 'D', 'V', '7'}};

class IDirect3DDevice7;

class IDirect3D7 : public IUnknown
{
public:
    // The HAL device on a render target made with DDSCAPS_3DDEVICE.
    virtual HRESULT CreateDevice(REFIID device, IDirectDrawSurface7* renderTarget,
                                 IDirect3DDevice7** made) = 0;
    virtual HRESULT EnumZBufferFormats(REFIID device, LPD3DENUMPIXELFORMATSCALLBACK callback,
                                       void* context) = 0;
    virtual HRESULT EvictManagedTextures() = 0;

protected:
    ~IDirect3D7() = default;
};

class IDirect3DDevice7 : public IUnknown
{
public:
    virtual HRESULT GetCaps(D3DDEVICEDESC7* desc) = 0;
    virtual HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT SetRenderTarget(IDirectDrawSurface7* surface, DWORD flags) = 0;
    virtual HRESULT GetRenderTarget(IDirectDrawSurface7** surface) = 0;
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, D3DVALUE z,
                          DWORD stencil) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT7* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT7* viewport) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, DWORD vertexFormat, const void* vertices,
                                  DWORD count, DWORD flags) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirectDrawSurface7* texture) = 0;
    virtual HRESULT GetTexture(DWORD stage, IDirectDrawSurface7** texture) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) = 0;

protected:
    ~IDirect3DDevice7() = default;
};

// For tests: the next calls of a device or Direct3D operation fail, named as the method
// ("CreateDevice", "DrawPrimitive", "SetTexture", "SetRenderTarget", "GetCaps", ...); the call
// after `skip` further successful ones gives `result`. Shares the DirectDraw stand-in's list, so
// ClearDirectDrawFailures clears these too.
void FailDirect3DCall(const std::string& operation, HRESULT result, int skip = 0);
// For tests: how many DrawPrimitive calls have succeeded in this process.
unsigned long long Direct3DDrawCalls();

} // namespace Platform
