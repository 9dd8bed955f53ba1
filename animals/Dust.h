// Dust: a short cloud of dust, the "Dust" animation played once centred on a point at an
// opacity; when it has played it marks itself dead and its list drops it. The pests' blast
// leaves one at the pointer, the grandmother's field work fainter ones.
#pragma once

#include "engine/core/String.h"
#include "engine/core/gc.h"
#include "gameplay/LiveObject.h"

#include <vector>

class Animation;

class Dust : public LiveObject
{
public:
    Dust(Level* level, float x, float y, float opacity);
    ~Dust() override;

    // The animation the dust looks up, for the check at the end of loading.
    static void ListNames(std::vector<String>* out);

    // Marks the dust dead once its animation has played, then runs the live object's update.
    void Update() override;
    // Nothing once the animation has played; else the cloud with the drawing colour's alpha
    // multiplied by the opacity.
    void Draw(Graphics* g) override;

    // One pass of a forward animation, or one pass there and back of a ping-pong one.
    bool Finished() const;

    gc<Animation> animation;
    float opacity = 1.0f;
};
