// A type's read takes every member its tables fill from that type: read
// after another type, it leaves the system exactly as a read of it alone
// does, whatever the station's sound monitor and system-select settings.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "record_map.h"
#include "table_fixture.h"
#include "typedb/curve_buffers.h"
#include "typedb/curve_text.h"
#include "typedb/setup_record.h"
#include "typedb/type_check.h"

namespace {

constexpr const char* kFull = "FULL        ";
constexpr const char* kBare = "BARE        ";

class TypeRead : public TablesTest {
  protected:
    // FULL: a record in every table, every value of its own: a mute, the
    // system-select setting, phase settings the preset does not give,
    // frequency-average bounds, level tests, Hi-2 limits.
    // BARE: its setup and channel limits only, nothing muted: a type whose
    // other records were lost, or that an older program stored.
    void store_types() {
        open_new_setup_group();
        TypeSetup& t = g_typedb.loaded.setup;
        set_setup_defaults();
        g_typedb.loaded.setup.POINT[0] = 150;
        set_ph_setup_defaults(g_typedb.loaded);
        t.OUT_MUTE[0] = 2 + 1;  // Mute Out and the monitor copy
        t.was_sound[0] = 1;
        t.right_out_on[0] = 1;
        t.IO_8_15[0] = 3;
        t.WAKEUP[0] = 45;
        t.QR_HIGH[0][0] = 12.5;
        t.smooth_d[0][0][GROUP_PHASE] = 3;
        t.smooth_r[0][0][GROUP_THD] = 2;
        t.display_range[0][GROUP_BL] = 4;
        t.T_DET[0][0] = 1;
        t.T_IN[0][0] = 1;
        t.spl_gain[0][1] = 7;
        for (int i = 0; i < 30; ++i) t.tol[0][0][i] = static_cast<std::int16_t>(2000 + i);
        t.sen_select[0][0][2] = 1;
        t.sen_freq[0][0][2] = 1500.0;
        t.SLP_START[0][0] = 300;
        std::fill_n(g_typedb.loaded.curves.upper_limit_x + LIMIT_HI2, 150, std::int16_t{1234});
        std::fill_n(g_typedb.loaded.curves.lower_limit_x + LIMIT_HI2, 150, std::int16_t{567});
        copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, kFull);
        write_type_tables(kFull);

        // More points than FULL: its reads cover every point FULL's left.
        set_setup_defaults();
        g_typedb.loaded.setup.POINT[0] = 200;
        t.OUT_MUTE[0] = 0;
        t.was_sound[0] = 0;
        t.right_out_on[0] = 0;
        t.IO_8_15[0] = 0;
        copy_text(g_typedb.loaded.type_name[0], NAME_SIZE, kBare);
        ASSERT_EQ(write_setup_record(kBare), 0);
        // Without its Hi-2 limits, as a type of an older program may be.
        for (int i = 0; i < 8; ++i) data_base_curve(kBare, i / 2, LIMIT_CURVE_INDEXES[i], 1);
        ASSERT_FALSE(dbase::failed(g_typedb.tables.curve.table->flush()));
    }

    // Every reader of a load, in the order of the Setup and Run loads.
    static void load(const char* name, int s, int k) {
        ASSERT_EQ(read_setup_of_type(name, static_cast<std::int16_t>(s), k), 0);
        ASSERT_EQ(read_curves_of_type(name, s, 0, k), 0);
        read_fave_record(name, static_cast<std::int16_t>(s), k);
        read_s_ave_record(name, static_cast<std::int16_t>(s), k);
        read_ph_setup_record(name, s, k);
        read_ph_curves(name, s);
    }

