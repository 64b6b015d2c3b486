/*
 * Renames and deletes types across the eight reference tables, and copies them to and from a media
 * set of eight files of the same kinds. Rename, delete and the copy back each work inside a
 * TypeChange, begun before a table is altered and then finished or reported as not made. Writing a
 * set relies instead on a work folder and a change mark. Reading one needs open_media_set first,
 * which fills the usable flags in g_transfer.media and leaves .DBS open for copy_types_from_media;
 * close_media_set then closes the tables and removes the temporary indexes.
 */
#include "transfer/reference_utility.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "adaptive/engine.h"
#include "adaptive/state.h"
#include "app/app_state.h"
#include "app/boxes.h"
#include "app/dir_files.h"
#include "changelog/backup.h"
#include "changelog/change_log.h"
#include "platform/dbase/dbase.h"
#include "platform/sys/date_stamp.h"
#include "platform/sys/files.h"
#include "transfer/media_set.h"
#include "transfer/patterns.h"
#include "transfer/record_copy.h"
#include "transfer/state.h"
#include "transfer/type_values.h"
#include "typedb/curve_table.h"
#include "typedb/curve_text.h"
#include "typedb/record.h"
#include "typedb/setup_record.h"
#include "typedb/table_steps.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"
#include "typedb/type_change.h"
#include "typedb/type_check.h"
#include "typedb/typedb_state.h"

namespace {

// The loops over a set follow this order. The kinds also serve as indexes into the arrays of
// tables and texts below, so a change to the enum's order has to be carried into those arrays.
constexpr MediaKind kKinds[] = {MEDIA_DBS, MEDIA_DBC, MEDIA_DBA, MEDIA_DBN,
                                MEDIA_DPS, MEDIA_DPC, MEDIA_DIS, MEDIA_DIC};
// A kind names its table in the scope of a change.
static_assert(int{MEDIA_DBS} == TABLE_SETUP && int{MEDIA_DBC} == TABLE_CURVE &&
              int{MEDIA_DBA} == TABLE_F_AVE && int{MEDIA_DBN} == TABLE_S_AVE &&
              int{MEDIA_DPS} == TABLE_PH_SETUP && int{MEDIA_DPC} == TABLE_PH_CURVE &&
              int{MEDIA_DIS} == TABLE_AI_SETUP && int{MEDIA_DIC} == TABLE_AI_CURVE);

// The array is filled anew at each call, so the result is the table pointer of this moment and may
// be null. A kind out of range gives the AI curve table, not null.
dbase::Table* reference_table(MediaKind kind) {
    dbase::Table* const tables[MEDIA_KINDS] = {
        g_typedb.tables.setup.table, g_typedb.tables.curve.table,    g_typedb.tables.f_ave.table,
        g_typedb.tables.s_ave.table, g_typedb.tables.ph_setup.table, g_typedb.tables.ph_curve.table,
        g_adaptive.ai_setup_table,   g_adaptive.ai_curve_table};
    return kind >= 0 && kind < MEDIA_KINDS ? tables[kind] : tables[MEDIA_DIC];
}

// The temporary index a reading of a set builds on the table of a kind, in
// the current directory.
std::string temp_index(MediaKind kind) {
    // The set's name is not part of the file name, so two sets read from the same directory would
    // share their indexes.
    return std::string("TEMP") + media_index_extension(kind);
}

bool curve_kind(MediaKind kind) {
    return kind == MEDIA_DBC || kind == MEDIA_DPC || kind == MEDIA_DIC;
}

// The 12-character name of the current record; for the curve tables the part
// after the curve tag.
std::string record_name(dbase::Table* table, bool curves) {
    char buf[16];
    record_key(table, curves ? 14 : 12, buf);
    // A curve key holds two characters of tag and then the name, so "ua" plus a padded name loses
    // its first two characters here. The min keeps a key shorter than two from being entered
    // beyond its end.
    return curves ? std::string(buf + std::min<std::size_t>(2, std::strlen(buf))) : buf;
}

std::string record_tag(dbase::Table* table) {
    char buf[16];
    return std::string(record_key(table, 2, buf));
}

bool is_type_curve_tag(const std::string& tag) {
    const auto tags = type_curve_tags();
    return std::any_of(tags.begin(), tags.end(), [&](const char* t) { return tag == t; });
}

// Walks a table from its top record in its order.
template <typename Visit>
void walk(dbase::Table* table, Visit visit) {
    if (!table || table->record_count() < 1) return;
    // The visitor runs while the table stands on the record, and skip(1) goes on from wherever the
    // table is afterwards. A visitor must therefore not move the table it is called for, though it
    // may move others.
    for (dbase::Code c = table->top(); !dbase::failed(c) && !table->eof(); c = table->skip(1))
        visit();
}

bool name_character(char ch) {
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
        return true;
    // The test for '\0' is needed because strchr also finds the terminator of its text and would
    // let a zero byte pass.
    return ch != '\0' && std::strchr(" !#$%&'()-@^_`{}", ch) != nullptr;
}

std::string fmt(const char* form, const std::string& a, const std::string& b = {}) {
    // The text is cut at 399 characters. A form takes at most two %s; with one, the second text is
    // ignored.
    char buf[400];
    std::snprintf(buf, sizeof buf, form, a.c_str(), b.c_str());
    return buf;
}

// A folder or file name of the set's setup record, as the reader takes it,
// that would lead outside the drive folders.
bool unsafe_path(const std::string& path) {
    // The cast keeps bytes from 128 up out of the control character test: where char is signed
    // they would be negative and so count as less than 32.
    return !sys::stays_inside_drive_folders(path) ||
           std::any_of(path.begin(), path.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 32; });
}

