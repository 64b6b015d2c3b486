/*
 * Gives the type database's shared state its single place in memory and resets the setup part of
 * it. The flags, counters and raw pointers have static storage, so they are zero or null before
 * any code runs. set_setup_start_values touches g_setup alone; names, flags, buffers and table
 * handles keep what they hold.
 */
#include "typedb/globals.h"

TypeSetup g_setup;
char g_type_name[SYSTEM_COUNT][NAME_SIZE];
char g_default_type_name[SYSTEM_COUNT][NAME_SIZE];
std::int16_t g_c2_available[SYSTEM_COUNT];

std::int16_t g_has_comp_curve[CHAIN_STEPS][SYSTEM_COUNT];
std::int16_t g_has_out_comp_curve[CHAIN_STEPS][SYSTEM_COUNT];
std::int16_t g_has_master_curve[CHAIN_STEPS][SYSTEM_COUNT];
std::int16_t g_has_master_test[CHAIN_STEPS][SYSTEM_COUNT];
std::int16_t g_has_master_comp[CHAIN_STEPS][SYSTEM_COUNT];
std::int16_t g_has_best_fit;
std::int16_t g_extra_limits_on[CHAIN_STEPS][SYSTEM_COUNT];
std::int16_t g_out_comp_lin_log[SYSTEM_COUNT];
std::int16_t g_out_comp_max[SYSTEM_COUNT];

int g_reindex_at_startup;
int g_demo_data_kinds[12];
int g_save_upper_as_data;
// Starts at 0, which is also the code for Yes, so the value alone does not show that a question
// was ever answered.
std::int16_t g_setup_create_answer;

TypeDbLinks g_typedb_links;

// Only the pointers live here. The curve memory comes from alloc_curve_buffers, so nothing may be
// read through them before it has run.
std::int16_t* demo_data;
std::int16_t* co_curve;
std::int16_t* co_out_curve;
std::int16_t* upper_limit_x;
std::int16_t* lower_limit_x;
std::int16_t* gfx_old_x;
std::int16_t* upper_tol;
std::int16_t* lower_tol;
std::int16_t* master_ref_curve;
std::int16_t* master_ref_test;
std::int16_t* master_co_curve;
std::int16_t* puls_data;
std::int16_t* puls_data_bak[CHAIN_STEPS];
std::int16_t* input_bak[CHAIN_STEPS];
std::int16_t* input_data;
std::int16_t* input_data_2;
std::int16_t* measure_ref_test;
std::int16_t* input_bak_a[5];
std::int16_t* best_fit_ref_curve;
std::int16_t* ai_ave_U_data[SYSTEM_COUNT];
std::int16_t* ai_ave_R_data[SYSTEM_COUNT];
std::int16_t* ai_upper_limit_x;
std::int16_t* ai_lower_limit_x;

dbase::Context g_setup_context, g_log_setup_context;
dbase::Table *g_setup_table, *g_log_setup_table;
dbase::Index *g_setup_index, *g_log_setup_index;
dbase::Context g_curve_context, g_log_curve_context;
dbase::Table *g_curve_table, *g_log_curve_table;
dbase::Index *g_curve_index, *g_log_curve_index;
dbase::Context g_f_ave_context, g_log_f_ave_context;
dbase::Table *g_f_ave_table, *g_log_f_ave_table;
dbase::Index *g_f_ave_index, *g_log_f_ave_index;
dbase::Context g_s_ave_context, g_log_s_ave_context;
dbase::Table *g_s_ave_table, *g_log_s_ave_table;
dbase::Index *g_s_ave_index, *g_log_s_ave_index;
dbase::Context g_ph_setup_context, g_log_ph_setup_context;
dbase::Table *g_ph_setup_table, *g_log_ph_setup_table;
dbase::Index *g_ph_setup_index, *g_log_ph_setup_index;
dbase::Context g_ph_curve_context, g_log_ph_curve_context;
dbase::Table *g_ph_curve_table, *g_log_ph_curve_table;
dbase::Index *g_ph_curve_index, *g_log_ph_curve_index;

// Assigning a fresh TypeSetup wipes the setups of all systems at once, so this must run before a
// type is read, not after. The values below have to follow that assignment or it would erase them.
void set_setup_start_values() {
    g_setup = TypeSetup{};
    g_setup.POINT[1] = 500;
    g_setup.POINT[2] = 500;
    for (int k = 0; k < 3; ++k) {
        // Marks the start and end of both ranges with -1, because 0 could not be told from a real
        // first position.
        for (int s = 0; s < SYSTEM_COUNT; ++s) {
            g_setup.RES_START[k][s] = -1;
            g_setup.RES_END[k][s] = -1;
            g_setup.R_START[k][s] = -1;
            g_setup.R_END[k][s] = -1;
        }
    }
}
