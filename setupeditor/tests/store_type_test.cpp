// Saving and deleting the type of system 0 on a station with every table,
// the real change log and recorded adaptive writers.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/read_repairs.h"
#include "changelog/log_manager.h"
#include "changelog/tests/entry_fixture.h"
#include "curves/curves_state.h"
#include "platform/dbase/file_io.h"
#include "platform/sys/files.h"
#include "platform/sys/testing/build_paths.h"
#include "setupeditor/editor.h"
#include "setupeditor/links.h"
#include "setupeditor/state.h"
#include "setupeditor/store_type.h"
#include "setupeditor/tests/instrument_links.h"
#include "setupeditor/tolerance_names.h"
#include "typedb/as_read.h"

namespace {

using namespace ids::save_file;
using namespace ids::delete_parameters;

std::vector<std::string> g_ai_calls;

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class StoreTest : public GrantedEntryTest {
  protected:
    void SetUp() override {
        GrantedEntryTest::SetUp();
        g_ai_calls.clear();
        g_settings.setup_access = 0;
        // The instrument's entries recorded, the adaptive writers counted.
        install_recording_links();
        SetupEditorLinks& l = g_setup_editor_links;
        l.clear_ai_include_flags = [] { g_ai_calls.push_back("clear_include"); };
        l.take_over_ai_averages = [](LoadedType&) { g_ai_calls.push_back("take_over"); };
        l.write_ai_run_flags = [](LoadedType&, const char*) -> std::int16_t {
            g_ai_calls.push_back("run_flags");
            return 0;
        };
        l.write_ai_setup_record = [](LoadedType&, const char*) -> std::int16_t {
            g_ai_calls.push_back("setup");
            return 0;
        };
        l.write_ai_curves = [](const LoadedType&, const char*) -> std::int16_t {
            g_ai_calls.push_back("curves");
            return 0;
        };
        l.delete_ai_type = [](const char*) -> std::int16_t {
            g_ai_calls.push_back("delete");
            return 0;
        };
        l.write_change_log = changelog::write_change_log;
        l.changed_ai_limit_kinds = changelog::changed_ai_limit_kinds;
    }
    void TearDown() override {
        dbase::detail::stop_writes_after(-1);
        GrantedEntryTest::TearDown();
    }

    // Every record of the type in every table, field by field as stored.
    static std::vector<std::string> stored_records(const char* type = kType) {
        std::vector<std::string> out;
        auto dump = [&](dbase::Table* t, const std::string& key) {
            if (!seek_key(t, key)) return;
            std::string r = key + ":";
            for (int i = 2; i <= t->field_count(); ++i) r += t->field(i)->text() + "|";
            out.push_back(r);
        };
        dump(g_typedb.tables.setup.table, type);
        for (const char* tag : {"dc", "oc", "ma", "ml", "mc", "bm", "ua", "la", "ub", "lb", "uc",
                                "lc", "ud", "ld", "2u", "2l", "3u", "3l", "4u", "4l", "hu", "hl"})
            dump(g_typedb.tables.curve.table, std::string(tag) + type);
        dump(g_typedb.tables.f_ave.table, type);
        dump(g_typedb.tables.s_ave.table, type);
        dump(g_typedb.tables.ph_setup.table, type);
        for (const char* tag : {"pu", "pl", "tu", "tl", "nu", "bu", "bl", "ru", "rl"})
            dump(g_typedb.tables.ph_curve.table, std::string(tag) + type);
        return out;
    }
    static bool has_curve(const char* tag, const char* type = kType) {
        return seek_key(g_typedb.tables.curve.table, std::string(tag) + type);
    }

    // A rich type in memory: every test on, every channel measured.
    void rich_type() {
        set_setup_defaults();
        std::strcpy(g_typedb.loaded.type_name[0], kType);
        g_typedb.loaded.setup.POINT[0] = 200;
        preset_ph_setup(g_typedb.loaded, 0, 0);
        for (int g = 0; g < 4; ++g) g_typedb.loaded.setup.group_enabled[0][g] = 1;
        for (auto* on : {&g_typedb.loaded.setup.P_ON, &g_typedb.loaded.setup.T_ON,
                         &g_typedb.loaded.setup.N_ON, &g_typedb.loaded.setup.B_ON,
                         &g_typedb.loaded.setup.H_ON, &g_typedb.loaded.setup.R23_ON})
            (*on)[0][0] = 1;
        g_typedb.loaded.setup.PULS_ON[0][0] = 1;
        for (int i = 0; i < LIMIT_BUFFER_POINTS; ++i) {
            g_typedb.loaded.curves.upper_limit_x[i] = static_cast<std::int16_t>(2400 + i % 600);
            g_typedb.loaded.curves.lower_limit_x[i] = static_cast<std::int16_t>(1200 + i % 400);
        }
        // Three systems' compensation curves.
        for (int i = 0; i < 1500; ++i)
            g_typedb.loaded.curves.co_curve[i] = static_cast<std::int16_t>(2047 + i % 13);
        for (int i = 0; i < 30; ++i)
            g_typedb.loaded.setup.tol[0][0][i] = static_cast<std::int16_t>(2047 + i);
    }

    std::string log_entries() { return log_text(); }
};

TEST_F(StoreTest, ReferenceSaveStoresEveryTableAndLogsOnce) {
    rich_type();
    g_curves.group_smoothing[GROUP_B] = 3;
    BoxScript boxes;
    save_as_reference(g_typedb.loaded);
    EXPECT_TRUE(boxes.shown().empty());
    const std::vector<std::string> stored = stored_records();
    std::string keys;
    for (const std::string& r : stored) keys += r.substr(0, 2) + " ";
    // Setup, the channel limits, both bands, C2 and Hi-2, F-Ave, S-Ave, the
    // phase setup and the nine phase-family curves.
    EXPECT_EQ(keys,
              "SP ua la ub lb uc lc ud ld 2u 2l 3u 3l 4u 4l hu hl SP SP SP pu pl tu tl nu bu "
              "bl ru rl ");
    EXPECT_EQ(g_ai_calls, (std::vector<std::string>{"take_over", "run_flags", "setup", "curves"}));
    EXPECT_EQ(g_typedb.loaded.setup.smooth_r[0][0][GROUP_B], 3)
        << "the smoothing the limits were made with";
    const std::string log = log_entries();
    EXPECT_NE(log.find(crlf("Type: SPEAKER     \nChanges made by: ****\nCurrent Type Created\n")),
              std::string::npos);

    // The same type saved again: nothing to log, nothing changes.
    save_as_reference(g_typedb.loaded);
    EXPECT_EQ(log_entries(), log);
    EXPECT_EQ(stored_records(), stored);

    // Read back through the engine into a fresh system.
    const std::vector<std::int16_t> upper(g_typedb.loaded.curves.upper_limit_x,
                                          g_typedb.loaded.curves.upper_limit_x + 2000);
    set_setup_defaults();
    std::fill_n(g_typedb.loaded.curves.upper_limit_x, LIMIT_BUFFER_POINTS, 0);
    ASSERT_EQ(read_setup_of_type(kType, 0, 0), 0);
    ASSERT_EQ(read_ph_setup_record(kType, 0, 0), 0);
    ASSERT_EQ(read_curves_of_type(kType, 0, 0, 0), 0);
    EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 200);
    EXPECT_EQ(g_typedb.loaded.setup.R23_ON[0][0], 1);
    EXPECT_EQ(g_typedb.loaded.setup.smooth_r[0][0][GROUP_B], 3);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(g_typedb.loaded.curves.upper_limit_x[i], upper[i]) << i;
}

