#include "typedb/table_steps.h"

#include <cstdio>

#include "app/boxes.h"
#include "app/read_repairs.h"
#include "platform/dbase/leftovers.h"
#include "platform/sys/files.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

RebuildFault g_fault = nullptr;

bool fault(const char* step) {
    return g_fault && g_fault(step);
}

// A rebuilt index takes the table's modification time: the stale-index rule
// compares the two files' times, and an index written alone would otherwise
// look stale at every later open. One that could not be rebuilt keeps its
// own time and its bytes (false).
bool reindex_in_step(dbase::Table* table, const std::string& dbf, const std::string& mdx) {
    if (dbase::failed(table->reindex())) return false;
    table->flush();
    if (auto t = sys::file_mtime(dbf)) sys::set_file_mtime(mdx, *t);
    return true;
}

std::string format_folder(const char* text, const std::string& folder) {
    std::string out(text);
    auto p = out.find("%s");
    if (p != std::string::npos) out.replace(p, 2, folder);
    return out;
}

// Keeps a copy of a file, written whole beside its name before it takes it:
// a stop leaves the copy that was there or the new one.
bool copy_file(const std::string& from, const std::string& to) {
    const std::optional<std::string> bytes = sys::read_all(from);
    return bytes &&
           sys::replace_whole(to, dbase::work_file_of(to), *bytes, "wb") == sys::WholeWrite::done;
}

// The index was built on the work table and names it in its header; built
// again on the table in its place, it names its own table.
void rename_index(const std::string& base) {
    dbase::Context context;
    start_prepare_context(context);
    if (dbase::Table* table = context.open(base)) {
        if (table->open_index(base)) reindex_in_step(table, base + ".DBF", base + ".MDX");
    }
    close_context(context);
}

// V7SETUP beside a table being rebuilt, read only, to find each record's
// type in; nothing when it does not open.
class TypeSetups {
  public:
    explicit TypeSetups(const std::string& folder) {
        start_prepare_context(context_);
        context_.settings.report_field_name = false;
        const std::string base = folder + "V7SETUP";
        table_ = context_.open(base);
        if (table_ && !table_->open_index(base)) table_ = nullptr;
    }
    ~TypeSetups() { close_context(context_); }
    TypeSetups(const TypeSetups&) = delete;
    TypeSetups& operator=(const TypeSetups&) = delete;

    // The type's record, or null.
    const RecordIn* of(const RecordIn& record) {
        const std::optional<std::string> key = record.text("TYPE", false);
        if (!key || !seek_type(table_, *key)) return nullptr;
        record_.emplace(table_);
        return &*record_;
    }

  private:
    dbase::Context context_;
    dbase::Table* table_ = nullptr;
    std::optional<TableRecord> record_;
};

// A file that is there but that the system will not open for writing.
bool refused_by_system(dbase::Code c) {
    return c == dbase::Code::locked || c == dbase::Code::open_failed;
}

// A table or index the mode cannot use now, though nothing is wrong with
// it: the mode's entry says it in one box, with what the mode is; the first
// file refused is the one named.
void refuse_mode(const std::string& why) {
    if (!g_typedb.table_refused) g_typedb.table_refusal = why;
    g_typedb.table_refused = true;
}

void refuse_table(const std::string& file, const std::string& reason) {
    refuse_mode(file + " exists but can not be opened:\n" + reason + "\nIt is left as it is.");
}

// An index that was to be built anew at the open and could not be (a disk
// without room for it, most likely): the mode does not work with it.
void refuse_index(const std::string& mdx, const dbase::Context& context, const char* why) {
    refuse_mode(mdx + " could not be built anew" + why + ":\n" + dbase::failure_reason(context) +
                "\nThe table and its index are left as they are.");
}

void report_rebuild_failure(const std::string& table) {
    show_error("The layout upgrade of " + table +
               " did not complete.\nThe table is left as it was.");
}

}  // namespace

RebuildFault set_rebuild_fault(RebuildFault f) {
    RebuildFault previous = g_fault;
    g_fault = f;
    return previous;
}

