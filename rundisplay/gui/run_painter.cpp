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

// A cell's row from the nearest cell on its left to the nearest on its right.
struct Room {
    int left = 0, right = INT_MAX;
    bool right_earlier = false;  // the cell on the right is drawn before it
};

class Placer {
  public:
    Placer(ui::DrawContext& dc, const RunPicture& picture)
        : dc_(dc), cells_(picture.cells()), designed_(cells_.size()) {
        for (size_t i = 0; i < cells_.size(); ++i)
            designed_[i] = measure(dc_, cells_[i], run_font(cells_[i].font), cells_[i].x);
        // What a later cell covers whole does not show and keeps nothing apart.
        for (size_t i = 0; i < cells_.size(); ++i)
            for (size_t j = i + 1; j < cells_.size() && !designed_[i].hidden; ++j)
                designed_[i].hidden = contains(designed_[j].drawn, designed_[i].drawn);
        placed_ = designed_;
        columns_ = columns(picture.grid().ru());
    }

    std::vector<PlacedCell> place() {
        // From left to right, so that the room on a text's left is what its
        // neighbours there finally take.
        for (const std::vector<size_t>& column : columns_) place_column(column);
        return placed_;
    }

  private:
    // The texts with letters that stand one under another at one x in one
    // font, each one row below the one before: a table's labels, or its
    // values. Ordered by x.
    std::vector<std::vector<size_t>> columns(int row) const {
        std::vector<size_t> order;
        for (size_t i = 0; i < cells_.size(); ++i)
            if (!designed_[i].hidden && has_ink(designed_[i])) order.push_back(i);
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const RunCell &p = cells_[a], &q = cells_[b];
            if (p.x != q.x) return p.x < q.x;
            if (p.font != q.font) return p.font < q.font;
            return p.y < q.y;
        });
        std::vector<std::vector<size_t>> out;
        for (const size_t i : order) {
            const RunCell& c = cells_[i];
            if (!out.empty()) {
                const RunCell& last = cells_[out.back().back()];
                if (last.x == c.x && last.font == c.font && c.y - last.y <= row) {
                    out.back().push_back(i);
                    continue;
                }
            }
            out.push_back({i});
        }
        return out;
    }

    Room room(size_t i) const {
        const PlacedCell& p = designed_[i];
        Room r;
        // A blank cell drawn before it is only background.
        for (size_t j = 0; j < cells_.size(); ++j) {
            const PlacedCell& q = designed_[j];
            if (j == i || q.hidden || (j < i && !has_ink(q)) ||
                !overlap(p.drawn.top, p.drawn.bottom, q.drawn.top, q.drawn.bottom))
                continue;
            if (q.drawn.left > p.drawn.left && q.drawn.left < r.right) {
                r.right = q.drawn.left;
                r.right_earlier = j < i;
            } else if (q.drawn.left < p.drawn.left) {
                r.left = std::max(r.left, kept_clear(placed_[j], j < i).right);
            }
        }
        return r;
    }

    // The room down to the nearest cell below `c`, cell `i` placed so.
    int below(size_t i, const PlacedCell& c) const {
        int bottom = INT_MAX;
        for (size_t j = 0; j < cells_.size(); ++j) {
            const PlacedCell& q = designed_[j];
            if (j != i && !q.hidden && (j > i || has_ink(q)) && q.drawn.top > c.drawn.top &&
                overlap(c.drawn.left, c.drawn.right, q.drawn.left, q.drawn.right))
                bottom = std::min(bottom, q.drawn.top);
        }
        return bottom;
    }

    // In its place the letters may run into the blanks of a later cell.
    bool fits_in_place(size_t i, const Room& r, const PlacedCell& c) const {
        return (r.right_earlier ? c.drawn.right : c.ink.right) <= r.right &&
               c.drawn.bottom <= below(i, c);
    }

    // The whole column takes one size and one edge: the largest size with
    // which every text of it fits, in its place down to seven eighths of its
    // size, else as large as it can be, in its place or moved alike into free
    // room on the left (blanks and all, so that right-aligned values stay
    // aligned).
    void place_column(const std::vector<size_t>& column) {
        std::vector<Room> rooms;
        for (const size_t i : column) rooms.push_back(room(i));
        const int x = cells_[column.front()].x;
        auto at = [&](const ui::Font& f, int left) {
            std::vector<PlacedCell> out;
            for (const size_t i : column) out.push_back(measure(dc_, cells_[i], f, left));
            return out;
        };
        auto in_place = [&](const std::vector<PlacedCell>& cs) {
            for (size_t k = 0; k < column.size(); ++k)
                if (!fits_in_place(column[k], rooms[k], cs[k])) return false;
            return true;
        };
        auto take = [&](const std::vector<PlacedCell>& cs) {
            for (size_t k = 0; k < column.size(); ++k) placed_[column[k]] = cs[k];
        };
        auto moved = [&](const ui::Font& f) -> std::optional<std::vector<PlacedCell>> {
            std::vector<PlacedCell> cs = at(f, x);
            int left = x;
            for (size_t k = 0; k < column.size(); ++k)
                if (rooms[k].right != INT_MAX)
                    left = std::min(left, rooms[k].right - cs[k].drawn.width());
            // Where it keeps its place it does not fit at this size.
            if (left == x) return std::nullopt;
            cs = at(f, left);
            for (size_t k = 0; k < column.size(); ++k)
                if (left < std::min(rooms[k].left, x) ||
                    cs[k].drawn.bottom > below(column[k], cs[k]))
                    return std::nullopt;
            return cs;
        };
        const ui::Font designed = designed_[column.front()].font;
        if (in_place(at(designed, x))) return;
        const int floor = std::max(kSmallestFont, designed.height * 7 / 8);
        ui::Font f = designed;
        for (f.height = designed.height - 1; f.height >= floor; --f.height)
            if (std::vector<PlacedCell> cs = at(f, x); in_place(cs)) return take(cs);
        // Down to the floor it was already found not to fit in its place.
        for (f.height = designed.height; f.height >= kSmallestFont; --f.height) {
            if (f.height < floor)
                if (std::vector<PlacedCell> cs = at(f, x); in_place(cs)) return take(cs);
            if (std::optional<std::vector<PlacedCell>> cs = moved(f)) return take(*cs);
        }
        f.height = kSmallestFont;
        take(at(f, x));
    }

    ui::DrawContext& dc_;
    const std::vector<RunCell>& cells_;
    std::vector<PlacedCell> designed_, placed_;
    std::vector<std::vector<size_t>> columns_;
};

}  // namespace

std::vector<PlacedCell> place_run_picture(ui::DrawContext& dc, const RunPicture& picture) {
    const int saved = dc.save_dc();
    std::vector<PlacedCell> placed = Placer(dc, picture).place();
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
