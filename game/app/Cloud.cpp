// The drifting cloud's drawing.
#include "game/app/Cloud.h"

#include "engine/core/MathHelpers.h"
#include "engine/render/Graphics.h"
#include "graphics/images/MemoryImage.h"

namespace
{

// How far a cloud bobs above and below its place, in pixels.
constexpr float kBobHeight = 10.0f;

} // namespace

void Cloud::Draw(Graphics* g) const
{
    auto* picture = dynamic_cast<Vesk::MemoryImage*>(image);
    if (g == nullptr || picture == nullptr)
        return;
    DrawImageAt(*g, picture, x, y + kBobHeight * SinF(phase));
}
