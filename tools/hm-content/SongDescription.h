// A song's description (content/music/NAME.song): what the composer works from. One statement a
// line, '#' starting a comment:
//
//   file     Data\Sounds\MenuMusic.ogg     the file the game plays
//   tempo    96                            beats a minute
//   meter    3/4                           2/4, 3/4, 4/4, or 6/8 and 12/8 (two or four beats of three)
//   swing    0.15                          how far off-beat eighths lean late (0 = straight)
//   key      G major                       major, minor, dorian, mixolydian or harmonic (minor)
//   seed     7                             another number composes another tune
//   length   60                            the fewest seconds the form may last
//   room     0.3                           how much of the room's echo the whole song gets
//   section  A  I | vi | IV | V V7         chords a bar, bars between '|', a bar may hold several
//   section  A2 = A                        the same chords and the same opening motif as A
//   form     A A2 B A2                     the order of the sections; the song loops from its end
//   part     ROLE INSTRUMENT key=value...  one line of the arrangement (below)
//
// Chords are roman numerals over the key: upper case major, lower case minor, "o" diminished,
// "+" augmented, then "7", "maj7", "6", "9", "sus2" or "sus4"; a "b" or "#" in front moves the
// root ("bVII"); "-" is a bar (or part of one) without a chord.
//
// Roles: "melody" (a tune composed over the chords: style=lyrical, dance, fanfare, lament or
// playful; density=0..1), "counter" (long notes on the chords' thirds and sevenths), "chords"
// (style=block, strum, offbeat, waltz, arpeggio or pulse), "bass" (style=root, rootfifth,
// walking, pulse or waltz), "drums" (pattern=a step string per bar, fill=one for the last bar of
// a section: k kick, s snare, h hat, o open hat, c clap, r shaker, b block, t tom, m tambourine,
// '.' rest; upper case is accented). Every part takes octave=, volume= (dB), pan= (-1..1),
// room= (its send to the echo) and sections=A,B (where it plays; all by default).
#pragma once

#include "tools/hm-content/SoundParams.h"

#include <string>
#include <vector>

namespace Music
{

struct ChordSymbol
{
    bool rest = false;
    int root = 0;               // semitones above the key's tonic
    std::vector<int> intervals; // semitones above the root, the root's 0 first
};

struct Section
{
    std::string name;
    std::string motifOf; // the section whose opening motif it shares (its own name by default)
    std::vector<std::vector<ChordSymbol>> bars;
};

struct Part
{
    std::string role;
    std::string instrument;
    Sound::Params options;
};

struct Song
{
    std::string file;
    double tempo = 100;
    int beatsPerBar = 4;
    int stepsPerBeat = 4; // 4 for simple meters (sixteenths), 6 for compound ones
    double swing = 0.0;
    int tonic = 0; // pitch class, C = 0
    std::vector<int> scale;
    unsigned seed = 1;
    double minimumSeconds = 0;
    double room = 0.25;
    std::vector<Section> sections;
    std::vector<std::string> form;
    std::vector<Part> parts;

    const Section* FindSection(const std::string& name) const;
    double BeatSeconds() const { return 60.0 / tempo; }
    int FormBars() const;
};

// False with the reason (and the line) for a description that does not read.
bool ParseSong(const std::string& text, Song& song, std::string& error);

// A chord symbol over the key ("V7", "bVII", "ii"); false when it is not one.
bool ParseChord(const std::string& text, ChordSymbol& chord);

} // namespace Music
