/*
 * Grows and cuts the block store and steps through the offsets coded in it. A number can only be
 * decoded forwards, so removing the last one means finding its first byte from the back.
 */
#include "utility/stat_places.h"

void StatBytes::add_block() {
    // Left unset: push_back writes each byte before size_ covers it.
    blocks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(kBlock));
}

void StatBytes::truncate(std::size_t n) {
    if (n >= size_) return;
    size_ = n;
    blocks_.resize((n + kBlock - 1) / kBlock);
    if (n == 0) blocks_.shrink_to_fit();
}

void StatPlaces::const_iterator::read() {
    if (at_ >= bytes_->size()) return;
    next_ = at_;
    value_ += unzigzag(take_stat_number(*bytes_, next_));
}

void StatPlaces::pop_back() {
    if (count_ == 0) return;
    // The last number starts after the last byte before its own that ends one.
    std::size_t start = bytes_.size() - 1;
    while (start > 0 && (bytes_[start - 1] & 0x80)) --start;
    std::size_t at = start;
    last_ = static_cast<std::int64_t>(
        static_cast<std::uint64_t>(last_) -
        static_cast<std::uint64_t>(unzigzag(take_stat_number(bytes_, at))));
    bytes_.truncate(start);
    --count_;
}
