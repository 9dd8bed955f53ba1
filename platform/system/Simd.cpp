// The processor's vector level and the one HM_SIMD forces.
#include "platform/system/Simd.h"

#include <cstdlib>
#include <string_view>

namespace Platform
{

SimdLevel BestSimdLevel()
{
    static const SimdLevel best = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2"))
            return SimdLevel::kAvx2;
        return SimdLevel::kSse2; // every x86-64 processor has SSE2
    }();
    return best;
}

SimdLevel SimdLevelInUse()
{
    const SimdLevel best = BestSimdLevel();
    const char* forced = std::getenv("HM_SIMD");
    if (forced == nullptr)
        return best;
    std::string_view name(forced);
    SimdLevel wanted = best;
    if (name == "scalar")
        wanted = SimdLevel::kScalar;
    else if (name == "sse2")
        wanted = SimdLevel::kSse2;
    else if (name == "avx2")
        wanted = SimdLevel::kAvx2;
    // A level the processor lacks would stop the program at its first draw.
    return wanted < best ? wanted : best;
}

const char* SimdLevelName(SimdLevel level)
{
    switch (level)
    {
    case SimdLevel::kScalar:
        return "scalar";
    case SimdLevel::kSse2:
        return "sse2";
    case SimdLevel::kAvx2:
        return "avx2";
    }
    return "scalar";
}

} // namespace Platform
