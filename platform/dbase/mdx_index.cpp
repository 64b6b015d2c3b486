// The .MDX file: header, tag table and tag headers, and whole-file rebuilds.
//
// File header (page 0): version, creation date, table name without
// extension, pages per block, bytes per block, production flag, tag table
// size and entry length, tags in use, pages in the file, free-page list, last
// update. The tag table starts at byte 544 with 32-byte entries: tag header
// page, name, key format, tag threads, key type. The first four pages hold
// the header; a tag header block holds root page, page count, key format and
// type, key length, keys per page, item length, unique flag and, from byte 24,
// the key expression.

#include <algorithm>
#include <cstring>

#include "platform/dbase/format.h"
#include "platform/dbase/mdx.h"
#include "platform/sys/paths.h"

namespace dbase {
namespace {

using detail::get16;
using detail::get32;
using detail::kHeaderPages;
using detail::kPage;
using detail::put16;
using detail::put32;

constexpr std::uint32_t kBlockPages = 2;  // 1024-byte blocks, as dBase IV writes them
constexpr int kMaxTags = 47;              // what fits before the first block
constexpr int kMaxKeyLength = 100;
constexpr std::uint8_t kKeyFormatField = 0x10;
constexpr std::uint8_t kKeyFormatDescending = 0x08;

int item_length(int key_len) {
    return (key_len + 4 + 3) / 4 * 4;
}

int keys_per_block(int item_len, std::uint32_t block_bytes) {
    // Room for the count, the unused word and a branch's last child.
    return static_cast<int>((block_bytes - 12) / static_cast<std::uint32_t>(item_len));
}

std::string upper_trimmed(std::string_view s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    std::size_t b = s.find_last_not_of(' ');
    std::string out(s.substr(a, b - a + 1));
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

Index::~Index() = default;

Tag* Index::tag(int i) {
    if (i < 0 || i >= tag_count()) return nullptr;
    return tags_[static_cast<std::size_t>(i)].get();
}

Tag* Index::tag(std::string_view name) {
    std::string wanted = detail::normalize_name(name);
    for (auto& t : tags_)
        if (t->name_ == wanted) return t.get();
    return nullptr;
}

// The key of a tag is one character field of the table, named by the
// expression.
Code Table::check_tags(const std::vector<TagInfo>& tags) const {
    if (tags.empty() || tags.size() > static_cast<std::size_t>(kMaxTags)) return Code::bad_tag_list;
    std::vector<std::string> names;
    for (const TagInfo& info : tags) {
        std::string name = detail::normalize_name(info.name);
        if (name.empty() || std::find(names.begin(), names.end(), name) != names.end())
            return Code::bad_tag_list;
        names.push_back(name);
        std::string expr = upper_trimmed(info.expression);
        auto it = std::find_if(fields_.begin(), fields_.end(),
                               [&](const auto& f) { return f->name() == expr; });
        if (it == fields_.end() || (*it)->type() != 'C' || (*it)->width() > kMaxKeyLength)
            return Code::bad_tag_list;
    }
    return Code::ok;
}

Code Index::create_file(const Table& table, std::string_view name,
                        const std::vector<TagInfo>& tags) {
    name_ = std::string(name);
    native_ = sys::to_native(name_).string();
    for (const TagInfo& info : tags) {
        auto t = std::unique_ptr<Tag>(new Tag());
        t->index_ = this;
        t->name_ = detail::normalize_name(info.name);
        t->expression_ = upper_trimmed(info.expression);
        const Field* f = table.key_field(t->expression_);  // there: the tag list was checked
        t->offset_ = f->offset_;
        t->field_number_ = f->number();
        t->key_len_ = f->width();
        tags_.push_back(std::move(t));
    }
    return rebuild();
}

Code Index::open_file(const Table& table, std::string_view name) {
    name_ = std::string(name);
    native_ = sys::to_native(name_).string();
    switch (file_.open_existing(native_, false)) {
        case detail::OpenResult::ok:
            break;
        case detail::OpenResult::not_found:
            return Code::file_not_found;
        default:
            return Code::open_failed;
    }
    std::uint64_t size = file_.size();
    if (size == 0) return Code::empty_file;
    if (size < kHeaderPages * kPage) return Code::bad_index;
    std::vector<std::uint8_t> head(kHeaderPages * kPage);
    if (!file_.read_at(0, head.data(), head.size())) return Code::read_failed;

    block_pages_ = get16(head.data() + 20);
    block_bytes_ = block_pages_ * kPage;
    pages_ = get32(head.data() + 32);
    int tag_count = get16(head.data() + 28);
    if (block_pages_ < 1 || block_pages_ > 32 || head[26] != 32 || tag_count < 1 ||
        tag_count > kMaxTags || pages_ < kHeaderPages || std::uint64_t(pages_) * kPage > size)
        return Code::bad_index;
    production_ = head[24] != 0;

    for (int i = 0; i < tag_count; ++i) {
        const std::uint8_t* entry = head.data() + 544 + 32 * i;
        auto t = std::unique_ptr<Tag>(new Tag());
        t->index_ = this;
        t->header_page_ = get32(entry);
        t->name_ = detail::normalize_name(
            std::string_view(reinterpret_cast<const char*>(entry + 4),
                             strnlen(reinterpret_cast<const char*>(entry + 4), 11)));
        if (t->header_page_ < kHeaderPages || t->header_page_ >= pages_) return Code::bad_index;

        std::uint8_t th[kPage];
        if (!file_.read_at(std::uint64_t(t->header_page_) * kPage, th, kPage))
            return Code::read_failed;
        t->root_ = get32(th);
        t->key_len_ = get16(th + 12);
        t->max_keys_ = get16(th + 14);
        t->item_len_ = get16(th + 18);
        const char* expr = reinterpret_cast<const char*>(th + 24);
        t->expression_ = upper_trimmed(std::string_view(expr, strnlen(expr, kPage - 24)));
        if (t->name_.empty() || t->key_len_ < 1 || t->item_len_ < t->key_len_ + 4 ||
            t->max_keys_ < 2 || 8 + std::uint64_t(t->max_keys_) * t->item_len_ > block_bytes_ ||
            t->root_ < kHeaderPages || t->root_ >= pages_)
            return Code::bad_index;
        if (th[9] != 'C' || (th[8] & kKeyFormatDescending) || th[23] != 0)
            return Code::unsupported_index;
        // A full branch holds a child number after its last key; a block
        // without room for it is a layout this engine cannot write.
        if (8 + std::uint64_t(t->max_keys_) * t->item_len_ + 4 > block_bytes_)
            return Code::unsupported_index;
        const Field* f = table.key_field(t->expression_);
        if (!f || f->type() != 'C' || f->width() != t->key_len_) return Code::unsupported_index;
        t->offset_ = f->offset_;
        t->field_number_ = f->number();
        tags_.push_back(std::move(t));
    }
    return Code::ok;
}

namespace detail {
IndexImage::~IndexImage() {
    if (work.empty()) return;
    file.close();
    std::error_code ec;
    std::filesystem::remove(work, ec);
}
}  // namespace detail

Code Index::rebuild() {
    detail::IndexImage image;
    Code c = prepare(table_->file, table_->count, image);
    return failed(c) ? c : install(image);
}

Code Index::prepare(const detail::File& records, std::uint32_t count,
                    detail::IndexImage& image) const {
    const std::uint32_t header_len = table_->header_len, record_len = table_->record_len;
    std::vector<detail::KeyList> keys(tags_.size());
    for (auto& k : keys) k.reserve(count);
    // Up to 1 MB at a time; a small table needs no more than itself.
    const std::uint32_t per_chunk =
        std::max<std::uint32_t>(1, std::min<std::uint32_t>((1u << 20) / record_len, count));
    std::vector<char> chunk(std::size_t(per_chunk) * record_len);
    for (std::uint32_t first = 1; first <= count; first += per_chunk) {
        std::uint32_t n = std::min(per_chunk, count - first + 1);
        if (!records.read_at(header_len + std::uint64_t(first - 1) * record_len, chunk.data(),
                             std::size_t(n) * record_len))
            return Code::read_failed;
        for (std::uint32_t i = 0; i < n; ++i) {
            const char* rec = chunk.data() + std::size_t(i) * record_len;
            for (std::size_t t = 0; t < tags_.size(); ++t) {
                const Tag& tag = *tags_[t];
                keys[t].emplace_back(std::string(rec + 1 + tag.offset_, tag.key_len_), first + i);
            }
        }
    }
    // Records come in number order, so a stable sort keeps equal keys in it.
    for (auto& k : keys)
        std::stable_sort(k.begin(), k.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });

    const std::uint32_t block_bytes = kBlockPages * kPage;
    auto& layout = image.layout;
    layout.resize(tags_.size());
    std::uint32_t next = kHeaderPages;
    for (std::size_t i = 0; i < tags_.size(); ++i) {
        layout[i].header_page = next;
        next += kBlockPages;
        layout[i].item_len = item_length(tags_[i]->key_len_);
        layout[i].max_keys = keys_per_block(layout[i].item_len, block_bytes);
    }
    auto& blocks = image.blocks;
    for (std::size_t i = 0; i < tags_.size(); ++i)
        layout[i].root =
            detail::Tree::build(keys[i], tags_[i]->key_len_, layout[i].item_len, layout[i].max_keys,
                                block_bytes, kBlockPages, next, blocks);
    const std::uint32_t pages = next;
    image.pages = pages;

    std::vector<std::uint8_t> bytes(std::size_t(pages) * kPage, 0);
    std::uint8_t* h = bytes.data();
    h[0] = 2;
    detail::put_today(h + 1);
    std::string table_stem = detail::stem(table_->name);
    std::memcpy(h + 4, table_stem.data(), std::min<std::size_t>(table_stem.size(), 16));
    put16(h + 20, kBlockPages);
    put16(h + 22, block_bytes);
    h[24] = production_ ? 1 : 0;
    h[25] = 48;
    h[26] = 32;
    put16(h + 28, static_cast<std::uint32_t>(tags_.size()));
    put32(h + 32, pages);
    detail::put_today(h + 44);

    for (std::size_t i = 0; i < tags_.size(); ++i) {
        const Tag& t = *tags_[i];
        const detail::IndexImage::Layout& l = layout[i];
        std::uint8_t* e = h + 544 + 32 * i;
        put32(e, l.header_page);
        std::memcpy(e + 4, t.name_.data(), std::min<std::size_t>(t.name_.size(), 10));
        e[15] = kKeyFormatField;
        e[20] = 'C';
        // The tag table threads the tags into a search tree by name: the
        // entries less and greater, and the entry above (1-based, 0 for none).
        std::size_t at = 0;
        while (i > 0) {
            std::uint8_t* node = h + 544 + 32 * at;
            int side = t.name_ < tags_[at]->name_ ? 16 : 17;
            if (node[side] == 0) {
                node[side] = static_cast<std::uint8_t>(i + 1);
                e[18] = static_cast<std::uint8_t>(at + 1);
                break;
            }
            at = node[side] - 1u;
        }

        std::uint8_t* th = h + std::size_t(l.header_page) * kPage;
        put32(th, l.root);
        put32(th + 4, pages);
        th[8] = kKeyFormatField;
        th[9] = 'C';
        put16(th + 12, static_cast<std::uint32_t>(t.key_len_));
        put16(th + 14, static_cast<std::uint32_t>(l.max_keys));
        put16(th + 18, static_cast<std::uint32_t>(l.item_len));
        std::memcpy(th + 24, t.expression_.data(), t.expression_.size());
    }
    for (auto& [block, page] : blocks)
        std::memcpy(bytes.data() + std::size_t(block) * kPage, page.data(), page.size());

    // Written whole and flushed beside the index file; the old one stays in
    // use until install.
    std::filesystem::path work = detail::work_path(native_);
    std::error_code ec;
    std::filesystem::remove(work, ec);
    if (image.file.create_new(work, false) != detail::OpenResult::ok) return Code::write_failed;
    image.work = work;
    return image.file.write_at(0, bytes.data(), bytes.size()) && image.file.sync()
               ? Code::ok
               : Code::write_failed;
}

Code Index::install(detail::IndexImage& image) {
    if (!detail::replace_file(image.work, native_))
        return Code::write_failed;  // the image goes with `image`
    image.work.clear();
    file_ = std::move(image.file);
    block_pages_ = kBlockPages;
    block_bytes_ = kBlockPages * kPage;
    pages_ = image.pages;
    for (std::size_t i = 0; i < tags_.size(); ++i) {
        tags_[i]->header_page_ = image.layout[i].header_page;
        tags_[i]->root_ = image.layout[i].root;
        tags_[i]->item_len_ = image.layout[i].item_len;
        tags_[i]->max_keys_ = image.layout[i].max_keys;
    }
    cache_.clear();
    for (auto& [block, bytes] : image.blocks) cache_.emplace(block, std::move(bytes));
    return Code::ok;
}

}  // namespace dbase
