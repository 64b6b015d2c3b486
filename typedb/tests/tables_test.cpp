#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/sys/paths.h"
#include "sample_records.h"
#include "table_fixture.h"
#include "typedb/curve_buffers.h"
#include "typedb/curve_table.h"
#include "typedb/curve_text.h"
#include "typedb/defaults.h"
#include "typedb/fave_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_record.h"
#include "typedb/setup_table.h"

namespace {

namespace fs = std::filesystem;

std::string raw_text(dbase::Table* t, const char* field) { return t->field(field)->text(); }

TEST_F(TablesTest, TypeWrittenAndReadBackFieldForField) {
    open_new_setup_group();
    RecordMap sample = full_setup_record();
    decode_setup_record(sample, 0, 0, {50000, true, true});
    g_typedb_links.max_frequency = [] { return 50000; };
    g_pc_sound_monitor_on = 1;
    g_hw_config[17] = 3;
    ASSERT_EQ(write_setup_record(g_type_name[0]), 0);

    // The stored record holds the sample's every field.
    ASSERT_TRUE(seek_type(g_setup_table, "ROUNDTRIP"));
    TableRecord stored(g_setup_table);
    for (const FieldDef& f : setup_fields()) {
        if (std::string_view(f.name) == "CUR_GAIN") continue;
        if (f.type == 'C') EXPECT_EQ(stored.text(f.name), sample.text(f.name)) << f.name;
        else EXPECT_EQ(stored.number(f.name), sample.number(f.name)) << f.name;
    }

    // Read into another system and step, then written again: the same record.
    int selects = 0;
    static int* counter = &selects;
    g_typedb_links.set_system_select_outputs = [] { ++*counter; };
    ASSERT_EQ(read_setup_of_type("ROUNDTRIP   ", 2, 3), 0);
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(g_setup.POINT[2], 321);
    EXPECT_EQ(g_setup.SEN_FREQ[3][2], 1250);
    EXPECT_STREQ(g_setup.DAT_PATH[2], "D:\\DATA\\LINE 1\\");
    EXPECT_EQ(read_setup_of_type("NOSUCHTYPE  ", 0, 0), 7);
}

TEST_F(TablesTest, SecondWriteOverwritesTheRecord) {
    open_new_setup_group();
    set_setup_defaults();
    copy_text(g_type_name[0], NAME_SIZE, "FIRST       ");
    ASSERT_EQ(write_setup_record(g_type_name[0]), 0);
    EXPECT_EQ(g_setup_table->record_count(), 1);
    g_setup.POINT[0] = 250;
    ASSERT_EQ(write_setup_record(g_type_name[0]), 0);
    EXPECT_EQ(g_setup_table->record_count(), 1);
    copy_text(g_type_name[0], NAME_SIZE, "SECOND      ");
    ASSERT_EQ(write_setup_record(g_type_name[0]), 0);
    EXPECT_EQ(g_setup_table->record_count(), 2);
    ASSERT_EQ(read_setup_of_type("FIRST       ", 1, 0), 0);
    EXPECT_EQ(g_setup.POINT[1], 250);
}

TEST_F(TablesTest, CurveRecordsAreByteExact) {
    open_new_setup_group();
    set_setup_defaults();
    copy_text(g_type_name[0], NAME_SIZE, "CURVES      ");
    for (int i = 0; i < 500; ++i) {
        upper_limit_x[i] = static_cast<std::int16_t>(i * 8);  // channel A
        lower_limit_x[i] = static_cast<std::int16_t>(i);
    }
    upper_limit_x[0] = 7;
    upper_limit_x[499] = 4095;
    ASSERT_EQ(write_limit_curves(g_type_name[0]), 0);

    ASSERT_TRUE(seek_key(g_curve_table, "uaCURVES      "));
    std::string data1 = raw_text(g_curve_table, "DATA1");
    EXPECT_EQ(data1.substr(0, 12), "7   8   16  ");
    EXPECT_EQ(raw_text(g_curve_table, "DATA10").substr(196, 4), "4095");
    EXPECT_EQ(raw_text(g_curve_table, "LIN_LOG"), " ");
    EXPECT_EQ(raw_text(g_curve_table, "MAX"), "    ");
    ASSERT_TRUE(seek_key(g_curve_table, "2uCURVES      "));
    EXPECT_EQ(raw_text(g_curve_table, "LIN_LOG"), "0");

    // A 120-point curve fills DATA1, DATA2 and 80 characters of DATA3.
    g_setup.POINT[0] = 120;
    copy_text(g_type_name[0], NAME_SIZE, "SHORT       ");
    data_base_curve(g_type_name[0], 0, 4, 1);
    ASSERT_TRUE(seek_key(g_curve_table, "uaSHORT       "));
    EXPECT_EQ(raw_text(g_curve_table, "DATA3").substr(76, 4), "952 ");
    EXPECT_EQ(raw_text(g_curve_table, "DATA3").substr(80), std::string(120, ' '));
    EXPECT_EQ(raw_text(g_curve_table, "DATA4"), std::string(200, ' '));

    // Read back into system 1.
    g_setup.POINT[1] = 500;
    ASSERT_EQ(read_curves_of_type("CURVES      ", 1, 0, 0), 0);
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(upper_limit_x[2000 + i], upper_limit_x[i]) << i;
        ASSERT_EQ(lower_limit_x[2000 + i], lower_limit_x[i]) << i;
    }
}

