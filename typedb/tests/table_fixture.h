#pragma once
// A station folder with an empty reference folder and LOG folder, the
// curve buffers allocated, and every table closed afterwards.

#include <cstring>
#include <initializer_list>
#include <string>

#include "app/app_state.h"
#include "app/testing/box_script.h"
#include "fixture.h"
#include "platform/dbase/dbase.h"
#include "platform/sys/files.h"
#include "platform/sys/temp_dir.h"
#include "settings/settings_state.h"
#include "typedb/curve_table.h"
#include "typedb/defaults.h"
#include "typedb/fave_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"
#include "typedb/table_groups.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"

// System 0's setup, limits, F-Ave, S-Ave and phase records stored as the
// type `name` (blank padded).
inline void write_type_tables(const char* name) {
    ASSERT_EQ(write_setup_record(name), 0);
    ASSERT_EQ(write_limit_curves(name), 0);
    ASSERT_EQ(write_fave_record(name), 0);
    ASSERT_EQ(write_s_ave_record(name), 0);
    ASSERT_EQ(write_ph_setup_record(name), 0);
    ASSERT_EQ(write_ph_curves(name), 0);
}

// The station of the table tests in `dir`: an empty reference folder and LOG
// folder, the I/O switch mode off, no sound monitor, no phase delay base.
inline void make_table_station(sys::TempDir& dir) {
    dir.make_station();
    copy_text(g_settings.ref_path, sizeof g_settings.ref_path, "C:\\V7\\REF\\");
    copy_text(g_app.home_path, sizeof g_app.home_path, "C:\\HOME");
    ASSERT_TRUE(sys::make_dirs("C:\\V7\\REF"));
    ASSERT_TRUE(sys::make_dirs("C:\\HOME\\LOG"));
    g_settings.hw_config[17] = 0;
    g_settings.pc_sound_monitor_on = 0;
    g_settings.phase_delay_base = 0;
}

class TablesTest : public TypeDbState {
  protected:
    void SetUp() override {
        TypeDbState::SetUp();
        make_table_station(dir);
        alloc_curve_buffers();
    }
    void TearDown() override {
        close_ref_tables();
        TypeDbState::TearDown();
    }

    // Enters the Setup group on an empty reference folder, creating every
    // table.
    void open_new_setup_group() {
        BoxScript boxes;
        boxes.answer(BoxAnswer::Yes).answer(BoxAnswer::Yes);
        ASSERT_EQ(open_setup_tables(), 0);
        ASSERT_TRUE(boxes.done());
    }

    // The Setup group made on an empty reference folder, holding the types
    // named, each stored whole from the defaults with 50 points.
    void open_group_with_types(std::initializer_list<const char*> names) {
        open_new_setup_group();
        set_setup_defaults();
        g_typedb.loaded.setup.POINT[0] = 50;
        for (const char* name : names) {
            // The setup-like writers key their record by the loaded name.
            std::strcpy(g_typedb.loaded.type_name[0], padded_type_name(name).c_str());
            write_type_tables(padded_type_name(name).c_str());
        }
    }

    static std::string ref(const std::string& name) { return "C:\\V7\\REF\\" + name; }

    // A table built by the engine directly, in a layout of the test's choice.
    struct RawTable {
        dbase::Context context;
        dbase::Table* table = nullptr;
        RawTable(const std::string& path, const std::vector<dbase::FieldInfo>& fields) {
            context.settings.auto_open = false;
            table = context.create(path, fields, type_tag_list());
        }
        RawTable(const std::string& path) {
            context.settings.auto_open = false;
            table = context.open(path);
            if (table) table->open_index(path);
        }
        ~RawTable() { context.close_all(); }
        // Appends a record; values by field name.
        void add(const std::vector<std::pair<std::string, std::string>>& values) {
            table->append_start();
            table->blank();
            for (const auto& [name, value] : values) table->field(name)->assign(value);
            table->append();
            table->flush();
        }
    };

    sys::TempDir dir;
};
