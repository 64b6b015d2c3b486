/*
 * Holds the rules behind two parameter dialogs, Bl and R-23, that edit the loaded type's setup
 * through an abstract set of controls. Both share a frequency window: a start and an end kept as
 * point indices, shown as frequencies, and changed by typing or spinning. The base rules reach the
 * two indices through pointers, so an accepted change lands directly in whatever the derived
 * dialog passed in. Opening must come first, since it sets the spin ranges and fills the frequency
 * table that later handlers read. Handlers write the setup first and then set the controls from
 * it, so a refused entry reverts on screen.
 */
#include "testdialogs/bl_r23_test.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "testdialogs/recompute.h"
#include "testdialogs/testdialogs_state.h"
#include "typedb/field_words.h"
#include "typedb/typedb_state.h"

namespace {

int points(const LoadedType& loaded) {
    return loaded.setup.POINT[0];
}

// True when the channel's MUX is its own input code or that code plus 10. Channel 0 takes 11 or
// 21, channel 1 takes 12 or 22, and any other channel 13 or 23; the callers here pass 0, 1 and 3.
bool own_input(const LoadedType& loaded, int ch) {
    const int mux = loaded.setup.channel_options.MUX[0][ch];
    const int own = ch == 0 ? 11 : ch == 1 ? 12 : 13;
    return mux == own || mux == own + 10;
}

}  // namespace

// --- the frequency window ------------------------------------------------

void PointWindowRules::show_start(RuleControls& c) const {
    c.set_text(ids_.start, format_value("%5.1f", freqs_.at(*start_)));
    c.set_spin_pos(ids_.start_spin, *start_);
}

// With capped set, the text goes through the dialog's shown_end hook, while the spin control still
// gets the real index. The text can therefore differ from the frequency of the stored point.
void PointWindowRules::show_end(RuleControls& c, bool capped) const {
    const float hz = freqs_.at(*end_);
    c.set_text(ids_.end, format_value("%5.1f", capped ? shown_end(hz) : hz));
    c.set_spin_pos(ids_.end_spin, *end_);
}

// The frequency table is filled here, so this has to run before show_start or show_end, which look
// their points up in it.
void PointWindowRules::open_window(RuleControls& c) {
    const int top = point_spin_top(points(loaded_));
    c.set_spin_range(ids_.start_spin, 0, top);
    c.set_spin_range(ids_.end_spin, 0, top);
    freqs_.fill(loaded_);
}

// Returns true when the id is one of the window's two edits, even if the value was refused. The
// typed frequency becomes a point index, and the text is then rewritten from the index in force,
// so a refused entry falls back to the old one.
bool PointWindowRules::window_edit(RuleControls& c, int id) {
    if (id == ids_.start) {
        // A start at or past the end is refused: with the end at point 50, a frequency that maps
        // to point 50 leaves the start as it was.
        const int p = freqs_.point_at(leading_decimal(c.text(id), 7), points(loaded_));
        if (p < *end_) *start_ = p;
        show_start(c);
        return true;
    }
    if (id == ids_.end) {
        // The typed value passes through typed_end before the point lookup, so a dialog can impose
        // its own minimum on the end.
        const int p = freqs_.point_at(typed_end(leading_decimal(c.text(id), 7)), points(loaded_));
        if (p > *start_) *end_ = p;
        show_end(c, true);
        return true;
    }
    return false;
}

// window_taken runs after any handled edit, including one that left the indices unchanged.
void PointWindowRules::focus_lost(RuleControls& c, int id) {
    if (window_edit(c, id)) window_taken();
}

void PointWindowRules::spun(RuleControls& c, int id, int pos) {
    if (window_spin(c, id, pos)) window_taken();
}

bool PointWindowRules::window_spin(RuleControls& c, int id, int pos) {
    // Kept at 0 or above so that the clamps below have a valid range even when the type has no
    // points.
    const int last = std::max(points(loaded_) - 1, 0);
    if (id == ids_.start_spin) {
        if (pos < *end_) *start_ = std::clamp(pos, 0, last);
        show_start(c);
        return true;
    }
    if (id == ids_.end_spin) {
        if (pos > *start_) *end_ = std::clamp(pos, 0, last);
        // Spinning shows the point's own frequency, uncapped, unlike a typed end.
        show_end(c, false);
        return true;
    }
    return false;
}

// --- Bl ----------------------------------------------------------------------

namespace {
constexpr int kBlChannels[4] = {ids::bl_test::kChA, ids::bl_test::kChB, ids::bl_test::kChC,
                                ids::bl_test::kChD};
}

// Both window pointers lead into the setup, so a moved start or end changes the loaded type at
// once.
BlTestRules::BlTestRules(LoadedType& loaded)
    : PointWindowRules(loaded,
                       {ids::bl_test::kStart, ids::bl_test::kStartSpin, ids::bl_test::kEnd,
                        ids::bl_test::kEndSpin},
                       &loaded.setup.B_STARTPT[0][0], &loaded.setup.B_ENDPT[0][0]) {}

