/*
 * Works out and applies the scale step of a level channel. gain_room scans the channel's curves
 * for their extremes and turns the distance from a measured code into dB. set_gain_step picks a 10
 * dB step, stores the scale index and fine offset, and returns a shift in codes; it moves no curve
 * itself, which is left to shift_gain_curves with that shift.
 */
#include "setupeditor/gain_step.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "curves/curve_codes.h"
#include "curves/edit.h"
#include "typedb/typedb_state.h"

namespace {

constexpr int kKindCodes[7] = {1, 2, 3, 20, 21, 22, 23};

// The curve and its point count; nullptr for a kind or channel without one.
const std::int16_t* kind_curve(const LoadedType& loaded, int channel, int kind, int& points) {
    // Clamped so that a bad point count can't carry the scans past MAX_POINTS.
    points = std::clamp<int>(loaded.setup.POINT[0], 0, MAX_POINTS);
    if (kind < 0 || kind > 6 || channel < 0 || channel > 3) return nullptr;
    if (!loaded.curves.upper_limit_x || !loaded.curves.lower_limit_x || !loaded.curves.input_data)
        return nullptr;
    return curve_of_code(loaded.curves, kKindCodes[kind], channel, 0);
}

bool with_bands(const LoadedType& loaded, int channel) {
    return channel == 0 && loaded.extra_limits_on[0][0] == 1;
}

}  // namespace

int find_curve_maximum(const LoadedType& loaded, int channel, int kind) {
    int n = 0;
    const std::int16_t* c = kind_curve(loaded, channel, kind, n);
    int m = 0;
    // Without a curve the loop never runs and 0 comes back, which leaves the maximum in gain_room
    // unchanged.
    for (int i = 0; c && i < n; ++i) m = std::max<int>(m, c[i]);
    return m;
}

int find_curve_minimum(const LoadedType& loaded, int channel, int kind) {
    int n = 0;
    const std::int16_t* c = kind_curve(loaded, channel, kind, n);
    int m = 4096;
    for (int i = 0; c && i < n; ++i) m = std::min<int>(m, c[i]);
    return m;
}

GainRoom gain_room(const LoadedType& loaded, int channel, int v) {
    int hi = 0, lo = 4086;
    const int kinds = with_bands(loaded, channel) ? 7 : 3;
    for (int kind = 0; kind < kinds; ++kind) {
        hi = std::max(hi, find_curve_maximum(loaded, channel, kind));
        lo = std::min(lo, find_curve_minimum(loaded, channel, kind));
    }
    // With hi 3072 and v 2048 the room above is 80 * 1024 / 4096 = 20 dB. It turns negative when v
    // lies outside the curves.
    return {80.0 * (hi - v) / 4096, 80.0 * (v - lo) / 4096};
}

int set_gain_step(LoadedType& loaded, double room_above, double value, double cursor_db,
                  int channel) {
    const double s = room_above + value;
    // The prompt keeps value + room within GAIN_VALUE_LIMIT_DB, so the step
    // stays <= 12.
    const int n = s == 0 ? 0 : std::clamp(static_cast<int>(std::ceil(s / 10)), -5, 12);
    std::int16_t& gain = loaded.setup.spl_gain[0][channel];
    // Must be read before gain is overwritten. The stored index runs from 1 to 18, so 0 can only
    // mean that no step was set here yet.
    const bool unset = gain == 0;
    gain = static_cast<std::int16_t>(13 - n);
    // 10n - 80 is the new window bottom. With n = 3 and a cursor 65 dB above it, the cursor reads
    // 15; a value of 20 leaves d = 5 dB, a shift of 256 codes.
    const double d = value - (10.0 * n - 80 + cursor_db);
    const auto shift = static_cast<std::int16_t>(static_cast<int>(std::trunc(d * 4096 / 80)));
    std::int16_t& old = loaded.setup.channel_options.SPL_OLD[0][channel];
    // The first step starts the offset afresh; later ones add up, since the curves already carry
    // the earlier shifts.
    old = unset ? shift : static_cast<std::int16_t>(old + shift);
    copy_thd_gain_step(loaded);
    return shift;
}

void shift_gain_curves(LoadedType& loaded, int channel, int shift) {
    for (int code : {1, 2, 3}) shift_curve_up(loaded, code, channel, shift);
    if (with_bands(loaded, channel))
        for (int code : {20, 21, 22, 23}) shift_curve_up(loaded, code, channel, shift);
}

void copy_thd_gain_step(LoadedType& loaded) {
    auto& gain = loaded.setup.spl_gain[0];
    // The clamp keeps the index inside entries 0 to 6; at 6 the entry is copied onto itself.
    gain[6] = gain[std::clamp<int>(loaded.setup.T_IN[0][0], 0, 6)];
}
