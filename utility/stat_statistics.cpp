#include "utility/stat_statistics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/sys/files.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"
#include "utility/stat_fold.h"
#include "utility/utility_state.h"

namespace {

UtilityState& u = g_utility;

int points(const LoadedType& loaded) {
    return std::clamp<int>(loaded.setup.POINT[0], 0, MAX_POINTS);
}

std::int16_t& curve(int set, int g, int j) {
    return u.stat_curves[static_cast<std::size_t>(set + g * MAX_POINTS + j)];
}

// Records folded into the 32-bit parts before they are settled: a part of
// the sums holds 65535 values of 16 bits.
constexpr std::int32_t kMostPartRecords = 65535;

// The largest value of a curve's part folded in: its square bounds what
// any point's square part took.
std::uint32_t square_of(int least, int most) {
    const auto m = static_cast<std::uint32_t>(std::max(-least, most));
    return m * m;
}

// Whether the processor takes 256-bit integer steps: asked here, in code
// built for every x86-64 processor.
bool fold_avx2_supported() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

// One curve of a record folded into the minimum, maximum, sum and sum of
// squares of each point; the largest square among its values is the answer.
std::uint32_t fold_curve(const std::int16_t* v, int n, std::int16_t* lo, std::int16_t* hi,
                         std::int32_t* sum, std::uint32_t* square) {
    int least = 0, most = 0;
    for (int j = 0; j < n; ++j) {
        const std::int32_t x = v[j];
        least = std::min(least, x);
        most = std::max(most, x);
        lo[j] = std::min(lo[j], v[j]);
        hi[j] = std::max(hi[j], v[j]);
        sum[j] += x;
        square[j] += static_cast<std::uint32_t>(x * x);
    }
    return square_of(least, most);
}

// The same curve of two records folded in one step: every included record
// passes here, so eight points of both go a step (sixteen where the
// processor takes the wider steps), each pair of values multiplied and added
// at once. Their values go into `bounds`, from which the caller takes the
// largest square once for all curves of the pair.
void fold_curves(const std::int16_t* a, const std::int16_t* b, int n, std::int16_t* lo,
                 std::int16_t* hi, std::int32_t* sum, std::uint32_t* square, FoldBounds& bounds) {
    int j = 0;
    if (!u.stat_fold_narrow && fold_avx2_supported())
        j = fold_pairs_avx2(a, b, n, lo, hi, sum, square, bounds);
#if defined(__SSE2__)
    auto add32 = [](auto* to, __m128i lanes) {
        auto* p = reinterpret_cast<__m128i*>(to);
        _mm_storeu_si128(p, _mm_add_epi32(_mm_loadu_si128(p), lanes));
    };
    const __m128i ones = _mm_set1_epi16(1);
    auto* least = reinterpret_cast<__m128i*>(bounds.least);
    auto* most = reinterpret_cast<__m128i*>(bounds.most);
    __m128i mn = _mm_load_si128(least), mx = _mm_load_si128(most);
    for (; j + 8 <= n; j += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + j));
        const __m128i low_of = _mm_min_epi16(x, y), high_of = _mm_max_epi16(x, y);
        mn = _mm_min_epi16(mn, low_of);
        mx = _mm_max_epi16(mx, high_of);
        auto* l = reinterpret_cast<__m128i*>(lo + j);
        auto* h = reinterpret_cast<__m128i*>(hi + j);
        _mm_storeu_si128(l, _mm_min_epi16(_mm_loadu_si128(l), low_of));
        _mm_storeu_si128(h, _mm_max_epi16(_mm_loadu_si128(h), high_of));
        const __m128i low = _mm_unpacklo_epi16(x, y), high = _mm_unpackhi_epi16(x, y);
        add32(sum + j, _mm_madd_epi16(low, ones));
        add32(sum + j + 4, _mm_madd_epi16(high, ones));
        // Two squares of at most 2^30 each: 2^31 at most, which the lane
        // holds as the unsigned part takes it.
        add32(square + j, _mm_madd_epi16(low, low));
        add32(square + j + 4, _mm_madd_epi16(high, high));
    }
    _mm_store_si128(least, mn);
    _mm_store_si128(most, mx);
