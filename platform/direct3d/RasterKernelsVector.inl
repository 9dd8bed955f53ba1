// The vector forms of the triangle row loops, written once over a register set V with the
// shared helpers of platform/system/SimdVector.inl, and compiled in one file per instruction set.
// Every product is formed in 16-bit lanes only where it is known to fit, so each form gives the
// reference's pixels bit for bit.
//
// Included inside an unnamed namespace by RasterKernelsSse2.cpp and RasterKernelsAvx2.cpp, after
// every header and the shared helpers: nothing here may include anything.

// d[i] = op(d[i], s[i]) over a row, leaving alone (neither reading nor writing) the pixels of
// every register whose source pixels all have alpha 0: no blend changes a pixel under them.
template <class V, class Op> inline void BlendRow(std::uint32_t* d, const std::uint32_t* s, int n, const Op& op)
{
    using R = typename V::R;
    int i = 0;
    for (; i + V::N <= n; i += V::N)
    {
        R sv = V::Load(s + i);
        if (V::AllTrue(V::CmpEq(V::Srl(sv, 24), V::Zero())))
            continue;
        V::Store(d + i, op(V::Load(d + i), sv));
    }
    if (i < n)
        Part2<V>(d + i, s + i, n - i, op);
}

// The modulation of each pixel by one colour: every channel (p x (m + 1)) >> 8, where each product
// fits a 16-bit lane.
template <class V> struct Modulation
{
    using X = Vec<V>;
    using R = typename V::R;

    explicit Modulation(std::uint32_t m)
        : plain(m == 0xFFFFFFFF), rb(X::C((((m >> 16) & 0xFF) + 1) << 16 | ((m & 0xFF) + 1))),
          ag(X::C(((m >> 24) + 1) << 16 | (((m >> 8) & 0xFF) + 1)))
    {
    }
    R Of(R p) const
    {
        if (plain)
            return p;
        R low = V::Srl16(V::Mul16(V::And(p, X::C(0xFF00FF)), rb), 8);
        R high = V::And(V::Mul16(V::Srl16(p, 8), ag), X::C(0xFF00FF00));
        return V::Or(low, high);
    }

    bool plain;
    R rb;
    R ag;
};

template <class V> void VTriangleKeep(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t m)
{
    using X = Vec<V>;
    using R = typename V::R;
    const Modulation<V> mod(m);
    BlendRow<V>(d, s, n, [&](R dv, R sv) {
        R c = mod.Of(sv);
        R a = V::Srl(c, 24);
        R keptAlpha = V::And(dv, X::C(0xFF000000));
        R opaque = V::CmpEq(a, X::C(255));
        if (V::AllTrue(opaque))
            return V::Or(keptAlpha, V::And(c, X::C(0xFFFFFF)));
        R clear = V::CmpEq(a, V::Zero());
        if (V::AllTrue(clear))
            return dv;
        R a2 = X::Dup16(a);
        R mixed = X::MixSeparately(dv, c, a2, V::Sub(X::C(0x01000100), a2));
        R rgb = X::Select(opaque, V::And(c, X::C(0xFFFFFF)), mixed);
        return X::Select(clear, dv, V::Or(keptAlpha, rgb));
    });
}

template <class V> void VTriangleOver(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t m)
{
    using X = Vec<V>;
    using R = typename V::R;
    const Modulation<V> mod(m);
    BlendRow<V>(d, s, n, [&](R dv, R sv) {
        R c = mod.Of(sv);
        R a = V::Srl(c, 24);
        R opaque = V::CmpEq(a, X::C(255));
        if (V::AllTrue(opaque))
            return V::Or(c, X::C(0xFF000000));
        R clear = V::CmpEq(a, V::Zero());
        if (V::AllTrue(clear))
            return dv;
        R na, w;
        X::Over(V::Srl(dv, 24), a, na, w);
        R w2 = X::Dup16(w);
        R mixed = V::Or(X::MixSeparately(dv, c, w2, V::Sub(X::C(0x01000100), w2)), V::Sll(na, 24));
        return X::Select(clear, dv, X::Select(opaque, V::Or(c, X::C(0xFF000000)), mixed));
    });
}

template <class V> void VTriangleAdd(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t m)
{
    using X = Vec<V>;
    using R = typename V::R;
    const Modulation<V> mod(m);
    BlendRow<V>(d, s, n, [&](R dv, R sv) {
        R c = mod.Of(sv);
        R a2 = X::Dup16(V::Add(V::Srl(c, 24), X::C(1)));
        // The shares' alpha byte is 0: the pixel keeps its alpha.
        R rb = V::Srl16(V::Mul16(V::And(c, X::C(0xFF00FF)), a2), 8);
        R g = V::And(V::Mul16(V::Srl16(c, 8), a2), X::C(0xFF00));
        return V::AddSatU8(dv, V::Or(rb, g));
    });
}

