// AI_SETUP and AI_CURVE through the table engine: round trips, the writers'
// subsets, deletes, the layout upgrade, the LOG copies and the change-log
// lines, and a crash at any write of an approved unit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "adaptive_fixture.h"
#include "app/app_state.h"
#include "app/change_log_file.h"
#include "changelog/backup.h"
#include "platform/dbase/counts.h"
#include "platform/dbase/file_io.h"
#include "platform/sys/testing/file_size_limit.h"
#include "typedb/curve_text.h"
#include "typedb/table_steps.h"

namespace {

// Stores the adaptive setup and average curves of a type in the tables, reads them back, and
// checks what each writer, reader, delete, backup and failed write leaves behind. Every test
// starts with a new group open and a 73-point type in system 0; most then fill that system with
// distinct values and write it. Reading goes into another system, or over memory filled with a
// marker, so that a match proves the value came from the table. Later tests stop or limit the
// writes themselves and compare memory and tables with the state before the unit.
class Tables : public AdaptiveTest {
  protected:
    void SetUp() override {
        AdaptiveTest::SetUp();
        open_new_group();
        set_type(0, "ALPHA", 73);
    }
    // Every adaptive member and average of system 0 with values of its own.
    static void fill_system0() {
        // The values differ by kind and point, so a record read into the wrong place shows. Counts
        // are 100 + k and 200 + k, and the odd kinds have their limits on. The remainder by 4096
        // keeps a point within the four characters it is stored in: kind 8's point 499 is 4499 %
        // 4096 = 403.
        g_typedb.loaded.setup.AI_ON[0] = 1;
        for (int k = 0; k < AI_KINDS; ++k) {
            g_typedb.loaded.setup.ai_count_x[0][k] = 100 + k;
            g_typedb.loaded.setup.ai_count_r[0][k] = 200 + k;
            g_typedb.loaded.setup.ai_kind_available[0][k] = 1;
            g_typedb.loaded.setup.ai_limits_on[0][k] = k % 2;
            for (int i = 0; i < AI_POINTS; ++i) {
                ref_avg(0, k)[i] = static_cast<std::int16_t>((k * 500 + i) % 4096);
                run_avg(0, k)[i] = static_cast<std::int16_t>((k * 7 + i * 3) % 4096);
            }
        }
        // The formula gives 0 for this point; 7 gives the round trip a one-digit value whose
        // padding can be checked.
        ref_avg(0, 0)[0] = 7;
    }
    // Finds a curve record by its key, a two-character tag followed by the padded type name. An
    // "a" tag holds a reference average and an "r" tag a running one. A missing record or field
    // comes back as a marker text, so the comparison fails with a readable message.
    static std::string curve_field(const char* tag, const char* field) {
        dbase::Table* t = g_adaptive.ai_curve_table;
        if (!seek_key(t, std::string(tag) + padded_type_name("ALPHA"))) return "<none>";
        return TableRecord(t).text(field).value_or("<no field>");
    }
};

TEST_F(Tables, TypeRoundTripsThroughBothTables) {
    fill_system0();
    ASSERT_EQ(write_ai_run_flags(g_typedb.loaded, "ALPHA"), 0);
    ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, "ALPHA"), 0);
    ASSERT_EQ(write_ai_curves(g_typedb.loaded, "ALPHA"), 0);
    // A value of 7 stands as "7   "; 73 points fill DATA1 and 23 of DATA2.
    EXPECT_EQ(curve_field("a0", "DATA1").substr(0, 4), "7   ");
    const std::string data2 = curve_field("a0", "DATA2");
    // Point index 72 holds 72, two digits in a cell of four. The 23 cells end at index 91 and the
    // last two characters are blank, so the last digit stands at 23 * 4 - 1 - 2 = 89.
    EXPECT_EQ(data2.find_last_not_of(' '),
              23u * 4 - 1 - (4 - std::to_string(ref_avg(0, 0)[72]).size()));
    EXPECT_EQ(curve_field("a0", "DATA3"), std::string(200, ' '));

    // Copies of one reference and one running average are kept, since the globals are reset before
    // the comparison.
    std::vector<std::int16_t> ref(ref_avg(0, 4), ref_avg(0, 4) + 73);
    std::vector<std::int16_t> run(run_avg(0, 8), run_avg(0, 8) + 73);
    set_setup_start_values();
    // Marks the reference averages of system 1 with -1, which fill_system0 never produces, so a
    // point the read leaves alone can be told from one it fills.
    std::fill(g_typedb.loaded.curves.ai_ave_U_data[1],
              g_typedb.loaded.curves.ai_ave_U_data[1] + 4500, std::int16_t{-1});
    // The curve read takes its number of points from POINT of the target system, so it is set by
    // hand here; the adaptive records are read without the type's own setup.
    g_typedb.loaded.setup.POINT[1] = 73;
    ASSERT_EQ(read_ai_setup_record(g_typedb.loaded, "ALPHA", 1), 0);
    ASSERT_EQ(read_ai_curves(g_typedb.loaded, "ALPHA", 1), 0);
    EXPECT_EQ(g_typedb.loaded.setup.AI_ON[1], 1);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_x[1][8], 108);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[1][3], 203);
    EXPECT_EQ(g_typedb.loaded.setup.ai_limits_on[1][3], 1);
    EXPECT_EQ(g_typedb.loaded.setup.ai_limits_on[1][4], 0);
    EXPECT_TRUE(std::equal(ref.begin(), ref.end(), ref_avg(1, 4)));
    EXPECT_TRUE(std::equal(run.begin(), run.end(), run_avg(1, 8)));
    EXPECT_EQ(ref_avg(1, 4)[73], -1) << "only POINT points";
}

