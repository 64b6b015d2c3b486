#include "changelog/backup.h"

#include <string>

#include "changelog/change_log.h"
#include "changelog/links.h"
#include "changelog/stamp.h"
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

namespace changelog {

namespace {

// One table of a type: its layout, the reference table and its LOG copy,
// and for the curve tables the tags of its records.
struct TypeTable {
    const RefTableInfo& (*info)();
    std::span<const char* const> tags;  // empty: one record keyed by the name
};

const TypeTable kTables[] = {
    {setup_table_info, {}},    {curve_table_info, type_curve_tags()},
    {fave_table_info, {}},     {s_ave_table_info, {}},
    {ph_setup_table_info, {}}, {ph_curve_table_info, ph_curve_tags()},
};

std::string key_of(const char* tag, const char* name) {
    return tag ? curve_key(tag, name) : padded_type_name(name);
}

// Copies the record `from` stands on into `to` under `key`, every field's
// stored characters by name (a LOG copy has its table's layout), so that a
// restored record is the backed-up one byte for byte: appended, or over the
// record of that key with `replace`.
bool copy_record_as(dbase::Table* from, dbase::Table* to, const std::string& key, bool replace) {
    auto fill = [&](RecordOut&) {
        for (int i = 1; i <= from->field_count(); ++i) {
            const dbase::Field* source = from->field(i);
            if (dbase::Field* target = to->field(source->name())) target->assign(source->text());
        }
        if (dbase::Field* type = to->field("TYPE")) type->assign(key);
    };
    if (replace) {
        if (!write_keyed_record(to, key, fill, nullptr)) return false;
    } else {
        if (dbase::failed(to->append_start())) return false;
        to->blank();
        TableRecord target(to);
        fill(target);
        if (dbase::failed(to->append())) return false;
    }
    return true;
}

// The open and close of each table's LOG copy; V7F_AVE's and V7S_AVE's are
// opened together before the first and closed together after the second.
struct LogOpen {
    std::int16_t (*open)();
    std::int16_t (*close)();
};
const LogOpen kLogOpen[] = {
    {open_log_setup_table, close_log_setup_table},
    {open_log_curve_table, close_log_curve_table},
    {open_log_ave_tables, nullptr},
    {nullptr, close_log_ave_tables},
    {open_log_ph_setup_table, close_log_ph_setup_table},
    {open_log_ph_curve_table, close_log_ph_curve_table},
};

}  // namespace

bool copy_type_records(dbase::Table* from, dbase::Table* to, std::span<const char* const> tags,
                       const char* from_name, const char* to_name, bool replace) {
    if (!from) return true;  // nothing stored there
    bool ok = true;
    bool copied = false;
    auto one = [&](const char* tag) {
        if (!seek_key(from, key_of(tag, from_name))) return;
        copied = copied || to;
        ok = to && copy_record_as(from, to, key_of(tag, to_name), replace) && ok;
    };
    if (tags.empty()) one(nullptr);
    for (const char* tag : tags) one(tag);
    // One flush for the type's records, not one each: nothing is taken as
    // copied before it returns.
    if (copied && dbase::failed(to->flush())) ok = false;
    return ok;
}

bool delete_backups_in(dbase::Table* t, bool curve_keys, long day) {
    if (!t) return false;
    bool ok = true;
    const std::size_t skip = curve_keys ? 2 : 0;
    t->select_tag(nullptr);
    for (dbase::Code c = t->top(); c == dbase::Code::ok && !t->eof(); c = t->skip(1)) {
        const std::string key = TableRecord(t).text("TYPE", false).value_or("");
        const long stamp = key.size() > skip ? stamp_day(std::string_view(key).substr(skip)) : -1;
        if (stamp >= 0 && stamp <= day && dbase::failed(t->delete_record())) ok = false;
    }
    return !dbase::failed(t->pack()) && !dbase::failed(t->flush()) && ok;
}

bool make_type_backup(const char* type_name, const char* backup_name, int tables_open) {
    bool ok = true;
    for (std::size_t i = 0; i < std::size(kTables); ++i) {
        const TypeTable& table = kTables[i];
        const bool own = tables_open == 0;
        if (own && kLogOpen[i].open && kLogOpen[i].open() != 0) ok = false;
        const TableSlot& main = table.info().main;
        const TableSlot& log = table.info().log;
        ok =
            copy_type_records(*main.table, *log.table, table.tags, type_name, backup_name, false) &&
            ok;
        if (own && kLogOpen[i].close) kLogOpen[i].close();
    }
    const bool own = tables_open == 0;
    if (own && (g_typedb_links.open_existing_log_ai_setup_table() != 0 ||
                g_typedb_links.open_existing_log_ai_curve_table() != 0))
        ok = false;
    ok = g_change_log_links.backup_ai_records(type_name, backup_name) && ok;
    if (own) {
        g_typedb_links.close_log_ai_setup_table();
        g_typedb_links.close_log_ai_curve_table();
    }
    return ok;
}

bool open_log_copies() {
    bool ok = true;
    for (const LogOpen& l : kLogOpen) {
        if (l.open && l.open() != 0) ok = false;
    }
    if (g_typedb_links.open_existing_log_ai_setup_table() != 0) ok = false;
    if (g_typedb_links.open_existing_log_ai_curve_table() != 0) ok = false;
    return ok;
}

void close_log_copies() {
    for (const LogOpen& l : kLogOpen) {
        if (l.close) l.close();
    }
    g_typedb_links.close_log_ai_setup_table();
    g_typedb_links.close_log_ai_curve_table();
}

bool has_backup(const char* backup_name) {
    return seek_type(g_typedb.tables.log_setup.table, backup_name);
}

bool restore_type_records(const char* backup_name, const char* type_name) {
    bool ok = true;
    for (const TypeTable& table : kTables) {
        const TableSlot& main = table.info().main;
        const TableSlot& log = table.info().log;
        ok = copy_type_records(*log.table, *main.table, table.tags, backup_name, type_name, true) &&
             ok;
    }
    return g_change_log_links.restore_ai_records(backup_name, type_name) && ok;
}

bool delete_backups_up_to(long day) {
    bool ok = true;
    for (const TypeTable& table : kTables)
        ok = delete_backups_in(*table.info().log.table, !table.tags.empty(), day) && ok;
    return g_change_log_links.delete_ai_backups_up_to(day) && ok;
}

}  // namespace changelog
