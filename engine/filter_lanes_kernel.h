#pragma once
// The lane kernel, included only by the files built for one instruction set.
// Everything here has internal linkage, and the only library code it uses is
// intrinsics, which are never emitted out of line, so the linker cannot pick
// code built for a wider set for the rest of the program.
// Those files are built with contraction off: a fused multiply-add would
// round differently from the scalar cascade.

#include <immintrin.h>

#include "engine/filter_lanes.h"

namespace {

template <int L>
struct Lanes {
    typedef double vd __attribute__((vector_size(8 * L)));
    typedef long long vm __attribute__((vector_size(8 * L)));
    typedef std::int32_t vi __attribute__((vector_size(4 * L)));
};

// The sections run skewed: in step t section i filters sample t - i, taking
// what section i - 1 gave in step t - 1. The sections of one step are then
// independent of each other and the processor overlaps them; each lane still
// sees its samples go through its sections in order, as the scalar loop does.
template <int L, int S>
struct Skewed {
    using vd = typename Lanes<L>::vd;
    using vm = typename Lanes<L>::vm;
    using vi = typename Lanes<L>::vi;

    vd c0 = {}, two = {}, c1[S] = {}, c2[S] = {}, w1[S] = {}, w2[S] = {}, carry[S] = {};
    vm on[S] = {}, gain = {};
    bool any_gain = false;

    // Indexes are template arguments all the way down, so the compiler keeps
    // every state in a register rather than in the struct.
    template <int I>
    __attribute__((always_inline)) vd section(vd v) {
        // (w2 - -2 * w1) is the low-pass's w2 + 2 * w1 to the bit.
        const vd w = v - c1[I] * w2[I] - c2[I] * w1[I];
        const vd next = w2[I] - two * w1[I] + w;
        w2[I] = w1[I];
        w1[I] = w;
        return on[I] ? next : v;
    }

    template <int I>
    __attribute__((always_inline)) void later_sections(int first, int last) {
        if constexpr (I >= 1) {
            if (I >= first && I <= last) carry[I] = section<I>(carry[I - 1]);
            later_sections<I - 1>(first, last);
        }
    }

    // Sections first..last of one step; section 0 takes `x`.
    __attribute__((always_inline)) void step(vi x, int first, int last) {
        later_sections<S - 1>(first, last);
        if (first == 0) carry[0] = section<0>(c0 * __builtin_convertvector(x, vd));
    }

    // The gain stage's clamp, then the conversion's NaN, saturation and
    // truncation toward zero, of the last section's sample. The processor's
    // truncation gives INT_MIN for all three cases, so only a step with an
    // INT_MIN in it needs them sorted out.
    __attribute__((always_inline)) vi output() const {
        vd v = carry[S - 1];
        if (any_gain) {
            const vd lo = vd{} - 8388607.0, hi = vd{} + 8388607.0;
            vd g = v * (vd{} + 10.0);
            g = g < lo ? lo : hi < g ? hi : g;
            v = gain ? g : v;
        }
        vi r;
        if (truncate(v, r)) return r;
        const vd top = vd{} + 2147483647.0, bottom = vd{} - 2147483648.0, zero = {};
        v = v != v ? zero : v >= top ? top : v <= bottom ? bottom : v;
        return __builtin_convertvector(v, vi);
    }

    // True when every lane truncated to a value other than INT_MIN.
    static __attribute__((always_inline)) bool truncate(vd v, vi& r) {
#if defined(__AVX512F__)
        if constexpr (L == 8) {
            r = (vi)_mm512_maskz_cvttpd_epi32(0xFF, (__m512d)v);
            const __m256i m = _mm256_cmpeq_epi32((__m256i)r, _mm256_set1_epi32(INT32_MIN));
            return _mm256_testz_si256(m, m);
        }
#endif
#if defined(__AVX__)
        if constexpr (L == 4) {
            r = (vi)_mm256_cvttpd_epi32((__m256d)v);
            const __m128i m = _mm_cmpeq_epi32((__m128i)r, _mm_set1_epi32(INT32_MIN));
            return _mm_testz_si128(m, m);
        }
#endif
        return false;
    }
};

// Sample j of every lane's input, and of its output.
template <int L>
struct Io {
    using vi = typename Lanes<L>::vi;
    const LaneJob* jobs;
    int count;
    Io(const LaneJob* j, int c) : jobs(j), count(c) {}
    __attribute__((always_inline)) vi load(int j) const {
        vi v = {};
        for (int l = 0; l < count; ++l) v[l] = jobs[l].in[j];
        return v;
    }
    __attribute__((always_inline)) void store(int j, vi v) const {
        for (int l = 0; l < count; ++l) jobs[l].out[j] = v[l];
    }
};

#if defined(__AVX512F__)
template <>
struct Io<8> {
    __m512i in, out;
    __mmask8 lanes;
    Io(const LaneJob* jobs, int count) : lanes(static_cast<__mmask8>((1u << count) - 1)) {
        long long a[8] = {}, b[8] = {};
        for (int l = 0; l < count; ++l) {
            a[l] = reinterpret_cast<long long>(jobs[l].in);
            b[l] = reinterpret_cast<long long>(jobs[l].out);
        }
        in = _mm512_loadu_si512(a);
        out = _mm512_loadu_si512(b);
    }
    __attribute__((always_inline)) Lanes<8>::vi load(int j) const {
        const __m512i at = _mm512_add_epi64(in, _mm512_set1_epi64(4LL * j));
        return (Lanes<8>::vi)_mm512_mask_i64gather_epi32(_mm256_setzero_si256(), lanes, at, nullptr,
                                                         1);
    }
    __attribute__((always_inline)) void store(int j, Lanes<8>::vi v) const {
        const __m512i at = _mm512_add_epi64(out, _mm512_set1_epi64(4LL * j));
        _mm512_mask_i64scatter_epi32(nullptr, lanes, at, (__m256i)v, 1);
    }
};
#endif
#if defined(__AVX2__)
template <>
struct Io<4> {
    __m256i in, to;
    __m128i lanes;
    std::int32_t* out[4];
    int count;
    Io(const LaneJob* jobs, int c) : count(c) {
        long long a[4] = {}, b[4] = {};
        int m[4] = {};
        for (int l = 0; l < count; ++l) {
            a[l] = reinterpret_cast<long long>(jobs[l].in);
            b[l] = reinterpret_cast<long long>(jobs[l].out);
            out[l] = jobs[l].out;
            m[l] = -1;
        }
        in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
        to = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
        lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m));
    }
    __attribute__((always_inline)) Lanes<4>::vi load(int j) const {
        const __m256i at = _mm256_add_epi64(in, _mm256_set1_epi64x(4LL * j));
        return (Lanes<4>::vi)_mm256_mask_i64gather_epi32(
            _mm_setzero_si128(), static_cast<const int*>(nullptr), at, lanes, 1);
    }
    __attribute__((always_inline)) void store(int j, Lanes<4>::vi v) const {
#if defined(__AVX512VL__)
        const __m256i at = _mm256_add_epi64(to, _mm256_set1_epi64x(4LL * j));
        _mm256_mask_i64scatter_epi32(nullptr, static_cast<__mmask8>((1u << count) - 1), at,
                                     (__m128i)v, 1);
#else
        for (int l = 0; l < count; ++l) out[l][j] = v[l];
#endif
    }
};
#endif

