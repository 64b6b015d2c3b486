#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "record_map.h"
#include "typedb/setup_record.h"
#include "typedb/text_fields.h"

namespace {

using Value = RecordMap::Value;

// A current-layout record whose every field holds a value that a read and a
// write must carry unchanged.
RecordMap full_setup_record() {
    RecordMap r(setup_fields());
    const std::vector<std::pair<std::string, Value>> values = {
        {"TYPE", std::string("ROUNDTRIP")}, {"MEMO", std::string("woofer 8 ohm, line 3")},
        {"POINT", 321L}, {"START_FREQ", 25L}, {"END_FREQ", 45000L}, {"SWEEP_TIME", 35L},
        {"DELAY_TIME", 120L}, {"OUT_LEVEL", 95L}, {"OUT_LEVEL2", 955L}, {"OUT_CH", 1L},
        {"A_VALID", 1L}, {"A_GAIN", 7L}, {"A_LIN_LOG", 2L}, {"A_THAU", 1L}, {"A_PRIM_SEC", 1L},
        {"A_FILTER", 1L}, {"A_MUX", 4L}, {"A_DISP_R", 2L}, {"A_DISP_WIN", 3L},
        {"B_VALID", 0L}, {"B_GAIN", 12L}, {"B_LIN_LOG", 1L}, {"B_MUX", 1L}, {"B_DISP_R", 7L},
        {"C_VALID", 1L}, {"C_GAIN", 3L}, {"C_LIN_LOG", 2L}, {"C_MUX", 0L}, {"C_DISP_WIN", 4L},
        {"D_VALID", 1L}, {"D_GAIN", 17L}, {"D_MUX", 6L}, {"D_THAU", 1L},
        {"F1_TYPE", 6L}, {"F1_HAR", 3L}, {"F1_FBW", 7L}, {"F2_TYPE", 8L}, {"F2_HAR", 12L},
        {"F2_FBW", 123456L}, {"F3_TYPE", 1L}, {"F3_HAR", 2L}, {"F3_FBW", 2000000L},
        {"F4_TYPE", 3L}, {"F4_HAR", 0L}, {"F4_FBW", -15L},
        {"PULS_ON", 1L}, {"PULS_FREQ", 3L}, {"PULS_PP", 1L}, {"PULS_POS", 2L},
        {"D_SMOOTH_A", 1L}, {"D_SMOOTH_B", 2L}, {"D_SMOOTH_C", 3L}, {"D_SMOOTHC2", 4L},
        {"D_SMOOTH_D", 5L}, {"R_SMOOTH_A", 7L}, {"R_SMOOTH_B", 6L}, {"R_SMOOTH_C", 5L},
        {"R_SMOOTHC2", 4L}, {"R_SMOOTH_D", 3L},
        {"FREQ_MOVE", 1L}, {"SEN_FREQ", 1250L}, {"RES_START", 12L}, {"RES_END", 240L},
        {"F_VALUE", 5230L}, {"F_TOL", 15L}, {"CHAIN", std::string("NEXT TYPE")},
        {"C_REF_CH", 1L}, {"F2_DISP", 1L}, {"F3_DISP", 2L}, {"F4_DISP", 1L}, {"F_LIMIT", 0x1A9L},
        {"SPL_GAIN_A", 3L}, {"SPL_GAIN_B", 5L}, {"SPL_GAIN_D", 26L}, {"SPL_OLD_A", 100L},
        {"SPL_OLD_B", -200L}, {"SPL_OLD_D", 4095L}, {"LOUDNESS", 3L}, {"LOUD_REF", -125L},
        {"LOUD_TEST", 50L}, {"PULS_START", 20L}, {"PULS_END", 80L}, {"IO_8_15", 2L},
        {"FAVE_START", 10L}, {"FAVE_END", 100L}, {"FAVE_REF", 2100L}, {"F2_GAIN", 1L},
        {"F4_GAIN", 1L}, {"HELP_FILE", std::string("C:\\HELP\\TYPE A.HTM")},
        {"Q_HIGH", 250L}, {"Q_LOW", 50L}, {"Q_TYPE", 5L}, {"Q_RE", 640L}, {"F_HIGH", 900L},
        {"F_LOW", 300L}, {"MOVE_CUR_A", 1L}, {"MOVE_CUR_B", -2L}, {"MOVE_CUR_C", 3L},
        {"MOVE_CUR_D", 4L}, {"SAVE", 5L}, {"DAT_PATH", std::string("D:\\DATA\\LINE 1\\")},
        {"STAT_PATH", std::string("C:\\RESULTS\\")}, {"AVE_HIGH", 29L}, {"AVE_LOW", -346L},
        {"SWEEP_REV", 1L}, {"EBP_HIGH", 150L}, {"EBP_LOW", 50L}, {"EBP_TYPE", 2L},
        {"SWEEPSLOW", 3L}, {"P_DELAY", 25L}, {"S_DELAY", 40L}, {"OUT_MUTE", 26L},
    };
    for (const auto& [name, v] : values) {
        if (std::holds_alternative<long>(v)) r.set_number(name, std::get<long>(v));
        else r.set_text(name, std::get<std::string>(v));
    }
    return r;
}

const SetupReadContext k192{50000, true, true};

class SetupRecordTest : public TypeDbState {};

TEST_F(SetupRecordTest, ReadThenWriteKeepsEveryField) {
    RecordMap stored = full_setup_record();
    decode_setup_record(stored, 0, 0, k192);
    RecordMap written(setup_fields());
    EXPECT_TRUE(encode_setup_record(written));
    for (const FieldDef& f : setup_fields()) {
        if (std::string_view(f.name) == "CUR_GAIN") continue;  // never written
        EXPECT_EQ(written.values[f.name], stored.values[f.name]) << f.name;
    }
}

TEST_F(SetupRecordTest, ReadFillsRowOfItsStepAndSlotOfItsSystem) {
    RecordMap stored = full_setup_record();
    decode_setup_record(stored, 2, 3, k192);
    EXPECT_EQ(g_setup.SEN_FREQ[3][2], 1250);
    EXPECT_EQ(g_setup.POINT[2], 321);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(g_setup.SEN_FREQ[k][2], 0);
        EXPECT_EQ(g_setup.RES_START[k][2], -1);
    }
    EXPECT_EQ(g_setup.POINT[0], 0);
    EXPECT_STREQ(g_type_name[2], "ROUNDTRIP   ");
    EXPECT_STREQ(g_setup.CHAIN[2], "NEXT TYPE   ");
}

