/*
 * Turns the enabled channels of the active system into up to four panels and draws what surrounds
 * their curves: background, frames, axis texts and grid lines. The cell grid is worked out from
 * the window size and the font, then kept in g_graph.view, where draw_panel_axes reads it back, so
 * store_cells has to run first. The panel list must also be filled before find_curve_panel, which
 * searches it to limit a redraw to one panel. Grid lines come last, because filling the panel
 * background would wipe them out.
 */
#include "graph/layout.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "curves/limits.h"
#include "graph/colours.h"
#include "graph/extra_tests.h"
#include "graph/graph_state.h"
#include "graph/grid.h"
#include "graph/labels.h"
#include "settings/settings_state.h"
#include "typedb/setup_record.h"
#include "typedb/typedb_state.h"

using namespace graph;

namespace {

// The upper left cell spans left..mid_x and top..mid_y, the lower right one left2..right and
// top2..bottom. The other two cells mix these edges.
struct Cells {
    int left, top, right, bottom, mid_x, mid_y, left2, top2;
};

// The cell grid of the plot area; 16-bit arithmetic as the layout was made.
// The axis texts on the left (four characters from x = 1) keep clear of the
// plot and of the frame the white scheme draws a pixel further out, by a
// gap that grows with the font.
Cells cell_grid(int right, int bottom) {
    const int cw = g_graph.char_width, ch = g_graph.char_height;
    Cells c{};
    c.right = std::max(right, 0);
    c.bottom = std::max(bottom, 0);
    // With characters 8 wide the gap is max(2, 8 / 3) = 2, so left = 1 + 32 + 1 + 2 = 36.
    c.left = 1 + 4 * cw + 1 + std::max(2, cw / 3);
    c.top = 2 * ch;
    // Two character widths stay free between the columns. With left 36, right 800 and cw 8, mid_x
    // is 36 + 748 / 2 = 410 and left2 is 426, so both columns are 374 wide. In a window too small
    // for this, the outer max keeps mid_x from falling left of the plot's edge.
    c.mid_x = std::max(c.left + (c.right - c.left - 2 * cw) / 2, c.left);
    c.mid_y = std::max(c.top + (c.bottom - c.top - ch) / 2, c.top);
    c.left2 = c.mid_x + 2 * cw;
    // The one text line between the rows holds the frequency texts of the upper panels, which
    // start at area_bottom1.
    c.top2 = c.mid_y + ch;
    return c;
}

// In the white scheme the stored right edges move in by 5 pixels and the bottom edges by 1, which
// leaves room for the frame drawn outside the filled area. The panel rectangles set in
// layout_graph_panels use the unreduced cells.
void store_cells(const Cells& c) {
    auto& gv = g_graph.view;
    const int shrink_x = white_scheme() ? 5 : 0, shrink_y = white_scheme() ? 1 : 0;
    gv.area_left1 = static_cast<std::int16_t>(c.left);
    gv.area_top1 = static_cast<std::int16_t>(c.top);
    gv.area_right1 = static_cast<std::int16_t>(c.mid_x - shrink_x);
    gv.area_bottom1 = static_cast<std::int16_t>(c.mid_y - shrink_y);
    gv.area_left2 = static_cast<std::int16_t>(c.left2);
    gv.area_right2 = static_cast<std::int16_t>(c.right - shrink_x);
    gv.area_top2 = static_cast<std::int16_t>(c.top2);
    gv.area_bottom2 = static_cast<std::int16_t>(c.bottom - shrink_y);
}

// True stacks panels over the full width, false puts them side by side. The choice is the second
// character of settings entry 8, in either case; anything but N means side by side.
bool full_width_arrangement() {
    const char c = g_settings.global_settings[8][1];
    return c == 'N' || c == 'n';
}

// A test's panel reads channel D's flag here.
int channel_flag(int channel) {
    return g_graph.display_select.channel(channel >= 0 && channel < 3 ? channel : 3);
}

// Only the value 1 counts as enabled, here as in the other loops over group_enabled.
bool any_channel_enabled(const LoadedType& loaded, int s) {
    for (int g = 0; g < 4; ++g)
        if (loaded.setup.group_enabled[s][g] == 1) return true;
    return false;
}

// Panel position of panel i: column 0 or 1, row 0 or 1, full width or not.
struct Slot {
    bool right_column, bottom_row, full_width;
};

// Position by panel index, not by channel number. Three panels with full set give panel 0 the
// whole upper row and put 1 and 2 side by side below; without full, panels 0 and 1 share the upper
// row, 2 sits lower left and the lower right cell stays empty. The default case is the two by two
// grid, where i = 3 is lower right.
Slot panel_slot(int count, int i, bool full) {
    switch (count) {
        case 1:
            return {false, false, true};
        case 2:
            return full ? Slot{false, i == 1, true} : Slot{i == 1, false, false};
        case 3:
            if (full) return i == 0 ? Slot{false, false, true} : Slot{i == 2, true, false};
            return {i == 1, i == 2, false};
        default:
            return {i % 2 == 1, i >= 2, false};
    }
}

// Left column texts go to the window's left margin, right column texts to the right of the plot.
// Empty texts are skipped, so a partial redraw that sets no texts leaves the old ones standing.
// The extra text is not written here; draw_panel_axes places it itself.
void write_axis_texts(Canvas& dc, const AxisTexts& t, const Slot& slot, int y0, int h,
                      bool upper_right) {
    const auto& gv = g_graph.view;
    const int ch = g_graph.char_height;
    // The labels are right-aligned in four characters, which suits the left margin. On the right
    // side one leading blank is removed so that the text moves closer to the plot; two blanks
    // become one.
    auto drop_blank = [](const std::string& s) {
        return !s.empty() && s[0] == ' ' ? s.substr(1) : s;
    };
    if (!slot.right_column) {
        if (!t.top.empty()) dc.text_out(1, y0, t.top);
        if (!t.unit.empty()) dc.text_out(8, y0 + ch, t.unit);
        if (!t.bottom.empty()) dc.text_out(1, y0 + h - ch, t.bottom);
        return;
    }
    // Adds back the 5 pixels store_cells took off in the white scheme, so the texts start at the
    // same x in both schemes, clear of the frame at area_right2 + 3.
    const int x = gv.area_right2 + 1 + (white_scheme() ? 5 : 0);
    if (!t.top.empty()) dc.text_out(x, y0, drop_blank(t.top));
    if (!t.unit.empty()) dc.text_out(x, y0 + ch, t.unit);
    // A text that loses its blank covers one character less, so four blanks are written over the
    // place first.
    if (upper_right && !t.bottom.empty() && t.bottom[0] == ' ')
        dc.text_out(gv.area_right2 + 5, y0 + h - ch, "    ");
    if (!t.bottom.empty()) dc.text_out(x, y0 + h - ch, drop_blank(t.bottom));
}

}  // namespace

