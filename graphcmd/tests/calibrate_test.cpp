#include <string>

#include "app/app_state.h"
#include "app/testing/box_script.h"
#include "graphcmd/tests/fixture.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "typedb/curve_table.h"
#include "typedb/table_groups.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"
#include "typedb/type_change.h"

namespace {

// The Run - Cursor window's calibration with the Setup tables open on a
// fresh station, type "SPK-1" in system 0, every point of the stored
// compensation curve at 2000 and the unit's curve before compensation in the
// first chain step's buffer.
class Calibration : public GraphCmdTest {
  protected:
    static constexpr int kStored = 2000;

    void SetUp() override {
        GraphCmdTest::SetUp();
        dir.make_station();
        copy_text(g_settings.ref_path, sizeof g_settings.ref_path, "C:\\V7\\REF\\");
        copy_text(g_app.home_path, sizeof g_app.home_path, "C:\\HOME");
        ASSERT_TRUE(sys::make_dirs("C:\\V7\\REF"));
        ASSERT_TRUE(sys::make_dirs("C:\\HOME\\LOG"));
        {
            BoxScript boxes;
            boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::Yes);
            ASSERT_EQ(open_setup_tables(), 0);
        }
        copy_text(g_typedb.loaded.type_name[0], sizeof g_typedb.loaded.type_name[0],
                  "SPK-1       ");
        log_answer = true;
        set_option(21, "ON ");
        set_option(40, "ON ");
        g_settings.chain_on = 1;
        g_typedb.loaded.has_comp_curve[0][0] = 1;
        g_typedb.loaded.setup.POINT[0] = 100;
        for (int i = 0; i < 500; ++i) {
            g_typedb.loaded.curves.co_curve[i] = kStored;
            g_typedb.loaded.curves.input_bak_a[0][i] = kStored;
            g_typedb.loaded.curves.input_data[i] = 2560;  // compensated on screen
        }
        // The type's compensation record as stored before.
        ASSERT_EQ(data_base_curve(g_typedb.loaded.type_name[0], 0, 20, 1), 0);
        g_graphcmd_links.write_change_log = [](LoadedType&, const char*, int reason, const char*,
                                               int, int) {
            // The entry sees the new curve held and the old one still stored.
            record("change log %d, held %d, stored %d", reason, g_typedb.loaded.curves.co_curve[5],
                   stored_point(5));
            return log_answer;
        };
    }
    void TearDown() override {
        close_ref_tables();
        GraphCmdTest::TearDown();
    }

    void calibrate() { run(kRunCursorView, kCalibrate); }
    // Point i of the stored compensation record, read into system 2's block.
    static int stored_point(int i) {
        if (read_curve_record("SPK-1       ", 2, 20, 0) != 0) return -1;
        return g_typedb.loaded.curves.co_curve[1000 + i];
    }
    static inline bool log_answer = true;
    static bool logged() {
        return std::any_of(calls.begin(), calls.end(),
                           [](const std::string& c) { return c.rfind("change log", 0) == 0; });
    }

    sys::TempDir dir;
};

TEST_F(Calibration, LogsThenStoresThenCompensates) {
    for (int i = 0; i < 100; ++i)
        g_typedb.loaded.curves.input_bak_a[0][i] = static_cast<std::int16_t>(kStored + 153);
    BoxScript boxes;  // within 3 dB: straight to the key code
    calibrate();
    EXPECT_TRUE(boxes.done());
    EXPECT_EQ(calls, (std::vector<std::string>{"key code", "change log 20, held 2153, stored 2000",
                                               "clear ai"}));
    EXPECT_EQ(stored_point(5), kStored + 153);
    EXPECT_EQ(g_typedb.loaded.curves.co_curve[5], kStored + 153);
    EXPECT_EQ(g_typedb.loaded.curves.co_curve[100], kStored);  // beyond POINT
    // The unit's curve compensated once with the new curve.
    EXPECT_EQ(g_typedb.loaded.curves.input_data[5], 2560);
    EXPECT_EQ(g_graph.view.submode_opened, 1);
}

