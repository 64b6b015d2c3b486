/*
 * Edits the global settings in one dialog and puts them in force on OK. The constructor copies
 * g_settings into members and binds the handlers; on_init fills the controls from those members
 * and then sets up the instrument. Handlers keep the choices in the members, and on_ok copies them
 * back, writes the configuration and sends the instrument its settings again. Folder boxes keep
 * two values, the text being typed and the last folder confirmed, and on_ok goes on only when they
 * agree. Cancel drops the members, but a folder already made on disk stays.
 */
#include "settings/gui/global_menu_dialog.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/dialog_resource.h"
#include "app/dir_files.h"
#include "app/gui/file_dialogs.h"
#include "platform/sys/files.h"
#include "settings/config_text.h"
#include "settings/hw_config.h"
#include "settings/links.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"

using settings::copy_text;

namespace {

constexpr int kFirstSystem = 0;
constexpr int kChannelC = 2;

// Settings are short texts told apart by their second letter, since "ON " and "OFF" share the
// first: N is on, F is off, U is "AUT", and E against X separates "KEY" from "EXT".
char second(int k) {
    return g_settings.global_settings[k][1];
}
// is_on and is_off are not opposites: "AUT" or an empty field is neither. Which of them a caller
// tests therefore decides what such a field counts as.
bool is_on(int k) {
    return second(k) == 'N' || second(k) == 'n';
}
bool is_off(int k) {
    return second(k) == 'F' || second(k) == 'f';
}
void set_field(int k, const char* text) {
    copy_text(g_settings.global_settings[k], text);
}
// "ON " is padded to the three characters of "OFF".
const char* on_off(int v) {
    return v ? "ON " : "OFF";
}

std::string formatted(const char* format, double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

// The cast is needed because isalpha is undefined for negative char values, which letters outside
// ASCII can have.
bool is_letter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Where g_settings.gain_adjust keeps the gains of input 1..6 and channel C.
constexpr std::array<int, 7> kGainSlot = {0, 1, 3, 4, 5, 7, 2};

}  // namespace

// --- GlobalPath ------------------------------------------------------------

GlobalPath::GlobalPath(std::string path, ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::create_path::kDialog), owner), path_(std::move(path)) {}

// Shows the folder about to be made; the answer is the result of run_modal, which folder_left
// tests.
bool GlobalPath::on_init() {
    insert_string(ids::create_path::kList, -1, path_.substr(0, 261));
    return true;
}

// --- GlobalMenuZ950 --------------------------------------------------------

