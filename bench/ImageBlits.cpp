// Software drawing into an 800 x 600 memory image beside SDL2's software blits and pixman's
// compositing of the same pixels: a 256 x 256 alpha-blended blit, an additive blit, a
// translucent fill, 2x stretches (point-sampled and filtered), and the blit onto a
// half-transparent destination; each beside the copy of the same bytes. The repetitions of all
// of them run shuffled together; the summary gives each of our times over each peer's.
#include "bench/BlitBenchSupport.h"
#include "graphics/images/MemoryImage.h"

#include <functional>
#include <memory>
#include <vector>

namespace
{

using namespace BlitBench;

constexpr int kStretchSource = 128; // drawn twice as large
// Read as a8r8g8b8 this is alpha 0x80, 128 of 255, over red 32, green 48 and blue 64, not
// premultiplied. The pixman peer gets it premultiplied, with the colours scaled to about 16, 24
// and 32.
constexpr std::uint32_t kTranslucentBackground = 0x80203040;

std::vector<std::uint32_t> ScreenPixels(std::uint32_t colour)
{
    // Rows follow each other with no padding, so pixel (x, y) is at y * kScreenWidth + x;
    // RestoreSquare counts on that for its source. The cast comes first so that the product is
    // made in size_t.
    return std::vector<std::uint32_t>(static_cast<std::size_t>(kScreenWidth) * kScreenHeight, colour);
}

std::unique_ptr<Vesk::MemoryImage> Image(const std::vector<std::uint32_t>& pixels, int width, int height)
{
    auto image = std::make_unique<Vesk::MemoryImage>(nullptr);
    // No stride is passed, so the pixels must be packed rows and hold at least width * height
    // values.
    image->SetBits(pixels.data(), width, height);
    return image;
}

std::unique_ptr<Vesk::MemoryImage> Screen(std::uint32_t colour = kBackground)
{
    return Image(ScreenPixels(colour), kScreenWidth, kScreenHeight);
}

std::unique_ptr<Vesk::MemoryImage> Sprite(int size)
{
    return Image(SpritePixels(size), size, size);
}

const Vesk::Rect<int> kSpriteRect{0, 0, kSpriteSize, kSpriteSize};
// 2 * 128 = 256 on each side, so a stretch draws as many pixels as a 256 x 256 blit and can stand
// beside the same copy of bytes.
const Vesk::Rect<int> kStretchDest{kDrawX, kDrawY, 2 * kStretchSource, 2 * kStretchSource};
const Vesk::Rect<int> kStretchSrc{0, 0, kStretchSource, kStretchSource};
const Vesk::Rect<int> kScreenRect{0, 0, kScreenWidth, kScreenHeight};
constexpr int kSpritePixels = kSpriteSize * kSpriteSize;

// ---- Ours ----

void OursBlit(benchmark::State& state, int drawMode)
{
    // The images are made before the loop, so their making is not timed. The square is not put
    // back between draws: from the second draw on the sprite blends over its own earlier result,
    // and the SDL and pixman blits do the same.
    auto screen = Screen();
    auto sprite = Sprite(kSpriteSize);
    for (auto _ : state)
        screen->Blit(sprite.get(), kDrawX, kDrawY, kSpriteRect, Vesk::Color::White, drawMode);
    PixelsPerSecond(state, kSpritePixels);
}

void OursFill(benchmark::State& state)
{
    auto screen = Screen();
    for (auto _ : state)
        screen->FillRect({kDrawX, kDrawY, kSpriteSize, kSpriteSize}, kFillColor, Vesk::DRAWMODE_NORMAL);
    PixelsPerSecond(state, kSpritePixels);
}

void OursStretch(benchmark::State& state, bool fast)
{
    auto screen = Screen();
    auto sprite = Sprite(kStretchSource);
    for (auto _ : state)
        screen->BlitStretched(sprite.get(), kStretchDest, kStretchSrc, kScreenRect, Vesk::Color::White,
                              Vesk::DRAWMODE_NORMAL, fast);
    // Counts destination pixels, 4 * 128 * 128 = 65536 for each draw, not the 16384 read from the
    // source.
    PixelsPerSecond(state, 4 * kStretchSource * kStretchSource);
}

// The blend onto a half-transparent destination changes the destination's alpha, so the drawn
// square is put back before every draw, for the peer too; only the draw is timed.
void RestoreSquare(std::uint32_t* to, int toStride, const std::uint32_t* from)
{
    // toStride is in pixels, not bytes, while the source is always kScreenWidth wide. Only the
    // drawn square is copied, row by row; a draw that reached outside it would leave its traces
    // for the next one. The two buffers must not overlap, as memcpy requires.
    for (int y = kDrawY; y < kDrawY + kSpriteSize; ++y)
        std::memcpy(to + static_cast<std::size_t>(y) * toStride + kDrawX,
                    from + static_cast<std::size_t>(y) * kScreenWidth + kDrawX,
                    kSpriteSize * sizeof(std::uint32_t));
}

void OursOntoTranslucent(benchmark::State& state)
{
    // Stays unchanged through the whole loop, since each restore reads from it.
    std::vector<std::uint32_t> background = ScreenPixels(kTranslucentBackground);
    auto screen = Image(background, kScreenWidth, kScreenHeight);
    auto sprite = Sprite(kSpriteSize);
    for (auto _ : state)
    {
        // Stands outside the TimeOne call, so its copying does not count as drawing time.
        RestoreSquare(screen->GetBits(), kScreenWidth, background.data());
        TimeOne(state, [&] {
            screen->Blit(sprite.get(), kDrawX, kDrawY, kSpriteRect, Vesk::Color::White,
                         Vesk::DRAWMODE_NORMAL);
        });
    }
    PixelsPerSecond(state, kSpritePixels);
}

// ---- SDL ----

std::unique_ptr<SdlSurface> SdlScreen()
{
    return std::make_unique<SdlSurface>(kScreenWidth, kScreenHeight, ScreenPixels(kBackground));
}

void SDLBlit(benchmark::State& state, SDL_BlendMode blendMode)
{
    auto screen = SdlScreen();
    SdlSurface sprite(kSpriteSize, kSpriteSize, SpritePixels(kSpriteSize));
    // The blend mode belongs to the source surface in SDL, so it is set once on the sprite and
    // holds for every blit.
    SDL_SetSurfaceBlendMode(sprite.surface, blendMode);
    for (auto _ : state)
    {
        // SDL writes the clipped rectangle back into dest, so each blit gets a fresh one.
        // SDL_BlitSurface uses only its position; the size comes from the source.
        SDL_Rect dest{kDrawX, kDrawY, kSpriteSize, kSpriteSize};
        SDL_BlitSurface(sprite.surface, nullptr, screen->surface, &dest);
    }
    PixelsPerSecond(state, kSpritePixels);
}

// SDL blends a fill in software through its software renderer on the surface.
void SDLFill(benchmark::State& state)
{
    auto screen = SdlScreen();
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen->surface);
    // A renderer starts with blending off, and the fill would then overwrite the square instead of
    // mixing the translucent colour into it.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(kFillColor.mRed),
                           static_cast<Uint8>(kFillColor.mGreen), static_cast<Uint8>(kFillColor.mBlue),
                           static_cast<Uint8>(kFillColor.mAlpha));
    for (auto _ : state)
    {
        SDL_Rect rect{kDrawX, kDrawY, kSpriteSize, kSpriteSize};
        SDL_RenderFillRect(renderer, &rect);
    }
    // The renderer draws into the screen's surface, so it goes first; the surface lives until the
    // function returns.
    SDL_DestroyRenderer(renderer);
    PixelsPerSecond(state, kSpritePixels);
}

