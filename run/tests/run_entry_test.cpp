/*
 * Checks how the program enters run mode: a type is chosen per system, read, checked, and then
 * either loaded for the run or turned away. The fixture writes a small set of good and broken
 * types into new setup tables, then closes those and opens the run tables that the entry works
 * with. The entry tests script an operator, hand it to start_run_mode as callbacks, and compare
 * the prompts, boxes, windows and loaded systems that come out. Settings, loaded type and run
 * state are globals shared by fixture, tests and tested code, so what one case leaves is the
 * starting point of the next unless it is reset. The last test calls the chain loaders directly,
 * without an operator.
 */
#include "run/run_entry.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "curves/curves_state.h"
#include "platform/dbase/file_io.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "run/run_state.h"
#include "run/run_stats.h"
#include "run/serial_numbers.h"
#include "run/tests/run_links_fixture.h"
#include "settings/settings_state.h"
#include "typedb/curve_table.h"
#include "typedb/defaults.h"
#include "typedb/fave_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"
#include "typedb/table_groups.h"
#include "typedb/tests/table_fixture.h"

namespace {

// Holds the stored types and the scripted operator that the tests share. Tests pick types by name
// and rely on the point counts given in SetUp, such as 100 for ALPHA and 50 for BETA, to tell
// which type was really read.
class RunEntry : public TablesTest {
  protected:
    void SetUp() override {
        TablesTest::SetUp();
        install_quiet_run_links();
        std::memset(g_settings.global_settings, 0, sizeof g_settings.global_settings);
        // With OFF here the entry asks for no ID code, so most operators below need no code
        // answers; a test about the code sets "ON " itself.
        std::strcpy(g_settings.global_settings[15], "OFF");
        g_settings.multi_system = g_settings.third_system = g_settings.chain_on = 0;
        open_new_setup_group();
        // The chains are BETA to ALPHA, CHAINED to BAD and CHAINBIG to BIG. With the chain
        // function on, the first is sound and the other two fail at step 2, although CHAINED and
        // CHAINBIG can themselves be read.
        make_type("ALPHA", 100, "");
        make_type("BETA", 50, "ALPHA");
        // The end frequency of 10 lies below the default start of 20 Hz, so the record reads
        // without trouble but its sweep cannot be planned.
        make_type("BAD", 100, "", 10);
        make_type("CHAINED", 80, "BAD");
        // A start frequency its 16-bit member cannot hold: the reader refuses it.
        make_type("BIG", 100, "");
        dbase::Table* setup = g_typedb.tables.setup.table;
        ASSERT_TRUE(seek_type(setup, "BIG"));
        // Assigned as text straight into the table field, because going through the loaded setup
        // would force the value into the 16-bit member first.
        ASSERT_EQ(setup->field("START_FREQ")->assign("40000"), dbase::Code::ok);
        ASSERT_FALSE(dbase::failed(setup->flush()));
        make_type("CHAINBIG", 80, "BIG");
        // Its own results table exists and another program holds it.
        make_type("OWNBAD", 100, "");
        // Other types have been written since the last seek, so the record has to be found again
        // before its fields are assigned.
        ASSERT_TRUE(seek_type(setup, "OWNBAD"));
        ASSERT_EQ(setup->field("SAVE")->assign_long(4), dbase::Code::ok);
        ASSERT_EQ(setup->field("STAT_PATH")->assign("C:\\OWN\\"), dbase::Code::ok);
        ASSERT_FALSE(dbase::failed(setup->flush()));
        ASSERT_TRUE(sys::make_dirs("C:\\OWN"));
        ASSERT_TRUE(sys::write_all("C:\\OWN\\V7STAT.DBF", "not a table at all"));
        // The handle stays open until TearDown, so the file is still held when a test chooses
        // OWNBAD.
        ASSERT_EQ(other_program.open_existing(sys::to_native("C:\\OWN\\V7STAT.DBF"), true),
                  dbase::detail::OpenResult::ok);
        // The result-folder refusals, OWNBAD's included, are tested with AUT in this setting.
        std::strcpy(g_settings.global_settings[18], "AUT");
        ASSERT_EQ(close_setup_tables(), 0);
        // make_type leaves the last written name in row 0; without this the tests would start with
        // OWNBAD as the held type.
        std::memset(g_typedb.loaded.type_name, 0, sizeof g_typedb.loaded.type_name);
        BoxScript boxes;
        ASSERT_EQ(open_run_tables(), 0);
        // run_state outlives a single test, so counts, names and layout are zeroed to let the
        // tests expect exact values such as one reject or an untouched row.
        std::memset(&run_state.run_stats, 0, sizeof run_state.run_stats);
        std::memset(run_state.stat_type_names, 0, sizeof run_state.stat_type_names);
        std::memset(&run_state.step_channel_layout, 0, sizeof run_state.step_channel_layout);
    }
    void TearDown() override {
        // Releases the held results table before the run tables and the base fixture are taken
        // down.
        other_program.close();
        close_run_tables();
        g_settings.multi_system = g_settings.third_system = g_settings.chain_on = 0;
        TablesTest::TearDown();
    }
    // Builds a type from the defaults in row 0 of the global loaded setup and writes it from
    // there, so each call overwrites what system 0 held. It needs the setup tables open, which is
    // why SetUp calls it before close_setup_tables.
    static void make_type(const char* name, int points, const char* chain, int end = 20000) {
        set_setup_defaults();
        g_typedb.loaded.setup.POINT[0] = static_cast<std::int16_t>(points);
        g_typedb.loaded.setup.END_FREQ[0] = end;
        copy_text(g_typedb.loaded.setup.CHAIN[0], NAME_SIZE, chain);
        copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, padded_type_name(name));
        write_type_tables(g_typedb.loaded.type_name[0]);
    }
    // The type system s holds before the entry, as a mode that read it left it.
    static void hold(const char* name, int s) {
        // A failed ASSERT returns from this helper alone; the calling test is marked as failed but
        // carries on.
        ASSERT_EQ(
            read_setup_of_type(padded_type_name(name).c_str(), static_cast<std::int16_t>(s), 0), 0);
    }