#endif
    for (; j < n; ++j) {
        const std::int32_t x = a[j], y = b[j];
        bounds.least[0] = std::min({bounds.least[0], a[j], b[j]});
        bounds.most[0] = std::max({bounds.most[0], a[j], b[j]});
        lo[j] = std::min({lo[j], a[j], b[j]});
        hi[j] = std::max({hi[j], a[j], b[j]});
        sum[j] += x + y;
        square[j] += static_cast<std::uint32_t>(x * x) + static_cast<std::uint32_t>(y * y);
    }
}

// The largest square among the values `bounds` saw.
std::uint32_t largest_square(const FoldBounds& bounds) {
    int least = 0, most = 0;
    for (int k = 0; k < 16; ++k) {
        least = std::min<int>(least, bounds.least[k]);
        most = std::max<int>(most, bounds.most[k]);
    }
    return square_of(least, most);
}

// The sum of (a[j] - b[j])^2 over n points, exact: every included record
// passes here once for each channel in the best fit.
std::int64_t squared_distance(const std::int16_t* a, const std::int16_t* b, int n) {
    std::int64_t sum = 0;
    int j = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi16(INT16_MAX), bottom = _mm_set1_epi16(INT16_MIN);
    __m128i sums = zero;  // two 64-bit sums
    for (; j + 8 <= n; j += 8) {
        const __m128i d = _mm_subs_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + j)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + j)));
        // A difference at either end of 16 bits may have been cut short:
        // those eight points are summed one by one below.
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(d, top), _mm_cmpeq_epi16(d, bottom))) !=
            0) {
            for (int k = j; k < j + 8; ++k) {
                const std::int64_t e = std::int32_t{a[k]} - std::int32_t{b[k]};
                sum += e * e;
            }
            continue;
        }
        // Four sums of two squares, each below 2^31.
        const __m128i squares = _mm_madd_epi16(d, d);
        sums = _mm_add_epi64(sums, _mm_unpacklo_epi32(squares, zero));
        sums = _mm_add_epi64(sums, _mm_unpackhi_epi32(squares, zero));
    }
    alignas(16) std::int64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
    sum += lanes[0] + lanes[1];
#endif
    for (; j < n; ++j) {
        const std::int64_t e = std::int32_t{a[j]} - std::int32_t{b[j]};
        sum += e * e;
    }
    return sum;
}

// n little-endian values of the selection file's layout.
void unpack_values(const unsigned char* p, int n, std::int16_t* out) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, p, 2 * static_cast<std::size_t>(n));
    } else {
        for (int j = 0; j < n; ++j) out[j] = static_cast<std::int16_t>(le16(p + 2 * j));
    }
}

// The parts may take a pair of any records of 16-bit values after this.
constexpr std::uint32_t kPairRoom = 1u << 31;

// The held record folded in on its own.
void fold_pending_alone() {
    if (!u.stat_pending_held) return;
    std::uint32_t squares = 0;
    for (int g = 0; g < GROUP_COUNT; ++g)
        if (u.stat_pending_groups >> g & 1)
            squares = std::max(squares, fold_curve(u.stat_pending[g], u.stat_pending_points,
                                                   &curve(STAT_MIN, g, 0), &curve(STAT_MAX, g, 0),
                                                   u.stat_sum_parts[g], u.stat_square_parts[g]));
    u.stat_part_room -= squares;
    u.stat_part_groups |= u.stat_pending_groups;
    u.stat_part_points = std::max(u.stat_part_points, u.stat_pending_points);
    u.stat_pending_held = false;
}

// The parts into the 64-bit sums.
void settle_parts() {
    if (u.stat_part_records == 0) return;
    for (int g = 0; g < GROUP_COUNT; ++g) {
        if (!(u.stat_part_groups >> g & 1)) continue;
        for (int j = 0; j < u.stat_part_points; ++j) {
            u.stat_sums[g][j] += u.stat_sum_parts[g][j];
            u.stat_squares[g][j] += u.stat_square_parts[g][j];
            u.stat_sum_parts[g][j] = 0;
            u.stat_square_parts[g][j] = 0;
        }
    }
    u.stat_part_records = 0;
    u.stat_part_room = UINT32_MAX;
    u.stat_part_groups = 0;
    u.stat_part_points = 0;
}

}  // namespace

