// The songs' instruments.
#include "tools/hm-content/Instruments.h"

#include "tools/hm-content/SoundFamilies.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Music
{

namespace
{

using Synth::Buffer;
using Synth::kPi;
using Synth::kRate;
using Synth::Random;

// Synthesises one note or drum hit at a time and adds its samples to a shared buffer from the
// frame given as at, so overlapping sounds mix. PlayNote turns an instrument's name into a number
// through Names and picks a routine: a plucked string, an electric piano, struck partials, a flute
// or a sustained wave. PlayDrum builds its hits from short noises, gliding tones and struck
// partials. Noise and random phases come from the caller's generator, so the order of calls
// affects the samples. Names must pass IsInstrument before PlayNote sees them.
constexpr double kRelease = 0.08; // seconds a held note takes to die away after it is let go

// Maps velocity to gain along a curve: 0.5 gives about 0.35, 1 gives 1, and anything from 1.5 up
// gives about 1.84. The clamp also keeps a negative velocity from reaching pow, which would return
// NaN.
double Level(double velocity)
{
    return std::pow(std::clamp(velocity, 0.0, 1.5), 1.5);
}

// ---- plucked strings (a delay line whose loop loses its highs: Karplus and Strong) ----

struct PluckShape
{
    double ring;   // seconds to die away by 60 dB
    double bright; // the pick: 0 a soft thumb, 1 a hard pick
    double body;   // how much of the fundamental a resonant body adds
    double level;
};

// Fills a delay line with filtered noise, then keeps reading one period back, averaging, damping
// and writing the result in again. Each trip round the loop is one cycle of the tone, and the
// averaging dulls it a little more each time.
void Pluck(const Voicing& n, const PluckShape& shape, Buffer& out, std::int64_t at, Random& random)
{
    const double period = kRate / n.frequency;
    // The spare samples keep the interpolated read and its older neighbour clear of the write
    // position. With a period of 100.3 the line has 105 samples.
    const auto size = static_cast<std::size_t>(std::ceil(period)) + 4;
    std::vector<float> line(size);
    Synth::OnePole pick;
    pick.LowPass(n.frequency * (1.0 + 18.0 * shape.bright));
    for (int lap = 0; lap < 2; ++lap) // the second lap lets the pick filter settle
        for (float& v : line)
            v = static_cast<float>(pick.Run(random.Signed()));
    const double delay = period - 0.5; // the averaging in the loop delays half a sample
    // The loop runs frequency times per second, so this factor per lap multiplies up to 0.001, or
    // 60 dB down, after ring seconds. At 100 Hz and a ring of 2.2 s that is 220 laps at about
    // 0.969; letGo does the same in 8 laps at about 0.42.
    const double keep = std::pow(0.001, 1.0 / (shape.ring * n.frequency));
    const double letGo = std::pow(0.001, 1.0 / (kRelease * n.frequency));
    const std::int64_t held = Sound::Frames(n.seconds);
    const std::int64_t total = held + Sound::Frames(kRelease * 1.5);
    const double gain = Level(n.velocity) * shape.level;
    std::size_t w = 0;
    double quiet = 0.0;
    double bodyPhase = 0.0;
    for (std::int64_t i = 0; i < total; ++i)
    {
        // For a period of 100.3 and w at 0, r is -99.8 and wraps to 5.2. Then a is read at 5.2 and
        // b at 4.2; their mean lies at 4.7, exactly 100.3 samples behind the write position.
        double r = static_cast<double>(w) - delay;
        while (r < 0)
            r += static_cast<double>(size);
        const auto i0 = static_cast<std::size_t>(r);
        const double frac = r - static_cast<double>(i0);
        const std::size_t i1 = (i0 + 1) % size, im = (i0 + size - 1) % size;
        const double a = line[i0] + (line[i1] - line[i0]) * frac;
        const double b = line[im] + (line[i0] - line[im]) * frac;
        const double y = 0.5 * (a + b) * (i < held ? keep : letGo);
        line[w] = static_cast<float>(y);
        w = w + 1 == size ? 0 : w + 1;
        const double t = static_cast<double>(i) / kRate;
        bodyPhase += n.frequency / kRate;
        const double thump = shape.body * Synth::Sine(bodyPhase) * std::exp(-t / (shape.ring * 0.3));
        out.Add(at + i, (y + thump) * gain);
        // A slowly falling peak, not the sample itself, decides when the string is silent, since a
        // wave passes through zero in each cycle. The loop can end early only after the note is
        // let go.
        quiet = std::max(quiet * 0.9999, std::fabs(y));
        if (i > held && quiet < 1e-4)
            break;
    }
}

// ---- keys and bells ----

void ElectricPiano(const Voicing& n, const Shading& s, Buffer& out, std::int64_t at)
{
    const double ring = 1.6 * s.decay;
    const std::int64_t held = Sound::Frames(n.seconds);
    const std::int64_t total = std::min(Sound::Frames(ring * 1.5), held + Sound::Frames(kRelease * 2));
    const double gain = Level(n.velocity) * 0.5;
    for (std::int64_t i = 0; i < total; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const double index = (0.6 + 2.2 * s.bright) * std::exp(-t / 0.35) + 0.2;
        // The index is in radians, while Sine takes its phase in cycles, hence the division by two
        // pi below.
        const double mod = index * Synth::Sine(n.frequency * t);
        double env = std::exp(-t / ring) * std::min(1.0, t / 0.003);
        // The 3 ms rise avoids a click at the start. After the release the level also falls in a
        // straight line to zero over twice kRelease.
        if (i > held)
            env *= std::max(0.0, 1.0 - static_cast<double>(i - held) / Sound::Frames(kRelease * 2));
        const double tine = 0.15 * Synth::Sine(n.frequency * 7.0 * t) * std::exp(-t / 0.05);
        out.Add(at + i, (Synth::Sine(n.frequency * t + mod / (2.0 * kPi)) + tine) * env * gain);
    }
}

// The note's held length is not used, so short and long notes of one pitch and velocity are struck
// alike. The mallet's tap sits two octaves above the note, capped at 9000 Hz.
void Struck(const Voicing& n, const Sound::Partials& partials, double mallet, double level, Buffer& out,
            std::int64_t at, Random& random)
{
    Sound::Strike(out, at, n.frequency, partials, Level(n.velocity) * level);
    if (mallet > 0.0)
        Sound::Tap(out, at, std::min(n.frequency * 4.0, 9000.0), 1.5, 0.003, mallet * Level(n.velocity),
                   random);
}

// ---- winds, bows and brass: a held tone with an attack, a release and a vibrato ----

struct Held
{
    double attack;
    // Seconds before the vibrato begins; it then takes 0.2 s to reach its full depth.
    double vibratoDelay;
    double vibratoDepth; // as a fraction of the pitch
    double vibratoRate;
};

// Rises along a quarter sine, holds at 1, then falls in a straight line over kRelease: 0.04 s
// after a release from full level it is at 0.5. A note shorter than its attack goes on rising
// while the release pulls it down. An attack of 0 skips the division.
double HeldEnvelope(double t, double heldSeconds, double attack)
{
    double env = t < attack ? std::sin(0.5 * kPi * t / attack) : 1.0;
    if (t > heldSeconds)
        env *= std::max(0.0, 1.0 - (t - heldSeconds) / kRelease);
    return env;
}

// Returns a factor for the frequency. With the flute's depth of 0.004, a 440 Hz note swings by
// about 1.8 Hz either way once the vibrato is full.
double Vibrato(const Held& h, double t)
{
    const double depth = h.vibratoDepth * std::clamp((t - h.vibratoDelay) / 0.2, 0.0, 1.0);
    return 1.0 + depth * Synth::Sine(h.vibratoRate * t);
}

void Flute(const Voicing& n, const Shading& s, bool whistle, Buffer& out, std::int64_t at, Random& random)
{
    const Held h{whistle ? 0.03 : 0.06, 0.2, whistle ? 0.006 : 0.004, whistle ? 6.0 : 5.0};
    const std::int64_t total = Sound::Frames(n.seconds + kRelease);
    Synth::Biquad breath;
    breath.BandPass(n.frequency * 2.0, 2.5);
    const double gain = Level(n.velocity) * 0.36;
    double phase = 0.0;
    for (std::int64_t i = 0; i < total; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        // A whistled note scoops up into its pitch.
        const double scoop = whistle ? 1.0 - 0.03 * std::exp(-t / 0.02) : 1.0;
        // The phase is summed step by step because the pitch moves; multiplying the changing
        // frequency by t would make the phase jump.
        phase += n.frequency * Vibrato(h, t) * scoop / kRate;
        double v = Synth::Sine(phase);
        if (!whistle)
            v += (0.15 + 0.25 * s.bright) * Synth::Sine(2.0 * phase) + 0.07 * Synth::Sine(3.0 * phase);
        // The breath is noise filtered around the octave above the note, three times as strong at
        // the onset as later on.
        v += breath.Run(random.Signed()) * (whistle ? 0.03 : 0.12) * (0.5 + std::exp(-t / 0.08));
        out.Add(at + i, v * HeldEnvelope(t, n.seconds, h.attack) * gain);
    }
}

// Reeds and bows and brass share one routine: band-limited waves through a tone filter.
enum class Tone
{
    Clarinet,
    Reed,
    Fiddle,
    Strings,
    Horn,
    Tuba,
};

// The switch sets the envelope, the number of waves and their spread, the filter and the level;
// the loop below is common to all tones. cutoff is a multiple of the note's frequency, so the
// timbre follows the pitch up to the 7000 Hz cap.
void Sustained(const Voicing& n, const Shading& s, Tone tone, Buffer& out, std::int64_t at, Random& random)
{
    Held h{0.04, 0.15, 0.004, 5.5};
    int voices = 1;
    double detune = 0.0, width = 0.5, cutoff = 4.0, level = 0.3;
    switch (tone)
    {
    case Tone::Clarinet:
        h = {0.04, 0.25, 0.003, 5.0};
        cutoff = 3.0 + 3.0 * s.bright;
        level = 0.27;
        break;
    case Tone::Reed:
        // With a depth of 0 the vibrato factor stays at 1, so the reed holds a steady pitch.
        h = {0.02, 10.0, 0.0, 0.0};
        voices = 2;
        detune = 0.003;
        width = 0.3;
        cutoff = 5.0 + 6.0 * s.bright;
        level = 0.18;
        break;
    case Tone::Fiddle:
        h = {0.07, 0.15, 0.006, 5.5};
        cutoff = 6.0 + 6.0 * s.bright;
        level = 0.41;
        break;
    case Tone::Strings:
        h = {0.25 * s.decay, 0.3, 0.003, 4.5};
        voices = 3;
        detune = 0.004;
        cutoff = 2.5 + 3.0 * s.bright;
        level = 0.24;
        break;
    case Tone::Horn:
        h = {0.04, 0.3, 0.003, 5.0};
        voices = 2;
        detune = 0.0018;
        cutoff = 2.0 + 5.0 * s.bright;
        level = 0.39;
        break;
    case Tone::Tuba:
        h = {0.05, 10.0, 0.0, 0.0};
        voices = 1;
        cutoff = 2.0 + 2.0 * s.bright;
        level = 0.45;
        break;
    }
    // The same release sets both the length of the loop and the final fade, so the fade reaches
    // zero where the samples end.
    const double release = tone == Tone::Strings ? 0.35 * s.decay : kRelease;
    const std::int64_t total = Sound::Frames(n.seconds + release);
    Synth::Biquad filter, body1, body2;
    filter.LowPass(std::min(n.frequency * cutoff, 7000.0), 0.7);
    body1.BandPass(480, 2.0);
    body2.BandPass(1500, 2.0);
    const double gain = Level(n.velocity) * level;
    // Random starting phases keep the detuned waves from beginning in step. voices must not exceed
    // the three entries here.
    double phase[3] = {random.Uniform(), random.Uniform(), random.Uniform()};
    for (std::int64_t i = 0; i < total; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const double vib = Vibrato(h, t);
        double v = 0.0;
        for (int k = 0; k < voices; ++k)
        {
            // Spreads the waves evenly about the true pitch: three at a detune of 0.004 get
            // factors 0.996, 1 and 1.004, two at 0.003 get 0.9985 and 1.0015, and a single one
            // stays in tune.
            const double f = n.frequency * vib * (1.0 + detune * (k - (voices - 1) * 0.5));
            const double dt = f / kRate;
            phase[k] += dt;
            // Wraps the phase into one cycle, from 0 up to 1, for the wave functions.
            phase[k] -= std::floor(phase[k]);
            v += tone == Tone::Clarinet || tone == Tone::Reed ? Synth::Pulse(phase[k], dt, width)
                                                              : Synth::Saw(phase[k], dt);
        }
        // Over 60 ms the cutoff climbs from 0.6 to 1.4 times its set value: a 200 Hz horn at a
        // bright of 0.4 goes from 480 to 1120 Hz. Resetting the filter every 32 samples is enough
        // for such a slow sweep.
        if (tone == Tone::Horn || tone == Tone::Tuba)
        {
            // Brass brightens as it is blown: the filter opens with the attack.
            if (i % 32 == 0)
                filter.LowPass(std::min(n.frequency * cutoff * (0.6 + 0.8 * std::min(1.0, t / 0.06)), 7000.0),
                               0.8);
        }
        double y = filter.Run(v);
        // The body's two resonances stay at 480 and 1500 Hz whatever the note, as a wooden box's
        // would; the faint noise stands for the bow.
        if (tone == Tone::Fiddle)
            y = 0.5 * y + body1.Run(y) * 0.9 + body2.Run(y) * 0.6 + random.Signed() * 0.01;
        if (tone == Tone::Reed)
            y *= 1.0 + 0.05 * Synth::Sine(4.0 * t); // the bellows
        // Shaped like HeldEnvelope, but with this tone's own release, since the strings fade more
        // slowly.
        double env = t < h.attack ? std::sin(0.5 * kPi * t / h.attack) : 1.0;
        if (t > n.seconds)
            env *= std::max(0.0, 1.0 - (t - n.seconds) / release);
        out.Add(at + i, y * env * gain);
    }
}

// These numbers are the case labels in PlayNote, so the two must change together. "kit" has a
// number to make it a known name, but PlayNote has no case for it.
const std::map<std::string, int>& Names()
{
    static const std::map<std::string, int> names = {
        {"guitar", 0},  {"banjo", 1},    {"harp", 2},  {"bass", 3},    {"keys", 4},      {"celesta", 5},
        {"marimba", 6}, {"glock", 7},    {"flute", 8}, {"whistle", 9}, {"clarinet", 10}, {"reed", 11},
        {"fiddle", 12}, {"strings", 13}, {"horn", 14}, {"tuba", 15},   {"kit", 16},
    };
    return names;
}

} // namespace

bool IsInstrument(const std::string& name)
{
    return Names().count(name) != 0;
}

void PlayNote(const std::string& instrument, const Voicing& n, const Shading& s, Buffer& out, std::int64_t at,
              Random& random)
{
    const double b = s.bright;
    // at throws std::out_of_range for a name that is not in the map.
    switch (Names().at(instrument))
    {
    case 0:
        Pluck(n, {2.2 * s.decay, 0.2 + 0.6 * b, 0.05, 2.5}, out, at, random);
        break;
    case 1:
        // A short ring, a hard pick and a brief tap at the onset give the banjo its snap.
        Pluck(n, {0.7 * s.decay, 0.5 + 0.5 * b, 0.0, 4.0}, out, at, random);
        Sound::Tap(out, at, 3500, 1.5, 0.002, 0.4 * Level(n.velocity), random);
        break;
    case 2:
        Pluck(n, {3.2 * s.decay, 0.05 + 0.4 * b, 0.15, 1.9}, out, at, random);
        break;
    case 3:
        Pluck(n, {1.4 * s.decay, 0.05 + 0.3 * b, 0.3, 1.15}, out, at, random);
        break;
    case 4:
        ElectricPiano(n, s, out, at);
        break;
    case 5:
        // The instrument's decay stretches only the first partial. Brightness raises the second
        // partial's entry in the last list from 0.15 at 0 to 0.45 at 1.
        Struck(n, {{1.0, 2.01, 4.1, 6.3}, {1.1 * s.decay, 0.6, 0.3, 0.2}, {1.0, 0.3 * (0.5 + b), 0.1, 0.05}},
               0.3, 0.85, out, at, random);
        break;
    case 6:
        Struck(n, {{1.0, 3.93, 9.7}, {0.5 * s.decay, 0.12, 0.04}, {1.0, 0.25 * (0.5 + b), 0.06}}, 0.6, 1.25,
               out, at, random);
        break;
    case 7:
        Struck(n, {{1.0, 2.76, 5.4}, {1.4 * s.decay, 0.5, 0.25}, {1.0, 0.3 * (0.5 + b), 0.1}}, 0.2, 0.75, out,
               at, random);
        break;
    case 8:
        Flute(n, s, false, out, at, random);
        break;
    case 9:
        Flute(n, s, true, out, at, random);
        break;
    case 10:
        Sustained(n, s, Tone::Clarinet, out, at, random);
        break;
    case 11:
        Sustained(n, s, Tone::Reed, out, at, random);
        break;
    case 12:
        Sustained(n, s, Tone::Fiddle, out, at, random);
        break;
    case 13:
        Sustained(n, s, Tone::Strings, out, at, random);
        break;
    case 14:
        Sustained(n, s, Tone::Horn, out, at, random);
        break;
    case 15:
        Sustained(n, s, Tone::Tuba, out, at, random);
        break;
    // Reached by "kit", which adds nothing here; its hits are made by PlayDrum.
    default:
        break;
    }
}

void PlayDrum(Drum drum, double velocity, Buffer& out, std::int64_t at, Random& random)
{
    const double g = Level(velocity);
    // Noise through a high-pass and a low-pass filter, leaving the band between them. It runs for
    // five decay times, when the level is below 1 percent. An attack of 0 starts at full level and
    // avoids dividing by zero.
    auto noiseHit = [&](double highPass, double lowPass, double decay, double level, double attack) {
        Synth::Biquad hp, lp;
        hp.HighPass(highPass, 0.7);
        lp.LowPass(lowPass, 0.7);
        const std::int64_t n = Sound::Frames(decay * 5.0);
        for (std::int64_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / kRate;
            const double env = std::exp(-t / decay) * (attack > 0.0 ? std::min(1.0, t / attack) : 1.0);
            out.Add(at + i, lp.Run(hp.Run(random.Signed())) * env * level * g);
        }
    };
    // A sine whose pitch slides from one frequency to another, bend being the time constant. The
    // kick starts at 140 Hz, is near 82 Hz after 0.03 s and settles towards 48 Hz.
    auto toneHit = [&](double from, double to, double bend, double decay, double level) {
        double phase = 0.0;
        const std::int64_t n = Sound::Frames(decay * 5.0);
        for (std::int64_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / kRate;
            phase += (to + (from - to) * std::exp(-t / bend)) / kRate;
            out.Add(at + i, Synth::Sine(phase) * std::exp(-t / decay) * level * g);
        }
    };
    switch (drum)
    {
    case Drum::Kick:
        toneHit(140, 48, 0.03, 0.12, 0.7);
        noiseHit(200, 2500, 0.004, 0.3, 0.0);
        break;
    case Drum::Snare:
        toneHit(230, 185, 0.02, 0.05, 0.7);
        noiseHit(1200, 9000, 0.06, 0.9, 0.0);
        break;
    case Drum::Hat:
        noiseHit(7000, 16000, 0.012, 0.95, 0.0);
        break;
    case Drum::OpenHat:
        noiseHit(6500, 16000, 0.08, 0.4, 0.0);
        break;
    case Drum::Clap:
        // Three bursts start 10 ms apart, like hands not quite together. The first two last 12 ms
        // and the last 120 ms, which forms the tail; each fades to about 5 percent over its own
        // length.
        for (int k = 0; k < 3; ++k)
        {
            Synth::Biquad band;
            band.BandPass(1200, 1.2);
            const std::int64_t n = Sound::Frames(k == 2 ? 0.12 : 0.012);
            for (std::int64_t i = 0; i < n; ++i)
                out.Add(at + Sound::Frames(0.01 * k) + i,
                        band.Run(random.Signed()) * std::exp(-static_cast<double>(i) / n * 3.0) * 2.5 * g);
        }
        break;
    case Drum::Shaker:
        noiseHit(5000, 12000, 0.025, 0.85, 0.012);
        break;
    case Drum::Block:
        Sound::Strike(out, at, 880, {{1.0, 2.57, 4.3}, {0.05, 0.03, 0.015}, {1.0, 0.4, 0.2}}, 1.0 * g);
        break;
    case Drum::Tom:
        toneHit(160, 105, 0.05, 0.15, 0.55);
        break;
    case Drum::Tambourine:
        // Four strikes 4 ms apart, each at its own random pitch, make the jingles rattle instead
        // of ringing as one bell.
        for (int k = 0; k < 4; ++k)
            Sound::Strike(out, at + Sound::Frames(0.004 * k), random.Range(4800, 6800),
                          {{1.0, 1.47, 2.1}, {0.12, 0.08, 0.05}, {1.0, 0.6, 0.3}}, 0.22 * g);
        noiseHit(6000, 14000, 0.05, 0.27, 0.0);
        break;
    }
}

} // namespace Music
