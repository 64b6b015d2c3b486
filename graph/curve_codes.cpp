/*
 * Turns a curve code, a point, a group and a test system into the height a graph panel plots, and
 * into the legend text for that code. fetch_curve_point picks the buffer and offset of the raw
 * value, then display_curve_value shifts, zooms and clamps it; get_curve_point_value runs the two
 * in that order. Codes 43 to 80 belong to the extra tests and keep their own scale and unit in
 * whichever panel they are drawn. Legends take a separate path: aliases are resolved, the panel is
 * checked, then the placeholders are filled in.
 */
#include "graph/curve_codes.h"

#include <algorithm>
#include <cmath>

#include "curves/curve_codes.h"
#include "curves/display.h"
#include "graph/graph_state.h"
#include "settings/settings_state.h"
#include "settings/sw_config.h"
#include "typedb/curve_buffers.h"
#include "typedb/typedb_state.h"

namespace {

// Indexed by the range r, each entry is 8 / (8 - r): r of the scale's eight steps are left out and
// the rest is stretched to full height. The next two tables follow the same rule with 5 and 10
// steps. Their last indexes, 7, 4 and 8, are the maxima passed to range_of.
constexpr double kDbZoom[8] = {1.0, 8.0 / 7.0, 4.0 / 3.0, 8.0 / 5.0, 2.0, 8.0 / 3.0, 4.0, 8.0};
constexpr double kChannelCZoom[5] = {1.0, 1.25, 5.0 / 3.0, 2.5, 5.0};
constexpr double kBlZoom[9] = {1.0, 10.0 / 9.0, 1.25,       10.0 / 7.0, 5.0 / 3.0,
                               2.0, 2.5,        10.0 / 3.0, 5.0};

// A null buffer reads as 0, so a curve without data still gives a value. The index is not checked;
// callers must bound it.
int read(const std::int16_t* buffer, int index) {
    return buffer ? buffer[index] : 0;
}

// The result indexes a zoom table, so max must be that table's last index.
int range_of(const LoadedType& loaded, int system, int group, int max) {
    return std::clamp<int>(shown_range(loaded, system, group), 0, max);
}
int offset_of(const LoadedType& loaded, int system, int group, int max) {
    return std::clamp<int>(shown_offset(loaded, system, group), 0, max);
}

// Offset of the limit block of a group in the working limit arrays. The
// channel codes 1 and 2 in a panel above the channels read that panel's own
// limits, not the channel block past the four channels.
int limit_block(int group, int system) {
    if (group >= 0 && group <= 3) return limit_channel_offset(system, group);
    // The panels C2 to Hi-2, in group order; any other reads R-23's.
    static constexpr int kBlocks[] = {LIMIT_C2,    LIMIT_PHASE, LIMIT_THD,
                                      LIMIT_NOISE, LIMIT_BL,    LIMIT_HI2};
    // The subtraction needs the groups C2 to Hi-2 to be consecutive and in the order of kBlocks.
    return limit_block_offset(
        group >= GROUP_C2 && group <= GROUP_HI2 ? kBlocks[group - GROUP_C2] : LIMIT_R23, system);
}

// Statistics sections: minimum, maximum, average, +n sigma, -n sigma.
constexpr int kStatMin = 0, kStatMax = 5500, kStatAve = 11000, kStatPlus = 16500,
              kStatMinus = 22000;

// A section spans 5500 values, eleven blocks of 500 points: the maximum of block 2 at point 10
// lies at 5500 + 1000 + 10 = 6510. st.curves points to the buffer pointer, so both levels may be
// null and then give 0.
int stat_value(int section, int block, int point) {
    const StatisticsSources& st = window_graph_sources().statistics;
    const std::int16_t* stat = st.curves ? *st.curves : nullptr;
    return read(stat, section + block * 500 + point);
}

// The five statistics codes of a block, in the order min, ave, max, +n, -n.
int stat_family(int code, int first, int block, int point) {
    // The codes run min, ave, max but the buffer holds min, max, ave, so the second code of a
    // family reads from 11000 and the third from 5500. code - first must be 0 to 4.
    static constexpr int sections[5] = {kStatMin, kStatAve, kStatMax, kStatPlus, kStatMinus};
    return stat_value(sections[code - first], block, point);
}

int group_lin_log(const LoadedType& loaded, int system, int group) {
    // The switch exists for the seven groups up to THD; the others are on the dB scale.
    return group < 7 ? loaded.setup.lin_log[system][group] : 0;
}

// Moves the bottom of the visible window to 0, then zooms. With range 4 and offset 0 the window
// starts at 2048 and doubles, so a stored 3072 shows at 2048; with offset 4 it starts at 0 and a
// stored 1000 shows at 2000. The result may fall outside the panel, and the caller clamps it.
int scale_db(const LoadedType& loaded, int v, int system, int group) {
    int r = range_of(loaded, system, group, 7), o = offset_of(loaded, system, group, 7);
    return static_cast<int>((v - (r - o) * 512) * kDbZoom[r]);
}

}  // namespace

