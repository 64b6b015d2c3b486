/*
 * Searches, walks, changes and builds the page trees that hold an index's keys. Leaves hold keys
 * with their record numbers in sorted order; a branch holds child blocks, each but the last with
 * an upper bound for its keys. A search fills path with one frame per page from the root down, the
 * settle methods bring it to a real entry, and recno, key, next and prev work from there. A false
 * result is a failure only if error is set; otherwise the entries ran out or the key is absent.
 */
#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/dbase/format.h"
#include "platform/dbase/mdx.h"

namespace dbase::detail {
namespace {

constexpr int kLast = INT_MAX;  // a frame index meaning "the last one of the page"

// Equal keys are ordered by record number, so each entry has one place: "AB" with record 7 comes
// before "AB" with 9, and both before "AC" with 1.
int compare(const std::uint8_t* a_key, std::uint32_t a_rec, const char* b_key, std::uint32_t b_rec,
            std::size_t len) {
    int c = std::memcmp(a_key, b_key, len);
    if (c != 0) return c;
    return a_rec < b_rec ? -1 : (a_rec > b_rec ? 1 : 0);
}

// The first index in [lo, hi) for which `before` is false; `before` holds
// for a leading run of the range.
template <class Before>
int first_not(int lo, int hi, Before before) {
    // With the range 0 to 5 and `before` true for 0, 1 and 2, the middles tried are 2, 4 and 3,
    // and the result is 3. If it holds throughout, the result is hi, one past the last item.
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (before(mid))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

}  // namespace

// The first failure is kept, so one that follows from it does not hide the cause.
bool Tree::fail(Code c) {
    if (error == Code::ok) error = c;
    return false;
}

// The pointer leads into the cached page and does not outlive a write to the same block, which
// replaces those bytes.
const std::uint8_t* Tree::page(std::uint32_t block) {
    auto it = index.cache_.find(block);
    if (it != index.cache_.end()) return it->second.data();
    // Block numbers count units of kPage. The sums are done in 64 bits, so a wild child number
    // cannot wrap round and pass the check.
    if (block < kHeaderPages ||
        std::uint64_t(block) * kPage + index.block_bytes_ > std::uint64_t(index.pages_) * kPage) {
        fail(Code::bad_index);
        return nullptr;
    }
    std::vector<std::uint8_t> bytes(index.block_bytes_);
    if (!index.file_.read_at(std::uint64_t(block) * kPage, bytes.data(), bytes.size())) {
        fail(Code::read_failed);
        return nullptr;
    }
    return index.cache_.emplace(block, std::move(bytes)).first->second.data();
}

bool Tree::load(std::uint32_t block, Node& node) {
    const std::uint8_t* p = page(block);
    if (!p) return false;
    std::uint32_t n = get32(p);
    // The count comes from the file and item offsets are worked out from it, so it is checked
    // before use.
    if (n > static_cast<std::uint32_t>(tag.max_keys_)) return fail(Code::bad_index);
    node.p = p;
    node.n = static_cast<int>(n);
    // A page has no mark of its kind: it is a branch if a child number other than 0 follows its
    // counted items. A full leaf may leave no space for that number, hence the length test. Pages
    // written by store are zero past their items, which keeps leaves recognisable.
    std::size_t trail = 8 + std::size_t(n) * tag.item_len_;
    node.branch = trail + 4 <= index.block_bytes_ && get32(p + trail) != 0;
    return true;
}

// Needs path to end on a leaf entry, as the settle methods leave it. An unreadable page gives 0
// and sets error.
std::uint32_t Tree::recno() {
    const std::uint8_t* p = page(path.back().block);
    return p ? get32(p + 8 + std::size_t(path.back().idx) * tag.item_len_) : 0;
}

const char* Tree::key() {
    const std::uint8_t* p = page(path.back().block);
    return p ? reinterpret_cast<const char*>(p + 12 + std::size_t(path.back().idx) * tag.item_len_)
             : nullptr;
}

// The sign tells whether the current entry lies before or after the given key and record. An
// unreadable page gives 0, which the table's skip and seek_next refuse just like an entry that has
// not moved on.
int Tree::order(const char* key, std::uint32_t rec) {
    const char* here = this->key();
    return here ? compare(reinterpret_cast<const std::uint8_t*>(here), recno(), key, rec,
                          tag.key_len_)
                : 0;
}

// Moves path to the first entry at or after its position. An index past the end of a page drops
// that frame and advances the parent, which then leads into its next child; empty leaves are
// passed over the same way. An emptied path is the end of the tree, with no error set.
bool Tree::settle_forward() {
    for (;;) {
        // In a damaged index a child link can lead back to a page above it; without this limit the
        // descent would not end.
        if (path.size() > kMaxDepth) return fail(Code::bad_index);
        Frame f = path.back();
        Node node;
        if (!load(f.block, node)) return false;
        // Index n is past the end in a leaf, but in a branch it names the last child, as a branch
        // has one more child than keys.
        if (!node.branch) {
            if (f.idx < node.n) return true;
        } else if (f.idx <= node.n) {
            path.push_back({get32(node.p + 8 + std::size_t(f.idx) * tag.item_len_), 0});
            continue;
        }
        path.pop_back();
        if (path.empty()) return false;
        ++path.back().idx;
    }
}

bool Tree::settle_backward() {
    for (;;) {
        if (path.size() > kMaxDepth) return fail(Code::bad_index);
        Frame& f = path.back();
        Node node;
        if (!load(f.block, node)) return false;
        // The real index replaces kLast in the frame itself, so that a later step back counts down
        // from it. An empty leaf gives -1 and is left again below.
        if (f.idx == kLast) f.idx = node.branch ? node.n : node.n - 1;
        int idx = f.idx;
        if (!node.branch) {
            if (idx >= 0 && idx < node.n) return true;
        } else if (idx >= 0 && idx <= node.n) {
            path.push_back({get32(node.p + 8 + std::size_t(idx) * tag.item_len_), kLast});
            continue;
        }
        path.pop_back();
        if (path.empty()) return false;
        --path.back().idx;
    }
}

bool Tree::first() {
    error = Code::ok;
    path.assign(1, {tag.root_, 0});
    return settle_forward();
}

bool Tree::last() {
    error = Code::ok;
    path.assign(1, {tag.root_, kLast});
    return settle_backward();
}

// Needs a path that still has a frame: after a walk has run off either end, path is empty and must
// be filled by a new search.
bool Tree::next() {
    ++path.back().idx;
    return settle_forward();
}

bool Tree::prev() {
    --path.back().idx;
    return settle_backward();
}

// Goes from the root to a leaf, with pick choosing the index in each page. The leaf index may be
// one past its items: insert uses it as the place for a new item, while lower_bound and find
// settle forward from it.
template <class Pick>
bool Tree::down(Pick pick) {
    error = Code::ok;
    path.clear();
    std::uint32_t block = tag.root_;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        Node node;
        if (!load(block, node)) return false;
        int i = pick(node);
        // pick may read pages of its own, and its index means nothing once such a read has failed.
        if (failed(error)) return false;
        path.push_back({block, i});
        if (!node.branch) return true;
        block = get32(node.p + 8 + std::size_t(i) * tag.item_len_);
    }
    return fail(Code::bad_index);
}

// A len below the tag's key length compares only the start of each key, which is how a partial key
// is sought.
bool Tree::lower_bound(const char* key, std::size_t len) {
    // Keys are sorted in leaves and branches alike: the first one not less.
    return down([&](const Node& node) {
               return first_not(0, node.n, [&](int i) {
                   return std::memcmp(node.p + 12 + std::size_t(i) * tag.item_len_, key, len) < 0;
               });
           }) &&
           settle_forward();
}

bool Tree::descend(const char* key, std::uint32_t rec) {
    return down([&](const Node& node) {
        auto item = [&](int i) { return node.p + 8 + std::size_t(i) * tag.item_len_; };
        if (!node.branch)
            return first_not(0, node.n, [&](int i) {
                return compare(item(i) + 4, get32(item(i)), key, rec, tag.key_len_) < 0;
            });
        // The first child whose greatest key is not less than the key.
        int lo = first_not(0, node.n,
                           [&](int i) { return std::memcmp(item(i) + 4, key, tag.key_len_) < 0; });
        // Children whose greatest key equals the key hold a run of equal keys
        // in record order: the first that does not end before this record.
        int end = lo;
        while (end < node.n && std::memcmp(item(end) + 4, key, tag.key_len_) == 0) ++end;
        // With children bounded by "A", "B", "B" and "C" and the key "B", lo is 1 and end is 3. If
        // the two "B" children end with records 20 and 60, record 50 goes to child 2. Record 70
        // goes to child 3, which may begin with further "B" entries.
        return first_not(lo, end, [&](int i) {
            std::string last_key;
            std::uint32_t last_rec = 0;
            // A child ending in an empty leaf counts as lying before the key and is passed over.
            // After a failed read the answer no longer matters, as down checks error.
            if (!subtree_last(get32(item(i)), last_key, last_rec)) return !failed(error);
            // The key is compared too, since removals can leave a child's last key below the bound
            // its parent holds.
            return compare(reinterpret_cast<const std::uint8_t*>(last_key.data()), last_rec, key,
                           rec, tag.key_len_) < 0;
        });
    });
}

bool Tree::find(const char* key, std::uint32_t rec) {
    if (descend(key, rec) && settle_forward() && recno() == rec &&
        std::memcmp(this->key(), key, tag.key_len_) == 0)
        return true;
    // This must come before the walk, because lower_bound clears error and the failure would be
    // lost.
    if (failed(error)) return false;
    // Equal keys out of record order (another program's tree): walk the run.
    for (bool ok = lower_bound(key, tag.key_len_); ok; ok = next()) {
        if (std::memcmp(this->key(), key, tag.key_len_) != 0) return false;
        if (recno() == rec) return true;
    }
    return false;
}

bool Tree::subtree_last(std::uint32_t block, std::string& key, std::uint32_t& rec) {
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        Node node;
        if (!load(block, node)) return false;
        if (!node.branch) {
            // No error is set here, so the caller can tell an empty leaf from a failed read.
            if (node.n == 0) return false;
            const std::uint8_t* item = node.p + 8 + std::size_t(node.n - 1) * tag.item_len_;
            rec = get32(item);
            key.assign(reinterpret_cast<const char*>(item + 4), tag.key_len_);
            return true;
        }
        block = get32(node.p + 8 + std::size_t(node.n) * tag.item_len_);
    }
    return fail(Code::bad_index);
}

