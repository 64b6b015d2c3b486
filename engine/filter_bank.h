#pragma once
// The Butterworth filters the analysis runs over recorded samples: coefficient
// records designed per system (and per test point for the tracking filters),
// cascade kernels, and block filters that carry their state from one point to
// the next (cleared at point 0).

#include <cstdint>

#include "typedb/type_setup.h"

struct LoadedType;

// Element 0 the gain, then per second-order section the feedback coefficient
// of two samples back and of one sample back.
struct FilterCoefs {
    double c[13] = {};
};
// Two delay values (one back, two back) per section, up to six sections.
struct FilterState {
    double w[12] = {};
};

inline constexpr int kModHpSets = 16;    // m = 125, 150, ... 500
inline constexpr int kChannelSlots = 4;  // index by channel 0..3 (A unused)

struct FilterBank {
    FilterCoefs input_lp22, input_lp_wide, input_lp34, input_lp52;
    FilterCoefs chan_hp_coefs[SYSTEM_COUNT][kChannelSlots][MAX_POINTS];
    FilterCoefs chan_lp_coefs[SYSTEM_COUNT][kChannelSlots][MAX_POINTS];
    int chan_hp_sections[SYSTEM_COUNT][kChannelSlots] = {};
    // A set's record is the same at every point, so it is held once.
    FilterCoefs mod_hp_coefs[kModHpSets][SYSTEM_COUNT][kChannelSlots];
    FilterCoefs harm_hp_coefs[SYSTEM_COUNT][2][MAX_POINTS];
    FilterCoefs harm_lp_coefs[SYSTEM_COUNT][2][MAX_POINTS];
    FilterCoefs thd_hp_coefs[SYSTEM_COUNT][MAX_POINTS];
    FilterCoefs thd_lp_coefs[SYSTEM_COUNT][MAX_POINTS];
    FilterCoefs hi2_hp_coefs[SYSTEM_COUNT][MAX_POINTS];
    FilterCoefs hi2_weight_coefs[SYSTEM_COUNT][MAX_POINTS];
    FilterCoefs hi2_lp_coefs[SYSTEM_COUNT][MAX_POINTS];
    FilterCoefs phase_band_coefs[SYSTEM_COUNT][MAX_POINTS];
    FilterCoefs phase_hp_coefs[SYSTEM_COUNT][MAX_POINTS];
    // False where the phase band lies wholly above half the rate: the point
    // cannot be measured at this rate.
    bool phase_band_valid[SYSTEM_COUNT][MAX_POINTS] = {};
    FilterCoefs sync_hp_coefs[SYSTEM_COUNT];
    FilterCoefs sync_lp_coefs[SYSTEM_COUNT];
};

struct FilterStates {
    FilterState chan_hp[kChannelSlots], chan_lp[kChannelSlots];
    FilterState input_lp22[kChannelSlots], input_lp_wide[kChannelSlots];
    FilterState input_lp34[kChannelSlots], input_lp52[kChannelSlots];
    FilterState thd_hp, thd_lp, thd_limit;
    FilterState hi2_weight, hi2_hp, hi2_lp;
    FilterState harm_hp[2], harm_lp[2];
    FilterState phase_band, phase_hp;
    // The per-sample filter's records, latched at its reset so the
    // per-sample path looks nothing up.
    FilterCoefs point_hp, point_lp, point_lp22;
    int point_hp_sections = 4;
};

// Corner caps by rate (44.1, 48, 96, 192 kHz).
enum class CapRow { chan_hp, chan_lp, thd_hp, thd_lp, phase };
double corner_cap(CapRow row, int rate);

// Set-ups; they read the type's setup, the sample rate and the point
// frequencies of the sweep plan.
void setup_main_filters(const LoadedType& loaded, int s, int t);
void setup_band_filters(int s);
void setup_mod_hp_filters(const LoadedType& loaded, int s, int m);
void setup_subharmonic_filters(const LoadedType& loaded, int s, int t);
void setup_highpass12_filters(const LoadedType& loaded, int s, int t);
void setup_tracking_filters(const LoadedType& loaded, int s, int t);

// Block filters: in and out may be the same array; each returns n.
int filter_chan_hp_block(const LoadedType& loaded, int k, int c, int s, const std::int32_t* in,
                         int n, std::int32_t* out, int t);
int filter_mod_hp_block(const LoadedType& loaded, int k, int c, int s, const std::int32_t* in,
                        int n, std::int32_t* out, int m, int t);
int filter_chan_lp_block(int k, int c, int s, const std::int32_t* in, int n, std::int32_t* out);
int filter_input_lp22_block(int k, int c, const std::int32_t* in, int n, std::int32_t* out);
int filter_input_lp_wide_block(int k, int c, const std::int32_t* in, int n, std::int32_t* out);
int filter_input_lp34_block(int k, int c, const std::int32_t* in, int n, std::int32_t* out);
int filter_input_lp52_block(int k, int c, const std::int32_t* in, int n, std::int32_t* out);
int filter_thd_hp_block(const LoadedType& loaded, int k, int s, const std::int32_t* in, int n,
                        std::int32_t* out, int t);
int filter_thd_lp_block(int k, int s, const std::int32_t* in, int n, std::int32_t* out);
int filter_thd_limit_block(int k, const std::int32_t* in, int n, std::int32_t* out);
int filter_hi2_weight_block(int k, int s, const std::int32_t* in, int n, std::int32_t* out);
int filter_hi2_hp_block(int k, int s, const std::int32_t* in, int n, std::int32_t* out);
int filter_hi2_lp_block(int k, int s, const std::int32_t* in, int n, std::int32_t* out);
int filter_harmonic_bands_block(const LoadedType& loaded, int k, int c, int s,
                                const std::int32_t* in, int n, std::int32_t* out2,
                                std::int32_t* out3, int t);
int filter_phase_block(const LoadedType& loaded, int k, int s, const std::int32_t* in, int n,
                       std::int32_t* out, double g, int t);
int filter_sync_band_block(int s, const std::int32_t* in, int n, std::int32_t* out);

// The input low-pass stages that F_LIMIT selects for channel c (1 B, 2 C,
// 3 D), in place.
void filter_input_lp_chosen(const LoadedType& loaded, int k, int c, int s, std::int32_t* w, int n);

// One sample of the feedback monitor's chain of channel c (1 B or 3 D),
// system 0; reset latches the point's records.
std::int32_t filter_point_block(const LoadedType& loaded, int reset, int k, int c,
                                std::int32_t sample, int t);

// A double to a 32-bit sample, truncated toward zero, saturating where the
// value does not fit.
std::int32_t to_sample(double v);
