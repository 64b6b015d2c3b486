/*
 * Checks what set_setup_defaults writes and what it leaves alone. The first test encodes the
 * loaded type into the records of four tables and compares fields by name, so the values are seen
 * as stored. The second fills the setup, the flags and the limit curves with marker values, calls
 * set_setup_defaults once and then looks for the markers: where one is left, the defaults did not
 * write. In members indexed by chain step the step is the first index, and the loops spell out how
 * many steps and systems a reset reaches.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fixture.h"
#include "record_map.h"
#include "typedb/defaults.h"
#include "typedb/fave_table.h"
#include "typedb/links.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_record.h"
#include "typedb/text_fields.h"

namespace {

class DefaultsTest : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        // The defaults also write the limit envelopes, so the buffers must exist before the call.
        alloc_curve_buffers();
    }
};

// Global because the hook that counts into it captures nothing.
int g_new_type_resets;

// The defaults as a new type's records store them.
TEST_F(DefaultsTest, NewTypeIsStoredWithTheDesignedValues) {
    g_typedb.loaded.setup.POINT[0] = 200;  // the end points follow the 500 points set
    EXPECT_EQ(set_setup_defaults(), 0);
    // One table to check: write encodes the loaded type into a record of these fields, and
    // expected lists field names with their stored numbers.
    struct Record {
        const char* table;
        std::span<const FieldDef> fields;
        void (*write)(RecordOut&);
        std::vector<std::pair<const char*, long>> expected;
    };
    const Record records[] = {
        {"V7SETUP",
         setup_fields(),
         [](RecordOut& w) { encode_setup_record(g_typedb.loaded, w); },
         {{"POINT", 500},    {"START_FREQ", 20},  {"END_FREQ", 20000}, {"SWEEP_TIME", 30},
          {"OUT_LEVEL", 95}, {"OUT_LEVEL2", 950}, {"A_MUX", 1},        {"B_MUX", 2},
          {"C_MUX", 0},      {"D_MUX", 3},        {"A_GAIN", 4},       {"B_GAIN", 4},
          {"C_GAIN", 0},     {"D_GAIN", 4},       {"Q_RE", 1},         {"A_VALID", 1},
          {"D_VALID", 1},    {"SEN_FREQ", 1000},  {"RES_START", -1},   {"PULS_END", -1},
          {"FAVE_REF", -1},  {"F1_HAR", 1},       {"F3_FBW", 100},     {"D_SMOOTHC2", 0},
          {"SAVE", 0}}},
        {"PH_SETUP",
         ph_setup_fields(),
         [](RecordOut& w) { encode_ph_setup_record(g_typedb.loaded, w, 0); },
         {{"P_CH", 0},
          {"P_DELAY", 60},
          {"P_FILTER", 1},
          {"P_ST4XPT", 499},
          {"P_ENDPT", 499},
          {"T_CH", 1},
          {"T_HAR", 4},
          {"N_CH", 1},
          {"N_IN", 13},
          {"N_GAIN", 4},
          {"B_CH", 2},
          {"B_ENDPT", 499},
          {"H_CH", 1},
          {"H_LIMIT", 12},
          {"R_START", -1},
          {"R_END", -1},
          {"R23_CH", 1},
          {"R23_END", 499}}},
        {"V7S_AVE",
         s_ave_fields(),
         [](RecordOut& w) { encode_s_ave_record(g_typedb.loaded, w); },
         {{"SLP_START", 100},
          {"SLP_END", 1000},
          {"SLP_HZPTS", 1},
          {"SLP_SPAN", 1},
          {"SLP_UPPER", 0},
          {"FREQ_1", 0},
          {"UP_AVE_2", 0},
          {"SEN_OK_5", 0}}},
        {"V7F_AVE",
         fave_fields(),
         [](RecordOut& w) { encode_fave_record(g_typedb.loaded, w); },
         {{"TOL_1", -1}, {"TOL_30", -1}}},
    };
    for (const Record& r : records) {
        SCOPED_TRACE(r.table);
        // A RecordMap takes the place of a table record: the encoder writes into it and the fields
        // are read back by name.
        RecordMap w(r.fields);
        r.write(w);
        for (const auto& [name, value] : r.expected) EXPECT_EQ(w.number(name), value) << name;
    }
    RecordMap w(setup_fields());
    encode_setup_record(g_typedb.loaded, w);
    // Only the first three characters are compared: the drive, the colon and one blank.
    EXPECT_EQ(w.text("DAT_PATH")->substr(0, 3), "c: ");
    EXPECT_EQ(w.text("STAT_PATH")->substr(0, 3), "c: ");
}

// What the defaults leave alone: the settings of the type held before, the
// other chain steps and systems, and the Hi-2 limits.
TEST_F(DefaultsTest, OnlyTheNewTypesMembersChange) {
    // Every byte becomes 0x5A, so a 16-bit member reads 0x5A5A = 23130, which is none of the
    // defaults checked here. A member that still holds it was not written.
    std::memset(&g_typedb.loaded.setup, 0x5A, sizeof g_typedb.loaded.setup);
    const std::int16_t old = 0x5A5A;
    // 7 marks the flags in the same way, as a reset makes them 0.
    for (auto* flags : {&g_typedb.loaded.has_master_curve, &g_typedb.loaded.has_out_comp_curve,
                        &g_typedb.loaded.has_comp_curve, &g_typedb.loaded.has_master_test,
                        &g_typedb.loaded.extra_limits_on}) {
        for (auto& row : *flags) std::fill_n(row, SYSTEM_COUNT, std::int16_t{7});
    }
    g_typedb.loaded.has_best_fit = 7;
    std::fill_n(g_typedb.loaded.c2_available, SYSTEM_COUNT, std::int16_t{7});
    // The marker has to differ from both 0 and CURVE_MAX, the values the envelopes are reset to.
    std::fill_n(g_typedb.loaded.curves.upper_limit_x, LIMIT_BUFFER_POINTS, std::int16_t{1234});
    std::fill_n(g_typedb.loaded.curves.lower_limit_x, LIMIT_BUFFER_POINTS, std::int16_t{1234});
    // Taken after the fill, so b holds the marker pattern of every member, doubles included.
    const TypeSetup b = g_typedb.loaded.setup;
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "OLD         ");
    g_typedb_links.reset_type_state_for_new_type = [] { ++g_new_type_resets; };
    g_new_type_resets = 0;

    EXPECT_EQ(set_setup_defaults(), 0);
    const auto& t = g_typedb.loaded.setup;
    // One call of the defaults runs the hook exactly once.
    EXPECT_EQ(g_new_type_resets, 1);
    // The defaults do not touch the name; it stays as the caller set it.
    EXPECT_STREQ(g_typedb.loaded.type_name[0], "OLD         ");
    for (auto* m : {&t.PULS_ON, &t.PULS_FREQ, &t.PULS_PP, &t.PULS_POS, &t.FREQ_MOVE, &t.LOUDNESS,
                    &t.LOUD_REF, &t.LOUD_TEST, &t.F_VALUE, &t.F_TOL, &t.Q_HIGH, &t.Q_LOW, &t.Q_TYPE,
                    &t.F_HIGH, &t.F_LOW}) {
        EXPECT_EQ((*m)[0][0], 0);
        // Row 1 is the next chain step, which keeps its marker.
        EXPECT_EQ((*m)[1][0], old);
    }
    // These four start from -1 where the members above start from 0.
    for (auto* m : {&t.RES_START, &t.RES_END, &t.PULS_START, &t.PULS_END}) {
        EXPECT_EQ((*m)[0][0], -1);
        EXPECT_EQ((*m)[1][0], old);
    }
    EXPECT_EQ(t.Q_RE[0][0], 0.0);
    // The FAVE bounds and the averages are reset in all steps, the EBP values only in steps 0 and
    // 1: for k = 2 the value must equal the snapshot.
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
    // Both are reset for systems 0 and 1; from system 2 on the markers stay.
    for (int s = 0; s < SYSTEM_COUNT; ++s) {
        EXPECT_EQ(t.uses_measured_re[0][s], s < 2 ? 0 : b.uses_measured_re[0][s]);
        EXPECT_EQ(g_typedb.loaded.c2_available[s], s < 2 ? 0 : 7);
    }
    const auto& o = t.channel_options;
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        for (std::int16_t v :
             {t.display_range[0][c], t.display_offset[0][c], t.lin_log[0][c], t.spl_scale[0][c],
              t.filter_type[0][c], t.spl_gain[0][c], t.spl_range[0][c], o.THAU[0][c],
              o.PRIM_SEC[0][c], o.FILTER[0][c], o.MOVE_CUR[0][c], o.SPL_OLD[0][c]}) {
            EXPECT_EQ(v, 0);
        }
        EXPECT_EQ(t.filter_har[0][c], 1);
        EXPECT_EQ(t.filter_fbw[0][c], 1.0);
        EXPECT_EQ(t.spl_shift[0][c], 0.0);
        EXPECT_EQ(o.MUX[1][c], old);
    }
    // Group 6 is outside the four channels of the loop, and its scale is not reset.
    EXPECT_EQ(t.spl_scale[0][6], old);
    for (int g = 0; g < GROUP_COUNT; ++g) {
        EXPECT_EQ(t.smooth_d[0][0][g], 0) << g;
        EXPECT_EQ(t.smooth_r[0][0][g], 0) << g;
        EXPECT_EQ(t.smooth_d[1][0][g], old) << g;
        // The display values of the first four were checked in the channel loop above.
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
            // Both conditions must hold: step 2 of system 1 is cleared, while step 0 of system 2
            // keeps its values.
            const bool cleared = k < 3 && s < 2;
            EXPECT_EQ(t.sen_select[k][s][4], cleared ? 0 : old);
            EXPECT_EQ(t.ave_include[k][s][9], cleared ? 0 : old);
            // The doubles are compared byte for byte with the snapshot, which asks only whether
            // they changed and not what they hold now.
            EXPECT_EQ(std::memcmp(&t.sen_freq[k][s][0], &b.sen_freq[k][s][0], sizeof(double)) == 0,
                      !cleared);
            EXPECT_EQ(
                std::memcmp(&t.sen_upper[k][s][6], &b.sen_upper[k][s][6], sizeof(double)) == 0,
                !cleared);
            EXPECT_EQ(
                std::memcmp(&t.sen_lower[k][s][6], &b.sen_lower[k][s][6], sizeof(double)) == 0,
                !cleared);
            EXPECT_EQ(t.sen_ok[k][s][6], cleared ? 0 : old);
            // V7F_AVE: no group bound set, step 0 of every system.
            EXPECT_EQ(t.tol[k][s][0], k == 0 ? -1 : old);
            // Elements 0 and 29 are the ends of the thirty tolerances, TOL_1 to TOL_30 in the
            // record.
            EXPECT_EQ(t.tol[k][s][29], k == 0 ? -1 : old);
        }
    }

    // PH_SETUP: step 0 of system 0 only; B_GAIN, H_IN, R_MODE and WAKEUP
    // have no new-type value.
    for (const auto* m :
         {&t.P_ON, &t.P_CH, &t.PH_P_DELAY, &t.P_ENDPT, &t.N_IN, &t.B_ENDPT, &t.R23_END}) {
        // P_ON of the snapshot serves for the whole list, since the fill gave every 16-bit element
        // the same value.
        EXPECT_EQ((*m)[1][0], b.P_ON[1][0]);
        EXPECT_EQ((*m)[0][1], b.P_ON[0][1]);
    }
    for (const auto* m : {&t.H_IN, &t.B_GAIN, &t.R_MODE}) EXPECT_EQ((*m)[0][0], b.P_ON[0][0]);
    EXPECT_EQ(t.WAKEUP[0], b.WAKEUP[0]);
    EXPECT_EQ(t.AI_ON[0], 0);
    EXPECT_EQ(t.AI_ON[1], b.AI_ON[1]);

    // Curve flags.
    EXPECT_EQ(g_typedb.loaded.has_master_curve[0][0], 0);
    EXPECT_EQ(g_typedb.loaded.has_out_comp_curve[0][0], 0);
    EXPECT_EQ(g_typedb.loaded.has_comp_curve[0][0], 0);
    EXPECT_EQ(g_typedb.loaded.has_best_fit, 0);
    EXPECT_EQ(g_typedb.loaded.extra_limits_on[0][0], 0);
    EXPECT_EQ(g_typedb.loaded.extra_limits_on[0][1], 0);
    // The reset of the extra limits stops after systems 0 and 1.
    EXPECT_EQ(g_typedb.loaded.extra_limits_on[0][2], 7);
    // has_master_test is not among the flags that are reset.
    EXPECT_EQ(g_typedb.loaded.has_master_test[0][0], 7);
    EXPECT_EQ(g_typedb.loaded.has_comp_curve[1][0], 7);

    // Kept from the type held before.
    EXPECT_EQ(std::memcmp(t.HELP_FILE[0], b.HELP_FILE[0], PATH_SIZE), 0);
    // The first pair sets the type for the whole list, so a member added here should have the type
    // of OUT_CH.
    for (auto [now, was] : {std::pair{t.OUT_CH[0], b.OUT_CH[0]},
                            {t.C_REF_CH[0], b.C_REF_CH[0]},
                            {t.SWEEP_REV[0], b.SWEEP_REV[0]},
                            {t.sweep_slow[0], b.sweep_slow[0]}}) {
        EXPECT_EQ(now, was);
    }
    for (auto [now, was] : {std::pair{t.P_DELAY[0], b.P_DELAY[0]},
                            {t.S_DELAY[0], b.S_DELAY[0]},
                            {t.OUT_MUTE[0], b.OUT_MUTE[0]},
                            {t.process_output[0], b.process_output[0]},
                            {t.was_sound[0], b.was_sound[0]},
                            {t.left_out_on[0], b.left_out_on[0]},
                            {t.right_out_on[0], b.right_out_on[0]},
                            {t.tone_burst[0], b.tone_burst[0]}}) {
        EXPECT_EQ(now, was);
    }
    EXPECT_EQ(t.POINT[1], old);

    // Limit envelopes of system 0 over the 500 points; Hi-2 and the other
    // systems keep theirs.
    std::vector<int> reset = {limit_channel_offset(0, 0), limit_channel_offset(0, 1),
                              limit_channel_offset(0, 2), limit_channel_offset(0, 3),
                              limit_band2_offset(0),      limit_band3_offset(0)};
    // LIMIT_HI2 is missing from this list because its limits are kept, which the last loop checks.
    for (int block : {LIMIT_C2, LIMIT_PHASE, LIMIT_THD, LIMIT_NOISE, LIMIT_BL, LIMIT_R23})
        reset.push_back(block);
    for (int at : reset) {
        SCOPED_TRACE(at);
        // The first and the last of the 500 points are checked, hence the offset 499.
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[at], 0);
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[at + 499], 0);
        EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[at], CURVE_MAX);
        EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[at + 499], CURVE_MAX);
    }
    // LIMIT_PHASE + 500 is the first point after system 0's part of that block, so a reset that
    // runs past 500 points would show here.
    for (int at : {LIMIT_HI2, LIMIT_HI2 + 499, limit_channel_offset(1, 0), limit_band2_offset(1),
                   LIMIT_PHASE + 500}) {
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[at], 1234) << at;
        EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[at], 1234) << at;
    }
}

}  // namespace
