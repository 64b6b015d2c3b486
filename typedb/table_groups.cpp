/*
 * Takes a mode's tables from closed files to open ones and back. open_group checks the reference
 * folder, has open_all_ref_tables prepare the tables, then runs the mode's own open step and reads
 * the default types; close_group writes those types and closes. Steps answer 0 for success, which
 * lets them be chained as plain function pointers. Two other channels run beside that answer:
 * table_refused marks a table that cannot be used now, and the create answers mark a question the
 * user declined. Both keep the mode shut without ending the program.
 */
#include "typedb/table_groups.h"

#include <cassert>

#include "app/boxes.h"
#include "app/dir_files.h"
#include "platform/sys/files.h"
#include "typedb/current_type.h"
#include "typedb/curve_table.h"
#include "typedb/curve_text.h"
#include "typedb/fave_table.h"
#include "typedb/links.h"
#include "typedb/log_tables.h"
#include "typedb/ph_curve_table.h"
#include "typedb/ph_setup_table.h"
#include "typedb/s_ave_table.h"
#include "typedb/setup_table.h"
#include "typedb/table_steps.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

using Step = std::int16_t (*)();

// The first step that fails ends the run, so the steps after it are not called; whatever nonzero
// code it gave becomes 1.
std::int16_t run_in_order(std::initializer_list<Step> steps) {
    for (Step step : steps) {
        if (step() != 0) return 1;
    }
    return 0;
}

// A LOG copy opened and closed again.
std::int16_t try_log(Step open, Step close) {
    std::int16_t opened = open();
    // Closed even when the open failed, since an open can fail halfway: open_table_for_use answers
    // 1 with the table open when its index does not open.
    std::int16_t closed = close();
    return opened != 0 || closed != 0 ? 1 : 0;
}

std::int16_t& stat_file_answer() {
    assert(g_typedb_links.stat_file_answer != nullptr && "link entry not installed");
    return *g_typedb_links.stat_file_answer;
}

// A nonzero answer means a declined question and keeps open_group from treating a failed open as
// an error, so both are put back to 0 when the mode is not entered after a refusal or a failed
// open.
void clear_answers() {
    g_typedb.setup_create_answer = 0;
    stat_file_answer() = 0;
}

// The box of a mode's tables that ends the program: what could not be
// done, what failed first (the file and the system's reason), the
// program's message for it, and that the program ends.
void end_for_tables(const std::string& what, std::string first, const char* message) {
    if (!first.empty()) first += "\n";
    show_fatal_error(what + ":\n" + first + message + "\nThe program ends.");
}

std::int16_t open_group(const char* mode, Step open_for_use, Step close, const char* create_error,
                        const char* open_error, bool with_stat = false) {
    const std::string cannot = std::string("The ") + mode + " mode cannot open its tables";
    // Without its folder every table would fail on its own: say it once.
    const std::string folder = ref_folder();
    if (!sys::dir_exists(folder)) {
        end_for_tables(
            cannot,
            "The reference folder " + folder + " cannot be used:\n" + cannot_create_in(folder),
            create_error);
        return 1;
    }
    // What the table engine meets first goes into the mode's one box.
    dbase::HeldReports held;
    // A refused table need not show up in this answer: prepare_table sets table_refused and then
    // returns the result of closing its context, so the flag has to be tested separately below.
    if (open_all_ref_tables() != 0) end_for_tables(cannot, held.take(), create_error);
    // A table that another program holds, a read-only one or a full disk is
    // no reason to end the station: the mode is not entered. Every unit is
    // stored in the results table, so Run is not entered without it.
    if (g_typedb.table_refused)
        show_error(g_typedb.table_refusal + "\nThe " + mode +
                   " mode needs it: it is not entered, and the program goes on.");
    // The results table counts only for a mode that asks for it with with_stat; Setup and Utility
    // are entered even when it is refused.
    if (g_typedb.table_refused || (with_stat && *g_typedb_links.stat_table_refused)) {
        held.take();
        clear_answers();
        return 1;
    }
    if (open_for_use() == 0) {
        read_default_types();
        return 0;
    }
    // A declined create question is no error: the mode is just not entered.
    if (g_typedb.setup_create_answer == 0 && stat_file_answer() == 0)
        end_for_tables(cannot, held.take(), open_error);
    held.take();
    // The open step stops at its first failure, so the tables opened before it are still open and
    // are closed here.
    close();
    clear_answers();
    return 1;
}

std::int16_t close_group(const char* mode, Step close, const char* error) {
    // Written before the close step, while the mode's tables are still open.
    write_default_types();
    dbase::HeldReports held;
    if (close() != 0) {
        end_for_tables(std::string("The ") + mode + " mode's tables could not be closed",
                       held.take(), error);
        return 1;
    }
    return 0;
}

std::int16_t close_ai_tables() {
    g_typedb_links.close_ai_tables();
    return 0;
}

std::int16_t close_group_tables(bool with_stat) {
    // These closes decide the answer, and a failure in one returns at once without going on to the
    // next.
    if (close_table_slot(setup_table_info().main) != 0) return 1;
    if (close_table_slot(curve_table_info().main) != 0) return 1;
    if (with_stat && g_typedb_links.close_stat_table() != 0) return 1;
    // Failures after the first closes are not reported.
    close_fave_table();
    close_s_ave_table();
    close_table_slot(ph_setup_table_info().main);
    close_table_slot(ph_curve_table_info().main);
    close_ai_tables();
    return 0;
}

}  // namespace

