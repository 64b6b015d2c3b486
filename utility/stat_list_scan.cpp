#include "utility/stat_list_scan.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/sys/cores.h"

namespace {

// Small enough that the stretches of the workers and the items kept for
// them hold a few megabytes, large enough that the first item of each
// (read inside a record) costs nothing beside the rest.
constexpr std::int64_t kStretch = 4 << 20;
// A worker waits on the memory for most of each record, and the listing
// keeps up with seven of them; more would map more windows at once for
// little.
constexpr int kMostWorkers = 7;
// Stretches read ahead of the listing at most, beyond one per worker.
constexpr int kSpareSlots = 4;

// What a worker's reads take past its stretch: the last item's end and the
// head of the record after it, not a whole buffer more.
constexpr std::int64_t kPastEnd = 64 << 10;

std::int64_t g_stretch = 0;
int g_workers = 0;

}  // namespace

void StatListScan::set_stretch(std::int64_t bytes, int workers) {
    g_stretch = bytes;
    g_workers = workers;
}

StatListScan::StatListScan(StatInput& in) : in_(in) {
    stretch_ = g_stretch > 0 ? g_stretch : kStretch;
    const int workers = g_workers > 0 ? g_workers : std::min(kMostWorkers, sys::usable_cores() - 1);
    if (workers <= 0 || !in.is_open() || in.size() < 2 * stretch_) return;
    path_ = in.path();
    version_ = in.version();
    size_ = in.size();
    count_ = (size_ + stretch_ - 1) / stretch_;
    slots_.resize(static_cast<std::size_t>(workers + kSpareSlots));
    try {
        for (int w = 0; w < workers; ++w) workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // Fewer workers than asked for still share the file.
    }
}

StatListScan::~StatListScan() {
    {
        std::lock_guard lock(mutex_);
        stop_.store(true);
    }
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
    in_.count_read(worker_bytes_.load());
}

void StatListScan::work() {
    StatInput file;
    // A file other than the one listed (replaced or changed since it was
    // opened) is left to the listing, and so is all when memory runs out.
    bool same = false;
    try {
        same = file.open(path_) && file.version() == version_ && file.size() == size_;
    } catch (const std::bad_alloc&) {
    }
    const auto slots = static_cast<std::int64_t>(slots_.size());
    std::vector<Item> items;
    for (;;) {
        std::int64_t k = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stop_.load() || claimed_ < released_ + slots; });
            k = std::max(claimed_, released_);
            if (stop_.load() || k >= count_) break;
            claimed_ = k + 1;
        }
        items.clear();
        bool usable = same;
        if (usable) {
            try {
                const std::int64_t end = std::min((k + 1) * stretch_, file.size());
                // The reads stop at the stretch's end but for its last item.
                file.read_window(end + kPastEnd);
                for (std::int64_t at = k * stretch_; at < end && !stop_.load();) {
                    StatFrame f;
                    Item& item = items.emplace_back();
                    item.from = at;
                    item.kind = read_stat_item(file, at, f);
                    item.start = f.start;
                    item.size = f.size;
                    item.tagged = f.tagged;
                    std::memcpy(item.name, f.text, sizeof item.name);
                    if (item.kind == StatItem::end) break;
                    at = f.start + f.size;
                }
            } catch (const std::bad_alloc&) {
                items.clear();
                usable = false;
            }
        }
        {
            std::lock_guard lock(mutex_);
            // A stretch the listing passed meanwhile is not wanted; its slot
            // may be another's by now.
            if (k >= released_) {
                Stretch& s = slots_[static_cast<std::size_t>(k % slots)];
                s.items.swap(items);
                s.index = k;
                s.usable = usable;
            }
        }
        changed_.notify_all();
    }
    worker_bytes_.fetch_add(file.bytes_read());
}

const StatListScan::Stretch& StatListScan::wait_for(std::int64_t k) {
    const auto slots = static_cast<std::int64_t>(slots_.size());
    Stretch& s = slots_[static_cast<std::size_t>(k % slots)];
    {
        std::unique_lock lock(mutex_);
        released_ = k;
        changed_.notify_all();
        changed_.wait(lock, [&] { return s.index == k; });
    }
    return s;
}

StatItem StatListScan::next(std::int64_t at, StatFrame& frame) {
    const std::int64_t k = at / stretch_;
    if (workers_.empty() || at < 0 || k >= count_) return read_stat_item(in_, at, frame);
    const Stretch& s = k == current_ ? *stretch_at_ : wait_for(k);
    if (k != current_) {
        current_ = k;
        stretch_at_ = &s;
        cursor_ = 0;
    }
    if (s.usable) {
        if (cursor_ >= s.items.size() || s.items[cursor_].from != at) {
            const auto it = std::lower_bound(
                s.items.begin(), s.items.end(), at,
                [](const Item& item, std::int64_t place) { return item.from < place; });
            cursor_ = static_cast<std::size_t>(it - s.items.begin());
        }
        if (cursor_ < s.items.size() && s.items[cursor_].from == at) {
            const Item& item = s.items[cursor_++];
            frame = StatFrame{};
            frame.start = item.start;
            frame.size = item.size;
            frame.tagged = item.tagged;
            frame.damaged = item.kind == StatItem::damaged;
            std::memcpy(frame.text, item.name, sizeof item.name);
            return item.kind;
        }
    }
    return read_stat_item(in_, at, frame);
}