// The folder and file names of a setup record as a copy carries them, each
// that the copy back from a media set refuses: `DAT_PATH "\\srv\DATA\"
// is a network folder, not one on a drive`.
std::vector<std::string> path_refusals(const TableRecord& setup) {
    std::vector<std::string> out;
    // Each field is paired with the cleaning it gets, so the judgement falls on the cleaned path
    // and not on the raw text of the record.
    const std::pair<const char*, std::string (*)(std::string_view)> paths[] = {
        {"HELP_FILE", trim_help_file},
        {"DAT_PATH", clean_stored_path},
        {"STAT_PATH", clean_stored_path}};
    for (const auto& [field, cleaned] : paths) {
        // A field that gives no value is judged as an empty path.
        const std::string path = cleaned(setup.text(field, false).value_or(""));
        // One reason is kept for each field: the folder rule is asked only when the path has
        // passed this first test, and not at all for HELP_FILE.
        std::string why = unsafe_path(path) ? "leads outside the drive folders" : "";
        // The type's folders follow the folder rule as well.
        if (why.empty() && std::strcmp(field, "HELP_FILE") != 0) why = carried_folder_refusal(path);
        if (!why.empty()) out.push_back(std::string(field) + " \"" + path + "\" " + why);
    }
    return out;
}

// "AB1: its reason", and how many more it has.
std::string left_out_line(const std::string& name, const std::vector<std::string>& faults) {
    // The list of faults must not be empty, since its first entry is taken unchecked. Three faults
    // give the first one followed by "(and 2 more)".
    std::string line = shown_type_name(name) + ": " + faults.front();
    if (faults.size() > 1) line += " (and " + std::to_string(faults.size() - 1) + " more)";
    return line;
}

std::string joined(const std::vector<std::string>& lines, const char* between) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : between) + line;
    return text;
}

// False when a table could not be packed or flushed.
bool pack_and_flush(std::initializer_list<dbase::Table*> tables) {
    bool ok = true;
    // The call stands to the left of "&& ok", so a failed table does not keep the next ones from
    // being packed. The flushes below work the same way, and null tables are skipped.
    for (dbase::Table* t : tables)
        if (t) ok = !dbase::failed(t->pack()) && ok;
    for (dbase::Table* t : tables)
        if (t) ok = !dbase::failed(t->flush()) && ok;
    return ok;
}

// A key that is not in the table is no error here; many types lack some of the records. The flush
// is left to the caller.
void rename_key(dbase::Table* table, const std::string& from, const std::string& to) {
    if (!seek_key(table, from)) return;
    if (dbase::Field* f = table->field("TYPE")) f->assign(to);
}

void rename_curves(dbase::Table* table, std::span<const char* const> tags, const std::string& from,
                   const std::string& to) {
    // Each tag is sought under the old name by itself, so a type with only some of the curves is
    // renamed as far as it has them. Curves of tags outside the span are not touched.
    for (const char* tag : tags) rename_key(table, tag + from, tag + to);
}

}  // namespace

// Accepts 1 to 12 characters, not all blank; blanks inside or at the end are allowed, so a padded
// name passes. '*' and '?' are not in the character set, so an accepted name holds no pattern
// sign.
bool valid_type_name_text(std::string_view name) {
    return !name.empty() && name.size() <= 12 &&
           name.find_first_not_of(' ') != std::string_view::npos &&
           std::all_of(name.begin(), name.end(), name_character);
}

// Judges the type whose setup record .DBS stands on; `source` is the name sought in the other
// tables. It needs the usable flags and temporary indexes of open_media_set. Findings on the setup
// table come first, then its path refusals, then those of the other tables, and this order decides
// which fault left_out_line shows.
MediaTypeCheck check_media_type(const std::string& source, const std::string& base) {
    MediaTypeCheck out;
    auto file = [&](int kind) {
        return media_file_name(base, media_extension(static_cast<MediaKind>(kind)));
    };
    dbase::Table* dbs = media_table(MEDIA_DBS);
    const TableRecord setup(dbs);
    // The set's other tables are open only while each is judged; .DBS stays.
    auto open = [&](int kind) -> dbase::Table* {
        const MediaKind k = static_cast<MediaKind>(kind);
        // A table marked unusable, or one that does not open, reaches the check as null.
        if (!g_transfer.media.usable[k] || open_media_table(k, base) != 0) return nullptr;
        return open_media_index(k, temp_index(k)) == 0 ? media_table(k) : nullptr;
    };
    auto close = [](int kind) { close_media_table(static_cast<MediaKind>(kind)); };
    const TypeCheck check = check_stored_type({source, 0, 0, &setup, open, close, true});
    for (const TypeFinding& f : check.findings) {
        // Refused findings become faults, which keep the type from being copied. The others become
        // repairs, which copy_type_from_media notes in the log once the type is copied.
        if (f.table != TABLE_SETUP) continue;
        (f.refused ? out.faults : out.repairs).push_back(file(f.table) + ": " + f.what);
    }
    for (const std::string& why : path_refusals(setup))
        out.faults.push_back(file(MEDIA_DBS) + ": " + why);
    for (const TypeFinding& f : check.findings) {
        if (f.table == TABLE_SETUP) continue;
        (f.refused ? out.faults : out.repairs).push_back(file(f.table) + ": " + f.what);
    }
    // Then what the type-text import refuses of a type it reads with the same
    // rules, as the copy to media judged it: a sweep that cannot be planned, an
    // output compression beyond its scale.
    if (out.faults.empty())
        out.faults = copy_refusals(*check.read, [&](MediaKind k) { return file(k); });
    return out;
}