void SDLStretch(benchmark::State& state)
{
    auto screen = SdlScreen();
    SdlSurface sprite(kStretchSource, kStretchSource, SpritePixels(kStretchSource));
    SDL_SetSurfaceBlendMode(sprite.surface, SDL_BLENDMODE_BLEND);
    for (auto _ : state)
    {
        // Unlike in the plain blit, the width and height matter here: SDL_BlitScaled takes the
        // scale from them.
        SDL_Rect dest{kDrawX, kDrawY, 2 * kStretchSource, 2 * kStretchSource};
        SDL_BlitScaled(sprite.surface, nullptr, screen->surface, &dest);
    }
    PixelsPerSecond(state, 4 * kStretchSource * kStretchSource);
}

// ---- pixman ----

std::unique_ptr<PixmanImage> PixmanScreen(std::uint32_t colour = kBackground)
{
    // Pixman's OVER adds the source as it stands to the destination weighed by one minus the
    // source's alpha. It therefore expects colours already multiplied by their alpha; straight
    // ones would come out too bright.
    return std::make_unique<PixmanImage>(kScreenWidth, kScreenHeight, PIXMAN_a8r8g8b8,
                                         Premultiplied(ScreenPixels(colour)));
}

std::unique_ptr<PixmanImage> PixmanSprite(int size)
{
    return std::make_unique<PixmanImage>(size, size, PIXMAN_a8r8g8b8, Premultiplied(SpritePixels(size)));
}

