#include "testdialogs/gui/modal_dialogs.h"

#include "app/app_state.h"
#include "settings/settings_state.h"
#include "testdialogs/fb_monitor.h"
#include "testdialogs/gui/rules_dialog.h"
#include "testdialogs/impedance_limits.h"
#include "testdialogs/sen_ave.h"
#include "testdialogs/slope_dialog.h"
#include "testdialogs/spl_setting.h"

namespace testdialogs {

namespace {

template <class Rules, class... Args>
int run(const int (&ids)[3], ui::Window* parent, Args&&... args) {
    RulesDialog d(dialog_resource(ids[0], ids[1], ids[2]),
                  std::make_unique<Rules>(std::forward<Args>(args)...), parent);
    return d.run_modal();
}

}  // namespace

int run_spl_setting(const std::string& home, ui::Window* parent) {
    return run<SplSettingRules>(IDD_SPL_SETTING, parent, home);
}

bool monitor_commands_enabled() {
    return g_settings.monitor_disabled == 0;
}

int run_fb_monitor(ui::Window* parent) {
    return run<FbMonitorRules>(IDD_FB_MONITOR, parent);
}

int run_fb_monitor2(ui::Window* parent) {
    return run<FbMonitor2Rules>(IDD_FB_MONITOR2, parent);
}

int run_sen_ave(ui::Window* parent) {
    return run<SenAveRules>(IDD_SEN_AVE, parent);
}

int run_slope_test(ui::Window* parent) {
    return run<SlopeTestRules>(IDD_SLOPE_TEST, parent);
}

int run_r_test(ui::Window* parent) {
    return run<RTestRules>(IDD_R_TEST, parent);
}

int run_ebp_test(ui::Window* parent) {
    return run<EbpTestRules>(IDD_EBP_TEST, parent);
}

int run_qr_set(ui::Window* parent) {
    return run<QrSetRules>(IDD_QR_SET, parent);
}

}  // namespace testdialogs