GlobalMenuZ950::GlobalMenuZ950(std::string home, ui::Window* owner)
    : ui::Dialog(dialog_resource(ids::global_menu::kDialog), owner), home_(std::move(home)) {
    // The settings in memory are the ones in force; they are not read again
    // from the file, which would drop changes not yet written.
    start_external_ = second(4) == 'E' || second(4) == 'e' ? 0 : 1;
    // Cancel Record counts as on only if at least one of the three storing modes is not off. With
    // all three "OFF" it starts as 0 even if field 30 is "ON ".
    cancel_record_ = !(is_off(7) && is_off(14) && is_off(18)) && is_on(30) ? 1 : 0;
    // Multiplex is on unless it is expressly off, so an empty field counts as on.
    multiplex_ = is_off(9) ? 0 : 1;
    // System 3 needs multiplex: with field 9 "OFF" it starts as 0 whatever field 86 says.
    system3_ = multiplex_ && is_on(86) ? 1 : 0;
    repeat_ = is_on(67);
    c2_stop_ = is_on(68);
    // chain_off_ and break_off_ are held inverted, 1 meaning off; on_ok turns them round again.
    chain_off_ = is_off(11);
    delay_ = g_settings.chain_delay;
    break_off_ = is_off(13);
    folders_ = {g_settings.ref_path, g_settings.curve_file_path, g_settings.stat_path};
    // The stored folders count as confirmed without a check, so leaving an untouched box asks
    // nothing, even if its folder is gone.
    confirmed_ = folders_;
    by_approve_ = is_on(0);
    by_reject_ = is_on(1);
    graph_delay_ = is_on(34);
    user_id_ = is_on(15);
    password_ = is_on(21);
    lock_ = is_on(40);
    // Doubles as the row in the format list: 0 is DBF, 1 is TXT.
    data_format_ =
        g_settings.global_settings[19][0] == 'T' || g_settings.global_settings[19][0] == 't';
    statistics_ = is_on(16);
    count_approved_ =
        g_settings.global_settings[17][0] == 'P' || g_settings.global_settings[17][0] == 'p';
    reload_ = is_on(33);
    auto_scale_ = is_on(8);
    std::copy(std::begin(g_settings.input_48v_on), std::end(g_settings.input_48v_on),
              input_48v_.begin());
    noise_count_ = g_settings.noise_repeat_count;
    // Only a filler until on_init loads the stored gains.
    gains_.fill(1.0);

    on(ids::global_menu::kKeyboard, ui::Notify::Clicked, [this] { start_external_ = 0; });
    on(ids::global_menu::kExternal, ui::Notify::Clicked, [this] { start_external_ = 1; });
    bind_toggle(ids::global_menu::kByApprove, &by_approve_, false);
    bind_toggle(ids::global_menu::kByReject, &by_reject_, false);
    bind_toggle(ids::global_menu::kGraphDelay, &graph_delay_, false);
    bind_toggle(ids::global_menu::kAutoScale, &auto_scale_, false);
    bind_toggle(ids::global_menu::kUserId, &user_id_, false);
    bind_toggle(ids::global_menu::kPassword, &password_, false);
    bind_toggle(ids::global_menu::kLock, &lock_, false);
    bind_toggle(ids::global_menu::kRepeat, &repeat_, true);
    bind_toggle(ids::global_menu::kC2Stop, &c2_stop_, true);
    for (int i = 0; i < 3; ++i) bind_toggle(ids::global_menu::kSupply48V[i], &input_48v_[i], true);
    on(ids::global_menu::kMultiplex, ui::Notify::Clicked, [this] {
        multiplex_ = multiplex_ ? 0 : 1;
        enable_item(ids::global_menu::kSystem3, multiplex_ == 1);
    });
    // The mark is set again from system3_ after each click, so a click while multiplex is off
    // changes nothing.
    on(ids::global_menu::kSystem3, ui::Notify::Clicked, [this] {
        if (multiplex_ == 1) system3_ = system3_ ? 0 : 1;
        check(ids::global_menu::kSystem3, system3_ == 1);
    });
    // The argument is the new value of the inverted member: 0 for the On button, 1 for Off.
    on(ids::global_menu::kChainOn, ui::Notify::Clicked, [this] { chain_clicked(0); });
    on(ids::global_menu::kChainOff, ui::Notify::Clicked, [this] { chain_clicked(1); });
    on(ids::global_menu::kBreakOn, ui::Notify::Clicked, [this] { break_clicked(0); });
    on(ids::global_menu::kBreakOff, ui::Notify::Clicked, [this] { break_clicked(1); });
    on(ids::global_menu::kStatistics, ui::Notify::Clicked, [this] { statistics_clicked(); });
    on(ids::global_menu::kAll, ui::Notify::Clicked, [this] { count_clicked(0); });
    on(ids::global_menu::kApproved, ui::Notify::Clicked, [this] { count_clicked(1); });
    on(ids::global_menu::kReload, ui::Notify::Clicked, [this] { reload_clicked(); });
    on(ids::global_menu::kCancelRecord, ui::Notify::Clicked, [this] { cancel_record_clicked(); });
    for (int k = 0; k < 3; ++k)
        on(ids::global_menu::kStoring[k], ui::Notify::SelChange, [this, k] {
            storing_[k] = std::max(0, cur_sel(ids::global_menu::kStoring[k]));
            show_cancel_record();
        });
    // While the third storing list is at OFF the format cannot be changed: both handlers put the
    // old row back. Otherwise the new row is taken at SelEndCancel.
    on(ids::global_menu::kDataFormat, ui::Notify::SelChange, [this] {
        if (storing_[2] == 0) set_cur_sel(ids::global_menu::kDataFormat, data_format_);
    });
    on(ids::global_menu::kDataFormat, ui::Notify::SelEndCancel, [this] {
        if (storing_[2] == 0)
            set_cur_sel(ids::global_menu::kDataFormat, data_format_);
        else if (cur_sel(ids::global_menu::kDataFormat) >= 0)
            data_format_ = cur_sel(ids::global_menu::kDataFormat);
    });
    // A negative row means that nothing is selected, and the former delay is kept; the noise count
    // below works the same way.
    on(ids::global_menu::kDelay, ui::Notify::SelEndCancel, [this] {
        if (cur_sel(ids::global_menu::kDelay) >= 0) delay_ = cur_sel(ids::global_menu::kDelay);
    });
    on(ids::global_menu::kNoiseCount, ui::Notify::SelEndCancel, [this] {
        if (cur_sel(ids::global_menu::kNoiseCount) >= 0)
            noise_count_ = cur_sel(ids::global_menu::kNoiseCount);
    });
    for (int i = 0; i < 7; ++i) {
        on(ids::global_menu::kGains[i], ui::Notify::Changed, [this, i] { gain_changed(i); });
        on(ids::global_menu::kGains[i], ui::Notify::KillFocus, [this, i] { gain_left(i); });
    }
    // Both boxes share the check of typed characters, but each has its own range check when it is
    // left.
    for (int id : {ids::global_menu::kVoltage, ids::global_menu::kRs})
        on(id, ui::Notify::Changed, [this, id] { decimal_changed(id); });
    on(ids::global_menu::kVoltage, ui::Notify::KillFocus, [this] { voltage_left(); });
    on(ids::global_menu::kRs, ui::Notify::KillFocus, [this] { rs_left(); });
    for (int i = 0; i < 3; ++i) {
        on(ids::global_menu::kFolders[i], ui::Notify::Changed, [this, i] { folder_changed(i); });
        on(ids::global_menu::kFolders[i], ui::Notify::KillFocus, [this, i] { folder_left(i); });
        on(ids::global_menu::kBrowse[i], ui::Notify::Clicked, [this, i] { browse(i); });
    }
    on(ids::global_menu::kTestSignal, ui::Notify::Clicked, [this] { test_signal(); });
}