StatGroups stat_enabled_groups(const LoadedType& loaded) {
    const TypeSetup& t = loaded.setup;
    StatGroups groups;
    const auto add = [&groups](int g) { groups.ids[groups.count++] = g; };
    for (int g = 0; g < 4; ++g)
        if (t.group_enabled[0][g]) add(g);
    if (t.group_enabled[0][GROUP_C] && loaded.c2_available[0]) add(GROUP_C2);
    if (t.P_ON[0][0]) add(GROUP_PHASE);
    if (t.T_ON[0][0]) add(GROUP_THD);
    if (t.B_ON[0][0]) add(GROUP_BL);
    if (t.R23_ON[0][0]) add(GROUP_R23);
    return groups;
}

std::int64_t stat_selection_stride(const LoadedType& loaded) {
    return static_cast<std::int64_t>(stat_enabled_groups(loaded).size()) * points(loaded) * 2;
}

void reset_stat_sums(const LoadedType& loaded) {
    u.stat_included = 0;
    u.stat_total = 0;
    const int n = points(loaded);
    for (int g = 0; g < GROUP_COUNT; ++g)
        for (int j = 0; j < n; ++j) {
            curve(STAT_MIN, g, j) = CURVE_MAX;
            curve(STAT_MAX, g, j) = 0;
            u.stat_sums[g][j] = 0;
            u.stat_squares[g][j] = 0;
        }
    u.stat_pending_held = false;
    std::memset(u.stat_sum_parts, 0, sizeof u.stat_sum_parts);
    std::memset(u.stat_square_parts, 0, sizeof u.stat_square_parts);
    u.stat_part_records = 0;
    u.stat_part_room = UINT32_MAX;
    u.stat_part_groups = 0;
    u.stat_part_points = 0;
    u.fit_held.clear();
    u.fit_references.clear();
    u.stat_largest_included = 0;
}

void settle_stat_sums() {
    fold_pending_alone();
    settle_parts();
}

void add_stat_record(const LoadedType& loaded, StatOutput& selection_file) {
    const int n = points(loaded);
    const StatGroups groups = stat_enabled_groups(loaded);
    std::uint32_t mask = 0;
    for (int g : groups) mask |= 1u << g;
    // A held record of other curves goes in alone.
    if (u.stat_pending_held && (u.stat_pending_groups != mask || u.stat_pending_points != n))
        fold_pending_alone();
    if (u.stat_pending_held) {
        FoldBounds bounds;
        for (int g : groups)
            fold_curves(u.stat_pending[g], loaded.curves.input_data + g * INPUT_BLOCK, n,
                        &curve(STAT_MIN, g, 0), &curve(STAT_MAX, g, 0), u.stat_sum_parts[g],
                        u.stat_square_parts[g], bounds);
        // Each point took at most two of the largest square.
        u.stat_part_room -= 2 * largest_square(bounds);
        u.stat_part_groups |= mask;
        u.stat_part_points = std::max(u.stat_part_points, n);
        u.stat_pending_held = false;
    } else {
        // Held while the parts can take it and the next one.
        if (u.stat_part_room < kPairRoom || u.stat_part_records > kMostPartRecords - 2)
            settle_parts();
        for (int g : groups)
            std::memcpy(u.stat_pending[g], loaded.curves.input_data + g * INPUT_BLOCK,
                        static_cast<std::size_t>(n) * sizeof(std::int16_t));
        u.stat_pending_held = true;
        u.stat_pending_groups = mask;
        u.stat_pending_points = n;
    }
    ++u.stat_part_records;
    if (selection_file.is_open()) {
        // The widest record the file takes, held here: none allocated per record.
        unsigned char bytes[std::size(StatGroups{}.ids) * MAX_POINTS * 2];
        pack_stat_record(loaded, bytes);
        selection_file.write(bytes, stat_selection_stride(loaded));
    }
    ++u.stat_included;
    ++u.stat_total;
}