// One mix covers the three cases of a pixel: with the source's weight w = a, but 256 where a is
// 255, per channel ((c x w) >> 8) + ((d x (256 - w)) >> 8) gives d's channels where a is 0 and
// c's where a is 255 (every product stays below 65536), and the blend's mix between. No lane is
// picked out by a test, so a register costs the same whatever its alphas (a branch on them would
// go wrong often along a sprite's rows); only registers that change nothing are passed by.
template <class V, bool Plain> void VDeviceBlendRow(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t m)
{
    using X = Vec<V>;
    using R = typename V::R;
    const Modulation<V> mod(m);
    const R gMask = X::C(0xFF00);
    const R rbMask = X::C(0xFF00FF);
    const R alphaMask = X::C(0xFF000000);
    const R opaqueAlpha = X::C(255);
    const R full = X::C(0x01000100);
    BlendRow<V>(d, s, n, [&](R dv, R sv) {
        const R c = Plain ? sv : mod.Of(sv);
        const R a = V::Srl(c, 24);
        const R w = X::Dup16(V::Sub(a, V::CmpEq(a, opaqueAlpha)));
        const R iw = V::Sub(full, w);
        const R rb = V::Add(V::Srl16(V::Mul16(V::And(c, rbMask), w), 8), V::Srl16(V::Mul16(V::And(dv, rbMask), iw), 8));
        const R g = V::Add(V::And(V::Mul16(V::Srl16(c, 8), w), gMask), V::And(V::Mul16(V::Srl16(dv, 8), iw), gMask));
        return V::Or(V::And(dv, alphaMask), V::Or(rb, g));
    });
}

template <class V> void VDeviceBlend(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t m)
{
    if (m == 0xFFFFFFFF)
        VDeviceBlendRow<V, true>(d, s, n, m);
    else
        VDeviceBlendRow<V, false>(d, s, n, m);
}

// a (256 - f) + b f per 16-bit lane, which stays below 65536 for channels and f up to 256.
template <class V> void VBilinearRow(std::uint32_t* out, const std::uint32_t* upper, const std::uint32_t* lower,
                                     int n, std::uint32_t fx, std::uint32_t fy)
{
    using X = Vec<V>;
    using R = typename V::R;
    const R fx2 = X::C(fx * 0x10001);
    const R ifx2 = X::C((256 - fx) * 0x10001);
    const R fy2 = X::C(fy * 0x10001);
    const R ify2 = X::C((256 - fy) * 0x10001);
    const R rbMask = X::C(0xFF00FF);
    const R agMask = X::C(0xFF00FF00);
    auto lerp = [&](R a, R b, R f2, R if2) {
        R rb = V::And(V::Srl(V::Add16(V::Mul16(V::And(a, rbMask), if2), V::Mul16(V::And(b, rbMask), f2)), 8),
                      rbMask);
        R ag = V::And(V::Add16(V::Mul16(V::Srl16(a, 8), if2), V::Mul16(V::Srl16(b, 8), f2)), agMask);
        return V::Or(rb, ag);
    };
    auto mix = [&](R u0, R u1, R l0, R l1) {
        return lerp(lerp(u0, u1, fx2, ifx2), lerp(l0, l1, fx2, ifx2), fy2, ify2);
    };
    int i = 0;
    for (; i + V::N <= n; i += V::N)
        V::Store(out + i, mix(V::Load(upper + i), V::Load(upper + i + 1), V::Load(lower + i),
                              V::Load(lower + i + 1)));
    const int rest = n - i;
    if (rest > 0)
        V::StorePart(out + i, mix(V::LoadPart(upper + i, rest), V::LoadPart(upper + i + 1, rest),
                                  V::LoadPart(lower + i, rest), V::LoadPart(lower + i + 1, rest)),
                     rest);
}

template <class V>
void VColourTexels(std::uint32_t* out, const std::uint32_t* s, int n, std::uint32_t m, TexelColourOp op)
{
    using X = Vec<V>;
    using R = typename V::R;
    const R colour = X::C(m & 0xFFFFFF);
    const R alpha1 = X::C(((m >> 24) + 1) << 16);
    const R rgbMask = X::C(0xFFFFFF);
    auto colourOf = [&](R t) {
        // The texel's alpha times the colour's in the high 16-bit lane, then back to its byte.
        R a = V::Sll(V::Srl16(V::Mul16(V::And(V::Srl(t, 8), X::C(0xFF0000)), alpha1), 8), 8);
        a = V::And(a, X::C(0xFF000000));
        R rgb = op == TexelColourOp::kAdd ? V::And(V::AddSatU8(t, colour), rgbMask) : colour;
        return V::Or(a, rgb);
    };
    int i = 0;
    for (; i + V::N <= n; i += V::N)
        V::Store(out + i, colourOf(V::Load(s + i)));
    if (i < n)
        V::StorePart(out + i, colourOf(V::LoadPart(s + i, n - i)), n - i);
}

// The filtered and nearest spans take the form each level gives them (a gather where the level
// has one).
template <class V>
RasterKernels MakeVectorRasterKernels(SimdLevel level, decltype(RasterKernels::filteredSpan) filteredSpan,
                                      decltype(RasterKernels::nearestSpan) nearestSpan)
{
    return RasterKernels{
        level,           VTriangleKeep<V>, VTriangleOver<V>, VTriangleAdd<V>, VDeviceBlend<V>,
        VBilinearRow<V>, filteredSpan,     VColourTexels<V>, nearestSpan,
    };
}
