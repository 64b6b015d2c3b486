/*
 * Connects the monitor window's boxes and buttons to the rules in adaptive/monitor. A click passes
 * the box's new state to a rule, which updates g_adaptive.ai_monitor and may change the loaded
 * type; apply() then copies that state back to the boxes. Rules that report moved limits also get
 * the owner window redrawn. One window is held at a time, and the free functions create, show and
 * destroy it.
 */
#include "adaptive/gui/ai_monitor_dialog.h"

#include "adaptive/engine.h"
#include "adaptive/monitor.h"
#include "adaptive/state.h"
#include "app/app_state.h"
#include "app/dialog_resource.h"
#include "resources/ai_monitor_ids.h"
#include "typedb/typedb_state.h"

namespace {

// Null before creation and after destruction, so the functions that use the window test it first.
std::unique_ptr<AI_Monitor> g_window;

void set_box(AI_Monitor& d, int id, const AiMonitorBoxes& b) {
    d.check(id, b.checked);
    d.enable_item(id, b.enabled);
}

}  // namespace

AI_Monitor::AI_Monitor(int resource_id, ui::Window* parent) : ui::Dialog(resource_id, parent) {
    on(ids::ai_monitor::kActive, ui::Notify::Clicked, [this] {
        after_shift(
            ai_monitor_active_clicked(g_typedb.loaded, is_checked(ids::ai_monitor::kActive)));
    });
    on(ids::ai_monitor::kShiftOn, ui::Notify::Clicked, [this] {
        after_shift(
            ai_monitor_shift_clicked(g_typedb.loaded, is_checked(ids::ai_monitor::kShiftOn)));
    });
    for (int k = 0; k < AI_KINDS; ++k) {
        // k is captured by value because the handler runs long after the loop has ended.
        on(ids::ai_monitor::kKindLimits[k], ui::Notify::Clicked, [this, k] {
            ai_monitor_kind_limits_clicked(g_typedb.loaded, k,
                                           is_checked(ids::ai_monitor::kKindLimits[k]));
            // The rule may refuse the click, as for the last kind that is on; this puts the box
            // back to the state it kept.
            apply();
        });
        on(ids::ai_monitor::kKindInclude[k], ui::Notify::Clicked, [this, k] {
            ai_monitor_kind_include_clicked(k, is_checked(ids::ai_monitor::kKindInclude[k]));
            apply();
        });
    }
    on(ids::ai_monitor::kOk, ui::Notify::Clicked, [this] {
        ai_monitor_ok(g_typedb.loaded);
        end_dialog(ui::IDOK);
    });
    on(ids::ai_monitor::kCancel, ui::Notify::Clicked, [this] {
        end_dialog(ui::IDCANCEL);
        after_shift(ai_monitor_cancel(g_typedb.loaded));
    });
}

bool AI_Monitor::on_init() {
    // Has to come before apply(), which would otherwise show the state left by an earlier window.
    ai_monitor_init(g_typedb.loaded);
    show_item(ids::ai_monitor::kDefault, false);
    enable_item(ids::ai_monitor::kDefault, false);
    apply();
    return true;
}

// Escape and the close box.
void AI_Monitor::on_cancel() {
    // A cancel without the Cancel button ends the shifted view, while ai_monitor_cancel may keep
    // it.
    const bool redraw = ai_monitor_close(g_typedb.loaded);
    end_dialog(ui::IDCANCEL);
    after_shift(redraw);
}

void AI_Monitor::ClearChecks() {
    ai_monitor_clear_checks();
    apply();
}

void AI_Monitor::show_monitor() {
    // The rule may switch kinds on, so the boxes are set before the window appears.
    ai_monitor_show(g_typedb.loaded);
    apply();
    show();
}

void AI_Monitor::apply() {
    const AiMonitorState& s = g_adaptive.ai_monitor;
    set_box(*this, ids::ai_monitor::kActive, s.active);
    set_box(*this, ids::ai_monitor::kShiftOn, s.shift_on);
    for (int k = 0; k < AI_KINDS; ++k) {
        set_box(*this, ids::ai_monitor::kKindLimits[k], s.kind_limits[k]);
        set_box(*this, ids::ai_monitor::kKindInclude[k], s.kind_include[k]);
    }
}

// The limits are drawn by the owner, so that is the window to invalidate; without an owner only
// the boxes change.
void AI_Monitor::after_shift(bool redraw) {
    apply();
    if (redraw && owner()) owner()->invalidate();
}

void create_ai_monitor(ui::Window* frame) {
    // The monitor shifts from the saved limits, so they must hold the current ones before the
    // window can be used.
    save_ai_limits(g_typedb.loaded, 0, 5);
    g_window = std::make_unique<AI_Monitor>(dialog_resource(ids::ai_monitor::kDialog), frame);
    g_window->create_modeless();
}

void show_ai_monitor() {
    if (g_window) g_window->show_monitor();
}

bool ai_monitor_made() {
    return g_window != nullptr;
}

void destroy_ai_monitor() {
    g_window.reset();
}

void edit_around_ai_monitor(void (*run_edit)(void*), void* context) {
    // Runs the edit even if no window was made; ClearChecks() is then only needed to bring an
    // existing window's boxes up to date.
    ai_edit_around(g_typedb.loaded, run_edit, context);
    if (g_window) g_window->ClearChecks();
}

AI_Monitor* ai_monitor_window() {
    return g_window.get();
}
