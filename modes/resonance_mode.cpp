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
TypeSetup& t = g_typedb.loaded.setup;

template <std::size_t N>
void set_text(char (&dst)[N], const std::string& text) {
    const std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

std::string with_hz(const char* text) {
    return text[0] == '*' ? std::string(text) : std::string(text) + "Hz";
}

bool window_valid() {
    return t.RES_START[0][0] >= 0 && t.RES_END[0][0] > t.RES_START[0][0];
}

bool r_window_valid() {
    return t.R_START[0][0] >= 0 && t.R_END[0][0] > t.R_START[0][0];
}

// The type's method needs a measured Re and none was measured.
bool re_missing() {
    return t.uses_measured_re[0][0] == 1 && modes_state.re_measured != 1;
}

void analyse() {
    measure_resonance_verdict(g_typedb.loaded, 0, 0);
    compute_ebp_value(g_typedb.loaded, 0, 0);
}

void set_q_and_ebp_texts() {
    if (re_missing()) {
        set_text(rm.q_text, kReMissing);
        set_text(rm.ebp_text, kReMissing);
        return;
    }
    set_text(rm.ebp_text, format_ebp_text(g_typedb.loaded, 0, 0));
    set_text(rm.q_text, format_hundredths_text(g_typedb.loaded, 0, 0));
}

void set_f_text() {
    set_text(rm.f_text, with_hz(format_bandwidth_text(g_typedb.loaded, 0, 0)));
}

void set_r_text() {
    set_text(rm.r_text, with_hz(format_freq_at_point_text(g_typedb.loaded, 0, 1, 0)));
}

void measure_re_flag() {
    const bool uses = t.Q_TYPE[0][0] == 5 || t.Q_TYPE[0][0] == 6 || t.EBP_TYPE[0][0] == 2;
    t.uses_measured_re[0][0] = uses ? 1 : 0;
}

void resonance_update() {
    analyse();
    if (!window_valid()) {
        rm.f_on = rm.q_on = rm.qr_on = rm.ebp_on = 0;
        t.F_VALUE[0][0] = 0;
    } else {
        rm.f_on = rm.q_on = rm.qr_on = rm.ebp_on = 1;
        // The same measured-Re rule as the opening and the dialogs.
        set_q_and_ebp_texts();
        set_f_text();
        set_reference_f_from_cursor(g_typedb.loaded, run_state.res_point, run_state.q_x100);
    }
}

void r_update() {
    find_resonance(g_typedb.loaded, 0, 0);
    if (!r_window_valid()) {
        rm.r_on = 0;
    } else {
        rm.r_on = 1;
        set_r_text();
    }
}

}  // namespace

int open_resonance_mode(int graph_cursor) {
    int cursor = graph_cursor;
    if (t.RES_END[0][0] > 0) cursor = t.RES_END[0][0];
    if (t.RES_START[0][0] > 0) cursor = t.RES_START[0][0];
    if (t.R_END[0][0] > 0) cursor = t.R_END[0][0];
    if (t.R_START[0][0] > 0) cursor = t.R_START[0][0];
    const int n = std::max<int>(t.POINT[0], 1);
    if (cursor < 0 || cursor >= n) cursor = std::clamp(graph_cursor, 0, n - 1);
    analyse();
    rm.reset_on = t.RES_START[0][0] >= 0 || t.RES_END[0][0] > t.RES_START[0][0] ? 1 : 0;
    if (window_valid()) {
        rm.f_on = rm.q_on = rm.qr_on = rm.ebp_on = 1;
        set_q_and_ebp_texts();
        set_f_text();
    } else {
        rm.f_on = rm.q_on = rm.qr_on = rm.ebp_on = 0;
        rm.q_text[0] = rm.f_text[0] = '\0';
    }
    rm.reset2_on = t.R_START[0][0] >= 0 || t.R_END[0][0] > t.R_START[0][0] ? 1 : 0;
    if (r_window_valid()) {
        rm.r_on = 1;
        find_resonance(g_typedb.loaded, 0, 0);
        set_r_text();
    } else {
        rm.r_on = 0;
        rm.r_text[0] = '\0';
    }
    rm.fast_cursor = 0;
    rm.focus_lost = 0;
    return cursor;
}

