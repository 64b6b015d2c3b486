/*
 * Judges a measured pass from its fail mask, flags and verdict characters, and keeps the repeat
 * state of a rejected one in run_state. There repeat_state is 0 without a repeat, 1 while one is
 * pending and above 1 once the reject is final. rejected_pass_repeats moves it up;
 * end_of_pass_repeats has to run after it, as it clears a final state.
 */
#include "run/unit_verdict.h"

#include <initializer_list>

#include "engine/engine_state.h"
#include "run/evaluate.h"
#include "run/run_state.h"

namespace {

// Any other character fails, a blank or a zero byte included.
bool passed(char verdict) {
    return verdict == '0' || verdict == '*';
}

}  // namespace

bool unit_approved(const UnitRecord& r) {
    const std::int32_t m = r.fail_mask;
    if (m & (FAIL_A | FAIL_B | FAIL_C | FAIL_D | FAIL_SEN)) return false;
    if ((m & FAIL_BAND2) && run_state.band2_accepted != 1) return false;
    if ((m & FAIL_BAND3) && run_state.band3_accepted != 1) return false;
    if (engine_state.polarity_failed != 0 || r.resonance_verdict != 0 ||
        run_state.test_fail_flags[15] != 0)
        return false;
    for (char c : r.ave_char)
        if (!passed(c)) return false;
    for (char c : r.sen_char)
        if (!passed(c)) return false;
    // Bits 7..14; QR (15) is judged by its verdict character.
    if (m & 0x7F80) return false;
    for (char c : {r.ebp_char, r.fave_char, r.r_char, r.qr_char, r.f_char, r.q_char, r.loud_char})
        if (!passed(c)) return false;
    return true;
}

// Does not check the approval itself, so the result means something only for a unit that
// unit_approved has passed. A flag of 2, such as ambient noise, is not counted.
int band_class_approved() {
    int failed = 0;
    for (int t = 1; t <= 30; ++t)
        if (t != 13 && t != 14 && run_state.test_fail_flags[t] == 1) ++failed;
    return failed > 0 && (run_state.band2_accepted == 1 || run_state.band3_accepted == 1) ? 1 : 0;
}

bool rejected_pass_repeats(const UnitRecord& rec, const RejectRules& r, bool& c2_stop) {
    if ((rec.fail_mask & FAIL_C2) && r.c2_stop_on) c2_stop = true;
    if (c2_stop) {
        // Final, also over a repeat that an earlier pass left pending.
        run_state.repeat_state = 2;
        return false;
    }
    const bool noise = r.noise_check_on && r.noise_state == 2;
    if (run_state.repeat_state > 0 && r.noise_check_on && r.noise_state < 2 &&
        run_state.noise_repeat_active == 1)
        ++run_state.repeat_state;
    // The counter moves only on a noisy repeat. With a count of 2 the first noisy pass starts at
    // 0, the second makes it 1 and repeats, the third makes it 2 and is final. The start stands
    // below this step so that the first pass is not counted.
    if (run_state.repeat_state == 1 && noise && run_state.noise_repeat_active == 1 &&
        ++run_state.noise_repeat_counter >= r.noise_repeat_count)
        ++run_state.repeat_state;
    if (run_state.repeat_state == 0 && noise && run_state.noise_repeat_active == 0) {
        run_state.noise_repeat_counter = 0;
        run_state.noise_repeat_active = 1;
        run_state.repeat_state = 1;
    }
    // Stands before the step that starts the repeat; after it, a first reject would go from 0 to 2
    // in one call and never be repeated.
    if (r.repeat_on_reject && run_state.reject_repeat_done == 1 && run_state.repeat_state == 1)
        run_state.repeat_state = 2;
    if (r.repeat_on_reject && run_state.reject_repeat_done == 0 && run_state.repeat_state == 0) {
        run_state.reject_repeat_done = 1;
        run_state.repeat_state = 1;
    }
    return run_state.repeat_state == 1;
}

bool end_of_pass_repeats() {
    if (run_state.repeat_state > 1) {
        run_state.reject_repeat_done = run_state.noise_repeat_active = run_state.repeat_state = 0;
    }
    return run_state.reject_repeat_done == 1 || run_state.noise_repeat_active == 1;
}
