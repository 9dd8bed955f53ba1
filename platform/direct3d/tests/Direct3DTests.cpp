// The Direct3D stand-in: devices and their capabilities, the fill convention (no seams, no pixel
// drawn twice), texture formats and filtering, mip-map levels, the texture stage, blending, the
// alpha and depth tests, lines, clipping, clears, video memory, injected failures, and scenes
// drawn when their pixels are needed, in bands on several threads.
#include "platform/direct3d/Direct3D.h"
#include "platform/direct3d/RasterKernels.h"
#include "platform/direct3d/SceneBands.h"
#include "platform/direct3d/TexelRows.h"
#include "platform/direct3d/TriangleRaster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <vector>

using namespace Platform;

namespace
{

constexpr DWORD kBlack = 0xFF000000;

// An alpha mask of zero gives a format without DDPF_ALPHAPIXELS, so the flags and the mask agree.
// Offers compares both exactly. Paletted formats start from this with 8 bits and zero masks, and
// their callers then replace dwFlags, since the flags set here never name a palette.
DDPIXELFORMAT Rgb(DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a = 0)
{
    DDPIXELFORMAT f;
    f.dwSize = kDDPixelFormatSize;
    f.dwFlags = DDPF_RGB | (a != 0 ? DDPF_ALPHAPIXELS : 0);
    f.dwRGBBitCount = bits;
    f.dwRBitMask = r;
    f.dwGBitMask = g;
    f.dwBBitMask = b;
    f.dwRGBAlphaBitMask = a;
    return f;
}

// A DirectDraw object, a 3D render target of the size and format, and a device on it.
struct Rig
{
    // The checks are EXPECT and not ASSERT because ASSERT returns from a void function, which a
    // constructor cannot do. A failed step is therefore reported and the next one still runs.
    explicit Rig(int width = 16, int height = 16, DDPIXELFORMAT format = Rgb(32, 0xFF0000, 0xFF00, 0xFF))
        : width(width), height(height)
    {
        void* object = nullptr;
        EXPECT_EQ(DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr), DD_OK);
        dd = static_cast<IDirectDraw7*>(object);
        DDSURFACEDESC2 desc;
        desc.dwSize = kDDSurfaceDesc2Size;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        // DDSCAPS_3DDEVICE is what lets a device be made on the surface: RefusesWhatItCannotDraw
        // leaves it out and gets DDERR_INVALIDCAPS.
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
        desc.dwWidth = static_cast<DWORD>(width);
        desc.dwHeight = static_cast<DWORD>(height);
        desc.ddpfPixelFormat = format;
        EXPECT_EQ(dd->CreateSurface(&desc, &target, nullptr), DD_OK);
        EXPECT_EQ(dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d)), D3D_OK);
        EXPECT_EQ(d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device), D3D_OK);
        // Culling is off because the tests build triangles in both windings, as with the mirrored
        // and turned quads. The blend is source alpha over the target, so half-transparent draws
        // show how often a pixel was written. Tests that want plain replacement set the factors to
        // ONE and ZERO themselves.
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
        // The target starts black and the scene is left open, so a test can draw at once. A test
        // that calls BeginScene again must end this scene first, or it gets D3DERR_SCENE_IN_SCENE.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        device->BeginScene();
    }
    ~Rig()
    {
        // Injected failures are not kept in the rig, so one that a test armed and did not use up
        // would otherwise meet the next test's calls.
        ClearDirectDrawFailures();
        // The objects go in the reverse of the order they were made in, the device before the
        // target it draws on. The null check covers a failed creation and also a test that has
        // released the device itself and set the pointer to null.
        for (IUnknown* o : std::vector<IUnknown*>{device, d3d, target, dd})
            if (o != nullptr)
                o->Release();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // The target's pixels as it stores them, row by row.
    std::vector<DWORD> Pixels()
    {
        // Locking the target makes the draws recorded so far appear in it, so this may be called
        // in the middle of a scene. The size of a pixel comes from the locked description: on a
        // 16-bit target two bytes are copied into a zeroed DWORD, so its upper half stays 0.
        std::vector<DWORD> out;
        DDSURFACEDESC2 desc;
        desc.dwSize = kDDSurfaceDesc2Size;
        EXPECT_EQ(target->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
        const int bytes = static_cast<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                DWORD v = 0;
                std::memcpy(&v, static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes,
                            bytes);
                out.push_back(v);
            }
        target->Unlock(nullptr);
        return out;
    }
    // Each call locks and copies the whole target to return one pixel. Tests that look at many
    // pixels call Pixels once and index the result instead.
    DWORD At(int x, int y) { return Pixels()[static_cast<std::size_t>(y) * width + x]; }

    // The caller owns the returned reference. Just the top level gets the texels; with more than
    // one level the test reaches the others through GetAttachedSurface and fills them itself.
    IDirectDrawSurface7* Texture(int w, int h, DDPIXELFORMAT format, const std::vector<DWORD>& texels,
                                 int levels = 1)
    {
        DDSURFACEDESC2 desc;
        desc.dwSize = kDDSurfaceDesc2Size;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        desc.ddsCaps.dwCaps2 = DDSCAPS2_D3DTEXTUREMANAGE;
        if (levels > 1)
        {
            desc.dwFlags |= DDSD_MIPMAPCOUNT;
            // In DirectDraw's surface description the mip-map count and the refresh rate share the
            // same storage. DDSD_MIPMAPCOUNT says that the value is to be read as the number of
            // levels, the top one included.
            desc.dwRefreshRate = static_cast<DWORD>(levels);
            desc.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
        }
        desc.dwWidth = static_cast<DWORD>(w);
        desc.dwHeight = static_cast<DWORD>(h);
        desc.ddpfPixelFormat = format;
        IDirectDrawSurface7* texture = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &texture, nullptr), DD_OK);
        Fill(texture, w, h, texels);
        return texture;
    }
    // The low bytes of each DWORD go into the surface, so the texels are given in the surface's
    // own packing: 0xF0F0 for opaque green in A4R4G4B4, or a palette index for P8. The list must
    // hold at least w x h values. A failed lock ends this function and not the test that called
    // it.
    static void Fill(IDirectDrawSurface7* surface, int w, int h, const std::vector<DWORD>& texels)
    {
        DDSURFACEDESC2 desc;
        desc.dwSize = kDDSurfaceDesc2Size;
        ASSERT_EQ(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
        const int bytes = std::max<int>(desc.ddpfPixelFormat.dwRGBBitCount / 8, 1);
        // Rows are found through lPitch and not through w x bytes, because a surface may pad its
        // rows.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                std::memcpy(static_cast<std::uint8_t*>(desc.lpSurface) + y * desc.lPitch + x * bytes,
                            &texels[static_cast<std::size_t>(y) * w + x], bytes);
        surface->Unlock(nullptr);
    }

    int width;
    int height;
    IDirectDraw7* dd = nullptr;
    IDirectDrawSurface7* target = nullptr;
    IDirect3D7* d3d = nullptr;
    IDirect3DDevice7* device = nullptr;
};

// The corner is already in screen space, with pixel centres at whole coordinates. V(1, 1) is thus
// the centre of pixel (1, 1) and not its top left corner.
D3DTLVERTEX V(float x, float y, D3DCOLOR color = 0xFFFFFFFF, float u = 0, float v = 0, float z = 0)
{
    D3DTLVERTEX t;
    t.sx = x;
    t.sy = y;
    t.sz = z;
    t.color = color;
    t.tu = u;
    t.tv = v;
    return t;
}

// A quad over the pixels [x, x + w) x [y, y + h), texture 0..1, as a strip.
std::vector<D3DTLVERTEX> Quad(float x, float y, float w, float h, D3DCOLOR color = 0xFFFFFFFF)
{
    // The half pixel puts the edges between pixel centres. Quad(0, 0, 4, 4) runs from -0.5 to 3.5,
    // so centres 0 to 3 lie inside and none lies on an edge. It also puts samples on texel centres
    // at a 1:1 size: pixel 0 has u = 0.5 / 4 = 0.125, the middle of the first of four texels.
    const float x0 = x - 0.5f, y0 = y - 0.5f;
    return {V(x0, y0, color, 0, 0), V(x0, y0 + h, color, 0, 1), V(x0 + w, y0, color, 1, 0),
            V(x0 + w, y0 + h, color, 1, 1)};
}

// The tests often pass a temporary vector, which is gone when the call returns. A draw that is
// recorded and made later must therefore have taken its corners by then.
HRESULT Draw(IDirect3DDevice7* device, D3DPRIMITIVETYPE type, const std::vector<D3DTLVERTEX>& v)
{
    return device->DrawPrimitive(type, D3DFVF_TLVERTEX, v.data(), static_cast<DWORD>(v.size()), D3DDP_WAIT);
}

// The callback for both the texture and the depth format enumerations. The context is the vector
// to fill, so the caller must pass exactly that type. It stores a copy of the format, and its
// return value asks for the next one.
HRESULT CountFormat(DDPIXELFORMAT* format, void* context)
{
    static_cast<std::vector<DDPIXELFORMAT>*>(context)->push_back(*format);
    return D3DENUMRET_OK;
}

// A format counts when flags, bit count and all four masks are equal. A 32-bit format with an
// alpha mask is thus no match for the same colours without one.
bool Offers(const std::vector<DDPIXELFORMAT>& formats, const DDPIXELFORMAT& wanted)
{
    for (const DDPIXELFORMAT& f : formats)
        if (f.dwFlags == wanted.dwFlags && f.dwRGBBitCount == wanted.dwRGBBitCount &&
            f.dwRBitMask == wanted.dwRBitMask && f.dwGBitMask == wanted.dwGBitMask &&
            f.dwBBitMask == wanted.dwBBitMask && f.dwRGBAlphaBitMask == wanted.dwRGBAlphaBitMask)
            return true;
    return false;
}

// ---- Devices ----

