/*
 * Opens the curve editor or jitters the limit curves if the selected curve's code allows it, and
 * warns otherwise; both paths end in the same redraw.
 */
#include "modes/gui/edit_curve_commands.h"

#include "app/boxes.h"
#include "graph/graph_state.h"
#include "modes/edit.h"
#include "modes/gui/edit_window.h"
#include "setupeditor/gui/curve_list_dialog.h"
#include "setupeditor/jitter.h"
#include "typedb/typedb_state.h"

namespace {

auto& gv = g_graph.view;

void complete_redraw(TstView2& view) {
    gv.view_kind = 0;
    view.after_dialog();
}

}  // namespace

void curve_editor_command(TstView2& view) {
    gv.mouse_selected = 0;
    if (!curve_editor_accepts(gv.selected_curve)) {
        show_warning(&view, "Invalid curve to Edit. Select a valid curve.");
    } else {
        if (gv.tone_on == 1) view.power_off();
        run_curve_editor(&view);
    }
    complete_redraw(view);
}

void freq_jitter_command(TstView2& view) {
    gv.mouse_selected = 0;
    // The code only decides whether the command runs: jitter_limit_curves is given the whole
    // loaded type, not the curve.
    if (gv.selected_curve >= 69 && gv.selected_curve <= 72)
        show_warning(&view, "Invalid curve to Jitter. Select a valid curve.");
    else
        jitter_limit_curves(g_typedb.loaded);
    complete_redraw(view);
}
