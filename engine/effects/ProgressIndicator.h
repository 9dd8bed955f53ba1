// ProgressIndicator: the level's clock. A face whose ring fills over the day with an arrow that
// turns with it; in the last quarter a yellow light pulses, the alarm ticks ever louder and the
// clock wobbles once; when the time is up the alarm rings, a red light pulses and the clock
// shakes for some three seconds, after which the clock reports that the day has run out.
//
// The clock's pictures and sounds are the game's: it reaches them, and the game's shared
// sounds, through the ClockHost that the game gives it.
#pragma once

#include "engine/core/gc.h"
#include "engine/effects/ProgressRing.h"

namespace Vesk
{
class MemoryImage;
}

class Graphics;

// The clock's pictures (not owned; any may be missing) and sound ids.
struct ClockResources
{
    Vesk::MemoryImage* face = nullptr;   // "IMAGE_CLOCK"
    Vesk::MemoryImage* ring = nullptr;   // "IMAGE_CLOCK_MASK"
    Vesk::MemoryImage* yellow = nullptr; // "IMAGE_CLOCK_YELLOW"
    Vesk::MemoryImage* red = nullptr;    // "IMAGE_CLOCK_RED"
    Vesk::MemoryImage* arrow = nullptr;  // "IMAGE_CLOCK_ARROW"
    int alarmFirst = -1;                 // "SOUND_ALARM_FIRST"
    int alarmTick = -1;                  // "SOUND_ALARM_TICK", looped
    int alarm = -1;                      // "SOUND_ALARM"
};

// What the clock asks of the running game.
class ClockHost
{
public:
    virtual ~ClockHost() = default;
    virtual ClockResources GetClockResources() = 0;
    // The game's switch that keeps every sound silent.
    virtual bool IsSoundOff() = 0;
    virtual void SetSoundOff(bool off) = 0;
    // The game's one shared instance of the sound, (re)started unless it plays; a looping one
    // stops once nobody has asked for it during 10 updates.
    virtual void PlaySharedSound(int soundId, bool loop) = 0;
    // The base volume of the alarm tick's shared instance, 0..1.
    virtual void AdjustAlarmTick(float volume) = 0;
};

class ProgressIndicator
{
public:
    // A full turn in `duration` updates (the level passes its day length × 100). The host is not
    // owned; without one the clock runs silently and draws nothing.
    ProgressIndicator(ClockHost* host, int duration);

    // One update; a quiet one makes no sound, leaves the ring's colour and skips the alarm
    // phase, and once the time is up ends the ringing at once.
    void Update(bool quiet);
    // True once the time is up and the ringing is over.
    bool IsActive() const { return ringOutCountdown < 0.0f; }
    void Draw(Graphics& g);

    gc<ProgressRing> ring;
    int duration;
    float alarmPulsePhase = 0.0f;
    float ringOutCountdown = 3.0f; // falls by 0.01 per update once the ring is full
    float shakePhase = 0.0f;
    float wobbleAmplitude = 0.0f;
    float wobblePhase = 0.0f;
    ClockHost* host;
    float pendingAdvance = 0.0f; // radians added at the next update (a penalty)
    float x = 4.0f;              // the face's corner
    float y = 2.0f;

private:
    void PlaySound(int soundId, bool loop);

    ClockResources resources;
};