DialogBindings BlTestRules::bindings() const {
    DialogBindings b;
    b.clicks = {ids::bl_test::kOn,  ids::bl_test::kChA, ids::bl_test::kChB,
                ids::bl_test::kChC, ids::bl_test::kChD, ids::bl_test::kClose};
    b.edits = {ids::bl_test::kStart, ids::bl_test::kEnd};
    b.lists = {ids::bl_test::kSmoothing, ids::bl_test::kGain};
    b.spins = {ids::bl_test::kStartSpin, ids::bl_test::kEndSpin};
    return b;
}

float BlTestRules::shown_end(float hz) const {
    const float end = static_cast<float>(loaded_.setup.END_FREQ[0]);
    return hz > end ? end : hz;
}

// Keeps a typed end at least an octave above the start: with the start at 100 Hz, typing 150 looks
// up the point for 200 Hz.
double BlTestRules::typed_end(double hz) const {
    return std::max(hz, 2.0 * freqs_.at(*start_));
}

void BlTestRules::enable_controls(RuleControls& c) const {
    const bool on = loaded_.setup.B_ON[0][0] == 1;
    for (int id : kBlChannels) c.enable(id, on);
    for (int id :
         {static_cast<int>(ids::bl_test::kSmoothing), static_cast<int>(ids::bl_test::kStart),
          static_cast<int>(ids::bl_test::kStartSpin), static_cast<int>(ids::bl_test::kEnd),
          static_cast<int>(ids::bl_test::kEndSpin)})
        c.enable(id, on);
    // The gain list stays enabled while Bl is off; selected then puts the old row back.
    c.enable(ids::bl_test::kGain, true);
}

void BlTestRules::open(RuleControls& c) {
    auto& t = loaded_.setup;
    open_window(c);
    for (int ch = 0; ch < 4; ++ch) c.set_check(kBlChannels[ch], t.B_CH[0][0] == ch);
    c.set_check(ids::bl_test::kOn, t.B_ON[0][0] == 1);
    enable_controls(c);
    show_start(c);
    show_end(c, false);
    c.fill_list(ids::bl_test::kSmoothing, smoothing_texts());
    c.set_selection(ids::bl_test::kSmoothing, t.smooth_d[0][0][GROUP_BL]);
    // A blank row above the gains, row 0 for the code below the first.
    std::vector<std::string> gains{"    "};
    gains.insert(gains.end(), std::begin(field_words::kBlGain), std::end(field_words::kBlGain));
    c.fill_list(ids::bl_test::kGain, gains);
    // Rows are the stored gain plus 3, because of the blank row: gain -2 is row 1, gain 0 is row 3
    // and gain 4 is row 7.
    c.set_selection(ids::bl_test::kGain, t.B_GAIN[0][0] + 3);
}

void BlTestRules::recompute() {
    recompute_bl_curve(loaded_);
    repaint();
}

void BlTestRules::clicked(RuleControls& c, int id) {
    auto& t = loaded_.setup;
    if (id == ids::bl_test::kClose) {
        g_testdialogs.bl_tool_enabled = 1;
        return;
    }
    if (id == ids::bl_test::kOn) {
        t.B_ON[0][0] = c.checked(id) ? 1 : 0;
        enable_controls(c);
        recompute();
        return;
    }
    // The channel checks act as one exclusive group. Choosing a channel repaints without
    // recomputing the curve, whereas the on/off switch and the lists recompute it.
    for (int ch = 0; ch < 4; ++ch)
        if (id == kBlChannels[ch]) {
            t.B_CH[0][0] = ch;
            for (int o = 0; o < 4; ++o) c.set_check(kBlChannels[o], o == ch);
            repaint();
        }
}

void BlTestRules::selected(RuleControls& c, int id) {
    auto& t = loaded_.setup;
    const int index = c.selection(id);
    // While Bl is off a choice is not stored; the list returns to the row of the value in force.
    if (t.B_ON[0][0] != 1) {
        c.set_selection(
            id, id == ids::bl_test::kGain ? t.B_GAIN[0][0] + 3 : t.smooth_d[0][0][GROUP_BL]);
        return;
    }
    if (id == ids::bl_test::kSmoothing) {
        if (index >= 0 && index <= 7) t.smooth_d[0][0][GROUP_BL] = static_cast<std::int16_t>(index);
        c.set_selection(id, t.smooth_d[0][0][GROUP_BL]);
    } else if (id == ids::bl_test::kGain) {
        // Row 0 is the blank one and is refused, as is -1 or anything above 7; the next line then
        // reselects the stored gain's row.
        if (index >= 1 && index <= 7) t.B_GAIN[0][0] = index - 3;
        c.set_selection(id, t.B_GAIN[0][0] + 3);
    } else {
        return;
    }
    recompute();
}

void BlTestRules::closed() {
    g_testdialogs.bl_tool_enabled = 1;
}

// --- R-23 ---------------------------------------------------------------------

namespace {
constexpr int kR23Sources[3] = {ids::r23_test::kSrcA, ids::r23_test::kSrcB, ids::r23_test::kSrcD};
// Setup channel numbers in the order of the source buttons above; the two arrays are read by the
// same index, so the third button means channel 3, not 2.
constexpr int kChannels[3] = {0, 1, 3};
}  // namespace

