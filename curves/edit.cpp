/*
 * Edits one curve in place on the loaded type. A curve code and channel are resolved to a block of
 * 16-bit codes, the code is checked against the set the operation accepts, and each new value is
 * clamped before it is stored. Where the plotter needs it, the scaled copy in gfx_old_x is made
 * before the first write, while the curve still holds its old values. Cursor-driven edits also
 * share g_curves.point_edit, which carries the move step, the marks of points already moved and
 * the last point moved from.
 */
#include "curves/edit.h"

#include <algorithm>

#include "curves/curve_codes.h"
#include "curves/curve_math.h"
#include "curves/curves_state.h"
#include "curves/display.h"
#include "typedb/typedb_state.h"

namespace {

// The edits of the Setup mode windows address the first system.
constexpr int kEditSystem = 0;

int edit_point_count(const LoadedType& loaded) {
    return system_point_count(loaded, kEditSystem);
}

// Gate for the shifts, wider than the limit codes because it also lets measured and reference
// curves through. A code outside the list, such as 6 or 71, makes the shift a no-op.
bool is_shift_code(int code) {
    switch (code) {
        case 1:
        case 2:
        case 3:
        case 5:
        case 12:
        case 19:
        case 20:
        case 21:
        case 22:
        case 23:
        case 34:
        case 35:
        case 36:
        case 37:
        case 43:
        case 44:
        case 45:
        case 51:
        case 52:
        case 53:
        case 59:
        case 60:
        case 61:
        case 62:
        case 63:
        case 73:
        case 74:
        case 75:
            return true;
        default:
            return false;
    }
}

// The measured and reference curves are not drawn from gfx_old_x.
bool shift_keeps_scaled_copy(int code) {
    return code != 3 && code != 5 && code != 12 && code != 19 && code != 34;
}

// The limit curve of an accepted limit code, its scaled copy made.
std::int16_t* edited_limit(LoadedType& loaded, int code, int ch) {
    // The code is checked before the lookup, so callers need only test for null to cover both a
    // wrong code and a curve that does not exist.
    if (!is_limit_code(code)) return nullptr;
    std::int16_t* curve = curve_of_code(loaded.curves, code, ch, kEditSystem);
    // Must run before the caller writes: the copy has to show the curve as it is on screen, or the
    // plotter would erase the wrong line.
    if (curve != nullptr) scale_curve_to_buffer(loaded, code, ch);
    return curve;
}

bool inside(int point, int n) {
    return point >= 0 && point < n;
}

// Adds delta to points first..last of the curve, within the system's points.
void shift_range(LoadedType& loaded, int system, int code, int ch, long long delta, int first,
                 int last) {
    if (!is_shift_code(code)) return;
    std::int16_t* curve = curve_of_code(loaded.curves, code, ch, system);
    if (curve == nullptr) return;
    if (shift_keeps_scaled_copy(code)) scale_curve_to_buffer(loaded, code, ch);
    // Trimming here lets callers pass loose ranges: a mark of -1 becomes point 0, and MAX_POINTS -
    // 1 becomes the system's last point. An empty range writes nothing.
    first = std::max(first, 0);
    last = std::min(last, system_point_count(loaded, system) - 1);
    // Clamping loses shape at the ends of the scale, so a shift cannot always be undone by its
    // opposite: 4000 raised by 200 is stored as 4095, and lowering it by 200 gives 3895.
    for (int i = first; i <= last; ++i) curve[i] = clamp_code(curve[i] + delta);
}

void move_marked_part(LoadedType& loaded, int code, int ch, long long delta, int mark1, int mark2) {
    // Equal marks enclose no part, so not even the single point under them moves. Otherwise the
    // marks may come in either order.
    if (mark1 == mark2) return;
    shift_range(loaded, kEditSystem, code, ch, delta, std::min(mark1, mark2),
                std::max(mark1, mark2));
}

// Applies the move step to a point once. The mark is set with the write, so a cursor that passes
// the same point again leaves it alone; the marks are not cleared here.
void add_move_step(std::int16_t* curve, int q) {
    PointEditState& gv = g_curves.point_edit;
    if (gv.point_marks[q] != 0) return;
    curve[q] = clamp_code(curve[q] + gv.move_step);
    gv.point_marks[q] = 1;
}

// A family of the convert window: its measured curve and its two limits.
struct Family {
    int data, upper, lower;
};
constexpr Family kFamilies[] = {{6, 1, 2},    {37, 35, 36}, {45, 43, 44},
                                {53, 51, 52}, {63, 61, 62}, {75, 73, 74}};

enum class Role { Data, Upper, Lower };

// Finds the family in which `code` plays the given role. The role matters: code 1 is found as
// Upper but gives null as Data, so a conversion called with the wrong kind of curve changes
// nothing.
const Family* family_of(int code, Role role) {
    for (const Family& f : kFamilies) {
        const int c = role == Role::Data ? f.data : role == Role::Upper ? f.upper : f.lower;
        if (c == code) return &f;
    }
    return nullptr;
}

// Writes op(data, upper, lower) into the family's curve that `code` names in
// the given role.
template <class Op>
void convert_family(LoadedType& loaded, int code, int ch, Role role, Op op) {
    const Family* f = family_of(code, role);
    if (f == nullptr) return;
    std::int16_t* data = curve_of_code(loaded.curves, f->data, ch, kEditSystem);
    std::int16_t* upper = curve_of_code(loaded.curves, f->upper, ch, kEditSystem);
    std::int16_t* lower = curve_of_code(loaded.curves, f->lower, ch, kEditSystem);
    // All three curves must exist, even for an op that uses just one of them.
    if (data == nullptr || upper == nullptr || lower == nullptr) return;
    scale_curve_to_buffer(loaded, code, ch);
    std::int16_t* out = role == Role::Data ? data : role == Role::Upper ? upper : lower;
    const int n = edit_point_count(loaded);
    // `out` is one of the three inputs. This works in place because op sees the three old values
    // of point i before that point is written, and no point depends on another.
    for (int i = 0; i < n; ++i) out[i] = clamp_code(op(data[i], upper[i], lower[i]));
}

}  // namespace