TEST_F(Tables, ReadingClearsAndCleansAndAKindWithoutItsCurveIsOff) {
    fill_system0();
    ASSERT_EQ(write_ai_run_flags(g_typedb.loaded, "ALPHA"), 0);
    ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, "ALPHA"), 0);
    ASSERT_EQ(write_ai_curves(g_typedb.loaded, "ALPHA"), 0);
    // A stored AI_ON of 5 reads as 0, an AI_NR3 of -2 as 0.
    ASSERT_TRUE(seek_type(g_adaptive.ai_setup_table, "ALPHA"));
    // The bad values go straight into the record, since fill_system0 and the writers would store
    // an AI_ON of 1 and a count of 203.
    TableRecord(g_adaptive.ai_setup_table).set_number("AI_ON", 5);
    TableRecord(g_adaptive.ai_setup_table).set_number("AI_NR3", -2);
    g_adaptive.ai_setup_table->flush();
    // Curve codes 0 to 8 name the reference averages by kind, and 10 to 18 the running ones. Code
    // 11 is thus the running average of kind 1, channel B, which the message below calls r1.
    ASSERT_EQ(delete_ai_curve("ALPHA", 11), 0);
    // Overwrites the reference averages of system 0, so the values found further down must come
    // from the table.
    std::fill(g_typedb.loaded.curves.ai_ave_U_data[0],
              g_typedb.loaded.curves.ai_ave_U_data[0] + 4500, std::int16_t{-5});
    EXPECT_EQ(read_ai_setup_record(g_typedb.loaded, "ALPHA", 0), 0);
    EXPECT_EQ(g_typedb.loaded.setup.AI_ON[0], 0);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[0][3], 0);
    // r1 is missing: channel B is off for the type, said once in the change
    // log; the kinds after it read their own records.
    g_typedb.loaded.setup.ai_limits_on[0][1] = g_typedb.loaded.setup.ai_kind_available[0][1] = 1;
    g_app.repairs_waiting.clear();
    // A result of 1 means that a kind was switched off, not that the read stopped: the kinds after
    // channel B are still filled and stay available.
    EXPECT_EQ(read_ai_curves(g_typedb.loaded, "ALPHA", 0), 1) << "r1 missing";
    EXPECT_EQ(g_typedb.loaded.setup.ai_limits_on[0][1], 0);
    EXPECT_EQ(g_typedb.loaded.setup.ai_kind_available[0][1], 0);
    for (int k : {2, 3, 8}) {
        EXPECT_EQ(ref_avg(0, k)[5], (k * 500 + 5) % 4096) << "kind " << k << " read";
        EXPECT_EQ(g_typedb.loaded.setup.ai_kind_available[0][k], 1);
    }
    ASSERT_EQ(g_app.repairs_waiting.size(), 1u);
    EXPECT_EQ(g_app.repairs_waiting[0].text,
              "Type ALPHA in " + ref("AI_CURVE.DBF") +
                  ": r1 is missing: the adaptive limits of ChB are off");

    // A type without a setup record answers 7, and AI_ON is cleared so that the switch of the type
    // loaded before does not carry over.
    g_typedb.loaded.setup.AI_ON[0] = 1;
    EXPECT_EQ(read_ai_setup_record(g_typedb.loaded, "OTHER", 0), 7);
    EXPECT_EQ(g_typedb.loaded.setup.AI_ON[0], 0);
}

// What a .tai edited by hand stores: a kind's limits on ("Run active: ON")
// while its reference average is off, so no writer keeps its records. The
// type's read turns that kind off, said once, and each kind after it reads
// its own records as it would without it.
TEST_F(Tables, AKindOnWithoutItsReferenceAverageIsOffAndTheKindsAfterItRead) {
    fill_system0();
    TypeSetup& t = g_typedb.loaded.setup;
    // Kind 1 is odd, so fill_system0 switched its limits on. Taking away its availability gives
    // the contradictory state, which the writers store as it is.
    t.ai_kind_available[0][1] = 0;
    ASSERT_EQ(t.ai_limits_on[0][1], 1);
    ASSERT_EQ(write_ai_run_flags(g_typedb.loaded, "ALPHA"), 0);
    ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, "ALPHA"), 0);
    ASSERT_EQ(write_ai_curves(g_typedb.loaded, "ALPHA"), 0);
    for (int k = 0; k < AI_KINDS; ++k) std::fill_n(ref_avg(0, k), AI_POINTS, std::int16_t{-5});
    ASSERT_EQ(read_ai_setup_record(g_typedb.loaded, "ALPHA", 0), 0);
    // The setup record by itself does not settle the contradiction: the flag is still 1 here and
    // is cleared when the curves are read.
    ASSERT_EQ(t.ai_limits_on[0][1], 1);
    g_app.repairs_waiting.clear();
    EXPECT_EQ(read_ai_curves(g_typedb.loaded, "ALPHA", 0), 1);
    EXPECT_EQ(t.ai_limits_on[0][1], 0);
    EXPECT_EQ(t.ai_kind_available[0][1], 0);
    for (int k = 0; k < AI_KINDS; ++k) {
        if (k == 1) continue;
        EXPECT_EQ(ref_avg(0, k)[5], (k * 500 + 5) % 4096) << "kind " << k << " read";
        EXPECT_EQ(t.ai_kind_available[0][k], 1) << k;
        EXPECT_EQ(t.ai_limits_on[0][k], k % 2) << k;
    }
    ASSERT_EQ(g_app.repairs_waiting.size(), 1u);
    const std::string said = g_app.repairs_waiting[0].text;
    // The comparison starts at " is missing" and so leaves open which record of the kind the
    // message names.
    EXPECT_EQ(said.substr(said.find(" is missing")),
              " is missing: the adaptive limits of ChB are off");
}

