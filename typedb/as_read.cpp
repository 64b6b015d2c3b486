#include "typedb/as_read.h"

#include <algorithm>
#include <memory>

#include "platform/dbase/dbase.h"
#include "typedb/tables.h"
#include "typedb/typedb_state.h"

namespace {

std::string kept_key(const dbase::Table* table, std::string_view key) {
    // The LOG copy of a table has a name of its own: the file's folder is in it.
    return table->name() + '\n' + std::string(key);
}

const RecordAsRead* kept_record(const TypeAsRead* kept, const dbase::Table* table,
                                std::string_view key) {
    if (!kept) return nullptr;
    const auto it = kept->records.find(kept_key(table, key));
    return it == kept->records.end() ? nullptr : &it->second;
}
RecordAsRead* kept_record(TypeAsRead* kept, const dbase::Table* table, std::string_view key) {
    return const_cast<RecordAsRead*>(kept_record(static_cast<const TypeAsRead*>(kept), table, key));
}

bool same_as_kept(const RecordAsRead& record, const std::string& name,
                  const RecordImage::Value& value) {
    const auto it = record.fields.find(name);
    return it != record.fields.end() && it->second == value;
}

std::string without_end_blanks(std::string_view text) {
    const auto end = text.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view()
                                                     : text.substr(0, end + 1));
}

// The field holds the value already: assigning it would store the bytes it
// has (a text is padded with blanks, a number stands as written), so the
// record is not written for it.
bool holds(const TableRecord& record, const std::string& name, const RecordImage::Value& value) {
    const std::optional<std::string> stored = record.text(name, false);
    if (!stored) return false;
    switch (value.kind) {
        case RecordImage::Kind::text:
            return without_end_blanks(*stored) ==
                   without_end_blanks(std::string_view(value.text).substr(0, stored->size()));
        case RecordImage::Kind::number: {
            const std::string digits = without_end_blanks(*stored);
            return digits.substr(std::min(digits.find_first_not_of(' '), digits.size())) ==
                   std::to_string(value.number);
        }
        case RecordImage::Kind::blank:
            return without_end_blanks(*stored).empty();
    }
    return false;
}

}  // namespace

bool RecordImage::has(std::string_view name) const {
    return !table_ || TableRecord(table_).has(name);
}

void RecordImage::set_number(std::string_view name, long value) {
    fields_.push_back({std::string(name), {Kind::number, value, {}}});
}

void RecordImage::set_text(std::string_view name, std::string_view value) {
    fields_.push_back({std::string(name), {Kind::text, 0, std::string(value)}});
}

void RecordImage::set_blank(std::string_view name) {
    fields_.push_back({std::string(name), {}});
}

void RecordImage::replay(RecordOut& out,
                         const std::function<bool(const std::string&, const Value&)>& skip) const {
    for (const auto& [name, value] : fields_) {
        if (skip && skip(name, value)) continue;
        switch (value.kind) {
            case Kind::number:
                out.set_number(name, value.number);
                break;
            case Kind::text:
                out.set_text(name, value.text);
                break;
            case Kind::blank:
                out.set_blank(name);
                break;
        }
    }
}

bool TypeAsRead::mended(std::string_view where, std::string_view field) const {
    return std::any_of(mends.begin(), mends.end(), [&](const MendedValue& m) {
        return m.read && m.where == where && m.field == field;
    });
}

TypeAsRead* mending_load(const LoadedType* loaded) {
    return loaded && loaded->as_read && loaded->as_read->mending ? loaded->as_read : nullptr;
}

void take_as_read(TypeAsRead& kept, const std::function<void()>& writes) {
    kept.records.clear();
    kept.taking = true;
    writes();
    kept.taking = false;
}

KeptAsRead::KeptAsRead(LoadedType& loaded, const std::function<void()>& writes)
    : loaded_(loaded), before_(loaded.as_read) {
    // What the load met stays for the save: the values it mended are written
    // as shown, those to choose wait for a choice.
    if (before_) kept_.mends = before_->mends;
    loaded.as_read = &kept_;
    if (seek_type(g_typedb.tables.setup.table, loaded.type_name[0])) {
        const auto setup = std::make_unique<TypeSetup>(loaded.setup);
        take_as_read(kept_, writes);
        loaded.setup = *setup;
    }
}

KeptAsRead::~KeptAsRead() {
    loaded_.as_read = before_;
}

MendingLoad::MendingLoad(LoadedType& loaded) : loaded_(loaded) {
    mend_.mending = true;
    loaded.as_read = &mend_;
}

