// The AVX2 register set of the vector row loops: eight 32-bit pixels a register (see
// SimdSse2.inl for what a register set offers).
//
// Included inside an unnamed namespace, after <immintrin.h> and inside the region that switches
// the compiler's target to AVX2, by each file that builds loops for this level: nothing here may
// include anything.

struct Avx2
{
    using R = __m256i;
    static constexpr int N = 8;

    static R Load(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(std::uint32_t* p, R v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    // The first n (below N) pixels; the rest of the register is zero and is not written back.
    static R FirstLanes(int n)
    {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static R LoadPart(const std::uint32_t* p, int n)
    {
        return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), FirstLanes(n));
    }
    static void StorePart(std::uint32_t* p, R v, int n)
    {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), FirstLanes(n), v);
    }
    static R Load16Part(const std::uint16_t* p, int n)
    {
        return _mm256_setr_epi32(p[0], n > 1 ? p[1] : 0, n > 2 ? p[2] : 0, n > 3 ? p[3] : 0, n > 4 ? p[4] : 0,
                                 n > 5 ? p[5] : 0, n > 6 ? p[6] : 0, 0);
    }
    static void Store16Part(std::uint16_t* p, R v, int n)
    {
        alignas(32) std::uint32_t b[N];
        _mm256_store_si256(reinterpret_cast<__m256i*>(b), v);
        for (int i = 0; i < n; ++i)
            p[i] = static_cast<std::uint16_t>(b[i]);
    }
    static R Load16(const std::uint16_t* p)
    {
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    static void Store16(std::uint16_t* p, R v)
    {
        v = _mm256_and_si256(v, _mm256_set1_epi32(0xFFFF));
        __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), packed);
    }
    // base[index[k]] for each lane. Samples that lie within eight pixels of the first (any
    // enlargement) come from one load and a permute, which is much quicker than a gather.
    static R Gather(const std::uint32_t* base, int length, const int* index)
    {
        R offsets = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index));
        int first = index[0];
        if (first >= 0 && first + N <= length)
        {
            R within = _mm256_sub_epi32(offsets, _mm256_set1_epi32(first));
            if (AllTrue(CmpEq(_mm256_and_si256(within, _mm256_set1_epi32(~(N - 1))), Zero())))
                return _mm256_permutevar8x32_epi32(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + first)), within);
        }
        return _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), offsets, 4);
    }
    static R Set1(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static R Zero() { return _mm256_setzero_si256(); }
    static R Add(R a, R b) { return _mm256_add_epi32(a, b); }
    static R Sub(R a, R b) { return _mm256_sub_epi32(a, b); }
    static R And(R a, R b) { return _mm256_and_si256(a, b); }
    static R Or(R a, R b) { return _mm256_or_si256(a, b); }
    static R AndNot(R a, R b) { return _mm256_andnot_si256(a, b); }
    static R Srl(R a, int n) { return _mm256_srli_epi32(a, n); }
    static R Sll(R a, int n) { return _mm256_slli_epi32(a, n); }
    static R CmpEq(R a, R b) { return _mm256_cmpeq_epi32(a, b); }
    static bool AllTrue(R m) { return _mm256_movemask_epi8(m) == -1; }
    static R Select(R mask, R a, R b) { return _mm256_blendv_epi8(b, a, mask); }
    // The alpha byte of each pixel picked into both 16-bit halves (the shuffle works within each
    // 128-bit half).
    static R Alpha16(R p)
    {
        const __m128i pick = _mm_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
        return _mm256_shuffle_epi8(p, _mm256_broadcastsi128_si256(pick));
    }
    static R DivTrunc(R num, R den)
    {
        return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(num), _mm256_cvtepi32_ps(den)));
    }
    // As in the SSE2 form: the division in single precision truncates exactly.
    static void OverWeights(R da, R a, R& n, R& w)
    {
        R t = _mm256_mullo_epi16(_mm256_sub_epi32(_mm256_set1_epi32(255), da), a);
        n = _mm256_add_epi32(da, _mm256_srli_epi32(_mm256_mulhi_epu16(t, _mm256_set1_epi32(0x8081)), 7));
        w = DivTrunc(_mm256_mullo_epi16(a, _mm256_set1_epi32(255)),
                     _mm256_max_epi16(n, _mm256_set1_epi32(1)));
    }
    static R AddSatU8(R a, R b) { return _mm256_adds_epu8(a, b); }
    static R SubSatU8(R a, R b) { return _mm256_subs_epu8(a, b); }
    static R CmpEq8(R a, R b) { return _mm256_cmpeq_epi8(a, b); }
    static R Add8(R a, R b) { return _mm256_add_epi8(a, b); }
    static R Sub8(R a, R b) { return _mm256_sub_epi8(a, b); }
    static R Mul16(R a, R b) { return _mm256_mullo_epi16(a, b); }
    static R MulHi16(R a, R b) { return _mm256_mulhi_epu16(a, b); }
    static R Add16(R a, R b) { return _mm256_add_epi16(a, b); }
    static R Sub16(R a, R b) { return _mm256_sub_epi16(a, b); }
    static R AddSatU16(R a, R b) { return _mm256_adds_epu16(a, b); }
    static R CmpEq16(R a, R b) { return _mm256_cmpeq_epi16(a, b); }
    static R Srl16(R a, int n) { return _mm256_srli_epi16(a, n); }
    static R Min16(R a, R b) { return _mm256_min_epi16(a, b); }
    static R Max16(R a, R b) { return _mm256_max_epi16(a, b); }
    // The unpacks work within each 128-bit half: the low result holds pixels 0, 1, 4, 5 and the
    // high one 2, 3, 6, 7; the 16-bit loads and stores below put them back in order.
    static R UnpackLo8(R a) { return _mm256_unpacklo_epi8(a, _mm256_setzero_si256()); }
    static R UnpackHi8(R a) { return _mm256_unpackhi_epi8(a, _mm256_setzero_si256()); }
    static R UnpackLo32(R a, R b) { return _mm256_unpacklo_epi32(a, b); }
    static R UnpackHi32(R a, R b) { return _mm256_unpackhi_epi32(a, b); }
    static R Pack16To8(R lo, R hi) { return _mm256_packus_epi16(lo, hi); }
    static void StoreLoHi16(std::uint16_t* p, R lo, R hi)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_permute2x128_si256(lo, hi, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 16), _mm256_permute2x128_si256(lo, hi, 0x31));
    }
    static void LoadLoHi16(const std::uint16_t* p, R& lo, R& hi)
    {
        R a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        R b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16));
        lo = _mm256_permute2x128_si256(a, b, 0x20);
        hi = _mm256_permute2x128_si256(a, b, 0x31);
    }
};
