// The vector instruction levels that the pixel loops are built for, the best one the processor
// runs, and the level in use: the best one, or a lower one forced by HM_SIMD=scalar|sse2|avx2 in
// the environment (never above the processor's), so that every level can be run through the
// whole program and its tests.
#pragma once

namespace Platform
{

enum class SimdLevel
{
    kScalar,
    kSse2,
    kAvx2,
};

// The highest level the processor runs.
SimdLevel BestSimdLevel();
// The level HM_SIMD asks for, held to the processor's; the best one without it.
SimdLevel SimdLevelInUse();
// The name of a level as HM_SIMD spells it.
const char* SimdLevelName(SimdLevel level);

} // namespace Platform
