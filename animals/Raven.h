// Raven: a pest that raids the crop fields. It flies in from one side of the screen along two
// of three fixed tracks, descends and lands in the ravens' corral, idles there for the level's
// stay delay and then walks (to the hay field it hops through the air) to a work point of a field
// that holds crop and pecks there: every fourth peck takes a bite off the field, and when the
// field's shared bites run out it loses a portion. After its portions, a kick or a harvest under
// it, the raven rises, flies one more track and leaves the screen on the side that track ended.
// Its height above the ground is the shadow's offset below it, so the shadow marks the ground.
#pragma once

#include "animals/BlastAnimal.h"
#include "engine/effects/NaturalCubicSpline.h"

#include <string>
#include <vector>

// The raven hint, asked for by every raven on the ground.
inline constexpr int kRavenHint = 1110;
inline constexpr int kRavenTrackCount = 3;
// A raven in the air flies this high.
inline constexpr float kRavenFlightAltitude = 100.0f;

class Raven : public BlastAnimal
{
public:
    // In the air at its home point on the left or right edge, about to fly its first track.
    Raven(Level* level, Corral* corral);
    ~Raven() override;

    void Update() override;
    // Ignored while it caws.
    void SetDirection(int dir) override;
    // Never while it flies.
    bool HitTest(float x, float y) override;
    // A finished "pecks" at its spot: the bites and portions.
    void OnTurnEnd() override;
    // "pecks" while it pecks at a field.
    void GetIdleKey(String* out) override;
    // Lower-cased; the caws' timers; "pecks" is never shown facing straight back or front.
    bool PlayAnimation(const String& key) override;
    int ChooseIdleAction() override;
    // Kicked on the ground: scared, it rises and leaves.
    void OnBlast() override;

    void TakeOff();
    void Land();
    // Keeps its field while it has crop at the raven's spot or below; otherwise the first field
    // in a random order that has crop, at its highest usable spot.
    void FindField();

    // The height above the ground (the shadow's offset below the raven).
    float Altitude() const { return static_cast<float>(ShadowOffset.y); }
    void SetAltitude(float a) { ShadowOffset.y = a; }

    // Reads the three track files; the text naming the first that is missing, damaged or
    // shorter than two points, or empty when all are good.
    static std::string LoadTracks();
    // Every sprite name of the raven's table.
    static void ListNames(std::vector<String>* out);
    static const char* const kTrackFiles[kRavenTrackCount];
    static NaturalCubicSpline tracks[kRavenTrackCount];
    // The track flown last by any raven (-1 before the first); kept from level to level.
    static int lastTrack;

    float cawTimer = -1.0f;
    gc<DirectionSet> flySet;
    gc<DirectionSet> walkSet;
    bool flying = false;
    bool approaching = false;
    // 0 staying; 1 leaving, about to choose its last track; 2 to or along it; 3 out.
    int leaveStage = 0;
    bool pecking = false;
    bool peckShown = false;
    // Tracks still to fly before the landing approach (it starts below 0).
    int flightLegs = 1;
    int stayCountdown = 0;
    int pecksLeft = 3;
    // Not owned: an entry of tracks.
    NaturalCubicSpline* pendingTrack = nullptr;
    int spot = -1;
    int trackEndPoint = 0;
    FPoint homePoint;
    FPoint landingPoint;
    int peckWait = 0;
    float flightDistance = 0.0f;
    int portionsLeft = 1;

private:
    void UpdateFlight();
    void UpdateGround();
    // The share of the way still ahead of a descent or hop; 0 when it began at its goal.
    float RemainingShare() const;
};