void rebuild_table(const RefTableInfo& info, TableSlot& slot, const std::string& folder) {
    const std::string base = folder + info.name;
    const std::string work = folder + info.stem + "_NEW";
    const std::string old = folder + info.stem + "_OLD";
    dbase::Table* source = *slot.table;

    // A work table left by an interrupted upgrade is replaced.
    sys::remove_file(work + ".DBF");
    sys::remove_file(work + ".MDX");

    dbase::Context work_context;
    start_prepare_context(work_context);
    bool ok = false;
    if (dbase::Table* target =
            work_context.create(work, field_infos(info.fields), type_tag_list())) {
        ok = true;
        dbase::Context& sc = source->context();
        const bool report_field = sc.settings.report_field_name;
        const bool report_go = sc.settings.report_go;
        sc.settings.report_field_name = false;
        sc.settings.report_go = false;
        long copied = 0;
        long n = 1;
        dbase::Code moved = dbase::Code::ok;
        std::optional<TypeSetups> setups;
        if (info.copy_reads_type_setup) setups.emplace(folder);
        for (; ok && (moved = source->go(n)) == dbase::Code::ok; ++n) {
            // A record marked deleted stays deleted.
            if (source->deleted()) continue;
            if (fault("copy") || dbase::failed(target->append_start())) {
                ok = false;
                break;
            }
            target->blank();
            TableRecord from(source);
            TableRecord to(target);
            copy_record(from, to, info.fields, info.copy_fallback,
                        setups ? setups->of(from) : nullptr);
            ok = !dbase::failed(target->append());
            ++copied;
        }
        sc.settings.report_field_name = report_field;
        sc.settings.report_go = report_go;
        // Only the end of the table ends the copy; a record that cannot be
        // read must not pass for it.
        ok = ok && moved == dbase::Code::no_record && n - 1 == source->record_count();
        ok = ok && !dbase::failed(target->flush()) && target->record_count() == copied;
    }
    ok = close_context(work_context) == 0 && ok;
    close_context(*slot.context);
    *slot.table = nullptr;
    *slot.index = nullptr;

    // The new table is complete and on disk; keep the old files, then put the
    // new ones in place. The old index goes first so that a table never
    // stands beside an index of another table.
    if (ok) {
        // An old table never stands beside the index of an older one.
        sys::remove_file(old + ".MDX");
        ok = copy_file(base + ".DBF", old + ".DBF");
        if (ok && sys::file_exists(base + ".MDX")) ok = copy_file(base + ".MDX", old + ".MDX");
        ok = ok && !fault("replace");
    }
    if (ok) {
        sys::remove_file(base + ".MDX");
        ok = sys::replace_file(work + ".DBF", base + ".DBF", sys::KeptMode::writable) == 0;
        // A missing index is built anew by the next open-or-create step.
        if (ok && sys::replace_file(work + ".MDX", base + ".MDX", sys::KeptMode::writable) == 0)
            rename_index(base);
    }
    if (!ok) {
        sys::remove_file(work + ".DBF");
        sys::remove_file(work + ".MDX");
        report_rebuild_failure(base + ".DBF");
    }
}

bool upgrade_table(const RefTableInfo& info, TableSlot& slot, const std::string& folder) {
    if (!*slot.table || info.layout_current(*slot.table)) return false;
    rebuild_table(info, slot, folder);
    return true;
}

std::int16_t prepare_table(const PrepareRules& rules) {
    TableSlot slot = rules.log ? rules.table.log : rules.table.main;
    const std::string folder = rules.log ? log_folder() : ref_folder();
    dbase::Context& context = *slot.context;
    start_prepare_context(context);
    context.settings.report_field_name = false;
    const std::string base = folder + rules.table.name;
    const std::string dbf = base + ".DBF";
    const std::string mdx = base + ".MDX";

    dbase::Table* table = context.open(base);
    dbase::Index* index = nullptr;
    bool upgraded = false;
    *slot.table = table;
    if (table) {
        index = table->open_index(base);
        // Only a missing or damaged index is made anew: one the system will
        // not open (read-only, held by another program) stays as it is, and
        // the mode that needs it is not entered.
        if (!index && refused_by_system(context.error_code())) {
            refuse_table(mdx, dbase::failure_reason(context));
            *slot.table = nullptr;
            return close_context(context);
        }
        if (!index) index = table->create_index(base, type_tag_list());
        *slot.index = index;
        constexpr const char* kAsked = ", as the Database Manager asks at every start";
        if (!rules.reindex_after_test) {
            if (g_typedb.manager.reindex_at_startup == 1 && !reindex_in_step(table, dbf, mdx))
                refuse_index(mdx, context, kAsked);
            else if (rules.stale_rule && index_is_stale(dbf, mdx) &&
                     !reindex_in_step(table, dbf, mdx))
                refuse_index(mdx, context, " (it is older than its table)");
        }
        upgraded = upgrade_table(rules.table, slot, folder);
        if (!upgraded && rules.reindex_after_test && g_typedb.manager.reindex_at_startup == 1 &&
            !reindex_in_step(table, dbf, mdx))
            refuse_index(mdx, context, kAsked);
    }
    if (!upgraded) context.settings.report_field_name = true;

    if (!table) {
        const std::string reason = dbase::failure_reason(context);
        // What an interrupted create left holds no record: made as a missing one.
        const bool leftover = dbase::left_by_interrupted_create(dbf);
        if (sys::file_exists(dbf) && !leftover) {
            // Never created anew over a table that exists. Not the file's
            // fault when the system refuses it: the station waits for it,
            // and stays up.
            if (refused_by_system(context.error_code()))
                refuse_table(dbf, reason);
            else
                show_error("The table " + dbf + " exists but can not be opened.\n" + reason +
                           "\nIt is left as it is.");
        } else {
            bool create = true;
            if (rules.question) {
                std::int16_t a = static_cast<std::int16_t>(ask_yes_no(
                    "\n\n" + format_folder(rules.question, folder), "CREATE DATABASE FILE"));
                if (rules.answer) *rules.answer = a;
                create = a == 0;
            }
            if (create && (!leftover || dbase::remove_interrupted_create(dbf)))
                context.create(base, field_infos(rules.table.fields), type_tag_list());
        }
    } else if (!index && !upgraded) {
        // A disk without room for it, most likely: the table waits for it.
        refuse_mode(mdx + " can not be built:\n" + dbase::failure_reason(context) +
                    "\nThe table is left as it is.");
    }

    if (upgraded) return 0;
    *slot.table = nullptr;
    *slot.index = nullptr;
    return close_context(context);
}

