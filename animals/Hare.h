// Hare: a pest that raids the plants of the homestead. It comes in along one of nine fixed
// tracks, point by point, resting and looking about at each point; from the track's last point
// it walks to a spot beside the plant chosen least often so far and eats it bite by bite, then
// runs back two points at a time and is gone. A kick sends it back along its track (for good
// when that is the first point); an eating hare also flees when the girl tends its plant, and on
// a wild level while she stands in the garden. The first hare about to run on from its third
// point brings up the hare hints, which hold every hare while they show.
#pragma once

#include "animals/BlastAnimal.h"
#include "engine/effects/NaturalCubicSpline.h"

#include <string>
#include <vector>

class Veget;

// The hare hints: the first and the second time a hare comes on from its third point.
inline constexpr int kHareHintFirst = 430;
inline constexpr int kHareHintSecond = 440;
// The owned item that marks the hare hints as seen.
inline constexpr const char16_t* kHareItem = u"hare";
// The nine tracks: three ways in (rows) for each of the level's three track ids (columns).
inline constexpr int kHareTrackRows = 3;
inline constexpr int kHareTrackColumns = 3;
inline constexpr int kHareTrackCount = kHareTrackRows * kHareTrackColumns;

class Hare : public BlastAnimal
{
public:
    // At point 0 of a track of the level's track id, on a row other than the last hare's.
    Hare(Level* level, Corral* corral);
    ~Hare() override;

    void Update() override;
    // At the end of the track a hare turns to face into the homestead; the shadow follows the
    // facing.
    void SetDirection(int dir) override;
    // A completed "eat" pass takes a bite off the plant.
    void OnActionListDone() override;
    // "amazement" turns the hare towards the middle of the garden first.
    void GetIdleKey(String* out) override;
    // Only idle keys or waiting, counting the rests down.
    int ChooseIdleAction() override;
    // Kicked, or disturbed while eating: back along the track.
    void OnBlast() override;

    // Keeps the target while its place still holds it; otherwise the unruined, grown plant
    // chosen least often (the earlier place on a tie), counted as chosen once more.
    void ChooseTarget();
    // False only on a wild level while the girl stands in the garden.
    bool IsUndisturbed() const;
    // Where the hare eats its target from; (0, 0) without one.
    FPoint EatingSpot() const;

    // Reads the nine track files, "Data\Images\BrownHare\track" + 10 x (column + 1) + row + 1 +
    // ".xml". The text naming the first track that is missing, damaged or shorter than two
    // points, or empty when all are good.
    static std::string LoadTracks();
    // Every sprite name of the hare's table.
    static void ListNames(std::vector<String>* out);
    // The file of the entry 3 x row + column.
    static std::string TrackFile(int entry);

    static NaturalCubicSpline tracks[kHareTrackCount];
    // The row the last hare was given (-1 before the first); kept from level to level.
    static int lastTrackRow;

    // Not owned: an entry of tracks.
    NaturalCubicSpline* track = nullptr;
    // The point of the current or last run.
    int trackIndex = 0;
    // Idle choices to pass before the next run.
    int restCount = 0;
    // Gone once it stands at point 0.
    bool departing = false;
    // Points per run: +1 heading for the plant, -1 heading back, -2 after the meal.
    int trackStep = 1;
    // Off the track: walking to its spot or eating there.
    bool eating = false;
    // 1 to 3: the spot beside the plant, also the facing while it eats.
    int eatSpot = 1;
    gc<Veget> target;

private:
    // The decision of a standing, idle, rested hare: eat, bring up the hints, or run.
    void Decide();
    int PointCount() const;
    SplinePoint TrackPoint(int i) const;
};
