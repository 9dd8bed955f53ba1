// Textured, alpha-blended quads on an 800 x 600 32-bit target: the Direct3D stand-in's
// rasteriser beside SDL2's software renderer (SDL_RenderGeometry) drawing the same quads from
// the same sprite, unscaled and turned and scaled. Ends with our time over SDL's for each. The
// stand-in also draws lines of text as the program draws them: each glyph a small reduced quad
// of its own draw, point-sampled and filtered, with no peer beside them.
#include "bench/BlitBenchSupport.h"
#include "platform/direct3d/Direct3D.h"

#include <cmath>

using namespace Platform;

namespace
{

constexpr int kQuadSize = 64;
constexpr int kColumns = 12;
constexpr int kRows = 8;
constexpr int kQuads = kColumns * kRows;
// The top byte is the alpha: 0xE0 is 224 of 255, about 88 per cent.
constexpr std::uint32_t kTint = 0xE0FFFFFF; // a little translucent on top of the sprite's own alpha

// One corner of a quad, in screen pixels and texture coordinates.
struct Corner
{
    float x, y, u, v;
};

// The quads of a run: a grid across the screen, each quad turned by `angle` and scaled by
// `scale` about its centre, as two triangles.
std::vector<Corner> QuadTriangles(float angle, float scale)
{
    std::vector<Corner> out;
    // Half the side, the scale and the rotation are folded into two factors, so a corner needs
    // only the signs -1 and 1. With angle 0 and scale 1, c is 32 and s is 0, and the first quad's
    // top left corner lands at 40 - 32 = 8 on both axes.
    const float c = std::cos(angle) * scale * kQuadSize / 2;
    const float s = std::sin(angle) * scale * kQuadSize / 2;
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
        {
            // The fractional steps put the quads at varying sub-pixel positions. Centres run from
            // 40 to 758.3 across and to 555.9 down. Unturned quads neither overlap nor leave the
            // screen. Turned by 0.4 and scaled by 1.3, each reaches about 54.5 pixels from its
            // centre, so neighbours overlap and the outer ones are clipped.
            const float cx = 40.0f + column * 65.3f;
            const float cy = 40.0f + row * 73.7f;
            auto at = [&](float dx, float dy, float u, float v) {
                return Corner{cx + dx * c - dy * s, cy + dx * s + dy * c, u, v};
            };
            const Corner tl = at(-1, -1, 0, 0), tr = at(1, -1, 1, 0), bl = at(-1, 1, 0, 1),
                         br = at(1, 1, 1, 1);
            // Both triangles wind the same way and share the edge from tr to bl.
            out.insert(out.end(), {tl, tr, bl, bl, tr, br});
        }
    return out;
}

// The stand-in's device on an 800 x 600 render target with the sprite as its texture, set up
// as the program's 3D path sets it.
struct StandIn
{
    StandIn()
    {
        void* object = nullptr;
        DirectDrawCreateEx(nullptr, &object, IID_IDirectDraw7, nullptr);
        dd = static_cast<IDirectDraw7*>(object);
        DDSURFACEDESC2 desc;
        desc.dwSize = kDDSurfaceDesc2Size;
        // The flags name the fields that are filled in. A field without its flag is not taken as
        // set.
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        // The 3D device flag marks the surface as a render target, which CreateDevice below needs.
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
        desc.dwWidth = BlitBench::kScreenWidth;
        desc.dwHeight = BlitBench::kScreenHeight;
        desc.ddpfPixelFormat.dwSize = kDDPixelFormatSize;
        desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
        desc.ddpfPixelFormat.dwRGBBitCount = 32;
        desc.ddpfPixelFormat.dwRBitMask = 0xFF0000;
        desc.ddpfPixelFormat.dwGBitMask = 0xFF00;
        desc.ddpfPixelFormat.dwBBitMask = 0xFF;
        dd->CreateSurface(&desc, &target, nullptr);
        // The 3D interface is obtained from the DirectDraw object, and the device is then made
        // over the target, so the target has to exist first.
        dd->QueryInterface(IID_IDirect3D7, reinterpret_cast<void**>(&d3d));
        d3d->CreateDevice(IID_IDirect3DHALDevice, target, &device);

        DDSURFACEDESC2 tex;
        tex.dwSize = kDDSurfaceDesc2Size;
        tex.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        tex.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
        tex.ddsCaps.dwCaps2 = DDSCAPS2_D3DTEXTUREMANAGE;
        tex.dwWidth = tex.dwHeight = kQuadSize;
        // The texture takes the target's colour masks and adds an alpha mask in the top byte, so
        // the sprite's own alpha takes part in the blend.
        tex.ddpfPixelFormat = desc.ddpfPixelFormat;
        tex.ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_ALPHAPIXELS;
        tex.ddpfPixelFormat.dwRGBAlphaBitMask = 0xFF000000;
        dd->CreateSurface(&tex, &texture, nullptr);
        const auto sprite = BlitBench::SpritePixels(kQuadSize);
        DDSURFACEDESC2 locked;
        locked.dwSize = kDDSurfaceDesc2Size;
        texture->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
        // Copied row by row because the surface's pitch is its own and may be more than the
        // sprite's 64 * 4 = 256 bytes.
        for (int y = 0; y < kQuadSize; ++y)
            std::memcpy(static_cast<std::uint8_t*>(locked.lpSurface) + y * locked.lPitch,
                        sprite.data() + static_cast<std::size_t>(y) * kQuadSize, kQuadSize * 4);
        texture->Unlock(nullptr);

        // Without culling, the winding of the triangles and strips does not decide whether they
        // are drawn.
        device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        // The usual blend: the source times its alpha plus the target times one minus that alpha.
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // Multiplies the texel's alpha by the vertex alpha, so an opaque texel is drawn with the
        // tint's 224 of 255.
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        // Clamping keeps the linear filter from mixing in texels of the opposite edge at
        // coordinates near 0 and 1.
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
        device->SetTexture(0, texture);
    }
    ~StandIn()
    {
        // Unbinds the texture before the references are released, which goes from the dependent
        // objects to the DirectDraw object that made them.
        device->SetTexture(0, nullptr);
        for (IUnknown* o : std::vector<IUnknown*>{texture, device, d3d, target, dd})
            o->Release();
    }

