/*
 * Writes the change log's entry for one change of a type, and backs up the stored type when the
 * change touches curves. An entry is built in a work file through an Entry, whose two counters,
 * changed items and changed curves, decide what follows: a curve change calls for a backup, and
 * with both at zero the entry is dropped. The loaded type is compared with its stored records, so
 * this has to run before the new setup is stored. The same comparison also serves as a dry run
 * that reports which adaptive limits changed, through the shared g_ai_limits_changed flags.
 */
#include "changelog/change_log.h"

#include <cstring>
#include <optional>
#include <string>

#include "app/app_state.h"
#include "app/boxes.h"
#include "changelog/backup.h"
#include "changelog/entry.h"
#include "changelog/links.h"
#include "changelog/sections.h"
#include "changelog/setup_items.h"
#include "changelog/stamp.h"
#include "changelog/state.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "settings/settings_state.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace changelog {

void check_log_size(ui::Window* owner, std::string_view home) {
    constexpr std::uint64_t kLimit = 10'000'000;
    for (std::string_view name :
         {"V7_LOG.TXT", "V7SETUP.DBF", "V7SETUP.MDX", "V7CURVE.DBF", "V7CURVE.MDX"}) {
        // A file whose size cannot be had is passed over. The first one above the limit gives the
        // warning and ends the check, so several large files still show one box; exactly
        // 10,000,000 bytes gives none.
        auto size = sys::file_size(log_file_path(home, name));
        if (size && *size > kLimit) {
            show_warning(owner,
                         "LOG files are > 10 MB\nPlease rename, move or delete the LOG files");
            return;
        }
    }
}

