/*
 * Reads and writes one column of a table's current record, directly in the table's record buffer.
 * Readers take the fixed-width bytes at the field's offset. Writers first build a text of exactly
 * width_ bytes and hand it to store(), which alone changes the record and marks it as changed.
 */
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dbase/dbase.h"
#include "platform/sys/number_text.h"

namespace dbase {
namespace {

std::string_view trimmed(std::string_view s) {
    std::size_t a = s.find_first_not_of(' ');
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Numbers stand right-aligned; one that does not fit becomes asterisks.
std::string right_aligned(std::string_view text, int width) {
    std::size_t w = static_cast<std::size_t>(width);
    if (text.size() > w) return std::string(w, '*');
    return std::string(w - text.size(), ' ') + std::string(text);
}

}  // namespace

const char* Field::data() const {
    return table_->record_.data() + 1 + offset_;
}

std::string Field::text() const {
    return std::string(data(), static_cast<std::size_t>(width_));
}

// The closing zero counts in `size`: with size 5, a field of width 10 gives 4 characters. Padding
// blanks are kept.
std::size_t Field::copy_text(char* buf, std::size_t size) const {
    if (!buf || size == 0) return 0;
    std::size_t n = std::min(static_cast<std::size_t>(width_), size - 1);
    std::memcpy(buf, data(), n);
    buf[n] = '\0';
    return n;
}

// Reading ends at the first character that is no digit: 12.75 gives 12, blanks or asterisks give
// 0.
long Field::to_long() const {
    const char* p = data();
    int i = 0;
    while (i < width_ && p[i] == ' ') ++i;
    bool negative = false;
    if (i < width_ && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
    long value = 0;
    for (; i < width_ && std::isdigit(static_cast<unsigned char>(p[i])); ++i) {
        int digit = p[i] - '0';
        // Tested before multiplying, so nothing overflows and LONG_MAX stays LONG_MAX. With a
        // 64-bit long, 922337203685477580 still takes a 7, but an 8 gives LONG_MAX.
        value = value > (LONG_MAX - digit) / 10 ? LONG_MAX : value * 10 + digit;
    }
    return negative ? -value : value;
}

int Field::to_int() const {
    long v = to_long();
    return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
}

// Copies exactly width_ bytes, so `bytes` must hold that many. Unless a record is being appended,
// recno_ must lie in 1 to count().
Code Field::store(const std::string& bytes) {
    Table& t = *table_;
    if (!t.appending_ && (t.eof_ || t.recno_ < 1 || t.recno_ > t.count()))
        return t.fail(Code::no_current_record, "Assigning the field " + name_);
    std::memcpy(t.record_.data() + 1 + offset_, bytes.data(), static_cast<std::size_t>(width_));
    t.changed_ = true;
    return Code::ok;
}

Code Field::assign(std::string_view text) {
    if (numeric()) return store(right_aligned(trimmed(text), width_));
    std::string bytes(static_cast<std::size_t>(width_), ' ');
    std::memcpy(bytes.data(), text.data(), std::min(text.size(), bytes.size()));
    return store(bytes);
}

// With width 8 and 2 decimals, 42 becomes three blanks and 42.00.
Code Field::assign_long(long value) {
    std::string text = std::to_string(value);
    // Appended, not "." + zeros: GCC 12 at -O3 takes that insert for an
    // overlapping copy (-Werror=restrict).
    if (decimals_ > 0) text.append(".").append(static_cast<std::size_t>(decimals_), '0');
    return store(right_aligned(text, width_));
}

Code Field::assign_field(const Field& source) {
    std::string text = source.text();
    // A numeric source drops its padding, so its digits start at the left of a text field.
    if (!numeric()) return assign(source.numeric() ? trimmed(text) : std::string_view(text));
    std::string_view value = trimmed(text);
    if (value.empty()) return store(std::string(static_cast<std::size_t>(width_), ' '));
    // Characters that are no number (asterisks of one that did not fit) are
    // copied as they stand: the copy's reader names them, never a 0 or their
    // first digits.
    const sys::NumberText n = sys::read_number(value, sys::NumberForm::decimal);
    if (!n.is_number() || !std::isfinite(n.value)) return store(right_aligned(value, width_));
    const double v = n.value;
    // The largest double has 309 digits before the point; the rest holds sign, point and decimals.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals_, v);
    return store(right_aligned(buf, width_));
}

}  // namespace dbase
