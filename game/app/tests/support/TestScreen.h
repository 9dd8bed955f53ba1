// A screen for the tests: it fills itself with one colour and counts its updates. And the
// pictures of a screen as the widget manager would draw it, taken from an 800 x 600 memory image.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/FRect.h"
#include "engine/render/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "game/ui/GameWidget.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/MemoryImage.h"

#include <cstdint>
#include <vector>

namespace GameTesting
{

class TestScreen : public GameWidget
{
public:
    TestScreen(Game* owner, const Color& fill) : GameWidget(owner), colour(fill) {}

    void Update() override
    {
        ++updates;
        GameWidget::Update();
    }
    void DrawContent(Graphics& g) override { g.FillRect(FRect(0.0, 0.0, width, height), colour); }
    int GetMusicNumber() const override { return musicNumber; }

    Color colour;
    int updates = 0;
    int musicNumber = 0;
};

// The screen drawn through its framework slot onto a black 800 x 600 picture.
inline std::vector<std::uint32_t> DrawScreen(GameWidget& screen)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(800 * 600), 0xFF000000u);
    Vesk::MemoryImage target(nullptr);
    target.SetBits(pixels.data(), 800, 600);
    {
        Vesk::Graphics frame(&target);
        screen.Draw(&frame);
    }
    return std::vector<std::uint32_t>(target.GetBits(), target.GetBits() + 800 * 600);
}

inline std::uint32_t PixelAt(const std::vector<std::uint32_t>& pixels, int x, int y)
{
    return pixels[static_cast<std::size_t>(y * 800 + x)];
}

// The red, green or blue channel (shift 16, 8, 0) of a pixel.
inline int Channel(std::uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFF);
}

} // namespace GameTesting