namespace {

// The null result for other kinds matters to write_change_log: it then writes no line and counts
// no curve.
const char* curve_kind_line(int kind) {
    switch (kind) {
        case 1:
            return "Output Compress Curve              : Deleted\n";
        case 17:
            return "Master Curve                       : Deleted\n";
        case 19:
            return "Master Compensation Curve          : Deleted\n";
        case 20:
            return "Ch A Compensation Curve            : Deleted\n";
        case 22:
            return "Best Fit Curve                     : Deleted\n";
        default:
            return nullptr;
    }
}

// An ID typed at a code prompt is a code of its own list: the log shows one
// asterisk per character, as it shows authors.
std::string masked(const char* text) {
    return std::string(std::strlen(text), '*');
}

bool user_id_option_on() {
    // The second character tells the settings apart: "ON" has an N there, "OFF" an F.
    const char c = g_settings.global_settings[15][1];
    return c == 'n' || c == 'N';
}

// The reason lines, in the order of the reasons.
void reason_lines(Entry& e, int reason, bool is_new, const char* type_name, const char* new_name) {
    // The counter a reason raises decides on the backup: delete, media copy, import and restore
    // over count a curve and so get one, while rename and restore new count an item, which is
    // enough for an entry but not for a backup.
    const char* kOverwrite = "Overwrite OLD Type with NEW setup\n";
    switch (reason) {
        case REASON_DELETE:
            e.write("Current Type Deleted\n");
            e.count_curve();
            break;
        case REASON_MEDIA_COPY:
            if (!is_new) e.write(kOverwrite);
            e.write("Current Type copy from a *.DBS file\n");
            e.count_curve();
            break;
        case REASON_RENAME:
            e.print("Old Type  rename from:%s\n", type_name);
            e.print("                   to:%s\n", new_name);
            e.count_item();
            break;
        case REASON_IMPORT:
            if (!is_new) e.write(kOverwrite);
            e.write("Current Type imported from the V7EXPORT.TXT file\n");
            e.count_curve();
            break;
        case REASON_RESTORE_NEW:
            e.print("Restore Type with a BACKUP setup:   %s\n", type_name);
            e.count_item();
            break;
        case REASON_RESTORE_OVER:
            e.print("Restore Type with a BACKUP setup:   %s\n", type_name);
            e.count_curve();
            e.count_item();
            break;
        default:
            break;
    }
}

// Raises an adaptive kind's flag when the section changed curves.
template <typename Section>
void limit_section(Entry& e, int ai_kind, bool ai_gate, Section section) {
    // Compares the curve count before and after, so the section must do its counting on this same
    // Entry. The flag is only raised here; clearing is left to the functions that start a
    // comparison.
    const std::int16_t before = e.changed_curves;
    section();
    if (e.changed_curves > before && ai_gate) g_ai_limits_changed[ai_kind] = 1;
}

// The order of the calls is the order of the lines in the log. The limit sections of channels A to
// D raise their flags only while AI_ON of system 0 is 1; the C2 section has no such gate and
// shares the C_VALID value with channel C.
void compare_with_stored(Entry& e, const SetupSides& s, const char* type_name, int reason) {
    const long valid[4] = {s.raw_value("A_VALID"), s.raw_value("B_VALID"), s.raw_value("C_VALID"),
                           s.raw_value("D_VALID")};
    const bool ai_on = e.loaded.setup.AI_ON[0] == 1;
    log_general_items(e, s, type_name);
    log_channel_items(e, s, GROUP_A);
    log_polarity_changes(e, s);
    log_loudness_changes(e, s);
    log_move_changes(e, s, GROUP_A);
    limit_section(e, AI_CH_A, ai_on, [&] { log_limit_changes(e, type_name, GROUP_A, valid[0]); });
    log_extra_limit_changes(e, type_name);
    log_compensation_changes(e, type_name, reason);
    log_master_changes(e, type_name, reason);
    log_channel_items(e, s, GROUP_B);
    log_move_changes(e, s, GROUP_B);
    limit_section(e, AI_CH_B, ai_on, [&] { log_limit_changes(e, type_name, GROUP_B, valid[1]); });
    log_channel_c_items(e, s);
    log_move_changes(e, s, GROUP_C);
    limit_section(e, AI_CH_C, ai_on, [&] { log_limit_changes(e, type_name, GROUP_C, valid[2]); });
    log_channel_items(e, s, GROUP_D);
    log_move_changes(e, s, GROUP_D);
    limit_section(e, AI_CH_D, ai_on, [&] { log_limit_changes(e, type_name, GROUP_D, valid[3]); });
    log_filter_changes(e, s, GROUP_A);
    // The results for groups B, C and D are kept for log_filter_limit_changes, which must
    // therefore follow all three; group A's result is not used.
    const long f2 = log_filter_changes(e, s, GROUP_B);
    const long f3 = log_filter_changes(e, s, GROUP_C);
    limit_section(e, AI_C2, true, [&] { log_limit_c2_changes(e, type_name, valid[2]); });
    const long f4 = log_filter_changes(e, s, GROUP_D);
    log_filter_limit_changes(e, s, f2, f3, f4);
    log_io_switch_changes(e, s);
    log_freq_average_changes(e, s, type_name);
    log_s_ave_changes(e, type_name);
    log_ph_setup_changes(e, s, type_name);
    log_phase_limit_changes(e, type_name);
    log_best_fit_changes(e, type_name);
    // Gets the item counter but not the curve counter, so adaptive changes alone lead to an entry
    // without a backup.
    g_change_log_links.log_ai_changes(e.loaded, &e.changed_items, e.out, type_name, reason);
}

// The system a calibration entry compares with: the one whose type it names
// (the graph's system); system 0 when none or system 0 holds it.
int calibrated_system(const LoadedType& loaded, const char* type_name) {
    for (int s = 0; s < SYSTEM_COUNT; ++s) {
        // Compares at most TYPE_NAME_LEN characters, and the lowest system wins when several hold
        // the type.
        if (std::strncmp(loaded.type_name[s], type_name, TYPE_NAME_LEN) == 0) return s;
    }
    return 0;
}

// What the change of a type would have been, for its box: "saved", "deleted".
const char* change_done(int reason) {
    // The words complete "Type X was not ..." in the error boxes; a reason without a case of its
    // own reads as "saved".
    switch (reason) {
        case REASON_DELETE:
            return "deleted";
        case REASON_MEDIA_COPY:
            return "copied from the media set";
        case REASON_RENAME:
            return "renamed";
        case REASON_IMPORT:
            return "imported";
        case REASON_RESTORE_NEW:
        case REASON_RESTORE_OVER:
            return "restored from its backup";
        case REASON_CALIBRATION:
            return "given its new compensation curve";
        default:
            return "saved";
    }
}

// The one box of an entry the log did not take: the type, what was not
// done, the file and the reason.
std::string trimmed_name(const char* type_name) {
    std::string type(type_name);
    // "TYPEA  " is cut after index 4. A name of blanks only becomes empty, because npos + 1 wraps
    // to 0.
    type.erase(type.find_last_not_of(' ') + 1);
    return type;
}

// Takes the cause from the writer, so call it while the writer that failed still exists.
std::string log_unwritable(const EntryWriter& out, const char* type_name, int reason) {
    return "Type " + trimmed_name(type_name) + " was not " + change_done(reason) +
           ": it is as it was before.\nThe change log LOG\\V7_LOG.TXT cannot be written: " +
           out.failure() + "\nThe program goes on.";
}

}  // namespace

// Returns one bit per adaptive kind, bit k for kind k, or 0 when the type is not stored. It leaves
// g_ai_limits_changed set to this comparison's result.
std::uint16_t changed_ai_limit_kinds(LoadedType& loaded, const char* type_name) {
    std::memset(g_ai_limits_changed, 0, sizeof g_ai_limits_changed);
    if (!seek_type(g_typedb.tables.setup.table, type_name)) return 0;
    // The comparison's lines go to a work file that is never committed.
    EntryWriter out(g_app.home_path, kTypeWorkFile);
    Entry e{out, loaded};
    const SetupSides sides(loaded, type_name);
    compare_with_stored(e, sides, type_name, REASON_SAVE);
    std::uint16_t kinds = 0;
    // The shift binds before the or: flags for kinds 0 and 2 give 1 | 4 = 5. The 16-bit result has
    // room for 16 kinds.
    for (int k = 0; k < AI_KINDS; ++k)
        if (g_ai_limits_changed[k] == 1) kinds = static_cast<std::uint16_t>(kinds | 1u << k);
    return kinds;
}