    dbase::detail::File other_program;

    // The operator's answers: per system caption the chosen type ("" for a
    // cancelled choice), then the ID code answers in turn.
    struct Operator {
        Operator(std::vector<const char*> t, std::vector<int> c)
            : types(std::move(t)), codes(std::move(c)) {}
        std::vector<const char*> types;
        std::vector<int> codes;
        // captions logs every type choice in order; asked logs, for each code question, the
        // caption of the choice just before it. Together they show which system was prompted and
        // how often.
        std::vector<int> captions, asked;
        int windows = 0;
    };
    // The callbacks keep a reference to op, so it must outlive the returned steps. They also write
    // to it, which is why the case tables are looped over by non-const reference.
    RunEntrySteps steps(Operator& op) {
        RunEntrySteps st;
        st.choose_type = [&op](int caption) {
            op.captions.push_back(caption);
            // The number of choices so far picks the answer. at() throws when the entry prompts
            // more often than scripted, so an unexpected extra prompt fails the test.
            const char* t = op.types.at(op.captions.size() - 1);
            // A cancelled choice returns before the copy, so the type name of the system stays as
            // it was.
            if (!*t) return 'X';
            // Caption 0 is the single-system prompt and fills row 0; captions 1 to 3 fill rows 0
            // to 2, so caption 2 writes type_name[1].
            copy_text(g_typedb.loaded.type_name[caption == 0 ? 0 : caption - 1], NAME_SIZE,
                      padded_type_name(t));
            return 'C';
        };
        st.ask_id_code = [&op] {
            // back() needs an earlier entry, so the code may be asked for only after a type
            // choice.
            op.asked.push_back(op.captions.back());
            return op.codes.at(op.asked.size() - 1);
        };
        st.show_help_file = [](int) {};
        st.start_run_window = [&op] { ++op.windows; };
        return st;
    }
};

