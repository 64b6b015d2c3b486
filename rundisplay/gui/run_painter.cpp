#include "rundisplay/gui/run_painter.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph/gui/draw_canvas.h"
#include "settings/settings_state.h"

namespace rundisplay {

ui::Font run_font(RunFont font) {
    static constexpr int kLargeHeights[5] = {17, 19, 21, 22, 24};
    switch (font) {
        case RunFont::Large:
            return ui::Font{"Courier New",
                            kLargeHeights[std::clamp(g_settings.font_size_setting, 0, 4)], 400};
        case RunFont::Banner:
            return ui::Font{"Courier New", 22, 700};
        default:
            return graph::graph_font();
    }
}

namespace {

constexpr int kSmallestFont = 6;

bool overlap(int a0, int a1, int b0, int b1) {
    return a0 < b1 && b0 < a1;
}

bool contains(const ui::Rect& outer, const ui::Rect& inner) {
    return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
           inner.bottom <= outer.bottom;
}

// The cell at `x` and its letters in `font`.
PlacedCell measure(ui::DrawContext& dc, const RunCell& cell, const ui::Font& font, int x) {
    PlacedCell out;
    dc.select_font(font);
    const ui::Size whole = dc.text_extent(cell.text);
    out.font = font;
    out.drawn = {x, cell.y, x + whole.cx, cell.y + whole.cy};
    const size_t first = cell.text.find_first_not_of(' ');
    if (first == std::string::npos) {
        out.ink = {x, cell.y, x, cell.y};
        return out;
    }
    const std::string_view text(cell.text);
    const size_t end = cell.text.find_last_not_of(' ') + 1;
    out.ink = {x + dc.text_extent(text.substr(0, first)).cx, cell.y,
               x + dc.text_extent(text.substr(0, end)).cx, cell.y + whole.cy};
    return out;
}

bool has_ink(const PlacedCell& p) {
    return p.ink.right > p.ink.left;
}

// What of cell `q` (drawn before this one when `earlier`) must stay clear of
// this one: its letters, or, drawn later, all of it, blanks included.
const ui::Rect& kept_clear(const PlacedCell& q, bool earlier) {
    return earlier ? q.ink : q.drawn;
}

}  // namespace

std::vector<PlacedCell> place_run_picture(ui::DrawContext& dc, const RunPicture& picture) {
    const std::vector<RunCell>& cells = picture.cells();
    const int saved = dc.save_dc();
    std::vector<PlacedCell> designed(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        designed[i] = measure(dc, cells[i], run_font(cells[i].font), cells[i].x);
    // What a later cell covers whole does not show and keeps nothing apart.
    for (size_t i = 0; i < cells.size(); ++i)
        for (size_t j = i + 1; j < cells.size() && !designed[i].hidden; ++j)
            designed[i].hidden = contains(designed[j].drawn, designed[i].drawn);
    std::vector<PlacedCell> placed = designed;
    // From left to right, so that the room on a cell's left is what its
    // neighbours there finally take.
    std::vector<size_t> order(cells.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return cells[a].x < cells[b].x; });
    for (const size_t i : order) {
        const PlacedCell& p = designed[i];
        if (p.hidden || !has_ink(p)) continue;
        // Its row from the nearest cell on the left to the nearest on the
        // right, and the room down to the nearest cell below: a blank cell
        // drawn before it is only background.
        int left = 0, right = INT_MAX;
        bool right_earlier = false;
        for (size_t j = 0; j < cells.size(); ++j) {
            const PlacedCell& q = designed[j];
            if (j == i || q.hidden || (j < i && !has_ink(q)) ||
                !overlap(p.drawn.top, p.drawn.bottom, q.drawn.top, q.drawn.bottom))
                continue;
            if (q.drawn.left > p.drawn.left && q.drawn.left < right) {
                right = q.drawn.left;
                right_earlier = j < i;
            } else if (q.drawn.left < p.drawn.left) {
                left = std::max(left, kept_clear(placed[j], j < i).right);
            }
        }
        auto below = [&](const PlacedCell& c) {
            int bottom = INT_MAX;
            for (size_t j = 0; j < cells.size(); ++j) {
                const PlacedCell& q = designed[j];
                if (j != i && !q.hidden && (j > i || has_ink(q)) && q.drawn.top > c.drawn.top &&
                    overlap(c.drawn.left, c.drawn.right, q.drawn.left, q.drawn.right))
                    bottom = std::min(bottom, q.drawn.top);
            }
            return bottom;
        };
        // In its place the letters may run into the blanks of a later cell.
        auto fits_in_place = [&](const PlacedCell& c) {
            return (right_earlier ? c.drawn.right : c.ink.right) <= right &&
                   c.drawn.bottom <= below(c);
        };
        if (fits_in_place(p)) continue;
        // Smaller in its place down to seven eighths of its size, so that a
        // column of labels keeps its edge; else as large as it can be, in its
        // place or moved into free room on its left (blanks and all, so that
        // the labels of a column move alike).
        const int floor = std::max(kSmallestFont, p.font.height * 7 / 8);
        const int room_left = std::min(left, cells[i].x);
        auto moved = [&](const ui::Font& font) -> std::optional<PlacedCell> {
            if (right == INT_MAX) return std::nullopt;
            const int width = measure(dc, cells[i], font, cells[i].x).drawn.width();
            const int x = std::min(cells[i].x, right - width);
            if (x < room_left) return std::nullopt;
            PlacedCell c = measure(dc, cells[i], font, x);
            if (c.drawn.bottom > below(c)) return std::nullopt;
            return c;
        };
        ui::Font f = p.font;
        std::optional<PlacedCell> chosen;
        for (f.height = p.font.height; f.height >= floor && !chosen; --f.height)
            if (PlacedCell c = measure(dc, cells[i], f, cells[i].x); fits_in_place(c)) chosen = c;
        // Down to the floor it was already found not to fit in its place.
        for (f.height = p.font.height; f.height >= kSmallestFont && !chosen; --f.height) {
            if (f.height < floor)
                if (PlacedCell c = measure(dc, cells[i], f, cells[i].x); fits_in_place(c))
                    chosen = c;
            if (!chosen) chosen = moved(f);
        }
        f.height = kSmallestFont;
        placed[i] = chosen ? *chosen : measure(dc, cells[i], f, cells[i].x);
    }
    dc.restore_dc(saved);
    return placed;
}

void paint_run_picture(ui::DrawContext& dc, const RunPicture& picture) {
    const std::vector<PlacedCell> placed = place_run_picture(dc, picture);
    const int saved = dc.save_dc();
    dc.set_bk_mode(ui::BkMode::Opaque);
    for (size_t i = 0; i < placed.size(); ++i) {
        const RunCell& cell = picture.cells()[i];
        dc.select_font(placed[i].font);
        dc.set_text_color(ui::rgb(cell.text_colour.r, cell.text_colour.g, cell.text_colour.b));
        dc.set_bk_color(ui::rgb(cell.back_colour.r, cell.back_colour.g, cell.back_colour.b));
        dc.text_out({placed[i].drawn.left, cell.y}, cell.text);
    }
    dc.restore_dc(saved);
}

ui::Font stat_font() {
    return ui::Font{"Courier New", 200 + 25 * std::clamp(g_settings.font_size_setting, 0, 4), 400};
}
ui::Font stat_bold_font() {
    ui::Font f = stat_font();
    f.weight = 700;
    return f;
}

void paint_stat_table(ui::DrawContext& dc, const std::vector<StatCell>& cells) {
    const int saved = dc.save_dc();
    dc.select_font(stat_font());
    const ui::TextMetrics tm = dc.text_metrics();
    const int ru = -(tm.height + tm.external_leading), cu = tm.max_char_width;
    dc.set_bk_mode(ui::BkMode::Opaque);
    for (const StatCell& c : cells) {
        dc.set_text_color(ui::rgb(c.text_colour.r, c.text_colour.g, c.text_colour.b));
        dc.set_bk_color(ui::rgb(c.back_colour.r, c.back_colour.g, c.back_colour.b));
        dc.text_out({c.column * cu, c.row * ru}, c.text);
    }
    dc.restore_dc(saved);
}

}  // namespace rundisplay
