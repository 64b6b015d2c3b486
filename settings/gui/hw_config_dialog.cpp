/*
 * Edits the hardware configuration on a working copy. on_init fills v_ and labels_ from
 * g_settings, the control handlers change just that copy, and on_ok stores it in g_settings,
 * writes the file and reloads the default range factors. Typed numbers and labels reach the copy
 * when their box loses the focus; on_ok does not read the boxes. Small tables, kOutputGrid,
 * label_fields_ and numbers_, tie controls to their values, so one handler serves several
 * controls.
 */
#include "settings/gui/hw_config_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/app_state.h"
#include "app/dialog_resource.h"
#include "settings/config_text.h"
#include "settings/hw_config.h"
#include "settings/links.h"
#include "settings/settings_state.h"

using settings::copy_text;

namespace {

enum { kNoiseLabel, kApprovedLabel, kRejectedLabel };

// Index of a key of g_settings.hw_config (p00..p25, p41, p43..p47).
int hw_index(int key) {
    // Valid for the listed keys only: 41 gives 26, 43 gives 27 and 47 gives 31. Key 42 would land
    // on 26 as well and key 30 on 14, so callers leave out 26 to 40 and 42.
    if (key <= 25) return key;
    if (key == 41) return 26;
    return key - 16;
}

std::string formatted(const char* format, int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// A blank is refused as the last character, while a stored "Ambient Noise" passes because it ends
// in a letter.
bool label_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The edit's text without its last character when that one is refused.
void drop_refused_last(ui::Dialog& d, int id, bool (*ok)(const std::string&, char)) {
    // The check gets the whole text, new character included, so that a rule can depend on the
    // position, as the minus sign's does in number_changed.
    std::string text = d.item_text(id);
    if (!text.empty() && !ok(text, text.back()))
        d.set_item_text(id, text.substr(0, text.size() - 1));
}

}  // namespace

HwCfgZ950::HwCfgZ950(std::string home, ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::hw_config::kDialog), owner), home_(std::move(home)) {
    // The rows point into v_ and labels_ of this object, and the handlers below keep pointers to
    // the rows, so the dialog must stay where it was built and the tables must be filled before
    // the handlers are bound.
    label_fields_ = {{
        {ids::hw_config::kNoiseOn, ids::hw_config::kNoiseText, &v_[34], labels_[kNoiseLabel],
         "Ambient Noise"},
        {ids::hw_config::kApproveOn, ids::hw_config::kApproveText, &v_[32], labels_[kApprovedLabel],
         "APPROVED"},
        {ids::hw_config::kRejectOn, ids::hw_config::kRejectText, &v_[30], labels_[kRejectedLabel],
         "REJECTED"},
    }};
    // Typed values and arrow steps have separate limits. A phase delay of 800 may be typed and is
    // kept on leaving the box, but a following arrow step of +1 is clamped to 500.
    numbers_ = {{
        {ids::hw_config::kLatency, ids::hw_config::kLatencySpin, -1000, 1000, -1000, 1000, "%4d",
         &v_[26]},
        {ids::hw_config::kTestDelay, ids::hw_config::kTestDelaySpin, 0, 9999, 0, 9999, "%4d",
         &v_[21]},
        {ids::hw_config::kPhaseDelay, ids::hw_config::kPhaseDelaySpin, 0, 999, 0, 500, "%3d",
         &v_[36]},
    }};
    for (int row = 0; row < static_cast<int>(kOutputGrid.size()); ++row)
        for (int column = 0; column < 4; ++column)
            on(kOutputGrid[row].boxes[column], ui::Notify::Clicked,
               [this, row, column] { grid_clicked(row, column); });
    // The rate codes do not follow the order of the rates: 0 is 96K, 1 is 48K and 2 is 192K.
    on(ids::hw_config::kRate96K, ui::Notify::Clicked, [this] { rate_clicked(0); });
    on(ids::hw_config::kRate48K, ui::Notify::Clicked, [this] { rate_clicked(1); });
    on(ids::hw_config::kRate192K, ui::Notify::Clicked, [this] { rate_clicked(2); });
    // v_[40] is 1 for a negative pulse. Clearing the positive box gives 1 just as checking the
    // negative one does, so one of the two is always left checked.
    auto pulse = [this](bool neg_box) {
        // The clicked box decides; the other shows the opposite.
        v_[40] = neg_box ? (is_checked(ids::hw_config::kPulseNeg) ? 1 : 0)
                         : (is_checked(ids::hw_config::kPulsePos) ? 0 : 1);
        check(ids::hw_config::kPulseNeg, v_[40] == 1);
        check(ids::hw_config::kPulsePos, v_[40] == 0);
    };
    on(ids::hw_config::kPulsePos, ui::Notify::Clicked, [pulse] { pulse(false); });
    on(ids::hw_config::kPulseNeg, ui::Notify::Clicked, [pulse] { pulse(true); });
    // Does not read the box's state: clicking the flag that is already chosen checks it again
    // instead of leaving both empty.
    auto flag = [this](int yellow) {
        v_[29] = yellow;
        check(ids::hw_config::kFlagRed, yellow == 0);
        check(ids::hw_config::kFlagYellow, yellow == 1);
    };
    on(ids::hw_config::kFlagRed, ui::Notify::Clicked, [flag] { flag(0); });
    on(ids::hw_config::kFlagYellow, ui::Notify::Clicked, [flag] { flag(1); });
    bind_check(ids::hw_config::kSumResults, &v_[19]);
    bind_check(ids::hw_config::kSwapInputs, &v_[37]);
    bind_check(ids::hw_config::kDisableMonitor, &v_[38]);
    bind_check(ids::hw_config::kPcSound, &v_[47]);
    bind_check(ids::hw_config::kAveFile, &v_[18]);
    bind_check(ids::hw_config::kCrest, &v_[39]);  // 1 while checked; inverted on Ok
    bind_check(ids::hw_config::kRunInit, &v_[46]);
    bind_check(ids::hw_config::kRightInvert, &v_[44]);
    // The list positions are the mode codes themselves: 0 Auto, 1 On, 2 Off. A position outside
    // them, such as no selection, leaves the mode as it was.
    on(ids::hw_config::kExtAmp, ui::Notify::SelChange, [this] {
        int sel = cur_sel(ids::hw_config::kExtAmp);
        if (sel >= 0 && sel <= 2) v_[45] = sel;
    });
    for (const Label& l : label_fields_) {
        const Label* lp = &l;
        // The value is flipped here and show_label then sets the box from it, so value and box
        // cannot drift apart.
        on(l.box, ui::Notify::Clicked, [this, lp] {
            *lp->on = *lp->on ? 0 : 1;
            show_label(*lp);
        });
        on(l.edit, ui::Notify::Changed, [this, lp] { label_changed(*lp); });
        on(l.edit, ui::Notify::KillFocus, [this, lp] { label_left(*lp); });
    }
    for (const Number& n : numbers_) {
        const Number* np = &n;
        on(n.edit, ui::Notify::Changed, [this, np] { number_changed(*np); });
        on(n.edit, ui::Notify::KillFocus, [this, np] { number_left(*np); });
        on_spin(n.spin, [this, np](int pos, int delta) {
            *np->value = std::clamp(pos + delta, np->spin_low, np->spin_high);
            set_item_text(np->edit, formatted(np->format, *np->value));
        });
    }
    on(ids::hw_config::kOk, ui::Notify::Clicked, [this] { on_ok(); });
}

