// Fuzzes the particle preset reader and what a preset drives: the input is a ".psi" file's bytes
// (with a few more bytes choosing the update steps), read as a record, then run as a system for
// some updates (moved, mirrored, cloned) and drawn into a small picture.
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/MemoryImage.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

constexpr int kUpdates = 8;

struct Scene
{
    Scene()
    {
        std::vector<std::uint32_t> cells(16 * 8, 0x80FFFFFFu);
        particles.SetBits(cells.data(), 16, 8);
        particles.mNumCols = 2;
        PARTICLES_STANDART = &particles;
        std::vector<std::uint32_t> pixels(64 * 48, 0xFF000000u);
        target.SetBits(pixels.data(), 64, 48);
        frame = std::make_unique<Vesk::Graphics>(&target);
    }

    Vesk::MemoryImage particles{nullptr};
    Vesk::MemoryImage target{nullptr};
    std::unique_ptr<Vesk::Graphics> frame; // made once the target has its size
    Graphics g{nullptr};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Scene scene;
    Ruv::ParticlePreset preset;
    if (!preset.Read(data, size))
        return 0;
    Ruv::SetParticleRandomSeed(1);
    Ruv::ruvParticleSystem system(preset, 0.0f);
    system.trackBounds = true;
    system.FireAt(32.0f, 24.0f, 0.0f);

    // The bytes after the record give each update's step and the draw scale.
    const std::uint8_t* extra = data + Ruv::kParticlePresetSize;
    std::size_t extraSize = size - Ruv::kParticlePresetSize;
    auto word = [&](std::size_t i) {
        std::uint32_t v = 0x3C23D70Au; // 0.01
        if (extraSize >= (i + 1) * 4)
            std::memcpy(&v, extra + i * 4, 4);
        return std::bit_cast<float>(v);
    };
    scene.g.frameworkContext = scene.frame.get();
    scene.g.BeginDraw();
    for (int i = 0; i < kUpdates; ++i)
    {
        system.Update(word(static_cast<std::size_t>(i)), i % 3 == 1);
        if (i == 4)
            system.MoveTo(10.0f, 40.0f, i % 2 == 0);
    }
    system.drawScale = word(kUpdates);
    gc<Ruv::ruvParticleSystem> copy = system.Clone();
    copy->Update(0.01f, false);
    copy->Render(scene.g, 0.0f, 0.0f);
    scene.g.Flush();
    return 0;
}