bool write_change_log(LoadedType& loaded, const char* type_name, int reason, const char* new_name,
                      int log_tables_open, int curve_kind) {
    return write_change_log(loaded, type_name, reason, new_name, log_tables_open, curve_kind, {});
}

// Returns true when the entry was committed or there was nothing to log, and false, after showing
// a box, when the log or the backup failed. The boxes tell the user the type is unchanged, so a
// caller must not go on with the change after false.
bool write_change_log(LoadedType& loaded, const char* type_name, int reason, const char* new_name,
                      int log_tables_open, int curve_kind, std::span<const std::string> notes) {
    std::memset(g_ai_limits_changed, 0, sizeof g_ai_limits_changed);
    const bool is_new = !seek_type(g_typedb.tables.setup.table, type_name);
    // Made once and used twice, as the entry's date line and as the backup's name, so the entry
    // leads to its backup and delete_backups_up_to can read the day from the name.
    const std::string stamp = make_entry_stamp();

    EntryWriter out(g_app.home_path, kTypeWorkFile, true);
    // Checked before any backup is made, so a log that cannot be opened leaves the LOG tables
    // untouched.
    if (!out.alive()) {
        show_error(log_unwritable(out, type_name, reason));
        return false;
    }
    Entry e{out, loaded};
    out.write_date_line(stamp.c_str());
    // A rename names the type in its own from and to lines instead.
    if (reason != REASON_RENAME) e.print("Type: %s\n", type_name);
    e.print("Changes made by: %s\n",
            reason == REASON_CALIBRATION ? g_settings.adjust_author : g_settings.change_author);
    if (reason == REASON_CALIBRATION && user_id_option_on())
        e.print("User ID is: %s\n", masked(g_settings.operator_id).c_str());
    if (is_new) {
        e.write("Current Type Created\n");
        // Delete and rename are left out because reason_lines counts them itself. A new type saved
        // plainly thus has one item and no curve: an entry, but no backup.
        if (reason != REASON_DELETE && reason != REASON_RENAME) e.count_item();
    }
    reason_lines(e, reason, is_new, type_name, new_name ? new_name : "");
    if (const char* line = curve_kind_line(curve_kind)) {
        e.write(line);
        e.count_curve();
    }
    // Notes raise no counter, so notes alone do not get an entry committed.
    for (const std::string& note : notes) e.write(note);

    // A new type has nothing stored to compare with. The range test skips the reasons numbered
    // from REASON_DELETE to REASON_RESTORE_NEW, so it depends on the order of those constants.
    const bool compare = !is_new && (reason < REASON_DELETE || reason > REASON_RESTORE_NEW);
    std::optional<SetupSides> sides;
    const int system = reason == REASON_CALIBRATION ? calibrated_system(loaded, type_name) : 0;
    if (compare && system != 0) {
        // Only the compensation curve is calibrated; the other sections
        // would compare with system 0's type.
        log_compensation_changes(e, type_name, reason, system);
    } else if (compare) {
        // Kept in the optional because log_ebp_items needs the same sides after the backup; they
        // stay empty when the full comparison did not run.
        sides.emplace(loaded, type_name);
        compare_with_stored(e, *sides, type_name, reason);
    }

    // The backup comes before the commit, so a committed entry that names a backup has one. If the
    // copy fails, the return leaves the entry uncommitted, including the line just written.
    if (e.changed_curves >= 1) {
        e.print("Backup setup made in LOG path    as:%s\n", stamp.c_str());
        // The engine's reports of the copies go into the one box that says so.
        dbase::HeldReports held;
        if (!make_type_backup(type_name, stamp.c_str(), log_tables_open)) {
            std::string first = held.take();
            if (!first.empty()) first += "\n";
            show_error("Type " + trimmed_name(type_name) + " was not " + change_done(reason) +
                       ": it is as it was before.\nIts backup into the LOG tables failed.\n" +
                       first + "The program goes on.");
            return false;
        }
    }
    // Runs after the backup decision, so whatever it counts can still cause an entry but no longer
    // a backup.
    if (sides) log_ebp_items(e, *sides);
    // No change found counts as success: the work file is not committed and the caller may go on.
    if (e.changed_items == 0 && e.changed_curves == 0) return true;
    if (!out.commit()) {
        show_error(log_unwritable(out, type_name, reason));
        return false;
    }
    return true;
}

}  // namespace changelog
