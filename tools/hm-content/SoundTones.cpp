// The families of tonal and struck sounds: clicks of the controls, thuds and knocks, metal and
// bells, chimes, coins, fanfares, sparkles, buzzers and ticking; and the helpers all families
// share.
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

// ---- shared helpers ----

Buffer LayerBuffer(double seconds, double tail, bool loop)
{
    return Buffer(
        static_cast<std::size_t>(std::max<std::int64_t>(1, Frames(loop ? seconds : seconds + tail))), loop);
}

void Strike(Buffer& out, std::int64_t at, double frequency, const Partials& partials, double gain)
{
    constexpr double kSixtyDb = 6.907755; // ln(1000)
    constexpr double kAudible = 18000.0;
    constexpr double kSilentAfter = 1.34; // decays: 80 dB down after this many 60 dB times
    for (std::size_t k = 0; k < partials.ratios.size(); ++k)
    {
        const double f = frequency * partials.ratios[k];
        if (f <= 20.0 || f >= kAudible)
            continue;
        const double decay = std::max(0.002, k < partials.decays.size() ? partials.decays[k] : 0.1);
        const double level = (k < partials.levels.size() ? partials.levels[k] : 0.5) * gain;
        const double w = 2.0 * kPi * f / kRate;
        const double r = std::exp(-kSixtyDb / (decay * kRate));
        const double c = 2.0 * r * std::cos(w);
        const double r2 = r * r;
        double y1 = 0.0, y2 = 0.0;
        double y = r * std::sin(w);
        const std::int64_t n = Frames(decay * kSilentAfter);
        for (std::int64_t i = 1; i < n; ++i)
        {
            out.Add(at + i, y * level);
            y2 = y1;
            y1 = y;
            y = c * y1 - r2 * y2;
        }
    }
}

void Tap(Buffer& out, std::int64_t at, double frequency, double q, double seconds, double gain,
         Random& random)
{
    Synth::Biquad band;
    band.BandPass(frequency, q);
    const std::int64_t n = std::max<std::int64_t>(2, Frames(seconds));
    // Ring on a little after the burst so the filter's own ringing is kept.
    for (std::int64_t i = 0; i < n * 3; ++i)
    {
        const double env = i < n ? std::exp(-4.0 * static_cast<double>(i) / n) : 0.0;
        out.Add(at + i, band.Run(random.Signed() * env) * gain);
    }
}

void Sweep(Buffer& out, std::int64_t at, double seconds, const Contour& centre, double q, double peakAt,
           double gain, Random& random)
{
    constexpr int kControlStep = 32;
    Synth::Biquad band;
    const std::int64_t n = std::max<std::int64_t>(2, Frames(seconds));
    peakAt = std::clamp(peakAt, 0.01, 0.99);
    for (std::int64_t i = 0; i < n; ++i)
    {
        const double u = static_cast<double>(i) / n;
        if (i % kControlStep == 0)
            band.BandPass(centre.At(u), q);
        const double env = u < peakAt ? std::sin(0.5 * kPi * u / peakAt)
                                      : std::pow(std::cos(0.5 * kPi * (u - peakAt) / (1.0 - peakAt)), 2.0);
        out.Add(at + i, band.Run(random.Signed()) * env * gain);
    }
}

Wander::Wander(Random& random, double rate, double length, bool loop)
{
    static const double kSpread[3] = {1.0, 1.73, 2.91};
    for (int k = 0; k < 3; ++k)
    {
        double f = rate * kSpread[k] * random.Range(0.9, 1.1);
        if (loop && length > 0.0)
            f = std::max(1.0, std::round(f * length)) / length;
        mFrequency[k] = f;
        mPhase[k] = random.Uniform();
    }
}

double Wander::At(double seconds) const
{
    double v = 0.0;
    for (int k = 0; k < 3; ++k)
        v += Synth::Sine(mPhase[k] + mFrequency[k] * seconds) / (1.0 + k * 0.6);
    return v / 1.9;
}

double AttackRelease(double t, double length, double attack, double release)
{
    if (t < 0.0 || t > length)
        return 0.0;
    double a = 1.0;
    if (attack > 0.0 && t < attack)
        a = std::sin(0.5 * kPi * t / attack);
    if (release > 0.0 && t > length - release)
        a *= std::sin(0.5 * kPi * (length - t) / release);
    return a;
}

