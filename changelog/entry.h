#pragma once
// One type entry of the change log while its comparisons run: the lines go to
// the entry's work file, the two counts decide whether the entry reaches the
// log and whether the type is backed up first.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/change_log_file.h"
#include "typedb/record.h"

struct LoadedType;
struct TypeAsRead;
namespace dbase {
class Table;
}

namespace changelog {

// The blanks that put a "to" value under its "from" value.
inline constexpr std::string_view kTo = "                                 to: ";

// printf into a string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// An entry of a name or value table, or the fallback outside it.
template <typename T, std::size_t N>
T at_or(const T (&table)[N], long i, T fallback) {
    return i >= 0 && i < static_cast<long>(N) ? table[i] : fallback;
}

// The two texts of a smoothing setting joined by a blank: "OFF    " for 0,
// "1/12 Octave" for 3; a value outside 0..7 has empty texts.
std::string smoothing_text(long v);

struct Entry {
    EntryWriter& out;
    // The type compared with its stored records; sections borrow its values
    // and put them back.
    LoadedType& loaded;
    std::int16_t changed_items = 0;
    std::int16_t changed_curves = 0;

    void write(std::string_view text) { out.write(text); }
    void print(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    void count_item() { ++changed_items; }
    void count_curve() { ++changed_curves; }
};

// A record held in memory: the in-memory setup is written into one by the
// table's own writer, so that it is compared with the stored record in the
// stored form, field by field.
class MemoryRecord : public RecordIn, public RecordOut {
  public:
    std::optional<long> number(std::string_view name, bool report_missing = true) const override;
    std::optional<std::string> text(std::string_view name,
                                    bool report_missing = true) const override;
    bool has(std::string_view) const override { return true; }
    void set_number(std::string_view name, long value) override;
    void set_text(std::string_view name, std::string_view value) override;
    void set_blank(std::string_view name) override;
    // The field as `from` holds it, a number or a text; none when it has none.
    void take(std::string_view name, const MemoryRecord& from);

  private:
    std::map<std::string, long, std::less<>> numbers_;
    std::map<std::string, std::string, std::less<>> texts_;
};

// Every field the record has, as it is stored, none read through its rules.
MemoryRecord stored_in_memory(const RecordIn& record, std::span<const FieldDef> fields);

// Reads a record into the type and writes it back as the save would store
// it; nullopt when its reader refuses the record.
using ReadBack = std::function<std::optional<MemoryRecord>(const RecordIn& record)>;

// The stored record as the save would store it once read, the "old" side of
// a comparison. A number its reader refuses stands as it is stored; the rest
// of the record is read with the held number (`held`, as the save stores it)
// in its place, so that the entry names what the save overwrites.
MemoryRecord stored_as_read(const RecordIn& stored, std::span<const FieldDef> fields,
                            const RecordPlace& place, const MemoryRecord& held,
                            const ReadBack& read_back);

// What a save leaves as the table holds it is no change: the fields of the
// record (its table and key) that the save keeps (`kept`, the type as read:
// typedb/as_read.h), `held` being the record as its writer stores it now,
// take the stored side's value on the new side.
void keep_stored_fields(const TypeAsRead* kept, MemoryRecord& new_side,
                        const MemoryRecord& old_side, dbase::Table* table, std::string_view key,
                        const RecordIn& held);

// Runs `encode` on the type into a memory record and puts the type's setup
// back afterwards: the setup record's writer normalises members of system 0 as
// it writes.
MemoryRecord encode_in_memory(LoadedType& loaded,
                              const std::function<void(LoadedType&, RecordOut&)>& encode);

}  // namespace changelog