std::int16_t open_table_for_use(const RefTableInfo& info, bool log) {
    const TableSlot& slot = log ? info.log : info.main;
    *slot.table = nullptr;
    *slot.index = nullptr;
    start_use_context(*slot.context);
    const std::string base = (log ? log_folder() : ref_folder()) + info.name;
    dbase::Table* table = slot.context->open(base);
    if (!table) return 1;
    *slot.table = table;
    *slot.index = table->open_index(base + ".MDX");
    return *slot.index ? 0 : 1;
}

std::int16_t close_table_slot(const TableSlot& slot) {
    // The tables are gone even when their last flush failed.
    const bool closed = !dbase::failed(slot.context->close_all());
    *slot.table = nullptr;
    *slot.index = nullptr;
    if (!closed) return 1;
    return dbase::failed(slot.context->release()) ? 1 : 0;
}

std::int16_t delete_type_record(dbase::Table* table, const char* type_name) {
    return delete_keyed_record(table, padded_type_name(type_name));
}

std::int16_t delete_keyed_record(dbase::Table* table, const std::string& key) {
    if (!table) return static_cast<std::int16_t>(dbase::Code::eof);
    dbase::Code c = table->seek(key);
    if (c != dbase::Code::found) return static_cast<std::int16_t>(c);
    table->delete_record();
    table->pack();
    return static_cast<std::int16_t>(table->reindex());
}

std::int16_t delete_keyed_records(dbase::Table* table, const std::vector<std::string>& keys) {
    if (!table) return 0;  // a table that is not open holds nothing to delete
    bool ok = true, any = false;
    for (const std::string& key : keys) {
        for (dbase::Code c = table->seek(key); c == dbase::Code::found; c = table->seek_next(key)) {
            if (table->deleted()) continue;
            ok = !dbase::failed(table->delete_record()) && ok;
            any = true;
        }
    }
    if (any && dbase::failed(table->pack())) ok = false;
    return ok ? 0 : 1;
}

bool write_keyed_record(dbase::Table* table, const std::string& key,
                        const std::function<void(RecordOut&)>& fill, TypeAsRead* kept) {
    if (!table) return false;
    // A seek that failed (a change before it could not be written) is no
    // missing record: nothing more goes into the record buffer.
    const dbase::Code at = table->seek(key);
    if (dbase::failed(at)) return false;
    const bool found = at == dbase::Code::found;
    if (bool written = false; write_as_read(kept, table, key, found, fill, written)) return written;
    if (!found) {
        table->append_start();
        table->blank();
    }
    TableRecord record(table);
    fill(record);
    return found || !dbase::failed(table->append());
}

std::int16_t write_type_record(dbase::Table* table, const char* type_name,
                               const std::function<void(RecordOut&)>& fill, TypeAsRead* kept) {
    if (!write_keyed_record(table, padded_type_name(type_name), fill, kept)) return 1;
    if (kept && kept->taking) return 0;
    return dbase::failed(table->flush()) ? 1 : 0;
}

bool seek_type_for(dbase::Table* table, const char* type_name, int s, int k) {
    if (s < 0 || s >= SYSTEM_COUNT || k < 0 || k >= CHAIN_STEPS) return false;
    return seek_type(table, type_name);
}

std::int16_t read_type_record(dbase::Table* table, const char* type_name, int s, int k,
                              std::optional<FieldValue> (*decode)(const RecordIn& record, int s,
                                                                  int k),
                              std::span<const FieldDef> absent) {
    if (s < 0 || s >= SYSTEM_COUNT || k < 0 || k >= CHAIN_STEPS) return 7;
    if (!seek_type(table, type_name)) {
        if (table) read_absent_record(absent, {&g_typedb.loaded, s, k});
        return 7;
    }
    if (auto refused = decode(TableRecord(table), s, k)) {
        report_refused_record(table, type_name, *refused);
        return 1;
    }
    return 0;
}

std::string repair_line(const dbase::Table* table, std::string_view type_name,
                        const std::string& what) {
    return "Type " + shown_type_name(type_name) + " in " + (table ? table->name() : std::string()) +
           ": " + what;
}

void log_record_repairs(const std::vector<std::string>& lines) {
    changelog::note_repairs(home_folder(), lines);
}

void report_refused_record(const dbase::Table* table, std::string_view type_name,
                           const FieldValue& value) {
    report_refused_record(table, type_name, describe(value));
}

void report_refused_record(const dbase::Table* table, std::string_view type_name,
                           const std::string& what) {
    show_error("The type " + shown_type_name(type_name) + " in " +
               (table ? table->name() : std::string()) + " cannot be read:\n" + what + ".");
}
