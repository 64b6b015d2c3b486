#pragma once
// The dBase IV table engine: .DBF tables with .MDX multiple-index files, in
// the formats other dBase tools read and write.
//
// A Context holds the settings and the open tables of one user; a Table is
// one open .DBF with its record buffer and the selected tag (the open index
// files belong to the file, which two opens in one program share); a Field
// reads and assigns one column of the record buffer. Changes to
// the record buffer are written (with their index keys) when the table moves
// to another record, appends, flushes or closes; every write goes straight to
// the file, nothing waits in a buffer of the engine. Tables are named by the
// program's Windows-style paths.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dbase/file_io.h"

namespace dbase {

class Index;

namespace detail {
struct Tree;
struct IndexImage;

// A table file open in this program, shared by every Table that opens it: a
// second open in the same program gets the same file (another lock of ours
// would be refused, as another program's is), the same record count and the
// same open indexes, which every change keeps current.
struct TableFile {
    ~TableFile();
    bool read_records(std::uint32_t first, std::uint32_t n, char* buf) const {
        return file.read_at(header_len + std::uint64_t(first - 1) * record_len, buf,
                            std::size_t(n) * record_len);
    }

    File file;
    std::string name;  // as the first open gave it, with its extension
    std::uint32_t header_len = 0;
    std::uint32_t record_len = 0;
    std::uint32_t count = 0;
    std::vector<std::unique_ptr<Index>> indexes;
    // The header's in-change mark is set: from the first change after the
    // open until the close, so a stop in between rebuilds the indexes.
    bool in_change = false;
    // Found set at the open: a program stopped in a change, so every index
    // opened on the table is rebuilt before use.
    bool left_in_change = false;
    // An index could not be brought up to date: the mark stays for the next open.
    bool index_stale = false;
    // Bytes past the last counted record (an append that never returned)
    // are cut before the first write.
    bool tail_checked = false;
};
}  // namespace detail

// Results. Zero and positive values are outcomes the caller branches on;
// negative values are failures (they are also kept as the context's error
// code and, unless the context's settings silence that kind, reported).
enum class Code : int {
    ok = 0,
    found = 0,      // seek: the key (or a key beginning with it) was found
    bof = 1,        // skip moved before the first record
    after = 2,      // seek: not found; positioned on the next greater key
    eof = 3,        // seek or skip passed the last key or record; empty table
    no_record = 5,  // go: no record of that number

    bad_argument = -1,     // no table or field, or an unusable name
    not_initialized = -2,  // the context was released
    file_not_found = -10,
    file_exists = -11,  // create refuses to replace an existing file
    open_failed = -12,
    locked = -13,  // the table is open for writing elsewhere
    empty_file = -20,
    bad_header = -21,       // not a dBase table, or its header is damaged
    length_mismatch = -22,  // the record count does not match the file length
    bad_index = -23,        // the index file is damaged or does not fit the table
    unsupported_index = -24,
    read_failed = -30,
    write_failed = -31,
    field_not_found = -40,
    bad_field_list = -41,
    bad_tag_list = -42,
    tag_not_found = -43,
    no_tag = -44,      // seek with no index open
    index_open = -45,  // that index file is already open on the table
    in_use = -48,      // pack needs the table open only once
    no_current_record = -46,
    not_appending = -47,  // append without append_start
};

constexpr bool failed(Code c) {
    return static_cast<int>(c) < 0;
}
// A short description of a code, as the error box shows it.
const char* describe(Code c);

// One field of a table to create. The name is cut to 10 characters and kept
// in upper case; equal names and names beginning with a digit are allowed.
struct FieldInfo {
    std::string name;
    char type = 'C';  // C, N, F, D or L
    int width = 1;
    int decimals = 0;
};

// One tag of an index to create: a name of up to 10 characters and a key
// expression naming one character field. Keys are ascending, duplicates
// allowed, no filter.
struct TagInfo {
    std::string name;
    std::string expression;
};

// Called with an engine failure in the station's words (failure_words): the
// program says it in one box of its own.
using ErrorHook = std::function<void(const std::string& message)>;
// A failure as a box of the station says it: "FILE could not be written:"
// (cannot be opened, cannot be created, could not be read) and the reason on
// the next line; a field or tag a table lacks: "FILE has no field NAME.".
// `what` is the engine's step ("Opening a table", "Writing record 7").
std::string failure_words(std::string_view what, std::string_view file, std::string_view reason);
// The hook every context starts with (and gets back from init()).
void set_default_error_hook(ErrorHook hook);

// While one lives, the engine's failure reports on this thread are held
// back instead of going to the contexts' hooks: an operation that ends in
// one box of its own says there what failed first; the failures after it
// follow from it. Held reports nest: the innermost holds.
class HeldReports {
  public:
    HeldReports();
    // A report held and never taken goes to the held reports around these,
    // where there are any (the first held there stays first), else to the
    // default hook (its box).
    ~HeldReports();
    HeldReports(const HeldReports&) = delete;
    HeldReports& operator=(const HeldReports&) = delete;

