// The general fields of the dialog: type, sweep, delays, sensitivity test,
// I/O, polarity test, output level and monitor, auto save.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "app/boxes.h"
#include "app/dir_files.h"
#include "curves/units.h"
#include "platform/sys/files.h"
#include "resources/setup_editor_ids.h"
#include "settings/hw_config.h"
#include "settings/settings_state.h"
#include "setupeditor/editor.h"
#include "setupeditor/fields.h"
#include "setupeditor/general_fields.h"
#include "setupeditor/links.h"
#include "setupeditor/state.h"
#include "setupeditor/typed_ranges.h"
#include "typedb/config_path.h"
#include "typedb/ph_setup_table.h"
#include "typedb/setup_record.h"
#include "typedb/typedb_state.h"

using namespace ids::setup;
using edit_fields::format;
using edit_fields::leading_integer;
using edit_fields::leading_real;
using edit_fields::w;

namespace {

bool name_character(char ch) {
    if (ch >= '0' && ch <= '9') return true;
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) return true;
    // strchr also finds the zero that ends the list, so a zero character has to be excluded
    // separately.
    return std::strchr(" !#$%&'()-@^_`{}", ch) != nullptr && ch != '\0';
}
// The name set without the blank. Blanks that pad a stored chain name are cut off by
// valid_chain_name before it tests with this.
bool chain_character(char ch) {
    return ch != ' ' && name_character(ch);
}
bool description_character(char ch) {
    return ch >= 32 && ch <= 126;
}
bool help_file_character(char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
           ch == '\\' || ch == ':' || ch == '_' || ch == '.';
}
// The minus is let through because a level is shown as a negative number of dB; level_db takes it
// with or without the sign.
bool level_db_character(char ch) {
    return edit_fields::is_digit_or_point(ch) || ch == '-';
}

// Cuts the text to size - 1 characters and ends it with a zero, so a longer text is shortened and
// cannot overrun the member. The size must be at least 1, as size - 1 would wrap around at 0.
void copy_member(char* to, size_t size, const std::string& text) {
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(to, text.data(), n);
    to[n] = '\0';
}

// The result has exactly TYPE_NAME_LEN characters: a shorter name is filled with blanks, a longer
// one is cut. Two names padded this way compare equal when they differ only in trailing blanks.
std::string padded_name(const char* name) {
    std::string s = name;
    if (s.size() < TYPE_NAME_LEN) s.append(TYPE_NAME_LEN - s.size(), ' ');
    return s.substr(0, TYPE_NAME_LEN);
}

// Rounds to the nearest integer; an exact half goes to the lower one.
long round_half_down(double x) {
    // 2.5 gives ceil(2.0) = 2, while 2.6 gives ceil(2.1) = 3.
    return static_cast<long>(std::ceil(x - 0.5));
}

// The voltage that output level 0 stands for, which level_volts divides by. It depends on
// g_settings.ext_amplifier, so it follows the last reading of the amplifier.
double zero_db_volts() {
    return g_settings.ext_amplifier == 1 ? g_settings.ext_amp_vout : 14.0;
}

// Plans from the working copy, so a caller must have stored its new frequency or point count there
// first.
void plan_sweep(const LoadedType& loaded) {
    const EditParZ9Members& d = w();
    plan_sweep_once_it_plans(loaded, d.START_FREQ, d.END_FREQ, d.POINT);
}

// The sensitivity frequency lies in the sweep; one outside takes its nearer
// end, as a stored one is read.
void keep_sensitivity_in_sweep(DialogControls& c) {
    EditParZ9Members& d = w();
    // With a sweep of 100 to 10000, a sensitivity frequency of 50 becomes 100 and one of 12000
    // becomes 10000. The edit is rewritten only when the value moves.
    if (d.SEN_FREQ < d.START_FREQ || d.SEN_FREQ > d.END_FREQ) {
        d.SEN_FREQ = d.SEN_FREQ < d.START_FREQ ? d.START_FREQ : d.END_FREQ;
        c.set_text(kSenFreq, format("%d", d.SEN_FREQ));
    }
}

// Must run after the new start or stop frequency is stored, because all three steps read the
// working copy. A new point count needs no sensitivity step, since the ends of the sweep stay
// where they are.
void after_sweep_change(const LoadedType& loaded, DialogControls& c) {
    plan_sweep(loaded);
    keep_sensitivity_in_sweep(c);
    show_points_per_octave(c);
}

