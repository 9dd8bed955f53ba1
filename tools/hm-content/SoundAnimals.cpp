// The voices of the animals. Most are one source-and-filter voice: a saw-like pulse at the
// pitch contour (with vibrato, tremolo and roughness) through three formant filters that shape
// the vowel ("mmm-ooo", "baa", a goose's nasal honk). Each animal's family sets its own defaults
// for that voice; the description may change any of them. Chicks and owls whistle instead,
// crickets chirp, and beaks and teeth peck and munch.
#include "tools/hm-content/SoundFamilies.h"

#include <algorithm>
#include <cmath>

namespace Sound
{

using Synth::Buffer;
using Synth::Contour;
using Synth::kPi;
using Synth::kRate;
using Synth::Random;

namespace
{

// Each animal fills this by position, with no field names, so adding or moving a field silently
// shifts the values after it in the presets below.
struct VoicePreset
{
    // In Hz, spread over one syllable and replayed by the next.
    Contour pitch;
    // Seconds of one syllable, not of the whole call.
    double length;
    double attack, release;
    double vibratoRate, vibratoDepth; // Hz, semitones
    double tremoloRate, tremoloDepth; // Hz, 0..1
    // Centre frequencies in Hz of the three formants, moving over the syllable as the pitch does.
    Contour f1, f2, f3;
    double q;
    double bright; // 0 a dull, closed source .. 1 a bright one
    double breath; // noise in the source
    double rasp;   // roughness: pitch jitter and period doubling
    int syllables;
    // Silence in seconds from the end of one syllable to the start of the next, so it has no
    // effect on a call of one syllable.
    double gap;
    double step; // each syllable's pitch relative to the one before
};

// Reads its parameters first, with the preset as fallback, then lays the syllables one after
// another into a single buffer. A new parameter must be read through p here, because
// Params::Problems reports any key that was given but not read as unknown.
Buffer Voice(Params& p, bool loop, Random& random, const VoicePreset& d)
{
    const Contour pitch = p.Curve("pitch", d.pitch);
    const double length = p.Num("length", d.length);
    const double attack = p.Num("attack", d.attack);
    const double release = p.Num("release", d.release);
    const double vibratoRate = p.Num("vibrato", d.vibratoRate);
    const double vibratoDepth = p.Num("vibratodepth", d.vibratoDepth);
    const double tremoloRate = p.Num("tremolo", d.tremoloRate);
    const double tremoloDepth = p.Num("tremolodepth", d.tremoloDepth);
    const Contour f1 = p.Curve("f1", d.f1), f2 = p.Curve("f2", d.f2), f3 = p.Curve("f3", d.f3);
    const double q = p.Num("q", d.q);
    const double bright = std::clamp(p.Num("bright", d.bright), 0.0, 1.0);
    const double breath = p.Num("breath", d.breath);
    const double rasp = p.Num("rasp", d.rasp);
    // A count of zero or less still gives one syllable.
    const int syllables = std::max(1, p.Int("syllables", d.syllables));
    // The gaps are used in turn and start over when they run out: "gap=0.1,0.3" with four
    // syllables pauses 0.1, 0.3 and 0.1 seconds. List falls back to the preset's gap rather than
    // return an empty list, so the modulo below has something to divide by.
    const std::vector<double> gaps = p.List("gap", {d.gap});
    const double step = p.Num("step", d.step);
    // The last syllable may be longer and higher: a hen's "buk buk buk ba-GAWK".
    const double accent = p.Num("accent", 1.0);
    // Multiplies the last syllable's pitch on top of what "step" has already done to it.
    const double accentPitch = p.Num("accentpitch", 1.0);

    // The sum has to follow the same rule as the advance of start below, with no gap after the
    // last syllable. The cluck's defaults give 4 * 0.07 + 3 * 0.09 = 0.55 seconds.
    double total = 0.0;
    for (int s = 0; s < syllables; ++s)
        total +=
            length * (s + 1 == syllables ? accent : 1.0) + (s + 1 < syllables ? gaps[s % gaps.size()] : 0.0);
    // An explicit "total" replaces the sum; on a loop a longer one leaves a rest before the sound
    // repeats.
    Buffer out = LayerBuffer(p.Num("total", total), 0.05, loop);

    // The formants move slowly, so their filters are retuned once in 32 samples instead of at each
    // one.
    constexpr int kControlStep = 32;
    double start = 0.0, factor = 1.0;
    for (int s = 0; s < syllables; ++s)
    {
        const bool last = s + 1 == syllables;
        const double len = length * (last ? accent : 1.0);
        const double pf = factor * (last ? accentPitch : 1.0);
        // Declared inside the loop so that each syllable starts with its filters at rest.
        Synth::Biquad b1, b2, b3;
        Synth::OnePole tilt, wander;
        // Smooths noise into a slow drift of the pitch. Little of the noise's level is left after
        // that, hence the factor of 6 where it is used.
        wander.LowPass(30.0);
        // The pulse starts at a random point of its period; half flips between 0 and 1 from one
        // period to the next.
        double phase = random.Uniform(), half = 0.0;
        const std::int64_t n = Frames(len);
        const std::int64_t at = Frames(start);
        for (std::int64_t i = 0; i < n; ++i)
        {
            // u is the fraction of this syllable, so a longer accented syllable stretches its
            // contours instead of running off their end. A length of zero gives no frames, and the
            // division is not reached.
            const double t = static_cast<double>(i) / kRate;
            const double u = t / len;
            if (i % kControlStep == 0)
            {
                b1.BandPass(f1.At(u), q);
                b2.BandPass(f2.At(u), q);
                b3.BandPass(f3.At(u), q * 1.2);
            }
            // In semitones: the vibrato, then roughness as a slow drift plus a small jitter from
            // sample to sample.
            const double semis = vibratoDepth * Synth::Sine(vibratoRate * t) +
                                 rasp * (wander.Run(random.Signed()) * 6.0 + random.Signed() * 0.08);
            // Twelve semitones double the frequency. The bleat's depth of 0.5 lifts 330 Hz to
            // about 339.7 Hz at the top of its vibrato.
            const double f0 = pitch.At(u) * pf * std::pow(2.0, semis / 12.0);
            // The phase is summed step by step rather than computed from t, so a change of pitch
            // bends the wave without a jump. One subtraction is enough to wrap it as long as f0
            // stays below the sample rate.
            const double dt = f0 / kRate;
            phase += dt;
            if (phase >= 1.0)
            {
                phase -= 1.0;
                half = half > 0.5 ? 0.0 : 1.0;
            }
            // The cutoff follows the pitch, so a voice keeps its colour as it rises and falls: 1.5
            // times f0 at bright 0, 25.5 times at 1, and 9.9 times for the moo's 0.35.
            tilt.LowPass(f0 * (1.5 + 24.0 * bright));
            double src = tilt.Run(Synth::Saw(phase, dt));
            src *= 1.0 - rasp * 0.45 * half; // every second period weaker: a rough, croaking voice
            // Added after the tilt filter, so a dull voice does not dull its breath, but before
            // the formants, which shape both.
            src += random.Signed() * breath;
            // The formants run side by side on the same source, the higher ones weaker. The small
            // share of bare source keeps something of what lies between them.
            const double formants = b1.Run(src) + 0.7 * b2.Run(src) + 0.4 * b3.Run(src) + 0.04 * src;
            // Swings between 1 and 1 - tremoloDepth, starting at 1. A rate of zero holds it at 1,
            // which is how presets without tremolo leave the level alone.
            const double trem = 1.0 - tremoloDepth * 0.5 * (1.0 - std::cos(2.0 * kPi * tremoloRate * t));
            out.Add(at + i, formants * AttackRelease(t, len, attack, release) * trem);
        }
        start += len + (last ? 0.0 : gaps[s % gaps.size()]);
        // Compounds: the cluck's 0.97 gives factors of 1, 0.97, 0.941 and 0.913.
        factor *= step;
    }
    return out;
}

// The lower two formants rise and fall back over one long syllable, opening the vowel and closing
// it again.
Buffer Moo(Params& p, bool loop, Random& r)
{
    return Voice(p, loop, r,
                 {{{105, 128, 122, 92}},
                  1.5,
                  0.18,
                  0.45,
                  4.5,
                  0.12,
                  0,
                  0,
                  {{260, 520, 480, 300}},
                  {{620, 950, 900, 640}},
                  {{2300}},
                  5,
                  0.35,
                  0.04,
                  0.12,
                  1,
                  0.2,
                  1.0});
}

// Vibrato and tremolo share a rate of 7 Hz, so pitch and level quiver together; the level dips to
// 0.35 about six times in 0.85 seconds.
Buffer Bleat(Params& p, bool loop, Random& r)
{
    return Voice(p, loop, r,
                 {{{330, 345, 300}},
                  0.85,
                  0.03,
                  0.2,
                  7,
                  0.5,
                  7,
                  0.65,
                  {{620, 780, 650}},
                  {{1750, 1550}},
                  {{2700}},
                  6,
                  0.6,
                  0.05,
                  0.1,
                  1,
                  0.15,
                  1.0});
}

Buffer Cluck(Params& p, bool loop, Random& r)
{
    return Voice(p, loop, r,
                 {{{380, 300}},
                  0.07,
                  0.005,
                  0.03,
                  0,
                  0,
                  0,
                  0,
                  {{700}},
                  {{1600}},
                  {{2900}},
                  4,
                  0.8,
                  0.15,
                  0.35,
                  4,
                  0.09,
                  0.97});
}

// Narrow filters on the brightest source give the nasal tone. The second honk is lower by 0.94,
// its 470 Hz becoming about 442.
Buffer Honk(Params& p, bool loop, Random& r)
{
    return Voice(p, loop, r,
                 {{{430, 470, 400}},
                  0.28,
                  0.02,
                  0.08,
                  0,
                  0,
                  0,
                  0,
                  {{850, 950, 800}},
                  {{1900}},
                  {{3000}},
                  7,
                  1.0,
                  0.08,
                  0.2,
                  2,
                  0.11,
                  0.94});
}

// One syllable, not many: the 17 Hz tremolo, dipping to 0.1, chops it into about fifteen gobbles,
// so "length" sets their number.
Buffer Gobble(Params& p, bool loop, Random& r)
{
    return Voice(p, loop, r,
                 {{{620, 470}},
                  0.9,
                  0.02,
                  0.15,
                  17,
                  1.5,
                  17,
                  0.9,
                  {{750}},
                  {{1800}},
                  {{3000}},
                  5,
                  0.8,
                  0.05,
                  0.2,
                  1,
                  0.1,
                  1.0});
}

Buffer Oink(Params& p, bool loop, Random& r)
{
    return Voice(p, loop, r,
                 {{{170, 240, 140}},
                  0.22,
                  0.01,
                  0.06,
                  0,
                  0,
                  0,
                  0,
                  {{420, 520, 400}},
                  {{1150}},
                  {{2400}},
                  5,
                  0.55,
                  0.3,
                  0.55,
                  2,
                  0.07,
                  0.9});
}

// The heavy rasp makes every second period 1 - 0.8 * 0.45 = 0.64 as strong, which with the breath
// gives the hoarse tone.
Buffer Caw(Params& p, bool loop, Random& r)
{
    return Voice(p, loop, r,
                 {{{470, 560, 430}},
                  0.3,
                  0.01,
                  0.08,
                  0,
                  0,
                  0,
                  0,
                  {{1150}},
                  {{1750}},
                  {{2900}},
                  4,
                  1.0,
                  0.35,
                  0.8,
                  2,
                  0.16,
                  0.96});
}

// A tremolo depth of 1 takes the level down to silence 26 times a second, breaking each croak into
// separate clicks.
Buffer Croak(Params& p, bool loop, Random& r)
{
    return Voice(p, loop, r,
                 {{{130, 110}},
                  0.3,
                  0.01,
                  0.08,
                  0,
                  0,
                  26,
                  1.0,
                  {{480}},
                  {{1200}},
                  {{2500}},
                  6,
                  0.7,
                  0.1,
                  0.3,
                  2,
                  0.15,
                  1.0});
}

// A whistled call: a sine (with a little of its octave) along the pitch contour, in syllables.
struct WhistlePreset
{
    // In Hz over one syllable. The presets fill this struct by position too.
    Contour pitch;
    double length, attack, release, harmonic, breath, vibratoRate, vibratoDepth;
    int syllables;
    double gap, step;
};

// Works through its syllables as Voice does, but has no accent and no formants.
Buffer Whistle(Params& p, bool loop, Random& random, const WhistlePreset& d)
{
    const Contour pitch = p.Curve("pitch", d.pitch);
    const double length = p.Num("length", d.length);
    const double attack = p.Num("attack", d.attack);
    const double release = p.Num("release", d.release);
    const double harmonic = p.Num("harmonic", d.harmonic);
    const double breath = p.Num("breath", d.breath);
    const double vibratoRate = p.Num("vibrato", d.vibratoRate);
    const double vibratoDepth = p.Num("vibratodepth", d.vibratoDepth);
    const int syllables = std::max(1, p.Int("syllables", d.syllables));
    const std::vector<double> gaps = p.List("gap", {d.gap});
    const double step = p.Num("step", d.step);
    double total = 0.0;
    for (int s = 0; s < syllables; ++s)
        total += length + (s + 1 < syllables ? gaps[s % gaps.size()] : 0.0);
    Buffer out = LayerBuffer(p.Num("total", total), 0.03, loop);
    Synth::Biquad air;
    // The breath is a band of noise fixed at the middle of the contour; it follows neither the
    // glide nor "step".
    air.BandPass(pitch.At(0.5), 3.0);
    double start = 0.0, factor = 1.0;
    for (int s = 0; s < syllables; ++s)
    {
        // Each syllable starts on the sine's zero crossing.
        double phase = 0.0;
        const std::int64_t n = Frames(length), at = Frames(start);
        for (std::int64_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / kRate;
            const double f = pitch.At(t / length) * factor *
                             std::pow(2.0, vibratoDepth * Synth::Sine(vibratoRate * t) / 12.0);
            // Counted in cycles, so doubling it gives an octave that stays locked to the note.
            phase += f / kRate;
            const double v =
                Synth::Sine(phase) + harmonic * Synth::Sine(2.0 * phase) + air.Run(random.Signed()) * breath;
            out.Add(at + i, v * AttackRelease(t, length, attack, release));
        }
        start += length + (s + 1 < syllables ? gaps[s % gaps.size()] : 0.0);
        factor *= step;
    }
    return out;
}

Buffer Peep(Params& p, bool loop, Random& r)
{
    return Whistle(p, loop, r, {{{4300, 3400}}, 0.1, 0.008, 0.04, 0.12, 0.02, 0, 0, 1, 0.08, 1.0});
}

// Three hoots with two rests last 3 * 0.42 + 2 * 0.35 = 1.96 seconds, each a little lower than the
// one before.
Buffer Hoot(Params& p, bool loop, Random& r)
{
    return Whistle(p, loop, r, {{{370, 400, 340}}, 0.42, 0.07, 0.22, 0.05, 0.25, 5, 0.1, 3, 0.35, 0.98});
}

// Crickets: "voices" insects, each chirping "rate" times a second with "pulses" quick pulses of
// a high sine per chirp, at pitches a little apart.
Buffer Crickets(Params& p, bool loop, Random& random)
{
    const double length = p.Num("length", 2.5);
    const double rate = p.Num("rate", 2.2);
    const int pulses = p.Int("pulses", 3);
    const double pitch = p.Num("pitch", 4600);
    const int voices = p.Int("voices", 2);
    // In seconds. The gap runs from the start of one pulse to the start of the next, leaving 0.014
    // of silence between them.
    constexpr double kPulse = 0.018, kPulseGap = 0.032;
    Buffer out = LayerBuffer(length, 0.05, loop);
    for (int v = 0; v < voices; ++v)
    {
        // Each further insect is higher and faster, so they drift against one another: with the
        // defaults the second sings at 4922 Hz and 2.486 chirps a second.
        const double f = pitch * (1.0 + 0.07 * v);
        const double r = rate * (1.0 + 0.13 * v);
        // A whole number of chirps is spread evenly over the length, so on a loop the pause across
        // the seam equals the others. By default 2.5 * 2.2 = 5.5 becomes 5 chirps, 0.5 seconds
        // apart.
        const int chirps = std::max(1, static_cast<int>(length * r));
        // Shifts this insect's whole row of chirps, so that the insects do not start together.
        const double offset = random.Uniform() / r;
        for (int c = 0; c < chirps; ++c)
        {
            const double t0 = offset + static_cast<double>(c) * length / chirps;
            for (int k = 0; k < pulses; ++k)
            {
                const std::int64_t at = Frames(t0 + k * kPulseGap);
                const std::int64_t n = Frames(kPulse);
                // The insects after the first are quieter, and the last pulse of a chirp is
                // softer.
                const double level = (v == 0 ? 1.0 : 0.6) * (k + 1 == pulses ? 0.8 : 1.0);
                for (std::int64_t i = 0; i < n; ++i)
                    out.Add(at + i, Synth::Sine(f * i / kRate) * std::sin(kPi * i / n) * level);
            }
        }
    }
    return out;
}

// Teeth on something crisp: bites of crackling noise, "count" of them "rate" a second.
Buffer Munch(Params& p, bool loop, Random& random)
{
    const int count = p.Int("count", 3);
    const double rate = p.Num("rate", 3.5);
    const double bite = p.Num("bite", 0.13);
    const double pitch = p.Num("pitch", 2400);
    // From the first bite to the end of the last: 2 / 3.5 + 0.13, about 0.7 seconds. Giving
    // "length" changes the buffer but not the number of bites.
    const double length = p.Num("length", (count - 1) / rate + bite);
    Buffer out = LayerBuffer(length, 0.05, loop);
    for (int b = 0; b < count; ++b)
    {
        // New filters for each bite, the upper one tuned up to 15% off, so that no bite is a copy
        // of the last.
        Synth::Biquad high, low;
        high.BandPass(pitch * random.Range(0.85, 1.15), 1.2);
        low.BandPass(pitch * 0.35, 2.0);
        const std::int64_t at = Frames(b / rate);
        const std::int64_t n = Frames(bite);
        for (std::int64_t i = 0; i < n; ++i)
        {
            const double u = static_cast<double>(i) / n;
            // Sparse crackles: a small chance of a sharp grain in every sample.
            const double grain = random.Chance(0.12) ? random.Signed() * 3.0 : 0.0;
            // The square root moves the peak to a quarter of the bite, where sqrt(0.25) = 0.5 and
            // the sine is 1: a quick snap, then a slower crumbling.
            const double env = std::pow(std::sin(kPi * std::sqrt(u)), 2.0);
            out.Add(at + i, (high.Run(grain) + 0.8 * low.Run(grain)) * env);
        }
    }
    return out;
}

// A beak tapping the ground: short high knocks at loose intervals, "rate" a second.
Buffer Peck(Params& p, bool loop, Random& random)
{
    const double length = p.Num("length", 1.2);
    const double rate = p.Num("rate", 6.0);
    const double pitch = p.Num("pitch", 1300);
    Buffer out = LayerBuffer(length, 0.05, loop);
    // Rounded and at least one: 1.2 * 6 = 7.2 gives 7 pecks.
    const int pecks = std::max(1, static_cast<int>(std::lround(length * rate)));
    const Partials beak{{1.0, 2.3, 3.7}, {0.018, 0.01, 0.006}, {1.0, 0.4, 0.2}};
    for (int i = 0; i < pecks; ++i)
    {
        // Pecks come in little runs: some close together, then a pause.
        const double t = (i + (i % 3 == 2 ? 0.35 : 0.0) + random.Range(-0.12, 0.12)) * length / pecks;
        const double level = random.Range(0.5, 1.0);
        // The jitter can put the first peck before the start of the buffer, so its time is held at
        // zero.
        Strike(out, Frames(std::max(0.0, t)), pitch * random.Range(0.9, 1.1), beak, level);
        // The contact noise stays at 600 Hz whatever "pitch" says.
        Tap(out, Frames(std::max(0.0, t)), 600, 1.0, 0.006, level * 2.0, random);
    }
    return out;
}

} // namespace

// The names are the first words of descriptions. FindFamily searches the tone families before
// these and the work families after, and takes the first match, so a name should be used once
// across the three lists.
const std::vector<Family>& AnimalFamilies()
{
    static const std::vector<Family> families = {
        {"moo", Moo},           {"bleat", Bleat}, {"cluck", Cluck}, {"honk", Honk}, {"gobble", Gobble},
        {"oink", Oink},         {"caw", Caw},     {"croak", Croak}, {"peep", Peep}, {"hoot", Hoot},
        {"crickets", Crickets}, {"munch", Munch}, {"peck", Peck},
    };
    return families;
}

} // namespace Sound
