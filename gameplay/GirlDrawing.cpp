// The girl's looks: her views and layer stacks by direction, the goods on the free layers, her
// drawing with the particles under her, and the three drawings she does for others (the
// shearing hand over the sheep, the water stream over a pan, the spray's nozzle point).
#include "engine/animation/Animation.h"
#include "engine/effects/ParticleSystem.h"
#include "engine/render/Graphics.h"
#include "gameplay/Girl.h"
#include "gameplay/HandObject.h"

#include <algorithm>

namespace
{

// The view each direction shows, from -1 (standing) to 7.
constexpr int kViewOfDirection[] = {kGirlViewFrontStand, kGirlViewBack,      kGirlViewBackLeft,
                                    kGirlViewLeft,       kGirlViewFrontLeft, kGirlViewFront,
                                    kGirlViewFrontLeft,  kGirlViewLeft,      kGirlViewBackLeft};

// The hand sprite of each direction, from -1 to 7, for the good in her left hand (the
// mirrored directions take the other hand's sprite), and the same for the right hand.
constexpr int kLeftGoodSprite[] = {kHandFrontStanding,
                                   kHandBack,
                                   kHandBackLeft + kHandAnimationsPerHand,
                                   kHandLeft + kHandAnimationsPerHand,
                                   kHandFrontLeft + kHandAnimationsPerHand,
                                   kHandFrontWalking,
                                   kHandFrontLeft,
                                   kHandLeft,
                                   kHandBackLeft};
constexpr int kRightGoodSprite[] = {kHandFrontStanding + kHandAnimationsPerHand,
                                    kHandBack + kHandAnimationsPerHand,
                                    kHandBackLeft,
                                    kHandLeft,
                                    kHandFrontLeft,
                                    kHandFrontWalking + kHandAnimationsPerHand,
                                    kHandFrontLeft + kHandAnimationsPerHand,
                                    kHandLeft + kHandAnimationsPerHand,
                                    kHandBackLeft + kHandAnimationsPerHand};

// The pouring's water stream shows in these frames, at fixed points over the two pans she
// pours into from the front (the goose pan) and from the front-left (the sheep pan).
constexpr int kStreamFirstFrame = 2;
constexpr int kStreamLastFrame = 4;
constexpr float kFrontStreamX = 353.0f;
constexpr float kFrontStreamY = 412.0f;
constexpr float kFrontLeftStreamX = 244.0f;
constexpr float kFrontLeftStreamY = 377.0f;

// Where the nozzle is in each frame of the two sprays, along the animation's frame strip.
constexpr FPoint kSprayLeftTable[] = {{10, 57},  {72, 58},  {135, 60}, {198, 62}, {259, 63}, {319, 63},
                                      {379, 63}, {439, 63}, {500, 61}, {558, 58}, {619, 57}, {680, 57}};
constexpr FPoint kSprayRightTable[] = {{30, 60},  {84, 60},  {139, 62}, {191, 63}, {243, 65}, {294, 66},
                                       {346, 67}, {398, 68}, {450, 66}, {504, 65}, {558, 63}, {612, 62}};
constexpr int kSprayFrames = 12;
constexpr float kNoSprayPoint = -100.0f;

bool Is(const HandObject* item, ObjectClass c)
{
    return item != nullptr && item->IsA(c);
}

} // namespace

void Girl::SetDirection(int dir)
{
    Mirror = false;
    ClearLayers();
    if (dir < kDirectionStanding || dir > kDirectionBackLeft)
        return;
    GirlViewSet& v = Views[kViewOfDirection[dir + 1]];
    switch (dir)
    {
    case kDirectionStanding:
    case kDirectionFront:
        Layers[1] = v.Body;
        Layers[3] = v.CurrentRight;
        Layers[6] = v.CurrentLeft;
        break;
    case kDirectionBackRight:
    case kDirectionRight:
    case kDirectionFrontRight: {
        // Mirrored, each hand is drawn with the other hand's art of the same pose.
        auto counterpart = [](const gc<Animation>& current, const gc<Animation>& empty,
                              const gc<Animation>& pumpkin, const gc<Animation>& bucket,
                              const gc<Animation>& otherEmpty, const gc<Animation>& otherPumpkin,
                              const gc<Animation>& otherBucket) {
            if (!current)
                return gc<Animation>();
            if (current == empty)
                return otherEmpty;
            if (current == pumpkin)
                return otherPumpkin;
            if (current == bucket)
                return otherBucket;
            return gc<Animation>();
        };
        Layers[1] = counterpart(v.CurrentLeft, v.EmptyLeft, v.LeftPumpkin, v.LeftBucket, v.EmptyRight,
                                v.RightPumpkin, v.RightBucket);
        Layers[3] = v.Body;
        Layers[6] = counterpart(v.CurrentRight, v.EmptyRight, v.RightPumpkin, v.RightBucket, v.EmptyLeft,
                                v.LeftPumpkin, v.LeftBucket);
        Mirror = true;
        break;
    }
    default:
        Layers[1] = v.CurrentRight;
        Layers[3] = v.Body;
        Layers[6] = v.CurrentLeft;
        break;
    }
    Current = v.Body;
    if (!Current)
        return;
    // Body and hands restart in step.
    for (gc<Animation>& layer : Layers)
        if (layer && layer != Current)
            layer->SetFrame(Current->frame);
}

