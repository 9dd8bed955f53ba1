// The SSE2 register set of the vector row loops: four 32-bit pixels a register, the operations
// that the loops written over a register set (SimdVector.inl) use. SSE2 is the baseline of every
// x86-64 processor.
//
// Included inside an unnamed namespace, after <emmintrin.h>, by each file that builds loops for
// this level: nothing here may include anything.

struct Sse2
{
    using R = __m128i;
    static constexpr int N = 4;

    static R Load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(std::uint32_t* p, R v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    // The first n (below N) pixels, read and written one or two at a time; the rest of the
    // register is zero.
    static R LoadPart(const std::uint32_t* p, int n)
    {
        if (n == 1)
            return _mm_cvtsi32_si128(static_cast<int>(p[0]));
        R two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        return n == 2 ? two : _mm_unpacklo_epi64(two, _mm_cvtsi32_si128(static_cast<int>(p[2])));
    }
    static void StorePart(std::uint32_t* p, R v, int n)
    {
        if (n == 1)
        {
            p[0] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
            return;
        }
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
        if (n == 3)
            p[2] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
    }
    static R Load16Part(const std::uint16_t* p, int n)
    {
        return _mm_setr_epi32(p[0], n > 1 ? p[1] : 0, n > 2 ? p[2] : 0, 0);
    }
    static void Store16Part(std::uint16_t* p, R v, int n)
    {
        alignas(16) std::uint32_t b[N];
        _mm_store_si128(reinterpret_cast<__m128i*>(b), v);
        for (int i = 0; i < n; ++i)
            p[i] = static_cast<std::uint16_t>(b[i]);
    }
    static R Load16(const std::uint16_t* p)
    {
        return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
    }
    // The low 16 bits of each lane (sign-extended first, so that the signed pack keeps them).
    static void Store16(std::uint16_t* p, R v)
    {
        v = _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(v, v));
    }
    static R Gather(const std::uint32_t* base, int, const int* index)
    {
        return _mm_set_epi32(static_cast<int>(base[index[3]]), static_cast<int>(base[index[2]]),
                             static_cast<int>(base[index[1]]), static_cast<int>(base[index[0]]));
    }
    static R Set1(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static R Zero() { return _mm_setzero_si128(); }
    static R Add(R a, R b) { return _mm_add_epi32(a, b); }
    static R Sub(R a, R b) { return _mm_sub_epi32(a, b); }
    static R And(R a, R b) { return _mm_and_si128(a, b); }
    static R Or(R a, R b) { return _mm_or_si128(a, b); }
    static R AndNot(R a, R b) { return _mm_andnot_si128(a, b); }
    static R Srl(R a, int n) { return _mm_srli_epi32(a, n); }
    static R Sll(R a, int n) { return _mm_slli_epi32(a, n); }
    static R CmpEq(R a, R b) { return _mm_cmpeq_epi32(a, b); }
    static bool AllTrue(R m) { return _mm_movemask_epi8(m) == 0xFFFF; }
    // a where the mask's bytes are all ones, b where they are zero (the lanes CmpEq gives, or the
    // bytes of a constant).
    static R Select(R mask, R a, R b)
    {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    // Each pixel's alpha in both 16-bit halves of its lane.
    static R Alpha16(R p)
    {
        R a = _mm_srli_epi32(p, 24);
        return _mm_or_si128(a, _mm_slli_epi32(a, 16));
    }
    static R DivTrunc(R num, R den)
    {
        return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(num), _mm_cvtepi32_ps(den)));
    }
    // The over blend's N = da + ((255 - da) x a) / 255 and w = (a x 255) / N; the division in
    // single precision truncates exactly (a x 255 and N are exact, and a quotient that is not
    // whole stays at least 1 / 255 from the next whole number). A zero alpha over a zero alpha
    // gives w = 0 (the pixel as it was) rather than 0 / 0.
    static void OverWeights(R da, R a, R& n, R& w)
    {
        R t = _mm_mullo_epi16(_mm_sub_epi32(_mm_set1_epi32(255), da), a);
        n = _mm_add_epi32(da, _mm_srli_epi32(_mm_mulhi_epu16(t, _mm_set1_epi32(0x8081)), 7));
        w = DivTrunc(_mm_mullo_epi16(a, _mm_set1_epi32(255)), _mm_max_epi16(n, _mm_set1_epi32(1)));
    }
    static R AddSatU8(R a, R b) { return _mm_adds_epu8(a, b); }
    static R SubSatU8(R a, R b) { return _mm_subs_epu8(a, b); }
    static R CmpEq8(R a, R b) { return _mm_cmpeq_epi8(a, b); }
    static R Add8(R a, R b) { return _mm_add_epi8(a, b); }
    static R Sub8(R a, R b) { return _mm_sub_epi8(a, b); }
    // 16-bit lanes.
    static R Mul16(R a, R b) { return _mm_mullo_epi16(a, b); }
    static R MulHi16(R a, R b) { return _mm_mulhi_epu16(a, b); }
    static R Add16(R a, R b) { return _mm_add_epi16(a, b); }
    static R Sub16(R a, R b) { return _mm_sub_epi16(a, b); }
    static R AddSatU16(R a, R b) { return _mm_adds_epu16(a, b); }
    static R CmpEq16(R a, R b) { return _mm_cmpeq_epi16(a, b); }
    static R Srl16(R a, int n) { return _mm_srli_epi16(a, n); }
    static R Min16(R a, R b) { return _mm_min_epi16(a, b); }
    static R Max16(R a, R b) { return _mm_max_epi16(a, b); }
    // Pixels to 16-bit channels and back; the low half holds the first pixels of each 128 bits.
    static R UnpackLo8(R a) { return _mm_unpacklo_epi8(a, _mm_setzero_si128()); }
    static R UnpackHi8(R a) { return _mm_unpackhi_epi8(a, _mm_setzero_si128()); }
    static R UnpackLo32(R a, R b) { return _mm_unpacklo_epi32(a, b); }
    static R UnpackHi32(R a, R b) { return _mm_unpackhi_epi32(a, b); }
    static R Pack16To8(R lo, R hi) { return _mm_packus_epi16(lo, hi); }
    static void StoreLoHi16(std::uint16_t* p, R lo, R hi)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8), hi);
    }
    static void LoadLoHi16(const std::uint16_t* p, R& lo, R& hi)
    {
        lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    }
};
