/*
 * Works out how many divisions a value axis gets and draws the grid of a graph panel. The ladders
 * turn a range or gain setting into a major count, and the count functions choose the ladder for a
 * channel group and let an extra test drawn over it bring its own count. draw_grid_lines takes
 * such a count as its divisions, then draws dotted minor lines, solid major lines and the
 * frequency lines in that order. Ranges are read for the active system slot, and the frequency
 * span comes from g_graph.
 */
#include "graph/grid.h"

#include <algorithm>
#include <cmath>

#include "curves/display.h"
#include "curves/limits.h"
#include "graph/colours.h"
#include "graph/extra_tests.h"
#include "graph/graph_state.h"
#include "typedb/typedb_state.h"

using namespace graph;

namespace {

// A range step takes 10 dB off the 80 dB axis, so 8 divisions fall to 2 at step 6. Step 7 leaves
// 10 dB, which is cut into 10 divisions of 1 dB.
double level_ladder(int r) {
    static constexpr double v[8] = {8, 7, 6, 5, 4, 3, 2, 10};
    return r >= 0 && r < 8 ? v[r] : 8;
}
double percent_ladder(int r) {
    static constexpr double v[8] = {4, 4, 3, 3, 2, 2, 1, 1};
    return r >= 0 && r < 8 ? v[r] : 1;
}
double ohm_ladder(int r) {
    static constexpr double v[8] = {5, 4, 3, 2, 10, 5, 5, 5};
    return r >= 0 && r < 8 ? v[r] : 5;
}
// The count follows the leading digits of the full-scale voltage in kVoltTop: gain 1 is 50 V and
// gets 5, gain 10 is 316 mV and gets 3.16, which leaves a shorter division at the top.
double volt_ladder(int gain) {
    switch (gain) {
        case 0:
        case 4:
        case 8:
        case 12:
        case 16:
            return 10;
        case 1:
        case 5:
        case 9:
        case 13:
            return 5;
        case 2:
        case 6:
        case 10:
        case 14:
        case 17:
            return 3.16;
        case 3:
        case 7:
        case 11:
        case 15:
            return 2;
        default:
            return 1;
    }
}

// A percent value axis: logarithmic minor lines.
bool percent_axis(const LoadedType& loaded, int s, int group, int code) {
    const auto& su = loaded.setup;
    const auto& mux = su.channel_options.MUX[s];
    switch (group) {
        case 1:
            return su.F2_DISP[s] == 2 && mux[0] == mux[1] && su.lin_log[s][0] == 0 &&
                   su.group_enabled[s][0] == 1;
        case 2:
            return su.F3_DISP[s] == 2 && su.lin_log[s][0] == 0 && su.group_enabled[s][2] == 1 &&
                   code >= 35 && code <= 42;
        case 3:
            return su.F4_DISP[s] == 2 && mux[0] == mux[3] && su.lin_log[s][3] == 0 &&
                   su.group_enabled[s][3] == 1;
        default:
            return false;
    }
}

void hline(Canvas& dc, int left, int right, int y) {
    dc.move_to(left, y);
    dc.line_to(right, y);
}

// Lines from the bottom up at every height / count, from 1.0 on.
void even_lines(Canvas& dc, double count, int left, int right, int bottom, int h) {
    // Starting at 1.0 keeps rounding from putting a last line just below the top edge. With count
    // 8 and h 400 the lines sit at 51, 101 and so on up to 351, and 401 ends the loop. A count of
    // 1 or less draws nothing.
    double a = 1.0;
    int y = 0;
    while (count > 1 && y < h) {
        a += h / count;
        y = static_cast<int>(a);
        if (y < h) hline(dc, left, right, bottom - y);
    }
}

}  // namespace

double get_range_grid_factor(const LoadedType& loaded, int group, int code, int chain_step) {
    chain_step = std::clamp(chain_step, 0, CHAIN_STEPS - 1);
    const int s = get_active_system_slot();
    const auto& su = loaded.setup;
    if (group == GROUP_C2) group = GROUP_C;
    if (group >= 0 && group <= 3) {
        const int r = shown_range(loaded, s, group);
        if (su.lin_log[s][group] == 0) {
            if (group == GROUP_C) {
                // Codes outside 35 to 42 are curves of C itself, with its range in slot 2; C2 has
                // a separate range in slot 4.
                if (code < 35 || code > 42) return ohm_ladder(shown_range(loaded, s, 2));
                if (su.F3_DISP[s] == 2) return percent_ladder(shown_range(loaded, s, 4));
                return level_ladder(shown_range(loaded, s, 4));
            }
            if ((group == 1 && su.F2_DISP[s] == 2) || (group == 3 && su.F4_DISP[s] == 2))
                return percent_ladder(r);
            return level_ladder(r);
        }
        if (group == GROUP_C) return ohm_ladder(shown_range(loaded, s, 2));
        // A linear axis starts at 0 and ends at the full scale of the input gain, so the gain
        // gives the count and not the range.
        return volt_ladder(su.channel_gain[s][group]);
    }
    switch (group) {
        case GROUP_PHASE:
            return 8;
        case GROUP_THD:
            return su.T_DISP[chain_step][s] == 2 ? percent_ladder(shown_range(loaded, s, 6))
                                                 : level_ladder(shown_range(loaded, s, 6));
        case GROUP_NOISE:
            return level_ladder(shown_range(loaded, s, 7));
        case GROUP_BL:
            return 8;
        case GROUP_HI2:
            return 8;
        case GROUP_R23:
            return level_ladder(shown_range(loaded, s, 10));
        default:
            return 1;
    }
}