    // Each pointer holds one reference, released in the destructor. Copying a StandIn would
    // release them twice.
    IDirectDraw7* dd = nullptr;
    IDirectDrawSurface7* target = nullptr;
    IDirectDrawSurface7* texture = nullptr;
    IDirect3D7* d3d = nullptr;
    IDirect3DDevice7* device = nullptr;
};

void Ours(benchmark::State& state, float angle, float scale, bool linear)
{
    // The device, texture and vertices are made once, outside the timed loop. Only the clear and
    // the drawing are measured.
    StandIn d;
    // Both filters are set because the scale decides which applies: quads at 1.3 are magnified,
    // while the glyphs are reduced.
    d.device->SetTextureStageState(0, D3DTSS_MAGFILTER, linear ? D3DTFG_LINEAR : D3DTFG_POINT);
    d.device->SetTextureStageState(0, D3DTSS_MINFILTER, linear ? D3DTFN_LINEAR : D3DTFN_POINT);
    std::vector<D3DTLVERTEX> vertices;
    for (const Corner& c : QuadTriangles(angle, scale))
    {
        D3DTLVERTEX v;
        // Direct3D 7 has pixel centres at whole coordinates and SDL has them at halves. Moving
        // each corner by half a pixel makes both cover the same pixels: an edge at 8.0 is passed
        // as 7.5.
        v.sx = c.x - 0.5f;
        v.sy = c.y - 0.5f;
        v.color = kTint;
        v.tu = c.u;
        v.tv = c.v;
        vertices.push_back(v);
    }
    for (auto _ : state)
    {
        d.device->Clear(0, nullptr, D3DCLEAR_TARGET, BlitBench::kBackground, 1.0f, 0);
        d.device->BeginScene();
        // All 96 quads, 576 vertices, go in one call, as they do on the SDL side.
        d.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, vertices.data(),
                                static_cast<DWORD>(vertices.size()), D3DDP_WAIT);
        d.device->EndScene();
    }
    // An item is one quad, so the rates of runs with the same quads can be compared.
    state.SetItemsProcessed(state.iterations() * kQuads);
}

// Lines of glyphs: each one a 16 x 16 cell of the sprite drawn as a 10 x 13 quad of a draw of its
// own, one after another along the line as the program draws text.
constexpr int kGlyphLines = 24;
constexpr int kGlyphsPerLine = 70;
constexpr float kGlyphWidth = 10.0f;
constexpr float kGlyphHeight = 13.0f;
// Glyphs 10 pixels wide stand 10.6 apart, so their sub-pixel position changes along the line. The
// last of 70 starts at 751.4 and ends at 761.4, inside the 800 pixels.
constexpr float kGlyphAdvance = 10.6f;
// A quarter of the texture, so the sprite holds four by four cells.
constexpr float kGlyphCell = 16.0f / kQuadSize;

