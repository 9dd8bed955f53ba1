/*
 * Plays one animation at a point and then removes itself from play. Finished decides for both
 * sides: Update marks the object dead by it, and Draw stops showing it.
 */
#include "animals/Dust.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationRegistry.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "gameplay/Level.h"

namespace
{

constexpr const char16_t* kDustAnimation = u"Dust";

} // namespace

void Dust::ListNames(std::vector<String>* out)
{
    out->push_back(kDustAnimation);
}

Dust::Dust(Level* level, float x, float y, float cloudOpacity)
    : LiveObject(level, x, y), opacity(cloudOpacity)
{
    gc<AnimationData> data;
    if (level != nullptr && level->game != nullptr)
        data = GetAnimation(level->game->animationRegistry, kDustAnimation);
    if (data)
        animation = gc<Animation>(new Animation(0.0f, 0.0f, data));
    Current = animation;
    Layers[0] = animation;
    // Centred on its point, not standing on it.
    Anchor = PointF(0.5f, 0.5f);
}

Dust::~Dust()
{
    animation = gc<Animation>();
}

bool Dust::Finished() const
{
    // Without its animation there is nothing to play.
    if (!animation || !animation->data)
        return true;
    // Counts in whole passes. A ping-pong animation needs two loops, there and back: one loop
    // gives 1 / 2 = 0 and goes on, two give 1 and end it.
    int passes = animation->loops;
    int type = animation->data->Type;
    if (type == kAnimationPingPong || type == kAnimationPongPing)
        passes /= 2;
    return passes > 0;
}

void Dust::Update()
{
    // Checked before the base advances, so the dust dies one update after its last frame. Draw
    // shows nothing in between.
    if (Finished())
        Dead = true;
    LiveObject::Update();
}

void Dust::Draw(Graphics* g)
{
    if (g == nullptr || Finished())
        return;
    UpdateRect();
    Color saved = g->currentColor;
    // The colour is shared with whatever is drawn next, so it is saved before and restored after.
    g->currentColor.a *= opacity;
    LiveObject::Draw(g);
    g->currentColor = saved;
}