void HwCfgZ950::bind_check(int id, int* value) {
    // The box's own state after the click is copied as 0 or 1; value points into v_, so g_settings
    // is untouched until on_ok.
    on(id, ui::Notify::Clicked, [this, id, value] { *value = is_checked(id) ? 1 : 0; });
}

bool HwCfgZ950::on_init() {
    rate_changed_ = 0;
    // Keys 26 to 40 live in fields of their own and are loaded below where this dialog edits them.
    // Key 42, the buffer size, has no control here.
    for (int key = 0; key <= 47; ++key)
        if (key <= 25 || key == 41 || key >= 43) v_[key] = g_settings.hw_config[hw_index(key)];
    v_[26] = g_settings.latency_correction;
    v_[29] = g_settings.reject_flag_yellow;
    v_[30] = g_settings.reject_text_on;
    v_[32] = g_settings.approve_text_on;
    v_[34] = g_settings.noise_text_on;
    v_[36] = g_settings.phase_delay_base;
    v_[37] = g_settings.swap_inputs;
    v_[38] = g_settings.monitor_disabled;
    // The box shows the opposite of the setting: model_flag 0 gives a checked box. on_ok turns it
    // back.
    v_[39] = g_settings.model_flag ? 0 : 1;
    v_[40] = g_settings.output_pulse_negative;
    copy_text(labels_[kNoiseLabel], g_settings.label_ambient_noise);
    copy_text(labels_[kApprovedLabel], g_settings.label_approved);
    copy_text(labels_[kRejectedLabel], g_settings.label_rejected);

    check(ids::hw_config::kSumResults, v_[19] == 1);
    // Corrected before it is shown, since a code such as 5 would leave all three rate boxes empty.
    if (v_[15] < 0 || v_[15] > 2) v_[15] = 0;
    rate_clicked(v_[15]);
    for (const Number& n : numbers_) {
        set_item_text(n.edit, formatted(n.format, *n.value));
        set_spin_range(n.spin, n.spin_low, n.spin_high);
        set_spin_pos(n.spin, *n.value);
    }
    limit_text(ids::hw_config::kTestDelay, 4);
    // Five characters make room for the sign, as in "-1000".
    limit_text(ids::hw_config::kLatency, 5);
    limit_text(ids::hw_config::kPhaseDelay, 3);
    for (int row = 0; row < static_cast<int>(kOutputGrid.size()); ++row) {
        // A reference into v_, so an invalid line is set to 0 in the working copy too and is
        // stored that way on Ok.
        int& value = v_[kOutputGrid[row].key];
        if (value < 0 || value > 3) value = 0;
        grid_clicked(row, value);
    }
    check(ids::hw_config::kRightInvert, v_[44] == 1);
    for (const char* item : {"Auto", "On", "Off"}) insert_string(ids::hw_config::kExtAmp, -1, item);
    set_cur_sel(ids::hw_config::kExtAmp, std::clamp(g_settings.ext_amp_mode, 0, 2));
    for (const Label& l : label_fields_) {
        // Sixteen characters and the terminator fill a row of labels_.
        limit_text(l.edit, 16);
        show_label(l);
    }
    check(ids::hw_config::kFlagYellow, v_[29] == 1);
    check(ids::hw_config::kFlagRed, v_[29] != 1);
    check(ids::hw_config::kAveFile, v_[18] == 1);
    check(ids::hw_config::kSwapInputs, v_[37] == 1);
    check(ids::hw_config::kDisableMonitor, v_[38] == 1);
    check(ids::hw_config::kCrest, v_[39] == 1);
    check(ids::hw_config::kPulseNeg, v_[40] == 1);
    check(ids::hw_config::kPulsePos, v_[40] != 1);
    check(ids::hw_config::kRunInit, v_[46] == 1);
    check(ids::hw_config::kPcSound, v_[47] == 1);
    return true;
}