void pack_stat_record(const LoadedType& loaded, unsigned char* out) {
    const int n = points(loaded);
    for (int g : stat_enabled_groups(loaded)) {
        const std::int16_t* v = loaded.curves.input_data + g * INPUT_BLOCK;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, v, 2 * static_cast<std::size_t>(n));
            out += 2 * n;
            continue;
        }
        for (int j = 0; j < n; ++j) {
            const auto w = static_cast<std::uint16_t>(v[j]);
            *out++ = static_cast<unsigned char>(w & 0xFF);
            *out++ = static_cast<unsigned char>(w >> 8);
        }
    }
}

void compute_stat_mean_curves(const LoadedType& loaded) {
    settle_stat_sums();
    const int n = points(loaded);
    for (int g : stat_enabled_groups(loaded))
        for (int j = 0; j < n; ++j)
            curve(STAT_MEAN, g, j) =
                u.stat_included < 1
                    ? 0
                    : static_cast<std::int16_t>(u.stat_sums[g][j] / u.stat_included);
}

void sum_stat_curves(const LoadedType& loaded) {
    settle_stat_sums();
    for (int g = 0; g < GROUP_COUNT; ++g)
        for (int j = 0; j < MAX_POINTS; ++j) {
            curve(STAT_PLUS, g, j) = curve(STAT_MINUS, g, j) = 0;
            u.stat_sigma[g][j] = 0;
        }
    const StatGroups groups = stat_enabled_groups(loaded);
    const int n = points(loaded);
    // The squared deviations from the (truncated) mean m summed over the
    // records: sum(v^2) - 2 m sum(v) + count m^2, whole numbers, exact.
    const std::int64_t count = u.stat_included;
    for (int g : groups)
        for (int j = 0; j < n; ++j) {
            const std::int64_t m = curve(STAT_MEAN, g, j);
            u.stat_sigma[g][j] = static_cast<double>(u.stat_squares[g][j] -
                                                     2 * m * u.stat_sums[g][j] + count * m * m);
        }
    if (u.stat_included < 2) return;
    for (int g : groups)
        for (int j = 0; j < n; ++j) {
            double& s = u.stat_sigma[g][j];
            // Identical values in every record have no spread: sigma 0, so the
            // +/- curves are the mean itself.
            s = s > 0 ? std::sqrt(s / static_cast<double>(u.stat_included - 1)) : 0.0;
        }
}

void compute_stat_limit_curves(const LoadedType& loaded) {
    const double factor = stat_sigma_multiple();
    const bool plus = global_option_on(27), minus = global_option_on(28);
    const int n = points(loaded);
    auto clamp_curve = [](double v) {
        return static_cast<std::int16_t>(
            std::clamp<long long>(static_cast<long long>(v), 0, CURVE_MAX));
    };
    for (int g : stat_enabled_groups(loaded))
        for (int j = 0; j < n; ++j) {
            const double mean = curve(STAT_MEAN, g, j), sigma = u.stat_sigma[g][j];
            if (plus) curve(STAT_PLUS, g, j) = clamp_curve(mean + factor * sigma);
            if (minus) curve(STAT_MINUS, g, j) = clamp_curve(mean - factor * sigma);
        }
}

