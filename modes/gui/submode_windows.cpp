#include "modes/gui/submode_windows.h"

#include "modes/gui/f_average_window.h"
#include "modes/gui/gain_adjust_window.h"
#include "modes/gui/pulse_window.h"
#include "modes/gui/resonance_window.h"
#include "modes/modes_state.h"

void install_resonance_and_pulse_windows() {
    install_edit_submode(6, [](ui::Window* w) {
        if (w) start_tst6_window(*w);
    });
    install_edit_submode(7, [](ui::Window* w) {
        if (w) start_tst7_window(*w);
    });
    install_edit_submode(8, [](ui::Window* w) {
        if (w) start_tst8_window(*w);
    });
    install_edit_submode(9, [](ui::Window* w) {
        if (w) start_tst9_window(*w);
    });
}
