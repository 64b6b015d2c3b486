// The setup editor's links: the instrument link's calls, the Reference mode,
// and the dialogs of the editor's loop that this program does not have.

#include <string>

#include "adaptive/engine.h"
#include "app/boxes.h"
#include "engine/analysis_state.h"
#include "engine/control_words.h"
#include "engine/engine_state.h"
#include "engine/filter_bank.h"
#include "engine/instrument_outputs.h"
#include "engine/links.h"
#include "engine/sweep_plan.h"
#include "modes/gui/mode_windows.h"
#include "settings/settings_state.h"
#include "setupeditor/state.h"
#include "shell/links.h"
#include "typedb/globals.h"
#include "typedb/setup_table.h"

namespace {

namespace stand_in {

// Without the save dialogs the setup record is stored, so that the type can
// be edited, saved and read back.
void save_setup_record(ui::Window*) {
    if (write_setup_record(g_type_name[0]) != 0)
        show_error(std::string("The setup of type ") + g_type_name[0] +
                   " could not be stored in V7SETUP.DBF.");
    g_setup_access = 0;
}

void no_delete_dialog(ui::Window*) {
    message_box("Delete is not available in this version of the program.", " Z950",
                BoxIcon::Information);
    g_setup_access = 0;
}

}  // namespace stand_in

}  // namespace

void install_setup_editor_links() {
    SetupEditorLinks& l = g_setup_editor_links;
    l.plan_sweep = init_osc_setup_or_exit;
    l.max_frequency = engine_max_frequency;
    l.send_i2c_enable_begin = send_i2c_enable_begin;
    l.read_instrument_inputs = read_instrument_inputs;
    l.instrument_status = [] { return engine_state.instrument_status.load(); };
    l.setup_main_filters = setup_main_filters;
    l.setup_band_filters = setup_band_filters;
    l.set_input_range = set_input_range;
    l.choose_channel_c_range = choose_channel_c_range;
    l.send_data_block = send_data_block;
    l.clear_sync_offset = [] { engine_state.sync_offset = 0; };
    l.set_sync_shift = [](int samples) { engine_state.sync_allowance = samples; };
    l.clear_ai_include_flags = clear_ai_include_flags;
    l.enter_reference_mode = enter_reference_mode;
    l.run_save_curve_dialog = stand_in::save_setup_record;
    l.run_delete_curve_dialog = stand_in::no_delete_dialog;
}
