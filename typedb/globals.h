#pragma once
// Program-wide state of the type database.

#include <cstdint>

#include "platform/dbase/dbase.h"
#include "typedb/links.h"
#include "typedb/type_setup.h"

// The loaded setups of the three test systems.
extern TypeSetup g_setup;

// The type loaded in each system: 12 characters blank padded, terminated.
extern char g_type_name[SYSTEM_COUNT][NAME_SIZE];
// The default type of each system as read from Z950-DEF.CFG; empty when the
// file names none.
extern char g_default_type_name[SYSTEM_COUNT][NAME_SIZE];

// 1 when the C2 curve (second evaluation of channel C) is measured.
extern std::int16_t g_c2_available[SYSTEM_COUNT];

// Curve presence flags set when a type's curves are read, [k][s].
extern std::int16_t g_has_comp_curve[CHAIN_STEPS][SYSTEM_COUNT];      // dc
extern std::int16_t g_has_out_comp_curve[CHAIN_STEPS][SYSTEM_COUNT];  // oc
extern std::int16_t g_has_master_curve[CHAIN_STEPS][SYSTEM_COUNT];    // ma, step 0 entry used
extern std::int16_t g_has_master_test[CHAIN_STEPS][SYSTEM_COUNT];     // ml, step 0 system 0 used
extern std::int16_t g_has_master_comp[CHAIN_STEPS][SYSTEM_COUNT];     // mc
extern std::int16_t g_has_best_fit;                                   // bm, one flag
extern std::int16_t g_extra_limits_on[CHAIN_STEPS][SYSTEM_COUNT];     // second and third bands
// LIN_LOG and MAX of the output-compression record of each system.
extern std::int16_t g_out_comp_lin_log[SYSTEM_COUNT];
extern std::int16_t g_out_comp_max[SYSTEM_COUNT];

// Settings of the Dbase Manager, 0 at program start, never written to a file.
extern int g_reindex_at_startup;   // every open-or-create step rebuilds the index
extern int g_demo_data_kinds[12];  // A, B, C, D, C2, phase, THD, noise, Bl, polarity, Hi-2, R-23
extern int g_save_upper_as_data;   // demo curves x4..x8 from the upper limits

// Answer to the last "CREATE DATABASE FILE" question of V7SETUP (0 Yes, 1 No).
extern std::int16_t g_setup_create_answer;

// The services of other subsystems that the type database calls.
extern TypeDbLinks g_typedb_links;

// Shared curve buffers (alloc_curve_buffers .. free_curve_buffers); null
// outside a mode. Layouts in typedb/curve_buffers.h.
extern std::int16_t* demo_data;
extern std::int16_t* co_curve;
extern std::int16_t* co_out_curve;
extern std::int16_t* upper_limit_x;
extern std::int16_t* lower_limit_x;
extern std::int16_t* gfx_old_x;
extern std::int16_t* upper_tol;
extern std::int16_t* lower_tol;
extern std::int16_t* master_ref_curve;
extern std::int16_t* master_ref_test;
extern std::int16_t* master_co_curve;
extern std::int16_t* puls_data;
extern std::int16_t* puls_data_bak[CHAIN_STEPS];
extern std::int16_t* input_bak[CHAIN_STEPS];
extern std::int16_t* input_data;
extern std::int16_t* input_data_2;
extern std::int16_t* measure_ref_test;
extern std::int16_t* input_bak_a[5];
extern std::int16_t* best_fit_ref_curve;
extern std::int16_t* ai_ave_U_data[SYSTEM_COUNT];
extern std::int16_t* ai_ave_R_data[SYSTEM_COUNT];
extern std::int16_t* ai_upper_limit_x;
extern std::int16_t* ai_lower_limit_x;

// The reference tables and their LOG copies, each in an engine context of
// its own; a handle is null while its table is not open.
extern dbase::Context g_setup_context, g_log_setup_context;
extern dbase::Table *g_setup_table, *g_log_setup_table;
extern dbase::Index *g_setup_index, *g_log_setup_index;
extern dbase::Context g_curve_context, g_log_curve_context;
extern dbase::Table *g_curve_table, *g_log_curve_table;
extern dbase::Index *g_curve_index, *g_log_curve_index;
extern dbase::Context g_f_ave_context, g_log_f_ave_context;
extern dbase::Table *g_f_ave_table, *g_log_f_ave_table;
extern dbase::Index *g_f_ave_index, *g_log_f_ave_index;
extern dbase::Context g_s_ave_context, g_log_s_ave_context;
extern dbase::Table *g_s_ave_table, *g_log_s_ave_table;
extern dbase::Index *g_s_ave_index, *g_log_s_ave_index;
extern dbase::Context g_ph_setup_context, g_log_ph_setup_context;
extern dbase::Table *g_ph_setup_table, *g_log_ph_setup_table;
extern dbase::Index *g_ph_setup_index, *g_log_ph_setup_index;
extern dbase::Context g_ph_curve_context, g_log_ph_curve_context;
extern dbase::Table *g_ph_curve_table, *g_log_ph_curve_table;
extern dbase::Index *g_ph_curve_index, *g_log_ph_curve_index;