double get_group_grid_scale(const LoadedType& loaded, int group, int system, int code,
                            int window_kind, int chain_step) {
    chain_step = std::clamp(chain_step, 0, CHAIN_STEPS - 1);
    system = std::clamp(system, 0, SYSTEM_COUNT - 1);
    double d = get_range_grid_factor(loaded, group, code, chain_step);
    // A later match replaces an earlier one, so the order of extra_tests() decides when two tests
    // over this group hold the same code.
    for (int i = 0; i < EXTRA_TEST_COUNT; ++i) {
        const ExtraTest& t = extra_tests()[i];
        if (extra_test_over(loaded, t, system, chain_step, group) &&
            extra_test_holds(t, code, window_kind))
            d = get_range_grid_factor(loaded, t.group, code, chain_step);
    }
    return d;
}

double get_panel_grid_scale(const LoadedType& loaded, int index, int system, int code,
                            int window_kind, int chain_step) {
    // A panel takes the count of its own channel, for its curves and for the
    // tests drawn over that channel alike.
    int group = index >= 0 && index < 4 ? g_graph.view.panels[index].group : index;
    return get_group_grid_scale(loaded, group, system, code, window_kind, chain_step);
}

// Exact comparison works because the ladders return these same literals; a computed count could
// miss its case and lose its minor lines. Counts 2, 3 and 3.16 split a major division in 5, counts
// 4 to 6 in 2.
double minor_division_count(double d) {
    if (d == 2) return 10;
    if (d == 3) return 15;
    if (d == 3.16) return 15.8;
    if (d == 4) return 8;
    if (d == 5) return 10;
    if (d == 6) return 12;
    return 1;
}

void draw_grid_lines(const LoadedType& loaded, Canvas& dc, double divisions, int panel,
                     int single_panel, int group, int code) {
    const int s = get_active_system_slot();
    const auto& gv = g_graph.view;
    const bool white = white_scheme();
    const GraphPen major{LineStyle::Solid, graph_line_width(), colour_grey};
    const GraphPen minor{LineStyle::Dot, 0, colour_dark_grey};
    const GraphPen old_pen = dc.select_pen(minor);
    const Rgb old_bk = dc.set_bk_colour(plot_background());

    int left, top, right, bottom;
    if (single_panel > 0) {
        left = gv.area_left1;
        top = gv.area_top1 + 1;
        right = gv.area_right2 + (white ? 3 : 0);
        bottom = gv.area_bottom2 - 1;
    } else {
        const GraphPanel& p = gv.panels[std::clamp(panel, 0, 3)];
        left = p.left;
        top = p.top + 1;
        right = p.right - (white ? 1 : 0);
        bottom = p.bottom - 1;
    }
    const int h = bottom - top, w = right - left;
    if (group == GROUP_C2) group = GROUP_C;

    if (percent_axis(loaded, s, group, code)) {
        const int decades = static_cast<int>(divisions);
        const int n = decades == 1 ? 10 : 5;
        bool done = decades < 1 || h <= 0;
        for (int j = 0; !done; ++j) {
            for (int k = 2; k <= n; ++k) {
                // Positions run down from the top edge: with h 400 and 4 decades, j 0 and k 2 give
                // 400 * 0.301 / 4 = 30, and j 1 gives 130. A single decade has lines up to k 9, as
                // k 10 reaches h and ends the loop.
                int y = static_cast<int>(h * (j + std::log10(k)) / divisions);
                if (y >= h) {
                    done = true;
                    break;
                }
                if (y > 0) hline(dc, left, right, top + y);
            }
        }
    } else {
        const double m = minor_division_count(divisions);
        if (m > 2) even_lines(dc, m, left, right, bottom, h);
    }

    // Major lines come last on the value axis, so they cover the dots where both fall on the same
    // row.
    dc.select_pen(major);
    even_lines(dc, divisions, left, right, bottom, h);

    if (g_graph.axis_start_freq > 0 && g_graph.axis_end_freq > 0) {
        const double ratio = static_cast<double>(g_graph.axis_end_freq) / g_graph.axis_start_freq;
        const double lg = std::log10(static_cast<double>(g_graph.axis_start_freq));
        // The fraction of the start decade shifts the pattern to the left edge. From 20 to 20000,
        // f is 0.301 and span is 3, so at w 600 the line for 20 falls on x 0 and is left out, 30
        // lands at 35 and 100 at 139.
        const double f = lg - std::floor(lg);
        // A ratio of 1 would divide by zero, and a smaller one would move x away from w so that
        // the loop does not end.
        if (ratio > 1) {
            const double span = std::log10(ratio);
            bool done = false;
            for (int j = 0; !done; ++j) {
                for (int k = 2; k <= 10; ++k) {
                    int x = static_cast<int>(w * (j + std::log10(k) - f) / span);
                    if (x >= w) {
                        done = true;
                        break;
                    }
                    if (x > 0) {
                        dc.move_to(left + x, top);
                        dc.line_to(left + x, bottom);
                    }
                }
            }
        }
    }

    dc.select_pen(old_pen);
    dc.set_bk_colour(old_bk);
}
