/*
 * Edits two windows on the impedance curve, one for the resonance values F, Q, Rq and EBP and one
 * for R, and keeps the shown texts and enable flags in step with them. Opening derives all of this
 * from the marks in the loaded type. Each limit command then writes a mark, runs the analysis
 * again and refreshes the fields, while the dialog calls refresh just the value they concern. The
 * analysis leaves its results in the type and in run_state, so it runs before the texts are
 * formatted.
 */
#include "modes/resonance_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "modes/modes_state.h"
#include "run/evaluate.h"
#include "run/resonance.h"
#include "run/run_state.h"
#include "run/value_texts.h"
#include "rundisplay/level_tests.h"
#include "typedb/typedb_state.h"

namespace {

auto& rm = modes_state.resonance_mode;

// Cuts the text to the field and always ends it with a zero: a field of 8 characters holds at most
// 7 of the text.
template <std::size_t N>
void set_text(char (&dst)[N], const std::string& text) {
    const std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

// A text of asterisks means no value, so it gets no unit.
std::string with_hz(const char* text) {
    return text[0] == '*' ? std::string(text) : std::string(text) + "Hz";
}

// A cleared mark is -1 and fails the first test. The end must lie strictly above the start, so 40
// to 41 is a window and 40 to 40 is not.
bool window_valid(const TypeSetup& t) {
    return t.RES_START[0][0] >= 0 && t.RES_END[0][0] > t.RES_START[0][0];
}

bool r_window_valid(const TypeSetup& t) {
    return t.R_START[0][0] >= 0 && t.R_END[0][0] > t.R_START[0][0];
}

// The type's method needs a measured Re and none was measured.
bool re_missing(const TypeSetup& t) {
    return t.uses_measured_re[0][0] == 1 && modes_state.re_measured != 1;
}

void analyse(LoadedType& loaded) {
    measure_resonance_verdict(loaded, 0, 0);
    compute_ebp_value(loaded, 0, 0);
}

// One missing Re blanks both texts, because uses_measured_re is a single flag for Q and EBP.
void set_q_and_ebp_texts(const LoadedType& loaded) {
    if (re_missing(loaded.setup)) {
        set_text(rm.q_text, kReMissing);
        set_text(rm.ebp_text, kReMissing);
        return;
    }
    set_text(rm.ebp_text, format_ebp_text(loaded, 0, 0));
    set_text(rm.q_text, format_hundredths_text(loaded, 0, 0));
}

void set_f_text(const LoadedType& loaded) {
    set_text(rm.f_text, with_hz(format_bandwidth_text(loaded, 0, 0)));
}

void set_r_text(const LoadedType& loaded) {
    set_text(rm.r_text, with_hz(format_freq_at_point_text(loaded, 0, 1, 0)));
}

// Has to run after a change of the Q or EBP method and before re_missing, which reads the flag set
// here. Either method alone is enough to set it.
void measure_re_flag(TypeSetup& t) {
    const bool uses = t.Q_TYPE[0][0] == 5 || t.Q_TYPE[0][0] == 6 || t.EBP_TYPE[0][0] == 2;
    t.uses_measured_re[0][0] = uses ? 1 : 0;
}

void resonance_update(LoadedType& loaded) {
    analyse(loaded);
    // Without a window the fields are only switched off; their texts stay in place but F_VALUE is
    // cleared.
    if (!window_valid(loaded.setup)) {
        rm.f_on = rm.q_on = rm.qr_on = rm.ebp_on = 0;
        loaded.setup.F_VALUE[0][0] = 0;
    } else {
        rm.f_on = rm.q_on = rm.qr_on = rm.ebp_on = 1;
        // The same measured-Re rule as the opening and the dialogs.
        set_q_and_ebp_texts(loaded);
        set_f_text(loaded);
        set_reference_f_from_cursor(loaded, run_state.res_point, run_state.q_x100);
    }
}

void r_update(const LoadedType& loaded) {
    // The search comes first, as the text below shows the point it finds.
    find_resonance(loaded, 0, 0);
    if (!r_window_valid(loaded.setup)) {
        rm.r_on = 0;
    } else {
        rm.r_on = 1;
        set_r_text(loaded);
    }
}

}  // namespace

int open_resonance_mode(LoadedType& loaded, int graph_cursor) {
    const TypeSetup& t = loaded.setup;
    int cursor = graph_cursor;
    // Each later test overrides the earlier ones, so the order of preference is R start, R end,
    // resonance start, resonance end, then the graph cursor. With 40 and 60 as resonance marks and
    // no R marks, the cursor starts on 40.
    if (t.RES_END[0][0] > 0) cursor = t.RES_END[0][0];
    if (t.RES_START[0][0] > 0) cursor = t.RES_START[0][0];
    if (t.R_END[0][0] > 0) cursor = t.R_END[0][0];
    if (t.R_START[0][0] > 0) cursor = t.R_START[0][0];
    const int n = std::max<int>(t.POINT[0], 1);
    // A mark beyond the curve is dropped in favour of the graph cursor, itself held on the curve:
    // 300 on 250 points becomes 249.
    if (cursor < 0 || cursor >= n) cursor = std::clamp(graph_cursor, 0, n - 1);
    analyse(loaded);
    // Looser than window_valid on purpose of the marks: a start without an end makes no window,
    // but it can still be reset.
    rm.reset_on = t.RES_START[0][0] >= 0 || t.RES_END[0][0] > t.RES_START[0][0] ? 1 : 0;
    if (window_valid(t)) {
        rm.f_on = rm.q_on = rm.qr_on = rm.ebp_on = 1;
        set_q_and_ebp_texts(loaded);
        set_f_text(loaded);
    } else {
        rm.f_on = rm.q_on = rm.qr_on = rm.ebp_on = 0;
        rm.q_text[0] = rm.f_text[0] = '\0';
    }
    rm.reset2_on = t.R_START[0][0] >= 0 || t.R_END[0][0] > t.R_START[0][0] ? 1 : 0;
    if (r_window_valid(t)) {
        rm.r_on = 1;
        find_resonance(loaded, 0, 0);
        set_r_text(loaded);
    } else {
        rm.r_on = 0;
        rm.r_text[0] = '\0';
    }
    rm.fast_cursor = 0;
    rm.focus_lost = 0;
    return cursor;
}

void resonance_low_limit(LoadedType& loaded, int p) {
    // Stored without comparing it to the end. A start of 70 with the end at 60 gives no valid
    // window, and resonance_update then switches the fields off.
    loaded.setup.RES_START[0][0] = static_cast<std::int16_t>(p);
    resonance_update(loaded);
    if (loaded.setup.RES_START[0][0] >= 0) rm.reset_on = 1;
}

void resonance_high_limit(LoadedType& loaded, int p) {
    TypeSetup& t = loaded.setup;
    // An end at or below the start is not stored and the previous one stays. With the start
    // cleared to -1, every point from 0 up is accepted.
    if (t.RES_START[0][0] < p) t.RES_END[0][0] = static_cast<std::int16_t>(p);
    resonance_update(loaded);
    rm.reset_on = 1;
}

// Clears the F value and both Q limits along with the marks. No analysis is run, since there is no
// window left to analyse.
void resonance_reset_limits(LoadedType& loaded) {
    TypeSetup& t = loaded.setup;
    t.RES_START[0][0] = t.RES_END[0][0] = -1;
    rm.f_on = rm.q_on = rm.qr_on = rm.reset_on = rm.ebp_on = 0;
    t.F_VALUE[0][0] = t.Q_HIGH[0][0] = t.Q_LOW[0][0] = 0;
}

void r_low_limit(LoadedType& loaded, int p) {
    // Follows the same rule as the resonance start: a start beyond the end is stored and simply
    // leaves no valid R window.
    loaded.setup.R_START[0][0] = static_cast<std::int16_t>(p);
    r_update(loaded);
    if (loaded.setup.R_START[0][0] >= 0) rm.reset2_on = 1;
}

void r_high_limit(LoadedType& loaded, int p) {
    TypeSetup& t = loaded.setup;
    if (t.R_START[0][0] < p) t.R_END[0][0] = static_cast<std::int16_t>(p);
    r_update(loaded);
    rm.reset2_on = 1;
}

void r_reset_limits(LoadedType& loaded) {
    loaded.setup.R_START[0][0] = loaded.setup.R_END[0][0] = -1;
    rm.reset2_on = rm.r_on = 0;
}

void after_f_dialog(LoadedType& loaded) {
    analyse(loaded);
    set_f_text(loaded);
}

void after_q_dialog(LoadedType& loaded) {
    // The dialog may have changed the method, so the flag is renewed before it decides between the
    // value and the asterisks.
    measure_re_flag(loaded.setup);
    if (re_missing(loaded.setup)) {
        set_text(rm.q_text, kReMissing);
    } else {
        analyse(loaded);
        set_text(rm.q_text, format_hundredths_text(loaded, 0, 0));
    }
}

void after_ebp_dialog(LoadedType& loaded) {
    measure_re_flag(loaded.setup);
    if (re_missing(loaded.setup)) {
        set_text(rm.ebp_text, kReMissing);
    } else {
        analyse(loaded);
        set_text(rm.ebp_text, format_ebp_text(loaded, 0, 0));
    }
}

void after_r_dialog(const LoadedType& loaded) {
    find_resonance(loaded, 0, 0);
    set_r_text(loaded);
}

int resonance_cursor_step(const LoadedType& loaded, int p, int dir) {
    const int n = std::max<int>(loaded.setup.POINT[0], 1);
    // Wraps to the opposite end without carrying the overshoot: from 245 a fast step on 250 points
    // gives 0, and from 5 backwards it gives 249. The caller stores the result.
    int c = p + dir * (rm.fast_cursor == 1 ? 10 : 1);
    if (c >= n) c = 0;
    if (c < 0) c = n - 1;
    return c;
}

ResonanceVerdicts resonance_verdicts(const LoadedType& loaded) {
    ResonanceVerdicts v;
    // The run's own verdicts, so the window shows what production will judge.
    v.q = q_verdict(loaded, 0, 0);
    v.f = f_verdict(loaded, 0, 0);
    v.rq = qr_verdict(loaded, 0, 0);
    v.ebp = ebp_verdict(loaded, 0, 0);
    // R is judged only when its point is valid and the level there is above 0; otherwise it stays
    // unjudged.
    v.r = r2_point_valid(loaded, 0, 0) && run_state.r2_level > 0 ? r_verdict(loaded, 0, 0) : '*';
    // A value the window cannot show is not judged either.
    if (re_missing(loaded.setup)) v.q = v.ebp = '*';
    return v;
}

std::string format_rq_text(const LoadedType& loaded) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1fohm", impedance_ohm(loaded, run_state.res_level, 0));
    return text;
}

LimitTexts limit_texts(double high, double low, double scale, int decimals) {
    // Written as a negated condition so that a NaN also ends up as off. Equal limits are off too.
    // For example, 120 and 80 with scale 0.01 and 2 decimals give 1.20 and 0.80.
    if (!(high > 0 && low > 0 && low < high)) return {"off  ", "off  "};
    char h[32], l[32];
    std::snprintf(h, sizeof h, "%.*f", decimals, high * scale);
    std::snprintf(l, sizeof l, "%.*f", decimals, low * scale);
    return {h, l};
}
