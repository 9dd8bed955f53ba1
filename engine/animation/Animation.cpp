// Animation playback: time and frame by playing order, drawing the current frame, mirroring;
// and the still SpriteFrame.
#include "engine/animation/Animation.h"

#include "engine/render/Graphics.h"
#include "graphics/images/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

// More wraps than this in one update are taken in one step: the time may have grown so far
// (a huge speed, a long pause) that subtracting the cycle no longer changes it.
constexpr float kMaxStepwiseWraps = 64.0f;

// The frame's rectangle in texture units of a sheet of the given size.
FRect SourceRect(const FRect& r, float sheetWidth, float sheetHeight)
{
    return FRect(static_cast<float>(r.x) / sheetWidth, static_cast<float>(r.y) / sheetHeight,
                 static_cast<float>(r.width) / sheetWidth, static_cast<float>(r.height) / sheetHeight);
}

} // namespace

Animation::Animation(float px, float py, const gc<AnimationData>& animationData)
    : data(animationData), x(px), y(py), delay(animationData ? animationData->Delay : 0)
{
}

Animation::Animation(Vesk::Image* image, const FPoint& position)
    : data(new AnimationData(image)), x(static_cast<float>(position.x)), y(static_cast<float>(position.y)),
      delay(data->Delay)
{
}

int Animation::GetFrameCount() const
{
    return data ? data->GetFrameCount() : 0;
}

void Animation::Reset()
{
    time = 0.0f;
    loops = 0;
    frame = 0;
    step = 1;
    if (data && data->Type == kAnimationPongPing)
    {
        int n = GetFrameCount();
        step = -1;
        time = static_cast<float>(n) * static_cast<float>(EffectiveDelay()) - 1.0f;
        frame = n - 1;
    }
}

void Animation::Update(float dt)
{
    int n = GetFrameCount();
    int frameDelay = EffectiveDelay();
    float d = speed * dt;
    float total = static_cast<float>(n) * static_cast<float>(frameDelay);
    if (total == 0.0f)
    {
        frame = -1;
        return;
    }
    if (!std::isfinite(time))
        time = 0.0f;
    float moved = time + static_cast<float>(step) * d;
    if (!std::isfinite(moved))
        moved = time;

    if (data->Type == kAnimationForward)
    {
        time = moved;
        if (time < -kMaxStepwiseWraps * total || time >= kMaxStepwiseWraps * total)
        {
            float wraps = std::floor(time / total);
            time -= wraps * total;
            double sum = static_cast<double>(loops) + static_cast<double>(wraps);
            loops = static_cast<int>(std::clamp(sum, static_cast<double>(std::numeric_limits<int>::min()),
                                                static_cast<double>(std::numeric_limits<int>::max())));
            // Rounding of the reduction can leave the time a hair outside the cycle.
            if (time < 0.0f || time >= total)
                time = 0.0f;
        }
        while (time < 0.0f)
        {
            time += total;
            --loops;
        }
        while (time >= total)
        {
            time -= total;
            ++loops;
        }
    }
    else
    {
        // PingPong and PongPing turn at either end without showing the end frame twice: past
        // the end the time jumps into the frame before the last, past the start into the
        // second frame. Whatever the step overshot is dropped.
        time = moved;
        if (moved >= total)
        {
            float turned = total - 1.0f - static_cast<float>(frameDelay);
            time = turned < 0.0f ? 0.0f : turned;
            step = -1;
            ++loops;
        }
        else if (moved < 0.0f)
        {
            time = static_cast<float>(frameDelay) >= total ? total - 1.0f : static_cast<float>(frameDelay);
            step = 1;
            ++loops;
        }
    }
    frame = static_cast<int>(time / static_cast<float>(frameDelay));
    // A time just below the end can divide up to the frame count itself.
    if (frame >= n)
        frame = n - 1;
}

void Animation::Draw(Graphics& g, float ox, float oy, bool forceSmoothing)
{
    if (frame < 0 || !visible || !data)
        return;
    int n = GetFrameCount();
    if (frame >= n)
        frame = n - 1;
    if (frame < 0)
        return;
    data->EnsureImage();
    auto* sheet = dynamic_cast<Vesk::MemoryImage*>(data->image.Get());
    if (sheet == nullptr)
        return;
    const FRect& r = data->frames.At(frame);
    if (!data->FitsSheet(r))
        return;
    auto sheetWidth = static_cast<float>(sheet->GetWidth());
    auto sheetHeight = static_cast<float>(sheet->GetHeight());

    // Mirroring negates the whole horizontal offset around ox; the frame still extends to the
    // right of its left edge and its picture is flipped inside it.
    float px = static_cast<float>(data->X) + x;
    if (mirror != 0.0f)
        px = -px;
    FRect dest(px + ox, y + oy + static_cast<float>(data->Y), r.width, r.height);
    FRect src = SourceRect(r, sheetWidth, sheetHeight);
    if (mirror != 0.0f)
        src = FRect(static_cast<float>(src.x + src.width), src.y, -src.width, src.height);

    g.PushFilter(data->Filter || forceSmoothing ? kFilterLinear : kFilterPoint);
    DrawImagePart(g, sheet, dest, src, Color::White);
    g.PopFilter();
}

int Animation::SetFrame(int f)
{
    int n = GetFrameCount();
    if (f >= n)
        f = n - 1;
    frame = f;
    time = static_cast<float>(delay) * static_cast<float>(f);
    return f;
}

float Animation::GetFrameWidth() const
{
    if (frame < 0 || frame >= GetFrameCount())
        return 0.0f;
    return static_cast<float>(data->frames.At(frame).width);
}

float Animation::GetFrameHeight() const
{
    if (frame < 0 || frame >= GetFrameCount())
        return 0.0f;
    return static_cast<float>(data->frames.At(frame).height);
}

gc<Animation> Animation::CopyMirrored() const
{
    gc<Animation> copy(new Animation(x, y, data));
    copy->mirror = mirror == 0.0f ? 1.0f : 0.0f;
    return copy;
}

SpriteFrame::SpriteFrame(AnimationData& animationData, int index) : data(&animationData)
{
    if (index < 0 || index >= animationData.GetFrameCount())
        return;
    frame = animationData.frames.At(index);
    width = static_cast<float>(frame.width);
    height = static_cast<float>(frame.height);
}

void SpriteFrame::Draw(Graphics& g, float px, float py)
{
    if (width == 0.0f || height == 0.0f)
        return;
    data->EnsureImage();
    auto* sheet = dynamic_cast<Vesk::MemoryImage*>(data->image.Get());
    // A mirrored frame is its rectangle from the far edge with a negative extent: the sheet
    // holds the same pixels, read the other way round.
    FRect area = frame;
    if (area.width < 0.0)
    {
        area.x += area.width;
        area.width = -area.width;
    }
    if (area.height < 0.0)
    {
        area.y += area.height;
        area.height = -area.height;
    }
    if (sheet == nullptr || !data->FitsSheet(area))
        return;
    FRect src =
        SourceRect(frame, static_cast<float>(sheet->GetWidth()), static_cast<float>(sheet->GetHeight()));
    DrawImagePart(g, sheet, FRect(px, py, width, height), src, Color::White);
}