// A save judges the whole type by the read's domains before it writes: a
// value the read would refuse stops it with a box naming the field, the
// value and its bounds, and nothing is stored, logged or moved; a test point
// the points left behind is moved to the last point a read takes, stored
// and logged.
TEST_F(StoreTest, ASaveRefusesWhatTheReadRefusesAndMovesWhatThePointsBound) {
    rich_type();
    BoxScript boxes;
    save_as_reference(g_typedb.loaded);
    const std::vector<std::string> stored = stored_records();
    const std::string log = log_entries();

    // 200 points: a test point up to 249.
    g_typedb.loaded.setup.P_ENDPT[0][0] = 499;
    g_typedb.loaded.setup.DELAY_TIME[0] = -5;
    boxes.answer(BoxAnswer::Ok);
    save_as_reference(g_typedb.loaded);
    ASSERT_EQ(boxes.shown().size(), 1u);
    const std::string& box = boxes.shown()[0].text;
    EXPECT_NE(box.find("was not saved"), std::string::npos) << box;
    EXPECT_NE(box.find("DELAY_TIME holds -5, below 0"), std::string::npos) << box;
    EXPECT_EQ(g_typedb.loaded.setup.P_ENDPT[0][0], 499)
        << "nothing moves before the whole is judged";
    EXPECT_EQ(stored_records(), stored);
    EXPECT_EQ(log_entries(), log);

    g_typedb.loaded.setup.DELAY_TIME[0] = 0;
    // The adaptive setup record is judged by its own declared domains too.
    const auto count = g_typedb.loaded.setup.ai_count_x[0][0];
    g_typedb.loaded.setup.ai_count_x[0][0] = 100000000;
    boxes.answer(BoxAnswer::Ok);
    save_as_reference(g_typedb.loaded);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_NE(boxes.shown()[1].text.find("AI_NX0 holds 100000000"), std::string::npos)
        << boxes.shown()[1].text;
    EXPECT_EQ(stored_records(), stored);
    EXPECT_EQ(log_entries(), log);
    g_typedb.loaded.setup.ai_count_x[0][0] = count;

    save_as_reference(g_typedb.loaded);
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(g_typedb.loaded.setup.P_ENDPT[0][0], 249);
    ASSERT_TRUE(seek_key(g_typedb.tables.ph_setup.table, kType));
    EXPECT_EQ(g_typedb.tables.ph_setup.table->field("P_ENDPT")->to_long(), 249);
    EXPECT_NE(log_entries().find("Phase End Freq.", log.size()), std::string::npos)
        << log_entries();
}

