/*
 * Turns the group and curve code selected in the graph view into a limit family, then shows,
 * converts, rescales or adds tolerances to that family alone. The selection is shared state read
 * afresh by most functions here, so it must be set before they are called. A view has to take its
 * saved display before show_selected_family overwrites the flags, and put it back on closing.
 * Tolerance work finds its block of 500 points with tolerance_block; the loaded pair itself sits
 * in the curve buffers, while ToleranceState keeps its name and the command enables.
 */
#include "modes/limit_submodes.h"

#include <algorithm>
#include <vector>

#include "app/boxes.h"
#include "curves/curves_state.h"
#include "curves/edit.h"
#include "typedb/curve_buffers.h"
#include "typedb/curve_table.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

auto& gv = g_graph.view;

bool between(int c, int lo, int hi) {
    return c >= lo && c <= hi;
}

// Capped at 500 because each limit block holds that many points; a larger count would run into the
// next family's block.
int point_count(const TypeSetup& t) {
    return std::clamp<int>(t.POINT[0], 0, 500);
}

std::int16_t clamp_code(int v) {
    return static_cast<std::int16_t>(std::clamp(v, 0, 4095));
}

// V7CURVE indexes of the tolerance pair.
constexpr int kUpperTolerance = 2, kLowerTolerance = 3;

}  // namespace

void SavedSubmodeDisplay::take() {
    flags = g_graph.display_select;
    c2_view = gv.channel_c_view;
    curve = gv.selected_curve;
    std::copy(std::begin(g_curves.full_scale), std::end(g_curves.full_scale), full_scale);
}

// Without with_scale the selected curve stays as it is too, not just the full-scale flags.
void SavedSubmodeDisplay::put_back(bool with_scale) const {
    g_graph.display_select = flags;
    gv.channel_c_view = c2_view;
    if (!with_scale) return;
    gv.selected_curve = curve;
    std::copy(std::begin(full_scale), std::end(full_scale), g_curves.full_scale);
}

