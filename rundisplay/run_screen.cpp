/*
 * Builds the run screen as a list of coloured text cells: type header, verdict banners, test
 * tables, impedance rows, totals, averages, slopes and serial numbers. paint_run_tables reads
 * g_rundisplay.flags and calls the drawing functions in a fixed order. Label and value tables are
 * drawn by separate calls that each recompute the same TablePlan from the setup or the unit, so
 * their rows agree only while both see the same inputs. Layout also depends on g_settings, above
 * all chain_on, and on the grid. Cells are only appended to RunPicture, and its lookups prefer the
 * latest one.
 */
#include "rundisplay/run_screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "curves/curves_state.h"
#include "graph/graph_state.h"
#include "rundisplay/level_tests.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "settings/sw_triples.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace rundisplay {

// Leaves header_kind, result_area, view_mode and the average and slope flags as they are, so a new
// verdict can replace the old one without losing those parts of the screen.
void clear_run_banner_flags(RunDisplayFlags& f) {
    f.verdict_table = f.approved_banner = f.approved_band_class = f.rejected_banner = 0;
    f.value_table = f.chain_verdict_table = f.chain_value_tables = 0;
    f.totals_first = f.totals_second = f.totals_third = f.totals_last = 0;
}

// Goes one step further than the banner reset by also dropping the three small tables; the header
// and view flags still survive.
void clear_run_table_flags(RunDisplayFlags& f) {
    clear_run_banner_flags(f);
    f.fave_table = f.ave_table = f.slope_values = 0;
}