// A bad point or system gives 0 before any offset is formed, while a bad group is moved to the
// nearest valid one. The result is unscaled and may be negative.
int fetch_curve_point(LoadedType& loaded, int point, int group, int system, int code) {
    if (point < 0 || point >= MAX_POINTS || system < 0 || system >= SYSTEM_COUNT) return 0;
    group = std::clamp(group, 0, GROUP_COUNT - 1);
    const int i = point, s = system;
    if (const ExtraTestCodes* e = extra_test_codes(code)) {
        // Codes of a family are taken relative to its first: upper limit, lower limit, measured
        // data, then five statistics. The block comes from the table entry and not from the
        // panel's group, so the curve is the same in every panel.
        switch (code - e->first) {
            case 0:
                return read(loaded.curves.upper_limit_x, limit_block_offset(e->limit_block, s) + i);
            case 1:
                return read(loaded.curves.lower_limit_x, limit_block_offset(e->limit_block, s) + i);
            case 2:
                return read(loaded.curves.input_data, e->group * INPUT_BLOCK + i);
            default:
                return stat_family(code, e->first + 3, e->group, i);
        }
    }
    switch (code) {
        case 1:
            return read(loaded.curves.upper_limit_x, limit_block(group, s) + i);
        case 2:
            return read(loaded.curves.lower_limit_x, limit_block(group, s) + i);
        case 5:
            return read(loaded.curves.co_curve, s * 500 + i);
        case 9:
            return stat_value(kStatMin, group, i);
        case 10:
            return stat_value(kStatAve, group, i);
        case 11:
            return stat_value(kStatMax, group, i);
        case 12:
            // This curve has no system offset: all systems share it. The same holds for codes 17,
            // 18 and 19.
            return read(loaded.curves.master_ref_curve, i);
        case 13:
            return read(loaded.curves.master_co_curve, s * 500 + i);
        case 14:
            return stat_value(kStatPlus, group, i);
        case 15:
            return stat_value(kStatMinus, group, i);
        case 16:
            return read(loaded.curves.co_out_curve, s * 500 + i);
        case 17:
            return read(loaded.curves.upper_tol, i);
        case 18:
            return read(loaded.curves.lower_tol, i);
        case 19:
            return read(loaded.curves.best_fit_ref_curve, i);
        case 20:
            return read(loaded.curves.upper_limit_x, limit_band2_offset(s) + i);
        case 21:
            return read(loaded.curves.lower_limit_x, limit_band2_offset(s) + i);
        case 22:
            return read(loaded.curves.upper_limit_x, limit_band3_offset(s) + i);
        case 23:
            return read(loaded.curves.lower_limit_x, limit_band3_offset(s) + i);
        case 59:
            return read(loaded.curves.input_data, GROUP_NOISE * INPUT_BLOCK + i);
        case 60:
            return read(loaded.curves.upper_limit_x, limit_block_offset(LIMIT_NOISE, s) + i);
        case 69:
            return read(loaded.curves.input_data, GROUP_HI2 * INPUT_BLOCK + i);
        case 70:
            return read(loaded.curves.upper_limit_x, limit_block_offset(LIMIT_HI2, s) + i);
        case 71:
            return read(loaded.curves.lower_limit_x, limit_block_offset(LIMIT_HI2, s) + i);
        case 72:
            // Goes negative for a lower limit under 614: a stored 500 gives -114, which
            // display_curve_value clamps to 0.
            return read(loaded.curves.lower_limit_x, limit_block_offset(LIMIT_HI2, s) + i) - 614;
        default:
            break;
    }
    // Code 3 and any code without a case above end here, on the measured data of the panel's
    // group.
    return read(loaded.curves.input_data, group * INPUT_BLOCK + i);
}

std::int16_t get_curve_point_value(LoadedType& loaded, int point, int group, int system, int code) {
    group = std::clamp(group, 0, GROUP_COUNT - 1);
    // Clamping here means a bad system reads the nearest valid one instead of the 0 that
    // fetch_curve_point would return.
    system = std::clamp(system, 0, SYSTEM_COUNT - 1);
    return display_curve_value(loaded, fetch_curve_point(loaded, point, group, system, code), group,
                               system, code);
}

