// The girl's job queue, her own job (the strong-bull drink), the work the targets start on her
// and her whole update.
#include "engine/animation/Animation.h"
#include "engine/core/MathHelpers.h"
#include "engine/effects/ParticleSystem.h"
#include "game/app/Game.h"
#include "game/data/Player.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Girl.h"
#include "gameplay/HandObject.h"
#include "gameplay/Level.h"

namespace
{

// Her own job code: the strong-bull drink.
constexpr int kActionStrongBull = 1;

// Job answers: finished (go on with the next job), finished for this update.
constexpr int kActionDone = 1;
// QueueStep removes a job answered this way just as it does a finished one and goes straight on; a
// job with a null target is treated as if it had answered this.
constexpr int kActionDropped = -1;
// Also removes the job, but ends the queue for this update, so a work just started gets its first
// WorkStep before another job is asked.
constexpr int kActionDoneForNow = -2;

// How long each work lasts.
constexpr int kHoeLoops = 5;
// Counted with CompletedCycles, so a back-and-forth animation has to reach 6 loops for these 3
// cycles, while the hoe's 5 are raw loops.
constexpr int kHandWorkCycles = 3;
constexpr int kShearCycles = 3;
constexpr int kRazorShearCycles = 2;
// Where the hoe's dust rises beside her feet.
constexpr float kHoeDustX = 42.0f;
// Pouring to the left happens in front of the pan she fills.
constexpr float kPourLeftDepth = 10.0f;
constexpr float kSprayDepth = 25.0f;
// The planting dust rises from this frame on, at these points beside her feet.
constexpr int kPlantDustFrame = 3;
constexpr float kPlantLeftDustX = -14.0f;
constexpr float kPlantLeftDustY = -9.0f;
constexpr float kPlantRightDustX = 6.0f;
constexpr float kPlantRightDustY = -12.0f;

// While the drink is in effect her work goes this much faster, and sounds higher.
constexpr float kDrinkWorkSpeed = 2.0f;
// Written to the game's own pitch, so Update has to put 1 back before it ends.
constexpr float kDrinkPitch = 1.5f;

// Seconds standing before an idle animation starts, and the step of her timer per update.
constexpr float kIdleWait = 2.0f;
constexpr float kUpdateSeconds = 0.01f;

// Where the scissors cut in each frame of the shearing, along the animation's frame strip.
constexpr FPoint kShearTable[] = {{8, 52},   {89, 52},  {174, 53}, {260, 55},
                                  {349, 57}, {438, 58}, {526, 58}, {613, 58}};
constexpr int kShearFrames = static_cast<int>(sizeof(kShearTable) / sizeof(kShearTable[0]));

constexpr const char16_t* kRazorItem = u"razor";

// A null target counts as a stop too; the check for it comes first because the others call into
// the target.
bool StopsPlantChoice(const LiveObject* target)
{
    return target == nullptr || !(target->IsA(ObjectClass::Veget) || target->IsA(ObjectClass::VegetTab) ||
                                  target->IsA(ObjectClass::Bike));
}

void Stop(const gc<Ruv::ruvParticleSystem>& p)
{
    if (p)
        p->Stop();
}

// Fires the system at the point unless it runs, and keeps its emitter there.
void Follow(const gc<Ruv::ruvParticleSystem>& p, float x, float y)
{
    if (!p)
        return;
    // Only a system at rest is fired, so calling this every update does not restart the effect;
    // the move below then carries the emitter along.
    if (!p->IsRunning())
        p->FireAt(x, y, 0.0f);
    p->MoveTo(x, y, false);
}

} // namespace

// ---- The queue ----

void Girl::AddAction(LiveObject* target, int action, float x, float y)
{
    ObjectAction a;
    a.x = x;
    a.y = y;
    a.target = target;
    a.action = action;
    // HasUnmarkedAction looks for marker 0, so a job queued through a click rectangle does not
    // count there.
    a.marker = Owner != nullptr && Owner->PickedByClickRect ? 1 : 0;
    if (Owner != nullptr && StopsPlantChoice(target))
        Owner->ClearPlantChoice();
    Actions.Add(a);
}