namespace {

// Fields of the setup may fill their whole array without a terminator.
template <std::size_t N>
std::string field_text(const char (&field)[N]) {
    // strnlen stops at N, so a completely filled field yields exactly N characters instead of
    // reading on into the next member.
    return std::string(field, strnlen(field, N));
}

RunFont table_font(const RunGrid& grid) {
    return grid.large() ? RunFont::Large : RunFont::Graph;
}

// Out-of-range steps land on the nearest valid one, so the result can index the per-step arrays
// directly: -1 becomes 0, and CHAIN_STEPS becomes CHAIN_STEPS - 1.
int clamp_step(int step) {
    return step < 0 ? 0 : step >= CHAIN_STEPS ? CHAIN_STEPS - 1 : step;
}

// Same rule as clamp_step, for the arrays indexed by system.
int clamp_system(int system) {
    return system < 0 ? 0 : system >= SYSTEM_COUNT ? SYSTEM_COUNT - 1 : system;
}

// The blank band 9 pixels above and below the text line, then the text.
void draw_banner(const LoadedType& loaded, RunPicture& pic, const std::string& text, graph::Rgb fg,
                 graph::Rgb bg, const RunScreenState& unit) {
    const RunGrid& g = pic.grid();
    const RunFont font = g.large() ? RunFont::Banner : RunFont::Graph;
    const int x = description_column(g);
    // 18 is also the length of the fixed banner texts and of what centred_banner returns, so the
    // coloured band and its text end at the same column.
    const std::string blank(18, ' ');
    pic.text(x, 6 * g.ru() - 9, blank, fg, bg, font);
    pic.text(x, 6 * g.ru() + 9, blank, fg, bg, font);
    pic.text(x, 6 * g.ru(), text, fg, bg, font);
    const int step = clamp_step(unit.displayed_step);
    const int s = clamp_system(unit.system);
    // The noise line needs both the check switched on at the displayed step and a recorded
    // failure. It sits one row below the verdict and keeps black on yellow whatever colours the
    // verdict has.
    if (loaded.setup.N_ON[step][s] == 1 && unit.test_fail[27] > 0)
        pic.text(x, 7 * g.ru(),
                 g_settings.noise_text_on == 1 ? centred_banner(g_settings.label_ambient_noise)
                                               : "  Ambient Noise   ",
                 kBlack, kYellow, font);
}

// One row plan places both the labels and the value cells of a verdict
// table, so that a label always stands beside its own test's cell.
struct ColumnBuilder {
    // Entries go straight into the caller's plan, while row and started belong to this column.
    // Each channel therefore needs its own builder, starting at the plan's offset o.
    TablePlan& plan;
    int column, row;
    bool started = false;
    // The column's head on the start row, the others each one row lower.
    void head(bool on, int test, const char* label) {
        // Set even when the head itself is off, so the first test below still goes one row under
        // the start row and the columns stay level with each other.
        started = true;
        if (on) plan.entries.push_back({column, row, test, label});
    }
    void next(bool on, int test, const char* label) {
        // A test that is off uses up no row; the tests after it move up and leave no gap.
        if (!on) return;
        if (started) ++row;
        started = true;
        plan.entries.push_back({column, row, test, label});
    }
};

// Indexed by column, then row, and paired entry by entry with kLevelLabels. A change of order in
// one needs the same change in the other, or a value appears beside the wrong label.
constexpr int kLevelTests[3][3] = {{16, 17, 14}, {2, 18, 19}, {20, 21, 22}};
constexpr const char* kLevelLabels[3][3] = {
    {"AVE-1", "AVE-2", "F-AVE"}, {"SEN  ", "SEN-1", "SEN-2"}, {"SEN-3", "SEN-4", "SEN-5"}};
// The loudness test has no label of its own; a blank one keeps its row.
constexpr const char* kLoudnessLabel = "     ";

// Takes four x positions because plan entries can sit in column 3, while the level block below
// fills only columns 0 to 2.
void draw_labels(RunPicture& pic, const TablePlan& plan, const int (&x)[4]) {
    const RunGrid& g = pic.grid();
    const RunFont font = table_font(g);
    for (const TableEntry& e : plan.entries)
        pic.text(x[e.column], (e.row + 11) * g.ru(), e.label, kBlack, kGrey, font);
    // The value tables place their level block at plan row 7 or 6, and draw_cell adds 11, which
    // gives the same 18 or 17. These numbers have to change together.
    const int first = plan.tall ? 18 : 17;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            pic.text(x[c], (first + r) * g.ru(), kLevelLabels[c][r], kBlack, kGrey, font);
}

// The chain tables use this to reserve a row for a test that ran at only one step, so that row has
// the same place for all steps.
bool active_anywhere(const RunScreenState& unit, int test) {
    for (const auto& counts : unit.step_test_counts)
        if (counts[test] > 0) return true;
    return false;
}

// Output longer than 63 characters is cut by snprintf and still terminated.
std::string format_value(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The Z-res, Z-min and R2 rows of step t from row r: labels at x0 (none when
// x0 < 0), values at x1.
void draw_impedance_rows(RunPicture& pic, const RunScreenState& unit, int t, int r, bool res,
                         bool r2, bool ohm, int x0, int x1) {
    // r is a copy that the row lambda advances, so the R2 rows follow the Z rows when both are on
    // and move up into their place when the Z rows are off.
    const RunGrid& g = pic.grid();
    const RunFont font = table_font(g);
    const char* level = ohm ? "%-3.1f ohm" : "%-3.1f dBR";
    // Frequencies are printed in Hz; level rows take the unit chosen by ohm. The index picks the
    // entry of stat_last_value for this step.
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

// A negative start or an empty range, with start equal to end, switches the resonance test off,
// and with it the F, Q, EBP and QR labels that depend on it.
bool res_ok(const TypeSetup& t, int step, int s) {
    return t.RES_START[step][s] >= 0 && t.RES_START[step][s] < t.RES_END[step][s];
}

// The limits must be a real interval: equal upper and lower limits count as no slope test, and so
// does a nonzero lin_log.
bool slope_on(const TypeSetup& t, int step, int s, int lin_log) {
    return lin_log == 0 && t.SLP_START[step][s] < t.SLP_END[step][s] &&
           t.SLP_UPPER[step][s] > t.SLP_LOWER[step][s];
}

// Which channel-C labels the single table shows at a step.
struct ChannelCLabels {
    bool res, f, q, ebp, i, bl, r, qr;
};
// The caller supplies the filter type because the sources differ: the table plan passes the
// setup's value, the totals offset passes the one stored for each step.
ChannelCLabels channel_c_labels(const TypeSetup& t, int step, int s, const RunScreenState& unit,
                                std::int16_t filter_type) {
    const bool res = res_ok(t, step, s), qk = unit.q_x100 > 0;
    return {res,
            res && t.F_HIGH[step][s] > 0 && t.F_LOW[step][s] < t.F_HIGH[step][s] && qk,
            res && t.Q_HIGH[step][s] > 0 && t.Q_LOW[step][s] > 0 && qk,
            res && t.EBP_HIGH[step][s] > 0 && t.EBP_LOW[step][s] > 0 && unit.ebp > 0.0,
            filter_type > 0,
            t.B_ON[step][s] == 1 && t.B_CH[step][s] == 2,
            unit.r_test_judged[step],
            res && t.QR_HIGH[step][s] > 0.0 && t.QR_HIGH[step][s] > t.QR_LOW[step][s]};
}

// The 1 stands for the column head; each flag adds 0 or 1. With all eight labels on the result is
// 9, the longest column C.
int count_c(const ChannelCLabels& c) {
    return 1 + c.res + c.f + c.q + c.ebp + c.i + c.bl + c.r + c.qr;
}

}  // namespace

// Asks for a valid measuring range and for real limits: the upper one must be positive and above
// the lower one.
bool r2_rows_shown(const TypeSetup& t, int step, int s) {
    return t.R_START[step][s] >= 0 && t.R_START[step][s] < t.R_END[step][s] &&
           t.R_HIGH[step][s] > 0 && t.R_LOW[step][s] < t.R_HIGH[step][s];
}

bool screen_statistics_on() {
    return global_option_on(16);
}

// Upper and lower case both count; any other character at this place leaves the impedance rows
// off.
bool impedance_rows_on() {
    return g_settings.global_settings[81][1] == 'N' || g_settings.global_settings[81][1] == 'n';
}

// Five characters wide with one decimal, so columns line up: 7.5 gives two leading spaces and 100
// gives \"100.0\".
std::string format_percent(double percent) {
    return format_value("%5.1f", percent);
}

// Decides the rows for a run without a chain from the setup of step 0 alone, whatever step is
// displayed. draw_verdict_table and draw_value_table_a both call it, which keeps labels and cells
// on the same rows.
TablePlan single_table_plan(const LoadedType& loaded, const RunScreenState& unit) {
    const TypeSetup& t = loaded.setup;
    const int s = clamp_system(unit.system);
    const bool a = t.group_enabled[s][0] == 1, b = t.group_enabled[s][1] == 1;
    const bool c = t.group_enabled[s][2] == 1, d = t.group_enabled[s][3] == 1;
    const bool extra = loaded.extra_limits_on[0][s] == 1;
    const bool pol = pulse_on(loaded, 0, s) != 0;
    // Takes the on array and the channel array as a pair, so a test appears only under the channel
    // it is assigned to.
    auto on_ch = [&](const auto& on, const auto& ch, int channel) {
        return on[0][s] == 1 && ch[0][s] == channel;
    };
    const bool slope = slope_on(t, 0, s, t.lin_log[s][0]);
    const ChannelCLabels cl = channel_c_labels(t, 0, s, unit, t.filter_type[s][2]);

    TablePlan plan;
    int n = 0;
    if (a) {
        // Counts the head and the rows channel A needs. With 5 rows o becomes -1, so they fill
        // screen rows 10 to 14; with 7 rows they reach row 16, and tall moves the level block from
        // row 17 to 18.
        n = 1 + pol + 2 * extra + on_ch(t.P_ON, t.P_CH, 0) + (c && on_ch(t.B_ON, t.B_CH, 0)) +
            on_ch(t.H_ON, t.H_CH, 0) + slope;
        if (n > 4) plan.o = -1;
        if (n > 6) plan.tall = true;
    }
    // Channel C is counted only while channel A has fewer than six rows, and its count then
    // replaces A's in n.
    if (c && n < 6) {
        n = count_c(cl);
        // The test for 0 keeps the table from being raised a second time when channel A has
        // already raised it.
        if (n > 4 && plan.o == 0) plan.o = -1;
        if (n > 6) plan.tall = true;
        // Nine rows need one more line on top: o goes from -1 to -2, so the column runs from
        // screen row 9 to 17, just above the level block at 18.
        if (n > 8) --plan.o;
    }
    // A tall table has no room for Hi-2 under channel A, except with 8 rows.
    const bool hi2_in_a = !plan.tall || n == 8;
    // The tests of channel B or D under its head.
    auto channel_tests = [&](ColumnBuilder& col, int channel, bool hi2) {
        col.next(on_ch(t.P_ON, t.P_CH, channel), 23, "PHASE");
        col.next(on_ch(t.T_ON, t.T_CH, channel), 24, "THD  ");
        // BL appears under another channel only while channel C is enabled, the same condition as
        // for channel A.
        col.next(c && on_ch(t.B_ON, t.B_CH, channel), 27, "BL   ");
        col.next(hi2, 29, "Hi-2 ");
        col.next(on_ch(t.R23_ON, t.R23_CH, channel), 31, "R-23 ");
    };
    if (a) {
        ColumnBuilder col{plan, 0, plan.o};
        col.head(true, 0, "CH A ");
        // Both rows come from one switch, so 2-L and 3-L appear together; this is why the count
        // above adds two.
        col.next(extra, 10, "2-L  ");
        col.next(extra, 11, "3-L  ");
        col.next(pol, 1, "POL  ");
        col.next(on_ch(t.P_ON, t.P_CH, 0), 23, "PHASE");
        col.next(c && on_ch(t.B_ON, t.B_CH, 0), 27, "BL   ");
        col.next(on_ch(t.H_ON, t.H_CH, 0) && hi2_in_a, 29, "Hi-2 ");
        col.next(t.LOUDNESS[0][s] > 0, 3, kLoudnessLabel);
        col.next(slope, 28, "SLOPE");
    }
    if (b) {
        ColumnBuilder col{plan, 1, plan.o};
        col.head(true, 4, "CH B ");
        // Channel B shows Hi-2 when the test is assigned to it, and also takes it over from
        // channel A when A's column has no room for it.
        channel_tests(
            col, 1,
            a && t.H_ON[0][s] == 1 && (t.H_CH[0][s] == 1 || (t.H_CH[0][s] == 0 && !hi2_in_a)));
    }
    if (c) {
        ColumnBuilder col{plan, 2, plan.o};
        col.head(true, 5, "CH C ");
        // The flags were computed once for the row count and are reused here, so the count and the
        // rows drawn cannot disagree.
        col.next(cl.res, 6, "RES  ");
        col.next(cl.f, 7, "F    ");
        col.next(cl.q, 9, "Q    ");
        col.next(cl.ebp, 25, "EBP  ");
        col.next(cl.i, 15, "I    ");
        col.next(cl.bl, 27, "BL   ");
        col.next(cl.r, 30, "R    ");
        col.next(cl.qr, 32, "QR   ");
    }
    if (d) {
        ColumnBuilder col{plan, 3, plan.o};
        col.head(true, 8, "CH D ");
        channel_tests(col, 3, a && on_ch(t.H_ON, t.H_CH, 3));
    }
    return plan;
}

// Builds the plan from what was tested, not from the setup. A test gets a row if any step has a
// count for it, so one plan fits the cells of all steps.
TablePlan chain_table_plan(const RunScreenState& unit) {
    auto act = [&](int k) { return active_anywhere(unit, k); };
    TablePlan plan;
    int n = 0;
    if (act(0)) {
        n = act(1) ? 2 : 1;
        // Two rows are reserved as soon as either extra limit was tested, although each of them is
        // then added only if it has a count itself.
        n += 2 * (act(10) || act(11)) + act(23) + act(28);
        if (n > 4) plan.o = -1;
        if (n > 6) plan.tall = true;
    }
    if (act(5) && n < 6) {
        n = act(6) ? 2 : 1;
        for (int k : {7, 9, 25, 15, 27, 30, 32}) n += act(k);
        if (n > 4 && plan.o == 0) plan.o = -1;
        if (n > 6) plan.tall = true;
        if (n > 8) --plan.o;
    }
    // An inactive channel adds no head entry, but the builder still keeps the start row free.
    ColumnBuilder a{plan, 0, plan.o};
    a.head(act(0), 0, "CH A ");
    a.next(act(10), 10, "2-L  ");
    a.next(act(11), 11, "3-L  ");
    a.next(act(1), 1, "POL  ");
    a.next(act(23), 23, "PHASE");
    a.next(act(3), 3, kLoudnessLabel);
    a.next(act(28), 28, "SLOPE");
    ColumnBuilder b{plan, 1, plan.o};
    b.head(act(4), 4, "CH B ");
    b.next(act(24), 24, "THD  ");
    b.next(act(29), 29, "Hi-2 ");
    b.next(act(31), 31, "R-23 ");
    ColumnBuilder c{plan, 2, plan.o};
    c.head(act(5), 5, "CH C ");
    c.next(act(6), 6, "RES  ");
    c.next(act(7), 7, "F    ");
    c.next(act(9), 9, "Q    ");
    c.next(act(25), 25, "EBP  ");
    c.next(act(15), 15, "I    ");
    c.next(act(27), 27, "BL   ");
    c.next(act(30), 30, "R    ");
    c.next(act(32), 32, "QR   ");
    ColumnBuilder d{plan, 3, plan.o};
    d.head(act(8), 8, "CH D ");
    return plan;
}

// Returns the plan's row offset even when statistics are off and nothing is drawn;
// paint_run_tables hands it on to place the impedance rows.
int draw_verdict_table(const LoadedType& loaded, RunPicture& pic, const RunScreenState& unit) {
    const TablePlan plan = single_table_plan(loaded, unit);
    if (!screen_statistics_on()) return plan.o;
    const int cu = pic.grid().cu();
    draw_labels(pic, plan, {8 * cu, 25 * cu, 42 * cu, 59 * cu});
    return plan.o;
}

int draw_verdict_table_b(RunPicture& pic, const RunScreenState& unit) {
    const TablePlan plan = chain_table_plan(unit);
    if (!screen_statistics_on()) return plan.o;
    const int cu7 = pic.grid().cu7();
    draw_labels(pic, plan, {4 * cu7, 25 * cu7, 47 * cu7, 69 * cu7});
    return plan.o;
}

// For a run without a chain: the rows follow the setup of the displayed step, and channel C must
// be enabled for the system.
void draw_zres_values_b(const LoadedType& loaded, RunPicture& pic, const RunScreenState& unit,
                        int o) {
    const int s = clamp_system(unit.system);
    if (!screen_statistics_on() || loaded.setup.group_enabled[s][2] != 1) return;
    const int t = clamp_step(unit.displayed_step);
    const bool res = res_ok(loaded.setup, t, s), r2 = r2_rows_shown(loaded.setup, t, s);
    const int cu = pic.grid().cu();
    // With both groups the six rows take screen rows o+5 to o+10 and end directly above the
    // table's first row, o+11. With only one group the start moves one row down.
    draw_impedance_rows(pic, unit, t, o + !(res && r2), res, r2, loaded.setup.lin_log[s][2] != 0,
                        59 * cu, 64 * cu);
}

// Chain version, called once per step. Which rows exist is decided over all steps, so the values
// of each step stay beside the labels that step 0 draws.
void draw_zres_values(RunPicture& pic, const RunScreenState& unit, int step, int o) {
    if (!screen_statistics_on()) return;
    const int t = clamp_step(step);
    const bool res = active_anywhere(unit, 6), r2 = active_anywhere(unit, 30);
    const int cu = pic.grid().cu();
    // Only step 0 passes a label position; -1 suppresses the labels for the others. The values
    // stand 5 units apart: steps 0 to 3 at 58, 63, 68 and 73.
    draw_impedance_rows(pic, unit, t, o + !(res && r2), res, r2, unit.stat_ohm_units[t] != 0,
                        t == 0 ? 54 * cu : -1, (58 + 5 * t) * cu);
}

namespace {

// 1 when the tables above the totals are tall.
int totals_row_offset(const LoadedType& loaded, const RunScreenState& unit) {
    // Repeats the row counting of chain_table_plan and returns 1 exactly when that plan is tall. A
    // test added to one count must be added to the other, or the totals no longer follow the
    // table.
    if (g_settings.chain_on == 1) {
        auto act = [&](int k) { return active_anywhere(unit, k); };
        int na = 0, nc = 0;
        if (act(0)) na = 1 + 2 * (act(10) || act(11)) + act(1) + act(23) + act(28);
        if (act(5) && na < 6) {
            nc = 1;
            for (int k : {6, 7, 9, 25, 15, 27, 30, 32}) nc += act(k);
        }
        return na > 6 || nc > 6;
    }
    const TypeSetup& t = loaded.setup;
    const int s = clamp_system(unit.system);
    // A row counts once if at least one step needs it: a test switched on at steps 0 and 2 still
    // adds only 1.
    auto some = [](auto holds) {
        for (int k = 0; k < CHAIN_STEPS; ++k)
            if (holds(k)) return true;
        return false;
    };
    int n = 0, o = 0;
    if (some([&](int k) { return unit.step_channel_valid[k][0] == 1; })) {
        n = some([&](int k) { return pulse_on(loaded, k, s) != 0; }) ? 2 : 1;
        n += 2 * some([&](int k) { return loaded.extra_limits_on[k][s] == 1; });
        n += some([&](int k) { return t.P_ON[k][s] == 1; });
        n += some([&](int k) {
            return unit.step_channel_valid[k][2] == 1 && t.B_ON[k][s] == 1 && t.B_CH[k][s] == 0;
        });
        n += some([&](int k) { return t.H_ON[k][s] == 1 && t.H_CH[k][s] == 0; });
        n += some([&](int k) {
            return unit.step_channel_valid[k][0] == 1 && slope_on(t, k, s, unit.step_lin_log[k][0]);
        });
        if (n > 6) o = 1;
    }
    n += active_anywhere(unit, 6);
    const bool c = t.group_enabled[s][2] == 1 ||
                   some([&](int k) { return unit.step_channel_valid[k][2] == 1; });
    if (c && n < 6) {
        // The head counts as 1 and the resonance row makes it 2; the other labels are added below,
        // each looked up over all steps.
        n = some([&](int k) { return res_ok(t, k, s); }) ? 2 : 1;
        auto count = [&](auto member) {
            return some([&](int k) {
                return member(channel_c_labels(t, k, s, unit, unit.step_filter_type[k][2]));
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

// Called once per step. Each step adds its two percentages in its own column, 3 units right of the
// one before, while the labels and the tested count are drawn with step 0 only.
void draw_totals(const LoadedType& loaded, RunPicture& pic, const RunScreenState& unit, int step) {
    const RunGrid& g = pic.grid();
    const RunFont font = table_font(g);
    const int t = clamp_step(step), s = clamp_system(unit.system);
    const int cu = g.cu(), ru = g.ru(), o = totals_row_offset(loaded, unit);
    const int tested = unit.stat_tested[t][s];
    if (t == 0) {
        pic.text(60 * cu, (17 + o) * ru, "Tot.", kBlack, kWhite, font);
        pic.text(60 * cu, (18 + o) * ru, "App.", kBlack, kWhite, font);
        pic.text(60 * cu, (19 + o) * ru, "Rej.", kBlack, kWhite, font);
        pic.text(64 * cu, (17 + o) * ru, format_value("%5.0f", tested), kBlack, kWhite, font);
    }
    const int x = (64 + 3 * t) * cu;
    auto share = [&](int count) {
        // With nothing tested there is no share to compute, so stars of the same width replace it.
        // Multiplying by 100.0 first keeps the division in floating point: 7 of 200 gives 3.5.
        return tested > 0 ? format_percent(100.0 * count / tested) : std::string("*****");
    };
    pic.text(x, (18 + o) * ru, share(unit.stat_approved[t][s]), kBlack, kWhite, font);
    pic.text(x, (19 + o) * ru, share(unit.stat_rejected[t][s]), kBlack, kWhite, font);
}

namespace {

// The failure arrays are indexed one above the test number used in plans, counts and reject
// statistics: test 27 is judged by fail[28]. Tests 10 and 11 can fail and still be accepted when
// their band flag is 1; the band flags have no effect on other tests.
CellKind fail_kind(const std::int16_t* fail, int test, int band2, int band3) {
    if (test == 10 || test == 11) {
        if (fail[test + 1] < 1) return CellKind::Passed;
        return (test == 10 ? band2 : band3) == 1 ? CellKind::BandAccepted : CellKind::Failed;
    }
    return fail[test + 1] > 0 ? CellKind::Failed : CellKind::Passed;
}

void draw_cell(RunPicture& pic, const RunScreenState& unit, int x, int row, int test, int step,
               CellKind kind) {
    // Both colour arrays are indexed by the numeric value of CellKind, so a new or reordered
    // enumerator must be matched in both.
    static constexpr graph::Rgb kText[] = {kBlack, kYellow, kBlack, kBlack};
    static constexpr graph::Rgb kBack[] = {kGreen, kRed, kYellow, kWhite};
    const int i = static_cast<int>(kind);
    pic.text(x, (row + 11) * pic.grid().ru(), reject_percent_text(unit, test, step, kind), kText[i],
             kBack[i], table_font(pic.grid()));
}

// Level tests that are off show an inactive cell, so the block keeps its rows.
// They read channel A: without it they judge nothing.
bool level_test_on(const TypeSetup& t, int test, int step, int s) {
    // Handles only the numbers listed in kLevelTests; the default branch subtracts 18, so any
    // smaller number would index before the start of the array.
    if (t.group_enabled[s][0] != 1) return false;
    switch (test) {
        case 16:
            return t.sen_ok[step][s][5] == 1;
        case 17:
            return t.sen_ok[step][s][6] == 1;
        case 14:
            // One nonzero limit is enough to make the average test active; both at zero mean that
            // it is off.
            return t.AVE_HIGH[step][s] != 0 || t.AVE_LOW[step][s] != 0;
        case 2:
            return t.FREQ_MOVE[step][s] != 0;
        default:
            return t.sen_ok[step][s][test - 18] == 1;  // 18..22: SEN_OK_1..5
    }
}

}  // namespace

// Unlike the failure arrays, stat_rejects is indexed by the plain test number. With 3 rejects out
// of 40 tested the text is \"  7.5\"; the inactive text has the same five characters.
std::string reject_percent_text(const RunScreenState& unit, int test, int step, CellKind kind) {
    if (kind == CellKind::Inactive) return "***.*";
    const int t = clamp_step(step), s = clamp_system(unit.system);
    const int rejects = unit.stat_rejects[t][s][test];
    const int tested = unit.stat_tested[t][s];
    // A reject count without a tested unit (statistics reloaded or reset
    // halfway) would divide by zero.
    const double p = rejects < 1 || tested < 1 ? 0.0 : rejects * 100.0 / tested;
    return format_percent(p);
}

// Colour and number have different sources: the colour shows the current unit's verdict from
// test_fail, the percentage comes from the statistics of the given step.
void draw_value_table_a(const LoadedType& loaded, RunPicture& pic, const RunScreenState& unit,
                        int step) {
    const int t = clamp_step(step), s = clamp_system(unit.system);
    const TablePlan plan = single_table_plan(loaded, unit);
    const int cu = pic.grid().cu();
    // Each position is 5 units right of the label column in draw_verdict_table, leaving room for
    // the five-character labels.
    const int x[4] = {13 * cu, 30 * cu, 47 * cu, 64 * cu};
    for (const TableEntry& e : plan.entries)
        draw_cell(pic, unit, x[e.column], e.row, e.test, t,
                  fail_kind(unit.test_fail, e.test, unit.band2_accepted, unit.band3_accepted));
    const int first = plan.tall ? 7 : 6;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            const int k = kLevelTests[c][r];
            draw_cell(pic, unit, x[c], first + r, k, t,
                      level_test_on(loaded.setup, k, t, s) ? fail_kind(unit.test_fail, k, 0, 0)
                                                           : CellKind::Inactive);
        }
}

// Draws one step's cells into the shared chain layout. Rows come from a plan over all steps, so a
// test that this step did not run leaves its cell empty instead of moving the others up.
void draw_value_table_b(RunPicture& pic, const RunScreenState& unit, int step) {
    const int t = clamp_step(step), s = clamp_system(unit.system);
    const TablePlan plan = chain_table_plan(unit);
    const int cu = pic.grid().cu();
    int x[4];
    const int bases[4] = {10, 28, 48, 67};
    // Each step moves 3 units to the right: in column 0 the cells start at 7, 10, 13 and 16.
    for (int c = 0; c < 4; ++c) x[c] = (bases[c] - 3 + 3 * t) * cu;
    auto active = [&](int k) { return unit.step_test_counts[t][k] > 0; };
    auto kind = [&](int k) {
        return fail_kind(unit.step_fail[t], k, unit.step_band2_accepted[t][s],
                         unit.step_band3_accepted[t][s]);
    };
    for (const TableEntry& e : plan.entries) {
        // Channels A and C show nothing at a step that did not test their curve.
        if ((e.column == 0 && !active(0)) || (e.column == 2 && !active(5))) continue;
        // The verdict is taken from this step's own failure array and band flags, not from the
        // unit-wide ones that the table without a chain uses.
        if (active(e.test)) draw_cell(pic, unit, x[e.column], e.row, e.test, t, kind(e.test));
    }
    const int first = plan.tall ? 7 : 6;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            const int k = kLevelTests[c][r];
            // Level cells are always drawn, so a level test without a count shows stars where a
            // table entry above would stay empty.
            draw_cell(pic, unit, x[c], first + r, k, t, active(k) ? kind(k) : CellKind::Inactive);
        }
}

namespace {

int level_step_x(const RunGrid& g, int step) {
    static constexpr double kChain[CHAIN_STEPS] = {8.0, 12.5, 17.0, 21.5};
    static constexpr double kSingle[CHAIN_STEPS] = {15.0, 17.0, 17.0, 21.5};
    // The product is cut to whole pixels only after multiplying: 12.5 with a unit of 7 gives 87.
    // The step must already be in range, since nothing is clamped here.
    return static_cast<int>((g_settings.chain_on == 1 ? kChain : kSingle)[step] * g.cu7());
}

void draw_level_value(RunPicture& pic, int x, int row, const std::string& text, bool failed,
                      bool judged = true) {
    const RunGrid& g = pic.grid();
    // A value without limits to judge it by stays black on white, whatever failed says.
    const graph::Rgb fg = judged && failed ? kYellow : kBlack;
    const graph::Rgb bg = !judged ? kWhite : failed ? kRed : kGreen;
    pic.text(x, row * g.ru14(), text, fg, bg, table_font(g));
}

int level_label_x(const RunGrid& g) {
    // The labels start at 4 units in a chain and at 9 otherwise; draw_slope_values uses the same
    // two positions for its own label.
    return ((g_settings.chain_on == 1 ? 0 : 5) + 4) * g.cu7();
}

}  // namespace

// Shows the measured averages themselves, where the other tables show reject percentages. Each of
// the two rows has its own valid flag per step.
void draw_run_ave_table(RunPicture& pic, const RunScreenState& unit) {
    const RunGrid& g = pic.grid();
    const RunFont font = table_font(g);
    pic.text(level_label_x(g), 6 * g.ru14(), "Ave 1", kBlack, kWhite, font);
    pic.text(level_label_x(g), 7 * g.ru14(), "Ave 2", kBlack, kWhite, font);
    for (int k = 0; k < CHAIN_STEPS; ++k)
        for (int j = 0; j < 2; ++j) {
            // Entries 17 and 18 belong to tests 16 and 17, whose counts are read below at 16 + j.
            const bool step_failed = unit.step_fail[k][17 + j] > 0;
            if (g_rundisplay.ave_valid[k][j] == 1) {
                const double v = g_rundisplay.ave_value[k][j];
                // Step 0 is judged by the limits alone; from step 1 on a recorded failure also
                // turns the value red, even if it lies within the limits.
                const bool failed = v > g_rundisplay.ave_upper[k][j] ||
                                    v < g_rundisplay.ave_lower[k][j] || (k >= 1 && step_failed);
                draw_level_value(pic, level_step_x(g, k), 6 + j, format_value("%3.2f", v), failed);
            } else if (k == 1 && g_settings.chain_on == 1 && unit.step_test_counts[1][16 + j] > 0) {
                // Step 1 of a chain can have been tested without a value to show; the placeholder
                // still carries the verdict in its colour.
                draw_level_value(pic, level_step_x(g, 1), 6 + j, "xxx.xx", step_failed);
            }
        }
}

void draw_run_fave_table(RunPicture& pic, const RunScreenState& unit) {
    const RunGrid& g = pic.grid();
    const RunFont font = table_font(g);
    const int s = clamp_system(unit.system);
    pic.text(level_label_x(g), 8 * g.ru14(), "F-Ave ", kBlack, kWhite, font);
    pic.text(level_label_x(g), 9 * g.ru14(), "Grp ", kBlack, kWhite, font);
    for (int k = 0; k < CHAIN_STEPS; ++k) {
        // Mind the index order: the value and the valid flags are indexed by system, then step,
        // but the limits and the group by step, then system.
        const bool limits = g_rundisplay.fave_limit_valid[s][k] == 1;
        const float v = g_rundisplay.fave_value[s][k];
        const bool failed = v > g_rundisplay.fave_upper[k][s] ||
                            v < g_rundisplay.fave_lower[k][s] ||
                            (k >= 1 && unit.step_fail[k][15] > 0);
        const std::string text = format_value("%3.2f", v);
        if (g_rundisplay.fave_group_valid[s][k] == 1) {
            // With a group the value is always shown; limits passed as judged decides whether it
            // gets a verdict colour or stays white.
            draw_level_value(pic, level_step_x(g, k), 8, text, failed, limits);
            pic.text(level_step_x(g, k), 9 * g.ru14(), group_name(g_rundisplay.fave_group[k][s]),
                     kBlack, kWhite, font);
        } else if (limits) {
            // In a chain, step 0 moves from 8 to 9 units when no group is shown with it.
            const int x = k == 0 && g_settings.chain_on == 1 ? 9 * g.cu7() : level_step_x(g, k);
            draw_level_value(pic, x, 8, text, failed);
        } else if (k == 1 && g_settings.chain_on == 1 && unit.step_test_counts[1][14] > 0) {
            draw_level_value(pic, level_step_x(g, 1), 8, "xxx.xx", unit.step_fail[1][15] >= 1);
        }
    }
}

PanelGeometry panel_geometry_from_graph() {
    const GraphViewState& gv = g_graph.view;
    // Filled by position, so the order here has to follow the members of PanelGeometry.
    return {g_graph.char_height, gv.area_top1,  gv.area_bottom1, gv.area_top2,  gv.area_left2,
            gv.area_bottom2,     gv.area_left1, gv.area_right1,  gv.area_right2};
}

// A channel from 1 to 4 restricts the drawing to that channel; any other value shows all of them.
// A negative step selects the unit-wide verdicts together with the setup of step 0, otherwise the
// verdicts of that step are used.
void draw_compact_result_row(const LoadedType& loaded, RunPicture& pic, const PanelGeometry& geo,
                             const RunScreenState& unit, int channel, int step) {
    const TypeSetup& t = loaded.setup;
    const int s = clamp_system(unit.system);
    if (step > 3) step = 3;
    const int p = step < 0 ? 0 : step;
    // A channel alone hides the others for this drawing only.
    bool enabled[4], alone[4];
    for (int c = 0; c < 4; ++c) {
        alone[c] = channel < 1 || channel > 4 || channel - 1 == c;
        enabled[c] = t.group_enabled[s][c] == 1 && alone[c];
    }
    bool shown[4];
    int j = 0;
    for (int c = 0; c < 4; ++c)
        j += shown[c] = alone[c] && (enabled[c] || unit.step_channel_valid[p][c] == 1);
    // Needs a minimum height in text lines, depending on the channels shown, and draws nothing at
    // all if the panel is lower. With channel A and a line height of 16 that is 128 pixels.
    const int r = shown[0] ? 8 : shown[2] ? 7 : 4;
    if ((j == 1 ? geo.ab : geo.qb) - geo.qt < r * geo.ch) return;

    // test is the index into the failure arrays here, one above the numbering of the table plans;
    // the band tests are therefore 11 and 12 instead of 10 and 11.
    auto cell = [&](int x, int y, const char* label, int test) {
        const bool failed = step < 0 ? unit.test_fail[test] > 0 : unit.step_fail[p][test] > 0;
        const int band2 = step < 0 ? unit.band2_accepted : unit.step_band2_accepted[p][s];
        const int band3 = step < 0 ? unit.band3_accepted : unit.step_band3_accepted[p][s];
        graph::Rgb fg = kWhite, bg = kDarkGreen;
        if (failed) {
            // A failure of 27 is always shown in yellow, never as a reject, which matches the
            // yellow noise line under the banner.
            const bool accepted =
                (test == 11 && band2 == 1) || (test == 12 && band3 == 1) || test == 27;
            fg = accepted ? kBlack : kYellow;
            bg = accepted ? kYellow : kMaroon;
        }
        pic.text(x, y, label, fg, bg, RunFont::Graph);
    };
    const int ch = geo.ch, x0 = 8, x1 = geo.l1 + (g_settings.print_scheme == 1 ? 5 : 2);
    const int yu = geo.qt + 2 * ch, yl = geo.lt + 2 * ch;
    const bool auto_scale = settings::is_on_char(g_settings.global_settings[8][1]);
    const bool noise_shown = unit.noise_check_hidden == 0;
    auto on_ch = [&](const auto& on, const auto& chan, int c) {
        return on[p][s] == 1 && chan[p][s] == c;
    };
    // Counts the channel blocks placed so far. Channels B, C and D derive their corner from it, so
    // the blocks must be handled in this order.
    int drawn = 0;

    if (shown[0]) {
        ++drawn;
        cell(x0, yu, "ChA", 1);
        int n = 0;
        auto next = [&](bool on, const char* label, int test) {
            if (on) cell(x0, geo.qt + (n++ + 3) * ch, label, test);
        };
        const bool extra = loaded.extra_limits_on[p][s] == 1;
        next(extra, "2-L", 11);
        next(extra, "3-L", 12);
        next(pulse_on(loaded, p, s) != 0, "Pol", 2);
        next(t.FREQ_MOVE[p][s] != 0, "Sen", 3);
        next(on_ch(t.P_ON, t.P_CH, 0), "Ph.", 24);
        next(on_ch(t.B_ON, t.B_CH, 0), "Bl ", 28);
        next(on_ch(t.H_ON, t.H_CH, 0), "Hi2", 30);
        next(enabled[0] && slope_on(t, p, s, t.lin_log[s][0]), "Slp", 29);
        static constexpr const char* kSen[5] = {"S-1", "S-2", "S-3", "S-4", "S-5"};
        for (int i = 0; i < 5; ++i) next(t.sen_ok[p][s][i] != 0, kSen[i], 19 + i);
        next(on_ch(t.N_ON, t.N_CH, 0) && noise_shown, "Chk", 27);
        next(t.LOUDNESS[p][s] > 0, "Lou", 4);
    }
    // Channels B and D: label, then their cells one under the other.
    auto side_block = [&](int x, int y, int c, const char* label, int test) {
        cell(x, y, label, test);
        int n = 1;
        auto next = [&](bool on, const char* l, int k) {
            if (on) cell(x, y + n++ * ch, l, k);
        };
        next(on_ch(t.P_ON, t.P_CH, c), "Ph.", 24);
        next(on_ch(t.T_ON, t.T_CH, c), "Thd", 25);
        next(on_ch(t.N_ON, t.N_CH, c) && noise_shown, "Chk", 27);
        next(on_ch(t.B_ON, t.B_CH, c), "Bl ", 28);
        next(on_ch(t.H_ON, t.H_CH, c), "Hi2", 30);
        next(on_ch(t.R23_ON, t.R23_CH, c), "R23", 32);
    };
    // Channel B stays at the upper left if channel A is not drawn. With auto scale it goes below A
    // for two or three channels and to the upper right for four; without it, it goes to the right
    // whenever A is there.
    if (shown[1]) {
        int x = x0, y = yu;
        if (auto_scale) {
            if ((j == 2 || j == 3) && drawn > 0) y = yl;
            if (j == 4) x = x1;
        } else if (j >= 2 && drawn > 0) {
            x = x1;
        }
        side_block(x, y, 1, "ChB", 5);
        ++drawn;
    }
    if (shown[2]) {
        int x = x0, y = yu;
        if (auto_scale) {
            if (j == 2) y = drawn == 0 ? geo.qt + 28 : yl;
            if (j >= 3) y = yl;
            // Two blocks drawn before C out of three means A and B, so D is not shown and the
            // right-hand side is free for C.
            if (j == 3 && drawn == 2) x = x1;
        } else if (j >= 3) {
            // Without auto scale the second of three or more blocks goes to the upper right and
            // the third to the lower left.
            if (drawn == 1)
                x = x1;
            else
                y = yl;
        } else if (j == 2 && drawn > 0) {
            x = x1;
        }
        const bool res = t.RES_START[p][s] >= 0 && t.RES_END[p][s] > t.RES_START[p][s];
        const bool qk = unit.q_x100 > 0;
        cell(x, y, "ChC", 6);
        // Channel C uses fixed lines, unlike the other channels: a test that is off leaves a gap,
        // and each label keeps its place.
        auto row = [&](int n, bool on, const char* l, int k) {
            if (on) cell(x, y + n * ch, l, k);
        };
        row(1, res, "Res", 7);
        row(2, res && t.F_HIGH[p][s] > 0 && t.F_HIGH[p][s] > t.F_LOW[p][s] && qk, "F  ", 8);
        row(3, res && t.Q_HIGH[p][s] > 0 && t.Q_HIGH[p][s] > t.Q_LOW[p][s] && qk, "Q  ", 10);
        row(4, res && t.EBP_HIGH[p][s] > 0 && t.EBP_HIGH[p][s] > t.EBP_LOW[p][s] && qk, "Ebp", 26);
        row(5, t.filter_type[s][2] > 0 || unit.step_filter_type[p][2] > 0, "I  ", 16);
        row(6, on_ch(t.B_ON, t.B_CH, 2), "Bl ", 28);
        row(7, unit.r_test_judged[p], "R  ", 31);
        row(8, res && t.QR_HIGH[p][s] > 0 && t.QR_HIGH[p][s] > t.QR_LOW[p][s], "QR ", 33);
        ++drawn;
    }
    if (shown[3]) {
        int x = x0, y = yu;
        if (j == 2) {
            if (auto_scale)
                y = yl;
            else
                x = x1;
        } else if (j >= 3) {
            y = yl;
            // D is the last block, so two drawn before it means three in all. With A, C and D and
            // no auto scale, C takes the upper right and D the lower left; in the other cases D
            // goes to the lower right.
            x = !auto_scale && drawn == 2 ? x0 : x1;
        }
        side_block(x, y, 3, "ChD", 9);
    }
}

// The grid is built from a size larger than the client area: 1020 by 716 gives 1024 by 768. The
// sums must fit into 16 bits.
RunGrid run_grid_for_client(int client_width, int client_height) {
    return {static_cast<std::int16_t>(client_width + 4),
            static_cast<std::int16_t>(client_height + 52)};
}

void RunPicture::text(int x, int y, std::string text, graph::Rgb fg, graph::Rgb bg, RunFont font) {
    // Nothing is merged or replaced: drawing twice at one place keeps both cells, in the order of
    // the calls.
    cells_.push_back({x, y, std::move(text), fg, bg, font});
}

// Searches from the end, so it returns the text drawn last at this exact position, or null if
// there is none. The pointer leads into the picture's own cells; use it before drawing more.
const RunCell* RunPicture::at(int x, int y) const {
    for (auto it = cells_.rbegin(); it != cells_.rend(); ++it)
        if (it->x == x && it->y == y) return &*it;
    return nullptr;
}

// Compares the whole text, padding included: a banner is found only with its spaces.
const RunCell* RunPicture::find(const std::string& text) const {
    for (auto it = cells_.rbegin(); it != cells_.rend(); ++it)
        if (it->text == text) return &*it;
    return nullptr;
}

// Mixes the grid unit with the graph's global character width, so the column moves if that width
// changes between two drawings.
int description_column(const RunGrid& grid) {
    return 34 * grid.cu() + 3 * g_graph.char_width;
}

// Indexes directly with both arguments, so they must be in range; draw_type_header clamps them
// first. An empty result means no note, and the caller then draws no cell.
std::string compensation_note(const LoadedType& loaded, int step, int system) {
    const bool comp = loaded.has_comp_curve[step][system] == 1;
    const bool out = loaded.has_out_comp_curve[step][system] == 1;
    if (comp && out) return "*** Compensation & Compress used ***";
    if (comp) return "*** Compensation used ***";
    if (out) return "*** Compress Output ***";
    return {};
}

// Reads at most 18 characters, so a longer label is cut and the subtraction cannot go below zero.
// An odd remainder goes to the right: a 5-character label gets 6 spaces before it and 7 after.
std::string centred_banner(const char* label) {
    std::string text = std::string(label, strnlen(label, 18));
    const std::size_t lead = (18 - text.size()) / 2;
    text.insert(0, lead, ' ');
    text.resize(18, ' ');
    return text;
}

std::string format_slope(double slope) {
    char buf[64];
    // Dropping one decimal from 100 on keeps the text six characters wide: 12.345 and 123.45.
    std::snprintf(buf, sizeof buf, slope < 100.0 ? "%6.3f" : "%6.2f", slope);
    return buf;
}

void draw_type_header(const LoadedType& loaded, RunPicture& pic, int kind,
                      const RunScreenState& unit, int step) {
    const RunGrid& g = pic.grid();
    const RunFont font = table_font(g);
    const int cu = g.cu(), ru = g.ru(), desc = description_column(g);
    step = clamp_step(step);
    auto put = [&](int x, int row, std::string text) {
        // Empty texts add no cell, so an absent note, chain or memo leaves what was drawn there
        // before.
        if (!text.empty()) pic.text(x, row * ru, std::move(text), kBlack, kWhite, font);
    };
    // Kind 3 starts at row 1 and uses system 0; with several systems it leaves out the type name,
    // note and chain. Kind 4 starts at row 3 and uses the unit's current system. Other kinds draw
    // nothing.
    if (kind == 3) {
        put(11 * cu, 1, "Type:");
        put(desc, 1, "Description:");
        if (g_settings.multi_system == 0) {
            put(18 * cu, 1, shown_type_name(field_text(loaded.type_name[0])));
            put(desc, 3, compensation_note(loaded, step, 0));
            if (g_settings.chain_on == 1) {
                put(11 * cu, 2, "Chain:");
                put(18 * cu, 2, field_text(loaded.setup.CHAIN[0]));
            }
        }
        put(desc, 2, field_text(loaded.setup.MEMO[0]));
        return;
    }
    if (kind != 4) return;
    const int s = clamp_system(unit.system);
    // system_number is a display number counted from 1 and separate from the index system; outside
    // 1 to 3 no system line appears.
    if (g_settings.multi_system != 0 && unit.system_number >= 1 && unit.system_number <= 3)
        put(desc, 2, "System " + std::to_string(unit.system_number));
    put(11 * cu, 3, "Type:");
    put(desc, 3, "Description:");
    put(18 * cu, 3, shown_type_name(field_text(loaded.type_name[s])));
    put(desc, 5, compensation_note(loaded, step, s));
    if (g_settings.chain_on == 1) {
        put(11 * cu, 4, "Chain:");
        put(18 * cu, 4, field_text(loaded.setup.CHAIN[s]));
    }
    put(desc, 4, field_text(loaded.setup.MEMO[s]));
}

void draw_approved_banner(const LoadedType& loaded, RunPicture& pic, const RunScreenState& unit) {
    // The background depends on the global flag, not on the unit, so that flag has to be set
    // before painting.
    const graph::Rgb bg = g_rundisplay.flags.approved_band_class == 1 ? kYellow : kGreen;
    draw_banner(loaded, pic,
                g_settings.approve_text_on == 1 ? centred_banner(g_settings.label_approved)
                                                : "     APPROVED     ",
                kBlack, bg, unit);
}

void draw_rejected_banner(const LoadedType& loaded, RunPicture& pic, const RunScreenState& unit) {
    const bool yellow = g_settings.reject_flag_yellow == 1;
    draw_banner(loaded, pic,
                g_settings.reject_text_on == 1 ? centred_banner(g_settings.label_rejected)
                                               : "     REJECTED     ",
                yellow ? kBlack : kYellow, yellow ? kYellow : kRed, unit);
}

// Without a chain there is one value, judged by the unit-wide result. In a chain each measured
// step has its own value and verdict, and steps without a measurement stay empty.
void draw_slope_values(RunPicture& pic, const RunScreenState& unit) {
    const RunGrid& g = pic.grid();
    const RunFont font = table_font(g);
    const int cu7 = g.cu7(), y = 10 * g.ru14();
    auto value = [&](int x, double slope, int failed) {
        const bool fail = failed >= 1;
        pic.text(x, y, format_slope(slope), fail ? kYellow : kBlack, fail ? kRed : kGreen, font);
    };
    pic.text((g_settings.chain_on == 1 ? 4 : 9) * cu7, y, "Slope", kBlack, kWhite, font);
    if (g_settings.chain_on != 1) {
        value(15 * cu7, unit.slope_value[0], unit.test_fail[29]);
        return;
    }
    // The same positions as the chain columns in level_step_x, so the slopes stand under the
    // averages of their step.
    static constexpr double kColumns[CHAIN_STEPS] = {8.0, 12.5, 17.0, 21.5};
    for (int k = 0; k < CHAIN_STEPS; ++k)
        if (unit.slope_measured[k] == 1)
            value(static_cast<int>(kColumns[k] * cu7), unit.slope_value[k], unit.step_fail[k][29]);
}

namespace {

// Step 3's number, then step 0's over it at the same place.
void draw_number_line(RunPicture& pic, const RunScreenState& unit, int x, int y, int serial_x,
                      RunFont font) {
    bool any = false;
    for (int k = 0; k < CHAIN_STEPS; ++k) any = any || unit.serial_written[k] != 0;
    if (!any) return;
    // Step 0 comes last so that its number is the one that stays visible when both are present.
    // Steps 1 and 2 are never drawn here.
    for (int k : {3, 0}) {
        // A number must be selected and written, and a text whose first byte is 27 is passed over.
        if (unit.serial_selected[k] == 0 || unit.serial_written[k] == 0 ||
            unit.serial_text[k][0] == 27)
            continue;
        pic.text(x, y, "Number:", kBlack, kWhite, font);
        pic.text(serial_x, y, field_text(unit.serial_text[k]), kBlack, kWhite, font);
    }
}

}  // namespace

void draw_serial_numbers(RunPicture& pic, const RunScreenState& unit) {
    const RunGrid& g = pic.grid();
    draw_number_line(pic, unit, 11 * g.cu(), 3 * g.ru(), 18 * g.cu(), table_font(g));
}

void draw_serial_numbers_in_area(RunPicture& pic, const PanelGeometry& geo,
                                 const RunScreenState& unit) {
    draw_number_line(pic, unit, geo.ql, geo.ab + 14, geo.ql + 56, RunFont::Graph);
}

void draw_slope_line(RunPicture& pic, const PanelGeometry& geo, const RunScreenState& unit,
                     int step) {
    const int cw = g_graph.char_width;
    // Reserves 20 characters and starts in the middle of what remains: with ql 0, qr 800 and a
    // character width of 8, w is 640, the label stands at 328 and the value at 384.
    const int w = geo.qr - geo.ql - 20 * cw;
    const int x0 = geo.ql + w / 2;
    pic.text(x0 + cw, 1, "Slope:", kBlack, kWhite, RunFont::Graph);
    // Without a chain the step is ignored and the first measurement is used, together with the
    // unit-wide verdict.
    const int t = g_settings.chain_on == 1 ? clamp_step(step) : 0;
    // The label is already drawn at this point, so an unmeasured step shows it without a value.
    if (unit.slope_measured[t] != 1) return;
    const bool failed =
        (g_settings.chain_on == 1 ? unit.step_fail[t][29] : unit.test_fail[29]) >= 1;
    pic.text(x0 + 8 * cw, 1, format_slope(unit.slope_value[t]), failed ? kYellow : kWhite,
             failed ? kMaroon : kDarkGreen, RunFont::Graph);
}

// Only reads the flags, so the same flags and unit give the same picture again. Labels and values
// have separate flags, and value cells can be painted without their labels.
RunPicture paint_run_tables(const LoadedType& loaded, const RunGrid& grid,
                            const RunScreenState& unit) {
    RunPicture pic(grid);
    const RunDisplayFlags& f = g_rundisplay.flags;
    if (f.header_kind >= 0) draw_type_header(loaded, pic, f.header_kind, unit, unit.displayed_step);
    if (f.verdict_table) {
        const int o = draw_verdict_table(loaded, pic, unit);
        if (impedance_rows_on()) draw_zres_values_b(loaded, pic, unit, o);
    }
    if (f.approved_banner) draw_approved_banner(loaded, pic, unit);
    if (f.rejected_banner) draw_rejected_banner(loaded, pic, unit);
    if (f.value_table) draw_value_table_a(loaded, pic, unit, unit.displayed_step);
    // A chain count of 0 paints steps 0 and 1, 1 paints up to step 2, and 2 or more paints all
    // four.
    const int last_step = unit.chain_count >= 2 ? 3 : unit.chain_count >= 1 ? 2 : 1;
    if (f.chain_verdict_table) {
        const int o = draw_verdict_table_b(pic, unit);
        if (impedance_rows_on())
            for (int k = 0; k <= last_step; ++k) draw_zres_values(pic, unit, k, o);
    }
    if (f.chain_value_tables)
        for (int k = 0; k <= last_step; ++k) draw_value_table_b(pic, unit, k);
    const int totals[CHAIN_STEPS] = {f.totals_first, f.totals_second, f.totals_third,
                                     f.totals_last};
    // Totals depend on their own four flags, not on last_step, so a step beyond the chain count
    // can still show them.
    for (int k = 0; k < CHAIN_STEPS; ++k)
        if (totals[k]) draw_totals(loaded, pic, unit, k);
    // In these modes the picture ends here: serial numbers, averages and slopes are left out even
    // if their flags are set.
    if (f.result_area || f.view_mode) return pic;
    draw_serial_numbers(pic, unit);
    if (f.fave_table) draw_run_fave_table(pic, unit);
    if (f.ave_table) draw_run_ave_table(pic, unit);
    if (f.slope_values) draw_slope_values(pic, unit);
    return pic;
}

}  // namespace rundisplay