// The id must be one that number_edit has an entry for, as the result is dereferenced without a
// test.
const NumberEdit& edit_of(int id) {
    return *number_edit(id);
}

void start_frequency(const LoadedType& loaded, DialogControls& c, SetupDialogHost& host) {
    EditParZ9Members& d = w();
    const long v = leading_integer(c.text(kStart), 5);
    // A refused entry ends the step here: the working copy keeps its frequency and nothing is
    // planned again. The test has to come before the cast, since five digits can spell 99999 and
    // 16 bits hold 32767 at most.
    if (refused_typing(c, host, edit_of(kStart), v, d.START_FREQ)) return;
    d.START_FREQ = static_cast<std::int16_t>(v);
    after_sweep_change(loaded, c);
}

void stop_frequency(const LoadedType& loaded, DialogControls& c, SetupDialogHost& host) {
    EditParZ9Members& d = w();
    const long v = leading_integer(c.text(kStop), 5);
    if (refused_typing(c, host, edit_of(kStop), v, d.END_FREQ)) return;
    // END_FREQ is wider than START_FREQ, so a stop frequency above 32767 fits and needs no
    // narrowing cast.
    d.END_FREQ = v;
    after_sweep_change(loaded, c);
}

void points(const LoadedType& loaded, DialogControls& c, SetupDialogHost& host) {
    EditParZ9Members& d = w();
    const long v = leading_integer(c.text(kPoints), 3);
    if (refused_typing(c, host, edit_of(kPoints), v, d.POINT)) return;
    d.POINT = static_cast<std::int16_t>(v);
    plan_sweep(loaded);
    // The label divides the point count by the octaves of the sweep, so it changes with the count
    // although the frequencies do not.
    show_points_per_octave(c);
}

// A number of tenths (a time of 0.1 s, a delay of 0.1 ms): taken to the
// tenth, and then shown as taken.
std::optional<long> tenths(DialogControls& c, SetupDialogHost& host, int id, size_t reads,
                           long kept) {
    const NumberEdit& edit = edit_of(id);
    const long v = stored_of(edit, leading_real(c.text(id), reads));
    // The member is left to the caller: an empty result tells it to keep what it has, a value is
    // the number in stored units, ready to be assigned.
    if (refused_typing(c, host, edit, v, kept)) return std::nullopt;
    c.set_text(id, typed_text(edit, v));
    return v;
}

void sweep_time(DialogControls& c, SetupDialogHost& host) {
    EditParZ9Members& d = w();
    if (const auto v = tenths(c, host, kTime, 4, d.SWEEP_TIME))
        d.SWEEP_TIME = static_cast<std::int16_t>(*v);
}

// The delay is checked and stored on every change of the edit, not when the focus leaves it. The
// working copy therefore holds the last number that was in range, whatever the edit shows.
void sweep_delay_changed(DialogControls& c, SetupDialogHost& host) {
    const NumberEdit& edit = edit_of(kDelay);
    const std::string text = c.text(kDelay);
    // A digit past the longest delay is refused with its range, not dropped
    // unseen.
    if (!text.empty() && edit_fields::is_digit(text.back()) &&
        leading_integer(text, text.size()) > typed_now(edit).second) {
        show_warning(host.window(), typed_range_text(edit, typed_now(edit)));
        // Only the last character is taken back. If the longest delay were 500, a 1 typed after
        // 500 would make 5001, and the edit would return to 500.
        c.set_text(kDelay, text.substr(0, text.size() - 1));
        return;
    }
    if (!edit_fields::keep_last_character(c, kDelay, edit_fields::is_digit, 4)) return;
    // An emptied edit is not a delay of 0: DELAY_TIME keeps its last value.
    if (text.empty()) return;
    const long v = leading_integer(text, 4);
    const auto [lowest, highest] = typed_now(edit);
    // A number below the lowest may still grow with the next digit, so it is neither stored nor
    // warned about.
    if (v >= lowest && v <= highest) w().DELAY_TIME = static_cast<std::int16_t>(v);
}

void sensitivity_frequency(DialogControls& c, SetupDialogHost& host) {
    EditParZ9Members& d = w();
    const long v = leading_integer(c.text(kSenFreq), 5);
    if (refused_typing(c, host, edit_of(kSenFreq), v, d.SEN_FREQ)) return;
    d.SEN_FREQ = static_cast<std::int32_t>(v);
}