TEST(Direct3DDevice, ReportsWhatTheProgramsThreeDPathNeeds)
{
    Rig rig;
    D3DDEVICEDESC7 caps{};
    ASSERT_EQ(rig.device->GetCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.dwMinTextureWidth, 1u);
    EXPECT_EQ(caps.dwMaxTextureWidth, 2048u);
    EXPECT_EQ(caps.dwMaxTextureAspectRatio, 0u);
    EXPECT_TRUE(caps.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_ALPHAPALETTE);

    std::vector<DDPIXELFORMAT> formats;
    ASSERT_EQ(rig.device->EnumTextureFormats(&CountFormat, &formats), D3D_OK);
    EXPECT_TRUE(Offers(formats, Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)));
    EXPECT_TRUE(Offers(formats, Rgb(16, 0xF00, 0xF0, 0xF, 0xF000)));
    EXPECT_TRUE(Offers(formats, Rgb(16, 0xF800, 0x7E0, 0x1F)));
    // Rgb gives plain DDPF_RGB for zero masks, so the flags are set anew. A paletted format has no
    // channel masks to compare, and the flags and the 8 bits alone tell it apart.
    DDPIXELFORMAT p8 = Rgb(8, 0, 0, 0);
    p8.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    EXPECT_TRUE(Offers(formats, p8));

    std::vector<DDPIXELFORMAT> depth;
    ASSERT_EQ(rig.d3d->EnumZBufferFormats(IID_IDirect3DHALDevice, &CountFormat, &depth), D3D_OK);
    // Exactly one depth format is expected, and its flags must be DDPF_ZBUFFER with nothing added.
    ASSERT_EQ(depth.size(), 1u);
    EXPECT_EQ(depth[0].dwFlags, DDPF_ZBUFFER);
}

TEST(Direct3DDevice, RefusesWhatItCannotDraw)
{
    Rig rig;
    DDSURFACEDESC2 desc;
    desc.dwSize = kDDSurfaceDesc2Size;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    // This surface has no DDSCAPS_3DDEVICE. Both ways of making it a target, a new device and a
    // change of the existing device's target, must refuse it with the same code.
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = desc.dwHeight = 8;
    IDirectDrawSurface7* plain = nullptr;
    ASSERT_EQ(rig.dd->CreateSurface(&desc, &plain, nullptr), DD_OK);
    IDirect3DDevice7* other = nullptr;
    EXPECT_EQ(rig.d3d->CreateDevice(IID_IDirect3DHALDevice, plain, &other), DDERR_INVALIDCAPS);
    EXPECT_EQ(rig.device->SetRenderTarget(plain, 0), DDERR_INVALIDCAPS);
    plain->Release();

    // The corners are good and the vertex format code is wrong, so the refusal can come from the
    // code alone. The same quad is used for the refusals below and succeeds at the end.
    auto quad = Quad(0, 0, 4, 4);
    EXPECT_EQ(rig.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_XYZRHW, quad.data(), 4, 0),
              D3DERR_INVALIDVERTEXFORMAT);
    // These calls walk the scene state through its wrong turns: a draw outside a scene, a second
    // end, and then, once a scene is open again, a second begin. The scene must be open afterwards
    // for the remaining draws.
    rig.device->EndScene();
    EXPECT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, quad), D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(rig.device->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    rig.device->BeginScene();
    EXPECT_EQ(rig.device->BeginScene(), D3DERR_SCENE_IN_SCENE);
    // A second stage switched on is not drawn.
    rig.device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    EXPECT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, quad), D3DERR_TOOMANYOPERATIONS);
    rig.device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // An injected failure is used up by one call: the first draw returns the given error, and the
    // same draw made again succeeds.
    FailDirect3DCall("DrawPrimitive", DDERR_SURFACELOST);
    EXPECT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, quad), DDERR_SURFACELOST);
    EXPECT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, quad), D3D_OK);
}

// ---- The fill convention ----

TEST(Direct3DRaster, FanAroundOnePointLeavesNoSeamAndBlendsNoPixelTwice)
{
    Rig rig(64, 64);
    // The centre and the radius are chosen off the pixel grid. Alpha 0x80 makes the number of
    // writes visible: white over black gives about half brightness once and about three quarters
    // twice, while a seam stays black.
    const float cx = 32.37f, cy = 30.61f, radius = 26.0f;
    constexpr int kSides = 24;
    std::vector<D3DTLVERTEX> fan{V(cx, cy, 0x80FFFFFF)};
    // The loop runs to kSides inclusive. The last point, at a full turn, repeats the first one,
    // which closes the fan; stopping one earlier would leave a wedge of 15 degrees open.
    for (int i = 0; i <= kSides; ++i)
    {
        const double a = 2 * M_PI * i / kSides;
        fan.push_back(V(cx + radius * static_cast<float>(std::cos(a)),
                        cy + radius * static_cast<float>(std::sin(a)), 0x80FFFFFF));
    }
    ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLEFAN, fan), D3D_OK);
    const auto pixels = rig.Pixels();
    // The pixel beside the centre sets the colour of a single write. The rounding of the blend is
    // thus not written into the test, and the check that it is not 0 keeps an empty picture from
    // passing.
    const DWORD once = pixels[static_cast<int>(cy) * 64 + static_cast<int>(cx)] & 0xFFFFFF;
    ASSERT_NE(once, 0u);
    // The distance from the centre to the middle of a side is radius x cos(pi / 24), about 25.8,
    // and one pixel is taken off. Inside this circle of about 24.8 pixels a centre is surely
    // within the polygon and must be drawn. Nearer the rim it may be drawn or not, but never
    // twice.
    const double inner = radius * std::cos(M_PI / kSides) - 1.0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const DWORD p = pixels[y * 64 + x] & 0xFFFFFF;
            EXPECT_TRUE(p == 0 || p == once) << x << "," << y << " " << std::hex << p;
            if (std::hypot(x - cx, y - cy) < inner)
            {
                EXPECT_EQ(p, once) << "seam at " << x << "," << y;
            }
        }
}

TEST(Direct3DRaster, GridOfStripsWithSharedCornersCoversEachPixelOnce)
{
    // Rows of strips over an uneven grid: every inner edge is shared by two triangles.
    Rig rig(40, 40);
    const float xs[] = {1.3f, 9.8f, 17.5f, 26.01f, 38.2f};
    const float ys[] = {0.7f, 12.25f, 20.5f, 38.9f};
    // Each row is sheared by 0.3 against the row above it. The lower corners of row r and the
    // upper ones of row r + 1 come from the same expression with the same numbers, so they are
    // equal to the bit. The fill convention promises no gap only for edges that are truly shared.
    for (int r = 0; r + 1 < 4; ++r)
    {
        std::vector<D3DTLVERTEX> strip;
        for (float x : xs)
        {
            strip.push_back(V(x + 0.3f * r, ys[r], 0x80FFFFFF));
            strip.push_back(V(x + 0.3f * (r + 1), ys[r + 1], 0x80FFFFFF));
        }
        ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, strip), D3D_OK);
    }
    const auto pixels = rig.Pixels();
    // Pixel (20, 20) gives the colour of one write. The loops stay inside the grid at its
    // narrowest, where the left edge reaches 2.2 and the right edge starts at 38.2, so every pixel
    // visited must have been covered.
    const DWORD once = pixels[20 * 40 + 20] & 0xFFFFFF;
    for (int y = 2; y < 38; ++y)
        for (int x = 3; x < 37; ++x)
            EXPECT_EQ(pixels[y * 40 + x] & 0xFFFFFF, once) << x << "," << y;
}

TEST(Direct3DRaster, ClipsToTheViewportAndSkipsCornersThatAreNoNumbers)
{
    Rig rig(16, 16);
    D3DVIEWPORT7 vp;
    vp.dwX = 4;
    vp.dwY = 2;
    vp.dwWidth = 6;
    vp.dwHeight = 5;
    rig.device->SetViewport(&vp);
    // The corners lie far beyond the +-8192 pixels that RasterTriangle can take, so this draw
    // depends on clipping first. The triangle holds the whole viewport, which must come out filled
    // exactly: columns 4 to 9 and rows 2 to 6.
    ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLELIST, {V(-1e6f, -1e6f), V(1e6f, -5.0f), V(-5.0f, 1e6f)}),
              D3D_OK);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A corner that is not a number is no error to the caller: the draw returns D3D_OK.
    ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLELIST, {V(nan, 0), V(15, 0), V(0, 15)}), D3D_OK);
    const auto pixels = rig.Pixels();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const bool inside = x >= 4 && x < 10 && y >= 2 && y < 7;
            EXPECT_EQ(pixels[y * 16 + x] & 0xFFFFFF, inside ? 0xFFFFFFu : 0u) << x << "," << y;
        }
}