    bool any() const { return !message_.empty(); }
    // The first report held, in the station's words (failure_words).
    const std::string& message() const { return message_; }
    // That report, for the box that says it; empty when none. Taken, it is
    // held no more: a later failure is the first.
    std::string take();

  private:
    friend class Context;
    void hold(std::string message);
    HeldReports* outer_ = nullptr;
    std::string message_;
};

// Called with a line for the program's log when the engine repaired files by
// itself (indexes rebuilt after a program stopped in a change).
using LogHook = std::function<void(const std::string& line)>;
void set_default_log_hook(LogHook hook);

struct Settings {
    bool auto_open = true;          // open the production index with its table
    bool report_open = true;        // report a table or index that cannot be opened
    bool report_field_name = true;  // report a field name the table lacks
    bool report_go = true;          // report a go to a record that does not exist
};

class Table;
class Index;
class Tag;

class Context {
  public:
    Context();
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // Closes anything still open, restores the default settings and hook and
    // makes the context usable (again).
    Code init();
    // Closes every table; the context is released only when that succeeds.
    Code release();
    Code close_all();

    Settings settings;
    // A context with a hook of its own is left out of HeldReports.
    void set_error_hook(ErrorHook hook) {
        hook_ = std::move(hook);
        own_hook_ = true;
    }
    void set_log_hook(LogHook hook) { log_hook_ = std::move(hook); }
    void log(const std::string& line) const {
        if (log_hook_) log_hook_(line);
    }

    // The code of the last failure (ok when none since clear_error), and the
    // system's reason for it when a file call failed ("Permission denied").
    Code error_code() const { return error_; }
    const std::string& error_reason() const { return reason_; }
    void clear_error() {
        error_ = Code::ok;
        reason_.clear();
    }

    // Opens a table ("NAME" gets ".DBF"); nullptr on failure. The table stays
    // open until it, or the context, is closed.
    Table* open(std::string_view name);
    // Creates a table from a field list, and its production index NAME.MDX
    // from a tag list when there is one; the table is left open. An existing
    // table file is never replaced: delete it first to create it anew.
    Table* create(std::string_view name, const std::vector<FieldInfo>& fields,
                  const std::vector<TagInfo>& tags = {});

    int table_count() const { return static_cast<int>(tables_.size()); }

    // Records a failure and reports it unless `quiet`; returns `c`.
    Code fail(Code c, std::string_view what, std::string_view subject, bool quiet = false);

  private:
    friend class Table;
    Code close_table(Table* t);

    std::vector<std::unique_ptr<Table>> tables_;
    ErrorHook hook_;
    bool own_hook_ = false;
    LogHook log_hook_;
    Code error_ = Code::ok;
    std::string reason_;
    bool ready_ = true;
};

// Why the context's last call failed: the system's reason when a file call
// failed, else the engine's own words for the code.
std::string failure_reason(const Context& c);

// True for a table file that an interrupted create left behind: an empty
// file, or a table without records whose production index never came.
// Nothing is lost by making such a table anew.
bool left_by_interrupted_create(std::string_view name);

// Small files that must be whole when they are found: written beside their
// name, flushed, then renamed into place with the folder flushed. False
// when any step failed (the old file, if any, stays; `err`, when given,
// takes the system's error number).
bool write_whole_file(std::string_view name, std::string_view bytes, int* err = nullptr);
// Renames a file over another (which may exist) and flushes the folder.
bool rename_whole_file(std::string_view from, std::string_view to);
// Removes a file and flushes its folder; true when it is gone (or was not there).
bool remove_whole_file(std::string_view name);
// Removes a folder with everything in it; true when it is gone.
bool remove_work_folder(std::string_view name);
// Removes such a leftover; false when the file is
// no such leftover or cannot be removed.
bool remove_interrupted_create(std::string_view name);

class Field {
  public:
    const std::string& name() const { return name_; }
    char type() const { return type_; }
    int width() const { return width_; }
    int decimals() const { return decimals_; }
    int number() const { return number_; }  // 1-based

    // The stored characters, all width() of them.
    std::string text() const;
    // Copies up to size - 1 characters and a terminator; returns the count
    // copied (the text as stored, trailing blanks included).
    std::size_t copy_text(char* buf, std::size_t size) const;
    // The whole number at the start of the text: leading blanks skipped,
    // reading stops at the first other character; blanks and asterisks give 0.
    long to_long() const;
    int to_int() const;