// The action is fixed to the strong-bull drink whatever the target, and the marker keeps its
// default, since no click is looked at.
void Girl::InsertActionNext(LiveObject* target, float x, float y)
{
    ObjectAction a;
    a.x = x;
    a.y = y;
    a.target = target;
    a.action = kActionStrongBull;
    if (Owner != nullptr && StopsPlantChoice(target))
        Owner->ClearPlantChoice();
    // A started head may be asked again in later updates, so it must stay first. With A started, A
    // B becomes A new B; with A not started, it becomes new A B.
    int at = Actions.Count() > 0 && Actions.At(0).started ? 1 : 0;
    Actions.Insert(at, a);
}

void Girl::CancelActions(LiveObject* target)
{
    bool cleared = false;
    for (int i = 0; i < Actions.Count(); ++i)
    {
        if (Actions.At(i).target != target)
            continue;
        // Losing the head means losing the job QueueStep may be asking, so the running target is
        // forgotten with it. Jobs further back leave CurrentTarget alone.
        if (i == 0 && !cleared)
        {
            CurrentTarget = nullptr;
            cleared = true;
        }
        Actions.RemoveAt(i);
        // RemoveAt moves the next job into this index; without stepping back, the second of two
        // neighbouring jobs on the target would be skipped.
        --i;
    }
}

void Girl::CancelPendingActions()
{
    for (int i = 0; i < Actions.Count(); ++i)
    {
        // A started job stays, so a target in the middle of its work is still asked until it
        // answers that it is finished.
        if (Actions.At(i).started)
            continue;
        Actions.RemoveAt(i);
        --i;
    }
    // Only the walk target is rounded here, not the position: from (400.3, 212.8) she still has
    // the short way to (400, 213) to go.
    Target = PointF(RoundHalfDown(Position.x), RoundHalfDown(Position.y));
    Path.Clear();
    if (Direction != kDirectionStanding)
    {
        // SetDirection rebuilds the layers without storing the direction, so both lines are needed
        // to keep the look and the field in step.
        SetDirection(kDirectionStanding);
        Direction = kDirectionStanding;
    }
}

ObjectAction* Girl::FindPendingAction(LiveObject* target)
{
    for (int i = 0; i < Actions.Count(); ++i)
    {
        ObjectAction& a = Actions.At(i);
        if (a.target == target && !a.started)
            return &a;
    }
    return nullptr;
}

bool Girl::HasUnmarkedAction(LiveObject* target)
{
    const ObjectAction* a = FindPendingAction(target);
    return a != nullptr && a->marker == 0;
}

int Girl::CountPendingActions(LiveObject* target) const
{
    int n = 0;
    for (const ObjectAction& a : Actions)
        if (a.target == target && !a.started)
            ++n;
    return n;
}

int Girl::CountActions(LiveObject* target) const
{
    int n = 0;
    for (const ObjectAction& a : Actions)
        if (a.target == target)
            ++n;
    return n;
}

int Girl::StartedActionIndex() const
{
    for (int i = 0; i < Actions.Count(); ++i)
        if (Actions.At(i).started)
            return i;
    return -1;
}

// QueueStep gets here when the job's target is the girl herself. The answer for the drink removes
// the job at once, and the work state then holds the queue back until she has drunk.
int Girl::DoAction(int action)
{
    if (action == kActionStrongBull)
    {
        StartStrongBull();
        return kActionDoneForNow;
    }
    return kActionDropped;
}

// ---- Work ----

int Girl::CompletedCycles(const gc<Animation>& a)
{
    if (!a)
        return 0;
    int type = a->data ? a->data->Type : kAnimationForward;
    // Back-and-forth orders take two loops for one cycle, and the division drops a half-done one:
    // 5 loops are 2 cycles there, but 5 in the other orders.
    return type == kAnimationPingPong || type == kAnimationPongPing ? a->loops / 2 : a->loops;
}