std::int16_t display_curve_value(const LoadedType& loaded, int v, int group, int system, int code) {
    group = std::clamp(group, 0, GROUP_COUNT - 1);
    system = std::clamp(system, 0, SYSTEM_COUNT - 1);
    int value;
    // This test must come before the panel's lin_log switch, which would otherwise rescale an
    // extra test's curve drawn over a channel panel.
    if (code >= 43 && code <= 80) {
        // The extra tests' own curves, on their own scale whatever the panel.
        const int kind = code_unit_kind(code, group);
        if (kind == GROUP_BL) {
            int r = range_of(loaded, system, GROUP_BL, 8),
                o = offset_of(loaded, system, GROUP_BL, 8);
            value = static_cast<int>((v - (r - o) * 512) * kBlZoom[r]);
        } else if (kind == GROUP_HI2) {
            // Hi-2 has no range or offset; its values are only clamped.
            value = v;
        } else {
            value = scale_db(loaded, v, system, kind);
        }
    } else if (group_lin_log(loaded, system, group) == 0) {
        // C2 curves drawn in the channel C panel keep C2's range and offset, not those of channel
        // C.
        if (group == GROUP_C && code >= 35 && code <= 42) {
            value = scale_db(loaded, v, system, GROUP_C2);
        } else if (group == GROUP_C) {
            int r = range_of(loaded, system, GROUP_C, 4), o = offset_of(loaded, system, GROUP_C, 4);
            // A step of 819 keeps full scale exact: with range 1 and offset 0, 4095 becomes (4095
            // - 819) * 1.25 = 4095.
            value = static_cast<int>((v - (r - o) * 819) * kChannelCZoom[r]);
        } else if (code == 16) {
            // Code 16 hangs from the top edge and ignores the offset: at range 4 a stored 1000
            // shows at 4095 - 2000 = 2095.
            value = static_cast<int>(4095 - v * kDbZoom[range_of(loaded, system, group, 7)]);
        } else {
            value = scale_db(loaded, v, system, group);
        }
    } else if (group == GROUP_C) {
        int r = range_of(loaded, system, GROUP_C, 4), o = offset_of(loaded, system, GROUP_C, 4);
        value = static_cast<int>((v - (r - o) * 819.2) * kChannelCZoom[r]);
        if (code == 16) value = 4095 - value;
    } else {
        value = code == 16 ? 4095 - v : v;
    }
    // Clamping comes before the narrowing cast, so a value zoomed off the panel lies on its edge
    // instead of wrapping round.
    return static_cast<std::int16_t>(std::clamp(value, 0, CURVE_MAX));
}

double phase_raw_to_degrees(const LoadedType& loaded, int point, int value, int system,
                            int chain_step) {
    system = std::clamp(system, 0, SYSTEM_COUNT - 1);
    chain_step = std::clamp(chain_step, 0, CHAIN_STEPS - 1);
    const int m = loaded.setup.P_SCALE[chain_step][system];
    const int p2 = loaded.setup.P_ST2XPT[chain_step][system];
    const int p4 = loaded.setup.P_ST4XPT[chain_step][system];
    const double d = value - 2047;
    double result = 0.0;
    // The mode m selects where the scale widens: 0 nowhere, 1 doubles it from point p2, 2
    // quadruples it from p4, and 3 doubles from p2 and quadruples from p4. A stored 3071 is 1024
    // above zero, so it means about 180, 360 or 720 degrees by the stretch its point falls in. Any
    // other mode gives 0.
    if (m == 0 || (m == 1 && point < p2) || (m == 2 && point < p4) ||
        (m == 3 && point < p2 && point < p4))
        result = std::clamp(d * 360 / 2047, -360.0, 360.0);
    if ((m == 1 && point >= p2) || (m == 3 && p2 <= point && point < p4))
        result = std::clamp(d * 2 * 360 / 2047, -720.0, 720.0);
    if ((m == 2 || m == 3) && point >= p4) result = std::clamp(d * 4 * 360 / 2047, -1440.0, 1440.0);
    return result;
}

int code_unit_kind(int code, int group) {
    if (code >= 35 && code <= 37) return GROUP_C2;
    if (code >= 43 && code <= 50) return GROUP_PHASE;
    if (code >= 51 && code <= 58) return GROUP_THD;
    if (code >= 59 && code <= 60) return GROUP_NOISE;
    if (code >= 61 && code <= 68) return GROUP_BL;
    if (code >= 69 && code <= 72) return GROUP_HI2;
    if (code >= 73 && code <= 80) return GROUP_R23;
    return group;
}

// The gaps are 4, 6 to 8, the tolerance curves 17 and 18, and 34. Code 16 is in the set although
// it has no legend.
bool is_cursor_saving_code(int code) {
    return (code >= 1 && code <= 3) || code == 5 || (code >= 9 && code <= 16) ||
           (code >= 19 && code <= 33) || (code >= 35 && code <= 80);
}