// The edit can be used only while the box is checked. Checking it first brings the frequency into
// the sweep; unchecking leaves SEN_FREQ as it was.
void move_clicked(DialogControls& c) {
    EditParZ9Members& d = w();
    if (c.checked(kMove)) {
        c.enable(kSenFreq, true);
        keep_sensitivity_in_sweep(c);
        d.FREQ_MOVE = 1;
    } else {
        c.enable(kSenFreq, false);
        d.FREQ_MOVE = 0;
    }
}

// Undoes sync_delay_on by swapping the two delays back: the process delay returns from
// kept_p_delay and the sync delay is put aside in kept_s_delay. A process delay of 25 was shown as
// 0.0 meanwhile and comes back as 2.5.
void sync_delay_off(DialogControls& c) {
    EditParZ9Members& d = w();
    d.sync_delay_on = 0;
    for (int id : {kAfter, kReverse, kNegative, kSlow}) c.enable(id, true);
    // sync_delay_on shows this box checked without writing sweep_slow, so the member still holds
    // the engineer's own choice.
    c.set_checked(kSlow, d.sweep_slow == 1);
    c.enable(kProcessDelay, true);
    d.P_DELAY = d.kept_p_delay;
    c.set_text(kProcessDelay, format("%3.1f", d.P_DELAY / 10.0));
    // The value has to be put aside before it is zeroed. Running this step a second time would put
    // the 0 aside and lose the delay for the next time the sync delay is switched on.
    d.kept_s_delay = d.S_DELAY;
    d.S_DELAY = 0;
    c.set_text(kSyncDelay, "0.0");
    c.enable(kSyncDelay, false);
    c.enable(kProcessOut, true);
}

// The sync delay needs the polarity test and excludes a pulse after the sweep, a reversed sweep, a
// process delay and the process output delay. The members for these are forced here and their
// controls disabled, so that they cannot be changed until sync_delay_off.
void sync_delay_on(DialogControls& c) {
    EditParZ9Members& d = w();
    d.sync_delay_on = 1;
    c.enable(kAfter, false);
    c.enable(kReverse, false);
    c.enable(kNegative, true);
    d.PULS_ON = 1;
    d.pulse_after = 0;
    d.SWEEP_REV = 0;
    c.set_checked(kPolarityOn, true);
    c.set_checked(kAfter, false);
    c.set_checked(kReverse, false);
    c.enable(kSlow, false);
    // Only the display changes here; sweep_slow is left alone so that sync_delay_off can restore
    // the box from it.
    c.set_checked(kSlow, true);
    c.enable(kProcessDelay, false);
    // The process delay is put aside before it is zeroed, the mirror image of what sync_delay_off
    // does with the sync delay.
    d.kept_p_delay = d.P_DELAY;
    d.P_DELAY = 0;
    c.set_text(kProcessDelay, "0.0");
    d.S_DELAY = d.kept_s_delay;
    c.set_text(kSyncDelay, format("%3.1f", d.S_DELAY / 10.0));
    c.enable(kSyncDelay, true);
    c.enable(kProcessOut, false);
    d.out_delay_on = 0;
}

// Switching the polarity test off also ends the sync delay, which depends on it. Switching it on
// opens the pulse controls but does not switch the sync delay on.
void polarity_clicked(DialogControls& c) {
    EditParZ9Members& d = w();
    if (c.checked(kPolarityOn)) {
        for (int id : {kNegative, kPulseTime, kAfter, kSyncDelayOn}) c.enable(id, true);
        d.PULS_ON = 1;
        c.enable(kSyncDelay, true);
        return;
    }
    // This has to come first. It puts S_DELAY aside before the lines below zero it, and it enables
    // the negative and after boxes, which the loop below must then disable.
    if (d.sync_delay_on == 1) sync_delay_off(c);
    for (int id : {kNegative, kPulseTime, kAfter, kSyncDelayOn}) c.enable(id, false);
    d.PULS_ON = 0;
    c.set_checked(kSyncDelayOn, false);
    d.sync_delay_on = 0;
    d.S_DELAY = 0;
    c.set_text(kSyncDelay, format("%3.1f", 0.0));
    c.enable(kSyncDelay, false);
}

