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

int find_best_fit_record(LoadedType& loaded, const char* find_list_path,
                         const IncludedRecords& records) {
    std::memset(u.stat_prev_text, 0, sizeof u.stat_prev_text);
    u.stat_best_total = u.stat_best_seq = 0;
    const StatGroups groups = stat_enabled_groups(loaded);
    // The fit compares channel curves: with no channel there is nothing to fit.
    const bool channels =
        std::any_of(groups.begin(), groups.end(), [](int g) { return g <= GROUP_D; });
    std::FILE* find = sys::open_file(find_list_path, "r+b");
    if (!find || !records || !channels) {
        if (find) std::fclose(find);
        return -1;
    }
    const int n = points(loaded);
    const bool own_ref = (g_settings.global_settings[39][0] == 'U') && loaded.has_best_fit &&
                         loaded.curves.best_fit_ref_curve;
    bool use[4];
    for (int c = 0; c < 4; ++c) use[c] = global_option_on(35 + c);

    // The find list is patched a chunk of entries at a time as the records go by.
    constexpr std::int64_t kChunk = 16384;
    std::vector<unsigned char> entries(kChunk * 64);
    std::int64_t chunk_first = 0, chunk_len = 0;
    auto write_chunk = [&] {
        if (chunk_len == 0) return;
        sys::seek(find, chunk_first * 64);
        std::fwrite(entries.data(), 64, static_cast<std::size_t>(chunk_len), find);
    };
    auto entry_of = [&](std::int64_t r) -> unsigned char* {
        if (r >= chunk_first + chunk_len) {
            write_chunk();
            chunk_first = r;
            sys::seek(find, r * 64);
            chunk_len = static_cast<std::int64_t>(std::fread(entries.data(), 64, kChunk, find));
        }
        return r < chunk_first + chunk_len ? entries.data() + (r - chunk_first) * 64 : nullptr;
    };

    std::int64_t best = -1;
    double best_score = 0;
    std::vector<unsigned char> best_record(static_cast<std::size_t>(stat_selection_stride(loaded)));
    std::int16_t values[MAX_POINTS];
    const bool read = records(loaded, [&](std::int64_t r, const unsigned char* rec) {
        double dev[4] = {0, 0, 0, 0};
        for (std::size_t c = 0; c < groups.size(); ++c) {
            const int g = groups[c];
            if (g > GROUP_D) continue;
            const unsigned char* p = rec + c * 2 * n;
            unpack_values(p, n, values);
            const std::int16_t* ref =
                own_ref ? loaded.curves.best_fit_ref_curve : &curve(STAT_MEAN, g, 0);
            // Whole numbers, at most 500 squares below 2^32: a double holds
            // the sum exactly, as it held each step of a sum of doubles.
            dev[g] = static_cast<double>(squared_distance(ref, values, n));
        }
        unsigned char* e = entry_of(r);
        if (!e) return;
        std::memcpy(e + 16, dev, sizeof dev);
        double score = 0;
        for (int c = 0; c < 4; ++c)
            if (use[c]) score += dev[c];
        if (best < 0 || score < best_score) {
            best = r;
            best_score = score;
            u.stat_best_total = e[2] | e[3] << 8;
            u.stat_best_seq = e[4] | e[5] << 8;
            std::memcpy(u.stat_prev_text, e + 6, 10);
            u.stat_prev_text[10] = 0;
            std::memcpy(u.stat_best_serial, e + 48, 16);
            u.stat_best_serial[16] = 0;
            std::memcpy(best_record.data(), rec, best_record.size());
        }
    });
    write_chunk();
    std::fclose(find);
    if (!read || best < 0) return -1;
    for (std::size_t c = 0; c < groups.size(); ++c)
        for (int j = 0; j < n; ++j)
            loaded.curves.input_data[groups[c] * INPUT_BLOCK + j] =
                static_cast<std::int16_t>(le16(best_record.data() + c * 2 * n + 2 * j));
    return 0;
}