// The items are copies, so they can be changed and stored after the cached page they came from is
// replaced.
Tree::Items Tree::decode(const Node& node) const {
    std::size_t count = node.branch ? node.n + 1 : node.n;
    Items items(count, std::vector<std::uint8_t>(tag.item_len_, 0));
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* item = node.p + 8 + i * tag.item_len_;
        // A branch's last item is only its child number: the page may end there.
        std::size_t len = i < static_cast<std::size_t>(node.n) ? tag.item_len_ : 4;
        std::memcpy(items[i].data(), item, len);
    }
    return items;
}

Code Tree::write_page(std::uint32_t block, std::vector<std::uint8_t> bytes) {
    if (!index.file_.write_at(std::uint64_t(block) * kPage, bytes.data(), bytes.size()))
        return Code::write_failed;
    // The cache changes only after the file has taken the bytes; after a failed write it keeps the
    // earlier page.
    index.cache_[block] = std::move(bytes);
    return Code::ok;
}

Code Tree::store(std::uint32_t block, const Items& items, bool branch) {
    std::vector<std::uint8_t> bytes(index.block_bytes_, 0);
    // A branch's last item is a child without a key, so a branch needs at least one item, and any
    // key left in the last one is dropped.
    std::size_t keys = branch ? items.size() - 1 : items.size();
    put32(bytes.data(), static_cast<std::uint32_t>(keys));
    for (std::size_t i = 0; i < items.size(); ++i)
        std::memcpy(bytes.data() + 8 + i * tag.item_len_, items[i].data(),
                    i < keys ? tag.item_len_ : 4);
    return write_page(block, std::move(bytes));
}