TEST_F(RunEntry, OneSystemReadsTheChosenType) {
    std::strcpy(g_settings.global_settings[15], "ON ");
    // Serial flag, old type name and two reject counts are planted here so that the checks below
    // can tell a reset from a value that was zero all along.
    run_state.serial_auto[0] = 1;
    std::strcpy(run_state.stat_type_names[0], "ALPHA       ");
    count_unit_total(0, 2, true);
    count_unit_total(1, 0, true);

    Operator op{{"BETA"}, {1}};
    BoxScript boxes;
    EXPECT_TRUE(start_run_mode(g_typedb.loaded, steps(op)));
    EXPECT_EQ(op.windows, 1);
    EXPECT_EQ(op.captions, std::vector<int>{0});
    EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 50);
    EXPECT_EQ(run_state.serial_auto[0], 0);
    EXPECT_EQ(run_state.run_system_loaded[0], 1);
    // The statistics of the old type go, those of the other systems stay.
    EXPECT_STREQ(run_state.stat_type_names[0], "BETA        ");
    // The first count was made for system 0 and the second for system 1. The system is the middle
    // index here, so [2][0][0] must be cleared while [0][1][0] keeps its 1.
    EXPECT_EQ(run_state.run_stats.rejected_count[2][0][0], 0);
    EXPECT_EQ(run_state.run_stats.rejected_count[0][1][0], 1);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(RunEntry, NoWindowWithoutAReadType) {
    std::strcpy(g_settings.global_settings[15], "ON ");
    struct Case {
        const char* what;
        Operator op;
    } cases[] = {
        {"cancelled", {{""}, {}}},
        {"code refused", {{"ALPHA"}, {0}}},
        {"type not found", {{"NOSUCH"}, {1}}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxScript boxes;
        EXPECT_FALSE(start_run_mode(g_typedb.loaded, steps(c.op)));
        EXPECT_EQ(c.op.windows, 0);
        EXPECT_EQ(run_state.run_system_loaded[0], 0);
        // Cancelling or a refused code is the operator's own doing and passes silently; a name
        // that is not stored brings exactly one box.
        EXPECT_EQ(boxes.shown().size(), std::strcmp(c.what, "type not found") == 0 ? 1u : 0u);
    }
}

TEST_F(RunEntry, UnknownTypeIsSaidAndNotKeptAsTheDefault) {
    copy_text(g_typedb.default_type_name[0], NAME_SIZE, "ALPHA       ");
    // One scripted answer is enough because an unknown name ends the entry instead of prompting
    // again; a second prompt would throw.
    Operator op{{"ALPAH"}, {}};
    BoxScript boxes;
    EXPECT_FALSE(start_run_mode(g_typedb.loaded, steps(op)));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].kind, BoxKind::Error);
    EXPECT_EQ(boxes.shown()[0].text,
              "The type \"ALPAH\" is not stored in V7SETUP.DBF.\nChoose one of the listed types.");
    EXPECT_STREQ(g_typedb.loaded.type_name[0], "ALPHA       ");
}

