#pragma once
// A change of stored types is whole or absent after a crash at any write.
//
// Before its first write a change leaves a mark in the LOG folder,
// V7_TYPE.JNL, written whole and flushed: what the change is, the names it
// touches with every record of them in the eight tables of a type as they
// stand (the before-image), the length of the change log and the record
// counts of the LOG copies. The mark goes only once every table the change
// wrote is flushed. A mark found at start-up is a change that never
// finished: its types are put back as they were, the LOG records it added
// without a change-log entry naming them are taken out again, and a line in
// the change log says so (changelog/recovery.h). One change at a time.
//
// A kill never damages the mark, storage damage may. So the short part
// (what the change is, its names and a digest of each name's records per
// table) stands first and again at the end, each copy with a checksum, and
// a third time in a file of its own, V7_TYPE.LST, written before the mark
// and removed after it: a mark cut short or with a block zeroed still has
// its names there. The before-image has a checksum of its own: a mark that
// lost its image still names its types, and the digests tell which of them
// changed. When no copy of the names is left, the start-up looks for the
// types that are not whole instead (typedb/whole_types.h).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dbase {
class Table;
class HeldReports;
}  // namespace dbase

// What a change does; the letter is kept in the mark.
enum class ChangeKind : char {
    save = 'S',        // a type saved or one of its curves deleted
    del = 'D',         // types deleted
    rename = 'R',      // a type renamed (the old name, then the new)
    restore = 'T',     // a type restored from a LOG backup
    import = 'I',      // a type imported from the type text format
    media_copy = 'M',  // a type copied from a media set
    clean_up = 'C',    // the log cleaned up to a day (finished at start-up)
    files = 'F',       // files being made beside their names (removed at start-up)
    install = 'P',     // files made whole, to be put in place (finished at start-up)
};

// The eight tables of a type, in the order the mark keeps them and every
// array of one entry per table follows.
enum TypeTable : int {
    TABLE_SETUP,     // V7SETUP
    TABLE_CURVE,     // V7CURVE
    TABLE_F_AVE,     // V7F_AVE
    TABLE_S_AVE,     // V7S_AVE
    TABLE_PH_SETUP,  // PH_SETUP
    TABLE_PH_CURVE,  // PH_CURVE
    TABLE_AI_SETUP,  // AI_SETUP
    TABLE_AI_CURVE,  // AI_CURVE
};
inline constexpr int kTypeTables = TABLE_AI_CURVE + 1;
const char* type_table_name(int table);
// The tables keyed by a curve tag followed by the name.
bool is_curve_table(int table);
// The record keys of a name in one table: the name, or each curve tag the
// program writes followed by the name.
std::vector<std::string> type_keys(int table, const std::string& padded_name);

// What a change of types covers: every record of the names (padded to 12),
// and single keys besides (table, key), such as a curve of a tag that no
// writer of the program uses.
struct TypeScope {
    std::vector<std::string> names;
    std::vector<std::pair<int, std::string>> keys;
};

// The records of a scope in the eight tables, as stored at one moment.
struct TypeImage {
    struct Key {
        std::string key;
        std::vector<std::string> records;  // every record of the key, as record_bytes()
    };
    struct Table {
        bool present = false;  // false: the table was not open; it is left alone
        std::uint32_t record_len = 0;
        std::vector<Key> keys;
    };
    std::array<Table, kTypeTables> tables;
};

// The open tables of the program's groups (an AI table through the type
// database's links); null where a table is not open.
std::array<dbase::Table*, kTypeTables> open_type_tables();
TypeImage take_type_image(const TypeScope& scope,
                          const std::array<dbase::Table*, kTypeTables>& tables);
// Writes the image over the tables: a key's records as they were, extra ones
// deleted (the table packed), missing ones appended; every table flushed.
// False at the first failure (the engine has reported it). `changed` counts
// the records written.
bool put_type_image(const TypeImage& image, const std::array<dbase::Table*, kTypeTables>& tables,
                    int* changed = nullptr);

// A change under way, from its mark to the flush of its last table.
//
// While it is under way the engine's failure reports are held back (the
// first is kept for the box that ends the change) and its change-log
// entries wait: they reach the log once every table is flushed, so the log
// names only what was done. A change undone drops its entries and takes its
// backups out of the LOG copies again.
class TypeChange {
  public:
    // Takes the before-image of the scope in the open tables and writes the
    // mark. When that fails, or a mark of an earlier change is still there,
    // it says so and begun() is false: the caller must not change anything.
    TypeChange(ChangeKind kind, TypeScope scope);
    // A change neither finished nor undone is undone. A failure held and
    // taken by no box is shown then.
    ~TypeChange();
    TypeChange(const TypeChange&) = delete;
    TypeChange& operator=(const TypeChange&) = delete;

