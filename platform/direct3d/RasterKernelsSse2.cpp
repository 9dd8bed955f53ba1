// The SSE2 form of the triangle row loops: four pixels a register.
#include "platform/direct3d/RasterKernels.h"

#include <cstdint>
#include <emmintrin.h>

namespace Platform
{

namespace
{

#include "platform/system/SimdSse2.inl"
#include "platform/system/SimdVector.inl"

#include "platform/direct3d/RasterKernelsVector.inl"

} // namespace

const RasterKernels& Sse2RasterKernels()
{
    // Without a gather, the filtered and nearest spans are the reference's loops.
    static const RasterKernels kernels = MakeVectorRasterKernels<Sse2>(
        SimdLevel::kSse2, ScalarRasterKernels().filteredSpan, ScalarRasterKernels().nearestSpan);
    return kernels;
}

} // namespace Platform