void resonance_low_limit(int p) {
    t.RES_START[0][0] = static_cast<std::int16_t>(p);
    resonance_update();
    if (t.RES_START[0][0] >= 0) rm.reset_on = 1;
}

void resonance_high_limit(int p) {
    if (t.RES_START[0][0] < p) t.RES_END[0][0] = static_cast<std::int16_t>(p);
    resonance_update();
    rm.reset_on = 1;
}

void resonance_reset_limits() {
    t.RES_START[0][0] = t.RES_END[0][0] = -1;
    rm.f_on = rm.q_on = rm.qr_on = rm.reset_on = rm.ebp_on = 0;
    t.F_VALUE[0][0] = t.Q_HIGH[0][0] = t.Q_LOW[0][0] = 0;
}

void r_low_limit(int p) {
    t.R_START[0][0] = static_cast<std::int16_t>(p);
    r_update();
    if (t.R_START[0][0] >= 0) rm.reset2_on = 1;
}

void r_high_limit(int p) {
    if (t.R_START[0][0] < p) t.R_END[0][0] = static_cast<std::int16_t>(p);
    r_update();
    rm.reset2_on = 1;
}

void r_reset_limits() {
    t.R_START[0][0] = t.R_END[0][0] = -1;
    rm.reset2_on = rm.r_on = 0;
}

void after_f_dialog() {
    analyse();
    set_f_text();
}

void after_q_dialog() {
    measure_re_flag();
    if (re_missing()) {
        set_text(rm.q_text, kReMissing);
    } else {
        analyse();
        set_text(rm.q_text, format_hundredths_text(g_typedb.loaded, 0, 0));
    }
}

void after_ebp_dialog() {
    measure_re_flag();
    if (re_missing()) {
        set_text(rm.ebp_text, kReMissing);
    } else {
        analyse();
        set_text(rm.ebp_text, format_ebp_text(g_typedb.loaded, 0, 0));
    }
}

void after_r_dialog() {
    find_resonance(g_typedb.loaded, 0, 0);
    set_r_text();
}

int resonance_cursor_step(int p, int dir) {
    const int n = std::max<int>(t.POINT[0], 1);
    int c = p + dir * (rm.fast_cursor == 1 ? 10 : 1);
    if (c >= n) c = 0;
    if (c < 0) c = n - 1;
    return c;
}

ResonanceVerdicts resonance_verdicts() {
    ResonanceVerdicts v;
    // The run's own verdicts, so the window shows what production will judge.
    v.q = q_verdict(g_typedb.loaded, 0, 0);
    v.f = f_verdict(g_typedb.loaded, 0, 0);
    v.rq = qr_verdict(g_typedb.loaded, 0, 0);
    v.ebp = ebp_verdict(g_typedb.loaded, 0, 0);
    v.r = r2_point_valid(g_typedb.loaded, 0, 0) && run_state.r2_level > 0
              ? r_verdict(g_typedb.loaded, 0, 0)
              : '*';
    // A value the window cannot show is not judged either.
    if (re_missing()) v.q = v.ebp = '*';
    return v;
}

std::string format_rq_text() {
    char text[32];
    std::snprintf(text, sizeof text, "%.1fohm",
                  impedance_ohm(g_typedb.loaded, run_state.res_level, 0));
    return text;
}

LimitTexts limit_texts(double high, double low, double scale, int decimals) {
    if (!(high > 0 && low > 0 && low < high)) return {"off  ", "off  "};
    char h[32], l[32];
    std::snprintf(h, sizeof h, "%.*f", decimals, high * scale);
    std::snprintf(l, sizeof l, "%.*f", decimals, low * scale);
    return {h, l};
}
