/*
 * Runs each modal test-parameter dialog to its end and returns its result. The run functions share
 * one template, which pairs a dialog's ids with the rules class that drives it. The level, slope
 * and impedance dialogs are handed the one loaded type in g_typedb, while the monitor dialogs need
 * no argument because their values are engine atomics.
 */
#include "testdialogs/gui/modal_dialogs.h"

#include "app/app_state.h"
#include "app/dialog_resource.h"
#include "settings/settings_state.h"
#include "testdialogs/fb_monitor.h"
#include "testdialogs/gui/rules_dialog.h"
#include "testdialogs/impedance_limits.h"
#include "testdialogs/sen_ave.h"
#include "testdialogs/slope_dialog.h"
#include "testdialogs/spl_setting.h"
#include "typedb/typedb_state.h"

namespace testdialogs {

namespace {

// dialog_resource turns the three ids into one resource. The rules belong to d, so both are gone
// on return, and whatever should outlast the dialog must be written out by then.
template <class Rules, class... Args>
int run(const int (&dialog)[3], ui::Window* parent, Args&&... args) {
    RulesDialog d(dialog_resource(dialog), std::make_unique<Rules>(std::forward<Args>(args)...),
                  parent);
    return d.run_modal();
}

}  // namespace

int run_spl_setting(const std::string& home, ui::Window* parent) {
    return run<SplSettingRules>(ids::spl_setting::kDialog, parent, home);
}

// The run functions do not test this themselves; it is up to the caller.
bool monitor_commands_enabled() {
    return g_settings.monitor_disabled == 0;
}

int run_fb_monitor(ui::Window* parent) {
    return run<FbMonitorRules>(ids::fb_monitor::kDialog, parent);
}

int run_fb_monitor2(ui::Window* parent) {
    return run<FbMonitor2Rules>(ids::fb_monitor2::kDialog, parent);
}

int run_sen_ave(ui::Window* parent) {
    return run<SenAveRules>(ids::sen_ave::kDialog, parent, g_typedb.loaded);
}

int run_slope_test(ui::Window* parent) {
    return run<SlopeTestRules>(ids::slope_test::kDialog, parent, g_typedb.loaded);
}

int run_r_test(ui::Window* parent) {
    return run<RTestRules>(ids::r_test::kDialog, parent, g_typedb.loaded);
}

int run_ebp_test(ui::Window* parent) {
    return run<EbpTestRules>(ids::ebp_test::kDialog, parent, g_typedb.loaded);
}

int run_qr_set(ui::Window* parent) {
    return run<QrSetRules>(ids::qr_set::kDialog, parent, g_typedb.loaded);
}

}  // namespace testdialogs
