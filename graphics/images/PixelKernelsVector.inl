// The vector forms of the blitter row loops, written once over a set of register operations V
// (one 32-bit pixel a lane; V::N lanes, with the helpers of platform/system/SimdVector.inl) and
// compiled in one file per instruction set. Each
// kernel repeats the reference's masked-word arithmetic on whole registers: a product is
// formed exactly as the reference's 32-bit one (Mul, or the 16-bit multiply where every lane's
// product is known to fit), so the pixels are the same bit for bit, also on the wrapping
// corner cases that real pictures never reach.
//
// Included inside an unnamed namespace by PixelKernelsSse2.cpp and PixelKernelsAvx2.cpp, after
// every header and the shared helpers: nothing here may include anything.

// The same for 16-bit pixels, each widened to a lane; s may be null for fills.
template <class V, class Op> inline void Part16(std::uint16_t* d, const std::uint32_t* s, int n, const Op& op)
{
    if (n > 0)
        V::Store16Part(d, op(V::Load16Part(d, n), s ? V::LoadPart(s, n) : V::Zero()), n);
}

template <class V, class Op> inline void Row16(std::uint16_t* d, const std::uint32_t* s, int n, const Op& op)
{
    int i = 0;
    for (; i + V::N <= n; i += V::N)
        V::Store16(d + i, op(V::Load16(d + i), s ? V::Load(s + i) : V::Zero()));
    Part16<V>(d + i, s ? s + i : nullptr, n - i, op);
}

// ---- Memory images ----

template <class V> void VFillOver(std::uint32_t* d, int n, std::uint32_t c)
{
    using X = Vec<V>;
    using R = typename V::R;
    const R a = X::C(c >> 24);
    const R crb = X::C(c & 0xFF00FF);
    const R cg = X::C((c >> 8) & 0xFF);
    // Onto opaque pixels w is the colour's alpha: the colour's side of the mix is fixed.
    const std::uint32_t ca = c >> 24;
    const R opaqueIw2 = X::C((256 - ca) * 0x10001);
    const R colourRb = X::C((c & 0xFF00FF) * ca);
    const R colourG = X::C(((c >> 8) & 0xFF) * ca);
    Row1<V>(d, n, [&](R dv) {
        R da = V::Srl(dv, 24);
        if (V::AllTrue(V::CmpEq(da, X::C(255))))
        {
            R rb = V::And(V::Srl(V::Add(V::Mul16(V::And(dv, X::C(0xFF00FF)), opaqueIw2), colourRb), 8),
                          X::C(0xFF00FF));
            R g = V::And(V::Add(V::Mul16(V::Srl16(dv, 8), opaqueIw2), colourG), X::C(0xFF00));
            return V::Or(V::Or(rb, g), X::C(0xFF000000));
        }
        R na, w;
        X::Over(da, a, na, w);
        R w2 = X::Dup16(w);
        R iw2 = V::Sub(X::C(0x01000100), w2);
        R rb = V::And(V::Srl(V::Add(V::Mul16(V::And(dv, X::C(0xFF00FF)), iw2), V::Mul16(crb, w2)), 8),
                      X::C(0xFF00FF));
        R g = V::And(V::Add(V::Mul16(V::Srl16(dv, 8), iw2), V::Mul16(cg, w2)), X::C(0xFF00));
        return V::Or(V::Or(rb, g), V::Sll(na, 24));
    });
}

template <class V> void VMixOpaque(std::uint32_t* d, const std::uint32_t* s, int n)
{
    using X = Vec<V>;
    using R = typename V::R;
    Row2<V>(d, s, n, [&](R dv, R sv) {
        R a = V::Srl(sv, 24);
        if (V::AllTrue(V::CmpEq(a, X::C(255))))
            return X::MixFull(dv, sv);
        R w2 = X::Dup16(a);
        R iw2 = V::Sub(X::C(0x01000100), w2);
        return V::Or(X::MixSeparately(dv, sv, w2, iw2), X::C(0xFF000000));
    });
}

