/*
 * Lets the user tick curves in the dialog's own copy of the boxes, which reaches the loaded type
 * only through Apply. on_init fills the copy for the given system and step, and clicked keeps it
 * matched to the screen. Nothing here calls Apply, so the caller decides after the dialog has
 * ended.
 */
#include "testdialogs/gui/select_display_dialog.h"

#include "typedb/typedb_state.h"

SelectEditDisplayR23::SelectEditDisplayR23(int system, int step, int resource_id,
                                           ui::Window* parent)
    : ui::Dialog(resource_id, parent), system_(system), step_(step) {
    for (int box = 0; box < kSelectBoxCount; ++box)
        on(ids::select_display::kBoxes[box], ui::Notify::Clicked, [this, box] { clicked(box); });
    on(ids::select_display::kClose, ui::Notify::Clicked, [this] { end_dialog(ui::IDOK); });
}

bool SelectEditDisplayR23::on_init() {
    boxes_ = open_select_display(g_typedb.loaded, system_, step_);
    for (int box = 0; box < kSelectBoxCount; ++box) {
        check(ids::select_display::kBoxes[box], boxes_.ticked[box]);
        enable_item(ids::select_display::kBoxes[box], boxes_.enabled[box]);
    }
    show_item(ids::select_display::kDefault, false);
    enable_item(ids::select_display::kDefault, false);
    return true;
}

void SelectEditDisplayR23::clicked(int box) {
    const int id = ids::select_display::kBoxes[box];
    // The hide box skips the untick check below and changes no other box.
    if (box == kBoxChAHide) {
        boxes_.ticked[box] = is_checked(id);
        return;
    }
    if (is_checked(id)) {
        boxes_.ticked[box] = true;
        // Only the enabling changes here; a hide tick forced by an earlier untick stays until the
        // user clears it.
        if (box == kBoxChA)
            enable_item(ids::select_display::kBoxes[kBoxChAHide],
                        ch_a_hide_available(g_typedb.loaded, system_, step_));
        return;
    }
    // Every panel keeps a curve.
    if (!select_display_may_untick(g_typedb.loaded, boxes_.ticked, box, system_, step_)) {
        // A refused box is ticked again on screen; the copy still holds it as ticked.
        check(id, true);
        return;
    }
    boxes_.ticked[box] = false;
    // Unticking this curve forces the hide box on and locks it.
    if (box == kBoxChA) {
        boxes_.ticked[kBoxChAHide] = true;
        check(ids::select_display::kBoxes[kBoxChAHide], true);
        enable_item(ids::select_display::kBoxes[kBoxChAHide], false);
    }
}

void SelectEditDisplayR23::Apply() {
    apply_select_display(g_typedb.loaded, boxes_.ticked, system_, step_);
}