// An average point or an adaptive count stored as characters that are no
// number refuses the type at its load as any curve point or number of its
// other tables does: named in the box, and nothing of it read (no unit is
// judged on such an average).
TEST_F(Tables, AnAveragePointOrCountItsLoadCannotTakeRefusesTheType) {
    const std::string name = padded_type_name("ALPHA");
    struct Case {
        const char* tag;  // empty: AI_SETUP's count AI_NX0
        // Counted from 1, as in the message. Point 3 is cell 2 of DATA1, at offset 8; point 60 is
        // cell 9 of DATA2, at offset 36.
        int point;
        const char* stored;
        const char* said;  // empty: the type reads
    };
    const Case cases[] = {
        {"r0", 3, "abcd", "r0 point 3 (DATA1) holds \"abcd\", which is not a number"},
        // A point off the code scale is read as it stands.
        {"r0", 3, "9999", ""},
        {"a9", 60, "-5  ", ""},
        {"", 0, "12ab", "AI_NX0 holds \"12ab\", which is not a number"},
        {"r0", 3, "4095", ""},
        {"r0", 74, "abcd", ""},  // past the type's 73 points: never read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.stored);
        // Every case builds the type again, because the case before ended with the start values
        // and a load that was either taken or refused.
        set_type(0, "ALPHA", 73);
        g_typedb.loaded.setup.START_FREQ[0] = 20;
        g_typedb.loaded.setup.END_FREQ[0] = 20000;
        g_typedb.loaded.setup.SWEEP_TIME[0] = 30;
        fill_system0();
        ASSERT_EQ(write_setup_record(name.c_str()), 0);
        ASSERT_EQ(write_ai_run_flags(g_typedb.loaded, "ALPHA"), 0);
        ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, "ALPHA"), 0);
        ASSERT_EQ(write_ai_curves(g_typedb.loaded, "ALPHA"), 0);
        dbase::Table* t = *c.tag ? g_adaptive.ai_curve_table : g_adaptive.ai_setup_table;
        // Curve records are keyed by tag and name, setup records by the name alone, so the case's
        // tag decides both the table and the key.
        ASSERT_TRUE(seek_key(t, *c.tag ? c.tag + name : name));
        if (*c.tag) {
            dbase::Field* f = t->field(data_field_name((c.point - 1) / POINTS_PER_FIELD));
            std::string text = f->text();
            // Replaces exactly one four-character cell, so the other points of the field keep
            // their places.
            text.replace(static_cast<std::size_t>((c.point - 1) % POINTS_PER_FIELD) * 4, 4,
                         c.stored);
            ASSERT_EQ(f->assign(text), dbase::Code::ok);
        } else {
            ASSERT_EQ(t->field("AI_NX0")->assign(c.stored), dbase::Code::ok);
        }
        ASSERT_FALSE(dbase::failed(t->flush()));
        set_setup_start_values();
        // One Ok is ready for the box a refusal shows. A type that reads must show no box at all.
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        const bool refused = *c.said != '\0';
        EXPECT_EQ(read_setup_of_type(name.c_str(), 0, 0), refused ? 1 : 0);
        if (!refused) {
            EXPECT_TRUE(boxes.shown().empty());
            continue;
        }
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "The type ALPHA in " +
                                             ref(*c.tag ? "AI_CURVE.DBF" : "AI_SETUP.DBF") +
                                             " cannot be read:\n" + c.said + ".");
        EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 0) << "nothing of it read";
    }
}

