/*
 * Holds the setup editor's shared state, registers its reset during static initialization and
 * gives access to the filter switches by index.
 */
#include "setupeditor/state.h"

#include "app/state_resets.h"

SetupEditorState g_setup_editor;
[[maybe_unused]] static const bool registered_reset =
    register_state_reset(6, "setupeditor", [] { g_setup_editor.reset(); });

int& filter_flag(int f) {
    if (f == 0) return g_setup_editor.check_filter_b;
    if (f == 1) return g_setup_editor.check_filter_c;
    return g_setup_editor.check_filter_d;
}