// Returns true only when the change was finished. The exits before the TypeChange leave the tables
// as they were. Whether the old name exists and the new one is free is decided by V7SETUP alone.
bool rename_type_as(LoadedType& loaded, const char* old_in, const char* new_in) {
    const std::string old_name = padded_type_name(old_in ? old_in : "");
    const std::string new_name = padded_type_name(new_in ? new_in : "");
    // A name that begins with a line end counts as empty too. Reading s[0] is in order because the
    // first test has already ruled out a text without characters.
    auto empty = [](const std::string& s) {
        return s.find_first_not_of(' ') == std::string::npos || s[0] == '\n' || s[0] == '\r';
    };
    if (empty(old_name) || empty(new_name)) return false;
    if (!valid_type_name_text(new_name)) {
        show_error("Not valid name");
        return false;
    }
    if (!seek_type(g_typedb.tables.setup.table, old_name)) {
        show_error("Old Type not found");
        return false;
    }
    if (seek_type(g_typedb.tables.setup.table, new_name)) {
        show_error("New Type already present");
        return false;
    }
    if (ask_yes_no(fmt("\n\nDo you want Rename \"%s\" to \"%s\"", shown_type_name(old_name),
                       shown_type_name(new_name)),
                   "Rename Type") != 0)
        return false;
    clear_ai_include_flags();
    TypeChange change(ChangeKind::rename, {{old_name, new_name}, {}});
    // The log entry is made while the records still carry the old name. If it fails, the function
    // returns before a key is renamed.
    if (!change.begun() ||
        !changelog::write_change_log(loaded, old_name.c_str(), changelog::REASON_RENAME,
                                     new_name.c_str(), 0, 0))
        return false;
    // From here on the message about a failure comes from show_not_made below, which can name both
    // the old and the new name.
    change.tell_failure_myself();

    rename_key(g_typedb.tables.setup.table, old_name, new_name);
    rename_curves(g_typedb.tables.curve.table, type_curve_tags(), old_name, new_name);
    rename_key(g_typedb.tables.f_ave.table, old_name, new_name);
    if (g_typedb.tables.f_ave.table) g_typedb.tables.f_ave.table->flush();
    rename_key(g_typedb.tables.s_ave.table, old_name, new_name);
    if (g_typedb.tables.s_ave.table) g_typedb.tables.s_ave.table->flush();
    for (dbase::Table* t : {g_typedb.tables.setup.table, g_typedb.tables.curve.table})
        if (t) t->flush();
    rename_key(g_typedb.tables.ph_setup.table, old_name, new_name);
    rename_curves(g_typedb.tables.ph_curve.table, ph_curve_tags(), old_name, new_name);
    for (dbase::Table* t : {g_typedb.tables.ph_setup.table, g_typedb.tables.ph_curve.table})
        if (t) t->flush();
    dbase::Table* ai_setup = g_adaptive.ai_setup_table;
    dbase::Table* ai_curve = g_adaptive.ai_curve_table;
    rename_key(ai_setup, old_name, new_name);
    rename_curves(ai_curve, ai_curve_tags(), old_name, new_name);
    for (dbase::Table* t : {ai_setup, ai_curve})
        if (t) t->flush();
    // The renames above return nothing, so the result of the whole rename is taken from here.
    if (change.finish()) return true;
    change.show_not_made("", fmt("Type \"%s\" was not renamed to \"%s\"", shown_type_name(old_name),
                                 shown_type_name(new_name)));
    return false;
}

