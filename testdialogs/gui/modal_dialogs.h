#pragma once
// The modal test-parameter dialogs, each opened from the variant of
// g_app.dialog_variant; every one returns the dialog's result.

#include <string>

namespace ui {
class Window;
}

namespace testdialogs {

// "SPL Sensitivity Menu " (the main window's Spl command, behind the Setup
// code); OK writes the software configuration in `home`.
int run_spl_setting(const std::string& home, ui::Window* parent);

// "Feedback Monitor" of the Reference mode (command 33373) and of the Edit
// mode (33379); both commands are enabled only while the hardware
// configuration leaves the monitor on.
inline constexpr int ID_REFERENCE_MONITOR = 33373;
inline constexpr int ID_EDIT_MONITOR = 33379;
bool monitor_commands_enabled();
int run_fb_monitor(ui::Window* parent);
int run_fb_monitor2(ui::Window* parent);

// The level and slope tests of the Edit mode.
int run_sen_ave(ui::Window* parent);
int run_slope_test(ui::Window* parent);

// The impedance limits of the Resonance mode.
int run_r_test(ui::Window* parent);
int run_ebp_test(ui::Window* parent);
int run_qr_set(ui::Window* parent);

}  // namespace testdialogs
