#pragma once
// The adaptive tables' writers and the change log behind a save of the
// setup editor, wired as the station wires them, for the tests that store
// and read back whole types.

#include "adaptive/tests/adaptive_fixture.h"
#include "changelog/change_log.h"
#include "setupeditor/links.h"

inline void install_store_links(SetupEditorLinks& l) {
    l.clear_ai_include_flags = clear_ai_include_flags;
    l.take_over_ai_averages = take_over_ai_averages;
    l.write_ai_run_flags = write_ai_run_flags;
    l.write_ai_setup_record = write_ai_setup_record;
    l.write_ai_curves = write_ai_curves;
    l.delete_ai_type = delete_ai_type;
    l.ai_setup_fields = ai_setup_fields;
    l.write_change_log = changelog::write_change_log;
    l.changed_ai_limit_kinds = changelog::changed_ai_limit_kinds;
    install_ai_change_log_links();
}