void build_find_entry(unsigned char e[64]) {
    std::memset(e, 0, 64);
    const auto put16 = [&](int at, std::int64_t v) {
        e[at] = static_cast<unsigned char>(v & 0xFF);
        e[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
    };
    put16(2, u.stat_total);
    put16(4, u.stat_included);
    std::memcpy(e + 6, u.stat_record_text + 12, 10);
    std::memcpy(e + 48, u.stat_serial_text, strnlen(u.stat_serial_text, 16));
}

bool best_fit_channel_chosen() {
    for (int key = 35; key <= 38; ++key)
        if (global_option_on(key)) return true;
    return false;
}

namespace {

// The first included records are held whole, up to this many bytes (and
// records): the fit scores them exactly without a read, and the later ones
// against their mean, known once they are in.
constexpr std::int64_t kFitHeldBytes = 2 << 20;
constexpr std::int64_t kFitHeldMost = 1024;

std::int64_t fit_held_capacity(const LoadedType& loaded) {
    const std::int64_t stride = stat_selection_stride(loaded);
    return stride > 0 ? std::clamp<std::int64_t>(kFitHeldBytes / stride, 1, kFitHeldMost) : 0;
}

// Where the reference after one first used at `first` takes over: the mean
// is taken again as the records grow by a sixteenth, so that each reference
// lies as close to the final mean as the records so far allow, and a long
// selection keeps a few hundred of them.
std::int64_t next_reference_at(std::int64_t first, std::int64_t held) {
    return first + std::max(held, first / 16);
}

// The curve the type gives for the fit, when the settings ask for it (p39).
const std::int16_t* own_fit_reference(const LoadedType& loaded) {
    return g_settings.global_settings[39][0] == 'U' && loaded.has_best_fit
               ? loaded.curves.best_fit_ref_curve
               : nullptr;
}

// A new reference for the records from the current one on: the type's own
// curve, or the truncated mean of the records included so far.
void add_fit_reference(const LoadedType& loaded, std::int64_t first) {
    const int n = points(loaded);
    StatFitReference ref;
    ref.first = first;
    ref.curves.assign(static_cast<std::size_t>(4 * n), 0);
    const std::int16_t* own = own_fit_reference(loaded);
    if (!own) settle_stat_sums();
    for (int g : stat_enabled_groups(loaded)) {
        if (g > GROUP_D) continue;
        std::int16_t* r = ref.curves.data() + g * n;
        for (int j = 0; j < n; ++j)
            r[j] = own ? own[j]
                       : static_cast<std::int16_t>(u.stat_sums[g][j] /
                                                   std::max<std::int64_t>(u.stat_included, 1));
    }
    u.fit_references.push_back(std::move(ref));
}

void put_double(unsigned char* at, double v) {
    std::memcpy(at, &v, sizeof v);
}
double get_double(const unsigned char* at) {
    double v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The best so far: the first record of the strictly smallest score.
struct FitBest {
    double score = 0;
    std::int64_t index = -1;
    bool beaten_by(double s, std::int64_t i) const {
        return index < 0 || s < score || (s == score && i < index);
    }
};

// A record whose score lies between `low` and `high`, neither sure.
struct FitCandidate {
    double low;
    std::int64_t index;
};

}  // namespace

void note_fit_record(const LoadedType& loaded, unsigned char entry[64]) {
    const std::int64_t index = u.stat_included - 1;
    const std::int64_t held = fit_held_capacity(loaded);
    const int n = points(loaded);
    if (index < held) {
        const std::size_t at = u.fit_held.size();
        u.fit_held.resize(at + static_cast<std::size_t>(stat_selection_stride(loaded)));
        pack_stat_record(loaded, u.fit_held.data() + at);
        return;
    }
    // The type's own curve stays the reference throughout.
    if (u.fit_references.empty() ||
        (!own_fit_reference(loaded) &&
         index >= next_reference_at(u.fit_references.back().first, held)))
        add_fit_reference(loaded, index);
    const StatFitReference& ref = u.fit_references.back();
    for (int g : stat_enabled_groups(loaded)) {
        if (g > GROUP_D) continue;
        // Whole numbers below 2^42: a double holds them exactly.
        put_double(entry + 16 + 8 * g,
                   static_cast<double>(squared_distance(
                       ref.curves.data() + g * n, loaded.curves.input_data + g * INPUT_BLOCK, n)));
    }
}

void forget_fit_records(const LoadedType& loaded) {
    const std::int64_t kept = u.stat_included;
    const auto stride = static_cast<std::size_t>(stat_selection_stride(loaded));
    if (u.fit_held.size() > static_cast<std::size_t>(kept) * stride)
        u.fit_held.resize(static_cast<std::size_t>(kept) * stride);
    while (!u.fit_references.empty() && u.fit_references.back().first >= kept)
        u.fit_references.pop_back();
}

int find_best_fit_record(LoadedType& loaded, const char* find_list_path,
                         const IncludedRecords& records) {
    std::memset(u.stat_prev_text, 0, sizeof u.stat_prev_text);
    u.stat_best_total = u.stat_best_seq = 0;
    const StatGroups groups = stat_enabled_groups(loaded);
    // The fit compares channel curves: with no channel there is nothing to fit.
    const bool channels =
        std::any_of(groups.begin(), groups.end(), [](int g) { return g <= GROUP_D; });
    std::FILE* find = sys::open_file(find_list_path, "rb");
    if (!find || !records || !channels) {
        if (find) std::fclose(find);
        return -1;
    }
    const int n = points(loaded);
    const std::int64_t stride = stat_selection_stride(loaded);
    const std::int16_t* own = own_fit_reference(loaded);
    // The channels that count: enabled and chosen (p35..p38) now.
    int chosen[4], chosen_count = 0;
    for (int g : groups)
        if (g <= GROUP_D && global_option_on(35 + g)) chosen[chosen_count++] = g;
    auto reference = [&](int g) { return own ? own : &curve(STAT_MEAN, g, 0); };
    // A record's score: its squared deviations from the reference summed over
    // the chosen channels, whole numbers a double holds exactly.
    auto score_of = [&](const unsigned char* rec) {
        double score = 0;
        std::int16_t values[MAX_POINTS];
        for (std::size_t c = 0; c < groups.size(); ++c) {
            const int g = groups[c];
            if (g > GROUP_D || !global_option_on(35 + g)) continue;
            unpack_values(rec + c * 2 * n, n, values);
            score += static_cast<double>(squared_distance(reference(g), values, n));
        }
        return score;
    };

    // Records with an entry in the find list take part, as many as were
    // included.
    sys::seek_end(find);
    const std::int64_t listed = std::min<std::int64_t>(sys::tell(find) / 64, u.stat_included);
    const auto held_count = std::min<std::int64_t>(
        listed, static_cast<std::int64_t>(u.fit_held.size()) / std::max<std::int64_t>(stride, 1));
    FitBest best;
    for (std::int64_t r = 0; r < held_count; ++r) {
        const double s = score_of(u.fit_held.data() + r * stride);
        if (best.beaten_by(s, r)) best = {s, r};
    }

    // Each later record's distance from the reference differs from its
    // distance from its own reference by at most the distance between the
    // two: its deviation d lies within (sqrt(d') -/+ sqrt(D))^2, d' its
    // deviation from its own reference and D that of the two references.
    const std::size_t refs = u.fit_references.size();
    std::vector<double> far(refs * 4, 0.0);
    std::vector<bool> exact(refs, true);
    for (std::size_t e = 0; e < refs; ++e)
        for (int k = 0; k < chosen_count; ++k) {
            const int g = chosen[k];
            const auto d =
                squared_distance(u.fit_references[e].curves.data() + g * n, reference(g), n);
            far[e * 4 + static_cast<std::size_t>(g)] = static_cast<double>(d);
            if (d != 0) exact[e] = false;
        }
    // Rounding of the square roots is covered many times over.
    constexpr double kSlack = 1e-9;
    double bound = best.index >= 0 ? best.score : HUGE_VAL;
    std::vector<FitCandidate> candidates;
    FitBest sure;  // the best of the records whose score the list gives exactly
    std::size_t pruned_at = 1024;
    constexpr std::int64_t kChunk = 16384;
    std::vector<unsigned char> entries(kChunk * 64);
    std::size_t e = 0;
    for (std::int64_t first = held_count; first < listed; first += kChunk) {
        sys::seek(find, first * 64);
        const auto want = static_cast<std::size_t>(std::min(kChunk, listed - first));
        const std::size_t got = std::fread(entries.data(), 64, want, find);
        for (std::size_t i = 0; i < got; ++i) {
            const std::int64_t r = first + static_cast<std::int64_t>(i);
            while (e + 1 < refs && u.fit_references[e + 1].first <= r) ++e;
            const unsigned char* entry = entries.data() + i * 64;
            // A record no reference speaks for is read.
            if (refs == 0 || u.fit_references[e].first > r) {
                candidates.push_back({0.0, r});
                continue;
            }
            if (exact[e]) {
                double s = 0;
                for (int k = 0; k < chosen_count; ++k) s += get_double(entry + 16 + 8 * chosen[k]);
                if (sure.beaten_by(s, r)) sure = {s, r};
                bound = std::min(bound, s);
                continue;
            }
            double low = 0, high = 0;
            for (int k = 0; k < chosen_count; ++k) {
                const int g = chosen[k];
                const double a = std::sqrt(get_double(entry + 16 + 8 * g));
                const double d = std::sqrt(far[e * 4 + static_cast<std::size_t>(g)]);
                low += (a - d) * (a - d);
                high += (a + d) * (a + d);
            }
            low -= low * kSlack + 1;
            high += high * kSlack + 1;
            bound = std::min(bound, high);
            if (low <= bound) candidates.push_back({low, r});
        }
        if (got < want) break;
        if (candidates.size() >= 2 * pruned_at) {
            std::erase_if(candidates, [&](const FitCandidate& c) { return c.low > bound; });
            pruned_at = std::max<std::size_t>(1024, candidates.size());
        }
    }
    std::fclose(find);
    if (sure.index >= 0 && best.beaten_by(sure.score, sure.index)) best = sure;

    // The records that might beat the best, read in the order of their
    // bounds, a growing batch at a time: each batch lowers the best, which
    // rules out more of those after it.
    std::sort(candidates.begin(), candidates.end(),
              [](const FitCandidate& a, const FitCandidate& b) {
                  return a.low < b.low || (a.low == b.low && a.index < b.index);
              });
    std::vector<unsigned char> best_record;
    if (best.index >= 0 && best.index < held_count) {
        const auto* p = u.fit_held.data() + best.index * stride;
        best_record.assign(p, p + stride);
    }
    std::size_t next = 0, batch = 64;
    std::vector<std::int64_t> wanted;
    bool read = true;
    while (read && next < candidates.size()) {
        wanted.clear();
        for (; next < candidates.size() && wanted.size() < batch; ++next) {
            const FitCandidate& c = candidates[next];
            if (best.index >= 0 && c.low > best.score) {
                next = candidates.size();
                break;
            }
            if (best.beaten_by(c.low, c.index)) wanted.push_back(c.index);
        }
        std::sort(wanted.begin(), wanted.end());
        read = wanted.empty() ||
               records(loaded, wanted, [&](std::int64_t r, const unsigned char* rec) {
                   const double s = score_of(rec);
                   if (!best.beaten_by(s, r)) return;
                   best = {s, r};
                   best_record.assign(rec, rec + stride);
               });
        batch *= 2;
    }
    // A best whose score the list gave exactly is read for its curves.
    if (read && best.index >= 0 && best_record.empty())
        read = records(loaded, {best.index}, [&](std::int64_t, const unsigned char* rec) {
            best_record.assign(rec, rec + stride);
        });
    if (!read || best.index < 0 || best_record.size() != static_cast<std::size_t>(stride))
        return -1;

    unsigned char e64[64] = {};
    find = sys::open_file(find_list_path, "rb");
    const bool entry_read =
        find && sys::seek(find, best.index * 64) && std::fread(e64, 64, 1, find) == 1;
    if (find) std::fclose(find);
    if (!entry_read) return -1;
    u.stat_best_total = e64[2] | e64[3] << 8;
    u.stat_best_seq = e64[4] | e64[5] << 8;
    std::memcpy(u.stat_prev_text, e64 + 6, 10);
    u.stat_prev_text[10] = 0;
    std::memcpy(u.stat_best_serial, e64 + 48, 16);
    u.stat_best_serial[16] = 0;
    for (std::size_t c = 0; c < groups.size(); ++c)
        for (int j = 0; j < n; ++j)
            loaded.curves.input_data[groups[c] * INPUT_BLOCK + j] =
                static_cast<std::int16_t>(le16(best_record.data() + c * 2 * n + 2 * j));
    return 0;
}
