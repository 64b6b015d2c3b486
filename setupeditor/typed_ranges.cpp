/*
 * Converts the dialog's numbers between screen and stored units and refuses typed ones outside
 * their field's range. A table ties each edit to its field, scale and text form. The limits come
 * from the setup tables, evaluated with the start, stop and points now on screen, so they follow
 * edits not yet saved. A refusal warns and puts the kept value back.
 */
#include "setupeditor/typed_ranges.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "app/boxes.h"
#include "resources/setup_editor_ids.h"
#include "setupeditor/editor.h"
#include "setupeditor/fields.h"
#include "setupeditor/links.h"
#include "setupeditor/state.h"
#include "typedb/ph_setup_table.h"
#include "typedb/setup_record.h"
#include "typedb/tables.h"

using namespace ids::setup;

namespace {

// clang-format off
constexpr NumberEdit kEdits[] = {
    {kStart,          false, "START_FREQ", "Start",                 1,     "Hz",  0},
    {kStop,           false, "END_FREQ",   "Stop",                  1,     "Hz",  0},
    {kDelay,          false, "DELAY_TIME", "Delay",                 1,     "ms",  0},
    {kPoints,         false, "POINT",      "Points",                1,     "",    0},
    {kTime,           false, "SWEEP_TIME", "Time",                  0.1,   "s",   1},
    {kProcessDelay,   false, "P_DELAY",    "Process delay",         0.1,   "ms",  1},
    {kSenFreq,        false, "SEN_FREQ",   "Sensitivity frequency", 1,     "Hz",  0},
    {kSyncDelay,      false, "S_DELAY",    "Sync delay",            0.1,   "ms",  1},
    {kDb,             false, "OUT_LEVEL2", "dB",                    -0.01, "dB",  2},
    {kWakeup,         true,  "WAKEUP",     "Wakeup",                0.1,   "ms",  1},
    {kFilterFreq[0],  false, "F2_FBW",     "Filter B frequency",    0.01,  "Hz",  0},
    {kFilterFreq[1],  false, "F3_FBW",     "Filter C frequency",    0.01,  "Hz",  0},
    {kFilterFreq[2],  false, "F4_FBW",     "Filter D frequency",    0.01,  "Hz",  0},
};
// clang-format on

// The values on screen, by the names of their fields.
class OnScreen : public RecordIn {
  public:
    std::optional<long> number(std::string_view name, bool) const override {
        const EditParZ9Members& d = g_setup_editor.dialog;
        if (name == "START_FREQ") return d.START_FREQ;
        if (name == "END_FREQ") return d.END_FREQ;
        if (name == "POINT") return d.POINT;
        return std::nullopt;
    }
    std::optional<std::string> text(std::string_view, bool) const override { return std::nullopt; }
};

}  // namespace

// Returns null for an edit without a row here, such as the voltage, so callers must test the
// result.
const NumberEdit* number_edit(int id) {
    for (const NumberEdit& e : kEdits)
        if (e.id == id) return &e;
    return nullptr;
}

const FieldDef& edit_field(const NumberEdit& edit) {
    // The result is dereferenced, so each row's name must exist in the table its phase flag
    // selects.
    return *find_field(edit.phase ? ph_setup_fields() : setup_fields(), edit.field);
}

std::pair<long, long> typed_now(const NumberEdit& edit) {
    const SetupReadContext station{g_setup_editor_links.max_frequency(), false};
    return typed_range(edit_field(edit), OnScreen{}, {nullptr, 0, 0, &station});
}

std::string typed_text(const NumberEdit& edit, long stored) {
    // Adding 0 turns a -0 into 0.
    return edit_fields::format("%.*f", edit.decimals, stored * edit.per_stored + 0.0);
}

// Cuts towards zero, with a small allowance for binary fractions: 2.3 / 0.1 comes out just below
// 23 and still gives 23, while 25.5 gives 25.
long typed_truncated(double v) {
    return static_cast<long>(v < 0 ? std::ceil(v - 1e-9) : std::floor(v + 1e-9));
}

long stored_of(const NumberEdit& edit, double typed) {
    return typed_truncated(typed / edit.per_stored);
}

std::string typed_range_text(const NumberEdit& edit, std::pair<long, long> range) {
    std::string lo = typed_text(edit, range.first), hi = typed_text(edit, range.second);
    // A negative scale turns the order round: stored 0..2000 in dB would read 0.00..-20.00, and
    // swapping gives -20.00..0.00.
    if (edit.per_stored < 0) std::swap(lo, hi);
    std::string text = std::string(edit.label) + " must lie within " + lo + ".." + hi;
    if (*edit.unit) text += std::string(" ") + edit.unit;
    return text + ".";
}

// Both limits are allowed values. On true the screen shows the kept value again, so the caller
// must not take over the typed one.
bool refused_typing(DialogControls& c, SetupDialogHost& host, const NumberEdit& edit, long stored,
                    long kept) {
    const auto range = typed_now(edit);
    if (stored >= range.first && stored <= range.second) return false;
    show_warning(host.window(), typed_range_text(edit, range));
    c.set_text(edit.id, typed_text(edit, kept));
    return true;
}
