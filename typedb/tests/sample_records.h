/*
 * Builds one filled-in setup record in memory, for tests that convert a record or pass it through
 * a table and compare the result. The single function starts from the field layout that
 * setup_fields() gives, then copies a list of name and value pairs into it, numbers and texts
 * through separate setters. It touches no table and no shared state, so it can be called in any
 * order.
 */
#pragma once
// Sample records for the record conversions and the table tests.

#include <string>
#include <vector>

#include "record_map.h"
#include "typedb/setup_record.h"

// A current-layout record whose every field holds a value that a read and a
// write must carry unchanged.
inline RecordMap full_setup_record() {
    RecordMap r(setup_fields());
    // The L suffix and std::string choose which alternative each value holds, and the loop below
    // branches on that. Neighbouring fields mostly differ, as the gains 7, 12, 3 and 17 do, so a
    // conversion that swaps two channels shows up. F2_FBW 123456 and F3_FBW 2000000 do not fit 16
    // bits, and F4_FBW is negative. OUT_MUTE 26 (16 + 8 + 2) stays within five bits, and
    // PULS_START 20 and PULS_END 80 lie below POINT 321.
    const std::vector<std::pair<std::string, RecordMap::Value>> values = {
        {"TYPE", std::string("ROUNDTRIP")}, {"MEMO", std::string("woofer 8 ohm, line 3")},
        {"POINT", 321L}, {"START_FREQ", 25L}, {"END_FREQ", 45000L}, {"SWEEP_TIME", 35L},
        {"DELAY_TIME", 120L}, {"OUT_LEVEL", 95L}, {"OUT_LEVEL2", 955L}, {"OUT_CH", 1L},
        {"A_VALID", 1L}, {"A_GAIN", 7L}, {"A_LIN_LOG", 2L}, {"A_THAU", 1L}, {"A_PRIM_SEC", 1L},
        {"A_FILTER", 1L}, {"A_MUX", 4L}, {"A_DISP_R", 2L}, {"A_DISP_WIN", 3L},
        {"B_VALID", 0L}, {"B_GAIN", 12L}, {"B_LIN_LOG", 1L}, {"B_MUX", 1L}, {"B_DISP_R", 7L},
        {"C_VALID", 1L}, {"C_GAIN", 3L}, {"C_LIN_LOG", 2L}, {"C_MUX", 0L}, {"C_DISP_WIN", 4L},
        {"D_VALID", 1L}, {"D_GAIN", 17L}, {"D_MUX", 6L}, {"D_THAU", 1L},
        {"F1_TYPE", 6L}, {"F1_HAR", 3L}, {"F1_FBW", 7L}, {"F2_TYPE", 8L}, {"F2_HAR", 12L},
        {"F2_FBW", 123456L}, {"F3_TYPE", 1L}, {"F3_HAR", 2L}, {"F3_FBW", 2000000L},
        {"F4_TYPE", 3L}, {"F4_HAR", 0L}, {"F4_FBW", -15L},
        {"PULS_ON", 1L}, {"PULS_FREQ", 3L}, {"PULS_PP", 1L}, {"PULS_POS", 2L},
        {"D_SMOOTH_A", 1L}, {"D_SMOOTH_B", 2L}, {"D_SMOOTH_C", 3L}, {"D_SMOOTHC2", 4L},
        {"D_SMOOTH_D", 5L}, {"R_SMOOTH_A", 7L}, {"R_SMOOTH_B", 6L}, {"R_SMOOTH_C", 5L},
        {"R_SMOOTHC2", 4L}, {"R_SMOOTH_D", 3L},
        {"FREQ_MOVE", 1L}, {"SEN_FREQ", 1250L}, {"RES_START", 12L}, {"RES_END", 240L},
        {"F_VALUE", 5230L}, {"F_TOL", 15L}, {"CHAIN", std::string("NEXT TYPE")},
        {"C_REF_CH", 1L}, {"F2_DISP", 1L}, {"F3_DISP", 2L}, {"F4_DISP", 1L}, {"F_LIMIT", 0x1A9L},
        {"SPL_GAIN_A", 3L}, {"SPL_GAIN_B", 5L}, {"SPL_GAIN_D", 26L}, {"SPL_OLD_A", 100L},
        {"SPL_OLD_B", -200L}, {"SPL_OLD_D", 4095L}, {"LOUDNESS", 3L}, {"LOUD_REF", -125L},
        {"LOUD_TEST", 50L}, {"PULS_START", 20L}, {"PULS_END", 80L}, {"IO_8_15", 2L},
        {"FAVE_START", 10L}, {"FAVE_END", 100L}, {"FAVE_REF", 2100L}, {"F2_GAIN", 1L},
        {"F4_GAIN", 1L}, {"HELP_FILE", std::string("C:\\HELP\\TYPE A.HTM")},
        {"Q_HIGH", 250L}, {"Q_LOW", 50L}, {"Q_TYPE", 5L}, {"Q_RE", 640L}, {"F_HIGH", 900L},
        {"F_LOW", 300L}, {"MOVE_CUR_A", 1L}, {"MOVE_CUR_B", -2L}, {"MOVE_CUR_C", 3L},
        {"MOVE_CUR_D", 4L}, {"SAVE", 5L}, {"DAT_PATH", std::string("D:\\DATA\\LINE 1\\")},
        {"STAT_PATH", std::string("C:\\RESULTS\\")}, {"AVE_HIGH", 29L}, {"AVE_LOW", -346L},
        {"SWEEP_REV", 1L}, {"EBP_HIGH", 150L}, {"EBP_LOW", 50L}, {"EBP_TYPE", 2L},
        {"SWEEPSLOW", 3L}, {"P_DELAY", 25L}, {"S_DELAY", 40L}, {"OUT_MUTE", 26L},
    };
    for (const auto& [name, v] : values) {
        // Whatever is not a long is taken as text; std::get would throw std::bad_variant_access
        // for a third kind of value.
        if (std::holds_alternative<long>(v)) r.set_number(name, std::get<long>(v));
        else r.set_text(name, std::get<std::string>(v));
    }
    // Returned by value, so a test can alter its record without affecting the next call.
    return r;
}