// Row 2 of the output list is the external amplifier and row 1 the internal one; both are stored
// as OUT_CH 1, and ext_amplifier decides which is shown. chosen_row is the row just picked, or -1
// when the dialog is only being displayed.
void show_external_amplifier(DialogControls& c, int chosen_row) {
    const EditParZ9Members& d = w();
    if (g_settings.ext_amplifier == 1 && d.OUT_CH == 1) {
        // Reached for row 1 as well: while the external amplifier is in force, picking the
        // internal output moves the selection to row 2.
        c.select(kOutput, 2);
        c.set_text(kZeroDbLabel, format("0 dB = %2.1f Volt", g_settings.ext_amp_vout));
        edit_fields::replace_single_row(c, kMux[2], "External");
        edit_fields::replace_single_row(c, kGain[2], format("%2.3f ohm", g_settings.ext_amp_rs));
    } else {
        // Row 2 was picked but no external amplifier is in force, so the selection falls back to
        // row 1. With any other row the selection is left as it stands.
        if (chosen_row == 2) c.select(kOutput, 1);
        c.set_text(kZeroDbLabel, "0 dB = 14.0 Volt");
        edit_fields::replace_single_row(c, kMux[2], "Internal");
        edit_fields::replace_single_row(c, kGain[2], "0.05 ohm");
    }
}

void output_selected(DialogControls& c) {
    const int row = c.selection(kOutput);
    // A list without a selection, or a row outside the three, changes nothing and does not read
    // the instrument.
    if (row < 0 || row > 2) return;
    w().OUT_CH = row == 0 ? 0 : 1;
    // Must come before the display step, which tests ext_amplifier to choose between the internal
    // and the external texts.
    read_external_amplifier();
    show_external_amplifier(c, row);
}

void level_db(DialogControls& c, SetupDialogHost& host) {
    EditParZ9Members& d = w();
    double v = leading_real(c.text(kDb), 5, true);
    // The sign is optional, because the output can only be lowered from 0 dB: 12.5 and -12.5 both
    // become -12.5.
    if (v > 0) v = -v;
    // OUT_LEVEL counts hundredths of a dB below 0 dB, so -12.5 dB is stored as 1250. The range
    // test comes before the cast to 16 bits.
    const long level = round_half_down(-100 * v);
    if (refused_typing(c, host, edit_of(kDb), level, d.OUT_LEVEL)) return;
    d.OUT_LEVEL = static_cast<std::int16_t>(level);
    // Both edits are rewritten from the stored level, so they agree with each other and show the
    // value after rounding.
    c.set_text(kVolt, format("%2.3f", out_level_to_volts(d.OUT_LEVEL)));
    c.set_text(kDb, format("%+2.1f", -(d.OUT_LEVEL / 100.0)));
}

// The voltage is not stored: it is turned into the nearest output level, and both edits are then
// shown from that level. The voltage shown can therefore differ slightly from the one typed.
void level_volts(DialogControls& c, SetupDialogHost& host) {
    EditParZ9Members& d = w();
    double v = leading_real(c.text(kVolt), 6);
    if (v < 0) v = 0;
    const double v0 = zero_db_volts();
    // 0 V is the lowest level the setup holds; any other voltage is the
    // level it gives, which must lie within the level's range.
    const auto [fewest, most] = typed_now(edit_of(kDb));
    // With 0 dB at 14 V, 7 V gives -2000 * log10(0.5) = 602.06, so level 602 or -6.02 dB. Zero is
    // handled apart because its logarithm is minus infinity.
    const long level = v == 0 ? most : round_half_down(-2000 * std::log10(v / v0));
    if (level < fewest || level > most) {
        // The level counts downwards, so the highest level gives the lowest voltage and stands
        // first in the text.
        show_warning(host.window(), format("Volt must lie within %.4f..%.4f V, or be 0.",
                                           out_level_to_volts(static_cast<short>(most)),
                                           out_level_to_volts(static_cast<short>(fewest))));
        // The refused voltage is replaced by the one that belongs to the level still in force.
        c.set_text(kVolt, format("%2.4f", out_level_to_volts(d.OUT_LEVEL)));
        return;
    }
    d.OUT_LEVEL = static_cast<std::int16_t>(level);
    c.set_text(kVolt, format("%2.4f", out_level_to_volts(d.OUT_LEVEL)));
    c.set_text(kDb, format("%+2.2f", -(d.OUT_LEVEL / 100.0)));
}

// Both mute boxes may be checked together only in this mode; mute_clicked otherwise lets one
// exclude the other.
bool combined_monitor_mode() {
    return g_settings.pc_sound_monitor_on == 1 && w().was_on == 1;
}

