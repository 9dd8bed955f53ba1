// Composing the parts of a song.
#include "tools/hm-content/Composer.h"

#include "tools/hm-content/Synth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace Music
{

namespace
{

using Synth::Random;

constexpr int kMidiPerOctave = 12;

// The remainder in C++ takes the sign of the dividend, so a plain v % 12 would turn -1 into -1.
// Adding 12 and reducing again gives 11, and 13 still gives 1.
int Mod12(int v)
{
    return ((v % 12) + 12) % 12;
}

// The MIDI number of the key's tonic in an octave (octave 4 holds middle C, 60).
int TonicIn(const Song& song, int octave)
{
    return kMidiPerOctave * (octave + 1) + song.tonic;
}

// A chord with its start and length in beats, counted from the start of its section and not of the
// song.
struct PlacedChord
{
    double beat = 0;
    double beats = 0;
    ChordSymbol chord;
};

// The chords of a bar share it equally: three chords in a four-beat bar last 4/3 beats each. The
// list comes out in order of time, which ChordAt relies on to stop early. A bar with an empty
// chord list adds nothing.
std::vector<PlacedChord> SectionChords(const Section& section, int beatsPerBar)
{
    std::vector<PlacedChord> out;
    for (std::size_t b = 0; b < section.bars.size(); ++b)
    {
        const auto& bar = section.bars[b];
        const double each = static_cast<double>(beatsPerBar) / static_cast<double>(bar.size());
        for (std::size_t c = 0; c < bar.size(); ++c)
            out.push_back(
                {static_cast<double>(b) * beatsPerBar + each * static_cast<double>(c), each, bar[c]});
    }
    // A bar without a chord keeps the one before it sounding in the tunes (only the
    // accompaniment rests).
    return out;
}

// The chord that sounds at a beat; a rest gives the last chord before it (or the tonic).
ChordSymbol ChordAt(const std::vector<PlacedChord>& chords, double beat)
{
    ChordSymbol found;
    // Filled in so that a caller reading the third still finds one when no chord has sounded yet.
    found.intervals = {0, 4, 7};
    for (const PlacedChord& c : chords)
    {
        // The small tolerance counts a chord as begun when rounding in a divided bar puts its
        // start a hair after the beat asked for.
        if (c.beat > beat + 1e-9)
            break;
        if (!c.chord.rest)
            found = c.chord;
    }
    return found;
}

// The classes keep the order of the chord's intervals, which Voice needs to build inversions. With
// tonic 2, root 7 and intervals 0, 4, 7 they are 9, 1 and 4.
std::vector<int> ChordClasses(const Song& song, const ChordSymbol& chord)
{
    std::vector<int> pcs;
    for (int i : chord.intervals)
        pcs.push_back(Mod12(song.tonic + chord.root + i));
    return pcs;
}

// The key's scale with each of its notes that a chord alters (a borrowed chord's flat seventh)
// moved to the chord's note, so that the passing notes never rub against the harmony.
std::vector<int> ScaleOver(const Song& song, const ChordSymbol& chord)
{
    std::vector<int> scale;
    for (int s : song.scale)
        scale.push_back(Mod12(song.tonic + s));
    for (int c : ChordClasses(song, chord))
    {
        if (std::find(scale.begin(), scale.end(), c) != scale.end())
            continue;
        for (int& s : scale)
            if (Mod12(s - c) == 1 || Mod12(c - s) == 1)
            {
                s = c;
                break;
            }
    }
    return scale;
}

// Both ends of the range count, and the pitches come out ascending. Classes 0, 4, 7 between 60 and
// 72 give 60, 64, 67, 72. The walking bass uses this order to climb, and NearestOf settles its
// ties by it.
std::vector<int> PitchesOf(const std::vector<int>& classes, int low, int high)
{
    std::vector<int> out;
    for (int p = low; p <= high; ++p)
        if (std::find(classes.begin(), classes.end(), Mod12(p)) != classes.end())
            out.push_back(p);
    return out;
}

// Only a strictly smaller distance replaces the best so far, so a tie keeps the earlier pitch,
// which is the lower one in a list from PitchesOf: 62 between 60 and 64 gives 60. With no pitches
// at all the target comes back unchanged.
int NearestOf(const std::vector<int>& pitches, int target)
{
    int best = pitches.empty() ? target : pitches.front();
    for (int p : pitches)
        if (std::abs(p - target) < std::abs(best - target))
            best = p;
    return best;
}

// Picks among weighted candidates.
template <typename T> T Pick(const std::vector<std::pair<T, double>>& options, Random& random)
{
    // The draw is a point along the weights laid end to end. With weights 3 and 1, a draw of 0.5
    // is point 2 and takes the first, while 0.8 is point 3.2 and takes the second. The final
    // return catches a remainder left by rounding. The list must not be empty.
    double total = 0.0;
    for (const auto& o : options)
        total += o.second;
    double r = random.Uniform() * total;
    for (const auto& o : options)
    {
        r -= o.second;
        if (r <= 0.0)
            return o.first;
    }
    return options.back().first;
}

// ---- the tune ----

enum Style
{
    // The order of these values is the order of the columns in each cell's weights; moving one
    // silently gives a style another's rhythms.
    Lyrical,
    Dance,
    FanfareStyle,
    Lament,
    Playful,
    // The number of styles, which sizes the weights, so it has to stay last.
    kStyles
};

// An unknown name returns false and leaves the style untouched, so the caller must not read it
// then.
bool StyleOf(const std::string& name, Style& style)
{
    static const std::map<std::string, Style> styles = {{"lyrical", Lyrical},
                                                        {"dance", Dance},
                                                        {"fanfare", FanfareStyle},
                                                        {"lament", Lament},
                                                        {"playful", Playful}};
    const auto it = styles.find(name);
    if (it == styles.end())
        return false;
    style = it->second;
    return true;
}

// A rhythm cell: its steps (a negative one is a rest) and the weight of each style.
struct Cell
{
    std::vector<int> steps;
    // The sizes of the steps must add up to this many beats: 6 and 2 make two beats at four steps
    // to the beat. Rhythm advances by this number but places notes by the steps, so a mismatch
    // would leave gaps or overlaps.
    int beats;
    // Only the ratios matter, so a column need not add up to anything. A zero keeps the cell out
    // of that style altogether.
    double weights[kStyles];
};

const std::vector<Cell>& Cells(int stepsPerBeat)
{
    // Weights: lyrical, dance, fanfare, lament, playful.
    static const std::vector<Cell> simple = {
        {{4}, 1, {3, 2, 3, 2, 1}},           {{2, 2}, 1, {3.5, 4, 2, 1.5, 2}},
        {{3, 1}, 1, {1, 2, 4, 0.5, 2}},      {{1, 1, 2}, 1, {0.5, 2, 1, 0, 2}},
        {{2, 1, 1}, 1, {0.5, 2, 1, 0, 1.5}}, {{1, 1, 1, 1}, 1, {0, 1, 0.3, 0, 1}},
        {{-2, 2}, 1, {0.3, 1, 0.2, 0.3, 3}}, {{8}, 2, {1.5, 0.3, 1, 2.5, 0.3}},
        {{6, 2}, 2, {2, 1, 1.5, 3, 1}},      {{2, 4, 2}, 2, {0.8, 1.5, 0.5, 0.5, 2.5}},
        {{12}, 3, {0.4, 0, 0.2, 1, 0}},
    };
    static const std::vector<Cell> compound = {
        {{6}, 1, {2, 1, 3, 3, 1}},
        {{4, 2}, 1, {3.5, 4, 3, 2, 3}},
        {{2, 2, 2}, 1, {1.5, 4, 2, 0.5, 2}},
        {{3, 1, 2}, 1, {0.3, 1.5, 2, 0, 1.5}},
        {{-2, 2, 2}, 1, {0.2, 1, 0.2, 0.2, 2.5}},
        {{2, 4}, 1, {1, 1, 0.5, 0.8, 2}},
        {{12}, 2, {0.5, 0.2, 0.8, 1.5, 0.2}},
    };
    // The first table is written for four steps to the beat and the second for six. Any value
    // other than 6 gets the first.
    return stepsPerBeat == 6 ? compound : simple;
}

// One note or rest of a tune. The rhythm is made first, with the pitch left at 0; FreeTune or
// Sequence then fills in the pitch of each note that is not a rest.
struct TuneNote
{
    int step = 0;  // from the start of the section
    int steps = 1; // its length
    bool rest = false;
    int pitch = 0;
    // Set on the long closing note that Cadence adds, so that ChooseFree favours the chord's root
    // and third for it.
    bool cadence = false;
};

// Writes the tune of one section in groups of two bars. The first group is invented freely, and
// later ones reuse its rhythm and carry its shape over their own chords. The song, the chords and
// both random streams are held by reference and must outlive the writer. Writing draws from the
// streams, so a second call would give another tune.
class TuneWriter
{
public:
    TuneWriter(const Song& song, const std::vector<PlacedChord>& chords, int bars, Style style,
               double density, int center, Random& motif, Random& vary)
        : mSong(song), mChords(chords), mBars(bars), mStyle(style), mDensity(density), mCenter(center),
          mLow(center - 5), mHigh(center + 12), mMotif(motif), mVary(vary),
          mBar(song.beatsPerBar * song.stepsPerBeat)
    {
    }

    std::vector<TuneNote> Write()
    {
        const int groupBars = 2;
        // Eight bars make two phrases of four, while six bars make three phrases of two, so each
        // phrase length divides an even section evenly.
        const int phraseBars = mBars % 4 == 0 ? 4 : 2;
        // The motif: two bars of rhythm and the shape of their tune.
        // A motif needs some motion: a handful of notes over its two bars.
        std::vector<TuneNote> motif = Rhythm(0, mMotif);
        // In a four-beat bar this asks for 4 + 2 + 1 = 7 sounding notes over two bars, or 4 in a
        // lament. The loop below gives up after twelve further draws and keeps the last rhythm,
        // however sparse.
        const int fewest = mSong.beatsPerBar + (mStyle == Lament ? 0 : mSong.beatsPerBar / 2 + 1);
        for (int tries = 0; tries < 12 && Sounding(motif) < fewest; ++tries)
            motif = Rhythm(0, mMotif);
        std::vector<TuneNote> out;
        // Each entry is the move from the sounding note before, in scale steps; rests have no
        // entry. Pitches 60, 64, 62 in C major are degrees 35, 37, 36 and give 0, 2, -1.
        std::vector<int> motifSteps; // the motif's tune as steps of the scale
        int motifStart = 0;
        for (int g = 0; g * groupBars < mBars; ++g)
        {
            const int startBar = g * groupBars;
            const int bars = std::min(groupBars, mBars - startBar);
            const bool closesPhrase = (startBar + bars) % phraseBars == 0 || startBar + bars == mBars;
            const bool closesSection = startBar + bars == mBars;
            std::vector<TuneNote> group;
            for (const TuneNote& n : motif)
                if (n.step < bars * mBar)
                {
                    // The copy moves from the motif's own time, which begins at step 0, to the
                    // section's. An odd last bar takes only the motif's first bar, through the
                    // test above.
                    TuneNote m = n;
                    m.step += startBar * mBar;
                    group.push_back(m);
                }
            // Now and then a group answers with a new second bar of its own.
            const bool newSecondBar = g > 0 && mVary.Chance(0.35);
            if (closesPhrase || newSecondBar)
            {
                // The first step of the group's last bar. In a group of one bar that is the whole
                // group, so everything in it is replaced.
                const int from = (startBar + bars - 1) * mBar;
                // Testing the start alone is enough because Rhythm never lets a cell cross a bar
                // line, so no earlier note reaches into the bar being removed.
                group.erase(std::remove_if(group.begin(), group.end(),
                                           [&](const TuneNote& n) { return n.step >= from; }),
                            group.end());
                // Cadence gets the motif and not the shifted group, because it looks for the notes
                // of the first beat by steps counted from 0. A closing bar takes precedence over a
                // new second bar.
                const std::vector<TuneNote> last =
                    closesPhrase ? Cadence(from, motif, closesSection) : Rhythm(from, mVary, 1);
                group.insert(group.end(), last.begin(), last.end());
            }
            if (g == 0)
            {
                // The first group draws on the motif stream for its pitches as well as its rhythm,
                // so sections that share a motif seed can open alike. Its last bar must already be
                // in place, since the shape recorded below includes it.
                FreeTune(group, mMotif, phraseBars);
                motifStart = FirstPitch(group);
                int previous = Degree(motifStart);
                for (const TuneNote& n : group)
                    if (!n.rest)
                    {
                        motifSteps.push_back(Degree(n.pitch) - previous);
                        previous = Degree(n.pitch);
                    }
            }
            else
            {
                Sequence(group, motifSteps, motifStart, startBar, newSecondBar || closesPhrase, phraseBars);
            }
            out.insert(out.end(), group.begin(), group.end());
        }
        return out;
    }

private:
    // Two bars of rhythm (or the given number) starting at a step, drawn from the style's cells.
    std::vector<TuneNote> Rhythm(int from, Random& random, int bars = 2)
    {
        std::vector<TuneNote> out;
        const int spb = mSong.stepsPerBeat;
        const int beats = bars * mSong.beatsPerBar;
        int beat = 0;
        // The options are never empty: a one-beat cell fits at any beat, and the first row of each
        // table has a weight above zero in every style. Each pass therefore advances at least one
        // beat.
        while (beat < beats)
        {
            std::vector<std::pair<const Cell*, double>> options;
            for (const Cell& c : Cells(spb))
            {
                // A cell must end in the bar it starts in. A two-beat cell on the last beat of a
                // four-beat bar ends at (3 + 2 - 1) / 4 = bar 1 instead of 0 and is passed over.
                const int barOf = beat / mSong.beatsPerBar;
                if (beat + c.beats > beats || (beat + c.beats - 1) / mSong.beatsPerBar != barOf)
                    continue;
                // Outside three-beat bars a two-beat cell starts only on an even beat, which keeps
                // long notes from straddling the middle of a four-beat bar.
                if (c.beats > 1 && mSong.beatsPerBar != 3 && beat % c.beats != 0)
                    continue;
                const double notes = static_cast<double>(
                    std::count_if(c.steps.begin(), c.steps.end(), [](int s) { return s > 0; }));
                const double perBeat = std::max(0.34, notes / c.beats);
                // A density of 0.5 makes the exponent 0 and leaves the table's weights alone. At
                // 1.0 it is 1.5, so four notes in a beat weigh 8 times as much and a two-beat note
                // about 0.35 times; at 0 the same four notes fall to an eighth.
                const double w = c.weights[mStyle] * std::pow(perBeat, (mDensity - 0.5) * 3.0);
                if (w > 0.0)
                    options.emplace_back(&c, w);
            }
            // The pointer leads into the static table, so it stays valid when the options go out
            // of scope.
            const Cell* cell = Pick(options, random);
            int at = from + beat * spb;
            for (int s : cell->steps)
            {
                // A negative step becomes a rest of the same length, and the position advances
                // past it like a note. The pitch stays 0 for now.
                out.push_back({at, std::abs(s), s < 0, 0, false});
                at += std::abs(s);
            }
            beat += cell->beats;
        }
        return out;
    }

    // The last bar of a phrase: the motif's first beat, then a long note (the very end of a
    // section holds it to the bar line; others leave a breath).
    std::vector<TuneNote> Cadence(int from, const std::vector<TuneNote>& motif, bool final)
    {
        std::vector<TuneNote> out;
        const int spb = mSong.stepsPerBeat;
        for (const TuneNote& n : motif)
            if (n.step < spb)
                out.push_back({from + n.step, n.steps, n.rest, 0, false});
        const int beats = mSong.beatsPerBar;
        // In a four-beat bar the closing note starts on the second beat and lasts two beats,
        // followed by a beat of rest; at the end of the section it lasts three. A two-beat bar has
        // no room for the breath and holds one beat either way.
        const int hold = beats >= 3 && !final ? beats - 2 : beats - 1;
        out.push_back({from + spb, hold * spb, false, 0, true});
        if (hold < beats - 1)
            out.push_back({from + (1 + hold) * spb, (beats - 1 - hold) * spb, true, 0, false});
        return out;
    }

    // Strong notes must belong to the chord, while weak ones may pass through the scale. A note of
    // a beat or longer is strong wherever it starts. A shorter one must start on the first or
    // third beat of four, on either beat of two, or on the first beat of any other bar.
    bool Strong(int step, int steps) const
    {
        const int spb = mSong.stepsPerBeat;
        if (steps >= spb)
            return true;
        const int inBar = step % mBar;
        if (inBar % spb != 0)
            return false;
        const int beat = inBar / spb;
        return beat == 0 || (mSong.beatsPerBar == 4 && beat == 2) || mSong.beatsPerBar == 2;
    }

    double BeatOf(int step) const { return static_cast<double>(step) / mSong.stepsPerBeat; }

    // Where the phrase wants the tune: rising to its middle and settling back at its end.
    int Target(int step, int phraseBars) const
    {
        // The arch starts at the centre and peaks 6 semitones above it. In a phrase of 64 steps
        // around 72, step 0 aims at 72, step 16 at 76 and step 32 at 78. This only leans the
        // weights in ChooseFree and forces no pitch.
        const double phrase = static_cast<double>(step % (phraseBars * mBar)) / (phraseBars * mBar);
        return mCenter + static_cast<int>(std::lround(6.0 * std::sin(Synth::kPi * phrase)));
    }

    // Weighs the pitches within reach and draws one. Closing notes, strong notes and weak notes
    // each have their own rules. The previous pitch and the interval that led to it come from the
    // caller, which must pass them on from note to note.
    int ChooseFree(const TuneNote& n, int previous, int lastInterval, int phraseBars, Random& random) const
    {
        const ChordSymbol chord = ChordAt(mChords, BeatOf(n.step));
        const std::vector<int> chordTones = PitchesOf(ChordClasses(mSong, chord), mLow, mHigh);
        const int target = Target(n.step, phraseBars);
        const int toward = target > previous ? 1 : target < previous ? -1 : 0;
        std::vector<std::pair<int, double>> options;
        if (n.cadence)
        {
            // The weights fall off with distance, so nearness can outweigh the root. Over a C
            // major chord after 64, the root at 60 weighs 3 * exp(-4/3), about 0.8, against 2 for
            // staying on the third. The chord needs at least two intervals.
            const int root = Mod12(mSong.tonic + chord.root);
            const int third = Mod12(root + chord.intervals[1]);
            for (int c : chordTones)
            {
                const double w = (Mod12(c) == root    ? 3.0
                                  : Mod12(c) == third ? 2.0
                                                      : 0.7) *
                                 std::exp(-std::abs(c - previous) / 3.0);
                options.emplace_back(c, w);
            }
        }
        else if (Strong(n.step, n.steps) || mStyle == FanfareStyle)
        {
            // The wider reach makes a fanfare leap: a fifth keeps a weight of about 0.31, against
            // 0.10 in the other styles. A fanfare also stays on chord tones for its weak notes,
            // since it takes this branch for everything but a closing note.
            const double reach = mStyle == FanfareStyle ? 6.0 : 3.0;
            for (int c : chordTones)
            {
                const int d = c - previous;
                if (std::abs(d) > 9)
                    continue;
                double w = std::exp(-std::abs(d) / reach);
                // Repeating the pitch would otherwise carry the full weight of 1, more than any
                // move before the other factors. A dance is allowed more repeats than the rest.
                if (d == 0)
                    w *= mStyle == Dance ? 0.6 : 0.3;
                if ((d > 0 ? 1 : d < 0 ? -1 : 0) == toward)
                    w *= 1.8;
                if (std::abs(lastInterval) > 4 && d * lastInterval > 0)
                    w *= 0.3; // after a leap, turn back
                options.emplace_back(c, w);
            }
        }
        else
        {
            // Weak notes run mainly by step: a move of one or two semitones weighs 3.0, one of
            // three to five weighs 0.8, and anything wider is left out.
            const std::vector<int> scale = PitchesOf(ScaleOver(mSong, chord), mLow, mHigh);
            for (int c : scale)
            {
                const int d = c - previous;
                if (std::abs(d) > 5)
                    continue;
                double w = std::abs(d) <= 2 ? 3.0 : 0.8;
                // This replaces the weight for a repeated pitch instead of scaling it, as a
                // distance of 0 would otherwise get the 3.0 of a step.
                if (d == 0)
                    w = mStyle == Dance || mStyle == Playful ? 1.0 : 0.4;
                if ((d > 0 ? 1 : d < 0 ? -1 : 0) == toward)
                    w *= 1.6;
                if (std::abs(lastInterval) > 4 && d * lastInterval > 0)
                    w *= 0.3;
                options.emplace_back(c, w);
            }
        }
        // When nothing lies within the allowed leap, the nearest chord tone serves, or the
        // previous pitch if the range holds none. No random number is drawn in that case.
        if (options.empty())
            return NearestOf(chordTones, previous);
        return Pick(options, random);
    }

    void FreeTune(std::vector<TuneNote>& group, Random& random, int phraseBars)
    {
        // An imagined note before the first, a chord tone near the centre, from which the first
        // real choice is measured. Beat 0 is right because only the section's first group comes
        // here.
        int previous =
            NearestOf(PitchesOf(ChordClasses(mSong, ChordAt(mChords, 0)), mLow, mHigh), mCenter + 2);
        int lastInterval = 0;
        for (TuneNote& n : group)
        {
            // A rest leaves the previous pitch and interval as they were, so the line is judged
            // across the silence.
            if (n.rest)
                continue;
            n.pitch = ChooseFree(n, previous, lastInterval, phraseBars, random);
            lastInterval = n.pitch - previous;
            previous = n.pitch;
        }
    }

    // The motif's shape carried onto new chords: the same steps of the scale from a chord
    // tone near where the motif began, its strong notes moved onto the new chord's tones; a
    // new ending bar is chosen freely.
    void Sequence(std::vector<TuneNote>& group, const std::vector<int>& steps, int motifStart, int startBar,
                  bool freeEnd, int phraseBars)
    {
        const ChordSymbol first = ChordAt(mChords, BeatOf(startBar * mBar));
        int previous = NearestOf(PitchesOf(ChordClasses(mSong, first), mLow, mHigh), motifStart);
        // The second bar of the group, which is where a replaced ending begins when the group has
        // two bars.
        const int freeFrom = (startBar + 1) * mBar;
        std::size_t k = 0;
        int lastInterval = 0;
        bool started = false;
        for (TuneNote& n : group)
        {
            if (n.rest)
                continue;
            // Notes are chosen freely in a replaced ending, on a closing note, and when the group
            // has more sounding notes than the motif recorded.
            if ((freeEnd && n.step >= freeFrom) || n.cadence || k >= steps.size())
            {
                n.pitch = ChooseFree(n, previous, lastInterval, phraseBars, mVary);
            }
            else
            {
                // The first sounding note takes the starting pitch itself, so the motif's first
                // entry goes unused. Later ones move from the pitch actually reached, including
                // any shift onto a chord tone, so the shape follows the harmony instead of
                // drifting from it.
                int p = started ? FromDegree(Degree(previous) + steps[k]) : previous;
                // The range spans 17 semitones, more than an octave, so moving by octaves always
                // lands inside it and keeps the note's name.
                while (p > mHigh)
                    p -= kMidiPerOctave;
                while (p < mLow)
                    p += kMidiPerOctave;
                // From 64, a step of -1 in C major gives 62. On a strong place over a C major
                // chord that lies equally far from 60 and 64, and the lower one wins.
                if (Strong(n.step, n.steps))
                    p = NearestOf(
                        PitchesOf(ChordClasses(mSong, ChordAt(mChords, BeatOf(n.step))), mLow, mHigh), p);
                n.pitch = p;
            }
            // Counted for freely chosen notes too, so that the index stays level with the motif's
            // notes; rests are skipped here just as they were when the motif was recorded.
            ++k;
            started = true;
            lastInterval = n.pitch - previous;
            previous = n.pitch;
        }
    }

    static int Sounding(const std::vector<TuneNote>& notes)
    {
        return static_cast<int>(
            std::count_if(notes.begin(), notes.end(), [](const TuneNote& n) { return !n.rest; }));
    }

    static int FirstPitch(const std::vector<TuneNote>& group)
    {
        for (const TuneNote& n : group)
            if (!n.rest)
                return n.pitch;
        // Middle C stands in when the group holds nothing but rests.
        return 60;
    }

    // A pitch as a count of scale steps (the nearest scale note), and back.
    int Degree(int pitch) const
    {
        // Rounding the octave down keeps the rest in 0..11 even below the tonic: -1 is octave -1
        // and class 11. A pitch outside the scale takes its nearest note, the lower on a tie, so
        // its alteration is lost on the way back through FromDegree. The scale must not be empty.
        const int rel = pitch - mSong.tonic;
        const int octave = static_cast<int>(std::floor(rel / 12.0));
        const int pc = rel - octave * 12;
        int best = 0;
        for (int i = 0; i < static_cast<int>(mSong.scale.size()); ++i)
            if (std::abs(mSong.scale[i] - pc) < std::abs(mSong.scale[best] - pc))
                best = i;
        return octave * static_cast<int>(mSong.scale.size()) + best;
    }

    int FromDegree(int degree) const
    {
        // Degree 36 in a seven-note scale is octave 5 and note 1, which is 62 in C major. The
        // division is done in floating point because integer division would round -1 / 7 to 0 and
        // index the scale at -1; rounded down it gives octave -1 and note 6.
        const int n = static_cast<int>(mSong.scale.size());
        const int octave = static_cast<int>(std::floor(static_cast<double>(degree) / n));
        return mSong.tonic + octave * 12 + mSong.scale[degree - octave * n];
    }

    const Song& mSong;
    const std::vector<PlacedChord>& mChords;
    int mBars;
    Style mStyle;
    double mDensity;
    int mCenter, mLow, mHigh;
    // Two streams, so that sections can share a motif and still vary on their own. An extra draw
    // from either shifts everything drawn from it afterwards.
    Random& mMotif;
    Random& mVary;
    int mBar;
};

// ---- the accompaniment ----

// The chord's notes placed near a centre, in the inversion that moves least from the last.
std::vector<int> Voice(const Song& song, const ChordSymbol& chord, int center, const std::vector<int>& last)
{
    const std::vector<int> classes = ChordClasses(song, chord);
    std::vector<int> best;
    double bestCost = 1e9;
    // Each inversion starts from another of the chord's notes and stacks the rest upward from the
    // first match at or above center - 7. Starting there each time keeps a long run of chords from
    // wandering up or down.
    for (std::size_t inv = 0; inv < classes.size(); ++inv)
    {
        std::vector<int> v;
        int p = center - 7;
        for (std::size_t k = 0; k < classes.size(); ++k)
        {
            const int pc = classes[(inv + k) % classes.size()];
            while (Mod12(p) != pc)
                ++p;
            v.push_back(p);
            ++p;
        }
        double cost = 0.0;
        // Against a last chord of the same size, the cost is the total movement in semitones.
        // After 64, 67, 72 an F major chord around 66 can be 65, 69, 72 for 3, or 60, 65, 69 for
        // 9, or 69, 72, 77 for 15, so the first wins.
        if (last.size() == v.size())
            for (std::size_t k = 0; k < v.size(); ++k)
                cost += std::abs(v[k] - last[k]);
        else
        {
            // With no last chord, or one of another size, the average pitch should lie near the
            // centre. A C major chord around 66 becomes 64, 67, 72, whose mean is about 1.7 away,
            // in preference to 60, 64, 67, about 2.3 away.
            double mean = 0.0;
            for (int x : v)
                mean += x;
            cost = std::fabs(mean / v.size() - center) * 3.0;
        }
        if (cost < bestCost)
        {
            bestCost = cost;
            best = v;
        }
    }
    return best;
}

void AddNote(std::vector<Note>& out, double beat, double beats, int pitch, double velocity)
{
    out.push_back({beat, beats, pitch, velocity});
}

bool ChordsPart(const Song& song, const std::vector<PlacedChord>& chords, const std::string& style,
                int octave, std::vector<Note>& out)
{
    const int center = TonicIn(song, octave) + 6;
    const double half = song.stepsPerBeat == 6 ? 1.0 / 3.0 : 0.5; // an eighth, in beats
    std::vector<int> last;
    for (const PlacedChord& c : chords)
    {
        // Skipping a rest leaves the last voicing in place, so the next chord still moves smoothly
        // from the one before the silence.
        if (c.chord.rest)
            continue;
        const std::vector<int> v = Voice(song, c.chord, center, last);
        last = v;
        const double end = c.beat + c.beats;
        // Plays the whole voicing at once, except in a strum, where each string starts 0.018 beats
        // after the last. An upward stroke runs from the highest note down the list and is a
        // quarter softer. The strum style alternates strokes by even and odd beats counted from
        // the section's start.
        auto hit = [&](double at, double beats, double velocity, bool up) {
            for (std::size_t k = 0; k < v.size(); ++k)
            {
                // A strum: the strings sound one after another, down or up.
                const std::size_t i = up ? v.size() - 1 - k : k;
                const double spread = style == "strum" ? 0.018 * k : 0.0;
                AddNote(out, at + spread, beats, v[i], velocity * (up ? 0.75 : 1.0));
            }
        };
        if (style == "block")
            hit(c.beat, c.beats, 0.7, false);
        else if (style == "strum")
            for (double b = c.beat; b < end - 1e-9; b += 1.0)
                hit(b, 0.9, std::fmod(b, 2.0) < 1e-9 ? 0.8 : 0.65, std::fmod(b, 2.0) >= 1.0 - 1e-9);
        else if (style == "offbeat")
        {
            for (double b = c.beat; b < end - 1e-9; b += 1.0)
            {
                if (song.stepsPerBeat == 6)
                {
                    // In compound time the beat has three eighths, and the two after the first are
                    // played: a chord at beat 4 sounds at about 4.33 and 4.67.
                    hit(b + half, half * 0.8, 0.6, false);
                    hit(b + 2 * half, half * 0.8, 0.55, false);
                }
                else
                    hit(b + half, half * 0.9, 0.6, false);
            }
        }
        else if (style == "waltz")
        {
            // The first beat of each bar is left out, so in three-beat time the chord sounds on
            // beats 1, 2, 4 and 5 counted from 0. The waltz bass plays the beats left out.
            for (double b = c.beat; b < end - 1e-9; b += 1.0)
                if (std::fmod(b, song.beatsPerBar) > 1e-9)
                    hit(b, 0.75, 0.55, false);
        }
        else if (style == "arpeggio")
        {
            std::vector<int> up = v;
            up.push_back(v.front() + 12);
            // The way up is followed by the inner notes on the way down: 60, 64, 67 becomes 60,
            // 64, 67, 72, 67, 64. Leaving out both ends keeps the top and bottom from sounding
            // twice when the cycle repeats.
            std::vector<int> cycle = up;
            for (std::size_t k = up.size() - 2; k >= 1; --k)
                cycle.push_back(up[k]);
            std::size_t i = 0;
            // The notes last 1.8 times their spacing, so each rings on into the next. The cycle
            // starts again from the bottom with each chord.
            for (double b = c.beat; b < end - 1e-9; b += half, ++i)
                AddNote(out, b, half * 1.8, cycle[i % cycle.size()], i % 2 == 0 ? 0.7 : 0.55);
        }
        else if (style == "pulse")
            for (double b = c.beat; b < end - 1e-9; b += half)
                hit(b, half * 0.8, std::fmod(b, 1.0) < 1e-9 ? 0.65 : 0.5, false);
        else
            return false;
    }
    return true;
}

bool BassPart(const Song& song, const std::vector<PlacedChord>& chords, const std::string& style, int octave,
              std::vector<Note>& out)
{
    const int center = TonicIn(song, octave) + 3;
    // Finds the root in the twelve pitches from center - 6 upward, that is from 3 semitones below
    // the tonic to 8 above. In C at octave 2 a G is 43, but an A is 33, below the tonic at 36.
    auto rootOf = [&](const ChordSymbol& c) {
        const int pc = Mod12(song.tonic + c.root);
        int p = center - 6;
        while (Mod12(p) != pc)
            ++p;
        return p;
    };
    for (std::size_t i = 0; i < chords.size(); ++i)
    {
        const PlacedChord& c = chords[i];
        if (c.chord.rest)
            continue;
        const int root = rootOf(c.chord);
        // The third interval serves as the fifth, or the last one in a smaller chord. An altered
        // fifth is thus followed as written. The chord must have at least one interval, or the
        // size less one would wrap around.
        const int fifth = root + c.chord.intervals[std::min<std::size_t>(2, c.chord.intervals.size() - 1)];
        const double end = c.beat + c.beats;
        if (style == "root")
            AddNote(out, c.beat, c.beats * 0.95, root, 0.85);
        else if (style == "rootfifth")
        {
            int k = 0;
            // Roots and fifths alternate once a bar in three, twice a bar in four, and on each
            // beat otherwise. The alternation restarts with each chord, so even a short chord
            // sounds its root first.
            const double step = song.beatsPerBar == 3 ? 3.0 : song.beatsPerBar == 4 ? 2.0 : 1.0;
            for (double b = c.beat; b < end - 1e-9; b += step, ++k)
                AddNote(out, b, std::min(step, 1.0) * 0.9, k % 2 == 0 ? root : fifth - 12,
                        0.85); // the fifth below
        }
        else if (style == "walking")
        {
            // At the end of the section, or before a rest, the line leads back to its own chord,
            // as there is no next root to aim for.
            const ChordSymbol next =
                i + 1 < chords.size() && !chords[i + 1].chord.rest ? chords[i + 1].chord : c.chord;
            const int nextRoot = rootOf(next);
            // For a triad these are the root, third, fifth and octave in rising order, and the
            // beat number picks one. Longer chords stay on the top note once the list runs out.
            const std::vector<int> tones = PitchesOf(ChordClasses(song, c.chord), root, root + 12);
            int k = 0;
            for (double b = c.beat; b < end - 1e-9; b += 1.0, ++k)
            {
                int p = root;
                // The last beat approaches the next root from a semitone below when it lies
                // higher, otherwise from a tone above. Four beats of C at 36 going to F at 41 are
                // 36, 40, 43, 40. A chord of one beat keeps its root.
                if (b + 1.0 >= end - 1e-9 && k > 0)
                    p = nextRoot + (nextRoot > root ? -1 : 2); // lean into the next chord
                else if (k > 0)
                    p = tones[std::min<std::size_t>(tones.size() - 1, static_cast<std::size_t>(k))];
                AddNote(out, b, 0.9, p, k == 0 ? 0.9 : 0.75);
            }
        }
        else if (style == "pulse")
        {
            const double half = song.stepsPerBeat == 6 ? 1.0 / 3.0 : 0.5;
            for (double b = c.beat; b < end - 1e-9; b += half)
                AddNote(out, b, half * 0.8, root, std::fmod(b, 1.0) < 1e-9 ? 0.85 : 0.65);
        }
        else if (style == "waltz")
        {
            // The bar's place in the section decides the note: in three-beat time beats 0 and 6
            // take the root and beat 3 the fifth below.
            for (double b = c.beat; b < end - 1e-9; b += song.beatsPerBar)
                AddNote(out, b, 0.95, std::fmod(b, 2.0 * song.beatsPerBar) < 1e-9 ? root : fifth - 12, 0.85);
        }
        else
            return false;
    }
    return true;
}

void CounterPart(const Song& song, const std::vector<PlacedChord>& chords, int octave, std::vector<Note>& out)
{
    int previous = TonicIn(song, octave) + 4;
    for (const PlacedChord& c : chords)
    {
        if (c.chord.rest)
            continue;
        // The chord's colour notes: its third, and its seventh when it has one.
        std::vector<int> classes = {Mod12(song.tonic + c.chord.root + c.chord.intervals[1])};
        if (c.chord.intervals.size() > 3)
            classes.push_back(Mod12(song.tonic + c.chord.root + c.chord.intervals[3]));
        // The last interval is the fifth in a triad. In a seventh chord it repeats the seventh,
        // which does no harm because PitchesOf only asks whether a class is in the list.
        classes.push_back(Mod12(song.tonic + c.chord.root + c.chord.intervals.back()));
        // The window holds 15 pitches, more than an octave, so it contains at least one pitch of
        // each class and is never empty. From 64, an F major chord offers 57, 60 and 69, and the
        // line moves to 60.
        const std::vector<int> options = PitchesOf(classes, previous - 7, previous + 7);
        const int p = NearestOf(options, previous);
        AddNote(out, c.beat, c.beats * 0.98, p, 0.6);
        previous = p;
    }
}

bool DrumOf(char letter, Drum& drum)
{
    // Case is folded away here because DrumBar reads it as the accent. The cast to unsigned char
    // is needed because the C character functions are undefined for negative values. An unknown
    // letter leaves the drum unset.
    switch (static_cast<char>(std::tolower(static_cast<unsigned char>(letter))))
    {
    case 'k':
        drum = Drum::Kick;
        return true;
    case 's':
        drum = Drum::Snare;
        return true;
    case 'h':
        drum = Drum::Hat;
        return true;
    case 'o':
        drum = Drum::OpenHat;
        return true;
    case 'c':
        drum = Drum::Clap;
        return true;
    case 'r':
        drum = Drum::Shaker;
        return true;
    case 'b':
        drum = Drum::Block;
        return true;
    case 't':
        drum = Drum::Tom;
        return true;
    case 'm':
        drum = Drum::Tambourine;
        return true;
    default:
        return false;
    }
}

bool DrumBar(const Song& song, const std::string& pattern, double barStart, std::vector<Note>& out,
             std::string& error)
{
    // The pattern's length sets its grid. In four beats, K.h.S.h. has eight places of half a beat:
    // an accented kick on beat 0, hats on 1 and 3, and an accented snare on 2.
    const double each = static_cast<double>(song.beatsPerBar) / static_cast<double>(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i)
    {
        const char c = pattern[i];
        if (c == '.')
            continue;
        Drum d;
        if (!DrumOf(c, d))
        {
            error = "the drum pattern " + pattern + " has the letter " + std::string(1, c);
            return false;
        }
        const bool accent = std::isupper(static_cast<unsigned char>(c)) != 0;
        // The pitch field carries the number of the drum here, so a reader of these notes has to
        // know the part's role.
        AddNote(out, barStart + each * static_cast<double>(i), each, static_cast<int>(d), accent ? 1.0 : 0.7);
    }
    return true;
}

} // namespace

// Lays the form out in time, then composes each part section by section. The results point into
// the song's parts, so the song must outlive them and its list of parts must not change size. On
// failure the parts finished so far remain in the output, so a caller should use it only after
// true.
bool Compose(Song& song, std::vector<PartNotes>& parts, std::string& error)
{
    // Where each section of the form starts.
    std::vector<std::pair<const Section*, double>> placed;
    double at = 0.0;
    for (const std::string& name : song.form)
    {
        // The names in the form must already be known to belong to described sections, as the
        // pointer is used at once.
        const Section* s = song.FindSection(name);
        placed.emplace_back(s, at);
        at += static_cast<double>(s->bars.size()) * song.beatsPerBar;
    }
    parts.clear();
    for (std::size_t index = 0; index < song.parts.size(); ++index)
    {
        Part& part = song.parts[index];
        Sound::Params& o = part.options;
        const std::vector<std::string> only = [&] {
            std::vector<std::string> names;
            const std::string list = o.Word("sections", "");
            std::size_t start = 0;
            while (!list.empty() && start <= list.size())
            {
                // The list is split at its commas without trimming, so a space stays part of a
                // name and a trailing comma adds an empty one. An empty list gives no names, which
                // means the part plays everywhere.
                const std::size_t comma = list.find(',', start);
                names.push_back(
                    list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                if (comma == std::string::npos)
                    break;
                start = comma + 1;
            }
            return names;
        }();
        for (const std::string& name : only)
            if (song.FindSection(name) == nullptr)
            {
                error = "a " + part.role + " part plays in section " + name + ", which is not described";
                return false;
            }
        PartNotes result;
        result.part = &part;
        const std::string style = o.Word("style", part.role == "chords" ? "block"
                                                  : part.role == "bass" ? "root"
                                                                        : "lyrical");
        const int octave = o.Int("octave", part.role == "bass" ? 2 : part.role == "melody" ? 5 : 4);
        const double density = o.Num("density", 0.5);
        const int partSeed = o.Int("seed", 0);
        const std::string pattern = o.Word("pattern", "");
        // Without a fill of its own, the last bar of a section plays the ordinary pattern.
        const std::string fill = o.Word("fill", pattern);
        // A section's notes are composed once and placed at every repeat.
        std::map<std::string, std::vector<Note>> composed;
        for (const auto& [section, start] : placed)
        {
            if (!only.empty() && std::find(only.begin(), only.end(), section->name) == only.end())
                continue;
            const std::vector<PlacedChord> chords = SectionChords(*section, song.beatsPerBar);
            auto found = composed.find(section->name);
            if (found == composed.end())
            {
                std::vector<Note> notes;
                if (part.role == "melody")
                {
                    Style s;
                    if (!StyleOf(style, s))
                    {
                        error = "a melody has no style " + style;
                        return false;
                    }
                    // The motif stream is seeded by the section named in motifOf and the other by
                    // the section's own name, so two sections can share an opening idea and still
                    // answer it differently. The part's seed shifts both, which sets apart two
                    // melodies in one song.
                    Random motif(song.seed * 7919u + Synth::Seed(section->motifOf) +
                                 static_cast<unsigned>(partSeed));
                    Random vary(song.seed * 104729u + Synth::Seed(section->name) +
                                static_cast<unsigned>(partSeed));
                    TuneWriter writer(song, chords, static_cast<int>(section->bars.size()), s, density,
                                      TonicIn(song, octave), motif, vary);
                    const double stepBeats = 1.0 / song.stepsPerBeat;
                    // The share of its written length that a note sounds. The gap separates it
                    // from the next one: slight in the singing styles, widest in a fanfare.
                    const double legato = s == Lament || s == Lyrical ? 0.97
                                          : s == FanfareStyle         ? 0.75
                                                                      : 0.85;
                    // The tune is complete before the first loudness is drawn from the same
                    // stream, so a change in how many draws the writer makes also alters the
                    // loudness of the notes.
                    for (const TuneNote& n : writer.Write())
                        if (!n.rest)
                        {
                            const bool onBeat = n.step % song.stepsPerBeat == 0;
                            AddNote(notes, n.step * stepBeats, n.steps * stepBeats * legato, n.pitch,
                                    (onBeat ? 0.9 : 0.75) * (vary.Range(0.93, 1.0)));
                        }
                }
                else if (part.role == "chords")
                {
                    if (!ChordsPart(song, chords, style, octave, notes))
                    {
                        error = "chords have no style " + style;
                        return false;
                    }
                }
                else if (part.role == "bass")
                {
                    if (!BassPart(song, chords, style, octave, notes))
                    {
                        error = "a bass has no style " + style;
                        return false;
                    }
                }
                else if (part.role == "counter")
                    CounterPart(song, chords, octave, notes);
                else if (part.role == "drums")
                {
                    if (pattern.empty())
                    {
                        error = "drums need a pattern";
                        return false;
                    }
                    // The last bar of the section takes the fill, so a section of one bar plays
                    // nothing but the fill.
                    for (std::size_t b = 0; b < section->bars.size(); ++b)
                        if (!DrumBar(song, b + 1 == section->bars.size() ? fill : pattern,
                                     static_cast<double>(b) * song.beatsPerBar, notes, error))
                            return false;
                }
                else
                {
                    error = "no part has the role " + part.role;
                    return false;
                }
                found = composed.emplace(section->name, std::move(notes)).first;
            }
            // Each note is copied because the stored ones stay relative to the section. A note at
            // beat 1.5 in a section placed at 0 and 32 sounds at 1.5 and 33.5; shifting the stored
            // note would add the starts together.
            for (Note n : found->second)
            {
                n.beat += start;
                result.notes.push_back(n);
            }
        }
        parts.push_back(std::move(result));
    }
    return true;
}

} // namespace Music