// A type whose sweep cannot be planned or that its reader refuses, chosen or
// reached in the chain the units would follow, is refused with a box and the
// choice comes back; the program goes on.
TEST_F(RunEntry, RefusedTypeIsSaidAndChosenAgain) {
    // Expected texts are put together from these pieces. The "again" line is added by the case
    // where it belongs, since the boxes for BIG and OWNBAD do not carry it.
    const std::string bad =
        "The sweep of type \"BAD\" cannot be planned:\nstart 20 Hz, stop 10 Hz, 100 points.\n"
        "The stop frequency is below the start frequency.\n";
    const std::string big =
        "The type BIG in C:\\V7\\REF\\V7SETUP.DBF cannot be read:\nSTART_FREQ holds 40000, which "
        "does not fit its field (-32768..32767).";
    const std::string again = "Choose another type, or mend this one in Setup.";
    // The middle line is the system's message for EAGAIN, so the refusal comes from the file being
    // held elsewhere, not from its unusable contents.
    const std::string own =
        "V7STAT.DBF exists but cannot be opened: C:\\OWN\\V7STAT.DBF\nResource temporarily "
        "unavailable\nNo result of this type can be stored there.";
    // This is the name expected back in system 0 when a refusal is followed by a cancelled choice.
    copy_text(g_typedb.default_type_name[0], NAME_SIZE, "ALPHA       ");
    struct Case {
        const char* what;
        short chain, multi;
        Operator op;
        // A repeated caption means the same system was asked again. In "second system", 1, 2, 2
        // stands for ALPHA taken, BAD refused, then the new choice for system 2 cancelled.
        std::vector<int> captions;
        std::vector<std::string> boxes;
        std::vector<int> loaded;
        const char* type0;  // system 0's type afterwards, and its points when loaded
        int points;
    } cases[] = {
        {"chosen again", 0, 0, {{"BAD", "BETA"}, {}}, {0, 0}, {bad + again}, {1, 0, 0}, "BETA", 50},
        {"then cancelled", 0, 0, {{"BAD", ""}, {}}, {0, 0}, {bad + again}, {0, 0, 0}, "ALPHA", 0},
        // BETA's chain is read to be checked; BETA itself is in the system again.
        {"in the chain",
         1,
         0,
         {{"CHAINED", "BETA"}, {}},
         {0, 0},
         {bad + "It is step 2 of the chain of type \"CHAINED\".\n" + again},
         {1, 0, 0},
         "BETA",
         50},
        {"chain off", 0, 0, {{"CHAINED"}, {}}, {0}, {}, {1, 0, 0}, "CHAINED", 80},
        {"second system",
         0,
         1,
         {{"ALPHA", "BAD", ""}, {}},
         {1, 2, 2},
         {bad + again},
         {1, 0, 0},
         "ALPHA",
         100},
        {"refused by its reader",
         0,
         0,
         {{"BIG", "BETA"}, {}},
         {0, 0},
         {big},
         {1, 0, 0},
         "BETA",
         50},
        // Every unit would fail to store its result.
        {"its own results table does not open",
         0,
         0,
         {{"OWNBAD", "BETA"}, {}},
         {0, 0},
         {own},
         {1, 0, 0},
         "BETA",
         50},
        // Every unit would load the step through the reader and its box.
        {"its reader refuses a chain step",
         1,
         0,
         {{"CHAINBIG", ""}, {}},
         {0, 0},
         {big,
          "The type \"BIG\" cannot be read.\nIt is step 2 of the chain of type \"CHAINBIG\".\n" +
              again},
         {0, 0, 0},
         "ALPHA",
         0},
        // The next system is offered as after any other refusal.
        {"first system refused by its reader",
         0,
         1,
         {{"BIG", "", "BETA"}, {}},
         {1, 1, 2},
         {big},
         {0, 1, 0},
         "ALPHA",
         0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_settings.chain_on = c.chain;
        g_settings.multi_system = c.multi;
        // The case before may have left BETA or CHAINED in system 0, so ALPHA is read back and the
        // name of system 1 emptied before each entry.
        hold("ALPHA", 0);
        std::memset(g_typedb.loaded.type_name[1], 0, NAME_SIZE);
        BoxScript boxes;
        // One loaded system is enough for the window in these cases, which use one or two systems.
        // It is not a general rule: SeveralSystems shows that cancelling system 3 prevents the
        // window with two systems loaded.
        EXPECT_EQ(start_run_mode(g_typedb.loaded, steps(c.op)),
                  std::find(c.loaded.begin(), c.loaded.end(), 1) != c.loaded.end());
        EXPECT_EQ(c.op.captions, c.captions);
        std::vector<std::string> shown;
        for (const auto& b : boxes.shown()) {
            EXPECT_EQ(b.kind, BoxKind::Error);
            shown.push_back(b.text);
        }
        EXPECT_EQ(shown, c.boxes);
        for (int s = 0; s < SYSTEM_COUNT; ++s)
            EXPECT_EQ(run_state.run_system_loaded[s], c.loaded[s]) << s;
        EXPECT_EQ(g_typedb.loaded.type_name[0], padded_type_name(c.type0));
        // Points are compared just for a loaded system 0; the 0 in the other rows of the table is
        // a filler.
        if (c.loaded[0] == 1) {
            EXPECT_EQ(g_typedb.loaded.setup.POINT[0], c.points);
        }
        EXPECT_STREQ(g_typedb.loaded.type_name[1], c.loaded[1] ? "BETA        " : "")
            << "a refused type is not the default";
    }
}

// A folder of the type that the units' files go to is taken as written, a
// slash as a backslash; one that leads outside the drive folders refuses the
// type where the units would use it, so that no file goes to another folder.
TEST_F(RunEntry, TypeFolderOutsideTheDrivesIsRefused) {
    // Types are written through the setup tables, so the run tables opened by SetUp give way to
    // them and are opened again once the types exist.
    close_run_tables();
    ASSERT_EQ(open_setup_tables(), 0);
    // The save value follows the folder under test: 1 for the types with a DAT_PATH, 4 for those
    // with a STAT_PATH, and 5 for SLASHED, which has both.
    auto folder_type = [](const char* name, const char* dat, const char* stat, int save) {
        set_setup_defaults();
        copy_text(g_typedb.loaded.setup.DAT_PATH[0], PATH_SIZE, dat);
        copy_text(g_typedb.loaded.setup.STAT_PATH[0], PATH_SIZE, stat);
        g_typedb.loaded.setup.SAVE[0] = static_cast<std::int16_t>(save);
        copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, padded_type_name(name));
        write_type_tables(g_typedb.loaded.type_name[0]);
    };
    // Besides the forward slashes, the result folder lacks its closing separator; the file check
    // at the end still expects V7STAT.DBF inside C:\TYPE\RES.
    folder_type("SLASHED", "C:/TYPE/DAT/", "C:/TYPE/RES", 5);
    folder_type("DATAOUT", "C:\\..\\..\\X\\", "c:", 1);
    folder_type("RESOUT", "c:", "C:/../Y/", 4);
    folder_type("DATAREL", "ESCF\\", "c:", 1);
    folder_type("RESHOST", "c:", "/srv/x/", 4);
    folder_type("RESUNC", "c:", "\\\\server\\share\\", 4);
    folder_type("DATAQ", "Q:\\DAT\\", "c:", 1);
    ASSERT_EQ(close_setup_tables(), 0);
    {
        BoxScript boxes;
        ASSERT_EQ(open_run_tables(), 0);
    }
    const std::string again = "\nChoose another type, or mend this one in Setup.";
    struct Case {
        const char *type, *p07, *p18;
        std::string box;  // empty: the type is taken
    } cases[] = {
        {"SLASHED", "AUT", "AUT", ""},
        {"DATAOUT", "AUT", "OFF",
         "The data folder \"C:\\..\\..\\X\\\" of type \"DATAOUT\" leads outside the drive "
         "folders." +
             again},
        {"DATAOUT", "ON ", "OFF", ""},  // the data go to the Data folder
        {"RESOUT", "OFF", "AUT",
         "The result folder \"C:/../Y/\" of type \"RESOUT\" leads outside the drive folders." +
             again},
        // Neither the program folder nor a folder of the computer, and never
        // the drive's root in their place.
        {"DATAREL", "AUT", "OFF",
         "The data folder \"ESCF\\\" of type \"DATAREL\" names no drive." + again},
        {"RESHOST", "OFF", "AUT",
         "The result folder \"/srv/x/\" of type \"RESHOST\" names no drive." + again},
        {"RESUNC", "OFF", "AUT",
         "The result folder \"\\\\server\\share\\\" of type \"RESUNC\" is a network folder, "
         "not one on a drive." +
             again},
        {"DATAQ", "AUT", "OFF",
         "The data folder \"Q:\\DAT\\\" of type \"DATAQ\" is on drive Q:, which is not mapped." +
             again},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.p07 + " " + c.p18);
        // Settings 7 and 18 decide whether the type's folders matter. DATAOUT is refused with AUT
        // in setting 7 but taken with "ON ", although its folder is the same.
        std::strcpy(g_settings.global_settings[7], c.p07);
        std::strcpy(g_settings.global_settings[18], c.p18);
        hold("ALPHA", 0);
        // The empty second answer cancels the choice that follows a refusal; it goes unused when
        // the type is taken.
        Operator op{{c.type, ""}, {}};
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes);  // "Create Path" of the result folder
        EXPECT_EQ(start_run_mode(g_typedb.loaded, steps(op)), c.box.empty());
        // Only error boxes are compared, since the question about creating the folder may be among
        // those shown.
        std::vector<std::string> errors;
        for (const auto& b : boxes.shown())
            if (b.kind == BoxKind::Error) errors.push_back(b.text);
        EXPECT_EQ(errors, c.box.empty() ? std::vector<std::string>{} : std::vector{c.box});
    }
    EXPECT_STREQ(g_typedb.loaded.type_name[0], "ALPHA       ") << "the refused type is not kept";
    EXPECT_TRUE(sys::file_exists("C:\\TYPE\\RES\\V7STAT.DBF"));
    // These are the places where a misread folder would show up under the station directory: ESCF
    // from DATAREL, a drive folder made for Q:, or a results table in the directory itself.
    for (const char* elsewhere : {"ESCF", "drives/q", "V7STAT.DBF"})
        EXPECT_FALSE(std::filesystem::exists(sys::station_dir() / elsewhere)) << elsewhere;
}