// Stops a tone still running however the dialog goes away; after OK or Cancel there is nothing
// left to stop.
GlobalMenuZ950::~GlobalMenuZ950() {
    stop_test_signal();
}

// While showing_ is above zero the Changed handlers of the gain, decimal and folder boxes return
// at once, so text set by the program is not taken for typing. A counter rather than a flag keeps
// nested calls balanced.
void GlobalMenuZ950::show_text(int id, const std::string& text) {
    ++showing_;
    set_item_text(id, text);
    --showing_;
}

// The handler keeps the pointer, so value must live as long as the dialog; the callers pass
// members. With show_check the handler also sets the mark itself, otherwise it changes only the
// value.
void GlobalMenuZ950::bind_toggle(int id, int* value, bool show_check) {
    on(id, ui::Notify::Clicked, [this, id, value, show_check] {
        *value = *value ? 0 : 1;
        if (show_check) check(id, *value == 1);
    });
}

// Only -1 counts as a timeout. The false after end_program lets on_init leave before it uses
// inputs that were not read.
bool GlobalMenuZ950::read_inputs_or_end() {
    g_settings_links.send_i2c_enable_begin();
    if (g_settings_links.read_instrument_inputs() != -1) return true;
    message_box("Z950 I/O Timeout", "Error Message", BoxIcon::Error);
    end_program(1);
    return false;
}

// The leading :: is needed: inside the class the plain name finds this member, which takes no
// argument.
void GlobalMenuZ950::take_ext_amplifier() {
    ::take_ext_amplifier(g_settings_links.instrument_status());
}

// Sends outputs, then input ranges, then the data block, in the same order as the amplifier branch
// at the end of on_ok.
void GlobalMenuZ950::send_amplifier_outputs() {
    g_settings_links.write_instrument_outputs();
    g_settings_links.set_input_range(-1, kFirstSystem);
    g_settings_links.set_input_range(kChannelC, kFirstSystem);
    g_settings_links.send_data_block();
}