struct ReadCase {
    const char* what;
    std::vector<std::pair<std::string, Value>> stored;
    SetupReadContext context;
    std::function<void()> check;
};

TEST_F(SetupRecordTest, ReadRulesRepairStoredValues) {
    const SetupReadContext k96{40000, false, false};
    const SetupReadContext k96mon{40000, false, true};
    auto& t = g_setup;
    const std::vector<ReadCase> cases = {
        {"POINT 0", {{"POINT", 0L}}, k192, [&] { EXPECT_EQ(t.POINT[0], 10); }},
        {"POINT 9", {{"POINT", 9L}}, k192, [&] { EXPECT_EQ(t.POINT[0], 10); }},
        {"POINT 501", {{"POINT", 501L}}, k192, [&] { EXPECT_EQ(t.POINT[0], 500); }},
        {"START_FREQ 4", {{"START_FREQ", 4L}}, k192, [&] { EXPECT_EQ(t.START_FREQ[0], 5); }},
        {"END_FREQ 45000 at 192k", {{"END_FREQ", 45000L}}, k192, [&] { EXPECT_EQ(t.END_FREQ[0], 45000); }},
        {"END_FREQ 45000 at 96k", {{"END_FREQ", 45000L}}, k96, [&] { EXPECT_EQ(t.END_FREQ[0], 30000); }},
        {"END_FREQ 60000 at 192k", {{"END_FREQ", 60000L}}, k192, [&] { EXPECT_EQ(t.END_FREQ[0], 50000); }},
        {"SWEEP_TIME 0", {{"SWEEP_TIME", 0L}}, k192, [&] { EXPECT_EQ(t.SWEEP_TIME[0], 42); }},
        {"F2_HAR 13", {{"F2_HAR", 13L}}, k192, [&] { EXPECT_EQ(t.filter_har[0][1], 5); }},
        {"F2_HAR -1", {{"F2_HAR", -1L}}, k192, [&] { EXPECT_EQ(t.filter_har[0][1], 5); }},
        {"F2_TYPE 6", {{"F2_TYPE", 6L}}, k192, [&] { EXPECT_EQ(t.filter_type[0][1], 3); }},
        {"F4_TYPE 7", {{"F4_TYPE", 7L}, {"F4_HAR", 4L}}, k192,
         [&] { EXPECT_EQ(t.filter_type[0][3], 2); EXPECT_EQ(t.filter_har[0][3], 4); }},
        {"F2_TYPE 2 harmonic 1", {{"F2_TYPE", 2L}, {"F2_HAR", 1L}}, k192,
         [&] { EXPECT_EQ(t.filter_har[0][1], 2); }},
        {"F1_TYPE 6 stays", {{"F1_TYPE", 6L}, {"F1_HAR", 1L}}, k192,
         [&] { EXPECT_EQ(t.filter_type[0][0], 6); EXPECT_EQ(t.filter_har[0][0], 1); }},
        {"F_LIMIT 34k of B at 96k", {{"F_LIMIT", 0x10L}}, k96, [&] { EXPECT_EQ(t.F_LIMIT[0], 0x01); }},
        {"F_LIMIT 52k of B at 96k", {{"F_LIMIT", 0x08L}}, k96, [&] { EXPECT_EQ(t.F_LIMIT[0], 0); }},
        {"F_LIMIT 22k+52k at 96k", {{"F_LIMIT", 0x09L}}, k96, [&] { EXPECT_EQ(t.F_LIMIT[0], 0); }},
        {"F_LIMIT C and D at 96k", {{"F_LIMIT", 0x100L | 0x02L | 0x20L}}, k96,
         [&] { EXPECT_EQ(t.F_LIMIT[0], 0x04); }},
        {"F_LIMIT at 192k", {{"F_LIMIT", 0x19L}}, k192, [&] { EXPECT_EQ(t.F_LIMIT[0], 0x19); }},
        {"A_LIN_LOG 2", {{"A_LIN_LOG", 2L}}, k192,
         [&] { EXPECT_EQ(t.lin_log[0][0], 0); EXPECT_EQ(t.spl_scale[0][0], 1); }},
        {"C_LIN_LOG 2", {{"C_LIN_LOG", 2L}}, k192,
         [&] { EXPECT_EQ(t.lin_log[0][2], 2); EXPECT_EQ(t.spl_scale[0][2], 0); }},
        {"A_MUX 3", {{"A_MUX", 3L}}, k192, [&] { EXPECT_EQ(t.channel_options.MUX[0][0], 13); }},
        {"A_MUX 4", {{"A_MUX", 4L}}, k192, [&] { EXPECT_EQ(t.channel_options.MUX[0][0], 21); }},
        {"PULS_POS 2", {{"PULS_POS", 2L}}, k192,
         [&] { EXPECT_EQ(t.PULS_POS[0][0], 0); EXPECT_EQ(t.tone_burst[0], 1); }},
        {"Q_RE 0", {{"Q_RE", 0L}}, k192, [&] { EXPECT_DOUBLE_EQ(t.Q_RE[0][0], 0.01); }},
        {"F1_FBW 7", {{"F1_FBW", 7L}}, k192, [&] { EXPECT_DOUBLE_EQ(t.filter_fbw[0][0], 0.07); }},
        {"SAVE 8", {{"SAVE", 8L}}, k192, [&] { EXPECT_EQ(t.SAVE[0], 0); }},
        {"SAVE -1", {{"SAVE", -1L}}, k192, [&] { EXPECT_EQ(t.SAVE[0], 0); }},
        {"SWEEPSLOW 1", {{"SWEEPSLOW", 1L}}, k192,
         [&] { EXPECT_EQ(t.sweep_slow[0], 1); EXPECT_EQ(t.process_output[0], 0); }},
        {"SWEEPSLOW 2", {{"SWEEPSLOW", 2L}}, k192,
         [&] { EXPECT_EQ(t.sweep_slow[0], 0); EXPECT_EQ(t.process_output[0], 0); }},
        {"OUT_MUTE 26 monitor on", {{"OUT_MUTE", 26L}}, k192, [&] {
             EXPECT_EQ(t.OUT_MUTE[0], 26);
             EXPECT_EQ(t.was_sound[0], 0);
             EXPECT_EQ(t.left_out_on[0], 1);
             EXPECT_EQ(t.right_out_on[0], 1);
         }},
        {"OUT_MUTE 0 monitor on", {{"OUT_MUTE", 0L}}, k96mon,
         [&] { EXPECT_EQ(t.left_out_on[0], 1); EXPECT_EQ(t.right_out_on[0], 0); }},
        {"OUT_MUTE 17 monitor off", {{"OUT_MUTE", 17L}}, k96, [&] {
             EXPECT_EQ(t.OUT_MUTE[0], 5);  // kept from before the read
             EXPECT_EQ(t.was_sound[0], 0);
             EXPECT_EQ(t.left_out_on[0], 0);
             EXPECT_EQ(t.right_out_on[0], 1);
         }},
        {"IO_8_15 only with outputs per type", {{"IO_8_15", 3L}}, k96,
         [&] { EXPECT_EQ(t.IO_8_15[0], 7); }},
        {"C2 measured", {{"F3_TYPE", 1L}, {"C_LIN_LOG", 0L}, {"C_VALID", 1L}}, k192,
         [&] { EXPECT_EQ(g_c2_available[0], 1); }},
        {"C2 not on linear C", {{"F3_TYPE", 1L}, {"C_LIN_LOG", 1L}, {"C_VALID", 1L}}, k192,
         [&] { EXPECT_EQ(g_c2_available[0], 0); }},
        {"measured Re by EBP_TYPE", {{"EBP_TYPE", 2L}, {"Q_TYPE", 0L}}, k192,
         [&] { EXPECT_EQ(t.uses_measured_re[0][0], 1); }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        g_setup.OUT_MUTE[0] = 5;
        g_setup.IO_8_15[0] = 7;
        RecordMap r(setup_fields());
        for (const auto& [name, v] : c.stored) {
            if (std::holds_alternative<long>(v)) r.set_number(name, std::get<long>(v));
            else r.set_text(name, std::get<std::string>(v));
        }
        decode_setup_record(r, 0, 0, c.context);
        c.check();
    }
}

TEST_F(SetupRecordTest, SystemSelectOutputsOnlyWhenChosenPerType) {
    RecordMap r(setup_fields());
    r.set_number("IO_8_15", 3);
    EXPECT_FALSE(decode_setup_record(r, 1, 0, {40000, false, false}));
    EXPECT_TRUE(decode_setup_record(r, 1, 0, {40000, true, false}));
    EXPECT_EQ(g_setup.IO_8_15[1], 3);
    r.erase("IO_8_15");
    EXPECT_TRUE(decode_setup_record(r, 1, 0, {40000, true, false}));
    EXPECT_EQ(g_setup.IO_8_15[1], 0);
}

TEST_F(SetupRecordTest, OlderLayoutGetsTheDefaultsOfMissingFields) {
    RecordMap r(setup_fields());
    for (const char* name : {"PULS_START", "PULS_END", "FAVE_START", "FAVE_END", "FAVE_REF",
                             "Q_RE", "HELP_FILE", "DAT_PATH", "STAT_PATH", "OUT_MUTE", "SAVE",
                             "AVE_HIGH"}) {
        r.erase(name);
    }
    decode_setup_record(r, 0, 1, {40000, false, true});
    EXPECT_EQ(g_setup.PULS_START[1][0], -1);
    EXPECT_EQ(g_setup.FAVE_REF[1][0], -1);
    EXPECT_DOUBLE_EQ(g_setup.Q_RE[1][0], 1.0);
    EXPECT_STREQ(g_setup.HELP_FILE[0], "");
    EXPECT_STREQ(g_setup.DAT_PATH[0], "C:");
    EXPECT_STREQ(g_setup.STAT_PATH[0], "C:");
    EXPECT_EQ(g_setup.OUT_MUTE[0], 24);  // 8 + 16: both outputs on
    EXPECT_EQ(g_setup.left_out_on[0], 1);
    EXPECT_EQ(g_setup.right_out_on[0], 1);
}

TEST_F(SetupRecordTest, WriteRulesEncodeHeldValues) {
    auto& t = g_setup;
    copy_text(g_type_name[0], NAME_SIZE, "NEW TYPE    ");
    t.channel_options.MUX[0][0] = 21;
    t.channel_options.MUX[0][1] = 12;
    t.channel_options.MUX[0][2] = 0;
    t.channel_options.MUX[0][3] = 10;
    t.lin_log[0][1] = 0;
    t.spl_scale[0][1] = 1;
    t.lin_log[0][2] = 0;
    t.spl_scale[0][2] = 1;  // channel C has no SPL code
    t.PULS_POS[0][0] = 1;
    t.tone_burst[0] = 1;
    t.sweep_slow[0] = 1;
    t.process_output[0] = 1;
    t.OUT_MUTE[0] = 0x1F;
    t.left_out_on[0] = 1;
    t.right_out_on[0] = 0;
    t.Q_RE[0][0] = 0.0;
    t.OUT_LEVEL2[0] = -955;
    t.SAVE[0] = 9;
    t.AVE_LOW[0][0] = -3.456;

    RecordMap w(setup_fields());
    encode_setup_record(w);
    EXPECT_EQ(w.number("A_MUX"), 4);
    EXPECT_EQ(w.number("B_MUX"), 2);
    EXPECT_EQ(w.number("C_MUX"), 0);
    EXPECT_EQ(w.number("D_MUX"), 0);
    EXPECT_EQ(w.number("B_LIN_LOG"), 2);
    EXPECT_EQ(w.number("C_LIN_LOG"), 0);
    EXPECT_EQ(w.number("PULS_POS"), 3);
    EXPECT_EQ(w.number("SWEEPSLOW"), 3);
    EXPECT_EQ(w.number("OUT_MUTE"), 15);
    EXPECT_EQ(t.OUT_MUTE[0], 15);
    EXPECT_EQ(w.number("Q_RE"), 1);
    EXPECT_EQ(w.number("OUT_LEVEL"), -95);  // truncated toward zero
    EXPECT_EQ(w.number("SAVE"), 0);
    EXPECT_EQ(t.SAVE[0], 0);
    EXPECT_EQ(w.number("AVE_LOW"), -346);
    EXPECT_EQ(w.text("TYPE"), "NEW TYPE    ");
}

TEST_F(SetupRecordTest, MissingIoFieldIsReportedByTheWriter) {
    RecordMap w(setup_fields());
    w.erase("IO_8_15");
    EXPECT_FALSE(encode_setup_record(w));
    EXPECT_TRUE(w.has("OUT_MUTE"));
}

struct PathCase {
    const char* stored;
    const char* help;  // HELP_FILE as read
    const char* path;  // DAT_PATH as read
};

TEST_F(SetupRecordTest, StoredNamesAndPathsAreCleaned) {
    const PathCase cases[] = {
        {"", "", "C:"},
        {"    ", "", "C:"},
        {"C:\\HELP\\A.HTM   ", "C:\\HELP\\A.HTM", "C:\\HELP\\A.HTM"},
        {"two words", "two", "two words"},
        {"my help.htm x", "my help.htm", "my help.htm x"},
        {"D:\\DATA\\LINE 1\\  tail", "D:\\DATA\\LINE", "D:\\DATA\\LINE 1\\"},
        {"D:\\DA`TA\\", "D:\\DA`TA\\", "D:\\DA"},
        {"C:\\..\\..\\etc\\", "", "C:"},
        {"..\\X.HTM", "", "C:"},
        {"/etc/passwd", "", "C:"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.stored);
        RecordMap r(setup_fields());
        r.set_text("HELP_FILE", c.stored);
        r.set_text("DAT_PATH", c.stored);
        decode_setup_record(r, 0, 0, k192);
        EXPECT_STREQ(g_setup.HELP_FILE[0], c.help);
        EXPECT_STREQ(g_setup.DAT_PATH[0], c.path);
    }
    // A blank in the field's last position ends the path there.
    std::string full(253, 'x');
    EXPECT_EQ(clean_stored_path(full + " "), full);
}

TEST_F(SetupRecordTest, RecordCopyCarriesValuesAndFillsMissingFields) {
    RecordMap old_layout(setup_fields());
    for (const char* name : {"OUT_LEVEL2", "PULS_START", "FAVE_REF", "HELP_FILE", "OUT_MUTE",
                             "Q_RE", "CUR_GAIN"}) {
        old_layout.erase(name);
    }
    old_layout.set_number("OUT_LEVEL", 95);
    old_layout.set_number("POINT", 700);
    old_layout.set_number("A_MUX", 4);
    old_layout.set_text("MEMO", "kept");

    RecordMap target(setup_fields());
    target.set_number("PULS_START", 33);
    EXPECT_EQ(copy_setup_record(old_layout, target, "BACKUP"), 700);
    EXPECT_EQ(target.text("TYPE"), "BACKUP      ");
    EXPECT_EQ(target.number("POINT"), 700);  // copied, not clamped
    EXPECT_EQ(target.number("A_MUX"), 4);    // not re-encoded
    EXPECT_EQ(target.number("OUT_LEVEL2"), 950);
    EXPECT_EQ(target.number("PULS_START"), -1);
    EXPECT_EQ(target.number("FAVE_REF"), -1);
    EXPECT_EQ(target.number("OUT_MUTE"), 0);
    EXPECT_EQ(target.text("HELP_FILE"), std::string(254, ' '));
    EXPECT_EQ(target.text("MEMO")->substr(0, 4), "kept");
}

}  // namespace
