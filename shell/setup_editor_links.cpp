// The setup editor's links: the instrument link's calls, the adaptive
// tables, the change log and the Reference mode.

#include <string>

#include "adaptive/engine.h"
#include "adaptive/tables.h"
#include "app/boxes.h"
#include "changelog/change_log.h"
#include "engine/analysis_state.h"
#include "engine/control_words.h"
#include "engine/engine_state.h"
#include "engine/filter_bank.h"
#include "engine/instrument_outputs.h"
#include "engine/links.h"
#include "engine/sweep_plan.h"
#include "modes/gui/mode_windows.h"
#include "settings/settings_state.h"
#include "setupeditor/links.h"
#include "setupeditor/state.h"
#include "shell/links.h"
#include "typedb/setup_table.h"
#include "typedb/typedb_state.h"

// Builds the table in a local and returns it by value, so filling it installs nothing: that is
// left to the caller. An entry not assigned here keeps the default its declaration gives it.
SetupEditorLinks setup_editor_links() {
    SetupEditorLinks l;
    // These three entries are named differently from the functions behind them; the later ones
    // share their function's name, except where a lambda stands in.
    l.plan_sweep = init_osc_setup_or_exit;
    l.unplanned_sweep = unplanned_sweep_text;
    l.max_frequency = engine_max_frequency;
    l.send_i2c_enable_begin = send_i2c_enable_begin;
    l.read_instrument_inputs = read_instrument_inputs;
    // Loaded anew at each call, so the editor gets the status word as it is then, not as it was
    // when the table was filled.
    l.instrument_status = [] { return engine_state.instrument_status.load(); };
    l.setup_main_filters = setup_main_filters;
    l.setup_band_filters = setup_band_filters;
    l.set_input_range = set_input_range;
    l.choose_channel_c_range = choose_channel_c_range;
    l.send_data_block = send_data_block;
    l.clear_sync_offset = [] { engine_state.sync_offset = 0; };
    // Goes to sync_allowance, not to the sync_offset that the entry above sets to zero: neither
    // call changes the other's field.
    l.set_sync_shift = [](int samples) { engine_state.sync_allowance = samples; };
    l.clear_ai_include_flags = clear_ai_include_flags;
    l.take_over_ai_averages = take_over_ai_averages;
    l.write_ai_run_flags = write_ai_run_flags;
    l.write_ai_setup_record = write_ai_setup_record;
    l.write_ai_curves = write_ai_curves;
    l.delete_ai_type = delete_ai_type;
    l.ai_setup_fields = ai_setup_fields;
    l.write_change_log = changelog::write_change_log;
    l.changed_ai_limit_kinds = changelog::changed_ai_limit_kinds;
    l.enter_reference_mode = enter_reference_mode;
    return l;
}
