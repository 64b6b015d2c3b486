// A stored type with a number its reader cannot take: the type is refused
// whole, with a box that names the type, the file, the field and the number,
// and nothing of it reaches the loaded setup.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/read_repairs.h"
#include "table_fixture.h"
#include "typedb/as_read.h"
#include "typedb/current_type.h"
#include "typedb/curve_text.h"
#include "typedb/defaults.h"
#include "typedb/record.h"
#include "typedb/setup_record.h"
#include "typedb/text_fields.h"

namespace {

constexpr const char* kName = "AB1         ";

class RefusedType : public TablesTest {
  protected:
    // The good type AB1 in every table of the Setup group.
    void store_good_type() {
        set_setup_defaults();
        copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, kName);
        write_type_tables(kName);
    }

    // The field of a type's record in V7SETUP, V7F_AVE or PH_SETUP, as stored
    // characters.
    static void poke(const std::string& table, const char* field, const char* stored,
                     const char* name = kName) {
        dbase::Table* t = table == "V7SETUP"   ? g_typedb.tables.setup.table
                          : table == "V7F_AVE" ? g_typedb.tables.f_ave.table
                                               : g_typedb.tables.ph_setup.table;
        ASSERT_TRUE(seek_type(t, name));
        ASSERT_EQ(t->field(field)->assign(stored), dbase::Code::ok);
        ASSERT_FALSE(dbase::failed(t->flush()));
    }

    // The Setup command on AB1, another type held before: how often the
    // editor opened; `in_editor` runs while it is open, with the type as
    // the load left it.
    static int open_in_setup(void (*in_editor)() = nullptr) {
        set_setup_start_values();
        copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "HELD");
        static int editors = 0;
        static void (*editing)() = nullptr;
        editors = 0;
        editing = in_editor;
        TypeLoadSteps steps{};
        steps.choose_setup_type = [](int) {
            copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, kName);  // as the type choice does
            return 'C';
        };
        steps.read_ai_setup_record = [](const char*, int) { return std::int16_t{7}; };
        steps.read_ai_curves = [](const char*, int) { return std::int16_t{7}; };
        steps.reset_edit_state_for_loaded_type = [](int) {};
        steps.run_setup_editor = [](ui::Window*) {
            ++editors;
            if (editing) editing();
        };
        load_current_type(nullptr, steps);
        return editors;
    }

    // The editor's save: its writers, with the type kept as read when the
    // editor opened, and `edit` made after.
    static void save_as_setup_does(void (*edit)() = nullptr) {
        const KeptAsRead kept(g_typedb.loaded, [] { write_type_tables(kName); });
        if (edit) edit();
        write_type_tables(kName);
    }

    // What a read must leave as it was: the setups and names of every system.
    struct Loaded {
        std::unique_ptr<TypeSetup> setup = std::make_unique<TypeSetup>();
        char names[SYSTEM_COUNT][NAME_SIZE];
        Loaded() {
            std::memcpy(setup.get(), &g_typedb.loaded.setup, sizeof(TypeSetup));
            std::memcpy(names, g_typedb.loaded.type_name, sizeof names);
        }
        bool unchanged() const {
            return std::memcmp(setup.get(), &g_typedb.loaded.setup, sizeof(TypeSetup)) == 0 &&
                   std::memcmp(names, g_typedb.loaded.type_name, sizeof names) == 0;
        }
    };
};

