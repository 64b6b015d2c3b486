/*
 * Makes a change of stored types whole or undone. A TypeChange copies the records in its scope and
 * writes them, with digests, to a mark file; the tables may be changed only after that. finish()
 * flushes the tables, writes the held log entries and removes the mark, which is the moment the
 * change counts as made, while undo() puts the copied records back and takes out the backups added
 * meanwhile. When neither gets as far as removing the mark, a later start reads it back, and the
 * same image and backup routines bring the change to an end.
 */
#include "typedb/type_change.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "app/app_state.h"
#include "app/boxes.h"
#include "app/change_log_file.h"
#include "app/dir_files.h"
#include "platform/dbase/dbase.h"
#include "platform/sys/bytes.h"
#include "platform/sys/files.h"
#include "typedb/curve_text.h"
#include "typedb/links.h"
#include "typedb/tables.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"

namespace {

constexpr const char* kTableNames[kTypeTables] = {"V7SETUP",  "V7CURVE",  "V7F_AVE",  "V7S_AVE",
                                                  "PH_SETUP", "PH_CURVE", "AI_SETUP", "AI_CURVE"};
// The two change magics must have the same length: parse_mark compares kMagic.size() bytes with
// kFirstMagic, and parse_first_form skips that many. The list's magic is shorter and is measured
// by itself.
constexpr std::string_view kMagic = "Z950 type change 2\n";
constexpr std::string_view kFirstMagic = "Z950 type change 1\n";
constexpr std::string_view kListMagic = "Z950 type list 1\n";

std::string mark_path() {
    return log_folder() + "V7_TYPE.JNL";
}

// The head once more, in a file of its own: what cuts or zeroes the mark's
// blocks leaves it.
std::string list_path() {
    return log_folder() + "V7_TYPE.LST";
}

std::string format_text(const char* form, const std::string& a) {
    char buf[400];
    std::snprintf(buf, sizeof buf, form, a.c_str());
    return buf;
}

// --- the mark's bytes ------------------------------------------------------

class Out {
  public:
    void u8(unsigned v) { bytes_ += static_cast<char>(v); }
    void u32(std::uint32_t v) {
        char b[4];
        sys::put32(b, v);
        bytes_.append(b, 4);
    }
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void text(std::string_view s) {
        u32(static_cast<std::uint32_t>(s.size()));
        bytes_.append(s);
    }
    // No length is written, so the reader must know it from elsewhere: for a record it is the
    // table's record_len.
    void raw(std::string_view s) { bytes_.append(s); }
    std::string& bytes() { return bytes_; }

