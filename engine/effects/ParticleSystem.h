// Ruv::ruvParticleSystem: the engine's 2D particle emitter. One emitter point spawns textured,
// tinted, spinning, growing or shrinking particles at a fixed rate and moves them under gravity,
// radial and tangential acceleration. Every particle effect of the game (trails, sparks, smoke,
// water, dust, the jumping letters of captions) is one system configured by a preset (a ".psi"
// file); all particles of all systems are cells of one shared particle image, PARTICLES_STANDART.
//
// Owners hold systems as members or through gc, call Update once per game update with the time
// elapsed in seconds and Render from their drawing code. Nothing here allocates while running:
// the particles live in a fixed array inside the system. Systems belong to the main thread.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/FRect.h"
#include "engine/core/gc.h"
#include "engine/effects/ParticlePreset.h"

#include <cstdint>
#include <string>

class Graphics;

namespace Vesk
{
class Image;
}

// The one particle image: every system takes the image bound here when it is constructed and
// draws its particles as cells of that image's cel grid. The game binds it after loading, before
// the first system is made; a system made without it draws nothing.
extern Vesk::Image* PARTICLES_STANDART;

namespace Ruv
{

// The most particles one system keeps alive.
inline constexpr int kMaxParticles = 500;
// The ages of a system that mean "stopped" and "running without end".
inline constexpr float kParticleSystemStopped = -2.0f;
inline constexpr float kParticleSystemEndless = -1.0f;

// One live particle. Hooks receive it by reference; derived systems read and write its fields.
struct LiveParticle
{
    float x = 0.0f;
    float y = 0.0f;
    float velocityX = 0.0f; // pixels per second
    float velocityY = 0.0f;
    float gravity = 0.0f;
    float radialAccel = 0.0f;
    float tangentialAccel = 0.0f;
    float spin = 0.0f;      // radians per second
    float spinDelta = 0.0f; // change of the spin per second
    float size = 0.0f;
    float sizeDelta = 0.0f;
    Color color;
    Color colorDelta;
    float age = 0.0f;         // seconds since birth
    float terminalAge = 0.0f; // the particle dies when its age reaches this
};

// The box around the live particles, kept while the system tracks it.
struct ParticleBounds
{
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    bool empty = true;

    void Add(float x, float y);
};

// The shared generator of all particle systems (not the C runtime's): seeded from the tick
// count when the first system is made, unless a seed was set before.
void SetParticleRandomSeed(std::uint32_t seed);
// Advances the generator and returns a value in 0..1.
float ParticleRandom();
// a + ParticleRandom() x (b - a).
float ParticleRandom(float a, float b);

class ruvParticleSystem
{
public:
    // Reads the preset from the file (see LoadPreset, failures included). The rate has no effect.
    ruvParticleSystem(const std::string& fileName, float rate);
    // Copies the preset; the caller's record stays as it is. The rate has no effect.
    ruvParticleSystem(const ParticlePreset& preset, float rate);
    ruvParticleSystem(const ruvParticleSystem&) = default;
    ruvParticleSystem& operator=(const ruvParticleSystem&) = default;
    virtual ~ruvParticleSystem() = default;

    // Fills the record from a ".psi" file, through the archives or as a loose file. A file that
    // cannot be opened, or is shorter than a record, is reported in a message box and refused
    // with the engine's failure signal (an int 0); the record is then left as it was.
    static void LoadPreset(const std::string& fileName, ParticlePreset& preset);

    // Moves and ages the particles by seconds x time scale, then spawns the particles due.
    // mirror moves every particle horizontally opposite to its stored velocity.
    virtual void Update(float seconds, bool mirror);
    // Moves the emitter. With moveParticles the live particles move along; otherwise, while the
    // system runs, the next update spreads its new particles along the way from the old point.
    virtual void MoveTo(float x, float y, bool moveParticles);
    // A copy that continues exactly where this system is.
    virtual gc<ruvParticleSystem> Clone();
    // The birth colour of a new particle, with the preset's variations.
    virtual void InitParticleColor(LiveParticle& particle);
    // Called after each live particle moves and once for each new particle; does nothing here.
    virtual void UpdateParticle(LiveParticle& particle);
    // Called when a new particle is complete; does nothing here.
    virtual void OnParticleSpawned(LiveParticle& particle);

    // Draws the live particles at their positions plus the draw offset and (x, y), smoothed, in
    // the preset's blend, each cell turned by its spin x age about its centre and scaled by its
    // size; the draw scale scales the whole drawing about the emitter.
    void Render(Graphics& g, float x, float y);

    // Starts (or restarts) emission; live particles stay.
    void Fire();
    // Stops, jumps the emitter to (x, y) without a trail, then fires. z has no effect.
    void FireAt(float x, float y, float z);
    // Ends emission; live particles keep moving until they die.
    void Stop() { age = kParticleSystemStopped; }
    bool IsRunning() const { return age != kParticleSystemStopped; }
    // Removes every live particle without changing the state.
    void KillParticles();

    int GetParticlesAlive() const { return liveCount; }
    const LiveParticle& GetParticle(int index) const { return particles[index]; }
    Vesk::Image* GetImage() const { return image; }

    ParticlePreset preset;
    FRect textureCell{0.0, 0.0, 1.0, 1.0}; // in texture units of the particle image
    int userTag = 0;                       // the owner's; never read here
    bool additive = false;
    float timeScale = 1.0f; // multiplies every elapsed time
    bool emitting = true;   // false: no new particles
    bool updating = true;   // false: live particles neither age nor move
    bool mirrorInverted = false;
    float drawScale = 1.0f;
    // kParticleSystemStopped, kParticleSystemEndless, or the seconds run so far.
    float age = kParticleSystemStopped;
    float emissionRemainder = 0.0f; // the fraction of a particle carried to the next update
    float previousX = 0.0f;
    float previousY = 0.0f;
    float locationX = 0.0f;
    float locationY = 0.0f;
    float offsetX = 0.0f; // added to every particle's drawn position
    float offsetY = 0.0f;
    int liveCount = 0;
    ParticleBounds bounds;
    bool trackBounds = false; // Update recomputes the bounds of the live particles

protected:
    // The first liveCount entries are the live particles, in no particular order.
    LiveParticle particles[kMaxParticles];

private:
    // The texture cell and the blend from the sprite word, and the particle image.
    void FinishConstruction();
    void SpawnParticle(LiveParticle& p);

    Vesk::Image* image = nullptr; // not owned
};

} // namespace Ruv