// Works in two passes. The first gathers the matching names and the scope of the change without
// altering a record; after the question and the backups, the second walks the tables again and
// deletes. Returns how many names were deleted, or 0 when the pattern is empty, the user declines
// or the change is not made. A name found only outside V7SETUP counts as well.
int delete_types_matching(LoadedType& loaded, const char* pattern_in) {
    char pattern[13] = {};
    // Copies at most 12 characters into 13 zeroed ones, so the pattern always ends with a
    // terminator; a longer pattern is cut.
    std::strncpy(pattern, pattern_in ? pattern_in : "", 12);
    if (pattern[0] == '\0' || pattern[0] == '\n' || pattern[0] == '\r') {
        show_error("Not valid name");
        return 0;
    }

    // Every matching name in the tables' order, V7SETUP's first, and the
    // curves of no type (tolerance, demonstration) that go with them.
    std::vector<std::string> names;
    std::set<std::string> seen;
    std::map<std::string, std::vector<std::string>> other_curves;
    int default_types = 0;
    int other_curve_count = 0;
    TypeScope scope;
    auto note = [&](const std::string& name) {
        // One type has records in several tables and many curves. The set lets its name through
        // once, while the vector keeps the order of first sight.
        if (seen.insert(name).second) names.push_back(name);
    };
    walk(g_typedb.tables.setup.table, [&] {
        const std::string name = record_name(g_typedb.tables.setup.table, false);
        if (match_type_name(pattern, name.c_str()) != 0) return;
        note(name);
        // Compares the first seven characters, so "DEFAULT" followed by anything counts. Only
        // V7SETUP is counted, since the same type would otherwise add to the number from each
        // table.
        if (name.compare(0, 7, "DEFAULT") == 0) ++default_types;
    });
    for (MediaKind kind : kKinds) {
        if (kind == MEDIA_DBS) continue;
        dbase::Table* t = reference_table(kind);
        walk(t, [&] {
            const std::string name = record_name(t, curve_kind(kind));
            if (match_type_name(pattern, name.c_str()) != 0) return;
            note(name);
            // A record of a tag no writer uses is deleted all the same.
            if (curve_kind(kind))
                scope.keys.emplace_back(kind, curve_key(record_tag(t).c_str(), name));
            // Curves of tags outside type_curve_tags are remembered by name, for the backup loop
            // to copy them into the LOG tables separately and for the question to give their
            // number.
            if (kind == MEDIA_DBC && !is_type_curve_tag(record_tag(t))) {
                other_curves[name].push_back(record_tag(t));
                ++other_curve_count;
            }
        });
    }

    std::string question = fmt("\n\nDo you to Delete \"%s\"", pattern);
    if (default_types > 0 || other_curve_count > 0) {
        char more[160];
        std::snprintf(more, sizeof more,
                      "\n\nThis also deletes %d DEFAULT type(s) and %d tolerance or "
                      "demonstration curve(s).",
                      default_types, other_curve_count);
        question += more;
    }
    if (ask_yes_no(question, "Delete Type") != 0) return 0;

    // A copy, because the scope is moved into the change while the loops below still need the
    // names.
    scope.names = names;
    TypeChange change(ChangeKind::del, std::move(scope));
    if (!change.begun()) return 0;
    // One box says what failed and that nothing was deleted.
    change.tell_failure_myself();
    changelog::open_log_copies();
    std::set<std::string> kept;
    // A backup that fails keeps its type, and what failed it (the LOG
    // folder full, say) would keep every type after it: they are kept with
    // it, and one box says so.
    std::vector<std::string> failure;
    std::vector<std::string> not_tried;
    for (const std::string& name : names) {
        // Once a round has left a failure behind, later types are not backed up at all; they are
        // entered as kept and listed for the box.
        if (!failure.empty()) {
            kept.insert(name);
            not_tried.push_back(shown_type_name(name));
            continue;
        }
        // Holds the boxes raised during this round. They are taken as `failure` at its end, and
        // that ends the attempts for the types that follow.
        HeldErrorBoxes held;
        clear_ai_include_flags();
        bool saved =
            changelog::write_change_log(loaded, name.c_str(), changelog::REASON_DELETE, "", 1, 0);
        auto extra = other_curves.find(name);
        // Only tried when the type's own backup succeeded, and its result replaces `saved`: a type
        // is deleted only with both backups made.
        if (saved && extra != other_curves.end()) {
            std::vector<const char*> tags;
            for (const std::string& tag : extra->second) tags.push_back(tag.c_str());
            saved = changelog::copy_type_records(g_typedb.tables.curve.table,
                                                 g_typedb.tables.log_curve.table, tags,
                                                 name.c_str(), sys::g_date_stamp, false);
            if (!saved)
                show_error(
                    fmt("Backup of the curves of %s into the LOG tables failed.\n"
                        "Nothing of %s was deleted.",
                        shown_type_name(name), shown_type_name(name)));
        }
        // The second pass skips the names in `kept`, so a type without a full backup keeps all its
        // records in all tables.
        if (!saved) kept.insert(name);
        failure = held.take();
    }
    // One box covers both the type that failed and those not tried after it. The types backed up
    // before them are still deleted below.
    if (!failure.empty()) {
        // What the table engine met first (a LOG copy that does not open).
        failure.push_back(change.take_failure());
        show_error(stopped_at_failure(
            failure, not_tried.empty()
                         ? std::string()
                         : "Nothing of " + joined(not_tried, ", ") + " was deleted either."));
    }

    // Matches the pattern afresh instead of using `names`, then leaves out what is kept.
    // delete_record only marks records; they are removed by the pack after the walk, so the walk
    // does not lose its place.
    auto delete_matches = [&](MediaKind kind) {
        dbase::Table* t = reference_table(kind);
        walk(t, [&] {
            const std::string name = record_name(t, curve_kind(kind));
            if (match_type_name(pattern, name.c_str()) == 0 && !kept.count(name))
                t->delete_record();
        });
    };
    delete_matches(MEDIA_DBS);
    delete_matches(MEDIA_DBC);
    delete_matches(MEDIA_DBA);
    bool packed = pack_and_flush({g_typedb.tables.f_ave.table});
    delete_matches(MEDIA_DBN);
    // The call comes before "&& packed", so these tables are packed even when earlier ones failed,
    // and a failure once noted is not lost.
    packed = pack_and_flush({g_typedb.tables.s_ave.table}) && packed;
    delete_matches(MEDIA_DPS);
    delete_matches(MEDIA_DPC);
    packed =
        pack_and_flush({g_typedb.tables.ph_setup.table, g_typedb.tables.ph_curve.table}) && packed;
    delete_matches(MEDIA_DIS);
    delete_matches(MEDIA_DIC);
    packed = pack_and_flush({g_adaptive.ai_setup_table, g_adaptive.ai_curve_table}) && packed;
    // The setup and curve tables were marked first but are packed last, after the averages, phase
    // and adaptive tables.
    packed = pack_and_flush({g_typedb.tables.setup.table, g_typedb.tables.curve.table}) && packed;
    changelog::close_log_copies();
    if (!packed) change.undo();
    // After a failed pack the change has been undone, and the short circuit keeps finish from
    // being called on it.
    if (!packed || !change.finish()) {
        change.show_not_made("", fmt("\"%s\" was not deleted", pattern));
        return 0;
    }
    // Five matching names of which two were kept give 3.
    return static_cast<int>(names.size() - kept.size());
}

