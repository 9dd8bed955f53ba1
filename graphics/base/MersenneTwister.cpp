// The published 32-bit Mersenne Twister.
#include "graphics/base/MersenneTwister.h"

namespace Vesk
{

namespace
{

constexpr int kShiftSize = 397;
constexpr std::uint32_t kMatrixA = 0x9908B0DFu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7FFFFFFFu;
constexpr std::uint32_t kTemperingMaskB = 0x9D2C5680u;
constexpr std::uint32_t kTemperingMaskC = 0xEFC60000u;

// Constant-initialised: usable from any static initialiser.
constinit MersenneTwister gMersenneTwister;

} // namespace

// The words are renewed in place, so they must be taken in rising order: from i = 227 on, (i +
// 397) % 624 wraps round to words already renewed in this pass, and the last word pairs with the
// new mState[0].
void MersenneTwister::Regenerate()
{
    for (int i = 0; i < kStateSize; ++i)
    {
        std::uint32_t y = (mState[i] & kUpperMask) | (mState[(i + 1) % kStateSize] & kLowerMask);
        mState[i] = mState[(i + kShiftSize) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    mIndex = 0;
}

std::uint32_t MersenneTwister::Next()
{
    // Seeding leaves mIndex at kStateSize, so the first draw after it renews the state before a
    // word is read.
    if (mIndex >= kStateSize)
        Regenerate();
    std::uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & kTemperingMaskB;
    y ^= (y << 15) & kTemperingMaskC;
    y ^= y >> 18;
    return y;
}

MersenneTwister& GetMersenneTwister()
{
    return gMersenneTwister;
}

} // namespace Vesk