TEST_F(StoreTest, EntryComparesTheStoredTypeWithTheEditsThatAreThenWritten) {
    make_stored_type();
    const std::string before_log = log_entries();
    // Edited limits of channel B and an edited setup value.
    for (int i = 0; i < 200; ++i) g_typedb.loaded.curves.upper_limit_x[500 + i] = 3000;
    g_typedb.loaded.setup.SWEEP_TIME[0] = 35;
    std::vector<std::int16_t> upper(g_typedb.loaded.curves.upper_limit_x,
                                    g_typedb.loaded.curves.upper_limit_x + LIMIT_BUFFER_POINTS);
    std::vector<std::int16_t> lower(g_typedb.loaded.curves.lower_limit_x,
                                    g_typedb.loaded.curves.lower_limit_x + LIMIT_BUFFER_POINTS);
    std::vector<char> setup(sizeof g_typedb.loaded.setup);
    std::memcpy(setup.data(), &g_typedb.loaded.setup, sizeof g_typedb.loaded.setup);
    // What the entry's comparison leaves in the working buffers must not
    // reach the tables.
    g_setup_editor_links.write_change_log = [](LoadedType& loaded, const char* t, int r,
                                               const char* n, int o, int k) {
        const bool ok = changelog::write_change_log(loaded, t, r, n, o, k);
        std::fill_n(g_typedb.loaded.curves.upper_limit_x, 2000, std::int16_t{7});
        return ok;
    };

    BoxScript boxes;
    save_as_reference(g_typedb.loaded);
    // The entry, byte for byte: the setup change and the limit change, with
    // the backup of the type as it was stored.
    const std::string entry = log_entries().substr(before_log.size());
    const auto golden = sys::read_all(std::string(Z950_TEST_DATA) + "/reference_save_entry.txt");
    ASSERT_TRUE(golden.has_value());
    EXPECT_EQ(entry, *golden);
    // Stored are the edits, and memory is as before the save but for the
    // reference smoothing it records.
    EXPECT_TRUE(std::equal(upper.begin(), upper.end(), g_typedb.loaded.curves.upper_limit_x));
    EXPECT_TRUE(std::equal(lower.begin(), lower.end(), g_typedb.loaded.curves.lower_limit_x));
    EXPECT_EQ(std::memcmp(setup.data(), &g_typedb.loaded.setup, sizeof g_typedb.loaded.setup), 0);
    std::fill_n(g_typedb.loaded.curves.upper_limit_x, LIMIT_BUFFER_POINTS, 0);
    ASSERT_EQ(read_curves_of_type(kType, 0, 0, 0), 0);
    EXPECT_EQ(g_typedb.loaded.curves.upper_limit_x[500], 3000);
    set_setup_defaults();
    ASSERT_EQ(read_setup_of_type(kType, 0, 0), 0);
    EXPECT_EQ(g_typedb.loaded.setup.SWEEP_TIME[0], 35);
}

// A stored output word with neither output bit reads as the left output
// alone: a save with nothing edited stores the word as it was and logs
// nothing; an output switched on is stored and named in the entry.
TEST_F(StoreTest, TheOutputWordChangesOnlyWithANamedEdit) {
    make_stored_type();
    auto stored_word = [] {
        EXPECT_TRUE(seek_type(g_typedb.tables.setup.table, kType));
        return g_typedb.tables.setup.table->field("OUT_MUTE")->to_long();
    };
    ASSERT_EQ(stored_word(), 0);
    ASSERT_EQ(read_setup_of_type(kType, 0, 0), 0);
    // OK in the editor with nothing edited.
    build_working_copy(g_typedb.loaded);
    BoxScript boxes;
    ASSERT_TRUE(write_back_working_copy(g_typedb.loaded, false, nullptr));
    const std::string log = log_entries();
    save_as_reference(g_typedb.loaded);
    EXPECT_EQ(stored_word(), 0);
    EXPECT_EQ(log_entries(), log);

    g_typedb.loaded.setup.right_out_on[0] = 1;
    save_as_reference(g_typedb.loaded);
    EXPECT_EQ(stored_word(), 24);
    EXPECT_NE(log_entries().find(crlf("Right Out \t\t\t\t\t\t  from: Off\n"
                                      "                                 to: On \n"),
                                 log.size()),
              std::string::npos);
    EXPECT_TRUE(boxes.shown().empty());
}

