/*
 * Chooses which channels the statistics graphs show, which curves they draw and which channels
 * take part in the best fit. The constructor reads the stored options, on_init checks and greys
 * the boxes, and the click handlers keep the members in step with them. Ok stores the curve and
 * fit options and writes the settings; the channel display waits in state_ until apply_selection
 * is called. A display flag of 0 means shown, while 2 restricts the view to that one choice and
 * greys the rest.
 */
#include "utility/gui/select_curve_dialog.h"

#include <cstddef>
#include <cstdio>

#include "app/app_state.h"
#include "app/dialog_resource.h"
#include "graph/graph_state.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "typedb/typedb_state.h"
#include "utility/utility_state.h"

namespace {

UtilityState& u = g_utility;

using namespace ids::select_curve;

// "Display Channels" and "Select Best Fit" boxes, by CurveChoiceGroup.
constexpr int kDisplayBox[CHOICE_GROUPS] = {kShowA,     kShowB,   kShowC,  kShowD,  kShowCurrent,
                                            kShowPhase, kShowThd, kShowBl, kShowR23};
constexpr int kFitBox[CHOICE_GROUPS] = {kFitA,     kFitB,   kFitC,  kFitD,  kFitC2,
                                        kFitPhase, kFitThd, kFitBl, kFitR23};
constexpr int kFitKey[CHOICE_GROUPS] = {35, 36, 37, 38, 66, 69, 70, 71, 85};

// "Display Curve": Upper, Lower, Max, Min, Ave, +STD, -STD.
constexpr int kCurveBox[7] = {kUpper, kLower, kMax, kMin, kAverage, kPlusStd, kMinusStd};
// Same order as kCurveBox: index 4 is Ave in both. Manual collection relies on it, as it stops
// after the first five and so leaves out the two STD curves.
constexpr int kCurveKey[7] = {22, 23, 24, 25, 26, 27, 28};
constexpr int kManualCurves = 5;  // Upper to Ave

bool key_on(int key) {
    return global_option_on(key);
}

// "ON " is padded to the length of "OFF", and snprintf cuts the text to the entry's size.
void store_option(int key, bool on) {
    std::snprintf(g_settings.global_settings[key], sizeof g_settings.global_settings[key], "%s",
                  on ? "ON " : "OFF");
}

bool manual_collection() {
    return u.collect_mode == 'M' || u.collect_mode == 'm';
}

bool channel_enabled(int ch) {
    return g_typedb.loaded.setup.group_enabled[0][ch] == 1;
}

bool test_on_channel(int test, int ch) {
    return choice_test_on(g_typedb.loaded, test) &&
           choice_test_channel(g_typedb.loaded, test) == ch;
}

}  // namespace

// Only the first character counts: "4  " gives index 2, and an empty setting gives 1, the entry
// for 3.
int UtilSelectC8::sigma_index_of_setting() {
    // A value that names no multiplier means 3, as the statistics use it.
    switch (g_settings.global_settings[29][0]) {
        case '2':
            return 0;
        case '4':
            return 2;
        case '5':
            return 3;
        default:
            return 1;
    }
}

UtilSelectC8::UtilSelectC8() : ui::Dialog(dialog_resource(kDialog)), manual_(manual_collection()) {
    // What manual collection does not read here, ok_clicked does not write either, so the stored
    // STD and fit options survive it.
    const int curves = manual_ ? kManualCurves : 7;
    for (int i = 0; i < curves; ++i) curve_[i] = key_on(kCurveKey[i]);
    if (!manual_)
        for (int g = 0; g < CHOICE_GROUPS; ++g) fit_[g] = key_on(kFitKey[g]);

    for (int g = 0; g < CHOICE_GROUPS; ++g) {
        // The index is captured by value, since the loop variable is gone when a click arrives.
        on(kDisplayBox[g], ui::Notify::Clicked, [this, g] { display_clicked(g); });
        on(kFitBox[g], ui::Notify::Clicked, [this, g] { fit_clicked(g); });
    }
    for (int i = 0; i < 7; ++i)
        on(kCurveBox[i], ui::Notify::Clicked, [this, i] { curve_clicked(i); });
    on(kSigmaList, ui::Notify::SelChange, [this] { sigma_index_ = cur_sel(kSigmaList); });
    on(kRefList, ui::Notify::SelChange, [this] { ref_index_ = cur_sel(kRefList); });
    on(kOk, ui::Notify::Clicked, [this] { ok_clicked(); });
    on(kCancel, ui::Notify::Clicked, [this] { end_dialog(ui::IDCANCEL); });
}

