/*
 * Takes the scale step or the data move of one channel back out of the loaded type's curves and
 * steps the cursor, with the fast-cursor and Reset Value flags shared through gm.
 */
#include "modes/gain_adjust.h"

#include <algorithm>

#include "curves/edit.h"
#include "modes/modes_state.h"
#include "setupeditor/gain_step.h"
#include "typedb/typedb_state.h"

namespace {

auto& gm = modes_state.gain_adjust_mode;

}  // namespace

bool gain_adjust_channel(int group) {
    return group == GROUP_A || group == GROUP_B || group == GROUP_D;
}

void open_gain_adjust_mode(const LoadedType& loaded, int channel) {
    gm.fast_cursor = 0;
    gm.focus_lost = 0;
    gm.reset_value_on = loaded.setup.spl_gain[0][channel] != 0 ? 1 : 0;
}

void gain_adjust_new_value_done() {
    gm.reset_value_on = 1;
}

void gain_adjust_reset_value(LoadedType& loaded, int channel) {
    TypeSetup& t = loaded.setup;
    t.spl_gain[0][channel] = 0;
    std::int16_t& old = t.channel_options.SPL_OLD[0][channel];
    // old refers to the stored field itself, so it must be passed on before it is zeroed; cleared
    // first, the curves would shift by 0.
    shift_gain_curves(loaded, channel, -old);
    old = 0;
    copy_thd_gain_step(loaded);
}

void gain_adjust_reset_move(LoadedType& loaded, int channel) {
    std::int16_t& move = loaded.setup.channel_options.MOVE_CUR[0][channel];
    shift_curve_up(loaded, 3, channel, -move);
    move = 0;
}

int gain_adjust_cursor_step(const LoadedType& loaded, int p, int dir) {
    const int n = std::clamp<int>(loaded.setup.POINT[0], 1, MAX_POINTS);
    int c = p + dir * (gm.fast_cursor == 1 ? 10 : 1);
    // An overshoot lands on the far end: 95 plus 10 of 100 points gives 0.
    if (c >= n) c = 0;
    if (c < 0) c = n - 1;
    return c;
}
