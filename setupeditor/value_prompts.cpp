/*
 * Lets a user type test limits, a curve move or a gain value in five small prompts. In each prompt
 * open() reads the setup into the members and fills the edits, changed() trims the text of an
 * edit, and ok() carries the members into the setup, so open() has to run first. Typed text passes
 * through filter_edit(), which returns the value of what is left in the edit. The F-Ave limits and
 * Re also need focus_lost(), which takes the finished value or puts the last accepted one back.
 * The move and gain prompts shift curves in ok() as well.
 */
#include "setupeditor/value_prompts.h"
#include "app/dialog_resource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/app_state.h"
#include "app/boxes.h"
#include "curves/edit.h"
#include "curves/units.h"
#include "graph/graph_state.h"
#include "setupeditor/typed_ranges.h"
#include "typedb/curve_buffers.h"
#include "typedb/setup_record.h"
#include "typedb/type_setup.h"
#include "typedb/typedb_state.h"

namespace {

using namespace ids::ave_limit;
using namespace ids::f_limit;
using namespace ids::q_limit;
using namespace ids::move_data;
using namespace ids::new_value;

constexpr std::string_view kDigitsPoint = "0123456789.";

// The name must be one that setup_fields() declares, since the result of the lookup is
// dereferenced unchecked.
const FieldDef& setup_field(const char* field) {
    return *find_field(setup_fields(), field);
}
// The largest stored value a user may type for a V7SETUP field.
long most_of(const char* field) {
    return setup_field(field).typed_highest;
}
constexpr std::string_view kSignedDigits = "0123456789-.";

// The format must hold exactly one conversion for a double. Texts with two numbers are therefore
// joined from two calls. Output beyond 39 characters is cut.
std::string formatted(const char* format, double v) {
    char text[40];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// Filters the edit's text in place and returns its value.
double filter_edit(DialogControls& c, int id, std::size_t limit, std::string_view allowed,
                   const std::function<bool(double)>& rule = {}) {
    const std::string text = c.text(id);
    const std::string kept = filter_value_text(text, limit, allowed, rule);
    // Text that passes is not written back. The value returned below is that of the trimmed text,
    // so member and screen agree.
    if (kept != text) c.set_text(id, kept);
    return leading_number(kept);
}

int tenths(double v) {
    return static_cast<int>(typed_truncated(v * 10));
}
// Truncates rather than rounds: 0.719 gives 71. The product 0.29 * 100 falls just under 29 in
// binary, and typed_truncated() still makes it 29.
int hundredths(double v) {
    return static_cast<int>(typed_truncated(v * 100));
}

// The row index is the number stored in Q_TYPE, so the order must not change, and
// uses_defined_re() has to match the rows that name a defined Re.
constexpr const char* kQMethodNames[7] = {
    "Qms - Approximation at -3dB level", "Qms - Use defined Re             ",
    "Qms - Approximation at Zmin level", "Qts - Use defined Re             ",
    "Qts - Approximation at Zmin level", "Qms - Use measured Re            ",
    "Qts - Use measured Re            ",
};

bool uses_defined_re(int method) {
    return method == 1 || method == 3;
}

// A selected group outside 0..3 falls back to channel 0, which keeps the result a valid index into
// the four channels.
int move_channel() {
    const int g = g_graph.view.selected_group;
    return g >= 0 && g < 4 ? g : 0;
}

}  // namespace

int ave_limit_resource() {
    return dialog_resource(ids::ave_limit::kDialog);
}
int f_limit_resource() {
    return dialog_resource(ids::f_limit::kDialog);
}
int q_limit_resource() {
    return dialog_resource(ids::q_limit::kDialog);
}
int move_data_resource() {
    return dialog_resource(ids::move_data::kDialog);
}
int new_value_resource() {
    return dialog_resource(ids::new_value::kDialog);
}

double leading_number(std::string_view text) {
    // strtod needs a terminated string, which a string_view does not promise, hence the copy.
    const std::string s(text);
    return std::strtod(s.c_str(), nullptr);
}

std::string filter_value_text(std::string text, std::size_t limit, std::string_view allowed,
                              const std::function<bool(double)>& rule) {
    // With limit 5, "12.345" becomes "12.34". Empty text ends the loop even when the rule would
    // refuse 0, so an edit can always be cleared; its value is then 0.
    while (!text.empty() &&
           (text.size() > limit || allowed.find(text.back()) == std::string_view::npos ||
            (rule && !rule(leading_number(text)))))
        text.pop_back();
    return text;
}

// --- "Set F-Ave test limit" ------------------------------------------------

namespace {
void show_ave_status(DialogControls& c, const AveLimitPrompt& p) {
    c.set_text(kAveStatus,
               p.upper == 0 && p.lower == 0 ? "F-Ave Test is OFF" : "Reset to set Test OFF");
}
}  // namespace

void AveLimitPrompt::open(LoadedType& loaded, DialogControls& c) {
    upper = loaded.setup.AVE_HIGH[0][0];
    lower = loaded.setup.AVE_LOW[0][0];
    // The allowed range is what codes 0 and 4096 of channel 0 read in the current scale.
    // focus_lost() judges typed limits against it.
    lowest = curve_value_to_unit(loaded, 0, 0, 0, 0);
    highest = curve_value_to_unit(loaded, 0, 4096, 0, 0);
    // If either stored limit lies outside the range, both are dropped. The setup is cleared here
    // too, without waiting for OK, which is why open() takes it non-const.
    if (upper > highest || lower < lowest) {
        upper = lower = 0;
        loaded.setup.AVE_HIGH[0][0] = loaded.setup.AVE_LOW[0][0] = 0;
    }
    c.set_text(kAveUpper, formatted("%3.1f", upper));
    c.set_text(kAveLower, formatted("%3.1f", lower));
    show_ave_status(c, *this);
}

// Only length and characters are checked while typing. Range and order wait for focus_lost(),
// because the start of a number may be out of range when the whole is not.
void AveLimitPrompt::changed(DialogControls& c, int id) {
    filter_edit(c, id, 6, kSignedDigits);
}

void AveLimitPrompt::focus_lost(DialogControls& c, int id) {
    if (id != kAveUpper && id != kAveLower) return;
    const bool is_upper = id == kAveUpper;
    // A reference to the member being edited, so one path serves both edits.
    double& limit = is_upper ? upper : lower;
    const std::string text = c.text(id);
    // Focus passing through an edit not typed in judges nothing.
    if (text == formatted("%3.1f", limit)) return show_ave_status(c, *this);
    const double v = leading_number(text);
    // A value of 0 means the other limit is not set, and the order check is then skipped. With a
    // lower limit of -3.0, an upper limit of -5 is refused because -5 <= -3.
    const double other = is_upper ? lower : upper;
    const char* label = is_upper ? "Upper limit" : "Lower limit";
    std::string refused;
    if (v < lowest || v > highest)
        refused = std::string(label) + " must lie within " + formatted("%.1f", lowest) + ".." +
                  formatted("%.1f dB.", highest);
    else if (other != 0 && (is_upper ? v <= other : v >= other))
        refused =
            std::string(label) +
            (is_upper ? " must lie above the lower limit " : " must lie below the upper limit ") +
            formatted("%.1f dB.", other);
    // The member changes only when the value is accepted, so after a refusal it still holds the
    // number to show again.
    if (refused.empty()) {
        limit = v;
    } else {
        show_warning(nullptr, refused);
        c.set_text(id, formatted("%3.1f", limit));
    }
    show_ave_status(c, *this);
}

// Clears the members and the edits only; the setup follows in ok().
void AveLimitPrompt::reset(DialogControls& c) {
    upper = lower = 0;
    c.set_text(kAveUpper, "0.0");
    c.set_text(kAveLower, "0.0");
    show_ave_status(c, *this);
}

void AveLimitPrompt::ok(LoadedType& loaded) const {
    loaded.setup.AVE_HIGH[0][0] = upper;
    loaded.setup.AVE_LOW[0][0] = lower;
}

// --- "Set F test limit" ----------------------------------------------------

void FLimitPrompt::open(const LoadedType& loaded, DialogControls& c) {
    // Limits are held in tenths: 1234 is shown as 123.4.
    high = loaded.setup.F_HIGH[0][0];
    low = loaded.setup.F_LOW[0][0];
    c.set_text(kFHigh, formatted("%.1f", high * 0.1));
    c.set_text(kFLow, formatted("%.1f", low * 0.1));
}

void FLimitPrompt::changed(DialogControls& c, int id) {
    if (id == kFHigh) {
        high = tenths(filter_edit(c, id, 5, kDigitsPoint,
                                  [](double v) { return tenths(v) <= most_of("F_HIGH"); }));
    } else if (id == kFLow) {
        // Low must stay below high once high is set. With high at 500 (50.0 Hz), typing "50" gives
        // 500, so the last 0 is taken off and low stays 50 (5.0 Hz). A low of 0 passes at any
        // time, so the limit can be cleared.
        low = tenths(filter_edit(c, id, 5, kDigitsPoint, [this](double v) {
            const int l = tenths(v);
            return l <= most_of("F_LOW") && (high <= 0 || l < high || l <= 0);
        }));
    }
}

void FLimitPrompt::ok(LoadedType& loaded) const {
    // The test needs both limits. If either is below one tenth, both are stored as 0.
    const bool off = high < 1 || low < 1;
    loaded.setup.F_HIGH[0][0] = static_cast<std::int16_t>(off ? 0 : high);
    loaded.setup.F_LOW[0][0] = static_cast<std::int16_t>(off ? 0 : low);
}

// --- "Set Q test parameters" -----------------------------------------------

void QLimitPrompt::open(const LoadedType& loaded, DialogControls& c) {
    high = loaded.setup.Q_HIGH[0][0];
    low = loaded.setup.Q_LOW[0][0];
    re = loaded.setup.Q_RE[0][0];
    c.set_text(kQHigh, formatted("%.2f", high * 0.01));
    c.set_text(kQLow, formatted("%.2f", low * 0.01));
    c.set_text(kQRe, formatted("%.2f", re));
    c.clear_rows(kQMethods);
    for (const char* name : kQMethodNames) c.add_row(kQMethods, name);
    const int stored = loaded.setup.Q_TYPE[0][0];
    // A stored method without a row falls back to row 0, so the selection and uses_defined_re()
    // work with a known method.
    method = static_cast<short>(stored >= 0 && stored <= 6 ? stored : 0);
    c.scroll_to_top(kQMethods);
    c.select(kQMethods, method);
    c.enable(kQRe, uses_defined_re(method));
}

void QLimitPrompt::method_selected(DialogControls& c) {
    const int row = c.selection(kQMethods);
    // No selection gives a negative row, and the method then stays as it was.
    if (row < 0 || row > 6) return;
    method = static_cast<short>(row);
    c.enable(kQRe, uses_defined_re(method));
}

void QLimitPrompt::changed(DialogControls& c, int id) {
    if (id == kQHigh) {
        high = hundredths(filter_edit(c, id, 5, kDigitsPoint,
                                      [](double v) { return hundredths(v) <= most_of("Q_HIGH"); }));
    } else if (id == kQLow) {
        // Low is compared with the high held now, so high is typed first. With high at 71, "0.7"
        // gives 70 and passes, while "0.71" loses its last digit.
        low = hundredths(filter_edit(c, id, 5, kDigitsPoint, [this](double v) {
            const int l = hundredths(v);
            return l <= most_of("Q_LOW") && (l < high || l <= 0);
        }));
    } else if (id == kQRe) {
        // The result is not taken into re here. A number being typed may still be below the lowest
        // Re, so only the upper bound applies until focus_lost().
        filter_edit(c, id, 7, kDigitsPoint,
                    [](double v) { return v >= 0 && hundredths(v) <= most_of("Q_RE"); });
    }
}

void QLimitPrompt::focus_lost(DialogControls& c, int id) {
    if (id != kQRe) return;
    const double v = leading_number(c.text(id));
    // Typing keeps the Re below its highest; one below its lowest is
    // refused with its range.
    const FieldDef& f = setup_field("Q_RE");
    if (hundredths(v) < f.typed_lowest) {
        show_warning(nullptr, formatted("Re must lie within %.2f", f.typed_lowest * 0.01) +
                                  formatted("..%.2f ohm.", f.typed_highest * 0.01));
        c.set_text(id, formatted("%.2f", re));
        return;
    }
    // Held in ohms as typed, not cut to hundredths; only the range checks use hundredths.
    re = v;
}

void QLimitPrompt::ok(LoadedType& loaded) const {
    // One missing limit switches both off, but the method and Re are stored either way.
    const bool off = high < 1 || low < 1;
    loaded.setup.Q_HIGH[0][0] = static_cast<std::int16_t>(off ? 0 : high);
    loaded.setup.Q_LOW[0][0] = static_cast<std::int16_t>(off ? 0 : low);
    loaded.setup.Q_TYPE[0][0] = method;
    loaded.setup.Q_RE[0][0] = re;
}

// --- "Move Data " ----------------------------------------------------------

namespace {
// 4096 codes a move of 80 dB.
bool move_in_range(double v) {
    const FieldDef& f = setup_field("MOVE_CUR_A");
    // Truncated just as ok() does it, so the code checked is the code stored: 10 dB gives 512. The
    // range of MOVE_CUR_A serves whichever channel is selected.
    const double codes = std::trunc(v * 4096 / 80);
    return codes >= f.typed_lowest && codes <= f.typed_highest;
}
}  // namespace

void MoveDataPrompt::open(const LoadedType& loaded, DialogControls& c) {
    c.set_text(kMove, formatted("%3.1f", loaded.setup.channel_options.MOVE_CUR[0][move_channel()] *
                                             80.0 / 4096));
    // Reads the move back from the text just set, so it starts at the one decimal on screen: code
    // 100 is 1.95 dB and gives 2.0.
    move = filter_edit(c, kMove, 5, kSignedDigits, move_in_range);
}

void MoveDataPrompt::changed(DialogControls& c, int id) {
    if (id == kMove) move = filter_edit(c, id, 5, kSignedDigits, move_in_range);
}

void MoveDataPrompt::ok(LoadedType& loaded) const {
    const int g = move_channel();
    const auto codes = static_cast<std::int16_t>(std::trunc(move * 4096 / 80));
    // The curve on screen already carries the stored move.
    const int steps = codes - loaded.setup.channel_options.MOVE_CUR[0][g];
    // Stored only after the steps are taken from the old code. Going from 102 to 51 must shift the
    // curve by -51, not by 51.
    loaded.setup.channel_options.MOVE_CUR[0][g] = codes;
    shift_curve_up(loaded, 3, g, steps);
}

// --- "New Scale - Gain" ----------------------------------------------------

void NewValuePrompt::open(const LoadedType& loaded, DialogControls& c) {
    // Kept for the life of the prompt, so ok() works on the channel whose code and room were read
    // here.
    channel = move_channel();
    // At least one point is assumed, so the upper bound n - 1 of the cursor clamp never drops
    // below 0.
    const int n = std::clamp<int>(loaded.setup.POINT[0], 1, MAX_POINTS);
    const int k = std::clamp<int>(g_graph.view.cursor_point, 0, n - 1);
    // Each channel's codes start INPUT_BLOCK apart. Without measured data the code is 0.
    code = loaded.curves.input_data ? loaded.curves.input_data[channel * INPUT_BLOCK + k] : 0;
    room = gain_room(loaded, channel, code);
    c.set_text(kNewValue,
               formatted("%3.1f", curve_value_to_unit(loaded, static_cast<short>(channel),
                                                      static_cast<short>(code), 0, 0)));
    // Sets value from the text shown. It must follow the room, which the rule in changed() uses.
    changed(c, kNewValue);
}

void NewValuePrompt::changed(DialogControls& c, int id) {
    if (id != kNewValue) return;
    value = filter_edit(c, id, 5, kSignedDigits, [this](double x) {
        constexpr double limit = GAIN_VALUE_LIMIT_DB;
        // The value and the curves around it must all fit: with 10 dB of room above, the highest
        // value accepted is the limit less 10.
        return x >= -limit && x <= limit && x + room.above <= limit && x - room.below >= -limit;
    });
}

int NewValuePrompt::ok(LoadedType& loaded) const {
    // The measured code is passed in dB, 2048 being 40 dB. The step is set first because it yields
    // the shift by which the curves then move.
    const int shift = set_gain_step(loaded, room.above, value, 80.0 * code / 4096, channel);
    shift_gain_curves(loaded, channel, shift);
    return shift;
}