// Raises the page count in memory only; count_pages puts it in the file later.
void Tree::reserve(std::size_t blocks) {
    spare.clear();
    for (std::size_t i = 0; i < blocks; ++i) {
        spare.push_back(index.pages_);
        index.pages_ += index.block_pages_;
    }
}

Code Tree::count_pages() {
    std::uint8_t pages[4];
    put32(pages, index.pages_);
    if (!index.file_.write_at(32, pages, 4)) return Code::write_failed;
    for (auto& t : index.tags_)
        if (!index.file_.write_at(std::uint64_t(t->header_page_) * kPage + 4, pages, 4))
            return Code::write_failed;
    // Set only when every copy of the count is written. From then on insert no longer takes the
    // new blocks back.
    counted = true;
    return Code::ok;
}

std::uint32_t Tree::take_spare() {
    std::uint32_t block = spare.back();
    spare.pop_back();
    return block;
}

// A page of zeros loads as an empty leaf, so a parent that still points to it does no harm to a
// walk.
Code Tree::abandon(std::uint32_t block) {
    // Emptied pages are left unused until the next rebuild compacts the file.
    return write_page(block, std::vector<std::uint8_t>(index.block_bytes_, 0));
}

Code Tree::set_root(std::uint32_t block) {
    std::uint8_t root[4];
    put32(root, block);
    if (!index.file_.write_at(std::uint64_t(tag.header_page_) * kPage, root, 4))
        return Code::write_failed;
    tag.root_ = block;
    return Code::ok;
}