void was_on_clicked(DialogControls& c) {
    EditParZ9Members& d = w();
    if (g_settings.pc_sound_monitor_on != 1) return;
    if (c.checked(kWasOn)) {
        d.was_on = 1;
    } else {
        d.was_on = 0;
        // Leaving the combined mode clears both mutes, since the two may be set together only in
        // that mode.
        d.mute_bits = 0;
        c.set_checked(kMuteOut, false);
        c.set_checked(kMuteMonitor, false);
    }
}

// Bit value 2 mutes the output and 4 the monitor. In the combined mode the two add up to 6;
// outside it, checking one box unchecks the other and only one value is stored.
void mute_clicked(DialogControls& c, int id) {
    EditParZ9Members& d = w();
    const int own = id == kMuteOut ? 2 : 4;
    const int other_id = id == kMuteOut ? kMuteMonitor : kMuteOut;
    const int other = id == kMuteOut ? 4 : 2;
    if (c.checked(id)) {
        d.mute_bits = own;
        if (!combined_monitor_mode()) c.set_checked(other_id, false);
    } else {
        d.mute_bits = 0;
    }
    // The lines above have overwritten mute_bits with this box's own share, so the other box's
    // share is added again. With the monitor muted, checking the output gives 2 + 4 = 6, and
    // unchecking it gives 0 + 4 = 4.
    if (combined_monitor_mode() && c.checked(other_id)) d.mute_bits += other;
}

// At least one side stays on. Unchecking a side works only while the other is checked; otherwise
// the box is checked again and the member stays 1.
void side_clicked(DialogControls& c, int id) {
    EditParZ9Members& d = w();
    std::int32_t& own = id == kLeft ? d.out_left : d.out_right;
    const int other_id = id == kLeft ? kRight : kLeft;
    if (c.checked(id)) {
        own = 1;
    } else if (c.checked(other_id)) {
        own = 0;
    } else {
        c.set_checked(id, true);
        own = 1;
    }
}

void auto_save_clicked(DialogControls& c, int id) {
    SetupEditorState& e = g_setup_editor;
    const bool on = c.checked(id);
    if (id == kResults) {
        e.check_results = on ? 1 : 0;
        // Auto save needs a path, so switching it on with none in force fills in the bare drive. A
        // path already there is kept, also when the box is unchecked.
        if (on && e.edit_result_path.empty()) {
            e.edit_result_path = "C:";
            c.set_text(kResultPath, e.edit_result_path);
        }
    } else {
        (id == kDataRej ? e.check_data_rej : e.check_data_app) = on ? 1 : 0;
        // Accepted and rejected data share one path, so whichever box is checked first fills it.
        if (on && e.edit_data_path.empty()) {
            e.edit_data_path = "C:";
            c.set_text(kDataPath, e.edit_data_path);
        }
    }
    c.set_checked(id, on);
}

// While the engineer types, the text goes to the typed path only; path_focus_lost checks it before
// it becomes the path in force.
void path_changed(DialogControls& c, int id) {
    SetupEditorState& e = g_setup_editor;
    std::string& in_force = id == kDataPath ? e.edit_data_path : e.edit_result_path;
    std::string& typed = id == kDataPath ? e.typed_data_path : e.typed_result_path;
    std::string text = c.text(id).substr(0, 253);
    if (text.empty()) {
        in_force.clear();
        return;
    }
    const size_t before = text.size();
    while (!text.empty() && !folder_typing_accepted(text)) text.pop_back();
    // Characters are dropped from the end until the rest is accepted. A shortened text is put back
    // in the edit, and only a text accepted whole is stored as typed.
    if (text.size() != before) {
        c.set_text(id, text);
        return;
    }
    typed = text;
}