// The rows that the kernels write against the pixel pipeline: one scene of quads at their size,
// mirrored, turned, enlarged and reduced, point-sampled and filtered on and between texel centres,
// through two mip-map levels, running past the target's and the texture's edges, sent as strips,
// lists and fans, in every state that the kernels draw, inside a viewport smaller than the target
// and under a scissor, must come out the same in every bit of every pixel (the target's top byte,
// which the blend keeps, included) with the kernels and without them.
TEST(Direct3DRaster, RowKernelsDrawWhatThePixelPipelineDraws)
{
    constexpr int kWidth = 120, kHeight = 64;
    Rig rig(kWidth, kHeight);
    const DDPIXELFORMAT argb = Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    // A sprite with see-through margins of different widths on each row, a soft rim, an opaque
    // middle and colours that change from texel to texel.
    constexpr int kSpriteWidth = 16, kSpriteHeight = 12;
    std::vector<DWORD> texels;
    for (int y = 0; y < kSpriteHeight; ++y)
        for (int x = 0; x < kSpriteWidth; ++x)
        {
            // In row 4 the margin is 2: texels 0 and 1 and texels 14 and 15 are clear, texel 2 has
            // alpha 90, texels 4, 8 and 12 have 170 and the others 255. Odd rows lose one texel
            // less on the right, so the two ends differ in width.
            const int margin = 1 + y % 3;
            DWORD alpha = 255;
            if (x < margin || x >= kSpriteWidth - margin + y % 2 || y == 0)
                alpha = 0;
            else if (x == margin || y == kSpriteHeight - 1)
                alpha = 90;
            else if ((x + y) % 4 == 0)
                alpha = 170;
            texels.push_back(alpha << 24 | DWORD(x * 37 % 256) << 16 | DWORD(y * 53 % 256) << 8 |
                             DWORD(x * y % 256));
        }
    IDirectDrawSurface7* sprite = rig.Texture(kSpriteWidth, kSpriteHeight, argb, texels);
    // Three levels of different colours, for the draws between two of them.
    IDirectDrawSurface7* mipped = rig.Texture(8, 8, argb, std::vector<DWORD>(64, 0xC0FF2040), 3);
    DDSCAPS2 caps;
    // The same caps find each next level: a level is attached to the one above it, so level 2 is
    // reached from level 1 and not from the top.
    caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
    IDirectDrawSurface7* level1 = nullptr;
    IDirectDrawSurface7* level2 = nullptr;
    ASSERT_EQ(mipped->GetAttachedSurface(&caps, &level1), DD_OK);
    ASSERT_EQ(level1->GetAttachedSurface(&caps, &level2), DD_OK);
    // The texels differ in colour and in alpha within a level, so a sample taken from the wrong
    // texel shows, as does one from the wrong level.
    Rig::Fill(level1, 4, 4,
              {0xFF00FF00, 0x8000FF80, 0x00000000, 0xFF10E010, 0x40FFFFFF, 0xFF000000, 0xFF00FF00, 0x80808080,
               0xFF00FF00, 0x10FF00FF, 0xFFFFFF00, 0xFF00FF00, 0x00FFFFFF, 0xFF0000FF, 0xFF00FF00,
               0x90909090});
    Rig::Fill(level2, 2, 2, {0xFF0000FF, 0x800000FF, 0xFF2020FF, 0x400000FF});

    struct Piece
    {
        const char* what;
        float x, y, w, h; // the quad's pixels before it is turned about its centre
        float angle;
        float u0, v0, u1, v1; // texture coordinates at its top left and bottom right corners
        bool filtered;
        bool mipMapped;
    };
    const float right = kWidth, bottom = kHeight;
    // The position in this list also decides the primitive type, i % 3 in drawScene. Adding a
    // piece in the middle therefore changes how all the later ones are sent.
    const Piece pieces[] = {
        {"at its size", 3, 2, 16, 12, 0, 0, 0, 1, 1, false, false},
        {"mirrored", 21, 2, 16, 12, 0, 1, 0, 0, 1, false, false},
        {"upside down and mirrored", 39, 2, 16, 12, 0, 1, 1, 0, 0, false, false},
        {"past the left and top", -6, -5, 16, 12, 0, 0, 0, 1, 1, false, false},
        {"past the right and bottom", right - 9, bottom - 7, 16, 12, 0, 0, 0, 1, 1, false, false},
        {"a part enlarged, as a glyph", 57, 3, 7, 11, 0, 0.25f, 0.1f, 0.7f, 0.9f, false, false},
        {"reduced", 66, 3, 11, 8, 0, 0, 0, 1, 1, false, false},
        {"turned", 80, 2, 16, 12, 0.5f, 0, 0, 1, 1, false, false},
        {"filtered on texel centres", 100, 2, 16, 12, 0, 0, 0, 1, 1, true, false},
        {"filtered between texel centres", 3.3f, 20.6f, 16, 12, 0, 0, 0, 1, 1, true, false},
        {"filtered and mirrored", 21.7f, 20.25f, 16, 12, 0, 1, 0, 0, 1, true, false},
        {"filtered and turned", 40, 21, 16, 12, 0.3f, 0, 0, 1, 1, true, false},
        {"filtered and enlarged", 58.4f, 19.5f, 30, 21, 0, 0, 0, 1, 1, true, false},
        {"filtered past the texture's edges", 90.5f, 20.5f, 20, 16, 0, -0.2f, -0.1f, 1.3f, 1.2f, true, false},
        {"filtered past the target's right", right - 6.5f, 40.4f, 16, 12, 0, 0, 0, 1, 1, true, false},
        {"between two levels", 3, 42, 5, 5, 0, 0, 0, 1, 1, true, true},
        {"on one reduced level", 12, 42, 3, 3, 0, 0, 0, 1, 1, false, true},
        {"wide, in chunks", -20.5f, 50.5f, 300, 6, 0, 0, 0, 1, 1, true, false},
    };
    // The strip and the list split a quad along the diagonal from bottom left to top right, the
    // fan along the other one. Rows are thus cut at both kinds of inner edge.
    const D3DPRIMITIVETYPE types[] = {D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLELIST, D3DPT_TRIANGLEFAN};

    struct State
    {
        const char* what;
        DWORD destBlend;
        DWORD colorOp;
        DWORD colour;
        bool textured;
    };
    const State states[] = {
        {"blended", D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, 0xFFFFFFFF, true},
        {"tinted", D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, 0xB0E08040, true},
        {"added", D3DBLEND_ONE, D3DTOP_MODULATE, 0xC0FFFFFF, true},
        {"with the colour added", D3DBLEND_INVSRCALPHA, D3DTOP_ADD, 0xD0302010, true},
        {"with the colour selected", D3DBLEND_INVSRCALPHA, D3DTOP_SELECTARG1, 0xA04080F0, true},
        {"untextured", D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, 0x80FF8000, false},
    };
    // The second scissor has inclusive bounds: columns 9 to 70 and rows 5 to 47, which is 62 x 43
    // or 2666 pixels. It cuts through several pieces.
    const RasterScissor scissors[] = {RasterScissor(), RasterScissor{9, 5, 70, 47}};

    // A background with every top byte and many colours.
    std::vector<DWORD> background;
    // The colours fit their bytes without a mask just because of the target's size: x x 2 reaches
    // 238 and y x 4 reaches 252. A target wider than 128 or higher than 64 would spill one channel
    // into the next.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            background.push_back(DWORD((x * 7 + y * 3) & 0xFF) << 24 | DWORD(x * 2) << 16 |
                                 DWORD(y * 4) << 8 | DWORD((x ^ y) & 0xFF));
    // The viewport covers columns 2 to 116 and rows 1 to 61. Its margins differ on all four sides,
    // so a mistaken side is not hidden by symmetry.
    D3DVIEWPORT7 viewport;
    viewport.dwX = 2;
    viewport.dwY = 1;
    viewport.dwWidth = kWidth - 5;
    viewport.dwHeight = kHeight - 3;
    ASSERT_EQ(rig.device->SetViewport(&viewport), D3D_OK);

    auto drawScene = [&](const State& state) {
        // The scene is closed while the background is written into the target and opened again
        // after it. Each picture thus starts from the same pixels, whatever the run before it
        // drew.
        rig.device->EndScene();
        Rig::Fill(rig.target, kWidth, kHeight, background);
        rig.device->BeginScene();
        rig.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, state.destBlend);
        rig.device->SetTextureStageState(0, D3DTSS_COLOROP, state.colorOp);
        // The states stay on the device from one scene to the next, so the first argument is set
        // both ways here. Without this the texture would stay deselected for a scene that follows
        // the selected colour.
        rig.device->SetTextureStageState(0, D3DTSS_COLORARG1,
                                         state.colorOp == D3DTOP_SELECTARG1 ? D3DTA_DIFFUSE : D3DTA_TEXTURE);
        for (std::size_t i = 0; i < std::size(pieces); ++i)
        {
            const Piece& p = pieces[i];
            rig.device->SetTexture(0, !state.textured ? nullptr : p.mipMapped ? mipped : sprite);
            const DWORD filter = p.filtered ? D3DTFG_LINEAR : D3DTFG_POINT;
            rig.device->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
            rig.device->SetTextureStageState(0, D3DTSS_MINFILTER, p.filtered ? D3DTFN_LINEAR : D3DTFN_POINT);
            rig.device->SetTextureStageState(0, D3DTSS_MIPFILTER, p.mipMapped ? D3DTFP_LINEAR : D3DTFP_NONE);
            // The centre lies in the same half-pixel frame as Quad. The first piece has x = 3 and
            // w = 16, so cx is 10.5 and its sides are at 2.5 and 18.5, covering pixels 3 to 18.
            // Turning about that centre keeps the size.
            const float cx = p.x - 0.5f + p.w / 2, cy = p.y - 0.5f + p.h / 2;
            const float c = std::cos(p.angle), s = std::sin(p.angle);
            auto corner = [&](float dx, float dy, float u, float v) {
                const float hx = dx * p.w / 2, hy = dy * p.h / 2;
                return V(cx + hx * c - hy * s, cy + hx * s + hy * c, state.colour, u, v);
            };
            const D3DTLVERTEX tl = corner(-1, -1, p.u0, p.v0), tr = corner(1, -1, p.u1, p.v0),
                              bl = corner(-1, 1, p.u0, p.v1), br = corner(1, 1, p.u1, p.v1);
            const D3DPRIMITIVETYPE type = types[i % std::size(types)];
            // The corners go out in the order that each type needs for two triangles covering the
            // quad: four for the strip and the fan, six for the list, which repeats the two on its
            // diagonal.
            const std::vector<D3DTLVERTEX> quad = type == D3DPT_TRIANGLESTRIP ? std::vector{tl, bl, tr, br}
                                                  : type == D3DPT_TRIANGLELIST
                                                      ? std::vector{tl, bl, tr, tr, bl, br}
                                                      : std::vector{tl, bl, br, tr};
            EXPECT_EQ(Draw(rig.device, type, quad), D3D_OK) << p.what;
        }
        return rig.Pixels();
    };

    for (const State& state : states)
        for (const RasterScissor& scissor : scissors)
        {
            // The scissor stays in force for both pictures and through the reading of the pixels.
            // The two runs thus differ in the kernel switch and in nothing else.
            const ScopedRasterScissor scoped(scissor);
            UseTriangleRowKernels(false);
            const std::vector<DWORD> pixelPipeline = drawScene(state);
            UseTriangleRowKernels(true);
            const std::vector<DWORD> kernels = drawScene(state);
            const std::string what = std::string(state.what) + (scissor.left > -kRasterLimit ? ", cut" : "");
            int differing = 0, drawn = 0;
            for (int i = 0; i < kWidth * kHeight; ++i)
            {
                // The count goes up for each differing pixel, but messages stop after five, so a
                // broken kernel does not flood the output. The order of the conditions matters:
                // the counter is raised only when the pixels differ.
                if (kernels[i] != pixelPipeline[i] && ++differing <= 5)
                    ADD_FAILURE() << what << ": pixel (" << i % kWidth << ", " << i / kWidth << ") "
                                  << std::hex << kernels[i] << " through the kernels, " << pixelPipeline[i]
                                  << " through the pixel pipeline";
                drawn += pixelPipeline[i] != background[i] ? 1 : 0;
            }
            EXPECT_EQ(differing, 0) << what;
            // Two empty pictures would also be equal, so a fair share of the target must have
            // changed. That is a quarter of the 7680 pixels without the scissor, 1920, and a tenth
            // with it, 768 of the 2666 it leaves open.
            EXPECT_GT(drawn, kWidth * kHeight / (scissor.left > -kRasterLimit ? 10 : 4))
                << what << ": the scene was drawn";
        }
    // The switch is not part of the rig, so it is left on for the tests that follow.
    UseTriangleRowKernels(true);
    rig.device->SetTexture(0, nullptr);
    level2->Release();
    level1->Release();
    mipped->Release();
    sprite->Release();
}