// Controls are filled from the members first; from step 8 on the instrument is involved, and a
// timeout there closes the dialog as Cancel.
bool GlobalMenuZ950::on_init() {
    check_radio(ids::global_menu::kKeyboard, ids::global_menu::kExternal,
                start_external_ ? ids::global_menu::kExternal : ids::global_menu::kKeyboard);
    check(ids::global_menu::kExternal, start_external_ == 1);
    check(ids::global_menu::kKeyboard, start_external_ == 0);
    check(ids::global_menu::kCancelRecord, cancel_record_ == 1);
    check(ids::global_menu::kMultiplex, multiplex_ == 1);
    check(ids::global_menu::kSystem3, system3_ == 1);
    check(ids::global_menu::kChainOn, chain_off_ == 0);
    check(ids::global_menu::kChainOff, chain_off_ == 1);
    check(ids::global_menu::kBreakOn, break_off_ == 0);
    check(ids::global_menu::kBreakOff, break_off_ == 1);
    check(ids::global_menu::kByApprove, by_approve_ == 1);
    check(ids::global_menu::kByReject, by_reject_ == 1);
    check(ids::global_menu::kGraphDelay, graph_delay_ == 1);
    check(ids::global_menu::kUserId, user_id_ == 1);
    check(ids::global_menu::kPassword, password_ == 1);
    check(ids::global_menu::kLock, lock_ == 1);
    check(ids::global_menu::kStatistics, statistics_ == 1);
    check(ids::global_menu::kAll, count_approved_ == 0);
    check(ids::global_menu::kApproved, count_approved_ == 1);
    check(ids::global_menu::kReload, reload_ == 1);
    check(ids::global_menu::kAutoScale, auto_scale_ == 1);
    for (int i = 0; i < 3; ++i) check(ids::global_menu::kSupply48V[i], input_48v_[i] == 1);

    // 2, 3: the storing lists and what they allow of Cancel Record.
    static const int kStoringKeys[3] = {7, 14, 18};
    for (int k = 0; k < 3; ++k) {
        for (const char* item : {"OFF", "ON ", "AUT"})
            insert_string(ids::global_menu::kStoring[k], -1, item);
        char c = second(kStoringKeys[k]);
        // Turns the second letter into a row: "ON " gives 1, "AUT" gives 2, anything else 0. The
        // rows follow the order of kStoring in on_ok, which turns them back into text.
        storing_[k] = c == 'N' || c == 'n' ? 1 : c == 'U' || c == 'u' ? 2 : 0;
        set_cur_sel(ids::global_menu::kStoring[k], storing_[k]);
    }
    show_cancel_record();
    // 4.
    for (const char* item : {"Off", "1 Sec.", "2 Sec.", "3 Sec.", "4 Sec.", "5 Sec."})
        insert_string(ids::global_menu::kDelay, -1, item);
    // The delay is its own row number: 3 selects "3 Sec.".
    set_cur_sel(ids::global_menu::kDelay, delay_);
    // The break buttons are shown pushed while the chain is off, when break_clicked refuses a
    // change.
    set_pushed(ids::global_menu::kBreakOn, chain_off_ == 1);
    set_pushed(ids::global_menu::kBreakOff, chain_off_ == 1);
    for (const char* item : {"DBF", "TXT"}) insert_string(ids::global_menu::kDataFormat, -1, item);
    set_cur_sel(ids::global_menu::kDataFormat, data_format_);
    // 5.
    for (int i = 0; i < 3; ++i) {
        // Set through show_text so that folder_changed does not treat the stored path as typing.
        show_text(ids::global_menu::kFolders[i], folders_[i]);
        limit_text(ids::global_menu::kFolders[i], 259);
    }
    // 6.
    for (int id : {ids::global_menu::kAll, ids::global_menu::kApproved, ids::global_menu::kReload})
        set_pushed(id, statistics_ == 0);
    // 7.
    for (int i = 0; i < 7; ++i) {
        // kGainSlot translates box to storage place: box 2, which is input 3, reads slot 3, and
        // box 6, channel C, reads slot 2.
        gains_[i] = g_settings.gain_adjust[kGainSlot[i]];
        limit_text(ids::global_menu::kGains[i], 7);
        show_text(ids::global_menu::kGains[i], formatted("%2.2f", gains_[i]));
    }
    limit_text(ids::global_menu::kRs, 7);
    limit_text(ids::global_menu::kVoltage, 7);
    // 8.
    if (!read_inputs_or_end()) {
        end_dialog(ui::IDCANCEL);
        return false;
    }
    take_ext_amplifier();
    g_settings_links.set_output_channel(kFirstSystem, 1);
    output_channel_ = 1;
    // 9.
    bool amplifier = g_settings.ext_amplifier == 1;
    // Works from a local copy, because step 11 clears g_settings.ext_amplifier and detects the
    // amplifier again.
    if (amplifier) {
        rs_ = g_settings.ext_amp_rs;
        voltage_ = g_settings.ext_amp_vout;
        show_text(ids::global_menu::kRs, formatted("%2.3f ", rs_));
        show_text(ids::global_menu::kVoltage, formatted("%2.2f ", voltage_));
    } else {
        // Without the amplifier the boxes hold placeholders and are disabled together with the
        // test button.
        show_text(ids::global_menu::kVoltage, "***.**");
        show_text(ids::global_menu::kRs, "No Sel");
    }
    for (int id :
         {ids::global_menu::kTestSignal, ids::global_menu::kVoltage, ids::global_menu::kRs})
        enable_item(id, amplifier);
    // 10.
    check(ids::global_menu::kRepeat, repeat_ == 1);
    check(ids::global_menu::kC2Stop, c2_stop_ == 1);
    // 11.
    g_settings.ext_amplifier = 0;
    // The flag was cleared just before, so a 1 after this second reading comes from this reading
    // and not from the first.
    if (!read_inputs_or_end()) {
        end_dialog(ui::IDCANCEL);
        return false;
    }
    take_ext_amplifier();
    if (g_settings.ext_amplifier == 1) {
        // Channel C is enabled before its range is sent; without the amplifier only the outputs
        // are written.
        g_settings_links.enable_channel_c(kFirstSystem);
        send_amplifier_outputs();
    } else {
        g_settings_links.write_instrument_outputs();
    }
    // 12.
    enable_item(ids::global_menu::kSystem3, multiplex_ == 1);
    // The rows count from 0, so noise_count_ is one less than the number shown: row 0 is "1", row
    // 3 is "4".
    for (const char* item : {"1", "2", "3", "4"})
        insert_string(ids::global_menu::kNoiseCount, -1, item);
    set_cur_sel(ids::global_menu::kNoiseCount, noise_count_);
    return true;
}