// The modes after Run work on the system's type name and values together: a
// refused type, or a refused step of its chain, leaves every byte of them as
// they were before the choice.
TEST_F(RunEntry, RefusalLeavesTheSystemAsItWas) {
    // Needed for CHAINED and CHAINBIG, which are refused only when the chain is followed.
    g_settings.chain_on = 1;
    LoadedType& loaded = g_typedb.loaded;
    for (const char* refused : {"BAD", "CHAINED", "BIG", "CHAINBIG", "OWNBAD"}) {
        SCOPED_TRACE(refused);
        hold("ALPHA", 0);
        const auto setup = std::make_unique<TypeSetup>();
        // Copied bytewise because the later memcmp looks at padding too, which a plain assignment
        // need not carry over.
        std::memcpy(setup.get(), &loaded.setup, sizeof(TypeSetup));
        char names[SYSTEM_COUNT][NAME_SIZE];
        // Takes the names of all systems, so a refusal in system 0 that disturbs a neighbour is
        // caught as well.
        std::memcpy(names, loaded.type_name, sizeof names);
        const std::int16_t c2 = loaded.c2_available[0];

        Operator op{{refused, ""}, {}};
        BoxScript boxes;
        EXPECT_FALSE(start_run_mode(loaded, steps(op)));
        EXPECT_FALSE(boxes.shown().empty());
        EXPECT_EQ(std::memcmp(setup.get(), &loaded.setup, sizeof(TypeSetup)), 0);
        EXPECT_EQ(std::memcmp(names, loaded.type_name, sizeof names), 0);
        EXPECT_EQ(loaded.c2_available[0], c2);
    }
}

