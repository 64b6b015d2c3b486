#pragma once
// The in-memory setup of a test type (`TypeSetup`, held once as `g_typedb.loaded.setup`).
//
// Every member is an array over the three test systems. Shapes:
//   [s]        one value per test system s (0..2): the type loaded last into s,
//              whatever its chain step.
//   [k][s]     step members: one value per chain step k (0..3) and system s.
//              A chain type loaded for step k fills row k only.
//   [s][n]     per system, indexed by channel (0..3 = A..D) or TestGroup.
//   [k][s][n]  per step, system and channel or group.
//
// Members carry the names of their table fields (`POINT`, `SEN_FREQ`); fields
// grouped into arrays are reached through the array (A_VALID is
// group_enabled[s][0], A_MUX is channel_options.MUX[s][0], FREQ_1 is
// sen_freq[k][s][0], TOL_1 is tol[k][s][0]). The one name used by two tables,
// P_DELAY, is `P_DELAY` for the process delay of V7SETUP and `PH_P_DELAY` for
// the phase delay of PH_SETUP.
//
// Held values differ from stored ones where the readers say so:
//   SWEEP_TIME 0.1 s; OUT_LEVEL2 0.01 dB of attenuation (the 3-digit OUT_LEVEL
//   field holds OUT_LEVEL2 / 10); filter_fbw, Q_RE, AVE_HIGH, AVE_LOW, sen_freq,
//   sen_upper, sen_lower stored x 100; SLP_UPPER, SLP_LOWER stored x 1000;
//   QR_HIGH, QR_LOW stored x 10; MUX held = stored + 10 (+ 7 more from stored 4
//   on: 0..3 -> 10..13, 4 -> 21); PULS_POS split into PULS_POS (0, 1) and
//   tone_burst (stored 2 or more); A/B/D_LIN_LOG 2 held as lin_log 0 with
//   spl_scale 1; SWEEPSLOW split into sweep_slow and process_output; OUT_MUTE
//   split into left_out_on, right_out_on and was_sound; PH_P_DELAY held with
//   the hardware phase delay base added.
//
// Names other parts of the program may use for the same members:
// uses_measured_re (g_pulse_test_on, g_measure_re), tone_burst
// (g_puls_lead_tone), was_sound / left_out_on / right_out_on (was_on,
// out_left, out_right), process_output (out_delay_on), spl_gain (SPL_GAIN),
// sen_select .. sen_ok (sen_ave), PH_P_DELAY (the phase table's P_DELAY).

#include <cstdint>

inline constexpr int SYSTEM_COUNT = 3;
inline constexpr int CHAIN_STEPS = 4;
inline constexpr int MAX_POINTS = 500;
inline constexpr int CURVE_MAX = 4095;
// A new scale gain value typed for a channel, and that value with the room
// the channel's curves take above and below it, lie within +-this many dB.
inline constexpr double GAIN_VALUE_LIMIT_DB = 120;

// Curve groups: channels A..D, C2 (second evaluation of channel C), phase,
// THD, noise check, Bl, Hi-2, R-23.
enum TestGroup : int {
    GROUP_A = 0,
    GROUP_B = 1,
    GROUP_C = 2,
    GROUP_D = 3,
    GROUP_C2 = 4,
    GROUP_PHASE = 5,
    GROUP_THD = 6,
    GROUP_NOISE = 7,
    GROUP_BL = 8,
    GROUP_HI2 = 9,
    GROUP_R23 = 10,
};
inline constexpr int GROUP_COUNT = 11;
// Adaptive-limit kinds (channels A-D, C2, phase, THD, Bl, R-23), and the
// digit that names each in the adaptive tables (there is no kind 7).
inline constexpr int AI_KINDS = 9;
inline constexpr char AI_KIND_DIGITS[] = "012345689";
static_assert(sizeof AI_KIND_DIGITS - 1 == AI_KINDS);

inline constexpr int TYPE_NAME_LEN = 12;  // blank padded in every table
inline constexpr int MEMO_SIZE = 28;
inline constexpr int NAME_SIZE = 13;
inline constexpr int PATH_SIZE = 260;

using SystemShort = std::int16_t[SYSTEM_COUNT];
using SystemInt = std::int32_t[SYSTEM_COUNT];
using StepShort = std::int16_t[CHAIN_STEPS][SYSTEM_COUNT];
using StepInt = std::int32_t[CHAIN_STEPS][SYSTEM_COUNT];
using StepDouble = double[CHAIN_STEPS][SYSTEM_COUNT];

// Per-channel option arrays of V7SETUP, one per field stem, channel A..D at
// 0..3. SPL_OLD has no field for channel C (element 2).
struct ChannelOptions {
    std::int16_t THAU[SYSTEM_COUNT][4];
    std::int16_t PRIM_SEC[SYSTEM_COUNT][4];
    std::int16_t FILTER[SYSTEM_COUNT][4];
    std::int16_t MUX[SYSTEM_COUNT][4];
    std::int16_t MOVE_CUR[SYSTEM_COUNT][4];
    std::int16_t SPL_OLD[SYSTEM_COUNT][4];
};

