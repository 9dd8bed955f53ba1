// Live objects: walking and track following, the eight-way direction and its sprites, bounds,
// hit test and drawing.
#include "gameplay/LiveObject.h"

#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/effects/NaturalCubicSpline.h"
#include "engine/render/Graphics.h"
#include "game/app/Game.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/Level.h"
#include "graphics/images/MemoryImage.h"

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kFlashDecay = 0.01f;
constexpr float kFullTurn = 2.0f * kPiF;
constexpr int kDirections = 8;

bool IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

} // namespace

LiveObject::LiveObject(Level* owner, float x, float y)
    : Target(x, y), Owner(owner), Position(x, y), Bounds(x, y, 0.0, 0.0)
{
}

LiveObject::~LiveObject()
{
    // A shared sound that this object asked for must not keep a pointer to it.
    Game::SoundOwnerGone(this);
}

gc<Animation> LiveObject::GetLayer(int i) const
{
    if (i < 0 || i >= kLiveObjectLayers)
        return gc<Animation>();
    return Layers[i];
}

gc<Animation> LiveObject::SetLayer(int i, const gc<Animation>& a)
{
    if (i < 0 || i >= kLiveObjectLayers)
        return gc<Animation>();
    Layers[i] = a;
    return Layers[i];
}

void LiveObject::ClearLayers()
{
    for (gc<Animation>& layer : Layers)
        layer = gc<Animation>();
}

void LiveObject::SetScale(float s)
{
    ScaleX = s;
    ScaleY = s;
}

FPoint LiveObject::SetPosition(FPoint p)
{
    Position = PointF(static_cast<float>(p.x), static_cast<float>(p.y));
    Target = Position;
    return p;
}

void LiveObject::FollowTrack(NaturalCubicSpline* track, int segment)
{
    Target = Position;
    Track = track;
    if (track != nullptr)
        TrackEnd = track->GetSegmentLength(segment);
}

void LiveObject::MoveTo(float x, float y)
{
    Target = PointF(x, y);
    Track = nullptr;
    if (!TurnsOnMoveTo || Target == Position)
        return;
    int d = GetDirection(FPoint(Position.x, Position.y), FPoint(Target.x, Target.y));
    // Only a real direction: a step too small to have one keeps the layers she shows.
    if (d >= kDirectionBack && d <= kDirectionBackLeft && d != Direction)
    {
        SetDirection(d);
        Direction = d;
    }
}

void LiveObject::DrawQueuedMarker(Graphics* g, const FRect& r)
{
    if (g == nullptr || Owner == nullptr || !Owner->Girl)
        return;
    const ObjectAction* a = Owner->Girl->FindPendingAction(this);
    if (a == nullptr || a->marker != 1)
        return;
    auto* mark = dynamic_cast<Vesk::MemoryImage*>(IMAGE_MARK_GIRL);
    if (mark == nullptr)
        return;
    float x = static_cast<float>(r.x + r.width * 0.5) - static_cast<float>(mark->GetWidth() / 2);
    float y = static_cast<float>(r.y + r.height * 0.5) - static_cast<float>(mark->GetHeight() / 2);
    DrawImageAt(*g, mark, x, y);
}

int LiveObject::DoAction(int)
{
    return -1;
}

void LiveObject::OnClick() {}

bool LiveObject::HitTest(float x, float y)
{
    return Bounds.Contains(static_cast<double>(x), static_cast<double>(y));
}

void LiveObject::GetRect(FRect* out)
{
    if (out != nullptr)
        *out = Bounds;
}

int LiveObject::GetDirection(const FPoint& from, const FPoint& to)
{
    float dx = static_cast<float>(to.x) - static_cast<float>(from.x);
    float dy = static_cast<float>(to.y) - static_cast<float>(from.y);
    if ((dx == 0.0f && dy == 0.0f) || !std::isfinite(dx) || !std::isfinite(dy))
        return kDirectionUnset;
    // The signed angle from straight up is asin(dx / |d|), within a quarter turn either way;
    // the quadrant makes it a clockwise angle of a whole turn.
    float a = VectorAngle(Vector3(0.0f, -1.0f, 0.0f), Vector3(dx, dy, 0.0f));
    if (dx > 0.0f && dy < 0.0f)
    {
        // Up and to the right: already clockwise from up.
    }
    else if (dy >= 0.0f)
    {
        a = kPiF - a;
    }
    else
    {
        a = a + kFullTurn;
    }
    int n = static_cast<int>(RoundHalfUp(a * static_cast<float>(kDirections) / kFullTurn));
    return n >= kDirections ? 0 : n;
}

void LiveObject::SetDirection(int dir)
{
    if (!HasDirections)
        return;
    ClearLayers();
    Mirror = false;
    switch (dir)
    {
    case kDirectionStanding:
        Current = IdleAnimation;
        break;
    case kDirectionBack:
        Current = BackAnimation;
        break;
    case kDirectionBackRight:
        Current = BackSideAnimation;
        Mirror = true;
        break;
    case kDirectionRight:
        Current = SideAnimation;
        Mirror = true;
        break;
    case kDirectionFrontRight:
        Current = FrontSideAnimation;
        Mirror = true;
        break;
    case kDirectionFront:
        Current = FrontAnimation;
        break;
    case kDirectionFrontLeft:
        Current = FrontSideAnimation;
        break;
    case kDirectionLeft:
        Current = SideAnimation;
        break;
    case kDirectionBackLeft:
        Current = BackSideAnimation;
        break;
    default:
        // Not a direction: the animation in use goes back into layer 0 unmirrored.
        break;
    }
    Layers[0] = Current;
}

