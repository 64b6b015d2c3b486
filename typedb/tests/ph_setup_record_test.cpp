/*
 * Checks how phase setup records turn into the loaded type's members and back. A test puts numbers
 * into an in-memory RecordMap, lets the preset and then the decoder fill g_typedb.loaded, and
 * compares the members; the write tests run the encoder the other way. The last test copies a
 * record between layouts without touching the loaded type's members. The tests share the global
 * g_typedb, which the base fixture resets around each of them. POINT has to be set before the
 * preset and the decode, since both work out point limits from it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fixture.h"
#include "record_map.h"
#include "typedb/ph_setup_table.h"
#include "typedb/setup_record.h"
#include "typedb/table_steps.h"
#include "typedb/text_fields.h"

namespace {

class PhSetupRecordTest : public TypeDbState {
  protected:
    // Preset and read a record holding `stored` into system s, step k.
    void read(std::vector<std::pair<const char*, long>> stored, int point = 500, int s = 0,
              int k = 0, int base = 0) {
        // Comes first because limits follow the point count: a stored P_ST2XPT of 300 becomes 249
        // with 200 points but stays 300 with 400.
        g_typedb.loaded.setup.POINT[s] = static_cast<std::int16_t>(point);
        RecordMap r(ph_setup_fields());
        for (auto [name, v] : stored) r.set_number(name, v);
        preset_ph_setup(g_typedb.loaded, s, k);
        // An empty result means that no field refused the record; repaired values do not count as
        // refusals.
        EXPECT_FALSE(decode_ph_setup_record(g_typedb.loaded, r, s, k, base));
    }
};

// System 1 and step 2 differ on purpose, so swapped indices would show: these members are indexed
// by step first, then system.
TEST_F(PhSetupRecordTest, PresetsOfATypeWithoutRecord) {
    g_typedb.loaded.setup.POINT[1] = 200;
    preset_ph_setup(g_typedb.loaded, 1, 2);
    const auto& t = g_typedb.loaded.setup;
    EXPECT_EQ(t.PH_P_DELAY[2][1], 60);  // no base
    // The end points are the last point counted from 0, so 200 points give 199. P_ST4XPT below
    // does not follow this and starts at 249.
    EXPECT_EQ(t.P_ENDPT[2][1], 199);
    EXPECT_EQ(t.B_ENDPT[2][1], 199);
    EXPECT_EQ(t.R23_END[2][1], 199);
    EXPECT_EQ(t.P_ST4XPT[2][1], 249);
    EXPECT_EQ(t.N_IN[2][1], 21);
    EXPECT_EQ(t.N_CH[2][1], 0);
    EXPECT_EQ(t.R_START[2][1], -1);
}

// One stored record and what it must read as. The check runs after the read and looks at system 0,
// step 0, where the loop places every case.
struct Case {
    const char* what;
    std::vector<std::pair<const char*, long>> stored;
    int point;
    std::function<void()> check;
};

TEST_F(PhSetupRecordTest, ReadRulesRepairStoredValues) {
    // Bound once, before the loop resets the state, so the checks rely on the reset changing the
    // setup in place.
    const auto& t = g_typedb.loaded.setup;
    const std::vector<Case> cases = {
        {"P_DELAY above range",
         {{"P_DELAY", 2500}},
         500,
         [&] { EXPECT_EQ(t.PH_P_DELAY[0][0], 1920 + 7); }},
        {"P_DELAY below range", {{"P_DELAY", -5}}, 500, [&] { EXPECT_EQ(t.PH_P_DELAY[0][0], 7); }},
        {"P_ST2XPT 300 of 200",
         {{"P_ST2XPT", 300}},
         200,
         [&] { EXPECT_EQ(t.P_ST2XPT[0][0], 249); }},
        {"P_ST2XPT 300 of 400",
         {{"P_ST2XPT", 300}},
         400,
         [&] { EXPECT_EQ(t.P_ST2XPT[0][0], 300); }},
        {"P_ST2XPT 600 of 400",
         {{"P_ST2XPT", 600}},
         400,
         [&] { EXPECT_EQ(t.P_ST2XPT[0][0], 499); }},
        {"T_CH 0", {{"T_CH", 0}}, 500, [&] { EXPECT_EQ(t.T_CH[0][0], 1); }},
        {"T_CH 2", {{"T_CH", 2}}, 500, [&] { EXPECT_EQ(t.T_CH[0][0], 1); }},
        {"T_IN 2", {{"T_IN", 2}}, 500, [&] { EXPECT_EQ(t.T_IN[0][0], 0); }},
        {"H_CH 2", {{"H_CH", 2}}, 500, [&] { EXPECT_EQ(t.H_CH[0][0], 1); }},
        {"H_IN 2", {{"H_IN", 2}}, 500, [&] { EXPECT_EQ(t.H_IN[0][0], 2); }},
        {"R23_CH 2", {{"R23_CH", 2}}, 500, [&] { EXPECT_EQ(t.R23_CH[0][0], 2); }},
        {"R23_IN 2", {{"R23_IN", 2}}, 500, [&] { EXPECT_EQ(t.R23_IN[0][0], 0); }},
        {"N_IN 5", {{"N_IN", 5}}, 500, [&] { EXPECT_EQ(t.N_IN[0][0], 22); }},
        {"N_IN 30", {{"N_IN", 30}}, 500, [&] { EXPECT_EQ(t.N_IN[0][0], 22); }},
        {"N_GAIN 30", {{"N_GAIN", 30}}, 500, [&] { EXPECT_EQ(t.N_GAIN[0][0], 17); }},
        {"H_LIMIT 25", {{"H_LIMIT", 25}}, 500, [&] { EXPECT_EQ(t.H_LIMIT[0][0], 18); }},
        {"H_LIMIT -3", {{"H_LIMIT", -3}}, 500, [&] { EXPECT_EQ(t.H_LIMIT[0][0], 12); }},
        {"QR_HIGH 5", {{"QR_HIGH", 5}}, 500, [&] { EXPECT_DOUBLE_EQ(t.QR_HIGH[0][0], 0.5); }},
        {"T_DET 1, T_IN 3",
         {{"T_DET", 1}, {"T_IN", 3}},
         500,
         [&] {
             // Slot 6 must end up with the gain the loop seeds in slot 3, the slot T_IN names
             // here.
             EXPECT_EQ(t.spl_scale[0][6], 1);
             EXPECT_EQ(t.spl_gain[0][6], 9);
         }},
        {"R_HIGH kept", {{"R_HIGH", 40000}}, 500, [&] { EXPECT_EQ(t.R_HIGH[0][0], 40000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left behind. The seeded gain must follow it, or the reset
        // would wipe it.
        reset();
        g_typedb.loaded.setup.spl_gain[0][3] = 9;
        // The base of 7 is added after the range is applied: 2500 is cut to 1920 and held as 1927,
        // and -5 is raised to 0 and held as 7.
        read(c.stored, c.point, 0, 0, 7);
        c.check();
    }
}

TEST_F(PhSetupRecordTest, FieldsAnOlderLayoutLacks) {
    RecordMap r(ph_setup_fields());
    // An erased field reads as missing, which differs from a stored 0: a P_DELAY of 0 would be
    // held as 0 + 4 = 4, while a missing one takes 60 and gives 64.
    r.erase("N_CH");
    r.erase("H_LIMIT");
    r.erase("R_START");
    r.erase("WAKEUP");
    r.erase("P_DELAY");
    g_typedb.loaded.setup.POINT[0] = 300;
    // A leftover value that must not survive: a record without WAKEUP ends at 0, not 55.
    g_typedb.loaded.setup.WAKEUP[0] = 55;
    preset_ph_setup(g_typedb.loaded, 0, 0);
    EXPECT_FALSE(decode_ph_setup_record(g_typedb.loaded, r, 0, 0, 4));
    EXPECT_EQ(g_typedb.loaded.setup.N_CH[0][0], 1);
    EXPECT_EQ(g_typedb.loaded.setup.H_LIMIT[0][0], 12);
    EXPECT_EQ(g_typedb.loaded.setup.R_START[0][0], -1);
    EXPECT_EQ(g_typedb.loaded.setup.WAKEUP[0], 0);
    EXPECT_EQ(g_typedb.loaded.setup.PH_P_DELAY[0][0], 64);
}

TEST_F(PhSetupRecordTest, ReadOfSystemTwoLeavesSystemZero) {
    g_typedb.loaded.setup.WAKEUP[0] = 11;
    // WAKEUP is held per system only, B_GAIN per step and system, hence the single index below and
    // the pair [1][2].
    read({{"WAKEUP", 250}, {"B_GAIN", -2}}, 500, 2, 1);
    EXPECT_EQ(g_typedb.loaded.setup.WAKEUP[2], 250);
    EXPECT_EQ(g_typedb.loaded.setup.WAKEUP[0], 11);
    EXPECT_EQ(g_typedb.loaded.setup.B_GAIN[1][2], -2);
}

TEST_F(PhSetupRecordTest, WriteStoresWithoutTheBaseAndInTenths) {
    auto& t = g_typedb.loaded.setup;
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "PHASE       ");
    // Less than the base of 10, so the difference of -5 is written as 0; further down, 3000 - 10 =
    // 2990 is written as 1920.
    t.PH_P_DELAY[0][0] = 5;
    // Makes 12.5 tenths, which must be written as 12; rounding halves away from zero would give
    // 13.
    t.QR_HIGH[0][0] = 1.25;
    t.QR_LOW[0][0] = 1.2;
    t.display_range[0][GROUP_R23] = 3;
    t.smooth_r[0][0][GROUP_PHASE] = 6;
    RecordMap w(ph_setup_fields());
    encode_ph_setup_record(g_typedb.loaded, w, 10);
    EXPECT_EQ(w.number("P_DELAY"), 0);
    EXPECT_EQ(w.number("QR_HIGH"), 12);
    EXPECT_EQ(w.number("QR_LOW"), 12);
    EXPECT_EQ(w.number("R23_DISP_R"), 3);
    EXPECT_EQ(w.number("P_SMOOTH_R"), 6);
    t.PH_P_DELAY[0][0] = 3000;
    encode_ph_setup_record(g_typedb.loaded, w, 10);
    EXPECT_EQ(w.number("P_DELAY"), 1920);
    // Tenths are truncated toward zero, on both sides of it.
    t.QR_HIGH[0][0] = -1.25;
    // 9.6 tenths tell truncation from rounding, which would give 10; the negative value below also
    // rules out rounding down, which would give -10.
    t.QR_LOW[0][0] = 0.96;
    encode_ph_setup_record(g_typedb.loaded, w, 10);
    EXPECT_EQ(w.number("QR_HIGH"), -12);
    EXPECT_EQ(w.number("QR_LOW"), 9);
    t.QR_LOW[0][0] = -0.96;
    encode_ph_setup_record(g_typedb.loaded, w, 10);
    EXPECT_EQ(w.number("QR_LOW"), -9);
}

TEST_F(PhSetupRecordTest, ReadThenWriteKeepsInRangeValues) {
    RecordMap stored(ph_setup_fields());
    long v = 0;
    for (auto& [name, value] : stored.values) {
        // Texts stay blank, and the counter moves on numeric fields alone, so 0 and 1 alternate in
        // the map's name order.
        if (std::holds_alternative<long>(value))
            value = (v++ % 2);  // 0 and 1 are valid nearly everywhere
    }
    // These replace the 0 or 1 with values that pass the read rules unchanged; a T_CH of 0, for
    // instance, would come back as 1.
    stored.set_number("P_DELAY", 960);
    stored.set_number("N_IN", 13);
    stored.set_number("N_CH", 3);
    stored.set_number("T_CH", 3);
    stored.set_number("T_HAR", 2);
    // Held as about 0.7, which must come back as 7 and not be truncated to 6.
    stored.set_number("QR_LOW", 7);
    stored.set_number("R_START", -1);
    stored.set_number("R23_END", 480);
    stored.set_text("TYPE", "PHASE");
    copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, "PHASE       ");
    g_typedb.loaded.setup.POINT[0] = 500;
    preset_ph_setup(g_typedb.loaded, 0, 0);
    // The write below takes the same base, so it cancels out: 960 is held as 985 and written as
    // 960 again.
    EXPECT_FALSE(decode_ph_setup_record(g_typedb.loaded, stored, 0, 0, 25));
    RecordMap written(ph_setup_fields());
    encode_ph_setup_record(g_typedb.loaded, written, 25);
    for (const auto& [name, value] : stored.values) EXPECT_EQ(written.values[name], value) << name;
}

TEST_F(PhSetupRecordTest, UpgradeCopyFillsTheNewerFields) {
    RecordMap old_layout(ph_setup_fields());
    // Drops the fields from index 30 on, so the test depends on the order of the field table.
    // RecordMap keys are upper case, so the name is converted before erasing.
    for (int i = 30; i < PH_SETUP_FIELD_COUNT; ++i) {
        std::string name = ph_setup_fields()[i].name;
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        old_layout.erase(name);
    }
    old_layout.set_text("TYPE", "OLDPHASE");
    // Must be among the first 30 fields, because set_number silently ignores a field the record
    // lacks.
    old_layout.set_number("P_DELAY", 120);
    // The Bl end is the last point of the record's own type, not of the
    // type loaded; a type without a setup record has 500 points.
    g_typedb.loaded.setup.POINT[0] = 100;
    // Its 250 points must give a B_ENDPT of 249; taking the loaded type's 100 instead would show
    // up as 99.
    RecordMap own(setup_fields());
    own.set_number("POINT", 250);
    RecordMap target(ph_setup_fields());
    const RefTableInfo& info = ph_setup_table_info();
    copy_record(old_layout, target, info.fields, info.copy_fallback, &own);
    EXPECT_EQ(target.text("TYPE")->substr(0, 8), "OLDPHASE");
    EXPECT_EQ(target.number("P_DELAY"), 120);
    EXPECT_EQ(target.number("N_IN"), 22);
    EXPECT_EQ(target.number("B_CH"), 1);
    EXPECT_EQ(target.number("B_ENDPT"), 249);
    RecordMap without(ph_setup_fields());
    copy_record(old_layout, without, info.fields, info.copy_fallback, nullptr);
    EXPECT_EQ(without.number("B_ENDPT"), 499);
    EXPECT_EQ(target.number("H_IN"), 1);
    EXPECT_EQ(target.number("R_END"), -1);
    EXPECT_EQ(target.number("R23_ON"), 0);
    EXPECT_EQ(target.number("R23_CH"), 0);
    EXPECT_EQ(target.number("WAKEUP"), 0);
}

}  // namespace