// With all storing lists at OFF the box loses its mark and is shown pushed; cancel_record_ itself
// is not touched here.
void GlobalMenuZ950::show_cancel_record() {
    bool any = storing_[0] || storing_[1] || storing_[2];
    if (!any) check(ids::global_menu::kCancelRecord, false);
    set_pushed(ids::global_menu::kCancelRecord, !any);
}

void GlobalMenuZ950::chain_clicked(int off) {
    chain_off_ = off;
    set_pushed(ids::global_menu::kBreakOn, off == 1);
    set_pushed(ids::global_menu::kBreakOff, off == 1);
}

// With the chain on the click is taken. With it off the click is undone: the marks are set again
// from break_off_ and the buttons go back to pushed.
void GlobalMenuZ950::break_clicked(int off) {
    if (chain_off_ == 0) {
        break_off_ = off;
        return;
    }
    check(ids::global_menu::kBreakOn, break_off_ == 0);
    check(ids::global_menu::kBreakOff, break_off_ == 1);
    set_pushed(ids::global_menu::kBreakOn, true);
    set_pushed(ids::global_menu::kBreakOff, true);
}

// The three dependent buttons are shown pushed while statistics are off; their stored choices are
// kept and apply again when it is turned on.
void GlobalMenuZ950::statistics_clicked() {
    statistics_ = statistics_ ? 0 : 1;
    for (int id : {ids::global_menu::kAll, ids::global_menu::kApproved, ids::global_menu::kReload})
        set_pushed(id, statistics_ == 0);
}

// The choice changes only with statistics on, but the marks are redrawn in either case, which
// undoes a refused click.
void GlobalMenuZ950::count_clicked(int approved) {
    if (statistics_ == 1) count_approved_ = approved;
    check(ids::global_menu::kAll, count_approved_ == 0);
    check(ids::global_menu::kApproved, count_approved_ == 1);
    if (statistics_ == 0) {
        set_pushed(ids::global_menu::kAll, true);
        set_pushed(ids::global_menu::kApproved, true);
    }
}