TEST_F(RefusedType, ANumberOutOfReachRefusesTheWholeTypeWithItsBox) {
    open_new_setup_group();
    struct Case {
        const char* table;
        const char* field;
        const char* stored;
        const char* said;
    };
    const Case cases[] = {
        // Held as -25536 and 20 by a 16-bit member.
        {"V7SETUP", "START_FREQ", "40000",
         "START_FREQ holds 40000, which does not fit its field (-32768..32767)"},
        {"V7SETUP", "START_FREQ", "65556",
         "START_FREQ holds 65556, which does not fit its field (-32768..32767)"},
        // The fault a bound keeps out: no sweep starts after a delay below 0.
        {"V7SETUP", "DELAY_TIME", "-5", "DELAY_TIME holds -5, below 0"},
        {"V7SETUP", "DELAY_TIME", "-1", "DELAY_TIME holds -1, below 0"},
        // A number too wide for its field, which a writer leaves as
        // asterisks, is no number.
        {"V7SETUP", "A_GAIN", "***", "A_GAIN holds \"***\", which is not a number"},
        {"V7F_AVE", "TOL_1", "****", "TOL_1 holds \"****\", which is not a number"},
        // A record of another table refuses the type as well.
        {"PH_SETUP", "R_START", "40000",
         "R_START holds 40000, which does not fit its field (-32768..32767)"},
        // Characters the engine would read as another number, as a curve
        // point's are refused: it would run as 5 and be saved as "   5".
        {"V7SETUP", "DELAY_TIME", "5abc", "DELAY_TIME holds \"5abc\", which is not a number"},
        {"V7SETUP", "POINT", "1.5", "POINT holds \"1.5\", which is not a number"},
        {"PH_SETUP", "WAKEUP", "- 20", "WAKEUP holds \"- 20\", which is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.field + " " + c.stored);
        store_good_type();
        poke(c.table, c.field, c.stored);
        set_setup_start_values();
        const Loaded before;
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        EXPECT_EQ(read_setup_of_type(kName, 1, 2), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, "Error");
        EXPECT_EQ(boxes.shown()[0].text, "The type AB1 in " + ref(std::string(c.table) + ".DBF") +
                                             " cannot be read:\n" + c.said + ".");
        EXPECT_TRUE(before.unchanged());
    }
    // The same type within reach reads, and so does every value the design
    // reads as stored: past what a user can enter, a flag other than 0 and 1,
    // a point past the type's points, a bound that means "not set".
    const Case stored[] = {
        {"V7SETUP", "OUT_LEVEL2", "9500", ""},  {"V7SETUP", "SWEEP_TIME", "321", ""},
        {"V7SETUP", "START_FREQ", "25001", ""}, {"V7SETUP", "DELAY_TIME", "9999", ""},
        {"V7SETUP", "A_VALID", "5", ""},        {"V7SETUP", "RES_START", "500", ""},
        {"V7F_AVE", "TOL_1", "9999", ""},       {"V7F_AVE", "TOL_1", "-5", ""},
        {"PH_SETUP", "R_START", "-5", ""},
    };
    for (const Case& c : stored) {
        SCOPED_TRACE(std::string(c.table) + " " + c.field + " " + c.stored);
        store_good_type();
        poke(c.table, c.field, c.stored);
        BoxScript none;
        EXPECT_EQ(read_setup_of_type(kName, 1, 2), 0);
        EXPECT_TRUE(none.shown().empty());
    }
}

// A point of a stored curve is read as it stands, off the 12-bit scale of
// the curves included; text that is no number refuses the type, named with
// the curve, the point and what it holds; a point past the type's point
// count is never read and refuses nothing. The output compression's MAX is
// read as stored too.
TEST_F(RefusedType, ACurvePointThatIsNoNumberRefusesTheType) {
    open_new_setup_group();
    // The character places of point i (from 1) in its DATA field.
    auto poke_point = [](dbase::Table* t, const std::string& tag, int i, const char* four) {
        ASSERT_TRUE(seek_key(t, tag + kName));
        dbase::Field* f = t->field(data_field_name((i - 1) / POINTS_PER_FIELD));
        std::string text = f->text();
        text.resize(DATA_FIELD_WIDTH, ' ');
        text.replace(static_cast<std::size_t>((i - 1) % POINTS_PER_FIELD) * 4, 4, four);
        ASSERT_EQ(f->assign(text), dbase::Code::ok);
        ASSERT_FALSE(dbase::failed(t->flush()));
    };
    struct Case {
        const char* table;
        const char* tag;
        int point;  // 0: the MAX of the output compression
        const char* stored;
        const char* said;  // empty: the type reads
    };
    const Case cases[] = {
        {"V7CURVE", "ua", 12, "9999", ""},
        {"V7CURVE", "hl", 100, "4096", ""},
        {"V7CURVE", "oc", 0, "9999", ""},
        {"V7CURVE", "oc", 0, "12ab", "oc MAX holds \"12ab\", which is not a number"},
        {"PH_CURVE", "pu", 1, "-5  ", ""},
        // Text the reader would take as some other number, or as 0.
        {"V7CURVE", "ua", 12, "abcd", "ua point 12 (DATA1) holds \"abcd\", which is not a number"},
        {"V7CURVE", "lb", 60, "12ab", "lb point 60 (DATA2) holds \"12ab\", which is not a number"},
        {"PH_CURVE", "tl", 2, "- 5 ", "tl point 2 (DATA1) holds \"- 5\", which is not a number"},
        {"PH_CURVE", "pu", 1, "+5  ", ""},
        {"V7CURVE", "ua", 12, " 7  ", ""},
        {"V7CURVE", "ua", 12, "4095", ""},
        {"V7CURVE", "la", 101, "9999", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + c.stored);
        set_setup_defaults();
        g_typedb.loaded.setup.POINT[0] = 100;
        g_typedb.loaded.out_comp_max[0] = 4000;
        copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, kName);
        write_type_tables(kName);
        data_base_curve(kName, 0, 1, 1);
        dbase::Table* t = std::string(c.table) == "V7CURVE" ? g_typedb.tables.curve.table
                                                            : g_typedb.tables.ph_curve.table;
        if (c.point == 0) {
            ASSERT_TRUE(seek_key(t, std::string(c.tag) + kName));
            ASSERT_EQ(t->field("MAX")->assign(c.stored), dbase::Code::ok);
            ASSERT_FALSE(dbase::failed(t->flush()));
        } else {
            poke_point(t, c.tag, c.point, c.stored);
        }
        set_setup_start_values();
        const Loaded before;
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        const bool refused = *c.said != '\0';
        EXPECT_EQ(read_setup_of_type(kName, 0, 0), refused ? 1 : 0);
        if (!refused) {
            EXPECT_TRUE(boxes.shown().empty());
            continue;
        }
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "The type AB1 in " + ref(std::string(c.table) + ".DBF") +
                                             " cannot be read:\n" + c.said + ".");
        EXPECT_TRUE(before.unchanged());
    }
}

