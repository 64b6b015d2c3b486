/*
 * Writes the level-test results as coloured text cells at the bottom of a graph panel. The figures
 * are worked out again from the loaded curve at each drawing, not read from the results stored for
 * the tables. find_place chooses the panel, and a text is left out when the window is too narrow
 * for it. The draw functions fill a RunPicture, while the paint functions run the same code on a
 * temporary picture and put its cells straight on a canvas.
 */
#include "rundisplay/level_drawing.h"

#include <cmath>
#include <cstdio>

#include "curves/units.h"
#include "graph/graph_state.h"
#include "rundisplay/level_tests.h"
#include "rundisplay/links.h"
#include "settings/settings_state.h"
#include "settings/sw_triples.h"
#include "typedb/typedb_state.h"

namespace rundisplay {

namespace {

// Both places begin at the panels' left edge geo.ql; w is the width from there and y the line the
// texts stand on.
struct Place {
    bool upper_left = false;  // place A: the bottom of the upper-left panel
    int w = 0, y = 0;
};

// No place when the results have none in this arrangement.
bool find_place(const PanelView& v, Place& place) {
    // A zoomed panel counts as one: with panel_count 4 and zoom 2, n is 1 and the upper-left case
    // cannot apply.
    const int n = v.zoom > 0 ? 1 : v.panel_count;
    const bool auto_scale = settings::is_on_char(g_settings.global_settings[8][1]);
    // Four panels use the upper-left place with auto scale on or off, two or three only with it
    // off.
    if ((n == 4 && auto_scale) || (n > 1 && !auto_scale)) {
        place = {true, v.geo.qr - v.geo.ql, v.geo.qb};
        return true;
    }
    // One to three unzoomed panels with auto scale on get the full width, a zoomed panel only when
    // the cursor's group is 0. A single unzoomed panel with auto scale off matches neither case
    // and has no place.
    if ((n >= 1 && n <= 3 && auto_scale && v.zoom == 0) ||
        (n == 1 && v.zoom >= 1 && v.selected_group == 0)) {
        place = {false, v.geo.ar - v.geo.ql, n == 1 ? v.geo.ab : v.geo.qb};
        return true;
    }
    return false;
}

// The sign is not counted and 0 has one digit; 20000 gives 5.
int decimal_digits(long value) {
    int d = 1;
    for (value = std::labs(value); value >= 10; value /= 10) ++d;
    return d;
}

std::string right_aligned(std::string text, std::size_t width) {
    // At most three blanks are added: "5.20 dB" becomes ten characters wide, while a text shorter
    // than that by four or more stays as it is.
    if (text.size() < width && width - text.size() <= 3) text.insert(0, width - text.size(), ' ');
    return text;
}

std::string printed(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

double channel_a_level(const LoadedType& loaded, int s, int code) {
    return raw_to_display_value(loaded, 0, static_cast<short>(code), loaded.setup.lin_log[s][0],
                                loaded.setup.channel_gain[s][0]);
}

// Inside or outside the band limits; plain without limits.
void limit_colours(const LoadedType& loaded, double level, int step, int s, graph::Rgb& fg,
                   graph::Rgb& bg) {
    // Only a pair of zeros means no limits; a high limit of 0 with a low one of -3 is judged like
    // any other. A level equal to a limit is inside.
    const double hi = loaded.setup.AVE_HIGH[step][s], lo = loaded.setup.AVE_LOW[step][s];
    if (hi == 0 && lo == 0) {
        fg = kBlack;
        bg = kWhite;
        return;
    }
    const bool outside = level > hi || level < lo;
    fg = outside ? kYellow : kWhite;
    bg = outside ? kMaroon : kDarkGreen;
}

int clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

}  // namespace

PanelView panel_view_from_graph() {
    const GraphViewState& gv = g_graph.view;
    return {panel_geometry_from_graph(), gv.panel_count, gv.single_panel, gv.selected_group};
}

// Ave-1 and Ave-2 are handled independently: each needs its own enable flag, enough room and at
// least one frequency.
void draw_ave_results(const LoadedType& loaded, RunPicture& pic, const PanelView& view, int s,
                      int k) {
    s = clamp(s, 0, SYSTEM_COUNT - 1);
    k = clamp(k, 0, CHAIN_STEPS - 1);
    Place place;
    if (loaded.setup.group_enabled[s][0] != 1 || !find_place(view, place)) return;
    const int cw = g_graph.char_width, d = decimal_digits(loaded.setup.START_FREQ[0]);
    for (int j = 0; j < 2; ++j) {
        // Slots 0 to 4 belong to the single sensitivity frequencies, 5 and 6 to the two averages.
        if (loaded.setup.sen_ok[k][s][5 + j] != 1) continue;
        // Distance of the text's start from the middle, in characters. The starts lie 12 apart for
        // texts of 10 characters, and 9 apart for 8 in the upper-left panel.
        const int m = place.upper_left ? (j == 0 ? 17 : 8) : (j == 0 ? 23 : 11);
        // Keeps the start frequency's digits and three more characters free at the left. With cw
        // 8, w 400 and d 2, Ave-1 has 200 - 184 = 16 left, not over 40, and is skipped; Ave-2 has
        // 112 and is drawn.
        if (place.w / 2 - m * cw <= (d + 3) * cw) continue;
        const double v = average_at_sen_frequencies(loaded, s, j, k);
        // No frequency in the average: nothing to show.
        if (std::isnan(v)) continue;
        const bool outside =
            v > loaded.setup.sen_upper[k][s][5 + j] || v < loaded.setup.sen_lower[k][s][5 + j];
        const std::string text = place.upper_left ? right_aligned(printed("%3.2f ", v), 8)
                                                  : right_aligned(printed("%3.2f dB", v), 10);
        pic.text(view.geo.ql + place.w / 2 - m * cw, place.y, text, outside ? kYellow : kWhite,
                 outside ? kMaroon : kDarkGreen, RunFont::Graph);
    }
}

void draw_band_average_result(const LoadedType& loaded, RunPicture& pic, const PanelView& view,
                              int s, int k) {
    s = clamp(s, 0, SYSTEM_COUNT - 1);
    k = clamp(k, 0, CHAIN_STEPS - 1);
    const TypeSetup& t = loaded.setup;
    if (!g_level_test_links.band_average_defined(loaded, s, k) || t.lin_log[s][0] != 0) return;
    const int c = compute_band_average_raw(loaded, s, k);
    const double level = channel_a_level(loaded, s, c);
    const double rounded = level > 0 ? level + 0.005 : level < 0 ? level - 0.005 : 0.0;
    std::string text = format_level_text(level);
    // A negative reference means that no groups are used, and the level is shown alone. Otherwise
    // the group is found from the raw code c, not from the converted level.
    if (t.FAVE_REF[k][s] >= 0) {
        const int group = classify_group(loaded, s, t.FAVE_REF[k][s], c, k);
        draw_value_with_limits(loaded, pic, view, s, text, std::string("Grp: ") + group_name(group),
                               rounded, false, k);
        return;
    }
    // format_level_text ends in "db", so the last two characters can be exchanged without
    // searching.
    text.replace(text.size() - 2, 2, "dB");
    draw_value_with_limits(loaded, pic, view, s, text, text, rounded, true, k);
}

// The level text and the number that picks its colours come separately, so the caller decides how
// the level is written. The group text has fixed colours and is not judged.
void draw_value_with_limits(const LoadedType& loaded, RunPicture& pic, const PanelView& view, int s,
                            const std::string& level_text, const std::string& group_text,
                            double level, bool no_group, int k) {
    s = clamp(s, 0, SYSTEM_COUNT - 1);
    k = clamp(k, 0, CHAIN_STEPS - 1);
    Place place;
    if (loaded.setup.group_enabled[s][0] != 1 || !find_place(view, place)) return;
    const int cw = g_graph.char_width, d = decimal_digits(loaded.setup.END_FREQ[0]);
    const int w = place.w, mid = view.geo.ql + w / 2;
    graph::Rgb fg, bg;
    limit_colours(loaded, level, k, s, fg, bg);
    std::string text = right_aligned(level_text, 10);
    // The upper-left panel is narrower, so the two letters of the unit are dropped.
    if (place.upper_left && text.size() >= 2) text.resize(text.size() - 2);
    const int len = static_cast<int>(text.size());
    // The text must end before the space kept for the end frequency's digits. With cw 8, w 400 and
    // d 5 a level of 10 characters needs 200 + 88 = 288, below 360, and is drawn.
    if (w - d * cw > w / 2 + (len + 1) * cw)
        pic.text(mid + cw, place.y, text, fg, bg, RunFont::Graph);
    if (no_group) return;
    std::string group = group_text;
    const int offset = place.upper_left ? 10 : 13;
    // Takes out the blank after the colon: "Grp: P1" becomes "Grp:P1".
    if (place.upper_left && group.size() > 4) group.erase(4, 1);
    const int g = static_cast<int>(group.size());
    if (w - d * cw > w / 2 + (g + offset) * cw)
        pic.text(mid + offset * cw, place.y, group, kBlack, kWhite, RunFont::Graph);
}

namespace {

void paint_on_panels(const LoadedType& loaded, graph::Canvas& dc, int zoomed_panel, int group,
                     void (*draw)(const LoadedType&, RunPicture&, const PanelView&, int, int),
                     int s, int k) {
    PanelView view = panel_view_from_graph();
    view.zoom = zoomed_panel;
    view.selected_group = group;
    // The draw functions compute positions from the view and the character width, so a default
    // grid is enough here.
    RunPicture pic{RunGrid{}};
    draw(loaded, pic, view, s, k);
    dc.select_graph_font();
    for (const RunCell& cell : pic.cells()) {
        // Each setter returns the former colour, which is put back after the cell so that the
        // canvas leaves the loop unchanged.
        const graph::Rgb text = dc.set_text_colour(cell.text_colour);
        const graph::Rgb back = dc.set_bk_colour(cell.back_colour);
        dc.text_out(cell.x, cell.y, cell.text);
        dc.set_bk_colour(back);
        dc.set_text_colour(text);
    }
    dc.restore_font();
}

}  // namespace

void paint_ave_results(const LoadedType& loaded, graph::Canvas& dc, int s, int zoomed_panel,
                       int group, int k) {
    paint_on_panels(loaded, dc, zoomed_panel, group, draw_ave_results, s, k);
}

void paint_band_average_result(const LoadedType& loaded, graph::Canvas& dc, int s, int zoomed_panel,
                               int group, int k) {
    paint_on_panels(loaded, dc, zoomed_panel, group, draw_band_average_result, s, k);
}

}  // namespace rundisplay