bool UtilSelectC8::on_init() {
    for (int i = 0; i < 7; ++i) check(kCurveBox[i], curve_[i]);
    for (int g = 0; g < CHOICE_GROUPS; ++g) check(kFitBox[g], fit_[g]);

    if (manual_) {
        ref_index_ = 0;
        enable_item(kSigmaList, false);
        add_string(kRefList, "AVE.");
        set_cur_sel(kRefList, 0);
        enable_item(kRefList, false);
        enable_item(kCurveBox[5], false);
        enable_item(kCurveBox[6], false);
        check(kFitBox[CHOICE_A], true);
        for (int g : {CHOICE_B, CHOICE_C, CHOICE_D, CHOICE_CURRENT}) check(kFitBox[g], false);
        for (int g : {CHOICE_CURRENT, CHOICE_PHASE, CHOICE_THD, CHOICE_BL, CHOICE_R23})
            enable_item(kFitBox[g], false);
    } else {
        // Only the first letter is read: "USER" gives 1 and anything else means AVE.
        ref_index_ = g_settings.global_settings[39][0] == 'U' ? 1 : 0;
        sigma_index_ = sigma_index_of_setting();
        for (const char* s : {"2", "3", "4", "5"}) add_string(kSigmaList, s);
        set_cur_sel(kSigmaList, sigma_index_);
        add_string(kRefList, "AVE.");
        add_string(kRefList, "USER");
        set_cur_sel(kRefList, ref_index_);
    }

    // One channel taken into the processing is the one shown.
    int taken = 0, last = -1;
    // If B is the only group taken, taken is 1 and last is GROUP_B, so B's flag becomes 2. This
    // must come before the rows are laid out, because they read the flags.
    for (int g = 0; g < GROUP_COUNT; ++g)
        if (u.stat_groups[g] == 1) {
            ++taken;
            last = g;
        }
    if (taken == 1 && last >= GROUP_A && last <= GROUP_D) choice_display_flag(last) = 2;
    if (g_graph.display_select.c2 == 0 && u.util_c_mode == 2) g_graph.display_select.c2 = 2;

    // The channel rows are set up only when nothing is restricted; otherwise restricted_layout
    // decides about the boxes.
    bool any_restricted = false;
    for (int g = 0; g < CHOICE_GROUPS; ++g) any_restricted = any_restricted || choice_restricted(g);
    if (!any_restricted)
        for (int ch = CHOICE_A; ch <= CHOICE_D; ++ch) channel_row(ch);

    for (int g = CHOICE_A; g <= CHOICE_CURRENT; ++g) {
        if (choice_display_flag(g) != 2) continue;
        // This clears every box, so it has to run before the restricted channel's own boxes are
        // checked.
        restricted_layout();
        if (g == CHOICE_CURRENT) {
            state_[CHOICE_CURRENT] = 1;
            check(kDisplayBox[CHOICE_CURRENT], true);
            if (!manual_) check(kFitBox[CHOICE_CURRENT], true);
        } else {
            check(kDisplayBox[g], true);
            check(kFitBox[g], true);
            fit_[g] = true;
            if (g == CHOICE_C) state_[CHOICE_CURRENT] = 1;
        }
    }
    // The tests come after the channels, in ascending order, because a restricted channel or
    // earlier test rules out those that follow.
    for (int g = CHOICE_PHASE; g <= CHOICE_R23; ++g) test_row(g);
    return true;
}

void UtilSelectC8::channel_row(int ch) {
    auto off = [this](int g) {
        enable_item(kDisplayBox[g], false);
        enable_item(kFitBox[g], false);
        fit_[g] = false;
    };
    auto row_off = [&] {
        off(ch);
        if (ch == CHOICE_B) {
            enable_item(kFitBox[CHOICE_PHASE], false);
            fit_[CHOICE_PHASE] = false;
        }
        if (ch == CHOICE_C) {
            state_[CHOICE_CURRENT] = 0;
            enable_item(kDisplayBox[CHOICE_CURRENT], false);
        }
    };
    if (!channel_enabled(ch)) {
        row_off();
        if (ch == CHOICE_C) {
            enable_item(kFitBox[CHOICE_CURRENT], false);
            fit_[CHOICE_CURRENT] = false;
        }
        return;
    }
    enable_item(kFitBox[ch], !manual_);
    const int flag = choice_display_flag(ch);
    state_[ch] = flag == 0 ? 1 : 0;
    check(kDisplayBox[ch], flag == 0);
    // n counts what the channel can show: itself when its flag is 0, each test measured on it and,
    // for C, the current when available. B with flag 1 but Phase measured on it gives 1 and keeps
    // its row; at 0 the row is greyed.
    int n = flag == 0 ? 1 : 0;
    for (int test : {CHOICE_PHASE, CHOICE_THD, CHOICE_BL, CHOICE_R23})
        if (test_on_channel(test, ch)) ++n;
    if (ch == CHOICE_C) {
        if (g_typedb.loaded.c2_available[0] == 1) {
            ++n;
            const bool current = g_graph.display_select.c2 == 0;
            state_[CHOICE_CURRENT] = current ? 1 : 0;
            check(kDisplayBox[CHOICE_CURRENT], current);
        } else {
            state_[CHOICE_CURRENT] = 0;
            enable_item(kDisplayBox[CHOICE_CURRENT], false);
        }
    }
    if (n == 0) row_off();
}