// A number that a read rule repairs (the start below 5 Hz reads as 5) is read
// and named in the change log with the file, the type and both numbers,
// once a run however often the type is read.
TEST_F(RefusedType, ARepairedNumberIsReadAndNamedOnceInTheChangeLog) {
    open_new_setup_group();
    store_good_type();
    poke("V7SETUP", "START_FREQ", "-5");
    // As the start-up does once it has mended the change log.
    changelog::write_repair_notes("C:\\HOME");
    auto log = [] { return sys::read_all("C:\\HOME\\LOG\\V7_LOG.TXT").value_or(""); };
    BoxScript boxes;
    for (int read = 0; read < 2; ++read) {
        EXPECT_EQ(read_setup_of_type(kName, 0, 0), 0);
        EXPECT_EQ(g_typedb.loaded.setup.START_FREQ[0], 5);
    }
    EXPECT_TRUE(boxes.shown().empty());
    const std::string line =
        "Type AB1 in " + ref("V7SETUP.DBF") + ": START_FREQ -5 is read as 5\r\n";
    const std::string text = log();
    EXPECT_EQ(text.find(line), text.rfind(line)) << text;
    EXPECT_NE(text.find(line), std::string::npos) << text;
}

// The codes a read once refused are read as the instrument and the run read
// them: an input range code past the 18 ranges as the code-3 state, a pulse
// time not listed as 75 ms, an output word past its five bits as 24 (both
// outputs on), a pulse mark past the pulse curve's last point as that
// point; each named in the change log with what the file holds.
TEST_F(RefusedType, CodesPastTheirListsReadAsTheDesignReadsThem) {
    open_new_setup_group();
    const struct {
        const char* field;
        const char* stored;
        long read;
        const char* line;
    } cases[] = {
        {"A_GAIN", "999", 3, "A_GAIN 999 is read as 3"},
        {"C_GAIN", "-1", 3, "C_GAIN -1 is read as 3"},
        {"PULS_FREQ", "6", 0, "PULS_FREQ 6 is read as 0"},
        {"PULS_FREQ", "9", 0, "PULS_FREQ 9 is read as 0"},
        {"OUT_MUTE", "40", 24, "OUT_MUTE 40 is read as 24"},
        {"OUT_MUTE", "-1", 24, "OUT_MUTE -1 is read as 24"},
        {"PULS_END", "500", 499, "PULS_END 500 is read as 499"},
        {"PULS_START", "999", 499, "PULS_START 999 is read as 499"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.stored);
        store_good_type();
        poke("V7SETUP", c.field, c.stored);
        g_app.repairs_waiting.clear();
        g_app.repairs_named.clear();
        BoxScript none;
        ASSERT_EQ(read_setup_of_type(kName, 0, 0), 0);
        EXPECT_TRUE(none.shown().empty());
        const TypeSetup& t = g_typedb.loaded.setup;
        const std::string field = c.field;
        const long held = field == "A_GAIN"      ? t.channel_gain[0][0]
                          : field == "C_GAIN"    ? t.channel_gain[0][2]
                          : field == "PULS_FREQ" ? t.PULS_FREQ[0][0]
                          : field == "OUT_MUTE"  ? t.OUT_MUTE[0]
                          : field == "PULS_END"  ? t.PULS_END[0][0]
                                                 : t.PULS_START[0][0];
        EXPECT_EQ(held, c.read);
        if (field == "OUT_MUTE") {
            EXPECT_EQ(t.left_out_on[0], 1);
            EXPECT_EQ(t.right_out_on[0], 1);
        }
        ASSERT_EQ(g_app.repairs_waiting.size(), 1u);
        EXPECT_EQ(g_app.repairs_waiting[0].text,
                  "Type AB1 in " + ref("V7SETUP.DBF") + ": " + c.line);
    }
}

