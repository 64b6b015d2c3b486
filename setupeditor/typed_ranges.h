#pragma once
// What a user may type into each number edit of the setup dialog: the
// range its field declares (typedb/record.h `typed`), narrowed by the other
// values on screen. A value typed outside is refused where it was typed,
// with a box naming the range; nothing typed is cut or rounded unseen.

#include <span>
#include <string>
#include <utility>

#include "setupeditor/controls.h"
#include "typedb/record.h"

class SetupDialogHost;

// A number edit and the stored field it types, in units of `per_stored`
// stored units a typed unit (a sweep time in seconds: 0.1; the dB edit
// types the attenuation with a minus sign: -0.01).
struct NumberEdit {
    int id;
    bool phase;  // a field of PH_SETUP, else of V7SETUP
    const char* field;
    const char* label;  // as the dialog names the edit
    double per_stored;
    const char* unit;
    int decimals;  // shown after the point
};

// The edit's entry; nullptr for an edit of no stored number.
const NumberEdit* number_edit(int id);
const FieldDef& edit_field(const NumberEdit& edit);

// What may be typed now, in stored units.
std::pair<long, long> typed_now(const NumberEdit& edit);
// A stored value as the edit shows it ("12.3", "-20.00").
std::string typed_text(const NumberEdit& edit, long stored);
// A typed number truncated toward zero, a hair past the binary product, so
// that a typed 1.3 s is 13 tenths and 319.9 is 31990 hundredths.
long typed_truncated(double v);
// The value typed in stored units: the typed number × 1/per_stored,
// truncated toward zero.
long stored_of(const NumberEdit& edit, double typed);

// True when `stored` lies outside what may be typed now: the box names the
// range and the edit shows `kept` again.
bool refused_typing(DialogControls& c, SetupDialogHost& host, const NumberEdit& edit, long stored,
                    long kept);
// The box of a refused value: "Stop must lie within 40..30000 Hz.".
std::string typed_range_text(const NumberEdit& edit, std::pair<long, long> range);