TEST_F(Tables, TheWritersStoreTheirOwnFieldsOnly) {
    fill_system0();
    // The setup record leaves AI_CnR blank; the run flags write them.
    ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, "ALPHA"), 0);
    ASSERT_TRUE(seek_type(g_adaptive.ai_setup_table, "ALPHA"));
    // AI_C1R still blank shows that the setup record does not touch the run flags, while the count
    // 201 is stored right-aligned in eight characters.
    EXPECT_EQ(TableRecord(g_adaptive.ai_setup_table).text("AI_C1R"), " ");
    EXPECT_EQ(TableRecord(g_adaptive.ai_setup_table).text("AI_NR1"), "     201");
    ASSERT_EQ(write_ai_run_flags(g_typedb.loaded, "ALPHA"), 0);
    ASSERT_TRUE(seek_type(g_adaptive.ai_setup_table, "ALPHA"));
    EXPECT_EQ(TableRecord(g_adaptive.ai_setup_table).text("AI_C1R"), "1");
    // The run writes the counts and running curves of its own system only.
    set_type(2, "BETA", 20);
    g_typedb.loaded.setup.ai_count_r[2][0] = 9;
    g_typedb.loaded.setup.ai_limits_on[2][0] = 1;
    std::fill(run_avg(2, 0), run_avg(2, 0) + 500, std::int16_t{321});
    ASSERT_EQ(write_ai_run_counts(g_typedb.loaded, "BETA", 2), 0);
    ASSERT_EQ(write_ai_run_curves(g_typedb.loaded, "BETA", 2), 0);
    ASSERT_EQ(read_ai_setup_record(g_typedb.loaded, "BETA", 1), 0);
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_r[1][0], 9);
    // The count belonging to the reference average stays 0, since the run stores its own count of
    // 9 and not this one.
    EXPECT_EQ(g_typedb.loaded.setup.ai_count_x[1][0], 0);
    // With POINT at 20, index 19 is the last point the read below fills.
    g_typedb.loaded.setup.POINT[1] = 20;
    ASSERT_EQ(read_ai_curve(g_typedb.loaded, "BETA", 1, 10), 0);
    EXPECT_EQ(run_avg(1, 0)[19], 321);
    // Code 0 asks for the reference curve of the same kind. No record exists for it, so the read
    // answers 1.
    EXPECT_EQ(read_ai_curve(g_typedb.loaded, "BETA", 1, 0), 1) << "the run writes no reference";
}

// A type brought whole (an import) stores its setup and its run flags in
// one write: the record the two writers leave in turn, for one flush of the
// table, which syncs the table file and, for a new record, its index.
TEST_F(Tables, TheWholeSetupIsTheTwoWritersRecordForOneFlush) {
    fill_system0();
    struct Case {
        const char* what;
        void (*change)();
        // The most syncs the single write may take: two when a record is added, since table and
        // index both change, and one when a stored record is changed under the same key.
        std::uint64_t syncs;
    } cases[] = {
        {"a new record", [] {}, 2},
        {"a stored record changed",
         [] {
             // Changes the switch, both counts, the availability and the run flag of every kind,
             // so a field that the single write left out would keep its old text and differ from
             // BETA's.
             TypeSetup& t = g_typedb.loaded.setup;
             t.AI_ON[0] = 0;
             for (int k = 0; k < AI_KINDS; ++k) {
                 t.ai_count_x[0][k] += 5;
                 t.ai_count_r[0][k] += 7;
                 t.ai_kind_available[0][k] = k % 3 == 0;
                 t.ai_limits_on[0][k] = 1 - t.ai_limits_on[0][k];
             }
         },
         1},
    };
    dbase::Table* t = g_adaptive.ai_setup_table;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        // BETA gets the record of the two separate writers and ALPHA that of the single one, both
        // from the same memory. The sync counter is read after BETA is done, so only ALPHA's write
        // is measured.
        ASSERT_EQ(write_ai_run_flags(g_typedb.loaded, "BETA"), 0);
        ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, "BETA"), 0);
        const std::uint64_t before = dbase::detail::sync_count();
        ASSERT_EQ(write_ai_setup_and_run_flags(g_typedb.loaded, "ALPHA"), 0);
        EXPECT_LE(dbase::detail::sync_count() - before, c.syncs);
        for (const FieldDef& f : ai_setup_fields()) {
            // TYPE is the key and differs by design between the two records.
            if (std::string_view(f.name) == "TYPE") continue;
            // A table stands on one record at a time, so BETA's text is taken before the seek
            // moves to ALPHA. Both seeks are repeated for each field for that reason.
            ASSERT_TRUE(seek_type(t, "BETA"));
            const auto by_two = TableRecord(t).text(f.name);
            ASSERT_TRUE(seek_type(t, "ALPHA"));
            EXPECT_EQ(TableRecord(t).text(f.name), by_two) << f.name;
        }
    }
}

TEST_F(Tables, DeletingATypeNeedsItsSetupRecord) {
    fill_system0();
    // The curves are stored without a setup record. The delete then answers 1 and leaves them, as
    // the curve read after it shows.
    ASSERT_EQ(write_ai_curves(g_typedb.loaded, "ALPHA"), 0);
    EXPECT_EQ(delete_ai_type("ALPHA"), 1);
    EXPECT_EQ(read_ai_curve(g_typedb.loaded, "ALPHA", 0, 0), 0) << "nothing deleted";
    ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, "ALPHA"), 0);
    // BETA is stored beside ALPHA with curves under the same tags, so a delete that matched the
    // tag without the name would show in the last two checks.
    set_type(0, "BETA", 73);
    ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, "BETA"), 0);
    ASSERT_EQ(write_ai_curves(g_typedb.loaded, "BETA"), 0);
    EXPECT_EQ(delete_ai_type("ALPHA"), 0);
    // Samples both groups of codes, including their ends: 0 to 8 for reference curves and 10 to 18
    // for running ones.
    for (int code : {0, 7, 8, 10, 18})
        EXPECT_EQ(read_ai_curve(g_typedb.loaded, "ALPHA", 0, code), 1) << code;
    EXPECT_EQ(read_ai_setup_record(g_typedb.loaded, "ALPHA", 0), 7);
    EXPECT_EQ(read_ai_curve(g_typedb.loaded, "BETA", 0, 18), 0);
    EXPECT_EQ(read_ai_setup_record(g_typedb.loaded, "BETA", 0), 0);
}

