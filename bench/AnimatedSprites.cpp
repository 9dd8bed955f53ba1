// One frame of a level's worth of animation: 150 animated sprites of 64 x 64, half of them
// mirrored, updated and drawn through the engine drawing context into an 800 x 600 screen,
// beside SDL2's software renderer drawing the same frames onto a surface of the same size (as
// sprite copies with flips, and as the same textured triangles). The time per iteration is the
// frame time; the summary gives each of our times over SDL's.
#include "bench/BlitBenchSupport.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationData.h"
#include "engine/render/Graphics.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/MemoryImage.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{

using namespace BlitBench;

constexpr int kSprites = 150;
constexpr int kFrameSize = 64;
constexpr int kSheetFrames = 8;
constexpr int kColumns = 15; // the sprites stand on a grid of 15 x 10 over the screen
constexpr int kStepX = 52;
constexpr int kStepY = 56;

// A sheet of eight 64 x 64 frames side by side, each a differently tinted disc.
std::vector<std::uint32_t> SheetPixels()
{
    return SpriteSheetPixels(kFrameSize, kSheetFrames, 0x1F);
}

struct Place
{
    float x;
    float y;
    bool mirrored;
    int startFrame;
};

std::vector<Place> Places()
{
    std::vector<Place> places;
    for (int i = 0; i < kSprites; ++i)
        places.push_back(Place{static_cast<float>(8 + (i % kColumns) * kStepX),
                               static_cast<float>(8 + (i / kColumns) * kStepY), i % 2 == 1,
                               i % kSheetFrames});
    return places;
}

// The engine's side: animations of one sheet, Forward at 100 ms a frame.
struct EngineScene
{
    explicit EngineScene(bool smoothed)
    {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kScreenWidth) * kScreenHeight,
                                          kBackground);
        screen.SetBits(pixels.data(), kScreenWidth, kScreenHeight);
        std::vector<std::uint32_t> sheetPixels = SheetPixels();
        sheet.SetBits(sheetPixels.data(), kFrameSize * kSheetFrames, kFrameSize);
        data = gc<AnimationData>(new AnimationData(&sheet));
        data->frames.Clear();
        for (int f = 0; f < kSheetFrames; ++f)
            data->frames.Add(FRect(f * kFrameSize, 0, kFrameSize, kFrameSize));
        data->Filter = smoothed;
        frame = std::make_unique<Vesk::Graphics>(&screen);
        for (const Place& p : Places())
        {
            gc<Animation> a(new Animation(p.x, p.y, data));
            a->mirror = p.mirrored ? 1.0f : 0.0f;
            a->SetFrame(p.startFrame);
            animations.push_back(a);
        }
    }

    void DrawFrame()
    {
        g.frameworkContext = frame.get();
        g.BeginDraw();
        g.SetTransform(Matrix::Identity);
        g.SetViewTransform(Matrix::Identity);
        g.SetProjection(Matrix::Orthographic(800.0f, -600.0f, 1.0f, 100.0f) *
                        Matrix::Translation(-1.0f, 1.0f, 0.0f));
        for (gc<Animation>& a : animations)
        {
            a->Update(1.0f);
            // Mirroring reflects the offset about the draw point: drawn at twice the offset, the
            // mirrored sprite covers the same square as an unmirrored one.
            a->Draw(g, a->mirror != 0.0f ? 2.0f * a->x : 0.0f, 0.0f, false);
        }
        g.Flush();
    }

    Vesk::MemoryImage screen{nullptr};
    Vesk::MemoryImage sheet{nullptr};
    std::unique_ptr<Vesk::Graphics> frame; // made once the screen has its size
    Graphics g{nullptr};
    gc<AnimationData> data;
    std::vector<gc<Animation>> animations;
};

void OursFrame(benchmark::State& state, bool smoothed)
{
    EngineScene scene(smoothed);
    // A frame that changed nothing would time nothing.
    scene.DrawFrame();
    const Place first = Places()[0];
    if (scene.screen.GetBits()[static_cast<int>(first.y + kFrameSize / 2) * kScreenWidth +
                               static_cast<int>(first.x + kFrameSize / 2)] == kBackground)
    {
        state.SkipWithError("the sprites were not drawn");
        return;
    }
    for (auto _ : state)
        scene.DrawFrame();
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(OursFrame, Sprites, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursFrame, Triangles, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OursFrame, Smoothed, true)->Unit(benchmark::kMillisecond);

// SDL's side: the same sheet as a texture of its software renderer on an 800 x 600 surface; each
// sprite's frame advances every 10 frames like the animations.
struct SdlScene
{
    SdlScene()
        : screen(kScreenWidth, kScreenHeight,
                 std::vector<std::uint32_t>(static_cast<std::size_t>(kScreenWidth) * kScreenHeight,
                                            kBackground)),
          sheet(kFrameSize * kSheetFrames, kFrameSize, SheetPixels())
    {
        renderer = SDL_CreateSoftwareRenderer(screen.surface);
        texture = SDL_CreateTextureFromSurface(renderer, sheet.surface);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        places = Places();
        for (const Place& p : places)
            frames.push_back(p.startFrame * 10);
    }
    ~SdlScene()
    {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
    }
    SdlScene(const SdlScene&) = delete;
    SdlScene& operator=(const SdlScene&) = delete;

    int Advance(std::size_t i)
    {
        frames[i] = (frames[i] + 1) % (10 * kSheetFrames);
        return frames[i] / 10;
    }

    void CopyFrame()
    {
        for (std::size_t i = 0; i < places.size(); ++i)
        {
            int f = Advance(i);
            SDL_Rect src{f * kFrameSize, 0, kFrameSize, kFrameSize};
            SDL_Rect dst{static_cast<int>(places[i].x), static_cast<int>(places[i].y), kFrameSize,
                         kFrameSize};
            SDL_RenderCopyEx(renderer, texture, &src, &dst, 0.0, nullptr,
                             places[i].mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        }
        SDL_RenderFlush(renderer);
    }

    void GeometryFrame()
    {
        vertices.clear();
        const float sheetWidth = static_cast<float>(kFrameSize * kSheetFrames);
        for (std::size_t i = 0; i < places.size(); ++i)
        {
            int f = Advance(i);
            float u0 = static_cast<float>(f * kFrameSize) / sheetWidth;
            float u1 = static_cast<float>((f + 1) * kFrameSize) / sheetWidth;
            if (places[i].mirrored)
                std::swap(u0, u1);
            float x0 = places[i].x, y0 = places[i].y, x1 = x0 + kFrameSize, y1 = y0 + kFrameSize;
            SDL_Color white{255, 255, 255, 255};
            const SDL_Vertex quad[6] = {{{x0, y0}, white, {u0, 0}}, {{x1, y0}, white, {u1, 0}},
                                        {{x0, y1}, white, {u0, 1}}, {{x0, y1}, white, {u0, 1}},
                                        {{x1, y0}, white, {u1, 0}}, {{x1, y1}, white, {u1, 1}}};
            vertices.insert(vertices.end(), quad, quad + 6);
        }
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
        SDL_RenderFlush(renderer);
    }

    SdlSurface screen;
    SdlSurface sheet;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<Place> places;
    std::vector<int> frames;
    std::vector<SDL_Vertex> vertices;
};

void SDLFrame(benchmark::State& state, bool triangles)
{
    SdlScene scene;
    for (auto _ : state)
    {
        if (triangles)
            scene.GeometryFrame();
        else
            scene.CopyFrame();
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(SDLFrame, Sprites, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SDLFrame, Triangles, true)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return BlitBench::RunWithRatios(argc, argv);
}
