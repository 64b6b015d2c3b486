/*
 * Text and list-row helpers for the dialog's fields. The parsers read a number from the front of a
 * text and stop at the first character that doesn't fit, so half-typed input yields a value, not
 * an error. keep_last_character trims what was typed through a caller's character test and writes
 * back only a changed text. The row tables and the row functions share one numbering, so a row
 * index picks the matching label.
 */
#include "setupeditor/fields.h"

#include <charconv>
#include <cstdio>

namespace edit_fields {

const char* const kSmoothingRows[8] = {"Off ", "1/48", "1/24", "1/12",
                                       "1/6 ", "1/3 ", "2/3 ", "3/3 "};
const char* const kGainRowsDb[18] = {"-40 dB", "-34 dB", "-30 dB", "-26 dB", "-20 dB", "-14 dB",
                                     "-10 dB", " -6 dB", "  0 dB", " +6 dB", "+10 dB", "+14 dB",
                                     "+20 dB", "+26 dB", "+30 dB", "+34 dB", "+40 dB", "+50 dB"};
// Runs parallel to kGainRowsDb: index 8 is 0 dB and 1 V, index 12 is +20 dB and 100 mV. Reorder
// both together.
const char* const kGainRowsVolt[18] = {"100 V ", " 50 V ", "31.6 V", " 20 V ", " 10 V ", "  5 V ",
                                       "3.16 V", "  2 V ", "  1 V ", "500 mV", "316 mV", "200 mV",
                                       "100 mV", " 50 mV", "31.6mV", " 20 mV", " 10 mV", "3.16mV"};
const char* const kHighPassRows[7] = {"  2", "  4", "  6", "  8", " 10", " 20", " oo"};
const char* const kBandPassRows[4] = {"0.25", "0.5 ", "1.0 ", "2.0 "};

std::string format(const char* f, ...) {
    char buffer[128];
    va_list args;
    va_start(args, f);
    // Text beyond 127 characters is cut off.
    std::vsnprintf(buffer, sizeof buffer, f, args);
    va_end(args);
    return buffer;
}

long leading_integer(std::string_view text, size_t n) {
    text = text.substr(0, n);
    long v = 0;
    for (char ch : text) {
        if (!is_digit(ch)) break;
        v = v * 10 + (ch - '0');
    }
    return v;
}

double leading_real(std::string_view text, size_t n, bool signed_value) {
    text = text.substr(0, n);
    size_t i = 0;
    if (signed_value && i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    const size_t digits_from = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    // Digits on both sides of the point count together, so ".5" is a number while "-" or "." alone
    // gives 0.
    size_t digits = i - digits_from;
    if (i < text.size() && text[i] == '.') {
        const size_t point = i++;
        while (i < text.size() && is_digit(text[i])) ++i;
        digits += i - point - 1;
    }
    if (digits == 0) return 0;
    // from_chars takes no leading '+', so it is dropped: "+2.5x" passes on "2.5".
    std::string number(text.substr(text[0] == '+' ? 1 : 0, text[0] == '+' ? i - 1 : i));
    if (number.back() == '.') number.pop_back();
    double v = 0;
    std::from_chars(number.data(), number.data() + number.size(), v);
    return v;
}

bool keep_last_character(DialogControls& c, int id, bool (*accepts)(char), size_t keeps) {
    std::string text = c.text(id);
    // Looks only at the tail: with a digits-only test "12ab" becomes "12", but "1a2" stays because
    // its last character passes.
    const size_t before = text.size();
    while (!text.empty() && (!accepts(text.back()) || text.size() > keeps)) text.pop_back();
    if (text.size() == before) return true;
    c.set_text(id, text);
    return false;
}

bool is_digit(char ch) {
    return ch >= '0' && ch <= '9';
}

bool is_digit_or_point(char ch) {
    return is_digit(ch) || ch == '.';
}

void replace_single_row(DialogControls& c, int id, std::string_view text) {
    c.delete_row(id, 0);
    c.insert_row(id, 0, text);
}

void fill_gain_rows(DialogControls& c, int id, int lin_log) {
    const char* const* rows = lin_log == 1 ? kGainRowsVolt : kGainRowsDb;
    // Codes 0 to 3 are left out, so list row r stands for code r + 4.
    for (int code = 4; code <= 17; ++code) c.add_row(id, rows[code]);
}

int high_pass_row(double fbw) {
    const double tops[6] = {2, 4, 6, 8, 10, 20};
    for (int r = 0; r < 6; ++r)
        if (fbw <= tops[r]) return r;
    return 6;
}

int band_pass_row(double fbw) {
    if (fbw <= 0.25) return 0;
    if (fbw <= 0.5) return 1;
    if (fbw <= 1) return 2;
    return 3;
}

}  // namespace edit_fields
