/*
 * Runs the table code on real dBase files in a temporary station folder: creating, opening,
 * writing, reading back, deleting and closing the setup, curve, average and phase tables, and the
 * default-types file Z950-DEF.CFG. A typical test opens the Setup group on the empty folder, fills
 * system 0 of g_typedb.loaded, writes it under a type name and reads it into another system, so
 * that values left in memory cannot pass for stored ones. BoxScript plays the operator: answers
 * are queued before a call and the boxes shown are compared after it. Failures come from damaged
 * files, file locks, a file size limit or replaced functions in g_typedb_links.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/sys/paths.h"
#include "platform/sys/testing/file_size_limit.h"
#include "sample_records.h"
#include "table_fixture.h"
#include "typedb/current_type.h"
#include "typedb/curve_buffers.h"
#include "typedb/curve_table.h"
#include "typedb/curve_text.h"
#include "typedb/defaults.h"
#include "typedb/fave_table.h"
#include "typedb/links.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_record.h"
#include "typedb/setup_table.h"
#include "typedb/table_steps.h"

namespace {

namespace fs = std::filesystem;

// Gives the field at its full width, blanks included: a MAX of 812 is " 812" and an unset one four
// blanks. Tests of the exact bytes rely on that.
std::string raw_text(dbase::Table* t, const char* field) {
    return t->field(field)->text();
}

// "NAME Tw" per field (type, width; decimals are always 0), in file order.
std::string layout_of(dbase::Table* t) {
    std::string out;
    // The engine numbers the fields from 1, so the loop includes field_count().
    for (int i = 1; i <= t->field_count(); ++i) {
        const dbase::Field* f = t->field(i);
        if (!out.empty()) out += ' ';
        out += f->name() + ' ' + f->type() + std::to_string(f->width());
        // A field with decimals would add, say, ".2" to its entry and fail the comparison, since
        // none of the expected layouts has one.
        if (f->decimals() != 0) out += '.' + std::to_string(f->decimals());
    }
    return out;
}

// Joins numbered fields of one type: stem "AVE_", 1 to 2, suffix "A" and type "N1" give "AVE_1A N1
// AVE_2A N1". No blank stands at either end, so callers add their own between parts.
std::string series(const std::string& stem, int first, int last, const std::string& suffix,
                   const std::string& type) {
    std::string out;
    for (int i = first; i <= last; ++i)
        out += (out.empty() ? "" : " ") + stem + std::to_string(i) + suffix + ' ' + type;
    return out;
}

// The setup layout written out independently of setup_fields(), so that a change of a name, width
// or position in that list fails the test.
std::string expected_setup_layout() {
    std::string out =
        "TYPE C12 MEMO C27 POINT N3 START_FREQ N5 END_FREQ N5 SWEEP_TIME N3 DELAY_TIME N4 "
        "OUT_LEVEL N3 "
        "OUT_LEVEL2 N4 OUT_CH N1";
    // Nine fields per channel. With the 10 before them, 3 for each of the 4 filters and the 69
    // that follow, the record has 10 + 36 + 12 + 69 = 127 fields.
    for (char c : {'A', 'B', 'C', 'D'}) {
        std::string x(1, c);
        out += " " + x + "_VALID N1 " + x + "_GAIN N3 " + x + "_LIN_LOG N1 " + x + "_THAU N1 " + x +
               "_PRIM_SEC N1 " + x + "_FILTER N1 " + x + "_MUX N1 " + x + "_DISP_R N1 " + x +
               "_DISP_WIN N1";
    }
    for (int f = 1; f <= 4; ++f) {
        std::string x = "F" + std::to_string(f);
        out += " " + x + "_TYPE N1 " + x + "_HAR N2 " + x + "_FBW N7";
    }
    // dBase field names have at most 10 characters. D_SMOOTHC2 and R_SMOOTHC2 are at that limit,
    // so they lack the underscore of their neighbours.
    return out +
           " PULS_ON N1 PULS_FREQ N1 PULS_PP N1 PULS_POS N1"
           " D_SMOOTH_A N1 D_SMOOTH_B N1 D_SMOOTH_C N1 D_SMOOTHC2 N1 D_SMOOTH_D N1"
           " R_SMOOTH_A N1 R_SMOOTH_B N1 R_SMOOTH_C N1 R_SMOOTHC2 N1 R_SMOOTH_D N1"
           " FREQ_MOVE N1 SEN_FREQ N5 RES_START N3 RES_END N3 F_VALUE N5 F_TOL N3 CHAIN C12 "
           "C_REF_CH N1"
           " F2_DISP N1 F3_DISP N1 F4_DISP N1 F_LIMIT N3 SPL_GAIN_A N2 SPL_GAIN_B N2 SPL_GAIN_D N2"
           " SPL_OLD_A N5 SPL_OLD_B N5 SPL_OLD_D N5 LOUDNESS N1 LOUD_REF N5 LOUD_TEST N3 "
           "PULS_START N3"
           " PULS_END N3 IO_8_15 N3 FAVE_START N3 FAVE_END N3 FAVE_REF N4 F2_GAIN N1 F3_GAIN N1 "
           "F4_GAIN N1"
           " HELP_FILE C254 Q_HIGH N5 Q_LOW N5 Q_TYPE N1 Q_RE N7 F_HIGH N5 F_LOW N5 MOVE_CUR_A N5"
           " MOVE_CUR_B N5 MOVE_CUR_C N5 MOVE_CUR_D N5 SAVE N1 DAT_PATH C254 STAT_PATH C254 "
           "AVE_HIGH N7"
           " AVE_LOW N7 SWEEP_REV N1 EBP_HIGH N5 EBP_LOW N5 EBP_TYPE N1 CUR_GAIN N1 SWEEPSLOW N1 "
           "P_DELAY N4"
           " S_DELAY N4 OUT_MUTE N2";
}

TEST_F(TablesTest, CreatedTablesHaveTheDesignedFields) {
    open_new_setup_group();
    // Ten fields of 200 characters hold one curve: 500 points at 4 characters each.
    const std::string data = series("DATA", 1, 10, "", "C200");
    const std::string s_ave =
        "TYPE C12 " + series("SEN_", 1, 5, "", "N1") + " " + series("AVE_", 1, 5, "A", "N1") + " " +
        series("AVE_", 1, 5, "B", "N1") + " " + series("FREQ_", 1, 5, "", "N7") + " " +
        series("UPPER_", 1, 5, "", "N7") + " " + series("LOWER_", 1, 5, "", "N7") +
        " UP_AVE_1 N7 UP_AVE_2 N7 LOW_AVE_1 N7 LOW_AVE_2 N7 " + series("SEN_OK_", 1, 5, "", "N1") +
        " AVE_OK_1 N1 AVE_OK_2 N1 SLP_START N5 SLP_END N5 SLP_HZPTS N1 SLP_SPAN N1"
        " SLP_UPPER N8 SLP_LOWER N8";
    const std::string ph_setup =
        "TYPE C12 P_ON N1 P_CH N1 P_DELAY N6 P_OFFSET N4 P_FILTER N1 P_SCALE N1 P_INV N1 P_ST2XPT "
        "N3 P_ST4XPT N3"
        " P_STARTPT N3 P_ENDPT N3 P_SMOOTH_D N1 P_SMOOTH_R N1 P_DISP_R N1 P_DISP_WIN N1 T_ON N1 "
        "T_CH N1 T_IN N1"
        " T_DET N1 T_HAR N1 T_LIMIT N1 T_GAIN N1 T_DISP N1 T_SMOOTH_D N1 T_SMOOTH_R N1 T_DISP_R N1 "
        "T_DISP_WIN N1"
        " C_DISP_R N1 C_DISP_WIN N1 N_ON N1 N_CH N1 N_IN N2 N_GAIN N3 N_SMOOTH_D N1 N_SMOOTH_R N1 "
        "B_ON N1"
        " B_CH N1 B_SMOOTH_D N1 B_SMOOTH_R N1 B_DISP_R N1 B_DISP_WIN N1 B_STARTPT N3 B_ENDPT N3 "
        "B_GAIN N2"
        " H_ON N1 H_CH N1 H_SMOOTH_D N1 H_SMOOTH_R N1 H_LIMIT N2 R_START N5 R_END N5 R_HIGH N5 "
        "R_LOW N5"
        " R_MODE N1 H_IN N1 R23_ON N1 R23_CH N1 R23_IN N2 R23SMOOTHD N1 R23SMOOTHR N1 R23_START N5"
        " R23_END N5 R23_DISP_R N1 R23_DISP_W N1 QR_HIGH N6 QR_LOW N6 WAKEUP N4";
    struct Layout {
        const char* table;
        // The open table itself, null if the group did not open it; this is tested before the
        // layout is read.
        dbase::Table* open;
        std::string fields;
        int count;
    };
    // In the curve tables TYPE has 14 characters, a two-character curve code before the
    // 12-character type name, because one type has several curve records. The other tables hold
    // one record per type, with the name alone as key.
    const Layout layouts[] = {
        {"V7SETUP", g_typedb.tables.setup.table, expected_setup_layout(), 127},
        {"V7CURVE", g_typedb.tables.curve.table, "TYPE C14 LIN_LOG N1 MAX N4 " + data, 13},
        {"V7F_AVE", g_typedb.tables.f_ave.table, "TYPE C12 " + series("TOL_", 1, 30, "", "N4"), 31},
        {"V7S_AVE", g_typedb.tables.s_ave.table, s_ave, 48},
        {"PH_SETUP", g_typedb.tables.ph_setup.table, ph_setup, 68},
        {"PH_CURVE", g_typedb.tables.ph_curve.table, "TYPE C14 " + data, 11},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.table);
        ASSERT_NE(l.open, nullptr);
        EXPECT_EQ(l.open->field_count(), l.count);
        EXPECT_EQ(layout_of(l.open), l.fields);
        // Records are found through this tag, so a table with the right fields but without it
        // would still be of no use to the seeks.
        const dbase::Tag* tag = l.open->tag("TYPE_TAG");
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->expression(), "TYPE");
        // The LOG copy is made from the same lists.
        RawTable log(std::string("C:\\HOME\\LOG\\") + l.table);
        // RawTable switches automatic opening off and opens the index by itself, so the tag
        // checked below shows that the LOG copy has an index file too.
        ASSERT_NE(log.table, nullptr);
        EXPECT_EQ(layout_of(log.table), l.fields);
        EXPECT_NE(log.table->tag("TYPE_TAG"), nullptr);
    }
}

TEST_F(TablesTest, TypeWrittenAndReadBackFieldForField) {
    open_new_setup_group();
    RecordMap sample = full_setup_record();
    // Loads the sample through the reader, so that the write below starts from the state a stored
    // type leaves in memory.
    EXPECT_FALSE(decode_setup_record(g_typedb.loaded, sample, 0, 0, {50000, true}));
    g_typedb_links.max_frequency = [] { return 50000; };
    g_settings.pc_sound_monitor_on = 1;
    // make_table_station sets this to 0, the I/O switch mode off. With 3 the read further down
    // calls set_system_select_outputs once.
    g_settings.hw_config[17] = 3;
    ASSERT_EQ(write_setup_record(g_typedb.loaded.type_name[0]), 0);

    // The stored record holds the sample's every field.
    ASSERT_TRUE(seek_type(g_typedb.tables.setup.table, "ROUNDTRIP"));
    // Looks at the record the seek has just found; another seek on this table would move it to a
    // different one.
    TableRecord stored(g_typedb.tables.setup.table);
    for (const FieldDef& f : setup_fields()) {
        // The writer never fills this field, so it cannot match the sample.
        if (std::string_view(f.name) == "CUR_GAIN") continue;
        if (f.type == 'C')
            EXPECT_EQ(stored.text(f.name), sample.text(f.name)) << f.name;
        else
            EXPECT_EQ(stored.number(f.name), sample.number(f.name)) << f.name;
    }

    // Read into another system and step, then written again: the same record.
    int selects = 0;
    // The function put into the link captures nothing; it reaches the local count through this
    // static pointer.
    static int* counter = &selects;
    g_typedb_links.set_system_select_outputs = [](const LoadedType&) { ++*counter; };
    // System 2, step 3, so the values are looked for at [2] and [3][2], away from the system 0
    // that was written.
    ASSERT_EQ(read_setup_of_type("ROUNDTRIP   ", 2, 3), 0);
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(g_typedb.loaded.setup.POINT[2], 321);
    EXPECT_EQ(g_typedb.loaded.setup.SEN_FREQ[3][2], 1250);
    EXPECT_STREQ(g_typedb.loaded.setup.DAT_PATH[2], "D:\\DATA\\LINE 1\\");
    // 7 is the answer of the setup, average and phase setup readers when the type has no record.
    EXPECT_EQ(read_setup_of_type("NOSUCHTYPE  ", 0, 0), 7);
}

TEST_F(TablesTest, SecondWriteOverwritesTheRecord) {
    open_new_setup_group();
    set_setup_defaults();
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "FIRST       ");
    ASSERT_EQ(write_setup_record(g_typedb.loaded.type_name[0]), 0);
    EXPECT_EQ(g_typedb.tables.setup.table->record_count(), 1);
    g_typedb.loaded.setup.POINT[0] = 250;
    ASSERT_EQ(write_setup_record(g_typedb.loaded.type_name[0]), 0);
    // The key exists, so the record is replaced in place; a second record under the same key would
    // make the count 2. The new name below does append one.
    EXPECT_EQ(g_typedb.tables.setup.table->record_count(), 1);
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "SECOND      ");
    ASSERT_EQ(write_setup_record(g_typedb.loaded.type_name[0]), 0);
    EXPECT_EQ(g_typedb.tables.setup.table->record_count(), 2);
    // Read into system 1 because system 0 still holds 250 in memory, which would prove nothing
    // about the file.
    ASSERT_EQ(read_setup_of_type("FIRST       ", 1, 0), 0);
    EXPECT_EQ(g_typedb.loaded.setup.POINT[1], 250);
}

TEST_F(TablesTest, CurveRecordsAreByteExact) {
    open_new_setup_group();
    set_setup_defaults();
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "CURVES      ");
    for (int i = 0; i < 500; ++i) {
        // The offsets 0 to 499 are channel A of system 0. The largest value here is 499 * 8 =
        // 3992, still within the 4 digits a point has.
        g_typedb.loaded.curves.upper_limit_x[i] = static_cast<std::int16_t>(i * 8);  // channel A
        g_typedb.loaded.curves.lower_limit_x[i] = static_cast<std::int16_t>(i);
    }
    // One digit at the start and four at the end show both paddings: a point is stored
    // left-aligned in 4 characters, with no separator when it fills them.
    g_typedb.loaded.curves.upper_limit_x[0] = 7;
    g_typedb.loaded.curves.upper_limit_x[499] = 4095;
    ASSERT_EQ(write_limit_curves(g_typedb.loaded.type_name[0]), 0);

    // The key is the curve code and the padded name: "ua" is the upper limit of channel A.
    ASSERT_TRUE(seek_key(g_typedb.tables.curve.table, "uaCURVES      "));
    std::string data1 = raw_text(g_typedb.tables.curve.table, "DATA1");
    EXPECT_EQ(data1.substr(0, 12), "7   8   16  ");
    // Point 499 is the last of the 50 in DATA10, at character 49 * 4 = 196.
    EXPECT_EQ(raw_text(g_typedb.tables.curve.table, "DATA10").substr(196, 4), "4095");
    EXPECT_EQ(raw_text(g_typedb.tables.curve.table, "LIN_LOG"), " ");
    // A plain limit has neither flag nor maximum, so both fields are blank and not 0. The "2u"
    // band does carry a flag, stored as "0".
    EXPECT_EQ(raw_text(g_typedb.tables.curve.table, "MAX"), "    ");
    ASSERT_TRUE(seek_key(g_typedb.tables.curve.table, "2uCURVES      "));
    EXPECT_EQ(raw_text(g_typedb.tables.curve.table, "LIN_LOG"), "0");

    // A 120-point curve fills DATA1, DATA2 and 80 characters of DATA3.
    g_typedb.loaded.setup.POINT[0] = 120;
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "SHORT       ");
    // Writes one curve of system 0 by its number; 4 is the one stored under "ua".
    data_base_curve(g_typedb.loaded.type_name[0], 0, 4, 1);
    ASSERT_TRUE(seek_key(g_typedb.tables.curve.table, "uaSHORT       "));
    // Point 119 holds 119 * 8 = 952 and is the twentieth of DATA3, at character 19 * 4 = 76.
    EXPECT_EQ(raw_text(g_typedb.tables.curve.table, "DATA3").substr(76, 4), "952 ");
    EXPECT_EQ(raw_text(g_typedb.tables.curve.table, "DATA3").substr(80), std::string(120, ' '));
    EXPECT_EQ(raw_text(g_typedb.tables.curve.table, "DATA4"), std::string(200, ' '));

    // Read back into system 1.
    g_typedb.loaded.setup.POINT[1] = 500;
    ASSERT_EQ(read_curves_of_type("CURVES      ", 1, 0, 0), 0);
    for (int i = 0; i < 500; ++i) {
        // The limits of a system are four channels of 500 points, so channel A of system 1 starts
        // at 2000.
        ASSERT_EQ(g_typedb.loaded.curves.upper_limit_x[2000 + i],
                  g_typedb.loaded.curves.upper_limit_x[i])
            << i;
        ASSERT_EQ(g_typedb.loaded.curves.lower_limit_x[2000 + i],
                  g_typedb.loaded.curves.lower_limit_x[i])
            << i;
    }
}

TEST_F(TablesTest, CurveRecordFlagsAndTheirReading) {
    open_new_setup_group();
    set_setup_defaults();
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "FLAGS       ");
    // The output compensation's scale and maximum are kept per system; the extra limits' switch is
    // kept per step and system.
    g_typedb.loaded.out_comp_lin_log[0] = 1;
    g_typedb.loaded.out_comp_max[0] = 812;
    g_typedb.loaded.extra_limits_on[0][0] = 1;
    data_base_curve(g_typedb.loaded.type_name[0], 0, 1, 1);   // oc
    data_base_curve(g_typedb.loaded.type_name[0], 0, 30, 1);  // 3u
    ASSERT_TRUE(seek_key(g_typedb.tables.curve.table, "ocFLAGS       "));
    // LIN_LOG means something else in each record: in "oc" the scale of the compensation curve, in
    // "3u" whether the extra limits are on.
    EXPECT_EQ(raw_text(g_typedb.tables.curve.table, "LIN_LOG"), "1");
    EXPECT_EQ(raw_text(g_typedb.tables.curve.table, "MAX"), " 812");
    ASSERT_TRUE(seek_key(g_typedb.tables.curve.table, "3uFLAGS       "));
    EXPECT_EQ(raw_text(g_typedb.tables.curve.table, "LIN_LOG"), "1");
    EXPECT_EQ(raw_text(g_typedb.tables.curve.table, "MAX"), "    ");

    g_typedb.loaded.setup.POINT[2] = 500;
    // System 2, curve 1, step 3. The compensation values go to slot 2 whatever the step; the
    // switch read from curve 30 goes to [3][2].
    EXPECT_EQ(read_curve_record("FLAGS       ", 2, 1, 3), 0);
    EXPECT_EQ(g_typedb.loaded.out_comp_lin_log[2], 1);
    EXPECT_EQ(g_typedb.loaded.out_comp_max[2], 812);
    EXPECT_EQ(read_curve_record("FLAGS       ", 2, 30, 3), 0);
    EXPECT_EQ(g_typedb.loaded.extra_limits_on[3][2], 1);
    // A missing band is reset: upper 0, lower 4095.
    g_typedb.loaded.curves.upper_limit_x[limit_band2_offset(2) + 499] = 5;
    // A 5 at the last point shows whether the reset covers the whole curve; it could not come from
    // the reset itself, which writes 0 and 4095.
    g_typedb.loaded.curves.lower_limit_x[limit_band2_offset(2) + 499] = 5;
    // This type never had the two records of the second band written. The reader answers 1 for
    // each and still resets its curve.
    EXPECT_EQ(read_curve_record("FLAGS       ", 2, 28, 3), 1);
    EXPECT_EQ(read_curve_record("FLAGS       ", 2, 29, 3), 1);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[limit_band2_offset(2) + 499], 0);
    EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[limit_band2_offset(2) + 499], CURVE_MAX);
}

TEST_F(TablesTest, SplScaledChannelIsStoredOnItsOwnScale) {
    open_new_setup_group();
    set_setup_defaults();
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "SPL         ");
    // Channels A and C both get the SPL scale, so the two can be compared: A is shifted when
    // stored, C is not.
    for (int c : {0, 2}) {
        g_typedb.loaded.setup.lin_log[0][c] = 0;
        g_typedb.loaded.setup.spl_scale[0][c] = 1;
    }
    // A shift of 80 dB is 4096 codes, thus 51.2 codes per dB: 10 dB is 512 and -0.3 dB is -15.36,
    // cut to -15. The limits are stored shifted and brought back in memory afterwards.
    struct Case {
        double shift_db;
        const char* ua;  // the first two points of ua as stored
        const char* la;
        // A clamped point does not come back as it was: 3800 + 512 is held to 4095, and taking off
        // the 512 leaves 3583. Without clamping the 3800 returns exactly.
        std::int16_t second_after;  // point 1 of ua in memory afterwards
    } cases[] = {
        {10.0, "612 4095", "712 ", 4095 - 512},  // 512 codes up; 3800 is clamped at the top
        {-0.3, "85  3785", "185 ", 3800},        // -15.36 codes: 15 down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift_db);
        g_typedb.loaded.setup.spl_shift[0][0] = c.shift_db;
        g_typedb.loaded.setup.spl_shift[0][2] = c.shift_db;
        // Set again for each case, because the write changes clamped points in memory.
        g_typedb.loaded.curves.upper_limit_x[0] = 100;
        g_typedb.loaded.curves.upper_limit_x[1] = 3800;
        g_typedb.loaded.curves.lower_limit_x[0] = 200;
        g_typedb.loaded.curves.upper_limit_x[limit_channel_offset(0, 2)] =
            100;  // channel C is never shifted
        ASSERT_EQ(write_limit_curves(g_typedb.loaded.type_name[0]), 0);
        ASSERT_TRUE(seek_key(g_typedb.tables.curve.table, "uaSPL         "));
        EXPECT_EQ(raw_text(g_typedb.tables.curve.table, "DATA1").substr(0, 8), c.ua);
        ASSERT_TRUE(seek_key(g_typedb.tables.curve.table, "laSPL         "));
        EXPECT_EQ(raw_text(g_typedb.tables.curve.table, "DATA1").substr(0, 4), c.la);
        ASSERT_TRUE(seek_key(g_typedb.tables.curve.table, "ucSPL         "));
        EXPECT_EQ(raw_text(g_typedb.tables.curve.table, "DATA1").substr(0, 4), "100 ");
        // Point 0 is not clamped in either case, so shifting and shifting back must give the exact
        // 100.
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[0], 100);
        EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[1], c.second_after);
        EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[0], 200);
    }
}

TEST_F(TablesTest, MissingChannelLimitStopsTheCurveRead) {
    open_new_setup_group();
    set_setup_defaults();
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "PARTIAL     ");
    ASSERT_EQ(write_limit_curves(g_typedb.loaded.type_name[0]), 0);
    EXPECT_EQ(is_limit_curve_missing("PARTIAL     "), 0);
    // Takes one channel limit away, so that the type is known to the table but no longer complete.
    EXPECT_EQ(delete_curve_record("PARTIAL     ", 6), 0);  // ub
    EXPECT_EQ(is_limit_curve_missing("PARTIAL     "), 1);
    // The record is gone by now, so a second delete must report that it found nothing.
    EXPECT_NE(delete_curve_record("PARTIAL     ", 6), 0);

    int ranges = 0;
    static int* counter = &ranges;
    // Counts the calls for automatic ranging, a step that should not run on a partly read type.
    g_typedb_links.auto_range_channels = [](LoadedType&, int, int) { ++*counter; };
    // A value the reset of a missing band would overwrite with 0; that it survives shows that the
    // read stopped earlier.
    g_typedb.loaded.curves.upper_limit_x[limit_band2_offset(0)] = 123;
    EXPECT_EQ(read_curves_of_type("PARTIAL     ", 0, 0, 0), 1);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[limit_band2_offset(0)],
              123);  // bands not reached
    EXPECT_EQ(ranges, 0);
}

TEST_F(TablesTest, DeleteTypeSetupRemovesItsRecords) {
    open_new_setup_group();
    set_setup_defaults();
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "GONE        ");
    write_setup_record(g_typedb.loaded.type_name[0]);
    write_limit_curves(g_typedb.loaded.type_name[0]);
    write_fave_record(g_typedb.loaded.type_name[0]);
    write_s_ave_record(g_typedb.loaded.type_name[0]);
    // A second type with a setup record of its own shows that the delete goes by the name and not
    // by what is loaded: KEPT is the loaded name when GONE is deleted.
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "KEPT        ");
    write_setup_record(g_typedb.loaded.type_name[0]);
    // The curve delete then meets a missing record among those it removes and must still go on to
    // the others.
    delete_curve_record("GONE        ", 11);  // only some limit curves

    EXPECT_EQ(delete_type_setup("NOSUCH      "), 1);
    EXPECT_EQ(delete_type_setup("GONE        "), 0);
    EXPECT_EQ(read_setup_of_type("GONE        ", 0, 0), 7);
    EXPECT_EQ(read_setup_of_type("KEPT        ", 0, 0), 0);
    EXPECT_EQ(is_limit_curve_missing("GONE        "), 1);
    // The channel limits go with the type, but the records of the second band do not, so a name
    // used again would find them.
    EXPECT_FALSE(seek_key(g_typedb.tables.curve.table, "uaGONE        "));
    EXPECT_TRUE(seek_key(g_typedb.tables.curve.table, "2uGONE        "));  // bands stay
    EXPECT_EQ(read_fave_record("GONE        ", 0, 0), 7);
    EXPECT_EQ(read_s_ave_record("GONE        ", 0, 0), 7);
    const std::int16_t missing = delete_fave_record("GONE        ");
    // Either code counts as missing; the test does not hold the engine to one of them.
    EXPECT_TRUE(missing == 2 || missing == 3);
}

TEST_F(TablesTest, PhaseFamilyRecordsThroughTheEngine) {
    open_new_setup_group();
    set_setup_defaults();
    // A base other than 0, so that a delay adjusted in one direction alone would not come back as
    // 100.
    g_settings.phase_delay_base = 40;
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "PHASE       ");
    g_typedb.loaded.setup.PH_P_DELAY[0][0] = 100;
    g_typedb.loaded.setup.QR_HIGH[0][0] = 1.25;
    g_typedb.loaded.setup.T_DET[0][0] = 1;
    for (int i = 0; i < 500; ++i)
        g_typedb.loaded.curves.lower_limit_x[LIMIT_BL + i] = static_cast<std::int16_t>(4095 - i);
    ASSERT_EQ(write_ph_setup_record(g_typedb.loaded.type_name[0]), 0);
    ASSERT_EQ(write_ph_curves(g_typedb.loaded.type_name[0]), 0);

    g_typedb.loaded.setup.POINT[2] = 500;
    ASSERT_EQ(read_ph_setup_record("PHASE       ", 2, 1), 0);
    EXPECT_EQ(g_typedb.loaded.setup.PH_P_DELAY[1][2], 100);
    // One decimal is kept: 1.25 comes back as 1.2.
    EXPECT_DOUBLE_EQ(g_typedb.loaded.setup.QR_HIGH[1][2], 1.2);
    EXPECT_EQ(g_typedb.loaded.setup.spl_scale[2][6], 1);
    ASSERT_EQ(read_ph_curves("PHASE       ", 2), 0);
    // A phase-family curve has 500 points per system and not four channels of them, so system 2
    // starts at 1000.
    EXPECT_EQ(g_typedb.loaded.curves.lower_limit_x[LIMIT_BL + 1000 + 499], 4095 - 499);

    EXPECT_EQ(read_ph_setup_record("NONE        ", 0, 0), 7);
    // The failed read does not leave system 0 as it was: the delay held before was 100 and is now
    // expected at 60, which is 100 less the base of 40.
    EXPECT_EQ(g_typedb.loaded.setup.PH_P_DELAY[0][0], 60);
    EXPECT_EQ(delete_ph_type("NONE        "), 1);
    EXPECT_EQ(delete_ph_type("PHASE       "), 0);
    EXPECT_EQ(read_ph_setup_record("PHASE       ", 0, 0), 7);
    EXPECT_EQ(read_ph_curve_record("PHASE       ", 0, 0), 1);
    EXPECT_EQ(read_ph_curve_record("PHASE       ", 0, 2), 0);  // tu stays
}

TEST_F(TablesTest, ExistingTableThatFailsToOpenIsNotCreatedOver) {
    ASSERT_TRUE(sys::write_all(ref("V7SETUP.DBF"), "not a table at all"));
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);  // the report of the damaged table
    // The preparation answers 0 although the table is damaged: it reports and goes on. The failure
    // comes later, when the group opens its tables, as the next test shows.
    EXPECT_EQ(prepare_setup_table(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("V7SETUP.DBF"), std::string::npos);
    // The file may be all that is left of the operator's data, so creating a new table over it
    // would lose it for good.
    EXPECT_EQ(sys::read_all(ref("V7SETUP.DBF")), "not a table at all");
}

TEST_F(TablesTest, GroupThatCannotOpenATableEndsFatally) {
    ASSERT_TRUE(sys::write_all(ref("V7SETUP.DBF"), "not a table at all"));
    struct Group {
        std::int16_t (*open)();
        const char* mode;
        const char* fatal;
    };
    bool first = true;
    // The three modes go through the same damage; their messages differ in the mode's name and in
    // the number after -mfil.
    for (Group g : {Group{open_setup_tables, "Setup", "-mfil 4, ERROR in open *.DBF files !!!"},
                    Group{open_run_tables, "Run", "-mfil 2, ERROR in open *.DBF files !!!"},
                    Group{open_util_tables, "Utility", "-mfil 6, ERROR in open *.DBF files !!!"}}) {
        SCOPED_TRACE(g.fatal);
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);              // the damaged table is reported
        // Asked in the first pass alone, because the phase tables made there are still in the
        // folder for the other two modes.
        if (first) boxes.answer(BoxAnswer::Yes);  // PH_SETUP is created
        boxes.answer(BoxAnswer::Cancel);          // the fatal box closed without OK
        first = false;
        EXPECT_EQ(g.open(), 1);
        EXPECT_TRUE(boxes.done());
        ASSERT_FALSE(boxes.shown().empty());
        // The fatal box must be the last one, after the report of the table that caused it.
        EXPECT_EQ(boxes.shown().back().kind, BoxKind::FatalError);
        // What the mode could not do, the file and what is wrong with it,
        // the program's message, and that the program ends.
        EXPECT_EQ(boxes.shown().back().text,
                  std::string("The ") + g.mode + " mode cannot open its tables:\n" +
                      ref("V7SETUP.DBF") +
                      " cannot be opened:\nThe file is not a dBase table or its header is "
                      "damaged\n" +
                      g.fatal + "\nThe program ends.");
        // -1 is also what EmptyFolderAsksForTheTablesWithQuestions reads where no fatal box is
        // shown: closing the box with Cancel has not ended the program.
        EXPECT_EQ(BoxScript::fatal_exit_code(), -1);
        EXPECT_EQ(sys::read_all(ref("V7SETUP.DBF")), "not a table at all");
    }
}

// A reference table another program holds is no damage: its box names it
// with the system's reason, the mode is not entered and nothing ends; once
// it is free the mode opens.
TEST_F(TablesTest, AReferenceTableAnotherProgramHoldsKeepsTheModeClosed) {
    open_new_setup_group();
    // The group must be closed first, so that the lock below does not meet a table still open
    // here.
    ASSERT_EQ(close_setup_tables(), 0);
    const std::string before = *sys::read_all(ref("V7SETUP.DBF"));
    // An flock lock belongs to the open file and not to the process, so this separate open can
    // play the other program within the same test.
    const int held = ::open(sys::to_native(ref("V7SETUP.DBF")).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // LOCK_NB lets the test fail at once if the lock is taken, where it would otherwise wait.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const std::pair<std::int16_t (*)(), const char*> groups[] = {
        {open_setup_tables, "Setup"}, {open_run_tables, "Run"}, {open_util_tables, "Utility"}};
    for (const auto& [open, mode] : groups) {
        BoxScript boxes;
        // No answer is queued and exactly one box is expected: no question about creating the
        // table and no fatal box after it.
        EXPECT_EQ(open(), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
        EXPECT_EQ(boxes.shown()[0].text,
                  ref("V7SETUP.DBF") +
                      " exists but can not be opened:\nResource temporarily unavailable\nIt is "
                      "left as it is.\nThe " +
                      mode + " mode needs it: it is not entered, and the program goes on.");
        // The failed mode must not leave a table open, or the next mode in the loop would start
        // from a half-open group.
        EXPECT_EQ(g_typedb.tables.setup.table, nullptr);
    }
    ::close(held);
    // Compared after the lock is gone, with the bytes read before it was taken.
    EXPECT_EQ(sys::read_all(ref("V7SETUP.DBF")), before);
    BoxScript boxes;
    ASSERT_EQ(open_setup_tables(), 0);
    EXPECT_TRUE(boxes.shown().empty());
    ASSERT_EQ(close_setup_tables(), 0);
}

TEST_F(TablesTest, MissingReferenceFolderIsSaidOnceThenEndsFatally) {
    // A count above 0 shows that the fixture's folder was there and is now removed.
    ASSERT_TRUE(std::filesystem::remove_all(sys::to_native("C:\\V7")) > 0);
    const std::pair<std::int16_t (*)(), const char*> groups[] = {
        {open_setup_tables, "Setup"}, {open_run_tables, "Run"}, {open_util_tables, "Utility"}};
    for (const auto& [open, mode] : groups) {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Cancel);
        EXPECT_EQ(open(), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::FatalError);
        // rfind with position 0 asks whether the text begins with this string. It stops before the
        // number after -mfil, which is not the same for the three modes.
        EXPECT_EQ(boxes.shown()[0].text.rfind(std::string("The ") + mode +
                                                  " mode cannot open its tables:\nThe reference "
                                                  "folder C:\\V7\\REF\\ cannot be used:\nNo such "
                                                  "file or directory\n-mfil ",
                                              0),
                  0u)
            << boxes.shown()[0].text;
        // The folder must not be made on the way: a wrong path in the settings would then give a
        // new, empty set of tables instead of a message.
        EXPECT_FALSE(sys::dir_exists("C:\\V7\\REF\\"));
    }
}

TEST_F(TablesTest, FailedPassAndCloseEndFatally) {
    // The tables are created and closed before the functions are replaced, so what fails below is
    // the replaced step and not the creation.
    open_new_setup_group();
    ASSERT_EQ(close_setup_tables(), 0);
    // The results table's steps stand in for a step that fails.
    g_typedb_links.prepare_stat_table = [] { return std::int16_t{1}; };
    // A result other than 0 means that the step failed; these two make the preparing pass and the
    // close fail.
    g_typedb_links.close_stat_table = [] { return std::int16_t{1}; };
    struct Group {
        std::int16_t (*open)();
        std::int16_t (*close)();
        // The odd numbers 3, 1 and 5 belong to a failed preparing pass, the even 4, 2 and 6 of
        // GroupThatCannotOpenATableEndsFatally to a failed open.
        const char* open_fatal;
        const char* close_fatal;  // null: this group's close does not fail here
    };
    for (Group g : {Group{open_setup_tables, close_setup_tables,
                          "The Setup mode cannot open its tables:\n-mfil 3, ERROR in open - "
                          "create *.DBF files !!!\nThe program ends.",
                          nullptr},
                    Group{open_run_tables, close_run_tables,
                          "The Run mode cannot open its tables:\n-mfil 1, ERROR in open - create "
                          "*.DBF files !!!\nThe program ends.",
                          "The Run mode's tables could not be closed:\n-mfil 10, ERROR in close "
                          "*.DBF files !!!\nThe program ends."},
                    Group{open_util_tables, close_util_tables,
                          "The Utility mode cannot open its tables:\n-mfil 5, ERROR in open - "
                          "create *.DBF files !!!\nThe program ends.",
                          nullptr}}) {
        SCOPED_TRACE(g.open_fatal);
        BoxScript boxes;
        boxes.answer(BoxAnswer::Cancel);  // closed without OK: the mode opens all the same
        // Run is the group whose close reports the failing results table, so it alone gets a
        // second answer.
        if (g.close_fatal) boxes.answer(BoxAnswer::Cancel);
        // The tables themselves are sound and do open, so the answer is 0 although a fatal box was
        // shown and closed.
        EXPECT_EQ(g.open(), 0);
        g.close();
        EXPECT_TRUE(boxes.done());
        ASSERT_EQ(boxes.shown().size(), g.close_fatal ? 2u : 1u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::FatalError);
        EXPECT_EQ(boxes.shown()[0].text, g.open_fatal);
        if (g.close_fatal) {
            EXPECT_EQ(boxes.shown()[1].text, g.close_fatal);
        }
        EXPECT_EQ(BoxScript::fatal_exit_code(), -1);
    }
}

TEST_F(TablesTest, MissingIndexIsRebuiltWithoutAQuestion) {
    open_new_setup_group();
    set_setup_defaults();
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "KEEP        ");
    write_setup_record(g_typedb.loaded.type_name[0]);
    // The tables must be closed before the index file is removed, or it would be taken away from
    // an open table.
    close_ref_tables();
    ASSERT_EQ(sys::remove_file(ref("V7SETUP.MDX")), 0);

    BoxScript boxes;
    EXPECT_EQ(prepare_setup_table(), 0);
    // The index can be made from the table alone, so nothing is asked, unlike for a missing table.
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(sys::file_exists(ref("V7SETUP.MDX")));
    ASSERT_EQ(open_setup_table(), 0);
    // The record is found through the new index, so it holds the keys of the existing records and
    // was not just created empty.
    EXPECT_EQ(read_setup_of_type("KEEP        ", 0, 0), 0);
}

TEST_F(TablesTest, IndexRebuiltWhenTableAndIndexWereWrittenApart) {
    open_new_setup_group();
    close_ref_tables();
    const std::int64_t t0 = 1'700'000'000;
    // The edge of the rule: a table 2 seconds newer than its index is still accepted, 3 seconds
    // newer has the index rebuilt.
    for (int apart : {2, 3}) {
        SCOPED_TRACE(apart);
        ASSERT_TRUE(sys::set_file_mtime(ref("V7SETUP.DBF"), t0 + apart));
        // Both times are set anew in each pass, because the preparation and the close before it
        // may have changed them.
        ASSERT_TRUE(sys::set_file_mtime(ref("V7SETUP.MDX"), t0));
        prepare_setup_table();
        close_ref_tables();
        // t0 lies far in the past, so an index written now has a different time; an unchanged t0
        // means that it was left alone.
        const bool rebuilt = sys::file_mtime(ref("V7SETUP.MDX")) != t0;
        EXPECT_EQ(rebuilt, apart == 3);
        // A rebuilt index is not taken for stale at the next open.
        EXPECT_FALSE(index_is_stale(ref("V7SETUP.DBF"), ref("V7SETUP.MDX")));
    }
}

// A stale index that cannot be built anew (no room for it) is used by no
// mode: one box says what was being done, that the files are left as they
// are and that the mode is not entered; the index keeps its time, so that
// the next open with room builds it.
TEST_F(TablesTest, AStaleIndexThatCannotBeRebuiltKeepsTheModeClosed) {
    open_group_with_types({"KEEP"});
    ASSERT_EQ(close_setup_tables(), 0);
    const std::int64_t t0 = 1'700'000'000;
    // 10 seconds is well past the 3 at which an index counts as stale.
    ASSERT_TRUE(sys::set_file_mtime(ref("V7SETUP.DBF"), t0 + 10));
    ASSERT_TRUE(sys::set_file_mtime(ref("V7SETUP.MDX"), t0));
    const auto index = sys::read_all(ref("V7SETUP.MDX"));
    {
        BoxScript boxes;
        // Stands in for a full disk: writing the index fails with "File too large". The limit ends
        // with the block, so the open further down has room again.
        sys::testing::FileSizeLimit full(10);
        EXPECT_EQ(open_setup_tables(), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
        EXPECT_EQ(boxes.shown()[0].text,
                  "C:\\V7\\REF\\V7SETUP.MDX could not be built anew (it is older than its "
                  "table):\nFile too large\nThe table and its index are left as they are.\nThe "
                  "Setup mode needs it: it is not entered, and the program goes on.");
    }
    EXPECT_EQ(sys::read_all(ref("V7SETUP.MDX")), index);
    // With a newer time on the old content the index would no longer look stale, and the next open
    // would use it without building it.
    EXPECT_EQ(sys::file_mtime(ref("V7SETUP.MDX")), t0);
    BoxScript boxes;
    ASSERT_EQ(open_setup_tables(), 0);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(index_is_stale(ref("V7SETUP.DBF"), ref("V7SETUP.MDX")));
    // The record stored before the failure is reached through the index built by the second open.
    EXPECT_EQ(read_setup_of_type("KEEP        ", 0, 0), 0);
}

TEST_F(TablesTest, EmptyFolderAsksForTheTablesWithQuestions) {
    BoxScript boxes;
    boxes.answer(BoxAnswer::No);   // SETUP
    boxes.answer(BoxAnswer::Yes);  // PH_SETUP
    // Declining the setup table is enough to keep the mode closed, even though the phase tables
    // were accepted and made.
    EXPECT_EQ(open_setup_tables(), 1);
    // Two questions for six tables: the other four are created without one of their own, and no
    // fatal box follows the No.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].caption, "CREATE DATABASE FILE");
    EXPECT_EQ(boxes.shown()[0].text,
              "\n\nDo you want to create SETUP data files in subdir: C:\\V7\\REF\\");
    EXPECT_EQ(boxes.shown()[1].text,
              "\n\nDo you want to create PH_SETUP data files in subdir: C:\\V7\\REF\\");
    EXPECT_EQ(BoxScript::fatal_exit_code(), -1);
    EXPECT_EQ(g_typedb.setup_create_answer, 0);  // set back after the failed open
    EXPECT_FALSE(sys::file_exists(ref("V7SETUP.DBF")));
    // The No covers V7SETUP alone; the remaining tables are created all the same.
    for (const char* name :
         {"V7CURVE.DBF", "V7F_AVE.DBF", "V7S_AVE.DBF", "PH_SETUP.DBF", "PH_CURVE.DBF"}) {
        EXPECT_TRUE(sys::file_exists(ref(name))) << name;
    }
    // The LOG folder gets all six, V7SETUP included, because the answer concerned the reference
    // folder.
    for (const char* name : {"V7SETUP.DBF", "V7CURVE.DBF", "V7F_AVE.DBF", "V7S_AVE.DBF",
                             "PH_SETUP.DBF", "PH_CURVE.DBF"}) {
        EXPECT_TRUE(sys::file_exists(std::string("C:\\HOME\\LOG\\") + name)) << name;
    }
}

// An empty V7SETUP.DBF, as an interrupted create left it, is asked for and
// made as a missing one; any other table that does not open is left alone.
TEST_F(TablesTest, TableLeftEmptyByAnInterruptedCreateIsMadeAnew) {
    ASSERT_TRUE(sys::write_all(ref("V7SETUP.DBF"), ""));
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    prepare_setup_table();
    close_ref_tables();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "CREATE DATABASE FILE");
    // value_or(0) makes a missing file fail here in the same way as one that is still empty.
    EXPECT_GT(sys::file_size(ref("V7SETUP.DBF")).value_or(0), 0u);
    EXPECT_TRUE(sys::file_exists(ref("V7SETUP.MDX")));

    ASSERT_TRUE(sys::write_all(ref("V7SETUP.DBF"), "not a table"));
    // No answer is queued: for a file with content the box is a report and not the question to
    // create it.
    BoxScript again;
    prepare_setup_table();
    close_ref_tables();
    ASSERT_EQ(again.shown().size(), 1u);
    EXPECT_NE(again.shown()[0].text.find("exists but can not be opened"), std::string::npos);
    EXPECT_EQ(sys::read_all(ref("V7SETUP.DBF")), "not a table");
}

// A change of one type's record that the disk refused stays pending, and
// stops the next seek: the write of another type's record then fails and
// leaves the record buffer alone, so that the pending change, written once
// there is room, is still the first type's and nothing else.
TEST_F(TablesTest, AWriteAfterARefusedChangeTouchesNoRecord) {
    open_group_with_types({"FIRST", "SECOND"});
    dbase::Table* t = g_typedb.tables.setup.table;
    ASSERT_TRUE(t);
    // The count is the check against a stray append: it must be the same after the refused write
    // and after the flush.
    const long records = t->record_count();
    // Makes the function that fills the record. It sets POINT and no other field, so a wrongly
    // written record shows by its POINT.
    auto point = [](long value) {
        return [value](RecordOut& record) { record.set_number("POINT", value); };
    };
    // Written to the record buffer while there is room, but not flushed, so this change is still
    // pending when the limit starts.
    ASSERT_TRUE(write_keyed_record(t, padded_type_name("FIRST"), point(77), nullptr));
    {
        dbase::HeldReports held;
        sys::testing::FileSizeLimit full(10);
        // Looking for SECOND would have to store FIRST's pending change first. That fails, so the
        // seek does not move, and 88 must not get into the buffer, which still belongs to FIRST.
        EXPECT_FALSE(write_keyed_record(t, padded_type_name("SECOND"), point(88), nullptr));
        EXPECT_EQ(t->record_count(), records);
    }
    // The limit is gone, so the pending change can be stored now.
    ASSERT_EQ(t->flush(), dbase::Code::ok);
    EXPECT_EQ(t->record_count(), records);
    ASSERT_EQ(t->seek(padded_type_name("FIRST")), dbase::Code::found);
    EXPECT_EQ(t->field("POINT")->to_long(), 77);
    ASSERT_EQ(t->seek(padded_type_name("SECOND")), dbase::Code::found);
    // 50 is the value open_group_with_types stored; the refused 88 has reached neither record.
    EXPECT_EQ(t->field("POINT")->to_long(), 50);
}

TEST_F(TablesTest, GroupCloseWritesTheDefaultTypes) {
    open_group_with_types({"TWO WORDS", "THIRD"});
    // open_group_with_types leaves the last type it stored in system 0, so the names are set
    // afterwards. System 1 stays without a type.
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "TWO WORDS   ");
    copy_text(g_typedb.loaded.type_name[2], NAME_SIZE, "THIRD       ");
    EXPECT_EQ(close_setup_tables(), 0);
    // One line per system in the order of the systems, the name padded to 12 characters; a system
    // without a type has an empty line that keeps its place.
    EXPECT_EQ(sys::read_all("C:\\HOME\\Z950-DEF.CFG"), "TWO WORDS   \r\n\r\nTHIRD       \r\n");
    ASSERT_EQ(open_setup_tables(), 0);  // reads them back
    // The blanks of the padding are dropped on reading, but the one inside "TWO WORDS" stays.
    EXPECT_STREQ(g_typedb.default_type_name[0], "TWO WORDS");
    EXPECT_STREQ(g_typedb.default_type_name[1], "");
    EXPECT_STREQ(g_typedb.default_type_name[2], "THIRD");
}

// The default types are written whole beside the file and renamed into
// place: a disk too full for them leaves the file as it was, and the fatal
// box names the file and why.
TEST_F(TablesTest, DefaultTypesThatCannotBeWrittenLeaveTheOldFile) {
    const std::string old = "FIRST       \r\nSECOND      \r\nTHIRD       \r\n";
    // Written before the group opens, as the file an earlier run would have left.
    ASSERT_TRUE(sys::write_all("C:\\HOME\\Z950-DEF.CFG", old));
    open_group_with_types({"NEW"});
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "NEW         ");
    BoxScript boxes;
    boxes.answer(BoxAnswer::Cancel);
    {
        // Placed after the tables are stored, so that the default types are what meets the full
        // disk.
        sys::testing::FileSizeLimit full(10);
        write_default_types();
    }
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::FatalError);
    EXPECT_EQ(boxes.shown()[0].text,
              "-div2 6, ERROR: write def-config-file ??\nC:\\HOME\\Z950-DEF.CFG\nFile too large");
    EXPECT_EQ(sys::read_all("C:\\HOME\\Z950-DEF.CFG"), old);
    // The unfinished copy beside the file must be removed as well.
    EXPECT_FALSE(sys::file_exists("C:\\HOME\\Z950-DEF.CFG~"));
    ASSERT_EQ(close_setup_tables(), 0);
    // The same change succeeds once there is room. NEW takes the line of system 0; the other two
    // systems have no type loaded, so their old lines stay.
    EXPECT_EQ(sys::read_all("C:\\HOME\\Z950-DEF.CFG"),
              "NEW         \r\nSECOND      \r\nTHIRD       \r\n");
}

// A mode that ends holding a type stored nowhere (a new type whose save was
// refused, or never made) leaves the file as it was, byte for byte; so does
// a mode that changed no system's type, however its names are padded.
TEST_F(TablesTest, DefaultTypesNameOnlyStoredTypesAndAreWrittenOnlyWhenTheyChange) {
    struct Case {
        const char* what;
        std::string before;
        // The type held by each system when the mode ends; an empty name is a system with nothing
        // loaded.
        const char* held[3];
        std::string after;  // empty: as before
    } cases[] = {
        {"a new type stored nowhere",
         "STORED      \r\nSECOND      \r\n\r\n",
         {"ZNEW        ", "", ""},
         ""},
        {"nothing loaded, names of other padding",
         "STORED\r\nSECOND\nTHIRD   \r\n",
         {"", "", ""},
         ""},
        {"the same type again, padded otherwise",
         "STORED\r\n\r\n\r\n",
         {"STORED      ", "", ""},
         ""},
        {"a stored type chosen",
         "SECOND\r\n\r\nTHIRD\r\n",
         {"STORED      ", "", ""},
         "STORED      \r\n\r\nTHIRD       \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sys::write_all("C:\\HOME\\Z950-DEF.CFG", c.before));
        {
            BoxScript boxes;
            // Needed in the first pass, where the folder has no tables yet; later passes find them
            // and ask nothing.
            boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::Yes);
            ASSERT_EQ(open_setup_tables(), 0);
        }
        // The type is stored once and kept through the cases, since the tables stay while the file
        // is replaced. ZNEW is never stored, so its name must not get into the file.
        if (!seek_type(g_typedb.tables.setup.table, "STORED      ")) {
            set_setup_defaults();
            // The record takes its name from the loaded type.
            copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "STORED      ");
            ASSERT_EQ(write_setup_record("STORED      "), 0);
            ASSERT_TRUE(seek_type(g_typedb.tables.setup.table, "STORED      "));
        }
        // Comes after the storing above, which needs the name STORED in system 0.
        for (int s = 0; s < 3; ++s) copy_text(g_typedb.loaded.type_name[s], NAME_SIZE, c.held[s]);
        BoxScript boxes;
        ASSERT_EQ(close_setup_tables(), 0);
        EXPECT_TRUE(boxes.shown().empty());
        // A rewrite pads the names, so comparing the bytes also shows that the file was not
        // written again with the same meaning, as it would be for "STORED" without blanks.
        EXPECT_EQ(sys::read_all("C:\\HOME\\Z950-DEF.CFG"), c.after.empty() ? c.before : c.after);
    }
}

// A default-types file another program holds is named, as a unit's file
// is, and keeps its bytes; the mode ends all the same.
TEST_F(TablesTest, ADefaultTypesFileAnotherProgramHoldsIsNamedAndKept) {
    const std::string old = "FIRST       \r\n\r\n\r\n";
    ASSERT_TRUE(sys::write_all("C:\\HOME\\Z950-DEF.CFG", old));
    // Leaves NEW loaded in system 0. It differs from FIRST and is stored, so the close below has a
    // reason to write the file.
    open_group_with_types({"NEW"});
    const int other =
        ::open(sys::to_native("C:\\HOME\\Z950-DEF.CFG").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // Locked after the mode has opened, so the lock meets the write at the close and not the
    // reading at the start.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    BoxScript boxes;
    // The close still succeeds: the tables are closed properly and the file left unwritten is a
    // warning, not a failed mode.
    EXPECT_EQ(close_setup_tables(), 0);
    ::close(other);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Warning);
    EXPECT_EQ(boxes.shown()[0].text,
              "Z950-DEF.CFG is held by another program, so the program did not write it: what "
              "this write would change in it is not kept.\nC:\\HOME\\Z950-DEF.CFG\nResource "
              "temporarily unavailable");
    EXPECT_EQ(sys::read_all("C:\\HOME\\Z950-DEF.CFG"), old);
}

// What storage damage leaves of the file is named when a mode reads it, a
// copy kept, and only the lines that are whole text preselect their types.
TEST_F(TablesTest, AnEmptyOrDamagedDefaultTypesFileIsNamed) {
    struct Case {
        const char* what;
        // The case with zeros gives its length, 20, because a string made from a plain literal
        // would end at the first zero: 7 bytes for FIRST and its line end, 4 zeros, 2 for their
        // line end and 7 for THIRD.
        std::string bytes;
        const char* names[3];
        // The text of the one box expected; empty when the file is whole and nothing is to be
        // said.
        std::string shown;
    } cases[] = {
        {"empty",
         "",
         {"", "", ""},
         "ERROR: Z950-DEF.CFG is damaged:\n  the file is empty\nNo type is preselected where it "
         "names none; the file is written anew when the mode ends."},
        {"zeros in its second line",
         std::string("FIRST\r\n\0\0\0\0\r\nTHIRD\r\n", 20),
         {"FIRST", "", "THIRD"},
         "ERROR: Z950-DEF.CFG is damaged:\n  line 2 holds bytes that are no text (it is not "
         "read)\nThe damaged file is kept as Z950-DEF.CFG.bad.\nNo type is preselected where it "
         "names none; the file is written anew when the mode ends."},
        {"whole", "FIRST\r\n\r\nTHIRD\r\n", {"FIRST", "", "THIRD"}, ""},
    };
    // The tables are made before the loop, so that no question about creating them mixes with the
    // boxes counted in the cases.
    open_new_setup_group();
    ASSERT_EQ(close_setup_tables(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sys::write_all("C:\\HOME\\Z950-DEF.CFG", c.bytes));
        // Removes the copy an earlier case left, which would otherwise pass for one made by this
        // case. Its result is not tested, as there may be none.
        sys::remove_file("C:\\HOME\\Z950-DEF.CFG.bad");
        BoxScript boxes;
        ASSERT_EQ(open_setup_tables(), 0);
        ASSERT_EQ(boxes.shown().size(), c.shown.empty() ? 0u : 1u);
        if (!c.shown.empty()) {
            EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
            EXPECT_EQ(boxes.shown()[0].text, c.shown);
        }
        for (int s = 0; s < 3; ++s) EXPECT_STREQ(g_typedb.default_type_name[s], c.names[s]) << s;
        // A copy is expected just when the message names one. For the empty file there is nothing
        // to keep, so reading the copy must give no value.
        EXPECT_EQ(
            sys::read_all("C:\\HOME\\Z950-DEF.CFG.bad"),
            c.shown.find(".bad") != std::string::npos ? std::optional(c.bytes) : std::nullopt);
        ASSERT_EQ(close_setup_tables(), 0);
    }
}

// A results table the Run mode cannot use was said by its own step: the
// Run group opens nothing more and ends nothing; Setup goes on without it.
TEST_F(TablesTest, ARefusedResultsTableKeepsTheRunModeClosedWithoutAFatalEnd) {
    // Static because the link stores its address, which has to stay valid for later calls.
    static const bool refused = true;
    g_typedb_links.stat_table_refused = &refused;
    static int opened = 0;
    // A static is initialized once per process; this sets the count back when the test runs again.
    opened = 0;
    // Counts the calls and would also make the open fail, so a group that reached this step could
    // not go unnoticed.
    g_typedb_links.open_stat_table = [] {
        ++opened;
        return std::int16_t{1};
    };
    // The Setup group opens although the results table is already refused: the refusal holds for
    // Run alone.
    open_new_setup_group();
    ASSERT_EQ(close_setup_tables(), 0);
    BoxScript boxes;
    EXPECT_EQ(open_run_tables(), 1);
    // The step that refused the table has said so itself; a box here would tell the operator the
    // same thing twice.
    EXPECT_TRUE(boxes.shown().empty());
    // The refusal is looked at before the open step, so that step is not called at all.
    EXPECT_EQ(opened, 0);
    // The reference tables must not stay open behind a mode that was not entered; the Setup group
    // opens them again below.
    EXPECT_EQ(g_typedb.tables.setup.table, nullptr);
    ASSERT_EQ(open_setup_tables(), 0);
    ASSERT_EQ(close_setup_tables(), 0);
}

}  // namespace