// The nearest and filtered samples of a span, as every level's kernels find them, against the
// per-pixel samples: textures of many shapes, spans from one pixel to several registers and a
// part, running left and right, up and down, along and across rows, inside the texture and past
// every edge of it.
TEST(Direct3DRaster, SpansTakeTheSamplesThePixelSamplesTake)
{
    std::uint32_t seed = 12345;
    // A small generator with a fixed seed gives the same cases on each run. Its low eight bits are
    // dropped because the low bits of such a generator repeat after few steps. What is left is 24
    // bits, which is why a texel below is put together from two calls.
    auto below = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 400; ++round)
    {
        const int width = 1 + static_cast<int>(below(40));
        const int height = 1 + static_cast<int>(below(20));
        std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height);
        for (std::uint32_t& t : texels)
            t = below(0x1000000) << 8 | below(256);
        const TexelSource source{texels.data(), width, height};
        // A position in 16.16 from three texels before the texture to three past it. For a size of
        // 10 that is a draw from 16 texels' worth of steps, less 3.
        auto around = [&](int size) {
            return static_cast<std::int32_t>(below(static_cast<std::uint32_t>(size + 6) << 16)) - (3 << 16);
        };
        const int n = 1 + static_cast<int>(below(round % 4 == 0 ? 80 : 20));
        // Every second span lies inside the texture, where the filter holds no texel on an edge.
        auto inside = [&](int size) {
            // The filter reads the texel at the position less half a texel and the next one. For a
            // size of 8, positions from 0.5 up to 7.5 give first texels 0 to 6, so the second is
            // at most 7. A size of 1 has no such range and would make the modulus 0, so it takes
            // the wide range instead.
            if (round % 2 == 0 || size < 2)
                return around(size);
            return static_cast<std::int32_t>(0x8000 + below(static_cast<std::uint32_t>(size - 1) << 16));
        };
        const std::int32_t u0 = inside(width), u1 = inside(width), v0 = inside(height);
        const std::int32_t v1 = round % 3 == 0 ? v0 : inside(height);
        // The division drops the fraction towards zero, so the last pixel's position stops at or
        // before the far end and never passes it. A span whose two ends lie inside the texture
        // stays inside. A single pixel has no step, and the test on n keeps the divisor from being
        // 0.
        const std::int32_t du = n > 1 ? (u1 - u0) / (n - 1) : 0;
        const std::int32_t dv = n > 1 ? (v1 - v0) / (n - 1) : 0;
        for (SimdLevel level : {SimdLevel::kScalar, SimdLevel::kSse2, SimdLevel::kAvx2})
        {
            // A null table means that there are no kernels to test at this level, and the level is
            // passed over. The test can therefore pass without having run the wider ones.
            const RasterKernels* kernels = RasterKernelsFor(level);
            if (kernels == nullptr)
                continue;
            struct Kind
            {
                const char* what;
                decltype(RasterKernels::nearestSpan) span;
                std::uint32_t (*sample)(const TexelSource&, std::int64_t, std::int64_t);
            };
            // Each kernel is paired with the per-pixel function that defines its result, so both
            // run through the same checks.
            for (const Kind& kind : {Kind{"nearest", kernels->nearestSpan, SampleNearest},
                                     Kind{"filtered", kernels->filteredSpan, SampleFiltered}})
            {
                // One guard texel past the end, which the span must leave alone.
                std::vector<std::uint32_t> out(static_cast<std::size_t>(n) + 1, 0xDEADBEEF);
                kind.span(out.data(), texels.data(), width, height, u0, du, v0, dv, n);
                // The expected position is found afresh as start + i x step in 64 bits. A kernel
                // that adds up steps across a register must land on exactly these values, with no
                // drift along the span.
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ(out[i], kind.sample(source, std::int64_t(u0) + std::int64_t(i) * du,
                                                  std::int64_t(v0) + std::int64_t(i) * dv))
                        << kind.what << ", level " << static_cast<int>(level) << ", " << width << " x "
                        << height << ", pixel " << i << " of " << n;
                // The guard sits directly behind the n pixels. A kernel that stores a full
                // register for the last part of a span would overwrite it.
                EXPECT_EQ(out[n], 0xDEADBEEFu) << kind.what << ", level " << static_cast<int>(level);
            }
        }
    }
}

// Rows of a picture drawn near its size, slightly turned or scaled, as animals and glyphs are
// drawn: each level's filtered span against the per-pixel sample, on textures as wide as a
// window of texels and wider, with spans that cross a texel row inside a register, run right
// and left, and reach past every edge of the texture.
TEST(Direct3DRaster, TurnedAndScaledSpansTakeThePixelSamples)
{
    struct Case
    {
        const char* what;
        std::int32_t u, du, v, dv;
        int n;
    };
    // Positions and steps are in 16.16. A step of 72000 is about 1.1 texels a pixel, 131000 just
    // under 2 and 140000 a little over 2. A slope of 3000 moves about a twentieth of a row a
    // pixel, so 40 pixels cross nearly two rows.
    constexpr std::int32_t kTexel = 1 << 16;
    // In the fourth case the row used by the filter starts at 3 + 0.4375 and grows by about 0.137
    // a pixel. The fifth step passes 4, so the row changes in the middle of eight pixels and not
    // at their end.
    const Case cases[] = {
        {"a little larger, turned down", 3 * kTexel + 0x1234, 72000, 5 * kTexel + 0x4321, 3000, 40},
        {"a little larger, turned up", 2 * kTexel + 0x8000, 72000, 12 * kTexel + 0x0F00, -4500, 33},
        {"mirrored and turned", 30 * kTexel + 0x2000, -72000, 6 * kTexel + 0x7000, 2000, 29},
        {"crossing a row in each register", 1 * kTexel, 66000, 3 * kTexel + 0xF000, 9000, 24},
        {"reduced, along a row", 0x9000, 110000, 7 * kTexel + 0x8000, 0, 21},
        {"reduced as far as a window reaches", 0x8000, 131000, 2 * kTexel + 0x3000, 1000, 19},
        {"reduced further than a window reaches", 0x8000, 140000, 2 * kTexel + 0x3000, 1000, 17},
        {"from past the left edge", -3 * kTexel, 70000, 4 * kTexel + 0x100, 2500, 20},
        {"to past the right edge", 30 * kTexel + 0x5000, 70000, 9 * kTexel, -2500, 20},
        {"along the top edge", 5 * kTexel, 68000, -0x6000, 1500, 26},
        {"along the bottom edge", 5 * kTexel, 68000, 23 * kTexel + 0x6000, -1500, 26},
        {"a single pixel", 7 * kTexel + 0x8000, 72000, 8 * kTexel, 3000, 1},
        {"less than a register", 7 * kTexel + 0x1000, 72000, 8 * kTexel, -3000, 7},
        {"a register and one", 7 * kTexel + 0x1000, -72000, 8 * kTexel, 3000, 9},
    };
    // The cases are the same for both widths and mean different things to them. A span that starts
    // at texel 30 begins inside the texture of 40 and far past the right edge of the one of 16,
    // and then runs back into it.
    for (int width : {16, 40})
    {
        const int height = 24;
        std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height);
        std::uint32_t seed = 777;
        for (std::uint32_t& t : texels)
        {
            // The whole generator value is used as a texel, alpha included. Neighbours thus differ
            // in all channels, and a wrong neighbour or fraction is likely to show.
            seed = seed * 1664525u + 1013904223u;
            t = seed;
        }
        const TexelSource source{texels.data(), width, height};
        for (const Case& c : cases)
            for (SimdLevel level : {SimdLevel::kScalar, SimdLevel::kSse2, SimdLevel::kAvx2})
            {
                const RasterKernels* kernels = RasterKernelsFor(level);
                if (kernels == nullptr)
                    continue;
                std::vector<std::uint32_t> out(static_cast<std::size_t>(c.n) + 1, 0xDEADBEEF);
                kernels->filteredSpan(out.data(), texels.data(), width, height, c.u, c.du, c.v, c.dv, c.n);
                for (int i = 0; i < c.n; ++i)
                    ASSERT_EQ(out[i], SampleFiltered(source, std::int64_t(c.u) + std::int64_t(i) * c.du,
                                                     std::int64_t(c.v) + std::int64_t(i) * c.dv))
                        << c.what << ", level " << static_cast<int>(level) << ", " << width << " wide, pixel "
                        << i;
                // The guard matters most for the lengths 1, 7 and 9 in the list, which end just
                // off a multiple of eight.
                EXPECT_EQ(out[c.n], 0xDEADBEEFu) << c.what << ", level " << static_cast<int>(level);
            }
    }
}