TEST_F(Tables, AResetKindLosesItsRunFlagAndItsCurves) {
    fill_system0();
    ASSERT_EQ(write_ai_run_flags(g_typedb.loaded, "ALPHA"), 0);
    ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, "ALPHA"), 0);
    ASSERT_EQ(write_ai_curves(g_typedb.loaded, "ALPHA"), 0);
    bool reset[AI_KINDS] = {};
    // Kind 3 is odd and therefore on before the reset, so its flag visibly changes. Both of its
    // curves, codes 3 and 13, must go, while kind 1 keeps its flag and kind 2 its curve.
    reset[3] = true;
    ASSERT_EQ(store_ai_reset_kinds("ALPHA", reset), 0);
    ASSERT_EQ(read_ai_setup_record(g_typedb.loaded, "ALPHA", 0), 0);
    EXPECT_EQ(g_typedb.loaded.setup.ai_limits_on[0][3], 0);
    EXPECT_EQ(g_typedb.loaded.setup.ai_limits_on[0][1], 1);
    EXPECT_EQ(read_ai_curve(g_typedb.loaded, "ALPHA", 0, 3), 1);
    EXPECT_EQ(read_ai_curve(g_typedb.loaded, "ALPHA", 0, 13), 1);
    EXPECT_EQ(read_ai_curve(g_typedb.loaded, "ALPHA", 0, 2), 0);
}

TEST_F(Tables, ChangeLogLinesCompareTheStoredSwitches) {
    g_typedb.loaded.setup.AI_ON[0] = 1;
    g_typedb.loaded.setup.ai_limits_on[0][2] = 0;
    ASSERT_EQ(write_ai_run_flags(g_typedb.loaded, "ALPHA"), 0);
    // Memory now holds the opposite of what was stored. The stored record gives the "from" side of
    // a line and memory the "to" side.
    g_typedb.loaded.setup.AI_ON[0] = 0;
    g_typedb.loaded.setup.ai_limits_on[0][2] = 1;
    struct Case {
        int reason;
        const char* lines;
    } cases[] = {
        {0,
         "AI changed                     from: ON to OFF\n"
         "AI active ChC                  from: OFF to ON\n"},
        {10, ""},
        {11, ""},
        {12, ""},
        {13, ""},
        {14, ""},
    };
    const std::string log = "C:\\HOME\\LOG\\V7_LOG.TXT";
    for (const Case& c : cases) {
        // Removes the log of the case before, so that its lines cannot satisfy or spoil this one.
        sys::remove_file(log);
        // Starts above zero to show that the call adds to the caller's count: two lines take it
        // from 3 to 5, and a reason that writes nothing leaves it at 3.
        std::int16_t count = 3;
        {
            // The entry is written to a work file and reaches the log at commit, so the log is
            // read after the block has ended.
            changelog::EntryWriter out("C:\\HOME", "WORK.TXT");
            log_ai_changes(g_typedb.loaded, &count, out, "ALPHA", c.reason);
            ASSERT_TRUE(out.commit());
        }
        const std::string written = sys::read_all(log).value_or("");
        // The log is a text file: its lines end in CR LF.
        std::string body = written.substr(0, written.find('*'));
        std::erase(body, '\r');
        EXPECT_NE(body.find(c.lines), std::string::npos) << c.reason;
        if (!c.lines[0]) {
            EXPECT_EQ(body.find("AI "), std::string::npos) << c.reason;
        }
        EXPECT_EQ(count, c.lines[0] ? 5 : 3) << c.reason;
    }
    std::int16_t count = 0;
    changelog::EntryWriter out("C:\\HOME", "WORK.TXT");
    // There is no stored record to compare with, so no line is written and the count stays at 0.
    log_ai_changes(g_typedb.loaded, &count, out, "NEWTYPE", 0);
    EXPECT_EQ(count, 0) << "a new type has no earlier values";
}

