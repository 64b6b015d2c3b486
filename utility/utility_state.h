#pragma once
// Program-wide state of the Utility mode's statistics engine: the selection
// criteria, the read buffers of the record read last, the selection under way
// and the statistics of its included records. One object, one reset.
//
// Offsets and counts are 64-bit: a station's statistics file grows past 4 GiB
// in a year, and a selection may hold more records than 16 bits count.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "typedb/type_setup.h"
#include "utility/stat_index.h"
#include "utility/stat_io.h"
#include "utility/stat_places.h"

inline constexpr int kStatTypeListSize = 512;
inline constexpr int kStatCurveCount = 27500;  // five sets of 11 groups x 500 points
inline constexpr int kStatMaxBlocks = 16;      // curve blocks whose headers are kept

// Statistics curve sets in UtilityState::stat_curves, each 11 x 500.
enum StatCurveSet : int {
    STAT_MIN = 0,
    STAT_MAX = 5500,
    STAT_MEAN = 11000,
    STAT_PLUS = 16500,
    STAT_MINUS = 22000
};

// A reference curve of the best fit's provisional deviations: channels A..D,
// POINT values each (of the enabled channels), and the include index of the
// first record scored against it.
struct StatFitReference {
    std::int64_t first = 0;
    std::vector<std::int16_t> curves;
};

struct UtilityState {
    // --- selection criteria (record selection dialogs) ---------------------
    char select_date[2][17]{"0000000000", "1999999999"};                // MMDDYYhhmm from, to
    char select_number[2][18]{"0000000000000000", "9999999999999999"};  // 16 digits from, to
    std::int16_t select_all_records = 1;
    std::int16_t select_verdict = 0;  // 0 all, 1 approved, 2 rejected
    std::int16_t no_smoothing = 0;
    std::int64_t select_number_count = 512000;
    std::int64_t select_date_count = 512000;

    // --- read buffers: the record read last --------------------------------
    std::uint16_t stat_record_kind = 0;
    std::uint16_t stat_record_length = 0;
    char stat_record_text[25]{};
    std::uint16_t stat_block_count = 0;
    std::uint16_t stat_section_length = 0;
    std::uint16_t stat_number_length = 0;
    char stat_serial_text[17]{};
    std::uint16_t stat_result_length = 0;
    char stat_result_text[186]{};
    std::int16_t stat_result_kind = 0;
    std::int16_t stat_verdict_wide = 0;
    std::uint16_t stat_sens_length = 0;
    unsigned char stat_sens_flags[5]{};
    std::uint16_t stat_freq_header[4]{};
    std::int16_t stat_curve_headers[kStatMaxBlocks][6]{};
    std::int16_t stat_block_ids[kStatMaxBlocks]{};  // curve id of each block of the record
    double spl_correction[SYSTEM_COUNT * 7]{};
    std::int16_t stat_phase_ref[9]{};
    std::int16_t stat_thd_ref[9]{};
    std::int16_t stat_bl_ref[9]{};
    std::int16_t stat_r23_ref[9]{};
    std::int16_t stat_two_variant_count = 0;
    std::int64_t stat_miss_count = 0;
    // Damaged stretches and records that cannot be used; skipped.
    std::int64_t stat_damaged_count = 0;
    std::int64_t stat_first_damaged = -1;      // offset of the first, -1 for none
    std::int64_t stat_first_damaged_size = 0;  // its bytes
    bool stat_damage_told = false;             // the job has reported it

    // --- the type list of the open file -------------------------------------
    std::vector<std::string> stat_type_list;  // 12-character names
    // Where each listed type's records lie, for the selection that follows.
    StatTypeIndex stat_index;

    // --- the selection under way --------------------------------------------
    std::string stat_path;  // the statistics file
    StatInput stat_file;
    // V7M_STAT.$$$, curves of the included records: written only where a step
    // needs them again (manual stepping's Back, a job that takes them out of
    // the statistics file); elsewhere they are read back from that file.
    StatOutput selection_file;
    bool selection_kept = false;
    // Where each included record starts in the statistics file, in include
    // order (at most the selection's record limit): a few bytes each.
    StatPlaces stat_included_at;
    StatOutput find_list;        // V7M_FIND._$$, 64 bytes per included record
    std::int16_t stat_mode = 0;  // process kind: 0, 1 process, 2 delete, 5 copy
    char collect_mode = 'A';     // 'A', 'B', 'M'/'m'
    std::int16_t reject_graph = 0;
    std::int16_t stat_end = 0;
    std::int32_t stat_continue = 0;
    std::int64_t stat_file_end = -1;  // file size from the type scan, -1 none
    std::int64_t stat_next_offset = 0;
    std::int64_t stat_record_offset = 0;
    std::int64_t stat_section_offset = 0;
    std::int64_t stat_record_size = 0;  // bytes of the current record
    std::int64_t stat_included = 0;     // "No"
    std::int64_t stat_total = 0;        // "Tot"
    std::int64_t stat_sel_used = 0;     // bytes of the selection file in use
    std::int64_t stat_sel_written = 0;  // furthest byte of the selection file written
    std::int16_t suppress_code[GROUP_COUNT]{};
    std::int16_t util_puls_on = 0;
    // Records taken out of the statistics file by this selection, in file
    // order: start offset and size. The target and the rest file are written
    // from it, so a step back simply drops its last entry. A few bytes each.
    StatTaken stat_taken;
    std::string extract_path;        // target of kinds 1, 2, 5; empty: none
    bool extract_overwrite = false;  // the target's records give way to those taken

