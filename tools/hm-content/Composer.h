// The composer: turns a song's description into the notes of each of its parts. The harmony is
// the description's; the composer writes the tunes over it (a motif of two bars, its rhythm and
// shape carried through the section and sequenced onto each new chord, phrases of four bars
// that rise and fall and close on a cadence), voices the chords so that they move smoothly,
// walks the bass and lays out the drums. A section's tune is composed once and heard again at
// each of its repeats, so the song has a theme one can recognise.
#pragma once

#include "tools/hm-content/SongDescription.h"

#include <string>
#include <vector>

namespace Music
{

// The drums a pattern letter names.
enum class Drum
{
    Kick,
    Snare,
    Hat,
    OpenHat,
    Clap,
    Shaker,
    Block,
    Tom,
    Tambourine,
};

struct Note
{
    double beat = 0;  // from the start of the song
    double beats = 1; // how long it is held
    int pitch = 60;   // MIDI note number; for drums the Drum
    double velocity = 1.0;
};

struct PartNotes
{
    Part* part = nullptr;
    std::vector<Note> notes;
};

// Composes every part over the song's form, in the order of its parts. False with the reason
// for a part whose role or options do not read.
bool Compose(Song& song, std::vector<PartNotes>& parts, std::string& error);

} // namespace Music