// With statistics off the click is undone by showing the kept value again.
void GlobalMenuZ950::reload_clicked() {
    if (statistics_ == 1) {
        reload_ = reload_ ? 0 : 1;
        return;
    }
    check(ids::global_menu::kReload, reload_ == 1);
    set_pushed(ids::global_menu::kReload, true);
}

// A click counts only if some storing list is not OFF; otherwise the mark is removed again.
void GlobalMenuZ950::cancel_record_clicked() {
    if (storing_[0] || storing_[1] || storing_[2]) {
        cancel_record_ = cancel_record_ ? 0 : 1;
        check(ids::global_menu::kCancelRecord, cancel_record_ == 1);
    } else {
        check(ids::global_menu::kCancelRecord, false);
        set_pushed(ids::global_menu::kCancelRecord, true);
    }
    // Runs after an accepted and a refused click alike, sending the output channel and, with the
    // amplifier, its outputs again.
    g_settings_links.set_output_channel(kFirstSystem, output_channel_);
    if (g_settings.ext_amplifier == 1) send_amplifier_outputs();
}

// Looks only at the last character; a wrong one brings back the last accepted gain, so "1.5x"
// turns into "1.00" if that was the gain. Empty text is let through so that a new number can be
// typed, and gain_left judges the number itself.
void GlobalMenuZ950::gain_changed(int i) {
    if (showing_) return;
    std::string text = item_text(ids::global_menu::kGains[i]);
    if (text.empty()) return;
    char c = text.back();
    if (!is_digit(c) && c != '-' && c != '.')
        show_text(ids::global_menu::kGains[i], formatted("%2.2f", gains_[i]));
}

// Only the first five characters count: "-2.755" is read as "-2.75". Both -10 and 10 are allowed;
// "12" is refused and the previous gain shown again.
void GlobalMenuZ950::gain_left(int i) {
    double v = settings::leading_number(item_text(ids::global_menu::kGains[i]).substr(0, 5));
    if (v < -10 || v > 10)
        show_text(ids::global_menu::kGains[i], formatted("%2.2f", gains_[i]));
    else
        gains_[i] = v;
}

// Drops just the wrong last character, so "12a" becomes "12", where gain_changed restores the old
// value. A minus sign is not taken, as neither box allows negative values.
void GlobalMenuZ950::decimal_changed(int id) {
    if (showing_) return;
    std::string text = item_text(id);
    if (text.empty()) return;
    char c = text.back();
    if (!is_digit(c) && c != '.') show_text(id, text.substr(0, text.size() - 1));
}

void GlobalMenuZ950::voltage_left() {
    double v = settings::leading_number(item_text(ids::global_menu::kVoltage).substr(0, 7));
    // The range the configuration's reader keeps (1 to 99 V).
    if (v >= 1 && v <= 99) {
        voltage_ = v;
        // Two decimals below 10 and one from there on: 5 is shown as "5.00", 24 as "24.0".
        show_text(ids::global_menu::kVoltage, formatted(v < 10 ? "%1.2f" : "%2.1f", v));
    } else {
        show_text(ids::global_menu::kVoltage, formatted("%2.3f", voltage_));
    }
}

// Takes 0.01 to 10, both included, from the first six characters; "0.005" brings back the former
// value.
void GlobalMenuZ950::rs_left() {
    double v = settings::leading_number(item_text(ids::global_menu::kRs).substr(0, 6));
    if (v >= 0.01 && v <= 10)
        rs_ = v;
    else
        show_text(ids::global_menu::kRs, formatted("%2.3f", rs_));
}

// Typing moves folders_ but not confirmed_; that difference tells on_ok that the folder still has
// to be checked. A character that makes the text unacceptable is taken off the end again.
void GlobalMenuZ950::folder_changed(int i) {
    if (showing_) return;
    const int id = ids::global_menu::kFolders[i];
    std::string text = item_text(id).substr(0, 258);
    if (text.empty()) {
        folders_[i].clear();
        return;
    }
    if (folder_typing_accepted(text))
        folders_[i] = text;
    else
        show_text(id, text.substr(0, text.size() - 1));
}

