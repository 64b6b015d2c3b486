/*
 * Applies the shared table steps to the LOG copies of the reference tables. Each function picks a
 * table by its RefTableInfo and passes it on with the log side selected, so the steps themselves
 * are not repeated here. The copies are created or checked first, then opened and closed around a
 * backup.
 */
#include "typedb/log_tables.h"

#include "typedb/curve_table.h"
#include "typedb/fave_table.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"
#include "typedb/table_steps.h"

namespace {

// Every copy goes through the same options, so a change here affects all five create functions
// below.
std::int16_t create_log(const RefTableInfo& info) {
    return prepare_table({.table = info, .log = true, .reindex_after_test = true});
}

}  // namespace

std::int16_t create_log_setup_table() {
    return create_log(setup_table_info());
}
std::int16_t create_log_curve_table() {
    return create_log(curve_table_info());
}
std::int16_t create_log_f_ave_table() {
    return create_log(fave_table_info());
}
std::int16_t create_log_ph_setup_table() {
    return create_log(ph_setup_table_info());
}
std::int16_t create_log_ph_curve_table() {
    return create_log(ph_curve_table_info());
}

std::int16_t open_log_setup_table() {
    return open_table_for_use(setup_table_info(), true);
}
std::int16_t open_log_curve_table() {
    return open_table_for_use(curve_table_info(), true);
}
std::int16_t open_log_f_ave_table() {
    return open_table_for_use(fave_table_info(), true);
}
std::int16_t open_log_ph_setup_table() {
    return open_table_for_use(ph_setup_table_info(), true);
}
std::int16_t open_log_ph_curve_table() {
    return open_table_for_use(ph_curve_table_info(), true);
}

std::int16_t close_log_setup_table() {
    return close_table_slot(setup_table_info().log);
}
std::int16_t close_log_curve_table() {
    return close_table_slot(curve_table_info().log);
}
std::int16_t close_log_ph_setup_table() {
    return close_table_slot(ph_setup_table_info().log);
}
std::int16_t close_log_ph_curve_table() {
    return close_table_slot(ph_curve_table_info().log);
}

// Stops at the first failure without closing what did open: when V7S_AVE's copy fails, V7F_AVE's
// stays open until close_log_ave_tables is called.
std::int16_t open_log_ave_tables() {
    if (open_log_f_ave_table() != 0) return 1;
    return open_log_s_ave_table() != 0 ? 1 : 0;
}

std::int16_t close_log_ave_tables() {
    // A failure here returns before V7S_AVE's copy is closed, so that one is then still open.
    if (close_table_slot(fave_table_info().log) != 0) return 1;
    return close_table_slot(s_ave_table_info().log);
}
