/*
 * Reads and writes the fields of a table's current record by name, and holds the context, layout,
 * seek and index-age helpers that the table steps share. Each TableRecord accessor goes through
 * lookup; when that finds no field, a read gives nullopt and a write does nothing. Probes that
 * expect a field may be missing switch off a setting of the shared context for the length of the
 * lookup, through QuietFieldNames.
 */
#include "typedb/tables.h"

#include <cstdio>
#include <cstdlib>

#include "app/boxes.h"
#include "platform/sys/files.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

// Switches the context's report of missing field names off for one lookup.
class QuietFieldNames {
  public:
    // Keeps the earlier value instead of assuming true, so a context whose reports were already
    // off stays that way.
    explicit QuietFieldNames(dbase::Context& c) : c_(c), was_(c.settings.report_field_name) {
        c_.settings.report_field_name = false;
    }
    ~QuietFieldNames() { c_.settings.report_field_name = was_; }

  private:
    dbase::Context& c_;
    bool was_;
};

}  // namespace

dbase::Field* TableRecord::lookup(std::string_view name, bool report) const {
    if (!table_) return nullptr;
    if (report) return table_->field(name);
    // Must be a named local: an unnamed temporary would end at its semicolon and turn the reports
    // on again before the lookup below.
    QuietFieldNames quiet(table_->context());
    return table_->field(name);
}

std::optional<long> TableRecord::number(std::string_view name, bool report_missing) const {
    dbase::Field* f = lookup(name, report_missing);
    if (!f) return std::nullopt;
    return f->to_long();
}

std::optional<std::string> TableRecord::text(std::string_view name, bool report_missing) const {
    dbase::Field* f = lookup(name, report_missing);
    if (!f) return std::nullopt;
    return f->text();
}

std::string TableRecord::where() const {
    return table_ ? table_->name() + '\n' + std::to_string(table_->record_number()) : std::string();
}

bool TableRecord::has(std::string_view name) const {
    return lookup(name, false) != nullptr;
}

void TableRecord::set_number(std::string_view name, long value) {
    if (dbase::Field* f = lookup(name, true)) f->assign_long(value);
}

void TableRecord::set_text(std::string_view name, std::string_view value) {
    if (dbase::Field* f = lookup(name, true)) f->assign(value);
}

void TableRecord::set_blank(std::string_view name) {
    if (dbase::Field* f = lookup(name, true)) f->assign("");
}

std::vector<dbase::FieldInfo> field_infos(std::span<const FieldDef> fields) {
    std::vector<dbase::FieldInfo> out;
    out.reserve(fields.size());
    for (const FieldDef& f : fields) out.push_back({f.name, f.type, f.length, f.decimals});
    return out;
}

std::vector<dbase::TagInfo> type_tag_list() {
    return {{"TYPE_TAG", "TYPE"}};
}

void start_prepare_context(dbase::Context& context) {
    context.init();
    context.settings.auto_open = false;
    context.settings.report_open = false;
}

void start_use_context(dbase::Context& context) {
    context.init();
    context.settings.auto_open = false;
}

std::int16_t close_context(dbase::Context& context) {
    // A failed close returns here, so release is called only once the close has succeeded.
    if (dbase::failed(context.close_all())) return 1;
    return dbase::failed(context.release()) ? 1 : 0;
}

// The table must not be null, as its context is read at once. An empty list of names gives true.
bool has_fields(dbase::Table* table, std::initializer_list<const char*> names) {
    QuietFieldNames quiet(table->context());
    for (const char* n : names) {
        if (!table->field(n)) return false;
    }
    return true;
}

bool has_ten_data_fields(dbase::Table* table) {
    return has_fields(table, {"DATA6", "DATA7", "DATA8", "DATA9", "DATA10"});
}

int field_width(dbase::Table* table, const char* name) {
    QuietFieldNames quiet(table->context());
    dbase::Field* f = table->field(name);
    return f ? f->width() : 0;
}

bool seek_key(dbase::Table* table, std::string_view key) {
    return table && table->seek(key) == dbase::Code::found;
}

bool seek_type(dbase::Table* table, std::string_view type_name) {
    // An empty table is answered here without a seek.
    if (!table || table->record_count() < 1) return false;
    return seek_key(table, padded_type_name(type_name));
}

bool index_is_stale(const std::string& dbf_path, const std::string& mdx_path) {
    auto dbf = sys::file_mtime(dbf_path);
    auto mdx = sys::file_mtime(mdx_path);
    if (!dbf || !mdx) return true;
    // The difference counts in either direction: times of 100 and 102 are still current, 100 and
    // 103 are stale.
    return std::llabs(*dbf - *mdx) > 2;
}

// The slot points into the RefTable itself, so a handle changed through it changes there too. The
// RefTable must outlive the slot.
TableSlot slot_of(RefTable& table) {
    return {&table.context, &table.table, &table.index};
}
