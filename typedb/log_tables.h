#pragma once
// The LOG copies of the reference tables in the folder LOG under the program
// folder, which hold the backups of changed types: their check on every mode
// entry (created when missing, upgraded like the reference tables) and their
// opening and closing around a backup. V7S_AVE's are in typedb/s_ave_table.h.

#include <cstdint>

std::int16_t create_log_setup_table();
std::int16_t create_log_curve_table();
std::int16_t create_log_f_ave_table();
std::int16_t create_log_ph_setup_table();
std::int16_t create_log_ph_curve_table();

// 0 when the copy and its index opened; 1 otherwise. Closed again with the
// matching close whatever the result.
std::int16_t open_log_setup_table();
std::int16_t open_log_curve_table();
std::int16_t open_log_f_ave_table();
std::int16_t open_log_ph_setup_table();
std::int16_t open_log_ph_curve_table();

// Close every file of the copy's context and release it; 1 when the close
// fails (the context is then kept).
std::int16_t close_log_setup_table();
std::int16_t close_log_curve_table();
std::int16_t close_log_ph_setup_table();
std::int16_t close_log_ph_curve_table();

// V7F_AVE's copy, then V7S_AVE's: 1 as soon as one fails.
std::int16_t open_log_ave_tables();
std::int16_t close_log_ave_tables();
