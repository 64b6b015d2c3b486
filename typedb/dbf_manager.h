#pragma once
// "Dbase Manager": the settings of the type database for the rest of the
// run (index rebuilding at every mode entry, the demo curves stored when a
// type is saved in Setup mode, and where some of them come from).

#include <array>

inline constexpr int IDD_DBF_MANAGER[3] = {2519, 2520, 2521};  // by dialog variant

inline constexpr int IDC_DBF_REINDEX = 1061;
// The kind boxes in the order of g_demo_data_kinds: channels A, B, C, D, C2,
// phase, THD, noise check, Bl, polarity, Hi-2, R-23.
inline constexpr std::array<int, 12> IDC_DBF_KINDS = {1064, 1070, 1075, 1097, 1078,  1119,
                                                      2177, 1125, 1145, 1171, 33392, 33393};
inline constexpr int IDC_DBF_SAVE_UPPER = 33626;
inline constexpr int IDC_DBF_OK = 1157;
inline constexpr int IDC_DBF_CANCEL = 1159;

// The check states the dialog holds while it is open.
struct DbfManagerState {
    int reindex = 0;
    std::array<int, 12> kinds{};
    int save_upper = 0;
};

// The states a new dialog starts with: the reindex setting and the kinds as
// last confirmed; "Save Upper Limit as Data" always unchecked.
DbfManagerState dbf_manager_open();
// OK: a checked "Reindex On" switches reindexing on for the rest of the run
// (an unchecked one leaves it as it is); the kinds and the upper-limit choice
// are taken over.
void dbf_manager_confirm(const DbfManagerState& state);