namespace
{

// ---- timbres of struck things ----

Partials Wood(double decay)
{
    return {{1.0, 2.57, 4.32, 6.8}, {decay, decay * 0.5, decay * 0.3, decay * 0.18}, {1.0, 0.5, 0.3, 0.15}};
}

Partials Metal(double decay)
{
    return {{1.0, 1.52, 2.36, 3.11, 4.7, 6.1},
            {decay, decay * 0.8, decay * 0.6, decay * 0.5, decay * 0.35, decay * 0.25},
            {1.0, 0.7, 0.5, 0.35, 0.25, 0.15}};
}

Partials Bell(double decay)
{
    return {{0.5, 1.0, 1.19, 1.56, 2.0, 2.51, 3.01},
            {decay * 1.2, decay, decay * 0.8, decay * 0.6, decay * 0.5, decay * 0.35, decay * 0.25},
            {0.35, 1.0, 0.55, 0.4, 0.35, 0.2, 0.12}};
}

Partials Glass(double decay)
{
    return {
        {1.0, 2.76, 5.40, 8.93}, {decay, decay * 0.45, decay * 0.25, decay * 0.15}, {1.0, 0.35, 0.15, 0.07}};
}

Partials Marimba(double decay)
{
    return {{1.0, 3.93, 9.7}, {decay, decay * 0.22, decay * 0.08}, {1.0, 0.3, 0.08}};
}

Partials MusicBox(double decay)
{
    return {{1.0, 2.01, 4.1, 6.3}, {decay, decay * 0.6, decay * 0.3, decay * 0.2}, {1.0, 0.3, 0.12, 0.05}};
}

Partials Coin(double decay, Random& random)
{
    Partials p{{1.0, 1.41, 2.23, 2.91, 3.83}, {}, {1.0, 0.8, 0.6, 0.45, 0.3}};
    for (double& r : p.ratios)
        r *= random.Range(0.97, 1.03);
    for (std::size_t i = 0; i < p.ratios.size(); ++i)
        p.decays.push_back(decay * random.Range(0.6, 1.2) / (1.0 + 0.4 * static_cast<double>(i)));
    return p;
}

// The timbre a "tone=" word names.
Partials Timbre(const std::string& name, double decay, Random& random)
{
    if (name == "wood")
        return Wood(decay);
    if (name == "metal")
        return Metal(decay);
    if (name == "bell")
        return Bell(decay);
    if (name == "marimba")
        return Marimba(decay);
    if (name == "box")
        return MusicBox(decay);
    if (name == "coin")
        return Coin(decay, random);
    return Glass(decay);
}

double Semitones(double base, double steps)
{
    return base * std::pow(2.0, steps / 12.0);
}

// ---- the families ----

// A short dry tick: a small wooden body and the noise of its contact.
Buffer Click(Params& p, bool loop, Random& random)
{
    const double length = p.Num("length", 0.03);
    const double pitch = p.Num("pitch", 1800);
    const double noise = p.Num("noise", 0.5);
    const double bright = p.Num("bright", 5000);
    const double body = p.Num("body", 1.0);
    Buffer out = LayerBuffer(length, 0.05, loop);
    Strike(out, 0, pitch, Wood(length), body);
    Tap(out, 0, bright, 1.2, 0.004, noise * 4.0, random);
    return out;
}

// A blow on something soft: a falling low sine and a burst of muffled noise.
Buffer Thud(Params& p, bool loop, Random& random)
{
    const double length = p.Num("length", 0.22);
    const Contour pitch = p.Curve("pitch", {{130, 45}});
    const double noise = p.Num("noise", 0.4);
    const double cutoff = p.Num("cutoff", 900);
    const double snap = p.Num("snap", 0.0);
    Buffer out = LayerBuffer(length, 0.05, loop);
    Synth::Biquad low;
    low.LowPass(cutoff, 0.8);
    double phase = 0.0;
    const std::int64_t n = Frames(length);
    for (std::int64_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const double u = t / length;
        phase += pitch.At(std::sqrt(u)) / kRate;
        const double body = Synth::Sine(phase) * std::exp(-4.5 * u) * std::min(1.0, t / 0.002);
        const double grit = low.Run(random.Signed()) * std::exp(-12.0 * u) * noise * 3.0;
        out.Add(i, body + grit);
    }
    if (snap > 0.0)
        Tap(out, 0, 3000, 1.0, 0.003, snap * 3.0, random);
    return out;
}

// Struck things: "count" strikes "rate" a second (or a ring for the whole length when count is
// 0), each a little different; "alternate" moves every second strike to another pitch.
Buffer StruckFamily(Params& p, bool loop, Random& random, const char* tone, double pitchDefault,
                    double decayDefault, double noiseDefault)
{
    const double pitch = p.Num("pitch", pitchDefault);
    const double decay = p.Num("decay", decayDefault);
    const int count = p.Int("count", 1);
    const double rate = p.Num("rate", 8);
    const double length = p.Num("length", count > 0 ? (count - 1) / std::max(rate, 0.1) + decay * 0.5 : 1.0);
    const double alternate = p.Num("alternate", 1.0);
    const double noise = p.Num("noise", noiseDefault);
    const double fall = p.Num("fall", 1.0); // each strike's level relative to the one before
    const std::string timbre = p.Word("tone", tone);
    Buffer out = LayerBuffer(length, decay * 1.4, loop);
    const int strikes = count > 0 ? count : std::max(1, static_cast<int>(length * rate));
    double level = 1.0;
    for (int s = 0; s < strikes; ++s)
    {
        const double f = (s % 2 == 1 ? pitch * alternate : pitch) * random.Range(0.995, 1.005);
        const std::int64_t at = Frames(s / std::max(rate, 0.1));
        Strike(out, at, f, Timbre(timbre, decay, random), level * random.Range(0.85, 1.0));
        if (noise > 0.0)
            Tap(out, at, std::min(f * 3.0, 12000.0), 1.5, 0.003, noise * level * 3.0, random);
        level *= fall;
    }
    return out;
}

Buffer Knock(Params& p, bool loop, Random& random)
{
    return StruckFamily(p, loop, random, "wood", 520, 0.08, 0.4);
}

Buffer Clank(Params& p, bool loop, Random& random)
{
    return StruckFamily(p, loop, random, "metal", 760, 0.45, 0.3);
}

Buffer BellFamily(Params& p, bool loop, Random& random)
{
    return StruckFamily(p, loop, random, "bell", 1050, 1.2, 0.15);
}

// Notes one after another ("notes" in semitones over "pitch", "step" seconds apart), rung in
// a timbre; "chord" rings all of them together at the end.
Buffer Chime(Params& p, bool loop, Random& random)
{
    const double pitch = p.Num("pitch", 880);
    const std::vector<double> notes = p.List("notes", {0, 4, 7});
    const double step = p.Num("step", 0.08);
    const double decay = p.Num("decay", 0.6);
    const bool chord = p.Flag("chord");
    const std::string timbre = p.Word("tone", "glass");
    const double fall = p.Num("fall", 1.0);
    const double length = p.Num("length", step * static_cast<double>(notes.size() + (chord ? 1 : 0)));
    Buffer out = LayerBuffer(length, decay * 1.4, loop);
    double level = 1.0;
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        Strike(out, Frames(step * static_cast<double>(i)), Semitones(pitch, notes[i]),
               Timbre(timbre, decay, random), level);
        level *= fall;
    }
    if (chord)
        for (double n : notes)
            Strike(out, Frames(step * static_cast<double>(notes.size())), Semitones(pitch, n),
                   Timbre(timbre, decay * 1.5, random), 0.6);
    return out;
}

