// The AVX2 form of the blitter row loops: eight pixels a register. Only the functions below
// the target switch use AVX2, and the table is used only on processors that report it.
#include "graphics/images/PixelKernels.h"

#include <cstdint>
#include <immintrin.h>

namespace Vesk
{

namespace
{

#include "platform/system/Avx2TargetOn.inl"

#include "platform/system/SimdAvx2.inl"
#include "platform/system/SimdVector.inl"

#include "graphics/images/PixelKernelsVector.inl"

#include "platform/system/Avx2TargetOff.inl"

} // namespace

const PixelKernels& Avx2Kernels()
{
    static const PixelKernels kernels = MakeVectorKernels<Avx2>(SimdLevel::kAvx2);
    return kernels;
}

} // namespace Vesk
