/*
 * Shifts the channel curves of stored records onto the dB scale the type's curves are held on.
 * After the type scan, one pass compares the reference record's set-up with the stored type, keeps
 * a step count per ranged channel in g_utility and copies the type's SPL fields into the loaded
 * set-up. The same steps are then added to the curves of each record read. The scan guard and the
 * curve shift both depend on the flag that pass sets, so without it they change nothing.
 */
#include "utility/record_scale.h"

#include <algorithm>

#include "curves/display.h"
#include "settings/settings_state.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"
#include "utility/utility_state.h"

namespace {

UtilityState& u = g_utility;

constexpr int kRangedChannels[] = {GROUP_A, GROUP_B, GROUP_D};
constexpr const char* kChannelNames[4] = {"ChA", "ChB", "ChC", "ChD"};

// Both scales of the channel are in dB, where a shift takes one onto the
// other; a volt scale has no shift to another.
bool both_in_db(const TypeSetup& records, const TypeSetup& type, int ch) {
    return records.lin_log[0][ch] == 0 && type.lin_log[0][ch] == 0;
}

// The codes the reference record held channel ch below its stored scale: the
// shift of the SPL range it was measured on.
int record_held_steps(const TypeSetup& records, int ch) {
    // Only a dB SPL channel is held below its stored scale; for dBV or volts the shift is zero.
    if (records.spl_scale[0][ch] != 1 || records.lin_log[0][ch] != 0) return 0;
    // The record keeps the sensitivity of channel A's input, which the type
    // scan took; another input's is the station's.
    const auto& mux = records.channel_options.MUX[0];
    const double m =
        mux[ch] == mux[GROUP_A] ? g_settings.mic_sensitivity[0] : mic_sensitivity_of_input(mux[ch]);
    return spl_range_of(m, records.channel_gain[0][ch]).steps;
}

const char* scale_name(const TypeSetup& t, int ch) {
    return t.spl_scale[0][ch] == 1 ? "dB SPL" : "dBV";
}

}  // namespace

void take_records_onto_type_scale(LoadedType& loaded, int kind) {
    // Cleared before the early return below, so that steps of an earlier job are not applied to
    // this one.
    std::fill(std::begin(u.record_scale_steps), std::end(u.record_scale_steps), std::int16_t{0});
    u.record_scale_taken = false;
    u.record_scale_line.clear();
    const TypeSetup* type = u.stored_setup;
    if (kind == 5 || !type) return;
    TypeSetup& records = loaded.setup;
    std::string mixed;
    for (int ch : kRangedChannels) {
        // Kept for skipped channels too, because the scan guard puts back the switch of every
        // ranged channel.
        u.record_spl_scale[ch] = records.spl_scale[0][ch];
        if (records.group_enabled[0][ch] != 1 || !both_in_db(records, *type, ch)) continue;
        // A record held 200 codes down and a type held 500 down give -300, which is added to each
        // point.
        const int steps = record_held_steps(records, ch) - held_shift_steps(*type, 0, ch);
        u.record_scale_steps[ch] = static_cast<std::int16_t>(steps);
        if (records.spl_scale[0][ch] != type->spl_scale[0][ch])
            mixed += std::string(mixed.empty() ? "" : ", ") + kChannelNames[ch] + " in " +
                     scale_name(records, ch) + " (the type " + scale_name(*type, ch) + ")";
        else if (steps != 0)
            mixed += std::string(mixed.empty() ? "" : ", ") + kChannelNames[ch] +
                     " on another dB SPL range";
        // Overwritten only now, since the steps and the message above are worked out from the
        // record's own switch.
        records.spl_scale[0][ch] = type->spl_scale[0][ch];
        records.spl_range[0][ch] = type->spl_range[0][ch];
        records.spl_shift[0][ch] = type->spl_shift[0][ch];
        // Set even when the steps are zero, as the switches shown may no longer be the record's.
        u.record_scale_taken = true;
    }
    if (!mixed.empty())
        u.record_scale_line = "Records stored with " + mixed + ": shown on the type's scale";
    bring_record_onto_type_scale(loaded);
}

void bring_record_onto_type_scale(LoadedType& loaded) {
    if (!u.record_scale_taken || !loaded.curves.input_data) return;
    const int n = std::clamp<int>(loaded.setup.POINT[0], 0, MAX_POINTS);
    for (int ch : kRangedChannels) {
        const int steps = u.record_scale_steps[ch];
        if (steps == 0) continue;
        std::int16_t* c = loaded.curves.input_data + ch * INPUT_BLOCK;
        // The sum is made in int and clamped before it is narrowed. The shift works in place, so
        // it must run once per read; a second call would shift the curves twice.
        for (int i = 0; i < n; ++i)
            c[i] = static_cast<std::int16_t>(std::clamp(c[i] + steps, 0, CURVE_MAX));
    }
}

RecordScaleForScan::RecordScaleForScan(LoadedType& loaded) : loaded_(loaded) {
    for (int ch = 0; ch < 4; ++ch) {
        shown_[ch] = loaded_.setup.spl_scale[0][ch];
        // Channel C is not among the ranged channels, so no switch was kept for it.
        if (u.record_scale_taken && ch != GROUP_C)
            loaded_.setup.spl_scale[0][ch] = u.record_spl_scale[ch];
    }
}

RecordScaleForScan::~RecordScaleForScan() {
    for (int ch = 0; ch < 4; ++ch) loaded_.setup.spl_scale[0][ch] = shown_[ch];
}

int type_held_steps(const LoadedType& loaded, int group) {
    // The loaded set-up may be that of the records, so the stored type comes first.
    return held_shift_steps(u.stored_setup ? *u.stored_setup : loaded.setup, 0, group);
}
