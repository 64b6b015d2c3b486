#pragma once
// "Dbase Manager": the settings of the type database for the rest of the
// run (index rebuilding at every mode entry, the demo curves stored when a
// type is saved in Setup mode, and where some of them come from).

#include <array>

#include "resources/dbf_manager_ids.h"

// The kind boxes in the order of g_typedb.manager.demo_data_kinds: channels A, B, C, D, C2,
// phase, THD, noise check, Bl, polarity, Hi-2, R-23.
inline constexpr std::array<int, 12> IDC_DBF_KINDS = {
    ids::dbf_manager::kDemoA,        ids::dbf_manager::kDemoB,     ids::dbf_manager::kDemoC,
    ids::dbf_manager::kDemoD,        ids::dbf_manager::kDemoC2,    ids::dbf_manager::kDemoPhase,
    ids::dbf_manager::kDemoThd,      ids::dbf_manager::kDemoNoise, ids::dbf_manager::kDemoBl,
    ids::dbf_manager::kDemoPolarity, ids::dbf_manager::kDemoHi2,   ids::dbf_manager::kDemoR23};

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