// A flag of 1 hides a family and 0 shows it, so everything is hidden first and the matching family
// is then cleared to 0. A selection that matches no family leaves all of them hidden.
void show_selected_family(LimitSubmode mode) {
    DisplaySelect& d = g_graph.display_select;
    d = DisplaySelect{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    gv.channel_c_view = mode == LimitSubmode::Tolerance ? 1 : 0;
    if (mode != LimitSubmode::ScaleWindow)
        std::fill(std::begin(g_curves.full_scale), std::end(g_curves.full_scale), 1);
    const int g = gv.selected_group, c = gv.selected_curve;
    const bool channel = between(c, 1, 3), phase = between(c, 43, 45), thd = between(c, 51, 53),
               bl = between(c, 61, 63), r23 = between(c, 73, 75), c2 = between(c, 35, 37),
               noise = between(c, 59, 60);
    // Overrides the channel C view set above, so this has to run after that assignment.
    const auto show_c2 = [&] {
        if (!c2) return;
        d.c2 = 0;
        gv.channel_c_view = 2;
    };
    // These cases accept the same group and curve pairs as scale_families, so the family shown is
    // the one the scale commands change. Keep the two in step. Noise counts here but phase and Bl
    // do not.
    if (mode == LimitSubmode::ScaleWindow) {
        switch (g) {
            case 0:
                if (channel) d.ch_a = 0;
                if (noise) d.noise = 0;
                break;
            case 1:
            case 3:
                if (channel) (g == 1 ? d.ch_b : d.ch_d) = 0;
                if (thd) d.thd = 0;
                if (noise) d.noise = 0;
                if (r23) d.r23 = 0;
                break;
            case 2:
                if (channel) d.ch_c = 0;
                break;
            case 4:
                show_c2();
                break;
            default:
                break;
        }
        return;
    }
    switch (g) {
        case 0:
            if (channel) d.ch_a = 0;
            if (phase) d.phase = 0;
            if (bl) d.bl = 0;
            break;
        case 1:
        case 3:
            if (channel) (g == 1 ? d.ch_b : d.ch_d) = 0;
            if (phase) d.phase = 0;
            if (thd) d.thd = 0;
            if (bl) d.bl = 0;
            if (r23) d.r23 = 0;
            break;
        case 2:
        case 4:
            // The C2 curves also when they are selected in their own group.
            if (channel && g == 2) d.ch_c = 0;
            if (bl && g == 2) d.bl = 0;
            show_c2();
            break;
        default:
            break;
    }
}

// --- Convert

bool convert_family(int group, int curve, ConvertCodes& codes) {
    if (between(curve, 35, 37)) {
        codes = {37, 35, 36};
        return true;
    }
    // Channel data goes by code 6, outside the 1 to 3 matched here; the other families use the
    // last code of their own range.
    if (between(curve, 1, 3) && group >= 0 && group <= 3) {
        codes = {6, 1, 2};
        return true;
    }
    static constexpr ConvertCodes kFamilies[] = {
        {45, 43, 44}, {53, 51, 52}, {63, 61, 62}, {75, 73, 74}};
    // The range test relies on upper being the lowest and data the highest code of each row: curve
    // 52 lies in 51 to 53 and gives data 53, upper 51, lower 52.
    for (const ConvertCodes& f : kFamilies)
        if (between(curve, f.upper, f.data)) {
            codes = f;
            return true;
        }
    return false;
}

// Looks the command up in a table whose member pointer picks the code handed to the copy routine:
// data to upper with curve 52 selected passes 51. The draw mode depends on the command alone and
// is returned even when no family matched and nothing was converted; an unknown id gives 0.
int run_conversion(LoadedType& loaded, int id) {
    const int g = gv.selected_group;
    ConvertCodes codes{};
    const bool family = convert_family(g, gv.selected_curve, codes);
    struct Conversion {
        int id;
        void (*convert)(LoadedType&, int code, int ch);
        int ConvertCodes::*code;
        int draw_mode;
    };
    static constexpr Conversion kConversions[] = {
        {ID_CONVERT_UPPER_TO_DATA, copy_upper_to_data, &ConvertCodes::data, 0},
        {ID_CONVERT_LOWER_TO_DATA, copy_lower_to_data, &ConvertCodes::data, 0},
        {ID_CONVERT_DATA_TO_UPPER, copy_data_to_upper, &ConvertCodes::upper, 1},
        {ID_CONVERT_DATA_TO_LOWER, copy_data_to_lower, &ConvertCodes::lower, 1},
        {ID_CONVERT_DATA_MINUS_UPPER, subtract_upper_from_data, &ConvertCodes::data, 0},
        {ID_CONVERT_LOWER_MINUS_DATA, subtract_data_from_lower, &ConvertCodes::data, 0},
    };
    for (const Conversion& c : kConversions) {
        if (c.id != id) continue;
        if (family) c.convert(loaded, codes.*c.code, g);
        return c.draw_mode;
    }
    return 0;
}

// --- Scale Window

namespace {

struct ScaleFamily {
    int group;
    int range_step;
    int window_step;
    bool c2_moves_range;  // the window commands also move the range by 1
};

// The curve ranges tested do not overlap, so the list holds one family or none. The group stored
// is the index into the display arrays, which for THD (6), noise (7) and R-23 (10) differs from
// the selected group.
std::vector<ScaleFamily> scale_families(const TypeSetup& t) {
    const int g = gv.selected_group, c = gv.selected_curve;
    const bool a_percent_source = t.lin_log[0][0] == 0 && t.group_enabled[0][0] == 1;
    const auto& mux = t.channel_options.MUX[0];
    std::vector<ScaleFamily> f;
    if (between(c, 1, 3) && g >= 0 && g <= 3) {
        int s = 1;
        // Channel B moves in steps of 2 only when its display mode is 2, it shares channel A's MUX
        // setting, and A is enabled with lin_log 0. Channel D follows the same rule below.
        if (g == 1 && t.F2_DISP[0] == 2 && mux[0] == mux[1] && a_percent_source) s = 2;
        if (g == 3 && t.F4_DISP[0] == 2 && mux[0] == mux[3] && a_percent_source) s = 2;
        f.push_back({g, s, s, false});
    }
    if (g == 4 && between(c, 35, 37)) {
        // With the gain on and a filter set, the range commands move by 2, while the window
        // commands move window and range by 1 together.
        const bool gained = t.F3_GAIN[0][0] == 1 && t.filter_type[0][2] != 0;
        f.push_back({4, gained ? 2 : 1, 1, gained});
    }
    if ((g == 1 || g == 3) && between(c, 51, 53)) {
        const int s = t.T_GAIN[0][0] == 1 ? 2 : 1;
        f.push_back({6, s, s, false});
    }
    if ((g == 0 || g == 1 || g == 3) && between(c, 59, 60)) f.push_back({7, 1, 1, false});
    if ((g == 1 || g == 3) && between(c, 73, 75)) f.push_back({10, 2, 2, false});
    return f;
}

}  // namespace

// Works on int copies and stores both values at the end, with the window never above the range.
bool scale_window_command(LoadedType& loaded, ScaleCommand command) {
    TypeSetup& t = loaded.setup;
    const std::vector<ScaleFamily> families = scale_families(t);
    for (const ScaleFamily& f : families) {
        std::int16_t& range = t.display_range[0][f.group];
        std::int16_t& window = t.display_offset[0][f.group];
        int r = range, w = window;
        const int top = f.group == GROUP_C ? 4 : 7;
        switch (command) {
            case ScaleCommand::RangeUp:
                r += f.range_step;
                // Past the top the range wraps to 0 and pulls the window down with it: range 6
                // with step 2 gives 8, above 7, so both become 0.
                if (r > top) r = 0;
                if (w > r) w = r;
                break;
            case ScaleCommand::RangeDown:
                r -= f.range_step;
                if (r < 0) r = top;
                if (w > r) w = r;
                break;
            case ScaleCommand::WindowUp:
                w += f.window_step;
                // The range moves with the window but never leaves its scale.
                if (f.c2_moves_range) r = std::min(r + 1, top);
                // Compared with the range after it has moved: window 3 in range 3 wraps to 0, but
                // where the range moves along to 4 the window stays at 4.
                if (w > r) w = 0;
                break;
            case ScaleCommand::WindowDown:
                w -= f.window_step;
                if (f.c2_moves_range) r = std::max(r - 1, 0);
                if (w < 0) w = r;
                break;
        }
        range = static_cast<std::int16_t>(r);
        // Catches a stored window that was already above its range: window 5 in range 3 steps down
        // to 4 and is stored as 3.
        window = static_cast<std::int16_t>(std::min(w, r));
    }
    return !families.empty();
}

// --- Tolerance

int tolerance_block(int group, int curve) {
    // The four channel blocks come first, 500 points each, so group 3 starts at 1500.
    // save_tolerance relies on this when it divides a block below 2000 by 500.
    if (between(curve, 1, 3)) return group >= 0 && group <= 3 ? group * 500 : -1;
    if (between(curve, 35, 37)) return LIMIT_C2;
    if (between(curve, 43, 45)) return LIMIT_PHASE;
    if (between(curve, 51, 53)) return LIMIT_THD;
    if (between(curve, 61, 63)) return LIMIT_BL;
    if (between(curve, 73, 75)) return LIMIT_R23;
    return -1;
}

// Each call adds to the current limits, so calling twice applies the tolerance twice. The pair is
// indexed from 0 whatever the block.
void add_tolerance(LoadedType& loaded, int block) {
    if (block < 0 || !loaded.curves.upper_limit_x || !loaded.curves.lower_limit_x ||
        !loaded.curves.upper_tol || !loaded.curves.lower_tol)
        return;
    for (int i = 0; i < point_count(loaded.setup); ++i) {
        // A tolerance of 2047 means no change: limit 3000 with 2100 gives 3053, while 4000 with
        // 2500 gives 4453 and is held at 4095.
        loaded.curves.upper_limit_x[block + i] =
            clamp_code(loaded.curves.upper_limit_x[block + i] + loaded.curves.upper_tol[i] - 2047);
        loaded.curves.lower_limit_x[block + i] =
            clamp_code(loaded.curves.lower_limit_x[block + i] + loaded.curves.lower_tol[i] - 2047);
    }
}

bool load_tolerance(LoadedType& loaded, ToleranceState& s, const std::string& name) {
    if (name.empty() || !loaded.curves.upper_tol || !loaded.curves.lower_tol) return false;
    // Copied before reading, since the upper curve may already be replaced when the lower one
    // turns out to be missing.
    const std::vector<std::int16_t> upper(loaded.curves.upper_tol, loaded.curves.upper_tol + 500),
        lower(loaded.curves.lower_tol, loaded.curves.lower_tol + 500);
    if (read_curve_record(name.c_str(), 0, kUpperTolerance, 0) != 0 ||
        read_curve_record(name.c_str(), 0, kLowerTolerance, 0) != 0) {
        // A pair with a missing curve leaves the loaded pair as it was.
        std::copy(upper.begin(), upper.end(), loaded.curves.upper_tol);
        std::copy(lower.begin(), lower.end(), loaded.curves.lower_tol);
        return false;
    }
    s.tol_name = name;
    s.add_on = s.delete_on = 1;
    // The second and third limit can take the pair only with channel A's group selected and the
    // extra limits in use.
    s.add2_on = s.add3_on = loaded.extra_limits_on[0][0] == 1 && gv.selected_group == 0 ? 1 : 0;
    return true;
}

void save_tolerance(LoadedType& loaded, const std::string& name) {
    if (name.empty()) return;
    const int g = gv.selected_group;
    const int block = tolerance_block(g, gv.selected_curve);
    if (block < 0) return;
    // The pair is written from a channel block: another family's limits pass
    // through channel A's for the write.
    const int channel = block < 2000 ? block / 500 : 0;
    const bool through_a = block >= 2000;
    // Swapping twice restores both blocks, so the same lambda serves before and after the write.
    // The second swap must come before any return, or the two families would stay exchanged in
    // memory.
    auto swap_in = [&] {
        std::swap_ranges(loaded.curves.upper_limit_x + block,
                         loaded.curves.upper_limit_x + block + 500, loaded.curves.upper_limit_x);
        std::swap_ranges(loaded.curves.lower_limit_x + block,
                         loaded.curves.lower_limit_x + block + 500, loaded.curves.lower_limit_x);
    };
    if (through_a) swap_in();
    const std::int16_t upper = data_base_curve(name.c_str(), channel, kUpperTolerance, 1);
    // A failed upper write skips the lower one; the 0 is just a filler, as the error path below
    // returns before it matters.
    const std::int16_t lower =
        upper == 1 ? 0 : data_base_curve(name.c_str(), channel, kLowerTolerance, 1);
    if (through_a) swap_in();
    if (upper == 1) {
        show_fatal_error("-gfx3 1, ERROR in write V7CURVE.DBF file !!!");
        return;
    }
    // The flush runs only if the lower curve was written and the table is open.
    if (lower == 1 ||
        (g_typedb.tables.curve.table && dbase::failed(g_typedb.tables.curve.table->flush())))
        show_fatal_error("-gfx3 2, ERROR in write V7CURVE.DBF file !!!");
}

bool delete_tolerance(ToleranceState& s, ui::Window* owner) {
    // An answer of 0 is the yes; anything else leaves the pair and the state untouched.
    if (ask_yes_no_parent("\n\nDo you want to delete TYPE " + shown_type_name(s.tol_name),
                          "Delete Tolerance Type", owner) != 0)
        return false;
    delete_curve_record(s.tol_name.c_str(), kUpperTolerance);
    delete_curve_record(s.tol_name.c_str(), kLowerTolerance);
    s.add_on = s.delete_on = 0;
    // The pair in memory is gone from the library: no band adds it either.
    s.add2_on = s.add3_on = 0;
    // Cleared last, because both deletions above need the name.
    s.tol_name.clear();
    return true;
}