// A turned or scaled row's samples leave out only pixels whose samples are see-through, and
// give the others as the per-pixel samples, nearest and filtered: a sprite whose rows have clear
// ends of many widths (and clear rows), crossed by rows at many slopes and scales, both ways,
// from past its edges.
TEST(Direct3DRaster, TurnedRowsLeaveOutOnlySeeThroughPixels)
{
    constexpr int kWidth = 30, kHeight = 20;
    std::vector<std::uint32_t> texels;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // The first shown texel moves between 2 and 10 and the last one between 22 and 29 from
            // row to row. Row 3 shows texels 5 to 22, for example, with alpha 60 at both ends and
            // 255 between. Rows 0, 1 and 9 are clear throughout.
            const int left = 2 + (y * 7) % 9, right = kWidth - 1 - (y * 5) % 8;
            const bool shows = y >= 2 && y != 9 && y < kHeight - 1 && x >= left && x <= right;
            const std::uint32_t alpha = !shows ? 0 : x == left || x == right ? 60 : 255;
            // Clear texels keep a colour and have alpha 0. A sample can therefore be see-through
            // without being zero, which is why the check on left-out pixels looks at the alpha
            // alone.
            texels.push_back(alpha << 24 | std::uint32_t(x * 41 + y * 13) % 0x1000000);
        }
    // The last row shows at its ends only, and so reaches both edges.
    texels[static_cast<std::size_t>(kHeight - 1) * kWidth] |= 0xFF000000;
    texels[static_cast<std::size_t>(kHeight) * kWidth - 1] |= 0xFF000000;
    const TexelRowBounds bounds = MakeTexelRowBounds(texels.data(), kWidth, kHeight);
    // The source points to the texels and to the bounds, so both must outlive it. The span tests
    // above build a source without bounds, and for the per-pixel samples the two kinds serve
    // alike.
    const TexelSource source{texels.data(), kWidth, kHeight, &bounds};
    struct Kind
    {
        const char* what;
        TexelRun (*row)(const TexelSource&, std::int64_t, std::int64_t, std::int64_t, std::int64_t, int,
                        TexelRowScratch&);
        std::uint32_t (*sample)(const TexelSource&, std::int64_t, std::int64_t);
    };
    const Kind kinds[] = {{"nearest", NearestTexelRow, SampleNearest},
                          {"filtered", FilteredTexelRow, SampleFiltered}};
    // The steps and the slopes of both signs cross the clear ends in both directions. The step of
    // 0 stays in one column and so walks down or up a single edge, or stays on one texel when the
    // slope is 0 too.
    const std::int64_t steps[] = {72000, -72000, 66000, -60000, 110000, 0};
    const std::int64_t slopes[] = {0, 3000, -4500, 20000, -70000};
    // One scratch serves all the rows. Each run is checked completely before the next call is
    // given the scratch again.
    TexelRowScratch scratch;
    int cut = 0, empty = 0;
    for (const Kind& kind : kinds)
        for (std::int64_t du : steps)
            for (std::int64_t dv : slopes)
                for (int start = -4; start <= kWidth + 2; start += 3)
                    for (int row = -2; row <= kHeight + 1; ++row)
                    {
                        const std::int64_t u = std::int64_t(start) * 65536 + 0x3100;
                        const std::int64_t v = std::int64_t(row) * 65536 + 0x9C00;
                        // The length goes from 5 to 35 and changes with the start and the row.
                        // Both offsets make the sum 0 or more, so the remainder is never negative:
                        // start -4 in row -2 gives 5, start 2 in row 5 gives 5 + 27 = 32.
                        const int n = 5 + (start + 4 + (row + 2) * 3) % 31;
                        const TexelRun run = kind.row(source, u, du, v, dv, n, scratch);
                        cut += n - run.count;
                        empty += run.count == 0 ? 1 : 0;
                        // The run must lie within the row before its samples are indexed. An empty
                        // run is allowed and then leaves each pixel to the see-through check
                        // below.
                        ASSERT_GE(run.first, 0);
                        ASSERT_LE(run.first + run.count, n);
                        for (int i = 0; i < n; ++i)
                        {
                            const std::uint32_t expected = kind.sample(source, u + i * du, v + i * dv);
                            // Samples are indexed by the pixel's place in the whole row and not by
                            // its place in the run, so run.samples[i] is read only for pixels
                            // inside the run.
                            if (i >= run.first && i < run.first + run.count)
                                ASSERT_EQ(run.samples[i], expected)
                                    << kind.what << " at (" << u << ", " << v << ") by (" << du << ", " << dv
                                    << "), pixel " << i << " of " << n;
                            else
                                ASSERT_EQ(expected >> 24, 0u)
                                    << kind.what << " at (" << u << ", " << v << ") by (" << du << ", " << dv
                                    << "): pixel " << i << " of " << n << " shows but was left out";
                        }
                    }
    // The rows were cut, some to nothing.
    EXPECT_GT(cut, 0);
    EXPECT_GT(empty, 0);
}

// ---- Textures ----

TEST(Direct3DTextures, EachFormatSamplesAsItsTexelsSay)
{
    DDPIXELFORMAT p8 = Rgb(8, 0, 0, 0);
    p8.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    struct Case
    {
        const char* name;
        DDPIXELFORMAT format;
        std::vector<DWORD> texels;
        std::vector<DWORD> expected; // over black
    };
    // The quad is drawn over black with source alpha, so the expected colour includes the alpha.
    // Clear white gives 0, and blue with alpha 0x80 gives 0x7F. R5G6B5 has no alpha mask and must
    // count as opaque. Four bits at full value must become 0xFF and not 0xF0.
    const Case cases[] = {
        {"A8R8G8B8",
         Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000),
         {0xFFFF0000, 0xFF00FF00, 0x00FFFFFF, 0x800000FF},
         {0xFF0000, 0x00FF00, 0x000000, 0x00007F}},
        {"A4R4G4B4",
         Rgb(16, 0xF00, 0xF0, 0xF, 0xF000),
         {0xFF00, 0xF0F0, 0x0FFF, 0xF00F},
         {0xFF0000, 0x00FF00, 0, 0x0000FF}},
        {"R5G6B5",
         Rgb(16, 0xF800, 0x7E0, 0x1F),
         {0xF800, 0x07E0, 0x001F, 0xFFFF},
         {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
        {"P8", p8, {0, 1, 2, 3}, {0xFF0000, 0x00FF00, 0x000000, 0x00007F}},
    };
    for (const Case& c : cases)
    {
        Rig rig(4, 4);
        IDirectDrawSurface7* texture = rig.Texture(2, 2, c.format, c.texels);
        if (c.format.dwFlags & DDPF_PALETTEINDEXED8)
        {
            // With DDPCAPS_ALPHA the fourth byte of an entry is its alpha. The four entries repeat
            // the colours of the A8R8G8B8 case, so both give the same four pixels. The other 252
            // are zero and unused.
            PALETTEENTRY entries[256] = {
                {255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 255, 0}, {0, 0, 255, 128}};
            IDirectDrawPalette* palette = nullptr;
            ASSERT_EQ(rig.dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries,
                                            &palette, nullptr),
                      DD_OK);
            ASSERT_EQ(texture->SetPalette(palette), DD_OK);
            // The test gives up its own reference before it draws. From here on the texture's hold
            // on the palette is what keeps it there.
            palette->Release();
        }
        ASSERT_EQ(rig.device->SetTexture(0, texture), D3D_OK);
        // A 2 x 2 quad with a 2 x 2 texture puts each pixel on one texel's centre, so the four
        // pixels are the four texels in the same order.
        ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, Quad(0, 0, 2, 2)), D3D_OK);
        EXPECT_EQ(rig.At(0, 0) & 0xFFFFFF, c.expected[0]) << c.name;
        EXPECT_EQ(rig.At(1, 0) & 0xFFFFFF, c.expected[1]) << c.name;
        EXPECT_EQ(rig.At(0, 1) & 0xFFFFFF, c.expected[2]) << c.name;
        EXPECT_EQ(rig.At(1, 1) & 0xFFFFFF, c.expected[3]) << c.name;
        rig.device->SetTexture(0, nullptr);
        texture->Release();
    }
}

// A texture written after it was drawn is drawn as it is now, where it is read in place
// (A8R8G8B8) and where it is decoded: with the see-through ends of its rows found afresh, so that
// a row that was all see-through and is no more is drawn.
TEST(Direct3DTextures, ATextureWrittenAfterADrawIsDrawnAsItIsNow)
{
    struct Case
    {
        const char* name;
        DDPIXELFORMAT format;
        DWORD clear, red, green;
        DWORD shownRed, shownGreen;
    };
    const Case cases[] = {
        {"A8R8G8B8", Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), 0x00000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000,
         0x00FF00},
        {"A4R4G4B4", Rgb(16, 0xF00, 0xF0, 0xF, 0xF000), 0x0000, 0xFF00, 0xF0F0, 0xFF0000, 0x00FF00},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(4, 2);
        // The top row is clear throughout and the bottom row is red. The first draw makes whatever
        // is kept about the clear ends of the rows, here a row with nothing to draw.
        IDirectDrawSurface7* texture =
            rig.Texture(4, 2, c.format, {c.clear, c.clear, c.clear, c.clear, c.red, c.red, c.red, c.red});
        ASSERT_EQ(rig.device->SetTexture(0, texture), D3D_OK);
        ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, Quad(0, 0, 4, 2)), D3D_OK);
        EXPECT_EQ(rig.At(2, 0) & 0xFFFFFF, 0u);
        EXPECT_EQ(rig.At(2, 1) & 0xFFFFFF, c.shownRed);

        // The texture stays set on the device while it is written. The top row now shows in its
        // middle and is clear at its ends, so bounds kept from the first draw would skip it and
        // leave pixels 1 and 2 black.
        Rig::Fill(texture, 4, 2, {c.clear, c.green, c.green, c.clear, c.green, c.green, c.green, c.green});
        ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, Quad(0, 0, 4, 2)), D3D_OK);
        EXPECT_EQ(rig.At(0, 0) & 0xFFFFFF, 0u);
        EXPECT_EQ(rig.At(1, 0) & 0xFFFFFF, c.shownGreen);
        EXPECT_EQ(rig.At(2, 0) & 0xFFFFFF, c.shownGreen);
        EXPECT_EQ(rig.At(3, 1) & 0xFFFFFF, c.shownGreen);
        rig.device->SetTexture(0, nullptr);
        texture->Release();
    }
}

TEST(Direct3DTextures, LinearFilteringBlendsAndClampStopsAtTheEdge)
{
    Rig rig(8, 1);
    IDirectDrawSurface7* texture =
        rig.Texture(2, 1, Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), {kBlack, 0xFFFFFFFF});
    rig.device->SetTexture(0, texture);
    rig.device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    // Two texels across eight pixels put pixel x at (x + 0.5) / 4 texels. Pixel 0 is at 0.125,
    // before the first texel's centre, and pixel 7 at 1.875, past the second's, so with clamping
    // both give a pure texel. Pixels 2 to 5 lie between the centres and are mixed.
    ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, Quad(0, 0, 8, 1)), D3D_OK);
    const auto pixels = rig.Pixels();
    EXPECT_EQ(pixels[0] & 0xFF, 0u);
    EXPECT_EQ(pixels[7] & 0xFF, 0xFFu);
    for (int x = 1; x < 8; ++x)
        EXPECT_GE(pixels[x] & 0xFF, pixels[x - 1] & 0xFF);
    EXPECT_GT(pixels[4] & 0xFF, 0u);
    rig.device->SetTexture(0, nullptr);
    texture->Release();
}