void PixmanBlit(benchmark::State& state, pixman_op_t op)
{
    auto screen = PixmanScreen();
    auto sprite = PixmanSprite(kSpriteSize);
    for (auto _ : state)
        pixman_image_composite32(op, sprite->image, nullptr, screen->image, 0, 0, 0, 0, kDrawX, kDrawY,
                                 kSpriteSize, kSpriteSize);
    PixelsPerSecond(state, kSpritePixels);
}

void PixmanFill(benchmark::State& state)
{
    auto screen = PixmanScreen();
    pixman_image_t* solid = PixmanSolid(kFillColor);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, screen->image, 0, 0, 0, 0, kDrawX, kDrawY,
                                 kSpriteSize, kSpriteSize);
    // Gives back the reference taken by PixmanSolid; the screen is released by its unique_ptr.
    pixman_image_unref(solid);
    PixelsPerSecond(state, kSpritePixels);
}

void PixmanStretch(benchmark::State& state, pixman_filter_t filter)
{
    auto screen = PixmanScreen();
    auto sprite = PixmanSprite(kStretchSource);
    pixman_transform_t half;
    // Pixman's transform leads from destination to source, so drawing twice as large takes a scale
    // of 0.5. The centre of destination pixel 255, at 255.5, lands at 127.75, inside the last
    // source pixel, 127.
    pixman_transform_init_scale(&half, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(sprite->image, &half);
    pixman_image_set_filter(sprite->image, filter, nullptr, 0);
    for (auto _ : state)
        pixman_image_composite32(PIXMAN_OP_OVER, sprite->image, nullptr, screen->image, 0, 0, 0, 0, kDrawX,
                                 kDrawY, 2 * kStretchSource, 2 * kStretchSource);
    PixelsPerSecond(state, 4 * kStretchSource * kStretchSource);
}

void PixmanOntoTranslucent(benchmark::State& state)
{
    // Premultiplied once and used both for the screen and for every restore, so the square returns
    // to exactly the pixels it began with.
    std::vector<std::uint32_t> background = Premultiplied(ScreenPixels(kTranslucentBackground));
    PixmanImage screen(kScreenWidth, kScreenHeight, PIXMAN_a8r8g8b8, background);
    auto sprite = PixmanSprite(kSpriteSize);
    for (auto _ : state)
    {
        // The image's stride is in bytes and RestoreSquare wants pixels of 4 bytes: a packed row
        // of 800 pixels is 3200 / 4 = 800.
        RestoreSquare(screen.bits.data(), screen.stride / 4, background.data());
        TimeOne(state, [&] {
            pixman_image_composite32(PIXMAN_OP_OVER, sprite->image, nullptr, screen.image, 0, 0, 0, 0, kDrawX,
                                     kDrawY, kSpriteSize, kSpriteSize);
        });
    }
    PixelsPerSecond(state, kSpritePixels);
}

benchmark::internal::Benchmark* Register(const std::string& who, const std::string& what,
                                         std::function<void(benchmark::State&)> run)
{
    // The function is captured by value because the benchmark runs long after Register has
    // returned. The returned pointer lets the caller add settings such as UseManualTime.
    return benchmark::RegisterBenchmark((who + "/" + what).c_str(),
                                        [run](benchmark::State& state) { run(state); });
}

void RegisterAll()
{
    // The bytes of one drawn square: 256 * 4 = 1024 a row, 256 rows, 262144 in all.
    auto copy = [](benchmark::State& state) { CopyRows(state, kSpriteSize * 4, kSpriteSize); };
    // This lambda may capture by reference, as it is called only within RegisterAll. The inner
    // ones must hold mode, sdl and op by value, since they run after it has returned.
    auto blit = [&](const std::string& what, int mode, SDL_BlendMode sdl, pixman_op_t op) {
        Register(kOurs, what, [mode](benchmark::State& s) { OursBlit(s, mode); });
        Register(kSdl, what, [sdl](benchmark::State& s) { SDLBlit(s, sdl); });
        Register(kPixman, what, [op](benchmark::State& s) { PixmanBlit(s, op); });
        Register(kMemcpy, what, copy);
    };
    blit("AlphaBlit", Vesk::DRAWMODE_NORMAL, SDL_BLENDMODE_BLEND, PIXMAN_OP_OVER);
    // SDL weighs the source by its alpha during the blit; pixman's ADD does not, but its sprite is
    // premultiplied already, so both add the same colours.
    blit("AdditiveBlit", Vesk::DRAWMODE_ADDITIVE, SDL_BLENDMODE_ADD, PIXMAN_OP_ADD);

    Register(kOurs, "Fill", OursFill);
    Register(kSdl, "Fill", SDLFill);
    Register(kPixman, "Fill", PixmanFill);
    Register(kMemcpy, "Fill", copy);

    // True asks for point sampling, the counterpart of PIXMAN_FILTER_NEAREST; false below goes
    // with the bilinear filter.
    Register(kOurs, "Stretch2x", [](benchmark::State& s) { OursStretch(s, true); });
    Register(kSdl, "Stretch2x", SDLStretch);
    Register(kPixman, "Stretch2x", [](benchmark::State& s) { PixmanStretch(s, PIXMAN_FILTER_NEAREST); });
    Register(kMemcpy, "Stretch2x", copy);

    // SDL's surface blits have no filtered stretch.
    Register(kOurs, "SmoothStretch2x", [](benchmark::State& s) { OursStretch(s, false); });
    Register(kPixman, "SmoothStretch2x",
             [](benchmark::State& s) { PixmanStretch(s, PIXMAN_FILTER_BILINEAR); });
    Register(kMemcpy, "SmoothStretch2x", copy);

    // SDL's blend weighs the colours as if the destination were opaque; pixman composes them,
    // as ours does.
    Register(kOurs, "OntoTranslucent", OursOntoTranslucent)->UseManualTime();
    // Manual time is needed wherever the loop restores the square, or the restore would be counted
    // with the draw. The plain copy below restores nothing and keeps the usual timing.
    Register(kPixman, "OntoTranslucent", PixmanOntoTranslucent)->UseManualTime();
    Register(kMemcpy, "OntoTranslucent", copy);
}

} // namespace

int main(int argc, char** argv)
{
    // Must come first: the benchmarks are registered here at run time, not by static macros, so a
    // run started earlier would find none of them.
    RegisterAll();
    return BlitBench::RunWithRatios(argc, argv);
}
