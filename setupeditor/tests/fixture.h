#pragma once
// The setup of a typical type in system 0, the editor's state reset, and
// its instrument and dialog links recorded instead of reaching anything.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/state_resets.h"
#include "app/testing/box_script.h"
#include "curves/curves_state.h"
#include "engine/sweep_plan.h"
#include "graphcmd/commands.h"
#include "resources/setup_editor_ids.h"
#include "settings/settings_state.h"
#include "setupeditor/controls.h"
#include "setupeditor/editor.h"
#include "setupeditor/links.h"
#include "setupeditor/state.h"
#include "setupeditor/tests/instrument_links.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

class NoWindowHost : public SetupDialogHost {
  public:
    ui::Window* window() override { return nullptr; }
    std::optional<std::string> choose_help_file(const std::string& current) override {
        help_from.push_back(current);
        return help_file;
    }
    std::optional<std::string> browse_folder(const std::string& start) override {
        browsed_from.push_back(start);
        return folder;
    }
    std::optional<std::string> help_file, folder;
    std::vector<std::string> browsed_from;  // where each folder browser opened
    std::vector<std::string> help_from;     // the Help File field as its dialog opened
};

class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_all_state();
        set_setup_start_values();
        g_settings.hw_config[kHwIoSwitchMode] = kIoSwitchFromType;
        install_recording_links();
        alloc_curve_buffers();
        typical_type();
    }
    void TearDown() override {
        free_curve_buffers();
        reset_all_state();
    }

    // A type on its own inputs A 1, B 2, D 3, every channel on and
    // logarithmic, a 20 Hz .. 20 kHz sweep of 200 points.
    static void typical_type() {
        std::strcpy(g_typedb.loaded.type_name[0], "SPEAKER1    ");
        std::strcpy(g_typedb.loaded.setup.MEMO[0], "woofer 8 ohm   ");
        std::strcpy(g_typedb.loaded.setup.CHAIN[0], "            ");
        g_typedb.loaded.setup.START_FREQ[0] = 20;
        g_typedb.loaded.setup.END_FREQ[0] = 20000;
        g_typedb.loaded.setup.POINT[0] = 200;
        g_typedb.loaded.setup.SWEEP_TIME[0] = 20;
        g_typedb.loaded.setup.OUT_LEVEL2[0] = 2000;
        g_typedb.loaded.setup.SEN_FREQ[0][0] = 1000;
        const std::int16_t mux[4] = {11, 12, 11, 13};
        for (int ch = 0; ch < 4; ++ch) {
            g_typedb.loaded.setup.group_enabled[0][ch] = 1;
            g_typedb.loaded.setup.channel_options.MUX[0][ch] = mux[ch];
            g_typedb.loaded.setup.channel_gain[0][ch] = static_cast<std::int16_t>(8 + ch);
        }
        g_typedb.loaded.setup.left_out_on[0] = 1;
    }

    // The working copy built and the dialog opened over the model.
    void open() {
        build_working_copy(g_typedb.loaded);
        init_setup_dialog(g_typedb.loaded, controls, host);
    }
    void lose_focus(int id) {
        handle_setup_event(g_typedb.loaded, controls, host, id, EditEvent::FocusLost);
    }
    // Types each character at the end, as keys do.
    void type(int id, const std::string& keys) {
        for (char ch : keys) {
            controls.set_text(id, controls.text(id) + ch);
            handle_setup_event(g_typedb.loaded, controls, host, id, EditEvent::Changed);
        }
    }
    void enter(int id, const std::string& keys) {
        controls.set_text(id, "");
        handle_setup_event(g_typedb.loaded, controls, host, id, EditEvent::Changed);
        type(id, keys);
        lose_focus(id);
    }
    void click(int id) {
        controls.set_checked(id, !controls.checked(id));
        handle_setup_event(g_typedb.loaded, controls, host, id, EditEvent::Clicked);
    }
    void choose(int id, int row) {
        controls.select(id, row);
        handle_setup_event(g_typedb.loaded, controls, host, id, EditEvent::Selected);
    }

    EditParZ9Members& work() { return g_setup_editor.dialog; }

    ControlModel controls;
    NoWindowHost host;
};