struct TypeSetup {
    // ---- V7SETUP, per system [s] ------------------------------------------
    char MEMO[SYSTEM_COUNT][MEMO_SIZE];
    SystemShort POINT;       // test points, 10..500
    SystemShort START_FREQ;  // Hz
    SystemInt END_FREQ;      // Hz
    SystemShort SWEEP_TIME;  // 0.1 s
    SystemShort DELAY_TIME;  // ms
    SystemShort OUT_LEVEL2;  // 0.01 dB attenuation
    SystemShort OUT_CH;
    std::int16_t group_enabled[SYSTEM_COUNT][GROUP_COUNT];  // A_VALID..D_VALID at 0..3
    std::int16_t channel_gain[SYSTEM_COUNT][7];             // A_GAIN..D_GAIN at 0..3
    std::int16_t lin_log[SYSTEM_COUNT][7];                  // A_LIN_LOG..D_LIN_LOG
    std::int16_t spl_scale[SYSTEM_COUNT][7];                // 1: shown in dB SPL; 6 = THD
    std::int16_t spl_gain[SYSTEM_COUNT][7];   // SPL_GAIN_A, _B, _D at 0, 1, 3; 6 = THD
    std::int16_t spl_range[SYSTEM_COUNT][7];  // automatic SPL range, not stored
    double spl_shift[SYSTEM_COUNT][7];        // its shift in dB, not stored
    ChannelOptions channel_options;
    std::int16_t display_range[SYSTEM_COUNT][GROUP_COUNT];   // *_DISP_R
    std::int16_t display_offset[SYSTEM_COUNT][GROUP_COUNT];  // *_DISP_WIN
    std::int16_t filter_type[SYSTEM_COUNT][4];               // F1_TYPE..F4_TYPE
    std::int16_t filter_har[SYSTEM_COUNT][4];                // F1_HAR..F4_HAR
    double filter_fbw[SYSTEM_COUNT][4];                      // F1_FBW..F4_FBW
    char CHAIN[SYSTEM_COUNT][NAME_SIZE];
    SystemShort C_REF_CH;
    SystemShort F2_DISP;
    SystemShort F3_DISP;
    SystemShort F4_DISP;
    SystemInt F_LIMIT;  // low-pass bits: B 0x01/0x08/0x10, C 0x04/0x80/0x100, D 0x02/0x20/0x40
    SystemShort IO_8_15;
    char HELP_FILE[SYSTEM_COUNT][PATH_SIZE];
    SystemShort SAVE;  // 1 data of approved, 2 data of rejected, 4 result lines
    char DAT_PATH[SYSTEM_COUNT][PATH_SIZE];
    char STAT_PATH[SYSTEM_COUNT][PATH_SIZE];
    SystemShort SWEEP_REV;
    SystemInt P_DELAY;   // process delay, 0.1 ms
    SystemInt S_DELAY;   // sync delay, 0.1 ms
    SystemInt OUT_MUTE;  // bits 0x01 copy to PC audio, 0x02, 0x04 mutes
    // Derived when a record is read, set directly by the setup editor.
    SystemInt tone_burst;      // PULS_POS stored 2 or more
    SystemShort sweep_slow;    // SWEEPSLOW bit 1
    SystemInt process_output;  // SWEEPSLOW bit 2
    SystemInt was_sound;       // OUT_MUTE 0x01
    SystemInt left_out_on;     // OUT_MUTE 0x08
    SystemInt right_out_on;    // OUT_MUTE 0x10

    // ---- V7SETUP, per chain step [k][s] -----------------------------------
    StepShort PULS_ON;
    StepShort PULS_FREQ;
    StepShort PULS_PP;
    StepShort PULS_POS;
    std::int16_t smooth_d[CHAIN_STEPS][SYSTEM_COUNT]
                         [GROUP_COUNT];  // D_SMOOTH_*, PH_SETUP *_SMOOTH_D
    std::int16_t smooth_r[CHAIN_STEPS][SYSTEM_COUNT]
                         [GROUP_COUNT];  // R_SMOOTH_*, PH_SETUP *_SMOOTH_R
    StepShort FREQ_MOVE;
    StepInt SEN_FREQ;     // Hz
    StepShort RES_START;  // -1 = resonance test off
    StepShort RES_END;
    StepShort F_VALUE;  // 0.1 Hz
    StepShort F_TOL;    // percent
    StepShort LOUDNESS;
    StepShort LOUD_REF;   // 0.1 dB
    StepShort LOUD_TEST;  // 0.1 percent
    StepShort PULS_START;
    StepShort PULS_END;
    StepShort FAVE_START;
    StepShort FAVE_END;
    StepShort FAVE_REF;
    StepShort F2_GAIN;
    StepShort F3_GAIN;
    StepShort F4_GAIN;
    StepShort Q_HIGH;  // x 100
    StepShort Q_LOW;   // x 100
    StepShort Q_TYPE;
    StepDouble Q_RE;      // ohm
    StepShort F_HIGH;     // 0.1 Hz
    StepShort F_LOW;      // 0.1 Hz
    StepDouble AVE_HIGH;  // dB
    StepDouble AVE_LOW;   // dB
    StepInt EBP_HIGH;     // x 100
    StepInt EBP_LOW;      // x 100
    StepInt EBP_TYPE;
    StepInt uses_measured_re;  // Q_TYPE 5 or 6, or EBP_TYPE 2