TEST(Direct3DTextures, MinifiedDrawsTakeTheMipMapLevelTheFilterChooses)
{
    Rig rig(4, 4);
    IDirectDrawSurface7* texture =
        rig.Texture(8, 8, Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), std::vector<DWORD>(64, 0xFFFF0000), 3);
    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
    IDirectDrawSurface7* level1 = nullptr;
    ASSERT_EQ(texture->GetAttachedSurface(&caps, &level1), DD_OK);
    // Each level gets a colour of its own, red, green and then blue, so the colour of a pixel
    // tells which level it came from.
    Rig::Fill(level1, 4, 4, std::vector<DWORD>(16, 0xFF00FF00));
    IDirectDrawSurface7* level2 = nullptr;
    ASSERT_EQ(level1->GetAttachedSurface(&caps, &level2), DD_OK);
    Rig::Fill(level2, 2, 2, std::vector<DWORD>(4, 0xFF0000FF));
    IDirectDrawSurface7* none = nullptr;
    // A texture made with three levels ends at the 2 x 2 one: looking for one more must fail.
    EXPECT_EQ(level2->GetAttachedSurface(&caps, &none), DDERR_NOTFOUND);

    struct Case
    {
        DWORD mipFilter;
        float size; // the 8 x 8 texture drawn this large
        DWORD expected;
    };
    // Drawn at 4 the texture is halved, which is level 1, and drawn at 2 it is quartered, which is
    // level 2. D3DTFP_NONE keeps the top level whatever the size. The linear case uses an exact
    // halving, where no part of a neighbouring level may be mixed in.
    const Case cases[] = {
        {D3DTFP_NONE, 2, 0xFF0000},  {D3DTFP_POINT, 8, 0xFF0000},  {D3DTFP_POINT, 4, 0x00FF00},
        {D3DTFP_POINT, 2, 0x0000FF}, {D3DTFP_LINEAR, 4, 0x00FF00},
    };
    rig.device->SetTexture(0, texture);
    for (const Case& c : cases)
    {
        rig.device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        rig.device->SetTextureStageState(0, D3DTSS_MIPFILTER, c.mipFilter);
        ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, Quad(0, 0, c.size, c.size)), D3D_OK);
        EXPECT_EQ(rig.At(0, 0) & 0xFFFFFF, c.expected) << c.mipFilter << " " << c.size;
    }
    // A draw between two levels, then one without a texture: the second samples no level (it
    // once took the first's two-level choice and read the missing second level's texels).
    rig.device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_LINEAR);
    // Eight texels over three pixels are a reduction of about 2.7, between the 2 of level 1 and
    // the 4 of level 2. That makes the choice one of two levels, which the next draw must not take
    // over.
    ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, Quad(0, 0, 3, 3)), D3D_OK);
    rig.device->SetTexture(0, nullptr);
    rig.device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, Quad(0, 0, 4, 4)), D3D_OK);
    EXPECT_EQ(rig.At(1, 1) & 0xFFFFFF, 0xFFFFFFu & 0xFFFFFF);
    level2->Release();
    level1->Release();
    texture->Release();
}

// ---- The texture stage, blending, tests ----

TEST(Direct3DPipeline, StageOperationsAndBlendFactors)
{
    struct Case
    {
        const char* name;
        DWORD colorOp, arg1, arg2;
        DWORD src, dest;
        DWORD texel, diffuse, background;
        DWORD expected;
    };
    // Some results by hand: modulate gives 0x80 x 0x81 >> 8 = 0x40 for green. Add gives 0x80 +
    // 0xA0, which stops at 0xFF. The complement of 0x00FF10 is 0xFF00EF. Multiplying with the
    // target turns 0x80 on 0x80 into 0x40.
    const Case cases[] = {
        {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DBLEND_ONE, D3DBLEND_ZERO, 0xFFFF8040,
         0xFF808080, kBlack, 0x804020},
        {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DBLEND_ONE, D3DBLEND_ZERO, 0xFF808080, 0xFFA01000,
         kBlack, 0xFF9080},
        {"diffuse only", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DBLEND_ONE, D3DBLEND_ZERO,
         0xFFFFFFFF, 0xFF123456, kBlack, 0x123456},
        {"half alpha", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DBLEND_SRCALPHA,
         D3DBLEND_INVSRCALPHA, 0x80FFFFFF, 0xFFFFFFFF, kBlack, 0x7F7F7F},
        {"additive", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DBLEND_SRCALPHA, D3DBLEND_ONE,
         0xFF404040, 0xFFFFFFFF, 0xFFC0C0F0, 0xFFFFFF},
        {"complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, D3DBLEND_ONE,
         D3DBLEND_ZERO, 0xFF00FF10, 0xFFFFFFFF, kBlack, 0xFF00EF},
        {"multiply with the target", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DBLEND_DESTCOLOR,
         D3DBLEND_ZERO, 0xFF808080, 0xFFFFFFFF, 0xFFFF8000, 0x804000},
    };
    for (const Case& c : cases)
    {
        // A new rig for each case keeps the stage and blend states of one case out of the next.
        // The texture has a single texel, so each pixel gets the same sample and any of them can
        // be checked.
        Rig rig(4, 4);
        rig.device->Clear(0, nullptr, D3DCLEAR_TARGET, c.background, 1.0f, 0);
        IDirectDrawSurface7* texture =
            rig.Texture(1, 1, Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), {c.texel});
        rig.device->SetTexture(0, texture);
        rig.device->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
        rig.device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
        rig.device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
        rig.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, c.src);
        rig.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, c.dest);
        ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, Quad(0, 0, 4, 4, c.diffuse)), D3D_OK) << c.name;
        EXPECT_EQ(rig.At(2, 2) & 0xFFFFFF, c.expected) << c.name << " " << std::hex << rig.At(2, 2);
        rig.device->SetTexture(0, nullptr);
        texture->Release();
    }
}

TEST(Direct3DPipeline, AlphaTestAndDepthTestDecideWhatIsDrawn)
{
    Rig rig(4, 1);
    rig.device->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1);
    rig.device->SetRenderState(D3DRENDERSTATE_ALPHAREF, 0x80);
    rig.device->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    // With ONE and ZERO a pixel that passes replaces the target, so alpha decides only whether it
    // is drawn. The two quads have alpha 0x7F and 0x80, one below the reference and one equal to
    // it, which tests the limit of GREATEREQUAL itself.
    rig.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    rig.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
    Draw(rig.device, D3DPT_TRIANGLESTRIP, Quad(0, 0, 2, 1, 0x7FFF0000));
    Draw(rig.device, D3DPT_TRIANGLESTRIP, Quad(2, 0, 2, 1, 0x80FF0000));
    // The target keeps no alpha: its fourth byte stays 0.
    EXPECT_EQ(rig.Pixels(), (std::vector<DWORD>{0, 0, 0xFF0000, 0xFF0000}));

    // A depth buffer keeps the nearer of two triangles, whichever is drawn last.
    Rig deep(4, 1);
    DDSURFACEDESC2 desc;
    desc.dwSize = kDDSurfaceDesc2Size;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
    desc.dwWidth = 4;
    desc.dwHeight = 1;
    desc.ddpfPixelFormat.dwSize = kDDPixelFormatSize;
    desc.ddpfPixelFormat.dwFlags = DDPF_ZBUFFER;
    // In DirectDraw's pixel format the depth of a z-buffer shares its storage with the RGB bit
    // count, and the z mask shares it with the green mask. These two lines thus describe 16 bits
    // of depth.
    desc.ddpfPixelFormat.dwRGBBitCount = 16;
    desc.ddpfPixelFormat.dwGBitMask = 0xFFFF;
    IDirectDrawSurface7* z = nullptr;
    ASSERT_EQ(deep.dd->CreateSurface(&desc, &z, nullptr), DD_OK);
    ASSERT_EQ(deep.target->AddAttachedSurface(z), DD_OK);
    deep.device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    // The buffer is cleared to 1, the far end, so that the first triangle passes at each pixel.
    // The colour clear in the rig did not touch it.
    ASSERT_EQ(deep.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    deep.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    deep.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
    auto near = Quad(0, 0, 4, 1, 0xFF00FF00);
    for (auto& v : near)
        v.sz = 0.25f;
    auto far = Quad(0, 0, 4, 1, 0xFFFF0000);
    for (auto& v : far)
        v.sz = 0.75f;
    // The nearer quad goes first. Without the depth test the farther red one, drawn after it,
    // would cover it; with the test, green must stay.
    Draw(deep.device, D3DPT_TRIANGLESTRIP, near);
    Draw(deep.device, D3DPT_TRIANGLESTRIP, far);
    EXPECT_EQ(deep.At(1, 0) & 0xFFFFFF, 0x00FF00u);
    // The test gives up the reference from CreateSurface here. The attachment to the target was a
    // separate step, and the rig releases the target afterwards.
    z->Release();
}

TEST(Direct3DPipeline, LineStripsLightThePixelsUpToTheirLastEnd)
{
    Rig rig(8, 4);
    rig.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    rig.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
    // The short last segment lights the end point itself.
    ASSERT_EQ(Draw(rig.device, D3DPT_LINESTRIP, {V(1, 1), V(5, 1), V(5.5f, 1.5f)}), D3D_OK);
    ASSERT_EQ(Draw(rig.device, D3DPT_LINELIST, {V(1, 3), V(4, 3)}), D3D_OK);
    const auto pixels = rig.Pixels();
    for (int x = 0; x < 8; ++x)
    {
        // The target is 8 wide, so index 8 + x is row 1 and 24 + x is row 3. The other pixels of
        // these rows must stay black, which also catches a line that runs on.
        EXPECT_EQ(pixels[8 + x] & 0xFFFFFF, x >= 1 && x <= 5 ? 0xFFFFFFu : 0u) << x;
        EXPECT_EQ(pixels[24 + x] & 0xFFFFFF, x >= 1 && x < 4 ? 0xFFFFFFu : 0u) << x;
    }
}

TEST(Direct3DPipeline, SixteenBitTargetsArePackedInTheirMasks)
{
    Rig rig(4, 4, Rgb(16, 0xF800, 0x7E0, 0x1F));
    rig.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    EXPECT_EQ(rig.At(3, 3), 0x001Fu);
    Draw(rig.device, D3DPT_TRIANGLESTRIP, Quad(0, 0, 2, 2, 0xFFFF8000));
    // Red 0xFF becomes 0x1F in five bits and green 0x80 becomes 0x20 in six, which packs to
    // 0xFC00. The pixel at (2, 2) lies outside the quad and must still hold the clear's blue.
    EXPECT_EQ(rig.At(1, 1), (0x1Fu << 11) | (0x20u << 5));
    EXPECT_EQ(rig.At(2, 2), 0x001Fu);
}

// ---- Video memory ----

