// The families of work and weather: swishes of blades and paper, water poured and splashed,
// sprays, digging, gulps, machines and the windmill, engines and a bicycle's freewheel, wind
// and rustling. Loops keep every rhythm to a whole number of beats over their length, so the
// seam falls between two beats.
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

// A whole number of events over a loop's length (at least one); a one-shot keeps its count.
int WholeCount(double length, double rate)
{
    return std::max(1, static_cast<int>(std::lround(length * rate)));
}

// Bubbles: sines that rise as they die, at scattered times and sizes.
void Bubbles(Buffer& out, double from, double to, int count, double pitch, Random& random)
{
    for (int b = 0; b < count; ++b)
    {
        const double f0 = pitch * std::pow(2.0, random.Range(-1.0, 1.2));
        const double decay = random.Range(0.015, 0.05) * 600.0 / f0 * 1.5;
        const std::int64_t at = Frames(random.Range(from, to));
        const std::int64_t n = Frames(decay * 3.0);
        const double level = random.Range(0.2, 1.0);
        double phase = 0.0;
        for (std::int64_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / kRate;
            phase += f0 * (1.0 + 2.5 * t / decay * 0.3) / kRate;
            out.Add(at + i, Synth::Sine(phase) * std::exp(-t / decay) * std::min(1.0, i / 20.0) * level);
        }
    }
}

// A blade or a page through the air: band-passed noise sweeping along "pitch", "count" times
// "rate" a second; "alternate" sweeps every second one back the other way.
Buffer Swish(Params& p, bool loop, Random& random)
{
    const double length = p.Num("length", 0.25);
    const Contour pitch = p.Curve("pitch", {{700, 2800}});
    const double q = p.Num("q", 1.4);
    const double peak = p.Num("peak", 0.35);
    const int count = p.Int("count", 1);
    const double rate = p.Num("rate", 1.2);
    const bool alternate = p.Flag("alternate");
    const double each = p.Num("each", count > 1 ? 0.8 / rate : length);
    const double total = count > 1 ? count / rate : length;
    Buffer out = LayerBuffer(p.Num("total", total), 0.05, loop);
    Contour back = pitch;
    std::reverse(back.points.begin(), back.points.end());
    for (int i = 0; i < count; ++i)
        Sweep(out, Frames(i / rate), each, alternate && i % 2 ? back : pitch, q, peak,
              random.Range(0.8, 1.0) * 4.0, random);
    return out;
}

// Water poured from a can or a bucket: a stream of band-passed noise with bubbles in it.
Buffer Water(Params& p, bool loop, Random& random)
{
    const double length = p.Num("length", 1.0);
    const double pitch = p.Num("pitch", 900);
    const int bubbles = p.Int("bubbles", 40);
    const double flow = p.Num("flow", 0.6);
    Buffer out = LayerBuffer(length, 0.1, loop);
    Synth::Biquad band;
    band.BandPass(pitch, 0.7);
    const Buffer stream = FilteredNoise(Frames(length), loop, random, band);
    const Wander gush(random, 5.0, length, loop);
    for (std::size_t i = 0; i < stream.Size(); ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const double env = loop ? 1.0 : AttackRelease(t, length, 0.06, 0.2);
        out.Add(static_cast<std::int64_t>(i), stream[i] * flow * env * (1.0 + 0.35 * gush.At(t)) * 2.0);
    }
    Bubbles(out, 0.0, loop ? length : length * 0.9, bubbles, pitch, random);
    return out;
}

// Something dropped in water or mud: a burst of noise and the bubbles after it.
Buffer Splash(Params& p, bool loop, Random& random)
{
    const double length = p.Num("length", 0.6);
    const double cutoff = p.Num("cutoff", 3500);
    const int bubbles = p.Int("bubbles", 12);
    const double pitch = p.Num("pitch", 700);
    const double body = p.Num("body", 1.0);
    Buffer out = LayerBuffer(length, 0.1, loop);
    Synth::Biquad low;
    low.LowPass(cutoff, 0.7);
    const std::int64_t n = Frames(length);
    for (std::int64_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        out.Add(i, low.Run(random.Signed()) * std::exp(-t / (length * 0.18)) * std::min(1.0, t / 0.004) *
                       body * 2.0);
    }
    Bubbles(out, length * 0.05, length * 0.7, bubbles, pitch, random);
    return out;
}