void path_focus_lost(LoadedType& loaded, DialogControls& c, SetupDialogHost& host, int id) {
    SetupEditorState& e = g_setup_editor;
    const bool data = id == kDataPath;
    std::string& in_force = data ? e.edit_data_path : e.edit_result_path;
    std::string text = data ? e.typed_data_path : e.typed_result_path;
    // Only a text that begins with a drive is brought into the drive folder form; any other goes
    // to type_folder as typed and is judged there.
    if (text.size() > 1 && text[1] == ':') {
        if (!text.empty() && text.back() == ' ') text.pop_back();
        text = drive_folder_text(text);
        if (text.size() > 254) text.resize(254);
    }
    // A folder the rule refuses (without a drive, pasted to lead anywhere, on
    // a drive the station does not have) is named, never asked to be made.
    // An emptied edit has emptied the path in force already.
    const std::string folder = type_folder(text);
    if (folder.empty()) {
        if (!text.empty() && !c.text(id).empty())
            show_warning(host.window(), format("The folder \"%s\" %s.", text.c_str(),
                                               sys::folder_refusal(text).c_str()));
    } else {
        char* setup_path = data ? loaded.setup.DAT_PATH[0] : loaded.setup.STAT_PATH[0];
        // ensure_config_path is told which path to make but not its text, so the new path is lent
        // to the loaded setup for that call. The old one is held as a copy, because its buffer is
        // overwritten, and is put back whatever the answer.
        const std::string held = setup_path;
        copy_member(setup_path, PATH_SIZE, text);
        const int answer = ensure_config_path(data ? kConfigDatPath : kConfigStatPath, 0);
        copy_member(setup_path, PATH_SIZE, held);
        // A folder that could not be made is not taken (its failure was
        // reported); a bare drive is taken as it stands.
        const bool usable = text.size() <= 2 || sys::dir_exists(folder);
        if (answer == 0 && usable) in_force = text;
    }
    // The edit shows the path in force again in every case, so a refused or failed folder
    // disappears from it.
    c.set_text(id, in_force);
}

// A browsed folder goes in force at once, without the ensure_config_path step that a typed one
// passes through when the focus leaves. A cancelled choice changes nothing.
void folder_button(DialogControls& c, SetupDialogHost& host, int id) {
    const int edit = id == kDataPathButton ? kDataPath : kResultPath;
    const auto chosen = host.browse_folder(c.text(edit));
    if (!chosen) return;
    // A folder of exactly 253 characters is taken only if it already ends in a backslash; a longer
    // one is dropped without a message.
    if (chosen->size() > 253 || (chosen->size() == 253 && chosen->back() != '\\')) return;
    if (const std::string why = sys::folder_refusal(*chosen); !why.empty()) {
        show_warning(host.window(), format("The folder \"%s\" %s.", chosen->c_str(), why.c_str()));
        return;
    }
    const std::string path = drive_folder_text(*chosen);
    c.set_text(edit, path);
    (edit == kDataPath ? g_setup_editor.edit_data_path : g_setup_editor.edit_result_path) = path;
}

void help_button(DialogControls& c, SetupDialogHost& host) {
    const auto chosen = host.choose_help_file(c.text(kHelpFile));
    if (!chosen) return;
    g_setup_editor.edit_help_file = chosen->substr(0, PATH_SIZE - 1);
    c.set_text(kHelpFile, g_setup_editor.edit_help_file);
}

// The name is stored padded and then compared with the loaded type's name in the same padded form,
// so trailing blanks do not make it a new type.
void name_focus_lost(const LoadedType& loaded, DialogControls& c) {
    EditParZ9Members& d = w();
    const std::string name = padded_name(d.TYPE);
    copy_member(d.TYPE, sizeof d.TYPE, name);
    // A new type: the chain and the master belong to the old one; the
    // description is the engineer's, and a copy usually keeps it.
    if (name != padded_name(loaded.type_name[0])) {
        d.CHAIN[0] = '\0';
        d.has_master = 0;
        c.set_text(kChain, "");
    }
}

// Once the description is cut below what typing makes (cleared, say), a
// stored text written longer is gone, and so is its room.
size_t description_room(size_t shown) {
    size_t& room = g_setup_editor.description_room;
    // The room only shrinks here. A stored text that is longer keeps its room while the edit holds
    // at least kDescriptionChars characters; once it falls below, the longer length cannot be
    // typed again.
    if (shown < kDescriptionChars) room = kDescriptionChars;
    return room;
}

// The first switch picks the accepted characters and the length for the edit, the second stores
// the text. Between them keep_last_character can end the step, and then the member keeps its
// former text.
void text_changed(DialogControls& c, int id) {
    EditParZ9Members& d = w();
    SetupEditorState& e = g_setup_editor;
    bool (*accepts)(char) = nullptr;
    size_t keeps = 0;
    switch (id) {
        case kName:
            accepts = name_character, keeps = 12;
            break;
        case kChain:
            accepts = chain_character, keeps = 12;
            break;
        case kDescription:
            accepts = description_character, keeps = description_room(c.text(id).size());
            break;
        case kHelpFile:
            accepts = help_file_character, keeps = 253;
            break;
        default:
            return;
    }
    if (!edit_fields::keep_last_character(c, id, accepts, keeps)) return;
    // Read from the control after the filter has run, so that the stored text is the one the edit
    // now holds.
    const std::string text = c.text(id);
    switch (id) {
        case kName:
            copy_member(d.TYPE, sizeof d.TYPE, text);
            break;
        case kChain:
            copy_member(d.CHAIN, sizeof d.CHAIN, text);
            break;
        case kDescription:
            copy_member(d.MEMO, sizeof d.MEMO, text);
            break;
        default:
            e.edit_help_file = text;
            break;
    }
}

}  // namespace

