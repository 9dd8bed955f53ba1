// The C runtime's linear congruential generator, one state for the whole process.
#include "platform/system/Random.h"

#include <atomic>
#include <cstdint>

namespace Platform
{

namespace
{

constexpr std::uint32_t kMultiplier = 214013;
constexpr std::uint32_t kIncrement = 2531011;
constexpr std::uint32_t kStartSeed = 1;

std::atomic<std::uint32_t> gSeed{kStartSeed};

} // namespace

int rand()
{
    // Compare-and-swap, so that two threads never draw the same step.
    std::uint32_t seed = gSeed.load(std::memory_order_relaxed);
    std::uint32_t next;
    do
    {
        next = seed * kMultiplier + kIncrement;
    } while (!gSeed.compare_exchange_weak(seed, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & kRandMax);
}

void srand(unsigned seed)
{
    gSeed.store(seed, std::memory_order_relaxed);
}

} // namespace Platform
