// The Direct3D stand-in's rasteriser: viewport clipping, triangle and line walking, texture
// sampling with mip-map levels, the texture stage, alpha and depth tests and blending.
#include "platform/direct3d/Rasterizer.h"

#include "platform/direct3d/RasterKernels.h"
#include "platform/direct3d/TexelRows.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Platform::Direct3DImpl
{

using DirectDrawImpl::ChannelMask;
using DirectDrawImpl::PaletteObject;
using DirectDrawImpl::SurfaceObject;

namespace
{

// All four channels are 255. As a texel it takes on the diffuse colour when the two are
// multiplied, and as a row colour it leaves the texels as they are, which is how KernelRows uses
// it after colourTexels.
constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFF;
constexpr DWORD D3DZB_TRUE = 1;
// A triangle's three corners, and one more for each of the four viewport sides: cutting a convex
// polygon along a line adds at most one corner.
constexpr int kMaxPolygon = 3 + 4;
// The stride in bytes of the prefetches in KernelRows, sixteen 32-bit pixels. It affects speed
// only, never the pixels drawn.
constexpr std::size_t kCacheLine = 64;

struct Rgba
{
    std::uint32_t a, r, g, b;
};

Rgba Unpack(std::uint32_t p)
{
    return {p >> 24, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
}

std::uint32_t Pack(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Takes a signed value so that a difference below zero reaches the clamp as a negative number. The
// arithmetic has to be done in int before the call, as Operate does with its casts.
std::uint32_t Clamp255(int v)
{
    return static_cast<std::uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The shift rounds down, so 0x00FF8000 gives 255 and -1 gives -1, which the clamp turns into 0.
// The clamp is needed because stepping with a rounded step can carry a channel slightly past 0 or
// 255 near the end of a row.
std::uint32_t ChannelFromFixed(std::int64_t v)
{
    return Clamp255(static_cast<int>(v >> 16));
}

// The order of the operands matters: the new pixel's alpha or depth is value, and the reference
// alpha or stored depth is reference. LESS therefore passes a pixel nearer than the one already
// there.
bool Compare(DWORD func, std::uint32_t value, std::uint32_t reference)
{
    switch (func)
    {
    case D3DCMP_NEVER:
        return false;
    case D3DCMP_LESS:
        return value < reference;
    case D3DCMP_EQUAL:
        return value == reference;
    case D3DCMP_LESSEQUAL:
        return value <= reference;
    case D3DCMP_GREATER:
        return value > reference;
    case D3DCMP_NOTEQUAL:
        return value != reference;
    case D3DCMP_GREATEREQUAL:
        return value >= reference;
    // D3DCMP_ALWAYS comes here, and so does a value that names no comparison: the pixel passes.
    default:
        return true;
    }
}

// Brings a texel index back into 0..size-1 by the addressing mode of its axis. The size must be
// above zero, since wrapping and mirroring divide by it.
int Address(int i, int size, DWORD mode)
{
    if (i >= 0 && i < size)
        return i;
    switch (mode)
    {
    case D3DTADDRESS_WRAP: {
        const int m = i % size;
        // The remainder takes the sign of i in C++, so a negative one is moved up by a whole size:
        // for size 64, index -1 gives -1 and then 63, the last texel.
        return m < 0 ? m + size : m;
    }
    case D3DTADDRESS_MIRROR: {
        const int period = 2 * size;
        int m = i % period;
        if (m < 0)
            m += period;
        // The second half of the period runs backwards. With size 4 the period is 8, and indices
        // 4, 5, 6, 7 give 3, 2, 1, 0; index -1 becomes 7 and so texel 0.
        return m < size ? m : period - 1 - m;
    }
    default: // clamp and border
        return i < 0 ? 0 : size - 1;
    }
}

// Begin refuses a draw whose stage 0 operation is not listed here. The list has to stay in step
// with Operate, whose default would quietly return the first argument. DISABLE has no case there
// because Combine deals with it before calling Operate.
bool SupportedOp(DWORD op)
{
    switch (op)
    {
    case D3DTOP_DISABLE:
    case D3DTOP_SELECTARG1:
    case D3DTOP_SELECTARG2:
    case D3DTOP_MODULATE:
    case D3DTOP_MODULATE2X:
    case D3DTOP_MODULATE4X:
    case D3DTOP_ADD:
    case D3DTOP_ADDSIGNED:
    case D3DTOP_ADDSIGNED2X:
    case D3DTOP_SUBTRACT:
    case D3DTOP_ADDSMOOTH:
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDFACTORALPHA:
    case D3DTOP_BLENDCURRENTALPHA:
        return true;
    default:
        return false;
    }
}

// One channel of a texture operation; the blend ops take their weight in w.
std::uint32_t Operate(DWORD op, std::uint32_t a1, std::uint32_t a2, std::uint32_t w)
{
    switch (op)
    {
    case D3DTOP_SELECTARG1:
        return a1;
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_MODULATE:
        return ModulateChannel(a1, a2);
    case D3DTOP_MODULATE2X:
        return std::min<std::uint32_t>(ModulateChannel(a1, a2) * 2, 255);
    case D3DTOP_MODULATE4X:
        return std::min<std::uint32_t>(ModulateChannel(a1, a2) * 4, 255);
    case D3DTOP_ADD:
        return std::min<std::uint32_t>(a1 + a2, 255);
    case D3DTOP_ADDSIGNED:
        // The value 128 stands for zero, so 200 and 100 give 172. The sum is made signed before
        // 128 is taken off, otherwise a sum under 128 would wrap to a huge unsigned number instead
        // of clamping to 0.
        return Clamp255(static_cast<int>(a1 + a2) - 128);
    case D3DTOP_ADDSIGNED2X:
        return Clamp255((static_cast<int>(a1 + a2) - 128) * 2);
    case D3DTOP_SUBTRACT:
        return Clamp255(static_cast<int>(a1) - static_cast<int>(a2));
    case D3DTOP_ADDSMOOTH:
        return std::min<std::uint32_t>(a1 + a2 - ModulateChannel(a1, a2), 255);
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDFACTORALPHA:
    case D3DTOP_BLENDCURRENTALPHA:
        // The weight w goes to the first argument and the rest of 255 to the second. Combine's
        // weight() picks w from the alpha that the operation names.
        return ModulateChannel(a1, w) + ModulateChannel(a2, 255 - w);
    default:
        return a1;
    }
}

// A blend factor for one channel.
std::uint32_t Factor(DWORD blend, std::uint32_t sc, std::uint32_t dc, std::uint32_t sa, std::uint32_t da,
                     bool alphaChannel)
{
    // Factors run from 0 to 255 and are applied with ModulateChannel, so 255 stands for one. The
    // colour factors use the channel being mixed (sc, dc), the alpha factors the pixel's alphas
    // (sa, da).
    switch (blend)
    {
    case D3DBLEND_ZERO:
        return 0;
    case D3DBLEND_ONE:
        return 255;
    case D3DBLEND_SRCCOLOR:
        return sc;
    case D3DBLEND_INVSRCCOLOR:
        return 255 - sc;
    case D3DBLEND_SRCALPHA:
        return sa;
    case D3DBLEND_INVSRCALPHA:
        return 255 - sa;
    case D3DBLEND_DESTALPHA:
        return da;
    case D3DBLEND_INVDESTALPHA:
        return 255 - da;
    case D3DBLEND_DESTCOLOR:
        return dc;
    case D3DBLEND_INVDESTCOLOR:
        return 255 - dc;
    case D3DBLEND_SRCALPHASAT:
        return alphaChannel ? 255 : std::min(sa, 255 - da);
    default:
        // A blend value without a case of its own counts as full weight, like D3DBLEND_ONE.
        return 255;
    }
}

// Turns interpolated float channels back into one packed colour, rounding to the nearest value
// instead of cutting off, so 127.6 becomes 128. The alpha comes first, as in Pack.
std::uint32_t PackedColor(float a, float r, float g, float b)
{
    // The channels lie within 0..255 (corners' bytes and their mixes along clipped edges), where
    // RoundToInt64 rounds as std::lround does, without the library call.
    auto c = [](float v) { return Clamp255(static_cast<int>(RoundToInt64(v))); };
    return Pack(c(a), c(r), c(g), c(b));
}

} // namespace

void SetDefaultStates(PipelineState& state)
{
    // Everything is cleared first, so a state not named below is off: alpha blending, the alpha
    // test and specular all start at 0.
    std::fill(std::begin(state.renderStates), std::end(state.renderStates), 0u);
    DWORD* rs = state.renderStates;
    rs[D3DRENDERSTATE_ZENABLE] = 0;
    rs[D3DRENDERSTATE_FILLMODE] = 3; // solid
    rs[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRENDERSTATE_ZWRITEENABLE] = 1;
    rs[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    rs[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRENDERSTATE_TEXTUREFACTOR] = kOpaqueWhite;
    rs[D3DRENDERSTATE_LIGHTING] = 1;
    for (DWORD stage = 0; stage < kD3DMaxTextureStages; ++stage)
    {
        DWORD* ts = state.stageStates[stage];
        std::fill(ts, ts + kD3DTextureStageStateCount, 0u);
        // Only stage 0 starts switched on. Begin returns an error when stage 1 is on as well, so
        // later stages must default to DISABLE for a plain draw to be accepted.
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        // By default the alpha is the texture's alone. ChooseRowKernel asks for a modulated alpha,
        // so a draw in the default states goes through the pixel loop.
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        ts[D3DTSS_ADDRESS] = D3DTADDRESS_WRAP;
        ts[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        ts[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        ts[D3DTSS_MAGFILTER] = D3DTFG_POINT;
        ts[D3DTSS_MINFILTER] = D3DTFN_POINT;
        ts[D3DTSS_MIPFILTER] = D3DTFP_NONE;
    }
}

// ---- Set-up ----

HRESULT Rasterizer::Begin(const PipelineState& state, SurfaceObject* texture)
{
    // Only the address is kept. Triangle, Line and Point read the states, the target and the depth
    // surface through it, so the state must outlive the draw and its target must not be null. A
    // failed Begin leaves the other members as an earlier draw set them, so nothing may be drawn
    // after one.
    mState = &state;
    const DWORD* ts = mState->stageStates[0];
    if (!SupportedOp(ts[D3DTSS_COLOROP]) || !SupportedOp(ts[D3DTSS_ALPHAOP]))
        return D3DERR_UNSUPPORTEDCOLOROPERATION;
    // Only one stage is drawn: a second one that is switched on cannot be honoured.
    if (ts[D3DTSS_COLOROP] != D3DTOP_DISABLE && mState->stageStates[1][D3DTSS_COLOROP] != D3DTOP_DISABLE)
        return D3DERR_TOOMANYOPERATIONS;
    const D3DVIEWPORT7& vp = mState->viewport;
    SurfaceObject* target = mState->target;
    // The four bounds are the viewport cut to the target, and all are inclusive. With dwX 600 and
    // dwWidth 100 on a target 640 wide, the columns are 600..639. An empty viewport gives a right
    // bound below the left one, which Triangle, Line and Point all turn into drawing nothing.
    mLeft = static_cast<int>(std::min<DWORD>(vp.dwX, static_cast<DWORD>(target->Width())));
    mTop = static_cast<int>(std::min<DWORD>(vp.dwY, static_cast<DWORD>(target->Height())));
    // The sum is made in 64 bits because a viewport reaching to the end of the DWORD range would
    // wrap in 32 and give a bound left of its own start.
    mRight = static_cast<int>(std::min<std::uint64_t>(std::uint64_t(vp.dwX) + vp.dwWidth,
                                                      static_cast<std::uint64_t>(target->Width()))) -
             1;
    mBottom = static_cast<int>(std::min<std::uint64_t>(std::uint64_t(vp.dwY) + vp.dwHeight,
                                                       static_cast<std::uint64_t>(target->Height()))) -
              1;

    mLevels.clear();
    // The mip-map choice of an earlier textured draw does not carry over to this one.
    mLevelA = mLevelB = 0;
    mTwoLevels = false;
    mLevelWeight = 0;
    // A switched-off stage ignores a texture that was passed in; the pixels then take the diffuse
    // colour.
    mTextured = texture != nullptr && ts[D3DTSS_COLOROP] != D3DTOP_DISABLE;
    if (mTextured)
    {
        for (SurfaceObject* level = texture; level != nullptr; level = level->NextMipLevel())
        {
            // Decode hands back either the surface's own pixels or its cached copy, and the level
            // keeps that pointer and the address of the bounds. The surfaces must therefore stay
            // alive and unchanged until the draw is done.
            const std::uint32_t* texels = Decode(level);
            mLevels.push_back(Level{texels, level->Width(), level->Height(), &level->decodedBounds});
        }
        // A top level without pixels turns texturing off, because its size is later used as a
        // scale and its texels are read without further checks.
        mTextured = !mLevels.empty() && mLevels[0].width > 0 && mLevels[0].height > 0;
    }
    mAddressU = ts[D3DTSS_ADDRESSU];
    mAddressV = ts[D3DTSS_ADDRESSV];
    // This comes last because the choice reads mTextured and the address modes set just above, as
    // well as the target.
    mRowKernel = ChooseRowKernel();
    return D3D_OK;
}

// Decides once per draw whether single-colour rows can go to a kernel. Null means the pixel loop.
// The method also sets mColourOp, the step KernelRows runs before the blend, and that is
// meaningful only when a kernel is returned. FillTriangle still drops the kernel for a triangle
// whose colours vary.
Rasterizer::RowKernel Rasterizer::ChooseRowKernel()
{
    // The program's usual state: texture times diffuse in both colour and alpha, one texture with
    // clamped addressing, no specular, no alpha or depth test, the alpha or the additive blend,
    // onto an 8-8-8 target. The kernels compute what ShadeSpan computes in it.
    const DWORD* rs = mState->renderStates;
    const DWORD* ts = mState->stageStates[0];
    const DirectDrawImpl::PixelLayout& layout = mState->target->Layout();
    const bool plainTarget = layout.BytesPerPixel() == 4 && layout.redMask == 0xFF0000 &&
                             layout.greenMask == 0xFF00 && layout.blueMask == 0xFF;
    // At stage 0 the current colour is the diffuse one.
    auto diffuse = [](DWORD arg) { return arg == D3DTA_CURRENT || arg == D3DTA_DIFFUSE; };
    const bool alphaModulated = ts[D3DTSS_ALPHAOP] == D3DTOP_MODULATE && ts[D3DTSS_ALPHAARG1] == D3DTA_TEXTURE &&
                                diffuse(ts[D3DTSS_ALPHAARG2]);
    const DWORD colorOp = ts[D3DTSS_COLOROP];
    const bool textureAndDiffuse = ts[D3DTSS_COLORARG1] == D3DTA_TEXTURE && diffuse(ts[D3DTSS_COLORARG2]);
    // Reset for each draw, since an earlier one may have left an operation here. Null together
    // with a kernel means plain modulation.
    mColourOp = nullptr;
    bool colourKnown = false;
    if (colorOp == D3DTOP_MODULATE && textureAndDiffuse)
    {
        // No separate colour step is needed: the blend kernels multiply each texel by the row's
        // colour themselves.
        colourKnown = true;
    }
    else if (colorOp == D3DTOP_ADD && textureAndDiffuse)
    {
        // Static because mColourOp keeps its address after this method returns.
        static constexpr TexelColourOp kAdd = TexelColourOp::kAdd;
        mColourOp = &kAdd;
        colourKnown = true;
    }
    else if (colorOp == D3DTOP_SELECTARG1 && diffuse(ts[D3DTSS_COLORARG1]))
    {
        // The texture then supplies only its alpha, and the diffuse colour replaces its colour
        // channels.
        static constexpr TexelColourOp kReplace = TexelColourOp::kReplace;
        mColourOp = &kReplace;
        colourKnown = true;
    }
    // The span kernels hold positions outside the texture on its edge texels, so wrapped or
    // mirrored textures must stay with the pixel loop. Without a texture the modes do not matter,
    // which is why the test below asks for mTextured too.
    const bool clamped = mAddressU == D3DTADDRESS_CLAMP && mAddressV == D3DTADDRESS_CLAMP;
    const bool depthTest = mState->depth != nullptr && rs[D3DRENDERSTATE_ZENABLE] == D3DZB_TRUE;
    // A kernel receives target pixels, texels, a count and one colour. Specular, the alpha test
    // and the depth test need values or decisions it has no place for, so any one of them rules it
    // out.
    if (!TriangleRowKernelsInUse() || !plainTarget || !alphaModulated || !colourKnown || (mTextured && !clamped) || rs[D3DRENDERSTATE_SPECULARENABLE] != 0 ||
        rs[D3DRENDERSTATE_ALPHATESTENABLE] != 0 || depthTest || rs[D3DRENDERSTATE_ALPHABLENDENABLE] == 0 ||
        rs[D3DRENDERSTATE_SRCBLEND] != D3DBLEND_SRCALPHA)
        return nullptr;
    // deviceBlend is the row form of DeviceBlendPixel. BlendSpan uses that same function, so both
    // paths round alike.
    if (rs[D3DRENDERSTATE_DESTBLEND] == D3DBLEND_INVSRCALPHA)
        return Raster().deviceBlend;
    if (rs[D3DRENDERSTATE_DESTBLEND] == D3DBLEND_ONE)
        return Raster().triangleAdd;
    return nullptr;
}

// Gives a level's pixels as 32-bit texels with alpha in the top byte, then red, green and blue.
// The result is cached in the surface along with its row bounds, keyed by the versions of the
// pixels and the palette, so an unchanged texture costs nothing on later draws. The pointer may
// lead into the surface itself.
const std::uint32_t* Rasterizer::Decode(SurfaceObject* level)
{
    const DirectDrawImpl::PixelLayout& layout = level->Layout();
    const int width = level->Width();
    const int height = level->Height();
    const int bytes = std::max(layout.BytesPerPixel(), 1);
    const bool hasAlpha = (layout.flags & DDPF_ALPHAPIXELS) != 0;
    // Such pixels already have the texels' form and need no conversion. A surface without alpha
    // does not qualify even with the same colour masks, because its top byte must read as 255.
    const bool plain = bytes == 4 && hasAlpha && layout.alphaMask == 0xFF000000 &&
                       layout.redMask == 0xFF0000 && layout.greenMask == 0xFF00 && layout.blueMask == 0xFF;
    // Pixels in the texels' own form, row after row, are read where they are.
    const bool inPlace = plain && level->Pitch() == 4 * width &&
                         reinterpret_cast<std::uintptr_t>(level->Pixels()) % alignof(std::uint32_t) == 0;
    const auto* own = reinterpret_cast<const std::uint32_t*>(level->Pixels());

    const PaletteObject* palette = level->Palette();
    // One is added so that a palette at version 0 differs from having no palette, which is 0.
    // Attaching a palette thus makes the cached texels stale.
    const unsigned paletteVersion = palette != nullptr ? palette->Version() + 1 : 0;
    // Both versions must match: an indexed texture changes its look when only the palette is
    // edited. In place the surface's own pixels are returned, as the cache vector was emptied for
    // them.
    if (level->decodedValid && level->decodedVersion == level->Version() &&
        level->decodedPaletteVersion == paletteVersion)
        return inPlace ? own : level->decodedTexels.data();

    std::vector<std::uint32_t>& out = level->decodedTexels;
    if (inPlace)
    {
        // Swapping with a temporary gives the memory back, where clear() would keep the capacity
        // of a copy no longer needed.
        std::vector<std::uint32_t>().swap(out);
        // The bounds depend on the pixels even when nothing is copied, so they are found again for
        // each new version.
        level->decodedBounds = MakeTexelRowBounds(own, width, height);
        level->decodedValid = true;
        level->decodedVersion = level->Version();
        level->decodedPaletteVersion = paletteVersion;
        return own;
    }
    out.assign(static_cast<std::size_t>(width) * height, 0);
    std::uint32_t table[256] = {};
    if (palette != nullptr)
    {
        const PALETTEENTRY* e = palette->Entries();
        // All 256 entries are read, whatever indices the pixels use. The flags byte of an entry
        // serves as its alpha.
        for (int i = 0; i < 256; ++i)
            table[i] = Pack(e[i].peFlags, e[i].peRed, e[i].peGreen, e[i].peBlue);
    }
    const ChannelMask red(layout.redMask), green(layout.greenMask), blue(layout.blueMask);
    const ChannelMask alpha(hasAlpha ? layout.alphaMask : 0);
    for (int y = 0; y < height; ++y)
    {
        const std::uint8_t* row = level->Pixels() + static_cast<std::size_t>(y) * level->Pitch();
        std::uint32_t* to = out.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x)
        {
            DWORD v = 0;
            // Pixels are put together lowest byte first, so the bytes 0x34, 0x12 of a 16-bit pixel
            // give 0x1234. The channel masks and the palette index are then applied to that value.
            for (int i = 0; i < bytes; ++i)
                v |= static_cast<DWORD>(row[x * bytes + i]) << (8 * i);
            if (plain)
                to[x] = v;
            else if (layout.flags & DDPF_PALETTEINDEXED8)
                to[x] = table[v & 0xFF];
            else
                to[x] = Pack(hasAlpha ? alpha.Widen(v) : 255, red.Widen(v), green.Widen(v), blue.Widen(v));
        }
    }
    // The bounds are taken from the decoded texels, not the raw pixels, because they belong to
    // what the samplers will read. The versions are stored only once texels and bounds are both in
    // place.
    level->decodedBounds = MakeTexelRowBounds(out.data(), width, height);
    level->decodedValid = true;
    level->decodedVersion = level->Version();
    level->decodedPaletteVersion = paletteVersion;
    return out.data();
}

// ---- Clipping ----

Rasterizer::Vertex Rasterizer::ToVertex(const D3DTLVERTEX& v)
{
    // The channels become separate floats so that clipping and the planes can interpolate them one
    // by one. The vertex's rhw is not carried along: everything, texture positions included,
    // changes linearly across the screen.
    const Rgba d = Unpack(v.color);
    const Rgba s = Unpack(v.specular);
    return Vertex{v.sx,
                  v.sy,
                  v.sz,
                  static_cast<float>(d.a),
                  static_cast<float>(d.r),
                  static_cast<float>(d.g),
                  static_cast<float>(d.b),
                  static_cast<float>(s.a),
                  static_cast<float>(s.r),
                  static_cast<float>(s.g),
                  static_cast<float>(s.b),
                  v.tu,
                  v.tv};
}

Rasterizer::Vertex Rasterizer::Lerp(const Vertex& a, const Vertex& b, float t)
{
    // Clipped corners and the pixels of a line get their values from this list, so a field added
    // to Vertex has to be added here as well. The assertion below checks the count: x and y plus
    // kAttributes others.
    static constexpr float Vertex::*kFields[] = {
        &Vertex::x,  &Vertex::y,  &Vertex::z,  &Vertex::da, &Vertex::dr, &Vertex::dg, &Vertex::db,
        &Vertex::sa, &Vertex::sr, &Vertex::sg, &Vertex::sb, &Vertex::u,  &Vertex::v};
    static_assert(std::size(kFields) == 2 + kAttributes);
    Vertex out;
    for (float Vertex::*field : kFields)
        out.*field = a.*field + t * (b.*field - a.*field);
    return out;
}

// Cuts a convex polygon against the four sides in turn, in place, and returns the new corner
// count, or 0 when nothing with an area can be left. The array must have room for the corners the
// cuts add, not just for the count passed in.
int Rasterizer::ClipToViewport(Vertex* polygon, int count) const
{
    // Half a pixel outside the outermost centres: no centre lies on an edge made here.
    const float limits[4] = {static_cast<float>(mLeft) - 0.5f, static_cast<float>(mRight) + 0.5f,
                             static_cast<float>(mTop) - 0.5f, static_cast<float>(mBottom) + 0.5f};
    // A polygon inside every limit comes through each side as it is.
    bool inside = true;
    for (int i = 0; i < count; ++i)
        inside = inside && !(polygon[i].x < limits[0]) && !(polygon[i].x > limits[1]) &&
                 !(polygon[i].y < limits[2]) && !(polygon[i].y > limits[3]);
    // This is the common case; it skips the copying and leaves the corners bit for bit as they
    // came.
    if (inside)
        return count >= 3 ? count : 0;
    Vertex scratch[kMaxPolygon + 1];
    for (int side = 0; side < 4 && count >= 3; ++side)
    {
        // The sides follow the order of limits: 0 left, 1 right, 2 top, 3 bottom. The first two
        // test x, and the odd ones are upper limits.
        const bool isX = side < 2;
        const bool isMax = side % 2 == 1;
        const float limit = limits[side];
        auto outside = [&](const Vertex& v) {
            const float c = isX ? v.x : v.y;
            return isMax ? c > limit : c < limit;
        };
        int n = 0;
        for (int i = 0; i < count && n < kMaxPolygon; ++i)
        {
            const Vertex& v = polygon[i];
            const Vertex& next = polygon[(i + 1) % count];
            const bool vOut = outside(v);
            const bool nextOut = outside(next);
            // A kept corner is written before the crossing on the edge that leaves it, so the
            // corners stay in order around the polygon. The fan in Triangle relies on that.
            if (!vOut)
                scratch[n++] = v;
            if (vOut != nextOut && n < kMaxPolygon)
            {
                // The edge is always cut from its outside end to its inside one. Two triangles
                // sharing an edge walk it in opposite directions, and this way both compute the
                // same crossing and leave no gap or overlap there.
                const Vertex& from = vOut ? v : next;
                const Vertex& to = vOut ? next : v;
                const float a = isX ? from.x : from.y;
                const float b = isX ? to.x : to.y;
                // The ends lie on different sides of the limit, so b - a is never zero. For the
                // limit -0.5 and an edge from x = -10.5 to 9.5, t is 10 / 20 = 0.5.
                scratch[n++] = Lerp(from, to, (limit - a) / (b - a));
            }
        }
        // What is left after one side is the input of the next. Once fewer than three corners
        // remain the loop ends.
        std::copy(scratch, scratch + n, polygon);
        count = n;
    }
    return count >= 3 ? count : 0;
}

// ---- Triangles ----

void Rasterizer::Triangle(const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c)
{
    // ClipToViewport and the row loops expect a viewport with at least one pixel.
    if (mLeft > mRight || mTop > mBottom)
        return;
    const D3DTLVERTEX* corners[3] = {&a, &b, &c};
    for (const D3DTLVERTEX* v : corners)
        if (!std::isfinite(v->sx) || !std::isfinite(v->sy))
            return; // a corner that is not a number has no place on the screen
    // Twice the signed area, in double to keep the differences of float positions exact enough for
    // the sign. Since y grows downwards, (0,0), (10,0), (0,10) gives +100 and runs clockwise.
    const double area = (static_cast<double>(b.sx) - a.sx) * (static_cast<double>(c.sy) - a.sy) -
                        (static_cast<double>(b.sy) - a.sy) * (static_cast<double>(c.sx) - a.sx);
    // A positive area runs clockwise on the screen.
    const DWORD cull = mState->renderStates[D3DRENDERSTATE_CULLMODE];
    if ((cull == D3DCULL_CW && area > 0) || (cull == D3DCULL_CCW && area < 0))
        return;
    // Both culling tests are strict and let zero through, so a triangle collapsed to a line is
    // dropped here, whatever the culling mode.
    if (area == 0)
        return;
    // Culling is done on the whole triangle beforehand; the clipped pieces are not tested again.
    // The array is larger than three to hold the corners that clipping adds.
    Vertex polygon[kMaxPolygon + 1] = {ToVertex(a), ToVertex(b), ToVertex(c)};
    const int n = ClipToViewport(polygon, 3);
    // Flat shading takes the colours of the triangle's first vertex.
    const std::uint32_t flatDiffuse = a.color;
    // These come from the original corner because polygon[0] may be a point made by clipping, with
    // mixed colours.
    const std::uint32_t flatSpecular = a.specular;
    // The clipped polygon is convex and drawn as a fan around its first corner: five corners give
    // (0,1,2), (0,2,3) and (0,3,4). With a count of 0 the loop does not run.
    for (int i = 1; i + 1 < n; ++i)
        FillTriangle(polygon[0], polygon[i], polygon[i + 1], flatDiffuse, flatSpecular);
}

// Picks the filter and the mip-map levels for a whole triangle, from how far the texture
// coordinates (0..1 across the texture) move per pixel. It sets mLinear, mLevelA, mLevelB,
// mTwoLevels and mLevelWeight, which Sample, ShadeSpan and KernelRows read. The gradients are
// constant over a triangle, so one choice serves all of its pixels.
void Rasterizer::ChooseLevels(double dudx, double dvdx, double dudy, double dvdy)
{
    const DWORD* ts = mState->stageStates[0];
    mLevelA = mLevelB = 0;
    mTwoLevels = false;
    mLevelWeight = 0;
    // With one level, and one filter for enlarging and reducing, the choice is the same at every
    // level of detail.
    const bool linearUp = ts[D3DTSS_MAGFILTER] == D3DTFG_LINEAR;
    if (mLevels.size() == 1 && linearUp == (ts[D3DTSS_MINFILTER] == D3DTFN_LINEAR))
    {
        mLinear = linearUp;
        return;
    }
    const double w = mLevels[0].width;
    const double h = mLevels[0].height;
    // The number of top-level texels a step of one pixel crosses, along the screen axis where it
    // is larger. A texture 256 wide drawn over 64 pixels moves 1/64 per pixel, which is 4 texels
    // and a level of detail of 2.
    const double rho = std::max(std::hypot(dudx * w, dvdx * h), std::hypot(dudy * w, dvdy * h));
    // A texture that does not change across the triangle has rho 0, whose logarithm is minus
    // infinity; it counts as drawn at full size.
    const double lod = rho > 0 ? std::log2(rho) : 0.0;
    const int last = static_cast<int>(mLevels.size()) - 1;
    // At or above its own size the texture is read from the top level with the enlarging filter.
    if (lod <= 0.0)
    {
        mLinear = linearUp;
        return;
    }
    mLinear = ts[D3DTSS_MINFILTER] == D3DTFN_LINEAR;
    switch (ts[D3DTSS_MIPFILTER])
    {
    case D3DTFP_POINT:
        // The nearest level: 1.4 takes level 1 and 1.6 level 2. Small triangles can ask for more
        // levels than exist, hence the hold at the last.
        mLevelA = mLevelB = std::min(static_cast<int>(std::lround(lod)), last);
        break;
    case D3DTFP_LINEAR: {
        const int base = static_cast<int>(std::floor(lod));
        // From the last level on there is no smaller one to mix with, so it is used alone.
        if (base >= last)
        {
            mLevelA = mLevelB = last;
            break;
        }
        mLevelA = base;
        mLevelB = base + 1;
        // The weight of the smaller level in 256ths: a level of detail of 1.25 mixes levels 1 and
        // 2 with a weight of 64. A weight of 0 means level A alone, and the second level is then
        // not sampled.
        mLevelWeight = static_cast<std::uint32_t>(std::clamp((lod - base) * 256.0, 0.0, 256.0));
        mTwoLevels = mLevelWeight > 0;
        break;
    }
    // Without a mip filter a reduced texture is still read from its top level, with the reducing
    // filter.
    default:
        break;
    }
}

// Reads one texel from level A (which 0) or B. The position is in 16.16 texels of that very level,
// so a caller using both must pass a separately scaled position for each.
std::uint32_t Rasterizer::Sample(int which, std::int64_t u, std::int64_t v) const
{
    const Level& level = mLevels[which == 0 ? mLevelA : mLevelB];
    if (!mLinear)
    {
        const int x = Address(static_cast<int>(u >> 16), level.width, mAddressU);
        const int y = Address(static_cast<int>(v >> 16), level.height, mAddressV);
        return level.texels[static_cast<std::size_t>(y) * level.width + x];
    }
    // Each neighbour goes through Address on its own, so along a wrapped border the mix takes in
    // texels from the opposite edge.
    return BilinearSample(u, v, [&](std::int64_t tx, std::int64_t ty) {
        const int x = Address(static_cast<int>(tx), level.width, mAddressU);
        const int y = Address(static_cast<int>(ty), level.height, mAddressV);
        return level.texels[static_cast<std::size_t>(y) * level.width + x];
    });
}

void Rasterizer::FillTriangle(const Vertex& a, const Vertex& b, const Vertex& c, std::uint32_t flatDiffuse,
                              std::uint32_t flatSpecular)
{
    const Vertex* v[3] = {&a, &b, &c};
    std::int32_t xs[3], ys[3];
    for (int i = 0; i < 3; ++i)
    {
        // Positions become fixed point before Setup, so the edges are walked on integers. Clipping
        // to the viewport beforehand is what keeps the scaled values small enough for 32 bits.
        xs[i] = static_cast<std::int32_t>(RoundToInt64(static_cast<double>(v[i]->x) * kRasterOne));
        ys[i] = static_cast<std::int32_t>(RoundToInt64(static_cast<double>(v[i]->y) * kRasterOne));
    }
    RasterTriangle tri;
    if (!tri.Setup(xs, ys))
        return;
    // The values are given in the same corner order as xs and ys; any other order would tie them
    // to the wrong corners.
    auto plane = [&](float Vertex::*field) { return tri.Plane(a.*field, b.*field, c.*field); };

    // Gouraud shading of three equal colours is flat shading in that colour.
    const bool sameColors = a.da == b.da && a.da == c.da && a.dr == b.dr && a.dr == c.dr && a.dg == b.dg &&
                            a.dg == c.dg && a.db == b.db && a.db == c.db && a.sa == b.sa && a.sa == c.sa &&
                            a.sr == b.sr && a.sr == c.sr && a.sg == b.sg && a.sg == c.sg && a.sb == b.sb &&
                            a.sb == c.sb;
    // Equal colours are tested exactly, on the corners after clipping. One clipped triangle may
    // therefore have some fan pieces drawn by a kernel and others by the pixel loop, so both must
    // give the same pixels.
    const bool gouraud = mState->renderStates[D3DRENDERSTATE_SHADEMODE] != D3DSHADE_FLAT && !sameColors;
    if (sameColors && mState->renderStates[D3DRENDERSTATE_SHADEMODE] != D3DSHADE_FLAT)
    {
        // Under Gouraud shading the colour is taken from this piece's corners, not from the first
        // vertex of the whole triangle that was passed in for flat shading.
        flatDiffuse = PackedColor(a.da, a.dr, a.dg, a.db);
        flatSpecular = PackedColor(a.sa, a.sr, a.sg, a.sb);
    }
    RasterPlane diffuse[4], specular[4];
    if (gouraud)
    {
        diffuse[0] = plane(&Vertex::da);
        diffuse[1] = plane(&Vertex::dr);
        diffuse[2] = plane(&Vertex::dg);
        diffuse[3] = plane(&Vertex::db);
        specular[0] = plane(&Vertex::sa);
        specular[1] = plane(&Vertex::sr);
        specular[2] = plane(&Vertex::sg);
        specular[3] = plane(&Vertex::sb);
    }
    const D3DVIEWPORT7& vp = mState->viewport;
    const bool depth = mState->depth != nullptr && mState->renderStates[D3DRENDERSTATE_ZENABLE] == D3DZB_TRUE;
    RasterPlane zPlane;
    if (depth)
        zPlane = plane(&Vertex::z);
    RasterPlane uPlane, vPlane;
    double levelScaleU[2] = {0, 0}, levelScaleV[2] = {0, 0};
    if (mTextured)
    {
        uPlane = plane(&Vertex::u);
        vPlane = plane(&Vertex::v);
        // This must come before the scales below, which depend on the levels it picks.
        ChooseLevels(uPlane.dx, vPlane.dx, uPlane.dy, vPlane.dy);
        // Turns a coordinate of 0..1 into fixed-point texels of the chosen level: 0.5 on a level
        // 256 wide is texel position 128. Level B gets its own scale because its size differs.
        levelScaleU[0] = mLevels[mLevelA].width * static_cast<double>(kRasterOne);
        levelScaleV[0] = mLevels[mLevelA].height * static_cast<double>(kRasterOne);
        levelScaleU[1] = mLevels[mLevelB].width * static_cast<double>(kRasterOne);
        levelScaleV[1] = mLevels[mLevelB].height * static_cast<double>(kRasterOne);
    }
    const int levelsUsed = mTwoLevels ? 2 : 1;

    // In the program's usual state a triangle in one colour has its rows written by a kernel,
    // from the texels the pixel loop would sample (white without a texture); two mip-map levels
    // are each sampled and mixed by the level weight, as the pixel loop mixes them.
    const RowKernel rowKernel = !gouraud ? mRowKernel : nullptr;
    static const std::uint32_t kWhiteTexel = kOpaqueWhite;
    RowSampler samplers[2];
    // Without a texture a row reads a single white texel. Modulating white by a channel m gives
    // (255 x (m + 1)) >> 8, which is exactly m, so the kernel blends the plain colour.
    samplers[0].texels = TexelSource{&kWhiteTexel, 1, 1};
    if (rowKernel != nullptr && mTextured)
    {
        for (int l = 0; l < levelsUsed; ++l)
        {
            const Level& level = mLevels[l == 0 ? mLevelA : mLevelB];
            RowSampler& s = samplers[l];
            // Apart, each level's run would cover pixels of its own: both give every pixel.
            s.texels = TexelSource{level.texels, level.width, level.height, mTwoLevels ? nullptr : level.bounds};
            s.u = uPlane;
            s.v = vPlane;
            s.scaleU = levelScaleU[l];
            s.scaleV = levelScaleV[l];
            // The steps along a row are the same on every row.
            s.stepU = RoundToInt64(uPlane.dx * levelScaleU[l]);
            s.stepV = RoundToInt64(vPlane.dx * levelScaleV[l]);
            s.textured = true;
        }
    }
    const bool filtered = mTextured && mLinear;

    const RasterScissor& scissor = CurrentRasterScissor();
    // The first row is the largest of the three tops and the last the smallest of the bottoms, all
    // inclusive. If they do not overlap, top exceeds bottom and no row is walked.
    const int top = std::max({tri.Top(), mTop, scissor.top});
    const int bottom = std::min({tri.Bottom(), mBottom, scissor.bottom});
    if (rowKernel != nullptr)
    {
        KernelRows(tri, top, bottom, samplers, flatDiffuse, filtered);
        return;
    }
    Span span;
    RasterTriangle::Rows rows(tri, top);
    // The walker is moved on in the loop header so that a row left with continue still advances it
    // together with y.
    for (int y = top; y <= bottom; ++y, rows.Next())
    {
        int left = 0, right = 0;
        if (!rows.Span(left, right))
            continue;
        left = std::max(left, mLeft);
        right = std::min(right, mRight);
        // The row is walked in chunks as a whole draw walks it, each starting from the planes'
        // value at its first pixel; a scissor only cuts pixels off a chunk's ends.
        for (int x0 = left; x0 <= right; x0 += kMaxSpan)
        {
            const int chunkEnd = std::min(x0 + kMaxSpan - 1, right);
            const int first = std::max(x0, scissor.left);
            const int last = std::min(chunkEnd, scissor.right);
            if (first > last)
                continue;
            const int skip = first - x0;
            const int count = last - first + 1;
            span.count = count;
            auto stepper = [&](const RasterPlane& p, double scale, std::int64_t& value, std::int64_t& step) {
                step = RoundToInt64(p.dx * scale);
                // The value is worked out at the chunk's first pixel and then stepped over the
                // pixels a scissor cuts off. Evaluating the plane at the first visible pixel
                // instead could round differently, and a scissored draw would not match the same
                // pixels of a full one.
                value = RoundToInt64(p.At(x0, y) * scale) + skip * step;
            };
            if (gouraud)
            {
                // Entries 0 to 3 are the diffuse alpha, red, green and blue, 4 to 7 the specular
                // ones, all in 16.16.
                std::int64_t value[8], step[8];
                for (int k = 0; k < 4; ++k)
                {
                    stepper(diffuse[k], 65536.0, value[k], step[k]);
                    stepper(specular[k], 65536.0, value[4 + k], step[4 + k]);
                }
                for (int i = 0; i < count; ++i)
                {
                    span.diffuse[i] = Pack(ChannelFromFixed(value[0]), ChannelFromFixed(value[1]),
                                           ChannelFromFixed(value[2]), ChannelFromFixed(value[3]));
                    span.specular[i] = Pack(ChannelFromFixed(value[4]), ChannelFromFixed(value[5]),
                                            ChannelFromFixed(value[6]), ChannelFromFixed(value[7]));
                    for (int k = 0; k < 8; ++k)
                        value[k] += step[k];
                }
            }
            else
            {
                std::fill(span.diffuse, span.diffuse + count, flatDiffuse);
                std::fill(span.specular, span.specular + count, flatSpecular);
            }
            if (mTextured)
            {
                for (int l = 0; l < levelsUsed; ++l)
                {
                    std::int64_t u, du, vv, dv;
                    stepper(uPlane, levelScaleU[l], u, du);
                    stepper(vPlane, levelScaleV[l], vv, dv);
                    for (int i = 0; i < count; ++i, u += du, vv += dv)
                    {
                        span.u[l][i] = u;
                        span.v[l][i] = vv;
                    }
                }
            }
            if (depth)
            {
                const double range = static_cast<double>(vp.dvMaxZ) - vp.dvMinZ;
                for (int i = 0; i < count; ++i)
                {
                    // Depth is evaluated afresh for each pixel, not stepped. It is held to 0..1
                    // and then placed in the viewport's range: with dvMinZ 0.5 and dvMaxZ 1, a z
                    // of 0.5 becomes 0.75.
                    const double z = vp.dvMinZ + std::clamp(zPlane.At(first + i, y), 0.0, 1.0) * range;
                    // Scaled to the 16-bit depth values that ShadeSpan compares and stores. Adding
                    // 0.5 rounds to the nearest, so 0.75 gives 49151.
                    span.z[i] = static_cast<std::uint32_t>(std::clamp(z, 0.0, 1.0) * 65535.0 + 0.5);
                }
            }
            ShadeSpan(first, y, span);
        }
    }
}

// The fast counterpart of the span loop in FillTriangle, for triangles of one colour when
// mRowKernel is set. Each chunk's texels are fetched, mixed from two levels if needed, coloured if
// needed and blended. The second sampler is read only when two levels are in use, and the chunks
// must be cut as in FillTriangle for both paths to agree.
void Rasterizer::KernelRows(const RasterTriangle& tri, int top, int bottom, RowSampler* samplers,
                            std::uint32_t colour, bool filtered)
{
    // What stays the same along the triangle is read once: the rows below only walk the edges,
    // find each row's texels and hand them to the kernel.
    const RasterScissor scissor = CurrentRasterScissor();
    const RowKernel kernel = mRowKernel;
    const RasterKernels& kernels = Raster();
    const TexelColourOp* const colourOp = mColourOp;
    const bool twoLevels = mTwoLevels;
    const std::uint32_t levelWeight = mLevelWeight;
    const int viewLeft = mLeft, viewRight = mRight;
    std::uint8_t* const pixels = mState->target->Pixels();
    const auto pitch = static_cast<std::size_t>(mState->target->Pitch());
    // The filter is the same for the whole triangle, so the fetch is chosen once, outside the row
    // loop.
    const TexelRowFetch fetch = filtered ? FilteredTexelRow : NearestTexelRow;
    // From a row's texels read in place in the texture to the next row's, most likely.
    const auto texelRowStep = static_cast<std::uintptr_t>(
        (samplers[0].v.dy < 0 ? -4 : 4) * static_cast<std::ptrdiff_t>(samplers[0].texels.width));
    RasterTriangle::Rows rows(tri, top);
    for (int y = top; y <= bottom; ++y, rows.Next())
    {
        int left = 0, right = 0;
        if (!rows.Span(left, right))
            continue;
        left = std::max(left, viewLeft);
        right = std::min(right, viewRight);
        auto* row = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::size_t>(y) * pitch);
        // The row is walked in chunks as a whole draw walks it, each starting from the planes'
        // value at its first pixel; a scissor only cuts pixels off a chunk's ends.
        for (int x0 = left; x0 <= right; x0 += kMaxSpan)
        {
            const int first = std::max(x0, scissor.left);
            const int last = std::min({x0 + kMaxSpan - 1, right, scissor.right});
            if (first > last)
                continue;
            const int skip = first - x0;
            const int count = last - first + 1;
            // The run may cover fewer pixels than asked for: its first and count say which pixels
            // of the chunk are worth blending. The same offset therefore goes onto both the
            // samples and the target row below.
            TexelRun run = samplers[0].Row(x0, y, skip, count, fetch);
            if (twoLevels)
            {
                // Both runs cover every pixel; the mix reads one sample past the end.
                const TexelRun other = samplers[1].Row(x0, y, skip, count, fetch);
                // The samples are copied into rows of our own because the element after the last
                // is written next, and a run may point straight into the texture.
                std::copy_n(run.samples, count, mLevelRows[0]);
                std::copy_n(other.samples, count, mLevelRows[1]);
                mLevelRows[0][count] = mLevelRows[1][count] = 0;
                // With a horizontal fraction of 0 each output takes only its own column, and the
                // vertical fraction mixes the two rows by the level weight. That is the
                // per-channel formula ShadeSpan uses for two levels.
                kernels.bilinearRow(mLevelRows[2], mLevelRows[0], mLevelRows[1], count, 0, levelWeight);
                run = TexelRun{mLevelRows[2], 0, count};
            }
            // None of the chunk's texels would change a pixel, so there is nothing to blend.
            if (run.count == 0)
                continue;
            const std::uint32_t* samples = run.samples + run.first;
            if (y < bottom)
            {
                // The memory of the next row is asked for while this one is blended: its pixels
                // below these, and where the texels are read in place, the texel row after these
                // (or before, for a texture drawn upside down). A frame's target and textures
                // outgrow the caches, and a row reads too little of each for the processor to
                // foresee the next. A wrong guess costs nothing else: the texels' address is only
                // worked out, never read through.
                const bool inPlace = run.samples != samplers[0].scratch.texels && !twoLevels;
                const auto nextTexels = reinterpret_cast<std::uintptr_t>(samples) + texelRowStep;
                const auto* nextPixels = reinterpret_cast<const char*>(row + first + run.first) + pitch;
                for (std::size_t at = 0; at < run.count * sizeof(std::uint32_t); at += kCacheLine)
                {
                    // The second argument asks for the memory with a view to writing, since the
                    // next row's pixels will be changed.
                    __builtin_prefetch(nextPixels + at, 1);
                    if (inPlace)
                        __builtin_prefetch(reinterpret_cast<const void*>(nextTexels + at));
                }
            }
            std::uint32_t rowColour = colour;
            // An added or selected diffuse colour is applied first; the blend then takes the
            // result as it is.
            if (colourOp != nullptr)
            {
                // This step also multiplies the texels' alpha by the colour's alpha. The blend
                // must then run with white, for which (t x 256) >> 8 is t; passing the colour
                // again would apply it twice.
                kernels.colourTexels(mLevelRows[3], samples, run.count, colour, *colourOp);
                samples = mLevelRows[3];
                rowColour = kOpaqueWhite;
            }
            kernel(row + first + run.first, samples, run.count, rowColour);
        }
    }
}

// ---- Lines and points ----

void Rasterizer::Line(const D3DTLVERTEX& a, const D3DTLVERTEX& b)
{
    if (!std::isfinite(a.sx) || !std::isfinite(a.sy) || !std::isfinite(b.sx) || !std::isfinite(b.sy))
        return;
    const Vertex va = ToVertex(a);
    const Vertex vb = ToVertex(b);
    const double dx = static_cast<double>(vb.x) - va.x;
    const double dy = static_cast<double>(vb.y) - va.y;
    // Walking the longer axis gives one pixel per step without gaps. On a tie x is walked.
    const bool xMajor = std::fabs(dx) >= std::fabs(dy);
    const double from = xMajor ? va.x : va.y;
    const double to = xMajor ? vb.x : vb.y;
    // The longer axis has no length, so the line has none either. Leaving here also keeps the
    // division by to - from below away from zero.
    if (from == to)
        return;
    // The pixels along the major axis from the first end up to, not including, the last.
    const long long first = static_cast<long long>(std::floor(from + 0.5));
    // Positions are rounded to the nearest pixel: a line from 2.3 to 7.8 has first 2 and last 8
    // and draws 2 to 7. Leaving out the last keeps the joint of two connected lines from being
    // drawn twice.
    const long long last = static_cast<long long>(std::floor(to + 0.5));
    const long long step = last > first ? 1 : -1;
    const long long limit = std::max<long long>(mRight, mBottom) + 2;
    const bool flat = mState->renderStates[D3DRENDERSTATE_SHADEMODE] == D3DSHADE_FLAT;
    Span span;
    span.count = 1;
    for (long long i = first; i != last; i += step)
    {
        if ((step > 0 && i > limit) || (step < 0 && i < -2))
            break; // the rest lies beyond the target
        // The first pixel's centre may lie before the line's start, as 2 does for a start of 2.3.
        // The clamp then takes the end's own values instead of reaching beyond them.
        const float t =
            static_cast<float>(std::clamp((static_cast<double>(i) - from) / (to - from), 0.0, 1.0));
        const Vertex p = Lerp(va, vb, t);
        const long long px = xMajor ? i : static_cast<long long>(std::floor(p.x + 0.5));
        const long long py = xMajor ? static_cast<long long>(std::floor(p.y + 0.5)) : i;
        // Lines are not clipped beforehand; each pixel is tested on its own, so the values along
        // the line stay those of the whole line.
        if (px < mLeft || px > mRight || py < mTop || py > mBottom)
            continue;
        span.diffuse[0] = flat ? a.color : PackedColor(p.da, p.dr, p.dg, p.db);
        span.specular[0] = flat ? a.specular : PackedColor(p.sa, p.sr, p.sg, p.sb);
        if (mTextured)
        {
            // A line has no area to measure a reduction from, so it reads the top level with the
            // enlarging filter. Switching two levels off also matters because only the first set
            // of span positions is filled in below.
            mLinear = mState->stageStates[0][D3DTSS_MAGFILTER] == D3DTFG_LINEAR;
            mLevelA = mLevelB = 0;
            mTwoLevels = false;
            span.u[0][0] = std::llround(static_cast<double>(p.u) * mLevels[0].width * kRasterOne);
            span.v[0][0] = std::llround(static_cast<double>(p.v) * mLevels[0].height * kRasterOne);
        }
        span.z[0] =
            static_cast<std::uint32_t>(std::clamp(static_cast<double>(p.z), 0.0, 1.0) * 65535.0 + 0.5);
        ShadeSpan(static_cast<int>(px), static_cast<int>(py), span);
    }
}

void Rasterizer::Point(const D3DTLVERTEX& a)
{
    if (!std::isfinite(a.sx) || !std::isfinite(a.sy))
        return;
    // The position stays a double until the bounds are checked, since a far-off coordinate would
    // not fit an int. A value of 10.4 lands on pixel 10 and 10.5 on 11.
    const double px = std::floor(static_cast<double>(a.sx) + 0.5);
    const double py = std::floor(static_cast<double>(a.sy) + 0.5);
    if (px < mLeft || px > mRight || py < mTop || py > mBottom)
        return;
    Span span;
    span.count = 1;
    span.diffuse[0] = a.color;
    span.specular[0] = a.specular;
    if (mTextured)
    {
        // A point is one pixel with one texture position, read without filtering from the top
        // level. The members are set here because a triangle of the same draw may have left
        // others.
        mLinear = false;
        mLevelA = mLevelB = 0;
        mTwoLevels = false;
        span.u[0][0] = std::llround(static_cast<double>(a.tu) * mLevels[0].width * kRasterOne);
        span.v[0][0] = std::llround(static_cast<double>(a.tv) * mLevels[0].height * kRasterOne);
    }
    span.z[0] = static_cast<std::uint32_t>(std::clamp(static_cast<double>(a.sz), 0.0, 1.0) * 65535.0 + 0.5);
    ShadeSpan(static_cast<int>(px), static_cast<int>(py), span);
}

// ---- The pixel pipeline ----

std::uint32_t Rasterizer::Combine(std::uint32_t texel, std::uint32_t diffuse, std::uint32_t specular) const
{
    const DWORD* ts = mState->stageStates[0];
    const DWORD colorOp = ts[D3DTSS_COLOROP];
    // With the stage off the diffuse colour passes through whole, its alpha included, and the
    // alpha operation is not looked at.
    if (colorOp == D3DTOP_DISABLE)
        return diffuse;
    const std::uint32_t factor = mState->renderStates[D3DRENDERSTATE_TEXTUREFACTOR];
    // The low bits of the argument pick the source, and the two flags then change it in this
    // order. With both set the alpha is inverted first and then copied, so the colour channels
    // receive the inverted alpha.
    auto argument = [&](DWORD arg) {
        std::uint32_t value;
        switch (arg & D3DTA_SELECTMASK)
        {
        case D3DTA_TEXTURE:
            value = texel;
            break;
        case D3DTA_TFACTOR:
            value = factor;
            break;
        case D3DTA_SPECULAR:
            value = specular;
            break;
        default: // diffuse, and the current colour, which is the diffuse one at stage 0
            value = diffuse;
            break;
        }
        if (arg & D3DTA_COMPLEMENT)
            value = ~value;
        // Copies the alpha into the three colour channels: 0x80 x 0x010101 is 0x808080, and with
        // its own alpha the value is 0x80808080.
        if (arg & D3DTA_ALPHAREPLICATE)
            value = (value & 0xFF000000) | ((value >> 24) * 0x010101u);
        return value;
    };
    auto weight = [&](DWORD op) -> std::uint32_t {
        switch (op)
        {
        case D3DTOP_BLENDDIFFUSEALPHA:
        case D3DTOP_BLENDCURRENTALPHA:
            return diffuse >> 24;
        case D3DTOP_BLENDTEXTUREALPHA:
            return texel >> 24;
        case D3DTOP_BLENDFACTORALPHA:
            return factor >> 24;
        default:
            return 0;
        }
    };
    const std::uint32_t c1 = argument(ts[D3DTSS_COLORARG1]);
    const std::uint32_t c2 = argument(ts[D3DTSS_COLORARG2]);
    const std::uint32_t cw = weight(colorOp);
    std::uint32_t rgb = 0;
    // Blue, green and red go through the operation one by one, all with the same weight.
    for (int shift = 0; shift < 24; shift += 8)
        rgb |= std::min<std::uint32_t>(Operate(colorOp, (c1 >> shift) & 0xFF, (c2 >> shift) & 0xFF, cw), 255)
               << shift;
    const DWORD alphaOp = ts[D3DTSS_ALPHAOP];
    // A disabled alpha operation keeps the diffuse alpha, even though the colour operation has
    // run.
    std::uint32_t alpha = diffuse >> 24;
    if (alphaOp != D3DTOP_DISABLE)
    {
        const std::uint32_t a1 = argument(ts[D3DTSS_ALPHAARG1]) >> 24;
        const std::uint32_t a2 = argument(ts[D3DTSS_ALPHAARG2]) >> 24;
        alpha = std::min<std::uint32_t>(Operate(alphaOp, a1, a2, weight(alphaOp)), 255);
    }
    return (alpha << 24) | rgb;
}

// The loop for the usual state. ShadeSpan calls it only after checking that state, so it reads
// level A alone, clamps positions itself and does no tests. The filter is a template argument to
// keep that choice out of the loop.
template <bool Linear> void Rasterizer::BlendSpan(std::uint32_t* pixels, const Span& span) const
{
    const Level& level = mLevels[mLevelA];
    const std::int64_t maxU = level.width - 1;
    const std::int64_t maxV = level.height - 1;
    for (int i = 0; i < span.count; ++i)
    {
        std::uint32_t texel;
        if constexpr (Linear)
        {
            texel = BilinearSample(span.u[0][i], span.v[0][i], [&](std::int64_t tx, std::int64_t ty) {
                const auto x = static_cast<std::size_t>(std::clamp<std::int64_t>(tx, 0, maxU));
                const auto y = static_cast<std::size_t>(std::clamp<std::int64_t>(ty, 0, maxV));
                return level.texels[y * level.width + x];
            });
        }
        else
        {
            // The shift rounds down, so a position just left of the texture gives -1 and is held
            // on column 0.
            const std::int64_t tu = std::clamp<std::int64_t>(span.u[0][i] >> 16, 0, maxU);
            const std::int64_t tv = std::clamp<std::int64_t>(span.v[0][i] >> 16, 0, maxV);
            texel = level.texels[static_cast<std::size_t>(tv) * level.width + static_cast<std::size_t>(tu)];
        }
        const std::uint32_t diffuse = span.diffuse[i];
        // White leaves a texel unchanged, as (t x 256) >> 8 is t, so the multiplication is skipped
        // for it.
        pixels[i] = DeviceBlendPixel(pixels[i], diffuse != kOpaqueWhite ? ModulatePixel(texel, diffuse) : texel);
    }
}

// Draws count pixels of row y from column x on; entry i of the span belongs to column x + i.
// Nothing is checked against the target here, so callers must have cut the span to the viewport
// first.
void Rasterizer::ShadeSpan(int x, int y, Span& span)
{
    const DWORD* rs = mState->renderStates;
    const DWORD* ts = mState->stageStates[0];
    SurfaceObject* target = mState->target;
    const DirectDrawImpl::PixelLayout& layout = target->Layout();
    const int bytes = layout.BytesPerPixel();
    std::uint8_t* row = target->Pixels() + static_cast<std::size_t>(y) * target->Pitch();
    const bool plainTarget =
        bytes == 4 && layout.redMask == 0xFF0000 && layout.greenMask == 0xFF00 && layout.blueMask == 0xFF;
    const ChannelMask red(layout.redMask), green(layout.greenMask), blue(layout.blueMask);

    const bool modulateBoth =
        ts[D3DTSS_COLOROP] == D3DTOP_MODULATE && ts[D3DTSS_ALPHAOP] == D3DTOP_MODULATE &&
        ts[D3DTSS_COLORARG1] == D3DTA_TEXTURE && ts[D3DTSS_ALPHAARG1] == D3DTA_TEXTURE &&
        (ts[D3DTSS_COLORARG2] == D3DTA_CURRENT || ts[D3DTSS_COLORARG2] == D3DTA_DIFFUSE) &&
        (ts[D3DTSS_ALPHAARG2] == D3DTA_CURRENT || ts[D3DTSS_ALPHAARG2] == D3DTA_DIFFUSE);
    const bool specularOn = rs[D3DRENDERSTATE_SPECULARENABLE] != 0;
    const bool alphaTest = rs[D3DRENDERSTATE_ALPHATESTENABLE] != 0;
    const std::uint32_t alphaRef = rs[D3DRENDERSTATE_ALPHAREF] & 0xFF;
    const DWORD alphaFunc = rs[D3DRENDERSTATE_ALPHAFUNC];
    const bool blending = rs[D3DRENDERSTATE_ALPHABLENDENABLE] != 0;
    const DWORD srcBlend = rs[D3DRENDERSTATE_SRCBLEND];
    const DWORD destBlend = rs[D3DRENDERSTATE_DESTBLEND];
    const bool depthTest = mState->depth != nullptr && rs[D3DRENDERSTATE_ZENABLE] == D3DZB_TRUE;
    const bool depthWrite = depthTest && rs[D3DRENDERSTATE_ZWRITEENABLE] != 0;
    const DWORD depthFunc = rs[D3DRENDERSTATE_ZFUNC];
    std::uint16_t* depthRow = nullptr;
    // Depth values are 16 bits wide. For another depth format, or a row below the depth surface,
    // depthRow stays null and the pixels are drawn without comparing or storing depth.
    if (depthTest && mState->depth->Layout().bitsPerPixel == 16 && y < mState->depth->Height())
        depthRow = reinterpret_cast<std::uint16_t*>(mState->depth->Pixels() +
                                                    static_cast<std::size_t>(y) * mState->depth->Pitch());

    // The program's usual state (one texture level, texture times diffuse, alpha blending, no
    // tests) onto an 8-8-8 target takes a loop of its own.
    const bool clamped = mAddressU == D3DTADDRESS_CLAMP && mAddressV == D3DTADDRESS_CLAMP;
    // A second mip-map level is ruled out because BlendSpan reads only the first set of positions.
    if (plainTarget && mTextured && !mTwoLevels && modulateBoth && clamped && !specularOn && !alphaTest &&
        !depthTest && blending && srcBlend == D3DBLEND_SRCALPHA && destBlend == D3DBLEND_INVSRCALPHA)
    {
        auto* pixels = reinterpret_cast<std::uint32_t*>(row) + x;
        if (mLinear)
            BlendSpan<true>(pixels, span);
        else
            BlendSpan<false>(pixels, span);
        return;
    }

    for (int i = 0; i < span.count; ++i)
    {
        // White stands in for a missing texture, so modulating by the diffuse colour gives that
        // colour itself.
        std::uint32_t texel = kOpaqueWhite;
        if (mTextured)
        {
            texel = Sample(0, span.u[0][i], span.v[0][i]);
            if (mTwoLevels)
            {
                const std::uint32_t other = Sample(1, span.u[1][i], span.v[1][i]);
                std::uint32_t mixed = 0;
                // The weight runs from 0 to 256 and belongs to the second level: channels 100 and
                // 200 at weight 64 give (100 x 192 + 200 x 64) >> 8 = 125. KernelRows has to reach
                // the same values through bilinearRow.
                for (int shift = 0; shift < 32; shift += 8)
                    mixed |= (((texel >> shift & 0xFF) * (256 - mLevelWeight) +
                               (other >> shift & 0xFF) * mLevelWeight) >>
                              8)
                             << shift;
                texel = mixed;
            }
        }
        std::uint32_t src;
        const std::uint32_t diffuse = span.diffuse[i];
        // The most common stage settings bypass Combine, which would look up its arguments again
        // for every pixel.
        if (modulateBoth)
        {
            src = Pack(ModulateChannel(texel >> 24, diffuse >> 24),
                       ModulateChannel((texel >> 16) & 0xFF, (diffuse >> 16) & 0xFF),
                       ModulateChannel((texel >> 8) & 0xFF, (diffuse >> 8) & 0xFF),
                       ModulateChannel(texel & 0xFF, diffuse & 0xFF));
        }
        else
        {
            src = Combine(texel, diffuse, span.specular[i]);
        }
        if (specularOn)
        {
            // Specular is added after the texture stage and before the tests. It changes the
            // colours only, so the alpha test and the blend still see the stage's alpha.
            const std::uint32_t s = span.specular[i];
            std::uint32_t out = src & 0xFF000000;
            for (int shift = 0; shift < 24; shift += 8)
                out |= std::min<std::uint32_t>(((src >> shift) & 0xFF) + ((s >> shift) & 0xFF), 255) << shift;
            src = out;
        }
        const std::uint32_t sa = src >> 24;
        // This test comes before the depth test so that a rejected pixel leaves no depth behind;
        // otherwise the see-through parts of a texture would hide what is drawn behind them later.
        if (alphaTest && !Compare(alphaFunc, sa, alphaRef))
            continue;
        const int px = x + i;
        if (depthRow != nullptr)
        {
            if (!Compare(depthFunc, span.z[i], depthRow[px]))
                continue;
            // Depth is stored before blending, so a pixel whose alpha of 0 leaves the colour
            // untouched still records its depth.
            if (depthWrite)
                depthRow[px] = static_cast<std::uint16_t>(span.z[i]);
        }

        std::uint8_t* at = row + static_cast<std::size_t>(px) * bytes;
        DWORD d = 0;
        if (plainTarget)
            d = *reinterpret_cast<std::uint32_t*>(at);
        else
            for (int b = 0; b < bytes; ++b)
                d |= static_cast<DWORD>(at[b]) << (8 * b);
        // The target's channels are brought to 0..255 whatever its format, so the blends below
        // need only one form.
        const std::uint32_t dr = plainTarget ? (d >> 16) & 0xFF : red.Widen(d);
        const std::uint32_t dg = plainTarget ? (d >> 8) & 0xFF : green.Widen(d);
        const std::uint32_t db = plainTarget ? d & 0xFF : blue.Widen(d);
        std::uint32_t r = (src >> 16) & 0xFF, g = (src >> 8) & 0xFF, b = src & 0xFF;
        if (blending)
        {
            if (srcBlend == D3DBLEND_SRCALPHA && destBlend == D3DBLEND_INVSRCALPHA)
            {
                if (sa == 0)
                    continue;
                // Full alpha keeps the source colour as it is. The formula would darken it: (255 x
                // 255) >> 8 is 254.
                if (sa != 255)
                {
                    r = ((r * sa) >> 8) + ((dr * (256 - sa)) >> 8);
                    g = ((g * sa) >> 8) + ((dg * (256 - sa)) >> 8);
                    b = ((b * sa) >> 8) + ((db * (256 - sa)) >> 8);
                }
            }
            else if (srcBlend == D3DBLEND_SRCALPHA && destBlend == D3DBLEND_ONE)
            {
                // The source is scaled by its alpha and added to the full target channel, stopping
                // at 255 so that bright spots do not wrap round to dark.
                r = std::min<std::uint32_t>(dr + ModulateChannel(r, sa), 255);
                g = std::min<std::uint32_t>(dg + ModulateChannel(g, sa), 255);
                b = std::min<std::uint32_t>(db + ModulateChannel(b, sa), 255);
            }
            else
            {
                // The target holds no alpha: its alpha reads as opaque.
                constexpr std::uint32_t da = 255;
                auto mix = [&](std::uint32_t s, std::uint32_t dc) {
                    // Any other pair of factors is worked out per channel, since a factor may be
                    // the source or target colour itself. The two products can add up to more than
                    // 255 and are capped.
                    const std::uint32_t fs = Factor(srcBlend, s, dc, sa, da, false);
                    const std::uint32_t fd = Factor(destBlend, s, dc, sa, da, false);
                    return std::min<std::uint32_t>(ModulateChannel(s, fs) + ModulateChannel(dc, fd), 255);
                };
                r = mix(r, dr);
                g = mix(g, dg);
                b = mix(b, db);
            }
        }
        if (plainTarget)
        {
            *reinterpret_cast<std::uint32_t*>(at) = (d & 0xFF000000) | (r << 16) | (g << 8) | b;
        }
        else
        {
            // Bits that belong to no colour channel, such as the top bit of a 5-5-5 pixel, are
            // written back as they were read.
            const DWORD keep = d & ~(layout.redMask | layout.greenMask | layout.blueMask);
            const DWORD out = keep | red.Narrow(r) | green.Narrow(g) | blue.Narrow(b);
            // Written lowest byte first, the same order in which the pixel was read above.
            for (int k = 0; k < bytes; ++k)
                at[k] = static_cast<std::uint8_t>(out >> (8 * k));
        }
    }
}

} // namespace Platform::Direct3DImpl
