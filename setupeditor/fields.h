#pragma once
// Helpers shared by the dialog's field rules.

#include <cstdarg>
#include <string>
#include <string_view>

#include "setupeditor/controls.h"

namespace edit_fields {

// printf into a string.
std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));

// The value of the leading digits of the first n characters (none: 0).
long leading_integer(std::string_view text, size_t n);
// The leading decimal number of the first n characters (none: 0); a sign
// only where the field takes one.
double leading_real(std::string_view text, size_t n, bool signed_value = false);

// The last-character rule: while the text's last character is refused or
// the text is longer than `keeps`, that character is deleted. True when the
// text was left as it stood.
bool keep_last_character(DialogControls& c, int id, bool (*accepts)(char), size_t keeps);

bool is_digit(char ch);
bool is_digit_or_point(char ch);

// A one-row list changed: row 0 deleted, the text inserted as row 0.
void replace_single_row(DialogControls& c, int id, std::string_view text);

// Both ends of each list filled by the rules.
extern const char* const kSmoothingRows[8];
extern const char* const kGainRowsDb[18];
extern const char* const kGainRowsVolt[18];
extern const char* const kHighPassRows[7];
extern const char* const kBandPassRows[4];

// Fills a channel's gain list with the 14 rows of its detector's column.
void fill_gain_rows(DialogControls& c, int id, int lin_log);

inline bool is_fixed_frequency(int type) {
    return type == 3 || type == 5 || type == 6 || type == 8;
}
inline bool is_high_pass(int type) {
    return type == 2 || type == 4 || type == 7;
}
// The "Freq/Bw" list row of a bandwidth.
int high_pass_row(double fbw);
int band_pass_row(double fbw);
// The "Type" list row of a type code.
inline int type_row(int type) {
    return type == 8 ? 3 : type - 1;
}

}  // namespace edit_fields