    // ---- V7F_AVE [k][s][30]: TOL_1..TOL_30 --------------------------------
    std::int16_t tol[CHAIN_STEPS][SYSTEM_COUNT][30];

    // ---- V7S_AVE [k][s]: the sensitivity and average tests and the slope ---
    std::int16_t sen_select[CHAIN_STEPS][SYSTEM_COUNT][5];    // SEN_1..SEN_5
    std::int16_t ave_include[CHAIN_STEPS][SYSTEM_COUNT][10];  // AVE_1A..AVE_5A, AVE_1B..AVE_5B
    double sen_freq[CHAIN_STEPS][SYSTEM_COUNT][5];            // FREQ_1..FREQ_5, Hz
    double sen_upper[CHAIN_STEPS][SYSTEM_COUNT][7];     // UPPER_1..UPPER_5, UP_AVE_1, UP_AVE_2
    double sen_lower[CHAIN_STEPS][SYSTEM_COUNT][7];     // LOWER_1..LOWER_5, LOW_AVE_1, LOW_AVE_2
    std::int16_t sen_ok[CHAIN_STEPS][SYSTEM_COUNT][7];  // SEN_OK_1..SEN_OK_5, AVE_OK_1, AVE_OK_2
    StepInt SLP_START;                                  // Hz
    StepInt SLP_END;                                    // Hz
    StepInt SLP_HZPTS;                                  // 0 dB/KHz, 1 dB/Point, 2 dB/Oct
    StepInt SLP_SPAN;                                   // 0 Units, 1 Span
    StepDouble SLP_UPPER;
    StepDouble SLP_LOWER;

    // ---- PH_SETUP [k][s] (32-bit unless said) ------------------------------
    StepInt P_ON;
    StepInt P_CH;
    StepInt PH_P_DELAY;  // 1/96 ms, phase delay base added
    StepInt P_OFFSET;    // degrees
    StepInt P_FILTER;
    StepInt P_SCALE;
    StepInt P_INV;
    StepInt P_ST2XPT;
    StepInt P_ST4XPT;
    StepInt P_STARTPT;
    StepInt P_ENDPT;
    StepInt T_ON;
    StepInt T_CH;
    StepInt T_IN;
    StepInt T_DET;
    StepInt T_HAR;
    StepInt T_LIMIT;
    StepInt T_GAIN;
    StepInt T_DISP;
    StepInt N_ON;
    StepInt N_CH;
    StepInt N_IN;
    StepInt N_GAIN;
    StepInt B_ON;
    StepInt B_CH;
    StepInt B_STARTPT;
    StepInt B_ENDPT;
    StepInt B_GAIN;
    StepInt H_ON;
    StepInt H_CH;
    StepInt H_LIMIT;
    StepInt H_IN;
    StepShort R_START;  // -1 = none
    StepShort R_END;
    StepInt R_HIGH;  // 0.1 Hz
    StepInt R_LOW;   // 0.1 Hz
    StepInt R_MODE;
    StepInt R23_ON;
    StepInt R23_CH;
    StepInt R23_IN;
    StepInt R23_START;
    StepInt R23_END;
    StepDouble QR_HIGH;  // ohm
    StepDouble QR_LOW;   // ohm
    SystemInt WAKEUP;    // 0.1 ms, per system

    // ---- AI_SETUP, per system (filled by the adaptive limits) -------------
    SystemInt AI_ON;
    std::int32_t ai_limits_on[SYSTEM_COUNT][AI_KINDS];
    std::int32_t ai_kind_available[SYSTEM_COUNT][AI_KINDS];
    std::int32_t ai_count_r[SYSTEM_COUNT][AI_KINDS];
    std::int32_t ai_count_x[SYSTEM_COUNT][AI_KINDS];
};

// The start values the program gives the setups: all zero except POINT 500
// for systems 1 and 2 and the search bounds RES_START, RES_END, R_START and
// R_END -1 in chain steps 0..2 of every system.
void set_setup_start_values();
void set_setup_start_values(TypeSetup& setup);
