#pragma once
// A type's records as they were read, so that a save writes back only what
// changed (the setup editor's saves and deletes, the Utility's Save Type).
//
// Reading repairs and converts; writing the held values back would store
// those repairs as edits and add records the type never had. So, once the
// type is read, its writers run once without writing (take_as_read): each
// record they would write is kept as they would store it then, with the
// bytes of its fields as the table held them, or marked as one the table
// did not hold. While that is kept, every write of such a record
// (write_keyed_record) assigns only the fields whose value to store differs
// from the kept one: a field nobody changed keeps the bytes it was read
// from, and a record the table did not hold is not added unless a field of
// it changed. A field that already holds the value to store is not assigned
// either, so that a record nobody changed is not written at all. A number
// the read moved to open a type Run refuses (g_typedb.mended) is not kept:
// the save writes the value the editor shows, and the change log names it.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "typedb/record.h"

namespace dbase {
class Table;
}

// A record as a writer would store it: the fields it assigns, in order,
// each with the value it gives (a number, a text or blanks).
class RecordImage : public RecordOut {
  public:
    // `table`, when given, answers has(): the writer skips a field the table
    // lacks, as it does when it writes.
    explicit RecordImage(dbase::Table* table = nullptr) : table_(table) {}

    enum class Kind { number, text, blank };
    struct Value {
        Kind kind = Kind::blank;
        long number = 0;
        std::string text;
        bool operator==(const Value&) const = default;
    };
    using Fields = std::vector<std::pair<std::string, Value>>;

    bool has(std::string_view name) const override;
    void set_number(std::string_view name, long value) override;
    void set_text(std::string_view name, std::string_view value) override;
    void set_blank(std::string_view name) override;

    const Fields& fields() const { return fields_; }
    // Assigns the fields to `out`, those that `skip` names left out.
    void replay(RecordOut& out,
                const std::function<bool(const std::string&, const Value&)>& skip = nullptr) const;

  private:
    dbase::Table* table_;
    Fields fields_;
};

// What was read of one record.
struct RecordAsRead {
    // False: the table held no such record; the fields are what the read
    // left in its place.
    bool stored = false;
    // Added since, by a write: every writer's fields go in whole.
    bool added = false;
    // As the writers would have stored them once the type was read.
    std::map<std::string, RecordImage::Value, std::less<>> fields;
    // The fields' bytes as the table held them then.
    std::map<std::string, std::string, std::less<>> stored_text;
};

// Runs `writes` with every record write kept instead of done (nothing
// reaches a table), replacing what was kept before.
void take_as_read(const std::function<void()>& writes);
// Keeps nothing any more: every write assigns every field again.
void forget_as_read();

// The records `writes` writes, kept for as long as this lives, taken from
// the loaded type as it stands; the setup the writers tidy as they write is
// put back. Nothing is kept of a type the setup table does not hold: its
// first save writes it whole.
class KeptAsRead {
  public:
    KeptAsRead(const char* type_name, const std::function<void()>& writes);
    ~KeptAsRead() { forget_as_read(); }
    KeptAsRead(const KeptAsRead&) = delete;
    KeptAsRead& operator=(const KeptAsRead&) = delete;
};

// What write_keyed_record does with a record while its read is kept: true
// when it took care of the write (`written` then says whether the record
// reached the table); false when nothing of the record is kept and it is
// written whole as ever. The table is positioned on the record when `found`.
bool write_as_read(dbase::Table* table, const std::string& key, bool found,
                   const std::function<void(RecordOut&)>& fill, bool& written);

// The fields a save of the record would leave as the table holds them,
// where `held` is the record as its writer stores it now: those whose value
// is the one kept when the type was read and whose bytes the table still
// holds. None when nothing of the record is kept. Positions the table on
// the record.
std::vector<std::string> fields_kept_as_stored(dbase::Table* table, std::string_view key,
                                               const RecordIn& held);
// The same for one number field written as `value`.
bool number_kept_as_stored(dbase::Table* table, std::string_view key, std::string_view field,
                           long value);