// Settles one folder box: true when the folder is confirmed, false when the last confirmed one was
// put back. The refusal check comes before the existence check, so a refused path is never offered
// for creation.
bool GlobalMenuZ950::folder_left(int i) {
    const int id = ids::global_menu::kFolders[i];
    const std::string typed = item_text(id).substr(0, 258);
    // Anything from a backquote on is cut off; if that leaves nothing, the whole text is used.
    std::string text = typed.substr(0, typed.find('`'));
    if (text.empty()) text = typed;
    // Left as it was (also as the file holds it): nothing to check or make.
    // An emptied box is the "c:" that OK stores.
    if (text.empty() || text == confirmed_[i]) {
        folders_[i] = confirmed_[i] = text;
        show_text(id, text);
        return true;
    }
    auto set_back = [&] {
        // The last folder that passed this check, not the text typed since.
        folders_[i] = confirmed_[i];
        show_text(id, folders_[i]);
        return false;
    };
    if (text.size() >= 2 && is_letter(text[0]) && text[1] == ':') text = drive_folder_text(text);
    // A folder without a drive, pasted to lead anywhere or on a drive the
    // station does not have is refused with its reason, never made or
    // replaced by another.
    if (const std::string why = sys::folder_refusal(text); !why.empty()) {
        show_warning(this, "The folder \"" + text + "\" " + why + ".");
        return set_back();
    }
    // The tests use the path without its closing backslash, "d:\data\" as "d:\data", while the
    // text with the backslash is what gets stored.
    std::string folder =
        text.size() >= 3 && text.back() == '\\' ? text.substr(0, text.size() - 1) : text;
    if (!sys::dir_exists(folder)) {
        // Nothing is made on disk without the user's OK; any other answer restores the confirmed
        // folder.
        GlobalPath ask(text, this);
        if (ask.run_modal() != ui::IDOK) return set_back();
        if (!sys::make_dir(folder)) {
            // Saved at once, because building the message may itself change errno.
            const int err = errno;
            show_error("Can not Create Path: " + text + sys::reason_line(err));
            return set_back();
        }
    }
    // With both values equal on_ok does not ask about this folder again.
    folders_[i] = confirmed_[i] = text;
    show_text(id, text);
    return true;
}

// A cancelled choice or too long a path changes nothing: up to 258 characters are taken, or 259 if
// the last is a backslash.
void GlobalMenuZ950::browse(int i) {
    std::optional<std::string> path = browse_for_folder(this, nullptr, folders_[i]);
    if (!path || path->size() > 259 || (path->size() == 259 && path->back() != '\\')) return;
    if (const std::string why = sys::folder_refusal(*path); !why.empty()) {
        show_warning(this, "The folder \"" + *path + "\" " + why + ".");
        return;
    }
    // A browsed folder is confirmed straight away, without the existence check and question of
    // folder_left.
    folders_[i] = confirmed_[i] = drive_folder_text(*path);
    show_text(ids::global_menu::kFolders[i], folders_[i]);
}

// The button names what the next click does: "Off" while the tone runs, "On" once it is stopped.
void GlobalMenuZ950::test_signal() {
    if (!tone_on_) {
        g_settings_links.start_test_tone();
        tone_on_ = true;
        set_item_text(ids::global_menu::kTestSignal, "Off");
    } else {
        stop_test_signal();
        set_item_text(ids::global_menu::kTestSignal, "On");
    }
}

// tone_on_ makes repeated calls harmless; OK, Cancel and the destructor all come through here, and
// finish_run is called only for a running tone.
void GlobalMenuZ950::stop_test_signal() {
    if (!tone_on_) return;
    g_settings_links.finish_run();
    tone_on_ = false;
}