// A handful of coins falling together: bright metal rings at scattered times and pitches,
// the first the loudest.
Buffer Coins(Params& p, bool loop, Random& random)
{
    const int count = p.Int("count", 6);
    const double spread = p.Num("spread", 0.25);
    const double pitch = p.Num("pitch", 3100);
    const double decay = p.Num("decay", 0.25);
    const double length = p.Num("length", spread + decay * 0.5);
    Buffer out = LayerBuffer(length, decay * 1.4, loop);
    double when = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double level = i == 0 ? 1.0 : random.Range(0.3, 0.8);
        Strike(out, Frames(when), pitch * random.Range(0.8, 1.25), Coin(decay, random), level);
        Tap(out, Frames(when), 7000, 1.0, 0.002, level * 1.5, random);
        when += spread / std::max(1, count) * random.Range(0.4, 1.6);
        if (loop)
            when = std::fmod(when, length);
    }
    return out;
}

// A brass phrase: "notes" (semitones over "pitch") held for "beats" (in "beat" seconds), two
// slightly detuned voices with a filter that opens at every attack; "chord" adds the third and
// fifth under the last note.
Buffer Fanfare(Params& p, bool loop, Random&)
{
    const double pitch = p.Num("pitch", 523.25);
    const std::vector<double> notes = p.List("notes", {0, 4, 7, 12});
    const std::vector<double> beats = p.List("beats", {1, 1, 1, 3});
    const double beat = p.Num("beat", 0.11);
    const bool chord = p.Flag("chord");
    const double bright = p.Num("bright", 1.0);
    double total = 0.0;
    for (std::size_t i = 0; i < notes.size(); ++i)
        total += (i < beats.size() ? beats[i] : 1.0) * beat;
    const double length = p.Num("length", total);
    Buffer out = LayerBuffer(length, 0.15, loop);
    auto note = [&](double start, double seconds, double f, double gain) {
        const std::int64_t n = Frames(seconds + 0.08);
        double pa = 0.0, pb = 0.3;
        Synth::Biquad tone;
        for (std::int64_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / kRate;
            if (i % 32 == 0)
                tone.LowPass(f * (1.5 + bright * 6.0 * std::exp(-t * 9.0) + bright * 2.0), 0.9);
            const double vib = 1.0 + 0.004 * std::sin(2 * kPi * 5.5 * t) * std::min(1.0, t * 4.0);
            const double sa = f * vib / kRate, sb = f * 1.004 * vib / kRate;
            pa += sa;
            pa -= std::floor(pa);
            pb += sb;
            pb -= std::floor(pb);
            const double env =
                AttackRelease(t, seconds + 0.08, 0.015, 0.07) * (1.0 - 0.25 * std::min(1.0, t * 3));
            out.Add(Frames(start) + i, tone.Run(Synth::Saw(pa, sa) + Synth::Saw(pb, sb)) * env * gain * 0.4);
        }
    };
    double at = 0.0;
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        const double seconds = (i < beats.size() ? beats[i] : 1.0) * beat;
        note(at, seconds * 0.92, Semitones(pitch, notes[i]), 1.0);
        if (chord && i + 1 == notes.size())
        {
            note(at, seconds * 0.92, Semitones(pitch, notes[i] - 5), 0.7);
            note(at, seconds * 0.92, Semitones(pitch, notes[i] - 8), 0.6);
        }
        at += seconds;
    }
    return out;
}