// The over blend of each source pixel by its own alpha. A source alpha of 0 gives N = d_a and
// w = 0, which mix back the pixel exactly, and one of 255 gives N = w = 255 over any
// destination: registers all of one or the other take shortcuts, as do registers onto opaque
// pixels. Runs of partly transparent pixels onto a destination with alpha (kShortcuts false)
// would seldom take them and do not look.
template <class V, bool kShortcuts = true> struct BlendOverOp
{
    using X = Vec<V>;
    using R = typename V::R;
    R operator()(R dv, R sv) const
    {
        R a = V::Srl(sv, 24);
        if (kShortcuts && V::AllTrue(V::CmpEq(a, V::Zero())))
            return dv;
        if (kShortcuts && V::AllTrue(V::CmpEq(a, X::C(255))))
            return X::MixFull(dv, sv);
        R na, w;
        if (kShortcuts)
            X::Over(V::Srl(dv, 24), a, na, w);
        else
            V::OverWeights(V::Srl(dv, 24), a, na, w);
        R w2 = X::Dup16(w);
        R iw2 = V::Sub(X::C(0x01000100), w2);
        return V::Or(X::MixSeparately(dv, sv, w2, iw2), V::Sll(na, 24));
    }
};

template <class V> void VBlendOver(std::uint32_t* d, const std::uint32_t* s, int n)
{
    Row2<V>(d, s, n, BlendOverOp<V>());
}

// The untinted blits walk the source row's runs (RowByRuns). Onto opaque pixels opaque runs are
// copied and partly transparent ones mixed by their alpha; a register of any pixels mixes its
// opaque lanes with w = 256, which gives back the source pixel exactly, and its clear lanes keep
// the pixel (a mix with w = 0 would give its colour under alpha 255, which a pixel that is not
// opaque after all would not keep).
template <class V> struct BlitOntoOpaqueOps
{
    using X = Vec<V>;
    using R = typename V::R;
    R Opaque(R, R sv) const { return sv; }
    R Partial(R dv, R sv) const
    {
        R w2 = V::Alpha16(sv);
        return V::Or(X::MixSeparately(dv, sv, w2, V::Sub(X::C(0x01000100), w2)), X::C(0xFF000000));
    }
    R operator()(R dv, R sv) const
    {
        R alpha = V::And(sv, X::C(0xFF000000));
        R w2 = V::Sub16(V::Alpha16(sv), V::CmpEq(alpha, X::C(0xFF000000)));
        R mixed = V::Or(X::MixSeparately(dv, sv, w2, V::Sub(X::C(0x01000100), w2)), X::C(0xFF000000));
        return X::Select(V::CmpEq(alpha, V::Zero()), dv, mixed);
    }
};

template <class V>
void VBlitOntoOpaque(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* runs, int n,
                     std::ptrdiff_t below)
{
    RowByRuns<V>(d, s, runs, n, below, BlitOntoOpaqueOps<V>());
}

// Onto any pixels an opaque run blends with N = w = 255 whatever the destination's alpha (its
// red and green come to s or s - 1 by whether d < s, which a second blend onto the result
// keeps); everything else takes the division without looking for shortcuts.
template <class V> struct BlitOverOps : BlendOverOp<V, false>
{
    using R = typename V::R;
    R Opaque(R dv, R sv) const { return Vec<V>::MixFull(dv, sv); }
    R Partial(R dv, R sv) const { return (*this)(dv, sv); }
};

template <class V>
void VBlitOver(std::uint32_t* d, const std::uint32_t* s, const std::uint8_t* runs, int n,
               std::ptrdiff_t below)
{
    RowByRuns<V>(d, s, runs, n, below, BlitOverOps<V>());
}

template <class V> void VBlendOverPartial(std::uint32_t* d, const std::uint32_t* s, int n)
{
    Row2<V>(d, s, n, BlendOverOp<V, false>());
}

template <class V>
void VBlendOverColumns(std::uint32_t* d, const std::uint32_t* row, int rowLength, const int* columns, int n)
{
    const BlendOverOp<V> op;
    int i = 0;
    for (; i + V::N <= n; i += V::N)
        V::Store(d + i, op(V::Load(d + i), V::Gather(row, rowLength, columns + i)));
    if (i < n)
    {
        int rest = n - i;
        int cb[V::N];
        for (int k = 0; k < V::N; ++k)
            cb[k] = columns[i + (k < rest ? k : 0)];
        V::StorePart(d + i, op(V::LoadPart(d + i, rest), V::Gather(row, rowLength, cb)), rest);
    }
}

