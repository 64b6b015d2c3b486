#pragma once
// Program-wide state of the settings and the access control: the software
// configuration with its derived values, the hardware configuration, the
// instrument's calibration factors and the access-code state. Only the main
// user-interface thread writes them.

#include <cstdint>

#include "app/app_state.h"

// --- Software configuration (Z950-SW.CFG) ---

inline constexpr int kGlobalFieldCount = 88;
inline constexpr int kGlobalFieldSize = 81;  // 80 characters and a terminator
inline constexpr int kPathSize = 260;        // 259 characters and a terminator

// Field k holds key pk, except field 40, which holds p57. Options are tested
// by their second character.
extern char g_global_settings[kGlobalFieldCount][kGlobalFieldSize];

extern char g_ref_path[kPathSize];         // p02
extern char g_curve_file_path[kPathSize];  // p03
extern char g_stat_path[kPathSize];        // p32
extern short g_multi_system;               // p09
extern short g_chain_on;                   // p11
extern short g_chain_delay;                // p12, seconds 0..5
extern short g_chain_break;                // p13
// Inputs 1 (p44), 2, channel C, 3, 4, 5, none, 6 (p50); dB.
extern float g_gain_adjust[8];
// Inputs 11, 12, 13, 21, 22, 23 (p51..p56); places 6 and 7 unused.
extern double g_mic_sensitivity[8];
extern double g_ext_amp_rs;       // p61, ohm
extern double g_ext_amp_vout;     // p63, volt at 0 dB
extern int g_curve_style;         // p76, 1 or 2
extern int g_font_size_setting;   // p77, 0..4
extern int g_print_scheme;        // p78
extern int g_input_48v_on[3];     // p82..p84
extern short g_third_system;      // p86
extern int g_noise_repeat_count;  // p87, 0..3

// 1 while the external amplifier on output B is present.
extern short g_ext_amplifier;

// --- Hardware configuration (Z950-HW.CFG) ---

// p00..p25 at their own index, p41 at 26, p43..p47 at 27..31.
extern std::int32_t g_hw_config[32];
// The places of g_hw_config that the program's logic reads by name.
enum HwConfigIndex : int {
    kHwSampleRate = 15,      // p15: 0 96 kHz, 1 48 kHz, 2 192 kHz
    kHwIoSwitchMode = 17,    // p17
    kHwTestDelayMs = 21,     // p21
    kHwRightInvert = 28,     // p44
    kHwExtAmpMode = 29,      // p45
    kHwRunInit = 30,         // p46
    kHwPcSoundMonitor = 31,  // p47
};
// The I/O switch mode in which the type's setup selects the test system.
inline constexpr int kIoSwitchFromType = 3;
extern int g_latency_correction;        // p26
extern int g_reject_flag_yellow;        // p29
extern int g_reject_text_on;            // p30
extern char g_label_rejected[17];       // p31
extern int g_approve_text_on;           // p32
extern char g_label_approved[17];       // p33
extern int g_noise_text_on;             // p34
extern char g_label_ambient_noise[17];  // p35
extern int g_phase_delay_base;          // p36
extern int g_swap_inputs;               // p37
extern int g_monitor_disabled;          // p38
extern int g_model_flag;                // p39
extern int g_output_pulse_negative;     // p40
extern int g_asio_buffer_size;          // p42
// Run-time copies of p44, p45 and p47.
extern int g_right_invert;
extern int g_ext_amp_mode;
extern int g_pc_sound_monitor_on;
// The measurement engine analyses while it records; no key stores it.
extern int analysis_in_worker;

// --- Calibration factors (the instrument's calibration file) ---

extern double g_calibration_gain;
extern double g_output_cal[2];  // also keys p27 and p28 of Z950-HW.CFG
extern double g_impedance_cal[2];
extern double g_load_cal[2];

// --- The instrument ---

// g_instrument_serial (app/app_state.h) names the calibration file and decides
// whether Z950-HW.CFG is read; load_instrument_serial fills it.

// --- Access codes ---

inline constexpr int kCodeListCount = 8;
inline constexpr int kMaxCodeLength = 24;

// The manager code in its stored, scrambled form, and its length.
extern unsigned char g_manager_code[kMaxCodeLength + 1];
extern int g_manager_code_length;
// 1 when a code list is disabled: its prompt grants access without a code.
extern int g_code_list_disabled[kCodeListCount];

// 1 while a code accepted by the Setup, Global, Hw Config or Hw Calibration
// prompt is in force.
extern short g_setup_access;
// Author texts of the change log: one '*' per character of the last code
// typed, empty when the list was disabled.
extern char g_change_author[kMaxCodeLength + 1];
extern char g_adjust_author[kMaxCodeLength + 1];
// The operator ID as typed at the ID prompt.
extern char g_operator_id[kMaxCodeLength + 1];
// The accepted ID's place in the User ID list (1..), 0 while no ID is
// accepted: result records name the operator by it, never by the code.
extern int g_operator_number;