TEST_F(Tables, BackupCopiesRecordsAndLeavesTheAveragesInMemory) {
    fill_system0();
    ASSERT_EQ(write_ai_run_flags(g_typedb.loaded, "ALPHA"), 0);
    ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, "ALPHA"), 0);
    ASSERT_EQ(write_ai_curves(g_typedb.loaded, "ALPHA"), 0);
    // The live type in system 0 has more points than the stored one.
    g_typedb.loaded.setup.POINT[0] = 300;
    // The two sets get different values, 4000 and 4001, so that a copy made by way of these arrays
    // would show, even one that merely swapped them.
    std::fill(g_typedb.loaded.curves.ai_ave_U_data[0],
              g_typedb.loaded.curves.ai_ave_U_data[0] + 4500, std::int16_t{4000});
    std::fill(g_typedb.loaded.curves.ai_ave_R_data[0],
              g_typedb.loaded.curves.ai_ave_R_data[0] + 4500, std::int16_t{4001});
    ASSERT_EQ(open_existing_log_ai_setup_table(), 0);
    ASSERT_EQ(open_existing_log_ai_curve_table(), 0);
    EXPECT_TRUE(backup_ai_records("ALPHA", "121326120000"));
    EXPECT_TRUE(backup_ai_records("NOSUCH", "121326120001")) << "nothing to copy";
    EXPECT_TRUE(std::all_of(g_typedb.loaded.curves.ai_ave_U_data[0],
                            g_typedb.loaded.curves.ai_ave_U_data[0] + 4500,
                            [](std::int16_t v) { return v == 4000; }));
    EXPECT_TRUE(std::all_of(g_typedb.loaded.curves.ai_ave_R_data[0],
                            g_typedb.loaded.curves.ai_ave_R_data[0] + 4500,
                            [](std::int16_t v) { return v == 4001; }));
    // One setup record and eighteen curve records, a reference and a running one for each of nine
    // kinds. The type that does not exist added nothing.
    EXPECT_EQ(g_adaptive.log_ai_setup_table->record_count(), 1);
    EXPECT_EQ(g_adaptive.log_ai_curve_table->record_count(), 18);

    // Restored over a changed type, byte for byte; cleaned by date.
    g_typedb.loaded.setup.POINT[0] = 73;
    std::fill(g_typedb.loaded.curves.ai_ave_U_data[0],
              g_typedb.loaded.curves.ai_ave_U_data[0] + 4500, std::int16_t{1});
    ASSERT_EQ(write_ai_curves(g_typedb.loaded, "ALPHA"), 0);
    const std::string before = curve_field("a5", "DATA2");
    EXPECT_TRUE(restore_ai_records("121326120000", "ALPHA"));
    // Point index 60 lies in DATA2, which holds indexes 50 to 99. The field first has to differ
    // from the overwritten one, then give the original (5 * 500 + 60) % 4096 = 2560.
    EXPECT_NE(curve_field("a5", "DATA2"), before);
    ASSERT_EQ(read_ai_curve(g_typedb.loaded, "ALPHA", 0, 5), 0);
    EXPECT_EQ(ref_avg(0, 5)[60], (5 * 500 + 60) % 4096);
    // The stamp given to the backup begins with month, day and year, while this call takes the
    // year first. Both name the same day, so the limit day itself is included in the delete.
    EXPECT_TRUE(delete_ai_backups_up_to(20261213));
    EXPECT_EQ(g_adaptive.log_ai_setup_table->record_count(), 0);
    EXPECT_EQ(g_adaptive.log_ai_curve_table->record_count(), 0);
    EXPECT_EQ(close_log_ai_setup_table(), 0);
    EXPECT_EQ(close_log_ai_curve_table(), 0);
}

// An approved unit's write stopped at every write the engine makes: the
// tables reopen by themselves and hold the unit's counts and running
// averages, or those of the unit before.
TEST_F(Tables, ACrashAtAnyWriteOfAUnitLeavesOneUnitOrTheOther) {
    g_typedb.loaded.setup.AI_ON[0] = 1;
    g_typedb.loaded.setup.ai_limits_on[0][0] = g_typedb.loaded.setup.ai_kind_available[0][0] = 1;
    // Four units are averaged at 1000 and the next measures 2000, so the new average is (4 * 1000
    // + 2000) / 5 = 1200 with a count of 5. Those are the two states a reopened table may show.
    g_typedb.loaded.setup.ai_count_r[0][0] = 4;
    std::fill(run_avg(0, 0), run_avg(0, 0) + 500, std::int16_t{1000});
    ASSERT_EQ(write_ai_run_flags(g_typedb.loaded, "ALPHA"), 0);
    ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, "ALPHA"), 0);
    ASSERT_EQ(write_ai_curves(g_typedb.loaded, "ALPHA"), 0);
    // The tables are closed before their bytes are copied. Table and index files are saved
    // together, so that each pass puts back an index that matches its table.
    ASSERT_EQ(close_setup_tables(), 0);
    const std::string ref_dir = "C:\\V7\\REF\\";
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* f : {"AI_SETUP.DBF", "AI_SETUP.MDX", "AI_CURVE.DBF", "AI_CURVE.MDX"})
        saved.emplace_back(ref_dir + f, *sys::read_all(ref_dir + f));

    dbase::detail::skip_flushes(true);
    bool completed = false;
    long n = 0;
    // Pass n lets n writes through and stops the next. The loop ends with the first pass in which
    // the unit is stored in full; the bound of 200 keeps it finite if that never happens.
    for (; !completed && n < 200; ++n) {
        SCOPED_TRACE(n);
        for (const auto& [path, bytes] : saved) ASSERT_TRUE(sys::write_all(path, bytes));
        ASSERT_EQ(open_ai_setup_table_for_use(), 0);
        ASSERT_EQ(open_ai_curve_table_for_use(), 0);
        // The files were just put back to the unit before, and memory has to agree with them
        // before the unit is learnt.
        g_typedb.loaded.setup.ai_count_r[0][0] = 4;
        std::fill(run_avg(0, 0), run_avg(0, 0) + 500, std::int16_t{1000});
        std::fill(g_typedb.loaded.curves.input_data, g_typedb.loaded.curves.input_data + 500,
                  std::int16_t{2000});
        dbase::detail::stop_writes_after(n);
        // An empty text means the unit was stored; otherwise the text says what failed.
        completed = learn_adaptive_limits(g_typedb.loaded, "ALPHA", 0, 0).empty();
        // Lifts the stop before the tables are closed and checked, so that the next start can
        // write what its repair needs.
        dbase::detail::stop_writes_after(-1);
        close_ai_tables();
        // The next start: the tables open and hold one state or the other.
        BoxScript quiet;
        quiet.answer(BoxAnswer::Ok).answer(BoxAnswer::Ok);
        ASSERT_EQ(check_ai_setup_table(), 0);
        ASSERT_EQ(check_ai_curve_table(), 0);
        ASSERT_EQ(open_ai_setup_table_for_use(), 0);
        ASSERT_EQ(open_ai_curve_table_for_use(), 0);
        ASSERT_EQ(read_ai_setup_record(g_typedb.loaded, "ALPHA", 0), 0);
        const int count = g_typedb.loaded.setup.ai_count_r[0][0];
        EXPECT_TRUE(count == 4 || count == 5) << count;
        // Clears the running average in memory, so the values tested below can only come from the
        // stored curve.
        std::fill(run_avg(0, 0), run_avg(0, 0) + 500, std::int16_t{-1});
        ASSERT_EQ(read_ai_curve(g_typedb.loaded, "ALPHA", 0, 10), 0);
        const std::int16_t first = run_avg(0, 0)[0];
        EXPECT_TRUE(first == 1000 || first == 1200) << first;
        // The curve holds the type's 73 points, and all of them must come from the same unit. A
        // mix of 1000 and 1200 would mean a record written in part.
        EXPECT_TRUE(std::all_of(run_avg(0, 0), run_avg(0, 0) + 73, [&](std::int16_t v) {
            return v == first;
        })) << "a curve is written whole or not at all";
        if (completed) {
            EXPECT_EQ(count, 5);
            EXPECT_EQ(first, 1200);
        }
        close_ai_tables();
    }
    dbase::detail::skip_flushes(false);
    EXPECT_TRUE(completed);
    // The counter rises once more after the completing pass, so a value above 4 means that stops
    // after 0, 1, 2 and 3 writes each left the unit unfinished.
    EXPECT_GT(n, 4) << "a unit takes several writes";
}