// The animation is not rewound here. Each starter does that itself, because WorkStep ends a work
// by its loop count and an old count would end it too early.
void Girl::BeginWork(int state, const gc<Animation>& animation)
{
    WorkState = state;
    ClearLayers();
    Layers[0] = animation;
    Current = animation;
}

void Girl::FinishWork()
{
    // Must come before Direction is overwritten: the layers still show the way she faced, and
    // IdleStep later turns them to the standing view.
    SetDirection(Direction);
    Direction = kDirectionStanding;
    WorkState = kGirlIdle;
}

void Girl::StartWatering(bool unmirrored)
{
    // The same animation serves the front-left pouring; the work state tells them apart, so
    // DrawWaterFlow adds no stream while she waters.
    BeginWork(kGirlWatering, Work[kWorkPourFrontLeft]);
    if (Current)
        Current->Reset();
    Mirror = !unmirrored;
    PlayOnce(SOUND_WATER);
}

void Girl::StartHoeing(bool left)
{
    BeginWork(kGirlHoeing, Work[left ? kWorkHoeLeft : kWorkHoeRight]);
    if (!Current)
        return;
    Current->SetFrame(0);
    Current->loops = 0;
    Game* game = Owner != nullptr ? Owner->game : nullptr;
    Current->speed = game != nullptr && game->player ? game->player->hoeFactor : 1.0f;
    Current->step = 1;
}

namespace
{
// Touches the frame and the loop count but not the speed, so StartShearing can set the razor's
// factor first and restart afterwards.
void Restart(const gc<Animation>& a)
{
    if (!a)
        return;
    a->SetFrame(0);
    a->loops = 0;
}
} // namespace

void Girl::StartPouringLeft()
{
    // DrawWaterFlow knows streams for the front and front-left animations only, so this pouring
    // draws none.
    BeginWork(kGirlPouring, Work[kWorkPourLeft]);
    Restart(Current);
    PlayOnce(SOUND_WATER);
}

void Girl::StartPouringFrontLeft()
{
    BeginWork(kGirlPouring, Work[kWorkPourFrontLeft]);
    Restart(Current);
    PlayOnce(SOUND_WATER);
}

void Girl::StartPouringFront()
{
    BeginWork(kGirlPouring, Work[kWorkPourFront]);
    Restart(Current);
    PlayOnce(SOUND_WATER);
}

// Fills two layers by hand instead of using BeginWork, which sets up just one.
void Girl::StartShearing(bool brown)
{
    WorkState = kGirlShearing;
    ClearLayers();
    ShearParticles = brown ? BrownShearParticles : WhiteShearParticles;
    if (OwnsItem(kRazorItem))
    {
        Layers[1] = Work[kWorkRazorBody];
        Layers[0] = Work[kWorkRazorHand];
        Game* game = Owner != nullptr ? Owner->game : nullptr;
        float factor = game != nullptr && game->player ? game->player->razorFactor : 1.0f;
        if (Layers[1])
            Layers[1]->speed = factor;
        if (Layers[0])
            Layers[0]->speed = factor;
    }
    else
    {
        Layers[1] = Work[kWorkScissorsBody];
        Layers[0] = Work[kWorkScissorsHand];
    }
    // The body is the animation WorkStep counts cycles on and takes the cutting point from; the
    // hand on layer 0 gets the same speed factor and restart to stay in step.
    Current = Layers[1];
    // Her own drawing shows the body; the sheep draws the hand over itself.
    if (Layers[0])
        Layers[0]->visible = false;
    Restart(Layers[0]);
    Restart(Layers[1]);
}

void Girl::StartHandWork()
{
    BeginWork(kGirlHandWork, HandWork);
    Restart(Current);
}

void Girl::StartPlantingLeft()
{
    BeginWork(kGirlPlanting, PlantLeft);
    if (Current)
        Current->Reset();
    PlayOnce(SOUND_PLANT);
}