// The caller checks its one remaining choice afterwards. The fit of Current keeps its value, and
// state_ is cleared from Current to R-23 only.
void UtilSelectC8::restricted_layout() {
    for (int g = 0; g < CHOICE_GROUPS; ++g) {
        for (int id : {kDisplayBox[g], kFitBox[g]}) {
            enable_item(id, false);
            check(id, false);
        }
        if (g != CHOICE_CURRENT) fit_[g] = false;
    }
    for (int g = CHOICE_CURRENT; g <= CHOICE_R23; ++g) state_[g] = 0;
}

// A test applies when it is on in the type and neither a channel, Current nor an earlier test is
// restricted. With Phase restricted, the Thd, Bl and R-23 rows are therefore greyed.
void UtilSelectC8::test_row(int test) {
    bool applies = choice_test_on(g_typedb.loaded, test);
    for (int g = CHOICE_A; g <= CHOICE_CURRENT; ++g)
        applies = applies && choice_display_flag(g) != 2;
    for (int earlier = CHOICE_PHASE; earlier < test; ++earlier)
        applies = applies && !choice_restricted(earlier);
    if (!applies) {
        state_[test] = 0;
        enable_item(kDisplayBox[test], false);
        if (test != CHOICE_R23) {
            enable_item(kFitBox[test], false);
            fit_[test] = false;
        }
        return;
    }
    const bool shown = choice_display_flag(test) == 0;
    state_[test] = shown ? 1 : 0;
    check(kDisplayBox[test], shown);
    if (!choice_restricted(test)) return;
    restricted_layout();
    check(kDisplayBox[test], true);
    state_[test] = 1;
    if (!manual_) check(kFitBox[test], true);
    fit_[test] = true;
}

// Checking a box is always accepted. For a clearing click, the boxes as they now stand go to
// choice_box_may_clear, and if it refuses, the box is checked again.
void UtilSelectC8::display_clicked(int group) {
    const int id = kDisplayBox[group];
    if (is_checked(id)) {
        state_[group] = 1;
        return;
    }
    bool checked[CHOICE_GROUPS];
    for (int g = 0; g < CHOICE_GROUPS; ++g) checked[g] = is_checked(kDisplayBox[g]);
    if (choice_box_may_clear(g_typedb.loaded, group, checked)) {
        state_[group] = 0;
        return;
    }
    check(id, true);
    state_[group] = 1;
}

namespace {

// A row's last box stays checked: a click that clears it checks it again.
template <std::size_t N>
void keep_one_checked(ui::Dialog& d, bool (&row)[N], const int (&boxes)[N], int index) {
    // The flags decide, not the boxes on screen. If only index 0 is true and its box is cleared,
    // no flag remains, so box 0 and its flag are set again.
    row[index] = d.is_checked(boxes[index]);
    for (bool on : row)
        if (on) return;
    d.check(boxes[index], true);
    row[index] = true;
}

}  // namespace

void UtilSelectC8::curve_clicked(int index) {
    keep_one_checked(*this, curve_, kCurveBox, index);
}

void UtilSelectC8::fit_clicked(int group) {
    keep_one_checked(*this, fit_, kFitBox, group);
}

void UtilSelectC8::ok_clicked() {
    // Ave is stored in manual collection too: its box is there to be used.
    const int curves = manual_ ? kManualCurves : 7;
    for (int i = 0; i < curves; ++i) store_option(kCurveKey[i], curve_[i]);
    if (!manual_) {
        for (int g = 0; g < CHOICE_GROUPS; ++g) store_option(kFitKey[g], fit_[g]);
        std::snprintf(g_settings.global_settings[39], sizeof g_settings.global_settings[39], "%s",
                      ref_index_ == 1 ? "USER" : "AVE.");
        static const char* const kSigma[4] = {"2  ", "3  ", "4  ", "5  "};
        // An index outside 0 to 3, as from a list without a selection, falls back to 1 and stores
        // 3.
        std::snprintf(g_settings.global_settings[29], sizeof g_settings.global_settings[29], "%s",
                      kSigma[sigma_index_ >= 0 && sigma_index_ <= 3 ? sigma_index_ : 1]);
    }
    // Written once every option is in memory, so the file gets the whole choice.
    write_sw_config(g_app.home_path);
    end_dialog(ui::IDOK);
}

// Ok does not apply the channel boxes by itself; the opener has to call this after the dialog for
// them to take effect.
void UtilSelectC8::apply_selection() const {
    apply_curve_choice(g_typedb.loaded, state_);
}