// A spray: high, hissing noise, pumped "pulse" times a second when pulse is above 0.
Buffer Hiss(Params& p, bool loop, Random& random)
{
    const double length = p.Num("length", 1.0);
    const double cutoff = p.Num("cutoff", 4500);
    const double pulse = p.Num("pulse", 0.0);
    Buffer out = LayerBuffer(length, 0.05, loop);
    Synth::Biquad high, soft;
    high.HighPass(cutoff, 0.7);
    soft.LowPass(cutoff * 2.5, 0.7);
    const std::int64_t n = Frames(length);
    const Buffer noise = FilteredNoise(n, loop, random, high, soft);
    const double pumps = pulse > 0.0 ? WholeCount(length, pulse) / length : 0.0;
    for (std::int64_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        double env = loop ? 1.0 : AttackRelease(t, length, 0.03, 0.1);
        if (pumps > 0.0)
        {
            const double ph = t * pumps - std::floor(t * pumps);
            env *= 0.25 + 0.75 * (ph < 0.7 ? std::sin(kPi * ph / 0.7) : 0.0);
        }
        out.Add(i, noise[static_cast<std::size_t>(i)] * env);
    }
    return out;
}

// A hoe or a trowel in the soil: "count" strokes "rate" a second, each a dull thud and the
// grit of the earth.
Buffer Dig(Params& p, bool loop, Random& random)
{
    const int count = p.Int("count", 2);
    const double rate = p.Num("rate", 1.6);
    const double pitch = p.Num("pitch", 180);
    const double grit = p.Num("grit", 0.6);
    const double length = p.Num("length", loop ? count / rate : (count - 1) / rate + 0.35);
    Buffer out = LayerBuffer(length, 0.1, loop);
    const int strokes = loop ? WholeCount(length, rate) : count;
    for (int s = 0; s < strokes; ++s)
    {
        const std::int64_t at = Frames(s * (loop ? length / strokes : 1.0 / rate));
        Synth::Biquad low, band;
        low.LowPass(pitch * 2.5, 1.0);
        band.BandPass(2600 * random.Range(0.8, 1.2), 1.5);
        double phase = 0.0;
        const std::int64_t n = Frames(0.3);
        for (std::int64_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double>(i) / kRate;
            phase += pitch * (1.0 - 0.4 * std::min(1.0, t / 0.08)) / kRate;
            const double thud =
                (Synth::Sine(phase) * 0.6 + low.Run(random.Signed()) * 1.5) * std::exp(-t / 0.045);
            const double g = random.Chance(0.2) ? random.Signed() : 0.0;
            const double crunch = band.Run(g) * std::exp(-t / 0.09) * grit * 4.0;
            out.Add(at + i, (thud + crunch) * std::min(1.0, t / 0.002));
        }
    }
    return out;
}

// Swallowing: "count" gulps "rate" a second, each a falling and rising throat sound.
Buffer Gulp(Params& p, bool loop, Random& random)
{
    const int count = p.Int("count", 3);
    const double rate = p.Num("rate", 2.8);
    const double pitch = p.Num("pitch", 220);
    const double length = p.Num("length", (count - 1) / rate + 0.25);
    Buffer out = LayerBuffer(length, 0.1, loop);
    for (int g = 0; g < count; ++g)
    {
        const std::int64_t at = Frames(g / rate);
        const std::int64_t n = Frames(0.16);
        Synth::Biquad throat;
        throat.BandPass(pitch * 3.2, 3.0);
        double phase = 0.0;
        const double f = pitch * random.Range(0.92, 1.08);
        for (std::int64_t i = 0; i < n; ++i)
        {
            const double u = static_cast<double>(i) / n;
            phase += f * (1.0 - 0.45 * std::sin(kPi * u)) / kRate;
            const double v = Synth::Sine(phase) + 0.3 * throat.Run(random.Signed());
            out.Add(at + i, v * std::pow(std::sin(kPi * u), 1.5));
        }
        Tap(out, at, 1500, 2.0, 0.004, 1.5, random); // the click of the throat
    }
    return out;
}

