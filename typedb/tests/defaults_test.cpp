#include <gtest/gtest.h>

#include <cstring>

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

}  // namespace
