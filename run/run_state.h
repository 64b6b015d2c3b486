#pragma once
// Program-wide state of the production run: the unit under test, its
// verdicts and serial numbers, the result files' positions, the running
// statistics and the Run windows' shared values, as one object; tests put it
// back to its start values with reset().

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "run/ave_log.h"
#include "run/c2_current.h"
#include "run/evaluate.h"
#include "run/generators.h"
#include "run/help_view_path.h"
#include "run/resonance.h"
#include "run/result_records.h"
#include "run/run_entry.h"
#include "run/run_mode.h"
#include "run/run_stats.h"
#include "run/serial_numbers.h"
#include "run/slope_test.h"
#include "run/stat_data_file.h"
#include "run/unit_loop.h"
#include "run/unit_verdict.h"
#include "run/value_texts.h"

struct TornStore {
    std::string path;
    std::uint64_t boundary = 0;
};

// A record that the unit's stores of this pass wrote: a line of V7STAT.TXT or
// a record of V7M_STAT.DAT (the bytes from `at`), or the record numbered `at`
// of a V7STAT.DBF.
struct UnitStored {
    enum Kind { result_line, result_record, data_record, average_line } kind = result_line;
    std::string path;
    std::uint64_t at = 0, length = 0;
    int system = 0, step = 0;
};

struct ProductionRunState {
    // --- The averages log ---
    std::FILE* ave_log_file = nullptr;

    // --- Channel C2's current ---
    // A correction for the external amplifier on output B; 0 in every case.
    double current_correction = 0.0;

    // --- The evaluation ---
    // Per test, 1 when the unit failed it (index 27: the noise state 0..2).
    std::int16_t test_fail_flags[kTestFlags]{};
    // Per chain step: the unit's flags and the count of passes that tested each
    // test (column j counts the test of flag j + 1).
    std::int16_t step_fail_flags[CHAIN_STEPS][kTestFlags]{};
    std::int16_t step_tests_done[CHAIN_STEPS][kTestFlags]{};
    std::int16_t step_r_point[CHAIN_STEPS]{};
    std::int16_t step_res_point[CHAIN_STEPS]{};
    std::int16_t step_polarity_failed[CHAIN_STEPS]{};
    // 1 while the 2nd (3rd) band of channel A is in use and the unit failed it
    // only where that band lies inside the first.
    int band2_accepted{};
    int band3_accepted{};

    // --- The generators ---
    // 1 while the Reference mode measures; the Run window's set-up clears it.
    int reference_mode_on = 0;

    // --- The Information View ---
    // The path last shown in the Information View.
    std::string help_view_path{};

    // --- The resonance ---
    std::int16_t zmin_point{};
    std::int16_t zmin_level{};
    std::int16_t res_point{};
    std::int16_t res_level{};
    std::int16_t r2_point{};
    std::int16_t r2_level{};
    // Q x 100, truncated; held at 32767 above that, never wrapped.
    std::int16_t q_x100{};
    std::int16_t q_bw_x100{};
    double ebp_qms{};
    double ebp_re{};
    double ebp_value{};

    // --- The result records ---
    // Positions kept per chain step: the last line's start and its serial
    // characters in V7STAT.TXT, the last record number in V7STAT.DBF.
    std::int64_t txt_line_offset[CHAIN_STEPS]{};
    std::int64_t txt_serial_offset[CHAIN_STEPS]{};
    long dbf_record_number[CHAIN_STEPS]{};
    // The run core's choice of the serial counter per chain step.
    std::int16_t serial_step_flags[CHAIN_STEPS]{};
    // 1 once the serial position (per selection), the line (per slot) or the
    // record number (per slot) above belongs to the unit under test; cleared
    // before each unit.
    std::int16_t txt_serial_stored[CHAIN_STEPS]{};
    std::int16_t txt_line_stored[CHAIN_STEPS]{};
    std::int16_t dbf_record_stored[CHAIN_STEPS]{};
    // The file each kept position lies in, and the serial characters of each
    // step's line wherever the selections were.
    std::string txt_serial_path[CHAIN_STEPS];
    std::int64_t txt_step_serial_offset[CHAIN_STEPS]{};
    std::string txt_step_path[CHAIN_STEPS];
    std::string dbf_record_path[CHAIN_STEPS];
    dbase::Context stat_context{};
    dbase::Context type_stat_context{};
    dbase::Table* stat_table = nullptr;
    dbase::Table* type_stat_table = nullptr;
    // The answer to the last question about the Results folder's table (0 Yes).
    std::int16_t stat_file_answer = 0;
    // Set when the last check of that table left it of no use to the Run
    // mode (its creation declined or impossible, held by another program,
    // read-only, not to be mended) and a box said why.
    bool stat_table_refused = false;