template <class V>
void VBlendOverGrey(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t ca, std::uint32_t cr)
{
    using X = Vec<V>;
    using R = typename V::R;
    const R alpha = X::C(ca);
    const R grey2 = X::C(cr | (cr << 16));
    Row2<V>(d, s, n, [&](R dv, R sv) {
        R a = X::Div255(V::Mul16(V::Srl(sv, 24), alpha));
        R clear = V::CmpEq(a, V::Zero());
        if (V::AllTrue(clear))
            return dv;
        R na, w;
        X::Over(V::Srl(dv, 24), a, na, w);
        R w2 = X::Dup16(w);
        R iw2 = V::Sub(X::C(0x01000100), w2);
        R scaled = V::And(V::Srl(V::Mul16(V::And(sv, X::C(0xFF00FF)), grey2), 8), X::C(0xFF00FF));
        R rb = V::And(
            V::Add(V::Srl(V::Mul16(scaled, w2), 8), V::Srl(V::Mul16(V::And(dv, X::C(0xFF00FF)), iw2), 8)),
            X::C(0xFF00FF));
        R g = V::And(V::Add(V::Srl(X::Mul(X::Mul(V::And(sv, X::C(0xFF00)), w2), grey2), 16),
                            V::Mul16(V::And(V::Srl(dv, 8), X::C(0xFF)), iw2)),
                     X::C(0xFF00));
        return X::Select(clear, dv, V::Or(V::Or(rb, g), V::Sll(na, 24)));
    });
}

template <class V>
void VBlendOverTint(std::uint32_t* d, const std::uint32_t* s, int n, std::uint32_t ca, std::uint32_t cr,
                    std::uint32_t cg, std::uint32_t cb)
{
    using X = Vec<V>;
    using R = typename V::R;
    const R alpha = X::C(ca);
    const R r2 = X::C(cr | (cr << 16));
    const R g2 = X::C(cg | (cg << 16));
    const R b2 = X::C(cb | (cb << 16));
    Row2<V>(d, s, n, [&](R dv, R sv) {
        R a = X::Div255(V::Mul16(V::Srl(sv, 24), alpha));
        R clear = V::CmpEq(a, V::Zero());
        if (V::AllTrue(clear))
            return dv;
        R na, w;
        X::Over(V::Srl(dv, 24), a, na, w);
        R w2 = X::Dup16(w);
        R iw2 = V::Sub(X::C(0x01000100), w2);
        R r = V::And(V::Add(V::Srl(X::Mul(V::Srl(X::Mul(V::And(sv, X::C(0xFF0000)), w2), 8), r2), 8),
                            V::Srl(X::Mul(V::And(dv, X::C(0xFF0000)), iw2), 8)),
                     X::C(0xFF0000));
        R g = V::And(V::Add(V::Srl(X::Mul(X::Mul(V::And(sv, X::C(0xFF00)), w2), g2), 16),
                            V::Srl(X::Mul(V::And(dv, X::C(0xFF00)), iw2), 8)),
                     X::C(0xFF00));
        R b = V::And(V::Add(V::Srl(X::Mul(X::Mul(V::And(sv, X::C(0xFF)), w2), b2), 16),
                            V::Srl(X::Mul(V::And(dv, X::C(0xFF)), iw2), 8)),
                     X::C(0xFF));
        return X::Select(clear, dv, V::Or(V::Or(V::Or(r, g), b), V::Sll(na, 24)));
    });
}

