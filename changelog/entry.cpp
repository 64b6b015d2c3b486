/*
 * Builds the two sides of a field-by-field comparison between a type in memory and its stored
 * record. encode_in_memory has a table's writer fill a MemoryRecord from the loaded type,
 * stored_as_read brings the stored record into the same form, and keep_stored_fields then levels
 * the fields a save leaves alone. A MemoryRecord holds a field as a number or as a text, not both,
 * and converts when the other kind is asked for. The printf helpers make the lines of the entry.
 */
#include "changelog/entry.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

#include "typedb/as_read.h"
#include "typedb/field_words.h"
#include "typedb/typedb_state.h"

namespace changelog {

namespace {

std::string vformat(const char* fmt, std::va_list args) {
    std::va_list copy;
    // Measuring the length uses up a va_list, so that pass runs on a copy and args is still unread
    // for the second one.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return {};
    // vsnprintf also writes a closing zero: "%02d" with 5 gives n = 2, a buffer of 3, and the
    // resize drops the zero again.
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(s.data(), s.size(), fmt, args);
    s.resize(static_cast<std::size_t>(n));
    return s;
}

}  // namespace

std::string format(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::string s = vformat(fmt, args);
    va_end(args);
    return s;
}

std::string smoothing_text(long v) {
    return format("%s %s", at_or(field_words::kSmoothingFractions, v, ""),
                  field_words::smoothing_word(v));
}

void Entry::print(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    out.write(vformat(fmt, args));
    va_end(args);
}

std::optional<long> MemoryRecord::number(std::string_view name, bool) const {
    if (auto it = numbers_.find(name); it != numbers_.end()) return it->second;
    // A text without leading digits, a blank one included, reads as 0 and not as nullopt.
    if (auto it = texts_.find(name); it != texts_.end()) return std::atol(it->second.c_str());
    return std::nullopt;
}

std::optional<std::string> MemoryRecord::text(std::string_view name, bool) const {
    if (auto it = texts_.find(name); it != texts_.end()) return it->second;
    if (auto it = numbers_.find(name); it != numbers_.end()) return std::to_string(it->second);
    return std::nullopt;
}

void MemoryRecord::set_number(std::string_view name, long value) {
    // number() looks in numbers_ first and text() in texts_, so an entry left in the other map
    // would answer with a stale value.
    texts_.erase(std::string(name));
    numbers_[std::string(name)] = value;
}

void MemoryRecord::set_text(std::string_view name, std::string_view value) {
    numbers_.erase(std::string(name));
    texts_[std::string(name)] = std::string(value);
}

void MemoryRecord::set_blank(std::string_view name) {
    set_text(name, "");
}

void MemoryRecord::take(std::string_view name, const MemoryRecord& from) {
    if (auto it = from.numbers_.find(name); it != from.numbers_.end())
        set_number(name, it->second);
    else if (auto t = from.texts_.find(name); t != from.texts_.end())
        set_text(name, t->second);
}

void keep_stored_fields(const TypeAsRead* kept, MemoryRecord& new_side,
                        const MemoryRecord& old_side, dbase::Table* table, std::string_view key,
                        const RecordIn& held) {
    for (const std::string& name : fields_kept_as_stored(kept, table, key, held))
        new_side.take(name, old_side);
}

MemoryRecord stored_in_memory(const RecordIn& record, std::span<const FieldDef> fields) {
    MemoryRecord out;
    for (const FieldDef& f : fields) {
        if (f.type == 'C') {
            if (auto v = record.text(f.name, false)) out.set_text(f.name, *v);
        } else if (auto v = record.number(f.name, false)) {
            out.set_number(f.name, *v);
        }
    }
    return out;
}

MemoryRecord stored_as_read(const RecordIn& stored, std::span<const FieldDef> fields,
                            const RecordPlace& place, const MemoryRecord& held,
                            const ReadBack& read_back) {
    if (std::optional<MemoryRecord> out = read_back(stored)) return *out;
    MemoryRecord readable = stored_in_memory(stored, fields);
    std::vector<FieldValue> refused;
    for (const FieldValue& v : check_record(stored, fields, place)) {
        if (!v.refused()) continue;
        refused.push_back(v);
        // The held number replaces the refused one for the second reading only, so that the other
        // fields still pass through the reader.
        readable.set_number(v.field, held.number(v.field).value_or(0));
    }
    MemoryRecord out = read_back(readable).value_or(readable);
    // Comes after the writing back, which would otherwise leave the held number on the old side
    // and hide the difference.
    for (const FieldValue& v : refused) out.set_number(v.field, v.value);
    return out;
}

MemoryRecord encode_in_memory(LoadedType& loaded,
                              const std::function<void(LoadedType&, RecordOut&)>& encode) {
    // Only the setup is saved and put back, so encode must not change other parts of the type.
    auto kept = std::make_unique<TypeSetup>(loaded.setup);
    MemoryRecord record;
    encode(loaded, record);
    loaded.setup = *kept;
    return record;
}

}  // namespace changelog
