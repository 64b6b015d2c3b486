#pragma once
// Program-wide state of the setup modes: the command enables of the
// Reference and Edit windows, the measured and compensated flags the graph
// commands read, and the edit sub-modes that install themselves. Used on
// the GUI thread; the feedback monitor's point-changed flag is read by the
// audio engine.

#include <atomic>
#include <cstdint>
#include <vector>

#include "modes/thiele_small_params.h"

// Reference window command enables (1 enabled). The phase, Bl and Hi-2
// buttons are the test tool windows' own (testdialogs).
struct ReferenceModeState {
    int include_on = 0;
    int out_compress_on = 0;
    int compensate_on = 0;
    int make_mcomp_on = 0;
    int master_comp_on = 0;
    int noise_on = 0;
    int ai_mode_on = 0;
    int tsmall_on = 0;
    int tsmall_open = 0;
};

// Edit window enables kept between its openings.
struct EditModeState {
    int gain_adjust_on = 0;
    int pulse_window_on = 0;
    std::int16_t tolerance_draw_mode = 0;
};

// The Pulse window sub-mode, kept between its openings.
struct PulseModeState {
    std::int16_t fast_cursor = 0;
    std::int16_t cursor = 0;
    int reset_on = 0;
    int focus_lost = 0;
};

// The Resonance sub-mode: command enables, value texts, cursor flags.
struct ResonanceModeState {
    int f_on = 0, q_on = 0, qr_on = 0, ebp_on = 0, r_on = 0;
    int reset_on = 0, reset2_on = 0;
    char q_text[15] = {}, f_text[15] = {}, r_text[15] = {}, ebp_text[17] = {}, rq_text[17] = {};
    std::int16_t fast_cursor = 0;
    int focus_lost = 0;
};

// The F-Average sub-mode: its own cursor, the command enables and the pulse
// windows it switched off.
struct FAverageModeState {
    std::int16_t cursor_point = 0;
    std::int16_t fast_cursor = 0;
    int focus_lost = 0;
    std::int16_t first_draw = 0;
    // The plotter draws the band marks; channel A's data curve.
    std::int16_t mark_kind = 2, mode_group = 0, mode_curve_code = 3;
    int reset_on = 0, include_on = 0, group_on = 0, limits_on = 0;
    // [chain step 0..2][system]
    std::int16_t saved_puls_on[3][3] = {}, saved_puls_start[3][3] = {}, saved_puls_end[3][3] = {};
};

// The Gain Adjust sub-mode.
struct GainAdjustModeState {
    std::int16_t fast_cursor = 0;
    int focus_lost = 0;
    int reset_value_on = 0;
};

struct ModesState {
    ReferenceModeState reference_mode;
    EditModeState edit_mode;
    // 1 once Measure ran in the open Reference window.
    std::int16_t ref_measured = 0;
    // 1 from entering the Reference mode and after Compensate, 0 after Measure.
    std::int16_t ref_data_compensated = 0;
    // 1 after a Reference measurement of a type whose Q or EBP uses Re.
    int re_measured = 0;
    // 1 while the Reference mode runs: the plotter shows a passed pulse too.
    std::int16_t show_passed_pulse = 0;
    // The feedback monitor's cursor point and its change flag.
    std::int16_t fb_monitor_point = 0;
    std::atomic<int> fb_monitor_point_changed{0};
    PulseModeState pulse_mode;
    ResonanceModeState resonance_mode;
    FAverageModeState f_average_mode;
    GainAdjustModeState gain_adjust_mode;

    // --- Thiele & Small ---
    // Lives for the program run; only reading a file replaces it.
    ThieleSmallParams ts_params{};
    char ts_model[61] = {};
    char ts_description[61] = {};
    // Set when a method's dialog ended with Ok; they colour the report.
    int ts_free_air_done = 0;
    int ts_mass_done = 0;
    int ts_box_done = 0;

    // --- The spectrum window ---
    // The work block of one update; the first transform-length entries used.
    float spectrum_samples[131072] = {};
    // The two windows of a block length, as the samples are multiplied by
    // them, kept for each length used so far.
    struct SpectrumWindows {
        int length = 0;
        std::vector<float> hann, blackman_harris;
    };
    std::vector<SpectrumWindows> spectrum_windows;
    // The next cursor or click action draws the whole view first.
    int spectrum_redraw_pending = 0;

    ModesState() = default;
    ModesState(const ModesState&) = delete;
    ModesState& operator=(const ModesState&) = delete;
    // Everything back to program start; the installed sub-modes stay.
    void reset();
};

extern ModesState modes_state;