// Appends the matching records of one reference table to the open media table of the same kind.
// Returns 7 when the reference table is absent or has no records, otherwise 0; a failed append is
// told in a box and not in the result.
int append_types_to_media(MediaKind kind, const char* pattern,
                          const std::set<std::string>& left_out) {
    static const char* const kMessages[] = {
        "ERROR in append -.DBS file !!!", "ERROR in append -.DBC file !!!",
        "ERROR in append -.DBA file !!!", "ERROR in append -.DBN file !!!",
        "ERROR in append -.DPS file !!!", "ERROR in append -.DPC file !!!",
        "ERROR in append -.DIS file !!!", "ERROR in append -.DIC file !!!"};
    dbase::Table* ref = reference_table(kind);
    if (!ref || ref->record_count() < 1) return 7;
    dbase::Table* media = media_table(kind);
    walk(ref, [&] {
        const std::string name = record_name(ref, curve_kind(kind));
        // The left-out names were read from V7SETUP through record_name, trailing blanks included.
        // Curve names are read the same way with the tag removed, so one set serves all eight
        // kinds.
        if (match_type_name(pattern, name.c_str()) != 0 || left_out.count(name)) return;
        if (!media) {
            show_error(kMessages[kind]);
            return;
        }
        if (dbase::failed(media->append_start())) show_error(kMessages[kind]);
        copy_record_fields(ref, media);
        if (dbase::failed(media->append())) show_error(kMessages[kind]);
    });
    return 0;
}

namespace {

// The types of the pattern whose own load refuses them, or the copy back
// from the set, each with why: a set holds none of them, since the copy back
// would leave them out.
std::map<std::string, std::vector<std::string>> refused_types(const char* pattern) {
    std::map<std::string, std::vector<std::string>> refused;
    dbase::Table* setup = g_typedb.tables.setup.table;
    // Indexed by table number as well as by MediaKind below, which the static_assert at the top
    // makes the same thing.
    const auto tables = open_type_tables();
    walk(setup, [&] {
        const std::string name = record_name(setup, false);
        if (match_type_name(pattern, name.c_str()) != 0) return;
        const TableRecord record(setup);
        const TypeCheck check =
            check_stored_type({name, 0, 0, &record, [&](int t) { return tables[t]; }, {}, true});
        // Findings that are not refusals are ignored here: they do not keep a type out of the set.
        for (const TypeFinding& f : check.findings)
            if (f.refused) refused[name].push_back(tables[f.table]->name() + ": " + f.what);
        // The names the copy back refuses, as it judges them.
        for (const std::string& why : path_refusals(record))
            refused[name].push_back(tables[TABLE_SETUP]->name() + ": " + why);
        // Asked only of a type without a refusal so far. An entry is made only when there are
        // faults, so each type in the map has at least one, as left_out_line requires.
        if (refused.count(name) == 0) {
            std::vector<std::string> faults =
                copy_refusals(*check.read, [&](MediaKind k) { return tables[k]->name(); });
            if (!faults.empty()) refused[name] = std::move(faults);
        }
    });
    return refused;
}

}  // namespace

