#pragma once
// Program-wide state of the type database: the loaded type, the default
// types, the Dbase Manager settings and the reference tables.

#include <cstdint>
#include <string>

#include "platform/dbase/dbase.h"
#include "typedb/as_read.h"
#include "typedb/type_setup.h"

// The shared curve buffers (alloc_curve_buffers .. free_curve_buffers); null
// outside a mode. Layouts in typedb/curve_buffers.h.
struct CurveBuffers {
    std::int16_t* demo_data = nullptr;
    std::int16_t* co_curve = nullptr;
    std::int16_t* co_out_curve = nullptr;
    std::int16_t* upper_limit_x = nullptr;
    std::int16_t* lower_limit_x = nullptr;
    std::int16_t* gfx_old_x = nullptr;
    std::int16_t* upper_tol = nullptr;
    std::int16_t* lower_tol = nullptr;
    std::int16_t* master_ref_curve = nullptr;
    std::int16_t* master_ref_test = nullptr;
    std::int16_t* master_co_curve = nullptr;
    std::int16_t* puls_data = nullptr;
    std::int16_t* puls_data_bak[CHAIN_STEPS]{};
    std::int16_t* input_bak[CHAIN_STEPS]{};
    std::int16_t* input_data = nullptr;
    std::int16_t* input_data_2 = nullptr;
    std::int16_t* measure_ref_test = nullptr;
    std::int16_t* input_bak_a[5]{};
    std::int16_t* best_fit_ref_curve = nullptr;
    std::int16_t* ai_ave_U_data[SYSTEM_COUNT]{};
    std::int16_t* ai_ave_R_data[SYSTEM_COUNT]{};
    std::int16_t* ai_upper_limit_x = nullptr;
    std::int16_t* ai_lower_limit_x = nullptr;
};

// The type loaded in each test system: its setups, what its curves hold and
// the curve buffers the modes work on.
struct LoadedType {
    TypeSetup setup{};
    // 12 characters blank padded, terminated.
    char type_name[SYSTEM_COUNT][NAME_SIZE]{};
    // 1 when the C2 curve (second evaluation of channel C) is measured.
    std::int16_t c2_available[SYSTEM_COUNT]{};

    // Curve presence flags set when the type's curves are read, [k][s].
    std::int16_t has_comp_curve[CHAIN_STEPS][SYSTEM_COUNT]{};      // dc
    std::int16_t has_out_comp_curve[CHAIN_STEPS][SYSTEM_COUNT]{};  // oc
    std::int16_t has_master_curve[CHAIN_STEPS][SYSTEM_COUNT]{};    // ma, step 0 entry used
    std::int16_t has_master_test[CHAIN_STEPS][SYSTEM_COUNT]{};     // ml, step 0 system 0 used
    std::int16_t has_master_comp[CHAIN_STEPS][SYSTEM_COUNT]{};     // mc
    std::int16_t has_best_fit = 0;                                 // bm, one flag
    std::int16_t extra_limits_on[CHAIN_STEPS][SYSTEM_COUNT]{};     // second and third bands
    // LIN_LOG and MAX of the output-compression record of each system.
    std::int16_t out_comp_lin_log[SYSTEM_COUNT]{};
    std::int16_t out_comp_max[SYSTEM_COUNT]{};

    CurveBuffers curves;

    // What a save of the type may write, while someone keeps it (Setup's
    // load and editor, the Utility's jobs; typedb/as_read.h): the readers
    // and writers of the type take it from here. Owned by that keeper.
    TypeAsRead* as_read = nullptr;
};

// Settings of the Dbase Manager, 0 at program start, never written to a file.
struct DbaseManagerSettings {
    int reindex_at_startup = 0;  // every open-or-create step rebuilds the index
    int demo_data_kinds[12]{};   // A, B, C, D, C2, phase, THD, noise, Bl, polarity, Hi-2, R-23
    int save_upper_as_data = 0;  // demo curves x4..x8 from the upper limits
};

// A reference table or its LOG copy in an engine context of its own; the
// handles are null while the table is not open.
struct RefTable {
    dbase::Context context;
    dbase::Table* table = nullptr;
    dbase::Index* index = nullptr;
};

struct TypeTables {
    RefTable setup, log_setup;
    RefTable curve, log_curve;
    RefTable f_ave, log_f_ave;
    RefTable s_ave, log_s_ave;
    RefTable ph_setup, log_ph_setup;
    RefTable ph_curve, log_ph_curve;
};

struct TypeDatabaseState {
    LoadedType loaded;
    // The default type of each system as read from Z950-DEF.CFG; empty when
    // the file names none.
    char default_type_name[SYSTEM_COUNT][NAME_SIZE]{};
    DbaseManagerSettings manager;
    // Answer to the last "CREATE DATABASE FILE" question of V7SETUP (0 Yes, 1 No).
    std::int16_t setup_create_answer = 0;
    // Set by the open-or-create pass when a table of the mode's group exists
    // and another program holds it or it is read-only, said in its box: the
    // mode is then not entered, and that ends nothing.
    bool table_refused = false;
    // What the box of the mode's entry says of the first such table or
    // index: the file, the system's reason.
    std::string table_refusal;
    TypeTables tables;
    // The keys of their names that changes of types looked at, to take their
    // before-image and its digests: tests count that a name costs as much
    // among many as among few.
    std::uint64_t change_key_visits = 0;
    // Values to their start; buffers and open tables stay with their owners.
    void reset();
};
extern TypeDatabaseState g_typedb;
