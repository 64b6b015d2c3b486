/*
 * Lays out a unit's verdicts and measured values as text at fixed positions. build_stat_record
 * clears the buffer, then fills it from the unit record, the type's setup and the current run
 * state; the fields follow one another without gaps, so widening one would shift all later ones.
 * The conditions from test_conditions.h and slope_judged decide whether a test counts as active.
 * Values that were not judged are replaced by asterisks in the dB and slope fields.
 */
#include "run/stat_record_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "curves/units.h"
#include "run/links.h"
#include "run/resonance.h"
#include "run/run_state.h"
#include "run/slope_test.h"
#include "run/test_conditions.h"
#include "run/value_texts.h"
#include "rundisplay/level_tests.h"

namespace {

// The first `width` characters of `text`, blank padded.
void field(char* at, int width, const char* text) {
    // A longer text is cut at the width, so it cannot run into the next field; no terminator is
    // written.
    const std::size_t n = std::min<std::size_t>(std::strlen(text), static_cast<std::size_t>(width));
    std::memset(at, ' ', static_cast<std::size_t>(width));
    std::memcpy(at, text, n);
}

void db_text(char* at, bool shown, double value) {
    char text[48];
    // An inactive test gets ten asterisks, the full field width, so it cannot be mistaken for a
    // measured 0.00 dB.
    if (shown)
        std::snprintf(text, sizeof text, "%3.2f dB", value);
    else
        std::strcpy(text, "**********");
    field(at, 10, text);
}

}  // namespace

void format_slope_value(double value, char out[16]) {
    // Decimals shrink as the value grows, to keep six characters: 12.3456 gives "12.346" and
    // 123.456 gives "123.46".
    const char* format = value < 10 ? "%6.4f" : value < 100 ? "%6.3f" : "%6.2f";
    // A very large double prints more than 300 digits with %f, hence the wide buffer; the second
    // snprintf then cuts the text to 15 characters and a terminator.
    char text[400];
    std::snprintf(text, sizeof text, format, value);
    std::snprintf(out, 16, "%.15s", text);
}

void build_stat_record(const LoadedType& loaded, char* text, const UnitRecord& rec, int step) {
    const int s = rec.system, k = std::clamp(step, 0, CHAIN_STEPS - 1);
    const TypeSetup& t = loaded.setup;
    // Clears all 186 bytes, so those behind the last field stay 0.
    std::memset(text, 0, kStatResultBytes);
    auto bit = [&rec](std::int32_t b, bool active) { return mask_verdict(rec, b, active); };

    text[0] = static_cast<char>(0xEF);
    operator_field(text + 1, 10);
    text[11] = bit(FAIL_A, channel_on(loaded, s, 0));
    text[12] = bit(FAIL_B, channel_on(loaded, s, 1));
    text[13] = bit(FAIL_C, channel_on(loaded, s, 2));
    text[14] = bit(FAIL_D, channel_on(loaded, s, 3));
    text[15] =
        polarity_active(loaded, s, k) ? static_cast<char>('0' + (polarity_failed() != 0)) : '*';
    text[16] = bit(FAIL_SEN, sen_active(loaded, s, k));
    text[17] =
        resonance_shown(loaded, s, k) ? static_cast<char>('0' + (rec.resonance_verdict != 0)) : '*';
    text[18] = rec.f_char;
    text[19] = rec.loud_char;
    text[20] = rec.q_char;
    text[21] = bit(FAIL_BAND2, bands_active(loaded, s, k));
    text[22] = bit(FAIL_BAND3, bands_active(loaded, s, k));
    text[23] = ' ';
    field(text + 24, 11, format_res_freq_text(loaded, 0, s, k));
    field(text + 35, 12, format_zvalue_text(loaded, 0, s, k));
    field(text + 47, 11, format_res_freq_text(loaded, 1, s, k));
    field(text + 58, 12, format_zvalue_text(loaded, 1, s, k));
    field(text + 70, 6, format_hundredths_text(loaded, s, k));
    field(text + 76, 6, format_bandwidth_text(loaded, s, k));
    field(text + 82, 10, rec.loud_value_text);
    text[92] = rec.fave_char;
    text[93] = bit(FAIL_C2, c2_active(loaded, s, k));
    // Fixed runs of two and five verdict characters, copied without a terminator.
    std::memcpy(text + 94, rec.ave_char, 2);
    std::memcpy(text + 96, rec.sen_char, 5);

    const bool band = band_average_judged(loaded, s, k);
    // The average is computed only when judged: band_average_judged ensures that the band holds at
    // least one point.
    db_text(text + 101, band,
            band ? raw_to_display_value(loaded, 0,
                                        static_cast<short>(compute_band_average_raw(loaded, s, k)),
                                        t.lin_log[s][0], t.channel_gain[s][0])
                 : 0);
    for (int j = 0; j < 2; ++j) {
        const bool on = ave_judged(loaded, s, k, j);
        // Entry 0 fills 111..120 and entry 1 fills 121..130.
        db_text(text + 111 + 10 * j, on, on ? average_at_sen_frequencies(loaded, s, j, k) : 0);
    }

    text[131] = bit(FAIL_PHASE, phase_active(loaded, s, k));
    text[132] = bit(FAIL_THD, thd_active(loaded, s, k));
    text[133] = rec.ebp_char;
    field(text + 134, 6, format_ebp_text(loaded, s, k));
    char re[400];
    std::snprintf(re, sizeof re, "%.2f", measured_re());
    field(text + 140, 7, re);
    text[147] = bit(FAIL_BL, bl_active(loaded, s, k));
    // Needs a slope measured at this step, not just a test that is set; a span without a slope
    // therefore shows "******".
    const bool slope = slope_judged(loaded, s, k);
    text[148] = bit(FAIL_SLOPE, slope);
    char slope_text[16] = "******";
    if (slope) format_slope_value(run_state.step_slope_value[k], slope_text);
    field(text + 149, 6, slope_text);
    text[155] = bit(FAIL_HI2, hi2_active(loaded, s, k));
    // Combines the window's mask bit with r_char, so '1' appears when either rejects.
    text[156] = r_test_verdict(loaded, rec, s, k);
    field(text + 157, 10, format_freq_at_point_text(loaded, s, 0, k));
    field(text + 167, 10, format_zlevel_text(loaded, s, k));
    text[177] = bit(FAIL_R23, r23_active(loaded, s, k));
    text[178] = bit(FAIL_QR, qr_active(loaded, s, k));
}
