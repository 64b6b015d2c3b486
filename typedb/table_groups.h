#pragma once
// The table groups of the Setup, Run and Utility modes: every table is
// prepared (offered or created, upgraded, reindexed) on entering a mode, then
// the mode's tables are opened for use until it ends. All return 0 for
// success and 1 for failure.

#include <cstdint>

std::int16_t open_all_ref_tables();
std::int16_t open_ref_tables_existing();
std::int16_t open_ref_tables_with_stat();
std::int16_t close_ref_tables();
std::int16_t close_ref_tables_with_stat();

std::int16_t open_setup_tables();
std::int16_t close_setup_tables();
std::int16_t open_run_tables();
std::int16_t close_run_tables();
std::int16_t open_util_tables();
std::int16_t close_util_tables();

// Deletes the setup, the eight channel limit curves, the tolerances and the
// averages of a type (the Setup group must be open): 1 when V7SETUP holds no
// such type, else 0.
std::int16_t delete_type_setup(const char* type_name);