// A working machine: a motor's hum (a saw at "hum" Hz, fitted to the loop), "clack" knocks a
// second alternating between two pitches, grinding noise that swells with the clacks, and a
// little steam.
Buffer Machine(Params& p, bool loop, Random& random)
{
    const double length = p.Num("length", 2.0);
    const double hum = p.Num("hum", 55);
    const double clack = p.Num("clack", 3.0);
    const double pitch = p.Num("pitch", 900);
    const double grind = p.Num("grind", 0.3);
    const double steam = p.Num("steam", 0.1);
    const double humLevel = p.Num("humlevel", 0.5);
    Buffer out = LayerBuffer(length, 0.1, loop);
    const std::int64_t n = Frames(length);
    // Whole periods over the loop, so the hum joins without a step.
    const double f = loop ? WholeCount(length, hum) / length : hum;
    const int clacks = WholeCount(length, clack);
    const double clackRate = clacks / length;
    Synth::Biquad motor, grit, puff;
    motor.LowPass(hum * 6.0, 0.8);
    grit.BandPass(1400, 1.0);
    puff.HighPass(3000, 0.7);
    Buffer hums(static_cast<std::size_t>(n), loop);
    for (std::int64_t i = 0; i < n; ++i)
    {
        const double ph = static_cast<double>(i) / kRate * f;
        hums[static_cast<std::size_t>(i)] = static_cast<float>(Synth::Saw(ph - std::floor(ph), f / kRate));
    }
    Synth::FilterBuffer(hums, motor);
    const Buffer grits = FilteredNoise(n, loop, random, grit);
    const Buffer puffs = FilteredNoise(n, loop, random, puff);
    for (std::int64_t i = 0; i < n; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        const double t = static_cast<double>(i) / kRate;
        const double cycle = t * clackRate - std::floor(t * clackRate);
        const double g = grits[k] * grind * (0.5 + 0.5 * std::cos(2 * kPi * cycle)) * 2.0;
        const double s = puffs[k] * steam * std::pow(std::sin(kPi * cycle), 8.0);
        out.Add(i, (hums[k] * humLevel + g + s) * (loop ? 1.0 : AttackRelease(t, length, 0.1, 0.2)));
    }
    const Partials latch{{1.0, 2.7, 4.1}, {0.05, 0.03, 0.02}, {1.0, 0.5, 0.3}};
    for (int c = 0; c < clacks; ++c)
        Strike(out, Frames(c / clackRate), pitch * (c % 2 ? 0.75 : 1.0), latch, random.Range(0.7, 1.0) * 0.6);
    return out;
}

// The windmill: its sails go round "turn" times a second, a wooden creak at every turn, the
// grinding of the stones and the soft whoosh of each of the "sails" passing.
Buffer Mill(Params& p, bool loop, Random& random)
{
    const double length = p.Num("length", 3.0);
    const double turn = p.Num("turn", 0.67);
    const int sails = p.Int("sails", 4);
    const double creak = p.Num("creak", 0.6);
    const double grind = p.Num("grind", 0.5);
    Buffer out = LayerBuffer(length, 0.2, loop);
    const int turns = WholeCount(length, turn);
    const double turnRate = turns / length;
    const std::int64_t n = Frames(length);
    Synth::Biquad rumble, grit;
    rumble.LowPass(220, 0.7);
    grit.BandPass(1100, 1.5);
    const Buffer rumbles = FilteredNoise(n, loop, random, rumble);
    const Buffer grits = FilteredNoise(n, loop, random, grit);
    for (std::int64_t i = 0; i < n; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        const double t = static_cast<double>(i) / kRate;
        const double v = rumbles[k] * 2.0 + grits[k] * (0.4 + 0.3 * Synth::Sine(t * turnRate * 2.0));
        out.Add(i, v * grind * (loop ? 1.0 : AttackRelease(t, length, 0.2, 0.3)));
    }
    for (int k = 0; k < turns; ++k)
    {
        // A creak: stick-slip clicks of wood speeding up and slowing down, rung in the beam.
        const double start = (k + 0.15) / turnRate;
        const double creakLength = 0.45;
        Synth::Biquad beam;
        beam.BandPass(random.Range(650, 850), 9.0);
        double clicks = 0.0;
        const std::int64_t cn = Frames(creakLength);
        for (std::int64_t i = 0; i < cn; ++i)
        {
            const double u = static_cast<double>(i) / cn;
            const double rate = 45.0 + 40.0 * std::sin(kPi * u);
            clicks += rate / kRate;
            double impulse = 0.0;
            if (clicks >= 1.0)
            {
                clicks -= 1.0;
                impulse = random.Range(0.5, 1.0) * 8.0;
            }
            out.Add(Frames(start) + i, beam.Run(impulse) * creak * std::sin(kPi * u));
        }
        for (int s = 0; s < sails; ++s)
            Sweep(out, Frames((k + static_cast<double>(s) / sails) / turnRate), 0.6 / (turnRate * sails),
                  Contour{{300, 500, 300}}, 1.2, 0.5, 0.8, random);
    }
    return out;
}

