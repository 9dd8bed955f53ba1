// One frame of a busy level's effects: 10 particle systems of 500 live particles each (half of
// them additive), updated by one game step and drawn through the engine drawing context onto the
// display's 800 x 600 screen as the program draws a frame (through the 3D stand-in), beside
// SDL2's software renderer drawing the same 5000 turned, scaled and tinted quads onto a surface
// of the same size. The time per iteration is the frame time; the update and the drawing are
// also timed alone, and the summary gives our drawing's time over SDL's.
#include "bench/BlitBenchSupport.h"
#include "bench/ProgramScreen.h"
#include "engine/core/MathHelpers.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/MemoryImage.h"

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using namespace BlitBench;

constexpr int kSystems = 10;
constexpr int kCellSize = 32;
constexpr int kCells = 2;
constexpr float kStep = 0.01f;
// Enough steps for every system to fill up and to reach its steady churn of deaths and births.
constexpr int kWarmUpSteps = 150;

// Two soft discs side by side: the cells of the particle image.
std::vector<std::uint32_t> ParticlePixels()
{
    return SpriteSheetPixels(kCellSize, kCells, 0);
}

// Sparks that live up to a second and are born faster than they die, so 500 stay alive.
Ruv::ParticlePreset Sparks(int system)
{
    Ruv::ParticlePreset p;
    p.SetSprite(system % kCells, system % 2 == 0 ? Ruv::kParticleBlendAdditive : 0);
    p.emission = 1000;
    p.lifetime = Ruv::kParticleLifetimeForever;
    p.particleLifeMin = 0.6f;
    p.particleLifeMax = 1.0f;
    p.spread = 2.0f * kPiF;
    p.speedMin = 20.0f;
    p.speedMax = 90.0f;
    p.gravityMin = 10.0f;
    p.gravityMax = 40.0f;
    p.radialAccelMin = -10.0f;
    p.radialAccelMax = 10.0f;
    p.tangentialAccelMin = -20.0f;
    p.tangentialAccelMax = 20.0f;
    p.sizeStart = 1.2f;
    p.sizeEnd = 0.3f;
    p.sizeVar = 0.5f;
    p.spinStart = 1.0f;
    p.spinEnd = 4.0f;
    p.spinVar = 1.0f;
    p.colorStart = Color(1.0f, 0.9f, 0.4f, 1.0f);
    p.colorEnd = Color(1.0f, 0.3f, 0.1f, 0.0f);
    p.colorVar = 0.3f;
    p.alphaVar = 0.2f;
    return p;
}

struct EngineScene
{
    EngineScene()
    {
        std::vector<std::uint32_t> cells = ParticlePixels();
        particleImage.SetBits(cells.data(), kCellSize * kCells, kCellSize);
        particleImage.mNumCols = kCells;
        PARTICLES_STANDART = &particleImage;
        Ruv::SetParticleRandomSeed(1);
        for (int i = 0; i < kSystems; ++i)
        {
            systems.push_back(std::make_unique<Ruv::ruvParticleSystem>(Sparks(i), 0.0f));
            systems.back()->FireAt(static_cast<float>(80 + (i % 5) * 160),
                                   static_cast<float>(170 + (i / 5) * 260), 0.0f);
        }
        for (int step = 0; step < kWarmUpSteps; ++step)
            Update();
        PARTICLES_STANDART = nullptr;
    }

    int Alive() const
    {
        int alive = 0;
        for (const auto& s : systems)
            alive += s->GetParticlesAlive();
        return alive;
    }

    void Update()
    {
        for (auto& s : systems)
            s->Update(kStep, false);
    }

    void Draw()
    {
        screen.Frame(g, [&](Graphics& context) {
            for (auto& s : systems)
                s->Render(context, 0.0f, 0.0f);
        });
    }

    ProgramScreen screen{true};
    Vesk::MemoryImage particleImage{nullptr};
    Graphics g{screen.App()};
    std::vector<std::unique_ptr<Ruv::ruvParticleSystem>> systems;
};

bool Ready(benchmark::State& state, EngineScene& scene)
{
    if (!scene.screen.Ready())
    {
        state.SkipWithError("the display did not start through 3D");
        return false;
    }
    if (scene.Alive() != kSystems * Ruv::kMaxParticles)
    {
        state.SkipWithError("the systems are not full");
        return false;
    }
    return true;
}

