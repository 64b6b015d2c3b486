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
// either, so that a record nobody changed is not written at all.
//
// What a save may write is one object, TypeAsRead, which the loaded type
// carries to its readers and writers while someone keeps it (LoadedType::
// as_read): Setup's load mends in it, the editor and the Utility's jobs keep
// the records in it. A number Setup's load read as its design reads it to
// open a type Run refuses is not kept: the save writes the value the editor
// shows, and names it in the change log. A number no design reads is kept
// as stored, and the save waits for the user to choose its value.

#include <functional>
#include <map>
#include <optional>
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

struct LoadedType;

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
    // Where the table held it (RecordIn::where); empty when it held none.
    std::string where;
};

// A value that Setup's mending load met where Run refuses the type.
struct MendedValue {
    // The record (RecordIn::where: its file, a line end, its number) and the
    // field; a curve point's is its DATA field.
    std::string where;
    std::string field;
    // What the file holds, as the box names it ("A_MUX holds -1, below 0").
    std::string what;
    // What its design reads it as, which Setup shows and a save writes
    // (named in the change log); none where no design reads it: the editor
    // shows what its member can hold, and the save keeps the stored value
    // until the user chooses another.
    std::optional<long> read;
};

// What a save of the loaded type may write, and how its load took it.
struct TypeAsRead {
    // The records as the writers would store them once the type was read,
    // by table file and key.
    std::map<std::string, RecordAsRead, std::less<>> records;
    // While the writers run to keep them: nothing reaches a table.
    bool taking = false;
    // Setup's load of a type Run refuses: its readers mend a value their
    // fields refuse (into `mends`) instead of refusing the type.
    bool mending = false;
    std::vector<MendedValue> mends;

    // The mend read the value at the record's field as its design reads it.
    bool mended(std::string_view where, std::string_view field) const;
};

// The values a mending load met, or none outside one: readers note them here.
TypeAsRead* mending_load(const LoadedType* loaded);

// Runs `writes` with every record write kept in `kept` instead of done
// (nothing reaches a table), replacing what was kept before.
void take_as_read(TypeAsRead& kept, const std::function<void()>& writes);

// The records `writes` writes, kept for as long as this lives, taken from
// the loaded type as it stands and carried by it; the setup the writers tidy
// as they write is put back. Nothing is kept of a type the setup table does
// not hold: its first save writes it whole. A mend the type carries from its
// load is kept with them.
class KeptAsRead {
  public:
    KeptAsRead(LoadedType& loaded, const std::function<void()>& writes);
    ~KeptAsRead();
    KeptAsRead(const KeptAsRead&) = delete;
    KeptAsRead& operator=(const KeptAsRead&) = delete;

  private:
    LoadedType& loaded_;
    TypeAsRead* before_;
    TypeAsRead kept_;
};

// Setup's load of a type: for as long as this lives, the loaded type's
// readers mend a value Run refuses instead of refusing the type, and what
// they met stays with the type for its save.
class MendingLoad {
  public:
    explicit MendingLoad(LoadedType& loaded);
    ~MendingLoad();
    MendingLoad(const MendingLoad&) = delete;
    MendingLoad& operator=(const MendingLoad&) = delete;
    // The reads are done: the type is no longer mended, what they met stays.
    void done() { mend_.mending = false; }
    const TypeAsRead& mend() const { return mend_; }

  private:
    LoadedType& loaded_;
    TypeAsRead mend_;
};

// What write_keyed_record does with a record while its read is kept: true
// when it took care of the write (`written` then says whether the record
// reached the table); false when nothing of the record is kept and it is
// written whole as ever. The table is positioned on the record when `found`.
bool write_as_read(TypeAsRead* kept, dbase::Table* table, const std::string& key, bool found,
                   const std::function<void(RecordOut&)>& fill, bool& written);

// The fields a save of the record would leave as the table holds them,
// where `held` is the record as its writer stores it now: those whose value
// is the one kept when the type was read and whose bytes the table still
// holds. None when nothing of the record is kept. Positions the table on
// the record.
std::vector<std::string> fields_kept_as_stored(const TypeAsRead* kept, dbase::Table* table,
                                               std::string_view key, const RecordIn& held);
// The same for one number field written as `value`.
bool number_kept_as_stored(const TypeAsRead* kept, dbase::Table* table, std::string_view key,
                           std::string_view field, long value);