void HwCfgZ950::grid_clicked(int row, int column) {
    // Makes the four boxes of a row act as one choice: the column is stored and the other three
    // are cleared. on_init uses it too, to show the loaded line.
    v_[kOutputGrid[row].key] = column;
    for (int c = 0; c < 4; ++c) check(kOutputGrid[row].boxes[c], c == column);
}

void HwCfgZ950::rate_clicked(int rate) {
    v_[15] = rate;
    check(ids::hw_config::kRate96K, rate == 0);
    check(ids::hw_config::kRate48K, rate == 1);
    check(ids::hw_config::kRate192K, rate == 2);
}

void HwCfgZ950::show_label(const Label& l) {
    // While the label is off, the box is disabled and shows the built-in text; the user's own text
    // stays in stored and comes back when the label is switched on.
    bool on = *l.on == 1;
    check(l.box, on);
    enable_item(l.edit, on);
    set_item_text(l.edit, on ? l.stored : l.fixed);
}

void HwCfgZ950::number_changed(const Number& n) {
    // The latency row is recognised by its address, so it must stay first in numbers_ and rows
    // must be passed by reference. It alone takes a minus sign, and only as the first character.
    if (&n == &numbers_[0])
        drop_refused_last(*this, n.edit, [](const std::string& text, char c) {
            return (c >= '0' && c <= '9') || (c == '-' && text.size() == 1);
        });
    else
        drop_refused_last(*this, n.edit,
                          [](const std::string&, char c) { return c >= '0' && c <= '9'; });
}

