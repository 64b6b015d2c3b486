/*
 * Edits one limit curve as a list of test points and moves it between the dialog, a text file and
 * the loaded curves. open comes first, as it sets the code, group and target that decide units,
 * file name and curve block. The state is three arrays indexed by test point: point_index marks
 * the listed ones, point_value holds the 12-bit raw value and point_slope the slope mark. enter,
 * load and read_file fill them, refresh rebuilds the shown rows from them, and replace writes them
 * into the curve. to_value and to_raw convert between raw values and the shown unit.
 */
#include "setupeditor/curve_list.h"
#include "app/dialog_resource.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/chosen_work.h"
#include "curves/curve_codes.h"
#include "curves/frequencies.h"
#include "curves/units.h"
#include "graph/curve_codes.h"
#include "graph/graph_state.h"
#include "platform/sys/files.h"
#include "platform/sys/folder_rule.h"
#include "platform/sys/number_text.h"
#include "platform/sys/paths.h"
#include "platform/sys/text_lines.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

using namespace ids::curve_list;

namespace {

std::string format(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// Held to 1 through kPoints, so loops stay inside the arrays and nearest_point has at least one
// point to return.
int point_count(const TypeSetup& t) {
    return std::clamp<int>(t.POINT[0], 1, CurveList::kPoints);
}

// Title and target of a curve code in the groups that handle it.
struct Opening {
    const char* family;
    bool upper;
    int target;
};

// One code can be valid in several groups. Code 35 in group 2 or 4 gives the upper limit of Ch C2
// with target 7; in group 0 it gives nothing, and open then leaves target_ at 0.
std::optional<Opening> opening(int c, int g) {
    auto in = [g](std::initializer_list<int> groups) {
        return std::find(groups.begin(), groups.end(), g) != groups.end();
    };
    static const char* const kChannel[4] = {"Ch A", "Ch B", "Ch C", "Ch D"};
    switch (c) {
        case 1:
        case 2:
            if (g >= 0 && g <= 3) return Opening{kChannel[g], c == 1, c};
            break;
        case 35:
        case 36:
            if (in({2, 4})) return Opening{"Ch C2", c == 35, c == 35 ? 7 : 8};
            break;
        case 43:
        case 44:
            if (in({0, 1, 3, 5})) return Opening{"Phase", c == 43, c == 43 ? 9 : 10};
            break;
        case 51:
        case 52:
            if (in({1, 3, 6})) return Opening{"Thd", c == 51, c == 51 ? 11 : 12};
            break;
        case 60:
            if (in({0, 1, 3, 7})) return Opening{"Noise", true, 13};
            break;
        case 61:
        case 62:
            if (in({0, 1, 2, 3, 8})) return Opening{"Bl", c == 61, c == 61 ? 14 : 15};
            break;
        case 73:
        case 74:
            if (in({0, 1, 3, 10})) return Opening{"R-23", c == 73, c == 73 ? 16 : 17};
            break;
        default:
            break;
    }
    return std::nullopt;
}

const char* kDeg = "Val.  deg";
const char* kDb = "Val.   dB";
const char* kPercent = "Val.    %";

// The limit of 9 must match high_gain, which decides whether the values are multiplied by 1000 to
// fit this heading.
const char* linear_heading(int gain) {
    return gain >= 9 ? "Val.   mV" : "Val. Volt";
}

// The code is tested before the group's own unit, because a channel's group can also show phase,
// noise and other curves with units of their own.
const char* unit_heading(const TypeSetup& t, int c, int g) {
    const bool phase = c == 43 || c == 44, bl = c == 61 || c == 62;
    switch (g) {
        case 0:
            if (phase) return kDeg;
            if (c == 60) return kDb;
            if (bl) return kPercent;
            if (t.lin_log[0][0] == 1) return linear_heading(t.channel_gain[0][0]);
            return kDb;
        case 1:
        case 3:
            if (phase) return kDeg;
            if (c == 51 || c == 52) return t.T_DISP[0][0] == 2 ? kPercent : kDb;
            if (c == 73 || c == 74 || c == 60) return kDb;
            if (bl) return kPercent;
            if (t.lin_log[0][g] == 1) return linear_heading(t.channel_gain[0][g]);
            return (g == 1 ? t.F2_DISP[0] : t.F4_DISP[0]) == 2 ? kPercent : kDb;
        case 2:
            if (c == 35 || c == 36) return t.F3_DISP[0] == 2 ? kPercent : kDb;
            if (bl) return kPercent;
            return t.lin_log[0][2] == 1 ? "Val.  Ohm" : "Val.  dBR";
        case 4:
            return t.F3_DISP[0] == 2 ? kPercent : kDb;
        case 5:
            return kDeg;
        case 6:
            return t.T_DISP[0][0] == 2 ? kPercent : kDb;
        case 8:
            return kPercent;
        default:
            return kDb;
    }
}

const char* file_suffix(int c, int g) {
    static const char* const kUp[4] = {"_ChA_up", "_ChB_up", "_ChC_up", "_ChD_up"};
    static const char* const kLow[4] = {"_ChA_low", "_ChB_low", "_ChC_low", "_ChD_low"};
    switch (c) {
        case 1:
            return g >= 0 && g <= 3 ? kUp[g] : "";
        case 2:
            return g >= 0 && g <= 3 ? kLow[g] : "";
        case 35:
            return "_ChC2_up";
        case 36:
            return "_ChC2_low";
        case 43:
            return "_Ph_up";
        case 44:
            return "_Ph_low";
        case 51:
            return "_Thd_up";
        case 52:
            return "_Thd_low";
        case 60:
            return "_Noise_Up";
        case 61:
            return "_Bl_up";
        case 62:
            return "_Bl_low";
        case 73:
            return "_R23_up";
        case 74:
            return "_R23_low";
        default:
            return "";
    }
}

std::int16_t* target_block(const CurveBuffers& curves, int target, int code) {
    // The channel limits follow the group selected in the graph at the moment of the call, not the
    // group_ given to open. A group outside 0 to 3 gives no block.
    const int g = g_graph.view.selected_group;
    switch (target) {
        case 0:
            return nullptr;
        case 1:
            return g >= 0 && g <= 3 ? curves.upper_limit_x + limit_channel_offset(0, g) : nullptr;
        case 2:
            return g >= 0 && g <= 3 ? curves.lower_limit_x + limit_channel_offset(0, g) : nullptr;
        default:
            // An extra test's limit of system 0.
            return curve_of_code(curves, code, -1, 0);
    }
}

bool is_separator(char ch) {
    return ch == ',' || ch == '.';
}

// The edits' character rule, on the text as typed: 'S' toggles the Slope
// flag, and a last character that breaks the field's rule is taken off.
std::string filtered_edit(std::string text, bool value, int& toggles) {
    if (text.empty()) return text;
    // A separator typed as the first character is taken off at once, so the text becomes empty
    // again.
    if (is_separator(text[0])) {
        text.pop_back();
        return text;
    }
    std::string out;
    for (char ch : text) {
        if (ch == 'S' || ch == 's')
            ++toggles;
        else
            out += ch;
    }
    if (out.empty()) return out;
    // Only the last character is judged, as the rule is applied on each change. "1.2." goes back
    // to "1.2", and in a value "5-" goes back to "5" because a minus is accepted in front only.
    const char last = out.back();
    const bool digit = last >= '0' && last <= '9';
    bool bad = !(digit || is_separator(last) || (value && last == '-'));
    if (!bad && out.size() >= 2) {
        const auto seps = std::count_if(out.begin(), out.end(), is_separator);
        const auto minus = std::count(out.begin(), out.end(), '-');
        if (is_separator(last) && seps > 1) bad = true;
        if (value && last == '-' && minus > 1) bad = true;
        if (value && minus > 0 && out[0] != '-') bad = true;
    }
    if (bad) out.pop_back();
    return out;
}

// A type name as a file name part, without the blanks that fill the key: it
// never leaves the chosen folder.
std::string safe_name_part(const char* name) {
    std::string s = shown_type_name({name, strnlen(name, NAME_SIZE - 1)});
    for (char& ch : s)
        if (ch == '\\' || ch == '/' || ch == ':') ch = '_';
    return s;
}

}  // namespace

int curve_list_resource() {
    return dialog_resource(ids::curve_list::kDialog);
}

bool parse_decimal(std::string_view text, double& x) {
    // A list saved where the decimal mark is a comma reads as well.
    std::string s(text);
    std::replace(s.begin(), s.end(), ',', '.');
    const sys::NumberText n = sys::read_number(s, sys::NumberForm::decimal);
    // On failure x keeps what the caller put there; frequency_to_point still sets its own
    // fallback.
    if (!n.is_number() || !std::isfinite(n.value)) return false;
    x = n.value;
    return true;
}

void CurveList::clear_points() {
    for (int i = 0; i < kPoints; ++i) {
        point_index[i] = -1;
        point_value[i] = 0;
        point_slope[i] = 0;
    }
}

int CurveList::listed_count() const {
    return static_cast<int>(std::count_if(std::begin(point_index), std::end(point_index),
                                          [](int v) { return v >= 0; }));
}

void CurveList::open(DialogControls& c, int code, int group) {
    code_ = code;
    group_ = group;
    // Without a matching opening the target stays 0, for which target_block returns null: reads
    // then give 0 and writes do nothing.
    target_ = 0;
    if (const auto o = opening(code, group)) {
        c.set_text(kTitle,
                   std::string(o->family) + (o->upper ? " - Upper Limit" : " - Lower Limit"));
        c.set_text(kUnit, unit_heading(loaded_.setup, code, group));
        target_ = o->target;
    }
    clear_points();
    set_slope(c, 0);
    c.enable(kDelete, false);
    c.enable(kWriteFile, false);
}

void CurveList::set_slope(DialogControls& c, int on) {
    slope_pending = on;
    c.set_checked(kSlope, on == 1);
}

// Codes below 35 are the channel's own limits; the extra curves shown in the same group keep their
// own unit even when the channel is linear. Group 2 is left out, as its linear unit is ohms.
bool CurveList::linear_channel() const {
    return (group_ == 0 || group_ == 1 || group_ == 3) && code_ < 35 &&
           loaded_.setup.lin_log[0][group_] == 1;
}

bool CurveList::high_gain() const {
    return linear_channel() && loaded_.setup.channel_gain[0][group_] >= 9;
}

double CurveList::to_value(int i, int raw) const {
    const auto v = static_cast<short>(raw);
    switch (code_) {
        case 61:
        case 62:
            return raw_to_percent(loaded_, v, 0);
        case 73:
        case 74:
            return raw_to_db40(v);
        case 60:
            return raw_to_db_range(loaded_, v, 0, 0);
        case 43:
        case 44:
            // Phase is the one conversion here that takes the test point's index, so the same raw
            // value may mean other degrees at another point.
            return phase_raw_to_degrees(loaded_, i, raw, 0, 0);
        case 35:
        case 36:
            // C2 and THD in their own unit, also on the channel's panel.
            return curve_value_to_unit(loaded_, 4, v, 0, 0);
        case 51:
        case 52:
            return curve_value_to_unit(loaded_, 6, v, 0, 0);
        default:
            return curve_value_to_unit(loaded_, static_cast<short>(group_), v, 0, 0);
    }
}

// The inverse of the shown value: the 12-bit point whose value lies
// nearest, so that a value written finer than the 12-bit steps reads back as
// the point it came from. A point's frequency is written to 0.1 Hz only:
// test points closer than that cannot come back apart (Write File says so).
int CurveList::to_raw(int i, double x) const {
    // The 4096 raw values are tried in turn, which works for each unit without an inverse formula.
    // On a tie the lower raw value stays, since a later one must be strictly nearer.
    int best = 0;
    double best_d = std::fabs(to_value(i, 0) - x);
    for (int raw = 1; raw < 4096; ++raw) {
        const double d = std::fabs(to_value(i, raw) - x);
        if (d < best_d) {
            best_d = d;
            best = raw;
        }
    }
    return best;
}

std::string CurveList::value_text(int i, const char* linear_mv, const char* linear_v,
                                  const char* other) const {
    const double v = to_value(i, point_value[i]);
    // The value is in volts even at high gain. file_line writes it so, with six decimals, while
    // list_line and double_click multiply by 1000 themselves and pass an empty format for this
    // case.
    if (high_gain()) return format(linear_mv, v);
    if (linear_channel()) return format(linear_v, v);
    return format(other, v);
}

std::string CurveList::list_line(int i) const {
    char head[32];
    // double_click and remove parse this layout: the point number counted from 1 in the first
    // three columns, and the slope mark at index 4. Index 6 with a slope starts as "  7 S ".
    std::snprintf(head, sizeof head, "%3d%s", i + 1, point_slope[i] == 1 ? " S " : "   ");
    std::string line = head + format("%7.1f", point_frequencies(0)[i]) + "    ";
    if (high_gain()) return line + format("%7.3f", 1000 * to_value(i, point_value[i]));
    return line + value_text(i, "", "%7.3f", "%7.2f");
}

// A point at 1000 Hz with slope and -3.5 dB starts with " 1000.0;S;-3.50". read_file splits at the
// same two semicolons.
std::string CurveList::file_line(int i) const {
    return format("%7.1f", point_frequencies(0)[i]) + (point_slope[i] == 1 ? ";S;" : "; ;") +
           value_text(i, "%-8.6f", "%-7.3f", "%-7.2f") + "\r\n";
}

// A frequency beyond either end lands on the nearest end point, and on a tie the lower index wins.
int CurveList::nearest_point(double x) const {
    const float* f = point_frequencies(0);
    const int n = point_count(loaded_.setup);
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (std::fabs(f[i] - x) < std::fabs(f[best] - x)) best = i;
    return best;
}

// Besides finding the point it marks it as listed, so callers check the value first. A text that
// is no number counts as frequency 0.
int CurveList::frequency_to_point(std::string_view text) {
    double x = 0;
    if (!parse_decimal(text, x)) x = 0;
    const int best = nearest_point(x);
    point_index[best] = best;
    return best;
}

int CurveList::points_read_back() const {
    // Of the points that read back onto one test point, the last line wins.
    int last_line_of[kPoints];
    std::fill(std::begin(last_line_of), std::end(last_line_of), -1);
    for (int i = 0; i < kPoints; ++i) {
        if (point_index[i] < 0) continue;
        double x = 0;
        parse_decimal(format("%7.1f", point_frequencies(0)[i]), x);
        // Points at 20.01 and 20.04 Hz are both written as 20.0 and land on the first. The second
        // line is the last one there, so the first holds the wrong value and neither counts as
        // come back.
        last_line_of[nearest_point(x)] = i;
    }
    int back = 0;
    for (int j = 0; j < kPoints; ++j)
        if (last_line_of[j] == j) ++back;
    return back;
}

// Rows follow the order of the test points and skip unlisted ones, so a row number is not a point
// index. Rebuilding the rows also drops the selection.
void CurveList::refresh(DialogControls& c) const {
    c.clear_rows(kList);
    for (int i = 0; i < kPoints; ++i)
        if (point_index[i] >= 0) c.add_row(kList, list_line(i));
}

void CurveList::enter(DialogControls& c) {
    const std::string value = c.text(kValue).substr(0, 10);
    double x = 0;
    // Checked before frequency_to_point, which would otherwise list a point that has no new value.
    if (!parse_decimal(value, x)) {
        show_warning(nullptr, "The value \"" + value + "\" is not a number.");
        return;
    }
    const int i = frequency_to_point(c.text(kFrequency).substr(0, 10));
    // At high gain the value is typed in mV, as the heading says: 12.5 becomes 0.0125 V for
    // to_raw.
    if (high_gain()) x *= 0.001;
    point_value[i] = to_raw(i, x);
    point_slope[i] = slope_pending;
    refresh(c);
    set_slope(c, 0);
    c.enable(kWriteFile, true);
}

void CurveList::double_click(DialogControls& c, int row) {
    if (row < 0 || row >= c.row_count(kList)) return;
    const std::string line = c.row_text(kList, row);
    // The point comes from the number in the row's text, which counts from 1.
    const int i = std::atoi(line.substr(0, 3).c_str()) - 1;
    if (i < 0 || i >= kPoints) return;
    set_slope(c, line.size() > 4 && line[4] == 'S' ? 1 : 0);
    c.set_text(kFrequency, format("%7.1f", point_frequencies(0)[i]));
    if (high_gain())
        c.set_text(kValue, format("%-7.3f", 1000 * to_value(i, point_value[i])));
    else
        c.set_text(kValue, value_text(i, "", "%-7.3f", "%-7.2f"));
}

void CurveList::remove(DialogControls& c) {
    const int row = c.selection(kList);
    if (row < 0 || row >= c.row_count(kList)) return;
    const int i = std::atoi(c.row_text(kList, row).substr(0, 3).c_str()) - 1;
    if (i >= 0 && i < kPoints) {
        point_index[i] = -1;
        point_value[i] = 0;
        point_slope[i] = 0;
    }
    set_slope(c, 0);
    c.delete_row(kList, row);
    c.enable(kDelete, false);
    if (listed_count() == 0) c.enable(kWriteFile, false);
}

void CurveList::reset_all(DialogControls& c, ui::Window* parent) {
    // The answer 0 goes on with the reset; with another answer the list stays as it is.
    if (ask_yes_no_parent("\n\nDo you want reset whole list?", "Reset Data", parent) != 0) return;
    c.enable(kDelete, false);
    c.clear_rows(kList);
    set_slope(c, 0);
    c.enable(kWriteFile, false);
    clear_points();
}

void CurveList::load(DialogControls& c) {
    clear_points();
    // Lists every test point in use, with no slope marks because clear_points removed them.
    // Without a target block the values are 0.
    for (int i = 0; i < point_count(loaded_.setup); ++i) {
        point_index[i] = i;
        point_value[i] = read_target_point(i);
    }
    refresh(c);
    c.enable(kWriteFile, true);
}

int CurveList::read_target_point(int i) const {
    const std::int16_t* block = target_block(loaded_.curves, target_, code_);
    return block ? block[i] : 0;
}

void CurveList::write_target_point(int i, int value) const {
    if (std::int16_t* block = target_block(loaded_.curves, target_, code_))
        block[i] = static_cast<std::int16_t>(value);
}

// Writes the listed points into the target curve. Without a slope a point's value is held up to
// the next listed one: points 3 and 7 write the value of 3 to 3 through 6, then 7 its own. Test
// points before the first and after the last listed one are left alone.
void CurveList::replace() {
    const int n = listed_count();
    const int points = point_count(loaded_.setup);
    int latest = -1, met = 0;
    bool slope = false;
    for (int i = 0; i < points; ++i) {
        int gap = 0, a = 0, b = 0, next = -1;
        if (point_index[i] >= 0) {
            if (point_slope[i] == 1) slope = true;
            latest = i;
            ++met;
        }
        if (slope) {
            a = point_value[i];
            for (int j = i + 1; j < points; ++j)
                if (point_index[j] >= 0) {
                    next = j;
                    break;
                }
            if (next >= 0) {
                b = point_value[next];
                gap = next - i;
            }
        }
        if (gap >= 2) {
            // From value 100 at point 10 to 200 at point 14 the gap is 4 and the step 25, so 10 to
            // 13 get 100, 125, 150 and 175. The division drops the remainder, but point 14 is
            // handled in its own pass, so the error does not add up beyond it.
            const int step = (b - a) / gap;
            for (int m = 0; m < gap; ++m) write_target_point(latest + m, a + step * m);
            // The loop's increment then lands on the next listed point, which may start a stretch
            // itself.
            i = next - 1;
            continue;
        }
        slope = false;
        // The last listed point is written too, not only when it is the
        // curve's last point.
        if (met > 0 && (met < n || i == latest)) write_target_point(i, point_value[latest]);
    }
}

void CurveList::selection_changed(DialogControls& c) {
    const int row = c.selection(kList);
    c.enable(kDelete, row >= 0 && row < c.row_count(kList));
}

void CurveList::slope_clicked(DialogControls& c) {
    slope_pending = c.checked(kSlope) ? 1 : 0;
}

void CurveList::filter_typed(DialogControls& c, int id, bool value) {
    int toggles = 0;
    const std::string text = c.text(id);
    const std::string out = filtered_edit(text, value, toggles);
    // Two S in one text cancel out; an odd number flips the flag and its box together.
    if (toggles % 2 == 1) set_slope(c, slope_pending == 1 ? 0 : 1);
    if (out != text) c.set_text(id, out);
}

void CurveList::frequency_changed(DialogControls& c) {
    filter_typed(c, kFrequency, false);
}

void CurveList::value_changed(DialogControls& c) {
    filter_typed(c, kValue, true);
}

std::string CurveList::proposed_file_name() const {
    const std::string name =
        safe_name_part(loaded_.type_name[0]) + file_suffix(code_, group_) + ".txt";
    // The configured folder is put in front only when is_drive_folder accepts it; otherwise the
    // bare file name is proposed.
    if (sys::is_drive_folder(g_settings.curve_file_path))
        return sys::join(g_settings.curve_file_path, name);
    return name;
}

bool CurveList::write_file(DialogControls&, const std::string& path) {
    // The whole text is built in memory first, so the file work starts with the complete contents.
    std::string bytes;
    for (int i = 0; i < kPoints; ++i)
        if (point_index[i] >= 0) bytes += file_line(i);
    // A complete new file replaces the old one; a failed write keeps it.
    int err = 0;
    const ChosenWork chosen({path + ".$$$"});
    if (sys::replace_whole(path, path + ".$$$", bytes, "wb", &err) != sys::WholeWrite::done) {
        show_error("-ecl 1, ERROR in write " + path + " !!!" + sys::reason_line(err));
        return false;
    }
    const int listed = listed_count(), back = points_read_back();
    // The file is already written here, so points that merge give a warning and the result is
    // still true.
    if (back < listed) {
        show_warning(nullptr, "Only " + std::to_string(back) + " of the " + std::to_string(listed) +
                                  " points come back from " + path +
                                  ":\ntest points closer than 0.1 Hz are written with one "
                                  "frequency and read back as one point.");
    }
    return true;
}

// Reads points from a file on top of the present list: listed points that the file does not name
// stay. Values are taken in the unit file_line writes, so volts need no scaling here.
bool CurveList::read_file(DialogControls& c, const std::string& path) {
    // Cleared so that the message cannot show the reason of an earlier failure.
    errno = 0;
    const std::optional<std::string> bytes = sys::read_all(path);
    if (!bytes) {
        show_error("-ecl 2, ERROR in open " + path + " !!!" + sys::reason_line(errno));
        return false;
    }
    // A longer line ends the reading without a message of its own; the points before it are kept.
    constexpr std::size_t kLongestLine = 48;
    const std::string_view text = *bytes;
    int line_number = 0, points_read = 0;
    bool ok = true;
    // A last line without its line end holds no point.
    for (auto read = sys::line_at(text, 0);
         read && read->ended && read->text.size() <= kLongestLine;
         read = sys::line_at(text, read->next)) {
        const std::string line(read->text);
        ++line_number;
        const std::size_t first = line.find(';');
        if (first == std::string::npos) break;
        double frequency = 0;
        if (!parse_decimal(line.substr(0, first), frequency)) {
            show_error("-ecl 3, ERROR in read " + path + " line " + std::to_string(line_number) +
                       ", the frequency is not a number !!!");
            ok = false;
            break;
        }
        const std::size_t second = line.find(';', first + 1);
        if (second == std::string::npos) {
            frequency_to_point(line.substr(0, first));
            break;
        }
        double x = 0;
        // Parsed before the point is looked up, so a line with a bad value does not list its
        // point.
        if (!parse_decimal(line.substr(second + 1), x)) {
            show_error("-ecl 3, ERROR in read " + path + " line " + std::to_string(line_number) +
                       ", the value is not a number !!!");
            ok = false;
            break;
        }
        const int i = frequency_to_point(line.substr(0, first));
        // Only the first character after the semicolon counts, and an empty flag field means no
        // slope.
        const char flag = second > first + 1 ? line[first + 1] : ' ';
        point_slope[i] = flag == 'S' || flag == 's' ? 1 : 0;
        point_value[i] = to_raw(i, x);
        ++points_read;
    }
    // Asked only while ok, so a line that was already reported does not bring a second message.
    if (ok && points_read == 0) {
        show_error("-ecl 4, ERROR in read " + path +
                   ", no line of the file holds a point (frequency;flag;value) !!!");
        ok = false;
    }
    // Also reached after a bad line, so the points read before it appear in the list and can be
    // written even though the result is false.
    refresh(c);
    c.enable(kWriteFile, listed_count() > 0);
    return ok;
}