// An engine: a starter cranking for "start" seconds, then firings "rate" a second (a contour:
// idle and revving), each ringing the "body" resonances through an exhaust low pass
// ("muffle"); "rough" makes the firings uneven (an old engine misses), "buzz" adds a two-stroke
// rasp, "rattle" loose metal, "whine" a turbine's whistle that climbs with the revs.
Buffer Engine(Params& p, bool loop, Random& random)
{
    const double length = p.Num("length", 1.6);
    const Contour rate = p.Curve("rate", {{20, 32, 28}});
    const double body = p.Num("body", 110);
    const double rough = p.Num("rough", 0.2);
    const double muffle = p.Num("muffle", 900);
    const double start = p.Num("start", 0.0);
    const double buzz = p.Num("buzz", 0.0);
    const double rattle = p.Num("rattle", 0.0);
    const double whine = p.Num("whine", 0.0);
    const double fadeOut = p.Num("fade", 0.25);
    Buffer out = LayerBuffer(length, 0.1, loop);
    const std::int64_t n = Frames(length);
    Synth::Biquad r1, r2, exhaust, rasp;
    r1.BandPass(body, 3.0);
    r2.BandPass(body * 2.7, 4.0);
    exhaust.LowPass(muffle, 0.7);
    rasp.LowPass(muffle * 2.0, 0.7);
    double firing = 0.0, crank = 0.0, buzzPhase = 0.0, whinePhase = 0.0;
    const Partials loose{{1.0, 1.6, 2.9}, {0.04, 0.03, 0.02}, {1.0, 0.6, 0.3}};
    for (std::int64_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        double excite = 0.0, v = 0.0;
        if (t < start)
        {
            // The starter: compression strokes at a dozen a second and the motor's whirr.
            crank += (9.0 + 5.0 * t / start) / kRate;
            if (crank >= 1.0)
            {
                crank -= 1.0;
                excite = 0.6;
            }
            whinePhase += (300.0 + 150.0 * t / start) / kRate;
            v += Synth::Sine(whinePhase) * 0.05;
        }
        else
        {
            const double u = (t - start) / std::max(0.01, length - start);
            const double r = rate.At(u);
            firing += r / kRate;
            if (firing >= 1.0)
            {
                firing -= 1.0;
                if (!random.Chance(rough * 0.25)) // an old engine misses a firing now and then
                    excite = 1.0 + rough * random.Signed();
                if (rattle > 0.0 && random.Chance(rattle))
                    Strike(out, i, random.Range(1800, 3200), loose, rattle * 0.5);
            }
            const double dt = r / kRate;
            buzzPhase += dt;
            buzzPhase -= std::floor(buzzPhase);
            v += rasp.Run(Synth::Pulse(buzzPhase, dt, 0.3)) * buzz * 0.3;
            if (whine > 0.0)
            {
                whinePhase += r * 55.0 / kRate;
                v += Synth::Sine(whinePhase) * whine * 0.1 * std::min(1.0, u * 3.0);
            }
        }
        const double noise = random.Signed() * excite * 0.3;
        v += exhaust.Run(r1.Run(excite * 6.0 + noise) + 0.5 * r2.Run(excite * 4.0 + noise));
        const double env = loop ? 1.0 : AttackRelease(t, length, 0.01, fadeOut);
        out.Add(i, v * env);
    }
    return out;
}