    // Character fields take the text left-aligned, cut or blank-filled;
    // numeric fields take it right-aligned, and asterisks when it does not fit.
    Code assign(std::string_view text);
    // A number right-aligned with the field's decimals; asterisks when too wide.
    Code assign_long(long value);
    Code assign_int(int value) { return assign_long(value); }
    // Copies another field's value, converting between text and number.
    Code assign_field(const Field& source);

  private:
    friend class Table;
    friend class Index;
    Field(Table* table, std::string name, char type, int width, int decimals, int number,
          std::size_t offset)
        : table_(table),
          name_(std::move(name)),
          type_(type),
          width_(width),
          decimals_(decimals),
          number_(number),
          offset_(offset) {}
    bool numeric() const { return type_ == 'N' || type_ == 'F'; }
    const char* data() const;
    Code store(const std::string& bytes);  // exactly width() bytes

    Table* table_;
    std::string name_;
    char type_;
    int width_;
    int decimals_;
    int number_;
    std::size_t offset_;  // in the record, after the deletion flag
};

class Table {
  public:
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    Context& context() { return *ctx_; }
    // The table's file name as the program gave it, with its extension.
    const std::string& name() const { return name_; }

    // Structure.
    int field_count() const { return static_cast<int>(fields_.size()); }
    // Field by name (any case); nullptr when the table has none of that name.
    Field* field(std::string_view name);
    // Field by 1-based number; nullptr when out of range.
    Field* field(int number);
    int record_width() const { return static_cast<int>(record_len_); }

    // Index files ("NAME" gets ".MDX"). Opening or creating an index while no
    // tag is selected selects its first tag. create_index replaces an index
    // file of that name (an index is rebuilt from the table at any time).
    // The indexes belong to the table file: another open of the table in
    // this program has them too, and they close with the last one.
    Index* open_index(std::string_view name);
    Index* create_index(std::string_view name, const std::vector<TagInfo>& tags);
    int index_count() const { return static_cast<int>(shared_->indexes.size()); }
    Index* index(int i);
    Tag* tag(std::string_view name);  // in any open index; nullptr when none
    // The tag that top, bottom, skip and seek follow; nullptr gives record
    // order (seek then uses the first tag of the first index). A tag of
    // another table is refused.
    Code select_tag(Tag* tag);
    Tag* selected_tag() const { return selected_; }

    // Position.
    long record_count() const { return static_cast<long>(count()); }
    // The current record number; record_count() + 1 at the end of the file,
    // 0 before the first positioning.
    long record_number() const { return static_cast<long>(recno_); }
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool deleted() const { return record_[0] == '*'; }

    Code top();
    Code bottom();
    Code skip(long n = 1);
    // Any record by number, deleted ones included; no_record when there is
    // none of that number (the position stays).
    Code go(long record);
    // found, after or eof. A key shorter than the tag's keys matches every key
    // that begins with it; a longer one is cut to the key length.
    Code seek(std::string_view key);
    // The record after the current one in the tag when both keys begin with
    // `key` (found), otherwise after or eof; the same as seek when the
    // current record's key does not begin with `key`.
    Code seek_next(std::string_view key);

    // Changes.
    // Starts a new record from the record buffer as it stands.
    Code append_start();
    void blank();
    // The record buffer as stored: the deletion flag, then every field.
    std::string record_bytes() const { return std::string(record_.begin(), record_.end()); }
    // Sets the whole record buffer (deletion flag included) of the current
    // record or of the append under way; bad_argument when the length is not
    // the record's. Written as a field change is.
    Code assign_record(std::string_view bytes);
    // Writes the new record at the end and adds its keys to the open indexes.
    Code append();
    // Takes the last record out of the table again, its keys too, as if it
    // had never been appended: for a record that must not stay once its
    // append returned. Positions after the end. The file is cut back; where
    // the system refuses the cut, the record past the count is marked
    // deleted, and where that fails too the call fails.
    Code remove_last_record();
    Code delete_record();
    // Removes the deleted records (the table is written anew beside the old
    // one and put in its place), then rebuilds the open indexes. Refused
    // while the program has the table open a second time.
    Code pack();
    Code reindex();
    // Cuts what an append that never returned left past the last counted
    // record (the first write does it anyway); `cut` tells whether there was
    // anything to cut.
    Code cut_unfinished_append(bool* cut = nullptr);
    // Writes a changed record and flushes the table and its indexes to disk.
    Code flush();
    // Gives up a change of the record buffer that could not be written (a
    // failed write leaves it pending, to be written at the next move): the
    // buffer holds the current record as stored again, and an append under
    // way is given up. A change of a key, which may have reached an index
    // before its record failed, stays pending (bad_argument).
    Code drop_change();
    // Flushes and closes the table with its indexes; the pointer dies here.
    Code close();