// Every share below has no bits under its channel's lowest and a zero alpha byte, so the
// saturating byte add of the shares gives the reference's table lookups and keeps the alpha.
template <class V>
void VAddBlit(std::uint32_t* d, const std::uint32_t* s, int n, AddShare share, std::uint32_t kr,
              std::uint32_t kg, std::uint32_t kb)
{
    using X = Vec<V>;
    using R = typename V::R;
    const R colour = X::C(0xFFFFFF);
    const R krb = X::C((kr << 16) | kb);
    const R kgv = X::C(kg);
    switch (share)
    {
    case AddShare::kPlain: {
        auto add = [&](R dv, R sv) { return V::AddSatU8(dv, V::And(sv, colour)); };
        Row2<V>(d, s, n, add);
        break;
    }
    case AddShare::kAlpha:
        Row2<V>(d, s, n, [&](R dv, R sv) {
            R a2 = X::Dup16(V::Srl(sv, 24));
            R rb = V::Srl16(V::Mul16(V::And(sv, X::C(0xFF00FF)), a2), 8);
            R g = V::And(V::Mul16(V::And(V::Srl(sv, 8), X::C(0xFF)), a2), X::C(0xFF00));
            return V::AddSatU8(dv, V::Or(rb, g));
        });
        break;
    case AddShare::kTint:
        Row2<V>(d, s, n, [&](R dv, R sv) {
            R rb = V::Srl16(V::Mul16(V::And(sv, X::C(0xFF00FF)), krb), 8);
            R g = V::And(V::Mul16(V::And(V::Srl(sv, 8), X::C(0xFF)), kgv), X::C(0xFF00));
            return V::AddSatU8(dv, V::Or(rb, g));
        });
        break;
    case AddShare::kTintAlpha:
        Row2<V>(d, s, n, [&](R dv, R sv) {
            R a2 = X::Dup16(V::Srl(sv, 24));
            // Red and green: (channel x k x alpha) >> 16; blue rounds its tint first.
            R u = V::Mul16(V::And(sv, X::C(0xFF00FF)), krb);
            R r = V::And(V::MulHi16(u, a2), X::C(0xFF0000));
            R b = V::And(V::Srl16(V::Mul16(V::Srl16(u, 8), a2), 8), X::C(0xFF));
            R g = V::Sll(V::MulHi16(V::Mul16(V::And(V::Srl(sv, 8), X::C(0xFF)), kgv), a2), 8);
            return V::AddSatU8(dv, V::Or(V::Or(r, g), b));
        });
        break;
    }
}

// ---- The smooth stretch ----

template <class V>
void VStretchTaps(std::uint16_t* sums, const std::uint32_t* row, int rowLength, const StretchTaps& taps,
                  int n)
{
    using X = Vec<V>;
    using R = typename V::R;
    constexpr int N = V::N;
    auto mix = [&](const int* first, const int* second, R weights, R& lo, R& hi) {
        R f = X::Dup16(weights);
        R g = V::Sub(X::C(0x01010101), f); // 257 - f in both halves
        R a = V::Gather(row, rowLength, first), b = V::Gather(row, rowLength, second);
        lo = V::Add16(V::Mul16(V::UnpackLo8(a), V::UnpackLo32(f, f)),
                      V::Mul16(V::UnpackLo8(b), V::UnpackLo32(g, g)));
        hi = V::Add16(V::Mul16(V::UnpackHi8(a), V::UnpackHi32(f, f)),
                      V::Mul16(V::UnpackHi8(b), V::UnpackHi32(g, g)));
    };
    int j = 0;
    for (; j + N <= n; j += N)
    {
        R lo, hi;
        mix(taps.first + j, taps.second + j, V::Load16(taps.weight + j), lo, hi);
        V::StoreLoHi16(sums + 4 * j, lo, hi);
    }
    if (j < n)
    {
        int rest = n - j;
        int first[N], second[N];
        std::uint16_t weight[N] = {};
        for (int k = 0; k < N; ++k)
        {
            first[k] = taps.first[j + (k < rest ? k : 0)];
            second[k] = taps.second[j + (k < rest ? k : 0)];
            if (k < rest)
                weight[k] = taps.weight[j + k];
        }
        R lo, hi;
        mix(first, second, V::Load16(weight), lo, hi);
        std::uint16_t out[4 * N];
        V::StoreLoHi16(out, lo, hi);
        __builtin_memcpy(sums + 4 * j, out, 4 * rest * sizeof(std::uint16_t));
    }
}