void LiveObject::FinishTrack()
{
    Target = PointF(RoundHalfUp(Target.x), RoundHalfUp(Target.y));
    Track = nullptr;
}

bool LiveObject::AdvanceTrack(int& stepsThisUpdate)
{
    // A parameter that is not a number or not finite cannot approach the end: such a track is
    // finished where the object stands, as is a track whose end is within reach.
    if (!std::isfinite(TrackPos) || !std::isfinite(TrackEnd) ||
        std::fabs(TrackEnd - TrackPos) < kTrackEndTolerance)
    {
        FinishTrack();
        return false;
    }
    bool forwards = TrackPos <= TrackEnd;
    float next =
        forwards ? std::min(TrackPos + kTrackStep, TrackEnd) : std::max(TrackPos - kTrackStep, TrackEnd);
    // Far from 0 a step of 10 may not change a float at all, and a track whose points all lie
    // within the arrive radius would be walked step by step in one update: both go to the end.
    if (next == TrackPos || ++stepsThisUpdate > kMaxTrackStepsPerUpdate)
        next = TrackEnd;
    TrackPos = next;
    FPoint p = Track->GetPointAt(TrackPos);
    PointF point(static_cast<float>(p.x), static_cast<float>(p.y));
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
    {
        FinishTrack();
        return false;
    }
    Target = point;
    return true;
}

void LiveObject::Walk()
{
    if (Speed == 0.0f)
        Speed = kCreepSpeed;
    int trackSteps = 0;
    for (;;)
    {
        StepVector = Vector3(Target.x - Position.x, Target.y - Position.y, 0.0f);
        float dist = VectorLength(StepVector);
        if (dist < ArriveRadius * Speed)
        {
            if (Track != nullptr && AdvanceTrack(trackSteps))
                continue;
            Position = Target;
            if (Direction != kDirectionStanding)
            {
                SetDirection(kDirectionStanding);
                Direction = kDirectionStanding;
            }
            return;
        }

        Normalize3(StepVector);
        StepVector = Vector3(StepVector.x * Step * Speed, StepVector.y * Step * Speed, 0.0f);
        if (!IsFinite(StepVector))
        {
            // A step that is not a number leads nowhere: the object stays where it is.
            StepVector = Vector3();
            return;
        }
        PointF next(Position.x + StepVector.x, Position.y + StepVector.y);
        // A step of length zero (a walking step of 0, or one too small to move a float) gives
        // two equal points, which have no direction: the object keeps the one it has.
        if (next == Position)
            return;
        int d = GetDirection(FPoint(Position.x, Position.y), FPoint(next.x, next.y));
        Position = next;
        if (d != Direction && d != kDirectionUnset)
        {
            SetDirection(d);
            Direction = d;
        }
        return;
    }
}

void LiveObject::Update()
{
    Walk();
    for (gc<Animation>& layer : Layers)
    {
        if (layer)
            layer->Update(Speed);
    }
    Flash = std::max(0.0f, Flash - kFlashDecay);
    UpdateRect();
}

void LiveObject::UpdateRect()
{
    Bounds.x = Position.x;
    Bounds.y = Position.y;
    if (!Current)
        return;
    float w = Current->GetFrameWidth();
    float h = Current->GetFrameHeight();
    Bounds.x = Position.x - w * Anchor.x;
    Bounds.y = Position.y - h * Anchor.y;
    Bounds.width = w;
    Bounds.height = h;
}

void LiveObject::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    bool mirrored = Mirror != InvertMirror && Current;
    if (mirrored)
    {
        float w = Current->GetFrameWidth();
        float h = Current->GetFrameHeight();
        Vector3 centre(static_cast<float>(Bounds.x + w * 0.5), static_cast<float>(Bounds.y + h * 0.5), 0.0f);
        g->PushTransform(Matrix::Reflection(centre, Vector3(1.0f, 0.0f, 0.0f)) * g->GetWorldTransform());
    }
    bool scaled = ScaleX != 1.0f || ScaleY != 1.0f;
    if (scaled)
    {
        Matrix scaling =
            Matrix::Transform2D(Vector3(Position.x, Position.y, 0.0f), Matrix::Scaling(ScaleX, ScaleY, 1.0f));
        g->PushTransform(scaling * g->GetWorldTransform());
    }
    bool filtered = std::any_of(std::begin(Layers), std::end(Layers), [](const gc<Animation>& layer) {
        return layer && layer->data && layer->data->Filter;
    });
    int savedFilterOverride = g->filterOverride;
    if (filtered)
    {
        g->filterOverride = kFilterLinear;
        g->PushFilter(kFilterLinear);
    }

    if (Shadow != nullptr)
    {
        g->PushFilter(kFilterLinear);
        int width = Shadow->GetWidth();
        int height = Shadow->GetHeight();
        double x = Position.x - static_cast<float>(width / 2) + ShadowOffset.x;
        double y =
            Position.y - static_cast<double>(static_cast<float>(height) * kShadowRaise) + ShadowOffset.y;
        DrawImageAt(*g, Shadow, static_cast<float>(x), static_cast<float>(y));
        g->PopFilter();
    }
    for (gc<Animation>& layer : Layers)
    {
        if (layer)
            layer->Draw(*g, static_cast<float>(Bounds.x), static_cast<float>(Bounds.y), scaled);
    }

    if (filtered)
    {
        g->filterOverride = savedFilterOverride;
        g->PopFilter();
    }
    if (scaled)
        g->PopTransform();
    if (mirrored)
        g->PopTransform();
}
