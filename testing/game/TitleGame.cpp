/*
 * Starts a headless game at its main menu for tests and shrinks presented frames to half size for
 * pictures. StartAtMainMenu checks for the content, seeds both random sources, builds the game and
 * then runs it past the menu's fade.
 */
#include "testing/game/TitleGame.h"

#include "engine/effects/ParticleSystem.h"
#include "graphics/images/MemoryImage.h"
#include "platform/system/Random.h"

namespace Testing
{

std::unique_ptr<Vesk::MemoryImage> HalfSize(const Platform::PresentedFrame& frame)
{
    auto image = std::make_unique<Vesk::MemoryImage>(nullptr);
    // Integer division drops the last column or row of an odd size, so the 2 by 2 blocks below
    // stay inside the frame.
    const int width = frame.width / 2;
    const int height = frame.height / 2;
    image->Create(width, height);
    std::uint32_t* out = image->GetBits();
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            std::uint32_t sum[3] = {0, 0, 0};
            for (int dy = 0; dy < 2; ++dy)
            {
                for (int dx = 0; dx < 2; ++dx)
                {
                    const std::uint32_t p =
                        frame.pixels[static_cast<std::size_t>(2 * y + dy) * frame.width + (2 * x + dx)];
                    sum[0] += (p >> 16) & 0xFF;
                    sum[1] += (p >> 8) & 0xFF;
                    sum[2] += p & 0xFF;
                }
            }
            // Adding 2 before dividing by 4 rounds to nearest: a channel sum of 10 gives 3, not 2.
            // Alpha is forced opaque.
            out[static_cast<std::size_t>(y) * width + x] =
                0xFF000000u | ((sum[0] + 2) / 4) << 16 | ((sum[1] + 2) / 4) << 8 | ((sum[2] + 2) / 4);
        }
    }
    image->BitsChanged();
    return image;
}

std::filesystem::path TitleGame::BinFolder()
{
    return std::filesystem::path(HM_BINARY_DIR) / "bin";
}

bool TitleGame::CanStart()
{
    return HasContent(BinFolder());
}

TitleGame::TitleGame() : TitleGame(std::make_shared<TempFolder>()) {}

// Passing the folder of an earlier game starts this one on the same files.
TitleGame::TitleGame(const std::shared_ptr<TempFolder>& keep)
    : TitleGameFolder{keep}, HeadlessGame(BinFolder(), keep->Path())
{
}

TitleGame* TitleGame::StartAtMainMenu(unsigned seed, const std::u16string& name)
{
    // The switch from the name entry to the menu: its fade, less the update after the name.
    constexpr int kFadeRest = 109;
    if (!CanStart())
        return nullptr;
    // Seeding comes before construction, so that random draws made while the game starts repeat
    // too.
    Platform::srand(seed);
    Ruv::SetParticleRandomSeed(seed);
    auto* title = new TitleGame();
    title->ReachMainMenuNamed(name);
    title->Update(kFadeRest);
    return title;
}

} // namespace Testing
