#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fixture.h"
#include "record_map.h"
#include "typedb/defaults.h"
#include "typedb/setup_record.h"
#include "typedb/text_fields.h"

namespace {

class DefaultsTest : public TypeDbState {
protected:
    void SetUp() override {
        TypeDbState::SetUp();
        alloc_curve_buffers();
    }
};

int g_new_type_resets;

TEST_F(DefaultsTest, NewTypeIsStoredWithTheDesignedValues) {
    EXPECT_EQ(set_setup_defaults(), 0);
    RecordMap w(setup_fields());
    encode_setup_record(w);
    const std::pair<const char*, long> expected[] = {
        {"POINT", 500},  {"START_FREQ", 20}, {"END_FREQ", 20000}, {"SWEEP_TIME", 30},
        {"OUT_LEVEL", 95}, {"OUT_LEVEL2", 950}, {"A_MUX", 1}, {"B_MUX", 2}, {"C_MUX", 0},
        {"D_MUX", 3},    {"A_GAIN", 4},      {"B_GAIN", 4},       {"C_GAIN", 0},
        {"D_GAIN", 4},   {"Q_RE", 1},        {"A_VALID", 1},      {"D_VALID", 1},
        {"SEN_FREQ", 1000}, {"RES_START", -1}, {"PULS_END", -1},  {"FAVE_REF", -1},
        {"F1_HAR", 1},   {"F3_FBW", 100},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(w.number(name), value) << name;
    EXPECT_EQ(w.text("DAT_PATH")->substr(0, 3), "c: ");
    EXPECT_EQ(w.text("STAT_PATH")->substr(0, 3), "c: ");
}

TEST_F(DefaultsTest, SettingsOfThePreviousTypeStay) {
    auto& t = g_setup;
    copy_text(g_type_name[0], NAME_SIZE, "OLD         ");
    t.OUT_CH[0] = 1;
    t.C_REF_CH[0] = 2;
    copy_text(t.HELP_FILE[0], PATH_SIZE, "HelpFile.htm");
    t.SWEEP_REV[0] = 1;
    t.sweep_slow[0] = 1;
    t.P_DELAY[0] = 33;
    t.S_DELAY[0] = 44;
    t.OUT_MUTE[0] = 6;
    t.right_out_on[0] = 1;
    t.tone_burst[0] = 1;
    t.display_range[0][GROUP_HI2] = 3;
    t.SEN_FREQ[1][0] = 777;
    for (int k = 0; k < CHAIN_STEPS; ++k) {
        for (int s = 0; s < SYSTEM_COUNT; ++s) t.sen_freq[k][s][0] = 9.5;
    }
    upper_limit_x[LIMIT_HI2 + 10] = 1234;
    upper_limit_x[LIMIT_PHASE + 10] = 1234;
    lower_limit_x[LIMIT_BL + 499] = 7;
    lower_limit_x[limit_band3_offset(0) + 499] = 7;
    t.POINT[0] = 200;
    g_typedb_links.reset_type_state_for_new_type = [] { ++g_new_type_resets; };
    g_new_type_resets = 0;

    set_setup_defaults();

    EXPECT_STREQ(g_type_name[0], "OLD         ");
    EXPECT_EQ(t.OUT_CH[0], 1);
    EXPECT_EQ(t.C_REF_CH[0], 2);
    EXPECT_STREQ(t.HELP_FILE[0], "HelpFile.htm");
    EXPECT_EQ(t.SWEEP_REV[0], 1);
    EXPECT_EQ(t.sweep_slow[0], 1);
    EXPECT_EQ(t.P_DELAY[0], 33);
    EXPECT_EQ(t.S_DELAY[0], 44);
    EXPECT_EQ(t.OUT_MUTE[0], 6);
    EXPECT_EQ(t.right_out_on[0], 1);
    EXPECT_EQ(t.tone_burst[0], 1);
    EXPECT_EQ(t.display_range[0][GROUP_HI2], 3);
    EXPECT_EQ(t.SEN_FREQ[1][0], 777);
    EXPECT_EQ(upper_limit_x[LIMIT_HI2 + 10], 1234);
    // Steps 0..2 of systems 0 and 1 are cleared; step 3 and system 2 keep theirs.
    EXPECT_EQ(t.sen_freq[2][1][0], 0.0);
    EXPECT_EQ(t.sen_freq[3][0][0], 9.5);
    EXPECT_EQ(t.sen_freq[0][2][0], 9.5);
    // The envelopes of the 500 points just set are reset.
    EXPECT_EQ(upper_limit_x[LIMIT_PHASE + 10], 0);
    EXPECT_EQ(lower_limit_x[LIMIT_BL + 499], CURVE_MAX);
    EXPECT_EQ(lower_limit_x[limit_band3_offset(0) + 499], CURVE_MAX);
    EXPECT_EQ(t.P_ENDPT[0][0], 499);
    EXPECT_EQ(t.B_ENDPT[0][0], 499);
    EXPECT_EQ(t.R23_END[0][0], 499);
    EXPECT_EQ(t.PH_P_DELAY[0][0], 60);
    EXPECT_EQ(t.tol[0][2][29], -1);
    EXPECT_EQ(g_new_type_resets, 1);
}

TEST_F(DefaultsTest, EveryNamedMemberTakesItsDefaultAndTheRestStays) {
    std::memset(&g_setup, 0x5A, sizeof g_setup);
    const std::int16_t old = 0x5A5A;
    for (auto* flags : {&g_has_master_curve, &g_has_out_comp_curve, &g_has_comp_curve, &g_has_master_test,
                        &g_extra_limits_on}) {
        for (auto& row : *flags) std::fill_n(row, SYSTEM_COUNT, std::int16_t{7});
    }
    g_has_best_fit = 7;
    std::fill_n(g_c2_available, SYSTEM_COUNT, std::int16_t{7});
    std::fill_n(upper_limit_x, LIMIT_BUFFER_POINTS, std::int16_t{1234});
    std::fill_n(lower_limit_x, LIMIT_BUFFER_POINTS, std::int16_t{1234});
    const TypeSetup b = g_setup;

    EXPECT_EQ(set_setup_defaults(), 0);
    const auto& t = g_setup;

    struct Named {
        const char* name;
        long now;
        long want;
    };
    // V7SETUP, system 0, step 0 unless said.
    EXPECT_STREQ(t.MEMO[0], "");
    EXPECT_STREQ(t.CHAIN[0], "");
    for (const Named& n : {Named{"POINT", t.POINT[0], 500}, {"START_FREQ", t.START_FREQ[0], 20},
                           {"END_FREQ", t.END_FREQ[0], 20000}, {"SWEEP_TIME", t.SWEEP_TIME[0], 30},
                           {"DELAY_TIME", t.DELAY_TIME[0], 0}, {"OUT_LEVEL2", t.OUT_LEVEL2[0], 950},
                           {"SLP_START", t.SLP_START[0][0], 100}, {"SLP_END", t.SLP_END[0][0], 1000},
                           {"SLP_HZPTS", t.SLP_HZPTS[0][0], 1}, {"SLP_SPAN", t.SLP_SPAN[0][0], 1}}) {
        EXPECT_EQ(n.now, n.want) << n.name;
    }
    for (auto* m : {&t.PULS_ON, &t.PULS_FREQ, &t.PULS_PP, &t.PULS_POS, &t.FREQ_MOVE, &t.LOUDNESS, &t.LOUD_REF,
                    &t.LOUD_TEST, &t.F_VALUE, &t.F_TOL, &t.Q_HIGH, &t.Q_LOW, &t.Q_TYPE, &t.F_HIGH, &t.F_LOW}) {
        EXPECT_EQ((*m)[0][0], 0);
        EXPECT_EQ((*m)[1][0], old);
    }
    for (auto* m : {&t.RES_START, &t.RES_END, &t.PULS_START, &t.PULS_END}) {
        EXPECT_EQ((*m)[0][0], -1);
        EXPECT_EQ((*m)[1][0], old);
    }
    EXPECT_EQ(t.SEN_FREQ[0][0], 1000);
    EXPECT_EQ(t.Q_RE[0][0], 0.0);
    for (int k = 0; k < CHAIN_STEPS; ++k) {
        EXPECT_EQ(t.FAVE_START[k][0], -1);
        EXPECT_EQ(t.FAVE_END[k][0], -1);
        EXPECT_EQ(t.FAVE_REF[k][0], -1);
        EXPECT_EQ(t.AVE_HIGH[k][0], 0.0);
        EXPECT_EQ(t.AVE_LOW[k][0], 0.0);
        EXPECT_EQ(t.EBP_HIGH[k][0], k < 2 ? 0 : b.EBP_HIGH[k][0]);
        EXPECT_EQ(t.EBP_LOW[k][0], k < 2 ? 0 : b.EBP_LOW[k][0]);
        EXPECT_EQ(t.EBP_TYPE[k][0], k < 2 ? 0 : b.EBP_TYPE[k][0]);
    }
    for (auto* m : {&t.F2_DISP, &t.F3_DISP, &t.F4_DISP, &t.IO_8_15, &t.SAVE}) EXPECT_EQ((*m)[0], 0);
    EXPECT_EQ(t.F_LIMIT[0], 0);
    EXPECT_STREQ(t.DAT_PATH[0], "c:");
    EXPECT_STREQ(t.STAT_PATH[0], "c:");
    for (int s = 0; s < SYSTEM_COUNT; ++s) {
        EXPECT_EQ(t.uses_measured_re[0][s], s < 2 ? 0 : b.uses_measured_re[0][s]);
        EXPECT_EQ(g_c2_available[s], s < 2 ? 0 : 7);
    }
    const std::int16_t mux[4] = {11, 12, 0, 13};
    const std::int16_t gain[4] = {4, 4, 0, 4};
    const auto& o = t.channel_options;
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(o.MUX[0][c], mux[c]);
        EXPECT_EQ(t.group_enabled[0][c], 1);
        EXPECT_EQ(t.channel_gain[0][c], gain[c]);
        for (std::int16_t v : {t.display_range[0][c], t.display_offset[0][c], t.lin_log[0][c], t.spl_scale[0][c],
                               t.filter_type[0][c], t.spl_gain[0][c], t.spl_range[0][c], o.THAU[0][c],
                               o.PRIM_SEC[0][c], o.FILTER[0][c], o.MOVE_CUR[0][c], o.SPL_OLD[0][c]}) {
            EXPECT_EQ(v, 0);
        }
        EXPECT_EQ(t.filter_har[0][c], 1);
        EXPECT_EQ(t.filter_fbw[0][c], 1.0);
        EXPECT_EQ(t.spl_shift[0][c], 0.0);
        EXPECT_EQ(o.MUX[1][c], old);
    }
    EXPECT_EQ(t.spl_scale[0][6], old);
    for (int g = 0; g < GROUP_COUNT; ++g) {
        EXPECT_EQ(t.smooth_d[0][0][g], 0) << g;
        EXPECT_EQ(t.smooth_r[0][0][g], 0) << g;
        EXPECT_EQ(t.smooth_d[1][0][g], old) << g;
        if (g < 4) continue;
        // Hi-2 keeps its display.
        EXPECT_EQ(t.display_range[0][g], g == GROUP_HI2 ? old : 0) << g;
        EXPECT_EQ(t.display_offset[0][g], g == GROUP_HI2 ? old : 0) << g;
    }

    // V7S_AVE: the slope test of step 0 (its numbers above); the points and
    // averages of steps 0..2 of systems 0 and 1.
    EXPECT_EQ(t.SLP_UPPER[0][0], 0.0);
    EXPECT_EQ(t.SLP_LOWER[0][0], 0.0);
    EXPECT_EQ(t.SLP_START[1][0], b.SLP_START[1][0]);
    for (int k = 0; k < CHAIN_STEPS; ++k) {
        for (int s = 0; s < SYSTEM_COUNT; ++s) {
            const bool cleared = k < 3 && s < 2;
            EXPECT_EQ(t.sen_select[k][s][4], cleared ? 0 : old);
            EXPECT_EQ(t.ave_include[k][s][9], cleared ? 0 : old);
            EXPECT_EQ(std::memcmp(&t.sen_freq[k][s][0], &b.sen_freq[k][s][0], sizeof(double)) == 0, !cleared);
            EXPECT_EQ(std::memcmp(&t.sen_upper[k][s][6], &b.sen_upper[k][s][6], sizeof(double)) == 0, !cleared);
            EXPECT_EQ(std::memcmp(&t.sen_lower[k][s][6], &b.sen_lower[k][s][6], sizeof(double)) == 0, !cleared);
            EXPECT_EQ(t.sen_ok[k][s][6], cleared ? 0 : old);
            // V7F_AVE: no group bound set, step 0 of every system.
            EXPECT_EQ(t.tol[k][s][0], k == 0 ? -1 : old);
            EXPECT_EQ(t.tol[k][s][29], k == 0 ? -1 : old);
        }
    }

    // PH_SETUP, step 0 of system 0; the end points one below the 500 points.
    const std::pair<const std::int32_t (*)[CHAIN_STEPS][SYSTEM_COUNT], int> ph[] = {
        {&t.P_ON, 0},      {&t.P_CH, 0},      {&t.PH_P_DELAY, 60}, {&t.P_OFFSET, 0},   {&t.P_FILTER, 1},
        {&t.P_SCALE, 0},   {&t.P_INV, 0},     {&t.P_ST2XPT, 0},    {&t.P_ST4XPT, 499}, {&t.P_STARTPT, 0},
        {&t.P_ENDPT, 499}, {&t.R_HIGH, 0},    {&t.R_LOW, 0},       {&t.T_ON, 0},       {&t.T_HAR, 4},
        {&t.T_CH, 1},      {&t.T_IN, 0},      {&t.T_DET, 0},       {&t.T_LIMIT, 0},    {&t.T_DISP, 0},
        {&t.T_GAIN, 0},    {&t.N_ON, 0},      {&t.N_CH, 1},        {&t.N_IN, 13},      {&t.N_GAIN, 4},
        {&t.B_ON, 0},      {&t.B_CH, 2},      {&t.B_STARTPT, 0},   {&t.B_ENDPT, 499},  {&t.H_ON, 0},
        {&t.H_CH, 1},      {&t.H_LIMIT, 12},  {&t.R23_ON, 0},      {&t.R23_CH, 1},     {&t.R23_START, 0},
        {&t.R23_END, 499}, {&t.R23_IN, 0},
    };
    for (const auto& [m, v] : ph) {
        EXPECT_EQ((*m)[0][0], v);
        EXPECT_EQ((*m)[1][0], b.P_ON[1][0]);
    }
    EXPECT_EQ(t.R_START[0][0], -1);
    EXPECT_EQ(t.R_END[0][0], -1);
    for (const auto* m : {&t.H_IN, &t.B_GAIN, &t.R_MODE}) EXPECT_EQ((*m)[0][0], b.P_ON[0][0]);
    EXPECT_EQ(t.WAKEUP[0], b.WAKEUP[0]);
    EXPECT_EQ(t.AI_ON[0], 0);
    EXPECT_EQ(t.AI_ON[1], b.AI_ON[1]);

    // Curve flags.
    EXPECT_EQ(g_has_master_curve[0][0], 0);
    EXPECT_EQ(g_has_out_comp_curve[0][0], 0);
    EXPECT_EQ(g_has_comp_curve[0][0], 0);
    EXPECT_EQ(g_has_best_fit, 0);
    EXPECT_EQ(g_extra_limits_on[0][0], 0);
    EXPECT_EQ(g_extra_limits_on[0][1], 0);
    EXPECT_EQ(g_extra_limits_on[0][2], 7);
    EXPECT_EQ(g_has_master_test[0][0], 7);
    EXPECT_EQ(g_has_comp_curve[1][0], 7);

    // Kept from the type held before.
    EXPECT_EQ(std::memcmp(t.HELP_FILE[0], b.HELP_FILE[0], PATH_SIZE), 0);
    for (auto [now, was] : {std::pair{t.OUT_CH[0], b.OUT_CH[0]}, {t.C_REF_CH[0], b.C_REF_CH[0]},
                            {t.SWEEP_REV[0], b.SWEEP_REV[0]}, {t.sweep_slow[0], b.sweep_slow[0]}}) {
        EXPECT_EQ(now, was);
    }
    for (auto [now, was] : {std::pair{t.P_DELAY[0], b.P_DELAY[0]}, {t.S_DELAY[0], b.S_DELAY[0]},
                            {t.OUT_MUTE[0], b.OUT_MUTE[0]}, {t.process_output[0], b.process_output[0]},
                            {t.was_sound[0], b.was_sound[0]}, {t.left_out_on[0], b.left_out_on[0]},
                            {t.right_out_on[0], b.right_out_on[0]}, {t.tone_burst[0], b.tone_burst[0]}}) {
        EXPECT_EQ(now, was);
    }
    EXPECT_EQ(t.POINT[1], old);

    // Limit envelopes of system 0 over the 500 points; Hi-2 and the other
    // systems keep theirs.
    std::vector<int> reset = {limit_channel_offset(0, 0), limit_channel_offset(0, 1), limit_channel_offset(0, 2),
                              limit_channel_offset(0, 3), limit_band2_offset(0), limit_band3_offset(0)};
    for (int block : {LIMIT_C2, LIMIT_PHASE, LIMIT_THD, LIMIT_NOISE, LIMIT_BL, LIMIT_R23}) reset.push_back(block);
    for (int at : reset) {
        SCOPED_TRACE(at);
        EXPECT_EQ(upper_limit_x[at], 0);
        EXPECT_EQ(upper_limit_x[at + 499], 0);
        EXPECT_EQ(lower_limit_x[at], CURVE_MAX);
        EXPECT_EQ(lower_limit_x[at + 499], CURVE_MAX);
    }
    for (int at : {LIMIT_HI2, LIMIT_HI2 + 499, limit_channel_offset(1, 0), limit_band2_offset(1), LIMIT_PHASE + 500}) {
        EXPECT_EQ(upper_limit_x[at], 1234) << at;
        EXPECT_EQ(lower_limit_x[at], 1234) << at;
    }
}

}  // namespace
