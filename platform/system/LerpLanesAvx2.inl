// The AVX2 mix of two registers of pixels by a weight, shared by the row loops that blend by
// weights of their own (the 3D stand-in's filtered rows, the presentation's scale).
//
// Included inside an unnamed namespace, after <immintrin.h> and inside the region that switches
// the compiler's target to AVX2: nothing here may include anything.

// Per 16-bit lane (a (256 - f) + b f) >> 8, with each pixel's weight f (0..255) in both of its
// 16-bit halves: every product and sum fits 16 bits.
__m256i LerpLanes(__m256i a, __m256i b, __m256i f2)
{
    const __m256i if2 = _mm256_sub_epi32(_mm256_set1_epi32(0x01000100), f2);
    const __m256i rbMask = _mm256_set1_epi32(0xFF00FF);
    const __m256i rb = _mm256_and_si256(
        _mm256_srli_epi32(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(a, rbMask), if2),
                                           _mm256_mullo_epi16(_mm256_and_si256(b, rbMask), f2)),
                          8),
        rbMask);
    const __m256i ag = _mm256_and_si256(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(a, 8), if2),
                                                         _mm256_mullo_epi16(_mm256_srli_epi16(b, 8), f2)),
                                        _mm256_set1_epi32(static_cast<int>(0xFF00FF00)));
    return _mm256_or_si256(rb, ag);
}