// Judges the types first, then builds all eight files in the work folder and only then renames
// them over the set. The change mark says how far this has come: `files` while the work files are
// being made, `install` once they are complete.
void write_media_set(const char* pattern, const std::string& base,
                     const std::function<void(const std::string&)>& progress) {
    static const char* const kLower[] = {"dbs", "dbc", "dba", "dbn", "dps", "dpc", "dis", "dic"};
    const std::map<std::string, std::vector<std::string>> refused = refused_types(pattern);
    std::set<std::string> left_out;
    std::vector<std::string> lines;
    for (const auto& [name, faults] : refused) {
        left_out.insert(name);
        lines.push_back(left_out_line(name, faults));
    }
    // The set is made whole in a work folder beside it, then its files are
    // put in place: a crash leaves the set that was there, or the new one.
    const std::string folder = media_work_folder(base);
    const std::string work = media_work_base(base);
    // Holds pairs of work name and final name, one pair for each kind, and the work folder as a
    // last single entry. The renaming loop below depends on this layout.
    std::vector<std::string> files;
    for (MediaKind kind : kKinds) {
        files.push_back(media_file_name(work, media_extension(kind)));
        files.push_back(media_file_name(base, media_extension(kind)));
    }
    files.push_back(folder);
    if (!write_change_mark(ChangeKind::files, files)) return;
    // What the table engine meets first goes into the one box.
    dbase::HeldReports held;
    // Clears away what an earlier run may have left, so that the new files start in an empty
    // folder.
    dbase::remove_work_folder(folder);
    bool whole = sys::make_dir(folder);
    for (MediaKind kind : kKinds) {
        if (progress) progress(fmt("\nPlease wait - create %s.%s", base, kLower[kind]));
        // With the call to the left of "&& whole", the remaining files are still attempted after a
        // failure; `whole` stays false from the first one on.
        whole = create_media_table(kind, work) == 0 && whole;
    }
    for (MediaKind kind : kKinds) whole = open_media_table(kind, work) == 0 && whole;
    for (MediaKind kind : kKinds) {
        if (progress) progress(fmt("\nPlease wait - copying %s.%s", base, kLower[kind]));
        append_types_to_media(kind, pattern, left_out);
        if (dbase::Table* t = media_table(kind)) whole = !dbase::failed(t->flush()) && whole;
    }
    // The files are closed before they are judged and renamed, and a close that fails makes the
    // set not whole.
    for (MediaKind kind : kKinds) whole = close_media_table(kind) == 0 && whole;
    if (!whole) {
        dbase::remove_work_folder(folder);
        remove_change_mark();
        std::string first = held.take();
        // Without a report from the table engine, a missing folder is the cause that can still be
        // named.
        if (first.empty() && !sys::dir_exists(folder))
            first = "The work folder " + folder + " cannot be made.";
        show_error(fmt("The media set %s could not be written whole; no file of it was changed.",
                       media_file_name(base, ".DBS")) +
                   (first.empty() ? "" : "\n" + first) + "\nThe program goes on.");
        return;
    }
    // Written only after all work files are flushed and closed. From here the new set is carried
    // forward and not given up: files not renamed now are put in place at the next start, as the
    // message below says.
    if (!write_change_mark(ChangeKind::install, files, true)) return;
    bool placed = true;
    // Eight pairs and the folder make 17 entries, so i runs from 0 to 14. At 16, i + 1 is no
    // longer below 17, and the folder is not taken for a file to rename.
    for (std::size_t i = 0; i + 1 < files.size(); i += 2)
        placed = dbase::rename_whole_file(files[i], files[i + 1]) && placed;
    // The order counts: if a rename failed, the work folder and the mark are left standing,
    // because the next start needs both to finish the job.
    if (!placed || !dbase::remove_work_folder(folder) || !remove_change_mark())
        show_error(
            fmt("The media set %s could not be put in place; it is put in place at the next "
                "start of the program.",
                media_file_name(base, ".DBS")));
    if (!lines.empty())
        show_error("These types were not copied to " + media_file_name(base, ".DBS") +
                   ", the copy from it would refuse them:\n" + joined(lines, "\n"));
}