template <class V>
void VMixSumRows(std::uint32_t* out, const std::uint16_t* upper, const std::uint16_t* lower, std::uint32_t g,
                 int n)
{
    using R = typename V::R;
    constexpr int N = V::N;
    const R gv = V::Set1(g | (g << 16));
    const R ig = V::Set1((256 - g) | ((256 - g) << 16));
    const R one = V::Set1(0x00010001);
    // (u x g + l x (256 - g)) >> 16 from the 16-bit halves of both products and the carry of
    // their low halves' sum.
    auto top = [&](R u, R l) {
        R lo1 = V::Mul16(u, gv), lo2 = V::Mul16(l, ig);
        R sum = V::Add16(lo1, lo2);
        R noCarry = V::CmpEq16(sum, V::AddSatU16(lo1, lo2));
        return V::Add16(V::Add16(V::Add16(V::MulHi16(u, gv), V::MulHi16(l, ig)), one), noCarry);
    };
    for (int j = 0; j < n; j += N)
    {
        int count = n - j < N ? n - j : N;
        R ulo, uhi, llo, lhi;
        if (count == N)
        {
            V::LoadLoHi16(upper + 4 * j, ulo, uhi);
            V::LoadLoHi16(lower + 4 * j, llo, lhi);
            V::Store(out + j, V::Pack16To8(top(ulo, llo), top(uhi, lhi)));
        }
        else
        {
            std::uint16_t ub[4 * N] = {}, lb[4 * N] = {};
            __builtin_memcpy(ub, upper + 4 * j, 4 * count * sizeof(std::uint16_t));
            __builtin_memcpy(lb, lower + 4 * j, 4 * count * sizeof(std::uint16_t));
            V::LoadLoHi16(ub, ulo, uhi);
            V::LoadLoHi16(lb, llo, lhi);
            std::uint32_t ob[N];
            V::Store(ob, V::Pack16To8(top(ulo, llo), top(uhi, lhi)));
            __builtin_memcpy(out + j, ob, count * sizeof(std::uint32_t));
        }
    }
}

// An alpha of 0 gives back the pixel exactly, so no pixel needs to be left out.
template <class V> void VComposeFiltered(std::uint32_t* d, const std::uint32_t* s, int n)
{
    using X = Vec<V>;
    using R = typename V::R;
    Row2<V>(d, s, n, [&](R dv, R sv) {
        R a = V::Srl(sv, 24);
        R a2 = X::Dup16(a);
        R ia2 = V::Sub(X::C(0x01000100), a2);
        R rb = V::Add(V::Srl16(V::Mul16(V::And(sv, X::C(0xFF00FF)), a2), 8),
                      V::Srl16(V::Mul16(V::And(dv, X::C(0xFF00FF)), ia2), 8));
        R g = V::Add(V::Srl(V::Mul16(V::And(V::Srl(sv, 8), X::C(0xFF)), a2), 8),
                     V::Srl(V::Mul16(V::And(V::Srl(dv, 8), X::C(0xFF)), ia2), 8));
        R da = V::Srl(dv, 24);
        R na = V::Add(da, X::Div255(V::Mul16(V::Sub(X::C(255), da), a)));
        return V::Or(V::Or(V::And(rb, X::C(0xFF00FF)), V::Sll(V::And(g, X::C(0xFF)), 8)), V::Sll(na, 24));
    });
}

// ---- 32-bit surfaces ----

template <class V> void VSurfaceFill32(std::uint32_t* d, int n, std::uint32_t s, std::uint32_t f)
{
    using X = Vec<V>;
    using R = typename V::R;
    const R sv = X::C(s);
    const R f2 = X::C(f | (f << 16));
    Row1<V>(d, n, [&](R p) {
        R rb = V::Srl16(V::Mul16(V::And(p, X::C(0xFF00FF)), f2), 8);
        R g = V::And(V::Mul16(V::And(V::Srl(p, 8), X::C(0xFF)), f2), X::C(0xFF00));
        return V::Add(sv, V::Or(rb, g));
    });
}

template <class V> void VSurfaceAddFill32(std::uint32_t* d, int n, std::uint32_t k)
{
    using X = Vec<V>;
    using R = typename V::R;
    const R kv = X::C(k & 0xFFFFFF);
    Row1<V>(d, n, [&](R p) { return V::And(V::AddSatU8(p, kv), X::C(0xFFFFFF)); });
}

template <class V> void VSurfaceBlend32(std::uint32_t* d, const std::uint32_t* p, int n)
{
    using X = Vec<V>;
    using R = typename V::R;
    Row2<V>(d, p, n, [&](R v, R w) {
        R f2 = X::Dup16(V::Sub(X::C(256), V::Srl(w, 24)));
        R rb = V::And(V::Srl(V::Mul16(V::And(v, X::C(0xFF00FF)), f2), 8), X::C(0xFF00FF));
        R g = V::And(V::Mul16(V::And(V::Srl(v, 8), X::C(0xFF)), f2), X::C(0xFF00));
        return V::Add(V::Add(g, rb), w);
    });
}