namespace {

// Legend texts; '%' stands for the channel letter, '#' for the sigma digit.
const char* const kLegend[81] = {
    nullptr,       "Ch % Upper ", "Ch % Lower ", "Ch % Data  ", nullptr,       "Ch % Comp. ",
    nullptr,       nullptr,       nullptr,       "Ch % Min.  ", "Ch % Ave.  ", "Ch % Max.  ",
    "Ch % Mast. ", "Ch % M-co. ", "Ch % +#STD ", "Ch % -#STD ", nullptr,       nullptr,
    nullptr,       "Ch % User  ", "Ch % Up. 2 ", "Ch % Low 2 ", "Ch % Up. 3 ", "Ch % Low 3 ",
    nullptr,       nullptr,       nullptr,       nullptr,       nullptr,       nullptr,
    nullptr,       nullptr,       nullptr,       nullptr,       nullptr,       "Ch %2 Up.  ",
    "Ch %2 Low. ", "Ch %2 R&B  ", "Ch %2 Min. ", "Ch %2 Ave. ", "Ch %2 Max. ", "Ch %2 +#STD",
    "Ch %2 -#STD", "Phase Up.  ", "Phase Low  ", "Phase Data ", "Phase Min. ", "Phase Ave. ",
    "Phase Max. ", "Phase +#STD", "Phase -#STD", "Thd Upper  ", "Thd Lower  ", "Thd Data   ",
    "Thd Min.   ", "Thd Ave.   ", "Thd Max.   ", "Thd +#STD  ", "Thd -#STD  ", "N-Chk Data ",
    "N-Chk Limit", "Bl Upper   ", "Bl Lower   ", "Bl Data    ", "Bl Min.    ", "Bl Ave.    ",
    "Bl Max.    ", "Bl +#STD   ", "Bl -#STD   ", "Hi-2 Data  ", "Hi-2 Limit ", "Hi-2 Fail  ",
    "Hi-2 Pass  ", "R-23 Upper ", "R-23 Lower ", "R-23 Data  ", "R-23 Min.  ", "R-23 Ave.  ",
    "R-23 Max.  ", "R-23 +#STD ", "R-23 -#STD ",
};

// The alias codes 24-28 and 29-33 name the statistics curves 9, 10, 11, 14, 15.
int unalias(int code) {
    // Both alias runs share this order, so 26 and 31 both become 11.
    static constexpr int targets[5] = {9, 10, 11, 14, 15};
    if (code >= 24 && code <= 28) return targets[code - 24];
    if (code >= 29 && code <= 33) return targets[code - 29];
    return code;
}

// The letter of the channel a code is shown over; C2 belongs to channel C,
// and a panel of an extra test has no channel letter.
char channel_letter(int group) {
    if (group >= 0 && group <= 3) return "ABCD"[group];
    return group == GROUP_C2 ? 'C' : ' ';
}

bool shown_in_group(const LoadedType& loaded, int code, int group, int system, int step) {
    auto over = [&](int own, int channel) { return group == own || group == channel; };
    if (code >= 1 && code <= 23) return true;
    if (code >= 35 && code <= 37) return true;
    if (code >= 38 && code <= 42) return group == GROUP_C;
    if (code >= 43 && code <= 80) {
        // Phase to R-23, in group order: the channel each is also shown over.
        static constexpr StepInt TypeSetup::*kChannels[] = {&TypeSetup::P_CH, &TypeSetup::T_CH,
                                                            &TypeSetup::N_CH, &TypeSetup::B_CH,
                                                            &TypeSetup::H_CH, &TypeSetup::R23_CH};
        const int kind = code_unit_kind(code, group);
        // code_unit_kind covers 43 to 80 without a gap, so the index stays within the six entries
        // as long as the groups phase to R-23 are consecutive.
        return over(kind, (loaded.setup.*kChannels[kind - GROUP_PHASE])[step][system]);
    }
    return false;
}

}  // namespace

std::string curve_legend_text(const LoadedType& loaded, int code, int group, int system,
                              int chain_step) {
    // Aliases must be resolved first: their own legend entries are null and would give an empty
    // text.
    code = unalias(code);
    system = std::clamp(system, 0, SYSTEM_COUNT - 1);
    chain_step = std::clamp(chain_step, 0, CHAIN_STEPS - 1);
    if (code < 1 || code > 80 || !kLegend[code] ||
        !shown_in_group(loaded, code, group, system, chain_step))
        return {};
    // Holds for a multiple of one digit only, 0 to 9.
    const char digit = static_cast<char>('0' + stat_sigma_multiple());
    if (code == 58 && digit == '2') return "Thd-2STD  ";
    std::string text = kLegend[code];
    for (char& c : text) {
        // One character replaces one, so the width stays: code 14 on channel A with a multiple of
        // 3 reads "Ch A +3STD ".
        if (c == '%') c = channel_letter(group);
        if (c == '#') c = digit;
    }
    return text;
}