void OursGlyphs(benchmark::State& state, bool linear)
{
    StandIn d;
    d.device->SetTextureStageState(0, D3DTSS_MAGFILTER, linear ? D3DTFG_LINEAR : D3DTFG_POINT);
    d.device->SetTextureStageState(0, D3DTSS_MINFILTER, linear ? D3DTFN_LINEAR : D3DTFN_POINT);
    std::vector<D3DTLVERTEX> vertices;
    for (int line = 0; line < kGlyphLines; ++line)
        for (int i = 0; i < kGlyphsPerLine; ++i)
        {
            const float x = 20.0f + i * kGlyphAdvance, y = 20.0f + line * 23.0f;
            const float u = static_cast<float>(i % 4) * kGlyphCell,
                        v = static_cast<float>(line % 4) * kGlyphCell;
            auto at = [&](float dx, float dy) {
                D3DTLVERTEX c;
                c.sx = x + dx * kGlyphWidth - 0.5f;
                c.sy = y + dy * kGlyphHeight - 0.5f;
                c.color = kTint;
                c.tu = u + dx * kGlyphCell;
                c.tv = v + dy * kGlyphCell;
                return c;
            };
            // Strip order: top left, bottom left, top right, bottom right. Four vertices make the
            // two triangles, and the draw loop relies on every glyph having exactly four.
            vertices.insert(vertices.end(), {at(0, 0), at(0, 1), at(1, 0), at(1, 1)});
        }
    for (auto _ : state)
    {
        d.device->Clear(0, nullptr, D3DCLEAR_TARGET, BlitBench::kBackground, 1.0f, 0);
        d.device->BeginScene();
        for (std::size_t i = 0; i < vertices.size(); i += 4)
        {
            // The texture is set again for each glyph although it does not change, so the cost of
            // the call is part of each glyph's time.
            d.device->SetTexture(0, d.texture);
            d.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, vertices.data() + i, 4, D3DDP_WAIT);
        }
        d.device->EndScene();
    }
    // An item is one glyph, 24 * 70 = 1680 for each pass of the loop.
    state.SetItemsProcessed(state.iterations() * kGlyphLines * kGlyphsPerLine);
}

void Sdl(benchmark::State& state, float angle, float scale, bool linear)
{
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, BlitBench::kScreenWidth, BlitBench::kScreenHeight,
                                                         32, SDL_PIXELFORMAT_ARGB8888);
    // The software renderer draws straight into this surface, so the surface is freed only after
    // the renderer.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen);
    BlitBench::SdlSurface sprite(kQuadSize, kQuadSize, BlitBench::SpritePixels(kQuadSize));
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, sprite.surface);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    std::vector<SDL_Vertex> vertices;
    // White with the alpha of kTint, so both sides modulate the sprite alike.
    const SDL_Color tint{255, 255, 255, static_cast<Uint8>(kTint >> 24)};
    // No half-pixel shift here, since SDL's pixel centres already lie at halves.
    for (const Corner& c : QuadTriangles(angle, scale))
        vertices.push_back(SDL_Vertex{SDL_FPoint{c.x, c.y}, tint, SDL_FPoint{c.u, c.v}});
    const SDL_Color back{0x20, 0x30, 0x40, 0xFF};
    for (auto _ : state)
    {
        SDL_SetRenderDrawColor(renderer, back.r, back.g, back.b, back.a);
        SDL_RenderClear(renderer);
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
        // SDL queues its draw commands. The flush makes them run inside the timed pass.
        SDL_RenderFlush(renderer);
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(screen);
}

void OursQuads(benchmark::State& state)
{
    Ours(state, 0.0f, 1.0f, false);
}
void SDLQuads(benchmark::State& state)
{
    Sdl(state, 0.0f, 1.0f, false);
}
// 0.4 radians is about 23 degrees, and the scale makes each side 83.2 pixels.
void OursTurnedScaledQuads(benchmark::State& state)
{
    Ours(state, 0.4f, 1.3f, false);
}
void SDLTurnedScaledQuads(benchmark::State& state)
{
    Sdl(state, 0.4f, 1.3f, false);
}
void OursTurnedScaledLinearQuads(benchmark::State& state)
{
    Ours(state, 0.4f, 1.3f, true);
}
void SDLTurnedScaledLinearQuads(benchmark::State& state)
{
    Sdl(state, 0.4f, 1.3f, true);
}

void OursGlyphLines(benchmark::State& state)
{
    OursGlyphs(state, false);
}
void OursFilteredGlyphLines(benchmark::State& state)
{
    OursGlyphs(state, true);
}

} // namespace

// The part after the slash is the same for both sides of a comparison, so a renamed benchmark
// needs its partner renamed too. The glyph runs have no SDL partner.
BENCHMARK(OursQuads)->Name("Ours/Quads");
BENCHMARK(SDLQuads)->Name("SDL/Quads");
BENCHMARK(OursTurnedScaledQuads)->Name("Ours/TurnedScaled");
BENCHMARK(SDLTurnedScaledQuads)->Name("SDL/TurnedScaled");
BENCHMARK(OursTurnedScaledLinearQuads)->Name("Ours/TurnedScaledFiltered");
BENCHMARK(SDLTurnedScaledLinearQuads)->Name("SDL/TurnedScaledFiltered");
BENCHMARK(OursGlyphLines)->Name("Ours/Glyphs");
BENCHMARK(OursFilteredGlyphLines)->Name("Ours/GlyphsFiltered");

int main(int argc, char** argv)
{
    return BlitBench::RunWithRatios(argc, argv);
}
