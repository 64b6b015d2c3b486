#pragma once
// Compact stores for places in the statistics file, which grow with the
// file: a year's file holds millions of records.
//
// StatBytes keeps its bytes in blocks of a fixed size: what it holds stays
// within one block of what it keeps, and growing never copies (a vector
// that doubles holds up to twice its bytes, and three times while it moves).
//
// StatPlaces keeps offsets in the order added, each as the LEB128 number of
// its distance from the one before (zigzag: the order need not be the
// file's). Records of one type lie a few kB apart: two or three bytes a
// place where an offset takes eight.
//
// StatTaken keeps records as start and size, the sizes as StatPlaces too:
// records of one type mostly share their size, one byte each.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

class StatBytes {
  public:
    static constexpr std::size_t kBlock = 4096;

    void push_back(unsigned char b) {
        if (size_ == blocks_.size() * kBlock) [[unlikely]]
            add_block();
        blocks_[size_ / kBlock][size_ % kBlock] = b;
        ++size_;
    }
    unsigned char operator[](std::size_t i) const { return blocks_[i / kBlock][i % kBlock]; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // Keeps the first `n` bytes; the blocks past them are given back.
    void truncate(std::size_t n);
    void clear() { truncate(0); }
    // The bytes held in memory for it.
    std::int64_t held() const {
        return static_cast<std::int64_t>(blocks_.size() * kBlock +
                                         blocks_.capacity() * sizeof(blocks_[0]));
    }

  private:
    void add_block();
    std::vector<std::unique_ptr<unsigned char[]>> blocks_;
    std::size_t size_ = 0;
};

// LEB128: seven bits a byte, low bits first, the high bit set on all but the
// last byte. Inline: the listing adds a number for every run, the selection
// takes them back for every record it reads.
inline void put_stat_number(StatBytes& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<unsigned char>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<unsigned char>(v));
}

inline std::uint64_t take_stat_number(const StatBytes& in, std::size_t& at) {
    std::uint64_t v = 0;
    for (int shift = 0; at < in.size() && shift < 64; shift += 7) {
        const unsigned char b = in[at++];
        v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    return v;
}

// Signed distances as small numbers: 0, -1, 1, -2, ... as 0, 1, 2, 3, ...
inline std::uint64_t zigzag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
inline std::int64_t unzigzag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

class StatPlaces {
  public:
    class const_iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::int64_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::int64_t*;
        using reference = const std::int64_t&;

        const_iterator() = default;
        const std::int64_t& operator*() const { return value_; }
        const_iterator& operator++() {
            at_ = next_;
            read();
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const const_iterator& o) const { return at_ == o.at_; }

      private:
        friend class StatPlaces;
        const_iterator(const StatBytes* bytes, std::size_t at) : bytes_(bytes), at_(at) { read(); }
        void read();
        const StatBytes* bytes_ = nullptr;
        std::size_t at_ = 0;    // the byte where the current place starts
        std::size_t next_ = 0;  // and where the next one does
        std::int64_t value_ = 0;
    };

    void push_back(std::int64_t at) {
        // Offsets are never negative: the distance of any two fits.
        put_stat_number(bytes_,
                        zigzag(static_cast<std::int64_t>(static_cast<std::uint64_t>(at) -
                                                         static_cast<std::uint64_t>(last_))));
        last_ = at;
        ++count_;
    }
    // Takes the last place out (nothing when empty).
    void pop_back();
    void clear() {
        bytes_.clear();
        last_ = 0;
        count_ = 0;
    }
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    std::int64_t back() const { return last_; }
    const_iterator begin() const { return {&bytes_, 0}; }
    const_iterator end() const { return {&bytes_, bytes_.size()}; }
    // The bytes held in memory for the places.
    std::int64_t held() const { return bytes_.held(); }

  private:
    StatBytes bytes_;
    std::int64_t last_ = 0;  // the last place added, 0 when empty
    std::size_t count_ = 0;
};

class StatTaken {
  public:
    using Record = std::pair<std::int64_t, std::int64_t>;  // start, size

    class const_iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Record;
        using difference_type = std::ptrdiff_t;
        using pointer = const Record*;
        using reference = Record;

        const_iterator() = default;
        Record operator*() const { return {*start_, *size_}; }
        const_iterator& operator++() {
            ++start_;
            ++size_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++*this;
            return was;
        }
        bool operator==(const const_iterator& o) const { return start_ == o.start_; }

      private:
        friend class StatTaken;
        const_iterator(StatPlaces::const_iterator start, StatPlaces::const_iterator size)
            : start_(start), size_(size) {}
        StatPlaces::const_iterator start_, size_;
    };

    StatTaken() = default;
    StatTaken(std::initializer_list<Record> records) {
        for (const Record& r : records) emplace_back(r.first, r.second);
    }
    void emplace_back(std::int64_t start, std::int64_t size) {
        starts_.push_back(start);
        sizes_.push_back(size);
    }
    void pop_back() {
        starts_.pop_back();
        sizes_.pop_back();
    }
    void clear() {
        starts_.clear();
        sizes_.clear();
    }
    bool empty() const { return starts_.empty(); }
    std::size_t size() const { return starts_.size(); }
    const_iterator begin() const { return {starts_.begin(), sizes_.begin()}; }
    const_iterator end() const { return {starts_.end(), sizes_.end()}; }
    std::int64_t held() const { return starts_.held() + sizes_.held(); }

  private:
    StatPlaces starts_, sizes_;
};
