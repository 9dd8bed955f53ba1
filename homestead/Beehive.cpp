/*
 * Runs a hive through a cycle of gathering, calling the bees home, honey, settling and rest, and
 * draws it. Update steps the swarms first, then the timer, then the test for idle bees, so each
 * test sees where the bees are now. It moves the hive on from every state except kHiveHoney, which
 * it leaves untouched. The mesh built in the constructor is stepped and drawn only in
 * kHiveCallHome; otherwise Draw shows the plain picture.
 */
#include "homestead/Beehive.h"

#include "animals/Bee.h"
#include "animals/Swarm.h"
#include "engine/core/Matrix.h"
#include "engine/render/Graphics.h"
#include "game/resources/ResourceBinding.h"
#include "gameplay/Level.h"
#include "gameplay/ResourcePicture.h"
#include "graphics/images/Image.h"
#include "homestead/FFDMesh.h"

#include <algorithm>

namespace
{

constexpr float kStep = 0.01f;
constexpr float kEntranceX = 27.0f;
constexpr float kEntranceY = 65.0f;
constexpr float kShadowDy = 37.0f;
// The columns bulge out and draw in by 15 % about the middle, halved.
constexpr double kSpread = 0.15;
constexpr float kMeshSpeed = 2.0f;

double PictureWidth(Vesk::Image* image)
{
    return image != nullptr ? static_cast<double>(image->GetWidth()) : 0.0;
}

double PictureHeight(Vesk::Image* image)
{
    return image != nullptr ? static_cast<double>(image->GetHeight()) : 0.0;
}

} // namespace

Beehive::Beehive(Level* level, float x, float y) : Corral(level)
{
    SetPosition(FPoint(x, y));
    Anchor = PointF(0.0f, 0.0f);
    hiveImage = IMAGE_BEEHIVE;
    shadowImage = IMAGE_BEEHIVE_SHADOW;
    // Position is the top-left corner, so adding the picture's height sorts the hive by its bottom
    // edge.
    DepthOffset = static_cast<float>(PictureHeight(hiveImage));
    present = true;
    shopHighlight = false;
    firstHive = true;
    entranceHolder = nullptr;
    SetupMesh();
    timer = kHiveGatherTime;
    swarms.Add(gc<Swarm*>(new Swarm(level, this)));
    state = kHiveGather;
}

Beehive::~Beehive()
{
    // The bees point at their swarm and hive, which go with them.
    swarms.Clear();
}

// Needs hiveImage to be set already; without a picture the mesh stays empty, which Update and Draw
// both test for.
void Beehive::SetupMesh()
{
    if (hiveImage == nullptr)
        return;
    mesh = gc<FFDMesh>(new FFDMesh(hiveImage, false));
    const double half = PictureWidth(hiveImage) * 0.5;
    const float swing[3] = {2.0f, 1.5f, 1.0f};
    for (int c = 0; c < kMeshNodeColumns; ++c)
    {
        // The middle row's baseX stands for the whole column. With a picture 100 wide, a column at
        // 0 gets out = -3.75 and in = 3.75, while one at 50 gets 0 for both, so the middle stays
        // still.
        const double b = mesh->nodes[c][1].baseX;
        const float out = static_cast<float>(0.5 * (((b - half) * (1.0 + kSpread) + half) - b));
        const float in = static_cast<float>(0.5 * (((b - half) * (1.0 - kSpread) + half) - b));
        for (int r = 0; r < 3; ++r)
        {
            FFDMesh::FFDNode& node = mesh->nodes[c][r];
            FFDMesh::AddSwingKeys(node.yGradient, swing[r], -swing[r]);
            if (r == 0)
                continue;
            // Row 0 never gets here: it swings vertically but keeps its width.
            FFDMesh::AddSwingKeys(node.xGradient, out, in);
        }
    }
    mesh->speed = kMeshSpeed;
    mesh->period = 1.0f;
}

void Beehive::PickWanderPoint(FPoint* out, Animal*)
{
    if (out != nullptr)
        *out = FPoint(Position.x + kEntranceX, Position.y + kEntranceY);
}

int Beehive::CountVisits() const
{
    int sum = 0;
    for (const gc<Swarm*>& swarm : swarms)
        for (const gc<Bee*>& bee : swarm->bees)
            sum += bee->flowersVisited;
    return sum;
}

bool Beehive::AllBeesIdle() const
{
    // A hive without bees counts as idle.
    for (const gc<Swarm*>& swarm : swarms)
        for (const gc<Bee*>& bee : swarm->bees)
            if (!bee->IsIdle())
                return false;
    return true;
}

void Beehive::CollectBees(List<gc<LiveObject*>>& list) const
{
    for (const gc<Swarm*>& swarm : swarms)
        for (const gc<Bee*>& bee : swarm->bees)
            if (!bee->onFlower)
                list.Add(gc<LiveObject*>(bee));
}

void Beehive::Update()
{
    if (mesh && state == kHiveCallHome)
        mesh->Update();
    for (int i = 0; i < swarms.Count(); ++i)
        swarms[i]->Update();
    // At 0.01 an update, the 10.0 of gathering lasts about 1000 updates. The timer then runs on
    // below zero until a new rest or gathering sets it again.
    timer -= kStep;
    if (timer < 0.0f)
    {
        // Once the gathering time is over the visits are counted every update.
        if (state == kHiveGather && CountVisits() >= kHiveVisitsForHoney)
        {
            state = kHiveCallHome;
            if (mesh)
                mesh->phase = 0.0f;
        }
        else if (state == kHiveRest)
        {
            state = kHiveGather;
            timer = kHiveGatherTime;
        }
    }
    // This follows the timer's test, so if the bees are already idle when the visits suffice, the
    // hive passes through kHiveCallHome to kHiveHoney within one update and never shakes.
    if ((state == kHiveCallHome || state == kHiveSettle) && AllBeesIdle())
    {
        if (state == kHiveCallHome)
        {
            state = kHiveHoney;
        }
        else
        {
            state = kHiveRest;
            timer = kHiveRestTime;
        }
    }
    Flash = std::max(0.0f, Flash - kStep);
}

void Beehive::Draw(Graphics* g)
{
    if (g == nullptr)
        return;
    if (shopHighlight && Owner != nullptr)
    {
        // The level's pulsing draw calls this draw again: the flag is off meanwhile.
        shopHighlight = false;
        Owner->DrawPulsing(*g, gc<LiveObject*>::Weak(this));
        shopHighlight = true;
        return;
    }
    if (Vesk::MemoryImage* shadow = AsPicture(shadowImage))
        DrawImageAt(*g, shadow, Position.x, Position.y + kShadowDy);
    if (!mesh || state != kHiveCallHome)
    {
        if (Vesk::MemoryImage* hive = AsPicture(hiveImage))
            DrawImageAt(*g, hive, Position.x, Position.y);
        return;
    }
    // The mesh is drawn without a position of its own, so the transform carries it to the hive;
    // both pushes must be popped in reverse order.
    g->PushTransform(Matrix::Translation(Position.x, Position.y, 0.0f) * g->GetWorldTransform());
    g->PushFilter(1);
    mesh->Draw(g);
    g->PopFilter();
    g->PopTransform();
}