// A unit whose run counts or running averages a table cannot take (the disk
// is full past its first bytes): what is said names the table, the reason
// and the program's own message, and the averages, counts and working limits
// are as before the unit, in memory and in the tables.
TEST_F(Tables, AUnitTheTablesCannotTakeLeavesTheAveragesAsBefore) {
    const struct Case {
        const char* what;
        // With 1024 the counts in AI_SETUP already fail. With 8000 they are stored and the curves
        // fail at r2, after r0 and r1, so what was already written for the unit has to be taken
        // back.
        std::size_t limit;  // AI_SETUP's record lies past 1249, AI_CURVE's r2 past 10455
        std::string said;
    } cases[] = {
        {"AI_SETUP is full", 1024,
         "C:\\V7\\REF\\AI_SETUP.DBF could not be written:\nFile too large\nThe adaptive "
         "averages and counts stay as they were before the unit.\nERROR in write AI_SETUP.DBF "
         "file"},
        {"AI_CURVE is full past the running average of channel B", 8000,
         "C:\\V7\\REF\\AI_CURVE.DBF could not be written:\nFile too large\nThe adaptive "
         "averages and counts stay as they were before the unit.\nERROR in write AI_LIMIT.DBF "
         "file"},
    };
    auto& setup = g_typedb.loaded.setup;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases start from the same state, written again because the case before ended with a
        // unit taken in.
        setup.AI_ON[0] = 1;
        for (int k = 0; k < 4; ++k) {
            setup.ai_limits_on[0][k] = setup.ai_kind_available[0][k] = 1;
            setup.ai_count_r[0][k] = 4;
            std::fill(ref_avg(0, k), ref_avg(0, k) + 500, std::int16_t{2000});
            std::fill(run_avg(0, k), run_avg(0, k) + 500, std::int16_t{2100});
        }
        ASSERT_EQ(write_ai_run_flags(g_typedb.loaded, "ALPHA"), 0);
        ASSERT_EQ(write_ai_setup_record(g_typedb.loaded, "ALPHA"), 0);
        ASSERT_EQ(write_ai_curves(g_typedb.loaded, "ALPHA"), 0);
        set_type(1, "ALPHA", 73);
        ASSERT_EQ(read_ai_setup_record(g_typedb.loaded, "ALPHA", 1), 0);
        std::fill(g_typedb.loaded.curves.upper_limit_x,
                  g_typedb.loaded.curves.upper_limit_x + 19500, std::int16_t{3000});
        std::fill(g_typedb.loaded.curves.lower_limit_x,
                  g_typedb.loaded.curves.lower_limit_x + 19500, std::int16_t{1000});
        // The unshifted 3000 is stored first and then moved by 2100 - 2000 = 100. These shifted
        // limits are the ones that must survive the failed unit.
        save_ai_limits(g_typedb.loaded, 0, 5);
        shift_ai_limits(g_typedb.loaded, 0, 0);
        const std::vector<std::int16_t> upper(g_typedb.loaded.curves.upper_limit_x,
                                              g_typedb.loaded.curves.upper_limit_x + 19500);
        EXPECT_EQ(upper[0], 3100) << "moved by the drift";
        // The measured data lie 501 points apart per channel, so 2004 values cover the four kinds
        // that are on.
        std::fill(g_typedb.loaded.curves.input_data, g_typedb.loaded.curves.input_data + 2004,
                  std::int16_t{2600});
        std::string said;
        {
            // The limit holds for this block only, so the checks and the table reads after it run
            // without it.
            sys::testing::FileSizeLimit full(c.limit);
            said = learn_adaptive_limits(g_typedb.loaded, "ALPHA", 0, 0);
        }
        EXPECT_EQ(said, c.said);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(setup.ai_count_r[0][k], 4);
            EXPECT_TRUE(std::all_of(run_avg(0, k), run_avg(0, k) + 500,
                                    [](std::int16_t v) { return v == 2100; }));
        }
        EXPECT_TRUE(std::equal(upper.begin(), upper.end(), g_typedb.loaded.curves.upper_limit_x));
        // The tables as system 1 reads them.
        set_type(1, "ALPHA", 73);
        // System 1 is loaded from the tables while system 0 keeps the memory state, so the two can
        // be checked apart.
        ASSERT_EQ(read_ai_setup_record(g_typedb.loaded, "ALPHA", 1), 0);
        ASSERT_EQ(read_ai_curves(g_typedb.loaded, "ALPHA", 1), 0);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(setup.ai_count_r[1][k], 4);
            EXPECT_TRUE(std::all_of(run_avg(1, k), run_avg(1, k) + 73,
                                    [](std::int16_t v) { return v == 2100; }));
        }
        // With room the unit is taken in.
        EXPECT_EQ(learn_adaptive_limits(g_typedb.loaded, "ALPHA", 0, 0), "");
        EXPECT_EQ(setup.ai_count_r[0][0], 5);
        EXPECT_EQ(run_avg(0, 0)[0], 2200);
    }
}