// Run's box names every value of the type that it refuses, with the file of
// each when they lie in more than one.
TEST_F(RefusedType, RunsBoxNamesEveryRefusedValue) {
    open_new_setup_group();
    const struct {
        std::vector<std::pair<const char*, const char*>> setup, phase;
        std::string said;
    } cases[] = {
        {{{"START_FREQ", "40000"}, {"DELAY_TIME", "-5"}},
         {},
         "The type AB1 in " + ref("V7SETUP.DBF") +
             " cannot be read:\nSTART_FREQ holds 40000, which does not fit its field "
             "(-32768..32767).\nDELAY_TIME holds -5, below 0."},
        {{{"A_GAIN", "***"}},
         {{"R_START", "40000"}},
         "The type AB1 cannot be read:\n" + ref("V7SETUP.DBF") +
             ": A_GAIN holds \"***\", which is not a number.\n" + ref("PH_SETUP.DBF") +
             ": R_START holds 40000, which does not fit its field (-32768..32767)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        store_good_type();
        for (const auto& [field, stored] : c.setup) poke("V7SETUP", field, stored);
        for (const auto& [field, stored] : c.phase) poke("PH_SETUP", field, stored);
        set_setup_start_values();
        const Loaded before;
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        EXPECT_EQ(read_setup_of_type(kName, 0, 0), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, c.said);
        EXPECT_TRUE(before.unchanged());
    }
}

// A repair is judged on the type's own values, not on those of the type
// loaded before: the phase table's points on its POINT, a harmonic on its own
// filter type. A type read after another gets the lines of its own repairs,
// and none that the other's values would make.
TEST_F(RefusedType, ARepairIsJudgedOnTheTypesOwnValues) {
    open_new_setup_group();
    // BIG: 500 points, phase points up to 499, filter B off with harmonic 1.
    // SMALL: 250 points with the same phase points, filter B a tracking
    // high-pass with harmonic 1, which reads as 2.
    for (const auto& [name, points] : {std::pair{"BIG", 500}, std::pair{"SMALL", 250}}) {
        set_setup_defaults();
        g_typedb.loaded.setup.POINT[0] = 500;
        set_ph_setup_defaults(g_typedb.loaded);
        g_typedb.loaded.setup.POINT[0] = static_cast<std::int16_t>(points);
        const std::string padded = padded_type_name(name);
        copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, padded.c_str());
        write_type_tables(padded.c_str());
        poke("V7SETUP", "F2_TYPE", points == 500 ? "0" : "2", padded.c_str());
        poke("V7SETUP", "F2_HAR", "1", padded.c_str());
    }
    const std::string small_in = "Type SMALL in " + ref("");
    const struct Step {
        const char* name;
        std::vector<std::string> lines;
        int end_point, harmonic;
    } steps[] = {
        {"BIG", {}, 499, 1},
        {"SMALL",
         {small_in + "V7SETUP.DBF: F2_HAR 1 is read as 2",
          small_in + "PH_SETUP.DBF: P_ST4XPT 499 is read as 249",
          small_in + "PH_SETUP.DBF: P_ENDPT 499 is read as 249",
          small_in + "PH_SETUP.DBF: B_ENDPT 499 is read as 249",
          small_in + "PH_SETUP.DBF: R23_END 499 is read as 249"},
         249,
         2},
        {"BIG", {}, 499, 1},
    };
    set_setup_start_values();
    BoxScript boxes;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        g_app.repairs_waiting.clear();
        g_app.repairs_named.clear();
        const std::string padded = padded_type_name(step.name);
        ASSERT_EQ(read_setup_of_type(padded.c_str(), 0, 0), 0);
        ASSERT_EQ(read_ph_setup_record(padded.c_str(), 0, 0), 0);
        std::vector<std::string> waiting;
        for (const changelog::RepairLine& line : g_app.repairs_waiting)
            waiting.push_back(line.text);
        EXPECT_EQ(waiting, step.lines);
        EXPECT_EQ(g_typedb.loaded.setup.P_ENDPT[0][0], step.end_point);
        EXPECT_EQ(g_typedb.loaded.setup.R23_END[0][0], step.end_point);
        EXPECT_EQ(g_typedb.loaded.setup.filter_har[0][1], step.harmonic);
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// The readers of the other tables, called on their own, refuse their record
// alike and change nothing (the phase table's defaults are not set either).
TEST_F(RefusedType, EachReaderRefusesItsOwnRecordAlone) {
    open_new_setup_group();
    store_good_type();
    poke("PH_SETUP", "R_END", "32768");
    set_setup_start_values();
    const Loaded before;
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    EXPECT_EQ(read_ph_setup_record(kName, 0, 0), 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "The type AB1 in " + ref("PH_SETUP.DBF") +
                  " cannot be read:\nR_END holds 32768, which does not fit its "
                  "field (-32768..32767).");
    EXPECT_TRUE(before.unchanged());
}

// Tables whose fields are wider than designed hold numbers beyond what a
// 16- or 32-bit member holds: each reader refuses them, and so the type.
TEST_F(RefusedType, WiderFieldsThanDesignedAreRefusedByEveryReader) {
    auto widened = [](std::span<const FieldDef> layout, const char* field) {
        std::vector<dbase::FieldInfo> fields = field_infos(layout);
        for (dbase::FieldInfo& f : fields)
            if (f.name == field) f.width = 11;
        return fields;
    };
    {
        RawTable setup(ref("V7SETUP"), widened(setup_fields(), "DELAY_TIME"));
        RawTable fave(ref("V7F_AVE"), widened(fave_fields(), "TOL_1"));
        RawTable s_ave(ref("V7S_AVE"), widened(s_ave_fields(), "SLP_HZPTS"));
        for (const char* name : {"W1", "W2", "W3"})
            setup.add({{"TYPE", name},
                       {"POINT", "500"},
                       {"START_FREQ", "20"},
                       {"END_FREQ", "20000"},
                       {"SWEEP_TIME", "30"},
                       {"A_MUX", "1"},
                       {"B_MUX", "2"},
                       {"D_MUX", "3"},
                       {"DELAY_TIME", name == std::string("W1") ? "3000000000" : "0"}});
        fave.add({{"TYPE", "W2"}, {"TOL_1", "40000"}});
        s_ave.add({{"TYPE", "W3"}, {"SLP_HZPTS", "-3000000000"}});
    }
    BoxScript open;
    open.answer(BoxAnswer::Yes);  // PH_SETUP is made
    ASSERT_EQ(open_setup_tables(), 0);

    struct Case {
        const char* name;
        const char* table;
        const char* said;
    };
    const Case cases[] = {
        {"W1", "V7SETUP",
         "DELAY_TIME holds 3000000000, which does not fit its field (-32768..32767)"},
        {"W2", "V7F_AVE", "TOL_1 holds 40000, which does not fit its field (-32768..32767)"},
        {"W3", "V7S_AVE",
         "SLP_HZPTS holds -3000000000, which does not fit its field (-2147483648..2147483647)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = padded_type_name(c.name);
        const Loaded before;
        BoxScript boxes;
        boxes.answer(BoxAnswer::Ok);
        EXPECT_EQ(read_setup_of_type(name.c_str(), 0, 0), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "The type " + std::string(c.name) + " in " +
                                             ref(std::string(c.table) + ".DBF") +
                                             " cannot be read:\n" + c.said + ".");
        EXPECT_TRUE(before.unchanged());
    }
}

// The Setup command opens a type that Run refuses, to be mended: one box
// names every value Run refuses and what Setup shows of it. A value whose
// characters begin with digits reads as those digits, asterisks as the one
// value the read takes every number past the field to (a pulse time not
// listed, an output word past its bits, a range code past the ranges); a
// number no design reads, one its member cannot hold or a delay below 0, is
// left to choose: the editor shows what the member can hold, and a save
// keeps the stored characters until one is chosen.
TEST_F(RefusedType, SetupOpensARefusedTypeToBeMended) {
    open_new_setup_group();
    store_good_type();
    poke("V7SETUP", "START_FREQ", "40000");
    poke("V7SETUP", "DELAY_TIME", "5abc");
    poke("V7SETUP", "A_GAIN", "***");
    poke("V7SETUP", "PULS_FREQ", "*");
    poke("V7SETUP", "OUT_MUTE", "**");
    poke("V7SETUP", "SWEEP_TIME", "0");
    poke("PH_SETUP", "WAKEUP", "-3x");
    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    EXPECT_EQ(open_in_setup([] {
                  const TypeSetup& t = g_typedb.loaded.setup;
                  EXPECT_EQ(t.START_FREQ[0], 32767);
                  EXPECT_EQ(t.DELAY_TIME[0], 5);
                  EXPECT_EQ(t.channel_gain[0][0], 3);
                  EXPECT_EQ(t.PULS_FREQ[0][0], 0);
                  EXPECT_EQ(t.OUT_MUTE[0], 24);
                  EXPECT_EQ(t.WAKEUP[0], -3);
                  save_as_setup_does();
              }),
              1);
    const std::string setup = ref("V7SETUP.DBF"), phase = ref("PH_SETUP.DBF");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(
        boxes.shown()[0].text,
        "The type AB1 holds values that Run refuses:\n" + setup +
            ": START_FREQ holds 40000, which does not fit its field (-32768..32767); "
            "choose its value.\n" +
            setup + ": DELAY_TIME holds \"5abc\", which is not a number; Setup reads it as 5.\n" +
            setup + ": A_GAIN holds \"***\", which is not a number; Setup reads it as 3.\n" +
            setup + ": PULS_FREQ holds \"*\", which is not a number; Setup reads it as 0.\n" +
            setup + ": OUT_MUTE holds \"**\", which is not a number; Setup reads it as 24.\n" +
            phase + ": WAKEUP holds \"-3x\", which is not a number; Setup reads it as -3.\n" +
            "A save writes each value as Setup shows it, once every value to choose is "
            "chosen.");
    EXPECT_EQ(g_typedb.loaded.as_read, nullptr);

    // Saved with nothing edited, each value read by its digits or asterisks
    // is written as shown; the one to choose, and every other field, keep
    // their characters (a sweep time of 0, which the read repairs, too).
    dbase::Table* table = g_typedb.tables.setup.table;
    ASSERT_TRUE(seek_type(table, kName));
    const TableRecord stored(table);
    for (auto [field, text] : {std::pair{"START_FREQ", "40000"}, std::pair{"DELAY_TIME", "   5"},
                               std::pair{"A_GAIN", "  3"}, std::pair{"PULS_FREQ", "0"},
                               std::pair{"OUT_MUTE", "24"}, std::pair{"SWEEP_TIME", "  0"}})
        EXPECT_EQ(stored.text(field), text) << field;
    ASSERT_TRUE(seek_type(g_typedb.tables.ph_setup.table, kName));
    EXPECT_EQ(TableRecord(g_typedb.tables.ph_setup.table).text("WAKEUP"), "  -3");
    // Run still refuses the start it cannot hold, and takes the type once
    // one is chosen.
    {
        BoxScript run;
        run.answer(BoxAnswer::Ok);
        EXPECT_EQ(read_setup_of_type(kName, 0, 0), 1);
    }
    boxes.answer(BoxAnswer::Ok);
    EXPECT_EQ(
        open_in_setup([] { save_as_setup_does([] { g_typedb.loaded.setup.START_FREQ[0] = 20; }); }),
        1);
    EXPECT_EQ(read_setup_of_type(kName, 0, 0), 0);
    EXPECT_EQ(g_typedb.loaded.setup.START_FREQ[0], 20);
}

// A curve point that is no number opens in Setup as the digits its four
// characters begin with (0 without any); saved with nothing edited, its
// field is written as shown and the type reads again, while the other curve
// records keep their characters.
TEST_F(RefusedType, ACurvePointThatIsNoNumberIsSavedAsSetupShowsIt) {
    open_new_setup_group();
    set_setup_defaults();
    g_typedb.loaded.setup.POINT[0] = 100;
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, kName);
    write_type_tables(kName);
    data_base_curve(kName, 0, 1, 1);
    dbase::Table* t = g_typedb.tables.curve.table;
    ASSERT_TRUE(seek_key(t, std::string("ua") + kName));
    std::string data1 = t->field("DATA1")->text();
    const std::string data2 = t->field("DATA2")->text();
    data1.replace(44, 4, "abcd");  // point 12
    data1.replace(48, 4, "12ab");  // point 13
    data1.replace(52, 4, "12x ");  // point 14
    ASSERT_EQ(t->field("DATA1")->assign(data1), dbase::Code::ok);
    ASSERT_FALSE(dbase::failed(t->flush()));
    ASSERT_TRUE(seek_key(t, std::string("la") + kName));
    const std::string lower = t->field("DATA1")->text();

    BoxScript boxes;
    boxes.answer(BoxAnswer::Ok);
    EXPECT_EQ(open_in_setup([] {
                  const std::int16_t* ua = g_typedb.loaded.curves.upper_limit_x;
                  EXPECT_EQ(ua[11], 0);
                  EXPECT_EQ(ua[12], 12);
                  EXPECT_EQ(ua[13], 12);
                  save_as_setup_does();
              }),
              1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    for (const char* line :
         {"ua point 12 (DATA1) holds \"abcd\", which is not a number; Setup reads it as 0.",
          "ua point 13 (DATA1) holds \"12ab\", which is not a number; Setup reads it as 12.",
          "ua point 14 (DATA1) holds \"12x\", which is not a number; Setup reads it as 12."})
        EXPECT_NE(boxes.shown()[0].text.find(line), std::string::npos) << boxes.shown()[0].text;

    ASSERT_TRUE(seek_key(t, std::string("ua") + kName));
    std::string shown = data1;
    shown.replace(44, 12, "0   12  12  ");
    EXPECT_EQ(t->field("DATA1")->text(), shown);
    EXPECT_EQ(t->field("DATA2")->text(), data2);
    ASSERT_TRUE(seek_key(t, std::string("la") + kName));
    EXPECT_EQ(t->field("DATA1")->text(), lower);
    EXPECT_EQ(read_setup_of_type(kName, 0, 0), 0);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

}  // namespace
