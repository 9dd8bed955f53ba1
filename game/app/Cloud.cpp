// The drifting cloud's drawing.
#include "game/app/Cloud.h"

#include "engine/core/MathHelpers.h"
#include "engine/render/Graphics.h"
#include "game/resources/ResourceBinding.h"
#include "graphics/images/MemoryImage.h"

#include <cmath>

namespace
{

// How far a cloud bobs above and below its place, in pixels.
constexpr float kBobHeight = 10.0f;
// The range of a new cloud's height and phase.
constexpr int kLowestTop = 5;
constexpr int kHighestTop = 20;
constexpr float kFullTurn = 6.28f;

} // namespace

void Cloud::Draw(Graphics* g) const
{
    auto* picture = dynamic_cast<Vesk::MemoryImage*>(image);
    if (g == nullptr || picture == nullptr)
        return;
    // A cloud drifts a tenth of a pixel an update: drawn on whole pixels, it looks the same and
    // changes the screen only when it has moved by one, so the screens under it are not redrawn
    // on every frame for a move too small to see.
    DrawImageAt(*g, picture, std::round(x), std::round(y + kBobHeight * SinF(phase)));
}

Cloud Cloud::Random()
{
    Cloud cloud;
    Vesk::Image* const pictures[] = {IMAGE_INTRO_CLOUD1, IMAGE_INTRO_CLOUD2, IMAGE_INTRO_CLOUD3,
                                     IMAGE_INTRO_CLOUD4};
    // The draws come in this order: picture, height, phase.
    cloud.image = pictures[RandomInt(0, 3)];
    cloud.x = 0.0f;
    cloud.y = static_cast<float>(RandomInt(kLowestTop, kHighestTop));
    cloud.phase = RandomFloat(0.0f, kFullTurn);
    return cloud;
}
