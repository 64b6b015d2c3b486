/*
 * Designs the Butterworth filters of the test points into engine_state.filter_bank and runs sample
 * blocks through them. The setup functions read engine_state.sample_rate and point_frequencies, so
 * both must be set before them, and the setup must precede the block calls that use its records.
 * The block filters take coefficients from the bank and keep their history in
 * engine_state.filter_states. In all of them but the sync band, point 0 clears that history and
 * later points continue it, so a sweep has to be filtered in point order. filter_point_block does
 * the same work one sample at a time for the feedback path.
 */
#include "engine/filter_bank.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>

#include "engine/batched_filters.h"
#include "engine/engine_state.h"
#include "platform/filters/butterworth.h"
#include "typedb/typedb_state.h"

namespace {

// 2^23 - 1, the limit the times-ten gain stage clamps to.
constexpr double kFullScale = 8388607.0;

// Column of the corner_cap table. A rate between two listed ones takes the higher column, so 88200
// uses the 96000 caps, and everything above 96000 shares the last column.
int rate_column(int rate) {
    if (rate <= 44100) return 0;
    if (rate <= 48000) return 1;
    if (rate <= 96000) return 2;
    return 3;
}

// Designs into a cleared record; a design the designer refuses leaves it
// zero and answers false.
bool design(FilterCoefs& r, const char* name, int coefs, double f0, double f1 = 0) {
    r = FilterCoefs{};
    // The designer fills c[1] onwards with two coefficients per second-order section and returns
    // the overall gain, which goes into c[0]. An order 12 high-pass or low-pass thus takes 12
    // coefficients and runs as 6 sections; the caller's count has to match the order in the name.
    auto gain = filters::fid_design_coef(std::span<double>(r.c + 1, coefs), name,
                                         engine_state.sample_rate, f0, f1);
    if (!gain) return false;
    r.c[0] = *gain;
    return true;
}

float point_frequency(int s, int k) {
    return engine_state.point_frequencies[s][k];
}

// The clamp keeps loops over the points inside arrays of MAX_POINTS entries; a negative count
// gives no points at all.
int point_count(const LoadedType& loaded, int s) {
    return std::clamp<int>(loaded.setup.POINT[s], 0, MAX_POINTS);
}

// Runs one sample through the second-order sections in series, applying the overall gain once at
// the input. The numerator is fixed by the type: 1, -2, 1 for a high-pass, which cancels a
// constant input (w - 2w + w = 0), and 1, 2, 1 for a low-pass. Only the feedback terms come from
// the record.
template <bool kHighpass>
double cascade(const FilterCoefs& r, FilterState& st, double x, int sections) {
    double v = r.c[0] * x;
    for (int i = 0; i < sections; ++i) {
        double& w1 = st.w[2 * i];
        double& w2 = st.w[2 * i + 1];
        // Each section's first coefficient belongs to the older value w2 and the second to the
        // newer w1. Swapping them changes the filter.
        double w = v - r.c[2 * i + 1] * w2 - r.c[2 * i + 2] * w1;
        v = kHighpass ? w2 - 2 * w1 + w : w2 + 2 * w1 + w;
        w2 = w1;
        w1 = w;
    }
    return v;
}

double gain_stage(double v, bool on) {
    // Clamps only when the gain is on: 838860 becomes 8388600, while 838861 would give 8388610 and
    // is held at 8388607. Without the gain the value passes unchanged.
    return on ? std::clamp(v * 10, -kFullScale, kFullScale) : v;
}

// The block loop with the section count fixed and the state in locals, so
// that the whole cascade stays in registers.
template <bool kHighpass, int kSections>
void run_fixed(const FilterCoefs& r, FilterState& st, const std::int32_t* in, int n,
               std::int32_t* out, bool gain) {
    // Same arithmetic as cascade, so a change to the section formula has to be made in both
    // places.
    double c[2 * kSections + 1];
    double w1[kSections], w2[kSections];
    for (int i = 0; i < 2 * kSections + 1; ++i) c[i] = r.c[i];
    for (int i = 0; i < kSections; ++i) w1[i] = st.w[2 * i], w2[i] = st.w[2 * i + 1];
    for (int j = 0; j < n; ++j) {
        double v = c[0] * in[j];
        for (int i = 0; i < kSections; ++i) {
            const double w = v - c[2 * i + 1] * w2[i] - c[2 * i + 2] * w1[i];
            v = kHighpass ? w2[i] - 2 * w1[i] + w : w2[i] + 2 * w1[i] + w;
            w2[i] = w1[i];
            w1[i] = w;
        }
        // in[j] has been read before out[j] is written, so a block may be filtered in place, as
        // filter_input_lp_chosen does. The fraction is lost here, so filters chained block by
        // block pass whole numbers to each other.
        out[j] = to_sample(gain_stage(v, gain));
    }
    // Without this write-back the next point would continue from an old history and start with a
    // jump.
    for (int i = 0; i < kSections; ++i) st.w[2 * i] = w1[i], st.w[2 * i + 1] = w2[i];
}

// `per_point`: the record is the point's own, the next point's follows it.
template <bool kHighpass>
int run_block(int k, const FilterCoefs& rec, bool per_point, FilterState& st, int sections,
              const std::int32_t* in, int n, std::int32_t* out, bool gain = false) {
    // The history is cleared at the first point only; later points run their own coefficients on
    // the history the previous point left.
    if (k == 0) st = FilterState{};
    // Counts outside 1 to 4 run as 6 sections, the only longer cascade instantiated below.
    if (sections < 1 || sections > 4) sections = 6;
    // When the batch answers the call, the loops below are skipped; otherwise the block is
    // computed here.
    if (batch_block_call(rec, per_point, st, sections, kHighpass, gain, in, n, out)) return n;
    switch (sections) {
        case 1:
            run_fixed<kHighpass, 1>(rec, st, in, n, out, gain);
            break;
        case 2:
            run_fixed<kHighpass, 2>(rec, st, in, n, out, gain);
            break;
        case 3:
            run_fixed<kHighpass, 3>(rec, st, in, n, out, gain);
            break;
        case 4:
            run_fixed<kHighpass, 4>(rec, st, in, n, out, gain);
            break;
        default:
            run_fixed<kHighpass, 6>(rec, st, in, n, out, gain);
            break;
    }
    return n;
}

// The setup's gain fields are numbered one above the channel: channel 1 reads F2_GAIN, 2 reads
// F3_GAIN and 3 reads F4_GAIN. Other channels, 0 included, have no gain.
bool channel_gain_on(const LoadedType& loaded, int c, int s, int t) {
    switch (c) {
        case 1:
            return loaded.setup.F2_GAIN[t][s] > 0;
        case 2:
            return loaded.setup.F3_GAIN[t][s] > 0;
        case 3:
            return loaded.setup.F4_GAIN[t][s] > 0;
        default:
            return false;
    }
}

// Used both when the high-pass is designed and when it is run, so that the number of sections
// matches the coefficients stored. Type 2 with a harmonic below 5 gets the steeper order 12, the
// rest order 8.
int chan_hp_sections_of(const LoadedType& loaded, int s, int c) {
    return loaded.setup.filter_type[s][c] == 2 && loaded.setup.filter_har[s][c] < 5 ? 6 : 4;
}

void setup_channel_point(const LoadedType& loaded, int s, int c, int k) {
    const int type = loaded.setup.filter_type[s][c];
    const double har = loaded.setup.filter_har[s][c];
    const double fbw = loaded.setup.filter_fbw[s][c];
    const double f = point_frequency(s, k);
    const int rate = engine_state.sample_rate;
    // Types not handled below take filter_fbw as a fixed corner in Hz, the same at each point, and
    // get no low-pass.
    double hp = fbw, lp = 0;
    bool has_lp = false;
    // The band lies unevenly around the harmonic, a quarter of the width below and three quarters
    // above. With f 1000, har 2 and fbw 1 the corners are 1750 and 2750 Hz.
    if (type == 1) {
        hp = std::max(f * (har - fbw / 4), 2.5);
        lp = std::max(f * (har + 3 * fbw / 4), 5.0);
        has_lp = true;
    } else if (type == 2 || type == 4 || type == 7) {
        hp = f * har;
        // The width is rounded up to the next listed multiple of the high-pass corner. With f
        // 1000, har 2 and fbw 5, m is 6 and the low-pass sits at 12000 Hz; above 20 a fixed 45056
        // Hz replaces it, still subject to the cap.
        int m = fbw <= 2 ? 2 : fbw <= 4 ? 4 : fbw <= 6 ? 6 : fbw <= 8 ? 8 : fbw <= 10 ? 10 : 20;
        lp = fbw > 20 ? 45056.0 : std::max(hp * m, 5.0);
        has_lp = true;
    }
    if (has_lp) {
        lp = std::min(lp, corner_cap(CapRow::chan_lp, rate));
        design(engine_state.filter_bank.chan_lp_coefs[s][c][k], "LpBu8", 8, lp);
    }
    hp = std::min(hp, corner_cap(CapRow::chan_hp, rate));
    if (chan_hp_sections_of(loaded, s, c) == 6)
        design(engine_state.filter_bank.chan_hp_coefs[s][c][k], "HpBu12", 12, hp);
    else
        design(engine_state.filter_bank.chan_hp_coefs[s][c][k], "HpBu8", 8, hp);
}

}  // namespace