TEST_F(TablesTest, MissingChannelLimitStopsTheCurveRead) {
    open_new_setup_group();
    set_setup_defaults();
    copy_text(g_type_name[0], NAME_SIZE, "PARTIAL     ");
    ASSERT_EQ(write_limit_curves(g_type_name[0]), 0);
    EXPECT_EQ(is_limit_curve_missing("PARTIAL     "), 0);
    EXPECT_EQ(delete_curve_record("PARTIAL     ", 6), 0);  // ub
    EXPECT_EQ(is_limit_curve_missing("PARTIAL     "), 1);
    EXPECT_NE(delete_curve_record("PARTIAL     ", 6), 0);

    int ranges = 0;
    static int* counter = &ranges;
    g_typedb_links.auto_range_channels = [](int, int) { ++*counter; };
    upper_limit_x[limit_band2_offset(0)] = 123;
    EXPECT_EQ(read_curves_of_type("PARTIAL     ", 0, 0, 0), 1);
    EXPECT_EQ(upper_limit_x[limit_band2_offset(0)], 123);  // bands not reached
    EXPECT_EQ(ranges, 0);
}

TEST_F(TablesTest, DeleteTypeSetupRemovesItsRecords) {
    open_new_setup_group();
    set_setup_defaults();
    copy_text(g_type_name[0], NAME_SIZE, "GONE        ");
    write_setup_record(g_type_name[0]);
    write_limit_curves(g_type_name[0]);
    write_fave_record(g_type_name[0]);
    write_s_ave_record(g_type_name[0]);
    copy_text(g_type_name[0], NAME_SIZE, "KEPT        ");
    write_setup_record(g_type_name[0]);
    delete_curve_record("GONE        ", 11);  // only some limit curves

    EXPECT_EQ(delete_type_setup("NOSUCH      "), 1);
    EXPECT_EQ(delete_type_setup("GONE        "), 0);
    EXPECT_EQ(read_setup_of_type("GONE        ", 0, 0), 7);
    EXPECT_EQ(read_setup_of_type("KEPT        ", 0, 0), 0);
    EXPECT_EQ(is_limit_curve_missing("GONE        "), 1);
    EXPECT_FALSE(seek_key(g_curve_table, "uaGONE        "));
    EXPECT_TRUE(seek_key(g_curve_table, "2uGONE        "));  // bands stay
    EXPECT_EQ(read_fave_record("GONE        ", 0, 0), 7);
    EXPECT_EQ(read_s_ave_record("GONE        ", 0, 0), 7);
    const std::int16_t missing = delete_fave_record("GONE        ");
    EXPECT_TRUE(missing == 2 || missing == 3);
}

TEST_F(TablesTest, PhaseFamilyRecordsThroughTheEngine) {
    open_new_setup_group();
    set_setup_defaults();
    g_phase_delay_base = 40;
    copy_text(g_type_name[0], NAME_SIZE, "PHASE       ");
    g_setup.PH_P_DELAY[0][0] = 100;
    g_setup.QR_HIGH[0][0] = 1.25;
    g_setup.T_DET[0][0] = 1;
    for (int i = 0; i < 500; ++i) lower_limit_x[LIMIT_BL + i] = static_cast<std::int16_t>(4095 - i);
    ASSERT_EQ(write_ph_setup_record(g_type_name[0]), 0);
    ASSERT_EQ(write_ph_curves(g_type_name[0]), 0);

    g_setup.POINT[2] = 500;
    ASSERT_EQ(read_ph_setup_record("PHASE       ", 2, 1), 0);
    EXPECT_EQ(g_setup.PH_P_DELAY[1][2], 100);
    EXPECT_DOUBLE_EQ(g_setup.QR_HIGH[1][2], 1.2);
    EXPECT_EQ(g_setup.spl_scale[2][6], 1);
    ASSERT_EQ(read_ph_curves("PHASE       ", 2), 0);
    EXPECT_EQ(lower_limit_x[LIMIT_BL + 1000 + 499], 4095 - 499);

    EXPECT_EQ(read_ph_setup_record("NONE        ", 0, 0), 7);
    EXPECT_EQ(g_setup.PH_P_DELAY[0][0], 60);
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
    EXPECT_EQ(prepare_setup_table(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("V7SETUP.DBF"), std::string::npos);
    EXPECT_EQ(sys::read_all(ref("V7SETUP.DBF")), "not a table at all");
}

TEST_F(TablesTest, GroupThatCannotOpenATableEndsFatally) {
    ASSERT_TRUE(sys::write_all(ref("V7SETUP.DBF"), "not a table at all"));
    struct Group {
        std::int16_t (*open)();
        const char* fatal;
    };
    bool first = true;
    for (Group g : {Group{open_setup_tables, "-mfil 4, ERROR in open *.DBF files !!!"},
                    Group{open_run_tables, "-mfil 2, ERROR in open *.DBF files !!!"},
                    Group{open_util_tables, "-mfil 6, ERROR in open *.DBF files !!!"}}) {
        SCOPED_TRACE(g.fatal);
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);                  // the damaged table is reported
        if (first) boxes.answer(BoxAnswer::Yes);      // PH_SETUP is created
        boxes.answer(BoxAnswer::Cancel);              // the fatal box closed without OK
        first = false;
        EXPECT_EQ(g.open(), 1);
        EXPECT_TRUE(boxes.done());
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_EQ(boxes.shown().back().kind, BoxKind::FatalError);
        EXPECT_EQ(boxes.shown().back().text, g.fatal);
        EXPECT_EQ(BoxScript::fatal_exit_code(), -1);
        EXPECT_EQ(sys::read_all(ref("V7SETUP.DBF")), "not a table at all");
    }
}