void shift_curve_down(LoadedType& loaded, int code, int ch, int steps) {
    // Widened before the negation, since the lowest int has no positive counterpart.
    shift_system_curve(loaded, kEditSystem, code, ch, -static_cast<long long>(steps));
}

void shift_curve_up(LoadedType& loaded, int code, int ch, int steps) {
    shift_system_curve(loaded, kEditSystem, code, ch, steps);
}

void shift_system_curve(LoadedType& loaded, int system, int code, int ch, long long delta) {
    shift_range(loaded, system, code, ch, delta, 0, MAX_POINTS - 1);
}

void move_marked_part_down(LoadedType& loaded, int code, int ch, int steps, int mark1, int mark2) {
    move_marked_part(loaded, code, ch, -static_cast<long long>(steps), mark1, mark2);
}

void move_marked_part_up(LoadedType& loaded, int code, int ch, int steps, int mark1, int mark2) {
    move_marked_part(loaded, code, ch, steps, mark1, mark2);
}

void edit_points_up(LoadedType& loaded, int code, int ch, int point, int steps) {
    std::int16_t* curve = edited_limit(loaded, code, ch);
    if (curve == nullptr || !inside(point, edit_point_count(loaded))) return;
    curve[point] = clamp_code(static_cast<long long>(curve[point]) + steps);
}

void edit_points_down(LoadedType& loaded, int code, int ch, int point, int steps) {
    std::int16_t* curve = edited_limit(loaded, code, ch);
    if (curve == nullptr || !inside(point, edit_point_count(loaded))) return;
    curve[point] = clamp_code(static_cast<long long>(curve[point]) - steps);
}

int edit_points_right(LoadedType& loaded, int code, int ch, int point, int count) {
    // Recorded before any check, so it changes even when the code is refused or the copy would run
    // off the curve.
    g_curves.point_edit.moved_point = static_cast<std::int16_t>(point);
    std::int16_t* curve = edited_limit(loaded, code, ch);
    const int n = edit_point_count(loaded);
    const int r = point + count;
    // Wraps instead of copying a shortened run: with 100 points, point 95 and count 5 give r =
    // 100, so nothing is copied and the cursor goes to point 0.
    if (r >= n) return 0;
    if (curve != nullptr && inside(point, n))
        for (int q = point + 1; q <= r; ++q) curve[q] = curve[point];
    return r;
}

int edit_points_left(LoadedType& loaded, int code, int ch, int point, int count) {
    g_curves.point_edit.moved_point = static_cast<std::int16_t>(point);
    std::int16_t* curve = edited_limit(loaded, code, ch);
    const int n = edit_point_count(loaded);
    const int r = point - count;
    // The mirror case: point 3 with count 5 gives -2, so the cursor goes to the last point and the
    // curve stays as it was.
    if (r < 0) return n - 1;
    if (curve != nullptr && inside(point, n))
        for (int q = r; q < point; ++q) curve[q] = curve[point];
    return r;
}

void move_part_right(LoadedType& loaded, int code, int ch, int point, int count) {
    g_curves.point_edit.moved_point = static_cast<std::int16_t>(point);
    std::int16_t* curve = edited_limit(loaded, code, ch);
    if (curve == nullptr) return;
    const int n = edit_point_count(loaded);
    const int top = std::min(point + count, n - 1);
    // From point 10 with count 3 this moves 13, 12 and 11, leaving the start point out. At the end
    // of the curve the run keeps its length and reaches back: with 100 points, point 97 and count
    // 5 cover 99 down to 95, where the marks keep points already moved from moving twice.
    for (int q = top; q > top - count && q >= 0; --q) add_move_step(curve, q);
}

