/*
 * Fills the loaded type with the starting values of a new one, mostly for system 0 and chain step
 * 0. The values go straight into g_typedb.loaded, so a member that is not assigned keeps what the
 * type before left there. The point count is set early because the envelope resets near the end
 * take their length from it. The call through g_typedb_links comes last, when the setup and
 * envelopes already hold the new values.
 */
#include "typedb/defaults.h"

#include <algorithm>

#include "typedb/curve_buffers.h"
#include "typedb/links.h"
#include "typedb/ph_setup_table.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

// Writes nothing unless both buffers are there, so an envelope is never reset on one side only.
// Points of the block after the given count keep their old values.
void reset_envelope(int offset, int points) {
    if (!g_typedb.loaded.curves.upper_limit_x || !g_typedb.loaded.curves.lower_limit_x) return;
    std::fill_n(g_typedb.loaded.curves.upper_limit_x + offset, points, std::int16_t{0});
    std::fill_n(g_typedb.loaded.curves.lower_limit_x + offset, points, std::int16_t{CURVE_MAX});
}

}  // namespace

std::int16_t set_setup_defaults() {
    TypeSetup& t = g_typedb.loaded.setup;
    // s and k stand for system 0 and chain step 0. Loops with their own step or sys go beyond
    // these and clear further entries.
    const int s = 0;
    const int k = 0;

    copy_text(t.MEMO[s], MEMO_SIZE, "");
    copy_text(t.CHAIN[s], NAME_SIZE, "");
    t.POINT[s] = 500;
    t.START_FREQ[s] = 20;
    t.END_FREQ[s] = 20000;
    t.SWEEP_TIME[s] = 30;
    t.DELAY_TIME[s] = 0;
    t.OUT_LEVEL2[s] = 950;
    t.PULS_ON[k][s] = t.PULS_FREQ[k][s] = t.PULS_PP[k][s] = t.PULS_POS[k][s] = 0;
    const std::int16_t mux[4] = {11, 12, 0, 13};
    for (int c = 0; c < 4; ++c) t.channel_options.MUX[s][c] = mux[c];
    t.FREQ_MOVE[k][s] = 0;
    t.SEN_FREQ[k][s] = 1000;
    t.RES_START[k][s] = t.RES_END[k][s] = -1;
    t.PULS_START[k][s] = t.PULS_END[k][s] = -1;
    for (int step = 0; step < CHAIN_STEPS; ++step) {
        // Cleared for each chain step, not only for step k, so no later step keeps an average
        // range of the type before.
        t.FAVE_START[step][s] = t.FAVE_END[step][s] = t.FAVE_REF[step][s] = -1;
        t.AVE_HIGH[step][s] = t.AVE_LOW[step][s] = 0.0;
    }
    t.LOUDNESS[k][s] = t.LOUD_REF[k][s] = t.LOUD_TEST[k][s] = 0;
    t.F2_DISP[s] = t.F3_DISP[s] = t.F4_DISP[s] = 0;
    t.F_LIMIT[s] = 0;
    t.F_VALUE[k][s] = t.F_TOL[k][s] = 0;
    t.Q_HIGH[k][s] = t.Q_LOW[k][s] = t.Q_TYPE[k][s] = 0;
    t.F_HIGH[k][s] = t.F_LOW[k][s] = 0;
    t.Q_RE[k][s] = 0.0;
    t.IO_8_15[s] = 0;
    t.SAVE[s] = 0;
    copy_text(t.DAT_PATH[s], PATH_SIZE, "c:");
    copy_text(t.STAT_PATH[s], PATH_SIZE, "c:");
    for (int step = 0; step < 2; ++step) {
        t.EBP_HIGH[step][s] = t.EBP_LOW[step][s] = t.EBP_TYPE[step][s] = 0;
    }
    for (int sys = 0; sys < 2; ++sys) {
        t.uses_measured_re[k][sys] = 0;
        g_typedb.loaded.c2_available[sys] = 0;
    }

    for (int c = 0; c < 4; ++c) {
        t.group_enabled[s][c] = 1;
        t.channel_gain[s][c] = c == GROUP_C ? 0 : 4;
        t.display_range[s][c] = t.display_offset[s][c] = 0;
        t.lin_log[s][c] = t.spl_scale[s][c] = 0;
        t.filter_type[s][c] = 0;
        t.spl_gain[s][c] = t.spl_range[s][c] = 0;
        t.spl_shift[s][c] = 0.0;
        ChannelOptions& o = t.channel_options;
        o.THAU[s][c] = o.PRIM_SEC[s][c] = o.FILTER[s][c] = o.MOVE_CUR[s][c] = o.SPL_OLD[s][c] = 0;
        t.filter_har[s][c] = 1;
        t.filter_fbw[s][c] = 1.0;
    }
    for (int g = 0; g < GROUP_COUNT; ++g) t.smooth_d[k][s][g] = t.smooth_r[k][s][g] = 0;
    // Unlike the smoothing above, which runs over all groups, only the groups named here and the
    // four channels get their display settings reset.
    for (int g : {GROUP_C2, GROUP_PHASE, GROUP_THD, GROUP_NOISE, GROUP_BL, GROUP_R23}) {
        t.display_range[s][g] = t.display_offset[s][g] = 0;
    }

    // Sensitivity, average and slope test.
    t.SLP_START[k][s] = 100;
    t.SLP_END[k][s] = 1000;
    t.SLP_HZPTS[k][s] = 1;
    t.SLP_SPAN[k][s] = 1;
    t.SLP_UPPER[k][s] = t.SLP_LOWER[k][s] = 0.0;
    for (int step = 0; step < 3; ++step) {
        for (int sys = 0; sys < 2; ++sys) {
            std::fill_n(t.sen_select[step][sys], 5, std::int16_t{0});
            std::fill_n(t.ave_include[step][sys], 10, std::int16_t{0});
            std::fill_n(t.sen_freq[step][sys], 5, 0.0);
            std::fill_n(t.sen_upper[step][sys], 7, 0.0);
            std::fill_n(t.sen_lower[step][sys], 7, 0.0);
            std::fill_n(t.sen_ok[step][sys], 7, std::int16_t{0});
        }
    }
    // Frequency-average group bounds: none set.
    for (int sys = 0; sys < SYSTEM_COUNT; ++sys) std::fill_n(t.tol[k][sys], 30, std::int16_t{-1});

    // Phase-family tests, beside their other defaults in typedb/ph_setup_table.cpp.
    set_ph_setup_defaults(g_typedb.loaded);

    t.AI_ON[s] = 0;

    // Only the flags are cleared. The points of these curves stay in their buffers, so the flags
    // must be asked before the points are used.
    g_typedb.loaded.has_master_curve[k][s] = 0;
    g_typedb.loaded.has_out_comp_curve[k][s] = 0;
    g_typedb.loaded.has_comp_curve[k][s] = 0;
    g_typedb.loaded.has_best_fit = 0;
    g_typedb.loaded.extra_limits_on[k][0] = g_typedb.loaded.extra_limits_on[k][1] = 0;

    // Limit envelopes of system 0; the Hi-2 limits stay.
    const int n = t.POINT[s];
    for (int c = 0; c < 4; ++c) reset_envelope(limit_channel_offset(s, c), n);
    reset_envelope(limit_band2_offset(s), n);
    reset_envelope(limit_band3_offset(s), n);
    for (int block : {LIMIT_C2, LIMIT_PHASE, LIMIT_THD, LIMIT_NOISE, LIMIT_BL, LIMIT_R23}) {
        reset_envelope(limit_block_offset(block, s), n);
    }

    g_typedb_links.reset_type_state_for_new_type();
    return 0;
}
