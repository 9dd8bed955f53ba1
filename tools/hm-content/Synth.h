// The building blocks of the generator's sound synthesis, shared by the sound effects and the
// songs: a deterministic random generator, table oscillators, band-limited saw and pulse waves,
// filters, contours, a sample buffer that can wrap around (a loop is made seamless by adding
// what rings past its end onto its start), a stereo room, and level measurement.
//
// Everything runs at one rate and is deterministic: the same description gives the same
// samples on every run, which the build's fingerprints and the tests rely on.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace Synth
{

inline constexpr int kRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

// xorshift32: a small generator whose sequence is the same on every platform.
class Random
{
public:
    explicit Random(std::uint32_t seed) : mState(seed * 2654435761u + 0x9E3779B9u)
    {
        if (mState == 0)
            mState = 0x1234567u;
        for (int i = 0; i < 4; ++i)
            Next();
    }
    std::uint32_t Next()
    {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return mState;
    }
    double Uniform() { return (Next() >> 8) * (1.0 / 16777216.0); } // [0, 1)
    double Signed() { return Uniform() * 2.0 - 1.0; }               // [-1, 1)
    double Range(double from, double to) { return from + (to - from) * Uniform(); }
    int Int(int count)
    {
        return count <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint32_t>(count));
    }
    bool Chance(double p) { return Uniform() < p; }

private:
    std::uint32_t mState;
};

// A seed made from a text (FNV-1a), so that every description draws its own random numbers.
inline std::uint32_t Seed(const std::string& text)
{
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text)
    {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// One period of a sine for a phase counted in cycles (any real number), from a table.
double Sine(double cycles);

// Band-limited waves for a phase in [0, 1) advancing by step cycles a sample (poly-BLEP).
double Saw(double phase, double step);
double Pulse(double phase, double step, double width);

// A two-pole filter in the common forms; coefficients may be changed while it runs.
class Biquad
{
public:
    void LowPass(double frequency, double q);
    void HighPass(double frequency, double q);
    // Band pass with a peak gain of 1 at the centre.
    void BandPass(double frequency, double q);
    double Run(double x)
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    void Set(double nb0, double nb1, double nb2, double na0, double na1, double na2);
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// A one-pole smoother: low pass at a corner frequency.
class OnePole
{
public:
    void LowPass(double frequency) { mA = 1.0 - std::exp(-2.0 * kPi * frequency / kRate); }
    double Run(double x)
    {
        mY += mA * (x - mY);
        return mY;
    }

private:
    double mA = 1.0;
    double mY = 0.0;
};

// Values spread evenly over 0..1 and joined by straight lines: "120>150>90" rises and falls.
struct Contour
{
    std::vector<double> points;
    double At(double t) const;
};

// Equal-power pan gains for -1 (left) .. 1 (right).
void PanGains(double pan, double& left, double& right);

inline double DbToGain(double db)
{
    return std::pow(10.0, db / 20.0);
}

// Samples of one channel. A looping buffer wraps every write past its end onto its start, so
// notes and echoes that ring over the end of a loop continue into its beginning.
class Buffer
{
public:
    Buffer() = default;
    Buffer(std::size_t frames, bool loop) : mSamples(frames, 0.0f), mLoop(loop) {}
    std::size_t Size() const { return mSamples.size(); }
    bool Loops() const { return mLoop; }
    void Add(std::int64_t at, double v)
    {
        const auto n = static_cast<std::int64_t>(mSamples.size());
        if (n == 0)
            return;
        if (at < 0 || at >= n)
        {
            if (!mLoop)
                return;
            at %= n;
            if (at < 0)
                at += n;
        }
        mSamples[static_cast<std::size_t>(at)] += static_cast<float>(v);
    }
    float& operator[](std::size_t i) { return mSamples[i]; }
    float operator[](std::size_t i) const { return mSamples[i]; }
    std::vector<float>& Samples() { return mSamples; }
    const std::vector<float>& Samples() const { return mSamples; }

private:
    std::vector<float> mSamples;
    bool mLoop = false;
};

// Runs a filter over a buffer in place; on a looping buffer it runs a lap first so that the
// filter's state at the start is the one the end leaves, and the seam stays continuous.
template <typename Filter> void FilterBuffer(Buffer& buffer, Filter& filter)
{
    std::vector<float>& s = buffer.Samples();
    if (buffer.Loops())
        for (float v : s)
            filter.Run(v);
    for (float& v : s)
        v = static_cast<float>(filter.Run(v));
}

// A stereo room (parallel combs into all-pass stages, a little different on each side) added
// to the two channels from a mono send; on looping channels the tail wraps onto the start.
void AddRoom(const Buffer& send, double size, double damping, Buffer& left, Buffer& right);

double Peak(const std::vector<float>& s);
double Rms(const std::vector<float>& s);
// The root mean square of the loudest stretch of the given length (the whole if shorter).
double LoudestRms(const std::vector<float>& s, double seconds);

// Short fades at the edges of a one-shot sound, so it starts and ends on silence.
void FadeEdges(std::vector<float>& s, double inSeconds, double outSeconds);

// Keeps the peaks of the channels (linked) under the ceiling by lowering the gain smoothly
// around each peak, a few milliseconds ahead and behind: no corner is cut into the wave, so
// an encoder has nothing sharp to overshoot. Looping channels are limited around the seam as
// one piece.
void Limit(std::vector<std::vector<float>*> channels, double ceiling, bool loop);

} // namespace Synth
