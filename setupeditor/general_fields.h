#pragma once
// The rules of the general fields and the channel fields, and the steps the
// initial display shares with them.

#include <cstdint>
#include <string_view>

#include "setupeditor/controls.h"
#include "setupeditor/editor.h"
#include "setupeditor/state.h"

namespace edit_fields {
// The channels as the field rules index them, and the dialog's working copy.
inline constexpr int A = 0, B = 1, C = 2, D = 3;
inline EditParZ9Members& w() {
    return g_setup_editor.dialog;
}
}  // namespace edit_fields

// True when the id is one of the group's controls.
bool handle_general_event(LoadedType& loaded, DialogControls& c, SetupDialogHost& host, int id,
                          EditEvent e);
bool handle_channel_event(const LoadedType& loaded, DialogControls& c, SetupDialogHost& host,
                          int id, EditEvent e);

// The instrument's status word read and g_settings.ext_amplifier set from it and the
// "Force Ext. Amp." setting.
void read_external_amplifier();
// The "Output" selection, the 0 dB label and channel C's two one-row lists.
void show_output_selection(const LoadedType& loaded, DialogControls& c);

// The sweep plan of system 0 from the values, once they make one: a type
// opened to be mended may hold a sweep that cannot be planned.
void plan_sweep_once_it_plans(const LoadedType& loaded, std::int16_t start, std::int32_t end,
                              std::int16_t points);

// Channel rules the initial display uses.
void show_gain_note(DialogControls& c);
bool channel_on_own_pair(int ch);
void fill_filter_rows(DialogControls& c, int f);
// The "Freq/Bw" list of a filter that has no bandwidth to choose: one blank
// row, disabled.
void blank_bandwidth(DialogControls& c, int f);
// F2_DISP, F3_DISP, F4_DISP of system 0 for filter 0, 1, 2.
std::int16_t& setup_filter_display(LoadedType& loaded, int f);

// A type name (not blank) or chain name (may be blank) made only of the
// characters its edit accepts: a pasted or middle-typed character is checked
// here, when the name is confirmed.
bool valid_type_name(std::string_view name);
bool valid_chain_name(std::string_view name);