  private:
    std::string bytes_;
};

// Every length is checked against what is left before it sizes anything.
class In {
  public:
    // Keeps a view, not a copy, so the bytes must outlive the reader. After the first failed read
    // ok() stays false and later reads give zero or an empty string, which lets a caller read a
    // whole structure and ask once at the end.
    explicit In(std::string_view bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool at_end() const { return at_ == bytes_.size(); }
    unsigned u8() { return need(1) ? static_cast<unsigned char>(bytes_[at_++]) : 0; }
    std::uint32_t u32() {
        if (!need(4)) return 0;
        const std::uint32_t v = sys::get32(bytes_.data() + at_);
        at_ += 4;
        return v;
    }
    std::uint64_t u64() {
        // Read in a statement of its own: the order in which the operands of | are evaluated is
        // not fixed, and the low half must come first.
        const std::uint64_t low = u32();
        return low | std::uint64_t(u32()) << 32;
    }
    std::string raw(std::size_t n) {
        if (!need(n)) return {};
        std::string s(bytes_.substr(at_, n));
        at_ += n;
        return s;
    }
    std::string text() { return raw(u32()); }
    // A count of items of at least `each` bytes that the rest can hold.
    std::uint32_t count(std::size_t each) {
        const std::uint32_t n = u32();
        // The product is taken in 64 bits so that it cannot wrap. With 10 bytes left and items of
        // at least 4, a count of 2 passes and 3 fails. An item size of 0, as a damaged record
        // length can give, is taken as 1, or it would let through a count of any size.
        if (ok_ && std::uint64_t(n) * std::max<std::size_t>(each, 1) > bytes_.size() - at_)
            ok_ = false;
        return ok_ ? n : 0;
    }

  private:
    bool need(std::size_t n) {
        if (!ok_ || n > bytes_.size() - at_) ok_ = false;
        return ok_;
    }
    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

std::uint64_t get64(const char* p) {
    return sys::get32(p) | std::uint64_t(sys::get32(p + 4)) << 32;
}

// The FNV-1a hash in 64 bits. It is stored in marks and lists, so another start value or factor
// would make those already on disk fail their check. No bytes at all give the start value, which
// is the digest of a name without records.
std::uint64_t checksum(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// Kinds for which a lost before-image matters: with these, a readable head alone makes the mark
// types_only, while for the other three the head is enough for it to count as whole.
bool changes_types(ChangeKind kind) {
    return kind != ChangeKind::clean_up && kind != ChangeKind::files && kind != ChangeKind::install;
}

// The kinds are stored as their letters. A kind added to the enum must be added here too, or
// parse_head refuses its mark. A zero byte, which a failed read gives, is no valid kind.
bool valid_kind(ChangeKind kind) {
    return std::string_view("SDRTIMCFP").find(static_cast<char>(kind)) != std::string_view::npos;
}

// Whether a key of a table is one of a (padded) name's.
bool key_of(int table, std::string_view key, std::string_view name) {
    return is_curve_table(table) ? key.size() == name.size() + 2 && key.substr(2) == name
                                 : key == name;
}

// Used for the image and for the digests alike, so a digest covers the key, the number of records
// and their bytes; a change to this layout changes both.
void put_key(Out& out, const TypeImage::Key& k) {
    out.text(k.key);
    out.u32(static_cast<std::uint32_t>(k.records.size()));
    for (const std::string& r : k.records) out.raw(r);
}

// Per name, the digest of its keys' records in one table, in one pass over
// the keys: a change of many names costs each what it costs alone. A key
// without records counts as absent: a table that is gone now holds as much
// of the name as one that never held any of it.
std::vector<std::uint64_t> name_digests(const TypeImage::Table& t, int table,
                                        const std::vector<std::string>& names) {
    std::unordered_map<std::string_view, Out> of_name;
    for (const std::string& name : names) of_name.try_emplace(name);
    for (const TypeImage::Key& k : t.keys) {
        ++g_typedb.change_key_visits;
        if (k.records.empty()) continue;
        const std::string_view key(k.key);
        const std::string_view name = is_curve_table(table) && key.size() > 2 ? key.substr(2) : key;
        const auto it = of_name.find(name);
        if (it != of_name.end() && key_of(table, key, name)) put_key(it->second, k);
    }
    std::vector<std::uint64_t> digests;
    for (const std::string& name : names) digests.push_back(checksum(of_name[name].bytes()));
    return digests;
}

// Tables are written by position without a count, and one that was not open as 0 with no keys, so
// the number and order of the tables are part of the format.
void put_image(Out& out, const TypeImage& image) {
    for (const TypeImage::Table& t : image.tables) {
        out.u8(t.present ? 1 : 0);
        out.u32(t.record_len);
        out.u32(static_cast<std::uint32_t>(t.keys.size()));
        for (const TypeImage::Key& k : t.keys) put_key(out, k);
    }
}

bool get_image(In& in, TypeImage& image) {
    for (TypeImage::Table& t : image.tables) {
        t.present = in.u8() != 0;
        t.record_len = in.u32();
        // A key takes at least 8 bytes, the length of its text and its record count, which bounds
        // n before any key is read. The record length must come first, as it bounds the count of
        // records and sizes each one.
        for (std::uint32_t i = 0, n = in.count(8); i < n && in.ok(); ++i) {
            TypeImage::Key k;
            k.key = in.text();
            for (std::uint32_t r = 0, m = in.count(t.record_len); r < m && in.ok(); ++r)
                k.records.push_back(in.raw(t.record_len));
            t.keys.push_back(std::move(k));
        }
    }
    return in.ok();
}

void get_texts(In& in, std::vector<std::string>& texts) {
    for (std::uint32_t i = 0, n = in.count(4); i < n && in.ok(); ++i) texts.push_back(in.text());
}

void get_log_state(In& in, UnfinishedChange& c) {
    c.log_length = in.u64();
    for (std::int64_t& n : c.log_counts) n = static_cast<std::int64_t>(in.u64());
}

// The short part: what the change is, whom it touches, and their digests.
std::string head_bytes(const UnfinishedChange& c) {
    // parse_head reads these fields in the same order; neither can change without the other, nor
    // without a new form for marks already written.
    Out out;
    out.u8(static_cast<unsigned char>(c.kind));
    out.u32(static_cast<std::uint32_t>(c.names.size()));
    for (const std::string& n : c.names) out.text(n);
    out.u32(static_cast<std::uint32_t>(c.keys.size()));
    for (const auto& [table, key] : c.keys) {
        out.u8(static_cast<unsigned>(table));
        out.text(key);
    }
    out.u32(static_cast<std::uint32_t>(c.args.size()));
    for (const std::string& a : c.args) out.text(a);
    out.u64(c.log_length);
    for (std::int64_t n : c.log_counts) out.u64(static_cast<std::uint64_t>(n));
    // One bit per table in a single byte: with the two AI tables closed and the other six open it
    // is 63. A ninth table would not fit.
    unsigned seen = 0;
    for (int i = 0; i < kTypeTables; ++i)
        if (c.seen[static_cast<std::size_t>(i)]) seen |= 1u << i;
    out.u8(seen);
    for (const TypeDigests& d : c.digests)
        for (std::uint64_t v : d) out.u64(v);
    return std::move(out.bytes());
}

std::optional<UnfinishedChange> parse_head(std::string_view bytes) {
    In in(bytes);
    UnfinishedChange c;
    c.kind = static_cast<ChangeKind>(in.u8());
    get_texts(in, c.names);
    for (std::uint32_t i = 0, n = in.count(5); i < n && in.ok(); ++i) {
        const int table = static_cast<int>(in.u8());
        c.keys.emplace_back(table, in.text());
        if (table >= kTypeTables) return std::nullopt;
    }
    get_texts(in, c.args);
    get_log_state(in, c);
    const unsigned seen = in.u8();
    for (int i = 0; i < kTypeTables; ++i) c.seen[static_cast<std::size_t>(i)] = seen >> i & 1u;
    // The number of digests is not stored: there is one set per name, so the names must be read
    // before this.
    c.digests.resize(c.names.size());
    for (TypeDigests& d : c.digests)
        for (std::uint64_t& v : d) v = in.u64();
    if (!in.ok() || !in.at_end() || !valid_kind(c.kind)) return std::nullopt;
    return c;
}

// magic, the head (length, bytes, checksum), the image (length, bytes,
// checksum), the head again (bytes, checksum, length: read from the end).
std::string mark_bytes(const UnfinishedChange& c) {
    // The head stands on both sides of the image, so that damage at one end leaves the other copy
    // readable. The length closes the file because the last four bytes are where parse_mark starts
    // when the first copy fails.
    const std::string head = head_bytes(c);
    Out image;
    put_image(image, c.before);
    Out out;
    out.raw(kMagic);
    out.u32(static_cast<std::uint32_t>(head.size()));
    out.raw(head);
    out.u64(checksum(head));
    out.u64(image.bytes().size());
    out.raw(image.bytes());
    out.u64(checksum(image.bytes()));
    out.raw(head);
    out.u64(checksum(head));
    out.u32(static_cast<std::uint32_t>(head.size()));
    return std::move(out.bytes());
}

// magic, the head's length, the head, its checksum.
std::string list_bytes(const UnfinishedChange& c) {
    const std::string head = head_bytes(c);
    Out out;
    out.raw(kListMagic);
    out.u32(static_cast<std::uint32_t>(head.size()));
    out.raw(head);
    out.u64(checksum(head));
    return std::move(out.bytes());
}

// The head at `at` when it is whole: nullopt else.
std::optional<UnfinishedChange> head_at(std::string_view bytes, std::size_t at, std::size_t len) {
    // The tests go from left to right: each subtraction is done only after the test before it has
    // shown that it cannot wrap. The last one leaves room for the checksum.
    if (at > bytes.size() || len > bytes.size() - at || 8 > bytes.size() - at - len)
        return std::nullopt;
    const std::string_view head = bytes.substr(at, len);
    if (get64(bytes.data() + at + len) != checksum(head)) return std::nullopt;
    return parse_head(head);
}

// The form the program wrote before: one checksum over all of it.
UnfinishedChange parse_first_form(std::string_view bytes) {
    UnfinishedChange c;
    // Unreadable until all of it proves sound: with a single checksum there is no part that could
    // be used alone. This form has no digests, so tables_changed_since answers nullopt for a mark
    // of it that names types.
    c.state = MarkState::unreadable;
    if (bytes.size() < kMagic.size() + 8) return c;
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    if (get64(bytes.data() + body.size()) != checksum(body)) return c;
    In in(body.substr(kMagic.size()));
    c.kind = static_cast<ChangeKind>(in.u8());
    get_texts(in, c.names);
    get_texts(in, c.args);
    get_log_state(in, c);
    if (get_image(in, c.before) && in.at_end() && valid_kind(c.kind)) c.state = MarkState::whole;
    return c;
}

// What the list names, as a mark that lost its before-image; nullopt when
// the list is not whole.
std::optional<UnfinishedChange> parse_list(std::string_view bytes) {
    if (bytes.substr(0, kListMagic.size()) != kListMagic || bytes.size() < kListMagic.size() + 4)
        return std::nullopt;
    const std::size_t len = sys::get32(bytes.data() + kListMagic.size());
    std::optional<UnfinishedChange> c = head_at(bytes, kListMagic.size() + 4, len);
    if (!c || kListMagic.size() + 4 + std::uint64_t(len) + 8 != bytes.size()) return std::nullopt;
    c->state = changes_types(c->kind) ? MarkState::types_only : MarkState::whole;
    return c;
}

UnfinishedChange parse_mark(std::string_view bytes) {
    if (bytes.substr(0, kMagic.size()) == kFirstMagic) return parse_first_form(bytes);
    // The magic is not needed to read the rest: each part has its checksum.
    const std::size_t first = kMagic.size() + 4;
    std::size_t len = bytes.size() >= first ? sys::get32(bytes.data() + kMagic.size()) : 0;
    std::optional<UnfinishedChange> c = head_at(bytes, first, len);
    if (!c && bytes.size() >= 4) {
        // The second copy is found from the end: 4 bytes of length, 8 of checksum, then the head
        // before them. The sum below is taken in 64 bits, so that a damaged length cannot wrap
        // past the test.
        len = sys::get32(bytes.data() + bytes.size() - 4);
        if (std::uint64_t(len) + 12 <= bytes.size())
            c = head_at(bytes, bytes.size() - 12 - len, len);
    }
    if (!c) {
        UnfinishedChange none;
        none.state = MarkState::unreadable;
        return none;
    }
    c->state = changes_types(c->kind) ? MarkState::types_only : MarkState::whole;
    // Holds for either copy, as both have the same length. The magic has 19 bytes, so a head of
    // 100 puts the image's length at 23 + 100 + 8 = 131 and the image at 139.
    const std::size_t image = first + len + 8;
    if (image + 8 <= bytes.size()) {
        const std::uint64_t size = get64(bytes.data() + image);
        if (size <= bytes.size() - image - 8 && 8 <= bytes.size() - image - 8 - size) {
            const std::string_view body = bytes.substr(image + 8, size);
            In in(body);
            // get_image fills before as it goes, so a body that fails halfway is cleared again and
            // the mark stays types_only.
            if (get64(body.data() + size) == checksum(body) && get_image(in, c->before) &&
                in.at_end())
                c->state = MarkState::whole;
            else
                c->before = {};
        }
    }
    return *c;
}

// --- records of a key ------------------------------------------------------

// The record numbers of every record of the key (in the order of the tag);
// nullopt when the table could not be searched.
std::optional<std::vector<long>> records_of(dbase::Table* t, const std::string& key) {
    // The numbers are all gathered first, so that no go() or rewrite by the caller comes between
    // seek and seek_next. A key that is not found is no failure and gives an empty list.
    std::vector<long> found;
    if (t->record_count() < 1) return found;
    dbase::Code c = t->seek(key);
    while (c == dbase::Code::found) {
        found.push_back(t->record_number());
        c = t->seek_next(key);
    }
    if (dbase::failed(c)) return std::nullopt;
    return found;
}

// Records of the key beyond those it had are gathered in `extra`, taken
// out once every key of the table is back (remove_records).
bool put_key(dbase::Table* t, const TypeImage::Key& k, std::vector<long>& extra, int& changed) {
    const std::optional<std::vector<long>> now = records_of(t, k.key);
    if (!now) return false;
    // Records are matched by position in the tag. Two stored and three present: the first two are
    // compared and rewritten where they differ, the third goes to extra. Two stored and one
    // present: the second is appended.
    const std::size_t n = std::max(now->size(), k.records.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (i < now->size() && i < k.records.size()) {
            if (dbase::failed(t->go((*now)[i]))) return false;
            // An equal record is neither written nor counted, so undo() can tell from a count of 0
            // that the records were already as stored, and a second run has nothing left to
            // change.
            if (t->record_bytes() == k.records[i]) continue;
            if (dbase::failed(t->assign_record(k.records[i]))) return false;
        } else if (i < k.records.size()) {
            if (dbase::failed(t->append_start()) || dbase::failed(t->assign_record(k.records[i])) ||
                dbase::failed(t->append()))
                return false;
        } else {
            extra.push_back((*now)[i]);
        }
        ++changed;
    }
    return true;
}

// Takes records out of a table. Those at its end, where a change appends,
// are cut off, which a full disk does not refuse; any others are marked
// deleted and the table is packed.
bool remove_records(dbase::Table* t, std::vector<long> records) {
    // Highest first, so that the records at the end come first and each cut makes the next one the
    // last. Of 10 records, taking out 10, 9 and 4 cuts two and packs for the third; without the 4
    // there is no pack.
    std::sort(records.begin(), records.end(), std::greater<>());
    std::size_t i = 0;
    for (; i < records.size() && records[i] == t->record_count(); ++i) {
        if (dbase::failed(t->remove_last_record())) return false;
    }
    if (i == records.size()) return true;
    for (; i < records.size(); ++i) {
        if (dbase::failed(t->go(records[i])) || dbase::failed(t->delete_record())) return false;
    }
    return !dbase::failed(t->pack());
}

// The record count in a table's header; -1 when there is no such table.
std::int64_t stored_record_count(const std::string& name) {
    std::FILE* f = sys::open_file(name + ".DBF", "rb");
    if (!f) return -1;
    unsigned char header[8];
    const bool read = std::fread(header, 1, sizeof header, f) == sizeof header;
    std::fclose(f);
    return read ? sys::get32(header + 4) : -1;
}

std::uint64_t log_length() {
    return sys::file_size(changelog::log_file_path(home_folder(), changelog::kLogFileName))
        .value_or(0);
}

// Tables opened by name for the start-up's work, each in a context of its
// own, closed (and flushed) when this ends.
class OpenedTables {
  public:
    // Tables that do not exist are left null; a missing or damaged index is
    // made anew from its table.
    explicit OpenedTables(const std::string& folder, std::array<bool, kTypeTables> which = all()) {
        // A table whose file is missing stays null and is no failure; one that cannot be opened,
        // or gets no index, is null and sets failed. Callers must look at failed, because the null
        // alone does not tell the two apart.
        for (int i = 0; i < kTypeTables; ++i) {
            if (!which[static_cast<std::size_t>(i)]) continue;
            const std::string name = folder + kTableNames[i];
            if (!sys::file_exists(name + ".DBF")) continue;
            dbase::Context& c = contexts_[i];
            c.settings.auto_open = false;
            dbase::Table* t = c.open(name);
            if (t && !t->open_index(name)) {
                // An index the system will not open is not replaced behind the
                // user's back.
                const dbase::Code why = c.error_code();
                c.settings.report_open = false;
                if (why == dbase::Code::open_failed || why == dbase::Code::locked ||
                    !t->create_index(name, type_tag_list()))
                    t = nullptr;
            }
            tables[static_cast<std::size_t>(i)] = t;
            if (!t) failed = true;
        }
    }
    ~OpenedTables() { close(); }
    bool close() {
        bool ok = true;
        // close_all comes before && ok, so every context is closed even after one has failed.
        // Callers that need the result call close() themselves; the destructor drops it.
        for (dbase::Context& c : contexts_) ok = !dbase::failed(c.close_all()) && ok;
        tables = {};
        return ok;
    }
    std::array<dbase::Table*, kTypeTables> tables{};
    bool failed = false;

  private:
    static std::array<bool, kTypeTables> all() {
        std::array<bool, kTypeTables> every;
        every.fill(true);
        return every;
    }
    dbase::Context contexts_[kTypeTables];
};

bool remove_orphans(dbase::Table* t, bool curves, std::int64_t count_before,
                    const std::function<bool(std::string_view)>& named) {
    std::vector<long> orphans;
    // Record numbers start at 1 and changes append, so with 40 before and 42 now it is 41 and 42
    // that are looked at. They are removed after the loop, since taking one out at once would
    // renumber those behind it.
    for (long r = static_cast<long>(count_before) + 1; r <= t->record_count(); ++r) {
        if (dbase::failed(t->go(r))) return false;
        const dbase::Field* type = t->field("TYPE");
        const std::string key = type ? type->text() : std::string();
        const std::string backup =
            key.substr(std::min<std::size_t>(curves ? 2 : 0, key.size()), 12);
        if (!named(backup)) orphans.push_back(r);
    }
    return (orphans.empty() || remove_records(t, std::move(orphans))) && !dbase::failed(t->flush());
}

// The LOG copies the program holds open (null where one is closed).
std::array<dbase::Table*, kTypeTables> open_log_tables() {
    // The two AI handles are pointers to a handle and may be null themselves. The order must be
    // that of kTableNames, since the callers use one index for both.
    auto held = [](dbase::Table** handle) { return handle ? *handle : nullptr; };
    return {g_typedb.tables.log_setup.table,         g_typedb.tables.log_curve.table,
            g_typedb.tables.log_f_ave.table,         g_typedb.tables.log_s_ave.table,
            g_typedb.tables.log_ph_setup.table,      g_typedb.tables.log_ph_curve.table,
            held(g_typedb_links.log_ai_setup_table), held(g_typedb_links.log_ai_curve_table)};
}

// Takes every record added since the counts out of the LOG copies: the
// backups of a change undone, which no entry names. Through the program's
// own handle where a copy is open (a pack needs the only one).
bool remove_added_backups(const std::array<std::int64_t, kTypeTables>& counts) {
    const std::array<dbase::Table*, kTypeTables> open = open_log_tables();
    std::array<bool, kTypeTables> closed{};
    for (int i = 0; i < kTypeTables; ++i) {
        const auto t = static_cast<std::size_t>(i);
        // Only a copy the program does not hold, whose earlier count is known and whose file has
        // grown, is opened here.
        closed[t] = counts[t] >= 0 && !open[t] &&
                    stored_record_count(log_folder() + kTableNames[i]) > counts[t];
    }
    OpenedTables opened(log_folder(), closed);
    bool ok = !opened.failed;
    for (int i = 0; i < kTypeTables; ++i) {
        const auto t = static_cast<std::size_t>(i);
        dbase::Table* table = open[t] ? open[t] : opened.tables[t];
        if (counts[t] < 0 || !table || table->record_count() <= counts[t]) continue;
        ok = remove_orphans(table, is_curve_table(i), counts[t],
                            [](std::string_view) { return false; }) &&
             ok;
    }
    return opened.close() && ok;
}

// What a change refused before it began says of its types.
std::string refused_change(ChangeKind kind, const std::vector<std::string>& names) {
    if (!changes_types(kind) || names.empty()) return "Nothing was changed.";
    auto shown = [&](std::size_t i) {
        std::string type = names[i];
        type.erase(type.find_last_not_of(' ') + 1);
        return type;
    };
    std::string which = shown(0);
    if (kind == ChangeKind::rename && names.size() == 2)
        which += " to " + shown(1);
    else if (names.size() > 1)
        which += " and " + std::to_string(names.size() - 1) + " more";
    return std::string("The ") + change_kind_words(kind) + " of type " + which +
           " was not made: nothing was changed.";
}

// A mark left by a change that is not undone yet: said, and true.
bool earlier_change_reported(const std::string& refused) {
    // A second mark would replace the first, and with it the before-image needed to put the
    // earlier change back. So a new TypeChange does not begin while one is there, even an
    // unreadable one.
    const std::optional<UnfinishedChange> earlier = read_unfinished_change();
    if (!earlier) return false;
    const UnfinishedChange& c = *earlier;
    const std::string what =
        !c.names.empty() ? "of type " + shown_type_name(c.names[0]) : "of types";
    show_error(format_text("An earlier change %s did not finish and is not brought to an end yet.\n"
                           "Start the program again to end it. ",
                           what) +
               refused + "\nThe program goes on.");
    return true;
}

// The list first: a list without its mark is a change that never began.
bool write_mark(const UnfinishedChange& mark) {
    int err = 0;
    std::string failed = list_path();
    if (dbase::write_whole_file(failed, list_bytes(mark), &err)) {
        failed = mark_path();
        if (dbase::write_whole_file(failed, mark_bytes(mark), &err)) return true;
        dbase::remove_whole_file(list_path());
    }
    show_error("The mark of the change, LOG\\V7_TYPE.JNL, cannot be written: " +
               station_file_name(home_folder(), failed) + sys::reason_line(err) + "\n" +
               refused_change(mark.kind, mark.names) + "\nThe program goes on.");
    return false;
}

}  // namespace

const char* type_table_name(int table) {
    return table >= 0 && table < kTypeTables ? kTableNames[table] : "";
}

bool is_curve_table(int table) {
    return table == TABLE_CURVE || table == TABLE_PH_CURVE || table == TABLE_AI_CURVE;
}

std::vector<std::string> type_keys(int table, const std::string& name) {
    std::vector<std::string> keys;
    auto add = [&](const char* tag) {
        const std::string key = curve_key(tag, name);
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
    };
    switch (table) {
        case TABLE_CURVE:
            for (int i = 0; i < CURVE_INDEX_COUNT; ++i)
                if (const char* tag = curve_tag(i)) add(tag);
            break;
        case TABLE_PH_CURVE:
            for (int k = 0; k < PH_CURVE_KINDS; ++k) add(ph_curve_tag(k));
            break;
        case TABLE_AI_CURVE:
            for (const char* tag : ai_curve_tags()) add(tag);
            break;
        default:
            keys.push_back(padded_type_name(name));
    }
    return keys;
}

std::array<dbase::Table*, kTypeTables> open_type_tables() {
    auto held = [](dbase::Table** handle) { return handle ? *handle : nullptr; };
    return {g_typedb.tables.setup.table,         g_typedb.tables.curve.table,
            g_typedb.tables.f_ave.table,         g_typedb.tables.s_ave.table,
            g_typedb.tables.ph_setup.table,      g_typedb.tables.ph_curve.table,
            held(g_typedb_links.ai_setup_table), held(g_typedb_links.ai_curve_table)};
}

TypeImage take_type_image(const TypeScope& scope,
                          const std::array<dbase::Table*, kTypeTables>& tables) {
    TypeImage image;
    for (int i = 0; i < kTypeTables; ++i) {
        dbase::Table* t = tables[static_cast<std::size_t>(i)];
        TypeImage::Table& out = image.tables[static_cast<std::size_t>(i)];
        // A table that is not open is not marked present, and put_type_image then leaves it alone.
        if (!t) continue;
        out.present = true;
        out.record_len = static_cast<std::uint32_t>(t->record_width());
        // Each key once, in the order first named, found by hash: a change
        // of many names costs each what it costs alone.
        std::vector<std::string> keys;
        std::unordered_set<std::string> named;
        auto add = [&](std::string key) {
            ++g_typedb.change_key_visits;
            if (named.insert(key).second) keys.push_back(std::move(key));
        };
        for (const std::string& name : scope.names)
            for (std::string& k : type_keys(i, name)) add(std::move(k));
        for (const auto& [table, key] : scope.keys)
            if (table == i) add(key);
        for (const std::string& key : keys) {
            TypeImage::Key k{key, {}};
            if (const auto found = records_of(t, key)) {
                for (long r : *found)
                    if (!dbase::failed(t->go(r))) k.records.push_back(t->record_bytes());
            }
            // A key without records is kept as well: its empty list is what makes put_type_image
            // take out records the change adds under it.
            out.keys.push_back(std::move(k));
        }
    }
    return image;
}

bool put_type_image(const TypeImage& image, const std::array<dbase::Table*, kTypeTables>& tables,
                    int* changed) {
    int count = 0;
    bool ok = true;
    for (int i = 0; i < kTypeTables && ok; ++i) {
        const TypeImage::Table& want = image.tables[static_cast<std::size_t>(i)];
        dbase::Table* t = tables[static_cast<std::size_t>(i)];
        if (!want.present) continue;
        const bool any = std::any_of(want.keys.begin(), want.keys.end(),
                                     [](const TypeImage::Key& k) { return !k.records.empty(); });
        if (!t) {
            // A table that is gone held nothing of the type only when it had nothing.
            ok = !any;
            continue;
        }
        if (static_cast<std::uint32_t>(t->record_width()) != want.record_len) {
            ok = false;
            break;
        }
        std::vector<long> extra;
        for (const TypeImage::Key& k : want.keys) {
            if (!put_key(t, k, extra, count)) {
                ok = false;
                break;
            }
        }
        if (ok && !extra.empty() && !remove_records(t, std::move(extra))) ok = false;
        if (ok && dbase::failed(t->flush())) ok = false;
    }
    if (changed) *changed = count;
    return ok;
}

TypeChange::TypeChange(ChangeKind kind, TypeScope scope) : kind_(kind), scope_(std::move(scope)) {
    // Padded first: the keys, the digests and the names in the mark are compared in this form
    // later.
    for (std::string& n : scope_.names) n = padded_type_name(n);
    // Returning here, or after a failed write_mark, skips the line that sets begun_ and open_, so
    // finish() answers false and the destructor undoes nothing.
    if (earlier_change_reported(refused_change(kind_, scope_.names))) return;
    UnfinishedChange mark;
    mark.kind = kind_;
    mark.names = scope_.names;
    mark.keys = scope_.keys;
    // The log's length and the backup counts are taken before the change adds to either; undo()
    // compares with them to see what was added.
    mark.log_length = log_length_ = log_length();
    for (int i = 0; i < kTypeTables; ++i)
        mark.log_counts[static_cast<std::size_t>(i)] = log_counts_[static_cast<std::size_t>(i)] =
            stored_record_count(log_folder() + kTableNames[i]);
    before_ = take_type_image(scope_, open_type_tables());
    for (int i = 0; i < kTypeTables; ++i)
        mark.seen[static_cast<std::size_t>(i)] =
            before_.tables[static_cast<std::size_t>(i)].present;
    mark.digests.resize(mark.names.size());
    for (int i = 0; i < kTypeTables; ++i) {
        const auto t = static_cast<std::size_t>(i);
        const std::vector<std::uint64_t> digests = name_digests(before_.tables[t], i, mark.names);
        for (std::size_t n = 0; n < mark.names.size(); ++n) mark.digests[n][t] = digests[n];
    }
    mark.before = before_;
    // Nothing in the tables may be changed before this has succeeded, as the mark is what a later
    // start undoes the change from.
    if (!write_mark(mark)) return;
    begun_ = open_ = true;
    // From here database reports and type entries are held: finish() releases the entries, undo()
    // drops them, and the first report goes into a box through take_failure().
    held_ = std::make_unique<dbase::HeldReports>();
    changelog::hold_type_entries();
}

TypeChange::~TypeChange() {
    // A change left without finish() or undo(), by an early return for instance, is undone here.
    if (open_) undo();
    stop_holding();
    // A failure no box took is said all the same.
    if (!failure_.empty()) show_error(failure_ + "\nThe program goes on.");
}

void TypeChange::stop_holding() {
    if (!held_) return;
    std::string first = held_->take();
    if (failure_.empty()) failure_ = std::move(first);
    held_.reset();
}

std::string TypeChange::take_failure() {
    stop_holding();
    std::string out = std::move(failure_);
    failure_.clear();
    if (open_) held_ = std::make_unique<dbase::HeldReports>();
    return out;
}

// Has to come after undo(), which sets put_back_: the sentence promises either that the type is
// back or that the next start does it.
std::string TypeChange::not_made(std::string_view not_done) {
    std::string out(not_done);
    out += put_back_ ? ": it is as it was before."
                     : ": the next start of the program puts it back as it was before.";
    if (const std::string first = take_failure(); !first.empty()) out += "\n" + first;
    return out;
}

void TypeChange::show_not_made(std::string_view message, std::string_view not_done, bool fatal) {
    // Keeps undo() from showing its own box; what it failed on goes into the text built here.
    tell_ = false;
    undo();
    std::string text = not_made(not_done);
    if (!message.empty()) text += "\n" + std::string(message);
    // Nothing is lost when the type is back: the station goes on. A type
    // only the next start can put back ends the program where the write's
    // failure ends it.
    if (fatal && !put_back_) {
        show_fatal_error(text + "\nThe program ends.");
    } else {
        show_error(text + "\nThe program goes on.");
    }
}

namespace {

// The default types a mode's end writes name no type a change took out of
// the tables: a renamed one is named by its new name, a deleted one by none.
void follow_default_types(ChangeKind kind, const std::vector<std::string>& names) {
    if (kind != ChangeKind::del && (kind != ChangeKind::rename || names.size() != 2)) return;
    for (auto& name : g_typedb.default_type_name) {
        if (name[0] == '\0') continue;
        // The name is padded for the comparison and written back without the blanks: with ONE
        // renamed to TWO, a default of ONE becomes TWO.
        const std::string held = padded_type_name(name);
        if (kind == ChangeKind::rename) {
            if (held == padded_type_name(names[0]))
                copy_text(name, NAME_SIZE, shown_type_name(names[1]));
        } else if (std::any_of(names.begin(), names.end(), [&](const std::string& gone) {
                       return held == padded_type_name(gone);
                   })) {
            name[0] = '\0';
        }
    }
}

}  // namespace

bool TypeChange::finish() {
    if (!open_) return begun_;
    const auto tables = open_type_tables();
    for (int i = 0; i < kTypeTables; ++i) {
        dbase::Table* t = tables[static_cast<std::size_t>(i)];
        // The tables are flushed before the log entries are written, and the mark goes last.
        // Stopped at a point before that, the change can still be undone from the mark.
        if (before_.tables[static_cast<std::size_t>(i)].present && t && dbase::failed(t->flush())) {
            undo();
            return false;
        }
    }
    // The entries last: the log names what is done.
    std::string why;
    if (!changelog::release_type_entries(home_folder(), &why)) {
        undo();
        // Set after undo(), so that the log's reason stands in place of what undo() may have left
        // there.
        failure_ = "The change log LOG\\V7_LOG.TXT cannot be written:\n" + why;
        return false;
    }
    // From here the destructor no longer undoes the change; if the mark cannot be removed, the
    // next start does, which is why the answer is then false.
    open_ = false;
    stop_holding();
    if (!remove_change_mark()) {
        show_error(
            "The mark of the change, LOG\\V7_TYPE.JNL, cannot be removed.\n"
            "The change is undone at the next start of the program.");
        return false;
    }
    follow_default_types(kind_, scope_.names);
    return true;
}

bool TypeChange::undo() {
    if (!open_) return true;
    // Cleared first, so that a second call does nothing and take_failure() does not start holding
    // reports again.
    open_ = false;
    changelog::drop_type_entries();
    int changed = 0;
    // A failure here does not end the undoing: the backups are still taken out, and ok carries the
    // failure on to where it keeps the mark in place.
    bool ok = put_type_image(before_, open_type_tables(), &changed);
    // Backups no entry names go with the change.
    ok = remove_added_backups(log_counts_) && ok;
    stop_holding();
    // The log is told of an undone change only when there was something to see: a record put back,
    // or a log file that has grown since the change began.
    if (ok && (changed > 0 || log_length() > log_length_))
        note_undone_change(kind_, scope_.names, false);
    // The mark goes only when all is back; otherwise it stays for the next start to undo from.
    ok = ok && remove_change_mark();
    put_back_ = ok;
    if (!ok && tell_) {
        // What failed first goes into this box, not into one of its own.
        std::string first = take_failure();
        if (!first.empty()) first = "\n" + first;
        show_error(
            format_text("Type %s could not be put back as it was before the change.\n"
                        "It is put back at the next start of the program.",
                        scope_.names.empty() ? std::string() : shown_type_name(scope_.names[0])) +
            first + "\nThe program goes on.");
    }
    return ok;
}

bool write_change_mark(ChangeKind kind, const std::vector<std::string>& args, bool replace) {
    if (!replace && earlier_change_reported(refused_change(kind, {}))) return false;
    UnfinishedChange mark;
    mark.kind = kind;
    mark.args = args;
    // No backup counts are taken for these marks; -1 makes remove_unnamed_backups pass over each
    // table.
    mark.log_counts.fill(-1);
    return write_mark(mark);
}

bool change_mark_exists() {
    return sys::file_exists(mark_path());
}

// The mark first: a list left without it names a change already ended,
// which the start-up removes.
bool remove_change_mark() {
    const bool removed = dbase::remove_whole_file(mark_path());
    if (removed) dbase::remove_whole_file(list_path());
    return removed;
}

// nullopt stands for no mark file that can be read. A mark whose contents are damaged still gives
// a value, and its state tells how much of it can be used, so a caller must look at the state
// before relying on the image.
std::optional<UnfinishedChange> read_unfinished_change() {
    const std::optional<std::string> bytes = sys::read_all(mark_path());
    if (!bytes) return std::nullopt;
    UnfinishedChange c = parse_mark(*bytes);
    // Both of the mark's own copies of the head lost: the list's.
    if (c.state == MarkState::unreadable) {
        if (const std::optional<std::string> list = sys::read_all(list_path())) {
            if (std::optional<UnfinishedChange> named = parse_list(*list)) c = std::move(*named);
        }
    }
    return c;
}

bool put_aside_damaged_mark() {
    if (!dbase::rename_whole_file(mark_path(), log_folder() + "V7_TYPE.BAD")) return false;
    dbase::remove_whole_file(list_path());
    return true;
}

std::vector<std::string> change_mark_work_files() {
    // Neither work file was ever acted on: each gets its name only once whole.
    std::vector<std::string> files = {mark_path() + ".$$$", list_path() + ".$$$"};
    // Without a mark the list names a change that never began or has ended, so it is left over
    // too; beside a mark it must stay.
    if (!sys::file_exists(mark_path())) files.push_back(list_path());
    return files;
}

bool undo_unfinished_change(const UnfinishedChange& change,
                            const std::function<bool(std::string_view)>& named, int* undone) {
    bool ok;
    {
        OpenedTables ref(ref_folder());
        ok = !ref.failed && put_type_image(change.before, ref.tables, undone);
        // Closing flushes, so its result counts as part of putting the records back. The block
        // ends the use of the REF tables before the LOG copies are opened.
        ok = ref.close() && ok;
    }
    return remove_unnamed_backups(change, named) && ok;
}

// Unlike remove_added_backups, this keeps added records whose backup name named() accepts, and it
// opens the copies itself instead of using the program's handles.
bool remove_unnamed_backups(const UnfinishedChange& change,
                            const std::function<bool(std::string_view)>& named) {
    OpenedTables log(log_folder());
    bool ok = true;
    for (int i = 0; i < kTypeTables; ++i) {
        const std::int64_t before = change.log_counts[static_cast<std::size_t>(i)];
        dbase::Table* t = log.tables[static_cast<std::size_t>(i)];
        if (before < 0 || !t || t->record_count() <= before) continue;
        ok = remove_orphans(t, is_curve_table(i), before, named) && ok;
    }
    return log.close() && !log.failed && ok;
}

// For each name, in the order of change.names, the numbers of the tables whose records differ now:
// with two names and only the second's V7CURVE changed, {{}, {1}}. nullopt means that no
// comparison was possible.
std::optional<std::vector<std::vector<int>>> tables_changed_since(const UnfinishedChange& change) {
    if (change.digests.size() != change.names.size()) return std::nullopt;
    OpenedTables ref(ref_folder());
    if (ref.failed) return std::nullopt;
    const TypeImage now = take_type_image({change.names, change.keys}, ref.tables);
    std::vector<std::vector<int>> changed(change.names.size());
    for (int i = 0; i < kTypeTables; ++i) {
        const auto t = static_cast<std::size_t>(i);
        if (!change.seen[t]) continue;
        const std::vector<std::uint64_t> digests = name_digests(now.tables[t], i, change.names);
        for (std::size_t n = 0; n < change.names.size(); ++n)
            if (digests[n] != change.digests[n][t]) changed[n].push_back(i);
    }
    return changed;
}

bool finish_unfinished_files(const UnfinishedChange& change) {
    if (change.args.empty()) return true;
    bool ok = true;
    if (change.kind == ChangeKind::install) {
        // The arguments are pairs of source and target with the work folder last: of five, 0 is
        // renamed to 1 and 2 to 3, and 4 is the folder. A source no longer there is taken as
        // already renamed, so an interrupted run can be taken up again.
        for (std::size_t i = 0; i + 1 < change.args.size(); i += 2) {
            if (sys::file_exists(change.args[i]))
                ok = dbase::rename_whole_file(change.args[i], change.args[i + 1]) && ok;
        }
    }
    return dbase::remove_work_folder(change.args.back()) && ok;
}

const char* change_kind_words(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::save:
            return "save";
        case ChangeKind::del:
            return "delete";
        case ChangeKind::rename:
            return "rename";
        case ChangeKind::restore:
            return "restore from a LOG backup";
        case ChangeKind::import:
            return "import";
        case ChangeKind::media_copy:
            return "copy from a *.DBS file";
        case ChangeKind::clean_up:
            return "log clean-up";
        default:
            return "copy to a *.DBS file";
    }
}

void note_undone_change(ChangeKind kind, const std::vector<std::string>& names, bool at_start_up) {
    // A delete takes out each of its types, so each gets a note; for the other kinds only the
    // first name does, which for a rename is the old one. Without names nothing is written.
    const std::size_t noted =
        kind == ChangeKind::del ? names.size() : std::min<std::size_t>(names.size(), 1);
    for (std::size_t i = 0; i < noted; ++i)
        changelog::write_log_note(home_folder(), undone_change_line(kind, names[i], at_start_up));
}

std::string undone_change_line(ChangeKind kind, const std::string& name, bool at_start_up) {
    return "Type: " + name + "\nUnfinished " + change_kind_words(kind) + " of this type undone" +
           (at_start_up ? " at start-up" : "") + ": the type is as it was before it";
}