void GlobalMenuZ950::on_ok() {
    // A folder is checked when it is confirmed, not only when its box is
    // left: one refused or not made keeps the dialog open, nothing taken.
    for (int i = 0; i < 3; ++i)
        if (folders_[i] != confirmed_[i] && !folder_left(i)) return;
    stop_test_signal();
    set_field(4, start_external_ ? "EXT" : "KEY");
    if (!(is_off(7) && is_off(14) && is_off(18))) set_field(30, on_off(cancel_record_));
    set_field(9, on_off(multiplex_));
    // Multiplex, system 3, chain and break are each kept twice, as text and as a number, and both
    // have to be set together.
    g_settings.multi_system = static_cast<short>(multiplex_);
    set_field(86, on_off(system3_));
    g_settings.third_system = static_cast<short>(system3_);
    // Turns the inverted member round: chain_off_ 1 stores "OFF" and chain_on 0.
    set_field(11, on_off(!chain_off_));
    g_settings.chain_on = static_cast<short>(!chain_off_);
    // No control here edits field 10, so it is filled only when empty and otherwise left alone.
    if (g_settings.global_settings[10][0] == '\0') set_field(10, "ON ");
    // A row outside 0 to 5 keeps the old delay. That old value may itself be out of range, so the
    // table index below is checked again and falls back to "OFF   ".
    if (delay_ >= 0 && delay_ <= 5) g_settings.chain_delay = static_cast<short>(delay_);
    static const char* const kDelay[] = {"OFF   ", "1 sec.", "2 sec.",
                                         "3 sec.", "4 sec.", "5 sec."};
    set_field(
        12,
        kDelay[g_settings.chain_delay >= 0 && g_settings.chain_delay <= 5 ? g_settings.chain_delay
                                                                          : 0]);
    set_field(13, on_off(!break_off_));
    g_settings.chain_break = static_cast<short>(!break_off_);
    char* paths[3] = {g_settings.ref_path, g_settings.curve_file_path, g_settings.stat_path};
    for (int i = 0; i < 3; ++i)
        copy_text(paths[i], kPathSize, folders_[i].empty() ? "c:" : folders_[i]);
    set_field(0, on_off(by_approve_));
    set_field(1, on_off(by_reject_));
    set_field(34, on_off(graph_delay_));
    set_field(15, on_off(user_id_));
    set_field(21, on_off(password_));
    set_field(40, on_off(lock_));
    static const char* const kStoring[] = {"OFF", "ON ", "AUT"};
    // The constructor's handler keeps storing_ from going negative, and the lists have three rows,
    // so these indexes stay inside kStoring.
    set_field(7, kStoring[storing_[0]]);
    set_field(14, kStoring[storing_[1]]);
    set_field(18, kStoring[storing_[2]]);
    set_field(19, data_format_ ? "TXT" : "DBF");
    set_field(16, on_off(statistics_));
    set_field(17, count_approved_ ? "PASS" : "ALL");
    set_field(33, on_off(reload_));
    set_field(8, on_off(auto_scale_));
    // The reverse of the loading in on_init: the same kGainSlot sends each box back to the slot it
    // came from.
    for (int i = 0; i < 7; ++i)
        g_settings.gain_adjust[kGainSlot[i]] = static_cast<float>(gains_[i]);
    // Without the amplifier the boxes showed placeholders, so the stored Rs and voltage are kept.
    if (g_settings.ext_amplifier == 1) {
        g_settings.ext_amp_rs = rs_;
        g_settings.ext_amp_vout = voltage_;
    }
    set_field(67, on_off(repeat_));
    set_field(68, on_off(c2_stop_));
    for (int i = 0; i < 3; ++i) g_settings.input_48v_on[i] = input_48v_[i];
    if (noise_count_ >= 0 && noise_count_ <= 3) g_settings.noise_repeat_count = noise_count_;
    // Has to follow the assignments above: it gets only the folder and takes the values from
    // g_settings.
    write_sw_config(home_);
    g_settings.setup_access = 0;
    // The input ranges are set before the data block that both branches share; the amplifier also
    // needs its outputs written and channel C's range set.
    if (g_settings.ext_amplifier == 1) {
        g_settings_links.write_instrument_outputs();
        g_settings_links.set_input_range(-1, kFirstSystem);
        g_settings_links.set_input_range(kChannelC, kFirstSystem);
    } else {
        g_settings_links.set_input_range(-1, kFirstSystem);
    }
    g_settings_links.send_data_block();
    g_settings_links.set_output_channel(kFirstSystem, output_channel_);
    end_dialog(ui::IDOK);
}

// The edited members go away with the dialog, so only the tone has to be ended;
// g_settings.ext_amplifier keeps what on_init detected.
void GlobalMenuZ950::on_cancel() {
    stop_test_signal();
    end_dialog(ui::IDCANCEL);
}

// The result of run_modal is not needed, since on_ok has already stored, written and sent
// everything.
void run_global_menu(const std::string& home, ui::Window* owner) {
    GlobalMenuZ950 dialog(home, owner);
    dialog.run_modal();
}