template <class V> void VSurfaceAdd32(std::uint32_t* d, const std::uint32_t* p, int n)
{
    using X = Vec<V>;
    using R = typename V::R;
    Row2<V>(d, p, n, [&](R v, R w) { return V::And(V::AddSatU8(v, w), X::C(0xFFFFFF)); });
}

template <class V> void VSurfaceAdd32Tint(std::uint32_t* d, const std::uint32_t* p, int n, std::uint32_t tint)
{
    using X = Vec<V>;
    using R = typename V::R;
    const R trb = X::C(tint & 0xFF00FF);
    const R tg = X::C((tint >> 8) & 0xFF);
    Row2<V>(d, p, n, [&](R v, R w) {
        R rb = V::Srl16(V::Mul16(V::And(w, X::C(0xFF00FF)), trb), 8);
        R g = V::And(V::Mul16(V::And(V::Srl(w, 8), X::C(0xFF)), tg), X::C(0xFF00));
        return V::And(V::AddSatU8(v, V::Or(rb, g)), X::C(0xFFFFFF));
    });
}

template <class V>
void VSurfaceGrey32(std::uint32_t* d, const std::uint32_t* p, int n, std::uint32_t k, std::uint32_t alpha,
                    bool opaque)
{
    using X = Vec<V>;
    using R = typename V::R;
    const R k2 = X::C(k | (k << 16));
    const R av = X::C(alpha);
    if (opaque)
    {
        Row2<V>(d, p, n, [&](R, R w) {
            return V::Add(V::And(V::Srl(X::Mul(V::And(w, X::C(0xFF00FF)), k2), 8), X::C(0xFF00FF)),
                          V::And(V::Srl(X::Mul(V::And(w, X::C(0xFF00)), k2), 8), X::C(0xFF00)));
        });
        return;
    }
    Row2<V>(d, p, n, [&](R v, R w) {
        R f2 = X::Dup16(V::Sub(X::C(256), X::Div255(V::Mul16(V::Srl(w, 24), av))));
        R rb = V::And(
            V::Srl(V::Add(X::Mul(V::And(v, X::C(0xFF00FF)), f2), X::Mul(V::And(w, X::C(0xFF00FF)), k2)), 8),
            X::C(0xFF00FF));
        R g = V::And(
            V::Srl(V::Add(X::Mul(V::And(v, X::C(0xFF00)), f2), X::Mul(V::And(w, X::C(0xFF00)), k2)), 8),
            X::C(0xFF00));
        return V::Add(rb, g);
    });
}

template <class V> void VSurfaceCopy32(std::uint32_t* d, const std::uint32_t* p, int n, bool skipClear)
{
    using X = Vec<V>;
    using R = typename V::R;
    if (!skipClear)
    {
        if (n > 0)
            __builtin_memcpy(d, p, static_cast<unsigned long>(n) * sizeof(std::uint32_t));
        return;
    }
    Row2<V>(d, p, n, [&](R v, R w) { return X::Select(V::CmpEq(V::Srl(w, 24), V::Zero()), v, w); });
}

template <class V>
typename V::R VTintWord(typename V::R v, typename V::R w, const typename V::R* m, const typename V::R* k,
                        typename V::R alpha, bool opaque)
{
    using X = Vec<V>;
    using R = typename V::R;
    R out = V::Zero();
    if (opaque)
    {
        for (int c = 0; c < 3; ++c)
            out = V::Add(out, V::And(V::Srl(X::Mul(V::And(w, m[c]), k[c]), 8), m[c]));
        return out;
    }
    R f2 = X::Dup16(V::Sub(X::C(256), X::Div255(V::Mul16(V::Srl(w, 24), alpha))));
    for (int c = 0; c < 3; ++c)
        out = V::Add(
            out, V::And(V::Srl(V::Add(X::Mul(V::And(v, m[c]), f2), X::Mul(V::And(w, m[c]), k[c])), 8), m[c]));
    return out;
}