// Finds the channel the curve belongs to, then that channel's place in the panel list, so
// g_graph.view.panels must already be filled. With channels 0 and 2 enabled, a curve of channel 2
// gives 2.
int find_curve_panel(const LoadedType& loaded, int selected_group, int code, int window_kind,
                     int chain_step) {
    const int s = get_active_system_slot();
    const auto& su = loaded.setup;
    const bool stats = window_kind == 2;
    // A channel's own curve counts only if the channel is enabled, selected and has display flag
    // 0. The accepted codes depend on the window kind, and channel 0 accepts some that the others
    // don't.
    auto own_channel = [&](int g) {
        if (su.group_enabled[s][g] != 1 || channel_flag(g) != 0 || selected_group != g)
            return false;
        if (stats) {
            if (code == 1 || code == 2 || code == 9 || code == 10 || code == 11 || code == 14 ||
                code == 15)
                return true;
            return g == 0 && code == 19;
        }
        if (code >= 1 && code <= 3) return true;
        return g == 0 && (code == 5 || code >= 12);
    };
    // True if an extra test drawn over channel g holds this curve, whatever group is selected.
    auto test_over = [&](int g) {
        for (int i = 0; i < EXTRA_TEST_COUNT; ++i) {
            const ExtraTest& t = extra_tests()[i];
            if (t.group == GROUP_THD && g == 0) continue;  // THD is never measured on channel A
            if (t.group == GROUP_R23 && g == 0) continue;
            if (extra_test_over(loaded, t, s, chain_step, g) &&
                extra_test_holds(t, code, window_kind))
                return true;
        }
        return false;
    };
    int channel = -1;
    // No early exit: if several channels match, the highest one wins.
    for (int g = 0; g < 4; ++g) {
        if (own_channel(g)) channel = g;
        // Channel C has its own rule: besides its own codes it takes 35 to 37 (35 to 42 in window
        // kind 2) and the curves of GROUP_BL. Outside window kind 2, selected group 4 counts as
        // channel C too.
        if (g == 2) {
            bool c2 =
                su.group_enabled[s][2] == 1 && g_graph.display_select.c2 == 0 &&
                (stats ? code >= 35 && code <= 42 && selected_group == 2
                       : code >= 35 && code <= 37 && (selected_group == 2 || selected_group == 4));
            bool bl = extra_test_over(loaded, extra_test_of_group(GROUP_BL), s, chain_step, 2) &&
                      extra_test_holds(extra_test_of_group(GROUP_BL), code, window_kind);
            if (c2 || bl) channel = 2;
        } else if (test_over(g)) {
            channel = g;
        }
    }
    if (channel < 0) return 0;
    for (int i = 0; i < g_graph.view.panel_count; ++i)
        if (g_graph.view.panels[i].group == channel) return i + 1;
    return 0;
}