// The start points into the setup but the end into shown_end_, a working copy that reaches R23_END
// through take_shown_end. The base gets the address before that member is initialised, so it must
// not read it while being constructed.
R23TestRules::R23TestRules(LoadedType& loaded)
    : PointWindowRules(loaded,
                       {ids::r23_test::kStart, ids::r23_test::kStartSpin, ids::r23_test::kEnd,
                        ids::r23_test::kEndSpin},
                       &loaded.setup.R23_START[0][0], &shown_end_) {}

DialogBindings R23TestRules::bindings() const {
    DialogBindings b;
    b.clicks = {ids::r23_test::kOn,   ids::r23_test::kDispB, ids::r23_test::kDispD,
                ids::r23_test::kSrcA, ids::r23_test::kSrcB,  ids::r23_test::kSrcD,
                ids::r23_test::kClose};
    b.edits = {ids::r23_test::kStart, ids::r23_test::kEnd};
    b.lists = {ids::r23_test::kSmoothing};
    b.spins = {ids::r23_test::kStartSpin, ids::r23_test::kEndSpin};
    return b;
}

// With by_channel set, a display button also needs its channel's group_enabled entry to be 1.
// Opening passes false and the on/off click passes true, so the same setup can enable different
// buttons in the two cases. A source button needs its channel on its own input either way.
void R23TestRules::enable_controls(RuleControls& c, bool by_channel) const {
    const bool on = loaded_.setup.R23_ON[0][0] == 1;
    c.enable(ids::r23_test::kDispB, on && (!by_channel || loaded_.setup.group_enabled[0][1] == 1));
    c.enable(ids::r23_test::kDispD, on && (!by_channel || loaded_.setup.group_enabled[0][3] == 1));
    for (int i = 0; i < 3; ++i) c.enable(kR23Sources[i], on && own_input(loaded_, kChannels[i]));
    for (int id :
         {static_cast<int>(ids::r23_test::kSmoothing), static_cast<int>(ids::r23_test::kStart),
          static_cast<int>(ids::r23_test::kStartSpin), static_cast<int>(ids::r23_test::kEnd),
          static_cast<int>(ids::r23_test::kEndSpin)})
        c.enable(id, on);
}

void R23TestRules::take_shown_end() {
    loaded_.setup.R23_END[0][0] = shown_end_;
}

void R23TestRules::open(RuleControls& c) {
    auto& t = loaded_.setup;
    open_window(c);
    c.set_check(ids::r23_test::kDispB, t.R23_CH[0][0] == 1);
    c.set_check(ids::r23_test::kDispD, t.R23_CH[0][0] == 3);
    for (int i = 0; i < 3; ++i) c.set_check(kR23Sources[i], t.R23_IN[0][0] == kChannels[i]);
    c.set_check(ids::r23_test::kOn, t.R23_ON[0][0] == 1);
    enable_controls(c, false);
    shown_end_ = t.R23_END[0][0];
    // An end equal to the start is an empty window, so the last point is offered instead: with 200
    // points, index 199. Only the working copy changes here; R23_END keeps its value until
    // take_shown_end runs.
    if (shown_end_ == t.R23_START[0][0]) shown_end_ = std::max(points(loaded_) - 1, 0);
    show_start(c);
    show_end(c, false);
    c.fill_list(ids::r23_test::kSmoothing, smoothing_texts());
    c.set_selection(ids::r23_test::kSmoothing, t.smooth_d[0][0][GROUP_R23]);
}

void R23TestRules::clicked(RuleControls& c, int id) {
    auto& t = loaded_.setup;
    // Done before the id is looked at, so every click stores the end, including Close, which
    // matches nothing below.
    take_shown_end();
    switch (id) {
        case ids::r23_test::kOn:
            t.R23_ON[0][0] = c.checked(id) ? 1 : 0;
            enable_controls(c, true);
            return;
        case ids::r23_test::kDispB:
        case ids::r23_test::kDispD:
            t.R23_CH[0][0] = id == ids::r23_test::kDispB ? 1 : 3;
            c.set_check(ids::r23_test::kDispB, id == ids::r23_test::kDispB);
            c.set_check(ids::r23_test::kDispD, id == ids::r23_test::kDispD);
            return;
    }
    for (int i = 0; i < 3; ++i)
        if (id == kR23Sources[i]) {
            t.R23_IN[0][0] = kChannels[i];
            for (int o = 0; o < 3; ++o) c.set_check(kR23Sources[o], o == i);
        }
}

// Smoothing is stored whether or not R-23 is on, and an index outside 0 to 7 leaves the old value
// selected.
void R23TestRules::selected(RuleControls& c, int id) {
    take_shown_end();
    const int index = c.selection(id);
    auto& smooth = loaded_.setup.smooth_d[0][0][GROUP_R23];
    if (index >= 0 && index <= 7) smooth = static_cast<std::int16_t>(index);
    c.set_selection(id, smooth);
}