void FramesPerSecond(benchmark::State& state)
{
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void OursFrame(benchmark::State& state)
{
    EngineScene scene;
    if (!Ready(state, scene))
        return;
    for (auto _ : state)
    {
        scene.Update();
        scene.Draw();
    }
    FramesPerSecond(state);
}
BENCHMARK(OursFrame)->Name("Ours/Frame")->Unit(benchmark::kMillisecond);

void OursUpdateOnly(benchmark::State& state)
{
    EngineScene scene;
    if (!Ready(state, scene))
        return;
    for (auto _ : state)
        scene.Update();
    state.SetItemsProcessed(state.iterations() * kSystems * Ruv::kMaxParticles);
}
BENCHMARK(OursUpdateOnly)->Name("Ours/Update")->Unit(benchmark::kMicrosecond);

void OursDraw(benchmark::State& state)
{
    EngineScene scene;
    if (!Ready(state, scene))
        return;
    for (auto _ : state)
        scene.Draw();
    FramesPerSecond(state);
}
BENCHMARK(OursDraw)->Name("Ours/Draw");

// SDL's side: the particles of the engine's systems after the warm-up, drawn as the same quads
// (the cell turned by spin x age and scaled by size about the particle) in their colours, each
// system in one geometry call in its blend.
struct SdlScene
{
    SdlScene()
        : screen(kScreenWidth, kScreenHeight,
                 std::vector<std::uint32_t>(static_cast<std::size_t>(kScreenWidth) * kScreenHeight,
                                            kBackground)),
          cells(kCellSize * kCells, kCellSize, ParticlePixels())
    {
        renderer = SDL_CreateSoftwareRenderer(screen.surface);
        blended = SDL_CreateTextureFromSurface(renderer, cells.surface);
        added = SDL_CreateTextureFromSurface(renderer, cells.surface);
        SDL_SetTextureBlendMode(blended, SDL_BLENDMODE_BLEND);
        SDL_SetTextureBlendMode(added, SDL_BLENDMODE_ADD);
        EngineScene engine;
        for (const auto& s : engine.systems)
        {
            std::vector<SDL_Vertex> quads;
            float u0 = static_cast<float>(s->textureCell.x);
            float u1 = static_cast<float>(s->textureCell.x + s->textureCell.width);
            for (int i = 0; i < s->GetParticlesAlive(); ++i)
            {
                const Ruv::LiveParticle& p = s->GetParticle(i);
                float half = kCellSize * p.size / 2.0f;
                float c = std::cos(p.spin * p.age) * half;
                float sn = std::sin(p.spin * p.age) * half;
                auto byte = [](float v) {
                    return static_cast<Uint8>(v <= 0.0f ? 0 : v >= 1.0f ? 255 : v * 255.0f);
                };
                SDL_Color tint{byte(p.color.r), byte(p.color.g), byte(p.color.b), byte(p.color.a)};
                // The corners (-1, -1), (1, -1), (-1, 1), (1, 1) turned clockwise on the screen.
                auto corner = [&](float cx, float cy, float u, float v) {
                    return SDL_Vertex{{p.x + cx * c - cy * sn, p.y + cx * sn + cy * c}, tint, {u, v}};
                };
                SDL_Vertex tl = corner(-1, -1, u0, 0), tr = corner(1, -1, u1, 0), bl = corner(-1, 1, u0, 1),
                           br = corner(1, 1, u1, 1);
                quads.insert(quads.end(), {tl, tr, bl, bl, tr, br});
            }
            systems.push_back(quads);
            additive.push_back(s->additive);
        }
    }
    ~SdlScene()
    {
        SDL_DestroyTexture(blended);
        SDL_DestroyTexture(added);
        SDL_DestroyRenderer(renderer);
    }
    SdlScene(const SdlScene&) = delete;
    SdlScene& operator=(const SdlScene&) = delete;

    void Draw()
    {
        for (std::size_t i = 0; i < systems.size(); ++i)
            SDL_RenderGeometry(renderer, additive[i] ? added : blended, systems[i].data(),
                               static_cast<int>(systems[i].size()), nullptr, 0);
        SDL_RenderFlush(renderer);
    }

    SdlSurface screen;
    SdlSurface cells;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* blended = nullptr;
    SDL_Texture* added = nullptr;
    std::vector<std::vector<SDL_Vertex>> systems;
    std::vector<bool> additive;
};

void SDLDraw(benchmark::State& state)
{
    SdlScene scene;
    for (auto _ : state)
        scene.Draw();
    FramesPerSecond(state);
}
BENCHMARK(SDLDraw)->Name("SDL/Draw");

} // namespace

int main(int argc, char** argv)
{
    return BlitBench::RunWithRatios(argc, argv);
}