void plan_sweep_once_it_plans(const LoadedType& loaded, std::int16_t start, std::int32_t end,
                              std::int16_t points) {
    // unplanned_sweep returns a text when the values make no sweep. The plan is then left as it
    // was, and the next change that makes the values fit plans it.
    if (g_setup_editor_links.unplanned_sweep(w().TYPE, start, end, points).empty())
        g_setup_editor_links.plan_sweep(loaded, start, end, points, 0);
}

// An empty name fails as well as a blank one, since neither has a character other than a blank.
bool valid_type_name(std::string_view name) {
    return name.find_first_not_of(' ') != std::string_view::npos &&
           std::all_of(name.begin(), name.end(), name_character);
}

// Only trailing blanks, such as the padding added when the focus leaves, are ignored: "AB  " is
// valid and "A B" is not. A blank or empty name leaves nothing to test and is valid.
bool valid_chain_name(std::string_view name) {
    const auto end = name.find_last_not_of(' ');
    const std::string_view used = end == std::string_view::npos ? "" : name.substr(0, end + 1);
    return std::all_of(used.begin(), used.end(), chain_character);
}

void read_external_amplifier() {
    g_setup_editor_links.send_i2c_enable_begin();
    if (g_setup_editor_links.read_instrument_inputs() < 0)
        message_box("Z950 I/O Timeout", "Error Message", BoxIcon::Error);
    take_ext_amplifier(g_setup_editor_links.instrument_status());
}

// With the external amplifier in force, the row is left to show_external_amplifier, which selects
// row 2. Otherwise the row comes from the loaded setup, and the -1 keeps the fallback to row 1
// from changing it.
void show_output_selection(const LoadedType& loaded, DialogControls& c) {
    const EditParZ9Members& d = w();
    if (!(g_settings.ext_amplifier == 1 && d.OUT_CH == 1))
        c.select(kOutput, loaded.setup.OUT_CH[0]);
    show_external_amplifier(c, -1);
}

void show_points_per_octave(DialogControls& c) {
    const EditParZ9Members& d = w();
    // The logarithm needs positive frequencies; without them the label is blank.
    if (d.START_FREQ <= 0 || d.END_FREQ <= 0) {
        c.set_text(kPointsPerOctave, "");
        return;
    }
    // 0.301 is the decimal logarithm of 2, so the division turns decades into octaves. From 20 to
    // 20000 there are 3 / 0.301 = 9.97 octaves, and 100 points give 10.0 pt/oct.
    const double octaves = (std::log10(static_cast<double>(d.END_FREQ)) -
                            std::log10(static_cast<double>(d.START_FREQ))) /
                           0.301;
    // The test also keeps equal or reversed ends, which give zero or negative octaves, away from
    // the division.
    if (octaves > 1)
        c.set_text(kPointsPerOctave, format("%4.1f pt/oct", d.POINT / octaves));
    else
        c.set_text(kPointsPerOctave, "");
}