// Converts with saturation, dropping the fraction towards zero (-1.9 gives -1). The range tests
// come first because casting a double that does not fit in 32 bits is undefined.
std::int32_t to_sample(double v) {
    // Only NaN differs from itself; it becomes silence, since it would pass both range tests and
    // reach the cast.
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Highest corner a filter group may ask for at this rate. The rows are indexed by the value of
// CapRow, so both must keep the same order. The phase row is equal at all rates and so lies above
// half the rate at 44.1 and 48 kHz.
double corner_cap(CapRow row, int rate) {
    static constexpr double kCaps[5][4] = {
        {18500, 20480, 41000, 85000},  // channel high-pass, MOD-HP sets
        {19500, 21250, 42500, 85000},  // channel low-pass, harmonic bands
        {18500, 20480, 41000, 85000},  // THD high-pass, Hi-2 high-pass and weighting
        {22000, 22000, 42500, 85000},  // THD low-pass, Hi-2 low-pass
        {41000, 41000, 41000, 41000},  // phase
    };
    return kCaps[static_cast<int>(row)][rate_column(rate)];
}

// Designs the input low-passes and the filters of set s and step t, but not the sync band or the
// Hi-2 filters, which have their own setup calls.
void setup_main_filters(const LoadedType& loaded, int s, int t) {
    auto& b = engine_state.filter_bank;
    const int rate = engine_state.sample_rate;
    design(b.input_lp22, "LpBu4", 4, 22000);
    // Designed at every rate; the designer keeps corners below half the rate,
    // so at 44.1 and 48 kHz the wide low-pass sits just below Nyquist.
    design(b.input_lp_wide, "LpBu4", 4, rate > 96000 ? 45000 : 41000);
    design(b.input_lp34, "LpBu4", 4, 34000);
    design(b.input_lp52, "LpBu6", 6, 52000);
    const int n = point_count(loaded, s);
    for (int c = 1; c <= 3; ++c) {
        // A channel without a filter type is skipped and its records stay as they were.
        if (loaded.setup.filter_type[s][c] <= 0) continue;
        b.chan_hp_sections[s][c] = chan_hp_sections_of(loaded, s, c);
        for (int k = 0; k < n; ++k) setup_channel_point(loaded, s, c, k);
    }
    setup_subharmonic_filters(loaded, s, t);
    if (loaded.setup.T_ON[t][s] == 1) setup_highpass12_filters(loaded, s, t);
    // Sixteen sets, from 125 to 500 percent in steps of 25.
    for (int m = 125; m <= 500; m += 25) setup_mod_hp_filters(loaded, s, m);
    const double cap = corner_cap(CapRow::chan_lp, rate);
    for (int k = 0; k < n; ++k) {
        const double f = point_frequency(s, k);
        // Bands from 2 to 2.4 and from 3 to 3.4 times the test frequency. At 96 kHz and f 20000
        // the first would be 40000 to 48000 Hz, and the cap brings its upper corner to 42500.
        design(b.harm_hp_coefs[s][0][k], "HpBu12", 12, std::min(2 * f, cap));
        design(b.harm_lp_coefs[s][0][k], "LpBu12", 12, std::min(2.4 * f, cap));
        design(b.harm_hp_coefs[s][1][k], "HpBu12", 12, std::min(3 * f, cap));
        design(b.harm_lp_coefs[s][1][k], "LpBu12", 12, std::min(3.4 * f, cap));
    }
}

void setup_band_filters(int s) {
    design(engine_state.filter_bank.sync_hp_coefs[s], "HpBu8", 8, 6000);
    design(engine_state.filter_bank.sync_lp_coefs[s], "LpBu8", 8, 10000);
}

void setup_mod_hp_filters(const LoadedType& loaded, int s, int m) {
    // Percentage to set index: 125 gives 0, 200 gives 3 and 500 gives 15. filter_mod_hp_block uses
    // the same formula.
    const int set = (m - 125) / 25;
    if (set < 0 || set >= kModHpSets) return;
    for (int c = 1; c <= 3; ++c) {
        if (loaded.setup.filter_type[s][c] != 8) continue;
        // m is a percentage of the corner in filter_fbw: 1000 Hz at 200 gives 2000 Hz, before the
        // cap.
        const double f = std::min(loaded.setup.filter_fbw[s][c] * m / 100,
                                  corner_cap(CapRow::chan_hp, engine_state.sample_rate));
        design(engine_state.filter_bank.mod_hp_coefs[set][s][c], "HpBu8", 8, f);
    }
}

void setup_subharmonic_filters(const LoadedType& loaded, int s, int t) {
    if (loaded.setup.group_enabled[s][0] != 1 || loaded.setup.P_ON[t][s] != 1) return;
    const double cap = corner_cap(CapRow::phase, engine_state.sample_rate);
    for (int k = 0; k < point_count(loaded, s); ++k) {
        const double f = point_frequency(s, k);
        // The design's answer is kept per point, so that a refused band can be told from a usable
        // one. The high-pass below is designed whatever P_FILTER says; filter_phase_block decides
        // whether it runs.
        engine_state.filter_bank.phase_band_valid[s][k] =
            design(engine_state.filter_bank.phase_band_coefs[s][k], "BpBu4", 8,
                   std::min(0.75 * f, cap), std::min(1.75 * f, cap));
        design(engine_state.filter_bank.phase_hp_coefs[s][k], "HpBu8", 8, std::min(0.5 * f, cap));
    }
}

void setup_highpass12_filters(const LoadedType& loaded, int s, int t) {
    if (loaded.setup.T_ON[t][s] < 1) return;
    const int rate = engine_state.sample_rate;
    const int har = loaded.setup.T_HAR[t][s];
    for (int k = 0; k < point_count(loaded, s); ++k) {
        const double f = point_frequency(s, k);
        double hp, lp;
        // T_HAR chooses what passes: 1 the region of the second harmonic (1650 to 3000 Hz at f
        // 1000), 2 that of the third (2650 to 4000), 4 everything from 1.5 f up to the cap or
        // 45056 Hz, any other value the second and third together.
        switch (har) {
            case 1:
                hp = 1.65 * f, lp = 3 * f;
                break;
            case 2:
                hp = 2.65 * f, lp = 4 * f;
                break;
            case 4:
                hp = 1.5 * f, lp = 45056;
                break;
            default:
                hp = 1.65 * f, lp = 4 * f;
                break;
        }
        if (har < 4) {
            hp = std::max(hp, 2.5);
            lp = std::max(lp, 5.0);
        }
        design(engine_state.filter_bank.thd_hp_coefs[s][k], "HpBu12", 12,
               std::min(hp, corner_cap(CapRow::thd_hp, rate)));
        design(engine_state.filter_bank.thd_lp_coefs[s][k], "LpBu8", 8,
               std::min(lp, corner_cap(CapRow::thd_lp, rate)));
    }
}

// For f 1000 the corners are 1750, 10000 and 11000 Hz. High test frequencies run into the caps: at
// 96 kHz and f 5000 the last two become 41000 and 42500.
void setup_tracking_filters(const LoadedType& loaded, int s, int t) {
    if (loaded.setup.H_ON[t][s] < 1) return;
    const int rate = engine_state.sample_rate;
    for (int k = 0; k < point_count(loaded, s); ++k) {
        const double f = point_frequency(s, k);
        design(engine_state.filter_bank.hi2_hp_coefs[s][k], "HpBu12", 12,
               std::min(1.75 * f, corner_cap(CapRow::thd_hp, rate)));
        design(engine_state.filter_bank.hi2_weight_coefs[s][k], "HpBu2", 2,
               std::min(10 * f, corner_cap(CapRow::thd_hp, rate)));
        design(engine_state.filter_bank.hi2_lp_coefs[s][k], "LpBu8", 8,
               std::min(11 * f, corner_cap(CapRow::thd_lp, rate)));
    }
}

int filter_chan_hp_block(const LoadedType& loaded, int k, int c, int s, const std::int32_t* in,
                         int n, std::int32_t* out, int t) {
    return run_block<true>(k, engine_state.filter_bank.chan_hp_coefs[s][c][k], true,
                           engine_state.filter_states.chan_hp[c], chan_hp_sections_of(loaded, s, c),
                           in, n, out, channel_gain_on(loaded, c, s, t));
}

// Shares the channel's high-pass history with filter_chan_hp_block, so the two must not alternate
// on one channel within a sweep. An m outside the designed range uses the nearest end set.
int filter_mod_hp_block(const LoadedType& loaded, int k, int c, int s, const std::int32_t* in,
                        int n, std::int32_t* out, int m, int t) {
    const int set = std::clamp((m - 125) / 25, 0, kModHpSets - 1);
    return run_block<true>(k, engine_state.filter_bank.mod_hp_coefs[set][s][c], false,
                           engine_state.filter_states.chan_hp[c], 4, in, n, out,
                           channel_gain_on(loaded, c, s, t));
}

int filter_chan_lp_block(int k, int c, int s, const std::int32_t* in, int n, std::int32_t* out) {
    return run_block<false>(k, engine_state.filter_bank.chan_lp_coefs[s][c][k], true,
                            engine_state.filter_states.chan_lp[c], 4, in, n, out);
}

int filter_input_lp22_block(int k, int c, const std::int32_t* in, int n, std::int32_t* out) {
    return run_block<false>(k, engine_state.filter_bank.input_lp22, false,
                            engine_state.filter_states.input_lp22[c], 2, in, n, out);
}

int filter_input_lp_wide_block(int k, int c, const std::int32_t* in, int n, std::int32_t* out) {
    return run_block<false>(k, engine_state.filter_bank.input_lp_wide, false,
                            engine_state.filter_states.input_lp_wide[c], 2, in, n, out);
}

int filter_input_lp34_block(int k, int c, const std::int32_t* in, int n, std::int32_t* out) {
    return run_block<false>(k, engine_state.filter_bank.input_lp34, false,
                            engine_state.filter_states.input_lp34[c], 2, in, n, out);
}

// This low-pass is of order 6 and needs three sections; the other input low-passes are of order 4
// and need two.
int filter_input_lp52_block(int k, int c, const std::int32_t* in, int n, std::int32_t* out) {
    return run_block<false>(k, engine_state.filter_bank.input_lp52, false,
                            engine_state.filter_states.input_lp52[c], 3, in, n, out);
}

int filter_thd_hp_block(const LoadedType& loaded, int k, int s, const std::int32_t* in, int n,
                        std::int32_t* out, int t) {
    return run_block<true>(k, engine_state.filter_bank.thd_hp_coefs[s][k], true,
                           engine_state.filter_states.thd_hp, 6, in, n, out,
                           loaded.setup.T_GAIN[t][s] > 0);
}

int filter_thd_lp_block(int k, int s, const std::int32_t* in, int n, std::int32_t* out) {
    return run_block<false>(k, engine_state.filter_bank.thd_lp_coefs[s][k], true,
                            engine_state.filter_states.thd_lp, 4, in, n, out);
}

// Uses the coefficients of the 22 kHz input low-pass with a history of its own, so it does not
// disturb the one kept for each input channel.
int filter_thd_limit_block(int k, const std::int32_t* in, int n, std::int32_t* out) {
    return run_block<false>(k, engine_state.filter_bank.input_lp22, false,
                            engine_state.filter_states.thd_limit, 2, in, n, out);
}

int filter_hi2_weight_block(int k, int s, const std::int32_t* in, int n, std::int32_t* out) {
    auto& st = engine_state.filter_states.hi2_weight;
    if (k == 0) st = FilterState{};
    const FilterCoefs r = engine_state.filter_bank.hi2_weight_coefs[s][k];
    // The filters that write a block without run_block report their output buffer to the batch
    // first; a new one of this kind has to do so too.
    batch_note_other(out);
    // One section followed by a fixed gain of 6.25, limited only by the 32-bit range of to_sample.
    for (int i = 0; i < n; ++i) out[i] = to_sample(cascade<true>(r, st, in[i], 1) * 6.25);
    return n;
}

int filter_hi2_hp_block(int k, int s, const std::int32_t* in, int n, std::int32_t* out) {
    return run_block<true>(k, engine_state.filter_bank.hi2_hp_coefs[s][k], true,
                           engine_state.filter_states.hi2_hp, 6, in, n, out);
}

int filter_hi2_lp_block(int k, int s, const std::int32_t* in, int n, std::int32_t* out) {
    return run_block<false>(k, engine_state.filter_bank.hi2_lp_coefs[s][k], true,
                            engine_state.filter_states.hi2_lp, 4, in, n, out);
}

// Splits one input into the band at twice the frequency (out2) and the one at three times (out3)
// in a single pass. The outputs must be different buffers, though either may be the input.
int filter_harmonic_bands_block(const LoadedType& loaded, int k, int c, int s,
                                const std::int32_t* in, int n, std::int32_t* out2,
                                std::int32_t* out3, int t) {
    auto& st = engine_state.filter_states;
    batch_note_other(out2);
    batch_note_other(out3);
    if (k == 0) {
        st.harm_hp[0] = st.harm_hp[1] = st.harm_lp[0] = st.harm_lp[1] = FilterState{};
    }
    const FilterCoefs hp[2] = {engine_state.filter_bank.harm_hp_coefs[s][0][k],
                               engine_state.filter_bank.harm_hp_coefs[s][1][k]};
    const FilterCoefs lp[2] = {engine_state.filter_bank.harm_lp_coefs[s][0][k],
                               engine_state.filter_bank.harm_lp_coefs[s][1][k]};
    const bool gain =
        (c == 1 && loaded.setup.F2_GAIN[t][s] > 0) || (c == 3 && loaded.setup.F4_GAIN[t][s] > 0);
    for (int i = 0; i < n; ++i) {
        const double x = in[i];  // read before either output may overwrite it
        std::int32_t* out[2] = {out2, out3};
        for (int band = 0; band < 2; ++band) {
            // The gain and the rounding to a whole sample come between high-pass and low-pass, as
            // when the two run as separate block filters.
            const std::int32_t mid =
                to_sample(gain_stage(cascade<true>(hp[band], st.harm_hp[band], x, 6), gain));
            out[band][i] = to_sample(cascade<false>(lp[band], st.harm_lp[band], mid, 6));
        }
    }
    return n;
}

int filter_phase_block(const LoadedType& loaded, int k, int s, const std::int32_t* in, int n,
                       std::int32_t* out, double g, int t) {
    auto& st = engine_state.filter_states;
    if (k == 0) st.phase_band = st.phase_hp = FilterState{};
    batch_note_other(out);
    // The band design's first two sections only, run as low-pass sections.
    FilterCoefs band{};
    // Five doubles are the overall gain and two coefficients for each of two sections.
    std::memcpy(band.c, engine_state.filter_bank.phase_band_coefs[s][k].c, 5 * sizeof(double));
    const FilterCoefs hp = engine_state.filter_bank.phase_hp_coefs[s][k];
    const bool with_hp = loaded.setup.P_FILTER[t][s] == 1;
    for (int i = 0; i < n; ++i) {
        double v = cascade<false>(band, st.phase_band, in[i] * g, 2);
        if (with_hp) v = cascade<true>(hp, st.phase_hp, v, 4);
        out[i] = to_sample(v);
    }
    return n;
}

// The history starts from zero at each call, so the whole stretch to be searched has to come in
// one block; splitting it would add a start-up transient at each cut.
int filter_sync_band_block(int s, const std::int32_t* in, int n, std::int32_t* out) {
    FilterState hs{}, ls{};
    batch_note_other(out);
    const FilterCoefs hp = engine_state.filter_bank.sync_hp_coefs[s];
    const FilterCoefs lp = engine_state.filter_bank.sync_lp_coefs[s];
    for (int i = 0; i < n; ++i)
        out[i] = to_sample(cascade<false>(lp, ls, cascade<true>(hp, hs, in[i], 4), 4));
    return n;
}

void filter_input_lp_chosen(const LoadedType& loaded, int k, int c, int s, std::int32_t* w, int n) {
    // One row per channel, with the F_LIMIT bits for 22, 52 and 34 kHz in that order. Row 0 is
    // empty, so channel 0 gets the wide low-pass.
    static constexpr int kBits[4][3] = {{0, 0, 0}, {1, 8, 16}, {4, 128, 256}, {2, 32, 64}};
    const int bits = loaded.setup.F_LIMIT[s];
    // Up to 96 kHz only the 22 kHz bit counts, and exactly one filter runs.
    if (engine_state.sample_rate <= 96000) {
        if (bits & kBits[c][0])
            filter_input_lp22_block(k, c, w, n, w);
        else
            filter_input_lp_wide_block(k, c, w, n, w);
        return;
    }
    // Above 96 kHz the chosen filters run one after another in place. F_LIMIT 9 on channel 1
    // applies 22 and then 52 kHz; the wide one runs only when no bit is set.
    bool any = false;
    if (bits & kBits[c][0]) filter_input_lp22_block(k, c, w, n, w), any = true;
    if (bits & kBits[c][1]) filter_input_lp52_block(k, c, w, n, w), any = true;
    if (bits & kBits[c][2]) filter_input_lp34_block(k, c, w, n, w), any = true;
    if (!any) filter_input_lp_wide_block(k, c, w, n, w);
}

// Filters a single sample with set 0. The coefficients are copied only when reset is 1 and there
// is one copy for all channels, so a change of point or channel takes effect only with a reset.
// The histories are those of the block filters of the same channel, so both cannot run on it at
// once.
std::int32_t filter_point_block(const LoadedType& loaded, int reset, int k, int c,
                                std::int32_t sample, int t) {
    auto& st = engine_state.filter_states;
    auto& hp = st.point_hp;
    auto& lp = st.point_lp;
    auto& lp22 = st.point_lp22;
    auto& hp_sections = st.point_hp_sections;
    const int type = loaded.setup.filter_type[0][c];
    const double fbw = loaded.setup.filter_fbw[0][c];
    const bool fbw_listed = fbw == 2 || fbw == 4 || fbw == 6 || fbw == 8 || fbw == 10 || fbw == 20;
    if (reset == 1) {
        st.chan_hp[c] = FilterState{};
        hp_sections = chan_hp_sections_of(loaded, 0, c);
        hp = engine_state.filter_bank.chan_hp_coefs[0][c][k];
    }
    double v = cascade<true>(hp, st.chan_hp[c], sample, hp_sections);
    v = gain_stage(v, (c == 1 && loaded.setup.F2_GAIN[t][0] > 0) ||
                          (c == 3 && loaded.setup.F4_GAIN[t][0] > 0));
    // Type 1 continues to the 22 kHz limit below, whereas type 2 with a listed width returns
    // straight after its low-pass. The value stays a double between stages and is rounded once at
    // the end.
    if (type == 1 || (type == 2 && fbw_listed)) {
        if (reset == 1) {
            st.chan_lp[c] = FilterState{};
            lp = engine_state.filter_bank.chan_lp_coefs[0][c][k];
        }
        v = cascade<false>(lp, st.chan_lp[c], v, 4);
        if (type == 2) return to_sample(v);
    }
    if (((loaded.setup.F_LIMIT[0] & 1) && c == 1) || ((loaded.setup.F_LIMIT[0] & 2) && c == 3)) {
        if (reset == 1) {
            st.input_lp22[c] = FilterState{};
            lp22 = engine_state.filter_bank.input_lp22;
        }
        v = cascade<false>(lp22, st.input_lp22[c], v, 2);
    }
    return to_sample(v);
}
