#pragma once
// The B-tree of one tag of a .MDX file.
//
// A tree page (one block) holds a 4-byte entry count, 4 unused bytes and then
// items of `item_len` bytes: a 4-byte number and the key. In a leaf the
// number is the record number; after the last entry a zero number marks the
// page as a leaf. A branch with n keys has n + 1 items: each number is a
// child block and each key the greatest key under that child; the last item
// carries only the child that holds the greater keys. Entries with equal keys
// are kept in record-number order.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/dbase/dbase.h"

namespace dbase::detail {

constexpr std::uint32_t kPage = 512;       // the unit of block numbers
constexpr std::uint32_t kHeaderPages = 4;  // file header and tag table
constexpr int kMaxDepth = 32;              // deeper means a damaged file

using KeyList = std::vector<std::pair<std::string, std::uint32_t>>;

// A whole new index file, written and flushed beside the index, waiting to
// take its place; dropped (its file removed) unless it is put in place.
struct IndexImage {
    struct Layout {
        std::uint32_t header_page, root;
        int item_len, max_keys;
    };
    IndexImage() = default;
    IndexImage(const IndexImage&) = delete;
    IndexImage& operator=(const IndexImage&) = delete;
    ~IndexImage();

    std::filesystem::path work;
    File file;
    std::uint32_t pages = 0;
    std::vector<Layout> layout;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> blocks;
};

struct Tree {
    struct Frame {
        std::uint32_t block;
        int idx;
    };
    struct Node {
        const std::uint8_t* p = nullptr;
        int n = 0;
        bool branch = false;
    };

    Tree(Index& index, Tag& tag) : index(index), tag(tag) {}

    // Cursor moves; false at either end or on failure (then `error` is set).
    bool first();
    bool last();
    // The first entry whose key, compared on `len` bytes, is not less than key.
    bool lower_bound(const char* key, std::size_t len);
    // The entry of exactly this key and record number.
    bool find(const char* key, std::uint32_t recno);
    bool next();
    bool prev();
    std::uint32_t recno();
    const char* key();
    // How the current entry sorts against (key, recno): < 0, 0 or > 0.
    int order(const char* key, std::uint32_t recno);

    // An entry that is there already is left as it is.
    Code insert(const char* key, std::uint32_t recno);
    // A key that is not in the tree is passed over.
    Code remove(const char* key, std::uint32_t recno);

    // Lays out a whole tree for sorted keys in blocks numbered from
    // `next_page` on; returns the root block.
    static std::uint32_t build(
        const KeyList& keys, int key_len, int item_len, int max_keys, std::uint32_t block_bytes,
        std::uint32_t block_pages, std::uint32_t& next_page,
        std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>& out);

    Index& index;
    Tag& tag;
    Code error = Code::ok;

  private:
    using Items = std::vector<std::vector<std::uint8_t>>;

    const std::uint8_t* page(std::uint32_t block);
    bool load(std::uint32_t block, Node& node);
    // Fills the path from the root down, `pick` choosing the item of each page.
    template <class Pick>
    bool down(Pick pick);
    // The path to where (key, record number) stands or would stand.
    bool descend(const char* key, std::uint32_t recno);
    bool fail(Code c);
    bool settle_forward();
    bool settle_backward();
    bool subtree_last(std::uint32_t block, std::string& key, std::uint32_t& recno);
    Items decode(const Node& node) const;
    Code store(std::uint32_t block, const Items& items, bool branch);
    Code write_page(std::uint32_t block, std::vector<std::uint8_t> bytes);
    // Numbers the blocks a split needs past the end of the file.
    void reserve(std::size_t blocks);
    // Writes the file's page count, taking in the reserved blocks.
    Code count_pages();
    std::uint32_t take_spare();
    Code abandon(std::uint32_t block);
    Code set_root(std::uint32_t block);
    // Links the halves of a split page into the branch at `level` (-1: a new root).
    Code insert_into_parent(int level, const std::uint8_t* key, std::uint32_t left,
                            std::uint32_t right);
    Code remove_child(int level);

    std::vector<Frame> path;
    std::vector<std::uint32_t> spare;  // blocks taken for a split under way
    bool counted = false;              // the file's page count takes them in
    bool fresh_halves = true;          // both halves of a split go to new blocks
};

}  // namespace dbase::detail