TEST_F(Calibration, ChangesAboveThreeOrSixDbAskOrRefuse) {
    struct Case {
        const char* what;
        int lin, stored, measured;
        const char* lock;
        std::vector<BoxAnswer> answers;
        std::string box;  // text of the box shown, empty for none
        bool changed;
    };
    const Case cases[] = {
        {"log, 3 dB, yes",
         0,
         2000,
         2154,
         "ON ",
         {BoxAnswer::Yes},
         "\n\nCompensate - calibrate change is > 3 dB.",
         true},
        {"log, 3 dB, no",
         0,
         2000,
         1846,
         "ON ",
         {BoxAnswer::No},
         "\n\nCompensate - calibrate change is > 3 dB.",
         false},
        {"log, 6 dB, lock on",
         0,
         2000,
         2308,
         "ON ",
         {BoxAnswer::Ok},
         "Compensate - calibrate change is > 6 db. Go to \n'2) SETUP/CHANGE PARAMETERS'",
         false},
        {"log, 6 dB, lock off, no",
         0,
         2000,
         2308,
         "OFF",
         {BoxAnswer::No},
         "\n\nCompensate - calibrate change is > 6 dB.",
         false},
        {"log, 6 dB, lock off, yes",
         0,
         2000,
         1692,
         "OFF",
         {BoxAnswer::Yes},
         "\n\nCompensate - calibrate change is > 6 dB.",
         true},
        {"log, 6 dB, lock unset", 0, 2000, 2308, "   ", {}, "", false},
        {"lin, 3 dB",
         1,
         1000,
         1410,
         "ON ",
         {BoxAnswer::Yes},
         "\n\nCompensate - calibrate change is > 3 dB.",
         true},
        {"lin, stored 0",
         1,
         0,
         0,
         "ON ",
         {BoxAnswer::Ok},
         "Compensate - calibrate change is > 6 db. Go to \n'2) SETUP/CHANGE PARAMETERS'",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        g_typedb.loaded.setup.lin_log[0][0] = static_cast<std::int16_t>(c.lin);
        set_option(40, c.lock);
        for (int i = 0; i < 500; ++i)
            g_typedb.loaded.curves.co_curve[i] = static_cast<std::int16_t>(c.stored);
        g_typedb.loaded.curves.input_bak_a[0][42] = static_cast<std::int16_t>(c.measured);
        for (int i = 0; i < 100; ++i)
            if (i != 42)
                g_typedb.loaded.curves.input_bak_a[0][i] = static_cast<std::int16_t>(c.stored);
        BoxScript boxes;
        for (BoxAnswer a : c.answers) boxes.answer(a);
        calibrate();
        EXPECT_TRUE(boxes.done());
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.shown().empty());
        } else {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text, c.box);
        }
        EXPECT_EQ(g_typedb.loaded.curves.co_curve[42], c.changed ? c.measured : c.stored);
        EXPECT_EQ(logged(), c.changed);
    }
}

TEST_F(Calibration, RefusedKeyCodeChangesNothing) {
    key_code_answer = 0;
    for (int i = 0; i < 100; ++i) g_typedb.loaded.curves.input_bak_a[0][i] = 2100;
    BoxScript boxes;
    calibrate();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(g_typedb.loaded.curves.co_curve[0], kStored);
    EXPECT_EQ(stored_point(0), kStored);
    EXPECT_EQ(calls, std::vector<std::string>{"key code"});
}

TEST_F(Calibration, FailedLogEntryChangesNothing) {
    // The change log reported it (no entry or no backup): nothing goes on.
    log_answer = false;
    for (int i = 0; i < 100; ++i) g_typedb.loaded.curves.input_bak_a[0][i] = 2100;
    BoxScript boxes;
    calibrate();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(g_typedb.loaded.curves.co_curve[0], kStored);
    EXPECT_EQ(g_typedb.loaded.curves.input_data[0], 2560);
    EXPECT_EQ(stored_point(0), kStored);
    EXPECT_EQ(calls.back(), "change log 20, held 2100, stored 2000");
}

TEST_F(Calibration, NothingWithoutTheOptionTheCurveOrTheChain) {
    struct Case {
        const char* what;
        const char* password;
        int has_curve, chain, view_kind;
    };
    const Case cases[] = {
        {"password option off", "OFF", 1, 1, kRunCursorView},
        {"no compensation curve", "ON ", 0, 1, kRunCursorView},
        // Without the chain function the unit's curve before compensation is
        // not kept: storing would log a change that is none and compensate
        // the shown curve twice.
        {"chain off", "ON ", 1, 0, kRunCursorView},
        {"another window", "ON ", 1, 1, kEditView},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        set_option(21, c.password);
        g_typedb.loaded.has_comp_curve[0][0] = static_cast<std::int16_t>(c.has_curve);
        g_settings.chain_on = static_cast<short>(c.chain);
        for (int i = 0; i < 100; ++i) g_typedb.loaded.curves.input_bak_a[0][i] = 2100;
        BoxScript boxes;
        run(c.view_kind, kCalibrate);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(g_typedb.loaded.curves.co_curve[0], kStored);
        EXPECT_EQ(g_typedb.loaded.curves.input_data[0], 2560);
        EXPECT_EQ(stored_point(0), kStored);
        for (const std::string& call : calls)
            EXPECT_EQ(call.rfind("change log", 0), std::string::npos);
    }
}

// The type is back as it was, so nothing is lost: the box says what was not
// stored, the program's message for the write, and that the program goes on.
TEST_F(Calibration, AFailedWriteLeavesTheCurveAsItWasAndGoesOn) {
    close_ref_tables();  // the curve table is gone
    for (int i = 0; i < 100; ++i) g_typedb.loaded.curves.input_bak_a[0][i] = 2100;
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    calibrate();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
    EXPECT_EQ(boxes.shown()[0].text,
              "The compensation curve was not stored: it is as it was before.\n"
              "-gfx2 1, ERROR in write V7CURVE.DBF file !!!\nThe program goes on.");
    EXPECT_EQ(BoxScript::fatal_exit_code(), -1);
}

// The entry backs the type up in the LOG copies: it is written inside the
// change of the type, so that a crash between it and the record undoes both.
TEST_F(Calibration, TheEntryAndTheRecordAreOneChangeOfTheType) {
    static bool marked_at_entry;
    marked_at_entry = false;
    g_graphcmd_links.write_change_log = [](LoadedType&, const char*, int, const char*, int, int) {
        marked_at_entry = change_mark_exists();
        return true;
    };
    for (int i = 0; i < 100; ++i)
        g_typedb.loaded.curves.input_bak_a[0][i] = static_cast<std::int16_t>(kStored + 100);
    BoxScript boxes;
    calibrate();
    EXPECT_TRUE(marked_at_entry);
    EXPECT_FALSE(change_mark_exists());
    EXPECT_EQ(stored_point(5), kStored + 100);
}

}  // namespace