// On true, .DBS is open and the other tables are closed again, each usable one with a temporary
// index built. On false, the tables opened here have been closed. A missing .DBS or .DBC, or a
// table of another layout, refuses the set; other missing files only narrow what is copied.
bool open_media_set(const std::string& base) {
    // The first two entries are null because a missing .DBS or .DBC makes the whole set unusable
    // and its text is never looked up.
    static const char* const kMissing[] = {nullptr,
                                           nullptr,
                                           "Error Missing *.DBA file",
                                           "Error Missing *.DBN file",
                                           "Missing *.DPS file",
                                           "Missing *.DPC file",
                                           "Missing *.DIS file",
                                           "Missing *.DIC file"};
    // A type's phase-family setup travels with its limit curves, and its
    // adaptive setup with its averages: of a pair the set lacks one of, no
    // type gets the other, which would switch tests on without their curves.
    struct Companions {
        MediaKind a, b;
        const char* what;
    };
    static const Companions kCompanions[] = {
        {MEDIA_DPS, MEDIA_DPC, "the phase-family tests (PH_SETUP and PH_CURVE)"},
        {MEDIA_DIS, MEDIA_DIC, "the adaptive limits (AI_SETUP and AI_CURVE)"}};
    MediaTables& m = g_transfer.media;
    bool opened[MEDIA_KINDS] = {};
    bool usable = true;
    // The table engine's first report goes into the box that says the set
    // cannot be used.
    dbase::HeldReports held;
    for (MediaKind kind : kKinds) {
        // Clears the flag a previously opened set may have left.
        m.usable[kind] = false;
        opened[kind] = open_media_table(kind, base) == 0;
    }
    for (MediaKind kind : kKinds) {
        if (opened[kind]) continue;
        if (kind == MEDIA_DBS || kind == MEDIA_DBC) {
            usable = false;
            continue;
        }
        std::string text = kMissing[kind];
        for (const Companions& c : kCompanions) {
            // Gives the partner within this pair, or the kind itself when it belongs to another.
            // MEDIA_DPC yields MEDIA_DPS for the first pair and MEDIA_DPC for the second, which
            // the next test then skips.
            const MediaKind other = kind == c.a ? c.b : kind == c.b ? c.a : kind;
            // The addition is made only when the partner did open; with both files missing, each
            // gets its plain message.
            if (other != kind && opened[other])
                text += fmt("\nThe set's %s file is left out with it: %s of no type are copied.",
                            media_extension(other), c.what);
        }
        show_error(text);
    }
    auto close_all = [&] {
        for (MediaKind kind : kKinds)
            if (opened[kind]) close_media_table(kind);
    };
    if (!usable) {
        close_all();
        const std::string first = held.take();
        show_error("Can not open file" + (first.empty() ? std::string() : "\n" + first));
        return false;
    }
    // A set of another layout would be copied field by position into the
    // wrong fields: refuse it before any record moves.
    for (MediaKind kind : kKinds) {
        if (!opened[kind] || media_layout_matches(kind)) continue;
        const std::string file = media_file_name(base, media_extension(kind));
        close_all();
        show_error(
            fmt("The media table %s does not have the record layout of %s.\n"
                "Nothing was copied.",
                file, media_reference_info(kind).name));
        return false;
    }
    for (MediaKind kind : kKinds) {
        if (!opened[kind]) continue;
        // A table whose index cannot be built stays unusable, while the rest of the set can still
        // be read.
        if (create_media_index(kind, "TEMP") == 0) {
            m.usable[kind] = true;
        } else {
            const std::string first = held.take();
            show_error(fmt("Error in create TEMP%s file", media_index_extension(kind)) +
                       (first.empty() ? std::string() : "\n" + first));
        }
        // check_media_type and copy_type_from_media open these tables again for each type,
        // together with the index built here. Only .DBS stays open, as the table being walked.
        if (kind != MEDIA_DBS) close_media_table(kind);
    }
    // Runs after all indexes are tried, so a partner is also switched off when the other file
    // opened but could not be indexed.
    for (const Companions& c : kCompanions)
        if (!m.usable[c.a] || !m.usable[c.b]) m.usable[c.a] = m.usable[c.b] = false;
    return true;
}

void close_media_set() {
    // The tables are closed before the index files built on them are removed.
    for (MediaKind kind : kKinds) close_media_table(kind);
    // The temporary indexes are the copy's own: left, the next start would
    // take them for what a crash left.
    for (MediaKind kind : kKinds) {
        if (sys::file_exists(temp_index(kind))) sys::remove_file(temp_index(kind));
    }
}

namespace {

// One type of a set copied whole, or not at all with its box.
void copy_type_from_media(LoadedType& loaded, const std::string& source, const std::string& target,
                          const std::string& base, int choice, const MediaTypeCheck& check) {
    // Stands on the source type's setup record, placed there by the walk in copy_types_from_media,
    // and must not be moved here.
    dbase::Table* dbs = media_table(MEDIA_DBS);
    clear_ai_include_flags();
    TypeChange change(ChangeKind::media_copy, {{target}, {}});
    if (!change.begun() || !changelog::write_change_log(loaded, target.c_str(),
                                                        changelog::REASON_MEDIA_COPY, "", 1, 0))
        return;
    // A type is copied whole or not at all, and one box says which.
    change.tell_failure_myself();

    // Choice 3 asks for overwriting outright, choice 2 only where the target exists, and other
    // values append. With choice 2 and a target not yet in V7SETUP this is false, so the other
    // tables are appended to as well.
    const bool overwrite =
        choice == 3 || (choice == 2 && seek_type(g_typedb.tables.setup.table, target));
    dbase::Table* setup = g_typedb.tables.setup.table;
    const char* failed = nullptr;
    // For choice 3 no seek has been made yet. This one places V7SETUP on the record to overwrite;
    // if the target is not there, the record is appended below.
    if (overwrite && seek_type(setup, target)) {
        copy_record_fields(dbs, setup);
        // The copied fields include the source's name, which has to give way to the target's
        // before the record is written.
        setup->field("TYPE")->assign(target);
    } else if (dbase::failed(setup->append_start())) {
        failed = "ERROR in append -.DBF file";
    } else {
        copy_record_fields(dbs, setup);
        setup->field("TYPE")->assign(target);
        if (dbase::failed(setup->append())) failed = "ERROR in append -.DBF file";
    }
    if (!failed && dbase::failed(setup->flush())) failed = "ERROR in append -.DBF file";
    using Copy = const char* (*)(const char*, const char*, dbase::Table*, dbase::Table*);
    struct Pair {
        MediaKind kind;
        Copy append, put;
    };
    // V7SETUP is not listed, being written above. Each remaining kind has an appending and an
    // overwriting function of the same signature, so one loop can serve them all.
    static const Pair kPairs[] = {
        {MEDIA_DBC, append_curves_as, put_curves_as},
        {MEDIA_DBA, append_fave_record_as, put_fave_record_as},
        {MEDIA_DBN, append_type_record_as, put_type_record_as},
        {MEDIA_DPS, append_type_record_as, put_type_record_as},
        {MEDIA_DPC, append_ph_curves_as, put_ph_curves_as},
        {MEDIA_DIS, append_ai_setup_record_as, put_ai_setup_record_as},
        {MEDIA_DIC, append_ai_curves_as, put_ai_curves_as},
    };
    for (const Pair& p : kPairs) {
        // After the first failure the remaining kinds are passed over. Kinds that open_media_set
        // marked unusable are left out without counting as a failure.
        if (failed || !g_transfer.media.usable[p.kind]) continue;
        if (open_media_table(p.kind, base) != 0) continue;
        // The copy functions find their records by key, so they run only with the index open. They
        // return nullptr on success, which leaves `failed` unset for the next kind.
        if (open_media_index(p.kind, temp_index(p.kind)) == 0)
            failed = (overwrite ? p.put : p.append)(source.c_str(), target.c_str(),
                                                    media_table(p.kind), reference_table(p.kind));
        close_media_table(p.kind);
    }
    if (failed) change.undo();
    // After an undo, finish is not called; without a text in `failed`, the message names just the
    // type and the set.
    if (failed || !change.finish()) {
        change.show_not_made(failed ? failed : "", "Type " + shown_type_name(target) +
                                                       " was not copied from " +
                                                       media_file_name(base, ".DBS"));
        return;
    }
    // Reached only when the change is finished, so the log does not speak of repairs to a type
    // that was not copied.
    if (!check.repairs.empty())
        changelog::write_log_note(g_app.home_path,
                                  "Type " + shown_type_name(target) +
                                      " copied from a media set: " + joined(check.repairs, "; "));
}

}  // namespace