#if defined(__AVX2__)
// Rows to columns: element j of row l goes to element l of row j.
__attribute__((always_inline)) inline void transpose(__m128i r[4]) {
    const __m128i a = _mm_unpacklo_epi32(r[0], r[1]), b = _mm_unpackhi_epi32(r[0], r[1]);
    const __m128i c = _mm_unpacklo_epi32(r[2], r[3]), d = _mm_unpackhi_epi32(r[2], r[3]);
    r[0] = _mm_unpacklo_epi64(a, c);
    r[1] = _mm_unpackhi_epi64(a, c);
    r[2] = _mm_unpacklo_epi64(b, d);
    r[3] = _mm_unpackhi_epi64(b, d);
}
#endif

template <int L, int S>
void run_lanes(const LaneJob* jobs, int count, int n) {
    // Filled lane by lane in memory; the copy that runs is only ever indexed
    // by constants, so it can live in registers.
    Skewed<L, S> init;
    for (int l = 0; l < count; ++l) {
        const LaneJob& j = jobs[l];
        init.c0[l] = j.coefs[0];
        init.two[l] = j.highpass ? 2.0 : -2.0;
        init.gain[l] = j.gain ? -1 : 0;
        init.any_gain |= j.gain;
        for (int i = 0; i < S; ++i) {
            init.c1[i][l] = j.coefs[2 * i + 1];
            init.c2[i][l] = j.coefs[2 * i + 2];
            if (i < j.sections) {
                init.on[i][l] = -1;
                init.w1[i][l] = j.state[2 * i];
                init.w2[i][l] = j.state[2 * i + 1];
            }
        }
    }
    Skewed<L, S> k = init;
    // Step t yields sample t - S + 1.
    const Io<L> io(jobs, count);
    int t = 0;
    for (; t < n && t < S - 1; ++t) k.step(io.load(t), 0, t);
#if defined(__AVX2__)
    // Four lanes four steps at a time: one load and one store per lane and
    // a 4 x 4 transpose each way, in place of a gather and a scatter a step.
    if constexpr (L == 4) {
        const std::int32_t* in[4];
        for (int l = 0; l < 4; ++l) in[l] = jobs[l < count ? l : 0].in;
        for (; t + 4 <= n; t += 4) {
            __m128i x[4], y[4];
            for (int l = 0; l < 4; ++l)
                x[l] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in[l] + t));
            transpose(x);
            for (int j = 0; j < 4; ++j) {
                k.step((Lanes<4>::vi)x[j], 0, S - 1);
                y[j] = (__m128i)k.output();
            }
            transpose(y);
            for (int l = 0; l < count; ++l)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(jobs[l].out + t - S + 1), y[l]);
        }
    }
#endif
    for (; t < n; ++t) {
        k.step(io.load(t), 0, S - 1);
        io.store(t - S + 1, k.output());
    }
    // The last samples still in the later sections.
    for (; t < n + S - 1; ++t) {
        k.step(typename Lanes<L>::vi{}, t - n + 1, t < S - 1 ? t : S - 1);
        if (t >= S - 1) io.store(t - S + 1, k.output());
    }
    init = k;
    for (int l = 0; l < count; ++l) {
        const LaneJob& j = jobs[l];
        for (int i = 0; i < j.sections && i < S; ++i) {
            j.state[2 * i] = init.w1[i][l];
            j.state[2 * i + 1] = init.w2[i][l];
        }
    }
}

template <int L>
void run_lanes_any(const LaneJob* jobs, int count, int n) {
    int sections = 1;
    for (int l = 0; l < count; ++l)
        if (jobs[l].sections > sections) sections = jobs[l].sections;
    switch (sections) {
        case 1:
            return run_lanes<L, 1>(jobs, count, n);
        case 2:
            return run_lanes<L, 2>(jobs, count, n);
        case 3:
            return run_lanes<L, 3>(jobs, count, n);
        case 4:
            return run_lanes<L, 4>(jobs, count, n);
        default:
            return run_lanes<L, 6>(jobs, count, n);
    }
}

}  // namespace