void HwCfgZ950::number_left(const Number& n) {
    *n.value = std::clamp(settings::leading_int(item_text(n.edit)), n.low, n.high);
    // Moves the spin control to the typed value, so that the next arrow step starts from there. A
    // latency typed as -2500 becomes -1000 in the value, the spin and the box.
    set_spin_pos(n.spin, *n.value);
    set_item_text(n.edit, formatted(n.format, *n.value));
}

void HwCfgZ950::label_changed(const Label& l) {
    drop_refused_last(*this, l.edit, [](const std::string&, char c) { return label_char(c); });
}

void HwCfgZ950::label_left(const Label& l) {
    // With the label off the box holds the built-in text, which must not replace the stored one.
    if (*l.on != 1) return;
    copy_text(l.stored, 17, item_text(l.edit).substr(0, 16));
    set_item_text(l.edit, l.stored);
}

void HwCfgZ950::on_ok() {
    g_settings.hw_config[19] = v_[19];
    g_settings.hw_config[21] = v_[21];
    g_settings.latency_correction = v_[26];
    // Has to precede the loop, which copies v_[15] over the old rate and would make the two equal.
    if (v_[15] != g_settings.hw_config[15]) rate_changed_ = 1;
    // Keys 19 and 21 are already stored above. Keys 17 and 22 have no control here and keep the
    // values they had.
    for (int key = 0; key <= 25; ++key)
        if (key != 17 && key != 19 && key != 21 && key != 22) g_settings.hw_config[key] = v_[key];
    for (int key : {41, 43, 44, 45, 46, 47}) g_settings.hw_config[hw_index(key)] = v_[key];
    // The mode is held twice, in hw_config and in this field that take_ext_amplifier reads, so
    // both are set.
    g_settings.ext_amp_mode = v_[45];
    g_settings.noise_text_on = v_[34];
    copy_text(g_settings.label_ambient_noise, labels_[kNoiseLabel]);
    g_settings.approve_text_on = v_[32];
    copy_text(g_settings.label_approved, labels_[kApprovedLabel]);
    g_settings.reject_flag_yellow = v_[29];
    g_settings.reject_text_on = v_[30];
    copy_text(g_settings.label_rejected, labels_[kRejectedLabel]);
    g_settings.phase_delay_base = v_[36];
    g_settings.swap_inputs = v_[37];
    g_settings.monitor_disabled = v_[38];
    g_settings.model_flag = v_[39] == 1 ? 0 : 1;
    g_settings.output_pulse_negative = v_[40];
    // The monitor copy's buffer is allocated at start-up only: switching the
    // PC sound on takes effect at the next start, off at once.
    if (v_[47] != 1) g_settings.pc_sound_monitor_on = 0;
    g_settings.right_invert = v_[44] == 1 ? 1 : 0;
    // The file is composed from g_settings, not from v_, so every value must have been stored by
    // now.
    write_hw_config_file(home_);
    g_settings_links.load_default_range_factors();
    end_dialog(ui::IDOK);
}

bool run_hw_config(const std::string& home, ui::Window* owner) {
    HwCfgZ950 dialog(home, owner);
    dialog.run_modal();
    // The flag is set in on_ok alone, so leaving the dialog another way returns false.
    return dialog.sample_rate_changed() == 1;
}