bool handle_general_event(LoadedType& loaded, DialogControls& c, SetupDialogHost& host, int id,
                          EditEvent e) {
    EditParZ9Members& d = w();
    SetupEditorState& st = g_setup_editor;
    using edit_fields::is_digit;
    using edit_fields::is_digit_or_point;
    using edit_fields::keep_last_character;
    // For most number edits this only filters characters; their values are read when the focus
    // leaves, so a half-typed number reaches no member. The names, the description, the help file
    // and the sweep delay are stored while typing.
    if (e == EditEvent::Changed) {
        switch (id) {
            case kName:
            case kChain:
            case kDescription:
            case kHelpFile:
                text_changed(c, id);
                return true;
            case kStart:
            case kStop:
            case kSenFreq:
                keep_last_character(c, id, is_digit, 5);
                return true;
            case kPoints:
                keep_last_character(c, id, is_digit, 3);
                return true;
            case kTime:
                keep_last_character(c, id, is_digit_or_point, 4);
                return true;
            case kProcessDelay:
            case kSyncDelay:
            case kWakeup:
                keep_last_character(c, id, is_digit_or_point, 5);
                return true;
            case kDb:
                keep_last_character(c, id, level_db_character, 6);
                return true;
            case kVolt:
                keep_last_character(c, id, is_digit_or_point, 6);
                return true;
            case kDelay:
                sweep_delay_changed(c, host);
                return true;
            case kDataPath:
            case kResultPath:
                path_changed(c, id);
                return true;
            default:
                return false;
        }
    }
    // Here the finished numbers are checked and stored, and the texts get their final form. The
    // sweep delay has no case, as it was dealt with while typing.
    if (e == EditEvent::FocusLost) {
        switch (id) {
            case kName:
                name_focus_lost(loaded, c);
                return true;
            case kChain: {
                // Only the member is padded, not the edit. An empty chain name becomes all blanks,
                // which valid_chain_name accepts.
                copy_member(d.CHAIN, sizeof d.CHAIN, padded_name(d.CHAIN));
                return true;
            }
            case kHelpFile: {
                // A help file outside the drive folders is not kept.
                if (!sys::stays_inside_drive_folders(st.edit_help_file)) st.edit_help_file.clear();
                c.set_text(kHelpFile, st.edit_help_file);
                return true;
            }
            case kStart:
                start_frequency(loaded, c, host);
                return true;
            case kStop:
                stop_frequency(loaded, c, host);
                return true;
            case kPoints:
                points(loaded, c, host);
                return true;
            case kTime:
                sweep_time(c, host);
                return true;
            case kProcessDelay:
                if (const auto v = tenths(c, host, kProcessDelay, 5, d.P_DELAY))
                    d.P_DELAY = static_cast<std::int32_t>(*v);
                return true;
            case kSyncDelay:
                if (const auto v = tenths(c, host, kSyncDelay, 5, d.S_DELAY))
                    d.S_DELAY = static_cast<std::int32_t>(*v);
                return true;
            case kWakeup:
                if (const auto v = tenths(c, host, kWakeup, 5, d.WAKEUP))
                    d.WAKEUP = static_cast<std::int32_t>(*v);
                return true;
            case kSenFreq:
                sensitivity_frequency(c, host);
                return true;
            case kDb:
                level_db(c, host);
                return true;
            case kVolt:
                level_volts(c, host);
                return true;
            case kDataPath:
            case kResultPath:
                path_focus_lost(loaded, c, host, id);
                return true;
            default:
                return false;
        }
    }
    if (e == EditEvent::Selected) {
        // A row outside the list's range leaves the member unchanged, but the event still counts
        // as handled.
        const int row = c.selection(id);
        switch (id) {
            case kIo:
                if (row >= 0 && row <= 3) d.IO_8_15 = static_cast<std::int16_t>(row);
                return true;
            case kPulseTime:
                if (row >= 0 && row <= 5) d.PULS_FREQ = static_cast<std::int16_t>(row);
                return true;
            case kOutput:
                output_selected(c);
                return true;
            default:
                return false;
        }
    }
    // Clicked.
    const bool on = c.checked(id);
    // Events other than the three above are treated as clicks. Boxes that affect nothing else
    // write their flag directly; those that change other controls or members have a function of
    // their own.
    switch (id) {
        case kThreeLimit:
            st.check_3_limit = on ? 1 : 0;
            c.set_checked(id, on);
            return true;
        case kHelpButton:
            help_button(c, host);
            return true;
        case kReverse:
            d.SWEEP_REV = on ? 1 : 0;
            return true;
        case kSlow:
            d.sweep_slow = on ? 1 : 0;
            return true;
        case kProcessOut:
            d.out_delay_on = on ? 1 : 0;
            return true;
        case kMove:
            move_clicked(c);
            return true;
        case kPolarityOn:
            polarity_clicked(c);
            return true;
        case kNegative:
            d.PULS_PP = on ? 1 : 0;
            return true;
        case kAfter:
            d.pulse_after = on ? 1 : 0;
            return true;
        case kSyncDelayOn:
            if (on)
                sync_delay_on(c);
            else
                sync_delay_off(c);
            return true;
        case kWasOn:
            was_on_clicked(c);
            return true;
        case kMuteOut:
        case kMuteMonitor:
            mute_clicked(c, id);
            return true;
        case kLeft:
        case kRight:
            side_clicked(c, id);
            return true;
        case kDataApp:
        case kDataRej:
        case kResults:
            auto_save_clicked(c, id);
            return true;
        case kDataPathButton:
        case kResultPathButton:
            folder_button(c, host, id);
            return true;
        default:
            return false;
    }
}