void Girl::StartPlantingRight()
{
    BeginWork(kGirlPlanting, PlantRight);
    if (Current)
        Current->Reset();
    PlayOnce(SOUND_PLANT);
}

void Girl::StartSpraying(bool left)
{
    BeginWork(kGirlSpraying, Work[left ? kWorkSprayFrontLeft : kWorkSprayFrontRight]);
    if (Current)
        Current->Reset();
}

void Girl::StartStrongBull()
{
    // Saved before the target is overwritten below; WorkStep gives it back when the drink is
    // finished, so an interrupted walk goes on.
    SavedTargetX = Target.x;
    SavedTargetY = Target.y;
    // She drinks standing on a whole pixel, where the queue finds her again afterwards.
    Position = PointF(RoundHalfDown(Position.x), RoundHalfDown(Position.y));
    // Target equal to position is what IdleStep and ParticleStep take as standing still.
    Target = Position;
    if (Direction != kDirectionStanding)
    {
        SetDirection(kDirectionStanding);
        Direction = kDirectionStanding;
    }
    BeginWork(kGirlStrongBull, StrongBullAnimation);
    if (Current)
        Current->Reset();
    if (Game* game = Owner != nullptr ? Owner->game : nullptr)
        game->PlaySharedSound(SOUND_STRONGBULL, false, nullptr);
}

bool Girl::DrinkActive() const
{
    return Drink != nullptr && Drink->DrinkInEffect();
}

float Girl::StrongBullBonus() const
{
    Game* game = Owner != nullptr ? Owner->game : nullptr;
    return game != nullptr && game->player ? game->player->strongBullBonus : 0.0f;
}

// ---- The update ----

void Girl::Update()
{
    Game* game = Owner != nullptr ? Owner->game : nullptr;
    if (Owner != nullptr && Owner->GoalsMet)
        CancelPendingActions();
    // The drinking itself is left out, so a drink already in effect does not hurry the animation
    // of the next one.
    if (WorkState != kGirlIdle && WorkState != kGirlStrongBull && DrinkActive())
    {
        Speed *= kDrinkWorkSpeed;
        if (game != nullptr)
            game->soundPitch = kDrinkPitch;
    }
    LiveObject::Update();
    if (ObjectAction* own = FindPendingAction(this))
    {
        // Her own job is done where she stands.
        own->x = Position.x;
        // Renewed every update while the job waits, so that QueueStep's exact comparison holds
        // once the job reaches the head.
        own->y = Position.y;
    }
    // The left pouring adds to this offset, so without the reset it would grow by 10 with every
    // update.
    DepthOffset = 0.0f;
    PathStep();
    RestPointStep();
    WalkingSpeedStep();
    if (WorkState == kGirlIdle)
        QueueStep();
    else
        WorkStep();
    IdleStep();
    ParticleStep();
    if (game != nullptr)
        game->soundPitch = 1.0f;
    // Runs after the queue, work and idle steps because they may rebuild the layers and so drop
    // the goods' sprites.
    UpdateCarriedItemLayers();
    UpdateRect();
    for (const gc<Ruv::ruvParticleSystem>* p :
         {&ShearParticles, &BootsParticles, &WalkDust, &StrongBullStand, &StrongBullSplash})
        if (*p)
            (*p)->Update(kUpdateSeconds, false);
}

