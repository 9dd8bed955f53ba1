// Oscillators, filters, the room and level measurement for the generator's sounds.
#include "tools/hm-content/Synth.h"

#include <algorithm>
#include <array>

namespace Synth
{

namespace
{

constexpr int kSineTableBits = 12;
// A power of two as a phase step of 1/4096 cycle, with one entry more in the table, so that
// reading between two neighbours in the last interval finds its right end without wrapping the
// index.
constexpr int kSineTableSize = 1 << kSineTableBits;

struct SineTable
{
    std::array<float, kSineTableSize + 1> values{};
    SineTable()
    {
        for (int i = 0; i <= kSineTableSize; ++i)
            values[i] = static_cast<float>(std::sin(2.0 * kPi * i / kSineTableSize));
    }
};

const SineTable& Table()
{
    // Built on the first call and shared afterwards; C++ runs the initialisation of a local static
    // once, even with several threads.
    static const SineTable table;
    return table;
}

// The correction that takes the step out of a naive wave at a jump (t is the phase since the
// jump, in cycles, dt the step a sample).
double Blep(double t, double dt)
{
    // Just after the jump the correction climbs from -1 to 0 over one sample step; halfway, at t =
    // dt / 2, it is 0.5 + 0.5 - 0.25 - 1 = -0.25. Just before the jump the other branch climbs
    // from 0 to 1, and elsewhere the wave is left alone.
    if (t < dt)
    {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt)
    {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

} // namespace

double Sine(double cycles)
{
    const double f = cycles - std::floor(cycles);
    const double x = f * kSineTableSize;
    const int i = static_cast<int>(x);
    const double frac = x - i;
    const auto& v = Table().values;
    return v[i] + (v[i + 1] - v[i]) * frac;
}

double Saw(double phase, double step)
{
    // The naive ramp falls from 1 to -1 where the phase wraps. The correction brings both sides to
    // 0 there: at phase 0 it gives -1 - (-1) = 0.
    return 2.0 * phase - 1.0 - Blep(phase, step);
}

double Pulse(double phase, double step, double width)
{
    double v = phase < width ? 1.0 : -1.0;
    v += Blep(phase, step);
    // Moves the falling edge to phase 0, where Blep expects a jump. With width 0.25, phase 0.25
    // becomes 1.0 and wraps to 0. This edge goes down, so its correction is subtracted while that
    // of the rising edge is added.
    double shifted = phase + (1.0 - width);
    shifted -= std::floor(shifted);
    v -= Blep(shifted, step);
    return v;
}

// Dividing by na0 lets Run leave out that factor. The stored past inputs and outputs are not
// touched, so a new setting carries on from the running signal.
void Biquad::Set(double nb0, double nb1, double nb2, double na0, double na1, double na2)
{
    b0 = nb0 / na0;
    b1 = nb1 / na0;
    b2 = nb2 / na0;
    a1 = na1 / na0;
    a2 = na2 / na0;
}

void Biquad::LowPass(double frequency, double q)
{
    // The clamp ends at 19845 Hz, short of half the sample rate, so sin(w) stays above zero and
    // alpha is positive for any positive q. A q of zero would divide by zero.
    const double w = 2.0 * kPi * std::clamp(frequency, 10.0, kRate * 0.45) / kRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::HighPass(double frequency, double q)
{
    const double w = 2.0 * kPi * std::clamp(frequency, 10.0, kRate * 0.45) / kRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

void Biquad::BandPass(double frequency, double q)
{
    const double w = 2.0 * kPi * std::clamp(frequency, 10.0, kRate * 0.45) / kRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

double Contour::At(double t) const
{
    if (points.empty())
        return 0.0;
    if (points.size() == 1 || t <= 0.0)
        return points.front();
    if (t >= 1.0)
        return points.back();
    // With points 120, 150, 90 and t = 0.75, x is 1.5: halfway from the second point to the third,
    // which gives 120. The early returns above keep i + 1 inside the list.
    const double x = t * static_cast<double>(points.size() - 1);
    const auto i = static_cast<std::size_t>(x);
    const double frac = x - static_cast<double>(i);
    return points[i] + (points[i + 1] - points[i]) * frac;
}

void PanGains(double pan, double& left, double& right)
{
    // Maps -1..1 to a quarter circle, so the squares of the two gains add up to 1. Centre gives
    // about 0.707 on each side, and -1 gives 1 and 0.
    const double a = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
    left = std::cos(a);
    right = std::sin(a);
}

namespace
{

// A feedback comb with a damped loop, the heart of the room.
class Comb
{
public:
    explicit Comb(std::size_t length) : mLine(length, 0.0f) {}
    // The line is read before it is overwritten, so the delay is exactly its length. The value fed
    // back passes through a one-pole low pass, so a higher damping makes the treble of the echoes
    // die sooner than the bass.
    double Run(double x, double feedback, double damping)
    {
        const double out = mLine[mAt];
        mStore = out * (1.0 - damping) + mStore * damping;
        mLine[mAt] = static_cast<float>(x + mStore * feedback);
        mAt = mAt + 1 == mLine.size() ? 0 : mAt + 1;
        return out;
    }

private:
    std::vector<float> mLine;
    std::size_t mAt = 0;
    double mStore = 0.0;
};

class AllPass
{
public:
    explicit AllPass(std::size_t length) : mLine(length, 0.0f) {}
    // A single 1 comes out as -1 at once, then as 1, 0.5, 0.25 and so on, one line length apart,
    // which thickens the echoes of the combs.
    double Run(double x)
    {
        const double delayed = mLine[mAt];
        const double out = delayed - x;
        mLine[mAt] = static_cast<float>(x + delayed * 0.5);
        mAt = mAt + 1 == mLine.size() ? 0 : mAt + 1;
        return out;
    }

private:
    std::vector<float> mLine;
    std::size_t mAt = 0;
};

// Delay lengths in samples at 44.1 kHz, mutually prime so the echoes do not line up.
constexpr std::array<std::size_t, 6> kCombLengths = {1116, 1188, 1277, 1356, 1422, 1491};
constexpr std::array<std::size_t, 3> kAllPassLengths = {556, 441, 341};
constexpr std::size_t kStereoSpread = 23;

class Room
{
public:
    // Size sets how much of each echo returns: 0 gives 0.7, 0.5 gives 0.84 and 1 gives 0.98. The
    // feedback must stay below 1, or the echoes would grow instead of fading. The spread lengthens
    // every line, so two rooms with different spreads ring differently.
    Room(std::size_t spread, double size, double damping) : mFeedback(0.7 + 0.28 * size), mDamping(damping)
    {
        for (std::size_t l : kCombLengths)
            mCombs.emplace_back(l + spread);
        for (std::size_t l : kAllPassLengths)
            mAllPasses.emplace_back(l + spread);
    }
    double Run(double x)
    {
        double sum = 0.0;
        for (Comb& c : mCombs)
            sum += c.Run(x, mFeedback, mDamping);
        for (AllPass& a : mAllPasses)
            sum = a.Run(sum);
        return sum;
    }

private:
    std::vector<Comb> mCombs;
    std::vector<AllPass> mAllPasses;
    double mFeedback;
    double mDamping;
};

} // namespace

// Adds to what the channels already hold. The send must not be one of the output buffers, since
// the right room reads each sample after the left channel has been written. The rooms run only for
// the length of the send, so the tail of a one-shot needs silence at the send's end.
void AddRoom(const Buffer& send, double size, double damping, Buffer& left, Buffer& right)
{
    constexpr double kWetScale = 0.05;
    Room l(0, size, damping), r(kStereoSpread, size, damping);
    const std::vector<float>& s = send.Samples();
    const std::size_t n = s.size();
    // A looping send runs a lap first: the room then holds at the start what the end left in it.
    if (send.Loops())
        for (float v : s)
        {
            l.Run(v);
            r.Run(v);
        }
    for (std::size_t i = 0; i < n; ++i)
    {
        left.Add(static_cast<std::int64_t>(i), l.Run(s[i]) * kWetScale);
        right.Add(static_cast<std::int64_t>(i), r.Run(s[i]) * kWetScale);
    }
}

double Peak(const std::vector<float>& s)
{
    double p = 0.0;
    for (float v : s)
        p = std::max(p, static_cast<double>(std::fabs(v)));
    return p;
}

double Rms(const std::vector<float>& s)
{
    if (s.empty())
        return 0.0;
    double sum = 0.0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(s.size()));
}

double LoudestRms(const std::vector<float>& s, double seconds)
{
    // At least one sample, so a length of zero seconds gives the loudest single sample rather than
    // a division by zero.
    const auto window = std::max<std::size_t>(1, static_cast<std::size_t>(seconds * kRate));
    if (s.size() <= window)
        return Rms(s);
    double sum = 0.0;
    for (std::size_t i = 0; i < window; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    double best = sum;
    for (std::size_t i = window; i < s.size(); ++i)
    {
        // Slides the window by adding the new square and dropping the oldest, so the cost does not
        // depend on the window length. For 0, 3, 4, 0 and a window of two the sums are 9, 25 and
        // 16, and the result is the root of 12.5.
        sum += static_cast<double>(s[i]) * s[i] - static_cast<double>(s[i - window]) * s[i - window];
        best = std::max(best, sum);
    }
    return std::sqrt(std::max(best, 0.0) / static_cast<double>(window));
}

void FadeEdges(std::vector<float>& s, double inSeconds, double outSeconds)
{
    const std::size_t n = s.size();
    // Each fade is cut to the length of the sound; if the two overlap, their gains multiply. The
    // raised cosine starts at 0, so the first and last samples become silent, and nears 1 where
    // the fade ends.
    const auto in = std::min(n, static_cast<std::size_t>(inSeconds * kRate));
    const auto out = std::min(n, static_cast<std::size_t>(outSeconds * kRate));
    for (std::size_t i = 0; i < in; ++i)
        s[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / in));
    for (std::size_t i = 0; i < out; ++i)
        s[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / out));
}

void Limit(std::vector<std::vector<float>*> channels, double ceiling, bool loop)
{
    constexpr double kReach = 0.005; // seconds the gain starts to move before a peak
    if (channels.empty())
        return;
    // The first channel gives the length for all of them, so the others must be at least as long.
    const std::size_t frames = channels[0]->size();
    const auto reach = static_cast<std::size_t>(kReach * kRate);
    // A loop is limited with each end seen from the other: its needs are padded on both sides
    // with those of the other end.
    const std::size_t pad = loop && frames > 4 * reach ? 2 * reach : 0;
    const std::size_t n = frames + 2 * pad;
    std::vector<double> need(n, 1.0);
    for (const std::vector<float>* c : channels)
        for (std::size_t i = 0; i < n; ++i)
        {
            // Adding frames before taking off the pad keeps the unsigned value from going below
            // zero. With 1000 frames and a pad of 440, i = 0 reads sample 560 and i = 440 reads
            // sample 0. The pad is twice the reach because the two passes below each look one
            // reach further.
            const std::size_t k = (i + frames - pad) % frames;
            const double a = std::fabs((*c)[k]);
            if (a > ceiling)
                need[i] = std::min(need[i], ceiling / a);
        }
    // The lowest need within reach on either side, then its average over the same reach: the
    // average at a sample only takes minima that include the sample, so it never exceeds its
    // need, and it moves in straight ramps.
    auto slide = [&](const std::vector<double>& in, bool minimum) {
        std::vector<double> out(n);
        std::vector<std::size_t> window; // indices of a rising run of minima
        std::size_t head = 0;
        double sum = 0.0;
        for (std::size_t i = 0; i < n + reach; ++i)
        {
            if (i < n)
            {
                if (minimum)
                {
                    // An earlier value that is not lower than the new one can never be the minimum
                    // again, as it also leaves the window sooner. The lowest value still in reach
                    // is therefore at head.
                    while (window.size() > head && in[window.back()] >= in[i])
                        window.pop_back();
                    window.push_back(i);
                }
                else
                    sum += in[i];
            }
            // Input runs one reach ahead of output, so a centre is written only once its right
            // side has been taken in. The loop goes on past n to finish the last centres.
            if (i < reach)
                continue;
            const std::size_t centre = i - reach;
            const std::size_t first = centre >= reach ? centre - reach : 0;
            const std::size_t last = std::min(n - 1, centre + reach);
            if (minimum)
            {
                while (window[head] < first)
                    ++head;
                out[centre] = in[window[head]];
            }
            else
            {
                if (centre > reach)
                    sum -= in[centre - reach - 1];
                // Near the ends the window holds fewer values, so the divisor is the real count
                // and not the full 441.
                out[centre] = sum / static_cast<double>(last - first + 1);
            }
        }
        return out;
    };
    // The minimum must come first. A lone peak at 1000 needing 0.5 holds the minima at 0.5 from
    // 780 to 1220; the average then reaches 0.5 at 1000, is about 0.61 at 900 and is back at 1 by
    // 559.
    const std::vector<double> gain = slide(slide(need, true), false);
    for (std::vector<float>* c : channels)
        for (std::size_t i = 0; i < frames; ++i)
            (*c)[i] = static_cast<float>((*c)[i] * std::min(1.0, gain[i + pad]));
}

} // namespace Synth