  private:
    friend class Context;
    friend class Field;
    friend class Index;
    friend struct detail::Tree;
    explicit Table(Context* ctx) : ctx_(ctx) {}

    Code open_file(std::string_view name);
    Code create_file(std::string_view name, const std::vector<FieldInfo>& fields,
                     const std::vector<TagInfo>& tags);
    Code read_header();
    Code read_records(std::uint32_t first, std::uint32_t n, char* buf) const;
    // Reads a record; with a tag, only when its key field holds `key`.
    Code load(std::uint32_t recno, const Tag* tag = nullptr, const char* key = nullptr);
    Code move_to_end(bool last);
    Code commit();
    Code write_count();
    // Before the first write of a change: cuts a stale tail and sets the
    // in-change mark (flushed before any change follows it).
    Code begin_change();
    // At the last close (or a pack), after a flush of the table and its
    // indexes: clears the mark.
    Code end_change();
    Code write_mark(bool on);
    Code recover(Index& index);
    void position_end();
    void position_start();  // before the first record, as after an open
    Code position_on(detail::Tree& tree, Code result);
    Tag* seek_tag();
    Code new_index_name(std::string_view name, std::string& full) const;
    Code check_tags(const std::vector<TagInfo>& tags) const;
    Index* attach(std::unique_ptr<Index> index);
    Index* open_index_named(const std::string& native) const;
    // The first field of that name; nullptr when none.
    const Field* key_field(const std::string& name) const;
    Code mark_production(const Index& index);
    // A table made whole under a work name takes the name `dbf`: its
    // production index first, the table last (which must not exist yet).
    Code move_into_place(const std::string& dbf);
    Code fail(Code c, std::string_view what, bool quiet = false);
    Code close_files();
    detail::File& file() const { return shared_->file; }
    std::uint32_t& count() const { return shared_->count; }

    Context* ctx_;
    std::string name_;    // as given, with its extension
    std::string native_;  // file-system path
    std::shared_ptr<detail::TableFile> shared_;
    bool production_flag_ = false;
    std::uint32_t header_len_ = 0;
    std::uint32_t record_len_ = 0;
    std::vector<std::unique_ptr<Field>> fields_;
    Tag* selected_ = nullptr;

    std::vector<char> record_;    // the record buffer
    std::vector<char> original_;  // the current record as stored
    std::uint32_t recno_ = 0;
    bool eof_ = false;
    bool bof_ = false;
    bool changed_ = false;
    bool appending_ = false;
};

class Tag {
  public:
    const std::string& name() const { return name_; }
    const std::string& expression() const { return expression_; }
    int key_length() const { return key_len_; }

  private:
    friend class Index;
    friend class Table;
    friend struct detail::Tree;
    Tag() = default;

    Index* index_ = nullptr;
    std::string name_;
    std::string expression_;
    std::size_t offset_ = 0;  // of the key's field in the record, after the deletion flag
    int field_number_ = 0;
    std::uint32_t header_page_ = 0;
    std::uint32_t root_ = 0;
    int key_len_ = 0;
    int item_len_ = 0;
    int max_keys_ = 0;
};

// One open .MDX file with its tags.
class Index {
  public:
    ~Index();
    const std::string& name() const { return name_; }
    int tag_count() const { return static_cast<int>(tags_.size()); }
    Tag* tag(int i);
    Tag* tag(std::string_view name);

  private:
    friend class Table;
    friend struct detail::Tree;
    explicit Index(detail::TableFile* table) : table_(table) {}

    Code open_file(const Table& table, std::string_view name);
    Code create_file(const Table& table, std::string_view name, const std::vector<TagInfo>& tags);
    Code rebuild();
    // The image of this index for `count` records of the table's layout in
    // `records`, written beside the index file; install puts it in place.
    Code prepare(const detail::File& records, std::uint32_t count, detail::IndexImage& image) const;
    Code install(detail::IndexImage& image);

    detail::TableFile* table_;
    std::string name_;
    std::string native_;
    detail::File file_;
    bool production_ = false;
    std::uint32_t block_pages_ = 2;
    std::uint32_t block_bytes_ = 1024;
    std::uint32_t pages_ = 0;  // 512-byte pages in the file
    std::vector<std::unique_ptr<Tag>> tags_;
    // Pages once read stay here while the index is open: the table's lock
    // keeps other writers out, and every change is written through.
    std::unordered_map<std::uint32_t, std::vector<std::uint8_t>> cache_;
};

}  // namespace dbase