std::int16_t open_all_ref_tables() {
    // refuse_mode keeps the first refusal and does not clear the flag itself, so a refusal from an
    // earlier entry would otherwise shut this mode too and hide the file refused now.
    g_typedb.table_refused = false;
    g_typedb.table_refusal.clear();
    // V7SETUP goes first: rebuilding a table whose copy_reads_type_setup is set looks each
    // record's type up in V7SETUP, which by then has had its own layout upgrade.
    return run_in_order({prepare_setup_table, prepare_curve_table,
                         g_typedb_links.prepare_stat_table, open_or_create_fave_table,
                         open_or_create_s_ave_table, create_log_setup_table, create_log_curve_table,
                         create_log_f_ave_table, create_log_s_ave_table, prepare_ph_setup_table,
                         prepare_ph_curve_table, create_log_ph_setup_table,
                         create_log_ph_curve_table, g_typedb_links.open_ai_setup_table,
                         g_typedb_links.open_ai_curve_table, g_typedb_links.open_log_ai_setup_table,
                         g_typedb_links.open_log_ai_curve_table});
}

std::int16_t open_ref_tables_existing() {
    if (run_in_order({open_setup_table, open_curve_table, open_fave_table, open_s_ave_table,
                      open_ph_setup_table, open_ph_curve_table,
                      g_typedb_links.reindex_ai_setup_table,
                      g_typedb_links.reindex_ai_curve_table}) != 0) {
        return 1;
    }
    // The tables above stay open for the mode; the LOG copies are only tried, to find out on entry
    // whether they can be opened and closed.
    if (try_log(open_log_setup_table, close_log_setup_table) != 0) return 1;
    if (try_log(open_log_curve_table, close_log_curve_table) != 0) return 1;
    if (try_log(open_log_ave_tables, close_log_ave_tables) != 0) return 1;
    if (try_log(open_log_ph_setup_table, close_log_ph_setup_table) != 0) return 1;
    if (try_log(open_log_ph_curve_table, close_log_ph_curve_table) != 0) return 1;
    if (try_log(g_typedb_links.open_existing_log_ai_setup_table,
                g_typedb_links.close_log_ai_setup_table) != 0) {
        return 1;
    }
    return try_log(g_typedb_links.open_existing_log_ai_curve_table,
                   g_typedb_links.close_log_ai_curve_table);
}

std::int16_t open_ref_tables_with_stat() {
    // The main tables of open_ref_tables_existing with the results table added; the LOG copies are
    // not tried here.
    return run_in_order({open_setup_table, open_curve_table, g_typedb_links.open_stat_table,
                         open_fave_table, open_s_ave_table, open_ph_setup_table,
                         open_ph_curve_table, g_typedb_links.reindex_ai_setup_table,
                         g_typedb_links.reindex_ai_curve_table});
}

std::int16_t close_ref_tables() {
    return close_group_tables(false);
}
std::int16_t close_ref_tables_with_stat() {
    return close_group_tables(true);
}

std::int16_t open_setup_tables() {
    return open_group("Setup", open_ref_tables_existing, close_ref_tables,
                      "-mfil 3, ERROR in open - create *.DBF files !!!",
                      "-mfil 4, ERROR in open *.DBF files !!!");
}

std::int16_t close_setup_tables() {
    return close_group("Setup", close_ref_tables, "-mfil 11, ERROR in close *.DBF files !!!");
}

std::int16_t open_run_tables() {
    return open_group("Run", open_ref_tables_with_stat, close_ref_tables_with_stat,
                      "-mfil 1, ERROR in open - create *.DBF files !!!",
                      "-mfil 2, ERROR in open *.DBF files !!!", true);
}

std::int16_t close_run_tables() {
    return close_group("Run", close_ref_tables_with_stat,
                       "-mfil 10, ERROR in close *.DBF files !!!");
}

std::int16_t open_util_tables() {
    // Opens the same tables as the Setup mode; only the mode name and the message numbers differ.
    return open_group("Utility", open_ref_tables_existing, close_ref_tables,
                      "-mfil 5, ERROR in open - create *.DBF files !!!",
                      "-mfil 6, ERROR in open *.DBF files !!!");
}

std::int16_t close_util_tables() {
    return close_group("Utility", close_ref_tables, "-mfil 12, ERROR in close *.DBF files !!!");
}

std::int16_t delete_type_setup(const char* type_name) {
    // A type without a setup record ends the call here, before its curves, tolerances or averages
    // are touched.
    if (!seek_key(g_typedb.tables.setup.table, padded_type_name(type_name))) return 1;
    g_typedb.tables.setup.table->delete_record();
    g_typedb.tables.setup.table->pack();
    // A curve that is missing is passed over.
    for (int index : LIMIT_CURVE_INDEXES) delete_curve_record(type_name, index);
    // Packed and reindexed once after the loop rather than for each curve. Packing moves the
    // remaining records to new numbers, which the index has to follow.
    if (g_typedb.tables.curve.table) {
        g_typedb.tables.curve.table->pack();
        g_typedb.tables.curve.table->reindex();
    }
    // The results of these two deletes are not looked at: once the setup record was found, the
    // answer is 0.
    delete_fave_record(type_name);
    delete_s_ave_record(type_name);
    return 0;
}
