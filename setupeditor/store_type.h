#pragma once
// The "Save File" and "Delete Parameters" dialogs' rules: what each button
// stores or deletes of the type loaded in system 0, and which buttons the
// stored curves allow. The window side only routes the buttons here.

#include <cstdint>

#include "resources/setup_store_ids.h"
#include "setupeditor/controls.h"

struct LoadedType;
namespace ui {
class Window;
}

// Every record of the type a save or delete of the editor writes, from the
// buffers the type was read into: kept as read (typedb/as_read.h), they are
// written back only where they changed.
void write_editor_tables(LoadedType& loaded);

int save_dialog_resource();
int delete_dialog_resource();

// The data smoothing of the first nine groups taken as the smoothing the
// limits were made with; done when the Save File dialog opens.
void take_measured_smoothing(const LoadedType& loaded);

void init_save_dialog(const LoadedType& loaded, DialogControls& c);
void init_delete_dialog(const LoadedType& loaded, DialogControls& c);

// 1 when channel A's working upper and lower limits differ in a used point.
int limits_differ(const LoadedType& loaded);
// 0 = Yes.
int ask_use_upper_curve();
int ask_save_ai_changed(int kind);

void keep_working_curves(const LoadedType& loaded);
void restore_working_curves(LoadedType& loaded);

// Whether the held type may be stored: a value the read would refuse stops
// the save with a box naming it (false); a value left outside the bounds
// another one gives it is moved as the read moves it.
bool type_fit_to_store(LoadedType& loaded);
// The setup record of the type with its change-log entry; false when the
// type may not be stored, or the entry or the record could not be written
// (reported; nothing after it may be written).
bool save_type_setup(LoadedType& loaded, int reason);

// The Save File buttons. Every one closes the dialog afterwards.
void save_as_reference(LoadedType& loaded);
enum class CurveChoice { Compensation, Master, BestFit };
void save_curve_as(LoadedType& loaded, CurveChoice choice);

// The Delete Parameters buttons but "Delete Reference Data".
void delete_single_curve(LoadedType& loaded, int button_id);
// "Delete Reference Data": the question (and the Master key code); true when
// the type is to be deleted.
bool confirm_delete_type(LoadedType& loaded);
// Deletes every stored record of the type.
void delete_whole_type(LoadedType& loaded);
