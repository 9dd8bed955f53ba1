// The AVX2 form of the triangle row loops: eight pixels a register. Only the functions below the
// target switch use AVX2, and the table is used only on processors that report it.
#include "platform/direct3d/RasterKernels.h"

#include <cstdint>
#include <immintrin.h>

namespace Platform
{

namespace
{

// clang takes the target switch as an attribute of the functions; g++ as a pragma.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "platform/system/SimdAvx2.inl"
#include "platform/system/SimdVector.inl"

#include "platform/direct3d/RasterKernelsVector.inl"

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

} // namespace

const RasterKernels& Avx2RasterKernels()
{
    static const RasterKernels kernels = MakeVectorRasterKernels<Avx2>(SimdLevel::kAvx2);
    return kernels;
}

} // namespace Platform