// A shower of tiny glass notes whose pitch moves from "from" to "to" over the length, on a
// pentatonic ladder so that the shower sounds sweet rather than random.
Buffer Sparkle(Params& p, bool loop, Random& random)
{
    const double length = p.Num("length", 0.6);
    const int count = p.Int("count", 14);
    const Contour pitch = p.Curve("pitch", {{1200, 3600}});
    const double decay = p.Num("decay", 0.35);
    const double shimmer = p.Num("shimmer", 0.3);
    static const double kLadder[] = {0, 2, 4, 7, 9};
    Buffer out = LayerBuffer(length, decay * 1.4, loop);
    for (int i = 0; i < count; ++i)
    {
        const double u = (i + random.Range(0.0, 0.6)) / std::max(1, count);
        const double target = pitch.At(u);
        // Snap to the ladder above 440 Hz.
        const double steps = 12.0 * std::log2(target / 440.0);
        const double octave = std::floor(steps / 12.0);
        double best = 0.0;
        for (double l : kLadder)
            if (std::fabs(octave * 12 + l - steps) < std::fabs(octave * 12 + best - steps))
                best = l;
        const double f = Semitones(440.0, octave * 12 + best);
        Strike(out, Frames(u * length), f, Glass(decay), random.Range(0.5, 1.0));
    }
    if (shimmer > 0.0)
        Sweep(out, 0, length, Contour{{6000, 9000}}, 2.0, 0.5, shimmer * 0.5, random);
    return out;
}

// A drop into a bottle: a sine that jumps up in pitch and dies at once.
Buffer Pop(Params& p, bool loop, Random&)
{
    const double length = p.Num("length", 0.09);
    const Contour pitch = p.Curve("pitch", {{380, 1400}});
    Buffer out = LayerBuffer(length, 0.02, loop);
    double phase = 0.0;
    const std::int64_t n = Frames(length);
    for (std::int64_t i = 0; i < n; ++i)
    {
        const double u = static_cast<double>(i) / n;
        phase += pitch.At(std::sqrt(u)) / kRate;
        out.Add(i, Synth::Sine(phase) * std::pow(1.0 - u, 1.5) * std::min(1.0, i / 40.0));
    }
    return out;
}