MendingLoad::~MendingLoad() {
    loaded_.as_read = nullptr;
}

bool write_as_read(TypeAsRead* kept, dbase::Table* table, const std::string& key, bool found,
                   const std::function<void(RecordOut&)>& fill, bool& written) {
    if (kept && kept->taking) {
        RecordImage image(table);
        fill(image);
        RecordAsRead& record = kept->records[kept_key(table, key)];
        record.stored = found;
        const TableRecord stored(table);
        record.where = found ? stored.where() : std::string();
        for (const auto& [name, value] : image.fields()) {
            // A number the load read as its design reads it, to open the
            // type to be mended, is not what the table holds: the save
            // writes the value shown.
            if (found && kept->mended(record.where, name)) continue;
            record.fields[name] = value;
            if (!found) continue;
            if (auto text = stored.text(name, false)) record.stored_text[name] = *text;
        }
        written = true;
        return true;
    }
    RecordAsRead* record = kept_record(kept, table, key);
    if (!record) return false;
    RecordImage image(table);
    fill(image);
    bool whole = record->added || !record->stored;
    if (!found) {
        // A record the table did not hold goes in only with a change; one of
        // its writers after that writes its fields whole.
        const bool changed = std::any_of(
            image.fields().begin(), image.fields().end(),
            [&](const auto& field) { return !same_as_kept(*record, field.first, field.second); });
        if (!changed && !record->stored && !record->added) {
            written = true;
            return true;
        }
        table->append_start();
        table->blank();
        whole = true;
    }
    TableRecord out(table);
    image.replay(out, [&](const std::string& name, const RecordImage::Value& value) {
        if (!whole && same_as_kept(*record, name, value)) {
            // Nobody changed it: it holds what it held when it was read,
            // whatever a write since (undone or not) left there.
            const auto read = record->stored_text.find(name);
            if (read != record->stored_text.end() && out.text(name, false) != read->second)
                out.set_text(name, read->second);
            return true;
        }
        return found && holds(out, name, value);
    });
    written = found || !dbase::failed(table->append());
    if (written && !found) record->added = true;
    return true;
}

namespace {

// Nobody changed the field since the read: it is written as the writer gives
// it then, and the table holds the bytes it was read from (a write since,
// undone in memory, is a change back).
bool unchanged_since_read(const RecordAsRead& record, const TableRecord& now,
                          const std::string& name, const RecordImage::Value& value,
                          const std::function<bool(const RecordImage::Value&)>& held_as) {
    if (!held_as(value)) return false;
    const auto read = record.stored_text.find(name);
    return read != record.stored_text.end() && now.text(name, false) == read->second;
}

const RecordAsRead* stored_record(const TypeAsRead* kept, dbase::Table* table,
                                  std::string_view key) {
    const RecordAsRead* record = table ? kept_record(kept, table, key) : nullptr;
    if (!record || !record->stored || record->added || !seek_key(table, key)) return nullptr;
    return record;
}

}  // namespace

bool number_kept_as_stored(const TypeAsRead* kept, dbase::Table* table, std::string_view key,
                           std::string_view field, long value) {
    const RecordAsRead* record = stored_record(kept, table, key);
    if (!record) return false;
    const auto it = record->fields.find(field);
    return it != record->fields.end() &&
           unchanged_since_read(
               *record, TableRecord(table), it->first, it->second,
               [&](const RecordImage::Value& v) {
                   return v == RecordImage::Value{RecordImage::Kind::number, value, {}};
               });
}

std::vector<std::string> fields_kept_as_stored(const TypeAsRead* as_read, dbase::Table* table,
                                               std::string_view key, const RecordIn& held) {
    std::vector<std::string> kept;
    const RecordAsRead* record = stored_record(as_read, table, key);
    if (!record) return kept;
    const TableRecord now(table);
    for (const auto& [name, value] : record->fields) {
        auto held_as = [&held, &name = name](const RecordImage::Value& v) {
            switch (v.kind) {
                case RecordImage::Kind::number:
                    return held.number(name, false) == v.number;
                case RecordImage::Kind::text:
                    return held.text(name, false) == v.text;
                case RecordImage::Kind::blank:
                    return held.text(name, false).value_or("x").find_first_not_of(' ') ==
                           std::string::npos;
            }
            return false;
        };
        if (unchanged_since_read(*record, now, name, value, held_as)) kept.push_back(name);
    }
    return kept;
}