    bool begun() const { return begun_; }
    // The last write is made: every table flushed, the entries written to
    // the change log, then the mark removed. When a table cannot be flushed
    // or the entries cannot be written the change is undone; false then.
    bool finish();
    // Puts the records back as they were before the change, checked: false
    // when they are not all back (reported unless the caller tells it; the
    // mark then stays, so the next start puts them back). A line in the
    // change log says what was undone when anything was put back or the
    // change log got an entry meanwhile.
    bool undo();

    // The caller says in its own box what failed and what was not done
    // (not_made); undo() then reports nothing itself.
    void tell_failure_myself() { tell_ = false; }
    // What failed first while the change was under way (the file and the
    // system's reason), taken for a box; empty when nothing failed.
    std::string take_failure();
    // The lines of that box: `not_done` ("Type X was not saved") and where
    // the type stands after undo(), then what failed first.
    std::string not_made(std::string_view not_done);
    // The whole box of a change that was not made, after undo(): those lines,
    // the message the program gives for the write that failed (may be
    // empty), and whether the program goes on. It goes on when the type is
    // back; a `fatal` write's failure ends it only when the type could not
    // be put back, which its next start then does.
    void show_not_made(std::string_view message, std::string_view not_done, bool fatal = false);

  private:
    void stop_holding();

    ChangeKind kind_;
    TypeScope scope_;
    TypeImage before_;
    std::uint64_t log_length_ = 0;
    std::array<std::int64_t, kTypeTables> log_counts_{};
    std::unique_ptr<dbase::HeldReports> held_;
    // What failed first, taken from held_ when the holding ended: for a box,
    // or said when no box takes it.
    std::string failure_;
    bool begun_ = false;
    bool open_ = false;  // begun and neither finished nor undone
    bool tell_ = true;
    bool put_back_ = true;
};

// How much of a mark could be read.
enum class MarkState {
    whole,       // everything: the change can be ended
    types_only,  // the before-image is lost: names and digests only
    unreadable,  // not even what the change is
};

// Per table, a digest of the records a name holds there (its keys' records).
using TypeDigests = std::array<std::uint64_t, kTypeTables>;

// The mark of a change that did not finish, as it was written.
struct UnfinishedChange {
    MarkState state = MarkState::whole;
    ChangeKind kind = ChangeKind::save;
    std::vector<std::string> names;
    std::vector<std::pair<int, std::string>> keys;  // the scope's single keys
    // The clean-up's day (YYYYMMDD); the files of a files or install change,
    // in pairs (made, name), then their work folder.
    std::vector<std::string> args;
    std::uint64_t log_length = 0;                        // of the change log when the change began
    std::array<std::int64_t, kTypeTables> log_counts{};  // -1: no such LOG copy
    // The tables open when the change began, and per name the digests of
    // its records in them then; none in a mark of the earlier form.
    std::array<bool, kTypeTables> seen{};
    std::vector<TypeDigests> digests;
    TypeImage before;  // only when whole
};

// The mark of a change that is not a change of types (a clean-up, files):
// written whole and flushed; false when it could not be, or when the mark of
// another change is there and `replace` is false (reported).
bool write_change_mark(ChangeKind kind, const std::vector<std::string>& args, bool replace = false);
bool change_mark_exists();
bool remove_change_mark();
// The mark found at start-up, with how much of it could be read (its head
// from the list when the mark lost both copies); nullopt when there is none.
// A mark of the earlier form (one checksum over all) is read as well.
std::optional<UnfinishedChange> read_unfinished_change();
// A damaged mark goes aside as LOG\V7_TYPE.BAD; true when it is.
bool put_aside_damaged_mark();
// The files of the mark that the start-up removes once no mark is left to
// end: the mark's and the list's work files, and a list without its mark.
std::vector<std::string> change_mark_work_files();

// Puts the change's types back in the reference tables (opened here) and
// takes out of the LOG copies the records added since the mark whose backup
// name `named` does not accept. `undone` gets the number of records put back.
// True when all of it is done.
bool undo_unfinished_change(const UnfinishedChange& change,
                            const std::function<bool(std::string_view backup)>& named,
                            int* undone = nullptr);
// Only the LOG copies' part of that.
bool remove_unnamed_backups(const UnfinishedChange& change,
                            const std::function<bool(std::string_view backup)>& named);
// Per name of a mark with digests, the tables (0..7) in which its records
// now differ from those the mark saw; nullopt when the tables cannot be read.
std::optional<std::vector<std::vector<int>>> tables_changed_since(const UnfinishedChange& change);
// The files of a files change removed with their work folder; those of an
// install change put in place. True when done.
bool finish_unfinished_files(const UnfinishedChange& change);

// "save", "delete", ... for the change-log lines.
const char* change_kind_words(ChangeKind kind);
// The change-log line of a change of types undone: "Type: NAME" and a line
// saying what was undone and when.
std::string undone_change_line(ChangeKind kind, const std::string& name, bool at_start_up);
// Those lines written, one per type deleted, else for the type changed.
void note_undone_change(ChangeKind kind, const std::vector<std::string>& names, bool at_start_up);