template <class V>
void VSurfaceTint32(std::uint32_t* d, const std::uint32_t* p, int n, const std::uint32_t* masks,
                    const std::uint32_t* factors, std::uint32_t alpha, bool opaque)
{
    using X = Vec<V>;
    using R = typename V::R;
    const R m[3] = {X::C(masks[0]), X::C(masks[1]), X::C(masks[2])};
    const R k[3] = {X::C(factors[0] | (factors[0] << 16)), X::C(factors[1] | (factors[1] << 16)),
                    X::C(factors[2] | (factors[2] << 16))};
    const R av = X::C(alpha);
    Row2<V>(d, p, n, [&](R v, R w) { return VTintWord<V>(v, w, m, k, av, opaque); });
}

// ---- 16-bit surfaces ----

template <class V>
void VSurfaceTint16(std::uint16_t* d, const std::uint32_t* p, int n, const std::uint32_t* masks,
                    const std::uint32_t* factors, std::uint32_t alpha, bool opaque)
{
    using X = Vec<V>;
    using R = typename V::R;
    const R m[3] = {X::C(masks[0]), X::C(masks[1]), X::C(masks[2])};
    const R k[3] = {X::C(factors[0] | (factors[0] << 16)), X::C(factors[1] | (factors[1] << 16)),
                    X::C(factors[2] | (factors[2] << 16))};
    const R av = X::C(alpha);
    Row16<V>(d, p, n, [&](R v, R w) { return VTintWord<V>(v, w, m, k, av, opaque); });
}

template <class V>
void VSurfaceFill16(std::uint16_t* d, int n, std::uint32_t s, std::uint32_t f, const Layout16& l)
{
    using X = Vec<V>;
    using R = typename V::R;
    const R sv = X::C(s);
    const R f2 = X::C(f | (f << 16));
    const R m[3] = {X::C(l.red.mask), X::C(l.green.mask), X::C(l.blue.mask)};
    Row16<V>(d, nullptr, n, [&](R p, R) {
        R out = sv;
        for (int c = 0; c < 3; ++c)
            out = V::Add(out, V::And(V::Srl(V::Add(X::Mul(V::And(p, m[c]), f2), m[c]), 8), m[c]));
        return out;
    });
}

template <class V>
void VSurfaceAddFill16(std::uint16_t* d, int n, const Layout16& l, std::uint32_t kr, std::uint32_t kg,
                       std::uint32_t kb)
{
    using X = Vec<V>;
    using R = typename V::R;
    const Field16 fields[3] = {l.red, l.green, l.blue};
    const std::uint32_t ks[3] = {kr, kg, kb};
    R m[3], k[3], top[3];
    for (int c = 0; c < 3; ++c)
    {
        m[c] = X::C(fields[c].mask);
        k[c] = X::C(ks[c]);
        top[c] = X::C((1u << fields[c].bits) - 1);
    }
    Row16<V>(d, nullptr, n, [&](R p, R) {
        R out = V::Zero();
        for (int c = 0; c < 3; ++c)
        {
            R v = V::Add(V::Srl(V::And(p, m[c]), fields[c].shift), k[c]);
            out = V::Or(out, V::Sll(V::Min16(v, top[c]), fields[c].shift));
        }
        return out;
    });
}

template <class V> struct Spread
{
    using R = typename V::R;
    R green, rest, mask;
    explicit Spread(const Layout16& l)
        : green(V::Set1(l.green.mask == 0x07E0 ? 0x07E0 : 0x03E0)),
          rest(V::Set1(l.green.mask == 0x07E0 ? 0xF81F : 0x7C1F)),
          mask(V::Set1(l.green.mask == 0x07E0 ? 0x07E0F81F : 0x03E07C1F))
    {
    }
    R Of(R v) const { return V::Or(V::Sll(V::And(v, green), 16), V::And(v, rest)); }
    static R Fold(R v) { return V::And(V::Or(V::Srl(v, 16), v), V::Set1(0xFFFF)); }
};

