// The SSE2 form of the blitter row loops: four pixels a register, the baseline of every x86-64
// processor.
#include "graphics/images/PixelKernels.h"

#include <cstdint>
#include <emmintrin.h>

namespace Vesk
{

namespace
{

#include "platform/system/SimdSse2.inl"
#include "platform/system/SimdVector.inl"

#include "graphics/images/PixelKernelsVector.inl"

} // namespace

const PixelKernels& Sse2Kernels()
{
    static const PixelKernels kernels = MakeVectorKernels<Sse2>(SimdLevel::kSse2);
    return kernels;
}

} // namespace Vesk
