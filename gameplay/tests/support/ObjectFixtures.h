// Helpers of the play-field object tests: still pictures as animations of one frame, and a live
// object that carries a full set of direction animations.
#pragma once

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationData.h"
#include "engine/core/gc.h"
#include "gameplay/LiveObject.h"
#include "graphics/images/MemoryImage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace GameplayTesting
{

// A picture of the size whose pixels the function gives (ARGB, by column and row).
inline std::unique_ptr<Vesk::MemoryImage> MakePicture(int width, int height,
                                                      const std::function<std::uint32_t(int, int)>& pixel)
{
    std::vector<std::uint32_t> bits;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits.push_back(pixel(x, y));
    auto image = std::make_unique<Vesk::MemoryImage>(nullptr);
    image->SetBits(bits.data(), width, height);
    return image;
}

// An animation showing the whole picture, which must outlive it.
inline gc<Animation> StillAnimation(Vesk::MemoryImage* picture)
{
    return gc<Animation>(new Animation(0.0f, 0.0f, gc<AnimationData>(new AnimationData(picture))));
}

// Six direction animations, each a picture of its own size (so that the one in use can be told
// by its frame), on an object that has directions.
class DirectedObject
{
public:
    DirectedObject(float x, float y) : object(nullptr, x, y)
    {
        for (int i = 0; i < 6; ++i)
            pictures.push_back(MakePicture(10 + i, 20 + i, [](int, int) { return 0xFF808080u; }));
        object.IdleAnimation = StillAnimation(pictures[0].get());
        object.FrontAnimation = StillAnimation(pictures[1].get());
        object.FrontSideAnimation = StillAnimation(pictures[2].get());
        object.BackAnimation = StillAnimation(pictures[3].get());
        object.BackSideAnimation = StillAnimation(pictures[4].get());
        object.SideAnimation = StillAnimation(pictures[5].get());
        object.HasDirections = true;
    }

    std::vector<std::unique_ptr<Vesk::MemoryImage>> pictures;
    LiveObject object;
};

} // namespace GameplayTesting