template <class V>
void VSurfaceBlendSpread16(std::uint16_t* d, const std::uint32_t* p, int n, const Layout16& l)
{
    using X = Vec<V>;
    using R = typename V::R;
    const Spread<V> sp(l);
    Row16<V>(d, p, n, [&](R v, R w) {
        R f2 = X::Dup16(V::Srl(V::Sub(X::C(256), V::Srl(w, 24)), 3));
        R t = V::And(V::Srl(X::Mul(sp.Of(v), f2), 5), sp.mask);
        return V::And(V::Add(Spread<V>::Fold(t), w), X::C(0xFFFF));
    });
}

template <class V>
void VSurfaceAdd16(std::uint16_t* d, const std::uint32_t* p, int n, const Layout16& l, std::uint32_t tr,
                   std::uint32_t tg, std::uint32_t tb, bool tinted)
{
    using X = Vec<V>;
    using R = typename V::R;
    const Field16 fields[3] = {l.red, l.green, l.blue};
    const std::uint32_t ts[3] = {tr, tg, tb};
    R m[3], t[3], top[3];
    for (int c = 0; c < 3; ++c)
    {
        m[c] = X::C(fields[c].mask);
        t[c] = X::C(ts[c]);
        top[c] = X::C((1u << fields[c].bits) - 1);
    }
    Row16<V>(d, p, n, [&](R v, R w) {
        R out = V::Zero();
        for (int c = 0; c < 3; ++c)
        {
            R share = V::Srl(V::And(w, m[c]), fields[c].shift);
            if (tinted)
                share = V::Srl(V::Mul16(share, t[c]), 8);
            R sum = V::Add(share, V::Srl(V::And(v, m[c]), fields[c].shift));
            out = V::Or(out, V::Sll(V::Min16(sum, top[c]), fields[c].shift));
        }
        return out;
    });
}

template <class V>
void VSurfaceGreySpread16(std::uint16_t* d, const std::uint32_t* p, int n, const Layout16& l, std::uint32_t k,
                          std::uint32_t alpha, bool opaque)
{
    using X = Vec<V>;
    using R = typename V::R;
    const Spread<V> sp(l);
    const R k2 = X::C(k | (k << 16));
    const R av = X::C(alpha);
    if (opaque)
    {
        Row16<V>(d, p, n,
                 [&](R, R w) { return Spread<V>::Fold(V::And(V::Srl(X::Mul(sp.Of(w), k2), 5), sp.mask)); });
        return;
    }
    Row16<V>(d, p, n, [&](R v, R w) {
        R f2 = X::Dup16(V::Srl(V::Sub(X::C(256), X::Div255(V::Mul16(V::Srl(w, 24), av))), 3));
        R t = V::Add(X::Mul(sp.Of(w), k2), X::Mul(sp.Of(v), f2));
        return Spread<V>::Fold(V::And(V::Srl(t, 5), sp.mask));
    });
}

template <class V> void VSurfaceCopy16(std::uint16_t* d, const std::uint32_t* p, int n, bool skipClear)
{
    using X = Vec<V>;
    using R = typename V::R;
    if (!skipClear)
        Row16<V>(d, p, n, [&](R, R w) { return w; });
    else
        Row16<V>(d, p, n, [&](R v, R w) { return X::Select(V::CmpEq(V::Srl(w, 24), V::Zero()), v, w); });
}

template <class V> PixelKernels MakeVectorKernels(SimdLevel level)
{
    return PixelKernels{
        level,
        VFillOver<V>,
        VMixOpaque<V>,
        VBlendOver<V>,
        VBlendOverPartial<V>,
        VBlendOverColumns<V>,
        VBlendOverGrey<V>,
        VBlendOverTint<V>,
        VAddBlit<V>,
        VBlitOntoOpaque<V>,
        VBlitOver<V>,
        VStretchTaps<V>,
        VMixSumRows<V>,
        VComposeFiltered<V>,
        VSurfaceFill32<V>,
        VSurfaceAddFill32<V>,
        VSurfaceBlend32<V>,
        VSurfaceAdd32<V>,
        VSurfaceAdd32Tint<V>,
        VSurfaceGrey32<V>,
        VSurfaceCopy32<V>,
        VSurfaceFill16<V>,
        VSurfaceAddFill16<V>,
        VSurfaceBlendSpread16<V>,
        VSurfaceAdd16<V>,
        VSurfaceGreySpread16<V>,
        VSurfaceCopy16<V>,
        VSurfaceTint32<V>,
        VSurfaceTint16<V>,
    };
}