TEST_F(RunEntry, SeveralSystems) {
    g_settings.multi_system = 1;
    std::strcpy(g_settings.global_settings[15], "ON ");
    // The code is asked for until it is accepted once and then not again in that entry. With codes
    // 0 and 1, system 1 stays unloaded, the question returns at system 2, and only that system is
    // loaded.
    struct Case {
        const char* what;
        short third;
        Operator op;
        bool window;
        std::vector<int> asked;  // the captions whose choice asked for the code
        std::vector<int> loaded;
    } cases[] = {
        {"system 1 cancelled", 0, {{"", "ALPHA"}, {1}}, true, {2}, {0, 1, 0}},
        {"code refused, asked again", 0, {{"ALPHA", "BETA"}, {0, 1}}, true, {1, 2}, {0, 1, 0}},
        {"code accepted once", 1, {{"ALPHA", "BETA", "ALPHA"}, {1}}, true, {1}, {1, 1, 1}},
        {"refused at every prompt", 0, {{"ALPHA", "BETA"}, {0, 0}}, false, {1, 2}, {0, 0, 0}},
        {"system 3 cancelled", 1, {{"ALPHA", "BETA", ""}, {1}}, false, {1}, {1, 1, 0}},
        {"system 1 not found", 0, {{"NOSUCH"}, {1}}, false, {1}, {0, 0, 0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_settings.third_system = c.third;
        EXPECT_EQ(start_run_mode(g_typedb.loaded, steps(c.op)), c.window);
        EXPECT_EQ(c.op.windows, c.window ? 1 : 0);
        EXPECT_EQ(c.op.asked, c.asked);
        // The cases run on without clearing these flags, so {0, 0, 0} right after {1, 1, 1} also
        // proves that each entry starts them afresh.
        for (int s = 0; s < SYSTEM_COUNT; ++s)
            EXPECT_EQ(run_state.run_system_loaded[s], c.loaded[s]) << s;
    }
}

TEST_F(RunEntry, ChainStepLoads) {
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, padded_type_name("BETA"));
    ASSERT_EQ(load_run_type(g_typedb.loaded, g_typedb.loaded.type_name[0], 0, 0, 0), 1);
    // SetUp zeroed the layout, so a 50 here can only come from loading BETA with step argument 0.
    EXPECT_EQ(run_state.step_channel_layout.points[0][0], 50);
    // The successor named by the CHAIN field the read overwrites.
    ASSERT_EQ(load_run_type(g_typedb.loaded, g_typedb.loaded.setup.CHAIN[0], 0, 0, 7), 1);
    // BETA's CHAIN names ALPHA, whose 100 points prove that the name survived until the record was
    // found, even though it lay in the setup being replaced.
    EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 100);
    EXPECT_EQ(run_state.step_channel_layout.points[3][0], 100);
    EXPECT_EQ(run_state.step_channel_layout.points[1][0], 0);
    // An unknown and an empty name both return 0, and the setup keeps ALPHA's 100 points, which
    // the checks further down rely on.
    EXPECT_EQ(load_run_type(g_typedb.loaded, "NOSUCH", 0, 0, 1), 0);
    EXPECT_EQ(load_run_type(g_typedb.loaded, "", 0, 0, 1), 0);

    // Before the next unit the system's first chain type comes back.
    copy_text(run_state.chain_first_types[0], NAME_SIZE, padded_type_name("BETA"));
    // Success is reported even though nothing is read, so the return value alone does not tell
    // whether the setup changed; the points do.
    EXPECT_EQ(load_type_if_multi(g_typedb.loaded, 1, 0, 0), 1);
    EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 100);  // chain function off: nothing read
    g_settings.chain_on = 1;
    // With a second argument of 0 the result is 0 and the setup stays, even with the chain
    // function on. Only the next call, with 1, brings BETA and its 50 points back.
    EXPECT_EQ(load_type_if_multi(g_typedb.loaded, 0, 0, 0), 0);
    EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 100);
    EXPECT_EQ(load_type_if_multi(g_typedb.loaded, 1, 0, 0), 1);
    EXPECT_EQ(g_typedb.loaded.setup.POINT[0], 50);
}

}  // namespace