TEST(Direct3DMemory, TexturesTakeVideoMemoryAndAFullAdapterRefusesPlainSurfaces)
{
    Rig rig(4, 4);
    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_VIDEOMEMORY;
    DWORD total = 0, before = 0, after = 0;
    // The free amount is read after the rig has made its target, so the difference is the
    // texture's alone. It must be at least 64 x 64 x 4 = 16384 bytes, and more is allowed.
    ASSERT_EQ(rig.dd->GetAvailableVidMem(&caps, &total, &before), DD_OK);
    EXPECT_EQ(total, kDefaultVideoMemory);
    IDirectDrawSurface7* texture =
        rig.Texture(64, 64, Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), std::vector<DWORD>(64 * 64, 0));
    ASSERT_EQ(rig.dd->GetAvailableVidMem(&caps, &total, &after), DD_OK);
    EXPECT_GE(before - after, 64u * 64 * 4);
    texture->Release();

    // The size is set below what a 64 x 64 surface takes, so its creation must fail with the code
    // for full video memory. No surface comes back, and so none is released. The setting is not
    // part of the rig, which is why it is set again at the end.
    SetVideoMemorySize(1);
    DDSURFACEDESC2 desc;
    desc.dwSize = kDDSurfaceDesc2Size;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
    desc.dwWidth = desc.dwHeight = 64;
    IDirectDrawSurface7* big = nullptr;
    EXPECT_EQ(rig.dd->CreateSurface(&desc, &big, nullptr), DDERR_OUTOFVIDEOMEMORY);
    SetVideoMemorySize(0);
}

// ---- Scenes ----

// Puts the number of band threads back when a test ends.
struct BandThreadsSet
{
    // Tests make this object before their rig, so it is destroyed after it. Draws that are still
    // left when the device goes are then made with the number of threads under test.
    explicit BandThreadsSet(int threads) { Direct3DImpl::SetBandThreads(threads); }
    ~BandThreadsSet() { Direct3DImpl::SetBandThreads(0); }
};

// A busy scene, the same from the same seed: textured quads at 1:1, enlarged, turned and
// minified (with mip-map levels), filtered and not, blended and added, paletted, Gouraud
// triangles, strips, lists and fans, triangles under a scissor, and corners that are no numbers.
void DrawBusyScene(Rig& rig, unsigned seed)
{
    const DDPIXELFORMAT argb = Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    // The scene depends on the seed alone, as all choices come from this one generator. Adding or
    // moving a call to it changes everything drawn after that point, for all thread counts alike.
    std::mt19937 random(seed);
    auto uniform = [&](float from, float to) {
        return std::uniform_real_distribution<float>(from, to)(random);
    };
    // Setting this bit keeps the alpha at 32 or more, so a tint never makes a draw vanish. About a
    // third of the sprite's texels are set fully clear on purpose.
    auto colour = [&] { return static_cast<DWORD>(random()) | 0x20000000; };
    std::vector<DWORD> texels(32 * 32);
    for (DWORD& t : texels)
        t = (random() % 3 == 0) ? 0 : colour();
    IDirectDrawSurface7* sprite = rig.Texture(32, 32, argb, texels);
    IDirectDrawSurface7* mipped = rig.Texture(16, 16, argb, std::vector<DWORD>(256, 0xC0FF2040), 3);
    DDPIXELFORMAT p8 = Rgb(8, 0, 0, 0);
    p8.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    IDirectDrawSurface7* indexed = rig.Texture(4, 4, p8, {0, 1, 2, 3, 1, 2, 3, 0, 2, 3, 0, 1, 3, 0, 1, 2});
    PALETTEENTRY entries[256] = {{255, 0, 0, 255}, {0, 255, 0, 200}, {255, 255, 255, 0}, {0, 0, 255, 128}};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(
        rig.dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries, &palette, nullptr),
        DD_OK);
    ASSERT_EQ(indexed->SetPalette(palette), DD_OK);
    palette->Release();
    // The null at the end makes about a quarter of the draws untextured.
    IDirectDrawSurface7* textures[] = {sprite, mipped, indexed, nullptr};
    const float w = static_cast<float>(rig.width), h = static_cast<float>(rig.height);

    // Enough for the helper threads to start while the scene goes on.
    for (int i = 0; i < 600; ++i)
    {
        IDirectDrawSurface7* texture = textures[random() % 4];
        ASSERT_EQ(rig.device->SetTexture(0, texture), D3D_OK);
        const bool linear = random() % 2 == 0;
        rig.device->SetTextureStageState(0, D3DTSS_MAGFILTER, linear ? D3DTFG_LINEAR : D3DTFG_POINT);
        rig.device->SetTextureStageState(0, D3DTSS_MINFILTER, linear ? D3DTFN_LINEAR : D3DTFN_POINT);
        rig.device->SetTextureStageState(0, D3DTSS_MIPFILTER,
                                         random() % 2 == 0 ? D3DTFP_LINEAR : D3DTFP_POINT);
        rig.device->SetRenderState(D3DRENDERSTATE_DESTBLEND,
                                   random() % 4 == 0 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
        const float x = uniform(-40, w), y = uniform(-40, h);
        const float size = uniform(4, 160);
        std::vector<D3DTLVERTEX> v;
        D3DPRIMITIVETYPE type = D3DPT_TRIANGLESTRIP;
        switch (random() % 5)
        {
        case 0: // at 1:1, on whole pixels
            // The sprite is 32 x 32, so with it the texels fall on the pixels one to one. The
            // other textures are enlarged by the same quad.
            v = Quad(std::floor(x), std::floor(y), 32, 32, random() % 2 == 0 ? 0xFFFFFFFF : colour());
            break;
        case 1: { // turned and scaled
            const float a = uniform(0, 6.3f), c = std::cos(a) * size / 2, s = std::sin(a) * size / 2;
            const DWORD tint = colour();
            // The corners are those of a square with side size, turned by a about (x, y): the top
            // left one, at (-1, -1) halves, lands at (-c + s, -s - c).
            v = {V(x - c + s, y - s - c, tint, 0, 0), V(x - c - s, y - s + c, tint, 0, 1),
                 V(x + c + s, y + s - c, tint, 1, 0), V(x + c - s, y + s + c, tint, 1, 1)};
            break;
        }
        case 2: // Gouraud, as a list of two triangles reaching far
            type = D3DPT_TRIANGLELIST;
            v = {V(x, y, colour(), 0, 0),
                 V(x + size * 2, y + uniform(-20, 20), colour(), 1, 0),
                 V(x + uniform(-30, 30), y + size * 2, colour(), 0, 1),
                 V(x, y, colour(), 0, 0),
                 V(x - size, y + size, colour(), 1, 1),
                 V(x + 3, y + 2, colour(), 0.5f, 1)};
            break;
        case 3: { // a fan, minified
            type = D3DPT_TRIANGLEFAN;
            v = {V(x, y, 0xFFFFFFFF, 0.5f, 0.5f)};
            // The step of 1.047 is about 60 degrees, so the seventh rim point closes the circle.
            // The texture runs four widths from the centre each way, eight across a diameter of
            // two thirds of size, which forces the reduced levels. Past the first width the
            // addressing mode decides what is seen.
            for (int k = 0; k <= 6; ++k)
                v.push_back(V(x + size / 3 * std::cos(k * 1.047f), y + size / 3 * std::sin(k * 1.047f),
                              0xFFFFFFFF, 0.5f + 4 * std::cos(k * 1.047f), 0.5f + 4 * std::sin(k * 1.047f)));
            break;
        }
        default: // enlarged, one corner sometimes no number
            v = Quad(x, y, size, size * 0.7f, colour());
            // Such a draw must still return D3D_OK, as the check after the switch applies to it as
            // to the others.
            if (random() % 8 == 0)
                v[1].sy = std::numeric_limits<float>::quiet_NaN();
            break;
        }
        if (random() % 10 == 0)
        {
            // Drawn again in a part only, as a partial redraw draws it.
            RasterScissor scissor;
            scissor.left = static_cast<int>(x);
            scissor.top = static_cast<int>(y);
            scissor.right = scissor.left + 40;
            scissor.bottom = scissor.top + 25;
            // The scissor is in force only while Draw runs and is gone when the scene ends. A
            // recorded draw must therefore carry the scissor it was made under. The bounds are
            // inclusive, so the part is 41 x 26 pixels.
            const ScopedRasterScissor scoped(scissor);
            ASSERT_EQ(Draw(rig.device, type, v), D3D_OK);
        }
        else
        {
            ASSERT_EQ(Draw(rig.device, type, v), D3D_OK);
        }
    }
    // The scene is still open here, and its draws may not have been made yet. Letting the textures
    // go now also tests that recorded draws keep what they read from.
    rig.device->SetTexture(0, nullptr);
    for (IDirectDrawSurface7* t : {sprite, mipped, indexed})
        t->Release();
}

