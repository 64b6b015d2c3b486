#pragma once
// The type list's reading of a large statistics file, spread over worker
// threads. The file is cut into stretches; a worker reads the items (whole
// records and damaged stretches) of one stretch from its first byte on, each
// item from where the one before it ended, as the listing does. An item
// depends only on the place it is read from and the file's bytes, so where
// the listing's own way through the file reaches a place a worker read an
// item from, the worker's item is the one the listing would read; from
// there on the two ways are one. Anywhere else (the first item of a stretch
// most often starts inside a record) the listing reads the item itself.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "utility/stat_io.h"
#include "utility/stat_reader.h"

class StatListScan {
  public:
    // Starts the workers over `in`'s file, read as `in` reads it (its
    // stretches and workers too), when it is large enough and more than one
    // processor is free to run them; otherwise `next` reads in place.
    explicit StatListScan(StatInput& in);
    // Stops the workers and waits for them; the bytes they read are counted
    // as read by `in`.
    ~StatListScan();
    StatListScan(const StatListScan&) = delete;
    StatListScan& operator=(const StatListScan&) = delete;

    // What read_stat_item(in, at, frame) gives, of the frame what the
    // listing takes: start, size, damage, whether tagged and the name (the
    // first 12 characters of the text). The places asked for must grow from
    // call to call.
    StatItem next(std::int64_t at, StatFrame& frame);

  private:
    // Small: the listing reads every item the workers write.
    struct Item {
        std::int64_t from = 0;  // the place it was read from
        std::int64_t start = 0;
        std::int64_t size = 0;
        char name[12] = {};
        StatItem kind = StatItem::end;
        bool tagged = false;
    };
    struct Stretch {
        std::int64_t index = -1;  // which stretch the slot holds, once read
        bool usable = false;      // false: the worker could not read the file as `in` is
        std::vector<Item> items;  // in the order read, so by `from`
    };

    void work();
    const Stretch& wait_for(std::int64_t k);

    StatInput& in_;
    // What the workers know of the file listed, taken before they start.
    std::string path_;
    sys::FileVersion version_;
    std::int64_t size_ = 0;
    std::int64_t stretch_ = 0;
    std::int64_t count_ = 0;  // stretches in the file
    std::vector<Stretch> slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t claimed_ = 0;   // the next stretch for a worker
    std::int64_t released_ = 0;  // stretches before it are passed
    std::atomic<bool> stop_{false};
    std::atomic<std::int64_t> worker_bytes_{0};
    std::vector<std::thread> workers_;
    // The listing's side.
    std::int64_t current_ = -1;
    const Stretch* stretch_at_ = nullptr;  // current_'s
    std::size_t cursor_ = 0;
};
