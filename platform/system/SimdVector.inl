// What the vector row loops share, written once over a register set V (SimdSse2.inl,
// SimdAvx2.inl: one 32-bit pixel a lane, V::N lanes): constants, exact products and divisions,
// the over blend's weights, the per-channel mixes, and the walk of a row by whole registers and
// a partial one.
//
// Included inside an unnamed namespace, after a register set, by each file that builds loops:
// nothing here may include anything.

template <class V> struct Vec
{
    using R = typename V::R;
    static constexpr int N = V::N;

    static R C(std::uint32_t v) { return V::Set1(v); }
    // A factor below 65536 in both 16-bit halves of each lane, as Mul and Mul16 take it.
    static R Dup16(R f) { return V::Or(f, V::Sll(f, 16)); }
    // The exact 32-bit product (modulo 2^32) of each lane and a factor below 65536 (as Dup16).
    static R Mul(R a, R f2) { return V::Add(V::Mul16(a, f2), V::Sll(V::MulHi16(a, f2), 16)); }
    // v / 255 for v below 65536.
    static R Div255(R v) { return V::Srl(V::MulHi16(v, C(0x8081)), 7); }
    // a where the mask's lanes are all ones (as CmpEq gives them), b where they are zero.
    static R Select(R mask, R a, R b) { return V::Select(mask, a, b); }

    // The over blend's new alpha and the source weight for source alphas a (1..255 where the
    // result is used) onto destination alphas da. Where the destination is opaque, N = 255
    // and w = a; the division is made only for registers that hold other pixels.
    static void Over(R da, R a, R& n, R& w)
    {
        R opaque = V::CmpEq(da, C(255));
        if (V::AllTrue(opaque))
        {
            n = C(255);
            w = a;
            return;
        }
        V::OverWeights(da, a, n, w);
    }

    // The mix below with w = 255, as every opaque source pixel blends: red and green come to
    // s - 1 where d < s and s elsewhere, blue to s - 1 unless it is 0; the alpha is 255.
    static R MixFull(R d, R s)
    {
        // With the destination's blue taken as 0, "d < s" is "s != 0" for blue.
        R below = V::SubSatU8(s, V::And(d, C(0xFFFFFF00)));
        R keep = V::CmpEq8(below, V::Zero());
        return V::Or(V::Sub8(s, V::Add8(keep, C(0x01010101))), C(0xFF000000));
    }

    // Per channel ((d x (256 - w)) >> 8) + ((s x w) >> 8) on the two masked words, w <= 256; the
    // alpha byte is 0. Red and blue come from one sum whose bits 8 to 15 are the only ones to
    // drop (red's sum stays below 65536 << 8, blue's below 256), green from the low half of the
    // other: one select of bytes puts them together.
    static R MixSeparately(R d, R s, R w2, R iw2)
    {
        R rb = V::Add(V::Srl(V::Mul16(V::And(d, C(0xFF00FF)), iw2), 8),
                      V::Srl(V::Mul16(V::And(s, C(0xFF00FF)), w2), 8));
        R g = V::Add(V::Mul16(V::Srl16(d, 8), iw2), V::Mul16(V::Srl16(s, 8), w2));
        return V::Select(C(0xFF00), g, rb);
    }
};

// d[i] = op(d[i]) (and op(d[i], s[i])) for fewer pixels than a register holds: V loads and
// stores only those pixels.
template <class V, class Op> inline void Part1(std::uint32_t* d, int n, const Op& op)
{
    if (n > 0)
        V::StorePart(d, op(V::LoadPart(d, n)), n);
}

template <class V, class Op> inline void Part2(std::uint32_t* d, const std::uint32_t* s, int n, const Op& op)
{
    if (n > 0)
        V::StorePart(d, op(V::LoadPart(d, n), V::LoadPart(s, n)), n);
}

// d[i] = op(d[i]) over a row.
template <class V, class Op> inline void Row1(std::uint32_t* d, int n, const Op& op)
{
    int i = 0;
    for (; i + V::N <= n; i += V::N)
        V::Store(d + i, op(V::Load(d + i)));
    Part1<V>(d + i, n - i, op);
}

// d[i] = op(d[i], s[i]).
template <class V, class Op> inline void Row2(std::uint32_t* d, const std::uint32_t* s, int n, const Op& op)
{
    int i = 0;
    for (; i + V::N <= n; i += V::N)
        V::Store(d + i, op(V::Load(d + i), V::Load(s + i)));
    Part2<V>(d + i, s + i, n - i, op);
}

// The cache line that holds the pixel below from p, fetched to be written: a hint, which never
// faults (the address is not formed as a pointer) and changes no pixel.
inline void FetchBelow(const std::uint32_t* p, std::ptrdiff_t below)
{
    std::uintptr_t at =
        reinterpret_cast<std::uintptr_t>(p) + static_cast<std::uintptr_t>(below) * sizeof(std::uint32_t);
    __builtin_prefetch(reinterpret_cast<const void*>(at), 1);
}

// d[i] = op(d[i], s[i]) over a row of source pixels walked by its run table: at each pixel the
// number of pixels from it on whose alpha is alike (all 0, all 255 or all between), at most 255
// and at least 1, as a memory image's normal run table holds them. Deciding once a run spares
// the per-register tests that mispredict wherever a row turns from one kind of pixel to another,
// and lets each kind take its own arithmetic:
// - runs of alpha 0 are left (ops(d, s) must give back d there);
// - whole registers inside runs of alpha 255 take ops.Opaque(d, s), and a run at least a
//   register long closes with a register that ends where it ends, so that up to N - 1 of its
//   pixels take Opaque a second time: Opaque must give the same pixel again on its own result;
// - whole registers inside runs of alpha between take ops.Partial(d, s);
// - the rest of a run takes ops(d, s) in a register that reaches into the runs after it (ops
//   gives every lane its own pixel, whatever its alpha), and the walk goes on after it.
// Every register written has its line in the row below (below pixels on) fetched: the next
// row's drawn pixels lie mostly under this row's.
template <class V, class Ops>
inline void RowByRuns(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* runs, int n,
                      std::ptrdiff_t below, const Ops& ops)
{
    constexpr int N = V::N;
    int i = 0;
    while (i < n)
    {
        int end = i + (runs[i] > 0 ? runs[i] : 1);
        if (end > n)
            end = n;
        std::uint32_t a = s[i] >> 24;
        if (a == 0)
        {
            i = end;
            continue;
        }
        if (a == 255 && end - i >= N)
        {
            for (; i + N <= end; i += N)
            {
                FetchBelow(d + i, below);
                V::Store(d + i, ops.Opaque(V::Load(d + i), V::Load(s + i)));
            }
            if (i < end)
            {
                FetchBelow(d + end - 1, below);
                V::Store(d + end - N, ops.Opaque(V::Load(d + end - N), V::Load(s + end - N)));
            }
            i = end;
            continue;
        }
        if (a != 255)
            for (; i + N <= end; i += N)
            {
                FetchBelow(d + i, below);
                V::Store(d + i, ops.Partial(V::Load(d + i), V::Load(s + i)));
            }
        if (i == end)
            continue;
        FetchBelow(d + i, below);
        if (i + N <= n)
        {
            V::Store(d + i, ops(V::Load(d + i), V::Load(s + i)));
            i += N;
        }
        else
        {
            Part2<V>(d + i, s + i, n - i, ops);
            i = n;
        }
    }
}