void move_part_left(LoadedType& loaded, int code, int ch, int point, int count) {
    g_curves.point_edit.moved_point = static_cast<std::int16_t>(point);
    std::int16_t* curve = edited_limit(loaded, code, ch);
    if (curve == nullptr) return;
    const int n = edit_point_count(loaded);
    const int bottom = std::max(point - count, 0);
    // From point 10 with count 3 this moves 7, 8 and 9. Near the start the run begins at point 0
    // and still covers `count` points.
    for (int q = bottom; q < bottom + count && q < n; ++q) add_move_step(curve, q);
}

std::int16_t get_limit_point(const LoadedType& loaded, int ch, int code, int point) {
    // -1 lies outside the 0..4095 range of stored codes, so callers can tell it from a real value.
    // A point outside the curve gives it too.
    if (!is_limit_code(code)) return -1;
    const std::int16_t* curve = curve_of_code(loaded.curves, code, ch, kEditSystem);
    if (curve == nullptr || !inside(point, edit_point_count(loaded))) return -1;
    return curve[point];
}

void set_limit_point(LoadedType& loaded, int ch, int code, int point, int value) {
    if (!is_limit_code(code)) return;
    std::int16_t* curve = curve_of_code(loaded.curves, code, ch, kEditSystem);
    if (curve == nullptr || !inside(point, edit_point_count(loaded))) return;
    // No scaled copy is made on this path, unlike the point edits above, so gfx_old_x keeps what
    // it held.
    curve[point] = clamp_code(value);
}

void center_limit_curve(LoadedType& loaded, int ch, int kind) {
    // `kind` doubles as the curve code below: 1 is the channel's upper limit and 2 its lower.
    if (kind != 1 && kind != 2) return;
    std::int16_t* curve = edited_limit(loaded, kind, ch);
    if (curve == nullptr) return;
    std::fill_n(curve, edit_point_count(loaded), std::int16_t{2047});
}

void interpolate_limit_line(LoadedType& loaded, int ch, int code, int point, int start_point,
                            int start_value) {
    const int p = point, q = start_point, v = start_value;
    // A negative start value or a line of no length changes nothing; the second test also keeps
    // `count` from being zero in the division below.
    if (v < 0 || p == q) return;
    if (!is_limit_code(code) && code != 71) return;
    std::int16_t* curve = curve_of_code(loaded.curves, code, ch, kEditSystem);
    const int n = edit_point_count(loaded);
    if (curve == nullptr || !inside(p, n) || !inside(q, n)) return;
    const int lo = std::min(p, q), hi = std::max(p, q), count = hi - lo;
    // Holds for a start point left of the cursor: the line leaves from the remembered value and
    // ends at the cursor's present value.
    double from = v, to = curve[hi];
    if (p < q) {
        // The start point goes back to its value at the first press.
        curve[hi] = clamp_code(v);
        from = curve[lo];
        to = v;
    }
    // The point at `hi` is not written, as it already holds its end value. With start 10, value
    // 1000, and the cursor at 14 holding 1400, points 10 to 13 become 1000, 1100, 1200 and 1300.
    for (int j = 0; j < count; ++j)
        curve[lo + j] = clamp_code_trunc(from + (to - from) / count * j);
}

void copy_upper_to_data(LoadedType& loaded, int code, int ch) {
    convert_family(loaded, code, ch, Role::Data, [](int, int u, int) { return u; });
}

void copy_lower_to_data(LoadedType& loaded, int code, int ch) {
    convert_family(loaded, code, ch, Role::Data, [](int, int, int l) { return l; });
}

void copy_data_to_upper(LoadedType& loaded, int code, int ch) {
    convert_family(loaded, code, ch, Role::Upper, [](int d, int, int) { return d; });
}

void copy_data_to_lower(LoadedType& loaded, int code, int ch) {
    convert_family(loaded, code, ch, Role::Lower, [](int d, int, int) { return d; });
}

void subtract_upper_from_data(LoadedType& loaded, int code, int ch) {
    // Shows the distance from the limit around mid-scale: data 2100 against an upper limit of 2000
    // gives 2147, so values above 2047 exceed the limit.
    convert_family(loaded, code, ch, Role::Data, [](int d, int u, int) { return d - u + 2047; });
}

void subtract_data_from_lower(LoadedType& loaded, int code, int ch) {
    // Operands are swapped against the upper case so that a violation again lies above 2047: data
    // 1900 under a lower limit of 2000 gives 2147.
    convert_family(loaded, code, ch, Role::Data, [](int d, int, int l) { return l - d + 2047; });
}