// Goes through .DBS record by record and copies each matching type as a change of its own, so
// types copied before a failure stay. Returns 7 when .DBS is not open or has no records, otherwise
// 0, even when types were left out or failed; the boxes tell of those.
int copy_types_from_media(LoadedType& loaded, const char* pattern, const std::string& base,
                          const OverwriteQuestion& ask) {
    dbase::Table* dbs = media_table(MEDIA_DBS);
    if (!dbs || dbs->record_count() < 1) return 7;
    // A LOG copy that does not open is said with the type it fails, if any.
    auto log_reports = std::make_unique<dbase::HeldReports>();
    changelog::open_log_copies();
    int choice = 1;
    std::vector<std::string> left_out;
    // A type that fails stops the copy: what kept it (a full disk, a change
    // log that cannot be written) keeps the types after it too, and one box
    // says it once.
    std::vector<std::string> failure;
    std::vector<std::string> not_tried;
    walk(dbs, [&] {
        const std::string source = record_name(dbs, false);
        if (match_type_name(pattern, source.c_str()) != 0) return;
        if (!failure.empty()) {
            not_tried.push_back(shown_type_name(source));
            return;
        }
        // The stored name is judged before the type's other tables are opened, since the keys
        // sought in them are built from it.
        if (!valid_type_name_text(source)) {
            left_out.push_back("\"" + source + "\": " + media_file_name(base, ".DBS") +
                               ": not a valid type name");
            return;
        }
        const MediaTypeCheck check = check_media_type(source, base);
        if (!check.faults.empty()) {
            left_out.push_back(left_out_line(source, check.faults));
            return;
        }
        char name[13] = {};
        std::strncpy(name, source.c_str(), 12);
        // Choice 2 holds for the rest of the run: once given, the question is not put again. Other
        // answers apply to one type only.
        if (choice != 2) {
            // Without a question, a type already in V7SETUP gives 1 and is skipped, and a new one
            // gives 0 and is appended; nothing is overwritten.
            choice = ask ? ask(name) : (seek_type(g_typedb.tables.setup.table, name) ? 1 : 0);
        }
        if (choice == 1) return;
        // Built from the buffer after the question, so a name changed there becomes the target,
        // while the media records are still sought under `source`.
        const std::string target = padded_type_name(name);
        if (!valid_type_name_text(target)) {
            show_error("Not valid name");
            return;
        }
        // Collects the boxes raised while this type is copied. Any text taken from it becomes
        // `failure` and turns the remaining matches into not_tried.
        HeldErrorBoxes held;
        copy_type_from_media(loaded, source, target, base, choice, check);
        failure = held.take();
    });
    changelog::close_log_copies();
    if (!failure.empty()) {
        // The table engine's report, held since before the LOG copies were opened, is added only
        // when a type failed.
        failure.push_back(log_reports->take());
        show_error(stopped_at_failure(
            failure, not_tried.empty()
                         ? std::string()
                         : "The types after it in " + media_file_name(base, ".DBS") +
                               " were not copied either: " + joined(not_tried, ", ") + "."));
    }
    // Ends the holding of table reports before the last box is shown.
    log_reports.reset();
    // Shown after a failure too, since types may have been refused before the one that stopped the
    // run.
    if (!left_out.empty())
        show_error("These types of " + media_file_name(base, ".DBS") + " were not copied:\n" +
                   joined(left_out, "\n"));
    return 0;
}