Code Tree::insert(const char* key, std::uint32_t rec) {
    if (!descend(key, rec)) return error;
    std::uint32_t block = path.back().block;
    int pos = path.back().idx;
    // From here on path holds only the branches above the leaf, and its size is their number.
    path.pop_back();
    Node node;
    if (!load(block, node)) return error;
    const std::uint8_t* at = node.p + 8 + std::size_t(pos) * tag.item_len_;
    if (pos < node.n && compare(at + 4, get32(at), key, rec, tag.key_len_) == 0)
        return Code::ok;  // there already: a change tried again after a failure
    Items items = decode(node);
    std::vector<std::uint8_t> item(tag.item_len_, 0);
    put32(item.data(), rec);
    std::memcpy(item.data() + 4, key, tag.key_len_);
    items.insert(items.begin() + pos, std::move(item));
    if (items.size() <= static_cast<std::size_t>(tag.max_keys_)) return store(block, items, false);

    // Split. Both halves of each page that splits go to new blocks past the
    // end of the file, which takes them in (its page count) only after they
    // are written; then one write links them into the tree (the parent that
    // has room, or the tag's root). A file that cannot grow, or a crash
    // before that last write, leaves the old pages whole and in use. Without
    // crash safety the upper half overwrites the old block.
    fresh_halves = crash_safety();
    const std::size_t per_split = fresh_halves ? 2 : 1;
    // Counts the blocks before anything is written, so a failed read here leaves the tree as it
    // was. With fresh halves, a full leaf under a full root branch needs 2 + 2 blocks and 1 for
    // the new root, 5 in all.
    std::size_t need = per_split, level = path.size();
    for (; level > 0; --level, need += per_split) {
        Node up;
        if (!load(path[level - 1].block, up)) return error;
        if (up.n < tag.max_keys_) break;
    }
    if (level == 0) ++need;
    const std::uint32_t end = index.pages_;
    reserve(need);
    counted = false;

    // The new block takes the lower half, so the parent's key for the old
    // block (its greatest key) stays true.
    std::size_t half = items.size() / 2;
    Items lower(items.begin(), items.begin() + half), upper(items.begin() + half, items.end());
    std::uint32_t left = take_spare();
    std::uint32_t right = fresh_halves ? take_spare() : block;
    Code c = store(left, lower, false);
    if (!failed(c)) c = store(right, upper, false);
    if (!failed(c))
        c = insert_into_parent(static_cast<int>(path.size()) - 1, lower.back().data() + 4, left,
                               right);
    if (failed(c) && !counted) {  // the new blocks stay outside the file, to be taken again
        for (std::uint32_t b = end; b < index.pages_; b += index.block_pages_)
            index.cache_.erase(b);
        index.pages_ = end;
    }
    return c;
}

