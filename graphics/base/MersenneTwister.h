// The framework's random generator: the published 32-bit Mersenne Twister (MT19937).
// The application seeds the process-wide one at start-up and again when a demo plays back,
// so a played-back run starts from the recorded seed.
#pragma once

#include <array>
#include <cstdint>

namespace Vesk
{

class MersenneTwister
{
public:
    static constexpr int kStateSize = 624;
    static constexpr std::uint32_t kDefaultSeed = 4357;

    constexpr MersenneTwister() { Seed(kDefaultSeed); }

    // A seed of 0 stands for the default seed.
    constexpr void Seed(std::uint32_t seed)
    {
        if (seed == 0)
            seed = kDefaultSeed;
        mState[0] = seed;
        for (int i = 1; i < kStateSize; ++i)
            mState[i] =
                kInitMultiplier * (mState[i - 1] ^ (mState[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
        mIndex = kStateSize;
    }

    // The next number of the sequence (the published generation and tempering).
    std::uint32_t Next();

    const std::array<std::uint32_t, kStateSize>& State() const { return mState; }

private:
    static constexpr std::uint32_t kInitMultiplier = 1812433253u;

    void Regenerate();

    std::array<std::uint32_t, kStateSize> mState{};
    int mIndex = kStateSize;
};

// The process-wide generator, ready before any code runs.
MersenneTwister& GetMersenneTwister();

} // namespace Vesk
