/*
 * Wires the reference curve editor's controls to a CurveList, which holds the table and its rules.
 * Most notifications go through one guarded wrapper that gives the rule a fresh DialogView of this
 * dialog. Reading and writing files first ask for a path, through a chooser that can be swapped,
 * and reach the list only when a path comes back. The list is built on the loaded type and opened
 * on the curve and group selected in the graph.
 */
#include "setupeditor/gui/curve_list_dialog.h"

#include "app/gui/file_dialogs.h"
#include "graph/graph_state.h"
#include "setupeditor/gui/dialog_view.h"
#include "typedb/typedb_state.h"

using namespace ids::curve_list;

// Hands out a reference to a function-local static, so an assignment through it replaces the
// chooser for later dialogs too.
EditCurveList::ChooseFile& EditCurveList::choose_file() {
    static ChooseFile choose = [](bool save, const std::string& title,
                                  const std::string& proposed) -> std::optional<std::string> {
        if (save) {
            W3SaveFile d(title, proposed, kCurveFileFilter);
            if (d.run_modal() != ui::IDOK) return std::nullopt;
            return d.path();
        }
        W3ReadFile d(title, proposed, kCurveFileFilter);
        if (d.run_modal() != ui::IDOK) return std::nullopt;
        return d.path();
    };
    return choose;
}

EditCurveList::EditCurveList(int resource_id, ui::Window* owner)
    : ui::Dialog(resource_id, owner), list_(g_typedb.loaded) {
    // Filling the controls raises the same notifications as typing, so events are dropped while
    // filling_ is set, and also once the dialog is ending.
    auto bind = [this](int id, ui::Notify n, void (CurveList::*f)(DialogControls&)) {
        on(id, n, [this, f] {
            if (filling_ || ending()) return;
            DialogView view(*this);
            (list_.*f)(view);
        });
    };
    bind(kEnter, ui::Notify::Clicked, &CurveList::enter);
    bind(kDelete, ui::Notify::Clicked, &CurveList::remove);
    bind(kLoad, ui::Notify::Clicked, &CurveList::load);
    bind(kSlope, ui::Notify::Clicked, &CurveList::slope_clicked);
    bind(kList, ui::Notify::SelChange, &CurveList::selection_changed);
    bind(kFrequency, ui::Notify::Changed, &CurveList::frequency_changed);
    bind(kValue, ui::Notify::Changed, &CurveList::value_changed);
    // The wrapper above fits only members that take just the view; calls that need the window or
    // the row as well are wired by hand.
    on(kResetAll, ui::Notify::Clicked, [this] {
        DialogView view(*this);
        list_.reset_all(view, this);
    });
    on(kList, ui::Notify::DoubleClick, [this] {
        DialogView view(*this);
        list_.double_click(view, cur_sel(kList));
    });
    on(kReplace, ui::Notify::Clicked, [this] {
        list_.replace();
        end_dialog(ui::IDOK);
    });
    on(kReadFile, ui::Notify::Clicked, [this] { OnReadFile(); });
    on(kWriteFile, ui::Notify::Clicked, [this] { OnWriteFile(); });
    on(kDefault, ui::Notify::Clicked, [] {});
}

bool EditCurveList::on_init() {
    filling_ = true;
    limit_text(kFrequency, 10);
    limit_text(kValue, 10);
    DialogView view(*this);
    list_.open(view, g_graph.view.selected_curve, g_graph.view.selected_group);
    filling_ = false;
    return true;
}

// The caption doubles as a busy sign while the chooser is open. It is put back before the path is
// returned, so cancelling restores it too.
std::optional<std::string> EditCurveList::ask_file(bool save, const std::string& title) {
    const std::string caption = text().substr(0, 45);
    set_text("Please wait - working");
    std::optional<std::string> path = choose_file()(save, title, list_.proposed_file_name());
    set_text(caption);
    return path;
}

void EditCurveList::OnWriteFile() {
    if (const auto path = ask_file(true, "Write Limit Curve to File")) {
        DialogView view(*this);
        list_.write_file(view, *path);
    }
}

void EditCurveList::OnReadFile() {
    if (const auto path = ask_file(false, "Read Limit Curve from File")) {
        DialogView view(*this);
        list_.read_file(view, *path);
    }
}

void run_curve_editor(ui::Window* parent) {
    (void)parent;
    EditCurveList dialog(curve_list_resource());
    dialog.run_modal();
}