// Puts the two halves of a split child in place of that child, going up a level for as long as
// branches are full. Level is an index into path, and -1 stands for above the root.
Code Tree::insert_into_parent(int level, const std::uint8_t* key, std::uint32_t left,
                              std::uint32_t right) {
    std::vector<std::uint8_t> item(tag.item_len_, 0);
    put32(item.data(), left);
    std::memcpy(item.data() + 4, key, tag.key_len_);
    if (level < 0) {  // the root split: a new root above both halves
        std::uint32_t root = take_spare();
        std::vector<std::uint8_t> last(tag.item_len_, 0);
        put32(last.data(), right);
        Code c = store(root, {item, last}, true);
        if (!failed(c)) c = count_pages();
        return failed(c) ? c : set_root(root);
    }
    Frame f = path[static_cast<std::size_t>(level)];
    Node node;
    if (!load(f.block, node)) return error;
    Items items = decode(node);
    items.insert(items.begin() + f.idx, std::move(item));
    // The old item moves up one place and keeps its key, still the bound of the upper half. If
    // child 5 under "D" splits at "B" into 9 and 10, the items become 9 under "B" and 10 under
    // "D".
    put32(items[static_cast<std::size_t>(f.idx) + 1].data(),
          right);  // the child that split, or its upper half
    if (items.size() - 1 <= static_cast<std::size_t>(tag.max_keys_)) {
        Code c = count_pages();
        return failed(c) ? c : store(f.block, items, true);
    }

    // Split a branch: the middle key goes up; the lower half ends with the
    // child under it.
    std::size_t keys = items.size() - 1;
    // With 5 keys and 6 children mid is 2: the lower half gets children 0 to 2 with two keys, key
    // 2 goes up, and the upper half gets children 3 to 5 with the other two keys.
    std::size_t mid = keys / 2;
    Items lower(items.begin(), items.begin() + mid + 1),
        upper(items.begin() + mid + 1, items.end());
    std::vector<std::uint8_t> up(items[mid].begin() + 4, items[mid].end());
    std::uint32_t new_left = take_spare();
    std::uint32_t new_right = fresh_halves ? take_spare() : f.block;
    Code c = store(new_left, lower, true);
    if (!failed(c)) c = store(new_right, upper, true);
    if (failed(c)) return c;
    return insert_into_parent(level - 1, up.data(), new_left, new_right);
}

// An entry that is not there counts as removed, since error is then ok. The parent's key is not
// lowered when a leaf loses its greatest entry: it remains a valid upper bound.
Code Tree::remove(const char* key, std::uint32_t rec) {
    if (!find(key, rec)) return error;
    int level = static_cast<int>(path.size()) - 1;
    Frame f = path.back();
    Node node;
    if (!load(f.block, node)) return error;
    Items items = decode(node);
    items.erase(items.begin() + f.idx);
    // An empty root leaf stays as the empty tree; any other emptied leaf is taken out of its
    // parent.
    if (!items.empty() || level == 0) return store(f.block, items, false);
    Code c = abandon(f.block);
    return failed(c) ? c : remove_child(level - 1);
}

