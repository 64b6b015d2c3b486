#pragma once
// Program-wide state of the type setup editor: the working copy of the
// "Setup Of Parameters" dialog, its check-box flags and text buffers.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

// A filter of channel B, C or D as the setup holds it.
struct StoredFilter {
    std::int16_t type = 0, har = 0;
    double fbw = 0;
    std::int16_t gain = 0, disp = 0;
    bool operator==(const StoredFilter&) const = default;
};

// The dialog's own members. From IO_8_15 to sync_delay_on, except the kept
// values and gain_adjust_off, they are the working copy that only
// "Save && exit" and "Reference" write back.
struct EditParZ9Members {
    std::int16_t result_code = 0;  // 0 Exit, 1 Save && exit, 2 Reference, 3 Delete && exit
    std::int16_t IO_8_15 = 0;
    std::int16_t OUT_CH = 0;
    std::int16_t OUT_LEVEL = 0;  // 0.01 dB below 0 dB
    std::int16_t START_FREQ = 0;
    std::int32_t END_FREQ = 0;
    std::int16_t DELAY_TIME = 0;
    std::int16_t SWEEP_TIME = 0;  // 0.1 s
    std::int16_t SWEEP_REV = 0;
    std::int16_t sweep_slow = 0;
    std::int16_t POINT = 0;
    std::int16_t FREQ_MOVE = 0;
    std::int32_t SEN_FREQ = 0;  // up to 50000 Hz at 192 kHz
    std::int16_t PULS_ON = 0;
    std::int16_t PULS_PP = 0;
    std::int16_t pulse_after = 0;
    std::int16_t PULS_FREQ = 0;
    std::int16_t VALID[4] = {};    // A_VALID..D_VALID
    std::int16_t MUX[4] = {};      // A_MUX..D_MUX
    std::int16_t LIN_LOG[4] = {};  // A_LIN_LOG..D_LIN_LOG
    std::int16_t spl[4] = {};      // spl_a, spl_b, (C unused), spl_d
    std::int16_t gain_adjust_off = 0;
    std::int16_t GAIN[4] = {};       // A_GAIN..D_GAIN
    std::int16_t kept_gain[4] = {};  // kept_gain_a, _b, (C unused), _d
    // D_SMOOTH_A, D_SMOOTH_B, D_SMOOTH_C, D_SMOOTHC2, D_SMOOTH_D.
    std::int16_t D_SMOOTH_A = 0, D_SMOOTH_B = 0, D_SMOOTH_C = 0, D_SMOOTHC2 = 0, D_SMOOTH_D = 0;
    std::int16_t C_REF_CH = 0;
    // Filters of channels B, C, D at 0, 1, 2 (F2_*, F3_*, F4_*).
    std::int16_t F_TYPE[3] = {};
    std::int16_t F_HAR[3] = {};
    std::int32_t f_freq[3] = {};
    double F_FBW[3] = {};
    std::int16_t F_GAIN[3] = {};
    std::int16_t F_DISP[3] = {};
    std::int16_t limit[3] = {};  // limit_b, limit_c, limit_d
    char TYPE[13] = {};
    char MEMO[28] = {};
    char CHAIN[13] = {};
    std::int16_t has_master = 0;
    std::int32_t P_DELAY = 0;  // 0.1 ms
    std::int32_t kept_p_delay = 0;
    std::int32_t S_DELAY = 0;  // 0.1 ms
    std::int32_t out_delay_on = 0;
    std::int32_t kept_s_delay = 0;
    std::int32_t mute_bits = 0;
    std::int32_t was_on = 0;
    std::int32_t out_left = 0, out_right = 0;
    std::int32_t WAKEUP = 0;  // 0.1 ms
    std::int32_t sync_delay_on = 0;
};

// The description's characters as typed (the stored field less its end).
inline constexpr std::size_t kDescriptionChars = 26;

struct SetupEditorState {
    EditParZ9Members dialog;
    // The working copy and filter flags as built from the setup: the
    // write-back leaves a stored value alone unless a control it is made
    // from was changed since.
    EditParZ9Members built;
    int built_filter_flag[3] = {};
    // The filters the last write-back left in the setup.
    StoredFilter written_filter[3];
    // The check boxes exchanged with their flags.
    int check_3_limit = 0;
    int check_filter_b = 0;
    int check_filter_c = 0;
    int check_filter_d = 0;
    int check_data_app = 0;
    int check_data_rej = 0;
    int check_results = 0;
    // The help file and the two result folders in force.
    std::string edit_help_file;
    std::string edit_data_path;
    std::string edit_result_path;
    // The path edits' texts last accepted while typing; kept from one
    // display of the dialog to the next.
    std::string typed_data_path;
    std::string typed_result_path;
    // The edits typed in since the dialog showed them or their focus-loss
    // rule last took them: the rules take only what the engineer typed.
    std::set<int> typed_edits;
    // Above 0 while a notification is handled: a text the rules show
    // themselves is not typed.
    int handling = 0;
    // The characters the description takes: a stored one written longer
    // (the field holds 27) keeps its length while it is edited, until it is
    // cut below kDescriptionChars; the text typed from then on is new.
    std::size_t description_room = kDescriptionChars;
    // The working curves kept across a change-log entry, 500 points each.
    std::vector<std::int16_t> kept_curves;

    void reset() { *this = SetupEditorState{}; }
};

extern SetupEditorState g_setup_editor;

// Marks a notification as being handled for as long as it lives, however
// the handler ends.
class HandlingNotification {
  public:
    HandlingNotification() { ++g_setup_editor.handling; }
    ~HandlingNotification() { --g_setup_editor.handling; }
    HandlingNotification(const HandlingNotification&) = delete;
    HandlingNotification& operator=(const HandlingNotification&) = delete;
};

// Filter flag of channel B, C or D (filter index 0, 1, 2).
int& filter_flag(int f);
