#include "rundisplay/run_screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "graph/graph_state.h"
#include "settings/settings_state.h"
#include "typedb/globals.h"

namespace rundisplay {

RunDisplayFlags g_run_display_flags;
RunDisplayFlags g_run_display_saved;

namespace {

// Fields of the setup may fill their whole array without a terminator.
template <std::size_t N>
std::string field_text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

RunFont table_font(const RunGrid& grid) {
    return grid.large() ? RunFont::Large : RunFont::Graph;
}

int clamp_step(int step) {
    return step < 0 ? 0 : step >= CHAIN_STEPS ? CHAIN_STEPS - 1 : step;
}

int clamp_system(int system) {
    return system < 0 ? 0 : system >= SYSTEM_COUNT ? SYSTEM_COUNT - 1 : system;
}

// The blank band 9 pixels above and below the text line, then the text.
void draw_banner(RunPicture& pic, const std::string& text, graph::Rgb fg, graph::Rgb bg,
                 const RunScreenState& unit) {
    const RunGrid& g = pic.grid();
    const RunFont font = g.large() ? RunFont::Banner : RunFont::Graph;
    const int x = description_column(g);
    const std::string blank(18, ' ');
    pic.text(x, 6 * g.ru() - 9, blank, fg, bg, font);
    pic.text(x, 6 * g.ru() + 9, blank, fg, bg, font);
    pic.text(x, 6 * g.ru(), text, fg, bg, font);
    const int step = clamp_step(unit.displayed_step);
    const int s = clamp_system(unit.system);
    if (g_setup.N_ON[step][s] == 1 && unit.test_fail[27] > 0)
        pic.text(
            x, 7 * g.ru(),
            g_noise_text_on == 1 ? centred_banner(g_label_ambient_noise) : "  Ambient Noise   ",
            kBlack, kYellow, font);
}

// Labels one below the other in a table column; rows count from grid row 11.
struct LabelColumn {
    RunPicture& pic;
    int x, row;
    RunFont font;
    void put(const char* label) {
        pic.text(x, (row + 11) * pic.grid().ru(), label, kBlack, kGrey, font);
    }
    // The column's head on the start row, the others each one row lower.
    void head(bool on, const char* label) {
        if (on) put(label);
    }
    void next(bool on, const char* label) {
        if (!on) return;
        ++row;
        put(label);
    }
};

void draw_level_block(RunPicture& pic, const int (&x)[3], bool tall) {
    static constexpr const char* kLabels[3][3] = {
        {"AVE-1", "AVE-2", "F-AVE"}, {"SEN  ", "SEN-1", "SEN-2"}, {"SEN-3", "SEN-4", "SEN-5"}};
    const int first = tall ? 18 : 17;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            pic.text(x[c], (first + r) * pic.grid().ru(), kLabels[c][r], kBlack, kGrey,
                     table_font(pic.grid()));
}

bool active_anywhere(const RunScreenState& unit, int test) {
    for (const auto& counts : unit.step_test_counts)
        if (counts[test] > 0) return true;
    return false;
}

std::string format_value(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The Z-res, Z-min and R2 rows of step t from row r: labels at x0 (none when
// x0 < 0), values at x1.
void draw_impedance_rows(RunPicture& pic, const RunScreenState& unit, int t, int r, bool res,
                         bool r2, bool ohm, int x0, int x1) {
    const RunGrid& g = pic.grid();
    const RunFont font = table_font(g);
    const char* level = ohm ? "%-3.1f ohm" : "%-3.1f dBR";
    auto row = [&](const char* label, int index, bool is_level) {
        const int y = (r + 5) * g.ru();
        if (x0 >= 0) pic.text(x0, y, label, kBlack, kWhite, font);
        pic.text(x1, y,
                 format_value(is_level ? level : "%-3.1f Hz", unit.stat_last_value[t][index]),
                 kBlack, kWhite, font);
        ++r;
    };
    if (res) {
        row("Z-res", 1, false);
        row("Z-res", 2, true);
        row("Z-min", 3, false);
        row("Z-min", 4, true);
    }
    if (r2) {
        row("R2   ", 7, false);
        row("R2   ", 8, true);
    }
}

bool res_ok(int step, int s) {
    return g_setup.RES_START[step][s] >= 0 && g_setup.RES_START[step][s] < g_setup.RES_END[step][s];
}

bool r_ok(int step, int s) {
    const TypeSetup& t = g_setup;
    return t.R_START[step][s] >= 0 && t.R_START[step][s] < t.R_END[step][s] &&
           t.R_HIGH[step][s] > 0 && t.R_LOW[step][s] < t.R_HIGH[step][s];
}

bool slope_on(int step, int s, int lin_log) {
    const TypeSetup& t = g_setup;
    return lin_log == 0 && t.SLP_START[step][s] < t.SLP_END[step][s] &&
           t.SLP_UPPER[step][s] > t.SLP_LOWER[step][s];
}

// Which channel-C labels the single table shows at a step.
struct ChannelCLabels {
    bool res, f, q, ebp, i, bl, r, qr;
};
ChannelCLabels channel_c_labels(int step, int s, const RunScreenState& unit,
                                std::int16_t filter_type) {
    const TypeSetup& t = g_setup;
    const bool res = res_ok(step, s), qk = unit.q_x100 > 0;
    return {res,
            res && t.F_HIGH[step][s] > 0 && t.F_LOW[step][s] < t.F_HIGH[step][s] && qk,
            res && t.Q_HIGH[step][s] > 0 && t.Q_LOW[step][s] > 0 && qk,
            res && t.EBP_HIGH[step][s] > 0 && t.EBP_LOW[step][s] > 0 && unit.ebp > 0.0,
            filter_type > 0,
            t.B_ON[step][s] == 1 && t.B_CH[step][s] == 2,
            r_ok(step, s),
            res && t.QR_HIGH[step][s] > 0.0 && t.QR_HIGH[step][s] > t.QR_LOW[step][s]};
}

int count_c(const ChannelCLabels& c) {
    return 1 + c.res + c.f + c.q + c.ebp + c.i + c.bl + c.r + c.qr;
}

}  // namespace

bool screen_statistics_on() {
    return g_global_settings[16][1] == 'N';
}

bool impedance_rows_on() {
    return g_global_settings[81][1] == 'N' || g_global_settings[81][1] == 'n';
}

std::string format_percent(double percent) {
    return format_value("%5.1f", percent);
}

int draw_verdict_table(RunPicture& pic, const RunScreenState& unit) {
    const TypeSetup& t = g_setup;
    const int s = clamp_system(unit.system);
    const bool a = t.group_enabled[s][0] == 1, b = t.group_enabled[s][1] == 1;
    const bool c = t.group_enabled[s][2] == 1, d = t.group_enabled[s][3] == 1;
    const bool extra = g_extra_limits_on[0][s] == 1;
    const bool pol = t.PULS_ON[0][s] != 0;
    auto on_ch = [&](const auto& on, const auto& ch, int channel) {
        return on[0][s] == 1 && ch[0][s] == channel;
    };
    const bool slope = slope_on(0, s, t.lin_log[s][0]);
    const ChannelCLabels cl = channel_c_labels(0, s, unit, t.filter_type[s][2]);

    int n = 0, o = 0;
    bool tall = false;
    if (a) {
        n = 1 + pol + 2 * extra + on_ch(t.P_ON, t.P_CH, 0) + (c && on_ch(t.B_ON, t.B_CH, 0)) +
            on_ch(t.H_ON, t.H_CH, 0) + slope;
        if (n > 4) o = -1;
        if (n > 6) tall = true;
    }
    if (c && n < 6) {
        n = count_c(cl);
        if (n > 4 && o == 0) o = -1;
        if (n > 6) tall = true;
        if (n > 8) --o;
    }
    if (!screen_statistics_on()) return o;

    const RunGrid& g = pic.grid();
    const RunFont font = table_font(g);
    const int cu = g.cu();
    if (a) {
        LabelColumn col{pic, 8 * cu, o, font};
        col.head(true, "CH A ");
        col.next(extra, "2-L  ");
        col.next(extra, "3-L  ");
        col.next(pol, "POL  ");
        col.next(on_ch(t.P_ON, t.P_CH, 0), "PHASE");
        col.next(c && on_ch(t.B_ON, t.B_CH, 0), "BL   ");
        col.next(on_ch(t.H_ON, t.H_CH, 0) && (!tall || n == 8), "Hi-2 ");
        col.next(slope, "SLOPE");
    }
    if (b) {
        LabelColumn col{pic, 25 * cu, o, font};
        col.head(true, "CH B ");
        col.next(on_ch(t.P_ON, t.P_CH, 1), "PHASE");
        col.next(on_ch(t.T_ON, t.T_CH, 1), "THD  ");
        col.next(c && on_ch(t.B_ON, t.B_CH, 1), "BL   ");
        col.next(
            a && t.H_ON[0][s] == 1 && (t.H_CH[0][s] == 1 || (t.H_CH[0][s] == 0 && tall && n < 8)),
            "Hi-2 ");
        col.next(on_ch(t.R23_ON, t.R23_CH, 1), "R-23 ");
    }
    draw_level_block(pic, {8 * cu, 25 * cu, 42 * cu}, tall);
    if (c) {
        LabelColumn col{pic, 42 * cu, o, font};
        col.head(true, "CH C ");
        col.next(cl.res, "RES  ");
        col.next(cl.f, "F    ");
        col.next(cl.q, "Q    ");
        col.next(cl.ebp, "EBP  ");
        col.next(cl.i, "I    ");
        col.next(cl.bl, "BL   ");
        col.next(cl.r, "R    ");
        col.next(cl.qr, "QR   ");
    }
    if (d) {
        LabelColumn col{pic, 59 * cu, o, font};
        col.head(true, "CH D ");
        col.next(on_ch(t.P_ON, t.P_CH, 3), "PHASE");
        col.next(on_ch(t.T_ON, t.T_CH, 3), "THD  ");
        col.next(c && on_ch(t.B_ON, t.B_CH, 3), "BL   ");
        col.next(a && on_ch(t.H_ON, t.H_CH, 3), "Hi-2 ");
        col.next(on_ch(t.R23_ON, t.R23_CH, 3), "R-23 ");
    }
    return o;
}

int draw_verdict_table_b(RunPicture& pic, const RunScreenState& unit) {
    auto act = [&](int k) { return active_anywhere(unit, k); };
    int n = 0, o = 0;
    bool tall = false;
    if (act(0)) {
        n = act(1) ? 2 : 1;
        n += 2 * (act(10) || act(11)) + act(23) + act(28);
        if (n > 4) o = -1;
        if (n > 6) tall = true;
    }
    if (act(5) && n < 6) {
        n = act(6) ? 2 : 1;
        for (int k : {7, 9, 25, 15, 27, 30, 32}) n += act(k);
        if (n > 4 && o == 0) o = -1;
        if (n > 6) tall = true;
        if (n > 8) --o;
    }
    if (!screen_statistics_on()) return o;

    const RunGrid& g = pic.grid();
    const RunFont font = table_font(g);
    const int cu7 = g.cu7();
    LabelColumn a{pic, 4 * cu7, o, font};
    a.head(act(0), "CH A ");
    a.next(act(10), "2-L  ");
    a.next(act(11), "3-L  ");
    a.next(act(1), "POL  ");
    a.next(act(23), "PHASE");
    a.next(act(28), "SLOPE");
    LabelColumn b{pic, 25 * cu7, o, font};
    b.head(act(4), "CH B ");
    b.next(act(24), "THD  ");
    b.next(act(29), "Hi-2 ");
    b.next(act(31), "R-23 ");
    draw_level_block(pic, {4 * cu7, 25 * cu7, 47 * cu7}, tall);
    LabelColumn c{pic, 47 * cu7, o, font};
    c.head(act(5), "CH C ");
    c.next(act(6), "RES  ");
    c.next(act(7), "F    ");
    c.next(act(9), "Q    ");
    c.next(act(25), "EBP  ");
    c.next(act(15), "I    ");
    c.next(act(27), "BL   ");
    c.next(act(30), "R    ");
    c.next(act(32), "QR   ");
    LabelColumn d{pic, 69 * cu7, o, font};
    d.head(act(8), "CH D ");
    return o;
}

void draw_zres_values_b(RunPicture& pic, const RunScreenState& unit, int o) {
    const int s = clamp_system(unit.system);
    if (!screen_statistics_on() || g_setup.group_enabled[s][2] != 1) return;
    const int t = clamp_step(unit.displayed_step);
    const bool res = res_ok(t, s), r2 = r_ok(t, s);
    const int cu = pic.grid().cu();
    draw_impedance_rows(pic, unit, t, o + !(res && r2), res, r2, g_setup.lin_log[s][2] != 0,
                        59 * cu, 64 * cu);
}

void draw_zres_values(RunPicture& pic, const RunScreenState& unit, int step, int o) {
    if (!screen_statistics_on()) return;
    const int t = clamp_step(step);
    const bool res = active_anywhere(unit, 6), r2 = active_anywhere(unit, 30);
    const int cu = pic.grid().cu();
    draw_impedance_rows(pic, unit, t, o + !(res && r2), res, r2, unit.stat_ohm_units[t] != 0,
                        t == 0 ? 54 * cu : -1, (58 + 5 * t) * cu);
}

namespace {

// 1 when the tables above the totals are tall.
int totals_row_offset(const RunScreenState& unit) {
    if (g_chain_on == 1) {
        auto act = [&](int k) { return active_anywhere(unit, k); };
        int na = 0, nc = 0;
        if (act(0)) na = 1 + 2 * (act(10) || act(11)) + act(1) + act(23) + act(28);
        if (act(5) && na < 6) {
            nc = 1;
            for (int k : {6, 7, 9, 25, 15, 27, 30, 32}) nc += act(k);
        }
        return na > 6 || nc > 6;
    }
    const TypeSetup& t = g_setup;
    const int s = clamp_system(unit.system);
    auto some = [](auto holds) {
        for (int k = 0; k < CHAIN_STEPS; ++k)
            if (holds(k)) return true;
        return false;
    };
    int n = 0, o = 0;
    if (some([&](int k) { return unit.step_channel_valid[k][0] == 1; })) {
        n = some([&](int k) { return t.PULS_ON[k][s] != 0; }) ? 2 : 1;
        n += 2 * some([&](int k) { return g_extra_limits_on[k][s] == 1; });
        n += some([&](int k) { return t.P_ON[k][s] == 1; });
        n += some([&](int k) {
            return unit.step_channel_valid[k][2] == 1 && t.B_ON[k][s] == 1 && t.B_CH[k][s] == 0;
        });
        n += some([&](int k) { return t.H_ON[k][s] == 1 && t.H_CH[k][s] == 0; });
        n += some([&](int k) {
            return unit.step_channel_valid[k][0] == 1 && slope_on(k, s, unit.step_lin_log[k][0]);
        });
        if (n > 6) o = 1;
    }
    n += active_anywhere(unit, 6);
    const bool c = t.group_enabled[s][2] == 1 ||
                   some([&](int k) { return unit.step_channel_valid[k][2] == 1; });
    if (c && n < 6) {
        n = some([&](int k) { return res_ok(k, s); }) ? 2 : 1;
        auto count = [&](auto member) {
            return some([&](int k) {
                return member(channel_c_labels(k, s, unit, unit.step_filter_type[k][2]));
            });
        };
        n += count([](const ChannelCLabels& l) { return l.f; });
        n += count([](const ChannelCLabels& l) { return l.q; });
        n += count([](const ChannelCLabels& l) { return l.ebp; });
        n += count([](const ChannelCLabels& l) { return l.i; });
        n += count([](const ChannelCLabels& l) { return l.bl; });
        n += count([](const ChannelCLabels& l) { return l.r; });
        n += count([](const ChannelCLabels& l) { return l.qr; });
        if (n > 6) o = 1;
    }
    return o;
}

}  // namespace

void draw_totals(RunPicture& pic, const RunScreenState& unit, int step) {
    const RunGrid& g = pic.grid();
    const RunFont font = table_font(g);
    const int t = clamp_step(step), s = clamp_system(unit.system);
    const int cu = g.cu(), ru = g.ru(), o = totals_row_offset(unit);
    const int tested = unit.stat_tested[t][s];
    if (t == 0) {
        pic.text(60 * cu, (17 + o) * ru, "Tot.", kBlack, kWhite, font);
        pic.text(60 * cu, (18 + o) * ru, "App.", kBlack, kWhite, font);
        pic.text(60 * cu, (19 + o) * ru, "Rej.", kBlack, kWhite, font);
        pic.text(64 * cu, (17 + o) * ru, format_value("%5.0f", tested), kBlack, kWhite, font);
    }
    const int x = (64 + 3 * t) * cu;
    auto share = [&](int count) {
        return tested > 0 ? format_percent(100.0 * count / tested) : std::string("*****");
    };
    pic.text(x, (18 + o) * ru, share(unit.stat_approved[t][s]), kBlack, kWhite, font);
    pic.text(x, (19 + o) * ru, share(unit.stat_rejected[t][s]), kBlack, kWhite, font);
}

RunGrid run_grid_for_client(int client_width, int client_height) {
    return {static_cast<std::int16_t>(client_width + 4),
            static_cast<std::int16_t>(client_height + 52)};
}

void RunPicture::text(int x, int y, std::string text, graph::Rgb fg, graph::Rgb bg, RunFont font) {
    cells_.push_back({x, y, std::move(text), fg, bg, font});
}

const RunCell* RunPicture::at(int x, int y) const {
    for (auto it = cells_.rbegin(); it != cells_.rend(); ++it)
        if (it->x == x && it->y == y) return &*it;
    return nullptr;
}

const RunCell* RunPicture::find(const std::string& text) const {
    for (auto it = cells_.rbegin(); it != cells_.rend(); ++it)
        if (it->text == text) return &*it;
    return nullptr;
}

int description_column(const RunGrid& grid) {
    return 34 * grid.cu() + 3 * g_graph_char_width;
}

std::string compensation_note(int step, int system) {
    const bool comp = g_has_comp_curve[step][system] == 1;
    const bool out = g_has_out_comp_curve[step][system] == 1;
    if (comp && out) return "*** Compensation & Compress used ***";
    if (comp) return "*** Compensation used ***";
    if (out) return "*** Compress Output ***";
    return {};
}

std::string centred_banner(const char* label) {
    std::string text = std::string(label, strnlen(label, 18));
    const std::size_t lead = (18 - text.size()) / 2;
    text.insert(0, lead, ' ');
    text.resize(18, ' ');
    return text;
}

std::string format_slope(double slope) {
    char buf[64];
    std::snprintf(buf, sizeof buf, slope < 100.0 ? "%6.3f" : "%6.2f", slope);
    return buf;
}

void draw_type_header(RunPicture& pic, int kind, const RunScreenState& unit, int step) {
    const RunGrid& g = pic.grid();
    const RunFont font = table_font(g);
    const int cu = g.cu(), ru = g.ru(), desc = description_column(g);
    step = clamp_step(step);
    auto put = [&](int x, int row, std::string text) {
        if (!text.empty()) pic.text(x, row * ru, std::move(text), kBlack, kWhite, font);
    };
    if (kind == 3) {
        put(11 * cu, 1, "Type:");
        put(desc, 1, "Description:");
        if (g_multi_system == 0) {
            put(18 * cu, 1, field_text(g_type_name[0]));
            put(desc, 3, compensation_note(step, 0));
            if (g_chain_on == 1) {
                put(11 * cu, 2, "Chain:");
                put(18 * cu, 2, field_text(g_setup.CHAIN[0]));
            }
        }
        put(desc, 2, field_text(g_setup.MEMO[0]));
        return;
    }
    if (kind != 4) return;
    const int s = clamp_system(unit.system);
    if (g_multi_system != 0 && unit.system_number >= 1 && unit.system_number <= 3)
        put(desc, 2, "System " + std::to_string(unit.system_number));
    put(11 * cu, 3, "Type:");
    put(desc, 3, "Description:");
    put(18 * cu, 3, field_text(g_type_name[s]));
    put(desc, 5, compensation_note(step, s));
    if (g_chain_on == 1) {
        put(11 * cu, 4, "Chain:");
        put(18 * cu, 4, field_text(g_setup.CHAIN[s]));
    }
    put(desc, 4, field_text(g_setup.MEMO[s]));
}

void draw_approved_banner(RunPicture& pic, const RunScreenState& unit) {
    const graph::Rgb bg = g_run_display_flags.approved_band_class == 1 ? kYellow : kGreen;
    draw_banner(pic,
                g_approve_text_on == 1 ? centred_banner(g_label_approved) : "     APPROVED     ",
                kBlack, bg, unit);
}

void draw_rejected_banner(RunPicture& pic, const RunScreenState& unit) {
    const bool yellow = g_reject_flag_yellow == 1;
    draw_banner(pic,
                g_reject_text_on == 1 ? centred_banner(g_label_rejected) : "     REJECTED     ",
                yellow ? kBlack : kYellow, yellow ? kYellow : kRed, unit);
}

void draw_slope_values(RunPicture& pic, const RunScreenState& unit) {
    const RunGrid& g = pic.grid();
    const RunFont font = table_font(g);
    const int cu7 = g.cu7(), y = 10 * g.ru14();
    auto value = [&](int x, double slope, int failed) {
        const bool fail = failed >= 1;
        pic.text(x, y, format_slope(slope), fail ? kYellow : kBlack, fail ? kRed : kGreen, font);
    };
    pic.text((g_chain_on == 1 ? 4 : 9) * cu7, y, "Slope", kBlack, kWhite, font);
    if (g_chain_on != 1) {
        value(15 * cu7, unit.slope_value[0], unit.test_fail[29]);
        return;
    }
    static constexpr double kColumns[CHAIN_STEPS] = {8.0, 12.5, 17.0, 21.5};
    for (int k = 0; k < CHAIN_STEPS; ++k)
        if (unit.slope_measured[k] == 1)
            value(static_cast<int>(kColumns[k] * cu7), unit.slope_value[k], unit.step_fail[k][29]);
}

void draw_serial_numbers(RunPicture& pic, const RunScreenState& unit) {
    const RunGrid& g = pic.grid();
    const RunFont font = table_font(g);
    bool any = false;
    for (int k = 0; k < CHAIN_STEPS; ++k) any = any || unit.serial_written[k] != 0;
    if (!any) return;
    // Step 0's number is drawn last, over step 3's.
    for (int k : {3, 0}) {
        if (unit.serial_selected[k] == 0 || unit.serial_written[k] == 0 ||
            unit.serial_text[k][0] == 27)
            continue;
        pic.text(11 * g.cu(), 3 * g.ru(), "Number:", kBlack, kWhite, font);
        pic.text(18 * g.cu(), 3 * g.ru(), field_text(unit.serial_text[k]), kBlack, kWhite, font);
    }
}

RunPicture paint_run_tables(const RunGrid& grid, const RunScreenState& unit) {
    RunPicture pic(grid);
    const RunDisplayFlags& f = g_run_display_flags;
    if (f.header_kind >= 0) draw_type_header(pic, f.header_kind, unit, unit.displayed_step);
    if (f.verdict_table) {
        const int o = draw_verdict_table(pic, unit);
        if (impedance_rows_on()) draw_zres_values_b(pic, unit, o);
    }
    if (f.approved_banner) draw_approved_banner(pic, unit);
    if (f.rejected_banner) draw_rejected_banner(pic, unit);
    const int last_step = unit.chain_count >= 2 ? 3 : unit.chain_count >= 1 ? 2 : 1;
    if (f.chain_verdict_table) {
        const int o = draw_verdict_table_b(pic, unit);
        if (impedance_rows_on())
            for (int k = 0; k <= last_step; ++k) draw_zres_values(pic, unit, k, o);
    }
    const int totals[CHAIN_STEPS] = {f.totals_first, f.totals_second, f.totals_third,
                                     f.totals_last};
    for (int k = 0; k < CHAIN_STEPS; ++k)
        if (totals[k]) draw_totals(pic, unit, k);
    if (f.result_area || f.view_mode) return pic;
    draw_serial_numbers(pic, unit);
    if (f.slope_values) draw_slope_values(pic, unit);
    return pic;
}

}  // namespace rundisplay