// A bicycle's freewheel: ratchet clicks "rate" a second (a contour) and the rush of air.
Buffer Ratchet(Params& p, bool loop, Random& random)
{
    const double length = p.Num("length", 1.4);
    const Contour rate = p.Curve("rate", {{10, 22}});
    const double pitch = p.Num("pitch", 3400);
    const double air = p.Num("air", 0.5);
    Buffer out = LayerBuffer(length, 0.1, loop);
    const Partials pawl{{1.0, 1.8}, {0.012, 0.008}, {1.0, 0.4}};
    double clicks = 0.0;
    const std::int64_t n = Frames(length);
    for (std::int64_t i = 0; i < n; ++i)
    {
        clicks += rate.At(static_cast<double>(i) / n) / kRate;
        if (clicks >= 1.0)
        {
            clicks -= 1.0;
            const double u = static_cast<double>(i) / n;
            Strike(out, i, pitch * random.Range(0.97, 1.03), pawl, 0.5 * (loop ? 1.0 : 1.0 - 0.6 * u));
        }
    }
    if (air > 0.0)
        Sweep(out, 0, length, Contour{{500, 1400, 900}}, 0.8, 0.6, air * 3.0, random);
    return out;
}

// Wind: noise through two band passes whose centres wander slowly, in gusts.
Buffer Wind(Params& p, bool loop, Random& random)
{
    const double length = p.Num("length", 3.0);
    const double pitch = p.Num("pitch", 500);
    const double gust = p.Num("gust", 0.6);
    Buffer out = LayerBuffer(length, 0.1, loop);
    const std::int64_t n = Frames(length);
    // Fixed bands a fifth or so apart, faded into one another: the whistle seems to wander.
    static const double kBands[4] = {0.6, 1.0, 1.55, 2.4};
    std::vector<Buffer> bands;
    std::vector<Wander> weights;
    for (double b : kBands)
    {
        Synth::Biquad band;
        band.BandPass(pitch * b, 5.0);
        bands.push_back(FilteredNoise(n, loop, random, band));
        weights.emplace_back(random, 0.25, length, loop);
    }
    const Wander swell(random, 0.3, length, loop);
    for (std::int64_t i = 0; i < n; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        const double t = static_cast<double>(i) / kRate;
        double v = 0.0;
        for (std::size_t b = 0; b < bands.size(); ++b)
            v += bands[b][k] * std::max(0.0, 0.35 + weights[b].At(t));
        const double level = std::max(0.1, 1.0 + gust * swell.At(t));
        out.Add(i, v * level * (loop ? 1.0 : AttackRelease(t, length, length * 0.3, length * 0.4)));
    }
    return out;
}

// Dry things rubbed or handled (cloth, leaves, straw): "count" crackling rustles over the
// length, band-passed around "pitch".
Buffer Rustle(Params& p, bool loop, Random& random)
{
    const double length = p.Num("length", 0.5);
    const int count = p.Int("count", 4);
    const double pitch = p.Num("pitch", 4000);
    const double each = p.Num("each", 0.12);
    Buffer out = LayerBuffer(length, each, loop);
    for (int c = 0; c < count; ++c)
    {
        Synth::Biquad band;
        band.BandPass(pitch * random.Range(0.7, 1.3), 1.0);
        const std::int64_t at = Frames((c + random.Range(0.0, 0.5)) * length / count);
        const std::int64_t n = Frames(each * random.Range(0.7, 1.3));
        const double level = random.Range(0.5, 1.0);
        for (std::int64_t i = 0; i < n; ++i)
        {
            const double u = static_cast<double>(i) / n;
            const double grain = random.Chance(0.3) ? random.Signed() : 0.0;
            out.Add(at + i, band.Run(grain) * std::sin(kPi * u) * level * 3.0);
        }
    }
    return out;
}

} // namespace

const std::vector<Family>& WorkFamilies()
{
    static const std::vector<Family> families = {
        {"swish", Swish},   {"water", Water},     {"splash", Splash},   {"hiss", Hiss},
        {"dig", Dig},       {"gulp", Gulp},       {"machine", Machine}, {"mill", Mill},
        {"engine", Engine}, {"ratchet", Ratchet}, {"wind", Wind},       {"rustle", Rustle},
    };
    return families;
}

} // namespace Sound