void Girl::QueueStep()
{
    while (Actions.Count() > 0)
    {
        ObjectAction& head = Actions.At(0);
        float x = head.x;
        float y = head.y;
        // A node the graph does not have is no node: the job's own point holds.
        if (head.node >= 0 && head.node < Graph.Nodes.Count())
        {
            FPoint p = NodePoint(head.node);
            x = static_cast<float>(p.x);
            y = static_cast<float>(p.y);
        }
        // The comparison is exact, so a job is asked only when she stands precisely on its point,
        // not merely near it.
        if (Position.x != x || Position.y != y)
        {
            // A path already being walked is left to finish; routing again in each update would
            // start it over.
            if (Path.Count() == 0)
                RouteToHead(head, x, y);
            return;
        }
        // Set before the target is asked: CancelPendingActions then spares the job, and
        // StartedActionIndex can find it again afterwards.
        head.started = true;
        LiveObject* target = head.target;
        CurrentTarget = target;
        int r = target != nullptr ? target->DoAction(head.action) : kActionDropped;
        // Any other answer keeps the job at the head, and the target is asked again in a later
        // update once no work is running.
        if (r != kActionDone && r != kActionDropped && r != kActionDoneForNow)
            return;
        // The target may have queued or cancelled jobs in its answer: the job to remove is
        // the one that was asked, the only started one, wherever it now stands.
        int asked = StartedActionIndex();
        // The index is -1 when the target cancelled its own jobs while answering; nothing is left
        // to remove then.
        if (asked >= 0)
            Actions.RemoveAt(asked);
        CurrentTarget = nullptr;
        // After the other two answers the loop goes on without looking at WorkState, so a target
        // that starts a work must not give them, or a next job at the same point would be asked
        // during that work.
        if (r == kActionDoneForNow)
            return;
    }
}

void Girl::WorkStep()
{
    Game* game = Owner != nullptr ? Owner->game : nullptr;
    // The dust system belongs to the game, and hoeing and planting share it, so it is not among
    // the systems Update advances.
    gc<Ruv::ruvParticleSystem> plant = game != nullptr ? game->plantParticles : gc<Ruv::ruvParticleSystem>();
    switch (WorkState)
    {
    case kGirlWatering:
        if (CompletedCycles(Current) >= 1)
        {
            FinishWork();
            // Has to follow FinishWork, whose SetDirection switches the mirroring on for the
            // right-facing directions.
            Mirror = false;
        }
        break;
    case kGirlHoeing:
        KeepPlaying(SOUND_HILL);
        if (Current && Current->loops >= kHoeLoops)
        {
            FinishWork();
            Stop(plant);
        }
        else if (plant && !plant->IsRunning())
        {
            // The animation tells the side: at x 400 the dust rises at 358 for the left hoe and at
            // 442 for the right one.
            float dx = Current == Work[kWorkHoeLeft] ? -kHoeDustX : kHoeDustX;
            plant->FireAt(Position.x + dx, Position.y, 0.0f);
        }
        break;
    case kGirlPouring: {
        if (Current == Work[kWorkPourLeft])
            DepthOffset += kPourLeftDepth;
        // Gives null both for no pan and for one that is not a PouredPan; the pouring then plays
        // without filling anything.
        PouredPan* pan = dynamic_cast<PouredPan*>(FillingPan);
        if (Current && Current->loops >= 1)
        {
            FinishWork();
            if (pan != nullptr)
                pan->SetFillLevel(1.0f);
        }
        else if (pan != nullptr && Current && Current->GetFrameCount() > 0)
        {
            // The level runs at twice the animation's progress: of 8 frames, frame 2 gives 0.5 and
            // frame 4 already 1.0. Later frames give more than 1, as nothing limits it here.
            pan->PourFillLevel(2.0f * static_cast<float>(Current->frame) /
                               static_cast<float>(Current->GetFrameCount()));
        }
        break;
    }
    case kGirlShearing: {
        if (Current)
        {
            // A frame past the table's end cuts where its last frame did.
            const FPoint cut = PointOnWorkStrip(kShearTable, kShearFrames);
            Follow(ShearParticles, static_cast<float>(cut.x), static_cast<float>(cut.y));
        }
        int needed = OwnsItem(kRazorItem) ? kRazorShearCycles : kShearCycles;
        if (CompletedCycles(Current) >= needed)
        {
            FinishWork();
            Stop(ShearParticles);
        }
        else
        {
            // Sits in the else branch because FinishWork replaces Current, which picks the sound
            // here.
            KeepPlaying(Current == Work[kWorkScissorsBody] ? SOUND_HIRECUT : SOUND_RAZOR);
        }
        break;
    }
    case kGirlHandWork:
        KeepPlaying(SOUND_HANDWORK);
        if (CompletedCycles(Current) >= kHandWorkCycles)
            FinishWork();
        break;
    case kGirlPlanting:
        if (Current && Current->frame >= kPlantDustFrame)
        {
            float x = 0.0f;
            float y = 0.0f;
            if (Current == PlantLeft)
            {
                x = Position.x + kPlantLeftDustX;
                y = Position.y + kPlantLeftDustY;
            }
            else if (Current == PlantRight)
            {
                x = Position.x + kPlantRightDustX;
                y = Position.y + kPlantRightDustY;
            }
            if (plant && !plant->IsRunning())
                plant->FireAt(x, y, 0.0f);
        }
        else
        {
            Stop(plant);
        }
        if (CompletedCycles(Current) >= 1)
            FinishWork();
        break;
    case kGirlSpraying:
        DepthOffset = kSprayDepth;
        KeepPlaying(SOUND_BUG_SPRAY);
        if (CompletedCycles(Current) >= 1)
            FinishWork();
        break;
    case kGirlStrongBull:
        if (CompletedCycles(Current) >= 1)
        {
            // The same steps as FinishWork. StartStrongBull stored the standing direction, so she
            // comes out of the drink facing the viewer.
            SetDirection(Direction);
            Direction = kDirectionStanding;
            WorkState = kGirlIdle;
            if (StrongBullSplash)
                StrongBullSplash->FireAt(Position.x, Position.y, 0.0f);
            Target = PointF(SavedTargetX, SavedTargetY);
            if (Drink != nullptr)
                Drink->SetDrunk();
        }
        break;
    default:
        break;
    }
}