void Girl::UpdateCarriedItemLayers()
{
    if (WorkState != kGirlIdle)
        return;
    for (int i : {0, 2, 4, 5, 7})
        Layers[i] = gc<Animation>();
    int d = Direction;
    if (d < kDirectionStanding || d > kDirectionBackLeft)
        return;
    if (const HandObject* left = LeftItem.Get())
    {
        int layer = 5;
        if (d == kDirectionStanding || d == kDirectionFront)
            layer = IsLargeItem(left) ? 4 : 7;
        else if (d == kDirectionBack)
            layer = Is(left, ObjectClass::Hay) || Is(left, ObjectClass::Bread) ? 7
                    : Is(left, ObjectClass::SourCream)                         ? 4
                                                                               : 2;
        else if (d >= kDirectionBackRight && d <= kDirectionFrontRight)
            layer = 2;
        Layers[layer] = LeftItem->HandAnimations[kLeftGoodSprite[d + 1]];
    }
    if (const HandObject* right = RightItem.Get())
    {
        int layer = 2;
        if (d == kDirectionStanding)
            layer = IsLargeItem(right) ? 2 : 8;
        else if (d == kDirectionFront)
            layer = IsLargeItem(right) ? 2 : 5;
        else if (d == kDirectionBack)
            layer = Is(right, ObjectClass::Hay) || Is(right, ObjectClass::Bread) ? 8 : 0;
        else if (d >= kDirectionBackRight && d <= kDirectionFrontRight)
            layer = 5;
        Layers[layer] = RightItem->HandAnimations[kRightGoodSprite[d + 1]];
    }
}

void Girl::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    for (const gc<Ruv::ruvParticleSystem>* p :
         {&StrongBullStand, &BootsParticles, &WalkDust, &StrongBullSplash})
        if (*p)
            (*p)->Render(*g, 0.0f, 0.0f);
    LiveObject::Draw(g);
}

void Girl::DrawWithLayers(Graphics* g)
{
    if (g == nullptr)
        return;
    bool shearing = Layers[0] && (Layers[0] == Work[kWorkScissorsHand] || Layers[0] == Work[kWorkRazorHand]);
    if (shearing)
    {
        if (Layers[1])
            Layers[1]->visible = false;
        Layers[0]->visible = true;
        Vesk::MemoryImage* shadow = Shadow;
        Shadow = nullptr;
        LiveObject::Draw(g);
        Shadow = shadow;
        if (Layers[1])
            Layers[1]->visible = true;
        Layers[0]->visible = false;
    }
    if (ShearParticles)
        ShearParticles->Render(*g, 0.0f, 0.0f);
}

void Girl::DrawWaterFlow(Graphics* g)
{
    if (g == nullptr || WorkState != kGirlPouring || !Current)
        return;
    int f = Current->frame;
    if (f < kStreamFirstFrame || f > kStreamLastFrame)
        return;
    if (Current == Work[kWorkPourFront] && Work[kWorkStreamFront])
    {
        Work[kWorkStreamFront]->SetFrame(f - kStreamFirstFrame);
        Work[kWorkStreamFront]->Draw(*g, kFrontStreamX, kFrontStreamY, false);
    }
    else if (Current == Work[kWorkPourFrontLeft] && Work[kWorkStreamFrontLeft])
    {
        Work[kWorkStreamFrontLeft]->SetFrame(f - kStreamFirstFrame);
        Work[kWorkStreamFrontLeft]->Draw(*g, kFrontLeftStreamX, kFrontLeftStreamY, false);
    }
}

FPoint Girl::PointOnWorkStrip(const FPoint* table, int count) const
{
    if (!Current || table == nullptr || count <= 0)
        return FPoint(kNoSprayPoint, kNoSprayPoint);
    // The entry and the frame it is measured from are one: a frame past the end would
    // otherwise take the last entry a frame's width or more to the left of its frame. The
    // strip's frames are all as wide; a frame past the animation's own has no width of its own.
    const int f = std::clamp(Current->frame, 0, count - 1);
    const int frames = Current->GetFrameCount();
    const float width = frames > 0 && Current->data
                            ? static_cast<float>(Current->data->frames.At(std::clamp(f, 0, frames - 1)).width)
                            : 0.0f;
    const float x = static_cast<float>(Bounds.x) + Current->x +
                    (static_cast<float>(table[f].x) - width * static_cast<float>(f));
    const float y = static_cast<float>(Bounds.y) + Current->y + static_cast<float>(table[f].y);
    return FPoint(x, y);
}

FPoint* Girl::GetSprayPoint(FPoint* out, int* side)
{
    const FPoint* table = nullptr;
    int s = 0;
    if (Current && Current == Work[kWorkSprayFrontLeft])
    {
        table = kSprayLeftTable;
        s = -1;
    }
    else if (Current && Current == Work[kWorkSprayFrontRight])
    {
        table = kSprayRightTable;
        s = 1;
    }
    FPoint p(kNoSprayPoint, kNoSprayPoint);
    // A frame past the table's end sprays from its last frame's point.
    if (table != nullptr)
        p = PointOnWorkStrip(table, kSprayFrames);
    if (side != nullptr)
        *side = s;
    if (out != nullptr)
        *out = p;
    return out;
}