// OK with nothing edited stores the word the type holds, at every setting of
// the station's sound monitor and after a type saved with Mute Out was read:
// no mute comes from that type, none of the type's own bits is lost, and the
// entry names nothing.
TEST_F(StoreTest, AnOkWithNothingEditedKeepsTheTypesOwnOutputWord) {
    make_stored_type();
    // MUTED: Mute Out set and saved, the left output on.
    constexpr const char* kMuted = "MUTED       ";
    g_typedb.loaded.setup.OUT_MUTE[0] = 2;
    g_typedb.loaded.setup.left_out_on[0] = 1;
    g_typedb.loaded.setup.right_out_on[0] = 0;
    std::strcpy(g_typedb.loaded.type_name[0], kMuted);  // the name the writer stores
    ASSERT_EQ(write_setup_record(kMuted), 0);
    auto word_of = [](const char* type) {
        EXPECT_TRUE(seek_type(g_typedb.tables.setup.table, type));
        return g_typedb.tables.setup.table->field("OUT_MUTE")->to_long();
    };
    ASSERT_EQ(word_of(kMuted), 10);
    BoxScript boxes;
    for (int monitor : {0, 1}) {
        for (long word : {0L, 2L, 8L, 10L, 1L, 9L, 4L, 26L}) {
            SCOPED_TRACE("monitor " + std::to_string(monitor) + " word " + std::to_string(word));
            g_settings.pc_sound_monitor_on = monitor;
            ASSERT_TRUE(seek_type(g_typedb.tables.setup.table, kType));
            TableRecord(g_typedb.tables.setup.table).set_number("OUT_MUTE", word);
            ASSERT_FALSE(dbase::failed(g_typedb.tables.setup.table->flush()));
            ASSERT_EQ(read_setup_of_type(kMuted, 0, 0), 0);
            ASSERT_EQ(read_setup_of_type(kType, 0, 0), 0);
            build_working_copy(g_typedb.loaded);
            ASSERT_TRUE(write_back_working_copy(g_typedb.loaded, false, nullptr));
            const std::string log = log_entries();
            save_as_reference(g_typedb.loaded);
            EXPECT_EQ(word_of(kType), word);
            EXPECT_EQ(log_entries(), log);
        }
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// OK with nothing edited writes no value the read took otherwise in silence:
// a stored number of asterisks refuses the type where it is read, and a
// value the read repaired is named with what the file held before the OK
// stores the value the type was read as.
TEST_F(StoreTest, AnOkWithNothingEditedStoresNothingTheReadDidNotName) {
    make_stored_type();
    auto poke = [](const char* field, const char* stored) {
        ASSERT_TRUE(seek_type(g_typedb.tables.setup.table, kType));
        TableRecord(g_typedb.tables.setup.table).set_text(field, stored);
        ASSERT_FALSE(dbase::failed(g_typedb.tables.setup.table->flush()));
    };
    poke("SWEEP_TIME", "***");
    const std::vector<std::string> refused = stored_records();
    {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        EXPECT_EQ(read_setup_of_type(kType, 0, 0), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_NE(boxes.shown()[0].text.find("SWEEP_TIME holds \"***\", which is not a number"),
                  std::string::npos);
    }
    EXPECT_EQ(stored_records(), refused);

    poke("SWEEP_TIME", "0");
    g_app.repairs_waiting.clear();
    g_app.repairs_named.clear();
    ASSERT_EQ(read_setup_of_type(kType, 0, 0), 0);
    ASSERT_EQ(g_app.repairs_waiting.size(), 1u);
    EXPECT_NE(g_app.repairs_waiting[0].text.find("SWEEP_TIME 0 is read as 42"), std::string::npos);
    build_working_copy(g_typedb.loaded);
    BoxScript boxes;
    ASSERT_TRUE(write_back_working_copy(g_typedb.loaded, false, nullptr));
    save_as_reference(g_typedb.loaded);
    ASSERT_TRUE(seek_type(g_typedb.tables.setup.table, kType));
    EXPECT_EQ(g_typedb.tables.setup.table->field("SWEEP_TIME")->to_long(), 42);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(StoreTest, AdaptiveQuestionsAreAllAskedAndANoWritesNothing) {
    make_stored_type();
    const std::vector<std::string> stored = stored_records();
    g_typedb.loaded.setup.AI_ON[0] = 1;
    g_typedb.loaded.setup.SWEEP_TIME[0] = 35;
    // Limits of channels A, B and D changed.
    for (int ch : {0, 1, 3})
        for (int i = 0; i < 200; ++i) g_typedb.loaded.curves.upper_limit_x[ch * 500 + i] = 3500;

    const std::string log = log_entries();
    const std::vector<std::int16_t> upper(
        g_typedb.loaded.curves.upper_limit_x,
        g_typedb.loaded.curves.upper_limit_x + LIMIT_BUFFER_POINTS);
    BoxScript boxes;
    boxes.answer(BoxAnswer::No).answer(BoxAnswer::Yes).answer(BoxAnswer::Yes);
    save_as_reference(g_typedb.loaded);
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(boxes.shown()[0].caption, "Save Type");
    EXPECT_EQ(boxes.shown()[0].text,
              "\nWarning - ChA Upper and/or Lower curve are changed.\n"
              "Ai-mode is active and can have a influence in run-mode ?");
    EXPECT_EQ(boxes.shown()[2].text.substr(0, 15), "\nWarning - ChD ");
    EXPECT_EQ(stored_records(), stored);
    EXPECT_TRUE(g_ai_calls.empty());
    EXPECT_EQ(log_entries(), log) << "nothing stored, nothing logged";
    EXPECT_FALSE(work_file_left());
    EXPECT_TRUE(std::equal(upper.begin(), upper.end(), g_typedb.loaded.curves.upper_limit_x))
        << "the edits stay";

    // Yes to all three: stored, and the changes logged once.
    BoxScript yes;
    yes.answer(BoxAnswer::Yes).answer(BoxAnswer::Yes).answer(BoxAnswer::Yes);
    save_as_reference(g_typedb.loaded);
    EXPECT_TRUE(yes.done());
    EXPECT_NE(stored_records(), stored);
    const std::string entry = log_entries().substr(log.size());
    EXPECT_EQ(count(entry, "Sweep time"), 1u) << entry;
    EXPECT_EQ(count(entry, "Backup setup made"), 1u) << entry;

    // Without adaptive limits nobody is asked.
    make_stored_type();
    const std::vector<std::string> again = stored_records();
    g_typedb.loaded.setup.AI_ON[0] = 0;
    g_typedb.loaded.setup.SWEEP_TIME[0] = 36;
    BoxScript quiet;
    save_as_reference(g_typedb.loaded);
    EXPECT_TRUE(quiet.shown().empty());
    EXPECT_NE(stored_records(), again);
}

TEST_F(StoreTest, FailedWriteLeavesTheOldTypeWholeAndStopsTheSave) {
    make_stored_type();
    g_typedb.loaded.setup.SWEEP_TIME[0] = 35;
    for (int i = 0; i < 200; ++i) g_typedb.loaded.curves.upper_limit_x[i] = 3500;
    // The third table of the save, V7F_AVE, is gone.
    g_typedb.tables.f_ave.table->close();
    g_typedb.tables.f_ave.table = nullptr;
    const std::vector<std::string> stored = stored_records();
    BoxScript boxes;
    boxes.answer(BoxAnswer::Cancel);
    save_as_reference(g_typedb.loaded);
    ASSERT_EQ(boxes.shown().size(), 1u);
    // The old type is back: nothing is lost, and the program goes on.
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
    EXPECT_EQ(boxes.shown()[0].text,
              "Type SPEAKER was not saved: it is as it was before.\n"
              "-spar 8, ERROR in write V7F_AVE.DBF file !!!\nThe program goes on.");
    EXPECT_EQ(BoxScript::fatal_exit_code(), -1);
    EXPECT_TRUE(g_ai_calls.empty()) << "nothing after the failed table";
    // The setup record and the limits written before it are the old ones
    // again.
    EXPECT_EQ(stored_records(), stored);
}

// The adaptive setup record is written in two writes, each with its own
// failure: the run flags' stops the save and puts the type back, the rest's
// is shown and the save goes on to the adaptive curves.
TEST_F(StoreTest, EachWriteOfTheAdaptiveSetupFailsWithItsOwnBox) {
    struct Case {
        const char* failing;
        const char* message;
        bool saved;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"run_flags",
         "-sparERROR in write AI_SETUP.DBF file !!!",
         false,
         {"take_over", "run_flags"}},
        {"setup",
         "ERROR in write AI_SETUP.DBF file",
         true,
         {"take_over", "run_flags", "setup", "curves"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        g_ai_calls.clear();
        static std::string failing;
        failing = c.failing;
        SetupEditorLinks& l = g_setup_editor_links;
        l.write_ai_run_flags = [](LoadedType&, const char*) -> std::int16_t {
            g_ai_calls.push_back("run_flags");
            return failing == "run_flags" ? 1 : 0;
        };
        l.write_ai_setup_record = [](LoadedType&, const char*) -> std::int16_t {
            g_ai_calls.push_back("setup");
            return failing == "setup" ? 1 : 0;
        };
        make_stored_type();
        const std::vector<std::string> stored = stored_records();
        g_typedb.loaded.setup.SWEEP_TIME[0] = 35;
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        save_as_reference(g_typedb.loaded);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
        EXPECT_NE(boxes.shown()[0].text.find(c.message), std::string::npos)
            << boxes.shown()[0].text;
        EXPECT_EQ(BoxScript::fatal_exit_code(), -1);
        EXPECT_EQ(g_ai_calls, c.calls);
        EXPECT_EQ(stored_records() != stored, c.saved);
    }
}

// Where the type cannot be put back either, the write's failure ends the
// program, and the box says so and that the next start puts the type back.
TEST_F(StoreTest, AFailedWriteWhoseUndoFailsTooEndsTheProgramAndSaysSo) {
    make_stored_type();
    auto edit = [](std::int16_t sweep, std::int16_t limit) {
        g_typedb.loaded.setup.SWEEP_TIME[0] = sweep;
        for (int i = 0; i < 200; ++i) g_typedb.loaded.curves.upper_limit_x[i] = limit;
    };
    const std::uint64_t first = dbase::detail::write_count();
    edit(35, 3500);
    {
        BoxScript quiet;
        save_as_reference(g_typedb.loaded);
        ASSERT_TRUE(quiet.shown().empty());
    }
    const long writes = static_cast<long>(dbase::detail::write_count() - first);
    edit(36, 3600);
    // Past the change log's entry and its backups, in the type's own tables;
    // from there no write goes through, the undo's neither.
    dbase::detail::stop_writes_after(writes * 3 / 4);
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    save_as_reference(g_typedb.loaded);
    dbase::detail::stop_writes_after(-1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    const BoxRequest& box = boxes.shown()[0];
    EXPECT_EQ(box.kind, BoxKind::FatalError);
    EXPECT_EQ(box.text.rfind("Type SPEAKER was not saved: the next start of the program puts it "
                             "back as it was before.\n",
                             0),
              0u)
        << box.text;
    EXPECT_NE(box.text.find("\n-spar "), std::string::npos) << box.text;
    EXPECT_TRUE(box.text.ends_with(" !!!\nThe program ends.")) << box.text;
    EXPECT_EQ(BoxScript::fatal_exit_code(), 1);
}

TEST_F(StoreTest, FailedFirstSaveOfANewTypeLeavesNoRecordOfIt) {
    rich_type();
    g_typedb.tables.ph_curve.table->close();
    g_typedb.tables.ph_curve.table = nullptr;
    g_typedb.tables.ph_setup.table->close();
    g_typedb.tables.ph_setup.table = nullptr;
    g_typedb.tables.s_ave.table->close();
    g_typedb.tables.s_ave.table = nullptr;
    BoxScript boxes;
    boxes.answer(BoxAnswer::Cancel);
    save_as_reference(g_typedb.loaded);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "Type SPEAKER was not saved: it is as it was before.\n"
              "-spar 20, ERROR in write V7S_AVE.DBF file !!!\nThe program goes on.");
    EXPECT_TRUE(stored_records().empty());
}

struct CurveCase {
    CurveChoice choice;
    const char* tag;
    bool setup_written;
};
class CurveChoiceTest : public StoreTest, public ::testing::WithParamInterface<CurveCase> {};

TEST_P(CurveChoiceTest, StoresChannelAsUpperLimitUnderItsTagAndLogsIt) {
    const CurveCase& c = GetParam();
    make_stored_type();
    g_typedb.loaded.setup.SWEEP_TIME[0] = 35;
    for (int i = 0; i < 500; ++i)
        g_typedb.loaded.curves.upper_limit_x[i] = g_typedb.loaded.curves.lower_limit_x[i] = 2100;
    const std::string before_log = log_entries();
    BoxScript boxes;
    save_curve_as(g_typedb.loaded, c.choice);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(has_curve(c.tag));
    // Every change of a stored type is logged, the compensation too.
    EXPECT_GT(log_entries().size(), before_log.size());
    set_setup_defaults();
    ASSERT_EQ(read_setup_of_type(kType, 0, 0), 0);
    EXPECT_EQ(g_typedb.loaded.setup.SWEEP_TIME[0] == 35, c.setup_written);
}

INSTANTIATE_TEST_SUITE_P(Choices, CurveChoiceTest,
                         ::testing::Values(CurveCase{CurveChoice::Compensation, "dc", false},
                                           CurveCase{CurveChoice::Master, "ma", true},
                                           CurveCase{CurveChoice::BestFit, "bm", true}));

TEST_F(StoreTest, DifferentLimitsAskForTheUpperCurveAndNoWritesNothing) {
    make_stored_type();
    const std::vector<std::string> stored = stored_records();
    const std::string log = log_entries();
    BoxScript boxes;
    boxes.answer(BoxAnswer::No);
    save_curve_as(g_typedb.loaded, CurveChoice::Master);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "\nUpper and Lower reference NOT same type.\n"
              "Do You want to use the Upper reference curve ?");
    EXPECT_EQ(stored_records(), stored);
    EXPECT_EQ(log_entries(), log);
}

TEST_F(StoreTest, ButtonsFollowTheStoredCurves) {
    ControlModel save, del;
    g_typedb.loaded.has_master_curve[0][0] = 1;
    g_typedb.loaded.has_master_comp[0][0] = 1;
    g_typedb.loaded.has_comp_curve[0][0] = 1;
    init_save_dialog(g_typedb.loaded, save);
    init_delete_dialog(g_typedb.loaded, del);
    EXPECT_FALSE(save.enabled(kSaveMaster));
    EXPECT_FALSE(del.enabled(kDeleteMaster)) << "the master compensation goes first";
    EXPECT_TRUE(del.enabled(kDeleteMasterComp));
    EXPECT_TRUE(del.enabled(kDeleteCompensation));
    EXPECT_FALSE(del.enabled(kDeleteOutCompress));
    EXPECT_FALSE(del.enabled(kDeleteBestFit));
    g_typedb.loaded.has_master_comp[0][0] = 0;
    g_typedb.loaded.has_master_curve[0][0] = 0;
    g_typedb.loaded.has_best_fit = 1;
    init_save_dialog(g_typedb.loaded, save);
    init_delete_dialog(g_typedb.loaded, del);
    EXPECT_TRUE(save.enabled(kSaveMaster));
    EXPECT_FALSE(del.enabled(kDeleteMaster));
    EXPECT_TRUE(del.enabled(kDeleteBestFit));
}

TEST_F(StoreTest, DeletingTheCompensationCurveLogsAndBacksItUp) {
    make_stored_type();
    ASSERT_TRUE(has_curve("dc"));
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    delete_single_curve(g_typedb.loaded, kDeleteCompensation);
    EXPECT_EQ(boxes.shown().at(0).caption, "Delete only Compensation Curve");
    EXPECT_EQ(boxes.shown().at(0).text, "Do you really want to delete this record.\nType: SPEAKER");
    EXPECT_FALSE(has_curve("dc"));
    EXPECT_EQ(g_typedb.loaded.has_comp_curve[0][0], 0);
    const std::string log = log_entries();
    EXPECT_NE(log.find(crlf("Ch A Compensation Curve            : Deleted\n")), std::string::npos);
    EXPECT_NE(log.find("Backup setup made in LOG path"), std::string::npos);
}

TEST_F(StoreTest, DeletedTypeLeavesEveryTableAndTheLogManagerBringsItBack) {
    make_stored_type();
    const std::vector<std::string> stored = stored_records();
    BoxScript boxes;
    boxes.answer(BoxAnswer::Yes);
    ASSERT_TRUE(confirm_delete_type(g_typedb.loaded));
    EXPECT_EQ(boxes.shown().at(0).text,
              "Do you really want to delete this record.\nType: SPEAKER\nMemo: " +
                  std::string(g_typedb.loaded.setup.MEMO[0]));
    EXPECT_EQ(boxes.shown().at(0).caption, "Delete Type");
    delete_whole_type(g_typedb.loaded);
    for (const std::string& left : stored_records()) ADD_FAILURE() << left.substr(0, 16);
    EXPECT_EQ(g_ai_calls, (std::vector<std::string>{"clear_include", "delete"}));
    const std::string log = log_entries();
    EXPECT_NE(log.find(crlf("Current Type Deleted\n")), std::string::npos);
    const auto at = log.find("as:");
    ASSERT_NE(at, std::string::npos);
    const std::string backup = log.substr(at + 3, 12);

    set_clock(2026, 3, 5, 10, 0, 0);
    EXPECT_TRUE(changelog::restore_from_log_entry(g_typedb.loaded, "C:\\HOME", kType, backup));
    EXPECT_EQ(stored_records(), stored);
}

TEST_F(StoreTest, TypeNotStoredHasNothingToDelete) {
    set_setup_defaults();
    std::strcpy(g_typedb.loaded.type_name[0], "NEVERSAVED  ");
    BoxScript boxes;
    EXPECT_FALSE(confirm_delete_type(g_typedb.loaded));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].kind, BoxKind::FatalError);
    EXPECT_EQ(boxes.shown()[0].text, "Type NEVERSAVED is not stored.\nThere is nothing to delete.");
}

TEST_F(StoreTest, DemoCurvesAreStoredOnlyForKindsTheTypeMeasures) {
    rich_type();
    g_typedb.loaded.setup.group_enabled[0][GROUP_B] = 0;
    g_typedb.manager.demo_data_kinds[0] = g_typedb.manager.demo_data_kinds[1] =
        g_typedb.manager.demo_data_kinds[11] = 1;
    BoxScript boxes;
    save_as_reference(g_typedb.loaded);
    EXPECT_TRUE(has_curve("xa", "DEMO0       "));
    EXPECT_FALSE(has_curve("xb", "DEMO1       "));
    EXPECT_TRUE(has_curve("xa", "DEMO11      ")) << "the name keeps it apart from DEMO0";
}

TEST_F(StoreTest, OpeningTheSaveDialogTakesTheDataSmoothing) {
    for (int g = 0; g < GROUP_COUNT; ++g) {
        g_typedb.loaded.setup.smooth_d[0][0][g] = static_cast<std::int16_t>(g + 1);
        g_curves.group_smoothing[g] = 0;
    }
    take_measured_smoothing(g_typedb.loaded);
    EXPECT_EQ(g_curves.group_smoothing[0], 1);
    EXPECT_EQ(g_curves.group_smoothing[8], 9);
    EXPECT_EQ(g_curves.group_smoothing[9], 0) << "Hi-2 and R-23 keep theirs";
    EXPECT_EQ(g_curves.group_smoothing[10], 0);
}

// --- the tolerance-curve library ---------------------------------------------

TEST_F(StoreTest, LibraryListsTheUpperToleranceNamesInKeyOrder) {
    ControlModel c;
    list_tolerance_names(c, ids::tolerance_load::kLoadList);
    EXPECT_EQ(c.row_count(ids::tolerance_load::kLoadList), 0);
    make_stored_type();  // its "ua" and "la" records are no tolerances
    for (const char* name : {"WOOFER      ", "SPK         "}) {
        data_base_curve(name, 0, 2, 1);  // au
        data_base_curve(name, 0, 3, 1);  // al
    }
    ASSERT_FALSE(dbase::failed(g_typedb.tables.curve.table->flush()));
    list_tolerance_names(c, ids::tolerance_load::kLoadList);
    EXPECT_EQ(c.rows(ids::tolerance_load::kLoadList),
              (std::vector<std::string>{"SPK         ", "WOOFER      "}));
    EXPECT_EQ(chosen_tolerance_name(c), "") << "nothing selected";
    c.select(ids::tolerance_load::kLoadList, 1);
    EXPECT_EQ(chosen_tolerance_name(c), "WOOFER      ");
}

TEST_F(StoreTest, SavedToleranceNameIsLettersAndDigitsAndAStoredOneIsAskedAbout) {
    EXPECT_EQ(filtered_tolerance_name("Speaker 1.a"), "Speaker1a");
    EXPECT_EQ(filtered_tolerance_name("SPK         "), "SPK");
    EXPECT_EQ(filtered_tolerance_name("../../ETC"), "ETC");
    ControlModel c;
    c.set_text(ids::tolerance_save::kSaveName, "Speaker1a");
    EXPECT_EQ(tolerance_name_to_save(c), "Speaker1a   ");
    c.set_text(ids::tolerance_save::kSaveName, "");
    EXPECT_EQ(tolerance_name_to_save(c), "");

    c.add_row(ids::tolerance_save::kSaveList, "SPK         ");
    c.set_text(ids::tolerance_save::kSaveName, "SPK");
    BoxScript boxes;
    boxes.answer(BoxAnswer::No).answer(BoxAnswer::Yes);
    EXPECT_EQ(tolerance_name_to_save(c), "");
    EXPECT_EQ(tolerance_name_to_save(c), "SPK         ");
    EXPECT_EQ(boxes.shown().size(), 2u);
}

// A type Setup opened to be mended: a save that would keep a value no design
// reads as the table holds it (a start its member cannot hold) stores
// nothing and says which value to choose; once one is chosen the save goes
// on, writes each value read by its digits as shown and names it in the
// change log with what the file held.
TEST_F(StoreTest, ASaveWaitsForTheValuesToChooseAndNamesTheMendedOnes) {
    rich_type();
    BoxScript boxes;
    save_as_reference(g_typedb.loaded);
    ASSERT_TRUE(seek_type(g_typedb.tables.setup.table, kType));
    for (auto [field, text] : {std::pair{"START_FREQ", "40000"}, std::pair{"DELAY_TIME", "7x"}})
        ASSERT_EQ(g_typedb.tables.setup.table->field(field)->assign(text), dbase::Code::ok);
    ASSERT_FALSE(dbase::failed(g_typedb.tables.setup.table->flush()));
    const std::vector<std::string> stored = stored_records();
    // As the start-up does once it has mended the change log.
    changelog::write_repair_notes(g_app.home_path);

    MendingLoad mending(g_typedb.loaded);
    ASSERT_EQ(read_setup_of_type(kType, 0, 0), 0);
    ASSERT_EQ(read_curves_of_type(kType, 0, 0, 0), 0);
    ASSERT_EQ(read_ph_setup_record(kType, 0, 0), 0);
    mending.done();
    const std::string log = log_entries();
    ASSERT_EQ(mending.mend().mends.size(), 2u);
    EXPECT_EQ(g_typedb.loaded.setup.DELAY_TIME[0], 7);
    const KeptAsRead kept(g_typedb.loaded, [] { write_editor_tables(g_typedb.loaded); });

    boxes.answer(BoxAnswer::Ok);
    save_as_reference(g_typedb.loaded);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "Type SPEAKER was not saved:\nSTART_FREQ holds 40000, which does not fit its field "
              "(-32768..32767).\nRun refuses it: choose its value.");
    EXPECT_EQ(stored_records(), stored);
    EXPECT_EQ(log_entries(), log);

    g_typedb.loaded.setup.START_FREQ[0] = 50;
    save_as_reference(g_typedb.loaded);
    EXPECT_EQ(boxes.shown().size(), 1u);
    ASSERT_TRUE(seek_type(g_typedb.tables.setup.table, kType));
    EXPECT_EQ(g_typedb.tables.setup.table->field("START_FREQ")->to_long(), 50);
    EXPECT_EQ(g_typedb.tables.setup.table->field("DELAY_TIME")->text(), "   7");
    const std::string after = log_entries().substr(log.size());
    EXPECT_NE(after.find(": DELAY_TIME holds \"7x\", which is not a number; saved as 7"),
              std::string::npos)
        << after;
    EXPECT_NE(after.find("Start frequency"), std::string::npos) << after;
}

}  // namespace
