// The particle system: its generator, preset loading, simulation and drawing.
#include "engine/effects/ParticleSystem.h"

#include "engine/core/EngineFailure.h"
#include "engine/core/MathHelpers.h"
#include "engine/core/Matrix.h"
#include "engine/core/String.h"
#include "engine/render/Graphics.h"
#include "framework/files/PakInterface.h"
#include "graphics/base/Transform.h"
#include "graphics/draw/Graphics.h"
#include "graphics/images/MemoryImage.h"
#include "platform/system/Clock.h"
#include "platform/window/MessageBox.h"

#include <bit>
#include <cmath>

// Runs particle effects from a preset: construction fixes the image cell and blend mode, Fire or
// FireAt starts the system's clock, Update ages, moves and spawns particles, and Render draws
// them. Live particles fill the front of a fixed array, and liveCount marks where they end. The
// age is both clock and state, with special values for stopped and endless. The previous and
// current locations span the path along which new particles are born. This shared image must be
// set before a system is constructed, because the pointer is taken then.
Vesk::Image* PARTICLES_STANDART = nullptr;

namespace Ruv
{

namespace
{

// The generator's step, the same linear congruence as the C runtime's.
constexpr std::uint32_t kRandomMultiplier = 214013u;
constexpr std::uint32_t kRandomIncrement = 2531011u;
// The largest value of the 16 bits used, so a draw can be exactly 0 and exactly 1.
constexpr float kRandomScale = 65535.0f;

// New particles start this far (in pixels, either way on each axis) from their spawn point.
constexpr float kSpawnJitter = 2.0f;

// The first guess of the reciprocal square root, and the refinement's factor: 0.4999 rather
// than 0.5 is the emitter's own, and changes its paths slightly.
constexpr std::int32_t kInvSqrtMagic = 0x5F3759DF;
constexpr float kInvSqrtHalf = 0.4999f;

// All particles are drawn smoothed.
constexpr int kParticleFilter = kFilterLinear;

// One sequence serves all systems, so the draws of one system shift those that the next one gets.
std::uint32_t gRandomSeed = 0;
bool gRandomSeeded = false;

// 1 / sqrt(d) by the bit-level first guess and one Newton step: no square root or division for
// each particle of each update.
float ApproxInvSqrt(float d)
{
    // Halving the bits roughly halves the exponent, which gives the first guess. For d = 4 the
    // guess is about 0.4831 and the refined result about 0.4992, against an exact 0.5. The caller
    // has to keep d = 0 out.
    std::int32_t bits = std::bit_cast<std::int32_t>(d);
    float y0 = std::bit_cast<float>(kInvSqrtMagic - (bits >> 1));
    return y0 * (1.5f - (kInvSqrtHalf * d) * y0 * y0);
}

// LoadPreset counts on this never coming back: after a failed open it goes on to use the file
// handle without another test.
[[noreturn]] void RefusePreset(const char16_t* what, const std::string& fileName)
{
    std::string text = NarrowString(what) + fileName;
    std::string caption = NarrowString(u"Ошибка");
    Platform::MessageBoxA(nullptr, text.c_str(), caption.c_str(), Platform::MB_OK | Platform::MB_ICONERROR);
    ThrowEngineFailure();
}

} // namespace

// Also marks the seed as chosen, so that the first system constructed does not replace it with the
// tick count.
void SetParticleRandomSeed(std::uint32_t seed)
{
    gRandomSeed = seed;
    gRandomSeeded = true;
}

float ParticleRandom()
{
    // The product wraps at 32 bits, which is part of the generator. The upper half is used because
    // the low bits of such a generator repeat after short periods. From seed 0 the state becomes
    // 2531011, its upper half 38, and the result about 0.00058.
    gRandomSeed = gRandomSeed * kRandomMultiplier + kRandomIncrement;
    return static_cast<float>(gRandomSeed >> 16) / kRandomScale;
}

float ParticleRandom(float a, float b)
{
    // The bounds may come in either order, as they do when a death value lies below the birth
    // value. Equal bounds still use up one draw, so a preset without variation keeps the sequence
    // in step.
    return a + ParticleRandom() * (b - a);
}

void ParticleBounds::Add(float x, float y)
{
    // The first point sets all four edges; growing from leftover edges would keep an old area in
    // the box. Only particle positions are added, so the drawn cells can reach beyond it.
    if (empty)
    {
        left = right = x;
        top = bottom = y;
        empty = false;
        return;
    }
    left = std::fmin(left, x);
    right = std::fmax(right, x);
    top = std::fmin(top, y);
    bottom = std::fmax(bottom, y);
}

ruvParticleSystem::ruvParticleSystem(const std::string& fileName, float)
{
    LoadPreset(fileName, preset);
    FinishConstruction();
}

ruvParticleSystem::ruvParticleSystem(const ParticlePreset& source, float) : preset(source)
{
    FinishConstruction();
}

void ruvParticleSystem::LoadPreset(const std::string& fileName, ParticlePreset& out)
{
    PakFile* file = PakFOpen(fileName.c_str(), "rb");
    if (file == nullptr)
        RefusePreset(u"Не найдены частицы: ", fileName);
    std::uint8_t bytes[kParticlePresetSize] = {};
    std::size_t got = PakFRead(bytes, 1, static_cast<int>(kParticlePresetSize), file);
    // Closed before the bytes are judged, since a refusal does not return. The record is read into
    // a local, so out changes only after a complete read.
    PakFClose(file);
    ParticlePreset read;
    if (!read.Read(bytes, got))
        RefusePreset(u"Повреждены частицы: ", fileName);
    out = read;
}

// The common end of both constructors, run once the preset is filled. Blend mode and cell are
// worked out only here, so a later change to the preset's sprite word does not reach them.
void ruvParticleSystem::FinishConstruction()
{
    if (!gRandomSeeded)
        SetParticleRandomSeed(Platform::GetTickCount());
    image = PARTICLES_STANDART;
    additive = preset.BlendCode() == kParticleBlendAdditive;
    textureCell = FRect(0.0, 0.0, 1.0, 1.0);
    if (image != nullptr)
    {
        int columns = image->mNumCols;
        int rows = image->mNumRows;
        int cell = preset.CellIndex();
        // Only a cell of the grid names a part of the image; any other index (a negative one
        // included) draws the whole image.
        if (columns > 0 && rows > 0 && cell >= 0 && cell < columns * rows)
        {
            // Cells count along the rows, and the rectangle is in fractions of the image. With 4
            // columns and 2 rows, cell 5 is column 1 of row 1: left 0.25, top 0.5, width 0.25,
            // height 0.5.
            textureCell = FRect(static_cast<double>(cell % columns) / columns,
                                static_cast<double>(cell / columns) / rows, 1.0 / columns, 1.0 / rows);
        }
    }
}

void ruvParticleSystem::Fire()
{
    // Restarts only the system's clock; particles still alive from an earlier run stay and live
    // out their time.
    age = preset.lifetime == kParticleLifetimeForever ? kParticleSystemEndless : 0.0f;
}

void ruvParticleSystem::FireAt(float x, float y, float)
{
    // Stopping first makes MoveTo set both locations to the new place. Otherwise the first
    // particles would be strewn along the line from the old one.
    age = kParticleSystemStopped;
    MoveTo(x, y, false);
    Fire();
}

void ruvParticleSystem::KillParticles()
{
    // The age is left alone, so a running system goes on emitting at the next Update.
    liveCount = 0;
    bounds.empty = true;
}

void ruvParticleSystem::MoveTo(float x, float y, bool moveParticles)
{
    if (moveParticles)
    {
        float dx = x - locationX;
        float dy = y - locationY;
        for (int i = 0; i < liveCount; ++i)
        {
            particles[i].x += dx;
            particles[i].y += dy;
        }
        // Shifted along with the particles, so the stretch where the next ones are born keeps its
        // length and direction.
        previousX += dx;
        previousY += dy;
    }
    else if (age == kParticleSystemStopped)
    {
        previousX = x;
        previousY = y;
    }
    else
    {
        // The next births spread along this move. Only the last move before an Update counts:
        // going from x = 0 to 10 and then to 20 spawns between 10 and 20.
        previousX = locationX;
        previousY = locationY;
    }
    locationX = x;
    locationY = y;
}

gc<ruvParticleSystem> ruvParticleSystem::Clone()
{
    return gc<ruvParticleSystem>(new ruvParticleSystem(*this));
}

void ruvParticleSystem::InitParticleColor(LiveParticle& p)
{
    const Color& s = preset.colorStart;
    const Color& e = preset.colorEnd;
    // Each channel has its own draw, so the channels vary independently. A start of 1, an end of 0
    // and a variation of 0.5 give a value between 0.5 and 1.
    p.color.r = ParticleRandom(s.r, s.r + (e.r - s.r) * preset.colorVar);
    p.color.g = ParticleRandom(s.g, s.g + (e.g - s.g) * preset.colorVar);
    p.color.b = ParticleRandom(s.b, s.b + (e.b - s.b) * preset.colorVar);
    p.color.a = ParticleRandom(s.a, s.a + (e.a - s.a) * preset.alphaVar);
}

// Called after each move of a particle and once at birth, before the colour rates are computed.
void ruvParticleSystem::UpdateParticle(LiveParticle&) {}

// Called last at birth, when the rates are already set and before the particle is counted in
// liveCount: a colour changed here keeps the old fading rate.
void ruvParticleSystem::OnParticleSpawned(LiveParticle&) {}

void ruvParticleSystem::Update(float seconds, bool mirror)
{
    if (mirrorInverted)
        mirror = !mirror;
    float dt = seconds * timeScale;

    // A system that reaches its lifetime stops before the emission below, so that step spawns
    // nothing. With a lifetime of 1, an age of 0.95 and a step of 0.1 end it. Its living particles
    // carry on.
    if (age >= 0.0f)
    {
        age += dt;
        if (age >= preset.lifetime)
            age = kParticleSystemStopped;
    }
    if (trackBounds)
        bounds.empty = true;

    if (updating)
    {
        int i = 0;
        while (i < liveCount)
        {
            LiveParticle& p = particles[i];
            p.age += dt;
            if (p.age >= p.terminalAge)
            {
                // The last live particle takes the slot and is processed in this same pass.
                --liveCount;
                particles[i] = particles[liveCount];
                continue;
            }
            // Measured from where the emitter is now, not from the birthplace, so moving the
            // emitter bends the paths of particles in flight. One exactly on the emitter has no
            // direction and gets neither acceleration.
            float dx = p.x - locationX;
            float dy = p.y - locationY;
            float d = dx * dx + dy * dy;
            float rx = 0.0f;
            float ry = 0.0f;
            if (d != 0.0f)
            {
                float invLength = ApproxInvSqrt(d);
                rx = dx * invLength;
                ry = dy * invLength;
            }
            // (-ry, rx) is the outward direction turned a quarter clockwise on a screen whose y
            // grows downward: right of the emitter, (1, 0) becomes (0, 1), which is down.
            float ax = p.radialAccel * rx + p.tangentialAccel * -ry;
            float ay = p.radialAccel * ry + p.tangentialAccel * rx;
            p.velocityX += ax * dt;
            p.velocityY += ay * dt;
            p.velocityY += p.gravity * dt;
            // Mirroring flips the step and leaves the stored velocity as it is, so a change of
            // mirror between calls turns the horizontal travel around at once.
            p.x += (mirror ? -p.velocityX : p.velocityX) * dt;
            p.y += p.velocityY * dt;
            p.spin += p.spinDelta * dt;
            p.size += p.sizeDelta * dt;
            p.color.r += p.colorDelta.r * dt;
            p.color.g += p.colorDelta.g * dt;
            p.color.b += p.colorDelta.b * dt;
            p.color.a += p.colorDelta.a * dt;
            UpdateParticle(p);
            if (trackBounds)
                bounds.Add(p.x, p.y);
            ++i;
        }
    }

    if (age != kParticleSystemStopped && emitting)
    {
        // The fraction is carried over, so low rates still emit at short steps: at 30 per second
        // and steps of 0.02, the first gives 0.6 and no particle, the second 1.2, one particle and
        // 0.2 left.
        float due = dt * static_cast<float>(preset.emission) + emissionRemainder;
        float whole = std::trunc(due);
        emissionRemainder = due - whole;
        // A time or rate that is not a number would keep the remainder so for good.
        if (!std::isfinite(emissionRemainder))
            emissionRemainder = 0.0f;
        // Particles beyond the array's room are dropped, so the count is capped before it
        // becomes an integer.
        int count = whole >= static_cast<float>(kMaxParticles) ? kMaxParticles
                    : whole > 0.0f                             ? static_cast<int>(whole)
                                                               : 0;
        for (int k = 0; k < count && liveCount < kMaxParticles; ++k)
        {
            // The slot may still hold a dead particle's values, so SpawnParticle has to set
            // whatever Update and Render read. New particles are first moved by the next Update.
            LiveParticle& p = particles[liveCount];
            SpawnParticle(p);
            if (trackBounds)
                bounds.Add(p.x, p.y);
            ++liveCount;
        }
    }
    // The path is used up once the births are done; without this a resting emitter would keep
    // spawning along its last move.
    previousX = locationX;
    previousY = locationY;
}

void ruvParticleSystem::SpawnParticle(LiveParticle& p)
{
    // The draws are made in this order, so a seed gives the same particles every run.
    p.age = 0.0f;
    p.terminalAge = ParticleRandom(preset.particleLifeMin, preset.particleLifeMax);
    // One draw serves both axes, which keeps the point on the line between the two locations.
    float along = ParticleRandom(0.0f, 1.0f);
    p.x = previousX + along * (locationX - previousX);
    p.y = previousY + along * (locationY - previousY);
    p.x += ParticleRandom(-kSpawnJitter, kSpawnJitter);
    p.y += ParticleRandom(-kSpawnJitter, kSpawnJitter);

    // The quarter turn makes direction 0 point up, as an angle of 0 is to the right. Direction 0
    // with a spread of pi/2 gives angles from -3pi/4 to -pi/4.
    float angle = preset.direction - kPiF / 2.0f + ParticleRandom(0.0f, preset.spread) - preset.spread / 2.0f;
    // The added quarter turn cancels the one above. For an emitter moving right the backward angle
    // is pi, so direction 0 sends particles left, behind it.
    if (preset.relative)
        angle += std::atan2(previousY - locationY, previousX - locationX) + kPiF / 2.0f;
    float speed = ParticleRandom(preset.speedMin, preset.speedMax);
    p.velocityX = std::cos(angle) * speed;
    p.velocityY = std::sin(angle) * speed;

    p.gravity = ParticleRandom(preset.gravityMin, preset.gravityMax);
    p.radialAccel = ParticleRandom(preset.radialAccelMin, preset.radialAccelMax);
    p.tangentialAccel = ParticleRandom(preset.tangentialAccelMin, preset.tangentialAccelMax);

    p.size = ParticleRandom(preset.sizeStart,
                            preset.sizeStart + (preset.sizeEnd - preset.sizeStart) * preset.sizeVar);
    // The rate that brings the size to its end value just as the life runs out: from 1 to 0 in 2
    // seconds is -0.5 per second. It depends on the size and life drawn above, so those come
    // first.
    p.sizeDelta = (preset.sizeEnd - p.size) / p.terminalAge;
    p.spin = ParticleRandom(preset.spinStart,
                            preset.spinStart + (preset.spinEnd - preset.spinStart) * preset.spinVar);
    p.spinDelta = (preset.spinEnd - p.spin) / p.terminalAge;

    InitParticleColor(p);
    UpdateParticle(p);
    // From the colour the hooks left, so a derived colour still fades to the death colour.
    p.colorDelta.r = (preset.colorEnd.r - p.color.r) / p.terminalAge;
    p.colorDelta.g = (preset.colorEnd.g - p.color.g) / p.terminalAge;
    p.colorDelta.b = (preset.colorEnd.b - p.color.b) / p.terminalAge;
    p.colorDelta.a = (preset.colorEnd.a - p.color.a) / p.terminalAge;
    OnParticleSpawned(p);
}

void ruvParticleSystem::Render(Graphics& g, float x, float y)
{
    if (liveCount == 0)
        return;
    auto* texture = dynamic_cast<Vesk::MemoryImage*>(image);
    if (texture == nullptr)
        return;

    int savedOverride = g.filterOverride;
    g.filterOverride = kParticleFilter;
    g.PushFilter(kParticleFilter);
    bool wasAdditive =
        g.frameworkContext != nullptr && g.frameworkContext->GetDrawMode() == Vesk::DRAWMODE_ADDITIVE;
    g.SetDrawMode(additive);

    int columns = image->mNumCols > 0 ? image->mNumCols : 1;
    int rows = image->mNumRows > 0 ? image->mNumRows : 1;
    float cellWidth = static_cast<float>(image->GetWidth()) / static_cast<float>(columns);
    float cellHeight = static_cast<float>(image->GetHeight()) / static_cast<float>(rows);
    FPoint pivot(cellWidth / 2.0f, cellHeight / 2.0f);
    // Half a cell is taken off because the drawn rectangle starts at its corner: a cell 32 wide
    // for a particle at x = 100 starts at 84.
    float baseX = offsetX - static_cast<float>(pivot.x) + x;
    float baseY = offsetY - static_cast<float>(pivot.y) + y;

    bool scaled = drawScale != 1.0f;
    if (scaled)
    {
        Matrix about = Matrix::Transform2D(Vector3(locationX, locationY, 0.0f), Matrix::Scaling(drawScale));
        g.PushTransform(about * g.GetWorldTransform());
    }

    const FRect dest(0.0, 0.0, cellWidth, cellHeight);
    for (int i = 0; i < liveCount; ++i)
    {
        const LiveParticle& p = particles[i];
        Vesk::Transform turn;
        // The angle is the current rate times the age, not a running sum: a rate of 2 at age 0.5
        // gives 1 radian.
        turn.Rotate(p.spin * p.age);
        turn.Scale(p.size, p.size);
        const Vesk::Matrix3& r = turn.GetMatrix();
        Matrix m;
        m[0] = r.m[0][0];
        m[1] = r.m[0][1];
        m[4] = r.m[1][0];
        m[5] = r.m[1][1];
        m[12] = p.x + baseX;
        m[13] = p.y + baseY;
        g.DrawImage(texture, dest, textureCell, m, pivot, p.color);
    }

    // Has to come before the transform, draw mode and filter are put back, so that anything still
    // queued is drawn with this system's settings.
    g.Flush();
    if (scaled)
        g.PopTransform();
    g.SetDrawMode(wasAdditive);
    g.filterOverride = savedOverride;
    g.PopFilter();
}

} // namespace Ruv