TEST_F(TablesTest, MissingIndexIsRebuiltWithoutAQuestion) {
    open_new_setup_group();
    set_setup_defaults();
    copy_text(g_type_name[0], NAME_SIZE, "KEEP        ");
    write_setup_record(g_type_name[0]);
    close_ref_tables();
    ASSERT_EQ(sys::remove_file(ref("V7SETUP.MDX")), 0);

    BoxScript boxes;
    EXPECT_EQ(prepare_setup_table(), 0);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(sys::file_exists(ref("V7SETUP.MDX")));
    ASSERT_EQ(open_setup_table(), 0);
    EXPECT_EQ(read_setup_of_type("KEEP        ", 0, 0), 0);
}

TEST_F(TablesTest, IndexRebuiltWhenTableAndIndexWereWrittenApart) {
    open_new_setup_group();
    close_ref_tables();
    const fs::path dbf = sys::to_native(ref("V7SETUP.DBF"));
    const fs::path mdx = sys::to_native(ref("V7SETUP.MDX"));
    for (int apart : {2, 3}) {
        SCOPED_TRACE(apart);
        const auto t0 = fs::file_time_type::clock::now() - std::chrono::hours(1);
        fs::last_write_time(dbf, t0 + std::chrono::seconds(apart));
        fs::last_write_time(mdx, t0);
        prepare_setup_table();
        const bool rebuilt = fs::last_write_time(mdx) > t0 + std::chrono::minutes(30);
        EXPECT_EQ(rebuilt, apart == 3);
    }
}

TEST_F(TablesTest, EmptyFolderAsksForTheTablesWithQuestions) {
    BoxScript boxes;
    boxes.answer(BoxAnswer::No);  // SETUP
    boxes.answer(BoxAnswer::Yes); // PH_SETUP
    EXPECT_EQ(open_setup_tables(), 1);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].caption, "CREATE DATABASE FILE");
    EXPECT_EQ(boxes.shown()[0].text, "\n\nDo you want to create SETUP data files in subdir: C:\\V7\\REF\\");
    EXPECT_EQ(boxes.shown()[1].text, "\n\nDo you want to create PH_SETUP data files in subdir: C:\\V7\\REF\\");
    EXPECT_EQ(BoxScript::fatal_exit_code(), -1);
    EXPECT_EQ(g_setup_create_answer, 0);  // set back after the failed open
    EXPECT_FALSE(sys::file_exists(ref("V7SETUP.DBF")));
    for (const char* name : {"V7CURVE.DBF", "V7F_AVE.DBF", "V7S_AVE.DBF", "PH_SETUP.DBF", "PH_CURVE.DBF"}) {
        EXPECT_TRUE(sys::file_exists(ref(name))) << name;
    }
    for (const char* name : {"V7SETUP.DBF", "V7CURVE.DBF", "V7F_AVE.DBF", "V7S_AVE.DBF", "PH_SETUP.DBF",
                             "PH_CURVE.DBF"}) {
        EXPECT_TRUE(sys::file_exists(std::string("C:\\HOME\\LOG\\") + name)) << name;
    }
}

TEST_F(TablesTest, GroupCloseWritesTheDefaultTypes) {
    open_new_setup_group();
    copy_text(g_type_name[0], NAME_SIZE, "TWO WORDS   ");
    copy_text(g_type_name[2], NAME_SIZE, "THIRD       ");
    EXPECT_EQ(close_setup_tables(), 0);
    EXPECT_EQ(sys::read_all("C:\\HOME\\Z950-DEF.CFG"), "TWO WORDS   \r\n\r\nTHIRD       \r\n");
    ASSERT_EQ(open_setup_tables(), 0);  // reads them back
    EXPECT_STREQ(g_default_type_name[0], "TWO WORDS");
    EXPECT_STREQ(g_default_type_name[1], "");
    EXPECT_STREQ(g_default_type_name[2], "THIRD");
}

}  // namespace