    struct Snapshot {
        std::unique_ptr<TypeSetup> setup = std::make_unique<TypeSetup>();
        std::vector<std::int16_t> upper, lower;
        Snapshot() {
            std::memcpy(setup.get(), &g_typedb.loaded.setup, sizeof(TypeSetup));
            upper.assign(g_typedb.loaded.curves.upper_limit_x,
                         g_typedb.loaded.curves.upper_limit_x + LIMIT_BUFFER_POINTS);
            lower.assign(g_typedb.loaded.curves.lower_limit_x,
                         g_typedb.loaded.curves.lower_limit_x + LIMIT_BUFFER_POINTS);
        }
        // The first byte of the setups that differs, or -1.
        long first_difference(const Snapshot& other) const {
            const auto* a = reinterpret_cast<const unsigned char*>(setup.get());
            const auto* b = reinterpret_cast<const unsigned char*>(other.setup.get());
            for (std::size_t i = 0; i < sizeof(TypeSetup); ++i)
                if (a[i] != b[i]) return static_cast<long>(i);
            return -1;
        }
    };

    static void start_over() {
        set_setup_start_values();
        std::fill_n(g_typedb.loaded.curves.upper_limit_x, LIMIT_BUFFER_POINTS, std::int16_t{0});
        std::fill_n(g_typedb.loaded.curves.lower_limit_x, LIMIT_BUFFER_POINTS, std::int16_t{0});
    }
};

TEST_F(TypeRead, ATypeReadAfterAnotherIsReadAsOnItsOwn) {
    store_types();
    struct Case {
        int s, k;
        int sound_monitor;
        int io_switch_mode;
    };
    const Case cases[] = {
        {0, 0, 0, 0},                // the shipped station: no sound monitor
        {0, 0, 1, 0}, {0, 0, 0, 3},  // system-select outputs from the type
        {1, 2, 0, 0},                // a chain step of another system
        {1, 2, 1, 3},
    };
    BoxScript boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE("system " + std::to_string(c.s) + " step " + std::to_string(c.k) +
                     " monitor " + std::to_string(c.sound_monitor) + " io " +
                     std::to_string(c.io_switch_mode));
        g_settings.pc_sound_monitor_on = c.sound_monitor;
        g_settings.hw_config[kHwIoSwitchMode] = c.io_switch_mode;
        start_over();
        load(kBare, c.s, c.k);
        const Snapshot alone;
        start_over();
        load(kFull, c.s, c.k);
        // What FULL leaves that is not a table's: the utility's SPL flag of
        // channel C.
        g_typedb.loaded.setup.spl_scale[c.s][GROUP_C] = 1;
        load(kBare, c.s, c.k);
        const Snapshot after;
        EXPECT_EQ(after.first_difference(alone), -1);
        EXPECT_EQ(g_typedb.loaded.setup.OUT_MUTE[c.s], 0) << "no mute of FULL";
        EXPECT_EQ(g_typedb.loaded.setup.IO_8_15[c.s], 0);
        EXPECT_TRUE(after.upper == alone.upper) << "no Hi-2 or phase limit of FULL";
        EXPECT_TRUE(after.lower == alone.lower);
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// The check of a load reads the type's records into a copy that starts from
// the program's start values: what BARE's records leave unread is never
// FULL's, so the check after FULL was read finds and reads what it finds and
// reads of BARE alone (a media copy judges the copy's held values).
TEST_F(TypeRead, TheChecksCopyStartsFromTheStartValuesNotTheTypeReadBefore) {
    store_types();
    auto check_bare = [] {
        EXPECT_TRUE(seek_type(g_typedb.tables.setup.table, kBare));
        return check_reference_type(kBare, 0, 0);
    };
    // What the copy would store of every table of a type.
    auto stored = [](const TypeCheck& check) {
        std::vector<std::map<std::string, RecordMap::Value>> records;
        for (auto fields : {setup_fields(), fave_fields(), s_ave_fields(), ph_setup_fields()}) {
            RecordMap r(fields);
            write_record(r, fields, {check.read.get()});
            records.push_back(r.values);
        }
        return records;
    };
    start_over();
    const TypeCheck alone = check_bare();
    start_over();
    load(kFull, 0, 0);
    const TypeCheck after = check_bare();
    EXPECT_EQ(after.findings.size(), alone.findings.size());
    EXPECT_TRUE(stored(after) == stored(alone)) << "a value of FULL in the copy of BARE";
    EXPECT_NE(after.read->setup.WAKEUP[0], g_typedb.loaded.setup.WAKEUP[0]);
}

}  // namespace