// A table whose fields are wider than designed: a number beyond a 32-bit
// member, or a count beyond what the designed 8 digits hold, refuses the
// record, and the type with it.
class WideFields : public AdaptiveTest {};

TEST_F(WideFields, ANumberOutOfReachRefusesTheRecordAndTheType) {
    {
        // Both fields are widened to 11 characters so that the numbers can be stored at all.
        // 3000000000 is above the 32-bit maximum of 2147483647; 100000000 would fit 32 bits but
        // has nine digits.
        std::vector<dbase::FieldInfo> fields = field_infos(ai_setup_fields());
        for (dbase::FieldInfo& f : fields)
            if (f.name == "AI_C0X" || f.name == "AI_NR0") f.width = 11;
        RawTable wide(ref("AI_SETUP"), fields);
        wide.add({{"TYPE", "ALPHA"}, {"AI_C0X", "3000000000"}});
        wide.add({{"TYPE", "BETA"}, {"AI_NR0", "100000000"}});
    }
    BoxScript open;
    open.answer(BoxAnswer::Yes).answer(BoxAnswer::Yes);  // V7SETUP and PH_SETUP are made
    ASSERT_EQ(open_setup_tables(), 0);
    set_type(0, "ALPHA", 73);
    g_typedb.loaded.setup.START_FREQ[0] = 20;
    g_typedb.loaded.setup.END_FREQ[0] = 20000;
    g_typedb.loaded.setup.SWEEP_TIME[0] = 30;
    ASSERT_EQ(write_setup_record(g_typedb.loaded.type_name[0]), 0);

    struct Case {
        const char* name;
        const char* said;
    };
    for (const Case& c :
         {Case{"ALPHA",
               "AI_C0X holds 3000000000, which does not fit its field (-2147483648..2147483647)"},
          Case{"BETA", "AI_NR0 holds 100000000, outside 0..99999999"}}) {
        SCOPED_TRACE(c.name);
        // Values that a successful or half-done read would overwrite. They must still be there
        // after the refusal, which answers 1, unlike the 7 for a type without a record.
        g_typedb.loaded.setup.AI_ON[1] = 1;
        g_typedb.loaded.setup.ai_count_x[1][0] = 5;
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        EXPECT_EQ(read_ai_setup_record(g_typedb.loaded, c.name, 1), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "The type " + std::string(c.name) + " in " +
                                             ref("AI_SETUP.DBF") + " cannot be read:\n" + c.said +
                                             ".");
        EXPECT_EQ(g_typedb.loaded.setup.AI_ON[1], 1);
        EXPECT_EQ(g_typedb.loaded.setup.ai_count_x[1][0], 5);
    }
    // The type's load refuses it before any of its records is read.
    set_setup_start_values();
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    // ALPHA has a setup record that was written normally with 73 points. A POINT of 500
    // afterwards, not 73, shows that the refused adaptive record kept that one from being loaded
    // too.
    EXPECT_EQ(read_setup_of_type(padded_type_name("ALPHA").c_str(), 1, 0), 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("AI_SETUP.DBF cannot be read:\nAI_C0X"),
              std::string::npos);
    EXPECT_EQ(g_typedb.loaded.setup.POINT[1], 500);
}

}  // namespace