    // --- manual stepping -----------------------------------------------------
    std::int16_t stat_ring_pos = -1;
    std::int16_t stat_ring_count = 0;
    std::int16_t stat_back_steps = 0;
    std::int16_t stat_page = -1;
    std::int64_t stat_page_next[50]{};
    std::int16_t stat_page_included[50]{};
    std::int16_t stat_page_seq[50]{};  // running number among records of one text
    char stat_page_text[50][25]{};     // type name and date stamp of each page
    char stat_page_serial[50][17]{};   // serial text of each page
    std::int16_t stat_same_seq = -1;   // -1 before the first record
    std::string stat_date_line;        // "Date:..." of the record shown
    std::string stat_sn_line;          // "Sn:..." of the record shown

    // --- the processing windows ------------------------------------------------
    std::int16_t stat_groups[GROUP_COUNT]{};  // groups the windows show
    std::int16_t util_group = 0;              // TestGroup processed (C2 held as C)
    std::int16_t util_c_mode = 0;             // 0, 1 channel C, 2 C2
    std::int16_t util_show_limits = 0;        // limits on the stepping page
    // The part the new-limits window changes, per group; -1 none.
    std::int16_t limit_part_start[GROUP_COUNT]{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::int16_t limit_part_end[GROUP_COUNT]{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // The type as the job loaded it, which the job puts back when it ends;
    // a Save Type makes it the type as saved. Null outside a job.
    TypeSetup* stored_setup = nullptr;
    // Records stored on another scale than the type's (utility/record_scale.h):
    // the codes that bring their channel A..D curves onto the scale the
    // type's curves are held on, the records' SPL switches, which the scans
    // compare each record with, and the line the windows name the mix in.
    std::int16_t record_scale_steps[4]{};
    std::int16_t record_spl_scale[4]{};
    bool record_scale_taken = false;
    std::string record_scale_line;

    // --- statistics of the included records ----------------------------------
    std::vector<std::int16_t> stat_curves = std::vector<std::int16_t>(kStatCurveCount);
    std::int64_t stat_sums[GROUP_COUNT][MAX_POINTS]{};
    // The sums of the squared values: the spread follows from them and the
    // sums without a second reading of the records.
    std::int64_t stat_squares[GROUP_COUNT][MAX_POINTS]{};
    // The records folded since the sums above were last settled, summed in
    // 32 bits: half the stores of 64-bit sums for every included record.
    // stat_part_room is what the square parts may still take.
    std::int32_t stat_sum_parts[GROUP_COUNT][MAX_POINTS]{};
    std::uint32_t stat_square_parts[GROUP_COUNT][MAX_POINTS]{};
    std::int32_t stat_part_records = 0;
    std::uint32_t stat_part_room = UINT32_MAX;
    std::uint32_t stat_part_groups = 0;  // a bit per group folded
    std::int32_t stat_part_points = 0;
    // An included record held until the next one, so that two records are
    // folded in one step (its minimum and maximum wait with its sums); it
    // counts in stat_part_records, and stat_part_room can take it.
    std::int16_t stat_pending[GROUP_COUNT][MAX_POINTS]{};
    bool stat_pending_held = false;
    std::uint32_t stat_pending_groups = 0;  // a bit per group it holds
    std::int32_t stat_pending_points = 0;
    // Tests: the fold in the 128-bit steps every x86-64 processor takes, where
    // this one takes wider ones.
    bool stat_fold_narrow = false;
    double stat_sigma[GROUP_COUNT][MAX_POINTS]{};
    // The best fit's work while the records go by (stat_statistics.cpp): the
    // first included records as the selection file lays them out, scored
    // exactly at Find; each later one scored against a reference curve held
    // here (its deviations go into its find-list entry), from which Find
    // bounds its deviation from the true reference.
    std::vector<unsigned char> fit_held;
    std::vector<StatFitReference> fit_references;  // by the first include index
    std::int64_t stat_largest_included = 0;        // bytes of the largest included record
    std::int64_t stat_best_total = 0;
    std::int64_t stat_best_seq = 0;
    char stat_best_serial[17]{};
    char stat_prev_text[25]{};

    // The files do not assign: rebuilt in place, which closes them.
    void reset();
};
static_assert(GROUP_COUNT == 11, "limit_part_start and limit_part_end list one -1 per group");
extern UtilityState g_utility;