// A buzzer: a saw or square "pitch" contour through a low pass, in "syllables" with gaps. A
// looping buzz (a motor) is tuned to make whole cycles over its length and filtered around the
// loop, so it runs on across the seam.
Buffer Buzz(Params& p, bool loop, Random& random)
{
    const double length = p.Num("length", 0.3);
    const Contour pitch = p.Curve("pitch", {{220, 180}});
    const std::string wave = p.Word("wave", "square");
    const double bright = p.Num("bright", 2500);
    const int syllables = p.Int("syllables", 1);
    const double gap = p.Num("gap", 0.06);
    const double step = p.Num("step", 1.0); // each syllable's pitch relative to the one before
    const double wobble = p.Num("wobble", 0.0);
    const double hiss = p.Num("hiss", 0.0);
    const double total = syllables * length + (syllables - 1) * gap;
    Buffer out = LayerBuffer(p.Num("total", total), 0.02, loop);
    double factor = 1.0;
    for (int s = 0; s < syllables; ++s)
    {
        const std::int64_t start = Frames(s * (length + gap));
        const std::int64_t n = Frames(length);
        auto frequency = [&](std::int64_t i) {
            const double t = static_cast<double>(i) / kRate;
            return pitch.At(t / length) * factor * (1.0 + wobble * Synth::Sine(t * 31.0));
        };
        double tune = 1.0;
        if (loop)
        {
            double cycles = 0.0;
            for (std::int64_t i = 0; i < n; ++i)
                cycles += frequency(i) / kRate;
            tune = std::max(1.0, std::round(cycles)) / cycles;
        }
        Buffer raw(static_cast<std::size_t>(n), loop);
        double phase = 0.0;
        for (std::int64_t i = 0; i < n; ++i)
        {
            const double dt = frequency(i) * tune / kRate;
            phase += dt;
            phase -= std::floor(phase);
            raw[static_cast<std::size_t>(i)] =
                static_cast<float>(wave == "saw" ? Synth::Saw(phase, dt) : Synth::Pulse(phase, dt, 0.5));
        }
        Synth::Biquad tone;
        tone.LowPass(bright, 0.7);
        Synth::FilterBuffer(raw, tone);
        for (std::int64_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / kRate;
            const double env = loop ? 1.0 : AttackRelease(t, length, 0.005, 0.02);
            out.Add(start + i, (raw[static_cast<std::size_t>(i)] * 0.5 + random.Signed() * hiss) * env);
        }
        factor *= step;
    }
    return out;
}

// Ticking: "rate" ticks a second in a timbre, every second one at "alternate" times the pitch
// (tick-tock); "jitter" loosens the timing, "rise" lifts each tick's pitch by that many
// semitones over the length.
Buffer Ticks(Params& p, bool loop, Random& random)
{
    const double length = p.Num("length", 1.0);
    const double rate = p.Num("rate", 2.0);
    const double pitch = p.Num("pitch", 2200);
    const double alternate = p.Num("alternate", 0.8);
    const double jitter = p.Num("jitter", 0.0);
    const double rise = p.Num("rise", 0.0);
    const double decay = p.Num("decay", 0.03);
    const double noise = p.Num("noise", 0.4);
    const double accent = p.Num("accent", 1.0); // the level of every first tick of a pair
    const std::string timbre = p.Word("tone", "wood");
    Buffer out = LayerBuffer(length, decay * 1.4, loop);
    // A loop holds a whole number of ticks, so the rhythm runs on across the seam.
    const int ticks = std::max(1, static_cast<int>(std::lround(length * rate)));
    for (int i = 0; i < ticks; ++i)
    {
        const double u = static_cast<double>(i) / ticks;
        double t = u * length + jitter * random.Signed() * 0.5 / rate;
        if (!loop)
            t = std::max(0.0, t);
        const double f = (i % 2 == 1 ? pitch * alternate : pitch) * std::pow(2.0, rise * u / 12.0) *
                         (timbre == "coin" ? random.Range(0.85, 1.15) : 1.0);
        const double level = i % 2 == 0 ? accent : 1.0;
        Strike(out, Frames(t), f, Timbre(timbre, decay, random), level);
        if (noise > 0.0)
            Tap(out, Frames(t), std::min(f * 2.5, 11000.0), 1.2, 0.002, noise * level * 3.0, random);
    }
    return out;
}

} // namespace

const std::vector<Family>& ToneFamilies()
{
    static const std::vector<Family> families = {
        {"click", Click},     {"thud", Thud},   {"knock", Knock}, {"clank", Clank},
        {"bell", BellFamily}, {"chime", Chime}, {"coins", Coins}, {"fanfare", Fanfare},
        {"sparkle", Sparkle}, {"pop", Pop},     {"buzz", Buzz},   {"ticks", Ticks},
    };
    return families;
}

} // namespace Sound
