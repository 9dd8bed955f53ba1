// One frame of a level's worth of animation: 150 animated sprites of 64 x 64, half of them
// mirrored, updated and drawn through the engine drawing context onto the display's 800 x 600
// screen as the program draws a frame (through the 3D stand-in, "Sprites", and through the
// software path of a display without 3D, "SpritesSoftware"), beside SDL2's software renderer
// copying the same frames onto a surface of the same size with flips, its quickest way to draw
// sprites. The time per iteration is the frame time; the summary gives our times over SDL's.
#include "bench/BlitBenchSupport.h"
#include "bench/ProgramScreen.h"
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

// The engine's side: animations of one sheet, Forward at 100 ms a frame, on the program's screen.
struct EngineScene
{
    explicit EngineScene(bool threeD) : screen(threeD)
    {
        std::vector<std::uint32_t> sheetPixels = SheetPixels();
        sheet.SetBits(sheetPixels.data(), kFrameSize * kSheetFrames, kFrameSize);
        data = gc<AnimationData>(new AnimationData(&sheet));
        data->frames.Clear();
        for (int f = 0; f < kSheetFrames; ++f)
            data->frames.Add(FRect(f * kFrameSize, 0, kFrameSize, kFrameSize));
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
        screen.Frame(g, [&](Graphics& context) {
            for (gc<Animation>& a : animations)
            {
                a->Update(1.0f);
                // Mirroring reflects the offset about the draw point: drawn at twice the offset,
                // the mirrored sprite covers the same square as an unmirrored one.
                a->Draw(context, a->mirror != 0.0f ? 2.0f * a->x : 0.0f, 0.0f, false);
            }
        });
    }

    ProgramScreen screen;
    Vesk::MemoryImage sheet{nullptr};
    Graphics g{screen.App()};
    gc<AnimationData> data;
    std::vector<gc<Animation>> animations;
};

void OursFrame(benchmark::State& state, bool threeD)
{
    EngineScene scene(threeD);
    if (!scene.screen.Ready())
    {
        state.SkipWithError("the display did not start in the mode asked for");
        return;
    }
    for (auto _ : state)
        scene.DrawFrame();
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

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

    SdlSurface screen;
    SdlSurface sheet;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    std::vector<Place> places;
    std::vector<int> frames;
};

void SDLFrame(benchmark::State& state)
{
    SdlScene scene;
    for (auto _ : state)
        scene.CopyFrame();
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Each of our rows is paired with SDL's sprite copies by its name.
const bool kRegistered = [] {
    benchmark::RegisterBenchmark((kOurs + "/Sprites").c_str(), OursFrame, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((kOurs + "/SpritesSoftware").c_str(), OursFrame, false)
        ->Unit(benchmark::kMillisecond);
    for (const char* work : {"/Sprites", "/SpritesSoftware"})
        benchmark::RegisterBenchmark((kSdl + work).c_str(), SDLFrame)->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace

int main(int argc, char** argv)
{
    return BlitBench::RunWithRatios(argc, argv);
}