    // --- The run entry ---
    char chain_first_types[SYSTEM_COUNT][NAME_SIZE]{};
    // 1 for each system whose type the last run entry read; a unit is tested only
    // in such a system.
    int run_system_loaded[SYSTEM_COUNT]{};
    StepChannelLayout step_channel_layout{};

    // --- The Run windows ---
    // First, Second, Third and Last enabled (shared by the Run windows).
    int step_enabled[4] = {};
    // The Run Mode window's screen layout size.
    short run_view_height = 0;
    short run_view_width = 0;
    RunCommandEnables run_commands{};
    // 1 once a chain-step command kept the shown step of the last unit in
    // saved_stat_step; a Run command clears it.
    int view_saved = 0;
    int saved_stat_step = 0;
    // Set by "Disable": closing the window leaves V7S_RUN.BIN and p33 as they
    // were before it opened.
    short keep_run_snapshot = 0;
    char saved_reload_setting[81] = {};

    // --- The running statistics ---
    RunStatistics run_stats{};
    RunStatistics run_stats_undo{};
    // Per chain step: the Loud row (0) and the impedance rows (1) are taken for
    // the unit under test.
    int row_done[CHAIN_STEPS][2]{};
    // Per chain step: C_LIN_LOG of the system whose impedance rows came last.
    int stat_c_scale[CHAIN_STEPS]{};
    // The type each system's statistics belong to.
    char stat_type_names[SYSTEM_COUNT][NAME_SIZE]{};

    // --- Serial numbers ---
    char unit_serials[CHAIN_STEPS][SYSTEM_COUNT][kSerialText]{};
    char last_serial_text[CHAIN_STEPS][kSerialText]{};
    std::int16_t serial_advanced[CHAIN_STEPS]{};
    int serial_auto[SYSTEM_COUNT]{};

    // --- The slope test ---
    // The slope measured at each chain step and whether it was measured.
    double step_slope_value[CHAIN_STEPS]{};
    std::int32_t step_slope_done[CHAIN_STEPS]{};

    // --- The statistics data file ---
    // Per chain step: where its last record begins, where that record's 17
    // serial bytes lie, and whether it was written for the current unit.
    std::int64_t dat_record_offset[CHAIN_STEPS]{};
    std::int64_t dat_serial_offset[CHAIN_STEPS]{};
    std::int16_t dat_record_stored[CHAIN_STEPS]{};
    std::string dat_record_path[CHAIN_STEPS];
    // Files whose last record could not be cut back after a failed append,
    // with the boundary to cut them to.
    std::vector<TornStore> torn_stores;
    // What this pass of the unit has stored so far: when one of its files
    // fails, the records in the others are taken out again, so that the unit
    // is in all of its files or in none.
    std::vector<UnitStored> unit_stored;
    // One of this pass's files failed and the unit is in none of them: its
    // later files of the pass take nothing either.
    bool unit_store_failed = false;
    // A pass of the unit is storing: a program-folder file of the run that
    // fails now is said only once the pass is known to be stored.
    bool unit_pass_open = false;
    // Those files (name, the file and the reason, what it costs).
    struct UnwrittenFile {
        std::string name, why, cost;
    };
    std::vector<UnwrittenFile> unwritten_in_pass;
    // The dB offset stored with each curve block, per system and group.
    double curve_unit_offset[SYSTEM_COUNT][7]{};

    // --- The unit loop ---
    int chain_step{};
    // The chain step the capture of the measurement works for.
    int capture_step{};
    // 1 when the approved unit is approved in the class of an accepted 2nd or 3rd band.
    int band_class_approved{};
    int step_band2_accepted[CHAIN_STEPS][SYSTEM_COUNT]{};
    int step_band3_accepted[CHAIN_STEPS][SYSTEM_COUNT]{};
    // The types the last unit was tested as, per chain step; empty for steps it
    // did not reach.
    char chain_type_names[CHAIN_STEPS][NAME_SIZE]{};
    // Per system: the last chain step the last unit reached.
    int last_step[SYSTEM_COUNT]{};
    int slope_measured[CHAIN_STEPS]{};
    double slope_value[CHAIN_STEPS]{};

    // --- The verdict ---
    // The repeat state of the unit under test: 0 none, 1 a repeat is pending,
    // 2 or more a final verdict.
    int repeat_state{};
    int reject_repeat_done{};
    int noise_repeat_active{};
    int noise_repeat_counter{};

    // --- The value texts ---
    // The last-unit value of statistics rows 2 (Z val), 4 (Z min) and 6 (the 3 dB
    // bandwidth) per chain step, which the running statistics take over.
    double last_unit_values[CHAIN_STEPS][9]{};

    void reset();
};
extern ProductionRunState run_state;