int layout_graph_panels(LoadedType& loaded, Canvas& dc, int single_panel, int division_override,
                        int pass_through, int spectrum_view, int selected_group, int curve_code,
                        int window_kind, int chain_step) {
    chain_step = std::clamp(chain_step, 0, CHAIN_STEPS - 1);
    auto& gv = g_graph.view;
    const int s = get_active_system_slot();
    const auto& su = loaded.setup;
    const int width = g_graph.client_rect.right, height = g_graph.client_rect.bottom;
    const Cells c = cell_grid(width - 2 * g_graph.char_height, height - 40);
    // Done before the early return below, so the view's areas are updated even when no panel is
    // shown.
    store_cells(c);
    // draw_panel_axes prints these two values under the panels, so they are set before it is
    // called.
    g_graph.axis_start_freq = su.START_FREQ[s];
    g_graph.axis_end_freq = su.END_FREQ[s];

    // The list is packed in channel order: channels 1 and 3 enabled give panels 0 and 1 with
    // groups 1 and 3.
    gv.panel_count = 0;
    for (int g = 0; g < 4; ++g)
        if (su.group_enabled[s][g] == 1)
            gv.panels[gv.panel_count++].group = static_cast<std::int16_t>(g);
    // Without an enabled channel, an active extra test with own_panel 2 gets the only panel. The
    // order of this list decides if several qualify, as the first match ends the search.
    if (gv.panel_count == 0) {
        for (int group : {GROUP_PHASE, GROUP_THD, GROUP_BL, GROUP_HI2, GROUP_R23}) {
            const ExtraTest& t = extra_test_of_group(group);
            if (extra_test_on(loaded, t, s, chain_step) && *t.own_panel == 2) {
                gv.panel_count = 1;
                // The panel carries the test's own group, so its grid and
                // curves follow the test shown, not a previous layout.
                gv.panels[0].group = static_cast<std::int16_t>(group);
                break;
            }
        }
    }
    if (gv.panel_count == 0) return 0;

    // A single panel is not cleared or relabelled for a single curve, so what it shows stays. With
    // two or more, a result of 0 from find_curve_panel means all panels to draw_panel_axes, so a
    // curve that belongs to no panel redraws them all.
    if (curve_code == 0) {
        draw_panel_axes(loaded, dc, gv.panel_count, single_panel, 0, width, height - 30,
                        pass_through, spectrum_view, 0, chain_step);
    } else if (gv.panel_count >= 2) {
        const int redraw =
            find_curve_panel(loaded, selected_group, curve_code, window_kind, chain_step);
        draw_panel_axes(loaded, dc, gv.panel_count, single_panel, redraw, width, height - 30,
                        pass_through, spectrum_view, curve_code, chain_step);
    }

    if (single_panel < 1) {
        const bool full = full_width_arrangement();
        for (int i = 0; i < gv.panel_count; ++i) {
            GraphPanel& p = gv.panels[i];
            const Slot slot = panel_slot(gv.panel_count, i, full);
            p.left = static_cast<std::int16_t>(slot.right_column ? c.left2 : c.left);
            p.right =
                static_cast<std::int16_t>(slot.full_width || slot.right_column ? c.right : c.mid_x);
            p.top = static_cast<std::int16_t>(slot.bottom_row ? c.top2 : c.top);
            p.bottom = static_cast<std::int16_t>(slot.bottom_row || gv.panel_count == 1 ? c.bottom
                                                                                        : c.mid_y);
            double d;
            // An override below 2 means none: the scale comes from the panel's settings and is
            // remembered under the panel index. A real override is used for this drawing but not
            // stored, and neither is the 12 of the spectrum view.
            if (division_override < 2) {
                d = get_panel_grid_scale(loaded, i, s, curve_code, window_kind, chain_step);
                gv.panel_divisions[i] = d;
            } else {
                d = division_override;
            }
            // A negative single_panel still gets its rectangles and divisions, but no grid lines.
            if (single_panel >= 0)
                draw_grid_lines(loaded, dc, spectrum_view == 1 ? 12 : d, i, single_panel, p.group,
                                curve_code);
        }
        return gv.panel_count;
    }

    // From here one group is enlarged. The panel rectangles are left as they were, and
    // draw_grid_lines receives the group number where it otherwise gets the panel index.
    const int group = single_panel - 1;
    double d;
    if (division_override < 2)
        d = get_group_grid_scale(loaded, group, s, curve_code, window_kind, chain_step);
    else
        d = division_override > 10 ? division_override / 10.0 : division_override;
    if (spectrum_view == 1) d = 12;
    draw_grid_lines(loaded, dc, d, group, single_panel, group, curve_code);
    // Stored by group number here, and after the override and the spectrum view's 12 have been
    // applied.
    if (group >= 0 && group < 4) gv.panel_divisions[group] = d;
    return group;
}

