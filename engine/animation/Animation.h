// Animation: one playing instance of a shared AnimationData, with its own time, frame, direction,
// loop count, offset, mirror, speed and visibility. Its owner updates it once per update step
// (Update(1.0)) and draws it at its own position. SpriteFrame is the still counterpart: one
// frame of an animation drawn as a picture.
#pragma once

#include "engine/animation/AnimationData.h"
#include "engine/core/FRect.h"
#include "engine/core/gc.h"

class Graphics;

namespace Vesk
{
class Image;
}

class Animation
{
public:
    Animation(float x, float y, const gc<AnimationData>& data);
    // A still picture at the point: one frame covering the image, which stays the caller's and
    // must outlive the animation.
    Animation(Vesk::Image* image, const FPoint& position);

    // Back to the first frame running forward; PongPing starts from its last frame backwards.
    void Reset();
    // Advances the time by dt update steps times the speed.
    void Update(float dt);
    // Draws the current frame at (ox, oy) plus the offsets; forceSmoothing draws it with the
    // smoothing filter even when the data asks for none.
    void Draw(Graphics& g, float ox, float oy, bool forceSmoothing);

    // Frames at or past the end give the last one; returns the index asked for.
    int SetFrame(int f);
    int GetFrameCount() const;
    // The size of the current frame's rectangle; 0 without a current frame.
    float GetFrameWidth() const;
    float GetFrameHeight() const;
    // A fresh animation of the same data and offset, mirrored the other way.
    gc<Animation> CopyMirrored() const;

    gc<AnimationData> data;
    float time = 0.0f; // update steps into the cycle; 0 <= time < frames x delay after an update
    int frame = 0;     // -1 while the animation has no extent (no frames, or no delay)
    int step = 1;      // +1 forward, -1 backward
    float x = 0.0f;    // added to the data's X and Y when drawing
    float y = 0.0f;
    int loops = 0;       // wraps (Forward) or turns (PingPong, PongPing) so far
    int delay = 0;       // update steps per frame; the data's Delay unless the owner changes it
    float mirror = 0.0f; // not 0: the frames are drawn flipped left to right
    bool visible = true;
    float speed = 1.0f;

private:
    // The delay in use: a negative one counts as none.
    int EffectiveDelay() const { return delay < 0 ? 0 : delay; }
};

class SpriteFrame
{
public:
    // The frame of the data at the index; an index the data does not have gives an empty frame
    // that draws nothing. The data must outlive the frame.
    SpriteFrame(AnimationData& data, int index);

    // The frame at (x, y) at its own size: no offsets, no mirror, no filter change.
    void Draw(Graphics& g, float x, float y);

    AnimationData* data;
    float width = 0.0f;
    float height = 0.0f;
    FRect frame;
};
