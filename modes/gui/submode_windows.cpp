/*
 * Maps a sub-mode number to the function that opens its window and does nothing for an unknown
 * number.
 */
#include "modes/gui/submode_windows.h"

#include "modes/gui/f_average_window.h"
#include "modes/gui/gain_adjust_window.h"
#include "modes/gui/limit_submode_openers.h"
#include "modes/gui/pulse_window.h"
#include "modes/gui/resonance_window.h"

void start_edit_submode(int kind, ui::Window* edit_frame) {
    switch (kind) {
        case 3:
            start_tst3_window(edit_frame);
            return;
        case 4:
            start_tst4_window(edit_frame);
            return;
        case 5:
            start_tst5_window(edit_frame);
            return;
    }
    // Kinds 3 to 5 pass the pointer on, even a null one. The openers below take a reference, so
    // without an Edit window they must not be reached.
    if (!edit_frame) return;
    switch (kind) {
        case 6:
            start_tst6_window(*edit_frame);
            return;
        case 7:
            start_tst7_window(*edit_frame);
            return;
        case 8:
            start_tst8_window(*edit_frame);
            return;
        case 9:
            start_tst9_window(*edit_frame);
            return;
    }
}