void draw_panel_axes(LoadedType& loaded, Canvas& dc, int panel_count, int single_panel,
                     int redraw_panel, int width, int height, int pass_through, int spectrum_view,
                     int curve_code, int chain_step) {
    chain_step = std::clamp(chain_step, 0, CHAIN_STEPS - 1);
    const auto& gv = g_graph.view;
    const int s = get_active_system_slot();
    const auto& su = loaded.setup;
    const int cw = g_graph.char_width, ch = g_graph.char_height;
    const bool white = white_scheme();
    // The pulse view has other margins. The cells must be replaced before the widths and heights
    // below are derived from them, and they stay in g_graph.view afterwards.
    if (redraw_panel == 43) store_cells(cell_grid(width - 4 * cw, height - 30 - 3 * ch));

    const Rgb old_bk = dc.set_bk_colour(plot_background());
    const Rgb old_text = dc.set_text_colour(g_background_colour);
    const Rgb fill = plot_background();
    // An enlarged group is drawn as a single panel however many channels are enabled.
    const int count = single_panel > 0 ? 1 : panel_count;
    const bool full = full_width_arrangement();

    dc.move_to(0, ch + 4);
    dc.line_to(width, ch + 4);

    const int half_w = gv.area_right1 - gv.area_left1, full_w = gv.area_right2 - gv.area_left1;
    const int half_h = gv.area_bottom1 - gv.area_top1, full_h = gv.area_bottom2 - gv.area_top1;
    // Takes the areas from g_graph.view, so the white scheme's reduction is included. One width
    // and one height serve both halves, as cell_grid splits the space evenly.
    auto frame = [&](int i, int* x, int* y, int* w, int* h) {
        const Slot slot = panel_slot(count, i, full);
        *x = slot.right_column ? gv.area_left2 : gv.area_left1;
        *y = slot.bottom_row ? gv.area_top2 : gv.area_top1;
        *w = slot.full_width ? full_w : half_w;
        *h = count == 1 ? full_h : half_h;
        return slot;
    };

    if (single_panel >= 0) {
        for (int i = 0; i < count; ++i) {
            // A partial redraw passes over all panels but the chosen one. A single panel is never
            // skipped, and with several panels the value 43 matches none.
            if (count >= 2 && redraw_panel != 0 && redraw_panel != i + 1) continue;
            int x, y, w, h;
            const Slot slot = frame(i, &x, &y, &w, &h);
            dc.fill_rect(x, y, w, h, fill);
            if (white) {
                // The frame needs the edges of the cell the panel really covers: the middle edge
                // for a half-width panel on the left or a panel in the upper row, otherwise the
                // outer one.
                const int xr =
                    !slot.full_width && !slot.right_column ? gv.area_right1 : gv.area_right2;
                const int yb = count >= 2 && !slot.bottom_row ? gv.area_bottom1 : gv.area_bottom2;
                dc.move_to(x - 1, y);
                dc.line_to(x - 1, yb - 1);
                dc.line_to(xr + 3, yb - 1);
                dc.line_to(xr + 3, y);
                dc.line_to(x - 1, y);
            }
        }
    }

    dc.select_graph_font();
    dc.set_bk_colour(colour_paper);
    // In windows 262 pixels wide or less there is no room for texts, so only the backgrounds and
    // frames are drawn.
    if (width > 262) {
        for (int i = 0; i < count; ++i) {
            if (count >= 2 && redraw_panel != 0 && redraw_panel != i + 1) continue;
            int x, y, w, h;
            const Slot slot = frame(i, &x, &y, &w, &h);
            const int channel = gv.panels[i].group;
            AxisTexts t;
            if (count == 1 && single_panel == 0 && redraw_panel != 43) {
                bool none = !any_channel_enabled(loaded, s);
                for (int g = 0; g < 4; ++g)
                    if (su.group_enabled[s][g] == 1)
                        make_channel_labels(loaded, t, g, spectrum_view, curve_code, chain_step);
                // A test with own_panel 2 takes over the single panel's texts in any case, one
                // with own_panel 0 only when no channel is enabled. The calls below share one
                // AxisTexts and run after the channel's, so their order matters if several tests
                // apply.
                auto takes_over = [&](int group) {
                    const ExtraTest& e = extra_test_of_group(group);
                    return extra_test_on(loaded, e, s, chain_step) &&
                           ((none && *e.own_panel == 0) || *e.own_panel == 2);
                };
                if (takes_over(GROUP_PHASE)) {
                    make_phase_labels(loaded, t, s, chain_step);
                    dc.text_out(1, y + h - 28, t.extra);
                }
                if (takes_over(GROUP_THD)) make_thd_labels(loaded, t, s, chain_step);
                if (takes_over(GROUP_NOISE)) make_noise_labels(loaded, t, s, chain_step);
                if (takes_over(GROUP_BL)) {
                    make_bl_labels(t);
                    dc.text_out(1, y + h - 2 * ch, t.extra);
                }
                if (takes_over(GROUP_HI2)) {
                    make_hi2_labels(t);
                    dc.text_out(1, y + h - 2 * ch, t.extra);
                }
                if (takes_over(GROUP_R23)) {
                    make_r23_labels(loaded, t, s);
                    dc.text_out(1, y + h - 2 * ch, t.extra);
                }
            } else if (count == 1 && single_panel > 0) {
                const int group = single_panel - 1;
                switch (group) {
                    case GROUP_PHASE:
                        make_phase_labels(loaded, t, s, chain_step);
                        break;
                    case GROUP_THD:
                        make_thd_labels(loaded, t, s, chain_step);
                        break;
                    case GROUP_NOISE:
                        make_noise_labels(loaded, t, s, chain_step);
                        break;
                    case GROUP_BL:
                        make_bl_labels(t);
                        break;
                    case GROUP_HI2:
                        make_hi2_labels(t);
                        break;
                    case GROUP_R23:
                        make_r23_labels(loaded, t, s);
                        break;
                    default:
                        make_channel_labels(loaded, t, group, spectrum_view, curve_code,
                                            chain_step);
                }
            } else if (count >= 2 && redraw_panel == 0) {
                make_channel_labels(loaded, t, channel, spectrum_view, curve_code, chain_step);
            } else if (count >= 2) {
                // On a partial redraw the channel's own texts are made only for curve codes 1 to 3
                // with display flag 0. The test functions come after, so that a test drawn over
                // the channel can replace them.
                if (channel_flag(channel) == 0 && curve_code >= 1 && curve_code <= 3)
                    make_channel_labels(loaded, t, channel, spectrum_view, curve_code, chain_step);
                if (channel == 0) apply_test_labels_a(loaded, t, s, curve_code, chain_step);
                if (channel == 1) apply_test_labels_b(loaded, t, s, curve_code, chain_step);
                if (channel == 2) make_channel_c_labels(loaded, t, s, curve_code, chain_step);
                if (channel == 3) apply_test_labels_d(loaded, t, s, curve_code, chain_step);
            }
            const bool upper_right = slot.right_column && !slot.bottom_row;
            write_axis_texts(dc, t, slot, y, h, upper_right);
        }
    }

    if (single_panel >= 0 && width > 262) {
        char start[20] = {}, end[20] = {};
        int end_chars;
        const int wmax = dc.max_char_width();
        if (redraw_panel == 43) {
            // The entries are two characters each, 3 being padded with a blank, so that end_chars
            // = 2 fits them all. pulse_code must return 0 to 5.
            static const char* const times[6] = {"75", "30", "20", "15", "10", " 3"};
            std::snprintf(start, sizeof start, "0 ms");
            std::snprintf(end, sizeof end, "%s", times[pulse_code(su.PULS_FREQ[chain_step][s])]);
            end_chars = 2;
        } else {
            std::snprintf(start, sizeof start, "%d Hz", static_cast<int>(g_graph.axis_start_freq));
            std::snprintf(end, sizeof end, "%d", static_cast<int>(g_graph.axis_end_freq));
            end_chars = static_cast<int>(std::string(end).size());
        }
        // The end text is set back by the widest character times its length so that it finishes
        // within the panel: "20000" at 9 pixels starts 45 pixels left of the edge.
        auto texts_at = [&](int y, int x_start, int x_end) {
            dc.text_out(x_start, y, start);
            dc.text_out(x_end - end_chars * wmax, y, end);
        };
        const bool grid = !full;
        // Texts under the upper row: a pair for each of the two columns, or one pair across the
        // full width when the panels are stacked.
        if (count == 4 || ((count == 2 || count == 3) && grid)) {
            texts_at(gv.area_bottom1, gv.area_left1, gv.area_right1);
            texts_at(gv.area_bottom1, gv.area_left2, gv.area_right2);
        }
        if ((count == 2 || count == 3) && full)
            texts_at(gv.area_bottom1, gv.area_left1, gv.area_right2);
        if (count == 1 || (count == 2 && full))
            texts_at(gv.area_bottom2, gv.area_left1, gv.area_right2);
        // The lower right cell gets texts only if it holds a panel, which three panels do only in
        // the full-width arrangement.
        if (count == 3 || count == 4) {
            texts_at(gv.area_bottom2, gv.area_left1, gv.area_right1);
            if (count == 4 || full) texts_at(gv.area_bottom2, gv.area_left2, gv.area_right2);
        }
    }

    // The caller's font and colours are put back here, so a return added further up would have to
    // do the same.
    dc.restore_font();
    dc.set_bk_colour(old_bk);
    dc.set_text_colour(old_text);
}
