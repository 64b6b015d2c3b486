// The .DBF file and the record buffer.
//
// Header (32 bytes): version (0x03), date of last update, record count,
// header length, record length, the incomplete-transaction ("in change") mark
// at byte 14, production index flag at byte 28. Then one
// 32-byte descriptor per field (name, type, width, decimals, index flag at
// byte 31), a 0x0D terminator, the records (a deletion flag and the fields,
// no separators) and a 0x1A end-of-file byte.

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/dbase/dbase.h"
#include "platform/dbase/format.h"
#include "platform/dbase/layout.h"
#include "platform/dbase/leftovers.h"
#include "platform/dbase/mdx.h"
#include "platform/sys/paths.h"

namespace dbase {
namespace {

using detail::get16;
using detail::get32;
using detail::put16;
using detail::put32;

constexpr std::uint8_t kVersion = 0x03;
using detail::kEndOfFile;
using detail::kInChangeByte;
constexpr std::size_t kMaxFields = 255;

Code map_open(detail::OpenResult r) {
    switch (r) {
        case detail::OpenResult::ok:
            return Code::ok;
        case detail::OpenResult::not_found:
            return Code::file_not_found;
        case detail::OpenResult::exists:
            return Code::file_exists;
        case detail::OpenResult::locked:
            return Code::locked;
        case detail::OpenResult::failed:
            break;
    }
    return Code::open_failed;
}

bool valid_field(const FieldInfo& f) {
    switch (f.type) {
        case 'C':
            return f.width >= 1 && f.width <= 254 && f.decimals == 0;
        case 'N':
        case 'F':
            return f.width >= 1 && f.width <= 20 && f.decimals >= 0 && f.decimals <= 15 &&
                   (f.decimals == 0 || f.decimals <= f.width - 2);
        case 'D':
            return f.width == 8 && f.decimals == 0;
        case 'L':
            return f.width == 1 && f.decimals == 0;
        default:
            return false;
    }
}

// The table files open in this program (see detail::TableFile).
std::mutex g_files_mutex;
std::vector<std::weak_ptr<detail::TableFile>> g_files;

// The open table file at `native`, or the file opened (or created) anew and
// locked against other programs.
Code share_file(const std::string& native, bool create,
                std::shared_ptr<detail::TableFile>& shared) {
    std::lock_guard lock(g_files_mutex);
    std::erase_if(g_files, [](const auto& f) { return f.expired(); });
    // The name is looked up once, not once per open file.
    detail::FileId named;
    if (!create && detail::file_id(native, named)) {
        for (auto& f : g_files) {
            shared = f.lock();
            if (shared && shared->file.is(named)) return Code::ok;
        }
    }
    shared = std::make_shared<detail::TableFile>();
    Code c = map_open(create ? shared->file.create_new(native, true)
                             : shared->file.open_existing(native, true));
    if (failed(c)) {
        shared.reset();
        return c;
    }
    g_files.push_back(shared);
    return Code::ok;
}

bool same_file(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

namespace detail {
TableFile::~TableFile() = default;

Code read_layout(const File& file, TableLayout& out) {
    const std::uint64_t size = file.size();
    if (size == 0) return Code::empty_file;
    if (size < 32) return Code::bad_header;
    std::uint8_t h[32];
    if (!file.read_at(0, h, sizeof h)) return Code::read_failed;
    if ((h[0] & 0x07) != 3) return Code::bad_header;
    out.count = get32(h + 4);
    out.header_len = get16(h + 8);
    out.record_len = get16(h + 10);
    out.production = h[28] != 0;
    out.in_change = h[kInChangeByte] != 0;
    if (out.header_len < 65 || out.header_len > size || out.record_len < 2) return Code::bad_header;

    std::vector<std::uint8_t> head(out.header_len);
    if (!file.read_at(0, head.data(), head.size())) return Code::read_failed;
    std::size_t offset = 0;
    out.fields.clear();
    std::size_t pos = 32;
    for (; pos + 32 <= out.header_len && head[pos] != 0x0D; pos += 32) {
        const std::uint8_t* d = head.data() + pos;
        const char* raw = reinterpret_cast<const char*>(d);
        FieldLayout f;
        f.name = normalize_name(std::string_view(raw, strnlen(raw, 11)));
        f.type = static_cast<char>(d[11]);
        f.width = d[16];
        f.decimals = d[17];
        if (f.type == 'C') {  // wide character fields keep the high byte of the width here
            f.width += 256 * f.decimals;
            f.decimals = 0;
        }
        if (f.name.empty() || f.width == 0) return Code::bad_header;
        offset += static_cast<std::size_t>(f.width);
        out.fields.push_back(std::move(f));
    }
    if (out.fields.empty() || offset + 1 != out.record_len) return Code::bad_header;
    if (pos >= out.header_len || head[pos] != 0x0D) return Code::bad_header;

    // The record count is checked against the file length before it is used.
    // Bytes past the counted records are an append that never returned: the
    // count stands and they are cut at the next write.
    const std::uint64_t expected = out.header_len + std::uint64_t(out.count) * out.record_len;
    // Other writers leave bytes after the terminator (dBase III a 0x00). A
    // header length past the terminator is taken where the file holds the
    // records it counts after it, the first beginning with a deletion flag:
    // otherwise the length may be what is wrong, and every record would be
    // read from the wrong place.
    if (pos + 1 != out.header_len) {
        char flag = ' ';
        if (size < expected || (out.count > 0 && (!file.read_at(out.header_len, &flag, 1) ||
                                                  (flag != ' ' && flag != '*'))))
            return Code::bad_header;
    }
    return size < expected ? Code::length_mismatch : Code::ok;
}
}  // namespace detail

Table::~Table() = default;

Code Table::fail(Code c, std::string_view what, bool quiet) {
    return ctx_->fail(c, what, name_, quiet);
}

Code Table::open_file(std::string_view name) {
    if (name.empty()) return Code::bad_argument;
    name_ = detail::with_extension(name, ".DBF");
    native_ = sys::to_native(name_).string();
    Code c = share_file(native_, false, shared_);
    if (failed(c)) return c;
    c = read_header();
    if (!failed(c) && shared_->name.empty()) {
        shared_->name = name_;
        shared_->header_len = header_len_;
        shared_->record_len = record_len_;
    }
    return c;
}

Code Table::read_header() {
    detail::TableLayout layout;
    const Code c = detail::read_layout(file(), layout);
    if (failed(c)) return c;
    header_len_ = layout.header_len;
    record_len_ = layout.record_len;
    production_flag_ = layout.production;
    std::size_t offset = 0;
    for (const detail::FieldLayout& f : layout.fields) {
        fields_.push_back(
            std::unique_ptr<Field>(new Field(this, f.name, f.type, f.width, f.decimals,
                                             static_cast<int>(fields_.size()) + 1, offset)));
        offset += static_cast<std::size_t>(f.width);
    }
    if (shared_->name.empty()) {  // the first open of the file in this program
        shared_->in_change = shared_->left_in_change = layout.in_change;
        shared_->index_stale = shared_->in_change && production_flag_;
    }
    shared_->count = layout.count;
    record_.assign(record_len_, ' ');
    original_ = record_;
    return Code::ok;
}

Code Table::create_file(std::string_view name, const std::vector<FieldInfo>& fields,
                        const std::vector<TagInfo>& tags) {
    if (name.empty()) return Code::bad_argument;
    name_ = detail::with_extension(name, ".DBF");
    native_ = sys::to_native(name_).string();
    if (fields.empty() || fields.size() > kMaxFields) return Code::bad_field_list;
    std::size_t offset = 0;
    for (const FieldInfo& f : fields) {
        std::string field_name = detail::normalize_name(f.name);
        if (field_name.empty() || !valid_field(f)) return Code::bad_field_list;
        fields_.push_back(
            std::unique_ptr<Field>(new Field(this, field_name, f.type, f.width, f.decimals,
                                             static_cast<int>(fields_.size()) + 1, offset)));
        offset += static_cast<std::size_t>(f.width);
    }
    if (offset + 1 > 0xFFFF) return Code::bad_field_list;
    if (!tags.empty()) {
        Code c = check_tags(tags);
        if (failed(c)) return c;
    }
    header_len_ = static_cast<std::uint32_t>(32 + 32 * fields.size() + 1);
    record_len_ = static_cast<std::uint32_t>(offset + 1);

    std::vector<std::uint8_t> bytes(header_len_ + 1, 0);
    bytes[0] = kVersion;
    detail::put_today(bytes.data() + 1);
    put16(bytes.data() + 8, header_len_);
    put16(bytes.data() + 10, record_len_);
    bytes[28] = tags.empty() ? 0 : 1;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const Field& f = *fields_[i];
        std::uint8_t* d = bytes.data() + 32 + 32 * i;
        std::memcpy(d, f.name().data(), f.name().size());
        d[11] = static_cast<std::uint8_t>(f.type());
        d[16] = static_cast<std::uint8_t>(f.width());
        d[17] = static_cast<std::uint8_t>(f.decimals());
        for (const TagInfo& t : tags)
            if (detail::normalize_name(t.expression) == f.name()) d[31] = 1;
    }
    bytes[header_len_ - 1] = 0x0D;
    bytes[header_len_] = kEndOfFile;

    Code c = share_file(native_, true, shared_);
    if (failed(c)) return c;
    shared_->name = name_;
    shared_->header_len = header_len_;
    shared_->record_len = record_len_;
    if (!file().write_at(0, bytes.data(), bytes.size()) || !file().sync()) {
        shared_.reset();
        std::remove(native_.c_str());
        return Code::write_failed;
    }
    production_flag_ = !tags.empty();
    record_.assign(record_len_, ' ');
    original_ = record_;
    return Code::ok;
}

Field* Table::field(std::string_view name) {
    std::string wanted = detail::normalize_name(name);
    for (auto& f : fields_)
        if (f->name() == wanted) return f.get();
    fail(Code::field_not_found, "Looking up the field " + std::string(name),
         !ctx_->settings.report_field_name);
    return nullptr;
}

const Field* Table::key_field(const std::string& name) const {
    for (auto& f : fields_)
        if (f->name() == name) return f.get();
    return nullptr;
}

Field* Table::field(int number) {
    if (number < 1 || number > field_count()) {
        fail(Code::bad_argument, "Field number " + std::to_string(number));
        return nullptr;
    }
    return fields_[static_cast<std::size_t>(number - 1)].get();
}

Index* Table::index(int i) {
    if (i < 0 || i >= index_count()) return nullptr;
    return shared_->indexes[static_cast<std::size_t>(i)].get();
}

Tag* Table::tag(std::string_view name) {
    for (auto& idx : shared_->indexes)
        if (Tag* t = idx->tag(name)) return t;
    fail(Code::tag_not_found, "Looking up the tag " + std::string(name));
    return nullptr;
}

Code Table::select_tag(Tag* tag) {
    if (tag && tag->index_->table_ != shared_.get())
        return fail(Code::bad_argument, "Selecting the tag " + tag->name());
    selected_ = tag;
    return Code::ok;
}

Index* Table::attach(std::unique_ptr<Index> index) {
    shared_->indexes.push_back(std::move(index));
    Index* raw = shared_->indexes.back().get();
    if (!selected_) selected_ = raw->tag(0);
    return raw;
}

Index* Table::open_index_named(const std::string& native) const {
    for (auto& idx : shared_->indexes)
        if (idx->native_ == native) return idx.get();
    return nullptr;
}

// The index file's full name; fails for no name or an index open already.
Code Table::new_index_name(std::string_view name, std::string& full) const {
    if (name.empty()) return Code::bad_argument;
    full = detail::with_extension(name, ".MDX");
    return open_index_named(sys::to_native(full).string()) ? Code::index_open : Code::ok;
}

Index* Table::open_index(std::string_view name) {
    std::string full;
    Code c = new_index_name(name, full);
    auto idx = std::unique_ptr<Index>(new Index(shared_.get()));
    if (!failed(c)) c = idx->open_file(*this, full);
    if (!failed(c) && shared_->left_in_change) c = recover(*idx);
    if (failed(c)) {
        ctx_->fail(c, "Opening an index file", full.empty() ? name_ : full,
                   c != Code::index_open && c != Code::bad_argument && !ctx_->settings.report_open);
        return nullptr;
    }
    return attach(std::move(idx));
}

Index* Table::create_index(std::string_view name, const std::vector<TagInfo>& tags) {
    std::string full;
    Code c = new_index_name(name, full);
    if (!failed(c)) c = check_tags(tags);
    if (!failed(c)) c = commit();
    auto idx = std::unique_ptr<Index>(new Index(shared_.get()));
    if (!failed(c)) {
        idx->production_ =
            same_file(sys::to_native(full).string(),
                      sys::to_native(detail::replace_extension(name_, ".MDX")).string());
        c = idx->create_file(*this, full, tags);
    }
    if (!failed(c) && idx->production_) c = mark_production(*idx);
    if (!failed(c) && idx->production_) shared_->index_stale = false;
    if (failed(c)) {
        ctx_->fail(c, "Creating an index file", full.empty() ? name_ : full);
        return nullptr;
    }
    return attach(std::move(idx));
}

Code Table::move_into_place(const std::string& dbf) {
    if (!file().sync()) return Code::write_failed;
    for (auto& idx : shared_->indexes) {
        if (!idx->file_.sync()) return Code::write_failed;
        std::string mdx = detail::replace_extension(dbf, ".MDX");
        std::string native = sys::to_native(mdx).string();
        // An index left without its table by an earlier stop is replaced.
        if (!detail::replace_file(idx->native_, native)) return Code::write_failed;
        idx->name_ = mdx;
        idx->native_ = native;
    }
    std::string native = sys::to_native(dbf).string();
    if (!detail::install_new_file(native_, native)) return Code::write_failed;
    name_ = dbf;
    native_ = native;
    shared_->name = dbf;
    return Code::ok;
}

Code Table::mark_production(const Index& index) {
    std::uint8_t one = 1;
    if (!file().write_at(28, &one, 1)) return Code::write_failed;
    for (auto& t : index.tags_)
        if (!file().write_at(32 + 32 * std::uint64_t(t->field_number_ - 1) + 31, &one, 1))
            return Code::write_failed;
    production_flag_ = true;
    return Code::ok;
}

Tag* Table::seek_tag() {
    if (selected_) return selected_;
    return shared_->indexes.empty() ? nullptr : shared_->indexes.front()->tag(0);
}

Code Table::read_records(std::uint32_t first, std::uint32_t n, char* buf) const {
    return shared_->read_records(first, n, buf) ? Code::ok : Code::read_failed;
}

Code Table::load(std::uint32_t recno, const Tag* tag, const char* key) {
    std::vector<char> rec(record_len_);
    Code c = read_records(recno, 1, rec.data());
    if (failed(c)) {
        position_end();
        return fail(c, "Reading record " + std::to_string(recno));
    }
    if (tag && std::memcmp(rec.data() + 1 + tag->offset_, key, tag->key_len_) != 0)
        return fail(Code::bad_index, "Reading the index");
    record_ = rec;
    original_ = std::move(rec);
    recno_ = recno;
    eof_ = bof_ = changed_ = appending_ = false;
    return Code::ok;
}

void Table::position_end() {
    recno_ = count() + 1;
    eof_ = true;
    bof_ = changed_ = appending_ = false;
    std::fill(record_.begin(), record_.end(), ' ');
    original_ = record_;
}

// The record of the tree's current entry. An entry whose record does not
// hold its key (a damaged index, or one left behind by a change it missed)
// is refused: it would land on a wrong record, and skipping on from there
// could circle for ever.
Code Table::position_on(detail::Tree& tree, Code result) {
    std::uint32_t recno = tree.recno();
    const char* key = tree.key();
    if (!key || recno < 1 || recno > count()) return fail(Code::bad_index, "Reading the index");
    Code c = load(recno, &tree.tag, key);
    return failed(c) ? c : result;
}

Code Table::write_mark(bool on) {
    std::uint8_t mark = on ? 1 : 0;
    return file().write_at(kInChangeByte, &mark, 1) ? Code::ok : Code::write_failed;
}

Code Table::cut_unfinished_append(bool* cut) {
    detail::TableFile& f = *shared_;
    if (cut) *cut = false;
    if (f.tail_checked) return Code::ok;
    const std::uint64_t end = header_len_ + std::uint64_t(count()) * record_len_;
    char last = kEndOfFile;
    const std::uint64_t size = file().size();
    if (size > end && (size != end + 1 || !file().read_at(end, &last, 1) || last != kEndOfFile)) {
        // One unfinished append leaves at most a record and its end byte;
        // more is no append of ours (records counted by a header that
        // storage damage set back), and is cut only once it is kept.
        if (size - end > record_len_ + 1) {
            std::string tail(size - end, '\0');
            if (!file().read_at(end, tail.data(), tail.size())) return Code::read_failed;
            const std::string kept = keep_cut_bytes(name_, tail);
            if (kept.empty()) return Code::write_failed;
            ctx_->log(name_ + ": " + std::to_string(tail.size()) +
                      " bytes after its counted records were cut off and kept in " + kept);
        }
        char eof = kEndOfFile;
        if (!file().truncate(end) || !file().write_at(end, &eof, 1)) return Code::write_failed;
        if (cut) *cut = true;
    }
    f.tail_checked = true;
    return Code::ok;
}

Code Table::begin_change() {
    detail::TableFile& f = *shared_;
    if (failed(cut_unfinished_append())) return Code::write_failed;
    if (f.in_change || !detail::crash_safety()) return Code::ok;
    // Flushed before the change, so no page of the change reaches the disk
    // without it.
    if (failed(write_mark(true)) || !file().sync()) return Code::write_failed;
    f.in_change = true;
    return Code::ok;
}

Code Table::end_change() {
    detail::TableFile& f = *shared_;
    if (!f.in_change || f.index_stale) return Code::ok;
    // Not flushed: a clear mark that a power cut loses costs only a rebuild.
    Code c = write_mark(false);
    if (!failed(c)) f.in_change = false;
    return c;
}

Code Table::recover(Index& index) {
    Code c = index.rebuild();
    if (failed(c)) return c;
    if (index.production_) shared_->index_stale = false;
    ctx_->log(name_ + ": a change was cut short; the index " + index.name() +
              " was rebuilt from the table");
    return Code::ok;
}

Code Table::write_count() {
    std::uint8_t h[7];
    detail::put_today(h);
    put32(h + 3, count());
    return file().write_at(1, h, sizeof h) ? Code::ok : Code::write_failed;
}

// A change that fails to reach the files stays pending: the next move,
// flush or close tries it again instead of reporting success. The keys are
// replaced first (a new key goes in before the old one goes, as only adding
// can fail), then the record is written.
Code Table::commit() {
    if (!changed_) return Code::ok;
    if (appending_ || recno_ < 1 || recno_ > count()) {
        changed_ = false;
        return Code::ok;
    }
    // The keys to replace are those stored, which another open of the table
    // may have changed since this one read the record.
    std::vector<char> stored(record_len_);
    Code c = read_records(recno_, 1, stored.data());
    if (failed(c)) return fail(c, "Reading record " + std::to_string(recno_));
    if (failed(c = begin_change())) return fail(c, "Writing record " + std::to_string(recno_));
    for (auto& idx : shared_->indexes) {
        for (auto& t : idx->tags_) {
            const char* before = stored.data() + 1 + t->offset_;
            const char* after = record_.data() + 1 + t->offset_;
            if (std::memcmp(before, after, t->key_len_) == 0) continue;
            detail::Tree tree(*idx, *t);
            c = tree.insert(after, recno_);
            if (!failed(c)) c = tree.remove(before, recno_);
            if (failed(c)) return fail(c, "Updating the index " + idx->name());
        }
    }
    std::uint8_t date[3];
    detail::put_today(date);
    if (!file().write_at(header_len_ + std::uint64_t(recno_ - 1) * record_len_, record_.data(),
                         record_len_) ||
        !file().write_at(1, date, 3))
        return fail(Code::write_failed, "Writing record " + std::to_string(recno_));
    original_ = record_;
    changed_ = false;
    return Code::ok;
}

Code Table::top() {
    return move_to_end(false);
}

Code Table::bottom() {
    return move_to_end(true);
}

Code Table::move_to_end(bool last) {
    Code c = commit();
    if (failed(c)) return c;
    if (Tag* t = selected_) {
        detail::Tree tree(*t->index_, *t);
        if (last ? tree.last() : tree.first()) return position_on(tree, Code::ok);
        if (failed(tree.error)) return fail(tree.error, "Reading the index");
    } else if (count() > 0) {
        return load(last ? count() : 1);
    }
    position_end();
    return Code::eof;
}

Code Table::skip(long n) {
    Code c = commit();
    if (failed(c)) return c;
    bool at_end = eof_ || recno_ > count();
    if (n == 0) return at_end ? Code::eof : Code::ok;
    bool forward = n > 0;
    if (at_end && forward) {
        position_end();
        return Code::eof;
    }

    if (!selected_) {
        long long target = (at_end ? count() + 1 : recno_) + static_cast<long long>(n);
        if (target > count()) {
            position_end();
            return Code::eof;
        }
        if (target < 1) {
            if (count() == 0) {
                position_end();
                return Code::eof;
            }
            c = load(1);
            bof_ = !failed(c);
            return failed(c) ? c : Code::bof;
        }
        return load(static_cast<std::uint32_t>(target));
    }

    detail::Tree tree(*selected_->index_, *selected_);
    bool ok;
    long steps;
    if (at_end) {
        ok = tree.last();
        steps = -n - 1;
    } else if (recno_ == 0) {  // not positioned yet: from before the first key
        ok = forward && tree.first();
        steps = n - 1;
    } else {
        ok = tree.find(original_.data() + 1 + selected_->offset_, recno_);
        if (!ok)
            return fail(failed(tree.error) ? tree.error : Code::bad_index, "Reading the index");
        steps = forward ? n : -n;
    }
    const bool from_record = !at_end && recno_ != 0;
    for (; ok && steps > 0; --steps) ok = forward ? tree.next() : tree.prev();
    if (ok && from_record) {
        int order = tree.order(original_.data() + 1 + selected_->offset_, recno_);
        if (forward ? order <= 0 : order >= 0)
            return fail(Code::bad_index, "Reading the index");  // led back
    }
    if (ok) return position_on(tree, Code::ok);
    if (failed(tree.error)) return fail(tree.error, "Reading the index");
    if (!forward && tree.first()) {
        c = position_on(tree, Code::bof);
        bof_ = !failed(c);
        return c;
    }
    if (failed(tree.error)) return fail(tree.error, "Reading the index");
    position_end();
    return Code::eof;
}

Code Table::go(long record) {
    Code c = commit();
    if (failed(c)) return c;
    if (record < 1 || record > static_cast<long>(count()))
        return fail(Code::no_record, "Going to record " + std::to_string(record),
                    !ctx_->settings.report_go);
    return load(static_cast<std::uint32_t>(record));
}

Code Table::seek(std::string_view key) {
    Code c = commit();
    if (failed(c)) return c;
    Tag* t = seek_tag();
    if (!t) return fail(Code::no_tag, "Seeking a key");
    std::size_t len = std::min(key.size(), static_cast<std::size_t>(t->key_len_));
    detail::Tree tree(*t->index_, *t);
    if (!tree.lower_bound(key.data(), len)) {
        if (failed(tree.error)) return fail(tree.error, "Reading the index");
        position_end();
        return Code::eof;
    }
    bool match = std::memcmp(tree.key(), key.data(), len) == 0;
    return position_on(tree, match ? Code::found : Code::after);
}

Code Table::seek_next(std::string_view key) {
    Code c = commit();
    if (failed(c)) return c;
    Tag* t = seek_tag();
    if (!t) return fail(Code::no_tag, "Seeking a key");
    std::size_t len = std::min(key.size(), static_cast<std::size_t>(t->key_len_));
    const char* current = original_.data() + 1 + t->offset_;
    if (eof_ || recno_ < 1 || recno_ > count() || std::memcmp(current, key.data(), len) != 0)
        return seek(key);
    detail::Tree tree(*t->index_, *t);
    if (!tree.find(current, recno_))
        return fail(failed(tree.error) ? tree.error : Code::bad_index, "Reading the index");
    if (!tree.next()) {
        if (failed(tree.error)) return fail(tree.error, "Reading the index");
        position_end();
        return Code::eof;
    }
    if (tree.order(current, recno_) <= 0) return fail(Code::bad_index, "Reading the index");
    bool match = std::memcmp(tree.key(), key.data(), len) == 0;
    return position_on(tree, match ? Code::found : Code::after);
}

Code Table::append_start() {
    Code c = commit();
    if (failed(c)) return c;
    appending_ = true;
    record_[0] = ' ';
    return Code::ok;
}

void Table::blank() {
    std::fill(record_.begin() + 1, record_.end(), ' ');
    if (!appending_ && recno_ >= 1 && recno_ <= count()) changed_ = true;
}

// A failed append takes back what it wrote, so the table keeps its length
// and its indexes and the record can be appended again.
Code Table::append() {
    if (!appending_) return fail(Code::not_appending, "Appending a record");
    const std::uint32_t before = count(), recno = count() + 1;
    Code c = begin_change();
    if (failed(c)) return fail(c, "Appending a record");
    std::vector<char> out(record_);
    out.push_back(kEndOfFile);
    c = file().write_at(header_len_ + std::uint64_t(before) * record_len_, out.data(), out.size())
            ? Code::ok
            : Code::write_failed;
    if (!failed(c)) {
        count() = recno;
        c = write_count();
    }
    std::size_t done = 0;  // tags given the new key
    for (auto& idx : shared_->indexes) {
        for (auto& t : idx->tags_) {
            if (failed(c)) break;
            detail::Tree tree(*idx, *t);
            c = tree.insert(record_.data() + 1 + t->offset_, recno);
            if (!failed(c)) ++done;
        }
    }
    if (failed(c)) {
        for (auto& idx : shared_->indexes) {
            for (auto& t : idx->tags_) {
                if (done == 0) break;
                --done;
                detail::Tree(*idx, *t).remove(record_.data() + 1 + t->offset_, recno);
            }
        }
        count() = before;
        char eof = kEndOfFile;
        std::uint64_t end = header_len_ + std::uint64_t(before) * record_len_;
        (void)(file().truncate(end) && file().write_at(end, &eof, 1));
        (void)write_count();
        return fail(c, "Appending a record");
    }
    recno_ = recno;
    original_ = record_;
    appending_ = changed_ = eof_ = bof_ = false;
    return Code::ok;
}

Code Table::remove_last_record() {
    Code c = commit();
    if (failed(c)) return c;
    const std::uint32_t last = count();
    if (last == 0) return fail(Code::no_current_record, "Removing the last record");
    std::vector<char> rec(record_len_);
    if (failed(c = read_records(last, 1, rec.data())))
        return fail(c, "Reading record " + std::to_string(last));
    if (failed(c = begin_change())) return fail(c, "Removing the last record");
    for (auto& idx : shared_->indexes) {
        for (auto& t : idx->tags_) {
            c = detail::Tree(*idx, *t).remove(rec.data() + 1 + t->offset_, last);
            if (failed(c)) return fail(c, "Updating the index " + idx->name());
        }
    }
    // The count first: a record past it is an unfinished append, which the
    // next change cuts if the cut below does not.
    count() = last - 1;
    if (failed(c = write_count())) {
        count() = last;
        return fail(c, "Removing the last record");
    }
    shared_->tail_checked = false;
    const std::uint64_t end = header_len_ + std::uint64_t(last - 1) * record_len_;
    char eof = kEndOfFile;
    if (file().truncate(end)) {
        if (file().write_at(end, &eof, 1)) shared_->tail_checked = true;
    } else {
        // A record left past the count is taken for an append cut short,
        // which a mend may count again: it stays, but deleted. When even
        // that fails, the record is not out.
        const char deleted = '*';
        if (!file().write_at(end, &deleted, 1)) {
            position_end();
            return fail(Code::write_failed, "Removing the last record");
        }
    }
    position_end();
    return Code::ok;
}

Code Table::delete_record() {
    if (appending_ || eof_ || recno_ < 1 || recno_ > count())
        return fail(Code::no_current_record, "Deleting a record");
    record_[0] = '*';
    changed_ = true;
    return Code::ok;
}

Code Table::assign_record(std::string_view bytes) {
    if (bytes.size() != record_len_) return fail(Code::bad_argument, "Assigning a record");
    if (!appending_ && (eof_ || recno_ < 1 || recno_ > count()))
        return fail(Code::no_current_record, "Assigning a record");
    std::copy(bytes.begin(), bytes.end(), record_.begin());
    changed_ = true;
    return Code::ok;
}

Code Table::pack() {
    // Another open of the table would go on with record numbers and a
    // record buffer that the pack makes wrong.
    if (shared_.use_count() > 1) return fail(Code::in_use, "Packing");
    Code c = commit();
    if (failed(c)) return c;
    // The new file takes the counted records only: what follows them goes
    // by the rule of every change.
    if (failed(c = cut_unfinished_append())) return fail(c, "Packing");
    // Up to 1 MB at a time; a small table needs no more than itself.
    const std::uint32_t per_chunk =
        std::max<std::uint32_t>(1, std::min<std::uint32_t>((1u << 20) / record_len_, count()));
    std::vector<char> chunk(std::size_t(per_chunk) * record_len_);
    bool any_deleted = false;
    for (std::uint32_t first = 1; first <= count() && !any_deleted; first += per_chunk) {
        std::uint32_t n = std::min(per_chunk, count() - first + 1);
        if (failed(c = read_records(first, n, chunk.data()))) return fail(c, "Packing");
        for (std::uint32_t i = 0; i < n; ++i)
            if (chunk[std::size_t(i) * record_len_] == '*') any_deleted = true;
    }

    if (any_deleted) {
        // The kept records go to a new file beside the table, which then
        // takes the table's place; until then the table stays as it was.
        std::filesystem::path work = detail::work_path(native_);
        std::error_code ec;
        std::filesystem::remove(work, ec);
        detail::File out;
        c = map_open(out.create_new(work, true));
        if (failed(c)) return fail(c == Code::file_exists ? Code::write_failed : c, "Packing");
        std::vector<char> head(header_len_);
        bool ok = file().read_at(0, head.data(), head.size());
        std::uint64_t pos = header_len_;
        std::uint32_t kept = 0;
        for (std::uint32_t first = 1; ok && first <= count(); first += per_chunk) {
            std::uint32_t n = std::min(per_chunk, count() - first + 1);
            ok = !failed(read_records(first, n, chunk.data()));
            std::size_t used = 0;
            for (std::uint32_t i = 0; ok && i < n; ++i) {
                const char* rec = chunk.data() + std::size_t(i) * record_len_;
                if (rec[0] == '*') continue;
                std::memmove(chunk.data() + used, rec, record_len_);
                used += record_len_;
                ++kept;
            }
            ok = ok && out.write_at(pos, chunk.data(), used);
            pos += used;
        }
        detail::put_today(head.data() + 1);
        put32(head.data() + 4, kept);
        // Marked until the new indexes are in place too.
        head[kInChangeByte] = detail::crash_safety() ? 1 : 0;
        char eof = kEndOfFile;
        ok = ok && out.write_at(0, head.data(), head.size()) && out.write_at(pos, &eof, 1) &&
             out.sync();
        // The indexes of the kept records are written beside theirs as well,
        // so that the table and its indexes change together or not at all.
        std::vector<detail::IndexImage> images(shared_->indexes.size());
        for (std::size_t i = 0; ok && i < images.size(); ++i)
            ok = !failed(shared_->indexes[i]->prepare(out, kept, images[i]));
        ok = ok && detail::replace_file(work, native_);
        if (!ok) {
            out.close();
            std::filesystem::remove(work, ec);
            return fail(Code::write_failed, "Packing");
        }
        file() = std::move(out);
        count() = kept;
        shared_->in_change = detail::crash_safety();
        shared_->tail_checked = true;
        position_start();
        Code result = Code::ok;
        for (std::size_t i = 0; i < images.size(); ++i)
            if (failed(c = shared_->indexes[i]->install(images[i])))
                result = ctx_->fail(c, "Rebuilding an index", shared_->indexes[i]->name());
        if (failed(result)) {
            shared_->index_stale = true;
            return result;
        }
        for (auto& idx : shared_->indexes)
            if (idx->production_) shared_->index_stale = false;
        if (failed(c = end_change())) return fail(c, "Packing");
        return Code::ok;
    }
    position_start();
    return reindex();
}

void Table::position_start() {
    recno_ = 0;
    eof_ = bof_ = changed_ = appending_ = false;
    std::fill(record_.begin(), record_.end(), ' ');
    original_ = record_;
}

Code Table::reindex() {
    Code c = commit();
    if (failed(c)) return c;
    for (auto& idx : shared_->indexes) {
        c = idx->rebuild();
        if (failed(c)) return ctx_->fail(c, "Rebuilding an index", idx->name());
        if (idx->production_) shared_->index_stale = false;
    }
    return Code::ok;
}

Code Table::flush() {
    Code c = commit();
    if (failed(c)) return c;
    if (!file().sync()) return fail(Code::write_failed, "Flushing the table");
    for (auto& idx : shared_->indexes)
        if (!idx->file_.sync())
            return ctx_->fail(Code::write_failed, "Flushing the index", idx->name());
    // The mark stays until the close: the next change of an open table needs
    // no flush of its own to set it again.
    return Code::ok;
}

Code Table::drop_change() {
    if (appending_) {
        appending_ = changed_ = false;
        record_ = original_;
        return Code::ok;
    }
    if (!changed_) return Code::ok;
    for (auto& idx : shared_->indexes) {
        for (auto& t : idx->tags_) {
            const std::size_t at = 1 + t->offset_;
            if (std::memcmp(original_.data() + at, record_.data() + at, t->key_len_) != 0)
                return fail(Code::bad_argument, "Giving up a change of a key", true);
        }
    }
    record_ = original_;
    changed_ = false;
    return Code::ok;
}

Code Table::close() {
    return ctx_->close_table(this);
}

Code Table::close_files() {
    if (!shared_) return Code::ok;
    Code c = flush();
    // The last open of the file ends its change.
    if (!failed(c) && shared_.use_count() == 1 && failed(c = end_change()))
        fail(c, "Closing the table");
    selected_ = nullptr;
    shared_.reset();
    return c;
}

}  // namespace dbase
