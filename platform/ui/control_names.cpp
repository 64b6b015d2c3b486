/*
 * Finds the texts that name a control purely from rectangles and template order. control_names
 * first settles the control's own group box, then passes once over the showing static texts and
 * keeps the best one to the left and the best one above, with nearer() choosing between two
 * candidates.
 */
#include "platform/ui/control_names.h"

namespace ui {

namespace {

int innermost_group(const std::vector<PlacedControl>& controls, size_t n) {
    int best = -1;
    long best_area = 0;
    for (size_t i = 0; i < controls.size(); ++i) {
        const PlacedControl& g = controls[i];
        if (i == n || g.kind != ControlKind::GroupBox || !g.rect.contains(controls[n].rect))
            continue;
        const long area = static_cast<long>(g.rect.width()) * g.rect.height();
        // The smallest box around the control is the innermost; of two equal ones the earlier
        // stays.
        if (best < 0 || area < best_area) {
            best = static_cast<int>(i);
            best_area = area;
        }
    }
    return best;
}

// The nearer of texts `a` and `b` by `edge` (larger is nearer), a fixed
// text before a filled one.
template <typename Edge>
bool nearer(const std::vector<PlacedControl>& controls, size_t a, int b, Edge edge) {
    if (b < 0) return true;
    const bool fixed_a = controls[a].id == -1, fixed_b = controls[b].id == -1;
    // A fixed text wins even when a filled one lies closer.
    if (fixed_a != fixed_b) return fixed_a;
    return edge(controls[a].rect) > edge(controls[b].rect);
}

}  // namespace

ControlNames control_names(const std::vector<PlacedControl>& controls, size_t n) {
    ControlNames names;
    if (n >= controls.size()) return names;
    auto text_at = [&](size_t i) {
        return i != n && controls[i].kind == ControlKind::Static && controls[i].shows;
    };
    if (n > 0 && text_at(n - 1)) names.label = static_cast<int>(n - 1);
    names.group = innermost_group(controls, n);
    const QRect c = controls[n].rect;
    const auto right = [](const QRect& r) { return r.left() + r.width(); };
    const auto bottom = [](const QRect& r) { return r.top() + r.height(); };
    for (size_t i = 0; i < controls.size(); ++i) {
        if (!text_at(i)) continue;
        const QRect s = controls[i].rect;
        // Sharing one pixel row is enough: a text over rows 10 to 21 goes with a control starting
        // at row 20, provided it ends at or before the control's left edge.
        const bool left = s.top() < bottom(c) && c.top() < bottom(s) && right(s) <= c.left();
        const bool above = s.left() < right(c) && c.left() < right(s) && bottom(s) <= c.top();
        if ((!left && !above) || innermost_group(controls, i) != names.group) continue;
        if (left && nearer(controls, i, names.row, right)) names.row = static_cast<int>(i);
        if (above && nearer(controls, i, names.column, bottom)) names.column = static_cast<int>(i);
    }
    return names;
}

}  // namespace ui
