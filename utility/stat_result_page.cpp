/*
 * Turns the result text held in g_utility into lines for a results page, each with a row, a column
 * and finished text. Single characters of that text become verdict words and longer runs become
 * values, all fetched by fixed position through one bounds-checked accessor. The record's text,
 * serial and result kind must already be in g_utility, since nothing here reads the file. A
 * separate function builds the heading for print.
 */
#include "utility/stat_result_page.h"

#include <cstring>

#include "platform/sys/date_stamp.h"
#include "typedb/text_fields.h"
#include "typedb/typedb_state.h"
#include "utility/utility_state.h"

namespace {

const UtilityState& u = g_utility;

// A position outside the array yields 0, which the verdict lookup shows as N/A and the field
// reader takes as the end of the text.
char result_char(int position) {
    if (position < 0 || position >= static_cast<int>(sizeof u.stat_result_text)) return 0;
    return u.stat_result_text[position];
}

}  // namespace

// The words are padded to seven characters, so a shorter one fully covers a longer one at the same
// place.
std::string result_verdict_word(int position) {
    switch (result_char(position)) {
        case '0':
            return "Approve";
        case '1':
            return "Reject ";
        default:
            return "N/A    ";
    }
}

std::string result_field(int width, int position) {
    std::string text;
    for (int i = 0; i < width; ++i) {
        const char c = result_char(position + i);
        if (c == 0) break;
        text += c;
    }
    // Only the first character is tested: a leading asterisk marks the whole value as not
    // available.
    if (!text.empty() && text[0] == '*') return "N/A    ";
    return text;
}

std::vector<ResultPageLine> stat_result_page_lines(const LoadedType& loaded) {
    std::vector<ResultPageLine> lines;
    auto left = [&lines](int row, const char* label, const std::string& value) {
        lines.push_back({row, 8, std::string(label) + value});
    };
    auto right = [&lines](int row, const char* label, const std::string& value) {
        lines.push_back({row, 45, std::string(label) + value});
    };
    const auto v = result_verdict_word;
    // From kind 135 on, the two verdicts after the loudness value sit five places later: 87 + 5 =
    // 92 and 88 + 5 = 93. The positions from 94 on are the same for both layouts.
    const int s = u.stat_result_kind >= 135 ? 5 : 0;
    left(2, "Type ..........: ",
         shown_type_name({loaded.type_name[0], strnlen(loaded.type_name[0], NAME_SIZE)}));
    left(3, "Sn ............: ",
         std::string(u.stat_serial_text, strnlen(u.stat_serial_text, sizeof u.stat_serial_text)));
    // The stamp follows the 12-character type name.
    const char* stamp = u.stat_record_text + 12;
    left(4, "Date ..........: ", std::string(stamp, strnlen(stamp, 12)));
    std::string id;
    // Position 0 is not part of the id, and position 11 already holds the first verdict.
    for (int p = 1; p <= 10 && result_char(p) != 0; ++p) id += result_char(p);
    left(5, "Id ............: ", id);
    left(10, "Ch A test .....: ", v(11));
    right(10, "Ch B test .....: ", v(12));
    left(11, "2. Limit test  : ", v(21));
    left(12, "3. Limit test  : ", v(22));
    right(12, "Ch C test .....: ", v(13));
    left(13, "Sentivity test : ", v(16));
    right(13, "Resonance test : ", v(17));
    left(14, "Polarity test .: ", v(15));
    right(14, "Q test ........: ", v(20));
    left(15, "Loudness test .: ", v(19));
    right(15, "F test ........: ", v(18));
    left(16, "F-Ave. test ...: ", v(87 + s));
    right(16, "I test ........: ", v(88 + s));
    left(17, "Slope test ....: ", v(148));
    right(17, "EBP test ......: ", v(133));
    left(18, "Hi-2 test .....: ", v(155));
    right(18, "Bl test .......: ", v(147));
    right(19, "R test ....::..: ", v(156));
    static const char* const kLevel[7] = {
        "Ave-1 test ....: ", "Ave-2 test ....: ", "Sen-1 test ....: ", "Sen-2 test ....: ",
        "Sen-3 test ....: ", "Sen-4 test ....: ", "Sen-5 test ....: "};
    // Lines are not appended in row order: left rows 20 to 26 come before right row 21, so
    // placement must use the stored row.
    for (int i = 0; i < 7; ++i) left(20 + i, kLevel[i], v(94 + i));
    right(21, "Ch D test .....: ", v(14));
    right(23, "Phase test ....: ", v(131));
    right(24, "Thd test ......: ", v(132));
    right(25, "R-23 test .....: ", v(177));
    right(26, "QR test .......: ", v(178));
    left(29, "Resonance freq.: ", result_field(11, 24));
    right(29, "Q value .......: ", result_field(6, 70));
    left(30, "Resonance value: ", result_field(12, 35));
    right(30, "F value .......: ", result_field(5, 76));
    left(31, "Minimum freq. .: ", result_field(11, 47));
    right(31, "EBP value .....: ", result_field(6, 134));
    left(32, "Minimum value .: ", result_field(12, 58));
    right(32, "Re value ......: ", result_field(7, 140));
    // The ten characters 82 to 91 are free only in the shifted layout; otherwise the verdicts at
    // 87 and 88 fall inside them.
    if (s == 5) left(33, "Loudness value : ", result_field(10, 82));
    left(34, "F-Ave. value ..: ", result_field(10, 101));
    left(35, "Ave-1 value ...: ", result_field(10, 111));
    left(36, "Ave-2 value ...: ", result_field(10, 121));
    left(37, "Slope value ...: ", result_field(6, 149));
    left(38, "R freq ........: ", result_field(10, 157));
    left(39, "R value .......: ", result_field(10, 167));
    return lines;
}

std::string stat_result_print_header(const char* stamp) {
    std::string h = "Z950 - Utility Test Results";
    // The title has 27 characters, so the date label starts after 62.
    h.append(35, ' ');
    h += "Date: ";
    h += sys::stamp_date_text(stamp);
    return h;
}