void Girl::IdleStep()
{
    if (!(Target == Position) || WorkState != kGirlIdle)
        return;
    const gc<Animation>& standing = Views[kGirlViewFrontStand].Body;
    // Compares the very object: layer 1 holds the standing body only between idle animations, so
    // the timer runs just then.
    if (Layers[1] && Layers[1] == standing)
    {
        IdleTimer += Speed * kUpdateSeconds;
        if (!(IdleTimer > kIdleWait))
            return;
        IdleTimer = 0.0f;
        // The shoulder shake clears all layers, hands included, so it is offered only when she
        // carries nothing: 0 to 4 with empty hands, otherwise 0 to 3.
        int highest = !LeftItem && !RightItem ? kIdleShoulderShake : kIdleWink;
        int choice = RandomInt(0, highest);
        // Draws again until the choice differs from the last one. At least four values are
        // possible, so another one always exists; the initial -1 matches none.
        while (choice == LastIdle)
            choice = RandomInt(0, highest);
        LastIdle = choice;
        if (choice == kIdleShoulderShake)
            ClearLayers();
        Layers[1] = IdleAnimations[choice];
        if (Layers[1])
            Layers[1]->Reset();
        IdleLoops = 1;
        if (choice == kIdleHeadShake)
            IdleLoops = RandomInt(1, 2);
        else if (choice == kIdleFootShake)
            IdleLoops = RandomInt(4, 9);
    }
    else if (Layers[1] && CompletedCycles(Layers[1]) >= IdleLoops)
    {
        SetDirection(kDirectionStanding);
    }
}

void Girl::ParticleStep()
{
    bool drink = DrinkActive();
    if (Target == Position)
    {
        Stop(BootsParticles);
        Stop(WalkDust);
        // Left out while she drinks, so the effect under her starts only after the drinking
        // animation.
        if (drink && WorkState != kGirlStrongBull)
            Follow(StrongBullStand, Position.x, Position.y);
    }
    else
    {
        if (HasBoots)
            Follow(BootsParticles, Position.x, Position.y);
        if (drink)
            Follow(WalkDust, Position.x, Position.y);
        Stop(StrongBullStand);
    }
}