// Takes the child at the frame's index out of the branch at this level, and goes up when that
// leaves the branch without children.
Code Tree::remove_child(int level) {
    Frame f = path[static_cast<std::size_t>(level)];
    Node node;
    if (!load(f.block, node)) return error;
    Items items = decode(node);
    if (items.size() == 1) {  // its only child is gone
        if (level == 0) return store(f.block, {}, false);
        Code c = abandon(f.block);
        return failed(c) ? c : remove_child(level - 1);
    }
    if (f.idx < node.n)
        items.erase(items.begin() + f.idx);
    else
        items.pop_back();                   // the child before takes the greater keys
    if (level == 0 && items.size() == 1) {  // a root with one child gives way to it
        std::uint32_t child = get32(items[0].data());
        // The root moves before the old page is cleared, so the tag does not point to a page of
        // zeros if the second write fails.
        Code c = set_root(child);
        return failed(c) ? c : abandon(f.block);
    }
    return store(f.block, items, true);
}

// Lays out a whole tree bottom up from keys already in order, and returns its root block. Nothing
// is written to a file: the pages collect in out, and next_page ends past the last block used.
std::uint32_t Tree::build(const KeyList& keys, int key_len, int item_len, int max_keys,
                          std::uint32_t block_bytes, std::uint32_t block_pages,
                          std::uint32_t& next_page,
                          std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>& out) {
    auto new_page = [&](int n) {
        std::uint32_t block = next_page;
        next_page += block_pages;
        out.emplace_back(block, std::vector<std::uint8_t>(block_bytes, 0));
        put32(out.back().second.data(), static_cast<std::uint32_t>(n));
        return block;
    };
    std::vector<std::pair<std::uint32_t, std::string>> level;  // block, greatest key
    std::size_t n = keys.size();
    std::size_t per = static_cast<std::size_t>(max_keys);
    std::size_t leaves = n == 0 ? 1 : (n + per - 1) / per;
    for (std::size_t j = 0; j < leaves; ++j) {
        // Spreads the keys evenly instead of leaving a short last leaf: 10 keys at 4 per leaf make
        // 3 leaves of 3, 3 and 4. No keys make one empty leaf.
        std::size_t from = j * n / leaves, to = (j + 1) * n / leaves;
        std::uint32_t block = new_page(static_cast<int>(to - from));
        std::uint8_t* p = out.back().second.data();
        for (std::size_t i = from; i < to; ++i) {
            std::uint8_t* item = p + 8 + (i - from) * item_len;
            put32(item, keys[i].second);
            std::memcpy(item + 4, keys[i].first.data(), key_len);
        }
        level.emplace_back(block, to > from ? keys[to - 1].first : std::string());
    }
    while (level.size() > 1) {
        std::size_t c = level.size();
        // A branch takes one more child than keys, so 7 children at 4 keys per page make 2
        // branches, of 3 and 4 children.
        std::size_t groups = (c + per) / (per + 1);
        std::vector<std::pair<std::uint32_t, std::string>> up;
        for (std::size_t g = 0; g < groups; ++g) {
            std::size_t from = g * c / groups, to = (g + 1) * c / groups;
            std::uint32_t block = new_page(static_cast<int>(to - from - 1));
            std::uint8_t* p = out.back().second.data();
            for (std::size_t i = from; i < to; ++i) {
                std::uint8_t* item = p + 8 + (i - from) * item_len;
                put32(item, level[i].first);
                if (i + 1 < to) std::memcpy(item + 4, level[i].second.data(), key_len);
            }
            // The last child's greatest key is not stored in this branch but passed up, as the
            // bound for the whole branch.
            up.emplace_back(block, level[to - 1].second);
        }
        level = std::move(up);
    }
    return level[0].first;
}

}  // namespace dbase::detail