// A scene drawn in bands on several threads is the scene drawn draw by draw, to the bit, and so
// is the depth buffer's choice between overlapping triangles.
TEST(Direct3DScenes, DrawnInBandsASceneIsTheSceneDrawnOneDrawAfterTheOther)
{
    for (unsigned seed : {1u, 2u, 3u})
    {
        SCOPED_TRACE(seed);
        std::vector<DWORD> pictures[3];
        // One thread gives the picture that the other two must equal. The drawing is the same for
        // all three, and only the number of threads changes.
        const int threads[] = {1, 3, 6};
        for (int k = 0; k < 3; ++k)
        {
            const BandThreadsSet set(threads[k]);
            Rig rig(300, 260);
            rig.device->SetTextureStageState(0, D3DTSS_ADDRESSU,
                                             seed == 2 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
            // The counter runs on through the whole program, so the test looks at its growth and
            // not at its value.
            const unsigned long long sharedBefore = Direct3DImpl::SharedBandRuns();
            // Two scenes, the second over the first: nothing of one is drawn again in the other.
            DrawBusyScene(rig, seed);
            ASSERT_EQ(rig.device->EndScene(), D3D_OK);
            ASSERT_EQ(rig.device->BeginScene(), D3D_OK);
            // The seed differs from the first scene's, and the target is not cleared between them.
            // Draws of the first scene made again in the second would blend twice and show.
            DrawBusyScene(rig, seed + 10);
            ASSERT_EQ(rig.device->EndScene(), D3D_OK);
            pictures[k] = rig.Pixels();
            // With helpers, a part of the scene is drawn while the rest is recorded.
            const unsigned long long shared = Direct3DImpl::SharedBandRuns() - sharedBefore;
            // With helpers at least four shared runs must have happened over the two scenes, so
            // the equality below is not reached by drawing everything on one thread. With one
            // thread there must be none.
            if (threads[k] > 1)
                EXPECT_GE(shared, 4u);
            else
                EXPECT_EQ(shared, 0u);
        }
        // The comparison is made inside EXPECT_TRUE, so a failure reports false and does not print
        // two lists of 78000 pixels.
        EXPECT_TRUE(pictures[0] == pictures[1]);
        EXPECT_TRUE(pictures[0] == pictures[2]);
    }
}

// A scene goes to the helper threads by the pixels its draws can reach: a screen-sized quad does,
// the same quad under a small scissor (a part drawn again) is drawn on the calling thread.
TEST(Direct3DScenes, OnlyScenesReachingManyPixelsWithinTheirScissorsAreDrawnInBands)
{
    const BandThreadsSet set(3);
    struct Case
    {
        const char* name;
        std::optional<RasterScissor> scissor;
        bool banded;
    };
    // The whole target has 560000 pixels. The small part is 90 x 63, or 5670, and the last scissor
    // starts at column 900 of a target 800 wide, so it leaves nothing to reach. All three draw the
    // same quad.
    const Case cases[] = {
        {"whole", std::nullopt, true},
        {"in a small part", RasterScissor{100, 200, 189, 262}, false},
        {"beside the target", RasterScissor{900, 0, 999, 699}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(800, 700);
        const unsigned long long before = Direct3DImpl::SharedBandRuns();
        {
            // Without a scissor in the case the default one is used, which limits nothing. The
            // scope closes before the scene ends, so the decision must go by the scissor at the
            // time of the draw.
            const ScopedRasterScissor scoped(c.scissor.value_or(RasterScissor{}));
            ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, Quad(0, 0, 800, 700, 0xFF336699)), D3D_OK);
        }
        ASSERT_EQ(rig.device->EndScene(), D3D_OK);
        EXPECT_EQ(Direct3DImpl::SharedBandRuns() > before, c.banded);
        // Column 100 is the first inside the scissor and column 99 the last outside, so the pair
        // shows that the edge is exact. The case beside the target has no such pixel to look at.
        if (c.scissor && c.scissor->left < 800)
        {
            const auto pixels = rig.Pixels();
            EXPECT_EQ(pixels[200 * 800 + 100] & 0xFFFFFF, 0x336699u);
            EXPECT_EQ(pixels[200 * 800 + 99] & 0xFFFFFF, 0u);
        }
    }
}

// Whatever reads or writes a surface that recorded draws use, or changes what they read, comes
// after those draws and before the ones that follow it.
TEST(Direct3DScenes, WhatTouchesASurfaceComesBetweenTheDrawsBeforeAndAfterIt)
{
    const DDPIXELFORMAT argb = Rgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    // These are constants of the compilation, so the lambdas below can use them without capturing
    // anything.
    constexpr DWORD kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;
    struct Case
    {
        const char* name;
        // Done between a red quad over the left half and a blue one over the bottom row.
        std::function<void(Rig&, IDirectDrawSurface7* texture)> between;
        // What the four pixels of the top row and the bottom row's first show at the end.
        DWORD topLeft, topRight, bottomLeft;
    };
    // Each step is caught on both sides. Done too early, the red quad would cover its result in
    // the top row; done too late, it would cover the blue quad in the bottom row, or for the
    // texture change the red that was already drawn.
    const Case cases[] = {
        {"the target locked and written",
         [](Rig& rig, IDirectDrawSurface7*) {
             DDSURFACEDESC2 desc;
             desc.dwSize = kDDSurfaceDesc2Size;
             ASSERT_EQ(rig.target->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
             auto* row = static_cast<DWORD*>(desc.lpSurface);
             // The red quad is there when the lock is given.
             EXPECT_EQ(row[0] & 0xFFFFFF, 0xFF0000u);
             row[0] = kGreen;
             row[3] = kGreen;
             rig.target->Unlock(nullptr);
         },
         0x00FF00, 0x00FF00, 0x0000FF},
        {"a blit onto the target",
         [](Rig& rig, IDirectDrawSurface7*) {
             DDSURFACEDESC2 desc;
             desc.dwSize = kDDSurfaceDesc2Size;
             desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
             desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
             desc.dwWidth = 1;
             desc.dwHeight = 2;
             desc.ddpfPixelFormat.dwSize = kDDPixelFormatSize;
             // The format is taken from the target, so the blit copies between equal formats and
             // does not depend on a conversion.
             ASSERT_EQ(rig.target->GetPixelFormat(&desc.ddpfPixelFormat), DD_OK);
             IDirectDrawSurface7* green = nullptr;
             ASSERT_EQ(rig.dd->CreateSurface(&desc, &green, nullptr), DD_OK);
             Rig::Fill(green, 1, 2, {kGreen, kGreen});
             // The rectangle covers the left column in both rows. The top pixel must end green,
             // over the red quad, and the bottom one blue, under the later draw.
             RECT r{0, 0, 1, 2};
             ASSERT_EQ(rig.target->Blt(&r, green, nullptr, DDBLT_WAIT, nullptr), DD_OK);
             green->Release();
         },
         0x00FF00, 0x000000, 0x0000FF},
        {"the texture written",
         [](Rig&, IDirectDrawSurface7* texture) {
             // Here the red must stay: the quad was drawn while the texture's top row was red,
             // even if its pixels are made later. The bottom row is written with the blue it had
             // before.
             Rig::Fill(texture, 2, 2, {kGreen, kGreen, kBlue, kBlue});
         },
         0xFF0000, 0x000000, 0x0000FF},
        {"a clear of the target",
         [](Rig& rig, IDirectDrawSurface7*) { rig.device->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1, 0); },
         0x00FF00, 0x00FF00, 0x0000FF},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(4, 2);
        IDirectDrawSurface7* texture = rig.Texture(2, 2, argb, {kRed, kRed, kBlue, kBlue});
        ASSERT_EQ(rig.device->SetTexture(0, texture), D3D_OK);
        // The red quad takes the texture's top row, the blue one its bottom row.
        auto red = Quad(0, 0, 2, 1);
        // Halving v gives 0 to 0.5, so the one row of pixels samples at 0.25, the middle of the
        // texture's top row. The blue quad's v runs from 0.5 to 1 and samples at 0.75, the middle
        // of the bottom row.
        for (D3DTLVERTEX& v : red)
            v.tv *= 0.5f;
        auto blue = Quad(0, 1, 4, 1);
        for (D3DTLVERTEX& v : blue)
            v.tv = 0.5f + v.tv * 0.5f;
        ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, red), D3D_OK);
        c.between(rig, texture);
        ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, blue), D3D_OK);
        EXPECT_EQ(rig.device->EndScene(), D3D_OK);
        const std::vector<DWORD> pixels = rig.Pixels();
        // The target is 4 wide: index 0 is under the red quad, index 3 is in the top row beside
        // it, and index 4 starts the bottom row under the blue quad.
        EXPECT_EQ(pixels[0] & 0xFFFFFF, c.topLeft);
        EXPECT_EQ(pixels[3] & 0xFFFFFF, c.topRight);
        EXPECT_EQ(pixels[4] & 0xFFFFFF, c.bottomLeft);
        rig.device->SetTexture(0, nullptr);
        texture->Release();
    }
}

// A blit from the target, new palette entries and a device let go each take the draws before
// them, and a texture let go by the program is kept until its draws are made.
TEST(Direct3DScenes, RecordedDrawsAreMadeBeforeTheyAreReadAndOutliveWhatTheyUse)
{
    Rig rig(4, 1);
    DDPIXELFORMAT p8 = Rgb(8, 0, 0, 0);
    p8.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    IDirectDrawSurface7* indexed = rig.Texture(1, 1, p8, {0});
    PALETTEENTRY red[256] = {{255, 0, 0, 255}};
    IDirectDrawPalette* palette = nullptr;
    ASSERT_EQ(rig.dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, red, &palette, nullptr),
              DD_OK);
    ASSERT_EQ(indexed->SetPalette(palette), DD_OK);
    ASSERT_EQ(rig.device->SetTexture(0, indexed), D3D_OK);
    // The draw reads entry 0 while it is red. The scene stays open, so the change of the palette
    // below comes while this draw may still be waiting.
    ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, Quad(0, 0, 1, 1)), D3D_OK);
    // New entries colour only what is drawn after them.
    PALETTEENTRY green = {0, 255, 0, 255};
    // One entry is changed, starting at entry 0. Pixel 0 must stay red and pixel 1 must come out
    // green, although both draws use the same texture and the same index.
    ASSERT_EQ(palette->SetEntries(0, 0, 1, &green), DD_OK);
    ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, Quad(1, 0, 1, 1)), D3D_OK);
    // The texture is let go by all but the device, which still holds it for the draw.
    rig.device->SetTexture(0, nullptr);
    // After these two calls the test has no reference to the texture or the palette left, yet the
    // two pixels are read only further down.
    indexed->Release();
    palette->Release();

    // A copy of the target taken before the scene ends holds the draws.
    DDSURFACEDESC2 desc;
    desc.dwSize = kDDSurfaceDesc2Size;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = 4;
    desc.dwHeight = 1;
    IDirectDrawSurface7* copy = nullptr;
    ASSERT_EQ(rig.dd->CreateSurface(&desc, &copy, nullptr), DD_OK);
    // The target is the source of this blit, and the scene has not been ended. Reading it must
    // bring the two draws into it first, or the copy would hold the black of the clear.
    ASSERT_EQ(copy->Blt(nullptr, rig.target, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    DDSURFACEDESC2 locked;
    locked.dwSize = kDDSurfaceDesc2Size;
    ASSERT_EQ(copy->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    EXPECT_EQ(static_cast<DWORD*>(locked.lpSurface)[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(static_cast<DWORD*>(locked.lpSurface)[1] & 0xFFFFFF, 0x00FF00u);
    copy->Unlock(nullptr);
    copy->Release();

    // A draw left when the device goes is made.
    ASSERT_EQ(Draw(rig.device, D3DPT_TRIANGLESTRIP, Quad(2, 0, 2, 1, 0xFF0000FF)), D3D_OK);
    rig.device->Release();
    // The null keeps the rig's destructor from releasing the device a second time. The target is
    // still held by the rig, so its pixels can be read after the device is gone.
    rig.device = nullptr;
    EXPECT_EQ(rig.At(3, 0) & 0xFFFFFF, 0x0000FFu);
}

} // namespace
