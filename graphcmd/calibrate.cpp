// Calibration of the compensation curve from the unit on screen (Run -
// Cursor window).

#include <algorithm>
#include <vector>

#include "app/boxes.h"
#include "curves/limits.h"
#include "graphcmd/commands.h"
#include "graphcmd/common.h"
#include "graphcmd/links.h"
#include "typedb/curve_table.h"
#include "typedb/type_change.h"

using namespace graphcmd;

namespace {

// 0 within 3 dB of the stored curve, 1 above 3 dB, 2 above 6 dB.
int change_level(const std::int16_t* m, const std::int16_t* c, int points, bool lin) {
    int level = 0;
    for (int i = 0; i < points; ++i) {
        const double mi = m[i], ci = c[i];
        if (lin) {
            if (level < 1 && (mi >= 1.41 * ci || 0.71 * ci >= mi)) level = 1;
            if (level < 2 && (mi >= 2.0 * ci || 0.5 * ci >= mi)) level = 2;
        } else {
            if (level < 1 && (mi >= ci + 154 || ci - 154 >= mi)) level = 1;
            if (level < 2 && (mi >= ci + 308 || ci - 308 >= mi)) level = 2;
        }
    }
    return level;
}

void calibrate(const GraphCall& call) {
    auto& gv = g_graph.view;
    gv.redraw_flag = 1;
    const int s = system_index(gv.system), k = step_index(call.chain_step);
    if (call.loaded.has_comp_curve[k][s] != 1) return;
    // The unit's curve before compensation is kept only with the chain
    // function on; without it there is nothing to calibrate from.
    if (g_settings.chain_on != 1) return;
    const std::int16_t* m = call.loaded.curves.input_bak_a[step_index(gv.result_step)];
    if (m == nullptr || call.loaded.curves.co_curve == nullptr ||
        call.loaded.curves.input_data == nullptr)
        return;
    std::int16_t* c = call.loaded.curves.co_curve + s * 500;
    const int points = point_count(call.loaded);

    int level = change_level(m, c, points, call.loaded.setup.lin_log[s][0] == 1);
    const char lock = g_settings.global_settings[40][1];
    const bool lock_on = lock == 'N' || lock == 'n', lock_off = lock == 'F' || lock == 'f';
    if (level == 2 && lock_on) {
        show_warning(
            call.parent,
            "Compensate - calibrate change is > 6 db. Go to \n'2) SETUP/CHANGE PARAMETERS'");
    } else if (level == 1 || (level == 2 && lock_off)) {
        const std::string text =
            std::string("\n\n") + (level == 2 ? "Compensate - calibrate change is > 6 dB."
                                              : "Compensate - calibrate change is > 3 dB.");
        level = ask_yes_no_parent(text, "Do You want to continue.", call.parent) == 0 ? 0 : 2;
    }
    if (level == 0 && g_graphcmd_links.ask_user_key_code(call.parent) != 1) level = 2;
    if (level != 0) return;

    // The entry compares the new curve with the stored one and backs the type
    // up, so it comes before the record; when it fails nothing changes.
    std::vector<std::int16_t> kept_curve(c, c + points),
        kept_data(call.loaded.curves.input_data, call.loaded.curves.input_data + points);
    for (int i = 0; i < points; ++i) {
        call.loaded.curves.input_data[i] = m[i];
        c[i] = m[i];
    }
    // One change of the type: a crash in the backup leaves no part of it.
    TypeChange change(ChangeKind::save, {{call.loaded.type_name[s]}, {}});
    if (!change.begun() ||
        !g_graphcmd_links.write_change_log(call.loaded, call.loaded.type_name[s], 20, "", 0, 0)) {
        std::copy(kept_curve.begin(), kept_curve.end(), c);
        std::copy(kept_data.begin(), kept_data.end(), call.loaded.curves.input_data);
        return;
    }
    change.tell_failure_myself();
    g_graphcmd_links.clear_ai_include_flags();
    if (g_typedb.tables.curve.table == nullptr ||
        data_base_curve(call.loaded.type_name[s], 0, 20, 1) == 1 ||
        dbase::failed(g_typedb.tables.curve.table->flush())) {
        change.show_not_made("-gfx2 1, ERROR in write V7CURVE.DBF file !!!",
                             "The compensation curve was not stored", true);
        return;
    }
    if (!change.finish()) {
        change.show_not_made("", "The compensation curve was not stored");
        return;
    }
    compensate_with_reference(call.loaded, s, points, 0);
}

}  // namespace

void calibrate_compensation(const GraphCall& call) {
    if (call.view_kind != kRunCursorView || !option_on(21)) return;
    calibrate(call);
    g_graph.view.submode_opened = 1;
}
