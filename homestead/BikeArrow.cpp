// The vehicle's send-off arrow.
#include "homestead/BikeArrow.h"

#include "engine/animation/Animation.h"
#include "engine/animation/AnimationRegistry.h"
#include "game/app/Game.h"
#include "gameplay/Level.h"
#include "homestead/Bike.h"

namespace
{

// Offers the player a way to send the level's vehicle off, shown and clickable only while that
// vehicle is parked. Update picks the frame, and the animation's loops value tells an unfinished
// cycle (0) from a resting arrow (1). Draw and OnClick ask the same parked test, so a hidden arrow
// does nothing when clicked.
constexpr float kArrowX = 737.0f;
constexpr float kArrowY = 219.0f;
constexpr const char16_t* kArrowAnimation = u"Arrow animation";

} // namespace

BikeArrow::BikeArrow(Level* level) : LiveObject(level, kArrowX, kArrowY)
{
    Anchor = PointF(0.0f, 0.0f);
    if (level != nullptr && level->game != nullptr)
    {
        if (gc<AnimationData> data = GetAnimation(level->game->animationRegistry, kArrowAnimation))
        {
            gc<Animation> arrow(new Animation(0.0f, 0.0f, data));
            SetLayer(0, arrow);
            Current = arrow;
            // It rests until the pointer comes.
            arrow->loops = 1;
        }
    }
    UpdateRect();
}

BikeArrow::~BikeArrow() = default;

bool BikeArrow::VehicleParked() const
{
    return Owner != nullptr && Owner->Bike && Owner->Bike->State == kVehicleParked;
}

void BikeArrow::Update()
{
    if (Animation* arrow = Current.Get())
    {
        // A delay below one update counts as one: the frames then step once an update.
        const int delay = arrow->delay < 1 ? 1 : arrow->delay;
        const int frames = arrow->GetFrameCount();
        // Counted from rest, a delay of 5 and 4 frames give frame 1 for counts 1 to 4, frame 2 for
        // 5 to 9 and frame 3 for 10 to 14; 15 wraps. Frame 0 is kept for rest.
        auto next = [&](bool countWrap) {
            ++Counter;
            int frame = Counter / delay + 1;
            if (frame >= frames)
            {
                Counter = delay;
                frame = 1;
                if (countWrap)
                    ++arrow->loops;
            }
            arrow->SetFrame(frame);
        };
        if (Hovered && VehicleParked())
        {
            next(false);
            // Marks the cycle unfinished: once the pointer leaves, the last branch runs on until
            // its wrap raises this to 1.
            arrow->loops = 0;
        }
        else if (arrow->loops == 1)
        {
            arrow->SetFrame(0);
            Counter = 0;
        }
        else
        {
            next(true);
        }
    }
    UpdateRect();
}

void BikeArrow::Draw(Graphics* g)
{
    if (VehicleParked())
        LiveObject::Draw(g);
}

void BikeArrow::OnClick()
{
    if (VehicleParked())
        Owner->Bike->Depart();
}
