#pragma once
// Program-wide state of the settings and the access control: the software
// configuration with its derived values, the hardware configuration, the
// instrument's calibration factors and the access-code state. Only the main
// user-interface thread writes them.

#include <cstdint>
#include <string>
#include <vector>

#include "app/app_state.h"

inline constexpr int kGlobalFieldCount = 88;
inline constexpr int kGlobalFieldSize = 81;  // 80 characters and a terminator
inline constexpr int kPathSize = 260;        // 259 characters and a terminator

inline constexpr int kCodeListCount = 8;
inline constexpr int kMaxCodeLength = 24;

// The places of SettingsState::hw_config that the program's logic reads by name.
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

struct SettingsState {
    // --- Software configuration (Z950-SW.CFG) ---

    // Field k holds key pk, except field 40, which holds p57. Options are tested
    // by their second character.
    char global_settings[kGlobalFieldCount][kGlobalFieldSize] = {};

    char ref_path[kPathSize] = {};         // p02
    char curve_file_path[kPathSize] = {};  // p03
    char stat_path[kPathSize] = {};        // p32
    short multi_system = 0;                // p09
    short chain_on = 0;                    // p11
    short chain_delay = 0;                 // p12, seconds 0..5
    short chain_break = 0;                 // p13
    // Inputs 1 (p44), 2, channel C, 3, 4, 5, none, 6 (p50); dB.
    float gain_adjust[8] = {};
    // Inputs 11, 12, 13, 21, 22, 23 (p51..p56); places 6 and 7 unused.
    double mic_sensitivity[8] = {};
    double ext_amp_rs = 0.05;    // p61, ohm
    double ext_amp_vout = 14;    // p63, volt at 0 dB
    int curve_style = 1;         // p76, 1 or 2
    int font_size_setting = 0;   // p77, 0..4
    int print_scheme = 0;        // p78
    int input_48v_on[3] = {};    // p82..p84
    short third_system = 0;      // p86
    int noise_repeat_count = 0;  // p87, 0..3

    // 1 while the external amplifier on output B is present.
    short ext_amplifier = 0;

    // --- Hardware configuration (Z950-HW.CFG) ---

    // p00..p25 at their own index, p41 at 26, p43..p47 at 27..31.
    std::int32_t hw_config[32] = {};
    int latency_correction = 0;                      // p26
    int reject_flag_yellow = 0;                      // p29
    int reject_text_on = 0;                          // p30
    char label_rejected[17] = "REJECTED";            // p31
    int approve_text_on = 0;                         // p32
    char label_approved[17] = "APPROVED";            // p33
    int noise_text_on = 0;                           // p34
    char label_ambient_noise[17] = "Ambient Noise";  // p35
    int phase_delay_base = 0;                        // p36
    int swap_inputs = 0;                             // p37
    int monitor_disabled = 0;                        // p38
    int model_flag = 0;                              // p39
    int output_pulse_negative = 0;                   // p40
    int asio_buffer_size = 128;                      // p42
    // Run-time copies of p44, p45 and p47.
    int right_invert = 0;
    int ext_amp_mode = 0;
    int pc_sound_monitor_on = 0;
    // True when the last read left Z950-HW.CFG unread because no serial is known.
    bool hw_file_unread = false;
    // The measurement engine analyses while it records; no key stores it.
    int analysis_in_worker = 1;

    // --- The files ---

    // The settings files the user made read-only that a warning has named as
    // not written in this run.
    std::vector<std::string> read_only_named;
    // The files of the program folder rewritten again and again (at every
    // unit) that a warning has named as held by another program in this run.
    std::vector<std::string> held_named;
    // Those a warning has named as not written for another reason (a full
    // disk, a folder the program cannot write) in this run.
    std::vector<std::string> unwritten_named;

    // --- Calibration factors (the instrument's calibration file) ---

    double calibration_gain = 1.0;
    double output_cal[2] = {1.0, 1.0};  // also keys p27 and p28 of Z950-HW.CFG
    double impedance_cal[2] = {1.0, 1.0};
    double load_cal[2] = {1.0, 1.0};

    // --- The instrument ---

    // g_app.instrument_serial (app/app_state.h) names the calibration file and decides
    // whether Z950-HW.CFG is read; load_instrument_serial fills it.

    // --- Access codes ---

    // The manager code in its stored, scrambled form, and its length.
    unsigned char manager_code[kMaxCodeLength + 1] = {};
    int manager_code_length = 0;
    // 1 when a code list is disabled: its prompt grants access without a code.
    int code_list_disabled[kCodeListCount] = {};

    // 1 while a code accepted by the Setup, Global, Hw Config or Hw Calibration
    // prompt is in force.
    short setup_access = 0;
    // Author texts of the change log: one '*' per character of the last code
    // typed, empty when the list was disabled.
    char change_author[kMaxCodeLength + 1] = {};
    char adjust_author[kMaxCodeLength + 1] = {};
    // The operator ID as typed at the ID prompt.
    char operator_id[kMaxCodeLength + 1] = {};
    // The accepted ID's place in the User ID list (1..), 0 while no ID is
    // accepted: result records name the operator by it, never by the code.
    int operator_number = 0;

    void reset() { *this = SettingsState{}; }
};
extern SettingsState g_settings;
